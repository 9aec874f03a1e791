// Trimming the raw offset of a loop to the pieces that lie at the offset distance.
#include "geomkernel/offsets/OffsetTrim.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/curves/CurveQueries.h"
#include "geomkernel/curves/GeoLine.h"
#include "geomkernel/loops/EdgeBoxTree.h"
#include "geomkernel/loops/LinkClassify.h"
#include "geomkernel/loops/LinkGraph.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/loops/LoopTracing.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

namespace {

// Times GeoResolution: links of neighbouring edges this near each other and the joint share it.
constexpr double kSameVertexResolutions = 10;
// A shrunk polygon's side kept over less of its carrier's parameters becomes its corners' line.
constexpr double kSliverSpan = 1e-6;

// The offset test once the nearest point N of the source (on edge r) is known.
bool IsAtOffsetFrom(const EdgeRef& r, const GeoPoint& N, double distance, const OffsetParams* params,
                    const GeoPoint& p) {
  GeoPoint t;
  if (!EdgeTangentAt(r.edge, r.pos, &t) || !NormaliseVector(t, &t)) return true;
  double d = distance;
  if (params) FindOffsetOverride(params->overrides, r.edge, distance, &d);
  GeoPoint target{N.x + d * t.y, N.y - d * t.x};
  if (PointsCoincide(p, target)) return true;
  double s = EdgeStartParam(r.edge).t, f = EdgeEndParam(r.edge).t;
  if (std::fabs(r.pos.t - s) > GeoTolerance && std::fabs(r.pos.t - f) > GeoTolerance) return false;
  return std::fabs(PointDistance2(p, N) - std::fabs(d)) <= GeoResolution;
}

}  // namespace

bool IsAtOffsetDistance(const GeoLoop* source, double distance, const OffsetParams* params,
                        const GeoPoint& p) {
  EdgeRef r;
  GeoPoint N;
  if (!NearestPointOnLoop(source, p, true, &r, &N)) return true;
  return IsAtOffsetFrom(r, N, distance, params, p);
}

namespace {

// The nearest-point walk (NearestPointOnLoop) takes the first candidate it meets and then one
// clearly nearer, or one within the tolerance that lies squarer to its edge; the candidate it
// ends on lies in a chain of such ties from the nearest of all. Candidates within this many
// tolerances of the nearest are gathered, and where each of them gives the test the same answer
// the walk's pick need not be known.
constexpr double kTieBandTolerances = 16;
constexpr int kMaxTieCandidates = 8;

struct Candidate {
  GeoEdge* edge;
  CurveParam param;
  GeoPoint point;
  double distance;
};

// The offset test settled from the candidates near p alone: -1 where that cannot be done (too
// many ties, or a tie chain that could reach beyond the band), else 0 or 1.
int TestByNearCandidates(const OffsetSource& source, double distance, const OffsetParams* params, const GeoPoint& p) {
  const double band = kTieBandTolerances * GeoTolerance;
  Candidate near[kMaxTieCandidates];
  int count = 0;
  bool overflow = false;
  double best = std::numeric_limits<double>::infinity();
  auto consider = [&](GeoEdge* e, const CurveParam& c, const GeoPoint& q) {
    const double dq = PointDistance2(q, p);
    if (!(dq <= best + band)) return;
    best = std::fmin(best, dq);
    // Those the nearer one just found leaves beyond the band make room.
    int k = 0;
    for (int i = 0; i < count; ++i)
      if (near[i].distance <= best + band) near[k++] = near[i];
    count = k;
    if (count == kMaxTieCandidates) {
      overflow = true;
      return;
    }
    near[count++] = Candidate{e, c, q, dq};
  };
  source.byPlace().NearestFirst(p, [&](int i) {
    GeoEdge* e = source.edge(i);
    double least = std::numeric_limits<double>::infinity();
    if (!e || !e->curve) return least;
    CurveParam c;
    GeoPoint q;
    if (ProjectPointOnCurve(e->curve, p, &c, &q)) consider(e, c, q);
    CurveParam s = EdgeStartParam(e), f = EdgeEndParam(e);
    if (EdgePointAt(e, s, &q)) consider(e, s, q);
    if (EdgePointAt(e, f, &q)) consider(e, f, q);
    for (int k = 0; k < count; ++k)
      if (near[k].edge == e) least = std::fmin(least, near[k].distance);
    return least;
  }, band);
  if (overflow || count == 0 || !std::isfinite(best)) return -1;
  double farthest = best;
  for (int k = 0; k < count; ++k) farthest = std::fmax(farthest, near[k].distance);
  // A tie chain steps at most a tolerance at a time: it cannot leave the band from within it
  // when the band's last candidate lies more than a tolerance inside its edge.
  if (farthest + GeoTolerance >= best + band) return -1;
  int answer = -1;
  for (int k = 0; k < count; ++k) {
    const int a = IsAtOffsetFrom(EdgeRef{near[k].edge, near[k].param}, near[k].point, distance, params, p) ? 1 : 0;
    if (answer >= 0 && a != answer) return -1;
    answer = a;
  }
  return answer;
}

}  // namespace

