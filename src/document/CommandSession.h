// A drawing window's command session: the command it runs and the step it is at, the
// transparent operation it has open, the question pending, the last command of each page, the
// last input (cursor point, typed value and text), the records of the command's run and the
// values its commands remember from run to run. Every drawing window owns one, so
// that a command begun in one window never goes on in another with the first window's points:
// switching windows leaves each window's command where it was.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "document/PlaneGeometry.h"

namespace orvel {

/// The idle command.
inline constexpr std::int32_t kIdleCommand = 0xFFFF;
/// Pages of the command codes; page << 8 | item.
enum CommandPage : int {
  kPagePoint = 0, kPageLine, kPageCircle, kPageSymbol, kPageDim, kPageText, kPageEdit,
  kPageMove, kPageCalc, kPageCut, kPageMill,
};
constexpr std::int32_t MakeCommandCode(int page, int item) { return (page << 8) | item; }

/// The last command of each of the nine drawing pages (Point .. Calc) as at program start:
/// each page's first command.
using LastPageCodes = std::array<std::int32_t, 9>;
inline constexpr LastPageCodes kFirstPageCodes{0x000, 0x100, 0x200, 0x300, 0x400,
                                               0x500, 0x600, 0x700, 0x800};

/// Who waits for a question's answer: the command's step or the transparent operation.
enum class QuestionAsker { CommandStep, SubMode };
/// A question put and not yet answered: who asked, the command code (or SubModeCode) and the
/// step (or subModeStep) at which it asked, and its serial number, which no other question of
/// the window shares.
struct PendingQuestion {
  QuestionAsker asker = QuestionAsker::CommandStep;
  std::int32_t code = 0;
  std::int32_t step = 0;
  std::uint32_t serial = 0;
  friend bool operator==(const PendingQuestion&, const PendingQuestion&) = default;
};

class CommandSession {
 public:
  std::int32_t commandCode = 0;
  std::int32_t step = 0;
  /// Last command of Point, Line, Circle, Symbol, Text, Dim, Edit, Move, Calc.
  LastPageCodes lastPageCode = kFirstPageCodes;
  /// The pager page (0-11) the command was chosen on: the main window shows it again, with
  /// the buttons of lastPageCode, whenever this window becomes the active one.
  int commandPage = 0;
  /// The transparent operation (SubModeCode) running in this window, and its own step.
  std::int32_t subModeCode = 0;
  std::int32_t subModeStep = 0;
  /// The cursor point (mm, snapped as the window did, or typed as a pair). A typed value or
  /// text, and a path chosen in a file dialog, are no part of the window: their event carries
  /// them (TypedEvent).
  Point2 cursorPoint;
  /// The question the window's command step or transparent operation waits to have answered
  /// (QuestionTicket.h): at most one. Putting a question withdraws the one pending; so do a
  /// command's start and entering a transparent operation.
  const std::optional<PendingQuestion>& Pending() const { return pending_; }
  /// Puts a question for asker at its current code and step, in place of any pending one.
  PendingQuestion PutQuestion(QuestionAsker asker) {
    const bool byStep = asker == QuestionAsker::CommandStep;
    pending_ = PendingQuestion{asker, byStep ? commandCode : subModeCode, byStep ? step : subModeStep, ++lastSerial_};
    return *pending_;
  }
  /// No question is pending any more: an answer to it finds nobody.
  void WithdrawQuestion() { pending_.reset(); }

  /// The memory of the command's run, which its steps keep between events (the first point
  /// of a two-point line, the elements picked so far): one record of type T, value-initialised
  /// when the run first asks for it. A run ends when a command starts in the window (another,
  /// the same again, or a restart), and its records go with it, so no run sees what an earlier
  /// one left. T must be default-constructible.
  template <class T>
  T& StepState() {
    return Record<T>(runStates_);
  }
  /// Values the window's commands remember from one run to the next (the last radius typed,
  /// offered as the next run's default): one record of type T, value-initialised when first
  /// asked for and kept for the window's life.
  template <class T>
  T& Remembered() {
    return Record<T>(remembered_);
  }

  /// A new run begins (StartCommand): the records of the run before are dropped once no step
  /// holds them any more, which is when the outermost step call returns (a step that restarts
  /// its command still runs to its end).
  void BeginRun() {
    for (auto& [type, record] : runStates_) endedRuns_.push_back(std::move(record));
    runStates_.clear();
    if (stepCalls_ == 0) endedRuns_.clear();
  }
  /// Held while a step function runs (DispatchCommandEvent).
  class StepCall {
   public:
    explicit StepCall(CommandSession& s) : s_(s) { ++s_.stepCalls_; }
    ~StepCall() {
      if (--s_.stepCalls_ == 0) s_.endedRuns_.clear();
    }
    StepCall(const StepCall&) = delete;
    StepCall& operator=(const StepCall&) = delete;

   private:
    CommandSession& s_;
  };

  CommandSession() = default;
  // A copy would share the step memories; a window's session is moved or made anew.
  CommandSession(const CommandSession&) = delete;
  CommandSession& operator=(const CommandSession&) = delete;
  CommandSession(CommandSession&&) = default;
  CommandSession& operator=(CommandSession&&) = default;

  /// The command a new window starts with: this session's command, its page and the page
  /// memories, without its step, input, run records or remembered values.
  CommandSession NewWindowSession() const {
    CommandSession s;
    s.commandCode = commandCode;
    s.lastPageCode = lastPageCode;
    s.commandPage = commandPage;
    return s;
  }

 private:
  using Records = std::unordered_map<std::type_index, std::shared_ptr<void>>;
  template <class T>
  static T& Record(Records& records) {
    std::shared_ptr<void>& slot = records[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }

  std::optional<PendingQuestion> pending_;
  std::uint32_t lastSerial_ = 0;
  Records runStates_;
  Records remembered_;
  // Records of ended runs that a step still running may hold, and how deep step calls nest.
  std::vector<std::shared_ptr<void>> endedRuns_;
  int stepCalls_ = 0;
};

}  // namespace orvel
