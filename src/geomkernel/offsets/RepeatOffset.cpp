// Repeated loop offsets.
#include "geomkernel/offsets/RepeatOffset.h"

#include <cmath>

#include "geomkernel/numerics/GeoTolerance.h"
#include "geomkernel/offsets/RegionOffset.h"

namespace orvel {

namespace {

/// Whether p lies at |d| from the loop point q, square to the tangent t there.
bool AtDistanceSquare(const GeoPoint& p, const GeoPoint& q, const GeoPoint& t, double d) {
  GeoPoint v, u;
  SubtractPoints(p, q, &v);
  if (std::fabs(VectorLength(v) - std::fabs(d)) > GeoTolerance) return false;
  if (!NormaliseVector(t, &u)) return false;
  // With u of unit length the dot product is a distance along the tangent, comparable to
  // GeoTolerance. For q (0,0), t (1,0) and d = -2, p (0,2) passes, while (1.2,1.6) is also 2 away
  // but gives 1.2 and fails.
  return std::fabs(DotProduct(v, u)) <= GeoTolerance;
}

}  // namespace

// The sign of d plays no part, so a piece on either side can match. The loop returned has left the
// list and outlives the FreeLoopList in RepeatOffset.
GeoLoop* FindParallelLoop(GeoList* loops, const GeoLoop* reference, double d) {
  GeoPoint rs, rst, re, ret;
  if (!LoopStartPointTangent(reference, &rs, &rst) || !LoopEndPointTangent(reference, &re, &ret))
    return nullptr;
  for (GeoListNode* n = ListFirst(loops); n; n = ListNext(n)) {
    GeoLoop* l = NodeLoop(n);
    GeoPoint s, e;
    if (!LoopStartPoint(l, &s) || !LoopEndPoint(l, &e)) continue;
    if (AtDistanceSquare(s, rs, rst, d) && AtDistanceSquare(e, re, ret, d)) {
      ListRemoveNode(loops, n);
      return l;
    }
  }
  return nullptr;
}

int RepeatOffset(const GeoLoop* loop, double d, int count, const OffsetParams* params,
                 GeoLoop** array) {
  if (!loop || !array || count <= 0) return 0;
  // Cleared up front so that every early return leaves null in the levels not made.
  for (int i = 0; i < count; ++i) array[i] = nullptr;
  array[0] = CopyLoop(loop, nullptr, nullptr);
  if (!array[0]) return 0;
  for (int i = 1; i < count; ++i) {
    GeoList* results = OffsetLoop(array[i - 1], d, params, nullptr);
    // A level whose offset could not be computed is no level that came out empty.
    if (!results) return -i;
    int found = ListCount(results);
    if (found == 1) {
      array[i] = NodeLoop(ListFirst(results));
      // Unlinked first, or FreeLoopList below would free the loop the array now holds.
      ListRemoveFirst(results);
    } else if (found > 1) {
      array[i] = FindParallelLoop(results, array[i - 1], d);
    }
    FreeLoopList(results);
    // With count 4, an empty level 2 returns 2, and a split there without a parallel piece returns
    // -2; array[0] and array[1] stay filled either way.
    if (found == 0) return i;
    if (!array[i]) return -i;
  }
  return count;
}

int RepeatOffsetLists(const GeoLoop* loop, double d, int count, const OffsetParams* params,
                      GeoList** lists) {
  if (!loop || !lists || count <= 0) return 0;
  for (int i = 0; i < count; ++i) lists[i] = nullptr;
  lists[0] = ListNew();
  GeoLoop* copy = lists[0] ? CopyLoop(loop, nullptr, nullptr) : nullptr;
  if (!copy || !ListAppend(lists[0], copy)) {
    FreeLoop(copy);
    ListFree(lists[0]);
    lists[0] = nullptr;
    return 0;
  }
  for (int i = 1; i < count; ++i) {
    // Every piece of a split is carried on, with no parallel test as in RepeatOffset.
    lists[i] = OffsetLoopList(lists[i - 1], d, params, nullptr);
    if (!lists[i]) return -i;
    if (ListCount(lists[i]) == 0) {
      ListFree(lists[i]);
      lists[i] = nullptr;
      return i;
    }
  }
  return count;
}

}  // namespace orvel
