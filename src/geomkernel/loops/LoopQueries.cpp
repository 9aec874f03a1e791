// Loop and region queries: point classification by rays, areas, orientation, nearest points.
#include "geomkernel/loops/LoopQueries.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geomkernel/curves/CurveMeasures.h"
#include "geomkernel/curves/CurveQueries.h"
#include "geomkernel/curves/CurveSupport.h"
#include "geomkernel/loops/EdgeBoxTree.h"
#include "geomkernel/loops/LoopMeasures.h"
#include "geomkernel/numerics/GeoAlloc.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kFirstStep = 1.570796326794897;
constexpr double kStepShrink = 0.51;

// Runs the default ray, then the fallback directions, until a count decides. The fallback is
// capped: a point whose rays are all ambiguous lies on (or within resolution of) the boundary.
template <typename CountFn, typename DecideFn>
int ClassifyByRays(CountFn count, DecideFn decide) {
  int c = count(1.0, 0.0, true);
  if (c == kRayOnCurve) return kPointOnBoundary;
  if (c >= 0) return decide(c);
  int rays = 0;
  for (double step = kFirstStep; step > GeoResolution; step *= kStepShrink) {
    for (double angle = step; angle < kTwoPi - GeoResolution; angle += step) {
      if (++rays > kMaxRayFallbackRays) return kPointOnBoundary;
      c = count(std::cos(angle), std::sin(angle), false);
      if (c == kRayOnCurve) return kPointOnBoundary;
      if (c >= 0) return decide(c);
    }
  }
  return kPointUndecided;
}

// Offset of P from Q along the edge's unit tangent at c (0 when it cannot be evaluated).
double AlongOffset(GeoEdge* e, const CurveParam& c, const GeoPoint& Q, const GeoPoint& P) {
  GeoPoint T{0, 0};
  if (!EdgeTangentAt(e, c, &T) || !NormaliseVector(T, &T)) return 0;
  GeoPoint v;
  SubtractPoints(P, Q, &v);
  return DotProduct(v, T);
}

void ConsiderCandidate(GeoEdge* e, const CurveParam& c, const GeoPoint& Q, const GeoPoint& P,
                       bool* found, double* D, double* K, EdgeRef* ref, GeoPoint* out) {
  double d = PointDistance2(Q, P);
  bool take;
  double k = 0;
  if (!*found) {
    take = true;
    k = AlongOffset(e, c, Q, P);
  } else if (d > *D + GeoTolerance) {
    take = false;
  } else if (d < *D - GeoTolerance) {
    take = true;
    k = AlongOffset(e, c, Q, P);
  } else {
    // Within the tie band the candidate whose offset is closer to perpendicular wins.
    k = AlongOffset(e, c, Q, P);
    take = std::fabs(k) < std::fabs(*K);
  }
  if (!take) return;
  *found = true;
  *D = d;
  *K = k;
  if (ref) {
    ref->edge = e;
    ref->pos = c;
  }
  if (out) *out = Q;
}

// Distance from p to a box (0 inside); a lower bound of the distance to anything in it.
double BoxDistance(const GeoBox& b, const GeoPoint& p) {
  double dx = std::max({b.xmin - p.x, 0.0, p.x - b.xmax});
  double dy = std::max({b.ymin - p.y, 0.0, p.y - b.ymax});
  return std::hypot(dx, dy);
}

// The candidates of an edge, in the order they are weighed: the foot of the perpendicular
// when it lies on the edge, then (withEnds) the start and the end. visit(param, point).
template <typename Visit>
void ForEachCandidate(const GeoEdge* e, const GeoPoint& P, bool withEnds, Visit visit) {
  CurveParam c;
  GeoPoint Q;
  if (ProjectPointOnCurve(e->curve, P, &c, &Q)) visit(c, Q);
  if (withEnds) {
    CurveParam s = EdgeStartParam(e), f = EdgeEndParam(e);
    if (EdgePointAt(e, s, &Q)) visit(s, Q);
    if (EdgePointAt(e, f, &Q)) visit(f, Q);
  }
}

// skip: candidates of the edge passed over before weighing (see the tree search below).
void NearestOnEdge(GeoEdge* e, const GeoPoint& P, bool withEnds, bool* found, double* D, double* K,
                   EdgeRef* ref, GeoPoint* out, GeoEdge* reportEdge, int skip = 0) {
  if (!e || !e->curve) return;
  // Every candidate of this edge lies in its box: a box beyond the acceptance band is skipped.
  if (*found && BoxDistance(e->curve->box, P) > *D + GeoTolerance) return;
  int k = 0;
  ForEachCandidate(e, P, withEnds, [&](const CurveParam& c, const GeoPoint& Q) {
    if (k++ >= skip) ConsiderCandidate(reportEdge, c, Q, P, found, D, K, ref, out);
  });
}

}  // namespace

