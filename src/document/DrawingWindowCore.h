// DrawingWindowCore: one drawing window put together without its toolkit — the core window
// (TChildForm with its drawing), its view (DrawingView), one Picker and one WindowInput — and
// the glue between them: the window services the command framework asks for, the input
// window the input logic drives, the view-command window of the transparent view operations,
// and the entity painter that draws appended, erased and restored entities. The toolkit
// window under it supplies focus, cursor, repaint, timers and the grid dialog (WindowScreen);
// the main window around it supplies its buttons, dialogs and run states (MainWindowLink).
// Everything here runs headlessly: tests build one on a recording canvas and feed it input.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "document/ChildForm.h"
#include "document/DrawingView.h"
#include "document/EntityPainter.h"
#include "document/GridDialogRules.h"
#include "document/Picking.h"
#include "document/ViewCommands.h"
#include "document/WindowInput.h"
#include "document/WindowServices.h"

namespace orvel {

/// What the toolkit window under a drawing window provides.
class WindowScreen {
 public:
  virtual ~WindowScreen() = default;
  virtual bool HasFocus() const = 0;
  virtual void TakeFocus() = 0;
  virtual void SetCursorShape(CursorShape shape) = 0;
  /// The window picture changed: show it again.
  virtual void Invalidate() = 0;
  /// Runs fn after the given milliseconds without blocking input (dropped with the window).
  virtual void ScheduleAfter(int milliseconds, std::function<void()> fn) = 0;
  /// Whether Shift is held at this moment.
  virtual bool ShiftHeld() const = 0;
  /// Shows the grid dialog at the mouse cursor; true after OK, with setting changed.
  virtual bool EditGrid(GridSetting& setting) = 0;
  /// Drops the key messages still queued for the window.
  virtual void DiscardQueuedKeys() {}
};

/// What a drawing window needs of the main window around it. The defaults stand for a main
/// window without those parts: no CAM run, no script, no dialogs (typed input is cancelled).
class MainWindowLink {
 public:
  virtual ~MainWindowLink() = default;
  /// The view-centre (16) or zoom-window (17) tool: beeps while an operation runs, else
  /// enters it in form.
  virtual void StartViewTool(TChildForm& form, int subModeCode);
  /// The local-coordinates quick tool's picture (31 active, 9 off).
  virtual void ShowLocalOriginTool(bool active) {}
  virtual void ClearToolSelector() {}
  virtual void RefreshPageList() {}
  /// The CUT or MILL run button is down.
  virtual bool CamRunButtonDown() const { return false; }
  /// 0 no CAM run, 1 CUT, 2 MILL.
  virtual int CamMode() const { return 0; }
  virtual bool ScriptRunning() const { return false; }
  virtual void StopScript() {}
  virtual void OpenHelp() {}
  virtual bool ValueInputActive() const { return false; }
  /// The value-input dialog with a starting text (CP932); on Ok the typed value, point or
  /// text is stored in RunState (a typed pair through TypedPairToCursorPoint).
  virtual ValueInputResult ShowValueInput(TChildForm& form, const std::string& text) {
    return ValueInputResult::Cancel;
  }
  /// The symbol-file dialog; true when a file was chosen (its path is in InputTextBuffer).
  virtual bool ChooseSymbolFile(TChildForm& form) { return false; }
};

/// The main window a drawing window talks to until one is set.
MainWindowLink& NoMainWindowLink();

class DrawingWindowCore final : public WindowServices,
                                public InputWindow,
                                public ViewCommandWindow,
                                public EntityPainter {
 public:
  /// windowCanvas is what the window shows and commands draw on; offscreen (may be null) is
  /// the picture of full redraws. render must outlive the window.
  DrawingWindowCore(Canvas& windowCanvas, Canvas* offscreen, const RenderSettings& render,
                    DrawingLimits limits, DrawingSettings drawingSettings,
                    WindowSettings windowSettings, WindowScreen& screen);
  ~DrawingWindowCore() override;
  DrawingWindowCore(const DrawingWindowCore&) = delete;
  DrawingWindowCore& operator=(const DrawingWindowCore&) = delete;

  /// Window creation: the zoom and grid pitch of RunState, the ShowGrid setting, then
  /// TChildForm::FormCreate (false when the drawing could not be allocated).
  bool Create();
  void SetMainWindow(MainWindowLink* link) { link_ = link ? link : &NoMainWindowLink(); }

  TChildForm& form() { return form_; }
  Drawing& drawing() { return form_.drawing(); }
  DrawingView& view() { return view_; }
  Picker& picker() { return picker_; }
  WindowInput& input() { return input_; }

  /// Client size in pixels (creation and every resize); the caller redraws afterwards.
  void Resize(int width, int height);
  /// Full redraw: straight on the window picture (direct) or through the off-screen one.
  void Redraw(bool direct);
  void Activate() { input_.Activate(); }
  void Deactivate() { input_.Deactivate(); }
  void ViewUndo() { input_.ViewUndo(); }
  void ViewRedo() { input_.ViewRedo(); }
  /// Stores the current view in stored-view slot 0-4, or recalls it.
  void StoreRecallView(int slot, bool store);
  /// The local-origin mark; with erase, in the screen colour.
  void DrawLocalOriginMark(bool erase);
  /// The grid dialog of transparent operation 2: on OK the new pitch is shown and the
  /// drawing redrawn.
  void EditGrid();
  GridSetting Grid() const { return {view_.view.gridPitch, view_.gridShown}; }

  // WindowServices
  void StopRubberBand() override;
  void SuspendRubberBand() override;
  void ResumeRubberBand() override;
  void EraseSubModeRubberBand() override;
  void DropPickCandidates() override;
  void ForgetTemporaryMarkers() override;
  void ZoomExtents() override;
  void RefreshPageList() override;
  void ClearToolSelector() override;

  // EntityPainter: draws on the window picture and has it shown.
  bool DrawEntity(int index, int pen) override;

  // InputWindow
  bool HasFocus() const override;
  void TakeFocus() override;
  void SetCursorShape(CursorShape shape) override;
  ViewTransform& View() override { return view_.view; }
  ViewClipRect& ClipRect() override { return view_.clip; }
  void Invalidate() override;
  void RedrawDirect() override { Redraw(true); }
  void RedrawThroughImage() override { Redraw(false); }
  std::int32_t PickMask() const override { return form_.pickMask; }
  std::int32_t InputFlags() const override { return form_.inputFlags; }
  bool DefaultSet() const override { return form_.defaultSet; }
  double DefaultValue() const override { return form_.defaultValue; }
  bool SubModeRunning() const override;
  void SetCursorPoint(double x, double y) override;
  void SetTypedValue(double value) override;
  void DispatchCommandEvent(int event) override;
  void RunSubMode(int event) override;
  void LeaveSubMode() override;
  void StartCommand(int code) override;
  void ShowCursorPosition(double x, double y) override;
  void ShowScale() override;
  void ShowGridPitch() override;
  void ShowPageNumber() override;
  void SetPrompt(const std::string& text) override;
  bool ScriptRunning() const override { return link_->ScriptRunning(); }
  std::int32_t ScriptEvent() const override { return form_.scriptEvent; }
  void SetScriptEvent(std::int32_t event) override { form_.scriptEvent = event; }
  void StopScript() override { link_->StopScript(); }
  bool CandidatesPending() const override { return picker_.CandidatesPending(); }
  void NextPickCandidate() override { picker_.NextPickCandidate(); }
  void AcceptPickCandidate() override;
  void EndPickCandidates() override;
  bool PickNearestEntity(double x, double y) override;
  bool SnapToIntersection(double x, double y) override;
  void DrawIntersectionMark() override;
  void ClearHighlightedEntity() override { form_.highlightedEntity = -1; }
  // The contour trace belongs to the contour commands; until they install one, none runs.
  bool ContourTraceActive() const override { return false; }
  bool ContourTraceWaitsForBranch() const override { return false; }
  bool PickContourDirection(int x, int y) override { return false; }
  void AbandonContourTrace() override { EndContourTrace(); }
  void MoveRubberBand() override;
  void UndoLastGroup() override;
  void RedoLastGroup() override;
  void ResetUndoLog() override;
  double ZoomFactor() const override;
  int ScrollFactor() const override;
  bool NonSymbolDialog() const override;
  bool CamRunButtonDown() const override { return link_->CamRunButtonDown(); }
  int CamMode() const override { return link_->CamMode(); }
  bool Modified() const override { return form_.modified; }
  std::string Caption() const override { return form_.caption; }
  void ShowLocalOriginState() override;
  void StartViewTool(int subModeCode) override { link_->StartViewTool(form_, subModeCode); }
  std::string MessageCaption() const override;
  void OpenHelp() override { link_->OpenHelp(); }
  void DiscardQueuedKeys() override { screen_.DiscardQueuedKeys(); }
  bool ValueInputActive() const override { return link_->ValueInputActive(); }
  ValueInputResult ShowValueInput(const std::string& text) override;
  bool ChooseSymbolFile() override { return link_->ChooseSymbolFile(form_); }

  // ViewCommandWindow (View, SetPrompt, LeaveSubMode, PushViewHistory, RedrawDirect and
  // ShowScale are shared with InputWindow)
  void SetPickMask(std::int32_t mask) override;
  void SetInputFlags(std::int32_t flags) override;
  void PushViewHistory() override { input_.PushViewHistory(); }
  Point2 PointOnPickedEntity(Point2 current) override;
  void AnchorSubModeRectangle(Point2 corner) override;
  void EraseSubModeRectangle() override { EraseSubModeRubberBand(); }
  LocalOrigin& Origin() override { return form_.drawing().Origin(); }
  void DrawLocalOriginMark() override { DrawLocalOriginMark(false); }
  void ShowLocalOriginTool(bool active) override { link_->ShowLocalOriginTool(active); }

 private:
  /// The window fields the view and the picker keep copies of, taken from the core window.
  void SyncFromForm();
  /// Draws the temporary markers (drawn a second time, they are gone again).
  void DrawTempMarkers();
  WorldPoint Cursor() const;

  const RenderSettings& render_;
  WindowScreen& screen_;
  MainWindowLink* link_;
  TChildForm form_;
  DrawingView view_;
  Picker picker_;
  WindowInput input_;
};

/// The drawing window a core window belongs to, or nullptr for a bare core window.
DrawingWindowCore* DrawingWindowOf(TChildForm& form);

}  // namespace orvel
