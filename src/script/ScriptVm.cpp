// The script VM's run loop.
#include "script/ScriptVm.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "script/ScriptChecker.h"
#include "script/ScriptErrors.h"
#include "script/ScriptFormat.h"
#include "script/ScriptLibrary.h"

namespace orvel::script {

namespace {

inline Value ZeroValue() { return IntValue(0); }

// Stores v into slot (taking v's reference), releasing what the slot held.
inline void Assign(Value& slot, const Value& v) {
  Value old = slot;
  slot = v;
  Release(old);
}

// A record or static array stored while another holder shares it is copied first.
inline Value Unshared(const Value& v) {
  if ((v.kind == VKind::Rec || v.kind == VKind::Arr) && v.o && v.o->rc > 1) {
    Value c = CloneAggregate(v);
    Release(v);
    return c;
  }
  return v;
}

SetObj* NewSet() { return new SetObj; }

const std::bitset<256>& BitsOf(const Value& v) {
  static const std::bitset<256> kEmpty;
  return v.o ? static_cast<SetObj*>(v.o)->bits : kEmpty;
}

Value SetValue(const std::bitset<256>& bits) {
  if (bits.none()) return ObjValue(VKind::Set, nullptr);
  SetObj* s = NewSet();
  s->bits = bits;
  return ObjValue(VKind::Set, s);
}

ClassObj* ObjectOf(const Value& v) {
  auto* o = static_cast<ClassObj*>(v.o);
  if (!o) throw RunError{kClassNotCreated, {}};
  if (o->freed) throw RunError{kClassFreed, {}};
  return o;
}

// A string slot about to change in place: its own copy when shared.
StrObj* UniqueString(Value& slot) {
  auto* s = static_cast<StrObj*>(slot.o);
  if (s && s->rc == 1) return s;
  Value copy = MakeString(StrOf(slot));
  Assign(slot, copy);
  return static_cast<StrObj*>(slot.o);
}

std::int32_t CheckedIndex(std::int64_t i, std::int64_t low, std::size_t size) {
  std::int64_t k = i - low;
  if (k < 0 || k >= static_cast<std::int64_t>(size)) throw RunError{kOutOfRange, {}};
  return static_cast<std::int32_t>(k);
}

void ChargeLine(ClassObj* o, std::size_t bytes) {
  Charge(bytes + 32);
  o->charged += bytes + 32;
}

}  // namespace

Vm::Vm(const CompiledScript& script, int maxNesting, std::size_t memoryLimit, LineHook line, HostHook host)
    : s_(script), maxNesting_(maxNesting), line_(std::move(line)), host_(std::move(host)) {
  budget_.limit = memoryLimit;
}

Vm::~Vm() {
  // A run that still waits holds values charged to its budget.
  SetHeapBudget(&budget_);
  UnwindAll();
  SetHeapBudget(nullptr);
}

RunOutcome Vm::Run() {
  SetHeapBudget(&budget_);
  outcome_ = {};
  try {
    stack_.assign(kValueStackSize, ZeroValue());
    globals_.assign(static_cast<std::size_t>(s_.globalCount), ZeroValue());
    for (auto& [slot, type] : s_.checked->globalInits) globals_[slot] = MakeDefault(type);
    for (const std::string& text : s_.strings) strings_.push_back(MakeString(text));
  } catch (const RunError& e) {
    outcome_.code = e.code;
    return outcome_;
  } catch (const std::bad_alloc&) {
    outcome_.code = kOutOfMemory;
    return outcome_;
  }
  sp_ = stack_.data();
  fp_ = sp_;
  const FunctionCode& main = s_.functions[0];
  if (main.maxBlockDepth > maxNesting_) {
    outcome_.code = kOutOfMemory;
    return outcome_;
  }
  try {
    EnterCall(0, 0, nullptr);
  } catch (const RunError& e) {
    outcome_.code = e.code;
    return outcome_;
  }
  return Continue();
}

RunOutcome Vm::Resume() {
  if (!outcome_.waiting) return outcome_;
  SetHeapBudget(&budget_);
  return Continue();
}

RunOutcome Vm::Abort(std::uint16_t code) {
  if (!outcome_.waiting) return outcome_;
  SetHeapBudget(&budget_);
  outcome_.waiting = false;
  Handle(RunError{code, {}});
  UnwindAll();
  SetHeapBudget(nullptr);
  return outcome_;
}

RunOutcome Vm::Continue() {
  outcome_.waiting = false;
  waiting_ = false;
  for (;;) {
    try {
      Execute();
      break;
    } catch (const RunError& e) {
      if (!Handle(e)) break;
    } catch (const std::bad_alloc&) {
      if (!Handle(RunError{kOutOfMemory, {}})) break;
    } catch (const std::length_error&) {
      if (!Handle(RunError{kOutOfMemory, {}})) break;
    }
  }
  if (waiting_) {
    outcome_.waiting = true;
    outcome_.pos = linePos_;
  } else {
    UnwindAll();
  }
  // Nothing is charged to the run while it waits or after it ended.
  SetHeapBudget(nullptr);
  return outcome_;
}

void Vm::UnwindAll() {
  if (!stack_.empty()) {
    for (Value* v = stack_.data(); v < sp_; ++v) {
      Release(*v);
      *v = ZeroValue();
    }
  }
  sp_ = stack_.data();
  frames_.clear();
  handlers_.clear();
  for (Value& v : exceptions_) Release(v);
  exceptions_.clear();
  for (Value& v : globals_) Release(v);
  globals_.clear();
  for (Value& v : strings_) Release(v);
  strings_.clear();
  Release(pending_);
  pending_ = ZeroValue();
}

bool Vm::Handle(const RunError& e) {
  Value exception = pending_;
  pending_ = ZeroValue();
  bool catchable = IsCatchableRunError(e.code) && !handlers_.empty();
  if (!catchable) {
    Release(exception);
    outcome_.code = e.code;
    outcome_.pos = linePos_;
    outcome_.message = e.message;
    if (e.code == kCustomError && e.message.empty()) outcome_.message = "";
    return false;
  }
  if (exception.kind != VKind::Obj || !exception.o) {
    Release(exception);
    // A run error becomes an Exception the script can catch.
    auto* o = new ClassObj;
    o->classId = ClassId::Exception;
    o->code = e.code;
    o->message = e.code == kCustomError ? e.message : ErrorToString(e.code, e.message);
    exception = ObjValue(VKind::Obj, o);
  }
  Handler h = handlers_.back();
  handlers_.pop_back();
  for (Value* v = h.sp; v < sp_; ++v) {
    Release(*v);
    *v = ZeroValue();
  }
  sp_ = h.sp;
  frames_.resize(h.frames);
  fp_ = frames_.back().fp;
  while (exceptions_.size() > h.exceptions) {
    Release(exceptions_.back());
    exceptions_.pop_back();
  }
  exceptions_.push_back(exception);
  ip_ = h.target;
  return true;
}

void Vm::ThrowException(Value exception) {
  auto* o = static_cast<ClassObj*>(exception.o);
  std::uint16_t code = o->code ? o->code : static_cast<std::uint16_t>(kCustomError);
  std::string message = o->message;
  Release(pending_);
  pending_ = exception;
  throw RunError{code, message};
}

void Vm::EnterCall(int fn, int blockDepth, const std::int32_t* returnTo) {
  const FunctionCode& f = s_.functions[static_cast<std::size_t>(fn)];
  int base = frames_.empty() ? 0 : frames_.back().blockBase + blockDepth;
  if (base + f.maxBlockDepth > maxNesting_ || frames_.size() >= static_cast<std::size_t>(maxNesting_) + 1) {
    throw RunError{kOutOfMemory, {}};
  }
  Value* fp = sp_ - f.params;
  Value* end = stack_.data() + stack_.size();
  if (end - fp < f.frameSize + f.maxStack) throw RunError{kOutOfMemory, {}};
  for (Value* v = fp + f.params; v < fp + f.frameSize; ++v) *v = ZeroValue();
  sp_ = fp + f.frameSize;
  frames_.push_back({fn, returnTo, fp, base});
  fp_ = fp;
  for (auto& [slot, type] : f.inits) fp[slot] = MakeDefault(type);
  ip_ = s_.code.data() + f.entry;
}

bool Vm::CallHost(int index, int n) {
  Value* args = sp_ - n;
  std::vector<Value*> params(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) params[k] = args[k].kind == VKind::Ref ? args[k].ref : &args[k];
  const RoutineInfo& info = s_.checked->hosts[static_cast<std::size_t>(index)];
  Value result = info.result ? MakeDefault(info.result) : ZeroValue();
  std::uint16_t code = kNotSupported;
  try {
    if (host_) code = host_(index, params, result);
  } catch (...) {
    Release(result);
    throw;
  }
  if (code) {
    Release(result);
    if (code == kRunWaits) return false;
    throw RunError{code, {}};
  }
  for (Value* v = args; v < sp_; ++v) Release(*v);
  sp_ = args;
  *sp_++ = result;
  return true;
}

void Vm::NewObject(ClassId id, int n) {
  auto* o = new ClassObj;
  o->classId = id;
  Value v = ObjValue(VKind::Obj, o);
  if (id == ClassId::Exception && n == 1) o->message = StrOf(sp_[-1]);
  for (int k = 0; k < n; ++k) Release(*--sp_);
  *sp_++ = v;
}

void Vm::RunMethod(int memberId, int n) {
  auto m = static_cast<Member>(memberId);
  if (n < 0) {
    // A property setter: object, [index,] value.
    int count = m == Member::Strings ? 3 : 2;
    Value* a = sp_ - count;
    ClassObj* o = ObjectOf(a[0]);
    const std::string& text = StrOf(a[count - 1]);
    if (m == Member::Strings) {
      std::int32_t k = CheckedIndex(a[1].i, 0, o->lines.size());
      ChargeLine(o, text.size());
      o->lines[static_cast<std::size_t>(k)] = text;
    } else if (m == Member::Text) {
      std::vector<std::string> lines;
      std::size_t b = 0;
      for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
          lines.push_back(text.substr(b, i - b));
          if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
          b = i + 1;
        }
      }
      if (b < text.size()) lines.push_back(text.substr(b));
      ChargeLine(o, text.size() + lines.size() * 32);
      o->lines = std::move(lines);
    } else if (m == Member::Message) {
      o->message = text;
    }
    for (Value* v = a; v < sp_; ++v) Release(*v);
    sp_ = a;
    return;
  }
  Value* a = sp_ - n - 1;
  ClassObj* o = ObjectOf(a[0]);
  Value result = ZeroValue();
  switch (m) {
    case Member::Free:
      o->freed = true;
      o->lines.clear();
      break;
    case Member::Add:
      ChargeLine(o, StrOf(a[1]).size());
      o->lines.push_back(StrOf(a[1]));
      result = IntValue(static_cast<std::int64_t>(o->lines.size()) - 1);
      break;
    case Member::Clear:
      o->lines.clear();
      break;
    case Member::Delete: {
      std::int32_t k = CheckedIndex(a[1].i, 0, o->lines.size());
      o->lines.erase(o->lines.begin() + k);
      break;
    }
    case Member::Insert: {
      std::int32_t k = CheckedIndex(a[1].i, 0, o->lines.size() + 1);
      ChargeLine(o, StrOf(a[2]).size());
      o->lines.insert(o->lines.begin() + k, StrOf(a[2]));
      break;
    }
    case Member::IndexOf: {
      result = IntValue(-1);
      std::string want = StrOf(a[1]);
      for (std::size_t k = 0; k < o->lines.size(); ++k) {
        const std::string& l = o->lines[k];
        bool same = l.size() == want.size() &&
                    std::equal(l.begin(), l.end(), want.begin(), [](char x, char y) {
                      auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
                      return up(x) == up(y);
                    });
        if (same) {
          result = IntValue(static_cast<std::int64_t>(k));
          break;
        }
      }
      break;
    }
    case Member::Sort:
      std::stable_sort(o->lines.begin(), o->lines.end(), [](const std::string& x, const std::string& y) {
        auto up = [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; };
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(),
                                            [&](char p, char q) { return up(p) < up(q); });
      });
      break;
    case Member::Count:
      result = IntValue(static_cast<std::int64_t>(o->lines.size()));
      break;
    case Member::Text: {
      std::string t;
      for (const std::string& l : o->lines) t += l + "\r\n";
      result = MakeString(std::move(t));
      break;
    }
    case Member::Strings: {
      std::int32_t k = CheckedIndex(a[1].i, 0, o->lines.size());
      result = MakeString(o->lines[static_cast<std::size_t>(k)]);
      break;
    }
    case Member::Message:
      result = MakeString(o->message);
      break;
    case Member::Create:
      break;
  }
  for (Value* v = a; v < sp_; ++v) Release(*v);
  sp_ = a;
  *sp_++ = result;
}

