// The wired drawing window without a display: input fed to its WindowInput reaches the
// command framework (events with their cursor points, picks, snaps), the transparent view
// operations and the grid dialog run in the window they were started in, activation resets
// the journal and restarts the command, and undo through the keys erases on screen.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "WindowFixture.h"
#include "document/DrawingWindowCore.h"
#include "platform/NumberFormat.h"
#include "platform/Settings.h"
#include "platform/headless/RecordingCanvas.h"

namespace orvel {
namespace {

// Drives a whole drawing window through its mouse and key input and checks what comes out: the
// events a small recording command receives, the status panels, the view transform and the
// drawing. The fixture registers that command, builds the window core over recording canvases and
// a fake screen, then creates, sizes and draws it before each test runs. Creating the window
// already starts the command, so tests count events from there or take a baseline first. Run
// state, settings, undo log and the command's script are global, so setup and teardown put back
// the ones they touch.
constexpr std::int32_t kTestCode = 0x100;
constexpr int kWidth = 800, kHeight = 600;
constexpr const char* kTestPrompt = "始点を入力して下さい。";

// What the test command declares at its step 0, and every event it was handed.
struct CommandScript {
  // Read only while the command is at step 0, so a test that changes the mask or the flags must
  // call StartCommand afterwards for them to take effect.
  std::int32_t pickMask = kPickFreeClick;
  std::int32_t inputFlags = kInputRightClick;
  std::vector<int> events;
  // Runs parallel to events: cursors[i] is the point at the time of events[i], with index 0
  // belonging to the start of the command.
  std::vector<Point2> cursors;
} g_command;

// Stands in for a real command. It declares its prompt and inputs once, at step 0, and from step 1
// on only records, so a prompt or mask that comes back after a view operation was restored by the
// framework and not declared again here.
void TestCommand(TChildForm& w, int event) {
  RunState& rs = TheRunState();
  g_command.events.push_back(event);
  // Copied now because the run state is shared and a later mouse move overwrites the point.
  g_command.cursors.push_back(rs.cursorPoint);
  if (rs.step == 0) {
    SetPrompt(w, kTestPrompt);
    SetPickMask(w, g_command.pickMask);
    SetInputFlags(w, g_command.inputFlags);
    rs.step = 1;
  }
}

// Replaces the real window surface. Requests are counted or stored instead of carried out, and a
// test sets focus, shift and gridAnswer to play the user's part.
struct FakeScreen : WindowScreen {
  bool HasFocus() const override { return focus; }
  void TakeFocus() override { focus = true; }
  void SetCursorShape(CursorShape shape) override { cursor = shape; }
  void Invalidate() override { ++invalidations; }
  // The delay is dropped and the callback kept, so nothing runs until a test calls it and no test
  // depends on real time.
  void ScheduleAfter(int ms, std::function<void()> fn) override { scheduled.push_back(fn); }
  bool ShiftHeld() const override { return shift; }
  bool EditGrid(GridSetting& setting) override {
    // Recorded before the answer is looked at, so a test can see what the dialog was opened with
    // even when it is cancelled.
    shownGrid = setting;
    if (!gridAnswer) return false;
    setting = *gridAnswer;
    return true;
  }
  bool focus = true;
  bool shift = false;
  int invalidations = 0;
  CursorShape cursor = CursorShape::Default;
  std::vector<std::function<void()>> scheduled;
  // Empty means Cancel: EditGrid then returns false and leaves the caller's setting untouched.
  std::optional<GridSetting> gridAnswer;
  std::optional<GridSetting> shownGrid;
};

// Keeps each origin tool call in order, so comparing with a one-element list proves both the value
// and that it was sent once.
struct FakeLink : MainWindowLink {
  void ShowLocalOriginTool(bool active) override { originTool.push_back(active); }
  void RefreshPageList() override { ++pageLists; }
  std::vector<bool> originTool;
  int pageLists = 0;
};

class DrawingWindowCoreTest : public test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Settings = SettingsRecord{};
    Settings.ZoomFac = 1.5;
    Settings.ScrollFac = 20;
    RunState& rs = TheRunState();
    rs.scale = 1.0;
    rs.grid = 1.0;
    // The code, the fresh script and the registered step must be in place before Create, which
    // starts the command with this code.
    rs.commandCode = kTestCode;
    g_command = CommandScript{};
    ASSERT_TRUE(RegisterStepFunction(kTestCode, &TestCommand));
    TheInputProgramState() = {};
    core = MakeCore(screen);
    core->SetMainWindow(&link);
    ASSERT_TRUE(core->Create());
    core->Resize(kWidth, kHeight);
    core->Redraw(false);
  }
  void TearDown() override {
    // The window goes first, while the step function, the settings and the base fixture it was set
    // up with are still there.
    core.reset();
    RegisterStepFunction(kTestCode, &PlaceholderStep);
    Settings = SettingsRecord{};
    TheInputProgramState() = {};
    WindowTest::TearDown();
  }
  // Windows made here share the canvases, render settings and drawing settings but get their own
  // screen, so focus and invalidations can be told apart per window.
  std::unique_ptr<DrawingWindowCore> MakeCore(FakeScreen& s) {
    return std::make_unique<DrawingWindowCore>(canvas, &offscreen, render, DrawingLimits{1000, 299},
                                               drawingSettings, WindowSettings{256, folder}, s);
  }
  // The client pixel of a world point.
  std::pair<int, int> Px(double x, double y) const {
    const ScreenPoint p = WorldToScreen(core->view().view, x, y);
    // Truncation loses up to a pixel, about 0.28 mm at zoom 1, so a click lands near the given
    // world point and not exactly on it.
    return {TruncPixel(p.x), TruncPixel(p.y)};
  }
  // Sends only the press, with no move before it. Tests of a right click call MoveTo first,
  // because that event takes its point from the last move.
  void Click(MouseButton b, double x, double y, KeyModifiers mods = {}) {
    const auto [px, py] = Px(x, y);
    core->input().MouseDown(b, mods, px, py);
  }
  void MoveTo(double x, double y, KeyModifiers mods = {}) {
    const auto [px, py] = Px(x, y);
    core->input().MouseMove(mods, px, py, false);
  }
  TChildForm& form() { return core->form(); }
  Drawing& doc() { return core->drawing(); }

