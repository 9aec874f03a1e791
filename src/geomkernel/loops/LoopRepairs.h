// Local repairs of loops (exactly tangent arc joints, merged straight edges, extended
// open ends, closing at a crossing) and the constructors of simple shapes as loops and regions.
#pragma once

#include "geomkernel/loops/GeoLoop.h"

namespace orvel {

/// Iterations RepairArcJoin may spend making a joint tangent; past it the joint stays as it is
/// and the repair reports failure.
constexpr int kMaxArcJoinIterations = 100;

void RepairArcJoins(GeoList* regions);
/// Makes a near-tangent arc-arc joint exactly tangent; false when the iteration limit was hit.
bool RepairArcJoin(GeoEdge* a, GeoEdge* b);
bool MergeHorizontalLines(GeoLoop* loop);
void MergeCollinearLines(GeoRegion* region);
bool TryMergeLines(GeoEdge* a, GeoEdge* b);
bool ExtendOpenLoop(GeoLoop* loop, double length);
/// The edge cut at the inner extremes of its curve along the axis (0 x, 1 y), as new edges in
/// edge order; null when it has none (extremes within GeoTolerance of its ends do not count).
GeoList* SplitEdgeAtAxisExtremes(const GeoEdge* edge, int axis);
/// Replaces each edge whose flags share a bit with the mask (every edge for mask 0) by its
/// pieces at the axis extremes.
void SplitLoopAtAxisExtremes(GeoLoop* loop, int axis, uint32_t mask);
/// Splits at the extremes across the direction of the angle (radians): the loop is turned about
/// its box centre by -angle, split at its y extremes and turned back.
void SplitLoopAcrossDirection(GeoLoop* loop, double angle);
/// A copy of the loop as regions: a closed loop as one counter-clockwise region; an open path
/// cut into arches standing on the base line y0 (its least y at an edge end), each closed by
/// added lines (EdgeAddedLine; the base line also EdgeBaseline). Null when out of memory.
GeoList* OpenLoopToRegions(const GeoLoop* loop, double* baseY);
/// The arch without its base line: copy from the edge after the EdgeBaseline edge to the edge
/// before it; null when the loop has no such edge.
GeoLoop* OpenPathOfArch(const GeoLoop* arch);
/// Moves the curve's start (atStart) to its last inner transversal crossing with the region's
/// edges, or its end to the first. False when there is none (the curve is unchanged).
bool TrimCurveToRegionCrossing(GeoCurve* curve, const GeoRegion* region, bool atStart);
/// One curve for the run of edges from the node (null: the first) that fold back on one line or
/// one circle (turns within the tolerance of pi); a copy of the edge's curve for other kinds;
/// null when the whole loop folds.
GeoCurve* MergedCurveOfFoldedRun(const GeoLoop* loop, GeoListNode* start, double angleTolerance);
bool CloseLoopAtCrossing(GeoLoop* loop, double distance);

GeoRegion* PolygonRegion(const GeoPoint* points, int n);
GeoLoop* PolygonLoop(const GeoPoint* points, int n);
/// Corners O, O + (a cos q, b sin q), ... (a parallelogram unless q is a right angle or a = b).
GeoRegion* RectangleRegion(const GeoPoint* origin, double a, double b, double angle);
GeoLoop* RectangleLoop(const GeoPoint* origin, double a, double b, double angle);
GeoRegion* CircleRegion(const GeoPoint& centre, double radius);
GeoLoop* CircleLoop(const GeoPoint& centre, double radius);

}  // namespace orvel