bool IsAtOffsetDistance(const EdgeBoxTree& source, double distance, const OffsetParams* params,
                        const GeoPoint& p) {
  EdgeRef r;
  GeoPoint N;
  if (!NearestPointOnFlaggedEdges(source, p, 0, true, &r, &N)) return true;
  return IsAtOffsetFrom(r, N, distance, params, p);
}

OffsetSource::OffsetSource(const GeoLoop* loop) : loop_(loop) {
  std::vector<GeoBox> boxes;
  for (GeoListNode* n = ListFirst(loop ? loop->edges : nullptr); n; n = ListNext(n)) {
    GeoEdge* e = NodeEdge(n);
    edges_.push_back(e);
    // An edge without a curve has no box to trust: the tree hands it to every search.
    boxes.push_back(e && e->curve ? e->curve->box : GeoBox{NAN, NAN, NAN, NAN});
  }
  byPlace_ = BoxTree(boxes);
}

OffsetSource::~OffsetSource() = default;

const EdgeBoxTree& OffsetSource::inLoopOrder() const {
  if (!inLoopOrder_) inLoopOrder_ = std::make_unique<EdgeBoxTree>(loop_);
  return *inLoopOrder_;
}

bool IsAtOffsetDistance(const OffsetSource& source, double distance, const OffsetParams* params,
                        const GeoPoint& p) {
  if (std::isfinite(p.x) && std::isfinite(p.y)) {
    const int settled = TestByNearCandidates(source, distance, params, p);
    if (settled >= 0) return settled == 1;
  }
  return IsAtOffsetDistance(source.inLoopOrder(), distance, params, p);
}

