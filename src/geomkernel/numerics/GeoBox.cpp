// Box operations.
#include "geomkernel/numerics/GeoBox.h"

#include <algorithm>
#include <cmath>

#include "geomkernel/numerics/GeoAlloc.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

// Tests boxes for overlap, builds them from points or a centre and measures them. The two tolerant
// tests only choose the margin for BoxesOverlap, where a gap of exactly m still counts as overlap.
// Results go into the caller's storage, except that NewBox allocates a box to be given back
// through FreeBox.
bool BoxesOverlap(const GeoBox& a, const GeoBox& b, double m) {
  return !(b.xmin - m > a.xmax || a.xmin - m > b.xmax || b.ymin - m > a.ymax ||
           a.ymin - m > b.ymax);
}
bool BoxesOverlapTol(const GeoBox& a, const GeoBox& b) { return BoxesOverlap(a, b, GeoTolerance); }
bool BoxesOverlapDist(const GeoBox& a, const GeoBox& b, double d) {
  return BoxesOverlap(a, b, d + GeoTolerance);
}

GeoBox* BoxOfPoints(const GeoPoint* pts, int n, GeoBox* out) {
  // Starting from the first point keeps min <= max, which BoxAddPoint's else-if relies on.
  BoxFromPoint(out, pts[0]);
  for (int i = 1; i < n; ++i) BoxAddPoint(out, pts[i]);
  return out;
}

GeoPoint* BoxCentre(const GeoBox& box, GeoPoint* out) {
  return MakePoint((box.xmin + box.xmax) / 2, (box.ymin + box.ymax) / 2, out);
}

GeoBox* BoxAround(GeoBox* out, const GeoPoint* centre, double w, double h) {
  GeoPoint c = centre ? *centre : GeoPoint{0, 0};
  // A negative size still gives ordered corners: w = -4 around 0 spans -2 to 2.
  double hw = std::fabs(w) / 2, hh = std::fabs(h) / 2;
  *out = GeoBox{c.x - hw, c.y - hh, c.x + hw, c.y + hh};
  return out;
}

double BoxHalfPerimeter(const GeoBox* box) {
  if (!box) return 0;
  return std::fabs(box->xmin - box->xmax) + std::fabs(box->ymin - box->ymax);
}
double BoxWidth(const GeoBox& box) { return std::fabs(box.xmax - box.xmin); }
double BoxHeight(const GeoBox& box) { return std::fabs(box.ymax - box.ymin); }

// The corners are stored as given, not sorted.
GeoBox* NewBox(const GeoPoint& min, const GeoPoint& max) {
  auto* b = static_cast<GeoBox*>(GeoAlloc(sizeof(GeoBox)));
  if (!b) return nullptr;
  *b = GeoBox{min.x, min.y, max.x, max.y};
  return b;
}
void FreeBox(GeoBox* box) { GeoFree(box); }

}  // namespace orvel
