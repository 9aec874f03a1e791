// ScriptEngine: the engine object the script window owns — it takes a script's text
// (SetText compiles it: lexer, parser, checks, bytecode), runs it (RunScript) and reports the
// error code, its position and parameter. Host functions are registered with AddFunction from
// declaration texts in the dialect's syntax; the uses event registers them for "SYSTEM" at
// every SetText and answers for each unit a script names. Before every statement the run-line
// event may end the run with a code (255: the user's stop).
//
// The run-line event and a host function may also answer kRunWaits (the user's answer is not
// there yet, the run's time slice is over): RunScript then returns with the run waiting
// (Waiting), its state kept, and ResumeScript goes on from that statement or host call, which
// is made again. A run whose events never answer kRunWaits ends within RunScript.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "script/ScriptErrors.h"
#include "script/ScriptValue.h"

namespace orvel::script {

struct CompiledScript;
struct RoutineDecl;
class ScriptEngine;
class Vm;
struct RunOutcome;

/// The default maximum nesting of begin-blocks, recursion included.
inline constexpr int kDefaultMaxNesting = 1000;

/// One call of a host function: its name in upper case, its parameters in declaration order
/// (a var parameter reads and writes the caller's variable) and its result cell, which holds
/// 0, 0.0, '' or False until the host sets it.
class HostCall {
 public:
  HostCall(const std::string& name, std::span<Value* const> params, Value& result)
      : name_(name), params_(params), result_(result) {}
  const std::string& Name() const { return name_; }
  std::size_t Count() const { return params_.size(); }

  std::int32_t GetInteger(std::size_t i) const;
  double GetReal(std::size_t i) const;
  std::string GetString(std::size_t i) const;
  bool GetBoolean(std::size_t i) const;
  void SetInteger(std::size_t i, std::int32_t v);
  void SetReal(std::size_t i, double v);
  void SetString(std::size_t i, std::string_view v);
  void SetBoolean(std::size_t i, bool v);

  void ResultInteger(std::int32_t v);
  void ResultReal(double v);
  void ResultString(std::string_view v);
  void ResultBoolean(bool v);

 private:
  const std::string& name_;
  std::span<Value* const> params_;
  Value& result_;
};

class ScriptEngine {
 public:
  using HostCallback = std::function<std::uint16_t(ScriptEngine&, HostCall&)>;
  using RunLineEvent = std::function<std::uint16_t(ScriptEngine&, std::uint32_t pos)>;
  using UsesEvent = std::function<std::uint16_t(ScriptEngine&, const std::string& unit)>;

  ScriptEngine();
  ~ScriptEngine();
  ScriptEngine(const ScriptEngine&) = delete;
  ScriptEngine& operator=(const ScriptEngine&) = delete;

  void SetOnRunLine(RunLineEvent e) { onRunLine_ = std::move(e); }
  void SetOnUses(UsesEvent e) { onUses_ = std::move(e); }
  void SetMaxNesting(int n) { maxNesting_ = n; }
  int MaxNesting() const { return maxNesting_; }
  /// Bytes a run may hold in strings, arrays, records and lists (kRunMemoryLimit by default).
  void SetMemoryLimit(std::size_t bytes) { memoryLimit_ = bytes; }

  /// Registers a host function from its declaration ("function Name(a:integer):double");
  /// false for a declaration that does not parse. A name registered before keeps its first
  /// registration.
  bool AddFunction(HostCallback callback, std::string_view declaration);
  std::size_t FunctionCount() const { return hosts_.size(); }

  /// Compiles the text (the host functions registered afresh through the uses event); the
  /// error code and position tell the outcome. Refused (false) while a run is in progress.
  bool SetText(std::string_view source);
  /// Runs the compiled script until it ends or waits; true when it ended normally. Refused
  /// (false, error state untouched) without a compiled script or while a run is in progress.
  /// An exception that escapes a host function ends the run (error code 0) and is passed on.
  bool RunScript();
  /// A run that waits goes on until it ends or waits again; true when it ended normally.
  /// Refused (false) when no run waits.
  bool ResumeScript();
  /// Ends a run that waits with code (the stop request), without going on.
  void AbortScript(std::uint16_t code);
  /// From RunScript until the run ends, waiting included.
  bool Running() const { return running_; }
  /// The run waits for ResumeScript.
  bool Waiting() const { return waiting_; }

  std::uint16_t GetErrorCode() const { return errorCode_; }
  /// Byte offset in the text given to SetText.
  std::uint32_t GetErrorPos() const { return errorPos_; }
  /// The parameter of the error (identifier, routine, raised text).
  const std::string& GetErrorString() const { return errorParam_; }
  /// Drops the compiled script and what its run left.
  void Cleanup();
  static std::string ErrorToString(std::uint16_t code, std::string_view parameter) {
    return script::ErrorToString(code, parameter);
  }

 private:
  struct Host {
    std::unique_ptr<RoutineDecl> decl;
    HostCallback callback;
  };
  void SetError(std::uint16_t code, std::uint32_t pos, std::string param);
  /// Starts or resumes the VM; an exception that escapes it ends the run and is passed on.
  bool Go(bool start);
  /// Takes what the VM left: a waiting run keeps it, an ended one reports its outcome.
  bool Settle(const RunOutcome& outcome);

  std::vector<Host> hosts_;
  std::unique_ptr<CompiledScript> compiled_;
  std::unique_ptr<Vm> vm_;  // during a run; it uses compiled_ and hosts_
  bool waiting_ = false;
  RunLineEvent onRunLine_;
  UsesEvent onUses_;
  int maxNesting_ = kDefaultMaxNesting;
  std::size_t memoryLimit_ = kRunMemoryLimit;
  bool running_ = false;
  std::uint16_t errorCode_ = 0;
  std::uint32_t errorPos_ = 0;
  std::string errorParam_;
};

}  // namespace orvel::script
