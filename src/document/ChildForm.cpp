// The drawing window: creation, its parts wired together, and the window operations the
// command framework, the input logic and the view operations call on it.
#include "document/ChildForm.h"

#include "document/CommandFramework.h"
#include "document/ContourTrace.h"
#include "document/QuestionTicket.h"
#include "document/RunState.h"
#include "document/UndoJournal.h"
#include "document/ViewCommands.h"
#include "platform/Settings.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {

namespace {

/// The grid dialog: the operation lasts until the dialog's answer comes back as its event.
void GridOperation(TChildForm& form, const CommandEvent& event) {
  const std::optional<QuestionAnswer> answer = DialogOperationAnswer(form, event, QuestionKind::Grid);
  if (!answer) return;
  if (const std::optional<GridSetting> chosen = GridSettingOf(*answer)) form.SetGrid(*chosen);
  LeaveSubMode(form);
}

void RegisterWindowOperations() {
  static const bool registered = [] {
    RegisterSubModeFunction(kSubModeGrid, &GridOperation);
    RegisterSubModeFunction(kSubModeViewCentre, &SetViewCentre);
    RegisterSubModeFunction(kSubModeZoomWindow, &ZoomWindow);
    RegisterSubModeFunction(kSubModeLocalOrigin, &SetLocalOrigin);
    return true;
  }();
  (void)registered;
}

}  // namespace

WindowScreen& NoWindowScreen() {
  static WindowScreen none;
  return none;
}

void MainWindowLink::StartViewTool(TChildForm& form, int subModeCode) {
  if (form.session().subModeCode != kSubModeNone) {
    TheUi().Beep();
    return;
  }
  EnterSubMode(form, subModeCode);
}

std::optional<QuestionAnswer> MainWindowLink::Ask(TChildForm& form, const Question& question, AnswerHandler then) {
  // Whatever the main window, and whether one of its dialogs or the Ui answers, a window that
  // went gets nothing.
  return Put(form, question, WhileAskerHolds(form.Life(), std::move(then)));
}

std::optional<QuestionAnswer> MainWindowLink::Put(TChildForm& form, const Question& question, AnswerHandler answered) {
  if (IsProgramDialog(question.kind)) return QuestionAnswer{};  // no dialog: cancelled
  return AskNowOrLater(question, form.Life(), std::move(answered));
}

MainWindowLink& NoMainWindowLink() {
  static MainWindowLink none;
  return none;
}

TChildForm::TChildForm(Canvas& windowCanvas, const RenderSettings& render, DrawingLimits limits,
                       DrawingSettings drawingSettings, WindowSettings settings)
    : render_(render),
      screen_(&NoWindowScreen()),
      link_(&NoMainWindowLink()),
      drawing_(limits, drawingSettings),
      settings_(std::move(settings)),
      view_(windowCanvas, render),
      picker_(drawing_),
      input_(*this) {
  RegisterWindowOperations();
  view_.AttachDrawing(drawing_);
  view_.tempMarkers = [this](RenderContext&) { DrawTempMarkers(); };
  view_.pointInputOverlay = [this](RenderContext& ctx) {
    DrawPointInputList(ctx.painter, pointInputs_, view_.rubber.toolDiameter * 0.5);
  };
  picker_.setCursor = [this](CursorShape shape) { screen_->SetCursorShape(shape); };
  picker_.scheduleAfter = [this](int ms, std::function<void()> fn) {
    // The command has run meanwhile and may now keep the picked entity highlighted: the end
    // of the flash must see that, not the state of the moment of the pick. Only that is taken
    // over: a screen that runs the end at once (no toolkit) does so inside the pick, before the
    // window has taken the new picked entity, which must not be put back to the old one.
    screen_->ScheduleAfter(ms, [this, fn = std::move(fn)] {
      picker_.highlightedEntity = highlightedEntity;
      fn();
    });
  };
  // Entities of other pages flash back in pen 26 unless they show in their own colours.
  picker_.otherPagesInOwnColour = [this] { return !render_.backPageOwnColors; };
  // Appended, erased and restored entities are drawn through this window, which shows them.
  drawing_.SetWindow(this);
}

TChildForm::~TChildForm() {
  drawing_.SetWindow(nullptr);
  // A script run waiting for this window ends without going on into it.
  life_.End();
  WakeScript();
}

