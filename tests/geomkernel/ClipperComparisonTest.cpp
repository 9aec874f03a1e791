// Differential check of the region Booleans and offsets against the Clipper library on seeded
// random rectangles, circles, stars and shapes with islands: areas of unions, differences and
// intersections agree within chord error x perimeter (arcs are polygonised for Clipper), region
// and hole counts agree, and the identities A u B = A + B - A n B and A - B = A - A n B hold.
// A region less many regions at once is checked the same way, on subtrahends that touch, nest,
// share edges and repeat one another. A dense wavy contour is offset inward.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "ClipperJudge.h"
#include "LoopTestSupport.h"
#include "geomkernel/curves/CurveMeasures.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/loops/LoopRepairs.h"
#include "geomkernel/offsets/RegionBoolean.h"
#include "geomkernel/offsets/RegionOffset.h"

namespace orvel::test {
namespace clipper_comparison_test {

using ClipperLib::Paths;

constexpr double kScale = kJudgeScale;  // Clipper works on integers
constexpr double kChordError = kJudgeChordError;  // polygonisation of arcs for Clipper
constexpr int kCases = 200;

// A random shape: rectangle, circle, star, or rectangle with a square island.
GeoRegion* RandomShape(std::mt19937& rng) {
  std::uniform_real_distribution<double> pos(0, 20), size(3, 12), unit(0, 1);
  int kind = static_cast<int>(unit(rng) * 4);
  double x = pos(rng), y = pos(rng), s = size(rng);
  switch (kind) {
    case 0: return PolyRegion({{x, y}, {x + s, y}, {x + s, y + 0.7 * s}, {x, y + 0.7 * s}});
    case 1: return CircleRegion(GeoPoint{x, y}, s / 2);
    case 2: {
      std::vector<GeoPoint> pts;
      int points = 5 + static_cast<int>(unit(rng) * 4);
      double phase = unit(rng);
      for (int i = 0; i < 2 * points; ++i) {
        double r = (i % 2 ? 0.45 : 1.0) * s / 2, a = phase + i * M_PI / points;
        pts.push_back({x + r * std::cos(a), y + r * std::sin(a)});
      }
      return PolyRegion(pts);
    }
    default: {
      double h = s * 0.3;
      return PolyRegion(Square(x, y, s), {Square(x + s / 2 - h / 2 + 0.1, y + s / 2 - h / 2 - 0.13, h)});
    }
  }
}

class ClipperComparison : public KernelLeakTest {};

TEST_F(ClipperComparison, BooleansAgreeOnSeededRandomShapes) {
  std::mt19937 rng(20240611);
  int compared = 0;
  for (int i = 0; i < kCases; ++i) {
    SCOPED_TRACE(i);
    const RegionPtr a(RandomShape(rng));
    const RegionPtr b(RandomShape(rng));
    ASSERT_TRUE(a.get() && b.get());
    Paths pa = RegionPaths(a.get()), pb = RegionPaths(b.get());
    double tol = kChordError * (RegionPerimeter(a.get()) + RegionPerimeter(b.get())) + 1e-6;
    struct Op {
      ClipperLib::ClipType clip;
      GeoList* (*ours)(GeoRegion*, GeoRegion*, GeoList*);
    } ops[] = {{ClipperLib::ctUnion, UniteRegions},
               {ClipperLib::ctDifference, SubtractRegion},
               {ClipperLib::ctIntersection, IntersectRegions}};
    double areas[3];
    for (int k = 0; k < 3; ++k) {
      const RegionPtr ca(CopyRegion(a.get()));
      const RegionPtr cb(CopyRegion(b.get()));
      const RegionListPtr ours(ops[k].ours(ca.get(), cb.get(), nullptr));
      ASSERT_NE(ours.get(), nullptr);
      ClipperLib::Clipper clip;
      clip.AddPaths(pa, ClipperLib::ptSubject, true);
      clip.AddPaths(pb, ClipperLib::ptClip, true);
      ClipperLib::PolyTree tree;
      clip.Execute(ops[k].clip, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
      Paths theirs;
      ClipperLib::PolyTreeToPaths(tree, theirs);
      areas[k] = RegionListArea(ours.get());
      EXPECT_NEAR(areas[k], PathsArea(theirs), tol) << "op " << k;
      int holes = 0;
      int outers = ClipperOuterCount(tree, &holes);
      // Clipper may split a.get() region at a.get() single touching vertex; compare counts only when the
      // results are clearly separated.
      if (std::fabs(areas[k]) > tol) {
        EXPECT_EQ(ListCount(ours.get()), outers) << "op " << k;
        EXPECT_EQ(HoleCount(ours.get()), holes) << "op " << k;
      }
    }
    double aa = RegionArea(a.get()), ab = RegionArea(b.get());
    EXPECT_NEAR(areas[0], aa + ab - areas[2], 1e-6);
    EXPECT_NEAR(areas[1], aa - areas[2], 1e-6);
    ++compared;
  }
  EXPECT_EQ(compared, kCases);
}

// A subtrahend for the many-operand difference, placed against those made before it so that
// the awkward meetings come up often: tangent circles (outside and inside), a circle within
// another, a square sharing a side with another, an exact repeat, or a shape anywhere.
GeoRegion* RelatedShape(std::mt19937& rng, const std::vector<std::vector<double>>& made,
                        std::vector<double>* record) {
  std::uniform_real_distribution<double> unit(0, 1), pos(0, 20), size(1, 5);
  const int kind = made.empty() ? 0 : static_cast<int>(unit(rng) * 7);
  const std::vector<double>& prev =
      made.empty() ? *record : made[static_cast<size_t>(unit(rng) * made.size())];
  // A record is {0, cx, cy, r} for a circle, {1, x, y, side} for a square.
  switch (kind) {
    case 1:
    case 2:
      if (prev[0] == 0) {
        const double r = size(rng) / 2, a = unit(rng) * 2 * M_PI;
        // Tangent outside (1) or inside (2) the earlier circle.
        const double dist = kind == 1 ? prev[3] + r : std::max(prev[3] - r, 0.0);
        const double rr = kind == 1 ? r : std::min(r, prev[3]);
        *record = {0, prev[1] + dist * std::cos(a), prev[2] + dist * std::sin(a), rr};
        break;
      }
      [[fallthrough]];
    case 3:
      if (prev[0] == 0) {
        *record = {0, prev[1] + 0.2 * prev[3], prev[2] - 0.1 * prev[3], 0.5 * prev[3]};  // nested
        break;
      }
      [[fallthrough]];
    case 4:
      if (prev[0] == 1) {
        // The same side length, beside it, shifted along the shared side or not at all.
        const double shift = unit(rng) < 0.5 ? 0 : 0.5 * prev[3];
        *record = unit(rng) < 0.5
                      ? std::vector<double>{1, prev[1] + prev[3], prev[2] + shift, prev[3]}
                      : std::vector<double>{1, prev[1] - shift, prev[2] + prev[3], prev[3]};
        break;
      }
      [[fallthrough]];
    case 5:
      *record = prev;
      break;  // an exact repeat
    default:
      *record = unit(rng) < 0.5 ? std::vector<double>{0, pos(rng), pos(rng), size(rng) / 2}
                                : std::vector<double>{1, pos(rng), pos(rng), size(rng)};
  }
  const std::vector<double>& r = *record;
  return r[0] == 0 ? CircleRegion(GeoPoint{r[1], r[2]}, r[3])
                   : PolyRegion(Square(r[1], r[2], r[3]));
}

TEST_F(ClipperComparison, ManyOperandDifferencesAgreeOnSeededRandomCases) {
  std::mt19937 rng(7811);
  std::uniform_int_distribution<int> count(2, 24);
  for (int i = 0; i < kCases / 4; ++i) {
    SCOPED_TRACE(i);
    // The minuend: a square, one with two islands, or a circle; some subtrahends cross it.
    const int kind = i % 3;
    const RegionPtr a(kind == 0 ? PolyRegion(Square(0, 0, 20))
                      : kind == 1
                          ? PolyRegion(Square(0, 0, 20), {Square(3, 3, 4), Square(12, 11, 5)})
                          : CircleRegion(GeoPoint{10, 10}, 10));
    const RegionListPtr subs(ListNew());
    std::vector<std::vector<double>> made;
    const int n = count(rng);
    for (int k = 0; k < n; ++k) {
      std::vector<double> record;
      ListAppend(subs.get(), RelatedShape(rng, made, &record));
      made.push_back(record);
    }
    // One of the subtrahends in five lies along the minuend's side, inside or out.
    if (i % 5 == 0) ListAppend(subs.get(), PolyRegion(Square(20, 4, 3)));
    if (i % 5 == 1) ListAppend(subs.get(), CircleRegion(GeoPoint{17, 10}, 3));
    const RegionListPtr ours(SubtractRegions(a.get(), subs.get(), nullptr));
    ASSERT_NE(ours.get(), nullptr);
    ClipperLib::Clipper clip;
    clip.AddPaths(RegionPaths(a.get()), ClipperLib::ptSubject, true);
    double perimeter = RegionPerimeter(a.get());
    for (GeoListNode* s = ListFirst(subs.get()); s; s = ListNext(s)) {
      clip.AddPaths(RegionPaths(NodeRegion(s)), ClipperLib::ptClip, true);
      perimeter += RegionPerimeter(NodeRegion(s));
    }
    Paths theirs;
    clip.Execute(ClipperLib::ctDifference, theirs, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    EXPECT_NEAR(RegionListArea(ours.get()), PathsArea(theirs), kChordError * perimeter + 1e-6);
    // Every region the way regions run: its outer loop counter-clockwise, its islands clockwise.
    for (GeoListNode* r = ListFirst(ours.get()); r; r = ListNext(r))
      for (GeoListNode* l = ListFirst(NodeRegion(r)->loops); l; l = ListNext(l))
        EXPECT_EQ(LoopOrientation(NodeLoop(l)),
                  l == ListFirst(NodeRegion(r)->loops) ? kLoopCcw : kLoopCw);
    // Subtracting them one after another leaves the same area, and the list as it was.
    RegionListPtr running(ListNew());
    ListAppend(running.get(), CopyRegion(a.get()));
    for (GeoListNode* s = ListFirst(subs.get()); s; s = ListNext(s)) {
      RegionListPtr next(ListNew());
      for (GeoListNode* r = ListFirst(running.get()); r; r = ListNext(r)) {
        const RegionPtr sub(CopyRegion(NodeRegion(s)));
        SubtractRegion(NodeRegion(r), sub.get(), next.get());
      }
      running = std::move(next);
    }
    EXPECT_NEAR(RegionListArea(ours.get()), RegionListArea(running.get()), 1e-6);
    EXPECT_EQ(ListCount(subs.get()), n + (i % 5 < 2 ? 1 : 0));
  }
}

TEST_F(ClipperComparison, OffsetsAgreeOnSeededRandomShapes) {
  std::mt19937 rng(99);
  std::uniform_real_distribution<double> dist(0.2, 1.0);
  for (int i = 0; i < kCases; ++i) {
    SCOPED_TRACE(i);
    const RegionPtr a(RandomShape(rng));
    double d = dist(rng) * (i % 2 ? 1 : -1);
    const RegionPtr work(CopyRegion(a.get()));
    const RegionListPtr ours(OffsetRegion(work.get(), d, nullptr, nullptr));
    ASSERT_NE(ours.get(), nullptr);
    double area = RegionListArea(ours.get());
    double perim = RegionPerimeter(a.get());
    if (d > 0) {
      // Outward, both round every corner: the areas agree within the chord error.
      ClipperLib::ClipperOffset off(2.0, kChordError * kScale);
      off.AddPaths(RegionPaths(a.get()), ClipperLib::jtRound, ClipperLib::etClosedPolygon);
      Paths theirs;
      off.Execute(theirs, d * kScale);
      EXPECT_NEAR(area, PathsArea(theirs), kChordError * (perim + 2 * M_PI * d) * 4 + 1e-6);
    } else {
      // Inward corners stay sharp here and are round in Clipper: ours.get() lies between Clipper's
      // mitred and round results.
      ClipperLib::ClipperOffset round(2.0, kChordError * kScale), mitre(1e9, kChordError * kScale);
      Paths pr, pm;
      round.AddPaths(RegionPaths(a.get()), ClipperLib::jtRound, ClipperLib::etClosedPolygon);
      round.Execute(pr, d * kScale);
      mitre.AddPaths(RegionPaths(a.get()), ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
      mitre.Execute(pm, d * kScale);
      double lo = std::min(PathsArea(pr), PathsArea(pm)), hi = std::max(PathsArea(pr), PathsArea(pm));
      double slack = kChordError * perim * 4 + 1e-6;
      EXPECT_GE(area, lo - slack);
      EXPECT_LE(area, hi + slack);
    }
  }
}

// Inward offsets of a valid dense contour are one region of Clipper's area. The wave r = 100 +
// 5 sin 50t bends at its crests tighter than the distance, so the raw offset folds over itself
// there thousands of times; the trimming once took crossings inside the cut-away folds for
// kept sides and dropped ends' links, the trace fell apart and every traced loop failed the
// validity filter: no region at all, reported as success.
TEST_F(ClipperComparison, WaveContourOffsetsInwardToClippersArea) {
  constexpr int kVertices = 32000;
  std::vector<GeoPoint> pts;
  for (int i = 0; i < kVertices; ++i) {
    const double t = 2 * M_PI * i / kVertices, r = 100 + 5 * std::sin(50 * t);
    pts.push_back({r * std::cos(t), r * std::sin(t)});
  }
  const RegionPtr wave(PolyRegion(pts));
  const Paths path = RegionPaths(wave.get());
  const double perim = RegionPerimeter(wave.get());
  // Two of the distances that failed, at the kernel's own resolution (kernel_bench
  // checks the milling resolution and more sizes).
  for (double d : {-0.5, -1.0}) {
    SCOPED_TRACE(testing::Message() << "distance " << d);
    const RegionPtr work(CopyRegion(wave.get()));
    const RegionListPtr ours(OffsetRegion(work.get(), d, nullptr, nullptr));
    ASSERT_NE(ours.get(), nullptr);
    EXPECT_EQ(ListCount(ours.get()), 1);
    ClipperLib::ClipperOffset round(2.0, kChordError * kScale), mitre(1e9, kChordError * kScale);
    Paths pr, pm;
    round.AddPaths(path, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    round.Execute(pr, d * kScale);
    mitre.AddPaths(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    mitre.Execute(pm, d * kScale);
    const double lo = std::min(PathsArea(pr), PathsArea(pm)), hi = std::max(PathsArea(pr), PathsArea(pm));
    const double slack = kChordError * perim * 4;
    const double area = RegionListArea(ours.get());
    EXPECT_GE(area, lo - slack);
    EXPECT_LE(area, hi + slack);
  }
}

}  // namespace clipper_comparison_test
}  // namespace orvel::test
