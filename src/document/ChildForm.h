// TChildForm: one drawing window without its toolkit. It owns the drawing, its view
// (DrawingView: transform, clip rectangle, painter, rubber band), the picker with the
// temporary markers, the input logic (WindowInput) and the per-window input state of the
// command framework. A step function `void (TChildForm&, int)` reaches every part directly:
//
//   w.drawing()        entities, text pool, pages, the append operations (AddLine ...)
//   w.view()           DrawingView; w.transform() its ViewTransform, w.clip() its client rect
//   w.context()        the RenderContext every drawing on the window goes through
//   w.rubberBand()     the command's rubber band (start, move, stop with RubberBand's flags)
//   w.picker()         pick candidates, the picked entity's point, intersections, markers
//   w.pointInputList() the points a command collects before it acts on them
//   w.input()          the input logic (what the Qt widget feeds), with the view history
//   w.screen()         the toolkit window under it (focus, cursor, repaint, timers)
//   w.link()           the main window around it (buttons, dialogs, CAM and script states)
//   w.session()        the window's command session: command, step, transparent operation,
//                      last input and the steps' own memories (CommandSession.h)
//   w.pickMask() ...   what the step declared, written through SetPrompt, SetPickMask ...
//
// Only the screen and the link are interfaces; their defaults stand for a window with no
// toolkit and no main window, so tests, tools and file conversion run the same object on a
// recording canvas. The undo journal and the prompt are reached through the free functions
// of UndoJournal.h and CommandFramework.h, which take this window.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "document/CommandSession.h"
#include "document/ContourTrace.h"
#include "document/Drawing.h"
#include "document/DrawingView.h"
#include "document/GridDialogRules.h"
#include "document/MainWindowLink.h"
#include "document/Picking.h"
#include "document/PointInputList.h"
#include "document/RenderSettings.h"
#include "document/WindowInput.h"
#include "document/WindowScreen.h"
#include "platform/AskerLife.h"

namespace orvel {

/// Settings the window's framework reads besides the drawing's own: the automatic backup
/// period (AutoSave) and the program folder that holds DRAW/BackUp.
struct WindowSettings {
  int autoSave = 256;
  std::filesystem::path programFolder;
};

/// Text of the allocation failure at window creation.
inline constexpr const char* kAllocationFailedText = "メモリーの確保ができませんでした。";

class TChildForm {
 public:
  /// windowCanvas is what the window shows and commands draw on; render must outlive the
  /// window. The screen and the main window are the do-nothing ones until set.
  TChildForm(Canvas& windowCanvas, const RenderSettings& render, DrawingLimits limits,
             DrawingSettings drawingSettings, WindowSettings settings = {});
  ~TChildForm();
  TChildForm(const TChildForm&) = delete;
  TChildForm& operator=(const TChildForm&) = delete;

  /// The toolkit window under this one (not owned); nullptr restores the default.
  void SetScreen(WindowScreen* screen) { screen_ = screen ? screen : &NoWindowScreen(); }
  /// The main window around this one (not owned); nullptr restores the default.
  void SetMainWindow(MainWindowLink* link) { link_ = link ? link : &NoMainWindowLink(); }
  /// The picture of full redraws (may stay null: full redraws then go straight on the window).
  void SetOffscreen(Canvas* offscreen) { view_.offscreen = offscreen; }

  /// Window creation: the zoom and grid pitch of RunState and the ShowGrid setting; allocates
  /// and initialises the drawing, resets the backup counter and the undo log, shows the
  /// read-outs and starts the current command. False, after the warning
  /// "メモリーの確保ができませんでした。", when the arrays cannot be allocated: the window then
  /// counts as not created.
  bool FormCreate();

