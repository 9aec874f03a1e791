// The circle of a given radius tangent to two curves near their nearest ends: an exact first
// guess from the two end tangent lines, refined by a short Newton iteration that works for
// lines, arcs and bulge polylines alike. Loop corner filleting trims both curves at the
// returned parameters.
#pragma once

#include "geomkernel/curves/GeoCurve.h"

namespace orvel {

/// Iterations of the refinement before it gives up.
constexpr int kTangentCircleMaxIterations = 20;
/// Largest parameter step of one Newton step (keeps it on a polyline segment).
constexpr double kFootStepLimit = 0.2;

/// r > 0. On success p1, p2, touch1, touch2 (each may be null) and centre (required) hold the
/// touching parameters, points and the centre. False for parallel end tangents, an end that
/// cannot be evaluated, or no convergence.
bool TangentCircleToCurves(const GeoCurve* c1, const GeoCurve* c2, double r, CurveParam* p1,
                           CurveParam* p2, GeoPoint* touch1, GeoPoint* touch2, GeoPoint* centre);
/// The refinement from the given parameters (updated in place); both curves must be active.
bool TangentCircleIterate(const GeoCurve* c1, CurveParam* p1, bool active1, const GeoCurve* c2,
                          CurveParam* p2, bool active2, double r, GeoPoint* touch1,
                          GeoPoint* touch2, GeoPoint* centre);
/// One Newton step of p toward the foot of the perpendicular from centre; derivs (point, first
/// and second derivative) are re-evaluated. True when converged and perpendicular.
bool FootStep(const GeoCurve* c, CurveParam* p, bool active, const GeoPoint& centre,
              GeoPoint derivs[3]);
double CentreError(const GeoPoint& centre, const GeoPoint derivs1[3], const GeoPoint derivs2[3]);
double TangentialOffset(const GeoPoint& centre, const GeoPoint derivs[3]);
/// For a closed curve, a t outside the range is wrapped once by the range length.
void WrapClosedParam(const GeoCurve* c, double* t);

}  // namespace orvel