void Vm::RunIntrinsic(IntrinsicOp op, std::int32_t extra) {
  Value& top = sp_[-1];
  switch (op) {
    case IntrinsicOp::StrLength: {
      Value r = IntValue(static_cast<std::int64_t>(StrOf(top).size()));
      Release(top);
      top = r;
      return;
    }
    case IntrinsicOp::ArrLength: case IntrinsicOp::ArrHigh: {
      std::int64_t n = top.o ? static_cast<std::int64_t>(static_cast<ArrObj*>(top.o)->items.size()) : 0;
      Release(top);
      top = IntValue(op == IntrinsicOp::ArrHigh ? n - 1 : n);
      return;
    }
    case IntrinsicOp::SetStrLength: {
      std::int64_t n = sp_[-1].i;
      Value& slot = *sp_[-2].ref;
      if (n < 0) n = 0;
      if (static_cast<std::size_t>(n) > kMaxStringLength) throw RunError{kOutOfMemory, {}};
      std::string s = StrOf(slot);
      s.resize(static_cast<std::size_t>(n), ' ');
      Assign(slot, MakeString(std::move(s)));
      Release(sp_[-2]);
      --sp_;
      sp_[-1] = IntValue(0);  // the call's place in the operand stack
      return;
    }
    case IntrinsicOp::SetArrLength: {
      std::int64_t n = sp_[-1].i;
      Value& slot = *sp_[-2].ref;
      if (n < 0) n = 0;
      if (n > kMaxArrayLength) throw RunError{kOutOfMemory, {}};
      const Type* type = s_.types[static_cast<std::size_t>(extra)];
      auto* old = static_cast<ArrObj*>(slot.o);
      std::size_t count = static_cast<std::size_t>(n);
      if (old && old->rc == 1) {
        // Resize in place: no reference into it is alive (a reference keeps it shared).
        if (count > old->items.size()) {
          std::size_t bytes = (count - old->items.size()) * sizeof(Value);
          Charge(bytes);
          old->charged += bytes;
          old->items.reserve(count);
          while (old->items.size() < count) old->items.push_back(MakeDefault(type->base));
        } else {
          for (std::size_t k = count; k < old->items.size(); ++k) Release(old->items[k]);
          old->items.resize(count);
        }
      } else if (count == 0) {
        Assign(slot, ObjValue(VKind::Arr, nullptr));
      } else {
        std::size_t bytes = count * sizeof(Value);
        Charge(bytes);
        auto* a = new ArrObj;
        a->charged = bytes;
        a->type = type;
        Value fresh = ObjValue(VKind::Arr, a);
        try {
          a->items.reserve(count);
          std::size_t keep = old ? std::min(count, old->items.size()) : 0;
          for (std::size_t k = 0; k < keep; ++k) {
            Value v = old->items[k];
            Retain(v);
            a->items.push_back(v);
          }
          while (a->items.size() < count) a->items.push_back(MakeDefault(type->base));
        } catch (...) {
          Release(fresh);
          throw;
        }
        Assign(slot, fresh);
      }
      Release(sp_[-2]);
      --sp_;
      sp_[-1] = IntValue(0);  // the call's place in the operand stack
      return;
    }
    case IntrinsicOp::Succ:
      top.i = Wrap32(top.i + 1);
      return;
    case IntrinsicOp::Pred:
      top.i = Wrap32(top.i - 1);
      return;
    case IntrinsicOp::RangeCheck: {
      const Type* t = s_.types[static_cast<std::size_t>(extra)];
      if (top.i < OrdinalLow(t) || top.i > OrdinalHigh(t)) throw RunError{kOutOfRange, {}};
      return;
    }
    case IntrinsicOp::AbsI:
      top.i = Wrap32(top.i < 0 ? -top.i : top.i);
      return;
    case IntrinsicOp::AbsR:
      top.d = std::fabs(top.d);
      return;
    case IntrinsicOp::SqrI:
      top.i = Wrap32(top.i * top.i);
      return;
    case IntrinsicOp::SqrR:
      top.d = top.d * top.d;
      return;
    case IntrinsicOp::Chr:
      top.i &= 0xFF;
      return;
    case IntrinsicOp::Assigned: {
      bool set = top.o != nullptr;
      Release(top);
      top = IntValue(set);
      return;
    }
    case IntrinsicOp::Include: case IntrinsicOp::Exclude: {
      std::int64_t e = sp_[-1].i;
      Value& slot = *sp_[-2].ref;
      if (e < 0 || e > 255) throw RunError{kOutOfRange, {}};
      std::bitset<256> bits = BitsOf(slot);
      bits.set(static_cast<std::size_t>(e), op == IntrinsicOp::Include);
      Assign(slot, SetValue(bits));
      Release(sp_[-2]);
      --sp_;
      sp_[-1] = IntValue(0);  // the call's place in the operand stack
      return;
    }
    case IntrinsicOp::Format: {
      int n = extra;
      Value* a = sp_ - 2 * n - 1;
      std::vector<FormatArg> args(static_cast<std::size_t>(n));
      for (int k = 0; k < n; ++k) {
        const Value& v = a[1 + 2 * k];
        FormatArg& f = args[static_cast<std::size_t>(k)];
        f.kind = static_cast<FormatArg::Kind>(a[2 + 2 * k].i);
        if (f.kind == FormatArg::Real) f.d = v.d;
        else if (f.kind == FormatArg::String) f.s = StrOf(v);
        else f.i = v.i;
      }
      std::string out;
      if (!FormatText(StrOf(a[0]), args, out)) {
        RaiseLibraryError(LibraryError::BadFormat, StrOf(a[0]));
      }
      Value r = MakeString(std::move(out));
      for (Value* v = a; v < sp_; ++v) Release(*v);
      sp_ = a;
      *sp_++ = r;
      return;
    }
  }
}

