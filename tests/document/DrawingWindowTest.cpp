// The drawing window without a display: input fed to its WindowInput reaches the
// command framework (events with their cursor points, picks, snaps), the transparent view
// operations and the grid dialog run in the window they were started in, activation resets
// the journal and restarts the command, and undo through the keys erases on screen().
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "WindowFixture.h"
#include "HeadlessWindow.h"
#include "document/ViewCommands.h"
#include "platform/NumberFormat.h"
#include "platform/Settings.h"
#include "platform/headless/RecordingCanvas.h"

namespace orvel {
namespace drawing_window_test {

constexpr std::int32_t kTestCode = 0x100;
constexpr int kWidth = 800, kHeight = 600;
constexpr const char* kTestPrompt = "始点を入力して下さい。";

// What the test command declares at its step 0, and every event it was handed with its
// point: what the command remembers in its window from run to run, since a test sets the
// declarations before it starts the command.
struct CommandScript {
  std::int32_t pickMask = kPickFreeClick;
  std::int32_t inputFlags = kInputRightClick;
  bool highlightPicked = false;  // keep a picked entity highlighted, as trim commands do
  std::vector<int> events;
  std::vector<Point2> cursors;
};

CommandScript& ScriptOf(TChildForm& w) { return w.session().Remembered<CommandScript>(); }

void TestCommand(TChildForm& w, const CommandEvent& event) {
  CommandScript& script = ScriptOf(w);
  CommandSession& s = w.session();
  script.events.push_back(event.kind);
  script.cursors.push_back(event.point);
  if (event == kEventEntityPicked && script.highlightPicked) {
    w.highlightedEntity = w.pickedEntity;
    w.drawing().DrawEntity(w.pickedEntity, kHighlightPen);
  }
  if (s.step == 0) {
    SetPrompt(w, kTestPrompt);
    SetPickMask(w, script.pickMask);
    SetInputFlags(w, script.inputFlags);
    s.step = 1;
  }
}

class DrawingWindowTest : public test::WindowTest {
 protected:
  void SetUp() override {
    test::ResetInputSettings();
    testStep.emplace(kTestCode, &TestCommand);
    ASSERT_TRUE(testStep->Placed());
    WindowTest::SetUp();
    RunState& rs = TheRunState();
    rs.scale = 1.0;
    rs.grid = 1.0;
    window->transform().zoom = 1.0;
    window->transform().gridPitch = 1.0;
    StartCommand(*window, kTestCode);
  }
  void TearDown() override {
    WindowTest::TearDown();
    TheInputProgramState() = {};
  }
  // The client pixel of a world point.
  std::pair<int, int> Px(double x, double y) const {
    const ScreenPoint p = WorldToScreen(window->transform(), x, y);
    return {TruncPixel(p.x), TruncPixel(p.y)};
  }
  void Click(MouseButton b, double x, double y, KeyModifiers mods = {}) {
    const auto [px, py] = Px(x, y);
    window->input().MouseDown(b, mods, px, py);
  }
  void MoveTo(double x, double y, KeyModifiers mods = {}) {
    const auto [px, py] = Px(x, y);
    window->input().MouseMove(mods, px, py, false);
  }
  TChildForm& form() { return *window; }
  CommandScript& script() { return ScriptOf(*window); }
  Drawing& doc() { return window->drawing(); }
  test::ScriptedScreen& screen() { return headless->screen; }
  test::ScriptedLink& link() { return headless->link; }

