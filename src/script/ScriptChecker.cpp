// Name resolution, typing and slot layout of a parsed script.
#include "script/ScriptChecker.h"

#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>
#include <utility>

#include "script/ScriptErrors.h"
#include "script/ScriptValue.h"

namespace orvel::script {

namespace {

using Scope = std::unordered_map<std::string, Symbol*>;

struct CheckFault {
  std::uint16_t code;
  std::uint32_t pos;
  std::string param;
};

/// Elements a static array may have: larger declarations are refused.
constexpr std::int64_t kMaxStaticElements = 4'000'000;

class Checker {
 public:
  Checker(std::unique_ptr<Program> program, std::span<const RoutineDecl* const> library,
          std::span<const RoutineDecl* const> hosts)
      : out_(std::make_unique<CheckedProgram>()), library_(library), hosts_(hosts) {
    out_->ast = std::move(program);
  }

  std::unique_ptr<CheckedProgram> Run() {
    T_ = &out_->types;
    scopes_.emplace_back();  // built-ins
    DeclareBuiltins();
    scopes_.emplace_back();  // program
    Program& p = *out_->ast;
    for (auto& [unit, pos] : p.uses) (void)unit;
    auto main = std::make_unique<RoutineInfo>();
    main->name = "";
    out_->routines.push_back(std::move(main));
    routine_ = out_->routines[0].get();
    Declare(p.decls, true);
    for (auto& r : out_->routines) {
      if (r->forwardOnly) throw CheckFault{kInvalidForward, r->decl ? r->decl->pos : 0, r->spelling};
    }
    // The main body runs in a frame of its own that holds only hidden variables.
    routine_ = out_->routines[0].get();
    localScope_ = nullptr;
    nextLocal_ = 0;
    blockMax_ = 0;
    CheckStmt(*p.body);
    routine_->frameSize = nextLocal_;
    routine_->maxBlockDepth = blockMax_;
    return std::move(out_);
  }

 private:
  // Symbols --------------------------------------------------------------------------------
  Symbol* NewSymbol(SymKind kind, const std::string& name) {
    out_->symbols.push_back(std::make_unique<Symbol>());
    Symbol* s = out_->symbols.back().get();
    s->kind = kind;
    s->name = name;
    return s;
  }

  void Bind(Scope& scope, const std::string& name, Symbol* s, std::uint32_t pos) {
    if (!scope.emplace(name, s).second) throw CheckFault{kDuplicateIdentifier, pos, {}};
  }

  Symbol* Lookup(const std::string& name) {
    if (localScope_) {
      auto it = localScope_->find(name);
      if (it != localScope_->end()) return it->second;
    }
    for (std::size_t i = scopes_.size(); i-- > 0;) {
      auto it = scopes_[i].find(name);
      if (it != scopes_[i].end()) return it->second;
    }
    return nullptr;
  }

  void DeclareBuiltins() {
    Scope& b = scopes_[0];
    auto type = [&](const char* name, const Type* t) {
      Symbol* s = NewSymbol(SymKind::Type, name);
      s->type = t;
      b.emplace(name, s);
    };
    type("INTEGER", T_->Integer());
    type("LONGINT", T_->Integer());
    type("CARDINAL", T_->Integer());
    type("BYTE", T_->Byte());
    type("WORD", T_->Word());
    type("SHORTINT", T_->ShortInt());
    type("SMALLINT", T_->SmallInt());
    type("DOUBLE", T_->Real());
    type("REAL", T_->Real());
    type("EXTENDED", T_->Real());
    type("SINGLE", T_->Real());
    type("TDATETIME", T_->Real());
    type("BOOLEAN", T_->Boolean());
    type("CHAR", T_->Char());
    type("STRING", T_->String());
    type("ANSISTRING", T_->String());
    type("TOBJECT", T_->ObjectClass());
    type("EXCEPTION", T_->ExceptionClass());
    type("TSTRINGLIST", T_->StringListClass());
    type("TSTRINGS", T_->StringListClass());
    auto constant = [&](const char* name, const Type* t, std::int64_t v) {
      Symbol* s = NewSymbol(SymKind::Const, name);
      s->type = t;
      s->value.type = t;
      s->value.i = v;
      b.emplace(name, s);
    };
    constant("TRUE", T_->Boolean(), 1);
    constant("FALSE", T_->Boolean(), 0);
    constant("MAXINT", T_->Integer(), std::numeric_limits<std::int32_t>::max());
    static const std::pair<const char*, Intrinsic> kIntrinsics[] = {
        {"LENGTH", Intrinsic::Length}, {"HIGH", Intrinsic::High}, {"LOW", Intrinsic::Low},
        {"SETLENGTH", Intrinsic::SetLength}, {"SETARRAYLENGTH", Intrinsic::SetLength},
        {"GETARRAYLENGTH", Intrinsic::GetArrayLength}, {"ORD", Intrinsic::Ord},
        {"CHR", Intrinsic::Chr}, {"SUCC", Intrinsic::Succ}, {"PRED", Intrinsic::Pred},
        {"ABS", Intrinsic::Abs}, {"SQR", Intrinsic::Sqr}, {"FORMAT", Intrinsic::Format},
        {"INCLUDE", Intrinsic::Include}, {"EXCLUDE", Intrinsic::Exclude},
        {"ASSIGNED", Intrinsic::Assigned},
    };
    for (auto& [name, id] : kIntrinsics) {
      Symbol* s = NewSymbol(SymKind::Intrinsic, name);
      s->intrinsic = id;
      b.emplace(name, s);
    }
    // The library first, then the host functions: the first registration of a name wins.
    out_->library.resize(library_.size());
    for (std::size_t i = 0; i < library_.size(); ++i) {
      External(*library_[i], out_->library[i]);
      Symbol* s = NewSymbol(SymKind::Library, library_[i]->name);
      s->routine = &out_->library[i];
      s->externalIndex = static_cast<int>(i);
      b.emplace(library_[i]->name, s);
    }
    out_->hosts.resize(hosts_.size());
    for (std::size_t i = 0; i < hosts_.size(); ++i) {
      External(*hosts_[i], out_->hosts[i]);
      Symbol* s = NewSymbol(SymKind::Host, hosts_[i]->name);
      s->routine = &out_->hosts[i];
      s->externalIndex = static_cast<int>(i);
      b.emplace(hosts_[i]->name, s);
    }
  }

  void External(const RoutineDecl& d, RoutineInfo& info) {
    info.name = d.name;
    info.spelling = d.spelling;
    for (const ParamDecl& p : d.params) {
      const Type* t = ResolveType(*p.type);
      for (std::size_t k = 0; k < p.names.size(); ++k) info.params.push_back({t, p.mode});
    }
    if (d.result) info.result = ResolveType(*d.result);
  }

  // Declarations -----------------------------------------------------------------------------
  Scope& CurrentScope() { return localScope_ ? *localScope_ : scopes_.back(); }

