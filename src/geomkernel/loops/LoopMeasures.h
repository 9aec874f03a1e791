// Measures of edges, loops and regions summed or compared from those of their curve pieces
// (curves/CurveMeasures.h): ray crossings, with the same answers as for one piece, and sizes.
#pragma once

#include "geomkernel/curves/CurveMeasures.h"
#include "geomkernel/loops/GeoLoop.h"

namespace orvel {

int EdgeRayCrossings(const GeoEdge* e, const GeoPoint& p, bool onCurveFlag);
int LoopRayCrossings(const GeoLoop* loop, const GeoPoint& p, bool onCurveFlag);
int RegionRayCrossings(const GeoRegion* region, const GeoPoint& p, bool onCurveFlag);
int EdgeRayCrossingsAtAngle(const GeoEdge* e, const GeoPoint& p, double cs, double sn, bool flag);
int LoopRayCrossingsAtAngle(const GeoLoop* loop, const GeoPoint& p, double cs, double sn, bool flag);
int RegionRayCrossingsAtAngle(const GeoRegion* region, const GeoPoint& p, double cs, double sn,
                              bool flag);

double EdgeSize(const GeoEdge* e);
/// The last edge of the loop whose size is positive; null when none.
GeoEdge* LastSizedEdge(const GeoLoop* loop);

}  // namespace orvel
