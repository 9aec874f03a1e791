// Coreless cutting: the command's values and their ranges, the concentric passes of a circle
// (inside and outside, both turns), the refusals, and the rings of a contour written from the
// innermost out.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "CutRunFixture.h"
#include "cam/CutCoreless.h"

namespace orvel {
namespace coreless_test {

using test::CutRunTest;

class Coreless : public CutRunTest {
 protected:
  void Values(double hole, double step, double finish) {
    StartCommand(*w, kCutCoreless);
    for (double v : {hole, step, finish}) DispatchCommandEvent(*w, TypedEvent(*w, kEventTyped, v));
  }
  /// The radii of the journal's whole circles, in order.
  static std::vector<double> PassRadii(int& ccw) {
    std::vector<double> radii;
    ccw = 0;
    for (const ToolPathRecord& r : Journal())
      if ((r.kind == kPathCwArc || r.kind == kPathCcwArc) && std::fabs(r.v[4] - r.v[3] - 2 * std::numbers::pi) < 1e-9) {
        radii.push_back(r.v[2]);
        ccw += r.kind == kPathCcwArc;
      }
    return radii;
  }
};

// Radius 10 from the centre with H 3, S 1, F 0.1: nine passes of radii 1.9 to 9.9 entered at
// the start angle; turning right they run clockwise.
TEST_F(Coreless, CircleFromItsCentreCutsNinePassesOutToTheFinishRadius) {
  for (bool turnLeft : {true, false}) {
    SCOPED_TRACE(turnLeft ? "left" : "right");
    d().Reset();
    TheCutPost().ParmStartAngl = 90;
    const std::int32_t c = Circle(0, 0, 10);
    StartRun();
    TheCamRunState().TurnLeft = turnLeft;
    Values(3, 1, 0.1);
    EXPECT_EQ(w->prompt(), "コアレス加工要素を選択して下さい。");
    Pick(c, 10, 0);
    Point(0, 0);
    int ccw = 0;
    const std::vector<double> radii = PassRadii(ccw);
    ASSERT_EQ(radii.size(), 9u);
    for (std::size_t k = 0; k < radii.size(); ++k) EXPECT_NEAR(radii[k], 1.9 + static_cast<double>(k), 1e-9) << k;
    EXPECT_EQ(ccw, turnLeft ? 9 : 0);
    const std::vector<std::string> lines = WorkText();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "G01X0.0Y1.9");
    EXPECT_EQ(lines[2].substr(0, 4), turnLeft ? "G03I" : "G02I");
    EXPECT_EQ(lines[2].substr(lines[2].size() - 5), "J-1.9");
    EXPECT_EQ(TheCamRunState().OperationCount, 1);
    EXPECT_EQ(TheCamRunState().TotalCutLength, 0);
    CloseToolPathFile();
    TheNcWorkFile().Close();
  }
}

TEST_F(Coreless, CircleFromOutsideEndsOnTheFinishRadius) {
  const std::int32_t c = Circle(0, 0, 10);
  StartRun(-40, 0);
  Values(2, 1, 0.2);
  Pick(c, 10, 0);
  Point(15, 0);
  int ccw = 0;
  const std::vector<double> radii = PassRadii(ccw);
  ASSERT_FALSE(radii.empty());
  EXPECT_NEAR(radii.back(), 10.2, 1e-9);
  for (std::size_t k = 1; k < radii.size(); ++k) EXPECT_NEAR(radii[k - 1] - radii[k], 1, 1e-9);
}

TEST_F(Coreless, ValuesOutOfRangeAreRefused) {
  struct Case {
    int step;
    double value;
    const char* message;
  };
  const Case cases[] = {{0, 0.1, "開始穴径がおかしい。"}, {0, 31, "開始穴径がおかしい。"},
                        {1, 1.5, "ステップ量がおかしい。"}, {2, -0.1, "仕上げ代がおかしい。"}};
  StartRun();
  for (const Case& c : cases) {
    StartCommand(*w, kCutCoreless);
    const double good[] = {3, 0.5, 0.1};
    for (int s = 0; s < c.step; ++s) DispatchCommandEvent(*w, TypedEvent(*w, kEventTyped, good[s]));
    const int step = w->session().step;
    DispatchCommandEvent(*w, TypedEvent(*w, kEventTyped, c.value));
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().text, c.message);
    EXPECT_EQ(w->session().step, step);
  }
}

TEST_F(Coreless, StartHoleAsLargeAsTheCircleIsRefused) {
  const std::int32_t c = Circle(0, 0, 2);
  StartRun(-40, 0);
  Values(4, 1, 0.1);
  Pick(c, 2, 0);
  Point(0, 0);
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages.back().text, kStartHoleTooBigText);
  EXPECT_TRUE(WorkText().empty());
}

// A rectangle 40 × 20 from its centre with H 2, S 1, F 0.2: the rings run from the innermost
// out to the one 0.2 inside the outline, each closed, and the wire returns to the start hole.
TEST_F(Coreless, ContourRingsRunFromTheInnermostOut) {
  const std::int32_t r = Rectangle(0, 0, 40, 20);
  StartRun();
  Values(2, 1, 0.2);
  Pick(r, 20, 0);
  Point(20, 10);
  ASSERT_TRUE(ui.messages.empty()) << ui.messages.front().text;
  const std::vector<std::string> lines = WorkText();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "G90G00X20.0Y10.0");
  EXPECT_EQ(lines[lines.size() - 2], "G01X20.0Y10.0");
  // The last ring lies 0.2 inside the outline: its points reach x 0.2 and 39.8, no further.
  double xMin = 1e9, xMax = -1e9;
  for (const ToolPathRecord& rec : Journal())
    if (rec.kind == kPathCut) {
      xMin = std::min(xMin, rec.v[2]);
      xMax = std::max(xMax, rec.v[2]);
    }
  EXPECT_NEAR(xMin, 0.2, 1e-6);
  EXPECT_NEAR(xMax, 39.8, 1e-6);
  EXPECT_TRUE(std::filesystem::exists(folder / "WORK" / "NCDATA.BIN"));
}

TEST_F(Coreless, ApproachNearTheContourIsRefusedBeforeAnyRing) {
  const std::int32_t r = Rectangle(0, 0, 40, 20);
  StartRun();
  Values(2, 1, 0.2);
  Pick(r, 20, 0);
  Point(20, 1);
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages.back().text, kApproachTooNearText);
  EXPECT_TRUE(WorkText().empty());
  // The element was accepted: an empty operation is logged all the same.
  EXPECT_EQ(TheCamRunState().OperationCount, 1);
}

}  // namespace coreless_test
}  // namespace orvel