bool TChildForm::FormCreate() {
  const RunState& rs = TheRunState();
  view_.view.zoom = rs.scale;
  view_.view.gridPitch = rs.grid;
  view_.gridShown = Settings.ShowGrid;
  if (!drawing_.Allocate()) {
    ShowWarning(kAllocationFailedText);
    return false;
  }
  drawing_.Reset();
  orvel::ShowCursorPosition(*this, 0, 0);
  orvel::ShowGridPitch(*this, rs.grid);
  orvel::ShowScale(*this, rs.scale);
  ForgetTemporaryMarkers();
  backupCounter = 0;
  ResetUndoLog(*this);
  highlightedEntity = -1;
  modified = false;
  scriptEvent = -1;
  EmptyPointInputList();
  StartCommand(*this, session_.commandCode);
  return true;
}

void TChildForm::Resize(int width, int height) {
  view_.SetClientSize(width, height);
  input_.Resize(width, height);
  // The painter clips against its own copy of the client rectangle.
  view_.painter().SetClip(view_.clip);
}

void TChildForm::SyncParts() {
  view_.highlightedEntity = highlightedEntity;
  picker_.highlightedEntity = highlightedEntity;
  picker_.pickedEntity = pickedEntity;
  view_.cursorPoint = {session_.cursorPoint.x, session_.cursorPoint.y};
  view_.subModeRuns = session_.subModeCode != kSubModeNone;
}

WorldPoint TChildForm::CursorPoint() const {
  return {session_.cursorPoint.x, session_.cursorPoint.y};
}

void TChildForm::SetCursorPoint(double x, double y) {
  session_.cursorPoint = {x, y};
  view_.cursorPoint = {x, y};
}

void TChildForm::Redraw(bool direct) {
  if (!drawing_.Allocated()) return;
  // Every change of the view ends in a redraw: the point under the mouse follows it here, before
  // the rubber band is drawn at the cursor point again.
  input_.RetakeMousePoint();
  SyncParts();
  RedrawDrawing(view_, drawing_, direct);
  screen_->Invalidate();
}

void TChildForm::RedrawArea(const CanvasRect& area) {
  if (!drawing_.Allocated()) return;
  SyncParts();
  // The canvas's clip keeps the redraw's pixels within the area; what it walks and the drawn
  // bits it renews are those of a full redraw.
  Canvas& canvas = view_.windowCanvas();
  canvas.SetClipRect(area);
  RedrawDrawing(view_, drawing_, true);
  canvas.SetClipRect(std::nullopt);
  screen_->Invalidate();
}

bool TChildForm::DrawEntity(int index, int pen) {
  const bool shown = view_.DrawEntity(index, pen);
  screen_->Invalidate();
  return shown;
}

void TChildForm::ZoomExtents() {
  orvel::ZoomExtents(view_, drawing_);
  ShowScale();
}

void TChildForm::StoreRecallView(int slot, bool store) {
  if (slot < 0 || slot >= kStoredViewCount) return;
  input_.StoreRecallView(drawing_.Views()[static_cast<std::size_t>(slot)], store);
}

void TChildForm::DrawLocalOriginMark(bool erase) {
  view_.windowCanvas().SetPenMode(PenMode::Copy);
  orvel::DrawLocalOriginMark(view_, drawing_, erase);
  screen_->Invalidate();
}

void TChildForm::ShowLocalOriginState() {
  const bool active = drawing_.Origin().active;
  link_->ShowLocalOriginTool(active);
  if (active) DrawLocalOriginMark(false);
}

void TChildForm::SetGrid(const GridSetting& setting) {
  view_.view.gridPitch = setting.pitch;
  view_.gridShown = setting.shown;
  ShowGridPitch();
  Redraw(false);
}

void TChildForm::ShowScale() { orvel::ShowScale(*this, view_.view.zoom); }
void TChildForm::ShowGridPitch() { orvel::ShowGridPitch(*this, view_.view.gridPitch); }

// --- Rubber bands and markers -------------------------------------------------------------