namespace {

bool LinksAtSameVertex(const GeoLink* a, const GeoLink* b, double eps) {
  if (a->edge->owner != b->edge->owner) return false;
  const GeoEdge* earlier;
  if (NextEdge(a->edge) == b->edge) earlier = a->edge;
  else if (NextEdge(b->edge) == a->edge) earlier = b->edge;
  else return false;
  if (PointDistance2(a->point, b->point) >= eps) return false;
  GeoPoint e;
  return EdgeEndPoint(earlier, &e) && PointDistance2(a->point, e) < eps;
}

bool IsOverlapEnd(const GeoLink* l) { return l->flags & (LinkOppositeStart | LinkOppositeEnd); }

bool CleanOffsetLinks(GeoLoop* piece) {
  const double eps = kSameVertexResolutions * GeoResolution;
  for (GeoListNode* n = ListFirst(piece->links); n && ListNext(n); n = ListNext(n)) {
    GeoLink* a = NodeLink(n);
    GeoLink* b = NodeLink(ListNext(n));
    if (!LinksAtSameVertex(a, b, eps)) continue;
    // Where an overlap of two offset pieces ends at a vertex that also holds a crossing, the
    // overlap's link is the one to keep: without it the doubled stretch (a channel exactly two
    // offsets wide) reads as valid on both sides, its crossings are dropped and the trace loses
    // the region around it.
    GeoLink* drop = IsOverlapEnd(a) && !IsOverlapEnd(b) && !(b->flags & LinkRemoved) ? b : a;
    MarkLinkRemoved(drop, true);
  }
  bool removed = false;
  for (GeoListNode* n = ListFirst(piece->links); n && ListNext(n); n = ListNext(n)) {
    GeoLink* a = NodeLink(n);
    GeoLink* b = NodeLink(ListNext(n));
    if ((a->flags & LinkRemoved) || !LinksCoincide(a, b)) continue;
    int c = ChooseDuplicateLink(a, b);
    GeoLink* drop = c == 1 ? a : c == 2 ? b : nullptr;
    if (drop && !(drop->flags & LinkRemoved)) {
      MarkLinkRemoved(drop, false);
      removed = true;
    }
  }
  if (removed) PurgeRemovedLinks(piece, false);
  return !removed;
}

bool IsCap(const GeoEdge* e) { return e && (e->flags & EdgeCapFlag); }

// The side of a link that its crossing's direction names as the one on the offset (1) keeps
// that class only where its span is at the offset distance (0 otherwise). The direction tells
// which side may lie on the offset, not that it does: where many raw pieces cross one another
// (the swallowtail of a bend tighter than the distance), most crossings lie inside what is cut
// away and neither of their sides is kept; taken on trust, they made spans that led nowhere and
// the trace fell apart into open pieces.
int CheckedSide(GeoLoop* loop, GeoListNode* n, const OffsetSource& src, double d, const OffsetParams* params,
                bool before) {
  GeoPoint s;
  if (!(before ? SpanBeforePoint(loop, n, &s) : SpanAfterPoint(loop, n, &s))) return 1;
  return IsAtOffsetDistance(src, d, params, s) ? 1 : 0;
}

int OffsetBeforeClass(GeoLoop* loop, GeoListNode* n, const OffsetSource& src, double d,
                      const OffsetParams* params) {
  GeoLink* L = NodeLink(n);
  if (L->flags & 2) return 0;
  if (L->flags & 4) return CheckedSide(loop, n, src, d, params, true);
  if (IsCap(L->edge)) return 1;
  if (ParamAtEdgeStart(L->edge, L->param, GeoTolerance) && IsCap(PrevEdge(L->edge))) return 1;
  if (ParamAtEdgeEnd(L->edge, L->param, GeoTolerance) && IsCap(NextEdge(L->edge))) return 1;
  GeoPoint s;
  if (!SpanBeforePoint(loop, n, &s)) return 3;
  return IsAtOffsetDistance(src, d, params, s) ? 1 : 0;
}

int OffsetAfterClass(GeoLoop* loop, GeoListNode* n, const OffsetSource& src, double d,
                     const OffsetParams* params) {
  GeoLink* L = NodeLink(n);
  if (L->flags & 8) return 0;
  if (L->flags & 16) return CheckedSide(loop, n, src, d, params, false);
  GeoPoint s;
  if (!SpanAfterPoint(loop, n, &s)) return 3;
  return IsAtOffsetDistance(src, d, params, s) ? 1 : 0;
}

void WriteBefore(GeoLink* L, int c) {
  if (c == 0) L->flags = (L->flags & ~(1 | 2)) | 2;
  else if (c == 1) L->flags = (L->flags & ~(1 | 4)) | 4;
}
void WriteAfter(GeoLink* L, int c) {
  if (c == 0) L->flags = (L->flags & ~1) | 8;
  else if (c == 1) L->flags = (L->flags & ~1) | 16;
}

void ClassifyOffsetLink(GeoLoop* loop, GeoListNode* n, const OffsetSource& src, double d,
                        const OffsetParams* params) {
  GeoLink* L = NodeLink(n);
  if (L->flags & LinkRemoved) return;
  if (L->flags & 0x20) {
    if (L->twin) L->twin->flags = 0x80;
  } else if (L->flags & 0x40) {
    if (L->twin) L->twin->flags = 0x100;
  } else if (L->flags & 0x80) {
    WriteBefore(L, OffsetBeforeClass(loop, n, src, d, params));
  } else if (L->flags & 0x100) {
    WriteAfter(L, OffsetAfterClass(loop, n, src, d, params));
  } else {
    if (loop->closed && ListCount(loop->links) == 1) {
      MarkLinkRemoved(L, true);
      return;
    }
    int b = OffsetBeforeClass(loop, n, src, d, params);
    int a = OffsetAfterClass(loop, n, src, d, params);
    WriteBefore(L, b);
    WriteAfter(L, a);
    if ((b == 0 && a == 0) || (b == 1 && a == 1)) MarkLinkRemoved(L, true);
  }
}

// The cap next to q in list order (no wrap: a closed piece's first and last edges are no caps
// of each other).
GeoEdge* ListNeighbour(const GeoLoop* piece, const GeoEdge* q, bool after) {
  GeoListNode* n = ListFind(piece->edges, q);
  GeoListNode* m = after ? ListNext(n) : ListPrev(n);
  return m ? NodeEdge(m) : nullptr;
}

// The first (or last) link of the piece that stays. A link the classification has removed (a
// touch of two pieces at this end, which changes nothing) is purged afterwards: taken for the
// end's link, it left the end without one and the trace broke off there.
GeoLink* EndLink(const GeoLoop* piece, bool first) {
  for (GeoListNode* n = first ? ListFirst(piece->links) : ListLast(piece->links); n;
       n = first ? ListNext(n) : ListPrev(n))
    if (!(NodeLink(n)->flags & LinkRemoved)) return NodeLink(n);
  return nullptr;
}

void AddOffsetEndLinks(GeoLoop* piece, const OffsetSource& src, double d, const OffsetParams* params) {
  GeoEdge* q = FirstEdgeWithoutFlags(piece, EdgeCapFlag);
  if (q) {
    GeoLink* fl = EndLink(piece, true);
    CurveParam qs = EdgeStartParam(q);
    if (fl && fl->edge == q && ParamAtEdgeStart(q, fl->param, GeoResolution)) {
      // already there
    } else if (fl && fl->edge == ListNeighbour(piece, q, false) &&
               ParamAtEdgeEnd(fl->edge, fl->param, GeoResolution)) {
      fl->edge = q;
      fl->param = qs;
    } else {
      GeoPoint s;
      EdgeStartPoint(q, &s);
      NewLinkPair(q, qs, nullptr, nullptr, IsAtOffsetDistance(src, d, params, s) ? 16 : 8, &s);
    }
  }
  q = LastEdgeWithoutFlags(piece, EdgeCapFlag);
  if (q) {
    GeoLink* ll = EndLink(piece, false);
    CurveParam qe = EdgeEndParam(q);
    if (ll && ll->edge == q && ParamAtEdgeEnd(q, ll->param, GeoResolution)) {
    } else if (ll && ll->edge == ListNeighbour(piece, q, true) &&
               ParamAtEdgeStart(ll->edge, ll->param, GeoResolution)) {
      ll->edge = q;
      ll->param = qe;
    } else {
      GeoPoint e;
      EdgeEndPoint(q, &e);
      NewLinkPair(q, qe, nullptr, nullptr, IsAtOffsetDistance(src, d, params, e) ? 4 : 2, &e);
    }
  }
}

}  // namespace

