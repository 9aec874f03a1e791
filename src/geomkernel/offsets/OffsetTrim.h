// Offset trimming: the raw offset pieces of a loop, cut at their crossings, keep the spans that
// lie at the offset distance from their source. The spans are classified as link
// classification does (loops/LinkClassify.h), but by whether a span lies at the offset distance
// ("outside", code 1, then means a valid piece of the offset).
#pragma once

#include "geomkernel/loops/GeoLoop.h"
#include "geomkernel/offsets/OffsetParams.h"

namespace orvel {

class EdgeBoxTree;

void TrimRawOffsetLinks(const GeoLoop* source, double distance, const OffsetParams* params,
                        GeoList* pieces);
/// TrimRawOffsetLinks after its search for crossings: the pieces' links are cleaned,
/// classified by the distance test and given end links, and the removed ones purged.
void TrimLinkedOffsetPieces(const GeoLoop* source, double distance, const OffsetParams* params,
                            GeoList* pieces);
/// The loop that trimming and tracing the raw offset pieces of a closed source give when they
/// are one convex piece (a convex loop offset outwards) whose ends lie at the offset distance:
/// the piece crosses itself nowhere and is traced whole, its edges moved to the new loop
/// (TraceWholeLoop). Null, and the pieces untouched, otherwise.
GeoLoop* TraceConvexOffsetPiece(const GeoLoop* source, double distance, const OffsetParams* params,
                                GeoList* pieces);
bool IsAtOffsetDistance(const GeoLoop* source, double distance, const OffsetParams* params,
                        const GeoPoint& p);
/// The same test with the nearest point found through a box tree of the source loop.
bool IsAtOffsetDistance(const EdgeBoxTree& source, double distance, const OffsetParams* params,
                        const GeoPoint& p);

}  // namespace orvel
