// Hatch crossings.
#include "geomkernel/loops/HatchCrossing.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "geomkernel/numerics/GeoAlloc.h"
#include "geomkernel/numerics/GeoList.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

namespace {
double FamilyU(const HatchFamily& f, double x, double y) {
  return (y - f.origin.y) * f.cs - (x - f.origin.x) * f.sn;
}
}  // namespace

HatchCrossing* NewHatchCrossing(double x, double y, double t, int j, void* user, bool interior) {
  auto* h = static_cast<HatchCrossing*>(GeoAlloc(sizeof(HatchCrossing)));
  if (h) *h = HatchCrossing{x, y, t, j, user, static_cast<unsigned char>(interior)};
  return h;
}

HatchCrossing* AddHatchCrossing(GeoList* list, double x, double y, double t, int j, void* user,
                                bool interior) {
  HatchCrossing* h = NewHatchCrossing(x, y, t, j, user, interior);
  if (!h) return nullptr;
  if (!ListAppend(list, h)) {
    // The list did not take the record, so nothing else would free it.
    FreeHatchCrossing(h);
    return nullptr;
  }
  return h;
}

void FreeHatchCrossing(void* record) { GeoFree(record); }

int LineHatchCrossings(const GeoLine& line, double t0, double t1, const HatchFamily& f, void* user,
                       GeoList** lists) {
  GeoPoint d{line.x2 - line.x1, line.y2 - line.y1};
  // Change of u over one unit of t. Near zero the line runs parallel to the family, and the
  // division by o below would blow up.
  double o = d.y * f.cs - d.x * f.sn;
  if (std::fabs(o) <= GeoTolerance) return 0;
  double u0 = FamilyU(f, line.x1, line.y1);
  double ua = (u0 + o * t0) / f.spacing, ub = (u0 + o * t1) / f.spacing;
  double umin = std::min(ua, ub), umax = std::max(ua, ub);
  long first = static_cast<long>(std::floor(umin + 1 - GeoResolution));
  long last = static_cast<long>(std::floor(umax + GeoResolution));
  first = std::max(first, 0L);
  last = std::min(last, static_cast<long>(f.count) - 1);
  for (long k = first; k <= last; ++k) {
    double t = (k * f.spacing - u0) / o;
    bool interior = std::fabs(t - t0) > GeoResolution && std::fabs(t - t1) > GeoResolution;
    if (!AddHatchCrossing(lists[k], line.x1 + t * d.x, line.y1 + t * d.y, t, 1, user, interior))
      return -1;
  }
  return last >= first ? static_cast<int>(last - first + 1) : 0;
}

int ArcHatchCrossings(const BulgeArc& arc, double a, double b, int half, const HatchFamily& f,
                      void* user, GeoList** lists) {
  // The radius grows without bound as the bulge nears zero, so a nearly flat arc is solved as its
  // chord.
  if (std::fabs(arc.bulge) <= GeoResolution / kFlatBulgeDivisor) {
    GeoLine line{arc.x1, arc.y1, arc.x2, arc.y2};
    return LineHatchCrossings(line, a, b, f, user, lists);
  }
  GeoPoint C;
  BulgeArcCentre(arc, &C);
  double R = BulgeArcRadius(arc), B = FamilyU(f, C.x, C.y);
  // Rounded outwards on purpose; lines that miss the circle are dropped by the test on D.
  long first = static_cast<long>(std::floor((B - R) / f.spacing));
  long last = static_cast<long>(std::ceil((B + R) / f.spacing));
  first = std::max(first, 0L);
  last = std::min(last, static_cast<long>(f.count) - 1);
  int count = 0;
  for (long k = first; k <= last; ++k) {
    // D is the square of half the chord that line k cuts from the circle: R = 5 and delta = 3 give
    // D = 16, h = 4.
    double delta = B - k * f.spacing, D = R * R - delta * delta;
    if (D < -GeoResolution * R * R) continue;
    bool proper = D > GeoResolution * R * R;
    double h = proper ? std::sqrt(D) : 0;
    GeoPoint foot{C.x + delta * f.sn, C.y - delta * f.cs};
    for (int sgn : {1, -1}) {
      GeoPoint p{foot.x + sgn * h * f.cs, foot.y + sgn * h * f.sn};
      double t;
      if (!BulgeArcParamOfPoint(arc, p, &t, nullptr)) continue;
      bool interior;
      if (proper) {
        if (t < a - GeoResolution || t > b + GeoResolution) continue;
        interior = a + GeoResolution < t && t < b - GeoResolution;
      } else {
        // A line that only grazes the circle counts just where it touches at an end of the range.
        if (std::fabs(t - a) > GeoResolution && std::fabs(t - b) > GeoResolution) continue;
        interior = false;
      }
      if (!AddHatchCrossing(lists[k], p.x, p.y, t + half, half, user, interior)) return -1;
      ++count;
    }
  }
  return count;
}

int CurveHatchCrossings(const GeoCurve* c, const GeoPoint& P, double s, double cs, double sn,
                        void* user, GeoList** lists, int n) {
  HatchFamily f{P, s, cs, sn, n};
  if (!c || !c->geometry) return -1;
  if (c->kind == kCurveLine) return LineHatchCrossings(*CurveLine(c), c->start.t, c->end.t, f, user, lists);
  if (c->kind != kCurveArc) return -1;
  const GeoArc& arc = *CurveArc(c);
  double a = c->start.t, b = c->end.t;
  if (arc.collapsed) {
    GeoPoint C;
    BulgeArcCentre(arc, &C);
    double u = FamilyU(f, C.x, C.y);
    double k = std::floor(u / s);
    // The centre must lie on a line, and k must be checked before it indexes lists.
    if (std::fabs(u - k * s) > GeoResolution || k < 0 || k >= n) return 0;
    return AddHatchCrossing(lists[static_cast<int>(k)], C.x, C.y, 0, 0, user, false) ? 1 : -1;
  }
  if (b <= 1 + GeoResolution) return ArcHatchCrossings(arc, a, b, 0, f, user, lists);
  BulgeArc comp;
  if (!ComplementBulgeArc(arc, &comp)) return ArcHatchCrossings(arc, a, std::min(b, 1.0), 0, f, user, lists);
  if (a >= 1 - GeoResolution) return ArcHatchCrossings(comp, a - 1, b - 1, 1, f, user, lists);
  // A range 0.25 to 1.5 becomes 0.25 to 1 here and 0 to 0.5 on the complement, whose records get 1
  // added back to t.
  int r1 = ArcHatchCrossings(arc, a, 1, 0, f, user, lists);
  int r2 = ArcHatchCrossings(comp, 0, b - 1, 1, f, user, lists);
  return r1 < 0 || r2 < 0 ? -1 : r1 + r2;
}

}  // namespace orvel