void TrimLinkedOffsetPieces(const GeoLoop* source, double distance, const OffsetParams* params,
                            GeoList* pieces) {
  for (GeoListNode* n = ListFirst(pieces); n; n = ListNext(n))
    // Each pass that reports a removal has removed a link, so the passes end.
    for (int i = 0; i <= ListCount(NodeLoop(n)->links) && !CleanOffsetLinks(NodeLoop(n)); ++i) {
    }
  // The source stays still while its offset is trimmed: one index serves every span test.
  const OffsetSource sourceTree(source);
  for (GeoListNode* n = ListFirst(pieces); n; n = ListNext(n)) {
    GeoLoop* piece = NodeLoop(n);
    for (GeoListNode* l = ListFirst(piece->links); l; l = ListNext(l))
      ClassifyOffsetLink(piece, l, sourceTree, distance, params);
  }
  // The ends are settled once every link is classified: a piece classified later can remove a
  // link at this piece's end together with its own (two pieces that only touch there).
  for (GeoListNode* n = ListFirst(pieces); n; n = ListNext(n))
    AddOffsetEndLinks(NodeLoop(n), sourceTree, distance, params);
  for (GeoListNode* n = ListFirst(pieces); n; n = ListNext(n)) PurgeRemovedLinks(NodeLoop(n), false);
}

