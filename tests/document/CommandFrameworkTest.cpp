// Tests of the command framework: a two-point line written as a step function drives
// StartCommand and DispatchCommandEvent end to end (entities, journal, prompts); the dispatch
// table, the placeholder, the transparent operations, the read-outs and the automatic backup.
#include <gtest/gtest.h>

#include <optional>

#include "WindowFixture.h"
#include "platform/NumberFormat.h"
#include "document/DocumentTolerance.h"
#include "document/DrawingFile.h"
#include "document/PlaneGeometry.h"
#include "document/ViewCommands.h"

namespace orvel {
namespace command_framework_test {

using test::HeadlessWindow;

using test::WindowTest;

constexpr std::int32_t kTwoPointLine = 0x100;

// The line's own memory between its steps: the first point.
struct TwoPointLineState {
  Point2 start;
};

// The Line page's two-point line, as the command layer writes its steps: it reaches
// everything through the window and the event alone — the rubber band from the first point,
// the point of a picked entity, the drawing and the journal.
Point2 TakenPoint(TChildForm& w, const CommandEvent& event) {
  return event == kEventEntityPicked ? w.PointOnPickedEntity(event.pickedEntity, event.point)
                                     : event.point;
}

bool IsPointEvent(const CommandEvent& event) {
  return event == kEventTyped || event == kEventRightClick || event == kEventIntersection ||
         event == kEventEntityPicked;
}

void TwoPointLineStep(TChildForm& w, const CommandEvent& event) {
  CommandSession& s = w.session();
  Point2& start = s.StepState<TwoPointLineState>().start;
  switch (s.step) {
    case 0:
      SetPrompt(w, "始点を入力して下さい。");
      SetPickMask(w, 63);
      SetInputFlags(w, kInputPair | kInputRightClick | kInputIntersection);
      s.step = 1;
      return;
    case 1:
      if (!IsPointEvent(event)) return;
      start = TakenPoint(w, event);
      w.rubberBand().Line(w.context(), kRubberStart | kRubberDraw, {start.x, start.y});
      SetPrompt(w, "終点を入力して下さい。");
      s.step = 2;
      return;
    case 2: {
      if (!IsPointEvent(event)) return;
      const Point2 end = TakenPoint(w, event);
      if (Distance(start, end) < kMinEntityLength) {
        TheUi().Beep();
        return;
      }
      w.StopRubberBand();
      std::int32_t i = w.drawing().AddLine(true, start.x, start.y, end.x, end.y);
      if (LogUndo(w, kUndoAdded, i)) CloseUndoGroup(w);
      StartCommand(w, -1);
      return;
    }
  }
}

class CommandFrameworkTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    lineStep.emplace(kTwoPointLine, &TwoPointLineStep);
    ASSERT_TRUE(lineStep->Placed());
  }
  void Typed(double x, double y) {
    DispatchCommandEvent(*window, CommandEvent{kEventTyped, {x, y}});
  }

  std::optional<ScopedStepFunction> lineStep;
};

TEST_F(CommandFrameworkTest, TwoPointLineRunsThroughItsSteps) {
  StartCommand(*window, kTwoPointLine);
  EXPECT_EQ(ui.panels[kPanelPrompt], "始点を入力して下さい。");
  EXPECT_EQ(window->pickMask(), 63);
  EXPECT_EQ(window->inputFlags(), 14);
  EXPECT_EQ(window->session().step, 1);
  Typed(1, 1);
  EXPECT_EQ(ui.panels[kPanelPrompt], "終点を入力して下さい。");
  Typed(1.00005, 1);  // too close: beep, stay
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(window->session().step, 2);
  EXPECT_EQ(drawing().Count(), 0);
  window->session().cursorPoint = {4, 5};
  DispatchCommandEvent(*window, kEventRightClick);
  ASSERT_EQ(drawing().Count(), 1);
  LineGeometry l = GetLine(drawing().Geometry(0));
  EXPECT_EQ(l.x1, 1);
  EXPECT_EQ(l.y2, 5);
  EXPECT_EQ(TheUndoLog().undoGroups, 1);
  EXPECT_EQ(TheUndoLog().undoCount, 1);
  EXPECT_TRUE(window->modified);
  EXPECT_EQ(window->session().step, 1);  // restarted
  EXPECT_EQ(ui.panels[kPanelPrompt], "始点を入力して下さい。");
  UndoLastGroup(*window);
  EXPECT_TRUE(drawing().State(0).Erased());
  EXPECT_EQ(window->session().step, 1);
}