  void Declare(Declarations& d, bool global) {
    for (auto [item, index] : d.order) {
      switch (item) {
        case Declarations::Item::Const: {
          ConstDecl& c = d.consts[index];
          const Type* t = CheckExpr(*c.value);
          if (!c.value->isConstant) throw CheckFault{kConstantExpected, c.value->pos, {}};
          Symbol* s = NewSymbol(SymKind::Const, c.name);
          s->type = t;
          s->value = ConstOf(*c.value);
          Bind(CurrentScope(), c.name, s, c.pos);
          break;
        }
        case Declarations::Item::Type: {
          TypeDecl& td = d.types[index];
          const Type* t = ResolveType(*td.type, &td.spelling);
          Symbol* s = NewSymbol(SymKind::Type, td.name);
          s->type = t;
          Bind(CurrentScope(), td.name, s, td.pos);
          break;
        }
        case Declarations::Item::Var: {
          VarDecl& v = d.vars[index];
          const Type* t = ResolveType(*v.type);
          for (std::size_t k = 0; k < v.names.size(); ++k) {
            Symbol* s = NewSymbol(SymKind::Var, v.names[k]);
            s->type = t;
            s->global = global;
            if (global) {
              s->slot = out_->globalCount++;
              if (IsValueAggregate(t)) out_->globalInits.emplace_back(s->slot, t);
            } else {
              s->slot = nextLocal_++;
              if (IsValueAggregate(t)) routine_->inits.emplace_back(s->slot, t);
            }
            Bind(CurrentScope(), v.names[k], s, v.positions[k]);
          }
          break;
        }
        case Declarations::Item::Routine:
          DeclareRoutine(*d.routines[index]);
          break;
      }
    }
  }

  void DeclareRoutine(RoutineDecl& d) {
    RoutineInfo probe;
    External(d, probe);
    Symbol* existing = nullptr;
    auto it = scopes_.back().find(d.name);
    if (it != scopes_.back().end()) existing = it->second;
    RoutineInfo* info = nullptr;
    if (existing) {
      // Only the body of a forward declaration may follow under the same name.
      if (existing->kind != SymKind::Routine || !existing->routine->forwardOnly || d.isForward) {
        throw CheckFault{kDuplicateIdentifier, d.pos, {}};
      }
      info = existing->routine;
      bool same = info->params.size() == probe.params.size() &&
                  (info->result == nullptr) == (probe.result == nullptr) &&
                  (!info->result || SameType(info->result, probe.result));
      for (std::size_t i = 0; same && i < probe.params.size(); ++i) {
        same = info->params[i].mode == probe.params[i].mode &&
               SameType(info->params[i].type, probe.params[i].type);
      }
      if (!same) throw CheckFault{kInvalidForward, d.pos, d.spelling};
    } else {
      out_->routines.push_back(std::make_unique<RoutineInfo>(std::move(probe)));
      info = out_->routines.back().get();
      info->index = static_cast<int>(out_->routines.size() - 1);
      Symbol* s = NewSymbol(SymKind::Routine, d.name);
      s->routine = info;
      s->type = info->result;
      Bind(scopes_.back(), d.name, s, d.pos);
    }
    if (d.isForward) {
      info->forwardOnly = true;
      info->decl = &d;
      return;
    }
    info->forwardOnly = false;
    info->decl = &d;
    info->spelling = d.spelling;

    // The routine's frame: parameters, the result, then locals and hidden variables.
    Scope locals;
    RoutineInfo* saved = routine_;
    routine_ = info;
    localScope_ = &locals;
    nextLocal_ = 0;
    blockMax_ = 0;
    info->inits.clear();
    std::size_t k = 0;
    for (const ParamDecl& p : d.params) {
      for (const std::string& name : p.names) {
        Symbol* s = NewSymbol(SymKind::Var, name);
        s->type = info->params[k++].type;
        s->slot = nextLocal_++;
        s->byRef = p.mode == ParamMode::Var;
        s->readOnly = p.mode == ParamMode::Const;
        Bind(locals, name, s, p.pos);
      }
    }
    if (info->result) {
      Symbol* s = NewSymbol(SymKind::Var, "RESULT");
      s->type = info->result;
      s->slot = nextLocal_++;
      info->resultSlot = s->slot;
      if (IsValueAggregate(info->result)) info->inits.emplace_back(s->slot, info->result);
      locals.emplace("RESULT", s);
      resultSymbol_ = s;
    } else {
      resultSymbol_ = nullptr;
    }
    Declare(d.decls, false);
    CheckStmt(*d.body);
    info->frameSize = nextLocal_;
    info->maxBlockDepth = blockMax_;
    localScope_ = nullptr;
    resultSymbol_ = nullptr;
    routine_ = saved;
  }

  int NewHidden() { return nextLocal_++; }

  // Types ------------------------------------------------------------------------------------
  const Type* ResolveType(TypeExpr& t, const std::string* name = nullptr) {
    switch (t.kind) {
      case TypeExprKind::Named: {
        Symbol* s = Lookup(t.name);
        if (!s) throw CheckFault{kUnknownIdentifier, t.pos, t.name};
        if (s->kind != SymKind::Type) throw CheckFault{kTypeMismatch, t.pos, {}};
        return s->type;
      }
      case TypeExprKind::Array: {
        const Type* elem = ResolveType(*t.element);
        if (t.indexes.empty()) {
          Type* a = T_->New(TypeKind::DynArray, name ? *name : "array");
          a->base = elem;
          return a;
        }
        // array[a, b] of T is array[a] of array[b] of T.
        for (std::size_t i = t.indexes.size(); i-- > 0;) {
          const Type* index = ResolveType(*t.indexes[i]);
          if (!IsOrdinal(index)) throw CheckFault{kTypeMismatch, t.indexes[i]->pos, {}};
          std::int64_t low = OrdinalLow(index), high = OrdinalHigh(index);
          if (high < low || high - low + 1 > kMaxStaticElements) {
            throw CheckFault{kOutOfMemory, t.indexes[i]->pos, {}};
          }
          Type* a = T_->New(TypeKind::StaticArray, name && i == 0 ? *name : "array");
          a->base = elem;
          a->indexType = index;
          a->low = low;
          a->high = high;
          elem = a;
        }
        return elem;
      }
      case TypeExprKind::Record: {
        Type* r = T_->New(TypeKind::Record, name ? *name : "record");
        for (FieldDecl& f : t.fields) {
          const Type* ft = ResolveType(*f.type);
          for (const std::string& n : f.names) {
            for (const FieldInfo& other : r->fields) {
              if (other.name == n) throw CheckFault{kDuplicateIdentifier, f.pos, {}};
            }
            r->fields.push_back({n, ft});
          }
        }
        return r;
      }
      case TypeExprKind::Set: {
        const Type* elem = ResolveType(*t.element);
        if (!IsOrdinal(elem) || OrdinalLow(elem) < 0 || OrdinalHigh(elem) > 255) {
          throw CheckFault{kTypeMismatch, t.pos, {}};
        }
        Type* s = T_->New(TypeKind::Set, name ? *name : "set");
        s->base = elem;
        return s;
      }
      case TypeExprKind::Enum: {
        Type* e = T_->New(TypeKind::Enum, name ? *name : "enum");
        e->low = 0;
        e->high = static_cast<std::int64_t>(t.enumNames.size()) - 1;
        e->enumNames = t.enumNames;
        for (std::size_t i = 0; i < t.enumNames.size(); ++i) {
          Symbol* s = NewSymbol(SymKind::Const, t.enumNames[i]);
          s->type = e;
          s->value.type = e;
          s->value.i = static_cast<std::int64_t>(i);
          Bind(CurrentScope(), t.enumNames[i], s, t.pos);
        }
        return e;
      }
      case TypeExprKind::Subrange: {
        const Type* lt = CheckExpr(*t.low);
        const Type* ht = CheckExpr(*t.high);
        if (!t.low->isConstant || !t.high->isConstant) throw CheckFault{kConstantExpected, t.pos, {}};
        if (!IsOrdinal(lt) || !SameType(lt, ht)) throw CheckFault{kTypeMismatch, t.pos, {}};
        if (t.high->constInt < t.low->constInt) throw CheckFault{kOutOfRange, t.pos, {}};
        Type* s = T_->New(OrdinalBase(lt)->kind, name ? *name : "subrange");
        s->subrange = true;
        s->base = OrdinalBase(lt);
        s->low = t.low->constInt;
        s->high = t.high->constInt;
        s->enumNames = s->base->enumNames;
        return s;
      }
    }
    throw CheckFault{kSyntaxError, t.pos, {}};
  }

