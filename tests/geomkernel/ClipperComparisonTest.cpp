// Differential check of the region Booleans and offsets against the Clipper library on seeded
// random rectangles, circles, stars and shapes with islands: areas of unions, differences and
// intersections agree within chord error x perimeter (arcs are polygonised for Clipper), region
// and hole counts agree, and the identities A u B = A + B - A n B and A - B = A - A n B hold.
#include <gtest/gtest.h>

#include <clipper.hpp>

#include <cmath>
#include <random>
#include <vector>

#include "LoopTestSupport.h"
#include "geomkernel/curves/CurveMeasures.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/loops/LoopRepairs.h"
#include "geomkernel/offsets/RegionBoolean.h"
#include "geomkernel/offsets/RegionOffset.h"

namespace orvel::test {
namespace clipper_comparison_test {

constexpr double kScale = 1e6;       // Clipper works on integers
constexpr double kChordError = 1e-3;  // polygonisation of arcs for Clipper
constexpr int kCases = 200;

using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

// Polygonises a loop into a Clipper path, arcs at the chord error.
Path LoopPath(const GeoLoop* loop) {
  Path path;
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
    GeoEdge* e = NodeEdge(n);
    GeoCurve* c = e->curve;
    int segs = std::max(1, CurveSegmentCount(c, c->start.t, c->end.t, kChordError));
    for (int i = 0; i < segs; ++i) {
      double f = static_cast<double>(i) / segs;
      double t = e->sense > 0 ? c->start.t + f * (c->end.t - c->start.t)
                              : c->end.t - f * (c->end.t - c->start.t);
      CurveParam p{t, static_cast<int>(t)};
      GeoPoint q;
      CurveEvalPoint(c, p, &q);
      path.push_back(IntPoint(std::llround(q.x * kScale), std::llround(q.y * kScale)));
    }
  }
  return path;
}

Paths RegionPaths(const GeoRegion* r) {
  Paths out;
  for (GeoListNode* n = ListFirst(r->loops); n; n = ListNext(n)) out.push_back(LoopPath(NodeLoop(n)));
  return out;
}

double PathsArea(const Paths& p) {
  double a = 0;
  for (const auto& path : p) a += ClipperLib::Area(path);
  return a / (kScale * kScale);
}

double Perimeter(const GeoRegion* r) {
  double len = 0;
  for (GeoListNode* n = ListFirst(r->loops); n; n = ListNext(n))
    for (GeoListNode* e = ListFirst(NodeLoop(n)->edges); e; e = ListNext(e)) len += CurveLength(NodeEdge(e)->curve);
  return len;
}

int HoleCount(const GeoList* regions) {
  int h = 0;
  for (GeoListNode* n = ListFirst(regions); n; n = ListNext(n)) h += ListCount(NodeRegion(n)->loops) - 1;
  return h;
}

int ClipperOuterCount(const ClipperLib::PolyTree& tree, int* holes) {
  int outers = 0;
  *holes = 0;
  for (ClipperLib::PolyNode* n = tree.GetFirst(); n; n = n->GetNext()) {
    if (n->IsHole()) ++*holes;
    else ++outers;
  }
  return outers;
}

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
    double tol = kChordError * (Perimeter(a.get()) + Perimeter(b.get())) + 1e-6;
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
    double perim = Perimeter(a.get());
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

}  // namespace clipper_comparison_test
}  // namespace orvel::test