int ClassifyPointInRegion(const GeoRegion* region, const GeoPoint& p) {
  return ClassifyByRays(
      [&](double cs, double sn, bool first) {
        return first ? RegionRayCrossings(region, p, true)
                     : RegionRayCrossingsAtAngle(region, p, cs, sn, true);
      },
      [](int c) { return (c % 2) ? kPointInside : kPointOutside; });
}

int ClassifyByRayCounts(const std::function<int(double, double, bool)>& count, bool ccw) {
  return ClassifyByRays(count, [&](int c) { return ((c % 2) != 0) == ccw ? kPointInside : kPointOutside; });
}

int PointInRegions(const GeoList* regions, const GeoPoint& p) {
  for (GeoListNode* n = ListFirst(regions); n; n = ListNext(n)) {
    int c = ClassifyPointInRegion(NodeRegion(n), p);
    if (c == kPointInside || c == kPointOnBoundary) return c;
  }
  return kPointOutside;
}

int ClassifyPointInLoop(const GeoLoop* loop, const GeoPoint& p) {
  return ClassifyPointInOrientedLoop(loop, p, LoopOrientation(loop) == kLoopCcw);
}

int ClassifyPointInOrientedLoop(const GeoLoop* loop, const GeoPoint& p, bool ccw) {
  return ClassifyByRays(
      [&](double cs, double sn, bool first) {
        return first ? LoopRayCrossings(loop, p, true)
                     : LoopRayCrossingsAtAngle(loop, p, cs, sn, true);
      },
      [&](int c) {
        bool enclosed = (c % 2) != 0;
        return enclosed == ccw ? kPointInside : kPointOutside;
      });
}

GeoLoop* InnerLoopOf(GeoLoop* a, GeoLoop* b) {
  GeoPoint m;
  if (LoopMidPoint(a, &m, nullptr) && ClassifyPointInLoop(b, m) == kPointInside) return a;
  if (LoopMidPoint(b, &m, nullptr) && ClassifyPointInLoop(a, m) == kPointInside) return b;
  return nullptr;
}

double EdgeSignedArea(const GeoEdge* e, const GeoPoint* ref) {
  if (!e || !e->curve) return 0;
  double a = CurveSignedArea(e->curve, ref);
  return e->sense < 0 ? -a : a;
}

double LoopSignedArea(const GeoLoop* loop) { return loop ? EdgeListSignedArea(loop->edges, loop->box) : 0; }
double EdgeListSignedArea(const GeoList* edges, const GeoBox& box) {
  GeoPoint c;
  BoxCentre(box, &c);
  double sum = 0;
  for (GeoListNode* n = ListFirst(edges); n; n = ListNext(n)) sum += EdgeSignedArea(NodeEdge(n), &c);
  return sum;
}

double LoopListArea(const GeoList* loops) {
  double sum = 0;
  for (GeoListNode* n = ListFirst(loops); n; n = ListNext(n)) sum += LoopSignedArea(NodeLoop(n));
  return sum;
}

double RegionArea(const GeoRegion* region) { return region ? LoopListArea(region->loops) : 0; }

int LoopOrientation(const GeoLoop* loop) {
  if (!loop || !loop->closed) return kLoopOpenOrFlat;
  double a = LoopSignedArea(loop);
  if (std::fabs(a) > GeoTolerance) return a > 0 ? kLoopCcw : kLoopCw;
  return kLoopOpenOrFlat;
}

bool NearestPointOnLoop(const GeoLoop* loop, const GeoPoint& p, bool withEnds, EdgeRef* ref,
                        GeoPoint* out) {
  return NearestPointOnFlaggedEdges(loop, p, 0, withEnds, ref, out);
}

bool NearestPointOnFlaggedEdges(const GeoLoop* loop, const GeoPoint& p, uint32_t mask,
                                bool withEnds, EdgeRef* ref, GeoPoint* out) {
  if (!loop) return false;
  bool found = false;
  double D = 0, K = 0;
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
    GeoEdge* e = NodeEdge(n);
    if (mask && !(e->flags & mask)) continue;
    NearestOnEdge(e, p, withEnds, &found, &D, &K, ref, out, e);
  }
  return found;
}