  // Constants --------------------------------------------------------------------------------
  ConstValue ConstOf(const Expr& e) {
    ConstValue v;
    v.type = e.type;
    if (e.kind == ExprKind::StrLit) {
      v.s = e.text;
      v.i = e.text.empty() ? 0 : static_cast<unsigned char>(e.text[0]);
    } else if (e.type->kind == TypeKind::Real) {
      v.d = e.realValue;
    } else {
      v.i = e.constInt;
    }
    return v;
  }

  static void MakeConstInt(Expr& e, const Type* t, std::int64_t v) {
    e.kind = ExprKind::IntLit;
    e.type = t;
    e.isConstant = true;
    e.constInt = v;
    e.intValue = v;
    e.a.reset();
    e.b.reset();
    e.args.clear();
  }
  static void MakeConstReal(Expr& e, double v) {
    e.kind = ExprKind::RealLit;
    e.isConstant = true;
    e.realValue = v;
    e.a.reset();
    e.b.reset();
    e.args.clear();
  }
  void MakeConstString(Expr& e, std::string s) {
    e.kind = ExprKind::StrLit;
    e.text = std::move(s);
    e.type = e.text.size() == 1 ? T_->Char() : T_->String();
    e.isConstant = true;
    e.constInt = e.text.size() == 1 ? static_cast<unsigned char>(e.text[0]) : 0;
    e.a.reset();
    e.b.reset();
    e.args.clear();
  }

  void SetConstant(Expr& e, const ConstValue& v) {
    if (v.type->kind == TypeKind::Real) {
      e.type = T_->Real();
      MakeConstReal(e, v.d);
    } else if (v.type->kind == TypeKind::String) {
      MakeConstString(e, v.s);
    } else {
      MakeConstInt(e, v.type, v.i);
    }
  }

  // Expressions ------------------------------------------------------------------------------
  [[noreturn]] void Mismatch(const Expr& e) { throw CheckFault{kTypeMismatch, e.pos, {}}; }

  /// Wraps e in a conversion to type to (when needed); false when not assignable.
  bool Coerce(ExprPtr& e, const Type* to) {
    const Type* from = e->type;
    if (SameType(to, from)) {
      if (to->kind == TypeKind::Integer && to->bits != 32 && !SameNarrow(to, from)) Wrap(e, to);
      return true;
    }
    if (to->kind == TypeKind::Real && from->kind == TypeKind::Integer) {
      if (e->isConstant) {
        e->type = T_->Real();
        MakeConstReal(*e, static_cast<double>(e->constInt));
        return true;
      }
      Wrap(e, to);
      return true;
    }
    if (to->kind == TypeKind::String && from->kind == TypeKind::Char) {
      if (e->isConstant) {
        MakeConstString(*e, std::string(1, static_cast<char>(e->constInt)));
        e->type = T_->String();
        return true;
      }
      Wrap(e, to);
      return true;
    }
    if (to->kind == TypeKind::Char && from->kind == TypeKind::String && e->kind == ExprKind::StrLit &&
        e->text.size() == 1) {
      return true;
    }
    if (from->kind == TypeKind::Nil && (to->kind == TypeKind::Class || to->kind == TypeKind::DynArray)) {
      e->type = to;
      return true;
    }
    if (from->kind == TypeKind::Class && ClassDerives(from, to)) return true;
    // The empty set constructor fits every set.
    if (to->kind == TypeKind::Set && from->kind == TypeKind::Set && from->base == nullptr) {
      e->type = to;
      return true;
    }
    return false;
  }

  static bool SameNarrow(const Type* a, const Type* b) {
    return b->kind == TypeKind::Integer && a->bits == b->bits && a->isSigned == b->isSigned;
  }

  void Wrap(ExprPtr& e, const Type* to) {
    auto c = std::make_unique<Expr>();
    c->kind = ExprKind::Convert;
    c->pos = e->pos;
    c->type = to;
    if (e->isConstant && to->kind == TypeKind::Integer) {
      std::int64_t v = e->constInt;
      std::uint64_t mask = (std::uint64_t{1} << to->bits) - 1;
      std::uint64_t u = static_cast<std::uint64_t>(v) & mask;
      if (to->isSigned && (u >> (to->bits - 1))) v = static_cast<std::int64_t>(u) - static_cast<std::int64_t>(mask) - 1;
      else v = static_cast<std::int64_t>(u);
      MakeConstInt(*e, to, v);
      return;
    }
    c->a = std::move(e);
    e = std::move(c);
  }

  void Expect(ExprPtr& e, const Type* to) {
    CheckExpr(*e);
    if (e->type->kind == TypeKind::Void) throw CheckFault{kTypeMismatch, e->pos, {}};
    if (!Coerce(e, to)) Mismatch(*e);
  }

  const Type* CheckExpr(Expr& e) {
    e.type = CheckExprInner(e);
    return e.type;
  }

  const Type* CheckExprInner(Expr& e) {
    switch (e.kind) {
      case ExprKind::IntLit:
        if (e.intValue > std::numeric_limits<std::int32_t>::max()) {
          e.type = T_->Real();
          MakeConstReal(e, static_cast<double>(e.intValue));
          return T_->Real();
        }
        e.isConstant = true;
        e.constInt = e.intValue;
        return e.type ? e.type : T_->Integer();
      case ExprKind::RealLit:
        e.isConstant = true;
        return T_->Real();
      case ExprKind::StrLit:
        e.isConstant = true;
        e.constInt = e.text.size() == 1 ? static_cast<unsigned char>(e.text[0]) : 0;
        return e.text.size() == 1 ? T_->Char() : T_->String();
      case ExprKind::Nil:
        return T_->Nil();
      case ExprKind::Name:
        return CheckName(e);
      case ExprKind::Field:
        return CheckField(e);
      case ExprKind::Call:
        return CheckCall(e);
      case ExprKind::Index:
        return CheckIndex(e);
      case ExprKind::Unary:
        return CheckUnary(e);
      case ExprKind::Binary:
        return CheckBinary(e);
      case ExprKind::SetCons:
        return CheckSetCons(e, nullptr);
      case ExprKind::Convert:
        return e.type;
    }
    Mismatch(e);
  }

