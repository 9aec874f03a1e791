// Seeded differential test of the region offset against Clipper: polygons with holes, slots,
// circles, polygons with bulge arcs, discs joined by a neck that an inward offset splits, and
// open rings that an outward offset closes into a ring with a hole (half the time by exactly
// half the neck or the slit), convex polygons whose short sides an inward offset keeps or
// loses, and regions whose loops touch (holes tangent to a side, keyholes, notches, figure
// eights, judged as the same regions drawn plainly), polygons on a grid of a quarter or an
// eighth shrunk by eighths, whose offsets split into parts that touch at exactly one point, and
// shapes whose offsets meet shallow crossings (slivers, wobbling sides, arcs ending beside each
// other, cusps), each offset inward or outward (some far enough to vanish) at the kernel's own
// resolution and at the milling resolution 1e-6. Clipper offsets the same shapes polygonised
// within a chord error (slivers and wobbling sides are held instead to their areas in closed
// form, finer than Clipper's grid); the areas, and the area of what lies in one offset and not
// the other, must agree within what that polygonisation can explain, an offset Clipper gives
// area must not come back empty, and a returned failure counts as a wrong answer too.
//
// ORVEL_OFFSET_DIFF_SEED and ORVEL_OFFSET_DIFF_CASES override the seed and the number of cases;
// every case draws from its own generator seeded by seed + index x kCaseSeedStep, so a failing
// case is run alone with the seed the failure report prints and one case.
#include <gtest/gtest.h>

#include <clipper.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ClipperJudge.h"
#include "LoopTestSupport.h"
#include "TouchingShapes.h"
#include "../support/SanitizedSlice.h"
#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/curves/CurveMeasures.h"
#include "geomkernel/loops/LoopChaining.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/loops/LinkGraph.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopTracing.h"
#include "geomkernel/offsets/OffsetEnvelope.h"
#include "geomkernel/offsets/OffsetTrim.h"
#include "geomkernel/offsets/RawOffset.h"
#include "geomkernel/offsets/RegionOffset.h"