// The dispatch loop. ip, sp and fp live in locals; SYNC() writes them back before an operation
// that may throw, so that the handler sees every value on the stack exactly once.
void Vm::Execute() {
  const std::int32_t* ip = ip_;
  Value* sp = sp_;
  Value* fp = fp_;
  Value* g = globals_.data();
  const std::int32_t* code = s_.code.data();
#define SYNC() (ip_ = ip, sp_ = sp, fp_ = fp)
#define LOAD() (ip = ip_, sp = sp_, fp = fp_)
  for (;;) {
    switch (static_cast<Op>(*ip)) {
      case Op::Halt:
        SYNC();
        return;
      case Op::Line:
        linePos_ = static_cast<std::uint32_t>(ip[1]);
        ip += 2;
        if (line_) {
          SYNC();
          if (std::uint16_t c = line_(linePos_)) {
            if (c != kRunWaits) throw RunError{c, {}};
            ip_ = ip - 2;  // the hook is asked again when the run goes on
            waiting_ = true;
            return;
          }
        }
        break;
      case Op::PushInt:
        *sp++ = IntValue(ip[1]);
        ip += 2;
        break;
      case Op::PushReal:
        *sp++ = RealValue(s_.reals[static_cast<std::size_t>(ip[1])]);
        ip += 2;
        break;
      case Op::PushStr: {
        Value v = strings_[static_cast<std::size_t>(ip[1])];
        Retain(v);
        *sp++ = v;
        ip += 2;
        break;
      }
      case Op::PushNil:
        *sp++ = ObjValue(VKind::Obj, nullptr);
        ++ip;
        break;
      case Op::Pop:
        Release(*--sp);
        ++ip;
        break;
      case Op::LoadL: {
        Value v = fp[ip[1]];
        Retain(v);
        *sp++ = v;
        ip += 2;
        break;
      }
      case Op::LoadG: {
        Value v = g[ip[1]];
        Retain(v);
        *sp++ = v;
        ip += 2;
        break;
      }
      case Op::LoadLI:
        *sp++ = fp[ip[1]];
        ip += 2;
        break;
      case Op::LoadGI:
        *sp++ = g[ip[1]];
        ip += 2;
        break;
      case Op::LoadR: {
        Value v = *fp[ip[1]].ref;
        Retain(v);
        *sp++ = v;
        ip += 2;
        break;
      }
      case Op::StoreL:
        Assign(fp[ip[1]], *--sp);
        ip += 2;
        break;
      case Op::StoreG:
        Assign(g[ip[1]], *--sp);
        ip += 2;
        break;
      case Op::StoreLI:
        fp[ip[1]] = *--sp;
        ip += 2;
        break;
      case Op::StoreGI:
        g[ip[1]] = *--sp;
        ip += 2;
        break;
      case Op::StoreLA: case Op::StoreGA: case Op::StoreRA: {
        SYNC();
        Value v = Unshared(sp[-1]);
        --sp;
        Op op = static_cast<Op>(*ip);
        Value& slot = op == Op::StoreLA ? fp[ip[1]] : op == Op::StoreGA ? g[ip[1]] : *fp[ip[1]].ref;
        Assign(slot, v);
        ip += 2;
        break;
      }
      case Op::StoreR:
        Assign(*fp[ip[1]].ref, *--sp);
        ip += 2;
        break;
      case Op::AddrL: {
        Value r;
        r.ref = &fp[ip[1]];
        r.owner = nullptr;
        r.kind = VKind::Ref;
        *sp++ = r;
        ip += 2;
        break;
      }
      case Op::AddrG: {
        Value r;
        r.ref = &g[ip[1]];
        r.owner = nullptr;
        r.kind = VKind::Ref;
        *sp++ = r;
        ip += 2;
        break;
      }
      case Op::RefL: {
        Value r = fp[ip[1]];
        Retain(r);
        *sp++ = r;
        ip += 2;
        break;
      }
      case Op::Field: {
        Value rec = sp[-1];
        Value v = static_cast<RecObj*>(rec.o)->fields[static_cast<std::size_t>(ip[1])];
        Retain(v);
        sp[-1] = v;
        Release(rec);
        ip += 2;
        break;
      }
      case Op::FieldRef: {
        Value ref = sp[-1];
        auto* rec = static_cast<RecObj*>(ref.ref->o);
        Value r;
        r.ref = &rec->fields[static_cast<std::size_t>(ip[1])];
        r.owner = rec;
        r.kind = VKind::Ref;
        ++rec->rc;
        sp[-1] = r;
        Release(ref);
        ip += 2;
        break;
      }
      case Op::Index: {
        SYNC();
        Value arr = sp[-2];
        auto* a = static_cast<ArrObj*>(arr.o);
        if (!a) throw RunError{kOutOfRange, {}};
        Value v = a->items[static_cast<std::size_t>(CheckedIndex(sp[-1].i, a->low, a->items.size()))];
        Retain(v);
        sp[-2] = v;
        --sp;
        Release(arr);
        ip += 1;
        break;
      }
      case Op::IndexRef: {
        SYNC();
        Value base = sp[-2];
        auto* a = static_cast<ArrObj*>(base.kind == VKind::Ref ? base.ref->o : base.o);
        if (!a) throw RunError{kOutOfRange, {}};
        std::int32_t k = CheckedIndex(sp[-1].i, a->low, a->items.size());
        Value r;
        r.ref = &a->items[static_cast<std::size_t>(k)];
        r.owner = a;
        r.kind = VKind::Ref;
        ++a->rc;
        sp[-2] = r;
        --sp;
        Release(base);
        ip += 1;
        break;
      }
      case Op::StrIndex: {
        SYNC();
        Value str = sp[-2];
        const std::string& s = StrOf(str);
        std::int32_t k = CheckedIndex(sp[-1].i, 1, s.size());
        sp[-2] = IntValue(static_cast<unsigned char>(s[static_cast<std::size_t>(k)]));
        --sp;
        Release(str);
        ip += 1;
        break;
      }
      case Op::StrSetChar: {
        SYNC();
        Value& slot = *sp[-3].ref;
        CheckedIndex(sp[-2].i, 1, StrOf(slot).size());
        StrObj* s = UniqueString(slot);
        s->s[static_cast<std::size_t>(sp[-2].i - 1)] = static_cast<char>(sp[-1].i);
        Release(sp[-3]);
        sp -= 3;
        ip += 1;
        break;
      }
      case Op::LoadInd: {
        Value ref = sp[-1];
        Value v = *ref.ref;
        Retain(v);
        sp[-1] = v;
        Release(ref);
        ip += 1;
        break;
      }
      case Op::StoreInd: case Op::StoreIndA: {
        SYNC();
        Value v = static_cast<Op>(*ip) == Op::StoreIndA ? Unshared(sp[-1]) : sp[-1];
        Value ref = sp[-2];
        sp -= 2;
        Assign(*ref.ref, v);
        Release(ref);
        ip += 1;
        break;
      }
      case Op::CopyAgg:
        SYNC();
        sp[-1] = Unshared(sp[-1]);
        ip += 1;
        break;
      case Op::AddI:
        sp[-2].i = Wrap32(sp[-2].i + sp[-1].i);
        --sp;
        ++ip;
        break;
      case Op::SubI:
        sp[-2].i = Wrap32(sp[-2].i - sp[-1].i);
        --sp;
        ++ip;
        break;
      case Op::MulI:
        sp[-2].i = Wrap32(sp[-2].i * sp[-1].i);
        --sp;
        ++ip;
        break;
      case Op::DivI: case Op::ModI: {
        std::int64_t b = sp[-1].i;
        if (b == 0) {
          SYNC();
          throw RunError{kDivisionByZero, {}};
        }
        std::int64_t a = sp[-2].i;
        sp[-2].i = static_cast<Op>(*ip) == Op::DivI ? Wrap32(a / b) : Wrap32(a % b);
        --sp;
        ++ip;
        break;
      }
      case Op::NegI:
        sp[-1].i = Wrap32(-sp[-1].i);
        ++ip;
        break;
      case Op::AndI:
        sp[-2].i &= sp[-1].i;
        --sp;
        ++ip;
        break;
      case Op::OrI:
        sp[-2].i |= sp[-1].i;
        --sp;
        ++ip;
        break;
      case Op::XorI:
        sp[-2].i ^= sp[-1].i;
        --sp;
        ++ip;
        break;
      case Op::NotI:
        sp[-1].i = Wrap32(~sp[-1].i);
        ++ip;
        break;
      case Op::ShlI:
        sp[-2].i = Wrap32(static_cast<std::uint32_t>(sp[-2].i) << (sp[-1].i & 31));
        --sp;
        ++ip;
        break;
      case Op::ShrI:
        sp[-2].i = Wrap32(static_cast<std::uint32_t>(sp[-2].i) >> (sp[-1].i & 31));
        --sp;
        ++ip;
        break;
      case Op::AddR:
        sp[-2].d += sp[-1].d;
        --sp;
        ++ip;
        break;
      case Op::SubR:
        sp[-2].d -= sp[-1].d;
        --sp;
        ++ip;
        break;
      case Op::MulR:
        sp[-2].d *= sp[-1].d;
        --sp;
        ++ip;
        break;
      case Op::DivR:
        if (sp[-1].d == 0) {
          SYNC();
          throw RunError{kDivisionByZero, {}};
        }
        sp[-2].d /= sp[-1].d;
        --sp;
        ++ip;
        break;
      case Op::NegR:
        sp[-1].d = -sp[-1].d;
        ++ip;
        break;
      case Op::I2R:
        sp[-1] = RealValue(static_cast<double>(sp[-1].i));
        ++ip;
        break;
      case Op::Narrow: {
        int bits = ip[1];
        std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
        std::uint64_t u = static_cast<std::uint64_t>(sp[-1].i) & mask;
        std::int64_t v = static_cast<std::int64_t>(u);
        if (ip[2] && (u >> (bits - 1))) v -= static_cast<std::int64_t>(mask) + 1;
        sp[-1].i = v;
        ip += 3;
        break;
      }
      case Op::NotB:
        sp[-1].i = !sp[-1].i;
        ++ip;
        break;
#define CMP(OPNAME, FIELD, EXPR)          \
  case Op::OPNAME: {                      \
    auto x = sp[-2].FIELD, y = sp[-1].FIELD; \
    sp[-2] = IntValue(EXPR);              \
    --sp;                                 \
    ++ip;                                 \
    break;                                \
  }
      CMP(EqI, i, x == y)
      CMP(NeI, i, x != y)
      CMP(LtI, i, x < y)
      CMP(LeI, i, x <= y)
      CMP(GtI, i, x > y)
      CMP(GeI, i, x >= y)
      CMP(EqR, d, x == y)
      CMP(NeR, d, x != y)
      CMP(LtR, d, x < y)
      CMP(LeR, d, x <= y)
      CMP(GtR, d, x > y)
      CMP(GeR, d, x >= y)
#undef CMP
      case Op::EqS: case Op::NeS: case Op::LtS: case Op::LeS: case Op::GtS: case Op::GeS: {
        int c = StrOf(sp[-2]).compare(StrOf(sp[-1]));
        bool r = false;
        switch (static_cast<Op>(*ip)) {
          case Op::EqS: r = c == 0; break;
          case Op::NeS: r = c != 0; break;
          case Op::LtS: r = c < 0; break;
          case Op::LeS: r = c <= 0; break;
          case Op::GtS: r = c > 0; break;
          default: r = c >= 0; break;
        }
        Release(sp[-2]);
        Release(sp[-1]);
        sp[-2] = IntValue(r);
        --sp;
        ++ip;
        break;
      }
      case Op::EqP: case Op::NeP: {
        bool same = sp[-2].o == sp[-1].o;
        Release(sp[-2]);
        Release(sp[-1]);
        sp[-2] = IntValue(static_cast<Op>(*ip) == Op::EqP ? same : !same);
        --sp;
        ++ip;
        break;
      }
      case Op::EqSet: case Op::NeSet: case Op::LeSet: case Op::GeSet: {
        const std::bitset<256>& a = BitsOf(sp[-2]);
        const std::bitset<256>& b = BitsOf(sp[-1]);
        bool r = false;
        switch (static_cast<Op>(*ip)) {
          case Op::EqSet: r = a == b; break;
          case Op::NeSet: r = a != b; break;
          case Op::LeSet: r = (a & ~b).none(); break;
          default: r = (b & ~a).none(); break;
        }
        Release(sp[-2]);
        Release(sp[-1]);
        sp[-2] = IntValue(r);
        --sp;
        ++ip;
        break;
      }
      case Op::Concat: {
        SYNC();
        const std::string& a = StrOf(sp[-2]);
        const std::string& b = StrOf(sp[-1]);
        Value r;
        if (b.empty()) {
          r = sp[-2];
          Retain(r);
        } else if (a.empty()) {
          r = sp[-1];
          Retain(r);
        } else {
          if (a.size() + b.size() > kMaxStringLength) throw RunError{kOutOfMemory, {}};
          std::string s;
          s.reserve(a.size() + b.size());
          s += a;
          s += b;
          r = MakeString(std::move(s));
        }
        Release(sp[-2]);
        Release(sp[-1]);
        sp[-2] = r;
        --sp;
        ++ip;
        break;
      }
      case Op::C2S: {
        SYNC();
        sp[-1] = MakeString(std::string(1, static_cast<char>(sp[-1].i)));
        ++ip;
        break;
      }
      case Op::SetEmpty:
        *sp++ = ObjValue(VKind::Set, nullptr);
        ++ip;
        break;
      case Op::SetAdd: case Op::SetAddRange: {
        SYNC();
        bool range = static_cast<Op>(*ip) == Op::SetAddRange;
        std::int64_t lo = range ? sp[-2].i : sp[-1].i;
        std::int64_t hi = sp[-1].i;
        Value& set = range ? sp[-3] : sp[-2];
        std::bitset<256> bits = BitsOf(set);
        if (lo <= hi && (lo < 0 || hi > 255)) throw RunError{kOutOfRange, {}};
        for (std::int64_t k = lo; k <= hi; ++k) bits.set(static_cast<std::size_t>(k));
        Value n = SetValue(bits);
        Release(set);
        set = n;
        sp -= range ? 2 : 1;
        ++ip;
        break;
      }
      case Op::SetUnion: case Op::SetDiff: case Op::SetInter: {
        SYNC();
        std::bitset<256> a = BitsOf(sp[-2]);
        const std::bitset<256>& b = BitsOf(sp[-1]);
        Op op = static_cast<Op>(*ip);
        if (op == Op::SetUnion) a |= b;
        else if (op == Op::SetDiff) a &= ~b;
        else a &= b;
        Value n = SetValue(a);
        Release(sp[-2]);
        Release(sp[-1]);
        sp[-2] = n;
        --sp;
        ++ip;
        break;
      }
      case Op::InSet: {
        std::int64_t e = sp[-2].i;
        bool r = e >= 0 && e <= 255 && BitsOf(sp[-1]).test(static_cast<std::size_t>(e));
        Release(sp[-1]);
        sp[-2] = IntValue(r);
        --sp;
        ++ip;
        break;
      }
      case Op::Jmp:
        ip = code + ip[1];
        break;
      case Op::Jf:
        ip = (--sp)->i ? ip + 2 : code + ip[1];
        break;
      case Op::Jt:
        ip = (--sp)->i ? code + ip[1] : ip + 2;
        break;
      case Op::ForStepL: case Op::ForStepG: {
        Value& v = static_cast<Op>(*ip) == Op::ForStepL ? fp[ip[1]] : g[ip[1]];
        if (v.i == fp[ip[2]].i) {
          ip += 5;
        } else {
          v.i += ip[3];
          ip = code + ip[4];
        }
        break;
      }
      case Op::IncLI:
        fp[ip[1]].i = Wrap32(fp[ip[1]].i + ip[2]);
        ip += 3;
        break;
      case Op::IncGI:
        g[ip[1]].i = Wrap32(g[ip[1]].i + ip[2]);
        ip += 3;
        break;
      case Op::Call:
        SYNC();
        EnterCall(ip[1], ip[2], ip + 3);
        LOAD();
        break;
      case Op::CallLib: {
        SYNC();
        int index = ip[1], n = ip[2];
        const RoutineInfo& info = s_.checked->library[static_cast<std::size_t>(index)];
        Value result = info.result ? MakeDefault(info.result) : ZeroValue();
        try {
          LibraryRoutines()[static_cast<std::size_t>(index)].fn(sp - n, result);
        } catch (...) {
          Release(result);
          throw;
        }
        for (Value* v = sp - n; v < sp; ++v) Release(*v);
        sp -= n;
        *sp++ = result;
        ip += 3;
        break;
      }
      case Op::CallHost:
        SYNC();
        ip_ += 3;
        if (!CallHost(ip[1], ip[2])) {
          ip_ = ip;  // the call is made again when the run goes on
          waiting_ = true;
          return;
        }
        LOAD();
        break;
      case Op::Ret: {
        const Frame f = frames_.back();
        const FunctionCode& fc = s_.functions[static_cast<std::size_t>(f.fn)];
        Value result = ZeroValue();
        if (fc.resultSlot >= 0) {
          result = fp[fc.resultSlot];
          fp[fc.resultSlot] = ZeroValue();
        }
        for (Value* v = fp; v < sp; ++v) {
          Release(*v);
          *v = ZeroValue();
        }
        frames_.pop_back();
        sp = fp;
        if (frames_.empty()) {
          Release(result);
          SYNC();
          return;
        }
        *sp++ = result;
        ip = f.returnTo;
        fp = frames_.back().fp;
        break;
      }
      case Op::Intrinsic:
        SYNC();
        RunIntrinsic(static_cast<IntrinsicOp>(ip[1]), ip[2]);
        ip += 3;
        sp = sp_;
        break;
      case Op::Method:
        SYNC();
        RunMethod(ip[1], ip[2]);
        ip += 3;
        sp = sp_;
        break;
      case Op::NewObj:
        SYNC();
        NewObject(static_cast<ClassId>(ip[1]), ip[2]);
        ip += 3;
        sp = sp_;
        break;
      case Op::Try:
        handlers_.push_back({code + ip[1], frames_.size(), sp, exceptions_.size()});
        ip += 2;
        break;
      case Op::PopHandler:
        handlers_.pop_back();
        ++ip;
        break;
      case Op::Raise: {
        SYNC();
        Value e = sp[-1];
        if (!e.o) throw RunError{kClassNotCreated, {}};
        if (static_cast<ClassObj*>(e.o)->freed) throw RunError{kClassFreed, {}};
        --sp;
        sp_ = sp;
        ThrowException(e);
        break;
      }
      case Op::Reraise: {
        SYNC();
        if (exceptions_.empty()) throw RunError{kClassNotCreated, {}};
        Value e = exceptions_.back();
        exceptions_.pop_back();
        ThrowException(e);
        break;
      }
      case Op::EndExcept:
        Release(exceptions_.back());
        exceptions_.pop_back();
        ++ip;
        break;
      case Op::LoadExc: {
        Value e = exceptions_.back();
        Retain(e);
        *sp++ = e;
        ++ip;
        break;
      }
      case Op::AppendL: case Op::AppendG: case Op::AppendR: {
        SYNC();
        Op op = static_cast<Op>(*ip);
        Value& slot = op == Op::AppendL ? fp[ip[1]] : op == Op::AppendG ? g[ip[1]] : *fp[ip[1]].ref;
        const std::string& add = StrOf(sp[-1]);
        if (!add.empty()) {
          auto* s = static_cast<StrObj*>(slot.o);
          std::size_t size = StrOf(slot).size() + add.size();
          if (size > kMaxStringLength) throw RunError{kOutOfMemory, {}};
          if (s && s->rc == 1) {
            // Grow geometrically, charging the capacity.
            if (s->s.capacity() < size) {
              std::size_t cap = std::max(size, s->s.capacity() * 2);
              if (cap > s->charged) {
                Charge(cap - s->charged);
                s->charged = cap;
              }
              s->s.reserve(cap);
            }
            s->s += add;
          } else {
            std::string t = StrOf(slot);
            t += add;
            Assign(slot, MakeString(std::move(t)));
          }
        }
        Release(*--sp);
        ip += 2;
        break;
      }
    }
  }
#undef SYNC
#undef LOAD
}

}  // namespace orvel::script