namespace {

// Radii the entry test tries before the plain walk, each three tolerances and twice the
// undecided band (about five slacks wide) beyond the last: a candidate within rounding of the
// first radius lies clear of the next.
constexpr int kEntryAttempts = 4;
constexpr double kEntryStepSlacks = 12;

// True when the line carrying a line edge lies farther from p than r, with room for the
// rounding of every candidate on the edge: each of them lies on that line.
bool LineCarrierBeyond(const GeoEdge* e, const GeoPoint& p, double r) {
  const GeoCurve* c = e->curve;
  if (!c || c->kind != kCurveLine || !c->geometry || !std::isfinite(r)) return false;
  const GeoLine& g = *CurveLine(c);
  double lx = g.x2 - g.x1, ly = g.y2 - g.y1;
  double len = std::hypot(lx, ly);
  if (!(len > 0) || !std::isfinite(len)) return false;
  double dist = std::fabs(lx * (p.y - g.y1) - ly * (p.x - g.x1)) / len;
  double reach = std::max({1.0, std::fabs(c->start.t), std::fabs(c->end.t)});
  double size = std::fabs(p.x) + std::fabs(p.y) + std::fabs(g.x1) + std::fabs(g.y1) + std::fabs(g.x2) + std::fabs(g.y2);
  return dist > r + kRelativeSlack * (size * reach + r);
}

}  // namespace

bool NearestPointOnFlaggedEdges(const EdgeBoxTree& tree, const GeoPoint& p, uint32_t mask,
                                bool withEnds, EdgeRef* ref, GeoPoint* out) {
  if (!tree.loop()) return false;
  bool found = false;
  double D = 0, K = 0;
  auto plainWalk = [&] {
    for (int i = 0; i < tree.size(); ++i) {
      GeoEdge* e = tree.edge(i);
      if (mask && !(e->flags & mask)) continue;
      NearestOnEdge(e, p, withEnds, &found, &D, &K, ref, out, e);
    }
    return found;
  };
  if (tree.size() < kEdgeTreeMinEdges || !std::isfinite(p.x) || !std::isfinite(p.y)) return plainWalk();
  const double tol = GeoTolerance;
  // The plain walk takes the first candidate it meets, then anything clearly nearer, so what it
  // meets before the first candidate near p only matters through that pick. Take a radius R a
  // little beyond the nearest candidate of all (found nearest box first). Every candidate
  // passed over below lies beyond R, so the plain walk holds a best beyond R (or none) until
  // the first candidate met that lies clearly within R, and takes that one whatever it held;
  // from there on both walks hold the same best and share NearestOnEdge's own box test. A
  // candidate right at R, which the plain walk might take or not, moves R out past it; where
  // that does not settle it the plain walk answers.
  const double nearest = tree.NearestFirst(p, [&](int i) {
    const GeoEdge* e = tree.edge(i);
    double least = std::numeric_limits<double>::infinity();
    if ((mask && !(e->flags & mask)) || !e->curve) return least;
    ForEachCandidate(e, p, withEnds,
                     [&](const CurveParam&, const GeoPoint& Q) { least = std::fmin(least, PointDistance2(Q, p)); });
    return least;
  });
  if (!std::isfinite(nearest)) return plainWalk();  // no candidate at all, or none that is a number
  const double scale = std::fabs(p.x) + std::fabs(p.y);
  int entry = -1, entrySkip = 0;
  for (int attempt = 0; attempt < kEntryAttempts && entry < 0; ++attempt) {
    const double R0 = nearest + (2 + 3 * attempt) * tol +
                      attempt * kEntryStepSlacks * kRelativeSlack * (scale + nearest);
    const double slack = kRelativeSlack * (scale + R0);
    const double R = R0 + 8 * slack;
    bool undecided = false;
    entry = tree.VisitInOrder(p, 0, [&] { return R; }, [&](int i) {
      GeoEdge* e = tree.edge(i);
      if ((mask && !(e->flags & mask)) || !e->curve) return false;
      if (LineCarrierBeyond(e, p, R + slack)) return false;  // every candidate lies beyond R
      int k = 0;
      bool near = false;
      ForEachCandidate(e, p, withEnds, [&](const CurveParam&, const GeoPoint& Q) {
        if (near || undecided) return;
        double d = PointDistance2(Q, p);
        if (d + tol + 4 * slack < R) near = true;
        else if (!(d > R + slack)) undecided = true;
        else ++k;
      });
      entrySkip = k;
      return near || undecided;
    });
    if (undecided) entry = -1;
  }
  if (entry < 0) return plainWalk();
  NearestOnEdge(tree.edge(entry), p, withEnds, &found, &D, &K, ref, out, tree.edge(entry), entrySkip);
  // The bound is NearestOnEdge's own box test, so every edge it would look at is visited, in
  // the same order and with the same running best.
  tree.VisitInOrder(p, entry + 1, [&] { return D + tol; }, [&](int i) {
    GeoEdge* e = tree.edge(i);
    // A line too far for any of its candidates to be taken is passed over, as NearestOnEdge
    // would turn each of them down.
    if ((!mask || (e->flags & mask)) && !LineCarrierBeyond(e, p, D + tol))
      NearestOnEdge(e, p, withEnds, &found, &D, &K, ref, out, e);
    return false;
  });
  return found;
}