  RecordingCanvas canvas{kWidth, kHeight};
  RecordingCanvas offscreen{kWidth, kHeight};
  RenderSettings render = DefaultRenderSettings();
  FakeScreen screen;
  FakeLink link;
  // Declared last so that it is destroyed before the canvases, screen and link it was given.
  std::unique_ptr<DrawingWindowCore> core;
};

TEST_F(DrawingWindowCoreTest, ClicksBecomeTheCommandsEventsWithTheirCursorPoints) {
  ASSERT_EQ(g_command.events, std::vector<int>{kEventTyped});  // started by the creation
  EXPECT_EQ(ui.panels[kPanelPrompt], kTestPrompt);
  const auto [px, py] = Px(10, 5);
  core->input().MouseDown(MouseButton::Left, {}, px, py);
  MoveTo(20, -7);
  Click(MouseButton::Right, 20, -7);
  EXPECT_EQ(g_command.events, (std::vector<int>{kEventTyped, kEventFreeClick, kEventRightClick}));
  // Converted back from the truncated pixel, since a free left click delivers the unrounded point
  // under the pixel and not (10, 5) itself.
  const WorldPoint exact = ScreenToWorld(core->view().view, px, py);
  EXPECT_DOUBLE_EQ(g_command.cursors[1].x, exact.x);
  EXPECT_DOUBLE_EQ(g_command.cursors[1].y, exact.y);
  // The right click takes the last mouse move's point, rounded to the 1 mm grid.
  EXPECT_DOUBLE_EQ(g_command.cursors[2].x, 20.0);
  EXPECT_DOUBLE_EQ(g_command.cursors[2].y, -7.0);
  EXPECT_EQ(ui.panels[kPanelX], "X 20");

  // A click into a window without the focus only focuses it.
  screen.focus = false;
  Click(MouseButton::Left, 1, 1);
  EXPECT_TRUE(screen.focus);
  EXPECT_EQ(g_command.events.size(), 3u);
}

