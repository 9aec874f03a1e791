// The drawing window's input logic: mouse buttons, mouse moves, the wheel and keys become the
// command events of the command framework, pan and zoom the view and keep its history; and
// the window's activation, deactivation, resize and close query. It knows nothing of the
// windowing toolkit: the Qt drawing window translates its events into the abstract ones
// below, and tests drive this class headlessly. Everything it needs of the window, the
// command framework, pick and snap, the renderer and the main window is reached through
// InputWindow, which the drawing window implements.
#pragma once

#include <cstdint>
#include <string>

#include "document/CommandFramework.h"
#include "document/Picking.h"
#include "document/ViewHistory.h"
#include "document/ViewTransform.h"

namespace orvel {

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

/// The result of the value-input dialog.
enum class ValueInputResult { Cancel, Ok, FileChosen };

/// The event of a picked entity, under the name the input logic uses.
inline constexpr int kEventEntity = kEventEntityPicked;

/// ScriptEvent values: nothing received yet, and the stop request.
inline constexpr std::int32_t kScriptEventNone = -1;
inline constexpr std::int32_t kScriptEventStop = 255;

/// Wheel zoom is refused beyond these zooms.
inline constexpr double kWheelZoomOutLimit = 0.00001;
inline constexpr double kWheelZoomInLimit = 10000.0;

inline constexpr const char* kCamRunningText = "ＣＡＭ実行中です。";
inline constexpr const char* kScriptRunningText = "スクリプト実行中です。";
inline constexpr const char* kDiscardQuestionSuffix = "\n編集されていますが、破棄しますか。";

/// What the input logic needs of its drawing window and of the program around it.
class InputWindow {
 public:
  virtual ~InputWindow() = default;

  // The window itself.
  virtual bool HasFocus() const = 0;
  virtual void TakeFocus() = 0;
  virtual void SetCursorShape(CursorShape shape) = 0;
  virtual ViewTransform& View() = 0;
  virtual ViewClipRect& ClipRect() = 0;
  virtual void Invalidate() = 0;
  /// Full redraw straight onto the window, or through the off-screen image.
  virtual void RedrawDirect() = 0;
  virtual void RedrawThroughImage() = 0;

  // The command framework's state and entry points.
  virtual std::int32_t PickMask() const = 0;
  virtual std::int32_t InputFlags() const = 0;
  virtual bool DefaultSet() const = 0;
  virtual double DefaultValue() const = 0;
  virtual bool SubModeRunning() const = 0;
  virtual void SetCursorPoint(double x, double y) = 0;
  virtual void SetTypedValue(double value) = 0;
  virtual void DispatchCommandEvent(int event) = 0;
  virtual void RunSubMode(int event) = 0;
  virtual void LeaveSubMode() = 0;
  virtual void StartCommand(int code) = 0;
  virtual void ShowCursorPosition(double x, double y) = 0;
  virtual void ShowScale() = 0;
  virtual void ShowGridPitch() = 0;
  virtual void ShowPageNumber() = 0;
  virtual void SetPrompt(const std::string& text) = 0;

  // A running script.
  virtual bool ScriptRunning() const = 0;
  virtual std::int32_t ScriptEvent() const = 0;
  virtual void SetScriptEvent(std::int32_t event) = 0;
  virtual void StopScript() = 0;

  // Pick and snap.
  virtual bool CandidatesPending() const = 0;
  virtual void NextPickCandidate() = 0;
  virtual void AcceptPickCandidate() = 0;
  virtual void EndPickCandidates() = 0;
  /// True when exactly one entity was picked (it is then the picked entity).
  virtual bool PickNearestEntity(double x, double y) = 0;
  /// True when an intersection was found (it is then the cursor point).
  virtual bool SnapToIntersection(double x, double y) = 0;
  virtual void DrawIntersectionMark() = 0;
  virtual void ClearHighlightedEntity() = 0;

  // The contour trace.
  virtual bool ContourTraceActive() const = 0;
  virtual bool ContourTraceWaitsForBranch() const = 0;
  /// True when the trace accepted a left click at (x, y) pixels.
  virtual bool PickContourDirection(int x, int y) = 0;
  /// Sets the trace idle and clears its marks.
  virtual void AbandonContourTrace() = 0;

  // Rubber bands.
  virtual void MoveRubberBand() = 0;
  virtual void StopRubberBand() = 0;

  // The journal.
  virtual void UndoLastGroup() = 0;
  virtual void RedoLastGroup() = 0;
  virtual void ResetUndoLog() = 0;

  // The main window and the dialogs.
  virtual double ZoomFactor() const = 0;    ///< the ZoomFac setting
  virtual int ScrollFactor() const = 0;     ///< the ScrollFac setting, pixels
  virtual bool NonSymbolDialog() const = 0; ///< the NonSymbolDialog setting
  virtual bool CamRunButtonDown() const = 0;
  virtual int CamMode() const = 0;
  virtual bool Modified() const = 0;
  virtual std::string Caption() const = 0;  ///< UTF-8
  virtual void ShowLocalOriginState() = 0;  ///< quick-tool picture and origin mark
  virtual void RefreshPageList() = 0;
  /// The main window's view-centre (16) or zoom-window (17) tool button.
  virtual void StartViewTool(int subModeCode) = 0;
  /// The message-box caption kept in RunState (UTF-8).
  virtual std::string MessageCaption() const = 0;
  virtual void OpenHelp() = 0;
  virtual void DiscardQueuedKeys() = 0;
  virtual bool ValueInputActive() const = 0;
  /// Shows the value-input dialog with text; on Ok it has stored the value (TypedValue,
  /// CursorPoint or InputTextBuffer), on FileChosen the chosen path.
  virtual ValueInputResult ShowValueInput(const std::string& text) = 0;
  /// The symbol-file dialog; true when a file was chosen (its path is stored).
  virtual bool ChooseSymbolFile() = 0;
};

/// What all drawing windows share: the Alt flag and the window deactivated last.
struct InputProgramState {
  bool altHeld = false;
  const void* lastDeactivated = nullptr;
};
InputProgramState& TheInputProgramState();

class WindowInput {
 public:
  explicit WindowInput(InputWindow& window) : w_(window) {}

  /// Client size in pixels; called on creation and every resize.
  void Resize(int width, int height);
  void MouseDown(MouseButton button, KeyModifiers mods, int x, int y);
  /// middleHeld: the middle button is down during the move.
  void MouseMove(KeyModifiers mods, int x, int y, bool middleHeld);
  void MouseUp(MouseButton button);
  /// delta > 0 is the wheel turned away from the user (zoom in); (x, y) client pixels.
  void MouseWheel(int delta, int x, int y, bool windowActive);
  void KeyDown(InputKey key, KeyModifiers mods);
  /// A character typed (CP932 byte; printable single-byte characters only are taken).
  void KeyPress(unsigned char ch);
  void Activate();
  void Deactivate();
  /// True when the window may close.
  bool CloseQuery();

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
  void Route(int event);
  void SetCursor(CursorShape shape);
  void ValueInput(const std::string& text);
  void Pan(int dx, int dy);
  void ZoomKey(bool in);
  ViewState CurrentView();
  void ApplyView(const ViewState& view);

  InputWindow& w_;
  ViewHistory history_;
  CursorShape cursor_ = CursorShape::Default;
  int panStartX_ = 0;
  int panStartY_ = 0;
  int clientWidth_ = 0;
  int clientHeight_ = 0;
};

}  // namespace orvel
