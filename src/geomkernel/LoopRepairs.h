// Local repairs of loops (fillets, exactly tangent arc joints, merged straight edges, extended
// open ends, closing at a crossing) and the constructors of simple shapes as loops and regions.
#pragma once

#include "geomkernel/GeoLoop.h"

namespace orvel {

/// Iterations RepairArcJoin may spend making a joint tangent; past it the joint stays as it is
/// and the repair reports failure.
constexpr int kMaxArcJoinIterations = 100;

/// True when every corner got its fillet of radius r.
bool FilletLoopCorners(GeoLoop* loop, double r);
/// New arc edge between A and B (both trimmed to it); null when no fillet exists.
GeoEdge* FilletEdges(GeoEdge* a, GeoEdge* b, double r);
GeoLoop* FilletedLoopCopy(const GeoLoop* loop, double r);
void RepairArcJoins(GeoList* regions);
/// Makes a near-tangent arc-arc joint exactly tangent; false when the iteration limit was hit.
bool RepairArcJoin(GeoEdge* a, GeoEdge* b);
bool MergeHorizontalLines(GeoLoop* loop);
void MergeCollinearLines(GeoRegion* region);
bool TryMergeLines(GeoEdge* a, GeoEdge* b);
bool ExtendOpenLoop(GeoLoop* loop, double length);
bool CloseLoopAtCrossing(GeoLoop* loop, double distance);

GeoRegion* PolygonRegion(const GeoPoint* points, int n);
GeoLoop* PolygonLoop(const GeoPoint* points, int n);
/// Corners O, O + (a cos q, b sin q), ... (a parallelogram unless q is a right angle or a = b).
GeoRegion* RectangleRegion(const GeoPoint* origin, double a, double b, double angle);
GeoLoop* RectangleLoop(const GeoPoint* origin, double a, double b, double angle);
GeoRegion* CircleRegion(const GeoPoint& centre, double radius);
GeoLoop* CircleLoop(const GeoPoint& centre, double radius);

}  // namespace orvel
