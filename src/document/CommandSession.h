// A drawing window's command session: the command it runs and the step it is at, the
// transparent operation it has open, the last command of each page, the last input (cursor
// point, typed value and text) and each step's own memory. Every drawing window owns one, so
// that a command begun in one window never goes on in another with the first window's points:
// switching windows leaves each window's command where it was.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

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
  /// The last input: the cursor point (mm, snapped as the window did), the typed value, and
  /// the text confirmed in the value-input dialog or the full path chosen in a file dialog.
  Point2 cursorPoint;
  double typedValue = 0;
  std::string inputTextBuffer;
  /// Counts the questions the window's steps put to the main window (StepQuestion) and the
  /// command starts, which withdraw them: a later answer belongs to the newest question only.
  std::uint32_t questionsAsked = 0;

  /// The memory a step keeps between its events (the first point of a two-point line, a
  /// remembered length): one record of type T per window, value-initialised when first asked
  /// for. T must be default-constructible.
  template <class T>
  T& StepState() {
    std::shared_ptr<void>& slot = stepStates_[std::type_index(typeid(T))];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }

  CommandSession() = default;
  // A copy would share the step memories; a window's session is moved or made anew.
  CommandSession(const CommandSession&) = delete;
  CommandSession& operator=(const CommandSession&) = delete;
  CommandSession(CommandSession&&) = default;
  CommandSession& operator=(CommandSession&&) = default;

  /// The command a new window starts with: this session's command, its page and the page
  /// memories, without its step, input or step memories.
  CommandSession NewWindowSession() const {
    CommandSession s;
    s.commandCode = commandCode;
    s.lastPageCode = lastPageCode;
    s.commandPage = commandPage;
    return s;
  }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> stepStates_;
};

}  // namespace orvel
