// The script engine object.
#include "script/ScriptEngine.h"

#include <new>

#include "script/ScriptChecker.h"
#include "script/ScriptCompiler.h"
#include "script/ScriptLibrary.h"
#include "script/ScriptParser.h"
#include "script/ScriptVm.h"

namespace orvel::script {

std::int32_t HostCall::GetInteger(std::size_t i) const {
  return i < params_.size() ? static_cast<std::int32_t>(params_[i]->i) : 0;
}
double HostCall::GetReal(std::size_t i) const { return i < params_.size() ? params_[i]->d : 0.0; }
std::string HostCall::GetString(std::size_t i) const {
  if (i >= params_.size()) return {};
  const Value& v = *params_[i];
  // A Char parameter arrives as its code.
  if (v.kind == VKind::Int) return std::string(1, static_cast<char>(v.i));
  return StrOf(v);
}
bool HostCall::GetBoolean(std::size_t i) const { return i < params_.size() && params_[i]->i != 0; }

namespace {
void Put(Value& slot, const Value& v) {
  Value old = slot;
  slot = v;
  Release(old);
}
}  // namespace

void HostCall::SetInteger(std::size_t i, std::int32_t v) {
  if (i < params_.size()) Put(*params_[i], IntValue(v));
}
void HostCall::SetReal(std::size_t i, double v) {
  if (i < params_.size()) Put(*params_[i], RealValue(v));
}
void HostCall::SetString(std::size_t i, std::string_view v) {
  if (i < params_.size()) Put(*params_[i], MakeString(std::string(v)));
}
void HostCall::SetBoolean(std::size_t i, bool v) {
  if (i < params_.size()) Put(*params_[i], IntValue(v ? 1 : 0));
}
void HostCall::ResultInteger(std::int32_t v) { Put(result_, IntValue(v)); }
void HostCall::ResultReal(double v) { Put(result_, RealValue(v)); }
void HostCall::ResultString(std::string_view v) { Put(result_, MakeString(std::string(v))); }
void HostCall::ResultBoolean(bool v) { Put(result_, IntValue(v ? 1 : 0)); }

ScriptEngine::ScriptEngine() = default;
ScriptEngine::~ScriptEngine() = default;

bool ScriptEngine::AddFunction(HostCallback callback, std::string_view declaration) {
  DeclarationResult d = ParseDeclaration(declaration);
  if (!d.routine) return false;
  hosts_.push_back({std::move(d.routine), std::move(callback)});
  return true;
}

void ScriptEngine::SetError(std::uint16_t code, std::uint32_t pos, std::string param) {
  errorCode_ = code;
  errorPos_ = pos;
  errorParam_ = std::move(param);
}

bool ScriptEngine::SetText(std::string_view source) {
  if (running_) return false;
  compiled_.reset();
  SetError(0, 0, {});
  // Every compilation starts from a freshly registered set of host functions.
  if (onUses_) {
    hosts_.clear();
    onUses_(*this, "SYSTEM");
  }
  ParseResult parsed = ParseProgram(source);
  if (parsed.error) {
    SetError(parsed.error, parsed.errorPos, parsed.errorParam);
    return false;
  }
  for (const auto& [unit, pos] : parsed.program->uses) {
    std::uint16_t code = onUses_ ? onUses_(*this, unit) : static_cast<std::uint16_t>(kUnreadableProperty);
    if (code) {
      SetError(code, pos, unit);
      return false;
    }
  }
  std::vector<const RoutineDecl*> hostDecls;
  for (const Host& h : hosts_) hostDecls.push_back(h.decl.get());
  CheckError err;
  std::unique_ptr<CheckedProgram> checked;
  try {
    checked = CheckProgram(std::move(parsed.program), LibraryDeclarations(), hostDecls, err);
    if (checked) compiled_ = Compile(std::move(checked), err);
  } catch (const std::bad_alloc&) {
    err.code = kOutOfMemory;
  }
  if (!compiled_) {
    SetError(err.code ? err.code : static_cast<std::uint16_t>(kSyntaxError), err.pos, err.param);
    return false;
  }
  return true;
}

bool ScriptEngine::RunScript() {
  if (running_ || !compiled_) return false;
  running_ = true;
  SetError(0, 0, {});
  vm_ = std::make_unique<Vm>(
      *compiled_, maxNesting_, memoryLimit_,
      onRunLine_ ? Vm::LineHook([this](std::uint32_t pos) { return onRunLine_(*this, pos); }) : Vm::LineHook(),
      [this](int index, std::span<Value* const> params, Value& result) -> std::uint16_t {
        Host& h = hosts_[static_cast<std::size_t>(index)];
        HostCall call(h.decl->name, params, result);
        return h.callback ? h.callback(*this, call) : 0;
      });
  return Go(true);
}

bool ScriptEngine::ResumeScript() {
  if (!waiting_) return false;
  waiting_ = false;
  return Go(false);
}

bool ScriptEngine::Go(bool start) {
  RunOutcome outcome;
  try {
    outcome = start ? vm_->Run() : vm_->Resume();
  } catch (...) {
    vm_.reset();
    running_ = false;
    throw;
  }
  return Settle(outcome);
}

void ScriptEngine::AbortScript(std::uint16_t code) {
  if (!waiting_) return;
  waiting_ = false;
  Settle(vm_->Abort(code));
}

bool ScriptEngine::Settle(const RunOutcome& outcome) {
  if (outcome.waiting) {
    waiting_ = true;
    return false;
  }
  vm_.reset();
  running_ = false;
  SetError(outcome.code, outcome.pos, outcome.message);
  return outcome.code == 0;
}

void ScriptEngine::Cleanup() { compiled_.reset(); }

}  // namespace orvel::script
