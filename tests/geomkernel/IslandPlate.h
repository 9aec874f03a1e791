// A square plate around many mixed islands, for the pocketing tests and the pocket bench: N
// islands on a 22 mm grid of ceil(sqrt N) columns, each moved off its grid point at random and
// drawn at random as a circle (radius 2 to 5), a slot (two half circles joined by lines) or a
// 3- to 8-gon (radius 3 to 6), on a plate of side 22 ceil(sqrt N) + 20. The curves are chained
// and shrunk the way the MILL pocket command does it, so the regions are what pocketing gets.
// Header only, so the bench can take it too. Seeded: the same seed gives the same plate on every
// machine (the numbers come straight from mt19937, no library distribution).
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>

#include "geomkernel/KernelOwners.h"
#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopRepairs.h"
#include "geomkernel/offsets/RegionOffset.h"
#include "geomkernel/pocketing/PocketRegions.h"

namespace orvel::test {

namespace island_plate {

constexpr double kPitch = 22;
constexpr double kMargin = 10;
// How far an island's centre may stray from its grid point, each way; with the largest island
// (radius 6) neighbours stay 5 mm apart, 1 mm once both grow by a 2 mm tool.
constexpr double kJitter = 2.5;
// Ends of the outline closer than this are chained (as the MILL pocket command chains).
constexpr double kChainGap = 0.0001;

class Numbers {
 public:
  explicit Numbers(uint32_t seed) : rng_(seed) {}
  /// Uniform in [a, b).
  double In(double a, double b) {
    return a + (b - a) * (static_cast<double>(rng_()) / 4294967296.0);
  }
  int Below(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }

 private:
  std::mt19937 rng_;
};

inline void Append(GeoList* curves, GeoCurve* c) {
  if (c) ListAppend(curves, c);
}

inline void AddPolygon(GeoList* curves, const GeoPoint& c, int sides, double r, double turn) {
  for (int k = 0; k < sides; ++k) {
    const double a = turn + 2 * std::numbers::pi * k / sides,
                 b = turn + 2 * std::numbers::pi * (k + 1) / sides;
    Append(curves, NewLineCurve({c.x + r * std::cos(a), c.y + r * std::sin(a)},
                                {c.x + r * std::cos(b), c.y + r * std::sin(b)}));
  }
}

inline void AddSlot(GeoList* curves, const GeoPoint& c, double halfLength, double halfWidth,
                    double turn) {
  const double ux = std::cos(turn), uy = std::sin(turn);
  const GeoPoint a{c.x - halfLength * ux, c.y - halfLength * uy},
      b{c.x + halfLength * ux, c.y + halfLength * uy};
  const GeoPoint n{-uy * halfWidth, ux * halfWidth};
  Append(curves, NewLineCurve({a.x - n.x, a.y - n.y}, {b.x - n.x, b.y - n.y}));
  Append(curves, NewArcCurve(b, halfWidth, turn - std::numbers::pi / 2, std::numbers::pi, 1));
  Append(curves, NewLineCurve({b.x + n.x, b.y + n.y}, {a.x + n.x, a.y + n.y}));
  Append(curves, NewArcCurve(a, halfWidth, turn + std::numbers::pi / 2, std::numbers::pi, 1));
}

inline void AddCircle(GeoList* curves, const GeoPoint& c, double r) {
  // Two half circles, as the MILL pocket command stores a picked circle.
  Append(curves, NewArcCurve(c, r, 0, std::numbers::pi, 1));
  Append(curves, NewArcCurve(c, r, std::numbers::pi, std::numbers::pi, 1));
}

}  // namespace island_plate

/// Columns of the island grid for n islands.
inline int IslandPlateColumns(int n) {
  return static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
}
/// Side of the plate for n islands (its corner lies at the origin).
inline double IslandPlateSide(int n) {
  return island_plate::kPitch * IslandPlateColumns(n) + 2 * island_plate::kMargin;
}

/// The outline and island curves of the plate with n islands.
inline CurveListPtr IslandPlateCurves(int n, uint32_t seed) {
  using namespace island_plate;
  CurveListPtr curves(ListNew());
  const double side = IslandPlateSide(n);
  const GeoPoint corner[4] = {{0, 0}, {side, 0}, {side, side}, {0, side}};
  for (int k = 0; k < 4; ++k) Append(curves.get(), NewLineCurve(corner[k], corner[(k + 1) % 4]));
  Numbers u(seed);
  const int columns = IslandPlateColumns(n);
  for (int i = 0; i < n; ++i) {
    const GeoPoint c{kMargin + kPitch * (i % columns + 0.5) + u.In(-kJitter, kJitter),
                     kMargin + kPitch * (i / columns + 0.5) + u.In(-kJitter, kJitter)};
    const double turn = u.In(0, 2 * std::numbers::pi);
    switch (u.Below(3)) {
      case 0:
        AddCircle(curves.get(), c, u.In(2, 5));
        break;
      case 1:
        AddSlot(curves.get(), c, u.In(1, 3.5), u.In(1.5, 2.5), turn);
        break;
      default:
        AddPolygon(curves.get(), c, 3 + u.Below(6), u.In(3, 6), turn);
        break;
    }
  }
  return curves;
}

/// The plate chained into its pocket region (outline and islands), as drawn.
inline RegionListPtr IslandPlatePocket(const GeoList* curves) {
  RegionListPtr chained(ListNew());
  if (BuildRegions(curves, nullptr, 0, island_plate::kChainGap, chained.get()) <= 0) return nullptr;
  return chained;
}

/// The pocket shrunk by the distance as the MILL pocket command shrinks it (side mark 1 on every
/// edge, arc joins repaired, every region offset inward); null when an offset fails.
inline RegionListPtr IslandPlateToolCentre(GeoList* pocket, double distance) {
  for (GeoListNode* n = ListFirst(pocket); n; n = ListNext(n)) MarkRegionEdges1(NodeRegion(n));
  RepairArcJoins(pocket);
  RegionListPtr shrunk(ListNew());
  for (GeoListNode* n = ListFirst(pocket); n; n = ListNext(n))
    if (!OffsetRegion(NodeRegion(n), -std::fabs(distance), nullptr, shrunk.get())) return nullptr;
  return shrunk;
}

}  // namespace orvel::test