  // A name alone: variable, constant, with field, or a routine called without arguments.
  const Type* CheckName(Expr& e) {
    for (std::size_t i = withs_.size(); i-- > 0;) {
      const Type* rt = withs_[i].second;
      for (std::size_t f = 0; f < rt->fields.size(); ++f) {
        if (rt->fields[f].name == e.text) {
          e.access = Access::WithField;
          e.withSlot = withs_[i].first;
          e.fieldIndex = static_cast<int>(f);
          return rt->fields[f].type;
        }
      }
    }
    Symbol* s = Lookup(e.text);
    if (!s) throw CheckFault{kUnknownIdentifier, e.pos, e.spelling};
    e.symbol = s;
    switch (s->kind) {
      case SymKind::Var:
        e.access = Access::Variable;
        return s->type;
      case SymKind::Const:
        e.access = Access::Constant;
        SetConstant(e, s->value);
        if (s->value.type->kind == TypeKind::Enum || s->value.type->kind == TypeKind::Boolean ||
            s->value.type->subrange) {
          e.type = s->value.type;
        }
        return e.type;
      case SymKind::Type:
        e.access = Access::TypeName;
        return s->type;
      default: {
        // A routine without arguments: turn the name into a call.
        auto callee = std::make_unique<Expr>();
        callee->kind = ExprKind::Name;
        callee->pos = e.pos;
        callee->text = e.text;
        callee->spelling = e.spelling;
        e.kind = ExprKind::Call;
        e.a = std::move(callee);
        e.explicitArgs = false;
        return CheckCall(e);
      }
    }
  }

  const Type* CheckField(Expr& e) {
    // Type.Create: a constructor.
    if (e.a->kind == ExprKind::Name) {
      Symbol* s = Lookup(e.a->text);
      bool shadowed = false;
      for (auto& w : withs_) {
        for (auto& f : w.second->fields) shadowed |= f.name == e.a->text;
      }
      if (s && s->kind == SymKind::Type && !shadowed) {
        if (s->type->kind != TypeKind::Class || e.text != "CREATE") {
          throw CheckFault{kUnknownIdentifier, e.pos, e.spelling};
        }
        auto callee = std::make_unique<Expr>();
        *callee = std::move(e);
        e = Expr();
        e.kind = ExprKind::Call;
        e.pos = callee->pos;
        e.a = std::move(callee);
        return CheckCall(e);
      }
    }
    const Type* bt = CheckExpr(*e.a);
    if (bt->kind == TypeKind::Record) {
      for (std::size_t f = 0; f < bt->fields.size(); ++f) {
        if (bt->fields[f].name == e.text) {
          e.access = Access::RecordField;
          e.fieldIndex = static_cast<int>(f);
          return bt->fields[f].type;
        }
      }
      throw CheckFault{kUnknownIdentifier, e.pos, e.spelling};
    }
    if (bt->kind == TypeKind::Class) {
      auto m = MemberOf(bt, e.text);
      if (!m) throw CheckFault{kUnknownIdentifier, e.pos, e.spelling};
      if (*m == Member::Count || *m == Member::Text || *m == Member::Message || *m == Member::Strings) {
        e.access = Access::Property;
        e.fieldIndex = static_cast<int>(*m);
        if (*m == Member::Strings) return T_->Void();  // needs an index
        return *m == Member::Count ? T_->Integer() : T_->String();
      }
      // A method called without arguments.
      auto callee = std::make_unique<Expr>();
      *callee = std::move(e);
      e = Expr();
      e.kind = ExprKind::Call;
      e.pos = callee->pos;
      e.a = std::move(callee);
      return CheckCall(e);
    }
    throw CheckFault{bt->kind == TypeKind::Nil ? kObjectExpected : kTypeMismatch, e.pos, {}};
  }

  std::optional<Member> MemberOf(const Type* cls, const std::string& name) {
    static const std::pair<const char*, Member> kCommon[] = {{"FREE", Member::Free}};
    for (auto& [n, m] : kCommon) {
      if (name == n) return m;
    }
    if (cls->classId == ClassId::StringList) {
      static const std::pair<const char*, Member> kList[] = {
          {"ADD", Member::Add}, {"CLEAR", Member::Clear}, {"DELETE", Member::Delete},
          {"INSERT", Member::Insert}, {"INDEXOF", Member::IndexOf}, {"SORT", Member::Sort},
          {"COUNT", Member::Count}, {"TEXT", Member::Text}, {"STRINGS", Member::Strings},
      };
      for (auto& [n, m] : kList) {
        if (name == n) return m;
      }
    }
    if (cls->classId == ClassId::Exception && name == "MESSAGE") return Member::Message;
    return std::nullopt;
  }

  const Type* CheckIndex(Expr& e) {
    // sl.Strings[i] and sl[i]
    if (e.a->kind == ExprKind::Field) {
      CheckExpr(*e.a);
      if (e.a->access == Access::Property && e.a->fieldIndex == static_cast<int>(Member::Strings)) {
        if (e.args.size() != 1) throw CheckFault{kInvalidParameter, e.pos, {}};
        Expect(e.args[0], T_->Integer());
        e.access = Access::Property;
        e.fieldIndex = static_cast<int>(Member::Strings);
        ExprPtr obj = std::move(e.a->a);
        e.a = std::move(obj);
        return T_->String();
      }
    } else {
      CheckExpr(*e.a);
    }
    const Type* t = e.a->type;
    if (t->kind == TypeKind::Class && t->classId == ClassId::StringList) {
      if (e.args.size() != 1) throw CheckFault{kInvalidParameter, e.pos, {}};
      Expect(e.args[0], T_->Integer());
      e.access = Access::Property;
      e.fieldIndex = static_cast<int>(Member::Strings);
      return T_->String();
    }
    // a[i, j] is a[i][j].
    while (e.args.size() > 1) {
      auto inner = std::make_unique<Expr>();
      inner->kind = ExprKind::Index;
      inner->pos = e.pos;
      inner->a = std::move(e.a);
      inner->args.push_back(std::move(e.args.front()));
      e.args.erase(e.args.begin());
      inner->type = IndexOne(*inner);
      e.a = std::move(inner);
    }
    return IndexOne(e);
  }

  const Type* IndexOne(Expr& e) {
    const Type* t = e.a->type;
    ExprPtr& index = e.args[0];
    switch (t->kind) {
      case TypeKind::String:
        Expect(index, T_->Integer());
        return T_->Char();
      case TypeKind::DynArray:
        Expect(index, T_->Integer());
        return t->base;
      case TypeKind::StaticArray:
        CheckExpr(*index);
        if (!Coerce(index, t->indexType)) Mismatch(*index);
        return t->base;
      default:
        throw CheckFault{kTypeMismatch, e.pos, {}};
    }
  }

