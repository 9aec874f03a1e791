// GeoBox: the axis-aligned bounding box every curve and loop carries. A box of one point has
// xmin = xmax and ymin = ymax. Overlap tests take a margin so that touching boxes overlap.
#pragma once

#include <algorithm>

#include "geomkernel/numerics/GeoPoint.h"

namespace orvel {

struct GeoBox {
  double xmin, ymin, xmax, ymax;
};

/// False when the boxes are apart by more than m on either axis.
bool BoxesOverlap(const GeoBox& a, const GeoBox& b, double m);
bool BoxesOverlapTol(const GeoBox& a, const GeoBox& b);
bool BoxesOverlapDist(const GeoBox& a, const GeoBox& b, double d);
inline GeoBox* BoxFromPoint(GeoBox* box, const GeoPoint& p) {
  *box = GeoBox{p.x, p.y, p.x, p.y};
  return box;
}
inline GeoBox* BoxAddPoint(GeoBox* box, const GeoPoint& p) {
  if (p.x < box->xmin) box->xmin = p.x; else if (p.x > box->xmax) box->xmax = p.x;
  if (p.y < box->ymin) box->ymin = p.y; else if (p.y > box->ymax) box->ymax = p.y;
  return box;
}
inline GeoBox* BoxAddBox(GeoBox* box, const GeoBox& o) {
  box->xmin = std::min(box->xmin, o.xmin);
  box->ymin = std::min(box->ymin, o.ymin);
  box->xmax = std::max(box->xmax, o.xmax);
  box->ymax = std::max(box->ymax, o.ymax);
  return box;
}
/// Box of n >= 1 points.
GeoBox* BoxOfPoints(const GeoPoint* pts, int n, GeoBox* out);
GeoPoint* BoxCentre(const GeoBox& box, GeoPoint* out);
/// Half extents |w|/2, |h|/2 around centre (the origin when centre is null).
GeoBox* BoxAround(GeoBox* out, const GeoPoint* centre, double w, double h);
/// |xmin - xmax| + |ymin - ymax|; 0 for a null box.
double BoxHalfPerimeter(const GeoBox* box);
double BoxWidth(const GeoBox& box);
double BoxHeight(const GeoBox& box);
/// A free-standing box through GeoAlloc; null when out of memory.
GeoBox* NewBox(const GeoPoint& min, const GeoPoint& max);
void FreeBox(GeoBox* box);

}  // namespace orvel
