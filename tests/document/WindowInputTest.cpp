// Drawing window input: which command event each click and key gives, where it is routed
// (command, transparent operation or script), and the pan, zoom and view history it drives,
// on a real window with a recording command.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string_view>
#include <optional>

#include "HeadlessWindow.h"
#include "WindowFixture.h"
#include "document/UndoJournal.h"
#include "document/WindowInput.h"
#include "platform/NumberFormat.h"
#include "platform/Settings.h"

namespace orvel {
namespace window_input_test {

using test::HeadlessWindow;
using test::RecordingCommand;

constexpr KeyModifiers kNone{};
constexpr KeyModifiers kShift{true, false, false};
constexpr KeyModifiers kCtrl{false, true, false};

// A transparent operation that records its events in its window instead of acting on them.
struct OperationEvents {
  std::vector<int> events;
};
void RecordingOperation(TChildForm& w, const CommandEvent& event) {
  w.session().StepState<OperationEvents>().events.push_back(event.kind);
}
constexpr std::int32_t kRecordingOperation = kSubModeCut;

class InputFixture : public test::WindowTest {
 protected:
  void SetUp() override {
    test::ResetInputSettings();
    operation.emplace(kRecordingOperation, &RecordingOperation);
    ASSERT_TRUE(operation->Placed());
    WindowTest::SetUp();
    TheRunState().scale = 1.0;
    window->transform().zoom = 1.0;
    window->transform().gridPitch = 1.0;
    StartCommand(*window, RecordingCommand::kCode);
    SetPickMask(*window, 0);
    SetInputFlags(*window, 0);
    ui.beeps = 0;
  }
  void TearDown() override {
    WindowTest::TearDown();
    TheInputProgramState() = {};
  }
  ViewTransform& view() { return window->transform(); }
  WindowInput& input() { return window->input(); }
  test::ScriptedScreen& screen() { return headless->screen; }
  test::ScriptedLink& link() { return headless->link; }
  const std::vector<int>& dispatched() const { return command.events; }
  Point2 cursor() const { return window->session().cursorPoint; }
  std::vector<int>& subModeEvents() {
    return window->session().StepState<OperationEvents>().events;
  }

