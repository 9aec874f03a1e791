// The hole commands on a headless MILL run: the process-name and depth steps with their
// refusals, the point input with Backspace and End, the picked holes with their order, and the
// hole search window.
#include <gtest/gtest.h>

#include "MillRunFixture.h"
#include "cam/MillAssembly.h"
#include "platform/Encoding.h"

namespace orvel::test {
namespace mill_hole_test {

class MillHoleTest : public MillRunTest {
 protected:
  void SetUp() override {
    MillRunTest::SetUp();
    SetUpDrill();
    StartRun();
  }
  void TypeText(const std::string& text) { DispatchCommandEvent(*w, TypedEvent(*w, kEventTyped, 0, text)); }
  void TypeValue(double v) { DispatchCommandEvent(*w, TypedEvent(*w, kEventTyped, v)); }
  /// Process and depth given and confirmed: the command waits for holes.
  void Ready(std::int32_t code, const std::string& name = "dr5", double depth = 10) {
    StartCommand(*w, code);
    TypeText(name);
    TypeValue(depth);
    ASSERT_EQ(w->session().step, 3);
  }
  std::string Prompt() { return ui.panels[0]; }
};

TEST_F(MillHoleTest, NameAndDepthStepsRefuseWhatTheyCannotTake) {
  StartCommand(*w, kHoleByCoordinates);
  EXPECT_EQ(w->inputFlags(), kInputText | kInputProcesses);
  TypeText(std::string(33, 'A'));
  EXPECT_EQ(ui.messages.back().text, kNameTooLongText);
  TypeText("NONE");
  EXPECT_EQ(ui.messages.back().text, "行程名「NONE」は未登録です");
  EXPECT_EQ(w->session().step, 1);
  TypeText("dr5");  // upper-cased before the look-up
  EXPECT_EQ(w->session().step, 2);
  TypeValue(-200.5);
  EXPECT_EQ(ui.messages.back().text, kDepthRangeText);
  mill.confirm = false;  // the confirmation cancelled: the depth step stays
  TypeValue(-5);
  EXPECT_EQ(w->session().step, 2);
  EXPECT_DOUBLE_EQ(TheCamRunState().MachiningDepth, -5);
  mill.confirm = true;
  TypeValue(-5);
  EXPECT_EQ(w->session().step, 3);
  EXPECT_EQ(Prompt(), "加工座標[1]を入力して下さい。");
}

// The process confirmation shown inside the main window answers the depth step when it
// closes: cancelled, the depth step stays; OK takes the heights it confirmed and asks for the
// holes, which are drilled with them.
TEST_F(MillHoleTest, AConfirmationAnsweredLaterGoesOnWhenItCloses) {
  StartCommand(*w, kHoleByCoordinates);
  TypeText("dr5");
  mill.later = true;
  TypeValue(-5);
  EXPECT_EQ(w->session().step, 2);
  ASSERT_TRUE(mill.question);
  mill.Close(false);
  EXPECT_EQ(w->session().step, 2);
  TypeValue(-5);
  EXPECT_EQ(Prompt(), "加工深さを入力して下さい。");
  mill.Close(true);
  EXPECT_EQ(w->session().step, 3);
  EXPECT_EQ(Prompt(), "加工座標[1]を入力して下さい。");
  Point(10, 0);
  DispatchCommandEvent(*w, kEventEnd);
  EXPECT_EQ(TheCamRunState().OperationCount, 1);
}

TEST_F(MillHoleTest, AJapaneseProcessNameKeepsItsDoubleByteCharacters) {
  // ドリル: the second byte of ド (0x83 0x68) is an 'h', which must not become 'H'.
  const std::string name = Utf8ToCp932("ドリル");
  SetProcess(1, name);
  StartCommand(*w, kHoleByCoordinates);
  TypeText(name);
  EXPECT_EQ(w->session().step, 2);
}

// A process the process dialog stored in lower case is used like any other: the command
// upper-cases the typed name and the look-up upper-cases the stored one.
TEST_F(MillHoleTest, AProcessStoredInLowerCaseIsUsable) {
  SetProcess(1, "dr10");
  Ready(kHoleByCoordinates, "DR10");
  Point(10, 0);
  DispatchCommandEvent(*w, kEventEnd);
  EXPECT_EQ(TheCamRunState().OperationCount, 1);
  EXPECT_EQ(SlotText(TheMillPost().processes[1].name), "dr10");
}

TEST_F(MillHoleTest, BackspaceTakesBackThePointAndEndWritesTheOperation) {
  Ready(kHoleByCoordinates);
  Point(10, 0);
  Point(20, 0, kEventRightClick);
  Point(30, 0);
  EXPECT_EQ(Prompt(), "加工座標[4]を入力して下さい");
  DispatchCommandEvent(*w, kEventBackspace);
  EXPECT_EQ(w->pointInputList().Count(), 2);
  EXPECT_EQ(Prompt(), "加工座標[3]を入力して下さい");
  DispatchCommandEvent(*w, kEventEnd);
  EXPECT_EQ(TheCamRunState().OperationCount, 1);
  EXPECT_DOUBLE_EQ(TheCamRunState().CurrentX, 20);
  EXPECT_EQ(w->session().step, 1);  // started again
  const std::vector<std::string> work = TheNcWorkFile().Lines();
  EXPECT_NE(std::find(work.begin(), work.end(), "00000001$X20.0Y0.0"), work.end());
  // End and Backspace without points only beep.
  TypeText("DR5");
  TypeValue(10);
  const int beeps = ui.beeps;
  DispatchCommandEvent(*w, kEventEnd);
  DispatchCommandEvent(*w, kEventBackspace);
  EXPECT_EQ(ui.beeps, beeps + 2);
  EXPECT_EQ(TheCamRunState().OperationCount, 1);
}

TEST_F(MillHoleTest, MoreThanTwoThousandHolesAreTaken) {
  Ready(kHoleByCoordinates);
  for (int i = 0; i < 2001; ++i) Point(i, 0);
  EXPECT_EQ(w->pointInputList().Count(), 2001);
  EXPECT_EQ(Prompt(), "加工座標[2002]を入力して下さい");
}

TEST_F(MillHoleTest, APickedCircleTakesEveryLikeHoleFromTheOriginOutward) {
  const std::int32_t far = Circle(50, 0, 5);
  Circle(10, 0, 5);
  Circle(10, 0, 5);          // coincident: one hole
  Circle(30, 0, 5.0001);     // within 0.00005? no: another size
  Circle(20, 0, 5.00001);    // the same size
  const std::int32_t other = Circle(40, 0, 5);
  d().Header(other).SetPen(3);  // another pen
  Circle(60, 60, 5);
  w->drawing().HoleArea() = {-100, 55, -10, 10};  // (60, 60) lies outside
  const std::int32_t erased = Circle(5, 0, 5);
  d().State(erased).Set(EntityState::kErased, true);
  const std::vector<Point2> holes = HolesLikePicked(*w, TheCamRunState(), far);
  ASSERT_EQ(holes.size(), 3u);
  EXPECT_DOUBLE_EQ(holes[0].x, 10);
  EXPECT_DOUBLE_EQ(holes[1].x, 20);
  EXPECT_DOUBLE_EQ(holes[2].x, 50);
  // The command drills them as one operation.
  Ready(kHoleByPick);
  Pick(far, 50, 5);
  EXPECT_EQ(TheCamRunState().OperationCount, 1);
  EXPECT_DOUBLE_EQ(TheCamRunState().CurrentX, 50);
}

TEST_F(MillHoleTest, APickedSymbolTakesSymbolsOfItsNameInAnyCase) {
  const std::int32_t bolt = d().AddSymbol("BOLT", true, 10, 10, 0, 1);
  d().AddSymbol("bolt", true, 20, 10, 0, 1);
  d().AddSymbol("NUT", true, 30, 10, 0, 1);
  EXPECT_EQ(HolesLikePicked(*w, TheCamRunState(), bolt).size(), 2u);
  EXPECT_EQ(d().GetPoolString(GetSymbol(d().Geometry(bolt + 1)).name), "bolt");
}

TEST_F(MillHoleTest, TheSearchWindowTakesTheCornersInAnyOrder) {
  StartCommand(*w, kHoleSearchArea);
  Point(10, 50);
  const int beeps = ui.beeps;
  Point(10, 50.00001);  // corners too close: refused
  EXPECT_EQ(ui.beeps, beeps + 1);
  Point(-20, 0);
  const HoleSearchArea& a = w->drawing().HoleArea();
  EXPECT_EQ((std::array<double, 4>{a.minX, a.maxX, a.minY, a.maxY}), (std::array<double, 4>{-20, 10, 0, 50}));
}

// What a command keeps between its steps is its window's: a search window begun in one drawing
// window, then one begun in a second, each ends with its own first corner (a program-wide
// memory gave the first window the second window's corner). No run goes on, since a run's
// commands run only in the window that began it.
TEST_F(MillHoleTest, EachDrawingWindowKeepsTheFirstCornerOfItsOwnSearchWindow) {
  EndRun();
  HeadlessWindow second(limits, drawingSettings, WindowSettings{256, folder}, renderSettings);
  ASSERT_TRUE(second.Create());
  second.form.SetMainWindow(&mill);
  const auto corner = [](TChildForm& form, double x, double y) {
    form.session().cursorPoint = {x, y};
    DispatchCommandEvent(form, kEventTyped);
  };
  StartCommand(*w, kHoleSearchArea);
  corner(*w, 10, 50);
  StartCommand(second.form, kHoleSearchArea);
  corner(second.form, 100, 100);
  corner(*w, -20, 0);
  corner(second.form, 130, 120);
  const HoleSearchArea& a = w->drawing().HoleArea();
  EXPECT_EQ((std::array<double, 4>{a.minX, a.maxX, a.minY, a.maxY}), (std::array<double, 4>{-20, 10, 0, 50}));
  const HoleSearchArea& b = second.form.drawing().HoleArea();
  EXPECT_EQ((std::array<double, 4>{b.minX, b.maxX, b.minY, b.maxY}), (std::array<double, 4>{100, 130, 100, 120}));
}

}  // namespace mill_hole_test
}  // namespace orvel::test
