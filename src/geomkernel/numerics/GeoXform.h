// GeoXform: the kernel's affine map x' = a x + b y + c, y' = d x + e y + f. Routines write into
// a caller-supplied output and return it; ComposeXform may write over either argument.
#pragma once

#include "geomkernel/numerics/GeoPoint.h"

namespace orvel {

struct GeoXform {
  double a, b, c;
  double d, e, f;
};

GeoPoint* ApplyXform(const GeoPoint& p, const GeoXform& m, GeoPoint* out);

GeoXform* TranslationXform(const GeoPoint& v, GeoXform* out);
GeoXform* RotationXformCS(const GeoPoint& centre, double cs, double sn, GeoXform* out);
GeoXform* RotationXform(const GeoPoint& centre, double angle, GeoXform* out);
GeoXform* ScaleXform(const GeoPoint& centre, double sx, double sy, GeoXform* out);
/// Reflection in the line through p with unit normal n.
GeoXform* ReflectionXform(const GeoPoint& p, const GeoPoint& n, GeoXform* out);
/// The map p + s u + t v -> (s, t); null when u, v are zero or parallel.
GeoXform* FrameXform(const GeoPoint& p, const GeoPoint& u, const GeoPoint& v, GeoXform* out);
/// Null when |det| <= GeoResolution. out must not be m.
GeoXform* InvertXform(const GeoXform& m, GeoXform* out);
/// out = second after first (applying out = applying first, then second).
GeoXform* ComposeXform(const GeoXform& first, const GeoXform& second, GeoXform* out);
double XformDeterminant(const GeoXform& m);
bool XformKeepsOrientation(const GeoXform& m);
/// Rotation, uniform scale, reflection and their products: the maps that keep circles circles.
bool IsSimilarityXform(const GeoXform& m);
/// Least-squares affine map of P[i] onto Q[(i + offset) mod n]; false for degenerate P.
bool FitXform(const GeoPoint* P, const GeoPoint* Q, int n, int offset, GeoXform* out);

}  // namespace orvel