  // The parts -----------------------------------------------------------------------------
  Drawing& drawing() { return drawing_; }
  const Drawing& drawing() const { return drawing_; }
  DrawingView& view() { return view_; }
  ViewTransform& transform() { return view_.view; }
  const ViewTransform& transform() const { return view_.view; }
  ViewClipRect& clip() { return view_.clip; }
  RenderContext& context() { return view_.context(); }
  RubberBand& rubberBand() { return view_.rubber; }
  Picker& picker() { return picker_; }
  WindowInput& input() { return input_; }
  WindowScreen& screen() { return *screen_; }
  MainWindowLink& link() { return *link_; }
  const MainWindowLink& link() const { return *link_; }
  /// The window's contour trace and the list it fills (also what a contour offset leaves):
  /// the contour commands, NC machining and scripts read it.
  ContourTrace& contourTrace() { return contourTrace_; }
  ContourList& contourList() { return contourList_; }
  const ContourList& contourList() const { return contourList_; }
  /// The points a command collects (curve points, holes, a mouse-mill path).
  PointInputList& pointInputList() { return pointInputs_; }
  const PointInputList& pointInputList() const { return pointInputs_; }
  WindowSettings& settings() { return settings_; }
  /// The window's command session; a new window's is given by its creator (the command the
  /// main window has selected), else the first command of the Point page.
  CommandSession& session() { return session_; }
  const CommandSession& session() const { return session_; }
  const RenderSettings& render() const { return render_; }
  /// The window as the asker of its questions and dialogs: ends when the window goes.
  AskerWatch Life() const { return life_; }

  // The window ------------------------------------------------------------------------------
  /// Client size in pixels (creation and every resize); the caller redraws afterwards.
  void Resize(int width, int height);
  /// Full redraw: straight on the window picture (direct) or through the off-screen one.
  void Redraw(bool direct);
  /// Full redraw within area (window pixels) only, straight on the window: what lies there
  /// (paper border, title frame, every element in its turn) is drawn as a full redraw draws it,
  /// the rest of the window is left as it is.
  void RedrawArea(const CanvasRect& area);
  /// Draws entity index (a curve or hatching: its whole chain) in copy mode with its own pen
  /// (kOwnPen) or PenColorTable entry pen, and has it shown; true when some of it is inside.
  bool DrawEntity(int index, int pen);
  /// Fits the view to the page and the entities and shows the scale.
  void ZoomExtents();
  /// Stores the current view in stored-view slot 0-4, or recalls it.
  void StoreRecallView(int slot, bool store);
  /// The local-origin mark; with erase, in the screen colour.
  void DrawLocalOriginMark(bool erase = false);
  /// The quick tool's picture of the local origin and, when one is active, its mark.
  void ShowLocalOriginState();
  /// The grid setting the grid dialog (transparent operation 2) accepted: the new pitch is
  /// shown and the drawing redrawn.
  void SetGrid(const GridSetting& setting);
  GridSetting Grid() const { return {view_.view.gridPitch, view_.gridShown}; }
  /// Status-bar read-outs of this window's zoom and grid pitch.
  void ShowScale();
  void ShowGridPitch();
  /// The session's cursor point (mm), also where the view redraws its rubber band.
  void SetCursorPoint(double x, double y);
  WorldPoint CursorPoint() const;

  // Rubber bands and markers ---------------------------------------------------------------
  /// Draws the active rubber band again at the cursor point (the mouse moved).
  void MoveRubberBand();
  /// Stops the command's rubber band when one is shown.
  void StopRubberBand();
  /// Puts the command's rubber band aside while a transparent operation runs, and back.
  void SuspendRubberBand();
  void ResumeRubberBand();
  /// A transparent operation's rectangle band: anchored at a corner, or erased.
  void AnchorSubModeRectangle(Point2 corner);
  void EraseSubModeRubberBand();
  /// Draws every temporary marker in XOR (drawn a second time, they are gone again).
  void DrawTempMarkers();
  /// Erases and forgets the temporary markers when they are shown.
  void ForgetTemporaryMarkers();