// A command begun in one drawing window goes on only there: a line begun in the first window,
// a line begun in the second with a click, and back to the first, each window's line joins its
// own two points (with the step and its first point program-wide, the first window's line
// ended from the second window's point).
TEST_F(CommandFrameworkTest, EachWindowKeepsItsOwnCommandAndFirstPoint) {
  StartCommand(*window, kTwoPointLine);
  window->session().cursorPoint = {1, 1};  // the first point, as a typed pair leaves it
  DispatchCommandEvent(*window, kEventTyped);
  ASSERT_EQ(window->session().step, 2);

  HeadlessWindow secondWindow({1000, 299}, drawingSettings, WindowSettings{256, folder});
  TChildForm& second = secondWindow.form;
  second.session() = window->session().NewWindowSession();
  ASSERT_TRUE(secondWindow.Create());
  second.transform().zoom = 1.0;
  second.transform().gridPitch = 1.0;
  auto rightClick = [&](double x, double y) {
    const ScreenPoint p = WorldToScreen(second.transform(), x, y);
    second.input().MouseMove({}, TruncPixel(p.x), TruncPixel(p.y), false);
    second.input().MouseDown(MouseButton::Right, {}, TruncPixel(p.x), TruncPixel(p.y));
  };
  EXPECT_EQ(second.session().step, 1);
  rightClick(10, 10);
  EXPECT_EQ(second.session().step, 2);
  EXPECT_EQ(second.session().cursorPoint, (Point2{10, 10}));
  EXPECT_EQ(window->session().step, 2);
  EXPECT_EQ(window->session().cursorPoint, (Point2{1, 1}));

  Typed(4, 5);  // the first window's end point
  ASSERT_EQ(drawing().Count(), 1);
  EXPECT_EQ(second.drawing().Count(), 0);
  const LineGeometry first = GetLine(drawing().Geometry(0));
  EXPECT_EQ((Point2{first.x1, first.y1}), (Point2{1, 1}));
  EXPECT_EQ((Point2{first.x2, first.y2}), (Point2{4, 5}));
  EXPECT_EQ(window->session().step, 1);
  EXPECT_EQ(second.session().step, 2);

  rightClick(20, 10);  // the second window's end point
  ASSERT_EQ(second.drawing().Count(), 1);
  EXPECT_EQ(drawing().Count(), 1);
  const LineGeometry other = GetLine(second.drawing().Geometry(0));
  EXPECT_EQ((Point2{other.x1, other.y1}), (Point2{10, 10}));
  EXPECT_EQ((Point2{other.x2, other.y2}), (Point2{20, 10}));
  EXPECT_EQ(second.session().step, 1);
}

