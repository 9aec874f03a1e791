// The drawing window's input logic: mouse buttons, mouse moves, the wheel and keys become the
// command events of the command framework, pan and zoom the view and keep its history; and
// the window's activation, deactivation and resize (the close query is the main window's,
// MainWindowCore::DrawingWindowCloseQuery). It knows nothing of the windowing toolkit: the
// Qt drawing window translates its events into the abstract ones below, and tests drive this
// class headlessly. It is one part of its drawing window (TChildForm), whose drawing, view,
// picker, screen and main-window link it uses directly.
#pragma once

#include <cstdint>
#include <string>

#include "document/CommandFramework.h"
#include "document/Picking.h"
#include "document/ViewHistory.h"
#include "document/MainWindowLink.h"
#include "platform/Ui.h"
#include "document/ViewTransform.h"

namespace orvel {

class TChildForm;

enum class MouseButton { Left, Right, Middle };

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

/// The keys the window handles itself; characters arrive through KeyPress.
enum class InputKey {
  Alt, Backspace, Tab, Escape, PageUp, PageDown, End, Home, Left, Up, Right, Down, F1,
  ImeProcess,  ///< a key the input method is processing
  Kanji,       ///< the Kanji (zenkaku/hankaku) key
  Other,
};

/// The event of a picked entity, under the name the input logic uses.
inline constexpr CommandEventKind kEventEntity = kEventEntityPicked;

/// ScriptEvent values: nothing received yet, and the stop request.
inline constexpr std::int32_t kScriptEventNone = -1;
inline constexpr std::int32_t kScriptEventStop = 255;

/// Wheel zoom is refused beyond these zooms.
inline constexpr double kWheelZoomOutLimit = 0.00001;
inline constexpr double kWheelZoomInLimit = 10000.0;

/// What all drawing windows share: the Alt flag and the window deactivated last.
struct InputProgramState {
  bool altHeld = false;
  const void* lastDeactivated = nullptr;
};
InputProgramState& TheInputProgramState();

class WindowInput {
 public:
  explicit WindowInput(TChildForm& window) : w_(window) {}
  /// A window that goes away is no longer the one deactivated last: a later window that
  /// happens to take its place in memory is a different window.
  ~WindowInput();
  WindowInput(const WindowInput&) = delete;
  WindowInput& operator=(const WindowInput&) = delete;

  /// Client size in pixels; called on creation and every resize.
  void Resize(int width, int height);
  void MouseDown(MouseButton button, KeyModifiers mods, int x, int y);
  /// middleHeld: the middle button is down during the move.
  void MouseMove(KeyModifiers mods, int x, int y, bool middleHeld);
  void MouseUp(MouseButton button);
  /// The mouse left the window: no point lies under it until it moves in again.
  void MouseLeave();
  /// delta > 0 is the wheel turned away from the user (zoom in); (x, y) client pixels.
  void MouseWheel(int delta, int x, int y, bool windowActive);
  void KeyDown(InputKey key, KeyModifiers mods);
  /// A character typed (CP932 byte; printable single-byte characters only are taken).
  void KeyPress(unsigned char ch);
  /// Text typed beyond single-byte characters, or composed with an input method and committed
  /// (UTF-8): as the input method's processing key, it opens the value-input dialog, here
  /// holding that text. Ignored at a yes/no question, as other letters are.
  void InputMethodCommit(const std::string& utf8Text);
  /// The value input with a starting text (UTF-8), asked for the step or transparent operation
  /// that takes typed input now (a step that offers a text to change asks it so). Its answer,
  /// at once or when the user closes it, is typed input in its turn: OK routes event 0 carrying
  /// the number or text typed, or the pair typed as its point (the window's cursor point from
  /// then on); its file button opens the symbol-file dialog, whose chosen path is event 7;
  /// Cancel changes nothing.
  void AskValueInput(const std::string& utf8Text);
  /// Whether the step takes a typed number, pair or text now (the input method may compose).
  bool TakesTypedInput() const;
  void Activate();
  void Deactivate();
  /// Called with every redraw: when the view has changed since the point under the mouse was
  /// taken (a key pan or zoom, a view command, the wheel, a resize, a view from the history, a
  /// fit, another grid pitch), the mouse's pixel now shows another point. It is taken again
  /// there as a move would take it (the cursor point and the status bar's X and Y), so that
  /// what the window shows and where a right click places follow the view, not the mouse alone.
  void RetakeMousePoint();

  void PushViewHistory();
  void ViewUndo();
  void ViewRedo();
  /// Stores the current view in slot, or recalls slot (beeps on a damaged slot).
  void StoreRecallView(StoredView& slot, bool store);

  const ViewHistory& History() const { return history_; }
  CursorShape Cursor() const { return cursor_; }
  int ClientWidth() const { return clientWidth_; }
  int ClientHeight() const { return clientHeight_; }

 private:
  /// Events 0-3 go to a running script, else to a transparent operation, else to the command.
  void Route(CommandEventKind event);
  void Route(const CommandEvent& event);
  bool SubModeRunning() const;
  void SetCursor(CursorShape shape);
  /// The cursor point of a mouse at (x, y), as the window shows it; false (nothing taken)
  /// while a running script has not yet read its event.
  bool TakeMousePoint(KeyModifiers mods, int x, int y);
  /// The mouse is at (x, y) while the view moves under it (a middle-button pan, the wheel):
  /// the point there is taken again with the redraw.
  void ViewMovesUnderMouse(int x, int y);
  /// The value-input dialog with a starting text (UTF-8), when the step takes typed input.
  void ValueInput(const std::string& utf8Text);
  /// Asks question (the value input or the symbol-file dialog) as typed input (AskValueInput).
  void AskTyped(const Question& question);
  /// The answer to such a question as the event it makes.
  void TypedAnswer(QuestionKind kind, const QuestionAnswer& answer);
  void Pan(int dx, int dy);
  void ZoomKey(bool in);
  ViewState CurrentView();
  void ApplyView(const ViewState& view);

  TChildForm& w_;
  ViewHistory history_;
  CursorShape cursor_ = CursorShape::Default;
  int panStartX_ = 0;
  int panStartY_ = 0;
  int clientWidth_ = 0;
  int clientHeight_ = 0;
  /// The point the window shows for the mouse (status bar), the pixel it shows it for (-1:
  /// the mouse is not over the window), the view it was taken in, and whether it was taken
  /// exact (Shift held) rather than on the grid; stale when the mouse moved with the view.
  WorldPoint shown_{};
  int shownX_ = -1;
  int shownY_ = -1;
  ViewTransform shownView_{};
  bool shownExact_ = false;
  bool shownStale_ = false;
};

}  // namespace orvel
