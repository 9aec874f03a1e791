// Offset of a bulge polyline by a signed distance (positive to the right of travel), segment by
// segment: consecutive offset segments are joined by a round arc on the outside of a corner and
// trimmed at their crossing on the inside; a run that cannot be joined is cut, so one Pcurve may
// offset into several.
#pragma once

#include "geomkernel/curves/GeoArc.h"
#include "geomkernel/curves/Pcurve.h"

namespace orvel {

struct GeoList;

/// A new list of offset Pcurves (one chain each): the first chain, then each continuation
/// chain. Null when out of memory.
GeoList* OffsetPcurveToList(const Pcurve* pc, double d);
/// Offsets one chain run by run; returns the number of Pcurves appended.
int OffsetPcurveChain(const Pcurve* chain, double d, GeoList* list);
/// Offsets the run of m vertices from vertex `first` into out (count 1 on entry); returns the
/// number of input vertices consumed (the next run starts there).
int OffsetPcurve(const Pcurve* chain, int first, int m, double d, Pcurve* out);
/// Trims two offset segments at their crossing: 1 trimmed; 0 crossings in the wrong order;
/// -1 the previous would vanish; -2 the next would vanish; -3 no crossing.
int TrimOffsetJoin(BulgeArc* prev, BulgeArc* next);
/// Start point of the segment's offset (the start point itself for a zero start tangent).
GeoPoint* OffsetSegmentStart(const BulgeArc& seg, double d, GeoPoint* out);

}  // namespace orvel
