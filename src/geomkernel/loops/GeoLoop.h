// Edges, loops and regions: the three records every loop and region algorithm of the kernel
// works on, with the operations that make, copy, free and read them.
//
// Orientation conventions, shared by every loop routine of the kernel:
//   - A GeoEdge runs along its curve with sense +1 (curve start to curve end) or -1 (end to start).
//   - A GeoRegion's first loop is its outer boundary and runs counter-clockwise; the other loops
//     are islands and run clockwise, so the region's interior is always on the left of travel.
//   - Offsets go to the right of the direction of travel: a positive distance grows a
//     counter-clockwise loop outward and shrinks a clockwise one; a negative distance the reverse.
//
// A loop owns its edges (and through them their curves) and its links; a region owns its loops.
// Edges come from a counted object pool; loops and regions are GeoAlloc blocks.
#pragma once

#include <cstdint>

#include "geomkernel/curves/GeoCurve.h"
#include "geomkernel/numerics/GeoBox.h"
#include "geomkernel/numerics/GeoList.h"
#include "geomkernel/numerics/GeoPoint.h"

namespace orvel {

struct GeoLoop;
struct GeoRegion;

/// How the path goes on from an edge's end to the next edge.
enum EdgeTransition : uint8_t {
  TurnUnknown = 0,
  TurnLeft = 1,
  TurnSmooth = 2,
  TurnRight = 3,
  TurnGap = 4,
};

// GeoEdge flag bits the kernel gives meaning to; all other bits are opaque.
constexpr uint32_t SideMark1 = 1;
constexpr uint32_t SideMark2 = 2;
constexpr uint32_t EdgeBaseline = 0x200;
constexpr uint32_t EdgeCapFlag = 0x400;
constexpr uint32_t EdgeEndCapFlag = 0x800;
constexpr uint32_t EdgeAddedLine = 0x2000;

// GeoLoop flag bits.
constexpr uint32_t LoopEndsConnected = 0x2000;

struct GeoEdge {
  GeoLoop* owner;
  GeoCurve* curve;
  GeoEdge* source;  // first edge of the chain of copies; null for an edge made by NewEdge
  GeoEdge* twin;
  int32_t sense;  // +1 along the curve, -1 against it
  uint32_t flags;
  uint8_t transition;  // EdgeTransition of the joint to the next edge
  GeoPoint gapPoint;   // only with TurnGap
};

struct GeoLoop {
  GeoRegion* owner;  // may also be a pocketing node; may be null
  GeoList* edges;    // GeoEdge*, in path order
  GeoList* links;    // GeoLink*, in order along the loop; null when none
  GeoLoop* parent;
  GeoBox box;
  uint8_t closed;
  uint32_t flags;
};

struct GeoRegion {
  GeoList* loops;  // GeoLoop*: the outer loop first, then the islands
  GeoRegion* source;
  void* spare;
};

/// A position on a loop: an edge and a parameter on its curve. A null edge names no position.
struct EdgeRef {
  GeoEdge* edge;
  CurveParam pos;
};

// LinkFlags bits ("before" and "after" follow the loop's direction).
constexpr int LinkUnclassified = 1;
constexpr int LinkBeforeInside = 2;
constexpr int LinkBeforeOutside = 4;
constexpr int LinkAfterInside = 8;
constexpr int LinkAfterOutside = 16;
constexpr int LinkSameStart = 0x20;
constexpr int LinkSameEnd = 0x40;
constexpr int LinkOppositeStart = 0x80;
constexpr int LinkOppositeEnd = 0x100;
constexpr int LinkRemoved = 0x200;

/// A place where a loop meets another loop (or itself); kept in the loop's link list.
struct GeoLink {
  GeoPoint point;
  GeoLink* twin;  // not owning
  GeoEdge* edge;
  CurveParam param;
  int32_t flags;
  int32_t spare;
};

// ---- Edges ----------------------------------------------------------------------------------

/// Uninitialised edge from the edge pool; null when out of memory.
GeoEdge* AllocEdge();
/// New edge over the curve (owned by the edge); flags 0, transition 0; null when out of memory.
GeoEdge* NewEdge(GeoLoop* owner, GeoCurve* curve, int sense);
/// Copy with its own curve copy; source := the copied edge's source or the edge; null on failure.
GeoEdge* CopyEdge(const GeoEdge* edge);
/// CopyEdge trimmed to the parameters; null when the piece is no longer than GeoResolution.
GeoEdge* CopyEdgePart(const GeoEdge* edge, const CurveParam* start, const CurveParam* end);
/// Trims an edge, splitting a full-circle edge whose new range passes the seam: returns the
/// extra piece (from the new start to t = 2), or the edge itself when no seam is crossed.
GeoEdge* SplitEdgeAtSeam(GeoEdge* edge, const CurveParam* start, const CurveParam* end);
/// Returns the edge to the pool, freeing its curve. Null is ignored.
void FreeEdge(GeoEdge* edge);
void SetEdgePoolCapacity(int n);
/// Live edge records (leak checks).
int LiveEdgeCount();
/// Sets the edge's start and end (null: unchanged), sense applied; no order check.
void SetEdgeParams(GeoEdge* edge, const CurveParam* start, const CurveParam* end);
/// As SetEdgeParams, refusing a parameter that would invert the curve range; false when refused.
bool SetEdgeParamsChecked(GeoEdge* edge, const CurveParam* start, const CurveParam* end);
/// Parameter at the edge's start / end (sense applied).
CurveParam EdgeStartParam(const GeoEdge* edge);
CurveParam EdgeEndParam(const GeoEdge* edge);
bool EdgeStartPoint(const GeoEdge* edge, GeoPoint* out);
bool EdgeEndPoint(const GeoEdge* edge, GeoPoint* out);
bool EdgeStartTangent(const GeoEdge* edge, GeoPoint* out);
bool EdgeEndTangent(const GeoEdge* edge, GeoPoint* out);
bool EdgeStartPointTangent(const GeoEdge* edge, GeoPoint* pt, GeoPoint* tangent);
bool EdgeEndPointTangent(const GeoEdge* edge, GeoPoint* pt, GeoPoint* tangent);
bool EdgePointAt(const GeoEdge* edge, const CurveParam& p, GeoPoint* out);
/// Tangent at p, negated for sense -1 (not normalised).
bool EdgeTangentAt(const GeoEdge* edge, const CurveParam& p, GeoPoint* out);
bool EdgePointTangentAt(const GeoEdge* edge, const CurveParam& p, GeoPoint* pt, GeoPoint* tangent);
/// Direction angle of the tangent in [0, 2 pi); 0 when it cannot be evaluated.
double EdgeTangentAngleAt(const GeoEdge* edge, const CurveParam& p);
double EdgeStartAngle(const GeoEdge* edge);
double EdgeEndAngle(const GeoEdge* edge);
/// Point at distance d to the right of the edge's direction.
bool EdgeOffsetPointAt(const GeoEdge* edge, const CurveParam& p, double d, GeoPoint* out);
bool EdgeStartOffsetPoint(const GeoEdge* edge, double d, GeoPoint* out);
bool EdgeEndOffsetPoint(const GeoEdge* edge, double d, GeoPoint* out);
/// Foot of the perpendicular on the edge's curve; true when it lies in the curve's range.
bool EdgeProjectPoint(const GeoEdge* edge, const GeoPoint& p, CurveParam* param, GeoPoint* foot);
/// Curvature of the curve in its own direction (sense not applied).
bool EdgeCurveCurvature(const GeoEdge* edge, const CurveParam& p, double* k);
bool EdgeMidParam(const GeoEdge* edge, CurveParam* out);
bool EdgeMidPoint(const GeoEdge* edge, GeoPoint* out);
bool EdgeMidRef(GeoEdge* edge, GeoPoint* pt, EdgeRef* ref);
bool EdgeMidPointTangent(const GeoEdge* edge, GeoPoint* pt, GeoPoint* tangent);
bool EdgeChord(const GeoEdge* edge, GeoPoint* out);
bool IsEdgeClosed(const GeoEdge* edge);
void MakeEdgeParam(const GeoEdge* edge, double t, CurveParam* out);
void MakeEdgeRef(GeoEdge* edge, double t, EdgeRef* out);
/// Piece index from t by the curve kind (1 for lines).
void FixEdgeParam(const GeoEdge* edge, CurveParam* p);
bool MoveEdgeStart(GeoEdge* edge, const GeoPoint& p);
bool MoveEdgeEnd(GeoEdge* edge, const GeoPoint& p);
/// The edge at a list node.
inline GeoEdge* NodeEdge(const GeoListNode* n) { return static_cast<GeoEdge*>(ListData(n)); }

// ---- Loops ----------------------------------------------------------------------------------

/// New loop owning the list (may be null or empty); closed and box from the edges.
GeoLoop* NewLoop(GeoRegion* owner, GeoList* edges);
/// Moves the given list's nodes to the end of the loop (the list is left empty, not freed).
void AppendEdgesToLoop(GeoLoop* loop, GeoList* edges);
/// A loop without edges takes the list itself as its edges (no node is made): each edge joins it
/// as InsertEdgeKeepingClosed would add them one after the other, owner and box; the closed
/// flag is left to the caller.
void TakeEdgeList(GeoLoop* loop, GeoList* edges);
/// AppendEdgesToLoop then UpdateLoopBox, walking the edges once when the loop had none.
void AppendEdgesBoxedByCurves(GeoLoop* loop, GeoList* edges);
/// New edge for the curve at the end (atEnd) or the front; null when out of memory.
GeoEdge* AddEdgeForCurve(GeoLoop* loop, GeoCurve* curve, int sense, uint8_t transition, bool atEnd);
GeoListNode* InsertEdgeInLoop(GeoLoop* loop, GeoEdge* edge, bool atFront);
/// Before the node (before = true) or after it; a null node means the end / the front.
GeoListNode* InsertEdgeAtNode(GeoLoop* loop, GeoListNode* node, GeoEdge* edge, bool before);
/// InsertEdgeAtNode for a loop built edge by edge: its closed flag is left as it was, for the
/// builder to update once (UpdateLoopClosed) when the loop is whole.
GeoListNode* InsertEdgeKeepingClosed(GeoLoop* loop, GeoListNode* node, GeoEdge* edge, bool before);
/// Copy of the edges from `from` (null: the first) to `to` (null or before from: the last).
GeoLoop* CopyLoop(const GeoLoop* loop, const GeoEdge* from, const GeoEdge* to);
void FreeLoop(GeoLoop* loop);
void FreeLink(GeoLink* link);
/// Frees the loop record, its list nodes and its links, but not its edges.
void FreeLoopShell(GeoLoop* loop);
bool UpdateLoopClosed(GeoLoop* loop);
void UpdateLoopBox(GeoLoop* loop);
bool BoxOfLoops(const GeoList* loops, GeoBox* out);
GeoEdge* LoopFirstEdge(const GeoLoop* loop);
GeoEdge* LoopLastEdge(const GeoLoop* loop);
/// The edge before; the last edge for the first of a closed loop; else null.
GeoEdge* PrevEdge(const GeoEdge* edge);
GeoEdge* NextEdge(const GeoEdge* edge);
GeoListNode* EdgeNode(const GeoEdge* edge);
bool LoopStartPoint(const GeoLoop* loop, GeoPoint* out);
bool LoopEndPoint(const GeoLoop* loop, GeoPoint* out);
bool LoopStartPointTangent(const GeoLoop* loop, GeoPoint* pt, GeoPoint* tangent);
bool LoopEndPointTangent(const GeoLoop* loop, GeoPoint* pt, GeoPoint* tangent);
bool LoopStartOffsetPoint(const GeoLoop* loop, double d, GeoPoint* out);
bool LoopEndOffsetPoint(const GeoLoop* loop, double d, GeoPoint* out);
/// Middle of the first edge that has one; else the loop start. False for an edgeless loop.
bool LoopMidPoint(const GeoLoop* loop, GeoPoint* pt, EdgeRef* ref);
bool FlaggedEdgeMidPoint(const GeoLoop* loop, uint32_t mask, GeoPoint* pt, EdgeRef* ref);
bool NearestEdgeMidPoint(const GeoLoop* loop, const GeoPoint& p, GeoPoint* pt, EdgeRef* ref);
GeoEdge* FirstEdgeWithFlags(const GeoLoop* loop, uint32_t mask);
GeoEdge* RegionFirstEdgeWithFlags(const GeoRegion* region, uint32_t mask);
GeoEdge* FirstEdgeWithoutFlags(const GeoLoop* loop, uint32_t mask);
GeoEdge* LastEdgeWithoutFlags(const GeoLoop* loop, uint32_t mask);
/// The first edge of the loop that is a copy of e (or of e's source).
GeoEdge* FindEdgeCopy(const GeoEdge* e, const GeoLoop* loop);
GeoEdge* FindEdgeCopyInRegion(const GeoEdge* e, const GeoRegion* region);
GeoEdge* FindEdgeCopyInLoops(const GeoEdge* e, const GeoList* loops);
GeoEdge* FindEdgeCopyInRegions(const GeoEdge* e, const GeoList* regions);

/// Cursor of RegionEdgeIterator; zero-initialise (or RegionEdgeIteratorInit) before the first call.
struct RegionEdgeCursor {
  GeoListNode* loopNode;
  GeoListNode* edgeNode;
};
void RegionEdgeIteratorInit(RegionEdgeCursor* cursor);
/// Next edge of the region's loops in order; null when every loop is done.
GeoEdge* RegionEdgeIterator(const GeoRegion* region, RegionEdgeCursor* cursor);

// ---- Regions --------------------------------------------------------------------------------

GeoRegion* NewRegion(GeoList* loops);
GeoRegion* RegionFromLoop(GeoLoop* loop);
GeoRegion* CopyRegion(const GeoRegion* region);
void FreeRegion(GeoRegion* region);
/// Frees the region record and its list nodes, not the loops.
void FreeRegionShell(GeoRegion* region);
void DetachRegionSources(GeoRegion* region);
/// List destructors.
void FreeRegionFn(void* region);
void FreeLoopFn(void* loop);
void FreeEdgeFn(void* edge);
void FreeCurveFn(void* curve);
/// Frees a list of regions / loops with their contents (null ignored).
void FreeRegionList(GeoList* regions);
void FreeLoopList(GeoList* loops);

inline GeoLoop* NodeLoop(const GeoListNode* n) { return static_cast<GeoLoop*>(ListData(n)); }
inline GeoRegion* NodeRegion(const GeoListNode* n) { return static_cast<GeoRegion*>(ListData(n)); }
inline GeoLink* NodeLink(const GeoListNode* n) { return static_cast<GeoLink*>(ListData(n)); }

}  // namespace orvel