void TrimRawOffsetLinks(const GeoLoop* source, double distance, const OffsetParams* params,
                        GeoList* pieces) {
  // The raw offset of a closed loop that came out as one convex piece (a convex loop offset
  // outwards) crosses itself nowhere: the search for crossings is passed over.
  const bool convex =
      ListCount(pieces) == 1 && source->closed && IsConvexLoop(NodeLoop(ListFirst(pieces)));
  if (!convex) IntersectLoopList(pieces, true, source->closed);
  TrimLinkedOffsetPieces(source, distance, params, pieces);
}

namespace {

// Below this sine of the turn between two sides their crossing is placed too loosely along them
// to be taken as a corner: such pieces are left to the general trace.
constexpr double kShrunkCornerSine = 1e-6;

// The corners of a convex polygon shrunk: per side, the range of its offset line between its
// crossings with its neighbours', and the polygon's signed area.
struct ShrunkPolygon {
  std::vector<GeoEdge*> sides;
  std::vector<std::pair<double, double>> ranges;
  std::vector<GeoPoint> corners;  // corner i where side i meets side i + 1
  double area = 0;
};

// The raw offset of a convex polygon towards its inside (the loop turned clockwise, so every
// joint turns right and the sides' offset lines overlap there) is one line per side. Where every
// side keeps a length between its crossings with its neighbours' lines, the polygon of those
// crossings is the offset: it is convex, and a convex polygon whose sides lie on the offset
// lines, on their inner sides, is the intersection of the half-planes at the offset distance.
// False where a side vanishes, two sides barely turn, the turns do not come to one round, or
// the pieces are anything else.
bool PlanShrunkPolygon(const GeoLoop* source, const OffsetParams* params, const GeoList* pieces, ShrunkPolygon* plan) {
  const std::size_t n = static_cast<std::size_t>(ListCount(pieces));
  if (n < 3 || static_cast<int>(n) != ListCount(source->edges) || (params && ListCount(params->overrides) > 0))
    return false;
  std::vector<GeoPoint> dir;
  dir.reserve(n);
  plan->sides.reserve(n);
  for (GeoListNode* m = ListFirst(pieces); m; m = ListNext(m)) {
    const GeoLoop* piece = NodeLoop(m);
    if (ListCount(piece->edges) != 1 || ListCount(piece->links) > 0) return false;
    GeoEdge* e = LoopFirstEdge(piece);
    if (!e->curve || e->curve->kind != kCurveLine || (e->flags & EdgeCapFlag)) return false;
    GeoPoint a, b, u;
    if (!EdgeStartPoint(e, &a) || !EdgeEndPoint(e, &b) || !NormaliseVector(GeoPoint{b.x - a.x, b.y - a.y}, &u))
      return false;
    plan->sides.push_back(e);
    dir.push_back(u);
  }
  double turned = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const GeoPoint& u = dir[i];
    const GeoPoint& v = dir[(i + 1) % n];
    const double sine = u.x * v.y - u.y * v.x;
    if (!(sine <= -kShrunkCornerSine)) return false;
    turned += std::atan2(sine, u.x * v.x + u.y * v.y);
  }
  if (!(std::fabs(turned + 2 * std::numbers::pi) <= kFullTurnSlack)) return false;
  // Per side, the parameters of its crossings with the side before and the side after; corner i
  // is where side i meets side i + 1.
  std::vector<double> before(n), after(n);
  std::vector<GeoPoint> corner(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t k = (i + 1) % n;
    const GeoLine& line = *CurveLine(plan->sides[i]->curve);
    const GeoLine& next = *CurveLine(plan->sides[k]->curve);
    int type = 0;
    if (LineLineIntersect(line, next, &after[i], &before[k], &corner[i], &type, nullptr) != 1) return false;
    // Both sides must put their corner at one place: where long sides barely turn they part.
    GeoPoint onNext, tangent;
    LinePointAt(next, before[k], &onNext, &tangent);
    if (!(PointDistance2(onNext, corner[i]) <= GeoTolerance)) return false;
  }
  plan->ranges.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const GeoEdge* e = plan->sides[i];
    const GeoLine& line = *CurveLine(e->curve);
    const double lo = e->sense < 0 ? after[i] : before[i], hi = e->sense < 0 ? before[i] : after[i];
    // A side kept is one the whole trace takes: of some length, and of some parameter span.
    if (!(hi - lo > GeoResolution &&
          (hi - lo) * std::hypot(line.x2 - line.x1, line.y2 - line.y1) > GeoMergeFactor * GeoTolerance))
      return false;
    plan->ranges.emplace_back(lo, hi);
  }
  double twice = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const GeoPoint& p = corner[(i + n - 1) % n];
    const GeoPoint& q = corner[i];
    twice += p.x * q.y - q.x * p.y;
  }
  plan->area = twice / 2;
  plan->corners = corner;
  return std::fabs(plan->area) > GeoTolerance;
}

