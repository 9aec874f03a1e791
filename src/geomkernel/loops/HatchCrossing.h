// Hatch crossings: the points where a line or arc curve crosses a family of equally spaced
// parallel lines, filed into one list per line. Line k of the family (k = 0 .. n-1) is the set
// u(X) = k s with u(X) = (X.y - P.y) cos(theta) - (X.x - P.x) sin(theta): lines parallel to the
// direction, stacked along its left normal, line 0 through P.
#pragma once

#include <cstdint>

#include "geomkernel/curves/GeoArc.h"
#include "geomkernel/curves/GeoCurve.h"
#include "geomkernel/curves/GeoLine.h"

namespace orvel {

struct GeoList;

struct HatchCrossing {
  double x, y;
  double t;    // curve parameter (+1 on the complementary half of a full circle)
  int32_t j;   // 1 for lines; 0 stored half / 1 complementary half for arcs
  void* user;  // what the caller passed (zigzag pocketing: the crossed edge)
  unsigned char interior;  // 1 when more than GeoResolution inside both ends of the range
};

/// The hatch family, passed around as one value.
struct HatchFamily {
  GeoPoint origin;
  double spacing;  // > 0
  double cs, sn;   // direction (cos theta, sin theta)
  int count;       // lines
};

HatchCrossing* NewHatchCrossing(double x, double y, double t, int j, void* user, bool interior);
/// Appends a record to list; null when the record or its node cannot be allocated.
HatchCrossing* AddHatchCrossing(GeoList* list, double x, double y, double t, int j, void* user,
                                bool interior);
/// A list destructor.
void FreeHatchCrossing(void* record);

/// Crossings of a line or arc curve, appended to lists[k]; the count, or -1 when a record
/// cannot be added or the curve is neither a line nor an arc.
int CurveHatchCrossings(const GeoCurve* c, const GeoPoint& P, double s, double cs, double sn,
                        void* user, GeoList** lists, int n);
int LineHatchCrossings(const GeoLine& line, double t0, double t1, const HatchFamily& f, void* user,
                       GeoList** lists);
/// One bulge-arc stretch a..b; half 0 (stored half) or 1 (complementary half).
int ArcHatchCrossings(const BulgeArc& arc, double a, double b, int half, const HatchFamily& f,
                      void* user, GeoList** lists);

}  // namespace orvel
