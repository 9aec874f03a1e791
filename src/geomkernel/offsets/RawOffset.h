// Raw loop offset: turns one loop into chains of offset edges that follow it at the offset
// distance, joined by round corners where the offset edges would leave a gap and left overlapping
// where they would cross. The link graph trims the overlaps and tracing reassembles the result.
// The offset always lies to the right of travel (OffsetLoop reverses a loop for a negative
// distance and offsets by the magnitude).
#pragma once

#include "geomkernel/loops/GeoLoop.h"
#include "geomkernel/offsets/OffsetParams.h"

namespace orvel {

GeoList* CopyEdgesForOffset(const GeoLoop* loop, double d, const GeoList* overrides,
                            GeoList** copyOverrides);
bool AddRoundCaps(double d, GeoList** copyOverrides, GeoList* edges);
/// The turn from e into f (their unit tangents at the joint) as an offset to the right takes it:
/// by the sign of the turn, but at a cusp or the tip of a fold (f setting off back along e and
/// crossing it again next to the joint) by the side that f leaves e on, which may be the way
/// round past the reversal. TurnSmooth at a corner point.
uint8_t OffsetTurn(const GeoEdge* e, const GeoEdge* f, const GeoPoint& te, const GeoPoint& tf);
uint8_t JoinTransition(GeoEdge* e, GeoEdge* f, GeoPoint* outTe, GeoPoint* outTf);
GeoList* SplitIntoOffsetRuns(const GeoLoop* loop, GeoList* edges, double d,
                             const GeoList* copyOverrides, GeoList** runOverrides);
GeoList* RawOffsetLoop(GeoList* runs, double d, const OffsetParams* params,
                       const GeoList* runOverrides);
bool OffsetEdgeList(const GeoList* edges, double distance, const OffsetParams* params, GeoList* out);
bool OffsetEdge(const GeoEdge* edge, double distance, const OffsetParams* params, GeoList* out);
int PolygoniseCorner(const GeoCurve* source, const OffsetParams* params, int count, GeoList* pieces);
void JoinRuns(GeoList* runs, bool closed, double d, const OffsetParams* params,
              const GeoList* runOverrides);
bool JoinRunPair(GeoLoop* a, GeoLoop* b, double da, double db, const OffsetParams* params);

}  // namespace orvel
