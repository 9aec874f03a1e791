// The script VM: runs a compiled script on a value stack of fixed size (so a reference into a
// frame never moves), with a frame per call, a handler stack for try blocks and the stack of
// exceptions being handled. Before every statement it calls the statement hook, whose nonzero
// answer ends the run with that code; host functions are called through the host hook. Run
// errors are catchable exceptions of the script, except the stop request, host codes and
// kOutOfMemory (nesting deeper than the limit, a full stack, a heap past its budget).
//
// Either hook may answer kRunWaits instead: the run then stops where it stands (its frames,
// registers and stack stay in the VM) and Run or Resume returns with `waiting` set; Resume
// goes on from that statement or host call, calling the hook again.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "script/ScriptBytecode.h"
#include "script/ScriptValue.h"

namespace orvel::script {

/// Values on the VM's stack: frames of every active call and their operands.
inline constexpr std::size_t kValueStackSize = 1u << 18;

struct RunOutcome {
  bool waiting = false;        // the run waits at a hook's call (Resume goes on)
  std::uint16_t code = 0;
  std::uint32_t pos = 0;       // the statement where the run ended
  std::string message;         // parameter of the code (the text raised for kCustomError)
};

class Vm {
 public:
  /// Called before each statement with its byte offset; nonzero ends the run with that code
  /// (kRunWaits: the run waits before the statement).
  using LineHook = std::function<std::uint16_t(std::uint32_t pos)>;
  /// Calls host function index with its parameters (var parameters resolved to their
  /// variables) and the result cell; nonzero ends the run with that code (kRunWaits: the run
  /// waits at the call, which is made again, with the same parameters, when it goes on).
  using HostHook = std::function<std::uint16_t(int index, std::span<Value* const> params, Value& result)>;

  Vm(const CompiledScript& script, int maxNesting, std::size_t memoryLimit, LineHook line, HostHook host);
  ~Vm();
  Vm(const Vm&) = delete;
  Vm& operator=(const Vm&) = delete;

  /// Starts the run: it goes until it ends or waits.
  RunOutcome Run();
  /// A run that waits goes on until it ends or waits again.
  RunOutcome Resume();
  /// Ends a run that waits with code, as if its hook had answered code, without going on.
  RunOutcome Abort(std::uint16_t code);

 private:
  /// Executes from the registers until the run ends or waits.
  RunOutcome Continue();
  /// Runs until Halt, the main program's return or a hook's kRunWaits (waiting_ set).
  void Execute();
  /// Takes a run error to the innermost handler; false when it ends the run.
  bool Handle(const RunError& e);
  void UnwindAll();
  void EnterCall(int fn, int blockDepth, const std::int32_t* returnTo);
  /// false when the host answered kRunWaits: its parameters stay on the stack.
  bool CallHost(int index, int n);
  void RunIntrinsic(IntrinsicOp op, std::int32_t extra);
  void RunMethod(int member, int n);
  void NewObject(ClassId id, int n);
  void ThrowException(Value exception);

  struct Frame {
    int fn;
    const std::int32_t* returnTo;
    Value* fp;
    int blockBase;
  };
  struct Handler {
    const std::int32_t* target;
    std::size_t frames;
    Value* sp;
    std::size_t exceptions;
  };

  const CompiledScript& s_;
  int maxNesting_;
  LineHook line_;
  HostHook host_;
  std::vector<Value> stack_;
  std::vector<Value> globals_;
  std::vector<Value> strings_;   // the script's string constants as values
  std::vector<Frame> frames_;
  std::vector<Handler> handlers_;
  std::vector<Value> exceptions_;
  HeapBudget budget_;
  // Registers, written back before anything that may throw.
  const std::int32_t* ip_ = nullptr;
  Value* sp_ = nullptr;
  Value* fp_ = nullptr;
  std::uint32_t linePos_ = 0;
  RunOutcome outcome_;
  Value pending_{};  // the exception object being thrown by Raise
  bool waiting_ = false;
};

}  // namespace orvel::script
