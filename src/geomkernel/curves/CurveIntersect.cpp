// Curve-curve intersection dispatch.
#include "geomkernel/curves/CurveIntersect.h"

#include <cmath>
#include <utility>

#include "geomkernel/curves/ArcIntersect.h"
#include "geomkernel/curves/PcurveIntersect.h"
#include "geomkernel/numerics/GeoList.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

namespace {
// Sends a pair of curves to the line, arc or polyline kernels according to their kinds, turns the
// raw hits into merged records and keeps those within both ranges. IntersectCurves drives this: it
// rejects by box, calls IntersectCurvesRaw, and on a coincidence code switches to the overlap
// routines. Raw results gather in a temporary list first, so merging and closed-end removal see
// this pair's records alone. The range filter then relies on the new records being the last ones
// in the output list.
bool IsLineOrArc(const GeoCurve* c) { return c->kind == kCurveLine || c->kind == kCurveArc; }

int ChainIndex(const GeoCurve* c, double t) { return c->kind == kCurveLine ? 1 : static_cast<int>(t); }

// A chain of a full circle that reaches the circle's end gets parameter 2 for its seam point.
void RepairSeam(const GeoCurve* c, double* ts, int n) {
  // On a range such as 0.5..2 the seam point found at parameter 0 would fail the range filter,
  // though the curve reaches it at 2. A range starting at 0 keeps 0.
  if (c->kind != kCurveArc || c->start.t <= GeoResolution || c->end.t < 2 - GeoResolution) return;
  for (int i = 0; i < n && i < 2; ++i)
    if (std::fabs(ts[i]) <= GeoTolerance) ts[i] = 2;
}

bool InRange(const GeoCurve* c, double t) {
  return t >= c->start.t - GeoResolution && t <= c->end.t + GeoResolution;
}

// Returns how many records were removed, which callers must subtract from their count.
int ClosedEndDrop(const GeoCurve* c, int side, GeoList* list, int n) {
  if (c->kind != kCurvePcurve || !IsCurveClosed(c)) return 0;
  return DropClosedEndDuplicates(c->end, side, list, n);
}
}  // namespace

int IntersectKernels(const GeoCurve* c1, const GeoCurve* c2, double* t1s, double* t2s,
                     GeoPoint* pts, int* types, unsigned char* flags) {
  // Compares addresses, so a separate copy of the same geometry still goes to the kernels.
  if (c1 == c2) return -25;
  if (!IsLineOrArc(c1) || !IsLineOrArc(c2)) return -4;
  if (c1->kind == kCurveLine && c2->kind == kCurveLine)
    return LineLineIntersect(*CurveLine(c1), *CurveLine(c2), t1s, t2s, pts, types, flags);
  if (c1->kind == kCurveLine)
    return LineArcIntersect(*CurveLine(c1), *CurveArc(c2), t1s, t2s, pts, types, flags);
  // The line kernel wants the line first, so the curves and their parameter arrays are exchanged
  // together and t1s still belongs to c1.
  if (c2->kind == kCurveLine)
    return LineArcIntersect(*CurveLine(c2), *CurveArc(c1), t2s, t1s, pts, types, flags);
  return ArcArcIntersect(*CurveArc(c1), *CurveArc(c2), t1s, t2s, pts, types, flags);
}

int SelfIntersectCurve(const GeoCurve* c, GeoList* out) {
  if (c->kind != kCurvePcurve) return 0;
  int n = SelfIntersectPcurve(CurvePcurve(c), out);
  // The closing joint of a closed polyline pairs its first segment (side 1) with its last
  // (side 2): the record at the end parameter sits on side 2.
  n -= ClosedEndDrop(c, 2, out, n);
  // Uses the reduced n, so this pass looks only at the records left by the first one.
  n -= ClosedEndDrop(c, 1, out, n);
  return n;
}

