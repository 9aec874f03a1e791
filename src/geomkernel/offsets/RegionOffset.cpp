// Region and loop offset through raw offset, link trimming and tracing.
#include "geomkernel/offsets/RegionOffset.h"

#include <cmath>
#include <limits>
#include <optional>

#include "geomkernel/curves/CurveMeasures.h"
#include "geomkernel/loops/EdgeBoxTree.h"
#include "geomkernel/loops/LinkClassify.h"
#include "geomkernel/loops/LinkGraph.h"
#include "geomkernel/loops/LoopChaining.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/loops/LoopTracing.h"
#include "geomkernel/numerics/GeoTolerance.h"
#include "geomkernel/offsets/BooleanArrangement.h"
#include "geomkernel/offsets/OffsetBounds.h"
#include "geomkernel/offsets/OffsetEnvelope.h"
#include "geomkernel/offsets/OffsetTrim.h"
#include "geomkernel/offsets/RawOffset.h"
#include "geomkernel/offsets/RegionBoolean.h"

namespace orvel {

namespace {

// Joined edges whose unit directions' dot product comes this near -1 turn back at a tangent.
constexpr double kTurnBackCosine = 1e-9;
// Merge distances beside a touch of its boundary, either way, at which a loop is offset instead.
constexpr double kBesideTouchNear = 2.0, kBesideTouchFar = 4.0;

// A result made in a list of its own, appended to out once it is whole (so a failure leaves out
// as it was), or handed back as the new list when there is no out.
GeoList* HandOver(GeoList* result, GeoList* out) {
  if (!out) return result;
  ListConcat(out, result);
  ListFree(result);
  return out;
}

// Results of one loop from which its edge tree pays for itself.
constexpr int kTreeMinResults = 4;

// sTree, when given, is S's index (the same answers, for many results of a long loop).
bool IsValidOffsetResult(const GeoLoop* S, const OffsetSource* sTree, const GeoLoop* R, double d,
                         const OffsetParams* params) {
  if (S->closed && !R->closed) return false;
  GeoPoint s;
  if (!LoopStartPoint(R, &s)) return false;
  return sTree ? IsAtOffsetDistance(*sTree, d, params, s) : IsAtOffsetDistance(S, d, params, s);
}

// CombineOffsetResults of one closed loop of a closed outline and nothing else: nothing crosses
// it, so it is traced whole, and it makes a region where it runs counter-clockwise. False, and
// nothing done, where the combination must look closer. knownArea, when given, is the loop's
// signed area as its own trace measured it (a convex piece taken whole): not summed again.
bool CombineSingleLoop(GeoList* loops, bool outerClosed, GeoList* out, GeoList* extra, const double* knownArea) {
  if (!outerClosed || ListCount(loops) != 1 || ListCount(extra) > 0) return false;
  GeoLoop* l = NodeLoop(ListFirst(loops));
  if (!l->closed) return false;
  double area;
  GeoLoop* whole = TraceWholeLoop(l, &area, knownArea);
  if (!whole) return false;
  FreeLoopList(loops);
  FreeLoopList(extra);
  // A clockwise loop bounds nothing.
  if (area <= GeoTolerance) {
    FreeLoop(whole);
    return true;
  }
  GeoList* members = ListNew();
  GeoRegion* r = members && ListAppend(members, whole) ? NewRegion(members) : nullptr;
  if (!r || !ListAppend(out, r)) {
    if (r) FreeRegion(r);
    else if (ListCount(members) > 0) FreeLoopList(members);
    else {
      ListFree(members);
      FreeLoop(whole);
    }
  }
  return true;
}

// Combines the offset loops of a region's loops into regions appended to out; false when
// memory ran out. *whole, when asked, says whether the one closed loop of a closed outline was
// taken whole (CombineSingleLoop; knownArea as there). Open pieces of a closed outline's combination are dropped: where islands'
// offsets crowd round a crossing the combination may leave a stray span of one standing, which
// bounds nothing; what the combination loses instead of dropping shows in the region's area.
// oneSource: the loops are the offset of the region's one loop.
bool CombineOffsetResults(GeoList* loops, bool outerClosed, GeoList* out, GeoList* extra, bool* whole = nullptr,
                          const double* knownArea = nullptr, bool oneSource = false) {
  if (whole) *whole = false;
  if (CombineSingleLoop(loops, outerClosed, out, extra, knownArea)) {
    if (whole) *whole = true;
    return true;
  }
  // The closed loops of one closed loop's offset bound it already, apart from one another or
  // touching at a point (parts of an offset that split there): they are nested as they are, where
  // combining them would take the touch for an overlap and lose a part.
  if (oneSource && outerClosed && ListCount(extra) == 0) {
    NestLoopsIntoRegions(loops, out);
    FreeLoopList(loops);
    FreeLoopList(extra);
    return true;
  }
  GeoList* combined = CombineOffsetLoops(loops, nullptr);
  FreeLoopList(loops);
  bool ok = combined != nullptr;
  for (GeoListNode* n = ListFirst(combined); n;) {
    GeoListNode* next = ListNext(n);
    GeoLoop* l = NodeLoop(n);
    if (!l->closed) {
      ListRemoveNode(combined, n);
      if (outerClosed) {
        FreeLoop(l);
      } else {
        GeoRegion* r = RegionFromLoop(l);
        if (!r || !ListAppend(out, r)) {
          if (r) FreeRegion(r);
          else FreeLoop(l);
        }
      }
    }
    n = next;
  }
  if (ok) NestLoopsIntoRegions(combined, out);
  FreeLoopList(combined);
  if (extra) {
    if (ok) NestLoopsIntoRegions(extra, out);
    FreeLoopList(extra);
  }
  return ok;
}

void StartEndLink(GeoLoop* loop, int startClass, int endClass) {
  GeoEdge* first = LoopFirstEdge(loop);
  GeoEdge* last = LoopLastEdge(loop);
  NewLinkPair(first, EdgeStartParam(first), nullptr, nullptr, startClass == 1 ? 16 : 8, nullptr);
  NewLinkPair(last, EdgeEndParam(last), nullptr, nullptr, endClass == 1 ? 4 : 2, nullptr);
}

void SweepDuplicates(GeoLoop* loop) {
  for (int i = 0; i <= ListCount(loop->links) && !RemoveDuplicateLinks(loop); ++i) {
  }
  for (int i = 0; i <= ListCount(loop->links) && !RemoveCancellingLinks(loop); ++i) {
  }
}

}  // namespace

namespace {

// The raw offset pieces of S (already turned for a negative distance) by |d|; null when memory
// ran out. runOverrides receives the runs' override distances (freed by the caller).
GeoList* RawOffsetPieces(GeoLoop* S, double d, double dm, const OffsetParams* params, GeoList** runOverrides) {
  const GeoList* overrides = params ? params->overrides : nullptr;
  GeoList* copyOverrides = nullptr;
  GeoList* edges = CopyEdgesForOffset(S, d, overrides, overrides ? &copyOverrides : nullptr);
  GeoList* runs = edges ? SplitIntoOffsetRuns(S, edges, d, copyOverrides, runOverrides) : nullptr;
  if (!runs) {
    ListFreeWith(copyOverrides, FreeOffsetOverride);
    return nullptr;
  }
  GeoList* pieces = RawOffsetLoop(runs, std::fabs(d), params, *runOverrides);
  if (pieces && overrides && dm > 0) JoinRuns(pieces, S->closed, d, params, *runOverrides);
  // Run shells that RawOffsetLoop did not hand on (emptied runs) are freed here.
  for (GeoListNode* n = ListFirst(runs); n; n = ListNext(n))
    if (!ListFind(pieces, NodeLoop(n))) FreeLoop(NodeLoop(n));
  ListFree(runs);
  ListFreeWith(copyOverrides, FreeOffsetOverride);
  return pieces;
}

// How the traced loops of S's offset are trimmed: by classifying each span of the raw pieces
// on its own (an open loop's offset, and a closed one's where a walk broke off), or by walking
// the envelope through their crossings.
// EnvelopePastMicroLoops: the envelope walked again where neither gave an offset, pieces no walk
// touched asked past their micro loops' crossings (OffsetEnvelope.h).
enum class Trim { Classified, Envelope, EnvelopePastMicroLoops };

// Whether raw pieces run against each other along a stretch: sides of the source exactly twice
// the distance apart (a neck shrunk exactly to nothing, a slit grown exactly shut).
bool PiecesRunAgainstEachOther(const GeoList* pieces) {
  for (GeoListNode* n = ListFirst(pieces); n; n = ListNext(n))
    for (GeoListNode* m = ListFirst(NodeLoop(n)->links); m; m = ListNext(m))
      if (NodeLink(m)->flags & LinkOppositeStart) return true;
  return false;
}

// The traced loops of S's offset (S turned for a negative distance, the loops in its turned
// orientation) into traced; false when memory ran out or, for the envelope, a walk broke off.
// *touch, when asked, says whether the envelope's pieces ran against each other.
bool TraceOffset(GeoLoop* S, double d, double dm, const OffsetParams* params, Trim how,
                 GeoList* traced, double* wholeArea, bool* touch) {
  GeoList* runOverrides = nullptr;
  GeoList* pieces = RawOffsetPieces(S, d, dm, params, &runOverrides);
  if (!pieces) {
    ListFreeWith(runOverrides, FreeOffsetOverride);
    return false;
  }
  bool ok = true;
  if (GeoLoop* whole = TraceConvexOffsetPiece(S, std::fabs(d), params, pieces, wholeArea)) {
    if (!ListAppend(traced, whole)) FreeLoop(whole);
  } else if (how != Trim::Classified) {
    IntersectLoopList(pieces, true, S->closed);
    if (touch) *touch = PiecesRunAgainstEachOther(pieces);
    ok = TraceOffsetEnvelope(S, std::fabs(d), params, pieces, traced, how == Trim::EnvelopePastMicroLoops);
  } else {
    TrimRawOffsetLinks(S, std::fabs(d), params, pieces);
    TraceLinkedLoops(pieces, traced);
  }
  FreeLoopList(pieces);
  ListFreeWith(runOverrides, FreeOffsetOverride);
  return ok;
}

// The offset of S by d into result (S in its own orientation on entry and on return), each
// loop checked and turned to run the same way as S. False when the trace failed, when a closed
// S gave an open loop, or when the loops' area lies outside the range given (OffsetBounds.h).
// *takenWhole, when asked, receives the signed area of the one loop of a convex piece taken
// whole, in the result's orientation (NaN otherwise).
bool OffsetLoopBy(GeoLoop* S, double d, double dm, const OffsetParams* params, Trim how,
                  const OffsetAreaRange* range, GeoList* result, double* takenWhole = nullptr,
                  bool* touch = nullptr) {
  GeoList* traced = ListNew();
  if (!traced) return false;
  if (dm < 0) ReverseLoop(S);
  // A convex piece taken whole comes with its area, as its trace measured it.
  double wholeArea = std::numeric_limits<double>::quiet_NaN();
  bool ok = TraceOffset(S, d, dm, params, how, traced, &wholeArea, touch);
  if (dm < 0) ReverseLoop(S);
  // A closed loop's offset is closed: an open trace is a trace that fell apart.
  for (GeoListNode* k = ListFirst(traced); k && ok; k = ListNext(k)) ok = !S->closed || NodeLoop(k)->closed;
  // A long loop that fell apart into many results (a front among islands) is asked about each
  // through its edge tree.
  std::optional<OffsetSource> sTree;
  if (ok && how == Trim::Classified && ListCount(traced) >= kTreeMinResults && ListCount(S->edges) >= kEdgeTreeMinEdges)
    sTree.emplace(S);
  while (ok && ListCount(traced) > 0) {
    GeoLoop* R = NodeLoop(ListFirst(traced));
    ListRemoveFirst(traced);
    // S is back in its own orientation, where a negative distance lies on the left; the result
    // is then turned to run the same way as S. The envelope's loops were checked along every
    // span as they were walked.
    if (how != Trim::Classified || IsValidOffsetResult(S, sTree ? &*sTree : nullptr, R, d, params)) {
      // A convex piece taken whole was made to meet at every joint (its corner arcs start and
      // end where its offset edges do): only joints a removed short edge opened are joined.
      if (!std::isnan(wholeArea)) JoinLoopEdgesApart(R, GeoMergeFactor * GeoTolerance);
      else JoinLoopEdges(R, GeoMergeFactor * GeoTolerance);
      R->parent = S->parent ? S->parent : S;
      R->flags |= S->flags;
      if (dm < 0) ReverseLoop(R);
      if (!ListAppend(result, R)) {
        FreeLoop(R);
        ok = false;
      }
    } else {
      FreeLoop(R);
    }
  }
  FreeLoopList(traced);
  // The loop kept is the piece (turned back for a negative distance); joining its edges moved
  // its area by no more than the check's margin allows.
  const bool whole = !std::isnan(wholeArea) && ListCount(result) == 1;
  if (ok && range) ok = OffsetAreaWithin(*range, whole ? (dm < 0 ? -wholeArea : wholeArea) : LoopListArea(result));
  if (ok && takenWhole && whole) *takenWhole = dm < 0 ? -wholeArea : wholeArea;
  if (!ok) {
    FreeLoopList(result);
    return false;
  }
  return true;
}

}  // namespace

namespace {

// Whether two edges turned back at a tangent may run along each other: two lines, or curves
// other than arcs, as their middles tell; two arcs only on one circle. An arc turned back onto
// an arc of another circle, or onto a line, parts from it at once (the cusp where two corner
// rounds, or a round and a side, of parts touching at one point meet), however short it is.
bool MayRunAlong(const GeoEdge* a, const GeoEdge* b) {
  const bool arcA = a->curve->kind == kCurveArc, arcB = b->curve->kind == kCurveArc;
  if (arcA != arcB) return a->curve->kind != kCurveLine && b->curve->kind != kCurveLine;
  if (!arcA) return true;
  GeoPoint ca, cb;
  return ArcCurveCentre(a->curve, &ca) && ArcCurveCentre(b->curve, &cb) &&
         PointDistance2(ca, cb) <= GeoMergeFactor * GeoTolerance &&
         std::fabs(ArcCurveRadius(a->curve) - ArcCurveRadius(b->curve)) <= GeoMergeFactor * GeoTolerance;
}

// Whether a loop of the list turns right round at a joint, as where it passes a point it touches
// (to rounding), or runs back along the edge before: the two may run along each other and the
// middle of the shorter lies on the other within the merge distance (a sharp corner parts from
// it).
bool AnyLoopRunsBack(const GeoList* loops) {
  for (GeoListNode* l = ListFirst(loops); l; l = ListNext(l)) {
    const GeoLoop* loop = NodeLoop(l);
    for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
      GeoListNode* next = ListNext(n) ? ListNext(n) : (loop->closed ? ListFirst(loop->edges) : nullptr);
      const GeoEdge *before = NodeEdge(n), *after = next ? NodeEdge(next) : nullptr;
      GeoPoint a, b;
      if (!after || after == before || !EdgeEndTangent(before, &a) ||
          !EdgeStartTangent(after, &b) || !NormaliseVector(a, &a) || !NormaliseVector(b, &b) ||
          DotProduct(a, b) > -1 + kTurnBackCosine || !MayRunAlong(before, after))
        continue;
      if (DotProduct(a, b) < -1 + kOperationRounding) return true;
      GeoPoint m, foot;
      const bool beforeShorter = CurveLength(before->curve) < CurveLength(after->curve);
      if (EdgeMidPoint(beforeShorter ? before : after, &m) &&
          EdgeProjectPoint(beforeShorter ? after : before, m, nullptr, &foot) &&
          PointDistance2(m, foot) <= GeoMergeFactor * GeoTolerance)
        return true;
    }
  }
  return false;
}

// Where the offset's boundary touches itself (a neck shrunk to exactly nothing, a slit grown
// exactly shut) no trim may trace it: the loop is offset a few merge distances farther, then
// nearer, than asked (the kernel's own precision), and the result still answers to the asked
// distance's area range and runs nowhere back on itself. Null when none gives it; *at, when
// asked, receives the distance that gave it.
GeoList* OffsetBesideTouch(GeoLoop* S, double d, const OffsetParams* params, const OffsetAreaRange* range,
                           double* at = nullptr) {
  if (!S->closed || (params && params->overrides)) return nullptr;
  // By more than the merge distance, within which the parts that touched would still meet.
  for (double k : {kBesideTouchNear * GeoMergeFactor, kBesideTouchFar * GeoMergeFactor,
                   -kBesideTouchNear * GeoMergeFactor, -kBesideTouchFar * GeoMergeFactor}) {
    const double beside = d + std::copysign(k * GeoTolerance, d);
    for (Trim how : {Trim::Envelope, Trim::Classified}) {
      GeoList* result = ListNew();
      if (!result) return nullptr;
      if (!OffsetLoopBy(S, beside, beside, params, how, range, result)) continue;
      if (!AnyLoopRunsBack(result)) {
        if (at) *at = beside;
        return result;
      }
      FreeLoopList(result);
    }
  }
  return nullptr;
}

// Whether an offset's area lies between that of the offset beside a touch (area beside) and
// that of S's offset by other, as far on the touch's other side: an offset's area grows or
// shrinks with its distance, and a part a walk lost at the touch takes more area than the
// sliver between the two. False where the offset by other fails or runs back on itself.
bool AreaBetweenSides(GeoLoop* S, double other, const OffsetParams* params, const OffsetAreaRange* range,
                      double beside, double area) {
  GeoList* result = ListNew();
  if (!result) return false;
  if (!OffsetLoopBy(S, other, other, params, Trim::Envelope, range, result)) return false;
  const bool runsBack = AnyLoopRunsBack(result);
  const double there = LoopListArea(result);
  FreeLoopList(result);
  return !runsBack && std::fmin(beside, there) - GeoTolerance <= area && area <= std::fmax(beside, there) + GeoTolerance;
}

// OffsetLoop into a list of its own; null when it failed. range, when given, receives the area
// range the result was checked against (known: *rangeKnown); takenWhole the area of a convex
// piece taken whole (OffsetLoopBy; NaN otherwise).
GeoList* OffsetLoopChecked(GeoLoop* S, double d, const OffsetParams* params, OffsetAreaRange* range,
                           bool* rangeKnown, double* takenWhole = nullptr) {
  if (takenWhole) *takenWhole = std::numeric_limits<double>::quiet_NaN();
  ConnectLoopEdges(S, GeoMergeFactor * GeoTolerance);
  const GeoList* overrides = params ? params->overrides : nullptr;
  const double dm = MaxOffsetDistance(d, overrides);
  GeoList* result = ListNew();
  if (!result) return nullptr;
  OffsetAreaRange r{};
  bool touch = false;
  const bool known = std::fabs(dm) > GeoTolerance && LoopOffsetAreaRange(S, d, params, &r);
  if (range) *range = r;
  if (rangeKnown) *rangeKnown = known;
  if (std::fabs(dm) <= GeoTolerance) {
    GeoLoop* c = CopyLoop(S, nullptr, nullptr);
    if (!c || !ListAppend(result, c)) {
      FreeLoop(c);
      ListFree(result);
      return nullptr;
    }
  } else if (!OffsetLoopBy(S, d, dm, params, S->closed ? Trim::Envelope : Trim::Classified,
                           known ? &r : nullptr, result, takenWhole, &touch)) {
    // A closed loop's offset is the envelope walked through the raw pieces' crossings: it
    // needs no sample test at each crossing, which spans crowded closer together than the
    // tolerance defeat. Where a walk broke off (a crossing the link graph missed) the spans are
    // classified one by one instead; an open loop's offset, which ends, is only made that way.
    result = S->closed ? ListNew() : nullptr;
    if (!result) return nullptr;
    if (!OffsetLoopBy(S, d, dm, params, Trim::Classified, known ? &r : nullptr, result)) {
      // Last, the envelope walked past micro loops' crossings, whose directions can bar every
      // span of a piece. Where that fails too, the offset beside the distance (a few merge
      // distances off) serves only where the offset touches itself, its pieces running against
      // each other: no trim can trace it there. Elsewhere the failure is returned: moved by
      // that much, an offset's area moves by about that times its length, far past the
      // tolerance and past what the area range can tell from the asked offset's.
      result = ListNew();
      if (!result) return nullptr;
      if (!OffsetLoopBy(S, d, dm, params, Trim::EnvelopePastMicroLoops, known ? &r : nullptr, result))
        return touch ? OffsetBesideTouch(S, d, params, known ? &r : nullptr) : nullptr;
    }
  }
  // A loop that runs back on itself is an offset that touched itself (a neck shrunk exactly to
  // nothing), which a trim may have traced through the touch and lost a part beyond it; so may
  // a walk through pieces that ran against each other, without a loop to show it. The offset
  // beside the touch then serves, lying a few merge distances off; where the pieces only ran
  // against each other the walk's own loops stand if their area shows no part lost.
  const bool runsBack = S->closed && std::fabs(dm) > GeoTolerance && AnyLoopRunsBack(result);
  double at = d;
  if (S->closed && std::fabs(dm) > GeoTolerance && (touch || runsBack))
    if (GeoList* beside = OffsetBesideTouch(S, d, params, known ? &r : nullptr, &at)) {
      if (!runsBack && AreaBetweenSides(S, 2 * d - at, params, known ? &r : nullptr, LoopListArea(beside),
                                        LoopListArea(result))) {
        FreeLoopList(beside);
      } else {
        FreeLoopList(result);
        result = beside;
        if (takenWhole) *takenWhole = std::numeric_limits<double>::quiet_NaN();
      }
    }
  return result;
}

}  // namespace