namespace orvel::test {
namespace offset_clipper_diff_test {

constexpr uint32_t kDefaultSeed = 20250611;
constexpr int kDefaultCases = 1200;
constexpr uint32_t kCaseSeedStep = 7919;
constexpr double kMillingResolution = 1e-6;
constexpr int kMaxReported = 12;
// Grid polygons: corners within these many grid steps of the origin, near or far, and the
// largest distance they are shrunk by, in eighths.
constexpr int kGridNear = 4;
constexpr int kGridFar = 200;
constexpr int kGridEighths = 8;
/// The narrowest a sliver's offset is drawn, in merge distances.
constexpr double kResolvedWidth = 20;

using ClipperLib::Path;
using ClipperLib::Paths;

// ---- shapes ---------------------------------------------------------------------------------
// The judge's shapes, and beside them the ones an offset splits, closes or empties in its own
// ways: holes of every kind, deep bulges, discs on a neck, open rings, convex polygons.

/// A closed loop: its points and the bulge of each side (0: a line), the way the judge takes
/// them; the judge turns outer loops counter-clockwise and islands clockwise.
struct BulgeLoop {
  std::vector<GeoPoint> pts;
  std::vector<double> bulges;
};

BulgeLoop Circle(GeoPoint c, double r) { return {{{c.x + r, c.y}, {c.x - r, c.y}}, {1.0, 1.0}}; }

// A star-shaped polygon: n vertices at angles spaced about evenly, radii within [lo, 1] x r.
BulgeLoop StarPolygon(std::mt19937& rng, GeoPoint c, double r, int n, double lo) {
  std::uniform_real_distribution<double> unit(0, 1);
  const double phase = unit(rng) * 2 * M_PI;
  BulgeLoop l;
  for (int i = 0; i < n; ++i) {
    const double a = phase + 2 * M_PI * (i + 0.35 * (unit(rng) - 0.5)) / n;
    const double rr = r * (lo + (1 - lo) * unit(rng));
    l.pts.push_back({c.x + rr * std::cos(a), c.y + rr * std::sin(a)});
    l.bulges.push_back(0);
  }
  return l;
}

BulgeLoop Slot(GeoPoint c, double length, double width, double angle) {
  const double cs = std::cos(angle), sn = std::sin(angle), h = width / 2, a = length / 2;
  auto at = [&](double x, double y) { return GeoPoint{c.x + x * cs - y * sn, c.y + x * sn + y * cs}; };
  return {{at(-a, -h), at(a, -h), at(a, h), at(-a, h)}, {0.0, 1.0, 0.0, 1.0}};
}

/// The region of the outer loop and its islands; null when the judge cannot build it.
GeoRegion* LoopsRegion(const BulgeLoop& outer, const std::vector<BulgeLoop>& islands = {}) {
  std::vector<std::vector<GeoPoint>> pts;
  std::vector<std::vector<double>> bulges;
  for (const BulgeLoop& l : islands) {
    pts.push_back(l.pts);
    bulges.push_back(l.bulges);
  }
  GeoRegion* r = BulgePolygonRegion(outer.pts, outer.bulges, pts, bulges);
  if (r && ListCount(r->loops) != static_cast<int>(islands.size()) + 1) {
    FreeRegion(r);
    return nullptr;
  }
  return r;
}

// Holes of a few kinds placed inside a disc of radius room around c, apart from one another.
std::vector<BulgeLoop> Holes(std::mt19937& rng, GeoPoint c, double room, int count) {
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<std::pair<GeoPoint, double>> placed;
  std::vector<BulgeLoop> holes;
  for (int tries = 0; static_cast<int>(placed.size()) < count && tries < 40; ++tries) {
    const double r = room * (0.12 + 0.2 * unit(rng));
    const double at = (room - r) * std::sqrt(unit(rng)), a = unit(rng) * 2 * M_PI;
    const GeoPoint h{c.x + at * std::cos(a), c.y + at * std::sin(a)};
    bool apart = true;
    for (const auto& [q, qr] : placed) apart = apart && std::hypot(q.x - h.x, q.y - h.y) > r + qr + 0.05 * room;
    if (!apart) continue;
    placed.push_back({h, r});
    const int kind = static_cast<int>(unit(rng) * 3);
    holes.push_back(kind == 0   ? Circle(h, r)
                    : kind == 1 ? Slot(h, r * (0.2 + unit(rng)), r * 0.8, unit(rng) * M_PI)
                                : StarPolygon(rng, h, r, 3 + static_cast<int>(unit(rng) * 6), 0.6));
  }
  return holes;
}

/// A shape: the region, what it is (for reports) and a length the distances are drawn against.
struct Shape {
  const char* kind;
  RegionPtr region;
  double size;
  /// Where the region's loops touch: the same region drawn plainly, for Clipper.
  Paths judge = {};
  /// A distance at which the offset's boundary touches itself (NaN: none), taken half the time
  /// (always where the area below is known).
  double exact = NAN;
  /// The distance the case is offset by, where the shape sets it (NaN: one is drawn).
  double distance = NAN;
  /// Judged within the chord error along curves only, not along the whole boundary.
  bool curvesOnly = false;
  /// The offset's area by exact's distance in closed form (NaN: Clipper judges), and how far
  /// an answer may lie from it.
  double area = NAN, areaSlack = 0;
};

Shape PolygonWithHoles(std::mt19937& rng) {
  std::uniform_real_distribution<double> unit(0, 1);
  const double R = 10 + 30 * unit(rng);
  const GeoPoint c{60 * unit(rng) - 30, 60 * unit(rng) - 30};
  const BulgeLoop outer = StarPolygon(rng, c, R, 5 + static_cast<int>(unit(rng) * 20), 0.55);
  // The star's edges keep out of the disc of radius 0.37 R (its closest vertex at 0.55 R, its
  // widest gap between vertices under 95 degrees).
  const std::vector<BulgeLoop> holes = Holes(rng, c, 0.33 * R, 1 + static_cast<int>(unit(rng) * 4));
  return {"polygon with holes of every kind", RegionPtr(LoopsRegion(outer, holes)), 0.3 * R};
}

Shape DeepBulgePolygon(std::mt19937& rng) {
  std::uniform_real_distribution<double> unit(0, 1);
  const double R = 3 + 30 * unit(rng);
  BulgeLoop l = StarPolygon(rng, {20 * unit(rng), 20 * unit(rng)}, R, 3 + static_cast<int>(unit(rng) * 8), 0.8);
  // Outward bulges up to a half circle; inward ones shallow enough to keep clear of the others.
  for (double& b : l.bulges) {
    const double u = unit(rng);
    b = u < 0.3 ? 0.0 : u < 0.75 ? 0.9 * unit(rng) : -0.25 * unit(rng);
  }
  return {"deep bulge polygon", RegionPtr(LoopsRegion(l)), 0.4 * R};
}

// Two discs joined by a neck narrower than either: an inward offset by more than half the neck
// and less than the smaller radius splits the shape in two.
Shape Dumbbell(std::mt19937& rng) {
  std::uniform_real_distribution<double> unit(0, 1);
  const double r1 = 2 + 10 * unit(rng), r2 = 2 + 10 * unit(rng);
  const double h = 0.5 * std::min(r1, r2) * (0.1 + 0.8 * unit(rng));  // half the neck
  const double gap = 1 + 10 * unit(rng);
  return {"dumbbell", RegionPtr(DumbbellRegion(r1, r2, h, gap, unit(rng) * 2 * M_PI)), h, {}, -h};
}

// A ring cut open by a slit: an outward offset by more than half the slit closes it into a
// ring with a hole.
Shape OpenRing(std::mt19937& rng) {
  std::uniform_real_distribution<double> unit(0, 1);
  const double R = 5 + 20 * unit(rng), r = R * (0.3 + 0.5 * unit(rng));
  const double slit = (R - r) * (0.05 + 0.6 * unit(rng));
  return {"open ring", RegionPtr(OpenRingRegion(R, r, slit, unit(rng) * 2 * M_PI)), (R - r) / 2, {}, slit / 2};
}

// A convex polygon of lines at random angles round an ellipse, so its sides run from long to
// very short: an inward offset keeps every side, or loses the short ones, or vanishes.
Shape ConvexPolygonShape(std::mt19937& rng) {
  std::uniform_real_distribution<double> unit(0, 1);
  const int n = 3 + static_cast<int>(unit(rng) * 40);
  const double R = 2 + 40 * unit(rng), squash = 0.3 + 0.7 * unit(rng), turn = unit(rng) * 2 * M_PI;
  std::vector<double> angles;
  for (int i = 0; i < n; ++i) angles.push_back(unit(rng) * 2 * M_PI);
  std::sort(angles.begin(), angles.end());
  BulgeLoop l;
  for (double a : angles) {
    const double x = R * std::cos(a), y = R * squash * std::sin(a);
    l.pts.push_back({x * std::cos(turn) - y * std::sin(turn), x * std::sin(turn) + y * std::cos(turn)});
    l.bulges.push_back(0);
  }
  RegionPtr r(LoopsRegion(l));
  const double size = r ? 2 * std::fabs(RegionArea(r.get())) / RegionPerimeter(r.get()) : 0;
  return {"convex polygon", std::move(r), size};
}

// One of the judge's shapes: its size for the distances is the radius of the disc of its
// area-to-perimeter ratio.
Shape JudgeShape(std::mt19937& rng) {
  std::uniform_real_distribution<double> unit(0, 1);
  RegionPtr r(RandomShape(rng, {60 * unit(rng) - 30, 60 * unit(rng) - 30}, 2 + 60 * unit(rng)));
  const double size = r ? 2 * std::fabs(RegionArea(r.get())) / RegionPerimeter(r.get()) : 0;
  return {"judge's shape", std::move(r), size};
}

// Regions whose loops touch: a plate with a hole tangent to a side, a keyhole, a notch, a
// figure eight.
Shape TouchingShape(std::mt19937& rng) {
  std::uniform_real_distribution<double> unit(0, 1);
  const double a = unit(rng) * 2 * M_PI;
  Shape s{"", nullptr, 0};
  switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
    case 0: {
      const double rr = 2 + 13 * unit(rng);
      const int side = static_cast<int>(unit(rng) * 4);
      const double room = rr / (side % 2 == 0 ? 60 : 40) + 0.01;
      GeoPoint c;
      s.kind = "plate with a hole tangent to a side";
      s.region.reset(PlateWithTangentHole(side, room + (1 - 2 * room) * unit(rng), rr, static_cast<int>(unit(rng) * 3), &c));
      s.judge = RegionPaths(s.region.get());
      s.size = rr;
      break;
    }
    case 1: {
      const double R = 10 + 40 * unit(rng), r = R * (0.1 + 0.25 * unit(rng)), hx = (0.6 * R - r) * (2 * unit(rng) - 1);
      s.kind = "keyhole";
      s.region.reset(Keyhole({20 * unit(rng), 20 * unit(rng)}, R, hx, r, unit(rng) < 0.5, a, &s.judge));
      s.size = r;
      break;
    }
    case 2: {
      const double w = 3 + 22 * unit(rng);
      s.kind = "notched plate";
      s.region.reset(NotchedPlate(5 + 65 * unit(rng), w, 2 + 28 * unit(rng), unit(rng) < 0.5, a, &s.judge));
      s.size = 0.5 * w;
      break;
    }
    default: {
      const double r1 = 2 + 10 * unit(rng), r2 = 2 + 10 * unit(rng);
      s.kind = "figure eight";
      s.region.reset(FigureEight({10 * unit(rng), 10 * unit(rng)}, r1, r2, a, &s.judge));
      s.size = std::min(r1, r2);
      break;
    }
  }
  return s;
}

// Shapes at the edge of what an offset can resolve, each with the distance that tests it most:
// a strip 2r wide shrunk to 2e-9 .. 2e-4 wide, a triangle with an angle of 1e-7 .. 1e-4 rad
// shrunk by 5 times its angle, a rectangle whose long sides wobble by 1e-9 .. 1e-6 grown by 1,
// a plain plate far out shrunk by a quarter of a thousandth, and a wavy outline of 256 to
// 1,024 lines and arcs.
Shape NearlyDegenerateShape(std::mt19937& rng) {
  std::uniform_real_distribution<double> unit(0, 1);
  const double a = unit(rng) * 2 * M_PI;
  const GeoPoint shift{40 * unit(rng) - 20, 40 * unit(rng) - 20};
  switch (std::uniform_int_distribution<int>(0, 4)(rng)) {
    case 0: {
      static const double kLeft[] = {1e-9, 1e-8, 1e-6, 1e-4};
      const double r = 0.2 + 6 * unit(rng), left = kLeft[static_cast<int>(unit(rng) * 4)];
      return {"strip 2r wide", RegionPtr(StripRegion(10 + 90 * unit(rng), r, a, shift)), r, {}, -(r - left)};
    }
    case 1: {
      const double alpha = std::pow(10.0, -7 + 3 * unit(rng));
      return {"sliver triangle", RegionPtr(SliverTriangle(100, alpha, a, shift)), 100 * alpha, {}, -5 * alpha};
    }
    case 2: {
      const double eps = std::pow(10.0, -9 + 3 * unit(rng));
      RegionPtr r(WobblingRectangle(eps, 3 + static_cast<int>(unit(rng) * 38)));
      RotateRegion(r.get(), {0, 0}, a);
      return {"rectangle with wobbling sides", std::move(r), 10, {}, 1};
    }
    case 3:
      return {"10 mm plate at 1e5", RegionPtr(PolyRegion({{1e5, 1e5}, {1e5 + 10, 1e5}, {1e5 + 10, 1e5 + 10}, {1e5, 1e5 + 10}})),
              5, {}, -2.5e-4};
    default: {
      static const int kPoints[] = {256, 512, 1024};
      return {"wavy outline", RegionPtr(WavyOutline(rng, kPoints[static_cast<int>(unit(rng) * 3)], shift)), 10};
    }
  }
}

// A polygon on a grid of a quarter or an eighth round the origin, its corners random grid
// points taken in the order of their angle, some within a few steps of the origin and some far
// out (spikes), shrunk by a multiple of an eighth: where the offset splits, its parts' corner
// rounds and sides meet at exactly one point often.
Shape GridPolygon(std::mt19937& rng) {
  std::uniform_real_distribution<double> unit(0, 1);
  const double step = unit(rng) < 0.5 ? 0.25 : 0.125;
  const int n = 4 + static_cast<int>(unit(rng) * 9);
  for (;;) {
    std::vector<std::pair<double, GeoPoint>> corners;
    for (int tries = 0; static_cast<int>(corners.size()) < n && tries < 100; ++tries) {
      const int reach = unit(rng) < 0.5 ? kGridNear : kGridFar;
      std::uniform_int_distribution<int> grid(-reach, reach);
      const int x = grid(rng), y = grid(rng);
      if (x == 0 && y == 0) continue;
      const double a = std::atan2(y, x);
      bool apart = true;
      for (const auto& c : corners) apart = apart && c.first != a;
      if (apart) corners.push_back({a, {x * step, y * step}});
    }
    std::sort(corners.begin(), corners.end(), [](const auto& u, const auto& v) { return u.first < v.first; });
    // Round the origin, no turn between corners of half a circle or more: the loop is simple.
    BulgeLoop l;
    for (size_t i = 0; i < corners.size(); ++i) {
      const double next = i + 1 < corners.size() ? corners[i + 1].first : corners[0].first + 2 * M_PI;
      if (next - corners[i].first >= M_PI - 1e-9) break;
      l.pts.push_back(corners[i].second);
      l.bulges.push_back(0);
    }
    if (l.pts.size() < corners.size()) continue;
    Shape s{"grid polygon", RegionPtr(LoopsRegion(l)), kGridFar * step};
    s.distance = -0.125 * (1 + static_cast<int>(unit(rng) * kGridEighths));
    s.curvesOnly = true;
    return s;
  }
}

// A plate with cut corners and a rectangular hole one of whose sides lies exactly twice the
// distance from a side of the plate, shrunk by that distance: the hole's grown side runs along
// the plate's shrunk side, the stretch's ends staggered as the cuts and the hole fall. On the
// quarter grid; every hole corner strictly inside the (convex) plate.
Shape PlateWithHoleAlongItsSide(std::mt19937& rng) {
  std::uniform_int_distribution<int> quarters(0, 1 << 20);
  auto q = [&](double lo, double hi) { return lo + std::floor(quarters(rng) % static_cast<int>((hi - lo) * 4 + 1)) / 4; };
  for (;;) {
    const double W = q(40, 80), H = q(30, 60), d = q(1, 8);
    const double c1 = q(0, 20), c2 = q(0, 20), c3 = q(0, 20), c4 = q(0, 20);
    BulgeLoop plate;
    for (GeoPoint p : std::vector<GeoPoint>{{c1, 0}, {W - c2, 0}, {W, c2 / 2}, {W, H - c3}, {W - c3 / 2, H}, {c4, H},
                                            {0, H - c4}, {0, c1}})
      if (plate.pts.empty() || std::hypot(plate.pts.back().x - p.x, plate.pts.back().y - p.y) > 0)
        plate.pts.push_back(p);
    if (std::hypot(plate.pts.front().x - plate.pts.back().x, plate.pts.front().y - plate.pts.back().y) == 0)
      plate.pts.pop_back();
    plate.bulges.assign(plate.pts.size(), 0);
    double x0 = q(1, W / 2), x1 = q(W / 2 + 1, W - 1), y0 = q(1, H / 3), y1 = q(H / 2, H - 1);
    switch (quarters(rng) % 4) {
      case 0: y0 = 2 * d; break;
      case 1: x0 = 2 * d; break;
      case 2: y1 = H - 2 * d; break;
      default: x1 = W - 2 * d; break;
    }
    BulgeLoop hole{{{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}, {0, 0, 0, 0}};
    bool inside = x1 > x0 && y1 > y0;
    for (const GeoPoint& h : hole.pts)
      for (size_t i = 0; i < plate.pts.size() && inside; ++i) {
        const GeoPoint& a = plate.pts[i];
        const GeoPoint& b = plate.pts[(i + 1) % plate.pts.size()];
        inside = (b.x - a.x) * (h.y - a.y) - (b.y - a.y) * (h.x - a.x) > 0;
      }
    if (!inside) continue;
    Shape s{"plate with a hole along its side", RegionPtr(LoopsRegion(plate, {hole})), std::max(W, H)};
    s.distance = -d;
    return s;
  }
}

// A circle of m arcs of radius R about c, turned by a, whose ends wobble by eps, offset by d and
// judged by the closed form A + P d + pi d^2 (exact for a convex loop).
Shape WobblingCircleShape(double eps, int m, double R, double a, const GeoPoint& c, double d) {
  Shape s{"circle of arcs wobbling", RegionPtr(WobblingCircle(eps, m, R, a, c)), R};
  s.exact = d;
  const double A0 = RegionArea(s.region.get()), P = RegionPerimeter(s.region.get());
  s.area = A0 + P * d + M_PI * d * d;
  s.areaSlack = 1e-6 + 1e-9 * s.area;
  return s;
}

// Where the offset walk meets shallow crossings: triangles with an angle of 1e-7 .. 1e-4 rad of
// any size and turn shrunk by 5 times the angle (the similar triangle about the incentre), a
// 100 x 20 rectangle whose long sides wobble by 1e-12 .. 1e-8 grown by 1 (the wobble moves the
// area by eps along the perimeter at most), a circle of arcs whose ends wobble likewise, grown
// or shrunk, a near circle of two half circles whose ends miss each other by a short line,
// grown by a fraction of that line, and a line running into an arc that turns straight back
// along it (a cusp), offset either way.
Shape ShallowCrossingShape(std::mt19937& rng) {
  std::uniform_real_distribution<double> unit(0, 1);
  const double a = unit(rng) * 2 * M_PI;
  const GeoPoint shift{40 * unit(rng) - 20, 40 * unit(rng) - 20};
  switch (std::uniform_int_distribution<int>(0, 4)(rng)) {
    case 0: {
      // Long enough that the shrunk triangle's wide end spans some merge distances: narrower,
      // it is a segment to the kernel (at the milling resolution a merge distance is 1e-3).
      const double alpha = std::pow(10.0, -7 + 3 * unit(rng));
      const double L =
          std::max(1 + 199 * unit(rng), kResolvedWidth * GeoMergeFactor * GeoTolerance / alpha);
      const double area = 0.5 * L * L * std::sin(alpha),
                   inradius = 2 * area / (2 * L + 2 * L * std::sin(alpha / 2));
      const double k = std::max(0.0, (inradius - 5 * alpha) / inradius);
      Shape s{"sliver triangle", RegionPtr(SliverTriangle(L, alpha, a, shift)), L * alpha};
      s.exact = -5 * alpha;
      s.area = area * k * k;
      s.areaSlack = 1e-3 * area;
      return s;
    }
    case 1: {
      const double eps = std::pow(10.0, -12 + 4 * unit(rng));
      RegionPtr r(WobblingRectangle(eps, 3 + static_cast<int>(unit(rng) * 38)));
      RotateRegion(r.get(), {0, 0}, a);
      Shape s{"rectangle with wobbling sides", std::move(r), 10};
      s.exact = 1;
      s.area = 2000 + 240 + M_PI;
      s.areaSlack = 1e-6 + 500 * eps;
      return s;
    }
    case 2: {
      const double len = 5 + 100 * unit(rng), gap = len * std::pow(10.0, -4 + 3 * unit(rng));
      const double b1 = 0.4 + 0.6 * unit(rng), b2 = 0.4 + 0.6 * unit(rng),
                   skew = 0.2 * (unit(rng) - 0.5);
      const GeoPoint p0{0, 0}, p1{len * std::cos(skew), len * std::sin(skew)}, p2{-gap, 0};
      RegionPtr r(LoopsRegion({TurnedAll({p0, p1, p2}, a, shift), {b1, b2, 0}}));
      const double grow = gap * (0.05 + 0.5 * unit(rng));
      return {"two arcs whose ends miss by a line", std::move(r), gap, {}, grow};
    }
    case 4: {
      // Its kinks turning by under a millionth it is convex, and its offset's area is
      // A + P d + pi d^2. At the milling resolution ends wobble up to 1e-2 (kinks of up to a
      // hundredth, which the closed form misses by far less than the kernel's tolerance).
      const double top = GetResolution() >= kMillingResolution ? -2 : -8;
      const double eps = std::pow(10.0, -12 + (top + 12) * unit(rng)), R = 5 + 50 * unit(rng);
      const int m = 3 + static_cast<int>(unit(rng) * 40);
      const bool inward = unit(rng) < 0.5;
      return WobblingCircleShape(eps, m, R, a, shift, (inward ? -0.3 : 0.5) * R * unit(rng));
    }
    default: {
      // The arc leaves the line's end along the way back, so the loop's corner there is a cusp:
      // the tip of a horn, or (the arc on the line's outer side, the loop going round) the end
      // of a notch.
      const double len = 2 + 40 * unit(rng), bulge = 0.1 + 0.25 * unit(rng),
                   chord = len * (0.2 + 0.7 * unit(rng));
      const double half = 2 * std::atan(bulge), side = unit(rng) < 0.5 ? 1 : -1;
      // An arc of this sweep leaving (len, 0) heading -x ends chord away along the direction
      // turned by half the sweep.
      const GeoPoint end{len - chord * std::cos(half), side * chord * std::sin(half)};
      BulgeLoop l{{{0, 0}, {len, 0}, end}, {0, -side * bulge, 0}};
      if (side < 0) {
        const double w = 1 + len * unit(rng), h = chord + len * unit(rng);
        l.pts.insert(l.pts.end(), {{end.x, -h}, {len + w, -h}, {len + w, h}, {-w, h}, {-w, 0}});
        l.bulges.insert(l.bulges.end(), 5, 0.0);
      }
      l.pts = TurnedAll(l.pts, a, shift);
      return {side > 0 ? "horn with a cusp between a line and an arc"
                       : "notch ending in a cusp between a line and an arc",
              RegionPtr(LoopsRegion(l)), chord * bulge / 2};
    }
  }
}

Shape DrawShape(std::mt19937& rng) {
  switch (std::uniform_int_distribution<int>(0, 8)(rng)) {
    case 0: return PolygonWithHoles(rng);
    case 1: return DeepBulgePolygon(rng);
    case 2: return Dumbbell(rng);
    case 3: return OpenRing(rng);
    case 4: return ConvexPolygonShape(rng);
    case 5:
    case 6: return TouchingShape(rng);
    default: return JudgeShape(rng);
  }
}

// ---- Clipper's side -------------------------------------------------------------------------

double LoopLengthForTest(const GeoLoop* loop) {
  double len = 0;
  for (GeoListNode* e = ListFirst(loop->edges); e; e = ListNext(e)) len += CurveLength(NodeEdge(e)->curve);
  return len;
}

// The length of the region's edges (only the curved ones: curvedOnly).
double RegionLength(const GeoRegion* region, bool curvedOnly) {
  double len = 0;
  for (GeoListNode* l = ListFirst(region->loops); l; l = ListNext(l))
    for (GeoListNode* e = ListFirst(NodeLoop(l)->edges); e; e = ListNext(e))
      if (!curvedOnly || NodeEdge(e)->curve->kind != kCurveLine) len += CurveLength(NodeEdge(e)->curve);
  return len;
}

double RegionListPerimeter(const GeoList* regions, bool curvedOnly = false) {
  double len = 0;
  for (GeoListNode* r = ListFirst(regions); r; r = ListNext(r)) len += RegionLength(NodeRegion(r), curvedOnly);
  return len;
}

// Every region the way regions run: its outer loop counter-clockwise, its islands clockwise.
bool RegionsOriented(const GeoList* regions) {
  for (GeoListNode* r = ListFirst(regions); r; r = ListNext(r))
    for (GeoListNode* l = ListFirst(NodeRegion(r)->loops); l; l = ListNext(l))
      if (!NodeLoop(l)->closed ||
          LoopOrientation(NodeLoop(l)) != (l == ListFirst(NodeRegion(r)->loops) ? kLoopCcw : kLoopCw))
        return false;
  return true;
}

// ---- the run --------------------------------------------------------------------------------

struct Outcome {
  enum Kind { Agrees, Failed, Empty, AreaOff, ShapeOff, Misoriented, BadInput } kind;
  double ours, theirs, tolerance;
};

/// A case: the resolution it runs at (drawn first: the shape is built under it), the shape and
/// the distance.
struct Case {
  double resolution;
  std::unique_ptr<ResolutionGuard> guard;
  Shape shape;
  double distance;
};

Case DrawCase(uint32_t seed, Shape (*draw)(std::mt19937&) = DrawShape) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  Case c;
  c.resolution = unit(rng) < 0.5 ? kMillingResolution : GetResolution();
  c.guard = std::make_unique<ResolutionGuard>(c.resolution);
  c.shape = draw(rng);
  // Distances log-uniform over a range around the shape's size: small ones, ones that split or
  // close a gap, and inward ones past the inradius that vanish.
  const double magnitude = c.shape.size * std::exp(std::log(0.01) + unit(rng) * std::log(2.5 / 0.01));
  c.distance = unit(rng) < 0.5 ? -magnitude : magnitude;
  if (!std::isnan(c.shape.exact) && (!std::isnan(c.shape.area) || unit(rng) < 0.5))
    c.distance = c.shape.exact;
  if (!std::isnan(c.shape.distance)) c.distance = c.shape.distance;
  return c;
}

Outcome RunCase(const Case& c) {
  GeoRegion* region = c.shape.region.get();
  if (!region) return {Outcome::BadInput, 0, 0, 0};
  // Polygonised before the offset, which may join the region's loops' ends.
  const Paths paths = c.shape.judge.empty() ? RegionPaths(region) : c.shape.judge;
  const double inPerimeter = RegionPerimeter(region);
  double theirPerimeter = 0;
  const bool closedForm = !std::isnan(c.shape.area);
  Paths theirPaths;
  const double theirs =
      closedForm ? c.shape.area : ClipperOffsetArea(paths, c.distance, &theirPerimeter, &theirPaths);
  const RegionListPtr ours(OffsetRegion(region, c.distance, nullptr, nullptr));
  if (!ours) return {Outcome::Failed, 0, theirs, 0};
  const double area = RegionListArea(ours.get());
  // Ours and Clipper's boundaries each lie within the chord error of the exact offset; where the
  // shape asks, only along its curves (the source's, and the corners Clipper rounds as ours
  // does) and within Clipper's grid elsewhere. A closed form is exact, but the kernel takes a
  // boundary within its tolerance as on it (an offset by less is none).
  const double perimeters = inPerimeter + theirPerimeter + RegionListPerimeter(ours.get());
  const double tolerance =
      closedForm ? c.shape.areaSlack + GeoTolerance * (inPerimeter + RegionListPerimeter(ours.get()))
      : c.shape.curvesOnly
          ? 3 * JudgeAreaSlack(RegionLength(region, true) + 2 * RegionListPerimeter(ours.get(), true)) +
                12 * perimeters / kJudgeScale
          : 3 * JudgeAreaSlack(perimeters);
  if (ListCount(ours.get()) == 0 && theirs > tolerance) return {Outcome::Empty, area, theirs, tolerance};
  if (std::fabs(area - theirs) > tolerance) return {Outcome::AreaOff, area, theirs, tolerance};
  // Equal areas may still lie in different places: what lies in one offset and not Clipper's
  // (a closed form has no shape to compare with).
  if (!closedForm) {
    const Paths ourPaths = RegionListPaths(ours.get());
    const double apart = ClipperBoolean(JudgeOp::Subtract, ourPaths, theirPaths).area +
                         ClipperBoolean(JudgeOp::Subtract, theirPaths, ourPaths).area;
    if (apart > tolerance) return {Outcome::ShapeOff, area, apart, tolerance};
  }
  if (!RegionsOriented(ours.get())) return {Outcome::Misoriented, area, theirs, tolerance};
  return {Outcome::Agrees, area, theirs, tolerance};
}

const char* OutcomeName(Outcome::Kind k) {
  switch (k) {
    case Outcome::Agrees: return "agrees";
    case Outcome::Failed: return "failure returned";
    case Outcome::Empty: return "empty where Clipper has area";
    case Outcome::AreaOff: return "area differs";
    case Outcome::ShapeOff: return "symmetric difference (the second area) too large";
    case Outcome::Misoriented: return "loops run the wrong way";
    default: return "shape not built";
  }
}

class OffsetClipperDiff : public KernelLeakTest {};

// The seeded sweep: `cases` cases from `seed`, each drawn by `draw`, every one agreeing with
// Clipper.
void Sweep(uint32_t seed, int cases, Shape (*draw)(std::mt19937&), const char* seedVariable, const char* casesVariable) {
  std::printf("offset differential test: %d cases (set %s for more)\n", cases, casesVariable);
  const auto t0 = std::chrono::steady_clock::now();
  int counts[7] = {0, 0, 0, 0, 0, 0, 0};
  int inward = 0, vanished = 0, milling = 0;
  for (int i = 0; i < cases; ++i) {
    const uint32_t caseSeed = seed + static_cast<uint32_t>(i) * kCaseSeedStep;
    const Case c = DrawCase(caseSeed, draw);
    const Outcome o = RunCase(c);
    ++counts[o.kind];
    inward += c.distance < 0;
    milling += c.resolution == kMillingResolution;
    vanished += o.kind == Outcome::Agrees && o.ours == 0;
    if (o.kind != Outcome::Agrees && counts[o.kind] <= kMaxReported)
      ADD_FAILURE() << OutcomeName(o.kind) << ": " << c.shape.kind << " offset by " << c.distance
                    << " at resolution " << c.resolution << ": area " << o.ours << ", Clipper "
                    << o.theirs << " (tolerance " << o.tolerance << "); rerun with " << seedVariable << "="
                    << caseSeed << " " << casesVariable << "=1";
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("%d cases in %.1f s (%d inward, %d vanished, %d at resolution 1e-6): %d agree, %d failures returned, "
              "%d empty, %d areas off, %d shapes off, %d misoriented, %d shapes not built\n",
              cases, secs, inward, vanished, milling, counts[Outcome::Agrees], counts[Outcome::Failed],
              counts[Outcome::Empty], counts[Outcome::AreaOff], counts[Outcome::ShapeOff], counts[Outcome::Misoriented],
              counts[Outcome::BadInput]);
  EXPECT_EQ(counts[Outcome::Agrees], cases);
}

TEST_F(OffsetClipperDiff, OffsetAreasAgreeWithClipperOnSeededShapes) {
  const uint32_t seed = JudgeSeed("ORVEL_OFFSET_DIFF_SEED", kDefaultSeed);
  Sweep(seed, JudgeCaseCount("ORVEL_OFFSET_DIFF_CASES", kDefaultCases), DrawShape, "ORVEL_OFFSET_DIFF_SEED",
        "ORVEL_OFFSET_DIFF_CASES");
}

// Strips shrunk to almost nothing, slivers, wobbling sides, a plate far out and long wavy
// outlines: an offset that returns a failure, nothing or a loop the wrong way round is wrong.
TEST_F(OffsetClipperDiff, NearlyDegenerateOffsetsAgreeWithClipper) {
  const uint32_t seed = JudgeSeed("ORVEL_OFFSET_EDGE_SEED", kDefaultSeed);
  Sweep(seed, JudgeCaseCount("ORVEL_OFFSET_EDGE_CASES", SweepSlice(300, 40)), NearlyDegenerateShape, "ORVEL_OFFSET_EDGE_SEED",
        "ORVEL_OFFSET_EDGE_CASES");
}

// Polygons on a grid shrunk by multiples of an eighth, so that the parts an offset splits into
// touch exactly: every part is kept, where it lies and as large as Clipper's.
TEST_F(OffsetClipperDiff, GridPolygonsShrunkIntoTouchingPartsAgreeWithClipper) {
  const uint32_t seed = JudgeSeed("ORVEL_OFFSET_GRID_SEED", kDefaultSeed);
  Sweep(seed, JudgeCaseCount("ORVEL_OFFSET_GRID_CASES", SweepSlice(8000, 200)), GridPolygon, "ORVEL_OFFSET_GRID_SEED",
        "ORVEL_OFFSET_GRID_CASES");
}

// Plates whose hole's grown side runs along the plate's shrunk side: nothing of the grown hole
// outside the plate is kept past the stretch's ends, every part where Clipper has it.
TEST_F(OffsetClipperDiff, HoleGrownAlongThePlatesShrunkSideAgreesWithClipper) {
  const uint32_t seed = JudgeSeed("ORVEL_OFFSET_ALONG_SEED", kDefaultSeed);
  Sweep(seed, JudgeCaseCount("ORVEL_OFFSET_ALONG_CASES", SweepSlice(2000, 100)), PlateWithHoleAlongItsSide,
        "ORVEL_OFFSET_ALONG_SEED", "ORVEL_OFFSET_ALONG_CASES");
}

// One fixed loop offset by distance at the resolution agrees with Clipper (judged along its
// curves only where curvesOnly says).
void ExpectFixedCaseAgrees(double resolution, double distance, const BulgeLoop& loop, bool curvesOnly) {
  Case c;
  c.resolution = resolution;
  c.guard = std::make_unique<ResolutionGuard>(resolution);
  c.shape = {"fixed polygon", RegionPtr(LoopsRegion(loop)), 0};
  c.shape.curvesOnly = curvesOnly;
  c.distance = distance;
  const Outcome o = RunCase(c);
  EXPECT_EQ(o.kind, Outcome::Agrees) << OutcomeName(o.kind) << ": the polygon from (" << loop.pts[0].x << ", "
                                     << loop.pts[0].y << ") offset by " << distance << " at resolution " << resolution
                                     << ": area " << o.ours << ", Clipper " << o.theirs << " (tolerance " << o.tolerance
                                     << ")";
}

// Grid polygons whose inward offsets split into parts that touch at one point: three corner
// rounds through one point, two rounds meeting at a cusp, a round and a side, sides shrunk
// exactly onto each other, two rounds crossing a side within the tolerance of each other (the
// part between them ends there in a cusp a tolerance wide). Every part is kept, as large and
// where Clipper has it.
TEST_F(OffsetClipperDiff, ShrunkIntoPartsTouchingAtOnePointKeepsEveryPart) {
  struct TouchCase {
    double resolution, distance;
    std::vector<GeoPoint> corners;
  };
  const TouchCase cases[] = {
      {kMillingResolution, -0.25, {{2, 0}, {10.25, 17.5}, {0.25, 0.25}, {-25.25, 53.75}, {-0.25, 0}, {-0.25, -0.25}, {-1.25, -1}, {11.75, -16.5}, {0.25, 0}}},
      {kMillingResolution, -0.25, {{-22.25, -10.625}, {0, -0.25}, {13, -2.375}, {0.5, 0.375}, {0, 0.25}, {-0.25, 0.25}, {-6.125, 3.375}, {-17.75, 1.875}, {-0.25, 0}}},
      {kMillingResolution, -0.25, {{-0.375, -0.25}, {0.375, -0.25}, {15.5, 9.25}, {0.25, 0.25}, {-0.125, 0.25}, {-8.125, 14.375}, {-19.125, 21.5}, {-22.25, 19.625}}},
      {kMillingResolution, -0.375, {{-18, -10.125}, {-19, -20.125}, {24.875, -20.125}, {0.25, 0.125}, {0.25, 0.375}, {4.875, 17.375}, {0.125, 0.5}, {-1.875, 11.125}, {-0.5, 0.125}}},
      {kMillingResolution, -0.875, {{-0.25, -0.25}, {-0.75, -1}, {0.25, -1}, {0.75, 0}, {30.25, 16.25}, {8, 36.25}, {0, 0.75}, {-0.5, 0.75}}},
      {kMillingResolution, -0.375, {{-36, -2.25}, {-1, -0.25}, {-0.25, -0.25}, {0, -0.75}, {47.25, -48}, {0.5, 0.25}, {0.25, 0.5}, {-1, 0.5}, {-46.75, 1}}},
      {kMillingResolution, -0.75, {{-0.5, -1}, {0, -0.5}, {0.75, -1}, {0.75, 0.25}, {23, 17.75}, {33.25, 45}, {-18.75, 41.25}, {-0.75, 0.25}, {-1, 0.25}, {-39.5, 5}, {-1, 0}}},
      {kMillingResolution, -0.5, {{-45, -13.5}, {0.5, -0.5}, {0.5, 0.25}, {2.75, 47.25}, {-0.5, 2.5}, {-26.75, 26.5}, {-36.75, 34}, {-0.75, 0.5}, {-0.5, 0.25}, {-0.5, 0}}},
      {GetResolution(), -0.375, {{-0.5, -0.5}, {-0.5, -1}, {-5.25, -46.5}, {0, -1}, {12.75, -33.75}, {17.75, -27.5}, {0.25, 0}, {0.5, 0.25}, {-25.25, 44}, {-0.75, 0.5}, {-0.5, 0.25}}},
      {kMillingResolution, -0.5, {{-27.25, -0.25}, {-1, -0.5}, {0, -0.25}, {42.25, 3.75}, {0.5, 0.25}, {43.25, 36.25}, {-0.5, 0.75}, {-40.25, 30.25}, {-0.5, 0.25}}},
      {kMillingResolution, -0.625, {{-0.5, -0.75}, {40.5, -44.25}, {0.75, -0.5}, {36.5, 13.25}, {1, 1}, {0.25, 0.75}, {-0.5, 0.75}, {-1, 0.25}, {-0.5, 0}}},
      {kMillingResolution, -0.625, {{-0.75, -0.25}, {-28, -27.25}, {-28.25, -42.25}, {0.25, -1}, {21, -29}, {0.25, -0.25}, {-5, 34.75}, {-13.25, 32.5}, {-40.5, 8}, {-0.75, 0}}},
      {kMillingResolution, -0.625, {{-45.5, -42.25}, {-0.5, -0.75}, {-0.25, -17.75}, {0.5, 0}, {0.5, 0.75}, {3.5, 22}, {-8.25, 42.5}, {-0.5, 0.5}, {-0.75, 0.5}}},
      {kMillingResolution, -0.375, {{-0.5, -0.25}, {-1, -0.75}, {13.25, -42.75}, {0.25, -0.5}, {0.25, 0}, {40, 10}, {0.75, 0.75}, {0.25, 0.5}, {-3, 10.25}, {-28, 22.5}, {-1, 0.5}, {-0.5, 0}}},
  };
  for (const TouchCase& t : cases)
    ExpectFixedCaseAgrees(t.resolution, t.distance, {t.corners, std::vector<double>(t.corners.size(), 0.0)}, true);
}

// A line running into an arc, or out of one, all but tangentially at a right turn (the line
// within a few tolerances of touching the arc's circle): the two offset pieces cross twice close
// together, once before the joint, and the offset closes there, whether the offset's runs split
// at that turn alone or at others too (the first, a quarter-grid polygon, also at the sharp turn
// out of its half circle).
TEST_F(OffsetClipperDiff, LineMeetingAnArcAlmostTangentiallyAtARightTurnOffsetsWhole) {
  struct TangentCase {
    double resolution, distance;
    std::vector<GeoPoint> corners;
    std::vector<double> bulges;
  };
  const TangentCase cases[] = {
      {kMillingResolution, 14.625, {{14, 2.5}, {-32.75, 37.75}, {3.5, 2.25}, {3.75, 2.5}}, {0, 0, 1, 0}},
      {kMillingResolution, 29.18, {{-14.54753, -17.9148415}, {-4.85447663, -26.8070446}, {1.57031112, 8.35814167}, {0.940407141, 8.68306369}}, {0, 0, 0.747386, 0}},
      {kMillingResolution, 20.07, {{-13.3455108, -17.830591}, {-10.4854386, -40.943249}, {0.287584568, 1.78505958}, {0.243076548, 1.95367627}}, {0, 0, 0.259814, 0}},
      {kMillingResolution, 11.68, {{22.9014158, 17.7581446}, {9.3259473, 0.851050292}, {10.393009, 0.54864959}, {52.2299679, 27.5198091}}, {0, 0.455094, 0, 0}},
      {GetResolution(), 29.18, {{-14.7636829, -17.7935391}, {-5.14848527, -26.7520562}, {1.57031112, 8.35814167}, {0.940407141, 8.68306369}}, {0, 0, 0.747386, 0}},
  };
  for (const TangentCase& t : cases) ExpectFixedCaseAgrees(t.resolution, t.distance, {t.corners, t.bulges}, false);
}

// An arc leaving a line's end all but straight back along it (a 30th of a degree short of a
// half turn) and dipping across the line again 6e-4 from the joint, within the merge distance
// at the milling resolution: the corner is a cusp whose offset rounds it, and the horn beyond
// it shrinks to a part of its own, alone or in a star whose neck beside it shrinks exactly shut.
TEST_F(OffsetClipperDiff, ArcLeavingALineAlmostStraightBackShrinksAsFromACusp) {
  const BulgeLoop cases[] = {
      {{{4, 0.25}, {3.5, 0.25}, {3.75, 1.25}, {3.25, 0}}, {0, 0.78125, 0.46875, 0}},
      {{{3.75, 0}, {3.75, 0.25}, {3.5, 0.25}, {3.75, 1.25}, {3.25, 0}, {3.25, -0.25}, {2.5, -0.75}, {3.75, -0.25}},
       {0, 0, 0.78125, 0.46875, 0, 0.78125, 0.46875, 0}},
  };
  for (const BulgeLoop& loop : cases) ExpectFixedCaseAgrees(kMillingResolution, -0.25, loop, false);
}

// Slivers, sides wobbling down to 1e-12, arcs whose ends miss each other by a short line and
// cusps between a line and an arc: every offset closes and agrees with its closed-form area or
// with Clipper.
TEST_F(OffsetClipperDiff, ShallowCrossingOffsetsAgreeWithJudges) {
  const uint32_t seed = JudgeSeed("ORVEL_OFFSET_SHALLOW_SEED", kDefaultSeed);
  Sweep(seed, JudgeCaseCount("ORVEL_OFFSET_SHALLOW_CASES", SweepSlice(2000, 100)),
        ShallowCrossingShape, "ORVEL_OFFSET_SHALLOW_SEED", "ORVEL_OFFSET_SHALLOW_CASES");
}

// The circle of m arcs wobbling by eps offset by d at the resolution agrees with its closed form.
void ExpectWobblingCircleAgrees(double resolution, double eps, int m, double R, double turn, const GeoPoint& centre,
                                double d) {
  Case c;
  c.resolution = resolution;
  c.guard = std::make_unique<ResolutionGuard>(resolution);
  c.shape = WobblingCircleShape(eps, m, R, turn, centre, d);
  c.distance = d;
  const Outcome o = RunCase(c);
  EXPECT_EQ(o.kind, Outcome::Agrees) << OutcomeName(o.kind) << ": " << m << " arcs of radius " << R << " wobbling by "
                                     << eps << " at resolution " << resolution << " offset by " << d << ": area "
                                     << o.ours << ", closed form " << o.theirs << " (tolerance " << o.tolerance << ")";
}

// Circles of arcs whose ends wobble by 1e-6 .. 1e-4 at the milling resolution, offset either
// way: at a kink that opens a gap the raw pieces' arcs, nearly tangent, cross where they would
// meet if drawn on past the gap's short corner arc, within the tolerance of their ends. Each
// offset agrees with the closed form A + P d + pi d^2, neither failing nor moved off.
TEST_F(OffsetClipperDiff, WobblingCircleOffsetsAgreeWithClosedForm) {
  struct WobbleCase {
    double eps;
    int m;
    double R, turn;
    GeoPoint centre;
    double distance;
  };
  const WobbleCase cases[] = {
      {8.3032133885387315e-05, 29, 43.331823036809034, 3.5027861385928634, {-19.200624135132369, 3.5187793380861621}, -0.016929611038972725},
      {4.3616766988384917e-05, 19, 39.894189536284657, 0.26124035452757044, {5.58463026074228, -10.041477473338137}, -0.25403555330190564},
      {1.7235270518852148e-05, 5, 9.2873644778998159, 3.947093604505894, {19.534140941785502, 0.010203771854460086}, -2.5607819292237912},
      {3.7895322024183471e-06, 23, 15.587086967535646, 0.46325646558421546, {12.463485460207472, 9.1727712006679667}, 1.1971664975697054},
      {1.887973287647703e-06, 31, 9.258731337761942, 1.7866567392563562, {-9.4234074361987386, 15.974392587465651}, -0.66638633886089493},
  };
  for (const WobbleCase& w : cases)
    ExpectWobblingCircleAgrees(kMillingResolution, w.eps, w.m, w.R, w.turn, w.centre, w.distance);
}

// Circles of three arcs whose ends wobble, shrunk: at a joint turning left by a hair the corner
// round between two runs is shorter than the merge distance and tangent to the arcs it joins,
// and the crossing that closes the two runs there came out a few tolerances along it (or between
// the arcs themselves, the round passed). Typed as a crossing by its tangents, it ran the wrong
// way for a joint, the walk found no loop and the offset was refused.
TEST_F(OffsetClipperDiff, WobblingThreeArcCirclesShrunkCloseAtTheirShortCornerRounds) {
  struct WobbleCase {
    double resolution, eps, R, turn;
    GeoPoint centre;
    double distance;
  };
  const WobbleCase cases[] = {
      {1e-12, 5.5273150411579661e-09, 50.750397323789933, 0.22475496850864307, {10.185821673414832, 12.082265585582583}, -1.5445737838605837},
      {1e-12, 1.0059701698883566e-09, 46.184736768750582, 2.4438680320669306, {-16.291964600986354, 12.764612224205003}, -3.5267916271891586},
      {1e-12, 3.5893465181861753e-10, 37.684645473356291, 3.0174872467497318, {17.446499608427111, 16.464343760685168}, -10.568633257670658},
      {kMillingResolution, 0.00043206377047677336, 7.8093244959603503, 0.76392884397145666, {5.6260359770323376, 3.008957359570843}, -0.53936262683399261},
  };
  for (const WobbleCase& w : cases)
    ExpectWobblingCircleAgrees(w.resolution, w.eps, 3, w.R, w.turn, w.centre, w.distance);
}

// Plates with a side drawn as an arc flatter than the milling resolution tells from a line (a
// spline's flat fit, the odd side of a wavy outline): the kernel has no centre or radius for it,
// its offset run was dropped and every offset of the outline was refused. Judged by Clipper.
TEST_F(OffsetClipperDiff, ArcsFlatterThanTheResolutionOffsetAsTheirChords) {
  for (double bulge : {2.3e-7, -2.3e-7, 1e-9}) {
    SCOPED_TRACE(testing::Message() << "bulge " << bulge);
    for (double d : {1.0, -1.0, 0.25})
      ExpectFixedCaseAgrees(kMillingResolution, d, {{{0, 0}, {20, 0}, {23, 6}, {0, 10}}, {0, 0, bulge, 0}}, false);
  }
}

// The raw offset pieces of a loop by d > 0, as OffsetLoop makes them.
GeoList* RawPieces(GeoLoop* S, double d) {
  GeoList* runs = SplitIntoOffsetRuns(S, CopyEdgesForOffset(S, d, nullptr, nullptr), d, nullptr, nullptr);
  GeoList* pieces = RawOffsetLoop(runs, d, nullptr, nullptr);
  for (GeoListNode* n = ListFirst(runs); n; n = ListNext(n))
    if (!ListFind(pieces, NodeLoop(n))) FreeLoop(NodeLoop(n));
  ListFree(runs);
  return pieces;
}

// The two ways a loop's raw offset is trimmed, walking the envelope through its crossings (past
// micro loops' crossings where they barred every span, as the offset's last resort does) and
// classifying each span by a sample, give loops of the same area on the seeded shapes (each
// loop of a shape on its own): the second serves where a walk breaks off, so it must be as
// right as the first wherever both give an answer.
TEST_F(OffsetClipperDiff, EnvelopeAndClassifiedTrimmingAgreeOnSeededShapes) {
  const uint32_t seed = JudgeSeed("ORVEL_OFFSET_DIFF_SEED", kDefaultSeed);
  const int cases = JudgeCaseCount("ORVEL_OFFSET_DIFF_CASES", kDefaultCases * 4) / 4;
  std::printf("trimming agreement test: %d cases\n", cases);
  int compared = 0, disagreed = 0, looked = 0;
  for (int i = 0; i < cases; ++i) {
    const uint32_t caseSeed = seed + static_cast<uint32_t>(i) * kCaseSeedStep;
    const Case c = DrawCase(caseSeed);
    ASSERT_NE(c.shape.region, nullptr) << "rerun with ORVEL_OFFSET_DIFF_SEED=" << caseSeed;
    // Loops that touch themselves reach the trims only through the region's normalisation, and
    // offsets that touch themselves only beside the distance.
    if (!c.shape.judge.empty() || c.distance == c.shape.exact) continue;
    for (GeoListNode* n = ListFirst(c.shape.region->loops); n; n = ListNext(n)) {
      GeoLoop* S = NodeLoop(n);
      ++looked;
      ConnectLoopEdges(S, GeoMergeFactor * GeoTolerance);
      // Both ways offset to the right of the loop as it runs, turned for a negative distance.
      if (c.distance < 0) ReverseLoop(S);
      const double d = std::fabs(c.distance);
      double areas[2];
      int loops[2] = {0, 0};
      bool closed = true, dropped = false;
      for (int way = 0; way < 2; ++way) {
        const LoopListPtr pieces(RawPieces(S, d));
        const LoopListPtr traced(ListNew());
        if (way == 0 && std::getenv("DBG_PIECES")) {
          IntersectLoopList(pieces.get(), true, true);
          ASSERT_TRUE(TraceOffsetEnvelope(S, d, nullptr, pieces.get(), traced.get())) << "rerun with ORVEL_OFFSET_DIFF_SEED=" << caseSeed;
          // Where a micro loop's crossings barred every span, the walk is asked past them.
          if (ListCount(traced.get()) == 0)
            ASSERT_TRUE(TraceOffsetEnvelope(S, d, nullptr, pieces.get(), traced.get(), true)) << "rerun with ORVEL_OFFSET_DIFF_SEED=" << caseSeed;
        } else {
          TrimRawOffsetLinks(S, d, nullptr, pieces.get());
          TraceLinkedLoops(pieces.get(), traced.get());
        }
        areas[way] = 0;
        loops[way] = ListCount(traced.get());
        for (GeoListNode* m = ListFirst(traced.get()); m; m = ListNext(m)) {
          closed = closed && NodeLoop(m)->closed;
          // The classified trace keeps a loop only where it starts at the offset distance.
          GeoPoint start{};
          LoopStartPoint(NodeLoop(m), &start);
          if (way == 0 || IsAtOffsetDistance(S, d, nullptr, start)) areas[way] += LoopSignedArea(NodeLoop(m));
          else dropped = true;
        }
      }
      if (c.distance < 0) ReverseLoop(S);
      // Where the classified trace fell apart, lost a loop to its start test or traced nothing
      // where the walk found loops, it is the one to be wrong (the faults the walk mends):
      // nothing to compare.
      if (!closed || dropped || (loops[1] == 0 && loops[0] > 0)) continue;
      ++compared;
      const double tolerance = 10 * GeoMergeFactor * GeoTolerance * (LoopLengthForTest(S) + std::fabs(c.distance) * 10) + 1e-9;
      if (std::fabs(areas[0] - areas[1]) > tolerance && ++disagreed <= kMaxReported)
        ADD_FAILURE() << c.shape.kind << " offset by " << c.distance << " at resolution " << c.resolution
                      << ": envelope " << areas[0] << ", classified " << areas[1]
                      << "; rerun with ORVEL_OFFSET_DIFF_SEED=" << caseSeed << " ORVEL_OFFSET_DIFF_CASES=4";
    }
  }
  std::printf("%d of %d loops compared, %d disagreed\n", compared, looked, disagreed);
  // The classified trace's faults are rare: nearly every loop looked at is compared. (Shapes
  // left out above are a share of the cases that varies with the draw.)
  EXPECT_GE(10 * compared, 9 * looked);
}

}  // namespace offset_clipper_diff_test
}  // namespace orvel::test
