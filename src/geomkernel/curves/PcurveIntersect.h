// Intersections of bulge polylines with bulge polylines, with themselves, with lines and with
// arcs, as CurveIntersection records appended to a list. On a Pcurve, t is its global
// parameter and j the segment index within its chain; on a line j = 1; on an arc j = 0 on the
// stored half and j = 1 (t + 1) on the complementary half.
#pragma once

#include "geomkernel/curves/GeoArc.h"
#include "geomkernel/curves/GeoLine.h"
#include "geomkernel/curves/Pcurve.h"

namespace orvel {

struct GeoList;

/// Records of A against B (A == B: self-intersections); returns the number appended.
int PcurveIntersect(const Pcurve* A, const Pcurve* B, GeoList* list);
int SelfIntersectPcurve(const Pcurve* pc, GeoList* list);
int PcurveLineIntersect(const Pcurve* pc, const GeoLine& line, GeoList* list);
/// With withComplement, the arc's complementary half is intersected too (t2 + 1, j2 = 1).
int PcurveArcIntersect(const Pcurve* pc, const BulgeArc& arc, bool withComplement, GeoList* list);
/// Appends a record unless one of the last n records matches t1 or t2 within GeoTolerance
/// (a negative new type is then copied into the match). True when a record was appended.
bool AddPcurveIntersection(double t1, int j1, double t2, int j2, const GeoPoint& pt, int type,
                           int n, GeoList* list);

}  // namespace orvel