GeoList* OffsetLoop(GeoLoop* S, double d, const OffsetParams* params, GeoList* out) {
  if (!S) return out;
  GeoList* result = OffsetLoopChecked(S, d, params, nullptr, nullptr);
  return result ? HandOver(result, out) : nullptr;
}

namespace {

double RegionPerimeter(const GeoRegion* r) {
  double len = 0;
  for (GeoListNode* l = ListFirst(r->loops); l; l = ListNext(l))
    for (GeoListNode* n = ListFirst(NodeLoop(l)->edges); n; n = ListNext(n)) len += CurveLength(NodeEdge(n)->curve);
  return len;
}

int RegionEdgeCount(const GeoRegion* r) {
  int count = 0;
  for (GeoListNode* l = ListFirst(r->loops); l; l = ListNext(l)) count += ListCount(NodeLoop(l)->edges);
  return count;
}

// The region by the one rule the Booleans trace their results by (docs/ARCHITECTURE.md): a loop
// touching itself split at the touch, an island lying along the outer loop made part of it, so
// that the offset meets no loop that touches itself (nor a spike of no width). Null where that
// leaves the region as it was (one region of as many loops, as long) or cannot be made: the
// region is then offset as it comes, as are regions with open loops or distances given edge by
// edge (which name the region's own edges). Each loop made keeps as its parent the region's
// loop it lies along.
GeoList* NormalisedParts(const GeoRegion* region, const OffsetParams* params) {
  if (params && params->overrides) return nullptr;
  for (GeoListNode* n = ListFirst(region->loops); n; n = ListNext(n))
    if (!NodeLoop(n)->closed) return nullptr;
  // Most regions have nothing to normalise, and telling so costs far less than the union.
  if (!RegionMayMeetItself(region)) return nullptr;
  GeoList* parts = ListNew();
  if (!parts || !CombineOperands({region}, BooleanOp::Unite, parts) || ListCount(parts) == 0 ||
      (ListCount(parts) == 1 && ListCount(NodeRegion(ListFirst(parts))->loops) == ListCount(region->loops) &&
       std::fabs(RegionPerimeter(NodeRegion(ListFirst(parts))) - RegionPerimeter(region)) <=
           GeoMergeFactor * GeoTolerance * RegionEdgeCount(region))) {
    FreeRegionList(parts);
    return nullptr;
  }
  for (GeoListNode* r = ListFirst(parts); r; r = ListNext(r))
    for (GeoListNode* n = ListFirst(NodeRegion(r)->loops); n; n = ListNext(n)) {
      GeoLoop* l = NodeLoop(n);
      GeoPoint p;
      GeoLoop* along = LoopStartPoint(l, &p) ? NearestLoopOfRegion(region, p, true, nullptr, nullptr) : nullptr;
      if (along) l->parent = along->parent ? along->parent : along;
    }
  return parts;
}

GeoList* OffsetNormalRegion(GeoRegion* region, double d, const OffsetParams* params, GeoList* out);

}  // namespace

