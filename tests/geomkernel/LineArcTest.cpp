// Line and bulge arc geometry, arc constructions and the line/arc intersection kernels, with
// closed-form checks of arc measures over a table of bulges.
#include <vector>

#include "KernelTest.h"
#include "geomkernel/curves/ArcConstruct.h"
#include "geomkernel/curves/ArcIntersect.h"

namespace orvel {
namespace line_arc_test {

using LineArc = KernelTest;

// The bulge is the tangent of a quarter of the sweep, positive for a counter-clockwise turn: 1 is
// a half circle, tan(pi/8) a quarter circle. The assignment through the base fills the BulgeArc
// part only, so collapsed has to be set separately.
GeoArc Arc(double x1, double y1, double b, double x2, double y2) {
  GeoArc a;
  static_cast<BulgeArc&>(a) = BulgeArc{x1, y1, b, x2, y2};
  a.collapsed = 0;
  return a;
}

TEST_F(LineArc, CollinearOverlapTable) {
  struct Case {
    const char* name;
    GeoLine a, b;
    int n;
    double tA0, tB0, tA1, tB1;
    int type;
  };
  // Each row expects n records of parameters on a and b. In "overlap" the shared stretch runs from
  // x = 1 to x = 2, which is 0.5 to 1 on a and 0 to 0.5 on b. Type -2 marks the ends of a shared
  // stretch, -1 a single common end point. Columns past n are fillers and are not compared.
  const Case cases[] = {
      {"overlap", {0, 0, 2, 0}, {1, 0, 3, 0}, 2, 0.5, 0, 1, 0.5, -2},
      {"end to start", {0, 0, 1, 0}, {1, 0, 2, 0}, 1, 1, 0, 0, 0, -1},
      {"head to head", {0, 0, 1, 0}, {2, 0, 1, 0}, 1, 1, 1, 0, 0, -1},
      {"apart", {0, 0, 1, 0}, {2, 0, 3, 0}, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    double tA[2], tB[2], tx, ty;
    GeoPoint p[2];
    int types[2], type;
    // The unbounded lines coincide in every row, "apart" included, so this returns -1 each time;
    // the ranges count only in LineLineOverlap.
    ASSERT_EQ(LineLineIntersect(c.a, c.b, &tx, &ty, nullptr, &type, nullptr), -1) << c.name;
    int n = LineLineOverlap(c.a, 0, 1, c.b, 0, 1, tA, tB, p, types);
    ASSERT_EQ(n, c.n) << c.name;
    if (n >= 1) {
      EXPECT_NEAR(tA[0], c.tA0, 1e-15) << c.name;
      EXPECT_NEAR(tB[0], c.tB0, 1e-15) << c.name;
      EXPECT_EQ(types[0], c.type) << c.name;
    }
    if (n == 2) {
      EXPECT_NEAR(tA[1], c.tA1, 1e-15) << c.name;
      EXPECT_NEAR(tB[1], c.tB1, 1e-15) << c.name;
      EXPECT_EQ(types[1], c.type) << c.name;
    }
  }
}

TEST_F(LineArc, LineCrossingsAndRanges) {
  // The crossing at (3, 0) lies beyond the end of a. The unbounded kernel still reports it, with
  // tA = 3, while the ranged one returns 0.
  GeoLine a{0, 0, 1, 0}, b{3, -1, 3, 1};
  double tA, tB;
  int type;
  GeoPoint p;
  ASSERT_EQ(LineLineIntersect(a, b, &tA, &tB, &p, &type, nullptr), 1);
  EXPECT_NEAR(tA, 3, 1e-15);
  EXPECT_EQ(LineLineIntersectInRange(a, 0, 1, b, 0, 1, &tA, &tB, &p, &type), 0);
  // Line a has length 1, so this crossing sits at parameter -0.5 * GeoResolution, close enough to
  // the start to count as in range. Two resolutions out, as for d below, is rejected.
  GeoLine c{-0.5 * GeoResolution, -1, -0.5 * GeoResolution, 1};
  EXPECT_EQ(LineLineIntersectInRange(a, 0, 1, c, 0, 1, &tA, &tB, &p, &type), 1);
  GeoLine d{-2 * GeoResolution, -1, -2 * GeoResolution, 1};
  EXPECT_EQ(LineLineIntersectInRange(a, 0, 1, d, 0, 1, &tA, &tB, &p, &type), 0);
  // Parallel lines half a tolerance apart count as the same line (-1); at two tolerances they are
  // merely parallel and give no crossing (0).
  GeoLine near{0, 0.5 * GeoTolerance, 1, 0.5 * GeoTolerance}, far{0, 2 * GeoTolerance, 1, 2 * GeoTolerance};
  EXPECT_EQ(LineLineIntersect(a, near, &tA, &tB, &p, &type, nullptr), -1);
  EXPECT_EQ(LineLineIntersect(a, far, &tA, &tB, &p, &type, nullptr), 0);
}

TEST_F(LineArc, PointOnLineMarginsAndOffset) {
  GeoLine l{0, 0, 10, 0};
  double t = -1, d = -1;
  // The margin is a length, not a parameter: the point is 0.04 past the end of a line of length
  // 10, so it is accepted with t = 1.004, unclamped. At 0.6 past the end it exceeds the margin of
  // 0.5.
  EXPECT_TRUE(PointOnLine(l, 0, 1, GeoPoint{10.04, 0}, 0.5, &t, &d));
  EXPECT_NEAR(t, 1.004, 1e-12);
  EXPECT_EQ(d, 0);
  EXPECT_FALSE(PointOnLine(l, 0, 1, GeoPoint{10.6, 0}, 0.5, &t, &d));
  t = -1;
  EXPECT_FALSE(PointOnLine(l, 0, 1, GeoPoint{5, 0.6}, 0.5, &t, &d));
  EXPECT_NEAR(t, 0.5, 1e-15);  // written before the distance test failed
  GeoLine o;
  // A positive offset moves to the right of the line's direction, so a line running along +x drops
  // to y = -1.
  OffsetLine(l, 1, &o);
  EXPECT_EQ(o.y1, -1);
  EXPECT_EQ(o.y2, -1);
  // Asking for three derivatives fills four entries: the point, then the derivatives in order. The
  // first is the whole vector from start to end, (10, 0).
  GeoPoint ev[4];
  LineEvaluate(l, 0.5, 3, ev);
  ExpectNear(ev[0], 5, 0);
  ExpectNear(ev[1], 10, 0);
  ExpectNear(ev[3], 0, 0);
}

TEST_F(LineArc, HalfCircleMeasures) {
  GeoArc a = Arc(1, 0, 1, -1, 0);
  GeoPoint c, m, t;
  BulgeArcCentre(a, &c);
  ExpectNear(c, 0, 0);
  EXPECT_NEAR(BulgeArcRadius(a), 1, 1e-15);
  EXPECT_NEAR(BulgeArcSweep(a, 0, 1), kPi, 1e-15);
  EXPECT_NEAR(BulgeArcLength(a), kPi, 1e-15);
  BulgeArcEvaluate(a, 0.5, &m, nullptr);
  ExpectNear(m, 0, 1);
  BulgeArcStartTangent(a, &t);
  // The tangent is not normalised: its length here is 2 on a unit circle.
  ExpectNear(t, 0, 2);
  // As a full circle.
  ArcPointAt(a, 1.5, &m, nullptr);
  ExpectNear(m, 0, -1);
  // Parameters from 1 to 2 run over the other half of the circle, back to the start. Past 2 they
  // are clamped, not wrapped: 2.7 gives the start point (1, 0).
  ArcPointAt(a, 2.7, &m, nullptr);
  ExpectNear(m, 1, 0);
  double tp = -1;
  // The point is projected radially, so (0, 5) lands on (0, 1) at 0.5. The next two fail: (0, -5)
  // projects onto the other half, and the centre has no direction to project along.
  EXPECT_TRUE(BulgeArcParamOfPoint(a, GeoPoint{0, 5}, &tp, nullptr));
  EXPECT_NEAR(tp, 0.5, 1e-15);
  EXPECT_FALSE(BulgeArcParamOfPoint(a, GeoPoint{0, -5}, &tp, nullptr));
  EXPECT_FALSE(BulgeArcParamOfPoint(a, GeoPoint{0, 0}, &tp, nullptr));
  // The failed calls leave the parameter as the successful one set it.
  EXPECT_EQ(tp, 0.5);
  GeoPoint proj;
  // Every point of the circle is equally far from its centre, so the projection takes the middle
  // of the range, (0.2 + 0.6) / 2 = 0.4.
  ASSERT_TRUE(ProjectPointOnArc(a, 0.2, 0.6, GeoPoint{0, 0}, &tp, &proj));
  EXPECT_NEAR(tp, 0.4, 1e-15);
  GeoBox box;
  // The stretch from 0.2 to 1.3 reaches neither (1, 0) at parameter 0 nor (0, -1) at 1.5, yet the
  // expected box is that of the whole circle. The box bounds the stretch without being tight.
  ArcBox(a, 0.2, 1.3, &box);
  EXPECT_NEAR(box.xmin, -1, 1e-15);
  EXPECT_NEAR(box.ymin, -1, 1e-15);
  EXPECT_NEAR(box.xmax, 1, 1e-15);
  EXPECT_NEAR(box.ymax, 1, 1e-15);
  ASSERT_TRUE(ProjectPointOnArc(a, 0, 2, GeoPoint{0, -3}, &tp, &proj));
  EXPECT_NEAR(tp, 1.5, 1e-12);
}

TEST_F(LineArc, StraightBulgeAndRadius) {
  GeoArc s = Arc(0, 0, 1e-13, 3, 4);
  GeoPoint c;
  // A bulge this small is treated as straight: the radius is the marker -1, the centre call yields
  // the end point, and the length is that of the chord, 5. Callers must test the radius before
  // using it as a length.
  EXPECT_EQ(BulgeArcRadius(s), -1);
  BulgeArcCentre(s, &c);
  ExpectNear(c, 3, 4, 0);
  EXPECT_NEAR(BulgeArcLength(s), 5, 1e-15);
  // The radius is chord * (1 + b * b) / (4 * |b|), here 2 * 1.25 / 2 = 1.25.
  EXPECT_NEAR(BulgeArcRadius(Arc(0, 0, 0.5, 2, 0)), 1.25, 1e-15);
}

// Radius, length and sagitta of bulge arcs against their closed forms in the sweep angle.
TEST_F(LineArc, ArcMeasuresMatchClosedForms) {
  // The values cover both turns and sweeps below, at and above a half circle, where the centre
  // changes sides of the chord.
  const double bulges[] = {0.01, 0.1, 0.414213562373095, 1, 2.5, 10, -0.3, -1, -4};
  for (double b : bulges) {
    GeoPoint S{2, -1}, E{7, 3};
    GeoArc a = Arc(S.x, S.y, b, E.x, E.y);
    double chord = PointDistance2(S, E), sweep = 4 * std::atan(b);
    // Half the chord is r * sin(sweep / 2). The sign of the sweep gives only the turn, hence fabs.
    // For b = 1 the sweep is pi and r is half the chord.
    double r = chord / (2 * std::sin(std::fabs(sweep) / 2));
    EXPECT_NEAR(BulgeArcRadius(a), r, 1e-9 * r) << b;
    EXPECT_NEAR(BulgeArcLength(a), r * std::fabs(sweep), 1e-9 * r) << b;
    EXPECT_NEAR(ArcLength(a, 0, 1), r * std::fabs(sweep), 1e-9 * r) << b;
    GeoPoint mid, c;
    BulgeArcEvaluate(a, 0.5, &mid, nullptr);
    GeoPoint chordMid{(S.x + E.x) / 2, (S.y + E.y) / 2};
    EXPECT_NEAR(PointDistance2(mid, chordMid), std::fabs(b) * chord / 2, 1e-9 * chord) << b;
    BulgeArcCentre(a, &c);
    for (double t : {0.0, 0.13, 0.5, 0.77, 1.0}) {
      GeoPoint p, d;
      BulgeArcEvaluate(a, t, &p, &d);
      EXPECT_NEAR(PointDistance2(p, c), r, 1e-9 * r) << b << " t " << t;
      EXPECT_NEAR(DotProduct(GeoPoint{p.x - c.x, p.y - c.y}, d), 0, 1e-8 * r * r) << b;
      // Counter-clockwise for positive bulges.
      EXPECT_GT(CrossProduct(GeoPoint{p.x - c.x, p.y - c.y}, d) * b, 0) << b;
    }
    // Higher derivatives agree with differences of the first.
    GeoPoint d3[3], dp, dm;
    // Order 2 fills three entries, so d3[2] is the second derivative. It is compared with a
    // central difference, whose rounding error is why the tolerance is far looser than elsewhere.
    BulgeArcDerivatives(a, 0.3, 2, d3);
    const double h = 1e-6;
    BulgeArcEvaluate(a, 0.3 + h, nullptr, &dp);
    BulgeArcEvaluate(a, 0.3 - h, nullptr, &dm);
    EXPECT_NEAR(d3[2].x, (dp.x - dm.x) / (2 * h), 1e-4 * (1 + std::fabs(d3[2].x))) << b;
    EXPECT_NEAR(d3[2].y, (dp.y - dm.y) / (2 * h), 1e-4 * (1 + std::fabs(d3[2].y))) << b;
  }
}

TEST_F(LineArc, LineAgainstUnitCircle) {
  GeoArc circle;
  MakeCircle(GeoPoint{0, 0}, 1, &circle);
  double tl[2], ta[2];
  GeoPoint p[2];
  int ty[2];
  unsigned char fl[2];
  GeoLine half{0.5, -2, 0.5, 2};
  // The line x = 0.5 cuts the circle above and below the x axis. Type 1 is a plain crossing, type
  // 2 a touch.
  ASSERT_EQ(LineArcIntersect(half, circle, tl, ta, p, ty, fl), 2);
  EXPECT_EQ(ty[0], 1);
  EXPECT_TRUE((ta[0] <= 1) != (ta[1] <= 1));  // one on each half
  GeoLine tangent{-2, 1, 2, 1};
  ASSERT_EQ(LineArcIntersect(tangent, circle, tl, ta, p, ty, fl), 1);
  EXPECT_EQ(ty[0], 2);
  ExpectNear(p[0], 0, 1, 1e-12);
  // Just inside the circle the line still has two crossings, reported separately but both flagged
  // in fl. Just outside, by the same half tolerance, it misses the circle yet counts as one touch.
  double y = 1 - 0.5 * GeoTolerance;
  GeoLine nearTangent{-2, y, 2, y};
  ASSERT_EQ(LineArcIntersect(nearTangent, circle, tl, ta, p, ty, fl), 2);
  EXPECT_EQ(fl[0], 1);
  EXPECT_EQ(fl[1], 1);
  EXPECT_NEAR(PointDistance2(p[0], p[1]), 2 * std::sqrt(1 - y * y), 1e-9);
  y = 1 + 0.5 * GeoTolerance;
  GeoLine justOutside{-2, y, 2, y};
  ASSERT_EQ(LineArcIntersect(justOutside, circle, tl, ta, p, ty, fl), 1);
  EXPECT_EQ(ty[0], 2);
}

TEST_F(LineArc, ArcArcTouchOverlapAndSeam) {
  GeoArc a, b, c;
  MakeCircle(GeoPoint{0, 0}, 1, &a);
  MakeCircle(GeoPoint{2, 0}, 1, &b);
  double tA[8], tB[8];
  GeoPoint p[8];
  int ty[8];
  ASSERT_EQ(ArcArcIntersect(a, b, tA, tB, p, ty, nullptr), 1);
  EXPECT_EQ(ty[0], 2);
  ExpectNear(p[0], 1, 0, 1e-6);
  // (1, 0) is the seam of both circles' parameters: 0 on a, 1 on b.
  EXPECT_LT(tA[0], 0.5);
  MakeCircle(GeoPoint{0, 0}, 1, &c);
  EXPECT_EQ(ArcArcIntersect(a, c, tA, tB, p, ty, nullptr), -1);
  // Coincident circles give two records, one for each end of the shared range 0 to 2.
  ASSERT_EQ(ArcArcOverlap(a, 0, 2, c, 0, 2, tA, tB, p, ty), 2);
  EXPECT_NEAR(tA[0], 0, 1e-12);
  EXPECT_NEAR(tA[1], 2, 1e-12);
  EXPECT_EQ(ty[0], -2);
  EXPECT_EQ(ty[1], -2);
  // Two quarter arcs of one circle meeting end to start.
  GeoArc q1 = Arc(1, 0, std::tan(kPi / 8), 0, 1), q2 = Arc(0, 1, std::tan(kPi / 8), -1, 0);
  ASSERT_EQ(ArcArcOverlap(q1, 0, 1, q2, 0, 1, tA, tB, p, ty), 1);
  EXPECT_EQ(ty[0], -1);
  // Identical bulge arcs.
  EXPECT_EQ(BulgeArcIntersect(q1, q1, tA, tB, p, ty), -1);
  ASSERT_EQ(BulgeArcOverlap(q1, q1, tA, tB, p, ty), 2);
  EXPECT_EQ(tA[0], 0);
  EXPECT_EQ(tB[1], 1);
  EXPECT_EQ(ty[0], -2);
  EXPECT_EQ(ty[1], -2);
  // A straight bulge arc lying on the line gives the collinear records.
  BulgeArc flat{0, 0, 0, 2, 0};
  GeoLine l{1, 0, 3, 0};
  ASSERT_EQ(BulgeArcLineIntersect(flat, l, tA, tB, p, ty), 2);
  EXPECT_EQ(ty[0], -2);
}

// Circles kissing to the last digit, one drawn as two halves meeting at the touch: each half
// meets the other circle's arc there once, as a touch. Their crossings, the root of the
// rounding apart, must not come out as two points 1e-7 apart for one half and one for the other.
TEST_F(LineArc, KissingCirclesTouchOnceOnEitherHalfMeetingAtTheTouch) {
  const double r = 5.225104757739941;
  const GeoPoint c1{30.579335258974766, 2.3097409663488833}, c2{c1.x, c1.y + 2 * r};
  const GeoArc upper = Arc(c1.x + r, c1.y, 1, c1.x - r, c1.y);
  // The left half ends at the touch point and the right half starts there, while the touch is in
  // the middle of the upper arc.
  const GeoArc halves[] = {Arc(c2.x, c2.y + r, 1, c2.x, c2.y - r),
                           Arc(c2.x, c2.y - r, 1, c2.x, c2.y + r)};
  double tA[8], tB[8];
  GeoPoint p[8];
  int ty[8];
  for (const GeoArc& half : halves) {
    ASSERT_EQ(ArcArcIntersect(upper, half, tA, tB, p, ty, nullptr), 1);
    EXPECT_EQ(ty[0], 2);
    ExpectNear(p[0], c1.x, c1.y + r, 1e-12);
  }
}

// Whether a point has a place on an arc's whole circle is what the full projection answers, for
// points on, near, inside and outside arcs of either turn, at their ends and at their centres.
TEST_F(LineArc, ProjectionOntoTheWholeCircleAnswersAsTheFullProjection) {
  const GeoArc arcs[] = {GeoArc{{1, 0, 0.3, 0, 1}, 0}, GeoArc{{0, 0, -0.8, 4, 1}, 0}, GeoArc{{-2, 1, 1e-3, 2, 1}, 0},
                         GeoArc{{3, 3, 2.5, 3.5, 3}, 0}};
  for (const GeoArc& arc : arcs) {
    GeoPoint C;
    BulgeArcCentre(arc, &C);
    std::vector<GeoPoint> qs = {C, {arc.x1, arc.y1}, {arc.x2, arc.y2}};
    for (int i = 0; i < 48; ++i) {
      const double a = 2 * kPi * i / 48;
      // Radius factor 0 repeats the centre through rounded arithmetic, and 1 + 1e-13 lies just off
      // the circle.
      for (double r : {0.0, 0.5, 1.0, 1.0 + 1e-13, 3.0})
        qs.push_back({C.x + r * BulgeArcRadius(arc) * std::cos(a), C.y + r * BulgeArcRadius(arc) * std::sin(a)});
    }
    for (const GeoPoint& q : qs) {
      double t;
      EXPECT_EQ(PointProjectsOnCircle(arc, q), ProjectPointOnArc(arc, 0, 2, q, &t, nullptr)) << q.x << " " << q.y;
    }
  }
}

TEST_F(LineArc, ArcConstructionsTable) {
  GeoArc a;
  EXPECT_EQ(MakeArcFromCentre(GeoPoint{0, 0}, 2, 0, kPi / 2, 1, &a), 1);
  EXPECT_NEAR(a.x2, 0, 1e-15);
  EXPECT_NEAR(a.y2, 2, 1e-15);
  EXPECT_NEAR(a.bulge, std::tan(kPi / 8), 1e-15);
  // The fifth argument is the sweep and the sixth its direction: a clockwise quarter turn from (2,
  // 0) ends at (0, -2).
  EXPECT_EQ(MakeArcFromCentre(GeoPoint{0, 0}, 2, 0, kPi / 2, -1, &a), 1);
  EXPECT_NEAR(a.y2, -2, 1e-15);
  EXPECT_NEAR(a.bulge, -std::tan(kPi / 8), 1e-15);
  // A full turn would end where it starts and leave no chord, so it is stored as a half circle
  // with bulge 1 and reported by the return value 2.
  EXPECT_EQ(MakeArcFromCentre(GeoPoint{0, 0}, 2, 0, 2 * kPi, 1, &a), 2);
  EXPECT_NEAR(a.bulge, 1, 1e-15);
  // A radius of 0 still yields an arc with a usable radius, about 0.707 here; only the collapsed
  // flag tells that it stands for a point.
  EXPECT_EQ(MakeArcFromCentre(GeoPoint{0, 0}, 0, 0, kPi / 2, 1, &a), 1);
  EXPECT_TRUE(a.collapsed);
  EXPECT_NEAR(BulgeArcRadius(a), 10 * 0.05 / std::sin(kPi / 4), 1e-12);
  MakeCircle(GeoPoint{1, 1}, 0, &a);
  EXPECT_TRUE(a.collapsed);
  BulgeArc b;
  // Passing below the chord from left to right is counter-clockwise, so the bulge is +1; passing
  // above it gives -1.
  MakeArcThroughPoint(GeoPoint{0, 0}, GeoPoint{2, -2}, GeoPoint{4, 0}, &b);
  EXPECT_NEAR(b.bulge, 1, 1e-15);
  MakeArcThroughPoint(GeoPoint{0, 0}, GeoPoint{2, 2}, GeoPoint{4, 0}, &b);
  EXPECT_NEAR(b.bulge, -1, 1e-15);
  MakeArcStartTangentEnd(GeoPoint{0, 0}, GeoPoint{0, 1}, GeoPoint{2, 0}, &b);
  EXPECT_NEAR(b.bulge, -1, 1e-15);
  BulgeArc q{2, 0, std::tan(kPi / 8), 0, 2}, o;
  // The offset of a counter-clockwise arc is outward when positive: radius 2 becomes 3, or 1 for
  // -1. At -2 the radius would be 0, which OffsetArc refuses, while OffsetArcGeometry succeeds and
  // marks the result collapsed.
  ASSERT_TRUE(OffsetArc(q, 1, &o));
  EXPECT_NEAR(o.x1, 3, 1e-15);
  EXPECT_NEAR(o.y2, 3, 1e-15);
  ASSERT_TRUE(OffsetArc(q, -1, &o));
  EXPECT_NEAR(o.x1, 1, 1e-15);
  EXPECT_FALSE(OffsetArc(q, -2, &o));
  GeoArc qa = Arc(2, 0, std::tan(kPi / 8), 0, 2), qo;
  ASSERT_TRUE(OffsetArcGeometry(qa, -2, &qo));
  EXPECT_TRUE(qo.collapsed);
  // Mirroring reverses the turn, so the bulge must change sign.
  MirrorBulgeArc(q, GeoPoint{0, 0}, GeoPoint{0, 1}, &b);
  EXPECT_LT(b.bulge, 0);
}

}  // namespace line_arc_test
}  // namespace orvel
