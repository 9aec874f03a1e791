// Hatch boundary edges flattened into points: lines, arcs in both directions, ellipse arcs,
// bulge polylines and splines.
#include <gtest/gtest.h>

#include <cmath>

#include "importmodel/HatchEdges.h"

namespace orvel {
namespace hatch_edge_test {

TEST(HatchEdges, LineGivesItsTwoPoints) {
  Tzk2DLine l;
  l.SetStartPoint({1, 2});
  l.SetEndPoint({3, 4});
  l.Loaded();
  EXPECT_EQ(l.GetCount(), 2);
  EXPECT_EQ(l.GetPoints(0).X, 1);
  EXPECT_EQ(l.GetPoints(1).Y, 4);
}

TEST(HatchEdges, ArcsAlwaysGive47PointsInTheirDirection) {
  struct Case {
    double start, end;
    bool ccw;
    double firstDeg, lastDeg;
  } cases[] = {{0, 90, true, 0, 90},     // counter-clockwise
               {0, 90, false, -90, 0},   // clockwise: runs from −90 to 0
               {30, 30, true, 30, 390},  // equal angles: a full circle
               {350, 10, true, -10, 10}};
  for (const Case& c : cases) {
    Tzk2DArc a;
    a.Center = {1, 1};
    a.Radius = 2;
    a.StartAngle = c.start;
    a.EndAngle = c.end;
    a.SetCounterClockWise(c.ccw);
    a.Loaded();
    ASSERT_EQ(int(a.Points.size()), kArcEdgePoints);
    const TF2DPoint f = a.GetStartPoint(), l = a.GetEndPoint();
    EXPECT_NEAR(f.X, 1 + 2 * std::cos(c.firstDeg * M_PI / 180), 1e-5) << c.start << "-" << c.end;
    EXPECT_NEAR(f.Y, 1 + 2 * std::sin(c.firstDeg * M_PI / 180), 1e-5);
    EXPECT_NEAR(l.X, 1 + 2 * std::cos(c.lastDeg * M_PI / 180), 1e-5);
    EXPECT_NEAR(l.Y, 1 + 2 * std::sin(c.lastDeg * M_PI / 180), 1e-5);
  }
}

TEST(HatchEdges, EllipseArcsPointsLieOnTheEllipse) {
  Tzk2DEllipse e;
  e.Center = {0, 0};
  e.MajorAxis = {0, 3};  // rotated by 90°
  e.Radius = 0.5;
  e.StartAngle = 0;
  e.EndAngle = 360;
  e.SetCounterClockWise(true);
  e.Loaded();
  for (int i = 0; i < e.GetCount(); ++i) {
    const TF2DPoint p = e.GetPoints(i);
    // In the ellipse's own axes: u along the major axis (Y), v along −X.
    EXPECT_NEAR((p.Y / 3) * (p.Y / 3) + (p.X / 1.5) * (p.X / 1.5), 1, 1e-4) << i;
  }
}

TEST(HatchEdges, BulgeOneBetweenTwoPointsIsAHalfCircle) {
  Tzk2DPolyline p;
  p.AddVertex({0, 0});
  p.AddBulge(1);
  p.AddVertex({2, 0});
  p.Loaded();
  // The first vertex, 47 arc points, the next vertex; then the last vertex (its bulge 0).
  ASSERT_EQ(p.GetCount(), 50);
  for (int i = 0; i < 49; ++i) {
    const TF2DPoint q = p.GetPoints(i);
    EXPECT_NEAR(std::hypot(q.X - 1, q.Y), 1, 1e-9) << i;
    EXPECT_LE(q.Y, 1e-9) << i;  // counter-clockwise from (0,0) runs below the chord
  }
  EXPECT_EQ(p.GetPoints(1000).X, 0);  // beyond the end
}

TEST(HatchEdges, SplineWithoutKnotsIsItsControlPolygonElseACubicBezier) {
  Tzk2DSpline s;
  for (TF2DPoint c : {TF2DPoint{0, 0}, {1, 2}, {3, 2}, {4, 0}}) s.AddControl(c);
  s.Loaded();
  ASSERT_EQ(s.GetCount(), 4);
  EXPECT_EQ(s.GetPoints(1).Y, 2);
  for (double k : {0, 0, 0, 0, 1, 1, 1, 1}) s.AddKnot(k);
  s.Loaded();
  ASSERT_EQ(s.GetCount(), 26);
  // Point 1 + i is the Bézier point at t = i/24.
  for (int i = 0; i < 24; ++i) {
    const double t = i / 24.0, u = 1 - t;
    const double x = 3 * u * u * t * 1 + 3 * u * t * t * 3 + t * t * t * 4;
    EXPECT_NEAR(s.GetPoints(1 + i).X, x, 1e-5) << i;
  }
  EXPECT_EQ(s.GetEndPoint().X, 4);
}

}  // namespace hatch_edge_test
}  // namespace orvel