  const Type* CheckUnary(Expr& e) {
    const Type* t = CheckExpr(*e.a);
    if (e.op == Tok::Not) {
      if (t->kind == TypeKind::Boolean) {
        if (e.a->isConstant) MakeConstInt(e, T_->Boolean(), !e.a->constInt);
        return T_->Boolean();
      }
      if (t->kind == TypeKind::Integer) {
        if (e.a->isConstant) MakeConstInt(e, T_->Integer(), Wrap32(~e.a->constInt));
        return T_->Integer();
      }
      throw CheckFault{kInvalidOperator, e.pos, {}};
    }
    if (!IsNumeric(t)) throw CheckFault{kInvalidOperator, e.pos, {}};
    if (e.op == Tok::Plus) {
      ExprPtr inner = std::move(e.a);
      e = std::move(*inner);
      return e.type;
    }
    if (t->kind == TypeKind::Integer) {
      if (e.a->isConstant) MakeConstInt(e, T_->Integer(), Wrap32(-e.a->constInt));
      return T_->Integer();
    }
    if (e.a->isConstant) {
      double v = -e.a->realValue;
      MakeConstReal(e, v);
    }
    return T_->Real();
  }

  const Type* CheckBinary(Expr& e) {
    const Type* at = CheckExpr(*e.a);
    const Type* bt;
    if (e.b->kind == ExprKind::SetCons && at->kind != TypeKind::Set && e.op == Tok::In) {
      bt = CheckSetCons(*e.b, at);
    } else if (e.b->kind == ExprKind::SetCons && at->kind == TypeKind::Set) {
      bt = CheckSetCons(*e.b, at->base);
    } else {
      bt = CheckExpr(*e.b);
    }
    if (e.a->kind == ExprKind::SetCons && bt->kind == TypeKind::Set && at->base == nullptr) {
      e.a->type = bt;
      at = bt;
    }
    if (at->kind == TypeKind::Void || bt->kind == TypeKind::Void) Mismatch(e);
    const Type* ak = OrdinalBase(at);
    const Type* bk = OrdinalBase(bt);
    bool ints = ak->kind == TypeKind::Integer && bk->kind == TypeKind::Integer;
    bool nums = IsNumeric(ak) && IsNumeric(bk);
    bool bools = ak->kind == TypeKind::Boolean && bk->kind == TypeKind::Boolean;
    bool strs = (ak->kind == TypeKind::String || ak->kind == TypeKind::Char) &&
                (bk->kind == TypeKind::String || bk->kind == TypeKind::Char);
    bool sets = ak->kind == TypeKind::Set && bk->kind == TypeKind::Set;
    const Type* result = nullptr;
    switch (e.op) {
      case Tok::Plus: case Tok::Minus: case Tok::Star:
        if (ints) result = T_->Integer();
        else if (nums) result = T_->Real();
        else if (e.op == Tok::Plus && strs) result = T_->String();
        else if (sets) result = SetResult(e, at, bt);
        break;
      case Tok::Slash:
        if (nums) result = T_->Real();
        break;
      case Tok::Div: case Tok::Mod: case Tok::Shl: case Tok::Shr:
        if (ints) result = T_->Integer();
        break;
      case Tok::And: case Tok::Or: case Tok::Xor:
        if (ints) result = T_->Integer();
        else if (bools) result = T_->Boolean();
        break;
      case Tok::Equal: case Tok::NotEqual: case Tok::Less: case Tok::Greater: case Tok::LessEqual:
      case Tok::GreaterEqual: {
        bool eq = e.op == Tok::Equal || e.op == Tok::NotEqual;
        if (nums || strs || (IsOrdinal(ak) && SameType(ak, bk))) result = T_->Boolean();
        else if (sets && e.op != Tok::Less && e.op != Tok::Greater) result = T_->Boolean();
        else if (eq && (ak->kind == TypeKind::Class || ak->kind == TypeKind::Nil ||
                        ak->kind == TypeKind::DynArray) &&
                 (bk->kind == TypeKind::Class || bk->kind == TypeKind::Nil || bk->kind == TypeKind::DynArray)) {
          result = T_->Boolean();
        }
        break;
      }
      case Tok::In:
        if (bk->kind == TypeKind::Set && IsOrdinal(ak) && (!bk->base || SameType(ak, bk->base))) {
          result = T_->Boolean();
        }
        break;
      default:
        break;
    }
    if (!result) throw CheckFault{kTypeMismatch, e.pos, {}};
    // Operands of mixed kinds meet in the wider one.
    if (nums && (!ints || e.op == Tok::Slash)) {
      Coerce(e.a, T_->Real());
      Coerce(e.b, T_->Real());
    } else if (strs && !(ak->kind == TypeKind::Char && bk->kind == TypeKind::Char &&
                         e.op != Tok::Plus)) {
      Coerce(e.a, T_->String());
      Coerce(e.b, T_->String());
    }
    e.type = result;
    Fold(e);
    return e.type;
  }

  const Type* SetResult(Expr& e, const Type* a, const Type* b) {
    if (!a->base) return b;
    if (!b->base) return a;
    if (!SameType(a->base, b->base)) throw CheckFault{kTypeMismatch, e.pos, {}};
    return a;
  }

  // [a, b..c]: elem is the element type the context expects (null: from the first element).
  const Type* CheckSetCons(Expr& e, const Type* elem) {
    for (std::size_t i = 0; i < e.args.size(); ++i) {
      const Type* t = CheckExpr(*e.args[i]);
      if (!IsOrdinal(t)) throw CheckFault{kTypeMismatch, e.args[i]->pos, {}};
      if (!elem) elem = OrdinalBase(t);
      if (!SameType(t, elem)) throw CheckFault{kTypeMismatch, e.args[i]->pos, {}};
      if (e.rangeHigh[i]) {
        const Type* h = CheckExpr(*e.rangeHigh[i]);
        if (!SameType(h, elem)) throw CheckFault{kTypeMismatch, e.rangeHigh[i]->pos, {}};
      }
    }
    if (elem && (OrdinalLow(OrdinalBase(elem)) < 0 || OrdinalHigh(OrdinalBase(elem)) > 255)) {
      // set of Integer: the elements 0-255 only, as the language has it.
      if (OrdinalBase(elem)->kind != TypeKind::Integer) throw CheckFault{kTypeMismatch, e.pos, {}};
    }
    Type* s = T_->New(TypeKind::Set, "set");
    s->base = elem ? OrdinalBase(elem) : nullptr;
    return s;
  }

