// Small helpers shared by the curve measures and the loop and region layers of the kernel: the
// curve kinds they tell apart, parameter shorthands. Internal to src/geomkernel.
#pragma once

#include <cmath>

#include "geomkernel/curves/GeoCurve.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

constexpr unsigned kKindLine = 0;
constexpr unsigned kKindArc = 1;
constexpr unsigned kKindPcurve = 2;
constexpr unsigned kKindPoint = 6;

inline bool IsLineCurve(const GeoCurve* c) { return c && c->kind == kKindLine; }
inline bool IsArcCurve(const GeoCurve* c) { return c && c->kind == kKindArc; }
inline bool IsPointCurve(const GeoCurve* c) { return c && c->kind == kKindPoint; }

inline CurveParam MakeParam(double t, int j) {
  CurveParam p;
  p.t = t;
  p.j = j;
  return p;
}

}  // namespace orvel
