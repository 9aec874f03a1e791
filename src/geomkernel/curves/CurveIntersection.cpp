// CurveIntersection records.
#include "geomkernel/curves/CurveIntersection.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "geomkernel/numerics/GeoAlloc.h"
#include "geomkernel/numerics/GeoList.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

// Creates, merges, edits and frees the intersection records that a list holds through untyped
// pointers. AddIntersection searches for a near duplicate and otherwise appends through
// AppendIntersectionRecord. The swap and drop helpers work on the last n records, so they must run
// before anything else is appended. Removing a node and freeing its record are separate steps.
CurveIntersection* NewIntersectionRecord() {
  auto* r = static_cast<CurveIntersection*>(GeoAlloc(sizeof(CurveIntersection)));
  if (r) *r = CurveIntersection{GeoPoint{0, 0}, 0, 0, 0, 0, 0, 0, 0};
  return r;
}

void FreeIntersection(void* record) { GeoFree(record); }

// A merge and a failed allocation both return false, so counting true results gives the list's
// growth.
bool AddIntersection(GeoList* list, const CurveParam& p1, const CurveParam& p2, const GeoPoint& pt,
                     double dist, int type, bool nearTangent) {
  for (GeoListNode* n = ListLast(list); n; n = ListPrev(n)) {
    auto* q = static_cast<CurveIntersection*>(ListData(n));
    // The higher of the two types sets the band. Were GeoResolution 1e-10, type 2 would merge
    // within 1e-5; negative types use the plain resolution.
    int c = std::max(q->type, type);
    // Tangential contacts are found less precisely, so they merge over a wider band.
    double e = GeoResolution;
    if (c == 2) e = std::sqrt(GeoResolution);
    else if (c > 2) e = std::pow(GeoResolution, 1.0 / c);
    // Both parameters must agree, so a point passed twice at different parameters keeps separate
    // records.
    if (std::fabs(q->t1 - p1.t) > e || std::fabs(q->t2 - p2.t) > e) continue;
    if ((type < 0 && q->type > 0) || dist < q->dist) {
      q->pt = pt;
      q->dist = dist;
      q->t1 = p1.t;
      q->j1 = p1.j;
      q->t2 = p2.t;
      q->j2 = p2.j;
      q->type = type;
    }
    return false;
  }
  return AppendIntersectionRecord(
      list, CurveIntersection{pt, dist, p1.t, p1.j, p2.t, p2.j, type,
                              static_cast<unsigned char>(nearTangent)});
}

bool AppendIntersectionRecord(GeoList* list, const CurveIntersection& value) {
  CurveIntersection* r = NewIntersectionRecord();
  if (!r) return false;
  *r = value;
  // The list did not take the record, so it is released here.
  if (!ListAppend(list, r)) {
    FreeIntersection(r);
    return false;
  }
  return true;
}

void SwapIntersectionSides(GeoList* list, int n) {
  GeoListNode* node = ListLast(list);
  for (int i = 0; i < n && node; ++i, node = ListPrev(node)) {
    auto* r = static_cast<CurveIntersection*>(ListData(node));
    std::swap(r->t1, r->t2);
    std::swap(r->j1, r->j2);
  }
}

int DropClosedEndDuplicates(const CurveParam& end, int side, GeoList* list, int n) {
  int removed = 0;
  GeoListNode* node = ListLast(list);
  for (int i = 0; i < n && node; ++i) {
    GeoListNode* prev = ListPrev(node);
    auto* r = static_cast<CurveIntersection*>(ListData(node));
    int j = side == 1 ? r->j1 : r->j2;
    double t = side == 1 ? r->t1 : r->t2;
    // Overlap records have negative types and survive, even at the closing joint.
    if (r->type > 0 && j == end.j && std::fabs(t - end.t) <= GeoResolution) {
      ListRemoveNode(list, node);
      FreeIntersection(r);
      ++removed;
    }
    node = prev;
  }
  return removed;
}

}  // namespace orvel
