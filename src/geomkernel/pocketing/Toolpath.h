// Toolpath: the result of pocketing, an ordered list of tool movements in the plane of the
// pocket (cut along a loop, feed, rapid) and changes of height (plunge, retract). Pocketing only
// appends to it; NC milling walks it in order. The append operations here carry the linking
// rules of both pocketing drivers: when the tool may stay down and when it must lift and travel.
//
// A toolpath owns its elements and their data, including the loops of ToolpathLoop elements.
// Two points "coincide" when |dx| and |dy| are both within GeoTolerance.
#pragma once

#include <cstdint>

#include "geomkernel/loops/GeoLoop.h"
#include "geomkernel/numerics/GeoList.h"
#include "geomkernel/numerics/GeoPoint.h"

namespace orvel {

enum ToolpathKind : uint8_t {
  ToolpathPlunge = 0,
  ToolpathEntry = 1,
  ToolpathPairA = 2,
  ToolpathRetract = 3,
  ToolpathPairB = 4,
  ToolpathFeed = 5,
  ToolpathLoop = 6,
  ToolpathRapid = 7,
  ToolpathPairC = 8,
  ToolpathPairD = 13,
  ToolpathSpanA = 14,
  ToolpathSpanB = 15,
  ToolpathPointValue = 16,
  ToolpathText = 17,
  ToolpathUser = 18,
};

/// Loop flag: the loop has been emitted to a toolpath.
constexpr uint32_t kLoopEmitted = 4;

using ToolpathFreeFn = void (*)(void* data);

struct ToolpathElement {
  uint8_t kind;  // ToolpathKind
  void* data;    // the kind's record (or the GeoLoop), owned
};

/// Plunge, entry and retract.
struct ToolpathPointData {
  GeoPoint point;
  uint8_t hasPoint;
};
/// Feed, rapid and the pair kinds: from A to B.
struct ToolpathPairData {
  GeoPoint a;
  GeoPoint b;
  uint8_t hasA;
  uint8_t hasB;
};

struct Toolpath {
  GeoList* elements;  // ToolpathElement*, owned
  void* userData;
  ToolpathFreeFn userFree;
};

inline ToolpathElement* NodeElement(const GeoListNode* n) {
  return static_cast<ToolpathElement*>(ListData(n));
}

// Creation and release.
Toolpath* NewToolpath();
void FreeToolpath(Toolpath* t);
void FreeToolpathElement(ToolpathElement* e);

// Element creators (null when out of memory) and adders (position 0 appends, any other value
// inserts at the front; the new node, or null when creation failed). A null point pointer
// leaves the matching has-flag 0.
ToolpathElement* NewToolpathPlunge(const GeoPoint* p);
ToolpathElement* NewToolpathEntry(const GeoPoint* p);
ToolpathElement* NewToolpathRetract(const GeoPoint* p);
ToolpathElement* NewToolpathFeed(const GeoPoint* a, const GeoPoint* b);
ToolpathElement* NewToolpathRapid(const GeoPoint* a, const GeoPoint* b);
/// The element takes the loop itself.
ToolpathElement* NewToolpathLoop(GeoLoop* loop);

GeoListNode* AddToolpathPlunge(Toolpath* t, int position, const GeoPoint* p);
GeoListNode* AddToolpathEntry(Toolpath* t, int position, const GeoPoint* p);
GeoListNode* AddToolpathRetract(Toolpath* t, int position, const GeoPoint* p);
GeoListNode* AddToolpathFeed(Toolpath* t, int position, const GeoPoint* a, const GeoPoint* b);
GeoListNode* AddToolpathRapid(Toolpath* t, int position, const GeoPoint* a, const GeoPoint* b);
GeoListNode* AddToolpathLoop(Toolpath* t, int position, GeoLoop* loop);

// Queries.
int ToolpathElementCount(const Toolpath* t);
/// 1 with the element's start (end) point, 0 when it has none (retracts never have one).
int ElementStartPoint(const ToolpathElement* e, GeoPoint* out);
int ElementEndPoint(const ToolpathElement* e, GeoPoint* out);
int ToolpathStartPoint(const Toolpath* t, GeoPoint* out);
/// The tool position: the end point of the last element that has one.
int ToolpathEndPoint(const Toolpath* t, GeoPoint* out);

// Appending with linking moves (appended at the end).
/// Takes the loop (it is marked emitted); 0 when it cannot be made to start at the reference.
int AppendLoopToToolpath(GeoLoop* loop, const GeoPoint* start, const EdgeRef* startRef, Toolpath* t);
/// Lifts the tool at the end of a path that ends in the plane.
int FinishToolpath(Toolpath* t);
/// Moves from the path's end to the target: feed when near (within L) or without a direction,
/// otherwise lift, rapid to the point L beside the target (right of the direction with the side
/// flag set, left without) and feed in. Force-lift always lifts unless the target is the end.
int AppendLinkMove(const GeoPoint& target, const GeoPoint* direction, double linkDistance,
                   bool side, bool forceLift, Toolpath* t);
/// Appends a copy of the loop, in pieces at its TurnGap edges (each piece runs out to the gap
/// point, then a feed brings the tool back to the corner). The new node when added whole.
GeoListNode* AppendLoopSplitAtGaps(Toolpath* t, int position, double step, double linkDistance,
                                   const GeoLoop* loop);
/// Appends a copy of the loop entered from the nearest point of the loops (or from L before its
/// start along its first edge when that is farther than L). The new loop element's node.
GeoListNode* AppendLoopFromNearest(const GeoList* loops, const GeoLoop* loop, double linkDistance,
                                   Toolpath* t);

}  // namespace orvel