int IntersectCurvesRaw(const GeoCurve* c1, const GeoCurve* c2, GeoList* out) {
  if (c1 == c2) return SelfIntersectCurve(c1, out);
  GeoList* temp = ListNew();
  if (!temp) return 0;
  int count = 0;
  if (IsLineOrArc(c1) && IsLineOrArc(c2)) {
    double t1[kMaxArcResults], t2[kMaxArcResults];
    GeoPoint p[kMaxArcResults];
    int ty[kMaxArcResults];
    unsigned char fl[kMaxArcResults] = {};
    int n = IntersectKernels(c1, c2, t1, t2, p, ty, fl);
    // A negative code leaves before anything reaches out, so the caller can still add overlap
    // records.
    if (n < 0) {
      ListFree(temp);
      return n;
    }
    RepairSeam(c1, t1, n);
    // Sorts along c1 after the seam repair, because the repair can upset the order: 0 and 1.2
    // become 2 and 1.2, then 1.2 and 2. The five arrays must move together to keep each hit
    // intact.
    if (c1->kind == kCurveArc && n == 2 && t1[0] > t1[1]) {
      std::swap(t1[0], t1[1]);
      std::swap(t2[0], t2[1]);
      std::swap(p[0], p[1]);
      std::swap(ty[0], ty[1]);
      std::swap(fl[0], fl[1]);
    }
    RepairSeam(c2, t2, n);
    for (int i = 0; i < n; ++i) {
      CurveParam a{t1[i], ChainIndex(c1, t1[i])}, b{t2[i], ChainIndex(c2, t2[i])};
      // Merged duplicates are not counted, so count matches the length of temp.
      if (AddIntersection(temp, a, b, p[i], 0, ty[i], fl[i] != 0)) ++count;
    }
  } else if (c1->kind == kCurvePcurve || c2->kind == kCurvePcurve) {
    bool swapped = c1->kind != kCurvePcurve;
    const GeoCurve* pcC = swapped ? c2 : c1;
    const GeoCurve* other = swapped ? c1 : c2;
    const Pcurve* pc = CurvePcurve(pcC);
    if (other->kind == kCurveLine) count = PcurveLineIntersect(pc, *CurveLine(other), temp);
    else if (other->kind == kCurveArc)
      count = PcurveArcIntersect(pc, *CurveArc(other), other->end.t > 1 + GeoResolution, temp);
    else if (other->kind == kCurvePcurve) count = PcurveIntersect(pc, CurvePcurve(other), temp);
    // The polyline kernels put the polyline on side 1. Sides are restored before the closed-end
    // removal below, which takes side 2 to mean c2.
    if (swapped) SwapIntersectionSides(temp, count);
    count -= ClosedEndDrop(c2, 2, temp, count);
    if (c1->kind == kCurvePcurve && c2->kind == kCurvePcurve) count -= ClosedEndDrop(c1, 1, temp, count);
  }
  ListConcat(out, temp);
  ListFree(temp);
  return count;
}

namespace {
// Overlap records of coinciding stretches: j 1 on both sides, merged with what out holds.
int AddOverlapRecords(GeoList* out, const double* t1, const double* t2, const GeoPoint* p,
                      const int* ty, int n) {
  int count = 0;
  for (int i = 0; i < n; ++i)
    if (AddIntersection(out, CurveParam{t1[i], 1}, CurveParam{t2[i], 1}, p[i], 0, ty[i], false)) ++count;
  return count;
}
}  // namespace

int CoincidentLineRecords(const GeoCurve* c1, const GeoCurve* c2, GeoList* out) {
  double t1[2], t2[2];
  GeoPoint p[2];
  int ty[2];
  // The overlap routine receives both trimmed ranges, so its results do not pass through the range
  // filter.
  int n = LineLineOverlap(*CurveLine(c1), c1->start.t, c1->end.t, *CurveLine(c2), c2->start.t,
                          c2->end.t, t1, t2, p, ty);
  return AddOverlapRecords(out, t1, t2, p, ty, n);
}

int CoincidentArcRecords(const GeoCurve* c1, const GeoCurve* c2, GeoList* out) {
  // Two arcs of one circle can share two separate stretches, each with two ends, hence room for
  // four.
  double t1[4], t2[4];
  GeoPoint p[4];
  int ty[4];
  int n = ArcArcOverlap(*CurveArc(c1), c1->start.t, c1->end.t, *CurveArc(c2), c2->start.t,
                        c2->end.t, t1, t2, p, ty);
  return AddOverlapRecords(out, t1, t2, p, ty, n);
}

int IntersectCurves(const GeoCurve* c1, const GeoCurve* c2, GeoList* out) {
  if (c1 == c2) return SelfIntersectCurve(c1, out);
  if (!BoxesOverlapTol(c1->box, c2->box)) return 0;
  int n = IntersectCurvesRaw(c1, c2, out);
  // Code -1 means coincident carriers. A mixed pair falls through and returns the code itself.
  if (n == -1 && c1->kind == kCurveLine && c2->kind == kCurveLine)
    return CoincidentLineRecords(c1, c2, out);
  if (n == -1 && c1->kind == kCurveArc && c2->kind == kCurveArc)
    return CoincidentArcRecords(c1, c2, out);
  if (n < 0) return n;
  int kept = n;
  // Walks back over the last n records only, leaving what out held before untouched.
  GeoListNode* node = ListLast(out);
  for (int i = 0; i < n && node; ++i) {
    // Fetched first because the node may be removed below.
    GeoListNode* prev = ListPrev(node);
    auto* r = static_cast<CurveIntersection*>(ListData(node));
    // The kernels work on whole carriers, so a hit at t = 1.3 on a line trimmed to 0..1 is dropped
    // here.
    if (!InRange(c1, r->t1) || !InRange(c2, r->t2)) {
      ListRemoveNode(out, node);
      FreeIntersection(r);
      --kept;
    }
    node = prev;
  }
  return kept;
}

}  // namespace orvel
