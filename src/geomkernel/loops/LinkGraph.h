// The link graph: where loops cross, touch or overlap one another or themselves. Every such place
// is a pair of GeoLinks, one on each loop, that point at each other as twins; each loop keeps its
// links ordered along itself. The offset engine and the clipping of paths build links from
// intersections, drop redundant ones, classify the spans between them and trace the wanted spans.
#pragma once

#include "geomkernel/loops/GeoLoop.h"

namespace orvel {

class EdgeBoxTree;
class LinkPlaces;

/// Link types as NewLinkPair turns them into flags (link / twin).
enum LinkType {
  kLinkCrossing = 1,
  kLinkEntering = 2,   // also 16
  kLinkLeaving = 4,    // also 8
  kLinkSameStart = 32,
  kLinkSameEnd = 64,
  kLinkOppStart = 128,
  kLinkOppEnd = 256,
};

/// A link (and its twin on otherEdge when given) inserted in order into their loops (through
/// places when given); the point is evaluated on the edge when null. Null when out of memory.
GeoLink* NewLinkPair(GeoEdge* edge, const CurveParam& param, GeoEdge* otherEdge,
                     const CurveParam* otherParam, int type, const GeoPoint* point,
                     LinkPlaces* places = nullptr);
void SetLinkFlags(GeoLink* link, int bits, int twinBits);
void MarkLinkRemoved(GeoLink* link, bool withTwin);
void SetCrossingFlags(GeoLink* link, bool entering);
bool LinksCoincide(const GeoLink* a, const GeoLink* b);
/// 1: drop a, 2: drop b, 0: keep both.
int ChooseDuplicateLink(const GeoLink* a, const GeoLink* b);
/// Each returns true when the pass removed nothing.
bool RemoveDuplicateLinks(GeoLoop* loop);
bool RemoveCancellingLinks(GeoLoop* loop);
void ResolveRegionLinks(GeoRegion* region);
void PurgeRemovedLinks(GeoLoop* loop, bool withTwins);
void FreeLinkNode(GeoList* list, GeoListNode* node, bool withTwin);
void DetachTwin(GeoLink* link);
void AddLoopEndLinks(GeoLoop* loop, const GeoRegion* region);
bool MidParamPoint(const GeoEdge* edge, const CurveParam& pa, const CurveParam& pb, GeoPoint* out);
/// 0 inside (left of the boundary), 1 outside, 2 on it, 3 undecided.
int SideCodeOfRegion(const GeoRegion* region, const GeoPoint& p);
/// jointFlags: 1 the end of A joins the start of B; 2 the end of B joins the start of A. aTree,
/// when given, is a tree of A's edges that lets a long A skip the edges far from a short B;
/// bTree likewise finds the edges of a long B near each edge of A; places, when given, places
/// the new links; scratch, when given, is an empty list that holds each pair of edges'
/// intersections in turn (and is empty again on return).
int IntersectLoops(GeoLoop* a, GeoLoop* b, int jointFlags, bool exact, const EdgeBoxTree* aTree = nullptr,
                   LinkPlaces* places = nullptr, const EdgeBoxTree* bTree = nullptr, GeoList* scratch = nullptr);
void IntersectRegionLoops(GeoRegion* a, GeoRegion* b);
void IntersectLoopWithLoops(GeoLoop* loop, const GeoList* loops);
/// Every pair of the list's loops (with itself when includeSelf) whose boxes meet, in the
/// order of the double walk over the list.
void IntersectLoopList(GeoList* loops, bool includeSelf, bool closedRing);
/// The jointFlags IntersectLoopList gives the pair p, q (p not after q): 1 when q follows p,
/// 2 when p is first, q last and the list closes into a ring there (p itself, an open loop
/// alone in a closed ring).
int LoopListJointFlags(const GeoList* loops, const GeoListNode* p, const GeoListNode* q, bool closedRing);
void FreeLoopLinks(GeoLoop* loop);
void FreeRegionLinks(GeoRegion* region);
GeoLink* NextLink(const GeoLink* link);
GeoLink* PrevLink(const GeoLink* link);
void RemoveLinkPair(GeoLink* link);

}  // namespace orvel
