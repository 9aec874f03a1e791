// Lengths and positions along loops: edge and span lengths, the order of two positions (also for
// links, which the link graph keeps sorted along their loop), and the copy of the part of a loop
// between two positions that link tracing uses to cut loops into pieces.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "geomkernel/loops/GeoLoop.h"

namespace orvel {

/// Curve length between the two parameters (null: the edge's own start / end).
double EdgeLength(const GeoEdge* edge, const CurveParam* from, const CurveParam* to);
double LoopLengthBetween(const GeoLoop* loop, const EdgeRef* from, const EdgeRef* to);
/// True when a sample point of A (middles first, then ever finer) lies within the distance of B;
/// the two points and positions are written.
bool FindCloseApproach(const GeoLoop* a, const GeoLoop* b, double distance, bool withEnds,
                       GeoPoint* pointA, GeoPoint* pointB, EdgeRef* refA, EdgeRef* refB);
/// -1 when A's position comes before B's along the loop, 1 after, 0 when they coincide.
int CompareLoopPositions(const GeoEdge* a, const CurveParam& pa, const GeoEdge* b,
                         const CurveParam& pb);
/// Whether position pa on edge a and pb on edge b are one place at a joint: one at the end of its
/// edge and the other at the start of the edge after it (past a closed loop's last edge, its
/// first only when acrossSeam), the ends read within the tolerance. Links there keep either order.
bool SameJointPlace(const GeoEdge* a, const CurveParam& pa, const GeoEdge* b, const CurveParam& pb,
                    bool acrossSeam);
/// 1 when A comes before B along their loop, -1 after, 0 same place (note the sign).
int CompareLinkPositions(const GeoLink* a, const GeoLink* b);
/// Inserts the link before the first link it precedes (the list is made when missing).
void AddLinkInOrder(GeoLoop* loop, GeoLink* link);

/// Where the links of loops lie while many links are added at once (IntersectLoopList): each
/// loop's links in order with the places of their edges in the loop, kept in step with the
/// additions made through it. A link added to a long loop then passes over the links it
/// plainly precedes (those two or more edges on) by their edges' places, without comparing
/// itself with each: the place AddLinkInOrder finds, at a cost that does not grow with every
/// link already added after it. A loop whose links changed meanwhile in another way is read
/// afresh. The loops' edges must not change while it is in use.
class LinkPlaces {
 public:
  /// Links of a loop holding fewer than this are placed by AddLinkInOrder alone.
  static constexpr int kFewLinks = 8;
  /// AddLinkInOrder(loop, link).
  void Add(GeoLoop* loop, GeoLink* link);

 private:
  struct Loop {
    const GeoList* links;
    uint64_t stamp;                     // of the links when last in step
    std::vector<GeoListNode*> nodes;    // the links in order
    std::vector<int> edgeIndex;         // ListIndexOf of each link's edge, -1 when none
  };
  Loop& Read(GeoLoop* loop);
  std::unordered_map<const GeoLoop*, Loop> loops_;
};
/// Appends copies of the part of B's loop from A's position to B's position; false when an
/// edge already marked with the mask had to be skipped.
bool SubLoopBetween(GeoEdge* a, const CurveParam* pa, GeoEdge* b, const CurveParam* pb,
                    uint32_t mask, GeoList* out);

}  // namespace orvel