GeoList* OffsetRegion(GeoRegion* region, double d, const OffsetParams* params, GeoList* out) {
  if (!region) return out ? out : ListNew();
  SetBooleanFault(BooleanFault::None);
  GeoList* parts = NormalisedParts(region, params);
  // Loops that cross are no region to offset.
  if (!parts && LastBooleanFault() == BooleanFault::LoopsCross) return nullptr;
  if (!parts) return OffsetNormalRegion(region, d, params, out);
  GeoList* result = ListNew();
  bool ok = result != nullptr;
  for (GeoListNode* n = ListFirst(parts); n && ok; n = ListNext(n)) ok = OffsetNormalRegion(NodeRegion(n), d, params, result);
  FreeRegionList(parts);
  // Parts grown outward may overlap: their offsets are united.
  GeoList* merged = ok && d > 0 ? MergeOverlappingRegions(result, nullptr) : nullptr;
  if (!ok || (d > 0 && !merged)) {
    FreeRegionList(result);
    return nullptr;
  }
  if (merged) {
    ListFree(result);
    result = merged;
  }
  return HandOver(result, out);
}

namespace {

GeoList* OffsetNormalRegion(GeoRegion* region, double d, const OffsetParams* params, GeoList* out) {
  GeoList* outer = ListNew();
  GeoList* second = ListNew();
  GeoList* result = ListNew();
  bool ok = outer && second && result;
  bool first = true;
  // Offsetting a region offsets each of its loops: its area range is the sum of theirs.
  OffsetAreaRange range{0, 0, 0};
  bool rangeKnown = true;
  // The area of the last loop's offset where it was a convex piece taken whole: a region of one
  // loop need not sum it again.
  double takenWhole = std::numeric_limits<double>::quiet_NaN();
  // The signed areas of the outer loop's offset and of its holes' offsets: the region's offset
  // is the first less the holes' (each part of it lies in the first), so its area lies between
  // the first's and the sum of both.
  double firstArea = 0, holesArea = 0;
  for (GeoListNode* n = ListFirst(region->loops); n && ok; n = ListNext(n)) {
    GeoLoop* L = NodeLoop(n);
    double dL = OffsetDistanceFor(params, L, d);
    OffsetAreaRange loopRange;
    bool loopKnown = false;
    GeoList* scratch = OffsetLoopChecked(L, dL, params, &loopRange, &loopKnown, &takenWhole);
    ok = scratch != nullptr;
    if (loopKnown) AddOffsetAreaRange(&range, loopRange);
    rangeKnown = rangeKnown && loopKnown;
    (first ? firstArea : holesArea) += LoopListArea(scratch);
    for (GeoListNode* m = ListFirst(scratch); m; m = ListNext(m)) {
      GeoLoop* r = NodeLoop(m);
      if (first || LoopOrientation(r) == kLoopCw) ListAppend(outer, r);
      else ListAppend(second, r);
    }
    ListFree(scratch);
    first = false;
  }
  GeoLoop* firstLoop = static_cast<GeoLoop*>(ListFirstData(region->loops));
  bool whole = false;
  if (ok) {
    const bool oneLoop = ListCount(region->loops) == 1 && !std::isnan(takenWhole);
    ok = CombineOffsetResults(outer, firstLoop && firstLoop->closed, result, second, &whole,
                              oneLoop ? &takenWhole : nullptr, ListCount(region->loops) == 1);
  } else {
    FreeLoopList(outer);
    FreeLoopList(second);
  }
  // One loop taken whole is the loop its own check passed. A combination that lost a part
  // (holes' offsets taken to enclose what they only overlap) shows against the first loop's own
  // offset, within the merge distance along every boundary. A known range means closed loops
  // offset by one distance.
  if (ok && rangeKnown && !whole) {
    const double area = SummedRegionArea(result);
    const double slack = GeoMergeFactor * GeoTolerance * range.lengths +
                         kRelativeSlack * (std::fabs(firstArea) + std::fabs(holesArea));
    ok = OffsetAreaWithin(range, area) && area >= firstArea + holesArea - slack && area <= firstArea + slack;
  }
  if (!ok) {
    FreeRegionList(result);
    return nullptr;
  }
  return HandOver(result, out);
}

}  // namespace

