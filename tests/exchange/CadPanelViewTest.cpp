// The viewer panel's view: the transform, the centre below the middle, the scale range, fitting
// to the store's extents, the wheel that zooms on every second notification, and the pan.
#include <gtest/gtest.h>

#include <numbers>

#include "exchange/CadPanel.h"
#include "platform/Ui.h"
#include "platform/headless/ScriptedUi.h"

namespace orvel::test {
namespace cad_panel_view_test {

class CadPanelView : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallUi(&ui);
    p.Resize(400, 300, 1);
  }
  void TearDown() override { InstallUi(nullptr); }
  ScriptedUi ui;
  TCADPanel p;
};

TEST_F(CadPanelView, ResizeSetsTheRectangleInsideTheBevelsAndTheCentreBelowTheMiddle) {
  EXPECT_EQ(p.DrawRect()[0], 2);
  EXPECT_EQ(p.DrawRect()[1], 2);
  EXPECT_EQ(p.DrawRect()[2], 398);
  EXPECT_EQ(p.DrawRect()[3], 298);
  EXPECT_EQ(p.CenterX(), 200);
  EXPECT_EQ(p.CenterY(), 152);
}

TEST_F(CadPanelView, DrawingAndPixelCoordinatesMapBothWays) {
  double px, py, x, y;
  p.DispPos(28, 0, px, py);
  EXPECT_EQ(px, 300);
  EXPECT_EQ(py, 152);
  p.RealPos(100, 152, x, y);
  EXPECT_DOUBLE_EQ(x, -28);
  EXPECT_DOUBLE_EQ(y, 0);
  p.DispPos(0, 2.8, px, py);
  EXPECT_EQ(py, 142);  // y runs up
  EXPECT_EQ(p.CoordinateHint(100, 152), "X-28.00 Y0.00");
  p.Scale = 2;
  p.SetGridPitch(10 / p.Scale);
  p.GridPos(226, 152, x, y);  // 3.64 units right: the 5-unit grid gives 5
  EXPECT_DOUBLE_EQ(x, 5);
}

TEST_F(CadPanelView, AScaleOutsideTheRangeIsRefusedWithABeep) {
  p.Scale = 9000;
  EXPECT_FALSE(p.ScaleCalc(13500));
  EXPECT_EQ(p.Scale, 9000);
  EXPECT_EQ(ui.Beeps(), 1);
  p.Scale = 1;
  p.AddPoint(28, 0, 1, "");
  double before, after, py;
  p.DispPos(0, 0, before, py);
  ASSERT_TRUE(p.ScaleCalc(2));
  // The drawing point at the centre stays there.
  double x, y;
  p.RealPos(p.CenterX(), p.CenterY(), x, y);
  EXPECT_NEAR(x, 0, 0.28);
  p.DispPos(28, 0, after, py);
  EXPECT_EQ(after, 400);
  EXPECT_EQ(before, 200);
}

TEST_F(CadPanelView, AutoScaleFitsTheExtentsWithAMargin) {
  p.AddLine(0, 0, 100, 0, 0, 0, 1, "");
  p.AutoScale();
  EXPECT_NEAR(p.Scale, 396 * 0.28 / 100 * 0.95, 1e-12);
  double left, right, top, bottom;
  p.DispPos(0, 0, left, top);
  p.DispPos(100, 0, right, bottom);
  EXPECT_NEAR((left + right) / 2, 200, 1);
  EXPECT_EQ(top, 150);  // the centre's two pixels below the middle are cancelled
}

TEST_F(CadPanelView, AutoScaleCountsTheArcsAxisExtremes) {
  // An arc from 45° to 135° passes 90°: its top is the centre + radius.
  p.AddArc(0, 0, 10, std::numbers::pi / 4, 3 * std::numbers::pi / 4, 0, 0, 1, "");
  p.AddPoint(0, -20, 1, "");
  p.AutoScale();
  double px, top, bottom;
  p.DispPos(0, 10, px, top);
  p.DispPos(0, -21, px, bottom);
  EXPECT_NEAR((top + bottom) / 2, 150, 1);
}