  void Fold(Expr& e) {
    if (!e.a->isConstant || !e.b->isConstant) return;
    const Type* at = e.a->type;
    if (e.type->kind == TypeKind::Boolean && at->kind == TypeKind::Real) {
      double x = e.a->realValue, y = e.b->realValue;
      bool r = false;
      switch (e.op) {
        case Tok::Equal: r = x == y; break;
        case Tok::NotEqual: r = x != y; break;
        case Tok::Less: r = x < y; break;
        case Tok::Greater: r = x > y; break;
        case Tok::LessEqual: r = x <= y; break;
        case Tok::GreaterEqual: r = x >= y; break;
        default: return;
      }
      MakeConstInt(e, T_->Boolean(), r);
      return;
    }
    if (e.type->kind == TypeKind::Real) {
      double x = e.a->realValue, y = e.b->realValue;
      switch (e.op) {
        case Tok::Plus: MakeConstReal(e, x + y); return;
        case Tok::Minus: MakeConstReal(e, x - y); return;
        case Tok::Star: MakeConstReal(e, x * y); return;
        case Tok::Slash:
          if (y != 0) MakeConstReal(e, x / y);
          return;
        default: return;
      }
    }
    if (e.type->kind == TypeKind::String && e.op == Tok::Plus) {
      MakeConstString(e, e.a->text + e.b->text);
      e.type = T_->String();
      return;
    }
    if (at->kind == TypeKind::String || at->kind == TypeKind::Set) return;
    std::int64_t x = e.a->constInt, y = e.b->constInt;
    if (e.type->kind == TypeKind::Integer) {
      std::int64_t r = 0;
      switch (e.op) {
        case Tok::Plus: r = x + y; break;
        case Tok::Minus: r = x - y; break;
        case Tok::Star: r = x * y; break;
        case Tok::Div: if (y == 0) return; r = (x == INT32_MIN && y == -1) ? x : x / y; break;
        case Tok::Mod: if (y == 0) return; r = (y == -1) ? 0 : x % y; break;
        case Tok::And: r = x & y; break;
        case Tok::Or: r = x | y; break;
        case Tok::Xor: r = x ^ y; break;
        case Tok::Shl: r = static_cast<std::int64_t>(static_cast<std::uint32_t>(x) << (y & 31)); break;
        case Tok::Shr: r = static_cast<std::int64_t>(static_cast<std::uint32_t>(x) >> (y & 31)); break;
        default: return;
      }
      MakeConstInt(e, T_->Integer(), Wrap32(r));
      return;
    }
    if (e.type->kind == TypeKind::Boolean) {
      bool r = false;
      switch (e.op) {
        case Tok::Equal: r = x == y; break;
        case Tok::NotEqual: r = x != y; break;
        case Tok::Less: r = x < y; break;
        case Tok::Greater: r = x > y; break;
        case Tok::LessEqual: r = x <= y; break;
        case Tok::GreaterEqual: r = x >= y; break;
        case Tok::And: r = x && y; break;
        case Tok::Or: r = x || y; break;
        case Tok::Xor: r = (x != 0) != (y != 0); break;
        default: return;
      }
      MakeConstInt(e, T_->Boolean(), r);
    }
  }

  // Calls ------------------------------------------------------------------------------------
  const Type* CheckCall(Expr& e) {
    Expr& callee = *e.a;
    if (callee.kind == ExprKind::Field) return CheckMethodCall(e);
    if (callee.kind != ExprKind::Name) throw CheckFault{kSyntaxError, e.pos, {}};
    Symbol* s = Lookup(callee.text);
    if (!s) throw CheckFault{kUnknownIdentifier, callee.pos, callee.spelling};
    e.symbol = s;
    e.text = callee.text;
    switch (s->kind) {
      case SymKind::Routine: case SymKind::Library: case SymKind::Host:
        CheckArgs(e, *s->routine);
        return s->routine->result ? s->routine->result : T_->Void();
      case SymKind::Intrinsic:
        return CheckIntrinsic(e, s->intrinsic);
      case SymKind::Type:
        return CheckTypecast(e, s->type);
      default:
        throw CheckFault{kTypeMismatch, e.pos, {}};
    }
  }

  void CheckArgs(Expr& e, const RoutineInfo& r) {
    if (e.args.size() != r.params.size()) throw CheckFault{kInvalidParameter, e.pos, {}};
    for (std::size_t i = 0; i < e.args.size(); ++i) {
      const ParamInfo& p = r.params[i];
      if (p.mode == ParamMode::Var) {
        CheckExpr(*e.args[i]);
        RequireVariable(*e.args[i]);
        if (!SameType(e.args[i]->type, p.type) ||
            (p.type->kind == TypeKind::Integer && !SameNarrow(p.type, OrdinalBase(e.args[i]->type)) &&
             OrdinalBase(e.args[i]->type)->bits != p.type->bits)) {
          Mismatch(*e.args[i]);
        }
      } else {
        Expect(e.args[i], p.type);
      }
    }
  }

  /// A designator that can be passed by reference or assigned to.
  void RequireVariable(Expr& e, bool forAssign = false) {
    switch (e.access) {
      case Access::Variable:
        if (e.symbol->readOnly) throw CheckFault{kAssignToConstant, e.pos, {}};
        return;
      case Access::WithField:
        return;
      case Access::RecordField:
        RequireVariable(*e.a, forAssign);
        return;
      case Access::Property:
        if (forAssign && e.fieldIndex != static_cast<int>(Member::Count)) return;
        throw CheckFault{forAssign ? kUnwritableProperty : kInvalidParameter, e.pos, {}};
      case Access::Constant: case Access::EnumValue:
        throw CheckFault{kAssignToConstant, e.pos, {}};
      default:
        break;
    }
    if (e.kind == ExprKind::Index && e.access == Access::None) {
      if (e.a->type->kind == TypeKind::DynArray) return;  // the array is shared anyway
      RequireVariable(*e.a, forAssign);
      return;
    }
    throw CheckFault{forAssign ? kInvalidAssignment : kInvalidParameter, e.pos, {}};
  }

  const Type* CheckMethodCall(Expr& e) {
    Expr& callee = *e.a;
    // Class.Create(...)
    if (callee.a->kind == ExprKind::Name) {
      Symbol* s = Lookup(callee.a->text);
      if (s && s->kind == SymKind::Type && callee.a->access != Access::WithField) {
        if (s->type->kind != TypeKind::Class || callee.text != "CREATE") {
          throw CheckFault{kUnknownIdentifier, callee.pos, callee.spelling};
        }
        e.access = Access::Property;
        e.fieldIndex = static_cast<int>(Member::Create);
        e.symbol = nullptr;
        if (s->type->classId == ClassId::Exception) {
          if (e.args.size() != 1) throw CheckFault{kInvalidParameter, e.pos, {}};
          Expect(e.args[0], T_->String());
        } else if (!e.args.empty()) {
          throw CheckFault{kInvalidParameter, e.pos, {}};
        }
        callee.type = s->type;
        return s->type;
      }
    }
    const Type* bt = CheckExpr(*callee.a);
    if (bt->kind != TypeKind::Class) throw CheckFault{kObjectExpected, callee.pos, {}};
    auto m = MemberOf(bt, callee.text);
    if (!m) throw CheckFault{kUnknownIdentifier, callee.pos, callee.spelling};
    e.access = Access::Property;
    e.fieldIndex = static_cast<int>(*m);
    struct Sig {
      Member m;
      std::vector<const Type*> params;
      const Type* result;
    };
    const Sig sigs[] = {
        {Member::Free, {}, T_->Void()},
        {Member::Add, {T_->String()}, T_->Integer()},
        {Member::Clear, {}, T_->Void()},
        {Member::Delete, {T_->Integer()}, T_->Void()},
        {Member::Insert, {T_->Integer(), T_->String()}, T_->Void()},
        {Member::IndexOf, {T_->String()}, T_->Integer()},
        {Member::Sort, {}, T_->Void()},
    };
    for (const Sig& sig : sigs) {
      if (sig.m != *m) continue;
      if (e.args.size() != sig.params.size()) throw CheckFault{kInvalidParameter, e.pos, {}};
      for (std::size_t i = 0; i < e.args.size(); ++i) Expect(e.args[i], sig.params[i]);
      return sig.result;
    }
    throw CheckFault{kInvalidParameter, e.pos, {}};
  }