GeoList* OffsetOuterLoop(GeoRegion* region, double d, const OffsetParams* params, GeoList* out) {
  if (!region || ListCount(region->loops) == 0) return out ? out : ListNew();
  GeoLoop* firstLoop = NodeLoop(ListFirst(region->loops));
  GeoList* list = OffsetLoop(firstLoop, d, params, nullptr);
  if (!list) return nullptr;
  for (GeoListNode* n = ListSecond(region->loops); n; n = ListNext(n)) {
    GeoLoop* c = CopyLoop(NodeLoop(n), nullptr, nullptr);
    if (!c || !ListAppend(list, c)) {
      FreeLoop(c);
      FreeLoopList(list);
      return nullptr;
    }
  }
  GeoList* result = ListNew();
  if (!result || !CombineOffsetResults(list, firstLoop->closed, result, nullptr)) {
    FreeRegionList(result);
    return nullptr;
  }
  return HandOver(result, out);
}

GeoList* OffsetRegionList(const GeoList* regions, double d, const OffsetParams* params, GeoList* out) {
  GeoList* result = ListNew();
  if (!result) return nullptr;
  for (GeoListNode* n = ListFirst(regions); n; n = ListNext(n))
    if (!OffsetRegion(NodeRegion(n), d, params, result)) {
      FreeRegionList(result);
      return nullptr;
    }
  return HandOver(result, out);
}