// The fit takes in the annotations that stand outside the shapes, with their texts: the
// drawing preview cut them off (dimensions, leaders and balloons did not count, and a store of
// only dimensions kept its old scale).
TEST_F(CadPanelView, AutoScaleTakesInAnnotationsOutsideTheShapes) {
  struct Case {
    const char* name;
    void (*add)(TCADPanel&);
    double x, y;  // a point of the annotation, or of its text, that must be in view
  };
  const Case cases[] = {
      {"linear dimension above", [](TCADPanel& q) { q.AddDim(0, 60, 0, 0, 10, 0, 0, 1, 1, 1, "10", ""); }, 0, 60},
      {"its text", [](TCADPanel& q) { q.AddDim(0, 60, 0, 0, 10, 0, 0, 1, 1, 1, "100.5", ""); }, 8, 60},
      {"radius dimension's circle", [](TCADPanel& q) { q.AddDimR(5, 5, 5, 0, 40, 0, 1, 1, "R40", ""); }, 5, -40},
      {"leader note left", [](TCADPanel& q) { q.AddTxArrow(-70, 5, 0, 0, 1, 1, "NOTE", ""); }, -70, 5},
      {"three-point arrow", [](TCADPanel& q) { q.AddSecAr3(0, 0, 5, 5, 5, 50, -30, 50, 1, 1, ""); }, -30, 50},
      {"balloon", [](TCADPanel& q) { q.AddBaln(0, -50, 0, 0, 8, 1, 1, "1", ""); }, 0, -58},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    p.Clear();
    p.AddLine(0, 0, 10, 0, 0, 0, 1, "");
    c.add(p);
    p.AutoScale();
    double px, py;
    p.DispPos(c.x, c.y, px, py);
    EXPECT_GE(px, p.DrawRect()[0]);
    EXPECT_LE(px, p.DrawRect()[2]);
    EXPECT_GE(py, p.DrawRect()[1]);
    EXPECT_LE(py, p.DrawRect()[3]);
  }
  // A store of only a dimension is fitted to it.
  p.Clear();
  p.AddDim(0, 0, 1, 1, 5, 1, 0, 1, 1, 1, "4", "");
  p.Scale = 3;
  p.AutoScale();
  EXPECT_NE(p.Scale, 3);
}

TEST_F(CadPanelView, TheWheelZoomsOnEverySecondNotificationAboutTheMouse) {
  p.AddPoint(0, 0, 1, "");
  double x0, y0;
  p.RealPos(300, 100, x0, y0);
  EXPECT_FALSE(p.Wheel(120, 300, 100));  // arms only
  EXPECT_EQ(p.Scale, 1);
  EXPECT_TRUE(p.Wheel(120, 300, 100));
  EXPECT_DOUBLE_EQ(p.Scale, 1.5);
  double x, y;
  p.RealPos(300, 100, x, y);
  EXPECT_NEAR(x, x0, 0.28);
  EXPECT_NEAR(y, y0, 0.28);
  EXPECT_FALSE(p.Wheel(-120, 300, 100));  // re-arms
  EXPECT_FALSE(p.Wheel(-120, 500, 100));  // outside: nothing, stays armed
  EXPECT_TRUE(p.Wheel(-120, 300, 100));
  EXPECT_DOUBLE_EQ(p.Scale, 1);
  p.MouseAction = false;
  EXPECT_FALSE(p.Wheel(120, 300, 100));
  EXPECT_FALSE(p.Wheel(120, 300, 100));
  EXPECT_EQ(p.Scale, 1);
}

TEST_F(CadPanelView, AMiddleButtonDragPansTheView) {
  p.StartPan(10, 10);
  EXPECT_TRUE(p.MovePan(15, 7));
  EXPECT_TRUE(p.MovePan(20, 7));
  p.EndPan();
  EXPECT_FALSE(p.MovePan(40, 40));
  EXPECT_EQ(p.PanX(), 10);
  EXPECT_EQ(p.PanY(), -3);
}

TEST_F(CadPanelView, WithoutMouseActionEveryResizeFits) {
  p.AddLine(0, 0, 100, 0, 0, 0, 1, "");
  p.MouseAction = false;
  p.Resize(200, 100, 1);
  EXPECT_NEAR(p.Scale, 196 * 0.28 / 100 * 0.95, 1e-12);
}

TEST(CadPanelPalette, IndicesGiveTheirColoursAndOthersBlack) {
  const std::pair<int, ColorRef> cases[] = {{0, 0}, {1, 0}, {2, MakeColorRef(255, 0, 0)},
                                            {8, MakeColorRef(255, 255, 255)},
                                            {16, MakeColorRef(128, 128, 128)}, {17, 0}, {-1, 0}};
  for (const auto& [index, colour] : cases) EXPECT_EQ(GetRGB(index), colour) << index;
}

}  // namespace cad_panel_view_test
}  // namespace orvel::test