// The click path end to end on a window: a right click starts the line and its rubber band,
// the band follows the mouse, a click on a line takes that line's nearer end as the end
// point; the new line is drawn, journalled and the band is gone.
TEST_F(CommandFrameworkTest, TheLineStepDrawsItsBandAndEndsOnAPickedEntitysPoint) {
  window->transform().zoom = 1.0;
  window->transform().gridPitch = 1.0;
  const std::int32_t target = drawing().AddLine(false, 30, 20, 60, 20);
  window->Redraw(false);
  StartCommand(*window, kTwoPointLine);
  auto px = [&](double x, double y) {
    const ScreenPoint p = WorldToScreen(window->transform(), x, y);
    return std::pair<int, int>{TruncPixel(p.x), TruncPixel(p.y)};
  };
  WindowInput& input = window->input();
  auto [sx, sy] = px(0, 0);
  input.MouseMove({}, sx, sy, false);
  input.MouseDown(MouseButton::Right, {}, sx, sy);
  EXPECT_EQ(window->rubberBand().kind(), kRubberLine);
  EXPECT_EQ(ui.panels[kPanelPrompt], "終点を入力して下さい。");
  const std::size_t calls = headless->canvas.Calls().size();
  auto [mx, my] = px(10, 10);
  input.MouseMove({}, mx, my, false);
  EXPECT_GT(headless->canvas.Calls().size(), calls);  // the band was drawn again
  EXPECT_EQ(drawing().Count(), 1);
  auto [tx, ty] = px(33, 20.5);
  input.MouseDown(MouseButton::Left, {}, tx, ty);
  ASSERT_EQ(drawing().Count(), 2);
  EXPECT_EQ(window->pickedEntity, target);
  const LineGeometry l = GetLine(drawing().Geometry(1));
  EXPECT_EQ((Point2{l.x1, l.y1}), (Point2{0, 0}));
  EXPECT_EQ((Point2{l.x2, l.y2}), (Point2{30, 20}));  // the picked line's nearer end
  EXPECT_EQ(window->rubberBand().kind(), kRubberNone);
  EXPECT_TRUE(drawing().State(1).Has(EntityState::kDrawn));
  EXPECT_EQ(TheUndoLog().undoGroups, 1);
  EXPECT_EQ(window->session().step, 1);
}

TEST_F(CommandFrameworkTest, DispatchTableHoldsEveryCommandCode) {
  const auto& codes = DispatchTableCodes();
  EXPECT_EQ(codes.size(), 129u);
  for (std::int32_t c : {0x000, 0x006, 0x10D, 0x20A, 0x308, 0x40F, 0x50D, 0x60F, 0x70D, 0x805,
                         0x907, 0x90F, 0xA0A, 0xA0F, 0xFFFF})
    EXPECT_NE(StepFunctionOf(c), nullptr) << std::hex << c;
  for (std::int32_t c : {0x007, 0x10E, 0x806, 0x908, 0x90E, 0xA0B, 0xB00, -1})
    EXPECT_EQ(StepFunctionOf(c), nullptr) << std::hex << c;
  EXPECT_FALSE(ScopedStepFunction(0x806, &TwoPointLineStep).Placed());
}

TEST_F(CommandFrameworkTest, PlaceholderBeepsAndUnknownCodesAreDropped) {
  StartCommand(*window, 0x20A);
  EXPECT_EQ(ui.beeps, 0);
  EXPECT_EQ(window->pickMask(), 0);
  EXPECT_EQ(window->inputFlags(), 0);
  DispatchCommandEvent(*window, kEventFreeClick);
  EXPECT_EQ(ui.beeps, 1);
  StartCommand(*window, 0x0B00);
  DispatchCommandEvent(*window, kEventTyped);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(window->session().step, 0);
}

TEST_F(CommandFrameworkTest, IdleCommandClearsAndRestarts) {
  StartCommand(*window, kTwoPointLine);
  ShowDefaultValue(*window, true, 2.5);
  StartCommand(*window, kIdleCommand);
  EXPECT_EQ(ui.panels[kPanelPrompt], "");
  EXPECT_EQ(ui.panels[kPanelDefault], "");
  EXPECT_FALSE(window->defaultSet);
  EXPECT_EQ(window->pickMask(), 0);
  DispatchCommandEvent(*window, kEventRightClick);
  EXPECT_EQ(window->session().step, 1);
  EXPECT_EQ(ui.beeps, 0);
}

