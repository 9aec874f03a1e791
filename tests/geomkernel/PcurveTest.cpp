// Bulge polylines: evaluation, length, trimming, building, offsets (including the runs that
// must stop) and intersections.
#include <vector>

#include "KernelTest.h"
#include "geomkernel/curves/CurveIntersection.h"
#include "geomkernel/curves/Pcurve.h"
#include "geomkernel/curves/PcurveIntersect.h"
#include "geomkernel/curves/PcurveOffset.h"

namespace orvel {
namespace pcurve_test {

using Pcurves = KernelTest;

// Builds small polylines whose answers can be worked out by hand and compares the kernel's results
// with them. Each vertex holds x, y and the bulge of the segment leaving it: the tangent of a
// quarter of the arc's angle, so 0 is a line, 1 a half circle, and a positive value turns
// anticlockwise. A parameter's whole part selects the segment and its fraction the place along it.
// Tests hand built curves to a smart pointer, while offset results come back as a list that is
// freed together with its curves.
Pcurve* Make(std::initializer_list<PcurveVertex> vs) {
  Pcurve* pc = NewPcurve(static_cast<int>(vs.size()), static_cast<int>(vs.size()));
  int i = 0;
  for (const PcurveVertex& v : vs) pc->vertices[i++] = v;
  return pc;
}

// Copies coordinates without bulges, so an arc and its chord look alike here; tests that care
// about the arc also check the bulge.
std::vector<GeoPoint> Points(const Pcurve* pc) {
  std::vector<GeoPoint> v;
  for (int i = 0; i < pc->count; ++i) v.push_back(GeoPoint{pc->vertices[i].x, pc->vertices[i].y});
  return v;
}

TEST_F(Pcurves, LineThenHalfCircle) {
  const PcurvePtr pc(Make({{0, 0, 0}, {10, 0, 1}, {10, 10, 0}}));
  // The line gives 10; the half circle on a chord of 10 has radius 5 and gives 5 * pi.
  EXPECT_NEAR(PcurveLength(pc.get(), 0, 2), 10 + 5 * kPi, 1e-12);
  GeoPoint p[2];
  ASSERT_TRUE(PcurveEvaluate(pc.get(), 1.5, 1, p));
  ExpectNear(p[0], 15, 5, 1e-12);
  ASSERT_TRUE(PcurveEvaluate(pc.get(), 2, 0, p));
  ExpectNear(p[0], 10, 10, 1e-12);
  // A parameter before the start returns false yet still writes the start point: p[0] held (10,
  // 10) from the call above.
  EXPECT_FALSE(PcurveEvaluate(pc.get(), -0.3, 0, p));
  ExpectNear(p[0], 0, 0);
  // Half a resolution short of the vertex at 1 must still count as segment 0, not be rounded up
  // into the arc.
  double T = 1 - 0.5 * GeoResolution;
  int j = -1;
  ASSERT_TRUE(PcurveSegmentAt(pc.get(), &T, &j));
  EXPECT_EQ(j, 0);
  GeoBox box;
  PcurveBox(pc.get(), 0, 2, &box);
  // No vertex lies beyond x = 10; the extra 5 comes from the arc's extreme point.
  EXPECT_NEAR(box.xmax, 15, 1e-12);
  EXPECT_NEAR(box.ymax, 10, 1e-12);
}

TEST_F(Pcurves, TrimKeepsTheQuarterArc) {
  const PcurvePtr pc(Make({{0, 0, 0}, {10, 0, 1}, {10, 10, 0}}));
  const PcurvePtr sub(SubPcurve(pc.get(), 0.5, 1.5));
  ASSERT_NE(sub.get(), nullptr);
  ASSERT_EQ(sub->count, 3);
  ExpectNear(Points(sub.get())[0], 5, 0, 1e-12);
  ExpectNear(Points(sub.get())[1], 10, 0, 1e-12);
  ExpectNear(Points(sub.get())[2], 15, 5, 1e-12);
  // Half of the half circle remains, 90 degrees, so the bulge is tan(90 / 4 degrees), about 0.414,
  // not half of 1.
  EXPECT_NEAR(sub->vertices[1].bulge, std::tan(kPi / 8), 1e-12);
  EXPECT_NEAR(PcurveLength(sub.get(), 0, 2), PcurveLength(pc.get(), 0.5, 1.5), 1e-12);
}

TEST_F(Pcurves, AppendSegmentReversesASingleSegment) {
  const PcurvePtr pc(Make({{0, 0, 0}, {1, 0, 0}}));
  // The new segment begins at the curve's first point, so the curve is turned round to end there
  // before (0, 1) is added.
  ASSERT_NE(PcurveAppendSegment(pc.get(), GeoPoint{0, 0}, GeoPoint{0, 1}, 0, 1e-9), nullptr);
  auto pts = Points(pc.get());
  ASSERT_EQ(pts.size(), 3u);
  ExpectNear(pts[0], 1, 0);
  ExpectNear(pts[1], 0, 0);
  ExpectNear(pts[2], 0, 1);
  // Neither end of the new segment touches an end of the curve, so the append is refused.
  EXPECT_EQ(PcurveAppendSegment(pc.get(), GeoPoint{5, 5}, GeoPoint{6, 6}, 0, 1e-9), nullptr);
}

TEST_F(Pcurves, MirrorNegatesBulges) {
  const PcurvePtr pc(Make({{0, 0, 0.5}, {2, 0, 0}}));
  MirrorPcurve(pc.get(), GeoPoint{0, 0}, GeoPoint{0, 1});
  // Mirroring turns an anticlockwise arc into a clockwise one; a mere change of sign is exact,
  // hence no tolerance.
  EXPECT_EQ(pc->vertices[0].bulge, -0.5);
}

// A negative distance offsets to the left of travel, a positive one to the right.
struct OffsetCase {
  const char* name;
  double d;
  std::vector<GeoPoint> expected;
};

TEST_F(Pcurves, LPathOffsets) {
  const OffsetCase cases[] = {
      {"inside", -1, {{0, 1}, {9, 1}, {9, 10}}},
      {"outside", 1, {{0, -1}, {10, -1}, {11, 0}, {11, 10}}},
  };
  for (const OffsetCase& c : cases) {
    const PcurvePtr pc(Make({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}));
    GeoList* out = OffsetPcurveToList(pc.get(), c.d);
    ASSERT_EQ(ListCount(out), 1) << c.name;
    auto* o = static_cast<Pcurve*>(ListFirstData(out));
    auto pts = Points(o);
    ASSERT_EQ(pts.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < pts.size(); ++i) ExpectNear(pts[i], c.expected[i].x, c.expected[i].y, 1e-9);
    // On the outer side the offset lines part at the corner, and an arc of radius 1 about (10, 0)
    // bridges them, adding a fourth vertex.
    if (c.d > 0) {
      EXPECT_NEAR(o->vertices[1].bulge, std::tan(kPi / 8), 1e-12);  // quarter join
    }
    ListFreeWith(out, FreePcurveFn);
  }
}

// The square runs anticlockwise, so -1 moves it inwards. Its first and last segments must be
// trimmed against each other too, which puts both ends on (1, 1).
TEST_F(Pcurves, ClosedSquareOffsetTrimsTheClosingJoin) {
  const PcurvePtr pc(Make({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}));
  GeoList* out = OffsetPcurveToList(pc.get(), -1);
  ASSERT_EQ(ListCount(out), 1);
  auto pts = Points(static_cast<Pcurve*>(ListFirstData(out)));
  ASSERT_EQ(pts.size(), 5u);
  ExpectNear(pts.front(), 1, 1, 1e-9);
  ExpectNear(pts.back(), 1, 1, 1e-9);
  ExpectNear(pts[2], 9, 9, 1e-9);
  ListFreeWith(out, FreePcurveFn);
}

TEST_F(Pcurves, SegmentTooTightForTheOffsetIsSkipped) {
  // A hairpin whose half circle (radius 0.5) would offset by 1 past its centre: the half circle
  // is skipped and the two straight offsets are joined round the turn instead.
  const PcurvePtr pc(Make({{0, 0, 0}, {5, 0, 1}, {5, 1, 0}, {0, 1, 0}}));
  const ListPtr out(ListNew());
  GeoList* offsets = OffsetPcurveToList(pc.get(), -1);
  ASSERT_EQ(ListCount(offsets), 1);
  auto* o = static_cast<Pcurve*>(ListFirstData(offsets));
  auto pts = Points(o);
  ASSERT_EQ(pts.size(), 4u);
  ExpectNear(pts[0], 0, 1, 1e-9);
  ExpectNear(pts[1], 5, 1, 1e-9);
  ExpectNear(pts[2], 5, 0, 1e-9);
  ExpectNear(pts[3], 0, 0, 1e-9);
  // Running clockwise from (5, 1) to (5, 0), the join passes through (5.5, 0.5), outside the turn.
  EXPECT_NEAR(o->vertices[1].bulge, -1, 1e-9);  // the join, not the skipped segment (+1)
  ListFreeWith(offsets, FreePcurveFn);
}

// A run whose first offset segment cannot be appended must not be retried forever, and a run
// may never start on the last vertex: offsetting terminates with finite output.
TEST_F(Pcurves, OffsetRunsAlwaysAdvance) {
  // Zero-length segments (the chord test of OffsetArc fails on each) and a hairpin.
  const PcurvePtr pc(Make({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {4, 0, 0}, {0, 0.001, 0}, {4, 0.002, 0}}));
  // The hairpin's legs each rise by 0.001, so -0.0005 is smaller than that gap and the other
  // distances are far larger.
  for (double d : {-1.0, 1.0, -0.0005, 3.0}) {
    GeoList* out = OffsetPcurveToList(pc.get(), d);
    ASSERT_NE(out, nullptr);
    EXPECT_LE(ListCount(out), pc->count);
    ListFreeWith(out, FreePcurveFn);
  }
}

TEST_F(Pcurves, FigureEightHasOneSelfIntersection) {
  const PcurvePtr pc(Make({{0, 0, 0}, {10, 10, 0}, {10, 0, 0}, {0, 10, 0}}));
  const IntersectionListPtr out(ListNew());
  // Neighbouring segments share a vertex, but that contact is not counted as an intersection.
  ASSERT_EQ(SelfIntersectPcurve(pc.get(), out.get()), 1);
  auto* r = static_cast<CurveIntersection*>(ListFirstData(out.get()));
  ExpectNear(r->pt, 5, 5, 1e-9);
  EXPECT_NEAR(r->t1, 0.5, 1e-12);
  // The crossing lies halfway along the third segment, whose parameters start at 2.
  EXPECT_NEAR(r->t2, 2.5, 1e-12);
}

TEST_F(Pcurves, SharedArcSegmentGivesOverlapRecords) {
  double b = std::tan(kPi / 8);
  const PcurvePtr A(Make({{-5, 0, 0}, {0, 0, b}, {1, 1, 0}}));
  const PcurvePtr B(Make({{0, -5, 0}, {0, 0, b}, {1, 1, 0}}));
  const IntersectionListPtr out(ListNew());
  PcurveIntersect(A.get(), B.get(), out.get());
  int overlaps = 0;
  for (GeoListNode* n = ListFirst(out.get()); n; n = ListNext(n))
    if (static_cast<CurveIntersection*>(ListData(n))->type < 0) ++overlaps;
  // One shared stretch yields two records of negative type; records of other types may accompany
  // them and are not counted.
  EXPECT_EQ(overlaps, 2);
}

TEST_F(Pcurves, TrimOffsetJoinCodes) {
  // Fields run x1, y1, bulge, x2, y2: the line y = 1 up to x = 10 and the line x = 9 from y = 0,
  // crossing at (9, 1). Both are cut back to that point in place.
  BulgeArc prev{0, 1, 0, 10, 1}, next{9, 0, 0, 9, 10};
  ASSERT_EQ(TrimOffsetJoin(&prev, &next), 1);
  EXPECT_NEAR(prev.x2, 9, 1e-12);
  EXPECT_NEAR(next.y1, 1, 1e-12);
  BulgeArc a{0, 0, 0, 1, 0}, b{5, -1, 0, 5, 1};
  // The first line stops at x = 1, well short of the second at x = 5, so there is no crossing to
  // trim to.
  EXPECT_EQ(TrimOffsetJoin(&a, &b), -3);
}

}  // namespace pcurve_test
}  // namespace orvel