void TChildForm::MoveRubberBand() {
  RenderContext& ctx = view_.context();
  if (session_.subModeCode != kSubModeNone) {
    if (view_.rubber.subModeRubberBand() != kRubberRectangle) return;
    view_.rubber.SubModeRectangle(ctx, kRubberErase | kRubberDraw, CursorPoint());
  } else {
    if (view_.rubber.kind() == kRubberNone) return;
    view_.rubber.Apply(ctx, drawing_, kRubberErase | kRubberDraw, CursorPoint());
  }
  screen_->Invalidate();
}

void TChildForm::StopRubberBand() {
  view_.rubber.Stop(view_.context(), drawing_, CursorPoint());
  screen_->Invalidate();
}

void TChildForm::SuspendRubberBand() {
  view_.rubber.Suspend(view_.context(), drawing_, CursorPoint());
  screen_->Invalidate();
}

void TChildForm::ResumeRubberBand() {
  view_.rubber.Resume(view_.context(), drawing_, CursorPoint());
  screen_->Invalidate();
}

void TChildForm::AnchorSubModeRectangle(Point2 corner) {
  view_.rubber.SubModeRectangle(view_.context(), kRubberStart | kRubberDraw, {corner.x, corner.y});
  screen_->Invalidate();
}

void TChildForm::EraseSubModeRubberBand() {
  if (view_.rubber.subModeRubberBand() != kRubberRectangle) return;
  view_.rubber.SubModeRectangle(view_.context(), kRubberErase, CursorPoint());
  view_.rubber.ClearSubModeRubberBand();
  view_.windowCanvas().SetPenMode(PenMode::Copy);
  screen_->Invalidate();
}

void TChildForm::DrawTempMarkers() {
  if (picker_.TempMarkerCount() == 0) return;
  ViewPainter& p = view_.painter();
  p.canvas().SetPenMode(PenMode::NotXor);
  p.SelectPen(kLineSolid, kPenXor, 0);
  for (int i = 0; i < picker_.TempMarkerCount(); ++i) {
    const TempMarker& m = picker_.TempMarkerAt(i);
    if (m.kind == TempMarkerKind::Line) p.DrawLine(m.v[0], m.v[1], m.v[2], m.v[3]);
    else p.DrawCircle(m.v[0], m.v[1], m.v[2]);
  }
}

void TChildForm::ForgetTemporaryMarkers() {
  if (picker_.TempMarkerCount() == 0) return;
  DrawTempMarkers();
  picker_.ClearTempMarkers();
  view_.windowCanvas().SetPenMode(PenMode::Copy);
  screen_->Invalidate();
}

// --- Pick and snap ----------------------------------------------------------------------

bool TChildForm::PickNearestEntity(double x, double y) {
  SyncParts();
  const bool picked = picker_.PickNearestEntity(x, y, view_.view.zoom, pickMask_);
  if (picked) pickedEntity = picker_.pickedEntity;
  return picked;
}

bool TChildForm::SnapToIntersection(double x, double y) {
  const std::optional<Point2> p = picker_.SnapToIntersection(x, y, view_.view.zoom);
  if (!p) return false;
  SetCursorPoint(p->x, p->y);
  return true;
}

void TChildForm::DrawIntersectionMark() {
  const WorldPoint p = CursorPoint();
  view_.painter().DrawIntersectionMark(p.x, p.y);
  screen_->Invalidate();
}

void TChildForm::AcceptPickCandidate() {
  picker_.AcceptPickCandidate();
  pickedEntity = picker_.pickedEntity;
}

void TChildForm::EndPickCandidates() {
  picker_.EndPickCandidates();
  pickedEntity = picker_.pickedEntity;
}

// --- Contour trace -----------------------------------------------------------------------

bool TChildForm::ContourTraceActive() const { return contourTrace_.state != kTraceIdle; }

bool TChildForm::ContourTraceWaitsForBranch() const {
  return contourTrace_.state == kTraceChoosing;
}

bool TChildForm::PickContourDirection() { return orvel::PickContourDirection(*this); }

void TChildForm::EndContourTrace() {
  ContourTrace& t = contourTrace_;
  if (t.state == kTraceIdle) return;
  t.state = kTraceIdle;
  ClearContourMarks(*this);
}

Point2 TChildForm::PointOnPickedEntity(std::int32_t entity, Point2 click) {
  picker_.pickedEntity = entity;
  if (!drawing_.IsEntity(picker_.pickedEntity)) return click;
  return picker_.PointOnPickedEntity(click, click, screen_->ShiftHeld());
}

}  // namespace orvel
