// Each drawing window keeps its own command: the step it is at, the input it took and what
// its steps remember; and a step reads the input its event carries. When the command state was
// the program's, a click in a second window went on with the first window's command where it
// stood: the second window got a line from the first window's start point, and the first
// window's line was never drawn.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CommandTest.h"
#include "document/ViewTransform.h"
#include "platform/NumberFormat.h"

namespace orvel {
namespace command_session_test {

using test::CommandTest;
using test::HeadlessWindow;

/// A right click at the world point, as the mouse gives it in that window.
void RightClickAt(TChildForm& form, double x, double y) {
  const ScreenPoint p = WorldToScreen(form.transform(), x, y);
  const int px = TruncPixel(p.x), py = TruncPixel(p.y);
  form.input().MouseMove({}, px, py, false);
  form.input().MouseDown(MouseButton::Right, {}, px, py);
}

/// A number typed into that window's value input and confirmed.
void TypeAt(HeadlessWindow& window, double value) {
  window.link.valueAnswers.push_back(test::ScriptedLink::ValueAnswer::Ok);
  window.link.typedValue = value;
  window.form.input().KeyDown(InputKey::Kanji, {});
}

/// The last circle of a drawing, as "cx,cy r".
std::string LastCircle(const Drawing& d) {
  for (std::int32_t i = d.Count() - 1; i >= 0; --i) {
    if (d.Header(i).Type() != kEntityCircle || d.State(i).Erased()) continue;
    const ArcGeometry c = GetArc(d.Geometry(i));
    return FormatFixedTrim(c.cx, 3) + "," + FormatFixedTrim(c.cy, 3) + " " + FormatFixedTrim(c.r, 3);
  }
  return "";
}

/// The live lines of a drawing, as "x1,y1 x2,y2".
std::vector<std::string> Lines(const Drawing& d) {
  std::vector<std::string> lines;
  for (std::int32_t i = 0; i < d.Count(); ++i) {
    if (d.Header(i).Type() != kEntityLine || d.State(i).Erased()) continue;
    const LineGeometry l = GetLine(d.Geometry(i));
    lines.push_back(FormatFixedTrim(l.x1, 3) + "," + FormatFixedTrim(l.y1, 3) + " " +
                    FormatFixedTrim(l.x2, 3) + "," + FormatFixedTrim(l.y2, 3));
  }
  return lines;
}

/// The test window and a second one beside it, on the same journals and settings.
class TwoWindows : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    other = std::make_unique<HeadlessWindow>(limits, drawingSettings, WindowSettings{256, folder},
                                             renderSettings);
    ASSERT_TRUE(other->Create());
  }
  void TearDown() override {
    other.reset();
    CommandTest::TearDown();
  }
  std::unique_ptr<HeadlessWindow> other;
};

// A two-point line begun in the first window, a click in the second, and the first window's
// end point: each window's line runs from its own start point to its own end point.
TEST_F(TwoWindows, ALineBegunInOneWindowIsNotEndedByAClickInAnother) {
  TChildForm& first = *w;
  TChildForm& second = other->form;
  StartCommand(first, 0x100);
  StartCommand(second, 0x100);
  RightClickAt(first, 10, 10);
  RightClickAt(second, 50, 50);
  EXPECT_TRUE(Lines(second.drawing()).empty());
  EXPECT_EQ(first.prompt(), "終点を入力して下さい。");
  EXPECT_EQ(second.prompt(), "終点を入力して下さい。");
  RightClickAt(first, 30, 10);
  RightClickAt(second, 50, 80);
  EXPECT_EQ(Lines(first.drawing()), std::vector<std::string>{"10,10 30,10"});
  EXPECT_EQ(Lines(second.drawing()), std::vector<std::string>{"50,50 50,80"});
}

// What a step remembers for its next run is the window's: a radius typed in one window is the
// default of the next circle there, while a window that took none still offers 10.
TEST_F(TwoWindows, ARememberedValueIsTheWindowsOwn) {
  TChildForm& first = *w;
  TChildForm& second = other->form;
  StartCommand(first, 0x200);
  StartCommand(second, 0x200);
  RightClickAt(first, 10, 10);
  TypeAt(*headless, 25);
  EXPECT_EQ(LastCircle(first.drawing()), "10,10 25");
  RightClickAt(second, 40, 40);
  EXPECT_TRUE(second.defaultSet);
  EXPECT_EQ(second.defaultValue(), 10);
  // Space takes the offered default, as the user accepts it.
  second.input().KeyPress(' ');
  EXPECT_EQ(LastCircle(second.drawing()), "40,40 10");
  RightClickAt(first, 60, 10);
  EXPECT_EQ(first.defaultValue(), 25);
  first.input().KeyPress(' ');
  EXPECT_EQ(LastCircle(first.drawing()), "60,10 25");
}

// A step takes the input its event carries, not what the window took last: an event built with
// its own point or value (as a script or a transparent operation hands one on) places the
// point, the line and the circle there, whatever the window's cursor point says.
using EventInput = CommandTest;

TEST_F(EventInput, AStepReadsTheInputItsEventCarries) {
  auto dispatch = [this](CommandEventKind kind, Point2 p, double value = 0) {
    // The window's last input says otherwise.
    w->session().cursorPoint = {99, 99};
    CommandEvent event;
    event.kind = kind;
    event.point = p;
    event.value = value;
    DispatchCommandEvent(*w, event);
  };
  StartCommand(*w, 0x000);
  dispatch(kEventTyped, {1, 2});
  const PointGeometry point = GetPoint(d().Geometry(d().Count() - 1));
  EXPECT_EQ(point.x, 1);
  EXPECT_EQ(point.y, 2);
  StartCommand(*w, 0x100);
  dispatch(kEventRightClick, {0, 0});
  dispatch(kEventRightClick, {10, 0});
  EXPECT_EQ(Lines(d()), std::vector<std::string>{"0,0 10,0"});
  StartCommand(*w, 0x200);
  dispatch(kEventRightClick, {5, 5});
  dispatch(kEventTyped, {}, 7);
  EXPECT_EQ(LastCircle(d()), "5,5 7");
}

}  // namespace command_session_test
}  // namespace orvel