TEST_F(DrawingWindowCoreTest, APickHandsTheEntityToTheCommandAndCandidatesCycle) {
  // Set before the restart so that step 0 declares lines as pickable.
  g_command.pickMask = kPickLines;
  StartCommand(form(), kTestCode);
  const int flat = doc().AddLine(false, -50, 0, 50, 0);
  const int slanted = doc().AddLine(false, -50, -0.5, 50, 1.5);
  const int far = doc().AddLine(false, -50, 40, 50, 40);
  core->Redraw(false);  // renews the drawn bits that picking reads

  Click(MouseButton::Left, 30, 40.2);
  EXPECT_EQ(g_command.events.back(), kEventEntityPicked);
  EXPECT_EQ(form().pickedEntity, far);
  ASSERT_EQ(screen.scheduled.size(), 1u);  // the flash ends later, without blocking
  const int before = screen.invalidations;
  // Plays the timer by hand; ending the flash has to repaint.
  screen.scheduled[0]();
  EXPECT_GT(screen.invalidations, before);

  // Two lines under the cursor: the nearer is offered, a right click offers the other, a
  // left click takes it.
  const std::size_t events = g_command.events.size();
  Click(MouseButton::Left, 0, 0.3);
  EXPECT_EQ(g_command.events.size(), events);
  EXPECT_TRUE(core->picker().CandidatesPending());
  EXPECT_EQ(screen.cursor, CursorShape::Help);
  EXPECT_EQ(core->picker().CurrentCandidate(), slanted);  // 0.2 away; the flat one 0.3
  Click(MouseButton::Right, 0, 0.3);
  EXPECT_EQ(core->picker().CurrentCandidate(), flat);
  Click(MouseButton::Left, 0, 0.3);
  EXPECT_EQ(g_command.events.back(), kEventEntityPicked);
  EXPECT_EQ(form().pickedEntity, flat);
  EXPECT_EQ(screen.cursor, CursorShape::Default);
}

TEST_F(DrawingWindowCoreTest, CtrlClickSnapsToTheIntersectionOfTheNearestElements) {
  g_command.pickMask = kPickLines;
  g_command.inputFlags = kInputRightClick | kInputIntersection;
  StartCommand(form(), kTestCode);
  doc().AddLine(false, -50, 3, 50, 3);
  doc().AddLine(false, 2, -50, 2, 50);
  core->Redraw(false);
  // The point is 0.5 from the vertical line and 0.6 from the horizontal one. Rounding to the 1 mm
  // grid would turn y = 3.6 into 4, so a result of 3 can only come from the crossing.
  Click(MouseButton::Left, 2.5, 3.6, {.ctrl = true});
  EXPECT_EQ(g_command.events.back(), kEventIntersection);
  EXPECT_NEAR(g_command.cursors.back().x, 2.0, 1e-9);
  EXPECT_NEAR(g_command.cursors.back().y, 3.0, 1e-9);
}

TEST_F(DrawingWindowCoreTest, TabCentresTheViewOnTheNextPointAndTheCommandGoesOn) {
  const std::size_t events = g_command.events.size();
  core->input().KeyDown(InputKey::Tab, {});
  EXPECT_EQ(TheRunState().subModeCode, kSubModeViewCentre);
  EXPECT_EQ(ui.panels[kPanelPrompt], "画面中心位置を指示して下さい");
  // The command's own pick mask is switched off while the operation waits for its point, and is
  // back once it ends.
  EXPECT_EQ(form().pickMask, 0);

  MoveTo(30, 20);
  Click(MouseButton::Right, 30, 20);
  EXPECT_EQ(TheRunState().subModeCode, kSubModeNone);
  const ScreenPoint centre = WorldToScreen(core->view().view, 30, 20);
  // Within a pixel, because the clicked point and the pan are whole pixels.
  EXPECT_NEAR(centre.x, kWidth / 2, 1.0);
  EXPECT_NEAR(centre.y, kHeight / 2, 1.0);
  EXPECT_EQ(core->input().History().UndoCount(), 1);
  // The command was not disturbed and asks again for what it asked before.
  EXPECT_EQ(g_command.events.size(), events);
  EXPECT_EQ(ui.panels[kPanelPrompt], kTestPrompt);
  EXPECT_EQ(form().pickMask, kPickFreeClick);

  // The one history entry leads back to the unpanned view.
  core->ViewUndo();
  EXPECT_EQ(core->view().view.panX, 0);
  EXPECT_EQ(core->view().view.panY, 0);
}