struct LoopNearestPoints::Entry {
  const GeoList* edges = nullptr;
  uint64_t stamp = 0;  // of the edge list when last seen
  int asked = 0;       // since then
  std::unique_ptr<EdgeBoxTree> tree;
};

LoopNearestPoints::LoopNearestPoints() = default;
LoopNearestPoints::~LoopNearestPoints() = default;

bool LoopNearestPoints::Nearest(const GeoLoop* loop, const GeoPoint& p, bool withEnds, EdgeRef* ref,
                                GeoPoint* out) {
  if (!loop || ListCount(loop->edges) < kEdgeTreeMinEdges) return NearestPointOnLoop(loop, p, withEnds, ref, out);
  std::unique_ptr<Entry>& e = loops_[loop];
  if (!e) e = std::make_unique<Entry>();
  if (e->edges != loop->edges || e->stamp != loop->edges->stamp) {
    e->edges = loop->edges;
    e->stamp = loop->edges->stamp;
    e->asked = 0;
    e->tree.reset();
  }
  // A tree costs about one walk over the edges: it pays from the second question on.
  if (++e->asked < 2) return NearestPointOnLoop(loop, p, withEnds, ref, out);
  if (!e->tree) e->tree = std::make_unique<EdgeBoxTree>(loop);
  return NearestPointOnFlaggedEdges(*e->tree, p, 0, withEnds, ref, out);
}

bool NearestPointOnLoopSpan(const GeoLoop* loop, const EdgeRef& from, const EdgeRef& to,
                            const GeoPoint& p, bool withEnds, EdgeRef* ref, GeoPoint* out) {
  if (!loop || !from.edge || !to.edge) return false;
  GeoListNode* n = ListFind(loop->edges, from.edge);
  if (!n || !ListFind(loop->edges, to.edge)) return false;
  bool found = false;
  double D = 0, K = 0;
  for (int guard = 0; guard <= ListCount(loop->edges); ++guard) {
    GeoEdge* e = NodeEdge(n);
    const CurveParam* s = e == from.edge ? &from.pos : nullptr;
    const CurveParam* f = e == to.edge ? &to.pos : nullptr;
    if (s || f) {
      GeoEdge* piece = CopyEdgePart(e, s, f);
      if (piece) {
        NearestOnEdge(piece, p, withEnds, &found, &D, &K, ref, out, e);
        FreeEdge(piece);
      }
    } else {
      NearestOnEdge(e, p, withEnds, &found, &D, &K, ref, out, e);
    }
    if (e == to.edge) break;
    n = ListNextCyclic(n, loop->edges);
  }
  return found;
}

bool ProjectOnFlaggedEdge(const GeoEdge* e, const GeoPoint& p, uint32_t mask, CurveParam* param,
                          GeoPoint* out) {
  if (!e || !(e->flags & mask)) return false;
  return EdgeProjectPoint(e, p, param, out);
}

double DistanceToLoop(const GeoLoop* loop, const GeoPoint& p) {
  GeoPoint q;
  if (!NearestPointOnLoop(loop, p, true, nullptr, &q)) return -1;
  return PointDistance2(p, q);
}

GeoListNode* NearestLoop(const GeoList* loops, const GeoPoint& p, bool withEnds, EdgeRef* ref,
                         GeoPoint* out) {
  GeoListNode* best = nullptr;
  double bestD = 0;
  for (GeoListNode* n = ListFirst(loops); n; n = ListNext(n)) {
    EdgeRef r;
    GeoPoint q;
    if (!NearestPointOnLoop(NodeLoop(n), p, withEnds, &r, &q)) continue;
    double d = PointDistance2(p, q);
    if (!best || d < bestD) {
      best = n;
      bestD = d;
      if (ref) *ref = r;
      if (out) *out = q;
    }
  }
  return best;
}