// The user tells a view operation or a script's message from a command by panel 0's picture,
// so the status bar must get the picture, not only the window.
TEST_F(CommandFrameworkTest, PromptMarkersChooseTheImage) {
  struct Case { const char* text; const char* shown; int image; };
  for (Case c : {Case{"@script says", "script says", 2}, Case{" zoom window", "zoom window", 1},
                 Case{"点を入力", "点を入力", 0}, Case{"@", "", 2}, Case{"", "", 0}}) {
    SetPrompt(*window, c.text);
    EXPECT_EQ(ui.panels[kPanelPrompt], c.shown) << c.text;
    EXPECT_EQ(window->promptImage, c.image) << c.text;
    EXPECT_EQ(ui.images[kPanelPrompt], c.image) << c.text;
  }
}

TEST_F(CommandFrameworkTest, TransparentOperationInterruptsAndResumesTheCommand) {
  static int events = 0;
  events = 0;
  ScopedSubModeFunction zoom{kSubModeZoomWindow, [](TChildForm& w, const CommandEvent&) {
    ++events;
    SetPrompt(w, " 範囲を指定して下さい。");
    SetPickMask(w, kPickFreeClick);
    SetInputFlags(w, 0);
  }};
  StartCommand(*window, kTwoPointLine);
  Typed(1, 1);
  EnterSubMode(*window, kSubModeZoomWindow);
  EXPECT_EQ(events, 1);
  EXPECT_EQ(window->pickMask(), kPickFreeClick);
  EXPECT_EQ(window->promptImage, 1);
  EXPECT_EQ(ui.images[kPanelPrompt], 1);
  StartCommand(*window, -1);  // refused while the operation runs
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(window->session().step, 2);
  EXPECT_EQ(window->session().subModeCode, kSubModeZoomWindow);
  RunSubMode(*window, kEventFreeClick);
  EXPECT_EQ(events, 2);
  LeaveSubMode(*window);
  EXPECT_EQ(window->session().subModeCode, 0);
  EXPECT_EQ(window->pickMask(), 63);
  EXPECT_EQ(window->inputFlags(), 14);
  EXPECT_EQ(ui.panels[kPanelPrompt], "終点を入力して下さい。");
  // The restored prompt is set anew, so it loses the operation's image 1.
  EXPECT_EQ(window->promptImage, 0);
  EXPECT_EQ(ui.images[kPanelPrompt], 0);
  EXPECT_EQ(window->prompt(), "終点を入力して下さい。");
  Typed(3, 1);
  EXPECT_EQ(drawing().Count(), 1);
  // An operation nobody provides ends at once.
  EnterSubMode(*window, kSubModePlot);
  EXPECT_EQ(window->session().subModeCode, 0);
  EXPECT_EQ(ui.beeps, 2);
}

TEST_F(CommandFrameworkTest, StatusReadouts) {
  ShowDefaultValue(*window, true, 2.5);
  EXPECT_EQ(ui.panels[kPanelDefault], "2.5");
  EXPECT_TRUE(window->defaultSet);
  EXPECT_EQ(window->defaultValue(), 2.5);
  ShowScale(*window, 1.0);
  EXPECT_EQ(ui.panels[kPanelScale], "S 1");
  ShowGridPitch(*window, 0.25);
  EXPECT_EQ(ui.panels[kPanelGrid], "G 0.25");
  drawing().InitPage(12);
  ShowPageNumber(*window);
  EXPECT_EQ(ui.panels[kPanelPage], "P 12");
  ShowCursorPosition(*window, 1.5, -2);
  EXPECT_EQ(ui.panels[kPanelX], "X 1.5");
  EXPECT_EQ(ui.panels[kPanelY], "Y -2");
  int writes = ui.statusWrites;
  ShowCursorPosition(*window, 1.5, 3);  // only the changed panel is written
  EXPECT_EQ(ui.statusWrites, writes + 1);
  EXPECT_EQ(ui.panels[kPanelY], "Y 3");
  // A coordinate that rounds to zero from below reads 0, not -0.
  ShowCursorPosition(*window, -0.0004, -0.0001);
  EXPECT_EQ(ui.panels[kPanelX], "X 0");
  EXPECT_EQ(ui.panels[kPanelY], "Y 0");
}