TEST_F(DrawingWindowCoreTest, ShiftTabZoomsToTheRectangleAndAnEmptyOneWaitsUntilEsc) {
  core->input().KeyDown(InputKey::Tab, {.shift = true});
  ASSERT_EQ(TheRunState().subModeCode, kSubModeZoomWindow);
  const KeyModifiers exact{.shift = true};
  // 200 × 100 pixels around the point (14, 0): the horizontal factor 4 is the smaller.
  MoveTo(0, 14, exact);
  // Needs no modifier of its own, as the corner is the point of the move before it.
  Click(MouseButton::Right, 0, 14);
  EXPECT_EQ(core->view().rubber.subModeRubberBand(), kRubberRectangle);
  MoveTo(56, -14, exact);
  Click(MouseButton::Right, 56, -14);
  EXPECT_EQ(TheRunState().subModeCode, kSubModeNone);
  // 800 / 200 gives 4 and 600 / 100 gives 6; the smaller factor keeps the whole rectangle visible.
  // The tolerance covers corners cut to whole pixels.
  EXPECT_NEAR(core->view().view.zoom, 4.0, 0.05);
  EXPECT_EQ(core->view().rubber.subModeRubberBand(), 0);
  const ScreenPoint centre = WorldToScreen(core->view().view, 28, 0);
  EXPECT_NEAR(centre.x, kWidth / 2, 2.0);
  EXPECT_NEAR(centre.y, kHeight / 2, 2.0);

  core->input().KeyDown(InputKey::Tab, {.shift = true});
  MoveTo(5, 5, exact);
  Click(MouseButton::Right, 5, 5);
  const int beeps = ui.beeps;
  // The second corner equals the first, so there is no area to zoom to: the window beeps and stays
  // in the operation.
  Click(MouseButton::Right, 5, 5);
  EXPECT_EQ(ui.beeps, beeps + 1);
  EXPECT_EQ(TheRunState().subModeCode, kSubModeZoomWindow);
  core->input().KeyDown(InputKey::Escape, {});
  EXPECT_EQ(TheRunState().subModeCode, kSubModeNone);
  EXPECT_EQ(core->view().rubber.subModeRubberBand(), 0);
  EXPECT_EQ(ui.panels[kPanelPrompt], kTestPrompt);
}

TEST_F(DrawingWindowCoreTest, TheLocalOriginTakesARightClickAndShowsItsTool) {
  EnterSubMode(form(), kSubModeLocalOrigin);
  EXPECT_EQ(ui.panels[kPanelPrompt], "ローカル座標を入力して下さい");
  MoveTo(10, 10);
  Click(MouseButton::Right, 10, 10);
  const LocalOrigin& origin = doc().Origin();
  EXPECT_TRUE(origin.active);
  EXPECT_DOUBLE_EQ(origin.x, 10.0);
  EXPECT_DOUBLE_EQ(origin.y, 10.0);
  EXPECT_EQ(link.originTool, std::vector<bool>{true});
  EXPECT_EQ(TheRunState().subModeCode, kSubModeNone);
  // A typed pair is taken relative to it from now on.
  EXPECT_EQ(TypedPairToCursorPoint(origin, form().inputFlags, {1, 2}), (Point2{11, 12}));
}

TEST_F(DrawingWindowCoreTest, TheGridOperationShowsTheDialogAndTakesItsAnswer) {
  screen.gridAnswer = GridSetting{5.0, true};
  EnterSubMode(form(), kSubModeGrid);
  // The dialog opens with the values in force, a hidden grid of pitch 1.
  ASSERT_TRUE(screen.shownGrid.has_value());
  EXPECT_DOUBLE_EQ(screen.shownGrid->pitch, 1.0);
  EXPECT_FALSE(screen.shownGrid->shown);
  EXPECT_DOUBLE_EQ(core->view().view.gridPitch, 5.0);
  EXPECT_TRUE(core->view().gridShown);
  EXPECT_EQ(ui.panels[kPanelGrid], "G 5");
  EXPECT_EQ(TheRunState().subModeCode, kSubModeNone);

  screen.gridAnswer.reset();  // Cancel
  // A cancelled dialog keeps the pitch of 5 but still ends the operation.
  EnterSubMode(form(), kSubModeGrid);
  EXPECT_DOUBLE_EQ(core->view().view.gridPitch, 5.0);
  EXPECT_EQ(TheRunState().subModeCode, kSubModeNone);
  // The mouse now snaps to the new pitch.
  MoveTo(12, 8);
  // In steps of 5, 12 / 5 = 2.4 rounds to 2 and 8 / 5 = 1.6 rounds to 2, so both coordinates
  // become 10.
  EXPECT_DOUBLE_EQ(TheRunState().cursorPoint.x, 10.0);
  EXPECT_DOUBLE_EQ(TheRunState().cursorPoint.y, 10.0);
}