  std::optional<ScopedStepFunction> testStep;
};

TEST_F(DrawingWindowTest, ClicksBecomeTheCommandsEventsWithTheirCursorPoints) {
  ASSERT_EQ(script().events, std::vector<int>{kEventTyped});  // started by the creation
  EXPECT_EQ(ui.panels[kPanelPrompt], kTestPrompt);
  const auto [px, py] = Px(10, 5);
  window->input().MouseDown(MouseButton::Left, {}, px, py);
  MoveTo(20, -7);
  Click(MouseButton::Right, 20, -7);
  EXPECT_EQ(script().events, (std::vector<int>{kEventTyped, kEventFreeClick, kEventRightClick}));
  const WorldPoint exact = ScreenToWorld(window->transform(), px, py);
  EXPECT_DOUBLE_EQ(script().cursors[1].x, exact.x);
  EXPECT_DOUBLE_EQ(script().cursors[1].y, exact.y);
  // The right click takes the last mouse move's point, rounded to the 1 mm grid.
  EXPECT_DOUBLE_EQ(script().cursors[2].x, 20.0);
  EXPECT_DOUBLE_EQ(script().cursors[2].y, -7.0);
  EXPECT_EQ(ui.panels[kPanelX], "X 20");

  // A click that activates another drawing window only activates it; a click into the active
  // window is the command's also when the window had lost the keyboard focus.
  screen().focus = screen().active = false;
  Click(MouseButton::Left, 1, 1);
  EXPECT_TRUE(screen().focus);
  EXPECT_EQ(script().events.size(), 3u);
  screen().focus = false;
  Click(MouseButton::Left, 1, 1);
  EXPECT_TRUE(screen().focus);
  EXPECT_EQ(script().events.size(), 4u);
}

TEST_F(DrawingWindowTest, APickHandsTheEntityToTheCommandAndCandidatesCycle) {
  script().pickMask = kPickLines;
  StartCommand(form(), kTestCode);
  const int flat = doc().AddLine(false, -50, 0, 50, 0);
  const int slanted = doc().AddLine(false, -50, -0.5, 50, 1.5);
  const int far = doc().AddLine(false, -50, 40, 50, 40);
  window->Redraw(false);  // renews the drawn bits that picking reads

  Click(MouseButton::Left, 30, 40.2);
  EXPECT_EQ(script().events.back(), kEventEntityPicked);
  EXPECT_EQ(form().pickedEntity, far);
  ASSERT_EQ(screen().scheduled.size(), 1u);  // the flash ends later, without blocking
  const int before = screen().invalidations;
  screen().scheduled[0]();
  EXPECT_GT(screen().invalidations, before);

  // Two lines under the cursor: the nearer is offered, a right click offers the other, a
  // left click takes it.
  const std::size_t events = script().events.size();
  Click(MouseButton::Left, 0, 0.3);
  EXPECT_EQ(script().events.size(), events);
  EXPECT_TRUE(window->picker().CandidatesPending());
  EXPECT_EQ(screen().cursor, CursorShape::Help);
  EXPECT_EQ(window->picker().CurrentCandidate(), slanted);  // 0.2 away; the flat one 0.3
  Click(MouseButton::Right, 0, 0.3);
  EXPECT_EQ(window->picker().CurrentCandidate(), flat);
  Click(MouseButton::Left, 0, 0.3);
  EXPECT_EQ(script().events.back(), kEventEntityPicked);
  EXPECT_EQ(form().pickedEntity, flat);
  EXPECT_EQ(screen().cursor, CursorShape::Default);
}

// The flash of a single pick ends after the command has run; when the command now keeps the
// entity highlighted, the end of the flash must leave it so instead of drawing it normally.
TEST_F(DrawingWindowTest, TheEndOfAPickFlashKeepsTheCommandsHighlight) {
  script().pickMask = kPickLines;
  script().highlightPicked = true;
  StartCommand(form(), kTestCode);
  const int line = doc().AddLine(false, -50, 0, 50, 0);
  window->Redraw(false);
  Click(MouseButton::Left, 10, 0.5);
  ASSERT_EQ(form().highlightedEntity, line);
  ASSERT_EQ(screen().scheduled.size(), 1u);
  const int before = screen().invalidations;
  screen().scheduled[0]();
  EXPECT_EQ(screen().invalidations, before);  // nothing was drawn over the highlight
}

TEST_F(DrawingWindowTest, CtrlClickSnapsToTheIntersectionOfTheNearestElements) {
  script().pickMask = kPickLines;
  script().inputFlags = kInputRightClick | kInputIntersection;
  StartCommand(form(), kTestCode);
  doc().AddLine(false, -50, 3, 50, 3);
  doc().AddLine(false, 2, -50, 2, 50);
  window->Redraw(false);
  Click(MouseButton::Left, 2.5, 3.6, {.ctrl = true});
  EXPECT_EQ(script().events.back(), kEventIntersection);
  EXPECT_NEAR(script().cursors.back().x, 2.0, 1e-9);
  EXPECT_NEAR(script().cursors.back().y, 3.0, 1e-9);
}

TEST_F(DrawingWindowTest, TabCentresTheViewOnTheNextPointAndTheCommandGoesOn) {
  const std::size_t events = script().events.size();
  window->input().KeyDown(InputKey::Tab, {});
  EXPECT_EQ(form().session().subModeCode, kSubModeViewCentre);
  EXPECT_EQ(ui.panels[kPanelPrompt], "画面中心位置を指示して下さい");
  EXPECT_EQ(form().pickMask(), 0);

  MoveTo(30, 20);
  Click(MouseButton::Right, 30, 20);
  EXPECT_EQ(form().session().subModeCode, kSubModeNone);
  const ScreenPoint centre = WorldToScreen(window->transform(), 30, 20);
  EXPECT_NEAR(centre.x, kWidth / 2, 1.0);
  EXPECT_NEAR(centre.y, kHeight / 2, 1.0);
  EXPECT_EQ(window->input().History().UndoCount(), 1);
  // The command was not disturbed and asks again for what it asked before.
  EXPECT_EQ(script().events.size(), events);
  EXPECT_EQ(ui.panels[kPanelPrompt], kTestPrompt);
  EXPECT_EQ(form().pickMask(), kPickFreeClick);

  window->input().ViewUndo();
  EXPECT_EQ(window->transform().panX, 0);
  EXPECT_EQ(window->transform().panY, 0);
}

TEST_F(DrawingWindowTest, ShiftTabZoomsToTheRectangleAndAnEmptyOneWaitsUntilEsc) {
  window->input().KeyDown(InputKey::Tab, {.shift = true});
  ASSERT_EQ(form().session().subModeCode, kSubModeZoomWindow);
  const KeyModifiers exact{.shift = true};
  // 200 × 100 pixels around the point (14, 0): the horizontal factor 4 is the smaller.
  MoveTo(0, 14, exact);
  Click(MouseButton::Right, 0, 14);
  EXPECT_EQ(window->rubberBand().subModeRubberBand(), kRubberRectangle);
  MoveTo(56, -14, exact);
  Click(MouseButton::Right, 56, -14);
  EXPECT_EQ(form().session().subModeCode, kSubModeNone);
  EXPECT_NEAR(window->transform().zoom, 4.0, 0.05);
  EXPECT_EQ(window->rubberBand().subModeRubberBand(), 0);
  const ScreenPoint centre = WorldToScreen(window->transform(), 28, 0);
  EXPECT_NEAR(centre.x, kWidth / 2, 2.0);
  EXPECT_NEAR(centre.y, kHeight / 2, 2.0);

  window->input().KeyDown(InputKey::Tab, {.shift = true});
  MoveTo(5, 5, exact);
  Click(MouseButton::Right, 5, 5);
  const int beeps = ui.beeps;
  Click(MouseButton::Right, 5, 5);
  EXPECT_EQ(ui.beeps, beeps + 1);
  EXPECT_EQ(form().session().subModeCode, kSubModeZoomWindow);
  window->input().KeyDown(InputKey::Escape, {});
  EXPECT_EQ(form().session().subModeCode, kSubModeNone);
  EXPECT_EQ(window->rubberBand().subModeRubberBand(), 0);
  EXPECT_EQ(ui.panels[kPanelPrompt], kTestPrompt);
}

TEST_F(DrawingWindowTest, TheLocalOriginTakesARightClickAndShowsItsTool) {
  EnterSubMode(form(), kSubModeLocalOrigin);
  EXPECT_EQ(ui.panels[kPanelPrompt], "ローカル座標を入力して下さい");
  MoveTo(10, 10);
  Click(MouseButton::Right, 10, 10);
  const LocalOrigin& origin = doc().Origin();
  EXPECT_TRUE(origin.active);
  EXPECT_DOUBLE_EQ(origin.x, 10.0);
  EXPECT_DOUBLE_EQ(origin.y, 10.0);
  EXPECT_EQ(link().originTool, std::vector<bool>{true});
  EXPECT_EQ(form().session().subModeCode, kSubModeNone);
  // A typed pair is taken relative to it from now on.
  EXPECT_EQ(TypedPairToCursorPoint(origin, form().inputFlags(), {1, 2}), (Point2{11, 12}));
}

TEST_F(DrawingWindowTest, TheGridOperationShowsTheDialogAndTakesItsAnswer) {
  link().gridAnswer = GridSetting{5.0, true};
  EnterSubMode(form(), kSubModeGrid);
  ASSERT_TRUE(link().shownGrid.has_value());
  EXPECT_DOUBLE_EQ(link().shownGrid->pitch, 1.0);
  EXPECT_FALSE(link().shownGrid->shown);
  EXPECT_DOUBLE_EQ(window->transform().gridPitch, 5.0);
  EXPECT_TRUE(window->view().gridShown);
  EXPECT_EQ(ui.panels[kPanelGrid], "G 5");
  EXPECT_EQ(form().session().subModeCode, kSubModeNone);

  link().gridAnswer.reset();  // Cancel
  EnterSubMode(form(), kSubModeGrid);
  EXPECT_DOUBLE_EQ(window->transform().gridPitch, 5.0);
  EXPECT_EQ(form().session().subModeCode, kSubModeNone);
  // The mouse now snaps to the new pitch.
  MoveTo(12, 8);
  EXPECT_DOUBLE_EQ(form().session().cursorPoint.x, 10.0);
  EXPECT_DOUBLE_EQ(form().session().cursorPoint.y, 10.0);
}

// The grid dialog answers later: the operation waits for it (other input beeps), its OK then
// sets and shows the grid and its Cancel leaves it; an answer after the operation was left, or
// after another began, changes nothing.
TEST_F(DrawingWindowTest, TheGridOperationWaitsForItsDialogsLaterAnswer) {
  link().gridLater = true;
  const struct {
    const char* name;
    std::optional<GridSetting> answer;
    bool leftMeanwhile;
    double pitch;  // afterwards
  } cases[] = {
      {"ok", GridSetting{5.0, true}, false, 5.0},
      {"cancel", std::nullopt, false, 5.0},
      {"ok after the operation was left", GridSetting{8.0, true}, true, 5.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    link().gridPending = nullptr;
    EnterSubMode(form(), kSubModeGrid);
    ASSERT_TRUE(link().gridPending);
    EXPECT_EQ(form().session().subModeCode, kSubModeGrid);
    const int beeps = ui.beeps;
    const double before = window->transform().gridPitch;
    RunSubMode(form(), CommandEvent{kEventTyped, {3, 4}});  // refused while the dialog is open
    EXPECT_EQ(ui.beeps, beeps + 1);
    EXPECT_EQ(form().session().subModeCode, kSubModeGrid);
    if (c.leftMeanwhile) {
      LeaveSubMode(form());
      EnterSubMode(form(), kSubModeZoomWindow);
    }
    link().gridPending(c.answer);
    EXPECT_DOUBLE_EQ(window->transform().gridPitch, c.leftMeanwhile ? before : c.pitch);
    EXPECT_EQ(form().session().subModeCode, c.leftMeanwhile ? kSubModeZoomWindow : kSubModeNone);
    if (c.leftMeanwhile) LeaveSubMode(form());
  }
  EXPECT_EQ(ui.panels[kPanelGrid], "G 5");
  EXPECT_TRUE(window->view().gridShown);
}

// Each switch of windows resets the journal and shows the activated window's own prompt; the
// commands of both windows are left at their steps and handed nothing.
TEST_F(DrawingWindowTest, ActivationResetsTheJournalAndShowsTheWindowsPromptOncePerSwitch) {
  test::HeadlessWindow otherWindow;
  otherWindow.form.SetMainWindow(nullptr);
  otherWindow.form.session() = form().session().NewWindowSession();  // runs the test command too
  ASSERT_TRUE(otherWindow.Create());
  WindowInput* other = &otherWindow.form.input();
  const CommandScript& otherScript = ScriptOf(otherWindow.form);
  ASSERT_EQ(otherScript.events, std::vector<int>{kEventTyped});  // started by the creation
  SetPrompt(otherWindow.form, "終点を入力して下さい。");  // the other window's step asks on
  SetPrompt(form(), kTestPrompt);                         // and work goes on in the first
  ASSERT_EQ(ui.panels[kPanelPrompt], kTestPrompt);
  UndoLog& log = TheUndoLog();
  log.undoGroups = 3;
  log.undoCount = 5;
  const std::size_t events = script().events.size();
  window->input().Deactivate();
  other->Activate();
  EXPECT_EQ(log.undoGroups, 0);
  EXPECT_EQ(log.undoCount, 0);
  EXPECT_EQ(ui.panels[kPanelPrompt], "終点を入力して下さい。");
  EXPECT_EQ(otherScript.events.size(), 1u);
  EXPECT_EQ(script().events.size(), events);
  EXPECT_EQ(link().pageLists, 0);  // the other window has no main window
  other->Deactivate();
  window->input().Activate();
  EXPECT_EQ(ui.panels[kPanelPrompt], kTestPrompt);
  EXPECT_EQ(script().events.size(), events);
  EXPECT_EQ(otherScript.events.size(), 1u);
  EXPECT_EQ(link().pageLists, 1);
  EXPECT_EQ(ui.panels[kPanelPage], "P 0");
  // Deactivated and activated again without another window between: nothing happens.
  window->input().Deactivate();
  log.undoGroups = 2;
  window->input().Activate();
  EXPECT_EQ(log.undoGroups, 2);
  EXPECT_EQ(script().events.size(), events);
}

TEST_F(DrawingWindowTest, AltLeftUndoesOnScreenAndAltRightRedoes) {
  const int line = doc().AddLine(true, -10, -10, 10, 10);
  ASSERT_TRUE(LogUndo(form(), kUndoAdded, line));
  CloseUndoGroup(form());
  const int shownBefore = screen().invalidations;
  window->input().KeyDown(InputKey::Alt, {});
  window->input().KeyDown(InputKey::Left, {});
  EXPECT_TRUE(doc().State(line).Erased());
  EXPECT_GT(screen().invalidations, shownBefore);
  EXPECT_EQ(window->transform().panX, 0);  // no pan
  window->input().KeyDown(InputKey::Alt, {});
  window->input().KeyDown(InputKey::Right, {});
  EXPECT_FALSE(doc().State(line).Erased());
  // Without Alt the arrow pans (ScrollFac 20 pixels).
  window->input().KeyDown(InputKey::Left, {});
  EXPECT_EQ(window->transform().panX, 20);
}

TEST_F(DrawingWindowTest, ZoomExtentsShowsTheFittedScale) {
  doc().AddLine(false, 0, 0, 2000, 0);
  window->ZoomExtents();
  const double zoom = window->transform().zoom;
  EXPECT_LT(zoom, 1.0);
  EXPECT_EQ(ui.panels[kPanelScale], "S " + FormatFixedTrim(zoom, 5));
}

// The fit measures the window from the client top (0) even after a resize has set the clip
// top to -1; measured from the clip top it came out one pixel too tall.
TEST_F(DrawingWindowTest, ZoomExtentsMeasuresTheHeightFromTheClientTop) {
  ASSERT_EQ(window->clip().top, -1.0);  // the fixture resized the window
  PageRecord& page = doc().Page(doc().CurrentPage());
  page.paper = kPaperA4;
  page.orientation = kPortrait;
  page.drawingScale = 1.0;
  page.titleBaseX = 0.0;
  page.titleBaseY = 0.0;
  window->ZoomExtents();
  // A4 portrait is 212.5 x 299.5 mm with its margin: the height decides.
  const double zoom = 0.98 * (kHeight * 0.28) / 299.5;
  EXPECT_DOUBLE_EQ(window->transform().zoom, zoom);
  EXPECT_EQ(window->transform().panX, static_cast<int>(-106.25 * zoom * kPixelsPerMm));
  EXPECT_EQ(window->transform().panY, static_cast<int>(149.75 * zoom * kPixelsPerMm - 2));
}

}  // namespace drawing_window_test
}  // namespace orvel
