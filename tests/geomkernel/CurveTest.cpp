// Trimmed curves: construction, parameters, arc data for the NC writer, queries, offsets and
// the hatch crossings, with seeded property checks.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "KernelTest.h"
#include "geomkernel/curves/ArcConstruct.h"
#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/curves/CurveIntersect.h"
#include "geomkernel/curves/CurveOffset.h"
#include "geomkernel/curves/CurveQueries.h"
#include "geomkernel/curves/TolerantIntersect.h"
#include "geomkernel/loops/HatchCrossing.h"
#include "geomkernel/numerics/GeoSolvers.h"

namespace orvel {
namespace curve_test {

using Curves = KernelTest;

GeoPoint EndOf(const GeoCurve* c) {
  GeoPoint p;
  CurveEndPoint(c, &p);
  return p;
}
GeoPoint StartOf(const GeoCurve* c) {
  GeoPoint p;
  CurveStartPoint(c, &p);
  return p;
}

// An arc's box and the places where it turns across an axis are those the root solver gives,
// bit for bit, also for arcs that only start, end or nearly turn across an axis, where the solver
// answers within its resolution.
TEST_F(Curves, ArcBoxesAndAxisTurnsAreTheSolversAnswers) {
  // The fixed seed gives the engine the same sequence on each run, so a failing arc comes back
  // when the test is run again.
  std::mt19937 random(3);
  std::uniform_real_distribution<double> unit(0, 1);
  int turning = 0;
  // A bulge is the tangent of a quarter of the sweep and its sign gives the direction: 1 is a half
  // circle counter-clockwise, 1e-7 is almost a straight line, and the negative values run
  // clockwise.
  for (double bulge : {1e-7, 3.8e-4, 0.02, 0.4, 1.0, -3.8e-4, -0.7}) {
    for (int k = 0; k < 4; ++k) {
      // Chords whose start or end tangent lies along an axis, or within a hair of it.
      const double halfSweep = 2 * std::atan(bulge);
      // The first base turns the chord so that the end tangent falls on an axis direction, the
      // second does the same for the start tangent, and the third is an arbitrary direction.
      for (double base : {k * kPi / 2 - halfSweep, k * kPi / 2 + halfSweep, k * kPi / 2 + 2 * kPi * unit(random)}) {
        // The hairs shift that tangent off the axis by amounts from rounding size up to 1e-3, so
        // the turn lies just inside the arc, just outside it or on its end. These are the cases
        // where a shortcut that skips the solver would decide differently from it.
        for (double hair : {0.0, 1e-15, -1e-15, 1e-11, -1e-11, 1e-7, -1e-7, 1e-3}) {
          const double phi = base + hair, length = 0.01 + 100 * unit(random);
          const GeoPoint p{200 * unit(random) - 100, 200 * unit(random) - 100};
          const BulgeArc arc{p.x, p.y, bulge, p.x + length * std::cos(phi), p.y + length * std::sin(phi)};
          // These are the sine and cosine of half the sweep, taken from the bulge without
          // trigonometric calls. For bulge 0.4: sn = 0.8 / 1.16 = 0.6897 and cs = 1 - 0.4 * 0.6897
          // = 0.7241.
          const double sn = 2 * bulge / (1 + bulge * bulge), cs = 1 - bulge * sn;
          const double Dx = arc.x2 - arc.x1, Dy = arc.y2 - arc.y1;
          // Each row holds one component of the tangent direction as a quadratic in Bernstein
          // form: the chord turned back by half the sweep, the chord itself, and the chord turned
          // forward by it. A root is a parameter where the tangent has no component on that axis,
          // which is where the arc reaches an extreme in x (row 0) or y (row 1).
          const double coefficients[2][3] = {{cs * Dx + sn * Dy, Dx, cs * Dx - sn * Dy},
                                             {cs * Dy - sn * Dx, Dy, cs * Dy + sn * Dx}};
          // Collects the turns of both axes, because the box check below needs them together.
          std::vector<double> inReach;
          for (int axis = 0; axis < 2; ++axis) {
            double roots[2], got[2];
            int kinds[2], want = 0;
            const int n = SolveBezierQuadratic(coefficients[axis][0], coefficients[axis][1], coefficients[axis][2],
                                               roots, kinds);
            double expected[2];
            for (int i = 0; i < n; ++i)
              if (roots[i] >= -GeoResolution && roots[i] <= 1 + GeoResolution) expected[want++] = roots[i];
            // The count is asserted before the values are read, so the loop below looks only at
            // entries of got that were reported.
            ASSERT_EQ(BulgeArcAxisRoots(arc, axis, got), want) << bulge << " " << phi;
            for (int i = 0; i < want; ++i) {
              // The comparison is exact and goes by position, so the roots must also come in the
              // solver's order.
              EXPECT_EQ(got[i], expected[i]);
              inReach.push_back(expected[i]);
            }
            turning += want;
          }
          // One parameter comes from the lower half and one from the upper half, so the trimmed
          // range is in order without sorting.
          const double t0 = unit(random) / 2, t1 = 0.5 + unit(random) / 2;
          GeoPoint q;
          GeoBox want;
          BulgeArcEvaluate(arc, t0, &q, nullptr);
          // The expected box starts from the two trimmed ends and then grows by each turn that
          // lies in the range. A chord box alone would miss the belly of the arc.
          BoxFromPoint(&want, q);
          BulgeArcEvaluate(arc, t1, &q, nullptr);
          BoxAddPoint(&want, q);
          for (double r : inReach) {
            // A turn up to GeoResolution outside the trimmed range still counts. BulgeArcBox has
            // to use the same margin, or the exact comparisons below fail for turns that sit on a
            // trimmed end.
            if (r < t0 - GeoResolution || r > t1 + GeoResolution) continue;
            BulgeArcEvaluate(arc, r, &q, nullptr);
            BoxAddPoint(&want, q);
          }
          GeoBox got;
          BulgeArcBox(arc, t0, t1, &got);
          EXPECT_EQ(got.xmin, want.xmin);
          EXPECT_EQ(got.xmax, want.xmax);
          EXPECT_EQ(got.ymin, want.ymin);
          EXPECT_EQ(got.ymax, want.ymax);
        }
      }
    }
  }
  // Keeps the test from passing on nothing: the loops build 7 * 4 * 3 * 8 = 672 arcs, and more
  // than 100 axis turns must have been compared among them.
  EXPECT_GT(turning, 100);
}

// A run of an offset takes its offsets in its own records: a line or an arc is moved by its
// geometry's offset and boxed afresh, a corner becomes its join arc, bit for bit as in a new
// record; each fails where the offset fails (an arc offset onto or past its centre, a corner
// without directions).
TEST_F(Curves, OffsetInPlaceIsTheOffsetIntoANewRecord) {
  // The curve is a bare pointer that is handed to a CurvePtr in the loop, so each case can be run
  // just once.
  struct Case {
    const char* name;
    GeoCurve* curve;
    double d;
  };
  // A positive d moves to the right of the running direction, which makes a counter-clockwise arc
  // grow. The half circle of radius 1 from (-1, 0) to (1, 0) gets radius 2 with d = 1, shrinks to
  // its centre with d = -1 and would pass it with d = -3.
  const Case cases[] = {
      {"line right", NewLineCurve({1.5, -2.25}, {7.125, 3.3}), 0.75},
      {"line left", NewLineCurve({1.5, -2.25}, {7.125, 3.3}), -3},
      {"arc out", NewArcCurveFromBulge({0, 0}, {4, 1}, 0.3), -0.5},
      {"arc in", NewArcCurveFromBulge({0, 0}, {4, 1}, 0.3), 1.25},
      {"arc onto its centre", NewArcCurveFromBulge({-1, 0}, {1, 0}, 1.0), -1},
      {"arc past its centre", NewArcCurveFromBulge({-1, 0}, {1, 0}, 1.0), -3},
      {"arc outwards by its radius", NewArcCurveFromBulge({-1, 0}, {1, 0}, 1.0), 1},
      {"corner", NewPointCurve({2, 3}, {0.6, 0.8}, {-0.8, 0.6}), 1.5},
      {"corner without directions", NewPointCurve({2, 3}, {0, 0}, {1, 0}), 1.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Here source takes over the curve of the case, and inPlace gets its own copy, since the
    // offset in place overwrites its record and the source is still needed for the other two ways.
    const CurvePtr source(c.curve), inPlace(CopyCurve(c.curve));
    ASSERT_TRUE(source && inPlace);
    // The offset in a new record, step by step.
    CurvePtr want;
    // Records whether the step by step offset succeeds; the offset in place must give the same
    // answer.
    bool wantOk;
    // A corner changes its kind when it is offset, from a point to an arc, so it is written into
    // an empty record. Lines and arcs keep their kind, so a copy supplies the record and its
    // parameter range, and only the geometry is replaced.
    if (c.curve->kind == kCurvePoint) {
      want.reset(NewCurveRecord());
      wantOk = OffsetCurveInto(source.get(), c.d, want.get());
    } else {
      want.reset(CopyCurve(source.get()));
      if (c.curve->kind == kCurveLine) {
        OffsetLine(*CurveLine(source.get()), c.d, CurveLine(want.get()));
        wantOk = true;
      } else {
        // An arc that comes out collapsed counts as a failure even if the offset function itself
        // reports success.
        wantOk = OffsetArcGeometry(*CurveArc(source.get()), c.d, CurveArc(want.get())) &&
                 !CurveArc(want.get())->collapsed;
      }
      // The two geometry functions see only the line or arc and not the record around it, so until
      // this call the box is still that of the source.
      UpdateCurveBox(want.get());
    }
    ASSERT_EQ(OffsetCurveInPlace(inPlace.get(), c.d), wantOk);
    // After a refused offset there is no result to compare, and the content of the record is left
    // unchecked.
    if (!wantOk) continue;
    // The third way, the public function that returns a new curve, is held to the same bits as the
    // offset in place.
    const CurvePtr fresh(OffsetCurve(source.get(), c.d));
    ASSERT_TRUE(fresh);
    for (const GeoCurve* a : {inPlace.get(), fresh.get()}) {
      const GeoCurve& b = *want;
      ASSERT_EQ(a->kind, b.kind);
      // Comparing bytes is stricter than comparing values, since it also tells 0.0 from -0.0.
      EXPECT_EQ(std::memcmp(&a->box, &b.box, sizeof(GeoBox)), 0);
      for (const auto& [p, q] : {std::pair(a->start, b.start), std::pair(a->end, b.end)}) {
        EXPECT_EQ(std::bit_cast<uint64_t>(p.t), std::bit_cast<uint64_t>(q.t));
        EXPECT_EQ(p.j, q.j);
      }
      // The kind decides how many bytes the geometry has. Corners arrive in the second branch,
      // because their offset is an arc.
      if (a->kind == kCurveLine) {
        EXPECT_EQ(std::memcmp(a->geometry, b.geometry, sizeof(GeoLine)), 0);
      } else {
        EXPECT_EQ(std::memcmp(a->geometry, b.geometry, sizeof(BulgeArc)), 0);
        EXPECT_EQ(CurveArc(a)->collapsed, CurveArc(&b)->collapsed);
      }
    }
  }
}

// Covers ends, tangent, length, trimming and reversal on one line. The tangent is the derivative
// by the parameter and not a unit vector, hence (10, 0) for a line of length 10.
TEST_F(Curves, LineCurveBasics) {
  CurvePtr c(NewLineCurve(GeoPoint{0, 0}, GeoPoint{10, 0}));
  EXPECT_EQ(c->start.j, 1);
  EXPECT_EQ(c->end.j, 2);
  EXPECT_EQ(c->box.xmax, 10);
  ExpectNear(EndOf(c.get()), 10, 0);
  GeoPoint t;
  CurveTangentAt(c.get(), CurveParam{0.3, 1}, &t);
  ExpectNear(t, 10, 0);
  EXPECT_EQ(CurveLength(c.get()), 10);
  EXPECT_FALSE(IsCurveClosed(c.get()));
  // A range that runs backwards is refused with a null result and leaves the old range in place,
  // which the next line confirms.
  EXPECT_EQ(SetCurveRangeT(c.get(), 0.7, 0.3), nullptr);
  EXPECT_EQ(c->end.t, 1);
  SetCurveRangeT(c.get(), 0.2, 0.9);
  GeoPoint oldEnd = EndOf(c.get());
  ReverseCurve(c.get());
  // Reversal maps t to 1 - t and swaps the ends: the range 0.2 to 0.9 becomes 0.1 to 0.8, and the
  // new start is the old end at x = 9.
  EXPECT_NEAR(c->start.t, 0.1, 1e-15);
  EXPECT_NEAR(c->end.t, 0.8, 1e-15);
  ExpectNear(StartOf(c.get()), oldEnd.x, oldEnd.y);
  EXPECT_FALSE(GetArcData(c.get(), nullptr, nullptr, nullptr, nullptr, nullptr));
}

// A full circle uses a parameter range of 2, one unit for each half. With the start at angle 0, t
// = 1.5 is the lowest point (0, -5), and cutting the end back to t = 1 leaves an open half circle.
TEST_F(Curves, FullCircleCurve) {
  CurvePtr c(NewArcCurve(GeoPoint{0, 0}, 5, 0, 2 * kPi, 1));
  EXPECT_EQ(c->end.t, 2);
  EXPECT_EQ(c->end.j, 1);
  EXPECT_NEAR(c->box.xmin, -5, 1e-12);
  EXPECT_NEAR(c->box.ymax, 5, 1e-12);
  EXPECT_TRUE(IsCurveClosed(c.get()));
  GeoPoint p;
  CurveEvalPoint(c.get(), CurveParam{1.5, 1}, &p);
  EXPECT_LT(p.y, -4.9);  // on the half the GeoArc does not hold
  EXPECT_NEAR(CurveLength(c.get()), 10 * kPi, 1e-12);
  SetCurveEndT(c.get(), 1);
  EXPECT_EQ(c->end.j, 1);
  EXPECT_FALSE(IsCurveClosed(c.get()));
}

// The NC pocket milling passes clockwise arcs as direction 1 with a negative sweep, and a
// circle as a sweep of -2 pi; GetArcData must describe what was meant.
TEST_F(Curves, ArcDataForTheNcWriter) {
  // The fields start, sweep and direction go into NewArcCurve; wantSweep, wantDir and endAngle
  // describe what must come out.
  struct Case {
    const char* name;
    double start, sweep;
    int direction;
    double wantSweep;
    int wantDir;
    double endAngle;
  };
  // The sign of the sweep and the direction combine, while the reported sweep is positive and the
  // direction alone carries the sense. A start of pi / 2 with sweep -pi / 2 and direction 1 is
  // therefore reported as sweep pi / 2, direction -1, ending at angle 0.
  const Case cases[] = {
      {"ccw quarter", 0, kPi / 2, 1, kPi / 2, 1, kPi / 2},
      {"cw by negative sweep", kPi / 2, -kPi / 2, 1, kPi / 2, -1, 0},
      {"cw by direction", kPi, kPi / 3, -1, kPi / 3, -1, kPi - kPi / 3},
      {"circle by -2 pi", 0, -2 * kPi, 1, 2 * kPi, -1, -2 * kPi},
      {"circle by 2 pi", kPi / 4, 2 * kPi, 1, 2 * kPi, 1, kPi / 4},
  };
  for (const Case& c : cases) {
    CurvePtr arc(NewArcCurve(GeoPoint{3, 4}, 2, c.start, c.sweep, c.direction));
    ASSERT_NE(arc, nullptr) << c.name;
    GeoPoint centre;
    double r, a, w;
    int dir;
    ASSERT_TRUE(GetArcData(arc.get(), &centre, &r, &a, &w, &dir)) << c.name;
    ExpectNear(centre, 3, 4, 1e-12);
    EXPECT_NEAR(r, 2, 1e-12) << c.name;
    EXPECT_NEAR(w, c.wantSweep, 1e-9) << c.name;
    EXPECT_EQ(dir, c.wantDir) << c.name;
    // The start angle is compared through its cosine and sine, so a result that differs by whole
    // turns is accepted.
    EXPECT_NEAR(std::cos(a), std::cos(c.start), 1e-12) << c.name;
    EXPECT_NEAR(std::sin(a), std::sin(c.start), 1e-12) << c.name;
    GeoPoint e = EndOf(arc.get());
    // The end point is checked against the reported data and against the angle of the case, so a
    // wrong sense cannot pass by being wrong consistently. For "cw by direction" the end angle is
    // pi - pi / 3, which is the point (2, 5.732).
    double ea = a + dir * w;
    ExpectNear(e, 3 + 2 * std::cos(ea), 4 + 2 * std::sin(ea), 1e-9);
    ExpectNear(e, 3 + 2 * std::cos(c.endAngle), 4 + 2 * std::sin(c.endAngle), 1e-9);
  }
}

TEST_F(Curves, QuarterArcDataAndZeroRadius) {
  // tan(pi / 8) is the bulge of a quarter circle, since its sweep of pi / 2 divided by 4 is pi /
  // 8.
  CurvePtr q(NewArcCurveFromBulge(GeoPoint{1, 0}, GeoPoint{0, 1}, std::tan(kPi / 8)));
  GeoPoint c;
  double r, a, w;
  int d;
  ASSERT_TRUE(GetArcData(q.get(), &c, &r, &a, &w, &d));
  ExpectNear(c, 0, 0, 1e-15);
  EXPECT_NEAR(r, 1, 1e-15);
  EXPECT_NEAR(a, 0, 1e-15);
  EXPECT_NEAR(w, kPi / 2, 1e-15);
  EXPECT_EQ(d, 1);
  // A radius of zero still gives a curve, and evaluating it yields the centre.
  CurvePtr z(NewArcCurve(GeoPoint{2, 3}, 0, 0, kPi / 2, 1));
  ASSERT_NE(z, nullptr);
  GeoPoint p;
  CurveEvalPoint(z.get(), CurveParam{0.4, 0}, &p);
  ExpectNear(p, 2, 3, 1e-12);
  // Equal start and end points mean a whole circle here and not an empty arc, hence the end
  // parameter 2.
  CurvePtr circle(NewArcCurveCentreEnds(GeoPoint{0, 0}, GeoPoint{1, 0}, GeoPoint{1, 0}, 1));
  EXPECT_EQ(circle->end.t, 2);
}

TEST_F(Curves, PolylineCurveClosednessAndSampling) {
  const GeoPoint sq[5] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  CurvePtr closed(NewPcurveCurveFromPoints(sq, 5));
  EXPECT_TRUE(IsCurveClosed(closed.get()));
  // The last vertex misses the first by twice GeoTolerance, just too far for the polyline to count
  // as closed.
  const GeoPoint open[5] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 2 * GeoTolerance}};
  CurvePtr notClosed(NewPcurveCurveFromPoints(open, 5));
  EXPECT_FALSE(IsCurveClosed(notClosed.get()));
  GeoPoint pts[2];
  // Two samples are the two ends, which coincide on a closed curve. A request for one sample is
  // refused, as the last check shows.
  EXPECT_TRUE(CurveSamplePoints(closed.get(), nullptr, nullptr, 2, pts, nullptr, nullptr));
  ExpectNear(pts[0], 0, 0);
  ExpectNear(pts[1], 0, 0);
  EXPECT_FALSE(CurveSamplePoints(closed.get(), nullptr, nullptr, 1, pts, nullptr, nullptr));
}

// The corner arrives along (1, 0) and leaves along (0, 1). Offset by 2 to the right, it becomes an
// arc of radius 2 about the corner, from (0, -2), right of the arriving direction, to (2, 0),
// right of the leaving one.
TEST_F(Curves, CornerPointOffsetIsTheJoinArc) {
  CurvePtr corner(NewPointCurve(GeoPoint{0, 0}, GeoPoint{1, 0}, GeoPoint{0, 1}));
  GeoPoint pt, tan;
  // Asking for a tangent in the middle of this corner fails, while asking for the point alone
  // succeeds.
  EXPECT_FALSE(PointEvaluate(*CurveCorner(corner.get()), 0.5, &pt, &tan));
  EXPECT_TRUE(PointEvaluate(*CurveCorner(corner.get()), 0.5, &pt, nullptr));
  CurvePtr arc(OffsetCurve(corner.get(), 2));
  ASSERT_NE(arc, nullptr);
  EXPECT_EQ(arc->kind, kCurveArc);
  ExpectNear(StartOf(arc.get()), 0, -2, 1e-12);
  ExpectNear(EndOf(arc.get()), 2, 0, 1e-12);
  EXPECT_NEAR(ArcCurveRadius(arc.get()), 2, 1e-12);
}

TEST_F(Curves, LineAndArcOffsets) {
  CurvePtr l(NewLineCurve(GeoPoint{0, 0}, GeoPoint{10, 0}));
  CurvePtr right(OffsetCurve(l.get(), 1)), left(OffsetCurve(l.get(), -1));
  ExpectNear(StartOf(right.get()), 0, -1);
  ExpectNear(EndOf(left.get()), 10, 1);
  CurvePtr arc(NewArcCurve(GeoPoint{0, 0}, 5, 0, kPi / 2, 1));
  CurvePtr grown(OffsetCurve(arc.get(), 1));
  EXPECT_NEAR(ArcCurveRadius(grown.get()), 6, 1e-12);
  // Moving a counter-clockwise arc of radius 5 to the left by 5 brings it onto its centre, so
  // there is no offset curve.
  EXPECT_EQ(OffsetCurve(arc.get(), -5), nullptr);
}

TEST_F(Curves, ExplodeAndNormalisePolylineChains) {
  const GeoPoint pts[3] = {{0, 0}, {10, 0}, {10, 10}};
  CurvePtr pc(NewPcurveCurveFromPoints(pts, 3));
  // The whole part of a polyline parameter picks the segment and the rest the place on it. The
  // range 0.5 to 1.5 takes the second half of the first segment and the first half of the second.
  SetCurveRangeT(pc.get(), 0.5, 1.5);
  const CurveListPtr stretches(ExplodePcurve(pc.get(), nullptr));
  ASSERT_EQ(ListCount(stretches.get()), 2);
  auto* a = static_cast<GeoCurve*>(ListFirstData(stretches.get()));
  auto* b = static_cast<GeoCurve*>(ListLastData(stretches.get()));
  ExpectNear(StartOf(a), 5, 0);
  ExpectNear(EndOf(a), 10, 0);
  ExpectNear(StartOf(b), 10, 0);
  ExpectNear(EndOf(b), 10, 5);
}

TEST_F(Curves, IntersectionsHonourTrimmedRanges) {
  CurvePtr a(NewLineCurve(GeoPoint{0, 0}, GeoPoint{1, 0}));
  CurvePtr b(NewLineCurve(GeoPoint{3, -1}, GeoPoint{3, 1}));
  // The raw intersection ignores the trimmed ranges: the first line covers x from 0 to 1, yet the
  // crossing at x = 3 is reported.
  const IntersectionListPtr raw(ListNew());
  EXPECT_EQ(IntersectCurvesRaw(a.get(), b.get(), raw.get()), 1);  // the carriers cross at t 3
  a->box = GeoBox{-10, -10, 10, 10};  // past the box test: the range filter must drop it
  const ListPtr out(ListNew());
  EXPECT_EQ(IntersectCurves(a.get(), b.get(), out.get()), 0);
  EXPECT_EQ(ListCount(out.get()), 0);
}

// Lines that share the stretch from x = 1 to 2 give two records of type -2, its ends. Lines that
// only meet end to end give one of type -1, and a line touching a circle gives one of type 2.
TEST_F(Curves, OverlapsTouchesAndTangents) {
  CurvePtr a(NewLineCurve(GeoPoint{0, 0}, GeoPoint{2, 0}));
  CurvePtr b(NewLineCurve(GeoPoint{1, 0}, GeoPoint{3, 0}));
  CurvePtr c(NewLineCurve(GeoPoint{2, 0}, GeoPoint{3, 0}));
  GeoList* out = ListNew();
  ASSERT_EQ(IntersectCurves(a.get(), b.get(), out), 2);
  EXPECT_EQ(static_cast<CurveIntersection*>(ListFirstData(out))->type, -2);
  ListFreeWith(out, FreeIntersection);
  out = ListNew();
  ASSERT_EQ(IntersectCurves(a.get(), c.get(), out), 1);
  EXPECT_EQ(static_cast<CurveIntersection*>(ListFirstData(out))->type, -1);
  ListFreeWith(out, FreeIntersection);
  CurvePtr circle(NewCircleCurve(GeoPoint{0, 0}, 1));
  CurvePtr tangent(NewLineCurve(GeoPoint{-2, 1}, GeoPoint{2, 1}));
  out = ListNew();
  ASSERT_EQ(IntersectCurves(circle.get(), tangent.get(), out), 1);
  auto* r = static_cast<CurveIntersection*>(ListFirstData(out));
  EXPECT_EQ(r->type, 2);
  ListFreeWith(out, FreeIntersection);
}

// The return value tells whether a record was added. Two of the four calls add one, which is the
// final count.
TEST_F(Curves, AddIntersectionMergesNearDuplicates) {
  const IntersectionListPtr out(ListNew());
  GeoPoint p{0, 0};
  EXPECT_TRUE(AddIntersection(out.get(), CurveParam{0.5, 0}, CurveParam{0.5, 0}, p, 0, 1, false));
  EXPECT_FALSE(AddIntersection(out.get(), CurveParam{0.5 + 0.5 * GeoResolution, 0},
                               CurveParam{0.5, 0}, p, 0, 1, false));
  EXPECT_TRUE(AddIntersection(out.get(), CurveParam{0.5 + 1e-9, 0}, CurveParam{0.5, 0}, p, 0, 1, false));
  // A tangential record merges over sqrt(GeoResolution).
  EXPECT_FALSE(AddIntersection(out.get(), CurveParam{0.5 + 5e-7, 0}, CurveParam{0.5, 0}, p, 0, 2, false));
  EXPECT_EQ(ListCount(out.get()), 2);
}

// The rows lie at y = 0 to 4 and the segment climbs from y = -1 over a height of 5, so row k is
// met at t = (k + 1) / 5. Row 4 is met at the very end of the segment, so its crossing is not
// interior.
TEST_F(Curves, HatchCrossingsOfASegment) {
  std::vector<GeoList*> lists;
  for (int i = 0; i < 5; ++i) lists.push_back(ListNew());
  CurvePtr seg(NewLineCurve(GeoPoint{0.5, -1}, GeoPoint{0.5, 4}));
  int tag = 7;
  EXPECT_EQ(CurveHatchCrossings(seg.get(), GeoPoint{0, 0}, 1, 1, 0, &tag, lists.data(), 5), 5);
  const double ts[5] = {0.2, 0.4, 0.6, 0.8, 1.0};
  for (int k = 0; k < 5; ++k) {
    ASSERT_EQ(ListCount(lists[k]), 1);
    auto* h = static_cast<HatchCrossing*>(ListFirstData(lists[k]));
    EXPECT_NEAR(h->t, ts[k], 1e-12);
    EXPECT_NEAR(h->y, k, 1e-12);
    EXPECT_EQ(h->interior, k < 4 ? 1 : 0);
    // The caller's pointer comes back unchanged in each crossing.
    EXPECT_EQ(h->user, &tag);
  }
  CurvePtr parallel(NewLineCurve(GeoPoint{0, 0.5}, GeoPoint{3, 0.5}));
  EXPECT_EQ(CurveHatchCrossings(parallel.get(), GeoPoint{0, 0}, 1, 1, 0, nullptr, lists.data(), 5), 0);
  for (GeoList* l : lists) ListFreeWith(l, FreeHatchCrossing);
}

// The circle has centre (0.5, 2) and radius 1. Rows 1 and 3 touch it at its lowest and highest
// points, and row 2 passes through both joints of the halves.
TEST_F(Curves, HatchCrossingsOfACircleInTwoHalves) {
  std::vector<GeoList*> lists;
  for (int i = 0; i < 5; ++i) lists.push_back(ListNew());
  CurvePtr top(NewArcCurveFromBulge(GeoPoint{1.5, 2}, GeoPoint{-0.5, 2}, 1));
  CurvePtr bottom(NewArcCurveFromBulge(GeoPoint{-0.5, 2}, GeoPoint{1.5, 2}, 1));
  for (GeoCurve* c : {top.get(), bottom.get()})
    ASSERT_GE(CurveHatchCrossings(c, GeoPoint{0, 0}, 1, 1, 0, nullptr, lists.data(), 5), 0);
  EXPECT_EQ(ListCount(lists[1]), 0);  // touches inside a half: no record
  EXPECT_EQ(ListCount(lists[3]), 0);
  EXPECT_EQ(ListCount(lists[2]), 4);  // both joints, once from each half
  for (GeoListNode* n = ListFirst(lists[2]); n; n = ListNext(n))
    EXPECT_EQ(static_cast<HatchCrossing*>(ListData(n))->interior, 0);
  for (GeoList* l : lists) ListFreeWith(l, FreeHatchCrossing);
}

TEST_F(Curves, TolerantIntersectionOfCoincidentChains) {
  CurvePtr a(NewLineCurve(GeoPoint{0, 0}, GeoPoint{1, 0}));
  CurvePtr b(NewLineCurve(GeoPoint{0, 0}, GeoPoint{1, 0}));
  // The range runs past the end of the line's geometry, so this curve covers x from 0.5 to 1.5 and
  // shares 0.5 to 1 with the first.
  SetCurveRangeT(b.get(), 0.5, 1.5);
  GeoList* out = ListNew();
  ASSERT_EQ(TolerantIntersectCurves(a.get(), b.get(), CurvesApart::Joined, false, out), 2);
  auto* first = static_cast<CurveIntersection*>(ListFirstData(out));
  auto* last = static_cast<CurveIntersection*>(ListLastData(out));
  EXPECT_NEAR(first->t1, 0.5, 1e-15);
  EXPECT_NEAR(last->t1, 1, 1e-15);
  EXPECT_EQ(first->type, -2);
  ListFreeWith(out, FreeIntersection);
  CurvePtr c(NewLineCurve(GeoPoint{1, 0}, GeoPoint{2, 0}));
  out = ListNew();
  ASSERT_EQ(TolerantIntersectCurves(a.get(), c.get(), CurvesApart::Joined, false, out), 1);
  EXPECT_EQ(static_cast<CurveIntersection*>(ListFirstData(out))->type, -1);
  ListFreeWith(out, FreeIntersection);
  // The half circles cover 0 to pi and pi / 2 to 3 pi / 2, so they share the quarter between pi /
  // 2 and pi, and its two ends are the records.
  CurvePtr q1(NewArcCurve(GeoPoint{0, 0}, 1, 0, kPi, 1)), q2(NewArcCurve(GeoPoint{0, 0}, 1, kPi / 2, kPi, 1));
  out = ListNew();
  ASSERT_EQ(TolerantIntersectCurves(q1.get(), q2.get(), CurvesApart::Joined, false, out), 2);
  for (GeoListNode* n = ListFirst(out); n; n = ListNext(n))
    EXPECT_EQ(static_cast<CurveIntersection*>(ListData(n))->type, -2);
  ListFreeWith(out, FreeIntersection);
  out = ListNew();
  // With the fourth argument true, the same overlapping pair yields no records, so the empty list
  // needs no record function to free it.
  EXPECT_EQ(TolerantIntersectCurves(q1.get(), q2.get(), CurvesApart::Joined, true, out), 0);
  ListFree(out);
}

// ---- Seeded property checks ----

GeoCurve* RandomCurve(std::mt19937& rng) {
  // The curve returned belongs to the caller. Values inside braces are drawn from left to right,
  // so the order of the random numbers is fixed by the language.
  std::uniform_real_distribution<double> u(-10, 10), b(-3, 3), t(0, 1);
  GeoPoint s{u(rng), u(rng)}, e{u(rng), u(rng)};
  GeoCurve* c;
  switch (rng() % 4) {
    case 0: c = NewLineCurve(s, e); break;
    case 1: c = NewArcCurveFromBulge(s, e, b(rng)); break;
    case 2: c = NewCircleCurve(s, 1 + std::fabs(b(rng))); break;
    default: {
      GeoPoint pts[3] = {s, {u(rng), u(rng)}, e};
      c = NewPcurveCurveFromPoints(pts, 3);
      CurvePcurve(c)->vertices[0].bulge = b(rng) / 3;
      // The bulge was written straight into the vertex, so the box still describes the straight
      // segment until it is updated.
      UpdateCurveBox(c);
      break;
    }
  }
  // The start falls in the first 30 percent of the range and the end in the last 30 percent, so
  // the range cannot come out reversed and be refused. For a circle, which ends at 2, the start
  // stays below about 0.6 and the end above about 1.4.
  double lo = c->end.t * t(rng) * 0.3, hi = c->end.t * (1 - t(rng) * 0.3);
  SetCurveRangeT(c, lo, hi);
  return c;
}

double DistanceToCurve(const GeoCurve* c, const GeoPoint& p) {
  // Dense sampling of the trimmed curve.
  double best = 1e300;
  // The nearest sample stands in for the nearest point, so the result can only be too large, apart
  // from rounding. On a line of length 20 the samples are 0.005 apart; at distance 1 the nearest
  // is at most 0.0025 off, an error of about 3e-6.
  const int n = 4000;
  for (int i = 0; i <= n; ++i) {
    GeoPoint q;
    CurveEvalPoint(c, CurveParam{c->start.t + (c->end.t - c->start.t) * i / n, 0}, &q);
    best = std::min(best, PointDistance2(p, q));
  }
  return best;
}

TEST_F(Curves, EveryIntersectionLiesOnBothCurves) {
  std::mt19937 rng(12345);
  int checked = 0;
  for (int iter = 0; iter < 300; ++iter) {
    CurvePtr a(RandomCurve(rng)), b(RandomCurve(rng));
    const IntersectionListPtr out(ListNew());
    int n = IntersectCurves(a.get(), b.get(), out.get());
    EXPECT_EQ(n, ListCount(out.get()));
    for (GeoListNode* node = ListFirst(out.get()); node; node = ListNext(node)) {
      auto* r = static_cast<CurveIntersection*>(ListData(node));
      GeoPoint pa, pb;
      CurveEvalPoint(a.get(), CurveParam{r->t1, r->j1}, &pa);
      CurveEvalPoint(b.get(), CurveParam{r->t2, r->j2}, &pb);
      // Where curves only touch, a tiny change in distance shifts the contact a long way along
      // them, so touching records get a wider tolerance than crossings.
      double tol = r->type == 2 ? 1e-5 : 1e-7;
      EXPECT_LT(PointDistance2(pa, r->pt), tol) << "iter " << iter;
      EXPECT_LT(PointDistance2(pb, r->pt), tol) << "iter " << iter;
      // Only the parameter on the first curve is held against its trimmed range, with a little
      // room for rounding.
      EXPECT_GE(r->t1, a->start.t - 1e-9);
      EXPECT_LE(r->t1, a->end.t + 1e-9);
      ++checked;
    }
  }
  EXPECT_GT(checked, 50);  // the sample really exercised the kernels
}

TEST_F(Curves, OffsetCurvesStayAtTheOffsetDistance) {
  std::mt19937 rng(777);
  std::uniform_real_distribution<double> dist(-1.5, 1.5);
  int checked = 0;
  for (int iter = 0; iter < 120; ++iter) {
    CurvePtr c(RandomCurve(rng));
    if (c->kind == kCurvePcurve) continue;  // polylines gain joins; checked below
    double d = dist(rng);
    CurvePtr o(OffsetCurve(c.get(), d));
    if (!o) continue;  // an arc offset past its centre
    for (int i = 0; i <= 20; ++i) {
      GeoPoint q;
      CurveEvalPoint(o.get(), CurveParam{o->start.t + (o->end.t - o->start.t) * i / 20, 0}, &q);
      EXPECT_NEAR(DistanceToCurve(c.get(), q), std::fabs(d), 2e-3) << "iter " << iter;
    }
    // Reversing the curve and negating the offset gives the same geometry.
    if (c->kind == kCurveLine || (c->kind == kCurveArc && c->end.t <= 1)) {
      CurvePtr r(CopyCurve(c.get()));
      ReverseCurve(r.get());
      CurvePtr ro(OffsetCurve(r.get(), -d));
      ASSERT_NE(ro, nullptr);
      // Reversal swaps the ends as well as the sides. The line from (0, 0) to (10, 0) offset by 1
      // ends at (10, -1), and its reverse offset by -1 starts there.
      ExpectNear(StartOf(ro.get()), EndOf(o.get()).x, EndOf(o.get()).y, 1e-9);
      ExpectNear(EndOf(ro.get()), StartOf(o.get()).x, StartOf(o.get()).y, 1e-9);
    }
    ++checked;
  }
  EXPECT_GT(checked, 40);
}

TEST_F(Curves, PolylineOffsetStaysAtTheOffsetDistance) {
  const GeoPoint pts[4] = {{0, 0}, {10, 0}, {10, 10}, {4, 12}};
  CurvePtr pc(NewPcurveCurveFromPoints(pts, 4));
  // Turns the segment from (10, 0) to (10, 10) into an arc, so the offset has to join lines with
  // an arc.
  CurvePcurve(pc.get())->vertices[1].bulge = 0.3;
  UpdateCurveBox(pc.get());
  // Both sides are needed. Outside a corner the pieces must be linked by a join that keeps the
  // distance, while inside it a piece that ran on past the corner would come closer than 1 to the
  // neighbouring segment and fail.
  for (double d : {1.0, -1.0}) {
    const CurveListPtr out(ListNew());
    ASSERT_GE(OffsetCurveToList(pc.get(), d, out.get()), 1);
    for (GeoListNode* n = ListFirst(out.get()); n; n = ListNext(n)) {
      auto* o = static_cast<GeoCurve*>(ListData(n));
      for (int i = 0; i <= 60; ++i) {
        GeoPoint q;
        CurveEvalPoint(o, CurveParam{o->start.t + (o->end.t - o->start.t) * i / 60, 0}, &q);
        EXPECT_NEAR(DistanceToCurve(pc.get(), q), 1, 5e-3) << d << " at " << i;
      }
    }
  }
}

}  // namespace curve_test
}  // namespace orvel