TEST_F(DrawingWindowCoreTest, ActivationResetsTheJournalAndRestartsTheCommandOncePerSwitch) {
  FakeScreen otherScreen;
  std::unique_ptr<DrawingWindowCore> other = MakeCore(otherScreen);
  ASSERT_TRUE(other->Create());
  UndoLog& log = TheUndoLog();
  // Plain marker values, with no real entries behind them, that show whether activation cleared
  // the log.
  log.undoGroups = 3;
  log.undoCount = 5;
  // Taken after the second Create, since creating a window runs the command as well.
  const std::size_t events = g_command.events.size();
  core->Deactivate();
  other->Activate();
  EXPECT_EQ(log.undoGroups, 0);
  EXPECT_EQ(log.undoCount, 0);
  EXPECT_EQ(g_command.events.size(), events + 1);
  EXPECT_EQ(g_command.events.back(), kEventTyped);
  EXPECT_EQ(link.pageLists, 0);  // the other window has no main window
  other->Deactivate();
  core->Activate();
  EXPECT_EQ(g_command.events.size(), events + 2);
  EXPECT_EQ(link.pageLists, 1);
  EXPECT_EQ(ui.panels[kPanelPage], "P 0");
  // Deactivated and activated again without another window between: nothing happens.
  core->Deactivate();
  // A fresh marker: it survives because the same window comes back, and only a change of window
  // resets the log.
  log.undoGroups = 2;
  core->Activate();
  EXPECT_EQ(log.undoGroups, 2);
  EXPECT_EQ(g_command.events.size(), events + 2);
}

TEST_F(DrawingWindowCoreTest, AltLeftUndoesOnScreenAndAltRightRedoes) {
  const int line = doc().AddLine(true, -10, -10, 10, 10);
  // Logged as an addition, so undoing it marks the line erased. The record stays in the drawing,
  // which lets redo bring it back under the same index.
  ASSERT_TRUE(LogUndo(form(), kUndoAdded, line));
  CloseUndoGroup(form());
  const int shownBefore = screen.invalidations;
  core->input().KeyDown(InputKey::Alt, {});
  core->input().KeyDown(InputKey::Left, {});
  EXPECT_TRUE(doc().State(line).Erased());
  EXPECT_GT(screen.invalidations, shownBefore);
  EXPECT_EQ(core->view().view.panX, 0);  // no pan
  // Alt is pressed anew for the redo. No release is ever sent, yet the last Left below pans, so
  // one press of Alt covers one arrow key.
  core->input().KeyDown(InputKey::Alt, {});
  core->input().KeyDown(InputKey::Right, {});
  EXPECT_FALSE(doc().State(line).Erased());
  // Without Alt the arrow pans (ScrollFac 20 pixels).
  core->input().KeyDown(InputKey::Left, {});
  EXPECT_EQ(core->view().view.panX, 20);
}

TEST_F(DrawingWindowCoreTest, AViewOperationOfAWindowWithoutAScreenEndsAtOnce) {
  // No drawing window belongs to this form, so there is nothing to centre: it beeps once and the
  // operation is dropped instead of waiting for a point.
  EnterSubMode(*window, kSubModeViewCentre);  // the fixture's bare core window
  EXPECT_EQ(TheRunState().subModeCode, kSubModeNone);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(DrawingWindowOf(*window), nullptr);
  EXPECT_EQ(DrawingWindowOf(form()), core.get());
}

TEST_F(DrawingWindowCoreTest, ZoomExtentsShowsTheFittedScale) {
  // At zoom 1 the 800 pixels show about 224 mm, so a 2000 mm line forces the scale below 1.
  doc().AddLine(false, 0, 0, 2000, 0);
  core->ZoomExtents();
  const double zoom = core->view().view.zoom;
  EXPECT_LT(zoom, 1.0);
  EXPECT_EQ(ui.panels[kPanelScale], "S " + FormatFixedTrim(zoom, 5));
}

}  // namespace
}  // namespace orvel
