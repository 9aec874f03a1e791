// Link classification: decides whether each span between two consecutive links of a loop lies
// inside, outside or along the other loop or region, and writes it into the link flags. The
// offset-trimming scheme asks instead whether a span lies at the offset distance from its source
// ("outside", code 1, then means a valid piece of the offset).
#pragma once

#include "geomkernel/loops/GeoLoop.h"
#include "geomkernel/offsets/OffsetParams.h"

namespace orvel {

class EdgeBoxTree;

GeoListNode* PrevDistinctLink(const GeoList* links, GeoListNode* node);
GeoListNode* NextDistinctLink(const GeoList* links, GeoListNode* node);
bool SpanBeforePoint(const GeoLoop* loop, GeoListNode* node, GeoPoint* out);
bool SpanAfterPoint(const GeoLoop* loop, GeoListNode* node, GeoPoint* out);
int SideCodeOfLoop(const GeoLoop* loop, const GeoPoint& p);
void ClassifyLinkSpans(GeoRegion* a, GeoRegion* b);
void ClassifyLinkSides(GeoLoop* loop);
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
/// Whether a closed loop of lines and arcs turns left or goes straight everywhere (along its
/// arcs and at its joints) and all the way round exactly once: then it is convex and simple,
/// and no two of its edges meet away from their joints. False for any other loop.
bool IsConvexLoop(const GeoLoop* loop);
void BuildLinkGraph(GeoRegion* a, GeoRegion* b);
bool IsAtOffsetDistance(const GeoLoop* source, double distance, const OffsetParams* params,
                        const GeoPoint& p);
/// The same test with the nearest point found through a box tree of the source loop.
bool IsAtOffsetDistance(const EdgeBoxTree& source, double distance, const OffsetParams* params,
                        const GeoPoint& p);

}  // namespace orvel