  const Type* CheckTypecast(Expr& e, const Type* to) {
    if (e.args.size() != 1) throw CheckFault{kInvalidParameter, e.pos, {}};
    const Type* from = CheckExpr(*e.args[0]);
    ExprPtr arg = std::move(e.args[0]);
    if (IsOrdinal(to) && IsOrdinal(from)) {
      if (arg->isConstant) {
        std::int64_t v = arg->constInt;
        MakeConstInt(e, to, v);
        if (OrdinalBase(to)->kind == TypeKind::Integer) {
          ExprPtr self = std::make_unique<Expr>(std::move(e));
          Wrap(self, T_->Integer());
          e = std::move(*self);
        }
        return e.type;
      }
      e.kind = ExprKind::Convert;
      e.a = std::move(arg);
      e.args.clear();
      e.type = to;
      return to;
    }
    if (to->kind == TypeKind::Real && IsNumeric(from)) {
      ExprPtr x = std::move(arg);
      Coerce(x, T_->Real());
      e = std::move(*x);
      return e.type;
    }
    if (to->kind == TypeKind::String && (from->kind == TypeKind::String || from->kind == TypeKind::Char)) {
      ExprPtr x = std::move(arg);
      Coerce(x, T_->String());
      e = std::move(*x);
      return e.type;
    }
    if (to->kind == TypeKind::Class && from->kind == TypeKind::Class) {
      e = std::move(*arg);
      e.type = to;
      return to;
    }
    throw CheckFault{kTypeMismatch, e.pos, {}};
  }

  const Type* CheckIntrinsic(Expr& e, Intrinsic id) {
    auto argc = [&](std::size_t n) {
      if (e.args.size() != n) throw CheckFault{kInvalidParameter, e.pos, {}};
    };
    switch (id) {
      case Intrinsic::Length: case Intrinsic::GetArrayLength: {
        argc(1);
        const Type* t = CheckExpr(*e.args[0]);
        if (t->kind == TypeKind::StaticArray) {
          MakeConstInt(e, T_->Integer(), t->high - t->low + 1);
          return e.type;
        }
        if (t->kind == TypeKind::String && e.args[0]->isConstant) {
          MakeConstInt(e, T_->Integer(), static_cast<std::int64_t>(e.args[0]->text.size()));
          return e.type;
        }
        if (t->kind == TypeKind::Char && e.args[0]->isConstant) {
          MakeConstInt(e, T_->Integer(), 1);
          return e.type;
        }
        if (t->kind == TypeKind::Char) Coerce(e.args[0], T_->String());
        else if (t->kind != TypeKind::String && t->kind != TypeKind::DynArray) Mismatch(*e.args[0]);
        return T_->Integer();
      }
      case Intrinsic::High: case Intrinsic::Low: {
        argc(1);
        const Type* t = CheckExpr(*e.args[0]);
        bool high = id == Intrinsic::High;
        if (t->kind == TypeKind::StaticArray) {
          MakeConstInt(e, OrdinalBase(t->indexType), high ? t->high : t->low);
          return e.type;
        }
        if (IsOrdinal(t) && e.args[0]->access == Access::TypeName) {
          MakeConstInt(e, t, high ? OrdinalHigh(t) : OrdinalLow(t));
          return e.type;
        }
        if (t->kind == TypeKind::DynArray || t->kind == TypeKind::String) {
          if (!high) {
            MakeConstInt(e, T_->Integer(), t->kind == TypeKind::String ? 1 : 0);
            return e.type;
          }
          return T_->Integer();
        }
        Mismatch(*e.args[0]);
      }
      case Intrinsic::SetLength: {
        argc(2);
        const Type* t = CheckExpr(*e.args[0]);
        RequireVariable(*e.args[0]);
        if (t->kind != TypeKind::String && t->kind != TypeKind::DynArray) Mismatch(*e.args[0]);
        Expect(e.args[1], T_->Integer());
        return T_->Void();
      }
      case Intrinsic::Ord: {
        argc(1);
        const Type* t = CheckExpr(*e.args[0]);
        if (!IsOrdinal(t)) Mismatch(*e.args[0]);
        if (e.args[0]->isConstant) {
          MakeConstInt(e, T_->Integer(), e.args[0]->constInt);
          return e.type;
        }
        return T_->Integer();
      }
      case Intrinsic::Chr: {
        argc(1);
        Expect(e.args[0], T_->Integer());
        if (e.args[0]->isConstant) {
          MakeConstString(e, std::string(1, static_cast<char>(e.args[0]->constInt & 0xFF)));
          return e.type;
        }
        return T_->Char();
      }
      case Intrinsic::Succ: case Intrinsic::Pred: {
        argc(1);
        const Type* t = CheckExpr(*e.args[0]);
        if (!IsOrdinal(t)) Mismatch(*e.args[0]);
        return OrdinalBase(t);
      }
      case Intrinsic::Abs: case Intrinsic::Sqr: {
        argc(1);
        const Type* t = CheckExpr(*e.args[0]);
        if (!IsNumeric(t)) Mismatch(*e.args[0]);
        return OrdinalBase(t)->kind == TypeKind::Integer ? T_->Integer() : T_->Real();
      }
      case Intrinsic::Format: {
        argc(2);
        Expect(e.args[0], T_->String());
        Expr& list = *e.args[1];
        if (list.kind != ExprKind::SetCons) Mismatch(list);
        for (std::size_t i = 0; i < list.args.size(); ++i) {
          if (list.rangeHigh[i]) Mismatch(*list.rangeHigh[i]);
          const Type* t = CheckExpr(*list.args[i]);
          TypeKind k = OrdinalBase(t)->kind;
          if (k != TypeKind::Integer && k != TypeKind::Real && k != TypeKind::String &&
              k != TypeKind::Char && k != TypeKind::Boolean) {
            Mismatch(*list.args[i]);
          }
        }
        list.type = T_->Void();
        return T_->String();
      }
      case Intrinsic::Include: case Intrinsic::Exclude: {
        argc(2);
        const Type* t = CheckExpr(*e.args[0]);
        RequireVariable(*e.args[0]);
        if (t->kind != TypeKind::Set) Mismatch(*e.args[0]);
        CheckExpr(*e.args[1]);
        if (!IsOrdinal(e.args[1]->type) || (t->base && !SameType(e.args[1]->type, t->base))) {
          Mismatch(*e.args[1]);
        }
        return T_->Void();
      }
      case Intrinsic::Assigned: {
        argc(1);
        const Type* t = CheckExpr(*e.args[0]);
        if (t->kind != TypeKind::Class && t->kind != TypeKind::DynArray) Mismatch(*e.args[0]);
        return T_->Boolean();
      }
    }
    Mismatch(e);
  }

  // Statements -------------------------------------------------------------------------------
  void CheckBody(std::vector<StmtPtr>& list) {
    for (auto& s : list) CheckStmt(*s);
  }