  RecordingCommand command;
  std::optional<ScopedSubModeFunction> operation;
};

using WindowInputTest = InputFixture;

TEST_F(WindowInputTest, FortyPansAllowThirtyTwoViewUndosThenABeep) {
  for (int i = 0; i < 40; ++i) input().KeyDown(InputKey::Left, kNone);
  EXPECT_EQ(view().panX, 40 * 20);
  for (int i = 0; i < 32; ++i) input().ViewUndo();
  EXPECT_EQ(ui.beeps, 0);
  EXPECT_EQ(view().panX, 8 * 20);  // the first eight views fell off the history
  input().ViewUndo();
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(view().panX, 8 * 20);
  input().ViewRedo();
  EXPECT_EQ(view().panX, 9 * 20);
}

// View undo, redo and a recalled view change the zoom: the status bar must show the scale
// they bring back at once, not the one before them.
TEST_F(WindowInputTest, ViewUndoRedoAndRecallShowTheScaleTheyBringBack) {
  input().KeyDown(InputKey::PageUp, kNone);  // zoom 1.5, no history
  input().KeyDown(InputKey::Home, kNone);    // history holds zoom 1.5
  view().zoom = 4.0;
  window->ShowScale();
  input().ViewUndo();
  EXPECT_EQ(ui.panels[kPanelScale], "S 1.5");
  input().ViewRedo();
  EXPECT_EQ(ui.panels[kPanelScale], "S 4");
  StoredView slot = StoreView({0, 0, 2.0});
  input().StoreRecallView(slot, false);
  EXPECT_EQ(ui.panels[kPanelScale], "S 2");
}

// The world point under the mouse must stay under it: map the mouse pixel to the world before
// the wheel step and find the pixel it is drawn on after it.
TEST_F(WindowInputTest, WheelZoomKeepsThePointUnderTheMouseWithinOnePixel) {
  struct Case {
    int x, y, delta;
    double zoom;
    int panX, panY;
  };
  for (const Case& c : {Case{10, 20, 120, 1.0, 0, 0}, Case{799, 599, 120, 3.7, -55, 31},
                        Case{400, 300, -120, 0.02, 1000, -1000}, Case{123, 457, -120, 250.0, 7, 9},
                        Case{0, 0, 120, 0.3, -123456, 654321}}) {
    view().zoom = c.zoom;
    view().panX = c.panX;
    view().panY = c.panY;
    const WorldPoint before = ScreenToWorld(view(), c.x, c.y);
    const int redraws = headless->DirectRedraws();
    input().MouseWheel(c.delta, c.x, c.y, true);
    const double expected = c.delta > 0 ? c.zoom * 1.5 : c.zoom / 1.5;
    EXPECT_DOUBLE_EQ(view().zoom, expected);
    const ScreenPoint after = WorldToScreen(view(), before.x, before.y);
    EXPECT_LE(std::abs(TruncPixel(after.x) - c.x), 1) << c.x << "," << c.y;
    EXPECT_LE(std::abs(TruncPixel(after.y) - c.y), 1) << c.x << "," << c.y;
    EXPECT_EQ(headless->DirectRedraws(), redraws + 1);
    EXPECT_EQ(ui.panels[kPanelScale], "S " + FormatFixedTrim(expected, 5));
  }
  EXPECT_EQ(ui.beeps, 0);
  EXPECT_EQ(input().History().UndoCount(), 5);
}

TEST_F(WindowInputTest, WheelBeyondTheZoomLimitsOrInAnInactiveWindowBeeps) {
  view().zoom = 0.000009;
  input().MouseWheel(-120, 10, 10, true);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(view().zoom, 0.000009);
  view().zoom = 10000.5;
  input().MouseWheel(120, 10, 10, true);
  EXPECT_EQ(ui.beeps, 2);
  view().zoom = 1.0;
  input().MouseWheel(120, 10, 10, false);
  EXPECT_EQ(ui.beeps, 3);
  input().MouseWheel(120, 900, 10, true);  // outside the client area: nothing
  EXPECT_EQ(ui.beeps, 3);
  EXPECT_EQ(view().zoom, 1.0);
  EXPECT_EQ(input().History().UndoCount(), 0);
}

TEST_F(WindowInputTest, PageKeysZoomWithoutHistoryHomeAddsOne) {
  input().KeyDown(InputKey::PageUp, kNone);
  EXPECT_DOUBLE_EQ(view().zoom, 1.5);
  input().KeyDown(InputKey::PageDown, kNone);
  input().KeyDown(InputKey::PageDown, kNone);
  EXPECT_DOUBLE_EQ(view().zoom, 1.0 / 1.5);
  EXPECT_EQ(input().History().UndoCount(), 0);
  view().panX = 30;
  view().panY = -40;
  input().KeyDown(InputKey::Home, kNone);
  EXPECT_EQ(input().History().UndoCount(), 1);
  EXPECT_EQ(view().panX, 30);
  input().KeyDown(InputKey::Home, kShift);
  EXPECT_EQ(input().History().UndoCount(), 2);
  EXPECT_EQ(view().panX, 0);
  EXPECT_EQ(view().panY, 0);
}

TEST_F(WindowInputTest, ArrowKeysPanByTheScrollFactorDoubledWithShift) {
  struct Case {
    InputKey key;
    KeyModifiers mods;
    int dx, dy;
  };
  for (const Case& c : {Case{InputKey::Left, kNone, 20, 0}, Case{InputKey::Right, kNone, -20, 0},
                        Case{InputKey::Up, kNone, 0, 20}, Case{InputKey::Down, kShift, 0, -40},
                        Case{InputKey::Left, kShift, 40, 0}}) {
    view().panX = view().panY = 0;
    input().KeyDown(c.key, c.mods);
    EXPECT_EQ(view().panX, c.dx);
    EXPECT_EQ(view().panY, c.dy);
  }
}

TEST_F(WindowInputTest, AltThenLeftUndoesLeftAlonePans) {
  const std::int32_t line = drawing().AddLine(true, -10, -10, 10, 10);
  LogUndo(*window, kUndoAdded, line);
  CloseUndoGroup(*window);
  input().KeyDown(InputKey::Alt, kNone);
  input().KeyDown(InputKey::Left, kNone);
  EXPECT_TRUE(drawing().State(line).Erased());
  EXPECT_EQ(view().panX, 0);
  input().KeyDown(InputKey::Left, kNone);  // the flag went with the first key
  EXPECT_EQ(view().panX, 20);
  input().KeyDown(InputKey::Alt, kNone);
  input().KeyDown(InputKey::Up, kNone);  // any other key clears it too
  input().KeyDown(InputKey::Right, kNone);
  EXPECT_TRUE(drawing().State(line).Erased());
  input().KeyDown(InputKey::Alt, kNone);
  input().KeyDown(InputKey::Right, kNone);
  EXPECT_FALSE(drawing().State(line).Erased());
}

TEST_F(WindowInputTest, ResizeSetsTheClipTopToMinusOneAndTheHalfSizes) {
  window->Resize(301, 201);
  EXPECT_EQ(window->clip().top, -1.0);
  EXPECT_EQ(window->clip().left, 0.0);
  EXPECT_EQ(window->clip().right, 301.0);
  EXPECT_EQ(window->clip().bottom, 201.0);
  EXPECT_EQ(view().halfWidth, 150);
  EXPECT_EQ(view().halfHeight, 100);
}

TEST_F(WindowInputTest, LeftClickGivesYesBeforeAnyPickAndNoBeep) {
  SetInputFlags(*window, kInputYesNo);
  input().MouseDown(MouseButton::Left, kNone, 100, 100);
  EXPECT_EQ(dispatched(), std::vector<int>{kEventYes});
  EXPECT_EQ(ui.beeps, 0);
  input().MouseDown(MouseButton::Right, kNone, 100, 100);
  EXPECT_EQ(dispatched(), (std::vector<int>{kEventYes, kEventNo}));
}

// A right click places at the point the window shows (the status bar's X and Y, grid-snapped
// as the last move showed it), also right after a left click at the same place without a move,
// which leaves its exact point behind: a vertical dimension placed so stood at
// (150.28, 30.13) where the status bar read X 150 Y 30. With Shift, the exact point.
TEST_F(WindowInputTest, RightClickPlacesAtThePointTheWindowShows) {
  struct Case {
    const char* name;
    KeyModifiers mods;
    bool snapped;
  };
  for (const Case& c : {Case{"grid", kNone, true}, Case{"Shift", kShift, false}}) {
    command.events.clear();
    SetInputFlags(*window, kInputRightClick);
    SetPickMask(*window, kPickFreeClick);
    // A pixel whose exact point lies off the 1 mm grid.
    const ScreenPoint at = WorldToScreen(view(), 20.3, 10.1);
    const int x = TruncPixel(at.x);
    const int y = TruncPixel(at.y);
    const WorldPoint exact = ScreenToWorld(view(), x, y);
    const WorldPoint shown = c.snapped ? ScreenToWorldSnapped(view(), x, y) : exact;
    ASSERT_NE(ScreenToWorldSnapped(view(), x, y).x, exact.x) << c.name;
    input().MouseMove(c.mods, x, y, false);
    EXPECT_EQ(ui.StatusText(kPanelX), "X " + FormatFixedTrim(shown.x, 3)) << c.name;
    EXPECT_EQ(ui.StatusText(kPanelY), "Y " + FormatFixedTrim(shown.y, 3)) << c.name;
    input().MouseDown(MouseButton::Left, kNone, x, y);
    input().MouseDown(MouseButton::Right, c.mods, x, y);
    EXPECT_EQ(dispatched(), (std::vector<int>{kEventFreeClick, kEventRightClick})) << c.name;
    EXPECT_EQ(cursor().x, shown.x) << c.name;
    EXPECT_EQ(cursor().y, shown.y) << c.name;
  }
}

// The point under a mouse that stands still follows the view: after any change of the view
// the status bar reads, the rubber band ends at and a right click places at the point the
// mouse's pixel shows now. The last move's point stayed instead, so a vertical dimension
// placed with a right click after a key pan or zoom stood far from the mouse.
TEST_F(WindowInputTest, ThePointUnderAStillMouseFollowsEveryChangeOfTheView) {
  constexpr int x = 250, y = 170;
  struct Case {
    const char* name;
    std::function<void()> change;
    /// Where the mouse stands after the change (the view moved with it: a middle-button pan).
    int mouseX = x, mouseY = y;
  };
  const Case cases[] = {
      {"Left", [&] { input().KeyDown(InputKey::Left, kNone); }},
      {"Shift+Down", [&] { input().KeyDown(InputKey::Down, kShift); }},
      {"PageUp", [&] { input().KeyDown(InputKey::PageUp, kNone); }},
      {"PageDown", [&] { input().KeyDown(InputKey::PageDown, kNone); }},
      {"Shift+Home", [&] { input().KeyDown(InputKey::Home, kShift); }},
      {"wheel", [&] { input().MouseWheel(120, x, y, true); }},
      {"view undo", [&] { input().ViewUndo(); }},
      {"stored view", [&] { window->StoreRecallView(0, false); }},
      {"view centre on a typed pair", [&] {
         input().KeyDown(InputKey::Tab, kNone);
         RunSubMode(*window, CommandEvent{kEventTyped, {30, 20}});
       }},
      {"fit", [&] {
         window->ZoomExtents();
         window->Redraw(true);
       }},
      {"resize", [&] {
         window->Resize(640, 480);
         window->Redraw(false);
       }},
      {"grid pitch", [&] {
         link().gridAnswer = GridSetting{5.0, true};
         EnterSubMode(*window, kSubModeGrid);
       }},
      {"middle-button pan", [&] {
         input().MouseDown(MouseButton::Middle, kNone, x, y);
         input().MouseMove(kNone, x + 33, y - 21, true);
         input().MouseUp(MouseButton::Middle);
       }, x + 33, y - 21},
  };
  SetInputFlags(*window, kInputRightClick);
  drawing().AddLine(true, -400, -300, 600, 500);  // something to fit to
  drawing().Views()[0] = StoreView({-57, 44, 2.5});
  for (const Case& c : cases) {
    window->Resize(HeadlessWindow::kWidth, HeadlessWindow::kHeight);
    view().panX = -111;  // the view before, for view undo
    input().PushViewHistory();
    view().panX = 37;
    view().panY = -23;
    view().zoom = 1.0;
    view().gridPitch = 1.0;
    command.cursors.clear();
    input().MouseMove(kNone, x, y, false);
    const WorldPoint before = ScreenToWorldSnapped(view(), x, y);
    c.change();
    const WorldPoint now = ScreenToWorldSnapped(view(), c.mouseX, c.mouseY);
    EXPECT_EQ(ui.StatusText(kPanelX), "X " + FormatFixedTrim(now.x, 3)) << c.name;
    EXPECT_EQ(ui.StatusText(kPanelY), "Y " + FormatFixedTrim(now.y, 3)) << c.name;
    EXPECT_EQ(window->view().cursorPoint.x, now.x) << c.name;  // where the rubber band ends
    EXPECT_EQ(window->view().cursorPoint.y, now.y) << c.name;
    input().MouseDown(MouseButton::Right, kNone, c.mouseX, c.mouseY);
    ASSERT_EQ(command.cursors.size(), 1u) << c.name;
    EXPECT_EQ(command.cursors[0].x, now.x) << c.name;
    EXPECT_EQ(command.cursors[0].y, now.y) << c.name;
    // Each change but the pan under the mouse and the wheel about it shows another point there.
    if (c.mouseX == x && std::string_view(c.name) != "wheel")
      EXPECT_FALSE(now.x == before.x && now.y == before.y) << c.name;
  }
  EXPECT_EQ(ui.beeps, 0);
}

// A view that changes while the mouse is not over the window, or in a window that is not the
// active one, or while a running script holds its event, leaves the cursor point and the
// status bar alone: there is no point under the mouse, the status bar is the active window's,
// and the script's point must stay until it is read.
TEST_F(WindowInputTest, AViewChangeRetakesNoPointForALeftOrInactiveWindowOrAHeldScriptEvent) {
  constexpr int x = 250, y = 170;
  struct Case {
    const char* name;
    std::function<void()> set, reset;
  };
  const Case cases[] = {
      {"mouse left", [&] { input().MouseLeave(); }, [] {}},
      {"inactive", [&] { screen().active = false; }, [&] { screen().active = true; }},
      {"script event", [&] {
         link().scriptRunning = true;
         window->scriptEvent = kEventRightClick;
       }, [&] {
         link().scriptRunning = false;
         window->scriptEvent = kScriptEventNone;
       }},
  };
  for (const Case& c : cases) {
    input().MouseMove(kNone, x, y, false);
    const Point2 before = cursor();
    const std::string shownX = ui.StatusText(kPanelX);
    c.set();
    input().KeyDown(InputKey::PageUp, kNone);
    EXPECT_EQ(cursor().x, before.x) << c.name;
    EXPECT_EQ(cursor().y, before.y) << c.name;
    EXPECT_EQ(ui.StatusText(kPanelX), shownX) << c.name;
    c.reset();
  }
}

TEST_F(WindowInputTest, LeftClickConvertsToMillimetres) {
  SetPickMask(*window, kPickFreeClick);
  view().zoom = 2.0;
  view().panX = 10;
  input().MouseDown(MouseButton::Left, kNone, 400 + 10 + 50, 300 - 20);
  EXPECT_EQ(dispatched(), std::vector<int>{kEventFreeClick});
  EXPECT_NEAR(cursor().x, 50 / (2.0 * kPixelsPerMm), 1e-12);
  EXPECT_NEAR(cursor().y, 20 / (2.0 * kPixelsPerMm), 1e-12);
}

TEST_F(WindowInputTest, LeftClickWithEmptyPickMaskBeeps) {
  input().MouseDown(MouseButton::Left, kNone, 5, 5);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_TRUE(dispatched().empty());
}

// Only a click that activates another drawing window is swallowed: in the active window a
// click is the step's also when a dialog or a main-window button had the keyboard focus last
// (swallowed, the contour trace's own click after a typed start point would stall the CUT and
// MILL outline commands, and the first click after a command button would be lost), and it
// brings the focus back to the drawing.
TEST_F(WindowInputTest, OnlyAClickThatActivatesAnotherWindowIsSwallowed) {
  SetPickMask(*window, kPickFreeClick);
  input().MouseDown(MouseButton::Left, kNone, -1, 5);
  input().MouseDown(MouseButton::Left, kNone, 801, 5);
  EXPECT_TRUE(dispatched().empty());
  screen().focus = false;
  input().MouseDown(MouseButton::Left, kNone, 5, 5);
  EXPECT_EQ(dispatched(), std::vector<int>{kEventFreeClick});
  EXPECT_TRUE(screen().focus);
  screen().focus = screen().active = false;
  for (MouseButton b : {MouseButton::Left, MouseButton::Right, MouseButton::Middle}) {
    screen().active = false;
    input().MouseDown(b, kNone, 5, 5);
    EXPECT_TRUE(screen().active);
  }
  EXPECT_EQ(dispatched().size(), 1u);
  EXPECT_EQ(input().Cursor(), CursorShape::Default);  // the middle press began no pan
  input().MouseDown(MouseButton::Left, kNone, 5, 5);
  EXPECT_EQ(dispatched().size(), 2u);
}

// Events 0-3 go to a script, else to a transparent operation, else to the command; free
// clicks, yes/no and Space's default always go to the command.
TEST_F(WindowInputTest, RoutesToScriptOperationOrCommand) {
  enum Target { Command, SubMode, Script };
  // Two lines crossing at (0, 0) and a third one alone to pick.
  drawing().AddLine(false, -20, 0, 20, 0);
  drawing().AddLine(false, 0, -20, 0, 20);
  drawing().AddLine(false, 20, 30, 60, 30);
  window->Redraw(false);
  for (Target t : {Command, SubMode, Script}) {
    command.events.clear();
    subModeEvents().clear();
    window->scriptEvent = kScriptEventNone;
    link().scriptRunning = t == Script;
    window->session().subModeCode = t == SubMode ? kRecordingOperation : kSubModeNone;
    SetInputFlags(*window, kInputRightClick | kInputIntersection | kInputPair);
    SetPickMask(*window, 0x3F);
    link().valueAnswers = {test::ScriptedLink::ValueAnswer::Ok};
    const ScreenPoint single = WorldToScreen(view(), 40, 30);
    const ScreenPoint cross = WorldToScreen(view(), 1, 1);
    const int marks = headless->canvas.Calls().size();
    input().MouseDown(MouseButton::Right, kNone, 10, 10);
    const int afterRight = window->scriptEvent;
    input().MouseDown(MouseButton::Left, kNone, TruncPixel(single.x), TruncPixel(single.y));
    const int afterPick = window->scriptEvent;
    input().MouseDown(MouseButton::Left, kCtrl, TruncPixel(cross.x), TruncPixel(cross.y));
    const int afterSnap = window->scriptEvent;
    EXPECT_GT(static_cast<int>(headless->canvas.Calls().size()), marks);
    EXPECT_EQ(cursor().x, 0.0);  // the snapped intersection
    EXPECT_EQ(cursor().y, 0.0);
    input().KeyPress('5');
    std::vector<int> routed{kEventRightClick, kEventEntity, kEventIntersection, kEventTyped};
    switch (t) {
      case Command:
        EXPECT_EQ(dispatched(), routed);
        EXPECT_TRUE(subModeEvents().empty());
        break;
      case SubMode:
        EXPECT_EQ(subModeEvents(), routed);
        EXPECT_TRUE(dispatched().empty());
        break;
      case Script:
        EXPECT_EQ(afterRight, kEventRightClick);
        EXPECT_EQ(afterPick, kEventEntity);
        EXPECT_EQ(afterSnap, kEventIntersection);
        EXPECT_EQ(window->scriptEvent, kEventTyped);
        EXPECT_TRUE(dispatched().empty());
        EXPECT_TRUE(subModeEvents().empty());
        break;
    }
    // Space accepting the default and a free click always reach the command.
    command.events.clear();
    command.typed.clear();
    ShowDefaultValue(*window, true, 2.5);
    input().KeyPress(' ');
    SetPickMask(*window, kPickFreeClick);
    input().MouseDown(MouseButton::Left, kNone, 10, 10);
    EXPECT_EQ(dispatched(), (std::vector<int>{kEventTyped, kEventFreeClick})) << t;
    EXPECT_EQ(command.typed.front(), 2.5);
    window->defaultSet = false;
  }
}

TEST_F(WindowInputTest, CtrlClickThatFindsNoIntersectionBeepsAndDispatchesNothing) {
  const std::int32_t line = drawing().AddLine(false, -20, 0, 20, 0);
  window->Redraw(false);
  SetInputFlags(*window, kInputIntersection);
  SetPickMask(*window, 0x3F);
  const ScreenPoint on = WorldToScreen(view(), 5, 0);
  input().MouseDown(MouseButton::Left, kCtrl, TruncPixel(on.x), TruncPixel(on.y));
  EXPECT_TRUE(dispatched().empty());
  EXPECT_EQ(ui.beeps, 1);
  // Without the 0x08 flag Ctrl is an ordinary pick.
  SetInputFlags(*window, 0);
  input().MouseDown(MouseButton::Left, kCtrl, TruncPixel(on.x), TruncPixel(on.y));
  EXPECT_EQ(dispatched(), std::vector<int>{kEventEntity});
  EXPECT_EQ(window->pickedEntity, line);
}

TEST_F(WindowInputTest, CandidatesPendingRightCyclesLeftAcceptsEscEnds) {
  const std::int32_t far = drawing().AddLine(false, -10, 1, 10, 1);
  const std::int32_t near = drawing().AddLine(false, 0.5, -10, 0.5, 10);
  window->Redraw(false);
  SetInputFlags(*window, kInputRightClick | kInputNumber);
  SetPickMask(*window, 0x3F);
  const ScreenPoint at = WorldToScreen(view(), 0, 0);
  const int x = TruncPixel(at.x), y = TruncPixel(at.y);
  input().MouseDown(MouseButton::Left, kNone, x, y);
  ASSERT_TRUE(window->picker().CandidatesPending());
  EXPECT_EQ(window->picker().CurrentCandidate(), near);
  input().MouseDown(MouseButton::Right, kNone, x, y);
  EXPECT_EQ(window->picker().CurrentCandidate(), far);
  EXPECT_TRUE(dispatched().empty());
  input().KeyPress('7');  // typed input waits while candidates are on offer
  input().KeyDown(InputKey::Kanji, kNone);
  EXPECT_TRUE(link().valueTexts.empty());
  input().MouseDown(MouseButton::Left, kNone, x, y);
  EXPECT_FALSE(window->picker().CandidatesPending());
  EXPECT_EQ(window->pickedEntity, far);
  EXPECT_EQ(dispatched(), std::vector<int>{kEventEntity});
  input().MouseDown(MouseButton::Left, kNone, x, y);
  ASSERT_TRUE(window->picker().CandidatesPending());
  input().KeyDown(InputKey::Escape, kNone);
  EXPECT_FALSE(window->picker().CandidatesPending());
  EXPECT_EQ(window->pickedEntity, near);
  EXPECT_EQ(dispatched().size(), 1u);
}

TEST_F(WindowInputTest, RefusedRightClickBeeps) {
  input().MouseDown(MouseButton::Right, kNone, 10, 10);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_TRUE(dispatched().empty());
}

TEST_F(WindowInputTest, MiddleDragPansThroughTheImageAndRestoresTheCursor) {
  window->highlightedEntity = 3;
  const int imageRedraws = headless->ImageRedraws();
  input().MouseDown(MouseButton::Middle, kNone, 100, 100);
  EXPECT_EQ(input().Cursor(), CursorShape::SizeAll);
  EXPECT_EQ(screen().cursor, CursorShape::SizeAll);
  EXPECT_EQ(input().History().UndoCount(), 1);
  EXPECT_EQ(window->highlightedEntity, -1);
  input().MouseMove(kNone, 110, 95, true);
  input().MouseMove(kNone, 130, 90, true);
  EXPECT_EQ(view().panX, 30);
  EXPECT_EQ(view().panY, -10);
  EXPECT_EQ(headless->ImageRedraws(), imageRedraws + 2);
  input().MouseUp(MouseButton::Middle);
  EXPECT_EQ(screen().cursor, CursorShape::Default);
  EXPECT_TRUE(dispatched().empty());
}

TEST_F(WindowInputTest, MouseMoveSnapsToTheGridUnlessShiftIsHeld) {
  view().gridPitch = 10.0;
  // 20 pixels right of the centre is 5.6 mm at zoom 1.
  input().MouseMove(kNone, 420, 300, false);
  EXPECT_DOUBLE_EQ(cursor().x, 10.0);
  EXPECT_EQ(ui.panels[kPanelX], "X 10");
  input().MouseMove(kShift, 420, 300, false);
  EXPECT_NEAR(cursor().x, 5.6, 1e-9);
  // A script holding an event keeps the cursor point where it was.
  link().scriptRunning = true;
  window->scriptEvent = kEventRightClick;
  input().MouseMove(kNone, 500, 300, false);
  EXPECT_NEAR(cursor().x, 5.6, 1e-9);
}

TEST_F(WindowInputTest, YesNoKeysAndOtherKeys) {
  SetInputFlags(*window, kInputYesNo);
  input().KeyPress('a');
  EXPECT_TRUE(dispatched().empty());
  input().KeyPress('y');
  input().KeyPress('N');
  EXPECT_EQ(dispatched(), (std::vector<int>{kEventYes, kEventNo}));
  EXPECT_TRUE(link().valueTexts.empty());
}

TEST_F(WindowInputTest, TypedCharacterOpensValueInputWithIt) {
  SetInputFlags(*window, kInputNumber);
  link().valueAnswers = {test::ScriptedLink::ValueAnswer::Ok, test::ScriptedLink::ValueAnswer::Ok};
  link().typedValue = 3;
  input().KeyPress('3');
  input().KeyPress(' ');  // no default: Space opens the dialog empty
  input().KeyPress(0x07);  // not printable: ignored
  EXPECT_EQ(link().valueTexts, (std::vector<std::string>{"3", ""}));
  EXPECT_EQ(dispatched(), (std::vector<int>{kEventTyped, kEventTyped}));
  EXPECT_EQ(command.typed, (std::vector<double>{3, 3}));
  input().KeyDown(InputKey::Kanji, kNone);  // cancelled: no event
  EXPECT_EQ(dispatched().size(), 2u);
  input().KeyDown(InputKey::ImeProcess, kNone);
  EXPECT_EQ(screen().discards, 1);
  EXPECT_EQ(link().valueTexts.size(), 4u);
  SetInputFlags(*window, 0);
  input().KeyPress('3');
  input().KeyDown(InputKey::Kanji, kNone);
  EXPECT_EQ(link().valueTexts.size(), 4u);
  link().valueDialogActive = true;
  SetInputFlags(*window, kInputNumber);
  input().KeyPress('4');
  EXPECT_EQ(link().valueTexts.size(), 4u);
}

// A symbol-name step's key opens the symbol-file dialog with that key as the start of the
// file name (the key is not lost); a chosen file is event 7.
TEST_F(WindowInputTest, SymbolFileStepsOpenTheFileDialog) {
  SetInputFlags(*window, kInputSymbolFile);
  link().symbolChosen = true;
  input().KeyPress('x');
  EXPECT_EQ(link().symbolDialogs, 1);
  EXPECT_EQ(link().symbolNames, std::vector<std::string>{"x"});
  EXPECT_EQ(dispatched(), std::vector<int>{kEventFileChosen});
  input().KeyDown(InputKey::Kanji, kNone);  // the Kanji key refuses symbol-file steps
  EXPECT_TRUE(link().valueTexts.empty());
  Settings.NonSymbolDialog = true;
  link().valueAnswers = {test::ScriptedLink::ValueAnswer::FileButton};
  input().KeyPress('x');
  EXPECT_EQ(link().valueTexts, std::vector<std::string>{"x"});
  EXPECT_EQ(link().symbolNames, (std::vector<std::string>{"x", ""})) << "the file button's dialog";
  EXPECT_EQ(dispatched(), (std::vector<int>{kEventFileChosen, kEventFileChosen}));
}

// At a yes/no question only y and n act: text typed beyond single bytes or committed by an
// input method, and the Kanji key, open no value input (a Japanese key opened a 数値入力 that
// only Esc left), as other letters open none.
TEST_F(WindowInputTest, AYesNoQuestionIgnoresTextAndTheKanjiKey) {
  SetInputFlags(*window, kInputYesNo);
  link().valueAnswers = {test::ScriptedLink::ValueAnswer::Ok, test::ScriptedLink::ValueAnswer::Ok};
  input().InputMethodCommit("あ");
  input().KeyDown(InputKey::Kanji, kNone);
  input().KeyPress('a');
  EXPECT_TRUE(link().valueTexts.empty());
  EXPECT_TRUE(dispatched().empty());
}

// A value input the main window answers later reaches the step when it closes: OK as the
// typed value and text its event carries, its file button's chosen file as event 7 carrying
// the path; a cancelled one sends nothing. What was typed is the event's alone: the events
// after it carry none of it (the window kept the last typed value and text, and every later
// event carried them as if typed again).
TEST_F(WindowInputTest, ALaterValueInputAnswerReachesTheStepWhenItCloses) {
  SetInputFlags(*window, kInputNumber | kInputRightClick);
  link().valueAnswers = {test::ScriptedLink::ValueAnswer::Later, test::ScriptedLink::ValueAnswer::Later, test::ScriptedLink::ValueAnswer::Later};
  link().symbolChosen = true;
  link().symbolPath = "C:\\SYMBOL\\A.QMS";
  const auto answer = [](MsgResult result, double value, std::string text) {
    QuestionAnswer a;
    a.result = result;
    a.value = value;
    a.text = std::move(text);
    return a;
  };
  input().KeyPress('5');
  EXPECT_TRUE(dispatched().empty());
  link().CloseValueInput(answer(MsgResult::Ok, 5, "5"));
  input().KeyPress('6');
  link().CloseValueInput(answer(MsgResult::Cancel, 6, "6"));
  input().KeyPress('7');
  link().CloseValueInput(answer(MsgResult::Retry, 0, ""));
  input().MouseDown(MouseButton::Right, kNone, 10, 10);
  EXPECT_EQ(link().valueTexts, (std::vector<std::string>{"5", "6", "7"}));
  EXPECT_EQ(dispatched(), (std::vector<int>{kEventTyped, kEventFileChosen, kEventRightClick}));
  EXPECT_EQ(command.typed, (std::vector<double>{5, 0, 0}));
  EXPECT_EQ(command.texts, (std::vector<std::string>{"5", "C:\\SYMBOL\\A.QMS", ""}));
}

// The value input answers as every question does: its OK reaches the step, in its turn, as the
// typed input the step asked for (a pair as a point event at the typed point, which is the
// window's cursor point from then on), and the keys typed after it act after it; an answer
// that comes after the step moved on is withdrawn with the question.
TEST_F(WindowInputTest, AValueInputsAnswerReachesTheStepInTurnWithTheKeysTypedAfterIt) {
  SetInputFlags(*window, kInputPair);
  link().valueAnswers = {test::ScriptedLink::ValueAnswer::Later, test::ScriptedLink::ValueAnswer::Later};
  window->session().cursorPoint = {1, 2};
  input().KeyPress('1');
  EXPECT_TRUE(window->session().Pending()) << "the value input is the window's question";
  QuestionAnswer pair;
  pair.result = MsgResult::Ok;
  pair.text = "10,20";
  pair.point = {{10, 20}};
  link().CloseValueInput(pair);
  EXPECT_FALSE(window->session().Pending());
  SetInputFlags(*window, kInputYesNo);
  input().KeyPress('y');  // typed after the OK: acts after the pair
  ASSERT_EQ(dispatched(), (std::vector<int>{kEventTyped, kEventYes}));
  EXPECT_EQ(command.cursors[0].x, 10);
  EXPECT_EQ(command.cursors[0].y, 20);
  EXPECT_EQ(command.texts[0], "10,20");
  EXPECT_EQ(cursor().x, 10);
  EXPECT_EQ(cursor().y, 20);
  // Asked at one step, answered after the step moved on: nothing reaches the step.
  SetInputFlags(*window, kInputPair);
  input().KeyPress('2');
  window->session().step = 2;
  pair.point = {{30, 40}};
  link().CloseValueInput(pair);
  EXPECT_EQ(dispatched().size(), 2u);
  EXPECT_EQ(cursor().x, 10);
}

// Activation is skipped only for the very window deactivated last: a new window that takes
// the memory of a closed one (the one deactivated last) is still activated (its journal
// starts anew), and its command goes on at its step.
TEST_F(WindowInputTest, ANewWindowInTheMemoryOfTheClosedOneIsActivated) {
  std::optional<HeadlessWindow> slot;
  slot.emplace();
  ASSERT_TRUE(slot->Create());
  const WindowInput* closed = &slot->form.input();
  slot->form.input().Deactivate();
  slot.reset();
  slot.emplace();
  ASSERT_TRUE(slot->Create());
  ASSERT_EQ(&slot->form.input(), closed);  // the same address
  slot->form.session().step = 7;
  TheUndoLog().undoGroups = 3;
  slot->form.input().Activate();
  EXPECT_EQ(TheUndoLog().undoGroups, 0);
  EXPECT_EQ(slot->form.session().step, 7);
  EXPECT_EQ(slot->link.pageLists, 1);
}

TEST_F(WindowInputTest, EndBackspaceTabAndEsc) {
  input().KeyDown(InputKey::End, kNone);
  input().KeyDown(InputKey::Backspace, kNone);
  EXPECT_TRUE(dispatched().empty());
  SetInputFlags(*window, kInputEnd | kInputBackspace);
  // They reach the command during an operation.
  window->session().subModeCode = kRecordingOperation;
  input().KeyDown(InputKey::End, kNone);
  input().KeyDown(InputKey::Backspace, kNone);
  EXPECT_EQ(dispatched(), (std::vector<int>{kEventEnd, kEventBackspace}));
  input().KeyDown(InputKey::Escape, kNone);
  EXPECT_EQ(window->session().subModeCode, kSubModeNone);
  input().KeyDown(InputKey::Tab, kNone);
  input().KeyDown(InputKey::Escape, kNone);
  input().KeyDown(InputKey::Tab, kShift);
  EXPECT_EQ(link().viewTools, (std::vector<int>{kSubModeViewCentre, kSubModeZoomWindow}));
  EXPECT_EQ(window->session().subModeCode, kSubModeZoomWindow);
  input().KeyDown(InputKey::Escape, kNone);
}

// Switching windows leaves each window's command where it was: the rubber band of a step
// stays through the deactivation, and the activated window shows its own prompt again.
TEST_F(WindowInputTest, ActivationKeepsTheCommandResetsTheJournalAndStopsAScript) {
  HeadlessWindow other;
  ASSERT_TRUE(other.Create());
  const std::int32_t line = drawing().AddLine(false, 0, 0, 5, 5);
  LogUndo(*window, kUndoAdded, line);
  CloseUndoGroup(*window);
  window->rubberBand().Line(window->context(), kRubberStart | kRubberDraw, {0, 0});
  input().Deactivate();
  EXPECT_EQ(window->rubberBand().kind(), kRubberLine);
  input().Activate();  // the window deactivated last: nothing
  EXPECT_EQ(TheUndoLog().undoGroups, 1);
  other.link.scriptRunning = true;
  other.form.input().Activate();
  EXPECT_EQ(other.link.scriptStops, 1);
  EXPECT_EQ(TheUndoLog().undoGroups, 0);
  EXPECT_EQ(other.link.originTool, std::vector<bool>{false});
  EXPECT_EQ(other.link.pageLists, 1);
  EXPECT_EQ(ui.panels[kPanelPrompt], other.form.prompt());
  other.form.input().Deactivate();
  window->session().step = 7;
  input().Activate();
  EXPECT_EQ(window->session().step, 7);
  EXPECT_EQ(ui.panels[kPanelPrompt], command.prompt);
  EXPECT_EQ(window->rubberBand().kind(), kRubberLine);
  EXPECT_TRUE(dispatched().empty());
}

TEST_F(WindowInputTest, StoredViewsStoreAndRecallThroughTheHistory) {
  StoredView slot;
  view().panX = 12;
  view().zoom = 3.0;
  input().StoreRecallView(slot, true);
  view().panX = 0;
  view().zoom = 1.0;
  input().StoreRecallView(slot, false);
  EXPECT_EQ(view().panX, 12);
  EXPECT_EQ(view().zoom, 3.0);
  EXPECT_EQ(input().History().UndoCount(), 1);
  StoredView damaged{0, 0, 0.0};
  input().StoreRecallView(damaged, false);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(view().zoom, 3.0);
}

}  // namespace window_input_test
}  // namespace orvel