// The pieces trimmed to the plan's corners and joined into the first, one closed piece.
void JoinShrunkPolygon(const ShrunkPolygon& plan, GeoList* pieces) {
  // A side kept as a sliver of its carrier's parameters (a millionth) becomes the line between
  // its corners: every joint made on it later would move its ends by the carrier's rounding,
  // magnified a millionfold, farther than joints may gape.
  const std::size_t n = plan.sides.size();
  for (std::size_t i = 0; i < n; ++i) {
    GeoEdge* e = plan.sides[i];
    SetCurveRangeT(e->curve, plan.ranges[i].first, plan.ranges[i].second);
    if (plan.ranges[i].second - plan.ranges[i].first >= kSliverSpan) continue;
    const GeoPoint &from = plan.corners[(i + n - 1) % n], &to = plan.corners[i];
    if (GeoCurve* line = e->sense < 0 ? NewLineCurve(to, from) : NewLineCurve(from, to)) {
      FreeCurve(e->curve);
      e->curve = line;
    }
  }
  // The joints are made where the traced loop's are (JoinLoopEdgesApart).
  GeoLoop* first = NodeLoop(ListFirst(pieces));
  while (GeoListNode* m = ListSecond(pieces)) {
    GeoLoop* piece = NodeLoop(m);
    for (GeoListNode* k = ListFirst(piece->edges); k; k = ListNext(k)) NodeEdge(k)->owner = first;
    ListConcat(first->edges, piece->edges);
    ListRemoveNode(pieces, m);
    FreeLoop(piece);
  }
  UpdateLoopBox(first);
  UpdateLoopClosed(first);
}

}  // namespace

GeoLoop* TraceConvexOffsetPiece(const GeoLoop* source, double distance, const OffsetParams* params,
                                GeoList* pieces, double* wholeArea) {
  if (!source->closed) return nullptr;
  // A convex polygon shrunk is traced whole once its sides are trimmed at their corners; it
  // needs no test at its ends, its plan having shown every side at the offset distance.
  if (ListCount(pieces) > 1) {
    ShrunkPolygon plan;
    if (!PlanShrunkPolygon(source, params, pieces, &plan)) return nullptr;
    JoinShrunkPolygon(plan, pieces);
    double area;
    GeoLoop* whole = TraceWholeLoop(NodeLoop(ListFirst(pieces)), &area, &plan.area);
    if (whole && wholeArea) *wholeArea = area;
    return whole;
  }
  if (ListCount(pieces) != 1) return nullptr;
  GeoLoop* piece = NodeLoop(ListFirst(pieces));
  GeoEdge* first = LoopFirstEdge(piece);
  GeoEdge* last = LoopLastEdge(piece);
  if (ListCount(piece->links) > 0 || FirstEdgeWithoutFlags(piece, EdgeCapFlag) != first ||
      LastEdgeWithoutFlags(piece, EdgeCapFlag) != last || !IsConvexLoop(piece))
    return nullptr;
  // The end links the trimming gives the piece: the trace takes it whole only where both ends
  // lie at the offset distance.
  GeoPoint s, e;
  if (!EdgeStartPoint(first, &s) || !EdgeEndPoint(last, &e)) return nullptr;
  // Two questions: a tree in loop order (made in one walk) pays; one by place would not.
  const EdgeBoxTree sourceTree(source);
  if (!IsAtOffsetDistance(sourceTree, distance, params, s) || !IsAtOffsetDistance(sourceTree, distance, params, e))
    return nullptr;
  double area;
  GeoLoop* whole = TraceWholeLoop(piece, &area);
  if (whole && wholeArea) *wholeArea = area;
  return whole;
}

}  // namespace orvel