TEST(StatusReadoutNumbers, CutTrailingZeros) {
  struct Case { double v; int d; const char* text; };
  for (Case c : {Case{2.5, 3, "2.5"}, Case{3.0, 2, "3"}, Case{100, 0, "100"}, Case{0.0, 4, "0"},
                 Case{10.5, 3, "10.5"}, Case{-0.0004, 3, "-0"}, Case{1234.56789, 5, "1234.56789"}})
    EXPECT_EQ(FormatFixedTrim(c.v, c.d), c.text) << c.v;
}

TEST_F(CommandFrameworkTest, AutomaticBackupAfterAutoSaveEvents) {
  std::filesystem::create_directories(folder / "Draw" / "BackUp");
  window->caption = (folder / "parts" / "PLATE.DG4").string();
  drawing().AddLine(false, 0, 0, 1, 0);
  window->modified = true;
  const auto backup = folder / "Draw" / "BackUp" / "PLATE.DG4";
  window->settings().autoSave = 3;
  window->backupCounter = 0;
  StartCommand(*window, kTwoPointLine);  // event 1
  DispatchCommandEvent(*window, kEventFreeClick);
  DispatchCommandEvent(*window, kEventFreeClick);
  EXPECT_FALSE(std::filesystem::exists(backup));
  DispatchCommandEvent(*window, kEventFreeClick);  // the fourth event writes it
  ASSERT_TRUE(std::filesystem::exists(backup));
  EXPECT_EQ(std::filesystem::file_size(backup), 1238u);
  EXPECT_EQ(window->backupCounter, 0);
  EXPECT_TRUE(window->modified);
  EXPECT_EQ(window->caption, (folder / "parts" / "PLATE.DG4").string());
  std::filesystem::remove(backup);
  window->settings().autoSave = 0;  // every event
  DispatchCommandEvent(*window, kEventFreeClick);
  EXPECT_TRUE(std::filesystem::exists(backup));
}

TEST_F(CommandFrameworkTest, FailingBackupReportsAndStartsCountingAgain) {
  window->caption = "/somewhere/A.DG4";
  window->settings().autoSave = 0;
  window->backupCounter = 0;
  DispatchCommandEvent(*window, kEventFreeClick);  // Draw/BackUp does not exist
  ASSERT_EQ(ui.Texts().size(), 1u);
  EXPECT_EQ(ui.Texts()[0].rfind("保存に失敗しました！\n", 0), 0u) << ui.Texts()[0];  // and why
  EXPECT_EQ(window->backupCounter, 0);
}

TEST_F(CommandFrameworkTest, WindowCreationStartsTheCurrentCommandAndResetsTheLog) {
  std::int32_t i = drawing().AddLine(false, 0, 0, 1, 0);
  LogUndo(*window, kUndoAdded, i);
  CloseUndoGroup(*window);
  StartCommand(*window, kTwoPointLine);
  HeadlessWindow secondWindow({1000, 299}, drawingSettings, WindowSettings{256, folder});
  TChildForm& second = secondWindow.form;
  second.session() = window->session().NewWindowSession();
  ASSERT_TRUE(second.FormCreate());
  EXPECT_EQ(TheUndoLog().undoGroups, 0);
  EXPECT_EQ(second.prompt(), "始点を入力して下さい。");
  EXPECT_EQ(ui.panels[kPanelScale], "S 1");
  EXPECT_FALSE(second.modified);
  EXPECT_EQ(second.highlightedEntity, -1);
}

}  // namespace command_framework_test
}  // namespace orvel