GeoLoop* NearestLoopOfRegion(const GeoRegion* region, const GeoPoint& p, bool withEnds,
                             EdgeRef* ref, GeoPoint* out) {
  if (!region) return nullptr;
  GeoListNode* n = NearestLoop(region->loops, p, withEnds, ref, out);
  return n ? NodeLoop(n) : nullptr;
}

double LoopRightmostPoint(const GeoLoop* loop, EdgeRef* ref) {
  GeoEdge* first = LoopFirstEdge(loop);
  GeoPoint s;
  if (!first || !EdgeStartPoint(first, &s)) return 0;
  double xmax = s.x;
  if (ref) {
    ref->edge = first;
    ref->pos = EdgeStartParam(first);
  }
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
    CurveParam cp;
    if (CurveRightmostPoint(NodeEdge(n)->curve, &xmax, &cp) && ref) {
      ref->edge = NodeEdge(n);
      ref->pos = cp;
    }
  }
  return xmax;
}

double LoopMinTurnAngle(const GeoLoop* loop, GeoEdge** edge) {
  double best = kTwoPi;
  if (!loop) return best;
  auto consider = [&](GeoEdge* a, GeoEdge* b) {
    GeoPoint ta, tb;
    if (!EdgeEndTangent(a, &ta) || !EdgeStartTangent(b, &tb)) return;
    double ang = AngleBetween(ta, tb);
    if (ang < best) {
      best = ang;
      if (edge) *edge = a;
    }
  };
  for (GeoListNode* n = ListFirst(loop->edges); n && ListNext(n); n = ListNext(n))
    consider(NodeEdge(n), NodeEdge(ListNext(n)));
  if (loop->closed && ListCount(loop->edges) > 0) consider(LoopLastEdge(loop), LoopFirstEdge(loop));
  return best;
}

double RegionMinTurnAngle(const GeoRegion* region, GeoEdge** edge) {
  double best = kTwoPi;
  if (!region) return best;
  for (GeoListNode* n = ListFirst(region->loops); n; n = ListNext(n)) {
    GeoEdge* e = nullptr;
    double a = LoopMinTurnAngle(NodeLoop(n), &e);
    if (a < best) {
      best = a;
      if (edge) *edge = e;
    }
  }
  return best;
}

bool IsClosingJointSmooth(const GeoLoop* loop) {
  if (!loop || !loop->closed) return false;
  GeoPoint ts, te;
  if (!LoopStartPointTangent(loop, nullptr, &ts) || !LoopEndPointTangent(loop, nullptr, &te))
    return false;
  return VectorsParallel(ts, te);
}

bool IsSmoothAtRef(const EdgeRef& ref) {
  GeoEdge* e = ref.edge;
  if (!e || !e->curve) return false;
  double s = EdgeStartParam(e).t, f = EdgeEndParam(e).t;
  GeoPoint a, b;
  if (std::fabs(ref.pos.t - s) <= GeoResolution) {
    GeoEdge* p = PrevEdge(e);
    if (!p || !EdgeEndTangent(p, &a) || !EdgeStartTangent(e, &b)) return false;
    return VectorsParallel(a, b);
  }
  if (std::fabs(ref.pos.t - f) <= GeoResolution) {
    GeoEdge* nx = NextEdge(e);
    if (!nx || !EdgeEndTangent(e, &a) || !EdgeStartTangent(nx, &b)) return false;
    return VectorsParallel(a, b);
  }
  return true;
}

int SideOfLoop(const GeoLoop* loop, const GeoPoint& p, int mode) {
  if (mode == 1) return 1;
  if (mode == 2) return -1;
  if (mode != 3) return 0;
  EdgeRef r;
  GeoPoint q, t;
  if (!NearestPointOnLoop(loop, p, true, &r, &q)) return 0;
  if (!EdgeTangentAt(r.edge, r.pos, &t)) return 0;
  double a = (p.x - q.x) * t.y - (p.y - q.y) * t.x;
  if (std::fabs(a) <= GeoTolerance) return 0;
  return a > 0 ? 1 : -1;
}

bool LoopArcData(const GeoLoop* loop, GeoPoint* centre, double* radius) {
  if (!loop || !loop->closed || ListCount(loop->edges) == 0) return false;
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
    GeoCurve* c = NodeEdge(n)->curve;
    if (!IsArcCurve(c) || !GetArcData(c, centre, radius, nullptr, nullptr, nullptr)) return false;
  }
  return true;
}

}  // namespace orvel
