// Measures of edges, loops and regions summed or compared from those of their curve pieces
// (curves/CurveMeasures.h): ray crossings, with the same answers as for one piece, and sizes.
#pragma once

#include "geomkernel/curves/CurveMeasures.h"
#include "geomkernel/loops/GeoLoop.h"

namespace orvel {

class EdgeBoxTree;

int EdgeRayCrossings(const GeoEdge* e, const GeoPoint& p, bool onCurveFlag);
int LoopRayCrossings(const GeoLoop* loop, const GeoPoint& p, bool onCurveFlag);
/// LoopRayCrossings of the tree's loop, asking only the edges whose boxes the ray can meet (the
/// others answer 0): the same answer. The first edge that cannot decide, in the loop's order,
/// gives its code.
int LoopRayCrossings(const EdgeBoxTree& tree, const GeoPoint& p, bool onCurveFlag);
int RegionRayCrossings(const GeoRegion* region, const GeoPoint& p, bool onCurveFlag);
/// RegionRayCrossings of a region's tree (the same answer, as LoopRayCrossings of a loop's tree).
int RegionRayCrossings(const EdgeBoxTree& tree, const GeoPoint& p, bool onCurveFlag);
int EdgeRayCrossingsAtAngle(const GeoEdge* e, const GeoPoint& p, double cs, double sn, bool flag);
int LoopRayCrossingsAtAngle(const GeoLoop* loop, const GeoPoint& p, double cs, double sn, bool flag);
int RegionRayCrossingsAtAngle(const GeoRegion* region, const GeoPoint& p, double cs, double sn,
                              bool flag);

double EdgeSize(const GeoEdge* e);
/// The last edge of the loop whose size is positive; null when none.
GeoEdge* LastSizedEdge(const GeoLoop* loop);

}  // namespace orvel
