// Seeded differential test of the region Booleans against Clipper: union, difference and
// intersection of random pairs whose meetings are the hard ones (a region and an identical copy
// of itself, copies shifted by 1e-9 .. 1e-4 at the kernel's own resolution and at the milling
// resolution, circles and slots tangent to rectangles of ordinary sizes, inside-tangent circles
// that also cross a side, kissing circles), regions whose loops touch (holes tangent to a side,
// keyholes, notches and figure eights, judged as the same regions drawn plainly), wavy outlines
// of 256 to 4,096 lines and arcs, features of 1e-3 at the milling resolution, as well as
// general overlaps of polygons with islands, slots, circles and polygons with bulge arcs. Every result must have Clipper's area within what the
// polygonisation of arcs allows, must not be empty where Clipper's has area, and a Boolean that
// returns a failure fails the case too. The seed (ORVEL_BOOLEAN_SEED) and the number of pairs
// (ORVEL_BOOLEAN_CASES) may be given; the seed is printed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ClipperJudge.h"
#include "LoopTestSupport.h"
#include "TouchingShapes.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/loops/LoopRepairs.h"
#include "geomkernel/offsets/RegionBoolean.h"

namespace orvel::test {
namespace boolean_differential_test {

// Pairs per run: each pair is united, subtracted and intersected, so 3 Booleans a pair.
constexpr int kDefaultPairs = 1360;

struct Pair {
  std::string category;
  RegionPtr a, b;
  double resolution = 0;  // 0: the kernel's own
  ClipperLib::Paths judgeA = {};  // where a's loops touch: a drawn plainly
};

GeoPoint Shift(double e, double angle) { return {e * std::cos(angle), e * std::sin(angle)}; }

// The rectangle (x, y)-(x + w, y + h).
struct Rect {
  double x, y, w, h;
};

GeoRegion* RectRegion(const Rect& r) {
  return PolyRegion({{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}});
}

// A circle as one full-circle edge or as two half circles starting at a random angle.
GeoRegion* CircleShape(std::mt19937& rng, const GeoPoint& c, double r) {
  std::uniform_real_distribution<double> unit(0, 1);
  if (unit(rng) < 0.5) return CircleRegion(c, r);
  const double a = unit(rng) * 2 * M_PI;
  return BulgePolygonRegion({{c.x + r * std::cos(a), c.y + r * std::sin(a)},
                             {c.x - r * std::cos(a), c.y - r * std::sin(a)}},
                            {1, 1});
}

// The point `along` (0..1) of the way along side `side` (0 top, 1 right, 2 bottom, 3 left) and
// `out` outside it (negative: inside).
GeoPoint OnSide(const Rect& r, int side, double along, double out) {
  switch (side) {
    case 0:
      return {r.x + along * r.w, r.y + r.h + out};
    case 1:
      return {r.x + r.w + out, r.y + along * r.h};
    case 2:
      return {r.x + along * r.w, r.y - out};
    default:
      return {r.x - out, r.y + along * r.h};
  }
}

double SideLength(const Rect& r, int side) { return side % 2 == 0 ? r.w : r.h; }

Rect RandomRect(std::mt19937& rng) {
  std::uniform_real_distribution<double> pos(-100, 100), size(8, 60);
  return {pos(rng), pos(rng), size(rng), size(rng)};
}

Pair MakePair(std::mt19937& rng, int kind) {
  std::uniform_real_distribution<double> unit(0, 1), pos(-100, 100), size(10, 80);
  Pair p;
  const GeoPoint c{pos(rng), pos(rng)};
  const double s = size(rng);
  auto near = [&](double f) {
    return GeoPoint{c.x + f * s * (unit(rng) - 0.5), c.y + f * s * (unit(rng) - 0.5)};
  };
  // General overlaps: a first shape about the centre, a second one near it.
  const struct {
    const char* name;
    GeoRegion* (*first)(std::mt19937&, const GeoPoint&, double);
    GeoRegion* (*second)(std::mt19937&, const GeoPoint&, double);
    double spread;
  } overlaps[] = {{"islands x islands", RandomPolygonWithHoles, RandomPolygonWithHoles, 1.2},
                  {"islands x slot", RandomPolygonWithHoles, RandomSlot, 1.0},
                  {"bulges x shape", RandomBulgePolygon, RandomShape, 1.0}};
  switch (kind) {
    case 0:
    case 1:
    case 2: {
      const auto& o = overlaps[kind];
      p.category = o.name;
      p.a.reset(o.first(rng, c, s));
      p.b.reset(o.second(rng, near(o.spread), s * (0.5 + unit(rng))));
      break;
    }
    case 3:
      p.category = "shape x identical copy";
      p.a.reset(RandomShape(rng, c, s));
      p.b.reset(CopyRegion(p.a.get()));
      break;
    case 4:
    case 5: {
      // Copies moved by 1e-9 .. 1e-4, along (e, 0.7 e) or any way, at either resolution.
      static const double kShifts[] = {1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4};
      const double e = kShifts[static_cast<int>(unit(rng) * 6)];
      p.resolution = kind == 5 ? 1e-6 : 0;
      std::ostringstream name;
      name << "shape x copy shifted " << e << (kind == 5 ? " at 1e-6" : "");
      p.category = name.str();
      p.a.reset(RandomShape(rng, c, s));
      const GeoPoint v = unit(rng) < 0.5 ? GeoPoint{e, 0.7 * e} : Shift(e, unit(rng) * 2 * M_PI);
      p.b.reset(ShiftedCopy(p.a.get(), v));
      break;
    }
    case 6: {
      p.category = "rectangle x tangent circle";
      const Rect r = RandomRect(rng);
      const int side = static_cast<int>(unit(rng) * 4);
      const double rad = 2 + 18 * unit(rng);
      p.a.reset(RectRegion(r));
      p.b.reset(CircleShape(rng, OnSide(r, side, 0.05 + 0.9 * unit(rng), rad), rad));
      break;
    }
    case 7: {
      // A slot along a side, inside or outside, its straight side on the rectangle's.
      const Rect r = RandomRect(rng);
      const int side = static_cast<int>(unit(rng) * 4);
      const bool inside = unit(rng) < 0.5;
      p.category = inside ? "rectangle x slot inside along a side" : "rectangle x slot outside along a side";
      const double rad = std::min(2 + 8 * unit(rng), 0.2 * std::min(r.w, r.h));
      // The slot's round ends stay within the side.
      const double lo = rad / SideLength(r, side) + 0.01, span = 1 - 2 * lo;
      const double from = lo + 0.3 * span * unit(rng), to = lo + span * (0.6 + 0.4 * unit(rng));
      const double out = inside ? -rad : rad;
      p.a.reset(RectRegion(r));
      p.b.reset(SlotRegion(OnSide(r, side, from, out), OnSide(r, side, to, out), rad));
      break;
    }
    case 8: {
      // A circle tangent to a side from inside that also crosses the next side.
      p.category = "rectangle x inside-tangent circle crossing a side";
      const Rect r = RandomRect(rng);
      const int side = static_cast<int>(unit(rng) * 4);
      const double rad = (0.2 + 0.25 * unit(rng)) * std::min(r.w, r.h);
      const double along = (0.3 + 0.6 * unit(rng)) * rad / SideLength(r, side);
      p.a.reset(RectRegion(r));
      p.b.reset(CircleShape(rng, OnSide(r, side, along, -rad), rad));
      break;
    }
    case 10:
    case 11:
    case 12:
    case 13: {
      // Regions whose loops touch (a hole tangent to a side, a keyhole, a notch, a figure
      // eight), Clipper given them drawn plainly.
      TouchingPair t = RandomTouchingPair(rng, kind - 10, c, s);
      p.category = t.category;
      p.a = std::move(t.a);
      p.b = std::move(t.b);
      p.judgeA = std::move(t.judge);
      break;
    }
    case 14: {
      // Circles touching from outside or from inside, the second with its ends at the touch or
      // not.
      p.category = "kissing circles";
      const double r1 = 1 + 20 * unit(rng), r2 = 1 + 20 * unit(rng), a = unit(rng) * 2 * M_PI;
      const double apart = unit(rng) < 0.5 ? r1 + r2 : std::fabs(r1 - r2);
      p.a.reset(CircleShape(rng, c, r1));
      p.b.reset(CircleShape(rng, {c.x + apart * std::cos(a), c.y + apart * std::sin(a)}, r2));
      break;
    }
    case 15: {
      // Outlines of 256 to 4,096 points, lines and arcs, the second moved by 3.
      static const int kPoints[] = {256, 256, 512, 512, 1024, 2048, 4096};
      const int n = kPoints[static_cast<int>(unit(rng) * 7)];
      p.category = "wavy outline x moved wavy outline";
      p.a.reset(WavyOutline(rng, n, c));
      p.b.reset(WavyOutline(rng, n, {c.x + 3, c.y}));
      break;
    }
    case 16: {
      // A feature of 1e-3 inside a 10 mm plate or across its side, near the origin or far out,
      // at the milling resolution.
      p.category = "plate x 1e-3 feature at 1e-6";
      p.resolution = 1e-6;
      const GeoPoint o = unit(rng) < 0.5 ? GeoPoint{0, 0} : GeoPoint{1e5, 1e5};
      p.a.reset(RectRegion({o.x, o.y, 10, 10}));
      const GeoPoint f{o.x + (unit(rng) < 0.5 ? 10 : 0.5 + 9 * unit(rng)), o.y + 0.5 + 9 * unit(rng)};
      const double e = 1e-3, turn = unit(rng) * M_PI;
      const int kind = static_cast<int>(unit(rng) * 3);
      p.b.reset(kind == 0   ? CircleShape(rng, f, e)
                : kind == 1 ? PolyRegion(TurnedAll({{-e / 2, -e / 2}, {e / 2, -e / 2}, {e / 2, e / 2}, {-e / 2, e / 2}}, turn, f))
                            : SlotRegion(Turned({-0.3, 0}, turn, f), Turned({0.3, 0}, turn, f), e / 2));
      break;
    }
    default: {
      p.category = "rectangle x shifted copy at 1e-6";
      const Rect r = RandomRect(rng);
      static const double kShifts[] = {1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4};
      const double e = kShifts[static_cast<int>(unit(rng) * 6)];
      p.resolution = 1e-6;
      p.a.reset(RectRegion(r));
      p.b.reset(ShiftedCopy(p.a.get(), {e, 0.7 * e}));
      break;
    }
  }
  return p;
}
constexpr int kKinds = 17;

struct Tally {
  int cases = 0, wrong = 0, failed = 0;  // failed: returned no result (counted as wrong too)
};

class BooleanDifferential : public KernelLeakTest {};

TEST_F(BooleanDifferential, BooleansAgreeWithClipperOnSeededHardCases) {
  const uint32_t seed = JudgeSeed("ORVEL_BOOLEAN_SEED", 20250611);
  const int pairs = JudgeCaseCount("ORVEL_BOOLEAN_CASES", kDefaultPairs);
  std::mt19937 rng(seed);
  std::map<std::string, Tally> tally;
  int cases = 0, wrong = 0, failed = 0, reported = 0;
  const struct {
    JudgeOp op;
    GeoList* (*ours)(GeoRegion*, GeoRegion*, GeoList*);
  } ops[] = {{JudgeOp::Unite, UniteRegions},
             {JudgeOp::Subtract, SubtractRegion},
             {JudgeOp::Intersect, IntersectRegions}};
  for (int i = 0; i < pairs; ++i) {
    Pair p = MakePair(rng, i % kKinds);
    ASSERT_TRUE(p.a && p.b) << p.category << " case " << i;
    const ClipperLib::Paths pa = p.judgeA.empty() ? RegionPaths(p.a.get()) : p.judgeA, pb = RegionPaths(p.b.get());
    const double slack = JudgeAreaSlack(RegionPerimeter(p.a.get()) + RegionPerimeter(p.b.get()));
    for (const auto& op : ops) {
      const ClipperAnswer theirs = ClipperBoolean(op.op, pa, pb);
      std::string fault;
      double area = 0;
      bool made = false;
      {
        const ResolutionGuard guard;
        if (p.resolution > 0) SetResolution(p.resolution);
        const RegionPtr ca(CopyRegion(p.a.get())), cb(CopyRegion(p.b.get()));
        const RegionListPtr ours(op.ours(ca.get(), cb.get(), nullptr));
        made = ours != nullptr;
        if (!ours) {
          fault = "returned a failure";
        } else {
          area = RegionListArea(ours.get());
          if (std::fabs(area - theirs.area) > slack)
            fault = "area differs";
          else if (ListCount(ours.get()) == 0 && theirs.area > slack)
            fault = "empty";
        }
      }
      ++cases;
      Tally& t = tally[p.category];
      ++t.cases;
      if (fault.empty()) continue;
      ++wrong;
      ++t.wrong;
      if (!made) {
        ++failed;
        ++t.failed;
      }
      if (++reported <= 20)
        ADD_FAILURE() << p.category << " case " << i << " " << JudgeOpName(op.op) << ": " << fault
                      << ", area " << area << " where Clipper has " << theirs.area << " (slack "
                      << slack << ")";
    }
  }
  for (const auto& [name, t] : tally)
    std::printf("%-52s %5d Booleans %4d wrong (%d of them no result)\n", name.c_str(), t.cases,
                t.wrong, t.failed);
  std::printf("%d Booleans, %d wrong, %d of them no result (seed %u)\n", cases, wrong, failed, seed);
  EXPECT_EQ(wrong, 0) << "seed " << seed;
  EXPECT_GE(cases, 3 * std::min(pairs, kDefaultPairs));
}

}  // namespace boolean_differential_test
}  // namespace orvel::test