  // Pick and snap --------------------------------------------------------------------------
  /// Picks at (x, y) mm with the step's pick mask; true when exactly one entity was found
  /// (it is then pickedEntity).
  bool PickNearestEntity(double x, double y);
  /// Ctrl+click: true when an intersection was found (it is then the cursor point).
  bool SnapToIntersection(double x, double y);
  void DrawIntersectionMark();
  /// Left click or Esc while candidates are on offer: the current one becomes pickedEntity.
  void AcceptPickCandidate();
  void EndPickCandidates();
  /// Ends a pending choice among pick candidates; nothing when none are pending.
  void DropPickCandidates() { picker_.DropPickCandidates(); }
  /// The point a step takes from entity, picked by a click at click (the nearer end of a line
  /// or arc to it; Shift read now); click itself when the entity gives none.
  Point2 PointOnPickedEntity(std::int32_t entity, Point2 click);

  // Contour trace -------------------------------------------------------------------------
  /// A trace is pending, running or waiting for a branch choice.
  bool ContourTraceActive() const;
  bool ContourTraceWaitsForBranch() const;
  /// A left click while a trace is active (the click is the cursor point): true when the
  /// trace has ended and event 9 is due.
  bool PickContourDirection();
  /// Ends a pending trace (idle, contour marks cleared); the list and result stay.
  void EndContourTrace();

  /// No points, no mouse-mill path (command start and window creation).
  void EmptyPointInputList() { pointInputs_.Clear(); }

  // Input state ----------------------------------------------------------------------------
  std::string caption = "UNTITLE1";
  bool modified = false;
  std::int32_t scriptEvent = -1;  // -1 none yet, 255 stop requested
  /// Set by a script run for its window: a run that waits for this window's input looks again
  /// (the input logic wrote scriptEvent or took a branch choice of the script's contour
  /// trace), or ends when the window went (its destructor calls it after Life expired).
  std::function<void()> scriptWake;
  void WakeScript() {
    if (!scriptWake) return;
    const std::function<void()> wake = scriptWake;  // the run that goes on may end and clear it
    wake();
  }
  std::int32_t pickedEntity = 0;
  std::int32_t highlightedEntity = -1;
  std::int32_t backupCounter = 0;
  bool defaultSet = false;
  std::int32_t savedPickMask = 0;
  std::int32_t savedInputFlags = 0;
  std::string savedPrompt;
  int promptImage = 0;

  /// What the current step declared: what a click may pick (PickMaskBits), what else it
  /// accepts (InputFlagBits), its default value and its prompt as last set (without its marker
  /// character). Steps declare them through SetPickMask, SetInputFlags, ShowDefaultValue and
  /// SetPrompt (CommandFramework.h), which are the only writers.
  std::int32_t pickMask() const { return pickMask_; }
  std::int32_t inputFlags() const { return inputFlags_; }
  double defaultValue() const { return defaultValue_; }
  const std::string& prompt() const { return prompt_; }

 private:
  friend void SetPrompt(TChildForm& window, std::string_view text);
  friend void SetPickMask(TChildForm& window, std::int32_t mask);
  friend void SetInputFlags(TChildForm& window, std::int32_t flags);
  friend void ShowDefaultValue(TChildForm& window, bool set, double value);
  friend void LeaveSubMode(TChildForm& window);

  std::int32_t pickMask_ = 0;
  std::int32_t inputFlags_ = 0;
  double defaultValue_ = 0;
  std::string prompt_;

  /// The window fields the view and the picker keep copies of, taken from this window.
  void SyncParts();

  const RenderSettings& render_;
  WindowScreen* screen_;
  MainWindowLink* link_;
  Drawing drawing_;
  WindowSettings settings_;
  CommandSession session_;
  DrawingView view_;
  Picker picker_;
  PointInputList pointInputs_;
  ContourTrace contourTrace_;
  ContourList contourList_;
  WindowInput input_;
  AskerLife life_;
};

}  // namespace orvel