  void CheckStmt(Stmt& s) {
    switch (s.kind) {
      case StmtKind::Empty: case StmtKind::Break: case StmtKind::Continue:
        if ((s.kind == StmtKind::Break || s.kind == StmtKind::Continue) && loops_ == 0) {
          throw CheckFault{kOutOfScope, s.pos, {}};
        }
        return;
      case StmtKind::Compound: {
        int saved = block_;
        block_ = s.blockDepth;
        blockMax_ = std::max(blockMax_, block_);
        CheckBody(s.body);
        block_ = saved;
        return;
      }
      case StmtKind::Assign:
        CheckAssign(s);
        return;
      case StmtKind::Call: {
        const Type* t = CheckExpr(*s.value);
        if (s.value->kind != ExprKind::Call) {
          (void)t;
          throw CheckFault{kStatementError, s.pos, {}};
        }
        return;
      }
      case StmtKind::If:
        Expect(s.cond, T_->Boolean());
        CheckBody(s.body);
        return;
      case StmtKind::While: case StmtKind::Repeat:
        Expect(s.cond, T_->Boolean());
        ++loops_;
        CheckBody(s.body);
        --loops_;
        return;
      case StmtKind::For: {
        const Type* vt = CheckExpr(*s.target);
        if (s.target->access != Access::Variable || !IsOrdinal(vt) || s.target->symbol->byRef) {
          throw CheckFault{kTypeMismatch, s.target->pos, {}};
        }
        if (s.target->symbol->readOnly) throw CheckFault{kAssignToConstant, s.target->pos, {}};
        Expect(s.value, vt);
        Expect(s.limit, vt);
        s.withSlots = {NewHidden()};
        s.target->symbol->readOnly = true;
        ++loops_;
        CheckBody(s.body);
        --loops_;
        s.target->symbol->readOnly = false;
        return;
      }
      case StmtKind::Case: {
        const Type* t = CheckExpr(*s.cond);
        if (!IsOrdinal(t)) Mismatch(*s.cond);
        s.withSlots = {NewHidden()};
        for (CaseBranch& b : s.branches) {
          for (std::size_t i = 0; i < b.lows.size(); ++i) {
            Expect(b.lows[i], t);
            if (!b.lows[i]->isConstant) throw CheckFault{kConstantExpected, b.lows[i]->pos, {}};
            if (b.highs[i]) {
              Expect(b.highs[i], t);
              if (!b.highs[i]->isConstant) throw CheckFault{kConstantExpected, b.highs[i]->pos, {}};
            }
          }
          CheckStmt(*b.body);
        }
        CheckBody(s.elseBody);
        return;
      }
      case StmtKind::Exit:
        if (s.value) {
          if (!resultSymbol_) throw CheckFault{kInvalidParameter, s.pos, {}};
          Expect(s.value, resultSymbol_->type);
        }
        return;
      case StmtKind::With: {
        std::size_t saved = withs_.size();
        for (ExprPtr& w : s.withExprs) {
          const Type* t = CheckExpr(*w);
          if (t->kind != TypeKind::Record) throw CheckFault{kTypeMismatch, w->pos, {}};
          int slot = NewHidden();
          s.withSlots.push_back(slot);
          withs_.emplace_back(slot, t);
        }
        CheckBody(s.body);
        withs_.resize(saved);
        return;
      }
      case StmtKind::TryFinally:
        CheckBody(s.body);
        CheckBody(s.finallyBody);
        return;
      case StmtKind::TryExcept: {
        CheckBody(s.body);
        ++excepts_;
        for (ExceptHandler& h : s.handlers) {
          Symbol* cls = Lookup(h.className);
          if (!cls || cls->kind != SymKind::Type || cls->type->kind != TypeKind::Class) {
            throw CheckFault{kUndeclaredClass, h.pos, {}};
          }
          h.classType = cls->type;
          if (!h.varName.empty()) {
            // The handler's variable lives in a scope of its own.
            Symbol* v = NewSymbol(SymKind::Var, h.varName);
            v->type = cls->type;
            v->slot = NewHidden();
            v->readOnly = true;
            h.var = v;
            Scope scope{{h.varName, v}};
            scopes_.push_back(std::move(scope));
            Scope* savedLocal = localScope_;
            // Lookup checks the local scope first: shadow it through a merged copy.
            Scope merged;
            if (savedLocal) merged = *savedLocal;
            merged[h.varName] = v;
            localScope_ = savedLocal ? &merged : nullptr;
            CheckStmt(*h.body);
            localScope_ = savedLocal;
            scopes_.pop_back();
          } else {
            CheckStmt(*h.body);
          }
        }
        CheckBody(s.elseBody);
        --excepts_;
        return;
      }
      case StmtKind::Raise:
        if (s.value) {
          const Type* t = CheckExpr(*s.value);
          if (t->kind != TypeKind::Class || t->classId != ClassId::Exception) Mismatch(*s.value);
        } else if (excepts_ == 0) {
          throw CheckFault{kOutOfScope, s.pos, {}};
        }
        return;
    }
  }

  void CheckAssign(Stmt& s) {
    Expr& t = *s.target;
    // The function's own name on the left is its result.
    if (t.kind == ExprKind::Name && resultSymbol_ && routine_ && t.text == routine_->name) {
      t.access = Access::Variable;
      t.symbol = resultSymbol_;
      t.type = resultSymbol_->type;
    } else {
      CheckExpr(t);
      if (t.kind == ExprKind::Call) throw CheckFault{kInvalidAssignment, t.pos, {}};
    }
    if (t.type->kind == TypeKind::Void) throw CheckFault{kInvalidAssignment, t.pos, {}};
    RequireVariable(t, true);
    if (s.value->kind == ExprKind::SetCons && t.type->kind == TypeKind::Set) {
      s.value->type = CheckSetCons(*s.value, t.type->base);
    } else {
      CheckExpr(*s.value);
    }
    if (s.value->type->kind == TypeKind::Void) throw CheckFault{kTypeMismatch, s.value->pos, {}};
    if (!Coerce(s.value, t.type)) Mismatch(*s.value);
  }

  std::unique_ptr<CheckedProgram> out_;
  std::span<const RoutineDecl* const> library_;
  std::span<const RoutineDecl* const> hosts_;
  TypeTable* T_ = nullptr;
  std::vector<Scope> scopes_;
  Scope* localScope_ = nullptr;
  RoutineInfo* routine_ = nullptr;
  Symbol* resultSymbol_ = nullptr;
  std::vector<std::pair<int, const Type*>> withs_;
  int nextLocal_ = 0;
  int block_ = 0;
  int blockMax_ = 0;
  int loops_ = 0;
  int excepts_ = 0;
};

}  // namespace

std::unique_ptr<CheckedProgram> CheckProgram(std::unique_ptr<Program> program,
                                             std::span<const RoutineDecl* const> library,
                                             std::span<const RoutineDecl* const> hosts,
                                             CheckError& err) {
  try {
    return Checker(std::move(program), library, hosts).Run();
  } catch (const CheckFault& f) {
    err.code = f.code;
    err.pos = f.pos;
    err.param = f.param;
    return nullptr;
  }
}

}  // namespace orvel::script
