// Link pairs made on behalf of pocketing: two GeoLinks, one on each loop, that name each other
// as twins, put into their loops' link lists in loop order (or at the front / back), with a tie
// rule for links at the same place. Stepping through and removing links is in LinkGraph.h.
#pragma once

#include "geomkernel/loops/GeoLoop.h"

namespace orvel {

/// Where InsertLinkOrdered puts a link.
enum LinkInsertMode { kLinkInOrder = 0, kLinkAtFront = 1, kLinkAtBack = 2 };

/// A single link on the edge (spare -1, no twin); the point is evaluated on the edge when null.
/// Null when out of memory.
GeoLink* NewLink(GeoEdge* edge, const CurveParam& param, int flags, const GeoPoint* point);
/// Two twinned links, the first on e1's loop and the second on e2's, each inserted in loop order
/// (tie as in InsertLinkOrdered), or with atEnds the first at the front of its list and the
/// second at the back of its list. Returns the first link; null when out of memory.
GeoLink* NewOrderedLinkPair(GeoEdge* e1, const CurveParam& p1, int flags1, const GeoPoint* q1,
                            GeoEdge* e2, const CurveParam& p2, int flags2, const GeoPoint* q2,
                            bool tie, bool atEnds);
/// Inserts the link into the loop's list (made when missing). In order, it goes before the
/// first link it precedes along the loop, or at the same place when its flags hold 4 and the
/// other's 2, or (without tie) when its flags hold 1 and the other's do not. Returns the node,
/// null when no node could be made.
GeoListNode* InsertLinkOrdered(GeoLoop* loop, GeoLink* link, bool tie, int mode);

}  // namespace orvel
