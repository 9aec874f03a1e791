// Read-only questions about loops and regions: where a point lies, signed area and
// orientation, nearest points, extreme points and turning angles. Offsets, Booleans, nesting and
// pocketing decide everything about inside and outside through these routines.
//
// Point classification: 0 inside (ClassifyPointInLoop: on the loop's left), 1 outside,
// 2 on the boundary, 3 undecided. Loop orientation: 0 counter-clockwise, 1 clockwise,
// 2 open or of area within GeoTolerance.
#pragma once

#include <functional>
#include <memory>
#include <unordered_map>

#include "geomkernel/loops/GeoLoop.h"

namespace orvel {

class EdgeBoxTree;

enum PointClass { kPointInside = 0, kPointOutside = 1, kPointOnBoundary = 2, kPointUndecided = 3 };
enum LoopOrient { kLoopCcw = 0, kLoopCw = 1, kLoopOpenOrFlat = 2 };

/// Passes of the ray fallback: each tries about twice as many directions as the one before.
/// Bounded so that a pathological point cannot cost millions of rays; when every pass is
/// ambiguous the point is taken to lie on the boundary.
constexpr int kMaxRayFallbackRays = 200;

int ClassifyPointInRegion(const GeoRegion* region, const GeoPoint& p);
/// The ray classification of ClassifyPointInOrientedLoop (of ClassifyPointInRegion when ccw) with
/// the crossings counted by count(cs, sn, first): the ray towards +x first, then the fallback
/// directions in the same order. For an index that counts them over fewer edges.
int ClassifyByRayCounts(const std::function<int(double cs, double sn, bool first)>& count, bool ccw);
/// First region answering 0 or 2; 1 otherwise (and for a null or empty list).
int PointInRegions(const GeoList* regions, const GeoPoint& p);
int ClassifyPointInLoop(const GeoLoop* loop, const GeoPoint& p);
/// ClassifyPointInLoop with the orientation already known (ccw: LoopOrientation is kLoopCcw),
/// for callers that classify many points against loops that do not change meanwhile.
int ClassifyPointInOrientedLoop(const GeoLoop* loop, const GeoPoint& p, bool ccw);
/// A when A's mid point lies inside B, else B when B's lies inside A, else null.
GeoLoop* InnerLoopOf(GeoLoop* a, GeoLoop* b);
double EdgeSignedArea(const GeoEdge* e, const GeoPoint* ref);
/// Positive for counter-clockwise loops.
double LoopSignedArea(const GeoLoop* loop);
/// LoopSignedArea of a loop of these edges whose box would be this one.
double EdgeListSignedArea(const GeoList* edges, const GeoBox& box);
double LoopListArea(const GeoList* loops);
double RegionArea(const GeoRegion* region);
int LoopOrientation(const GeoLoop* loop);
bool NearestPointOnLoop(const GeoLoop* loop, const GeoPoint& p, bool withEnds, EdgeRef* ref,
                        GeoPoint* out);
bool NearestPointOnFlaggedEdges(const GeoLoop* loop, const GeoPoint& p, uint32_t mask,
                                bool withEnds, EdgeRef* ref, GeoPoint* out);
/// The same answer on the tree's loop, passing over the runs of edges too far to compete.
bool NearestPointOnFlaggedEdges(const EdgeBoxTree& tree, const GeoPoint& p, uint32_t mask,
                                bool withEnds, EdgeRef* ref, GeoPoint* out);
/// NearestPointOnLoop for loops asked again and again while they change now and then (the
/// offset tree's loops while its levels are linked): a long loop asked more than once keeps a
/// tree of its edges, made afresh once its edge list has changed. The same answers.
class LoopNearestPoints {
 public:
  LoopNearestPoints();
  ~LoopNearestPoints();
  LoopNearestPoints(const LoopNearestPoints&) = delete;
  LoopNearestPoints& operator=(const LoopNearestPoints&) = delete;
  bool Nearest(const GeoLoop* loop, const GeoPoint& p, bool withEnds, EdgeRef* ref, GeoPoint* out);

 private:
  struct Entry;
  std::unordered_map<const GeoLoop*, std::unique_ptr<Entry>> loops_;
};
bool NearestPointOnLoopSpan(const GeoLoop* loop, const EdgeRef& from, const EdgeRef& to,
                            const GeoPoint& p, bool withEnds, EdgeRef* ref, GeoPoint* out);
bool ProjectOnFlaggedEdge(const GeoEdge* e, const GeoPoint& p, uint32_t mask, CurveParam* param,
                          GeoPoint* out);
/// Distance to the nearest point with ends; -1 for a null loop or when none is found.
double DistanceToLoop(const GeoLoop* loop, const GeoPoint& p);
GeoListNode* NearestLoop(const GeoList* loops, const GeoPoint& p, bool withEnds, EdgeRef* ref,
                         GeoPoint* out);
GeoLoop* NearestLoopOfRegion(const GeoRegion* region, const GeoPoint& p, bool withEnds,
                             EdgeRef* ref, GeoPoint* out);
/// Greatest x of the loop, and where it lies.
double LoopRightmostPoint(const GeoLoop* loop, EdgeRef* ref);
double LoopMinTurnAngle(const GeoLoop* loop, GeoEdge** edge);
double RegionMinTurnAngle(const GeoRegion* region, GeoEdge** edge);
bool IsClosingJointSmooth(const GeoLoop* loop);
bool IsSmoothAtRef(const EdgeRef& ref);
/// Mode 3: +1 right of the loop, -1 left, 0 on it; mode 1: +1; mode 2: -1; else 0.
int SideOfLoop(const GeoLoop* loop, const GeoPoint& p, int mode);
bool LoopArcData(const GeoLoop* loop, GeoPoint* centre, double* radius);

}  // namespace orvel
