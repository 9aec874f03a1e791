// The drawing window's glue: services, input window, view-command window and painter over one
// core window, view, picker and input logic; and the transparent view operations and the grid
// dialog routed to the window they run in.
#include "document/DrawingWindowCore.h"

#include "document/CommandFramework.h"
#include "document/RunState.h"
#include "document/UndoJournal.h"
#include "platform/Settings.h"
#include "platform/Ui.h"

namespace orvel {

namespace {

// A transparent operation of a window that has no screen (a bare core window) cannot run:
// it ends at once, so the command is not left waiting for it.
template <void (*Step)(ViewCommandWindow&, int)>
void ViewOperation(TChildForm& form, int event) {
  // The step is a template argument, so each view operation becomes a plain function with the
  // signature that the registration takes. The window is looked up again on every event, and the
  // step sees it only through its ViewCommandWindow side.
  if (DrawingWindowCore* window = DrawingWindowOf(form)) {
    Step(*window, event);
    return;
  }
  TheUi().Beep();
  LeaveSubMode(form);
}

// Unlike the view operations, this one has no steps to tell apart, so the event number is ignored
// and each call opens the dialog.
void GridOperation(TChildForm& form, int) {
  if (DrawingWindowCore* window = DrawingWindowOf(form)) window->EditGrid();
  else TheUi().Beep();
}

void RegisterWindowOperations() {
  // A static local is initialised once, so the handlers are registered with the first window built
  // and later constructors pass through. One registration serves every window because the handlers
  // find theirs through the form they are given.
  static const bool registered = [] {
    RegisterSubModeFunction(kSubModeGrid, &GridOperation);
    RegisterSubModeFunction(kSubModeViewCentre, &ViewOperation<&SetViewCentre>);
    RegisterSubModeFunction(kSubModeZoomWindow, &ViewOperation<&ZoomWindow>);
    RegisterSubModeFunction(kSubModeLocalOrigin, &ViewOperation<&SetLocalOrigin>);
    return true;
  }();
  (void)registered;
}

}  // namespace

void MainWindowLink::StartViewTool(TChildForm& form, int subModeCode) {
  // Tested before anything is entered, so a transparent operation already under way keeps its
  // place and its state.
  if (TheRunState().subModeCode != kSubModeNone) {
    TheUi().Beep();
    return;
  }
  EnterSubMode(form, subModeCode);
}

MainWindowLink& NoMainWindowLink() {
  // Built on the first call and shared by all windows without a main window, which works because
  // the base class holds no data. It also means link_ is never null, so the methods below call
  // through it unchecked.
  static MainWindowLink none;
  return none;
}

DrawingWindowCore* DrawingWindowOf(TChildForm& form) {
  // The cast is made on the address, so services of another type give nullptr; a cast to a
  // reference would throw. It finds the window because the constructor installs this object as the
  // form's services.
  return dynamic_cast<DrawingWindowCore*>(&form.services());
}

// Members are initialised in the order the class declares them: form_ has to stay ahead of
// picker_, which is bound to its drawing. input_ comes last and receives the window while that is
// still being constructed.
DrawingWindowCore::DrawingWindowCore(Canvas& windowCanvas, Canvas* offscreen,
                                     const RenderSettings& render, DrawingLimits limits,
                                     DrawingSettings drawingSettings,
                                     WindowSettings windowSettings, WindowScreen& screen)
    : render_(render),
      screen_(screen),
      link_(&NoMainWindowLink()),
      form_(limits, drawingSettings, std::move(windowSettings)),
      view_(windowCanvas, render),
      picker_(form_.drawing()),
      input_(*this) {
  RegisterWindowOperations();
  view_.offscreen = offscreen;
  // The context passed in is ignored: DrawTempMarkers draws through the view's painter and
  // whatever canvas that has at the time.
  view_.tempMarkers = [this](RenderContext&) { DrawTempMarkers(); };
  picker_.setCursor = [this](CursorShape shape) { screen_.SetCursorShape(shape); };
  picker_.scheduleAfter = [this](int ms, std::function<void()> fn) {
    screen_.ScheduleAfter(ms, std::move(fn));
  };
  // Entities of other pages flash back in pen 26 unless they show in their own colours.
  picker_.otherPagesInOwnColour = [this] { return !render_.backPageOwnColors; };
  form_.SetServices(this);
  // Appended, erased and restored entities are drawn through this window, which shows them.
  form_.drawing().SetPainter(this);
}

DrawingWindowCore::~DrawingWindowCore() {
  // Runs before any member is destroyed, so neither the form nor its drawing keeps a pointer to
  // this window while its parts are being taken down.
  form_.drawing().SetPainter(nullptr);
  form_.SetServices(nullptr);
}

bool DrawingWindowCore::Create() {
  const RunState& rs = TheRunState();
  view_.view.zoom = rs.scale;
  view_.view.gridPitch = rs.grid;
  view_.gridShown = Settings.ShowGrid;
  // The view's drawing pointer is null until here, although the constructor has already made this
  // window the drawing's painter. It is set ahead of FormCreate so that the view has its drawing
  // while the form is being created.
  view_.AttachDrawing(form_.drawing());
  form_.drawing().SetPainter(this);
  return form_.FormCreate();
}

void DrawingWindowCore::Resize(int width, int height) {
  view_.SetClientSize(width, height);
  input_.Resize(width, height);
  // The painter clips against its own copy of the client rectangle.
  view_.painter().SetClip(view_.clip);
}

// Copies one way only, from the form and the run state outwards. Commands change those fields
// without telling the view or the picker, so this runs before a redraw and before a pick; a
// changed pick is carried back separately by the picking methods.
void DrawingWindowCore::SyncFromForm() {
  view_.highlightedEntity = form_.highlightedEntity;
  picker_.highlightedEntity = form_.highlightedEntity;
  picker_.pickedEntity = form_.pickedEntity;
  const RunState& rs = TheRunState();
  view_.cursorPoint = {rs.cursorPoint.x, rs.cursorPoint.y};
  view_.subModeRuns = rs.subModeCode != kSubModeNone;
}

// Reads the run state and not view_.cursorPoint, which is a copy that may lag behind until the
// next SyncFromForm.
WorldPoint DrawingWindowCore::Cursor() const {
  const Point2 p = TheRunState().cursorPoint;
  return {p.x, p.y};
}

void DrawingWindowCore::Redraw(bool direct) {
  if (!form_.drawing().Allocated()) return;
  SyncFromForm();
  RedrawDrawing(view_, form_.drawing(), direct);
  screen_.Invalidate();
}

void DrawingWindowCore::StoreRecallView(int slot, bool store) {
  // The range is checked while slot is still signed: -1 converted to size_t would become a huge
  // index. Slots out of range are ignored for both storing and recalling.
  if (slot < 0 || slot >= kStoredViewCount) return;
  input_.StoreRecallView(form_.drawing().Views()[static_cast<std::size_t>(slot)], store);
}

void DrawingWindowCore::DrawLocalOriginMark(bool erase) {
  // Marker and rubber-band drawing can leave the canvas in a combining pen mode. Erasing works by
  // painting over the mark in the screen colour, which needs plain copying.
  view_.windowCanvas().SetPenMode(PenMode::Copy);
  // The orvel:: prefix is required here and in the forwarding methods below: inside the class the
  // bare name finds the member, which hides the free function.
  orvel::DrawLocalOriginMark(view_, form_.drawing(), erase);
  screen_.Invalidate();
}

void DrawingWindowCore::EditGrid() {
  GridSetting setting = Grid();
  // The dialog edits a copy, so cancelling leaves the pitch and the switch as they were.
  if (!screen_.EditGrid(setting)) return;
  view_.view.gridPitch = setting.pitch;
  view_.gridShown = setting.shown;
  // Reads the pitch back from the view, so it has to follow the assignment above.
  ShowGridPitch();
  Redraw(false);
}

// --- WindowServices ----------------------------------------------------------------------

void DrawingWindowCore::StopRubberBand() {
  view_.rubber.Stop(view_.context(), form_.drawing(), Cursor());
  screen_.Invalidate();
}

void DrawingWindowCore::SuspendRubberBand() {
  view_.rubber.Suspend(view_.context(), form_.drawing(), Cursor());
  screen_.Invalidate();
}

void DrawingWindowCore::ResumeRubberBand() {
  view_.rubber.Resume(view_.context(), form_.drawing(), Cursor());
  screen_.Invalidate();
}

void DrawingWindowCore::EraseSubModeRubberBand() {
  if (view_.rubber.subModeRubberBand() != kRubberRectangle) return;
  // The erase has to come before the band is cleared, while the view still knows there is a
  // rectangle to take away.
  view_.rubber.SubModeRectangle(view_.context(), kRubberErase, Cursor());
  view_.rubber.ClearSubModeRubberBand();
  view_.windowCanvas().SetPenMode(PenMode::Copy);
  screen_.Invalidate();
}

void DrawingWindowCore::DropPickCandidates() { picker_.DropPickCandidates(); }

void DrawingWindowCore::ForgetTemporaryMarkers() {
  if (picker_.TempMarkerCount() == 0) return;
  // Drawing the markers a second time removes them from the picture, so this must happen while the
  // list is still filled; clearing first would leave them on screen. A repeated call stops at the
  // empty list and cannot bring them back.
  DrawTempMarkers();
  picker_.ClearTempMarkers();
  view_.windowCanvas().SetPenMode(PenMode::Copy);
  screen_.Invalidate();
}

void DrawingWindowCore::DrawTempMarkers() {
  if (picker_.TempMarkerCount() == 0) return;
  ViewPainter& p = view_.painter();
  // Under NotXor a pixel becomes NOT (pen XOR pixel), so drawing twice restores it. For one bit
  // with pen 0 over 1, the first pass gives 0 and the second gives 1 again. The canvas is the
  // painter's own, so mode and strokes go to the same place.
  p.canvas().SetPenMode(PenMode::NotXor);
  p.SelectPen(kLineSolid, kPenXor, 0);
  for (int i = 0; i < picker_.TempMarkerCount(); ++i) {
    const TempMarker& m = picker_.TempMarkerAt(i);
    if (m.kind == TempMarkerKind::Line) p.DrawLine(m.v[0], m.v[1], m.v[2], m.v[3]);
    else p.DrawCircle(m.v[0], m.v[1], m.v[2]);
  }
}

void DrawingWindowCore::ZoomExtents() {
  orvel::ZoomExtents(view_, form_.drawing());
  ShowScale();
}

void DrawingWindowCore::RefreshPageList() { link_->RefreshPageList(); }

void DrawingWindowCore::ClearToolSelector() { link_->ClearToolSelector(); }

bool DrawingWindowCore::DrawEntity(int index, int pen) {
  const bool shown = view_.DrawEntity(index, pen);
  screen_.Invalidate();
  return shown;
}

// --- InputWindow -------------------------------------------------------------------------

bool DrawingWindowCore::HasFocus() const { return screen_.HasFocus(); }
void DrawingWindowCore::TakeFocus() { screen_.TakeFocus(); }
void DrawingWindowCore::SetCursorShape(CursorShape shape) { screen_.SetCursorShape(shape); }
void DrawingWindowCore::Invalidate() { screen_.Invalidate(); }

bool DrawingWindowCore::SubModeRunning() const {
  return TheRunState().subModeCode != kSubModeNone;
}

void DrawingWindowCore::SetCursorPoint(double x, double y) {
  TheRunState().cursorPoint = {x, y};
  // The view's copy is updated along with the run state, so it is right without waiting for the
  // next SyncFromForm.
  view_.cursorPoint = {x, y};
}

void DrawingWindowCore::SetTypedValue(double value) { TheRunState().typedValue = value; }

void DrawingWindowCore::DispatchCommandEvent(int event) {
  orvel::DispatchCommandEvent(form_, event);
}

void DrawingWindowCore::RunSubMode(int event) { orvel::RunSubMode(form_, event); }
void DrawingWindowCore::LeaveSubMode() { orvel::LeaveSubMode(form_); }
void DrawingWindowCore::StartCommand(int code) { orvel::StartCommand(form_, code); }

void DrawingWindowCore::ShowCursorPosition(double x, double y) {
  orvel::ShowCursorPosition(form_, x, y);
}
void DrawingWindowCore::ShowScale() { orvel::ShowScale(form_, view_.view.zoom); }
void DrawingWindowCore::ShowGridPitch() { orvel::ShowGridPitch(form_, view_.view.gridPitch); }
void DrawingWindowCore::ShowPageNumber() { orvel::ShowPageNumber(form_); }
void DrawingWindowCore::SetPrompt(const std::string& text) { orvel::SetPrompt(form_, text); }

void DrawingWindowCore::AcceptPickCandidate() {
  picker_.AcceptPickCandidate();
  // Commands read the picked entity from the form, so the picker's result is copied back.
  form_.pickedEntity = picker_.pickedEntity;
}

void DrawingWindowCore::EndPickCandidates() {
  picker_.EndPickCandidates();
  form_.pickedEntity = picker_.pickedEntity;
}

bool DrawingWindowCore::PickNearestEntity(double x, double y) {
  SyncFromForm();
  const bool picked = picker_.PickNearestEntity(x, y, view_.view.zoom, form_.pickMask);
  // A failed pick leaves the form's previous entity in place.
  if (picked) form_.pickedEntity = picker_.pickedEntity;
  return picked;
}

bool DrawingWindowCore::SnapToIntersection(double x, double y) {
  const std::optional<Point2> p = picker_.SnapToIntersection(x, y, view_.view.zoom);
  if (!p) return false;
  // Moves the cursor point without drawing. DrawIntersectionMark takes its position from that
  // point, so a mark drawn after a successful snap lands on the intersection.
  SetCursorPoint(p->x, p->y);
  return true;
}

void DrawingWindowCore::DrawIntersectionMark() {
  const WorldPoint p = Cursor();
  view_.painter().DrawIntersectionMark(p.x, p.y);
  screen_.Invalidate();
}

void DrawingWindowCore::MoveRubberBand() {
  RenderContext& ctx = view_.context();
  // While a transparent operation runs, only its rectangle follows the cursor; the band of the
  // command beneath it is left untouched. Erase and draw go in one call, so the old outline is
  // removed as the new one appears.
  if (SubModeRunning()) {
    if (view_.rubber.subModeRubberBand() != kRubberRectangle) return;
    view_.rubber.SubModeRectangle(ctx, kRubberErase | kRubberDraw, Cursor());
  } else {
    if (view_.rubber.kind() == kRubberNone) return;
    view_.rubber.Apply(ctx, form_.drawing(), kRubberErase | kRubberDraw, Cursor());
  }
  screen_.Invalidate();
}

void DrawingWindowCore::UndoLastGroup() {
  orvel::UndoLastGroup(form_);
  screen_.Invalidate();
}

void DrawingWindowCore::RedoLastGroup() {
  orvel::RedoLastGroup(form_);
  screen_.Invalidate();
}

void DrawingWindowCore::ResetUndoLog() { orvel::ResetUndoLog(form_); }

double DrawingWindowCore::ZoomFactor() const { return Settings.ZoomFac; }
int DrawingWindowCore::ScrollFactor() const { return Settings.ScrollFac; }
bool DrawingWindowCore::NonSymbolDialog() const { return Settings.NonSymbolDialog; }

void DrawingWindowCore::ShowLocalOriginState() {
  const bool active = form_.drawing().Origin().active;
  link_->ShowLocalOriginTool(active);
  if (active) DrawLocalOriginMark(false);
}

std::string DrawingWindowCore::MessageCaption() const { return TheRunState().messageCaption; }

ValueInputResult DrawingWindowCore::ShowValueInput(const std::string& text) {
  return link_->ShowValueInput(form_, text);
}

// --- ViewCommandWindow -------------------------------------------------------------------

void DrawingWindowCore::SetPickMask(std::int32_t mask) { orvel::SetPickMask(form_, mask); }
void DrawingWindowCore::SetInputFlags(std::int32_t flags) { orvel::SetInputFlags(form_, flags); }

Point2 DrawingWindowCore::PointOnPickedEntity(Point2 current) {
  // No SyncFromForm runs on this path, so the picker's copy is refreshed by hand. Without a valid
  // entity the current point is returned unchanged.
  picker_.pickedEntity = form_.pickedEntity;
  if (!form_.drawing().IsEntity(picker_.pickedEntity)) return current;
  return picker_.PointOnPickedEntity(current, TheRunState().cursorPoint, screen_.ShiftHeld());
}

void DrawingWindowCore::AnchorSubModeRectangle(Point2 corner) {
  view_.rubber.SubModeRectangle(view_.context(), kRubberStart | kRubberDraw, {corner.x, corner.y});
  screen_.Invalidate();
}

}  // namespace orvel
