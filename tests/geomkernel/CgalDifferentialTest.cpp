// Seeded differential test of the region Booleans against CGAL's exact Booleans of line-and-arc
// polygons, on the meetings Clipper's chords blur: circles tangent from outside and inside
// (their ends at the touch or not), circles and slots tangent to rectangles, inside-tangent
// circles that also cross a side, holes tangent to the outer loop, keyholes, notches and
// figure-eight loops (CGAL is given them drawn plainly), copies turned by 1e-12 .. 1e-7 rad,
// features of 1e-3 touching a plate at the milling resolution, and grids of kissing circles
// united at once. Every Boolean must come back (a failure returned is a wrong answer) with CGAL's
// area within what the kernel's tolerance allows (Slack). ORVEL_CGAL_SEED and ORVEL_CGAL_CASES
// set the seed and the number of cases; each case draws from its own generator, seed + index x
// kCaseSeedStep, so a failing case is run alone with the seed its report prints and one case.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CgalJudge.h"
#include "ClipperJudge.h"
#include "LoopTestSupport.h"
#include "TouchingShapes.h"
#include "geomkernel/curves/CurveSupport.h"
#include "geomkernel/curves/GeoArc.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/loops/LoopRepairs.h"
#include "geomkernel/numerics/GeoTolerance.h"
#include "geomkernel/offsets/RegionBoolean.h"