GeoList* OffsetLoopList(const GeoList* loops, double d, const OffsetParams* params, GeoList* out) {
  GeoList* result = ListNew();
  if (!result) return nullptr;
  for (GeoListNode* n = ListFirst(loops); n; n = ListNext(n))
    if (!OffsetLoop(NodeLoop(n), d, params, result)) {
      FreeLoopList(result);
      return nullptr;
    }
  return HandOver(result, out);
}

GeoList* ClipLoopByRegion(GeoLoop* loop, const GeoList* regions, GeoList* out) {
  if (!out) out = ListNew();
  if (!out || !loop || ListCount(loop->edges) == 0) return out;
  FreeLoopLinks(loop);
  GeoPoint s, e;
  LoopStartPoint(loop, &s);
  int cs = PointInRegions(regions, s) == kPointOutside ? 1 : 0;
  int ce = cs;
  if (!loop->closed && LoopEndPoint(loop, &e)) ce = PointInRegions(regions, e) == kPointOutside ? 1 : 0;
  StartEndLink(loop, cs, ce);
  for (GeoListNode* n = ListFirst(regions); n; n = ListNext(n))
    IntersectLoopWithLoops(loop, NodeRegion(n)->loops);
  SweepDuplicates(loop);
  for (GeoListNode* n = ListFirst(loop->links); n; n = ListNext(n)) {
    GeoLink* L = NodeLink(n);
    if (ListCount(loop->links) == 1) {
      MarkLinkRemoved(L, true);
      continue;
    }
    GeoPoint p;
    int before = (L->flags & 2) ? 0 : (L->flags & 4) ? 1
                 : SpanBeforePoint(loop, n, &p) ? PointInRegions(regions, p) : 3;
    int after = (L->flags & 8) ? 0 : (L->flags & 16) ? 1
                : SpanAfterPoint(loop, n, &p) ? PointInRegions(regions, p) : 3;
    L->flags &= ~LinkUnclassified;
    if (before == 0) L->flags |= 2;
    else if (before == 1) L->flags |= 4;
    if (after == 0) L->flags |= 8;
    else if (after == 1) L->flags |= 16;
    if (before == after && before <= 2) MarkLinkRemoved(L, true);
  }
  GeoList* spans = ListNew();
  if (!spans) return out;
  GeoListNode* last = ListLast(out);
  CollectLoopLinks(loop, OutsideSpan, spans);
  TraceSpans(spans, out);
  ListFree(spans);
  // Join pieces that continue one another; each join removes a loop, so the passes end.
  for (bool joined = true; joined;) {
    joined = false;
    GeoListNode* startNode = last ? ListNext(last) : ListFirst(out);
    // The loops stop at once after a join: the node it removed must not be stepped from.
    for (GeoListNode* a = startNode; a && !joined; a = joined ? nullptr : ListNext(a)) {
      for (GeoListNode* b = ListNext(a); b && !joined; b = joined ? nullptr : ListNext(b)) {
        GeoLoop* A = NodeLoop(a);
        GeoLoop* B = NodeLoop(b);
        GeoPoint as, ae, bs, be;
        if (!LoopStartPoint(A, &as) || !LoopEndPoint(A, &ae) || !LoopStartPoint(B, &bs) ||
            !LoopEndPoint(B, &be))
          continue;
        if (PointsCoincide(be, as)) {
          JoinLoops(B, A);
          ListRemoveNode(out, a);
          FreeLoop(A);
          joined = true;
        } else if (PointsCoincide(ae, bs)) {
          JoinLoops(A, B);
          ListRemoveNode(out, b);
          FreeLoop(B);
          joined = true;
        }
      }
    }
  }
  return out;
}

GeoList* ClipLoopByLoop(GeoLoop* loop, GeoLoop* other, GeoList* out) {
  if (!out) out = ListNew();
  if (!out || !loop || !other || ListCount(loop->edges) == 0) return out;
  FreeLoopLinks(loop);
  GeoPoint s, e;
  LoopStartPoint(loop, &s);
  int cs = ClassifyPointInLoop(other, s) == kPointOutside ? 1 : 0;
  int ce = cs;
  if (!loop->closed && LoopEndPoint(loop, &e)) ce = ClassifyPointInLoop(other, e) == kPointOutside ? 1 : 0;
  StartEndLink(loop, cs, ce);
  IntersectLoops(loop, other, 0, false);
  SweepDuplicates(loop);
  ClassifyLinkSides(loop);
  GeoList* spans = ListNew();
  if (!spans) return out;
  CollectLoopLinks(loop, InsideSpan, spans);
  TraceSpans(spans, out);
  ListFree(spans);
  return out;
}

}  // namespace orvel