namespace orvel::test {
namespace cgal_differential_test {

constexpr int kDefaultCases = 3000;
constexpr int kDefaultGrids = 150;
constexpr uint32_t kCaseSeedStep = 7919;

// The kernel's operands (a may touch itself) and CGAL's: `plain` the same regions as a drawn
// plainly (empty: a itself), their union the operand.
struct Pair : TouchingPair {
  double resolution = 0;  // 0: the kernel's own
};

CgalOperand Operand(const RegionPtr& drawn, const std::vector<RegionPtr>& plain) {
  if (plain.empty()) return {drawn.get()};
  CgalOperand out;
  for (const RegionPtr& r : plain) out.push_back(r.get());
  return out;
}

GeoRegion* Rectangle(double x, double y, double w, double h) {
  return PolyRegion({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

// A circle as one full-circle edge, as two half circles meeting at angle `at` and opposite, or
// as two half circles meeting at a random angle.
GeoRegion* Circle(std::mt19937& rng, const GeoPoint& c, double r, double at) {
  std::uniform_real_distribution<double> unit(0, 1);
  const int form = static_cast<int>(unit(rng) * 3);
  if (form == 0) return CircleRegion(c, r);
  const double a = form == 1 ? at : unit(rng) * 2 * M_PI;
  return BulgePolygonRegion({{c.x + r * std::cos(a), c.y + r * std::sin(a)}, {c.x - r * std::cos(a), c.y - r * std::sin(a)}},
                            {1, 1});
}

// The point `along` (0..1) of the way along side `side` (0 bottom, 1 right, 2 top, 3 left) of
// the rectangle (x, y, w, h), `out` outside it (negative: inside); the outward normal in *n.
GeoPoint OnSide(double x, double y, double w, double h, int side, double along, double out, GeoPoint* n) {
  static const GeoPoint normals[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
  *n = normals[side];
  const GeoPoint p = side == 0 ? GeoPoint{x + along * w, y}
                     : side == 1 ? GeoPoint{x + w, y + along * h}
                     : side == 2 ? GeoPoint{x + along * w, y + h}
                                 : GeoPoint{x, y + along * h};
  return {p.x + out * n->x, p.y + out * n->y};
}

Pair MakePair(std::mt19937& rng, int kind) {
  std::uniform_real_distribution<double> unit(0, 1), pos(-100, 100), size(10, 80);
  Pair p;
  const GeoPoint c{pos(rng), pos(rng)};
  const double s = size(rng);
  const double x = pos(rng), y = pos(rng), w = 8 + 52 * unit(rng), h = 8 + 52 * unit(rng);
  const int side = static_cast<int>(unit(rng) * 4);
  GeoPoint n;
  switch (kind) {
    case 0: {
      // Circles touching from outside or from inside.
      const double r1 = 1 + 20 * unit(rng), r2 = 1 + 20 * unit(rng), a = unit(rng) * 2 * M_PI;
      const bool outside = unit(rng) < 0.5;
      const double apart = outside ? r1 + r2 : std::fabs(r1 - r2);
      p.category = outside ? "circles touching from outside" : "circles touching from inside";
      p.a.reset(Circle(rng, c, r1, a));
      p.b.reset(Circle(rng, {c.x + apart * std::cos(a), c.y + apart * std::sin(a)}, r2, a + (outside ? M_PI : 0)));
      break;
    }
    case 1: {
      // A circle tangent to a side from outside or inside (a plate less a hole drawn to its
      // edge, when subtracted).
      const bool outside = unit(rng) < 0.5;
      const double rad = (0.05 + 0.4 * unit(rng)) * std::min(w, h);
      p.category = outside ? "rectangle x circle tangent outside" : "rectangle x circle tangent inside";
      const GeoPoint q = OnSide(x, y, w, h, side, 0.05 + 0.9 * unit(rng), outside ? rad : -rad, &n);
      p.a.reset(Rectangle(x, y, w, h));
      p.b.reset(Circle(rng, q, rad, std::atan2(n.y, n.x) + (outside ? M_PI : 0)));
      break;
    }
    case 2: {
      // A slot along a side, inside or outside, its straight side on the rectangle's.
      const bool inside = unit(rng) < 0.5;
      p.category = inside ? "rectangle x slot inside along a side" : "rectangle x slot outside along a side";
      const double rad = std::min(2 + 8 * unit(rng), 0.2 * std::min(w, h));
      const double lo = rad / (side % 2 == 0 ? w : h) + 0.01, span = 1 - 2 * lo;
      const double from = lo + 0.3 * span * unit(rng), to = lo + span * (0.6 + 0.4 * unit(rng));
      p.a.reset(Rectangle(x, y, w, h));
      p.b.reset(SlotRegion(OnSide(x, y, w, h, side, from, inside ? -rad : rad, &n), OnSide(x, y, w, h, side, to, inside ? -rad : rad, &n), rad));
      break;
    }
    case 3: {
      // A circle tangent to a side from inside that also crosses the next side.
      p.category = "rectangle x inside-tangent circle crossing a side";
      const double rad = (0.2 + 0.25 * unit(rng)) * std::min(w, h);
      const double along = (0.3 + 0.6 * unit(rng)) * rad / (side % 2 == 0 ? w : h);
      p.a.reset(Rectangle(x, y, w, h));
      p.b.reset(Circle(rng, OnSide(x, y, w, h, side, along, -rad, &n), rad, 0));
      break;
    }
    case 4: {
      // A plate with a hole tangent to a side and a circle tangent to the hole, inside it or
      // holding it.
      p.category = "plate with a hole tangent to a side x circle tangent to the hole";
      const double rr = 2 + 13 * unit(rng), r2 = 1 + 10 * unit(rng), a = unit(rng) * 2 * M_PI;
      // The hole keeps within the 60 x 40 plate's other sides.
      const double room = rr / (side % 2 == 0 ? 60 : 40) + 0.01;
      GeoPoint hole;
      p.a.reset(PlateWithTangentHole(side, room + (1 - 2 * room) * unit(rng), rr, static_cast<int>(unit(rng) * 3), &hole));
      p.b.reset(Circle(rng, {hole.x + (rr - r2) * std::cos(a), hole.y + (rr - r2) * std::sin(a)}, r2, a));
      break;
    }
    case 5:
    case 6:
    case 7:
    case 10: {
      // Regions whose loops touch (a hole tangent to a side, a keyhole, a notch, a figure
      // eight) and a shape over the touch, CGAL given them drawn plainly.
      static_cast<TouchingPair&>(p) = RandomTouchingPair(rng, kind == 10 ? 0 : kind - 4, c, s);
      break;
    }
    case 8: {
      // A copy turned by 1e-12 .. 1e-7 rad about a point of its own: sides and arcs that all
      // but coincide.
      static const double kTurns[] = {1e-12, 1e-11, 1e-10, 1e-9, 1e-8, 1e-7};
      const double t = kTurns[static_cast<int>(unit(rng) * 6)] * (unit(rng) < 0.5 ? 1 : -1);
      std::ostringstream name;
      name << "shape x copy turned by " << std::fabs(t);
      p.category = name.str();
      p.a.reset(RandomShape(rng, c, s));
      p.b.reset(CopyRegion(p.a.get()));
      RotateRegion(p.b.get(), c, t);
      break;
    }
    case 9: {
      // A feature of 1e-3 touching a 10 mm plate's side from inside or outside, or lying along
      // it, near the origin or far out, at the milling resolution.
      p.resolution = 1e-6;
      const GeoPoint o = unit(rng) < 0.5 ? GeoPoint{0, 0} : GeoPoint{1e5, 1e5};
      const double e = 1e-3, sign = unit(rng) < 0.5 ? 1 : -1;
      const int form = static_cast<int>(unit(rng) * 3);
      // The circle of radius 1e-3, the square and the slot 1e-3 across.
      const GeoPoint q = OnSide(o.x, o.y, 10, 10, side, 0.05 + 0.9 * unit(rng), sign * (form == 0 ? e : e / 2), &n);
      p.a.reset(Rectangle(o.x, o.y, 10, 10));
      const GeoPoint along{-n.y * 0.3, n.x * 0.3};
      p.b.reset(form == 0   ? Circle(rng, q, e, std::atan2(n.y, n.x) + (sign > 0 ? M_PI : 0))
                : form == 1 ? PolyRegion(TurnedAll({{-e / 2, -e / 2}, {e / 2, -e / 2}, {e / 2, e / 2}, {-e / 2, e / 2}}, 0, q))
                            : SlotRegion({q.x - along.x, q.y - along.y}, {q.x + along.x, q.y + along.y}, e / 2));
      p.category = form == 0 ? "plate x 1e-3 circle touching a side at 1e-6"
                   : form == 1 ? "plate x 1e-3 square on a side at 1e-6"
                               : "plate x 1e-3 slot along a side at 1e-6";
      break;
    }
  }
  return p;
}
constexpr int kKinds = 11;

// How far the kernel's area may lie from the exact one. The kernel takes points within
// GeoTolerance (1e-11 at its own resolution, 1e-5 at the milling resolution) for one, so where
// the operands meet it may put the result's boundary that far from the exact one: the
// tolerance along the smaller operand's perimeter (the boundary that can meet the other), with
// a margin of four; and 1e-9 of the areas for the rounding of the operands CGAL is given to
// doubles. The kernel's right answers lie within a thousandth of this.
double Slack(double areaA, double areaB, double perimeterA, double perimeterB) {
  return 1e-9 * (std::fabs(areaA) + std::fabs(areaB)) + 4 * GeoTolerance * std::min(perimeterA, perimeterB);
}

struct Tally {
  int cases = 0, wrong = 0, failed = 0;
  double worst = 0;  // largest error as a share of the slack
};

void Print(const std::map<std::string, Tally>& tally) {
  for (const auto& [name, t] : tally)
    std::printf("%-52s %5d Booleans %4d wrong (%d failures returned), largest error %.2g of the slack\n", name.c_str(), t.cases,
                t.wrong, t.failed, t.worst);
}

// The region's loops edge by edge, to the last digit, for a case run alone.
std::string Describe(const GeoRegion* region) {
  std::ostringstream s;
  s.precision(17);
  for (GeoListNode* l = ListFirst(region->loops); l; l = ListNext(l)) {
    s << "  loop:\n";
    for (GeoListNode* n = ListFirst(NodeLoop(l)->edges); n; n = ListNext(n)) {
      const GeoEdge* e = NodeEdge(n);
      GeoPoint a, b;
      EdgeStartPoint(e, &a);
      EdgeEndPoint(e, &b);
      s << "    " << (IsArcCurve(e->curve) ? "arc  " : "line ") << a.x << " " << a.y << " -> " << b.x << " " << b.y;
      if (IsArcCurve(e->curve)) s << " bulge " << e->sense * static_cast<const GeoArc*>(e->curve->geometry)->bulge;
      s << "\n";
    }
  }
  return s.str();
}

class CgalDifferential : public KernelLeakTest {};

TEST_F(CgalDifferential, BooleansAgreeWithCgalOnSeededTangencies) {
  const uint32_t seed = JudgeSeed("ORVEL_CGAL_SEED", 20261217);
  const int cases = JudgeCaseCount("ORVEL_CGAL_CASES", kDefaultCases);
  const auto t0 = std::chrono::steady_clock::now();
  std::map<std::string, Tally> tally;
  int booleans = 0, wrong = 0;
  const struct {
    JudgeOp op;
    GeoList* (*ours)(GeoRegion*, GeoRegion*, GeoList*);
  } ops[] = {{JudgeOp::Unite, UniteRegions}, {JudgeOp::Subtract, SubtractRegion}, {JudgeOp::Intersect, IntersectRegions}};
  for (int i = 0; i < cases; ++i) {
    const uint32_t caseSeed = seed + static_cast<uint32_t>(i) * kCaseSeedStep;
    std::mt19937 rng(caseSeed);
    const ResolutionGuard guard;
    Pair p = MakePair(rng, static_cast<int>(rng() % kKinds));
    ASSERT_TRUE(p.a && p.b) << p.category << "; rerun with ORVEL_CGAL_SEED=" << caseSeed << " ORVEL_CGAL_CASES=1";
    const CgalAreas exact = CgalBooleanAreas(Operand(p.a, p.plain), {p.b.get()});
    ASSERT_TRUE(exact.error.empty()) << "CGAL refused " << p.category << ": " << exact.error
                                     << "; rerun with ORVEL_CGAL_SEED=" << caseSeed << " ORVEL_CGAL_CASES=1";
    if (cases == 1)
      std::printf("a (resolution %g):\n%sb:\n%sCGAL: area of a %.17g, of b %.17g, of a n b %.17g\n", p.resolution,
                  Describe(p.a.get()).c_str(), Describe(p.b.get()).c_str(), exact.a, exact.b, exact.intersection);
    if (p.resolution > 0) SetResolution(p.resolution);
    const double slack = Slack(exact.a, exact.b, RegionPerimeter(p.a.get()), RegionPerimeter(p.b.get()));
    for (const auto& op : ops) {
      const RegionPtr ca(CopyRegion(p.a.get())), cb(CopyRegion(p.b.get()));
      const RegionListPtr ours(op.ours(ca.get(), cb.get(), nullptr));
      const double want = exact.Of(op.op), area = ours ? RegionListArea(ours.get()) : NAN;
      Tally& t = tally[p.category];
      ++t.cases;
      ++booleans;
      if (ours) t.worst = std::max(t.worst, std::fabs(area - want) / slack);
      if (ours && std::fabs(area - want) <= slack && (ListCount(ours.get()) > 0 || want <= slack)) continue;
      ++t.wrong;
      t.failed += !ours;
      if (++wrong <= 20)
        ADD_FAILURE() << p.category << " " << JudgeOpName(op.op) << ": "
                      << (!ours ? "returned a failure" : ListCount(ours.get()) == 0 ? "empty" : "area differs")
                      << ", area " << area << " where CGAL has " << want << " (slack " << slack
                      << "); rerun with ORVEL_CGAL_SEED=" << caseSeed << " ORVEL_CGAL_CASES=1";
    }
  }
  Print(tally);
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("%d Booleans of %d pairs in %.1f s, %d wrong (seed %u)\n", booleans, cases, secs, wrong, seed);
  EXPECT_EQ(wrong, 0) << "seed " << seed;
}

// The judge itself, where Clipper's chords blur nothing: CGAL's areas of the Booleans of
// overlapping random shapes (polygons with islands, slots, circles, polygons with bulge arcs)
// lie within the chords' slack of Clipper's.
TEST_F(CgalDifferential, JudgeAgreesWithClipperOnGeneralOverlaps) {
  const uint32_t seed = JudgeSeed("ORVEL_CGAL_SEED", 20261219);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int i = 0; i < 300; ++i) {
    const GeoPoint c{200 * unit(rng) - 100, 200 * unit(rng) - 100};
    const double s = 10 + 70 * unit(rng);
    const RegionPtr a(RandomShape(rng, c, s));
    const RegionPtr b(RandomShape(rng, {c.x + s * (unit(rng) - 0.5), c.y + s * (unit(rng) - 0.5)}, s * (0.5 + unit(rng))));
    ASSERT_TRUE(a && b);
    const CgalAreas exact = CgalBooleanAreas({a.get()}, {b.get()});
    ASSERT_TRUE(exact.error.empty()) << exact.error << " (case " << i << ")";
    const double slack = JudgeAreaSlack(RegionPerimeter(a.get()) + RegionPerimeter(b.get()));
    for (JudgeOp op : {JudgeOp::Unite, JudgeOp::Subtract, JudgeOp::Intersect}) {
      const ClipperAnswer theirs = ClipperBoolean(op, RegionPaths(a.get()), RegionPaths(b.get()));
      EXPECT_NEAR(exact.Of(op), theirs.area, slack) << JudgeOpName(op) << " (case " << i << ")";
    }
  }
}

// Circles of a grid of k x k places spaced 2r apart from o, in the plate of the grid whose sides
// touch the outer places' circles of radius r: the circles united at once
// (MergeOverlappingRegions) and the plate less them (SubtractRegions), judged by CGAL; a wrong
// answer is told with how to run its case again.
void JudgeGrid(const GeoList* grid, const GeoPoint& o, double r, int k, const std::string& rerun,
               std::map<std::string, Tally>* tally, int* wrong) {
  CgalOperand circles;
  double perimeter = 0;
  for (GeoListNode* n = ListFirst(grid); n; n = ListNext(n)) {
    circles.push_back(NodeRegion(n));
    perimeter += RegionPerimeter(NodeRegion(n));
  }
  const RegionPtr plate(Rectangle(o.x - r, o.y - r, 2 * r * k, 2 * r * k));
  const CgalAreas exact = CgalBooleanAreas({plate.get()}, circles);
  ASSERT_TRUE(exact.error.empty()) << "CGAL refused the grid: " << exact.error << "; " << rerun;
  const double slack = Slack(exact.a, exact.b, 8 * r * k, perimeter);
  auto judge = [&](const char* what, const GeoList* ours, double want) {
    Tally& t = (*tally)[what];
    ++t.cases;
    const double area = ours ? RegionListArea(ours) : NAN;
    if (ours) t.worst = std::max(t.worst, std::fabs(area - want) / slack);
    if (ours && std::fabs(area - want) <= slack) return;
    ++t.wrong;
    t.failed += !ours;
    if (++*wrong <= 20)
      ADD_FAILURE() << what << " of " << circles.size() << " circles of radius " << r << " in " << k
                    << " x " << k << ": " << (ours ? "area differs" : "returned a failure")
                    << ", area " << area << " where CGAL has " << want << " (slack " << slack
                    << "); " << rerun;
  };
  {
    const RegionListPtr copy(ListNew());
    for (const GeoRegion* c : circles) ListAppend(copy.get(), CopyRegion(c));
    const RegionListPtr merged(MergeOverlappingRegions(copy.get(), nullptr));
    judge("grid united at once", merged.get(), exact.b);
  }
  const RegionListPtr holed(SubtractRegions(plate.get(), grid, nullptr));
  judge("plate touching the grid less the grid", holed.get(), exact.Of(JudgeOp::Subtract));
}

// Two circles of kissing grids that the Booleans once failed on: where they touch lies a joint
// of one (two half circles meeting at the touch), or the joint lies 1.8e-5 past the touch, so
// the arc from the touch to it is short enough that its ends' rounding turns its direction by
// more than the angle taken as one direction. The circles are placed as the grids place them
// (their radii changed by the shares given, their halves meeting at the angle given).
TEST_F(CgalDifferential, KissingCirclesTouchingAtAJointAgreeWithCgal) {
  const struct {
    GeoPoint o;
    double r;
    int k;
    struct {
      int x, y;
      double change, joint;
    } circles[2];
  } cases[] = {
      // clang-format off
      {{30.579335258974766, 2.3097409663488833}, 5.225104757739941, 2, {{0, 0, 0, 0}, {0, 1, 0, M_PI / 2}}},
      {{21.653738746254163, -90.375412991987361}, 4.3311235368942658, 4, {{2, 1, 0, 2.182677298492834}, {3, 1, 0, 0}}},
      {{-6.5613927366001974, 43.352977609687713}, 2.7194112684367711, 4, {{0, 3, 0, 0.90479622746576083}, {1, 3, 0, 0}}},
      {{-67.547373256759585, 32.394267978038698}, 3.0458931669181202, 6, {{2, 0, -1e-9, 0}, {2, 1, 1e-9, M_PI / 2}}},
      {{71.719154218845063, 11.947484402070501}, 5.2007535214377958, 7, {{0, 2, 0, 0}, {0, 3, 0, M_PI / 2}}},
      {{-76.063087281392427, 34.038028503859636}, 3.4858173319411234, 7, {{0, 2, 0, -3.1415874511408965}, {1, 2, 0, 0}}},
      // clang-format on
  };
  std::map<std::string, Tally> tally;
  int wrong = 0;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& g = cases[i];
    const RegionListPtr grid(ListNew());
    for (const auto& c : g.circles) {
      const GeoPoint at{g.o.x + 2 * g.r * c.x, g.o.y + 2 * g.r * c.y};
      const double rr = g.r * (1 + c.change);
      const GeoPoint u{rr * std::cos(c.joint), rr * std::sin(c.joint)};
      ListAppend(grid.get(),
                 BulgePolygonRegion({{at.x + u.x, at.y + u.y}, {at.x - u.x, at.y - u.y}}, {1, 1}));
    }
    JudgeGrid(grid.get(), g.o, g.r, g.k, "case " + std::to_string(i), &tally, &wrong);
  }
  Print(tally);
  EXPECT_EQ(wrong, 0);
}

// Grids of k x k circles of radius r spaced 2r apart, most exactly kissing their neighbours,
// some a little larger or smaller (overlapping or apart by 1e-9 .. 1e-3 of r), in a plate whose
// sides touch the outer circles: the grid united at once (MergeOverlappingRegions)
// and the plate less the grid (SubtractRegions).
TEST_F(CgalDifferential, KissingCircleGridsAgreeWithCgal) {
  const uint32_t seed = JudgeSeed("ORVEL_CGAL_GRID_SEED", 20261218);
  const int cases = JudgeCaseCount("ORVEL_CGAL_GRID_CASES", kDefaultGrids);
  const auto t0 = std::chrono::steady_clock::now();
  std::map<std::string, Tally> tally;
  int wrong = 0;
  for (int i = 0; i < cases; ++i) {
    const uint32_t caseSeed = seed + static_cast<uint32_t>(i) * kCaseSeedStep;
    std::mt19937 rng(caseSeed);
    std::uniform_real_distribution<double> unit(0, 1);
    const int k = 2 + static_cast<int>(unit(rng) * 6);
    const double r = 0.5 + 5 * unit(rng);
    const GeoPoint o{200 * unit(rng) - 100, 200 * unit(rng) - 100};
    static const double kChanges[] = {1e-9, -1e-9, 1e-6, -1e-6, 1e-3, -1e-3};
    const RegionListPtr grid(ListNew());
    for (int x = 0; x < k; ++x)
      for (int y = 0; y < k; ++y) {
        const double rr = unit(rng) < 0.7 ? r : r * (1 + kChanges[static_cast<int>(unit(rng) * 6)]);
        ListAppend(grid.get(), Circle(rng, {o.x + 2 * r * x, o.y + 2 * r * y}, rr,
                                      unit(rng) < 0.5 ? 0 : M_PI / 2));
      }
    if (cases == 1)
      for (GeoListNode* n = ListFirst(grid.get()); n; n = ListNext(n))
        std::printf("circle:\n%s", Describe(NodeRegion(n)).c_str());
    std::ostringstream rerun;
    rerun << "rerun with ORVEL_CGAL_GRID_SEED=" << caseSeed << " ORVEL_CGAL_GRID_CASES=1";
    JudgeGrid(grid.get(), o, r, k, rerun.str(), &tally, &wrong);
    if (HasFatalFailure()) return;
  }
  Print(tally);
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("%d grids in %.1f s, %d wrong (seed %u)\n", cases, secs, wrong, seed);
  EXPECT_EQ(wrong, 0) << "seed " << seed;
}

}  // namespace cgal_differential_test
}  // namespace orvel::test
