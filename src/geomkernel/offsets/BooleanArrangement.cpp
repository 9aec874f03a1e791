// The region Booleans' engine: vertices, pieces, stretches, tracing and nesting (see the header
// for how degenerate meetings are decided). Box trees and a sweep hand each step only what lies
// near, so that a Boolean of n edges costs about n log n.
#include "geomkernel/offsets/BooleanArrangement.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/curves/CurveIntersect.h"
#include "geomkernel/curves/CurveIntersection.h"
#include "geomkernel/curves/CurveOps.h"
#include "geomkernel/curves/CurveQueries.h"
#include "geomkernel/curves/CurveSupport.h"
#include "geomkernel/loops/LoopContainment.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/numerics/BoxTree.h"
#include "geomkernel/numerics/GeoTolerance.h"
#include "geomkernel/numerics/ResolutionGuard.h"

namespace orvel {

namespace {

// The sides of stretches and the nesting of islands are asked at a finer resolution, so that
// only a point all but on a boundary counts as on it.
constexpr double kSideResolutionFactor = 0.01;
// Where along a stretch its sides are asked, in turn, until a point that is not on the
// operand's boundary answers (a stretch may touch another boundary at a point).
constexpr double kSampleFractions[] = {0.5, 0.3275471, 0.6724529, 0.1, 0.9, 0.2, 0.8, 0.03, 0.97};
// Directions leaving a vertex closer than this (radians), or than a short stretch's rounding
// fixes its direction, leave it the same way; their curvature and then their course tell them
// apart.
constexpr double kSameDirection = 1e-10;
// Pieces leaving a vertex closer than this (radians) in direction are not told apart: not when a
// side is carried across it, nor where a boundary turns back on itself (a cusp).
constexpr double kApartAround = 1e-6;
// Times GeoTolerance: the distance within which an edge is cut at a vertex.
constexpr double kCutFactor = 2;
// Times the cut distance: the farthest beside a pinched stretch its sides are asked.
constexpr double kPinchedReachCuts = 4;
// Times GeoTolerance, and GeoResolution per length, that line crossings reach past line ends.
constexpr double kCrossingReach = 4;
// A foot's Newton step below this, relative to its parameter, changes nothing (under half an ulp).
constexpr double kFootStepEnd = 1e-16;
// A foot's parameter past this has run off its curve.
constexpr double kRunOffParam = 1e6;
// Curvatures nearer than this, beside the relative slack, are equal (both all but zero).
constexpr double kCurvatureFloor = 1e-300;
// Fraction of the merge distance within which an end meets an edge but for rounding (it stays).
constexpr double kEndRounding = 1e-3;
// Times the perimeter and the distance ends were cut and moved by: the area the boundary moved.
constexpr double kMovedAreaFactor = 8;
// Passes joining the vertices an edge visits back and forth.
constexpr int kZigzagPasses = 64;
// The rank of a crossing's point, behind every edge end's (see AddPoint).
constexpr int kCrossingRank = 1 << 24;

// ---- Edges, vertices and pieces ------------------------------------------------------------

struct WorkEdge {
  const GeoCurve* curve;  // line or arc
  int sense;
  int operand;
  int ring;             // its loop's place in rings_
  GeoPoint start, end;  // of the curve, in its own direction
  // Of a line: its run from start to end, its length, and the sum of its coordinates' sizes.
  double dx = 0, dy = 0, len = 0, size = 0;
};

// The distance of p from the carrier of a line curve, with its rounding allowed for (never
// less than the distance measured to any point of the carrier); -1 for other curves.
double CarrierDistance(const GeoCurve* c, const GeoPoint& p) {
  if (c->kind != kCurveLine) return -1;
  const GeoLine& l = *CurveLine(c);
  const double dx = l.x2 - l.x1, dy = l.y2 - l.y1, len = std::sqrt(dx * dx + dy * dy);
  if (!(len > 0)) return -1;
  const double across = std::fabs(dx * (p.y - l.y1) - dy * (p.x - l.x1)) / len;
  const double size = std::fabs(l.x1) + std::fabs(l.y1) + std::fabs(l.x2) + std::fabs(l.y2) +
                      std::fabs(p.x) + std::fabs(p.y);
  return std::max(0.0, across - kRelativeRounding * size);
}

// Whether line f surely does not meet line e: both of f's ends lie on one side of e's carrier,
// farther off than the crossing test reaches past an end (a parameter resolution of either
// carrier's length, the tolerance of parallel lines) and than the rounding of the coordinates.
bool EndsBeside(const WorkEdge& e, const WorkEdge& f) {
  const GeoLine& a = *CurveLine(e.curve);
  const double dx = e.dx, dy = e.dy, len = e.len;
  if (!(len > 0)) return false;
  // The distances off the carrier times its length: no division for each pair asked.
  const double c0 = dx * (f.start.y - a.y1) - dy * (f.start.x - a.x1);
  const double c1 = dx * (f.end.y - a.y1) - dy * (f.end.x - a.x1);
  const double margin =
      (kCrossingReach * GeoTolerance + kCrossingReach * GeoResolution * (len + f.len) +
       kRelativeRounding * (e.size + f.size)) *
      len;
  if (!std::isfinite(margin)) return false;
  return (c0 > margin && c1 > margin) || (c0 < -margin && c1 < -margin);
}

bool LinesApart(const WorkEdge& e, const WorkEdge& f) {
  return e.curve->kind == kCurveLine && f.curve->kind == kCurveLine &&
         (EndsBeside(e, f) || EndsBeside(f, e));
}

// Whether p and q lie within reach of each other (squared: no root for a yes or no).
bool WithinReach(const GeoPoint& p, const GeoPoint& q, double reach) {
  const double dx = p.x - q.x, dy = p.y - q.y;
  return dx * dx + dy * dy <= reach * reach;
}

// The parameter on the edge of a crossing found at t with point p: on a line, p's foot. At a
// shallow crossing the rounding, magnified by the angle, puts the parameter a line is given as
// far along from p as p lies from the true crossing: the two runs of a spike, each measured from
// its own end, would order an edge's crossings with them the same way, not back over each other.
double CrossingParam(const WorkEdge& e, double t, const GeoPoint& p) {
  if (e.curve->kind != kCurveLine || !(e.len > 0)) return t;
  const GeoLine& l = *CurveLine(e.curve);
  return ((p.x - l.x1) * e.dx + (p.y - l.y1) * e.dy) / (e.len * e.len);
}

struct Event {
  double t;
  int point;
};

// One stretch of an edge between two vertices.
struct Piece {
  GeoCurve* curve;  // owned until kept
  int from, to;     // vertices, in the way the operand's boundary runs
  int sense;        // of the curve along that way
  int operand;
  int ring;  // its loop's place in rings_
  GeoPoint mid;
  bool straight;  // a line
};

// A kept stretch, run with the result on its left. They are kept in the order of the pieces
// they come from, a stable order of the result.
struct Kept {
  GeoCurve* curve;
  int from, to;
  int sense;
};

GeoBox Grown(const GeoBox& b, double m) {
  const double slack = m + kRelativeRounding * std::max({std::fabs(b.xmin), std::fabs(b.ymin),
                                                         std::fabs(b.xmax), std::fabs(b.ymax)});
  return GeoBox{b.xmin - slack, b.ymin - slack, b.xmax + slack, b.ymax + slack};
}

CurveParam ParamOn(const GeoCurve* c, double t) {
  CurveParam p = MakeParam(t, 0);
  NormaliseParamIndex(c, &p);
  return p;
}

// The parameter of the foot of p on the curve's carrier, unclamped and to full precision: the
// kernel's projection is taken to its ends within a parameter resolution, which on a long curve
// at a coarse resolution is farther than the Booleans' merge distance. Newton steps on
// (C(t) - p) . C'(t) from there make it exact.
bool FootParam(const GeoCurve* c, const GeoPoint& p, double* t) {
  CurveParam at;
  GeoPoint foot;
  ProjectPointOnCurve(c, p, &at, &foot);
  double u = at.t;
  if (!std::isfinite(u)) return false;
  for (int k = 0; k < 4; ++k) {
    GeoPoint d[3];
    // A step that ran off (an arc's parameter far round from its ends) has found no foot.
    if (!(std::fabs(u) < kRunOffParam) || !CurveDerivatives(c, ParamOn(c, u), 2, d)) return false;
    const GeoPoint q{d[0].x - p.x, d[0].y - p.y};
    const double f = DotProduct(q, d[1]), df = DotProduct(d[1], d[1]) + DotProduct(q, d[2]);
    if (!(std::fabs(df) > 0)) break;
    const double step = f / df;
    u -= step;
    if (std::fabs(step) <= kFootStepEnd * (1 + std::fabs(u))) break;
  }
  if (!(std::fabs(u) < kRunOffParam)) return false;
  *t = u;
  return true;
}

bool PointAtFraction(const GeoCurve* c, double f, GeoPoint* p) {
  return CurveEvalPoint(c, ParamOn(c, c->start.t + f * (c->end.t - c->start.t)), p);
}

class DisjointSets {
 public:
  explicit DisjointSets(size_t n) : parent_(n) {
    for (size_t i = 0; i < n; ++i) parent_[i] = static_cast<int>(i);
  }
  int Find(int i) {
    while (parent_[static_cast<size_t>(i)] != i) {
      const int up = parent_[static_cast<size_t>(parent_[static_cast<size_t>(i)])];
      parent_[static_cast<size_t>(i)] = up;
      i = up;
    }
    return i;
  }
  void Unite(int a, int b) {
    a = Find(a);
    b = Find(b);
    if (a != b) parent_[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
  }

 private:
  std::vector<int> parent_;
};

// Closed boxes meet, as the box tree counts meeting.
bool BoxesMeet(const GeoBox& a, const GeoBox& q) {
  return a.xmin <= q.xmax && q.xmin <= a.xmax && a.ymin <= q.ymax && q.ymin <= a.ymax;
}

// Every two of the boxes that meet and that keep(i, j) keeps, each pair once, listed for both:
// boxes[i] meets boxes[list[k]] for k from first[i] to first[i + 1]. By a sweep along the axis
// across which the boxes overlap least, keeping the boxes it is within: every pair asked meets
// along that axis. A box that cannot be trusted (not finite, inverted) is listed with every other.
template <class Keep>
void MeetingBoxes(const std::vector<GeoBox>& boxes, Keep keep, std::vector<int>* first,
                  std::vector<int>* list) {
  const int n = static_cast<int>(boxes.size());
  std::vector<std::pair<int, int>> pairs;
  std::vector<int> order, wild;
  double widthX = 0, widthY = 0;
  GeoBox all{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (int i = 0; i < n; ++i) {
    const GeoBox& b = boxes[static_cast<size_t>(i)];
    if (!BoxTree::Trusted(b)) {
      wild.push_back(i);
      continue;
    }
    order.push_back(i);
    widthX += b.xmax - b.xmin;
    widthY += b.ymax - b.ymin;
    BoxAddBox(&all, b);
  }
  // Along x the boxes a sweep holds at once number about their widths over the extent.
  const bool alongX = widthX * (all.ymax - all.ymin) <= widthY * (all.xmax - all.xmin);
  // The boxes by where they start along the sweep.
  std::vector<std::pair<double, int>> starts;
  starts.reserve(order.size());
  for (int i : order) {
    const GeoBox& b = boxes[static_cast<size_t>(i)];
    starts.push_back({alongX ? b.xmin : b.ymin, i});
  }
  std::sort(starts.begin(), starts.end());
  // The boxes the sweep is within: where each ends along the sweep, its extent across.
  struct Within {
    double end, lo, hi;
    int item;
  };
  std::vector<Within> within;
  std::vector<int> across;  // those of them the box at hand meets across the sweep
  for (const auto& [from, i] : starts) {
    const GeoBox& b = boxes[static_cast<size_t>(i)];
    const double acrossLo = alongX ? b.ymin : b.xmin, acrossHi = alongX ? b.ymax : b.xmax;
    // Gathered without a branch on each: whether two boxes meet across is a coin toss.
    across.resize(within.size());
    size_t count = 0;
    for (size_t k = 0; k < within.size();) {
      const Within& w = within[k];
      if (w.end < from) {
        within[k] = within.back();
        within.pop_back();
        continue;
      }
      across[count] = w.item;
      count += (w.lo <= acrossHi) & (acrossLo <= w.hi);
      ++k;
    }
    for (size_t k = 0; k < count; ++k)
      if (keep(across[k], i)) pairs.push_back({across[k], i});
    within.push_back({alongX ? b.xmax : b.ymax, acrossLo, acrossHi, i});
  }
  for (int w : wild)
    for (int i = 0; i < n; ++i)
      if (i != w && (i > w || BoxTree::Trusted(boxes[static_cast<size_t>(i)])) && keep(w, i))
        pairs.push_back({w, i});
  first->assign(static_cast<size_t>(n) + 1, 0);
  for (const auto& [a, b] : pairs) {
    ++(*first)[static_cast<size_t>(a) + 1];
    ++(*first)[static_cast<size_t>(b) + 1];
  }
  for (int i = 0; i < n; ++i)
    (*first)[static_cast<size_t>(i) + 1] += (*first)[static_cast<size_t>(i)];
  list->resize(2 * pairs.size());
  std::vector<int> fill(first->begin(), first->end() - 1);
  for (const auto& [a, b] : pairs) {
    (*list)[static_cast<size_t>(fill[static_cast<size_t>(a)]++)] = b;
    (*list)[static_cast<size_t>(fill[static_cast<size_t>(b)]++)] = a;
  }
}

// Every two of the points within reach of each other joined in the sets: equal points by
// sorting, the others by a sweep across x that looks at the points within reach behind it, kept
// ordered by y while there are many, so that a column of points on one x costs no more than
// points spread out.
void JoinNearPoints(const std::vector<GeoPoint>& points, double reach, DisjointSets* sets) {
  auto at = [&](int i) -> const GeoPoint& { return points[static_cast<size_t>(i)]; };
  // A point that is not a number joins nothing (and could not be sorted). The points are sorted
  // with their coordinates beside them, which the comparisons read.
  struct Sorted {
    GeoPoint p;
    int i;
  };
  std::vector<Sorted> order;
  order.reserve(points.size());
  for (size_t i = 0; i < points.size(); ++i)
    if (std::isfinite(points[i].x) && std::isfinite(points[i].y))
      order.push_back({points[i], static_cast<int>(i)});
  std::sort(order.begin(), order.end(), [](const Sorted& a, const Sorted& b) {
    return a.p.x < b.p.x || (a.p.x == b.p.x && (a.p.y < b.p.y || (a.p.y == b.p.y && a.i < b.i)));
  });
  std::vector<int> distinct;
  for (size_t k = 0; k < order.size(); ++k) {
    if (k > 0 && order[k].p.x == order[k - 1].p.x && order[k].p.y == order[k - 1].p.y) {
      sets->Unite(order[k].i, order[k - 1].i);
      continue;
    }
    distinct.push_back(order[k].i);
  }
  // The points behind within reach are distinct[tail] up to the point at hand. A few are looked
  // at one by one; while more than a few are, they are kept ordered by y as well (a column of
  // points on one x), each entering that order once: it is emptied only when none is behind.
  // Its nodes come from one buffer, freed at once.
  constexpr size_t kFewBehind = 8;
  std::pmr::monotonic_buffer_resource pool;
  std::pmr::set<std::pair<double, int>> behind(&pool);
  bool ordered = false;
  size_t tail = 0;
  for (size_t k = 0; k < distinct.size(); ++k) {
    const int i = distinct[k];
    const GeoPoint& p = at(i);
    for (; tail < k && at(distinct[tail]).x < p.x - reach; ++tail)
      if (ordered) behind.erase({at(distinct[tail]).y, distinct[tail]});
    if (tail == k) {
      behind.clear();
      ordered = false;
    }
    if (!ordered && k - tail > kFewBehind) {
      for (size_t b = tail; b < k; ++b) behind.insert({at(distinct[b]).y, distinct[b]});
      ordered = true;
    }
    if (ordered) {
      for (auto it = behind.lower_bound({p.y - reach, -1});
           it != behind.end() && it->first <= p.y + reach; ++it)
        if (WithinReach(p, at(it->second), reach)) sets->Unite(i, it->second);
      behind.insert({p.y, i});
    } else {
      for (size_t b = tail; b < k; ++b)
        if (WithinReach(p, at(distinct[b]), reach)) sets->Unite(i, distinct[b]);
    }
  }
}

// Which side of a stretch is in the result.
struct SideMembership {
  int operand;
  bool left, right;
  int net = 0;  // the times its boundary runs the stretch's way less the times back
};

bool SideInResult(BooleanOp op, const std::vector<SideMembership>& members, bool left,
                  int operands) {
  int count = 0;
  bool inFirst = false, inLater = false;
  for (const SideMembership& m : members) {
    if (!(left ? m.left : m.right)) continue;
    ++count;
    (m.operand == 0 ? inFirst : inLater) = true;
  }
  switch (op) {
    case BooleanOp::Unite:
      return count > 0;
    case BooleanOp::Intersect:
      return count == operands;
    case BooleanOp::Subtract:
      return inFirst && !inLater;
  }
  return false;
}

double NormalAngle(double a) {
  a = std::fmod(a, 2 * M_PI);
  if (a < 0) a += 2 * M_PI;
  return a;
}

// A point seen from a chord S-E of length L > 0: u along it from S, v to its left.
struct ChordFrame {
  double L, u, v;
};

ChordFrame InChordFrame(const GeoPoint& S, const GeoPoint& E, double L, const GeoPoint& p) {
  const GeoPoint d{(E.x - S.x) / L, (E.y - S.y) / L};
  const GeoPoint sp{p.x - S.x, p.y - S.y};
  return ChordFrame{L, DotProduct(sp, d), CrossProduct(d, sp)};
}

// How far to the left of its chord the arc of this bulge (at most half a turn) runs at u along
// the chord: negative for a counter-clockwise arc, which lies to the right. By a formula that
// holds however flat the arc: the centre of a nearly straight arc lies too far off to measure
// small distances from.
double ArcOffsetAt(double L, double bulge, double u) {
  const double sag = std::fabs(bulge) * L / 2, r = (L * L / 4 + sag * sag) / (2 * sag);
  const double x = u - L / 2;
  // At the chord's ends the arc is on it: a half circle would make the quotient 0 / 0 there.
  if (!(L * L / 4 - x * x > 0)) return 0;
  const double h = (L * L / 4 - x * x) / (std::sqrt(std::max(0.0, r * r - x * x)) + r - sag);
  return bulge > 0 ? -h : h;
}

// A line's or arc's ends and bulge the way the edge runs.
bool EdgeSpan(const GeoEdge* e, GeoPoint* S, GeoPoint* E, double* bulge) {
  if (!CurveSpan(e->curve, S, E, bulge)) return false;
  if (e->sense < 0) {
    std::swap(*S, *E);
    *bulge = -*bulge;
  }
  return true;
}

// Which side of a region's or a loop's boundary a point lies, told by the boundary nearest to
// it: a point is inside where the nearest boundary has it on its left (the inside of a region
// is on the left of every loop), and where the nearest point is a joint, inside when it lies
// in the angle the inside makes there. Unlike counting crossings of a ray, this asks nothing of
// boundary far from the point, so a ray grazing a joint or an arc far off cannot mislead it.
double DistanceToCurve(const GeoPoint& p, const GeoCurve* c);

// Where two curves meet inside both, farther than tol from each of their ends; where only a
// crossing counts, a meeting where their courses run within kPlainCrossing of each other (a
// touch, or a crossing too shallow to tell from one) is none.
constexpr double kPlainCrossing = 1e-4;
bool MeetInside(const GeoCurve* a, const GeoCurve* b, double tol, bool crossingOnly,
                std::vector<GeoPoint>* at) {
  GeoPoint ends[4];
  if (!CurveStartPoint(a, &ends[0]) || !CurveEndPoint(a, &ends[1]) ||
      !CurveStartPoint(b, &ends[2]) || !CurveEndPoint(b, &ends[3]))
    return false;
  GeoList* xs = ListNew();
  if (!xs) return false;
  IntersectCurves(a, b, xs);
  const size_t before = at->size();
  for (GeoListNode* n = ListFirst(xs); n; n = ListNext(n)) {
    const auto* x = static_cast<const CurveIntersection*>(ListData(n));
    bool inside = x->t1 >= a->start.t && x->t1 <= a->end.t && x->t2 >= b->start.t && x->t2 <= b->end.t;
    for (const GeoPoint& p : ends) inside = inside && PointDistance2(x->pt, p) > tol;
    GeoPoint ta, tb;
    if (inside && crossingOnly)
      inside = CurveTangentAt(a, CurveParam{x->t1, x->j1}, &ta) && CurveTangentAt(b, CurveParam{x->t2, x->j2}, &tb) &&
               std::fabs(ta.x * tb.y - ta.y * tb.x) > kPlainCrossing * std::hypot(ta.x, ta.y) * std::hypot(tb.x, tb.y);
    if (inside) at->push_back(x->pt);
    FreeIntersection(ListData(n));
  }
  ListFree(xs);
  return at->size() > before;
}

// Whether two curves that follow each other at a joint meet again inside both, farther than tol
// from each of their ends (at an end a loop passes a vertex twice, which the windings there
// tell). Two curves that meet at their joint cannot also touch elsewhere, so a second meeting
// however shallow is a crossing; a spike of no width, one running back along the other, is
// none. Two lines meet only at the joint.
bool MeetAgainPastJoint(const GeoCurve* a, const GeoCurve* b, double tol) {
  if (a->kind == kCurveLine && b->kind == kCurveLine) return false;
  GeoPoint ma, mb;
  if (!CurveMidPoint(a, &ma) || !CurveMidPoint(b, &mb) || DistanceToCurve(mb, a) <= tol ||
      DistanceToCurve(ma, b) <= tol)
    return false;
  std::vector<GeoPoint> at;
  return MeetInside(a, b, tol, false, &at);
}

class BoundaryIndex {
 public:
  explicit BoundaryIndex(const GeoRegion* region) {
    for (GeoListNode* ln = ListFirst(region->loops); ln; ln = ListNext(ln)) Add(NodeLoop(ln));
    Build();
  }
  explicit BoundaryIndex(const GeoLoop* loop) {
    Add(loop);
    Build();
  }

  /// kPointInside, kPointOutside, or kPointOnBoundary within onTol of the boundary;
  /// kPointUndecided where the boundary has a kind of curve this cannot measure.
  int Classify(const GeoPoint& p, double onTol) const {
    if (edges_.empty()) return kPointOutside;
    if (!plain_ || !std::isfinite(p.x) || !std::isfinite(p.y)) return kPointUndecided;
    // The nearest boundary, nearest boxes searched first. Every edge within the slack of the
    // nearest is measured on the way: the slack covers the tie below, as the nearest lies no
    // farther than the whole boundary's far corner.
    const double far = std::fabs(p.x - all_.xmin) + std::fabs(p.y - all_.ymin) +
                       (all_.xmax - all_.xmin) + (all_.ymax - all_.ymin);
    // A distance rounds as the coordinates it is measured from: an arc's is measured from its
    // centre, which lies as far off as the boundary reaches, and one stretch run both ways (a
    // spike) is two curves whose centres round apart.
    const double rounding = kRelativeRounding * (1 + far + std::fabs(p.x) + std::fabs(p.y));
    const double slack = 2 * kRelativeSlack * far + 2 * rounding;
    measured_.clear();
    auto measure = [&](int i) {
      measured_.push_back(NearestOn(i, p));
      return measured_.back().dist;
    };
    double best = INFINITY;
    // Building the tree costs about as much as measuring every edge a few times: the first
    // few points measure them all (which finds the same nearest and the same ties).
    if (!treeMade_ && ++scans_ > kScansBeforeTree) {
      tree_ = BoxTree(boxes_);
      treeMade_ = true;
    }
    if (treeMade_)
      best = tree_.NearestFirst(p, measure, std::isfinite(slack) ? slack : 0);
    else
      for (int i = 0; i < static_cast<int>(edges_.size()); ++i) {
        // An edge whose box lies beyond the reach of the nearest so far offers nothing within it
        // (the tree passes such boxes over too).
        const GeoBox& b = boxes_[static_cast<size_t>(i)];
        const double reach = best + (std::isfinite(slack) ? slack : 0);
        if (b.xmin - p.x > reach || p.x - b.xmax > reach || b.ymin - p.y > reach ||
            p.y - b.ymax > reach)
          continue;
        best = std::fmin(best, measure(i));
      }
    if (!std::isfinite(best)) return kPointUndecided;
    if (best <= onTol) return kPointOnBoundary;
    // Boundaries as near as the nearest within rounding (where the operand pinches, two of its
    // loops touch, or its boundary runs back along itself) may tell different sides: then the
    // whole boundary is asked.
    const double tie = best * (1 + kRelativeSlack) + rounding;
    int verdict = kPointUndecided;
    for (const Nearest& n : measured_) {
      if (!(n.dist <= tie)) continue;
      const int c = Side(n, p, onTol);
      // A joint that cannot tell (a cusp, where an arc leaves a side it touches) leaves it to
      // the whole boundary, whatever the others as near say: a side's foot at that joint tells
      // the side of the side's carrier, not of the loop (the centre of such an arc lies inside
      // both sides' carriers and outside the loop).
      if (c == kPointUndecided) return Winding(p, onTol);
      if (verdict == kPointUndecided) verdict = c;
      else if (c != verdict) return Winding(p, onTol);
    }
    return verdict == kPointUndecided ? Winding(p, onTol) : verdict;
  }

  // Where p lies by the winding number of the whole boundary about it: the angle each edge
  // turns through seen from p, which no nearness of two boundaries can confuse. Inside where
  // the boundary winds an odd number of times, as the kernel's own test counts.
  // *w gets the winding number itself.
  int Winding(const GeoPoint& p, double onTol, long* w = nullptr) const {
    double turned = 0;
    for (size_t i = 0; i < edges_.size(); ++i) {
      const GeoEdge* e = edges_[i];
      const Span& span = SpanOf(static_cast<int>(i));
      if (!span.ok) return kPointUndecided;
      const Nearest n = NearestOn(static_cast<int>(i), p);
      if (n.dist <= onTol) return kPointOnBoundary;
      const double arc = e->curve->kind == kCurveArc ? span.bulge : 0;
      turned += TurnSeen(p, span.S, span.E, arc);
    }
    const long winds = std::lround(turned / (2 * M_PI));
    if (w) *w = winds;
    return (winds % 2) != 0 ? kPointInside : kPointOutside;
  }

 private:
  struct Nearest {
    double dist = INFINITY;
    const GeoEdge* edge = nullptr;
    int where = 0;  // 0 beside the edge, -1 at its start, +1 at its end (the way it runs)
    bool left = false;
  };

  // The side the edge's nearest point tells.
  static int Side(const Nearest& best, const GeoPoint& p, double onTol) {
    if (!best.edge) return kPointUndecided;
    if (best.where == 0) return best.left ? kPointInside : kPointOutside;
    // Nearest at a joint: only a point outside a corner the boundary turns left at, or inside
    // one it turns right at, has its nearest point there; at a smooth joint the side of the
    // way through it tells.
    const GeoEdge* in = best.where > 0 ? best.edge : PrevEdge(best.edge);
    const GeoEdge* out = best.where > 0 ? NextEdge(best.edge) : best.edge;
    GeoPoint v, tIn, tOut;
    if (!in || !out || !EdgeEndTangent(in, &tIn) || !EdgeStartTangent(out, &tOut) ||
        !(best.where > 0 ? EdgeEndPoint(best.edge, &v) : EdgeStartPoint(best.edge, &v)) ||
        !NormaliseVector(tIn, &tIn) || !NormaliseVector(tOut, &tOut))
      return best.left ? kPointInside : kPointOutside;
    // Two curves leaving a sharp tip that cross again beside it (a lobe finer than a drawing
    // shows) have their order there the other way round from past the crossing: the corner's
    // turn then tells the lobe's side, not the loop's.
    if (MeetAgainPastJoint(in->curve, out->curve, onTol)) return kPointUndecided;
    const double turn = std::atan2(CrossProduct(tIn, tOut), DotProduct(tIn, tOut));
    if (std::fabs(turn) <= kSameDirection) {
      const GeoPoint q{p.x - v.x, p.y - v.y};
      return CrossProduct(tIn, q) > 0 ? kPointInside : kPointOutside;
    }
    if (M_PI - std::fabs(turn) > kApartAround) return turn > 0 ? kPointOutside : kPointInside;
    // A cusp (the tip of a spike or a slit of no width above all): only the winding of the
    // whole boundary tells whether it stands out or cuts in.
    return kPointUndecided;
  }

  // The angle an arc from S to E of this bulge (a line for 0) turns through seen from p. Seen
  // from inside its circle an arc turns its own way all along, by up to a whole turn; from
  // outside, by less than half a turn, as its chord does. Asking the circle rather than the
  // chord's side leaves no doubt for p on the chord, which the chord alone sees half a turn
  // either way.
  static double TurnSeen(const GeoPoint& p, const GeoPoint& S, const GeoPoint& E, double bulge) {
    const GeoPoint a{S.x - p.x, S.y - p.y}, b{E.x - p.x, E.y - p.y};
    const double chord = std::atan2(CrossProduct(a, b), DotProduct(a, b));
    const double L = PointDistance2(S, E);
    if (bulge == 0 || !(L > 0)) return chord;
    const double k = std::fabs(bulge), r = L * (1 + k * k) / (4 * k);
    // The centre lies r - sag from the chord's middle, away from the arc (a counter-clockwise
    // arc lies to the right of its chord).
    const double off = (bulge > 0 ? 1 : -1) * (r - k * L / 2) / L;
    const GeoPoint c{(S.x + E.x) / 2 - (E.y - S.y) * off, (S.y + E.y) / 2 + (E.x - S.x) * off};
    if (!(PointDistance2(p, c) < r)) return chord;
    if (bulge > 0) return chord < 0 ? chord + 2 * M_PI : chord;
    return chord > 0 ? chord - 2 * M_PI : chord;
  }

  void Add(const GeoLoop* loop) {
    for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
      const GeoEdge* e = NodeEdge(n);
      if (!e->curve) continue;
      if (e->curve->kind != kCurveLine && e->curve->kind != kCurveArc) plain_ = false;
      edges_.push_back(e);
    }
  }
  void Build() {
    all_ = GeoBox{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const GeoEdge* e : edges_) {
      boxes_.push_back(e->curve->box);
      BoxAddBox(&all_, e->curve->box);
    }
    spans_.resize(edges_.size());
    spanMade_.assign(edges_.size(), 0);
  }

  // The nearest point of edge i to p, and the side of the edge p lies on beside it.
  Nearest NearestOn(int i, const GeoPoint& p) const {
    Nearest n;
    const Span& span = SpanOf(i);
    if (!span.ok) return n;
    const GeoEdge* e = edges_[static_cast<size_t>(i)];
    const GeoPoint& S = span.S;
    const GeoPoint& E = span.E;
    const double bulge = span.bulge;
    n.edge = e;
    auto atEnd = [&](const GeoPoint& q, int where) {
      const double d = PointDistance2(p, q);
      if (d < n.dist) {
        n.dist = d;
        n.where = where;
      }
    };
    const double L = span.L;
    if (std::fabs(bulge) > 0.05 && e->curve->kind == kCurveArc && L > 0) {
      // A curved arc: measured from its centre (a radius of at most about five chords).
      GeoPoint c;
      double r, start, sweep;
      int dir;
      if (GetArcData(e->curve, &c, &r, &start, &sweep, &dir)) {
        const double aS = std::atan2(S.y - c.y, S.x - c.x), aP = std::atan2(p.y - c.y, p.x - c.x);
        const double turned = bulge > 0 ? NormalAngle(aP - aS) : NormalAngle(aS - aP);
        const double fromCentre = PointDistance2(p, c);
        if (turned <= 4 * std::atan(std::fabs(bulge))) {
          n.dist = std::fabs(fromCentre - r);
          n.where = 0;
          // A counter-clockwise arc has its centre on its left.
          n.left = (fromCentre < r) == (bulge > 0);
          return n;
        }
      }
      atEnd(S, -1);
      atEnd(E, 1);
      return n;
    }
    if (!(L > 0)) {
      atEnd(S, -1);
      return n;
    }
    // A line or a flat arc: measured across the chord, the arc's offset from it taken off. The
    // nearest point is an end where p lies beyond it along the curve's tangent there (an arc's
    // turned from its chord by half its sweep).
    const ChordFrame f = InChordFrame(S, E, L, p);
    const double half = bulge != 0 && e->curve->kind == kCurveArc ? 2 * std::atan(bulge) : 0;
    const double ca = std::cos(half), sa = std::sin(half);
    if (f.u * ca - f.v * sa < 0 || (f.u - L) * ca + f.v * sa > 0) {
      atEnd(S, -1);
      atEnd(E, 1);
      n.left = f.v > 0;
      return n;
    }
    n.where = 0;
    if (half == 0) {
      n.dist = std::fabs(f.v);
      n.left = f.v > 0;
      return n;
    }
    // An arc: the distance from its circle, |d^2 - r^2| / (d + r) for p at d from the centre,
    // with d^2 - r^2 factored so that no large radius cancels (the centre lies r - sag beyond the
    // chord on the side away from the arc).
    const double s = bulge > 0 ? 1 : -1, sag = std::fabs(bulge) * L / 2;
    const double r = (L * L / 4 + sag * sag) / (2 * sag), x = f.u - L / 2;
    const double across = x * x + (f.v + s * sag) * (f.v - s * (2 * r - sag));
    n.dist = std::fabs(across) / (std::hypot(x, f.v - s * (r - sag)) + r);
    // A counter-clockwise arc has its centre on its left.
    n.left = (across < 0) == (bulge > 0);
    return n;
  }

  // An edge's ends and bulge the way it runs, and its chord's length.
  struct Span {
    GeoPoint S{}, E{};
    double bulge = 0, L = 0;
    bool ok = false;
  };

  // Edge i's span, measured when first asked.
  const Span& SpanOf(int i) const {
    Span& span = spans_[static_cast<size_t>(i)];
    if (!spanMade_[static_cast<size_t>(i)]) {
      spanMade_[static_cast<size_t>(i)] = 1;
      span.ok = EdgeSpan(edges_[static_cast<size_t>(i)], &span.S, &span.E, &span.bulge);
      if (span.ok) span.L = PointDistance2(span.S, span.E);
    }
    return span;
  }

  std::vector<const GeoEdge*> edges_;
  mutable std::vector<Span> spans_;
  mutable std::vector<char> spanMade_;
  std::vector<GeoBox> boxes_;
  // Made once enough points have been asked.
  static constexpr int kScansBeforeTree = 8;
  mutable BoxTree tree_;
  mutable bool treeMade_ = false;
  mutable int scans_ = 0;
  GeoBox all_{};
  bool plain_ = true;  // lines and arcs only
  mutable std::vector<Nearest> measured_;
};

// The operands' boxes in a tree, and each operand's boundary index once it is asked.
class OperandLocator {
 public:
  OperandLocator(const std::vector<const GeoRegion*>& ops, double onTol)
      : ops_(ops), index_(ops.size()), onTol_(onTol), slot_(ops.size(), -1) {
    std::vector<GeoBox> boxes;
    for (size_t i = 0; i < ops.size(); ++i) {
      GeoBox box{INFINITY, INFINITY, -INFINITY, -INFINITY};
      bool any = false;
      for (GeoListNode* ln = ListFirst(ops[i]->loops); ln; ln = ListNext(ln))
        for (GeoListNode* n = ListFirst(NodeLoop(ln)->edges); n; n = ListNext(n)) {
          const GeoCurve* c = NodeEdge(n)->curve;
          if (!c) continue;
          const GeoBox& b = c->box;
          box = GeoBox{std::fmin(box.xmin, b.xmin), std::fmin(box.ymin, b.ymin),
                       std::fmax(box.xmax, b.xmax), std::fmax(box.ymax, b.ymax)};
          if (std::isnan(b.xmin) || std::isnan(b.ymin) || std::isnan(b.xmax) || std::isnan(b.ymax))
            box = GeoBox{NAN, NAN, NAN, NAN};
          any = true;
        }
      // An operand without edges holds no point.
      if (!any) continue;
      slot_[i] = static_cast<int>(boxes.size());
      boxes.push_back(box);
      operand_.push_back(static_cast<int>(i));
    }
    tree_ = BoxTree(boxes);
  }

  /// The operands, in order, whose box holds p: no other can hold it.
  void Holders(const GeoPoint& p, std::vector<int>* out) {
    tree_.Collect(Around(p), out);
    for (int& k : *out) k = operand_[static_cast<size_t>(k)];
  }
  /// Whether Holders(p) lists the operand.
  bool MayHold(int operand, const GeoPoint& p) const {
    const int k = slot_[static_cast<size_t>(operand)];
    if (k < 0) return false;
    const GeoBox& box = tree_.box(k);
    return BoxesMeet(box, Around(p)) || !BoxTree::Trusted(box);
  }
  /// Where p lies against the operand, by its whole boundary's winding where `whole` (beside
  /// a boundary that runs both ways, whose nearest pieces cannot be told apart); a boundary of
  /// curves other than lines and arcs is left to the kernel's ray count.
  int Classify(int operand, const GeoPoint& p, bool whole = false) {
    const int c = whole ? Index(operand).Winding(p, onTol_) : Index(operand).Classify(p, onTol_);
    if (c != kPointUndecided) return c;
    ResolutionGuard finer(GetResolution() * kSideResolutionFactor);
    return ClassifyPointInRegion(ops_[static_cast<size_t>(operand)], p);
  }

  /// Where p lies by the operand's winding alone, however near its boundary.
  int Winding(int operand, const GeoPoint& p) { return Index(operand).Winding(p, 0); }

 private:
  GeoBox Around(const GeoPoint& p) const { return Grown(GeoBox{p.x, p.y, p.x, p.y}, 2 * onTol_); }
  const BoundaryIndex& Index(int operand) {
    auto& index = index_[static_cast<size_t>(operand)];
    if (!index) index = std::make_unique<BoundaryIndex>(ops_[static_cast<size_t>(operand)]);
    return *index;
  }

  const std::vector<const GeoRegion*>& ops_;
  std::vector<std::unique_ptr<BoundaryIndex>> index_;
  double onTol_;
  std::vector<int> operand_;  // of each box in the tree
  std::vector<int> slot_;     // of each operand, its box in the tree; -1 for none
  BoxTree tree_;
};

// How a kept stretch leaves or reaches a vertex: its direction of travel, its curvature in that
// direction (positive turning left), the direction from the vertex to its middle, and how far
// (radians) its direction may be off: a short stretch's ends, rounded to the coordinates' last
// digits, fix its direction only that closely.
struct Course {
  GeoPoint tangent;
  double curvature;
  GeoPoint chord;
  double spread;
};

// +1 where b lies counter-clockwise of a just off the vertex, -1 clockwise, 0 when nothing
// tells them apart (both leave it the same way).
int BendOrder(const Course& a, const Course& b) {
  const double scale = std::max(std::fabs(a.curvature), std::fabs(b.curvature));
  const double dk = b.curvature - a.curvature;
  if (std::fabs(dk) > kRelativeSlack * scale + kCurvatureFloor) return dk > 0 ? 1 : -1;
  const double cross = CrossProduct(a.chord, b.chord);
  if (cross != 0) return cross > 0 ? 1 : -1;
  return 0;
}

// Courses whose directions differ by no more than this leave the same way.
double SameDirection(const Course& a, const Course& b) {
  return std::max(kSameDirection, a.spread + b.spread);
}

// How far counter-clockwise c leaves the vertex from r, in [0, 2 pi]: a course leaving the way r
// does counts as just past 0 when it bends to r's left and just short of 2 pi when to its right.
// So does one whose angle to r their curvatures turn back before the two part by more than the
// tolerance (the angle a with a^2 / (2 |dk|) within it): the curves touch there, and a vertex
// stands that far from the touch (a small circle's joint beside a side taken for the touch, its
// tangent tilted so; an arc whose end rests on a line with its tangent a hair off the line's).
double TurnFrom(const Course& r, const Course& c) {
  const double a =
      NormalAngle(std::atan2(c.tangent.y, c.tangent.x) - std::atan2(r.tangent.y, r.tangent.x));
  const double same =
      std::max(SameDirection(r, c), std::sqrt(2 * std::fabs(c.curvature - r.curvature) * GeoTolerance));
  if (a > same && a < 2 * M_PI - same) return a;
  return BendOrder(r, c) > 0 ? 0 : 2 * M_PI;
}

double SegmentDistance(const GeoPoint& p, const GeoPoint& a, const GeoPoint& b) {
  const GeoPoint ab{b.x - a.x, b.y - a.y}, ap{p.x - a.x, p.y - a.y};
  const double len2 = ab.x * ab.x + ab.y * ab.y;
  const double t = len2 > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(p.x - (a.x + t * ab.x), p.y - (a.y + t * ab.y));
}

// Distance of p from a line or arc curve; over the chord of an arc of at most half a turn
// measured across the chord, less the arc's offset from it.
double DistanceToCurve(const GeoPoint& p, const GeoCurve* c) {
  GeoPoint s, e;
  double bulge = 0;
  if (!CurveSpan(c, &s, &e, &bulge)) return INFINITY;
  const double L = PointDistance2(s, e);
  if (c->kind == kCurveLine || bulge == 0 || !(L > 0)) return SegmentDistance(p, s, e);
  if (std::fabs(bulge) <= 1) {
    const ChordFrame f = InChordFrame(s, e, L, p);
    if (f.u < 0 || f.u > L) return std::min(PointDistance2(p, s), PointDistance2(p, e));
    return std::fabs(f.v - ArcOffsetAt(L, bulge, f.u));
  }
  GeoPoint centre;
  double radius, start, sweep;
  int dir;
  if (!GetArcData(c, &centre, &radius, &start, &sweep, &dir) || dir == 0)
    return SegmentDistance(p, s, e);
  // Within the arc's sweep the nearest point is on the circle, else one of its ends.
  const double a = NormalAngle(dir * (std::atan2(p.y - centre.y, p.x - centre.x) - start));
  if (a <= sweep) return std::fabs(PointDistance2(p, centre) - radius);
  return std::min(PointDistance2(p, s), PointDistance2(p, e));
}

// ---- The engine ----------------------------------------------------------------------------

class Arrangement {
 public:
  Arrangement(const std::vector<const GeoRegion*>& ops, BooleanOp op)
      : ops_(ops), op_(op), sets_(0) {}
  ~Arrangement() {
    for (GeoCurve* c : owned_) FreeCurve(c);
    for (Piece& p : pieces_) FreeCurve(p.curve);
    for (Kept& k : kept_) FreeCurve(k.curve);
  }

  // Whether a loop of an operand crosses itself (the Boolean then fails): found as the engine
  // runs, or once it failed, at two edges following each other in a loop, which it asks
  // nothing (an arc curling back across the line it leaves), or at two apart whose crossing
  // it took for a touch.
  bool Crossed() const { return crossed_ || NeighboursCross() || ApartCross(); }

  bool NeighboursCross() const {
    for (size_t r = 0; r < rings_.size(); ++r)
      for (int i = rings_[r].first, end = rings_[r].second; i < end; ++i) {
        const int j = i + 1 < end ? i + 1 : rings_[r].first;
        if (j != i && MeetAgainPastJoint(edges_[static_cast<size_t>(i)].curve, edges_[static_cast<size_t>(j)].curve, cut_))
          return true;
      }
    return false;
  }

  // Two edges of a loop that do not follow each other and cross outright, farther than the cut
  // from their ends and on no third edge of the loop there (a spike of no width running across
  // an edge leaves the loop as it was). The engine meets every crossing as it cuts the edges,
  // but one within the cut of a touch beside it (an arc coming back to a line a hair past the
  // end of a spike along it) it takes for that touch: the failure that follows is the crossing.
  bool ApartCross() const {
    if (nearFirst_.size() != edges_.size() + 1) return false;
    std::vector<GeoPoint> at;
    for (int i = 0; i < static_cast<int>(edges_.size()); ++i) {
      const WorkEdge& e = edges_[static_cast<size_t>(i)];
      for (int k = nearFirst_[static_cast<size_t>(i)]; k < nearFirst_[static_cast<size_t>(i) + 1]; ++k) {
        const int j = near_[static_cast<size_t>(k)];
        const WorkEdge& f = edges_[static_cast<size_t>(j)];
        at.clear();
        if (j < i || f.ring != e.ring || Neighbours(i, j) || !MeetInside(e.curve, f.curve, cut_, true, &at)) continue;
        for (const GeoPoint& x : at) {
          bool third = false;
          for (int m = nearFirst_[static_cast<size_t>(i)]; m < nearFirst_[static_cast<size_t>(i) + 1] && !third; ++m) {
            const int o = near_[static_cast<size_t>(m)];
            third = o != j && edges_[static_cast<size_t>(o)].ring == e.ring &&
                    DistanceToCurve(x, edges_[static_cast<size_t>(o)].curve) <= cut_;
          }
          if (!third) return true;
        }
      }
    }
    return false;
  }

  // The result regions appended to out; false (nothing appended) when none can be made right.
  bool Run(GeoList* out) {
    merge_ = GeoTolerance;
    cut_ = kCutFactor * GeoTolerance;
    if (!CollectEdges() || !FindVertices() || !CutPieces()) return false;
    if (!DecideStretches()) return false;
    GeoList* result = ListNew();
    if (!result) return false;
    bool ok = TraceLoops();
    ok = ok && NestLoops(result);
    ok = ok && AreaHolds(result);
    if (!ok) {
      FreeRegionList(result);
      return false;
    }
    ListConcat(out, result);
    ListFree(result);
    return true;
  }

 private:
  // Every edge of every operand as a line or arc (a polyline's segments each), and the joints of
  // every loop, each edge's end with the next edge's start.
  bool CollectEdges() {
    GeoList* parts = ListNew();
    if (!parts) return false;
    // Room for every edge and its two ends (a polyline's segments and the crossings still grow
    // them).
    size_t count = 0;
    for (const GeoRegion* r : ops_)
      for (GeoListNode* ln = ListFirst(r->loops); ln; ln = ListNext(ln))
        count += static_cast<size_t>(ListCount(NodeLoop(ln)->edges));
    edges_.reserve(count);
    events_.reserve(count);
    points_.reserve(2 * count);
    rank_.reserve(2 * count);
    owner_.reserve(2 * count);
    for (size_t k = 0; k < ops_.size(); ++k) {
      for (GeoListNode* ln = ListFirst(ops_[k]->loops); ln; ln = ListNext(ln)) {
        const GeoLoop* loop = NodeLoop(ln);
        const int first = static_cast<int>(edges_.size());
        for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
          const GeoEdge* e = NodeEdge(n);
          const GeoCurve* c = e->curve;
          if (!c) continue;
          const int sense = e->sense < 0 ? -1 : 1;
          if (c->kind == kCurveLine || c->kind == kCurveArc) {
            AddEdge(c, sense, static_cast<int>(k), first);
            continue;
          }
          if (c->kind != kCurvePcurve) continue;  // a corner point bounds nothing
          if (!ExplodePcurve(c, parts)) {
            ListFree(parts);
            return false;
          }
          // The segments run the polyline's way: against it they are walked from the last.
          std::vector<GeoCurve*> segs;
          for (GeoListNode* s = ListFirst(parts); s; s = ListNext(s)) segs.push_back(NodeCurve(s));
          ListClear(parts);
          owned_.insert(owned_.end(), segs.begin(), segs.end());
          if (sense < 0) std::reverse(segs.begin(), segs.end());
          for (GeoCurve* s : segs) AddEdge(s, sense, static_cast<int>(k), first);
        }
        const int last = static_cast<int>(edges_.size()) - 1;
        // Each edge's end in the loop's way meets the next edge's start, and the last edge's end
        // the first's start: one vertex, where they lie as near as chaining leaves joints.
        for (int i = first; i < last; ++i)
          if (EndOf(i) != StartOf(i + 1)) joints_.push_back({EndOf(i), StartOf(i + 1)});
        if (last >= first) joints_.push_back({EndOf(last), StartOf(first)});
        if (last >= first) {
          rings_.push_back({first, last + 1});
          ringLoops_.push_back(loop);
        }
      }
    }
    ListFree(parts);
    return true;
  }

  // The edge as edge i of its loop, whose first edge is `first`.
  void AddEdge(const GeoCurve* c, int sense, int operand, int first) {
    GeoPoint s, e;
    // A curve without ends, or ends that are not numbers, bounds nothing: its loop then does not
    // close, and the Boolean fails on it.
    if (!CurveStartPoint(c, &s) || !CurveEndPoint(c, &e) || !std::isfinite(s.x) ||
        !std::isfinite(s.y) || !std::isfinite(e.x) || !std::isfinite(e.y))
      return;
    WorkEdge w{c, sense, operand, static_cast<int>(rings_.size()), s, e};
    if (c->kind == kCurveLine) {
      const GeoLine& l = *CurveLine(c);
      w.dx = l.x2 - l.x1;
      w.dy = l.y2 - l.y1;
      w.len = std::sqrt(w.dx * w.dx + w.dy * w.dy);
      w.size = std::fabs(l.x1) + std::fabs(l.y1) + std::fabs(l.x2) + std::fabs(l.y2);
    }
    edges_.push_back(w);
    events_.emplace_back(&eventPool_);
    // Its ends and, mostly, a crossing or two.
    events_.back().reserve(4);
    const int i = static_cast<int>(edges_.size()) - 1;
    // Where the loop's edge before ends exactly at this one's start, its point is this one's
    // too (the vertex it would be merged into).
    const int before = i > first ? EndOf(i - 1) : -1;
    const GeoPoint& from = sense > 0 ? s : e;
    const bool shared = before >= 0 && points_[static_cast<size_t>(before)].x == from.x &&
                        points_[static_cast<size_t>(before)].y == from.y;
    const int sp = shared && sense > 0 ? before : AddPoint(s, false, operand, i);
    events_.back().push_back({c->start.t, sp});
    const int ep = shared && sense < 0 ? before : AddPoint(e, false, operand, i);
    events_.back().push_back({c->end.t, ep});
  }

  // The point of the edge's start and end in its loop's way.
  int StartOf(int i) const {
    const auto& ev = events_[static_cast<size_t>(i)];
    return edges_[static_cast<size_t>(i)].sense > 0 ? ev[0].point : ev[1].point;
  }
  int EndOf(int i) const {
    const auto& ev = events_[static_cast<size_t>(i)];
    return edges_[static_cast<size_t>(i)].sense > 0 ? ev[1].point : ev[0].point;
  }

  // A point of edge `edge` (for a crossing, of the first of its two edges).
  int AddPoint(const GeoPoint& p, bool crossing, int operand, int edge) {
    points_.push_back(p);
    owner_.push_back(edge);
    // A vertex stands where an end of the first operand's edges stands, if any does: the
    // first operand's geometry is kept as it is.
    rank_.push_back((crossing ? kCrossingRank : 0) + operand);
    return static_cast<int>(points_.size()) - 1;
  }

  // Whether edges i < j follow each other in their loop: they meet at their joint, which is a
  // vertex already.
  bool Neighbours(int i, int j) const {
    const WorkEdge &e = edges_[static_cast<size_t>(i)], &f = edges_[static_cast<size_t>(j)];
    if (e.ring != f.ring) return false;
    const auto& [first, end] = rings_[static_cast<size_t>(e.ring)];
    return j == i + 1 || (i == first && j == end - 1);
  }

  // Every crossing or touch of two edges as a point of both (an operand's loops meeting each
  // other or themselves too: a hole touching its outer loop, a loop through one point twice),
  // and the points closer than the tolerance (and every loop joint) made one vertex.
  bool FindVertices() {
    // The edges near each edge: their boxes grown by more than a vertex of the edge can lie
    // off it (a crossing up to the merge distance past its end) and than the cut distance.
    std::vector<GeoBox> boxes;
    boxes.reserve(edges_.size());
    for (const WorkEdge& e : edges_) {
      boxes.push_back(Grown(e.curve->box, 2 * cut_));
      wild_.push_back(!BoxTree::Trusted(e.curve->box));
    }
    // Lines whose ends lie clear of each other's carrier are farther apart than that.
    MeetingBoxes(
        boxes,
        [&](int i, int j) {
          return !LinesApart(edges_[static_cast<size_t>(i)], edges_[static_cast<size_t>(j)]);
        },
        &nearFirst_, &near_);
    GeoList* xs = ListNew();
    if (!xs) return false;
    std::vector<int> near, tangent;
    for (int i = 0; i < static_cast<int>(edges_.size()); ++i) {
      const WorkEdge& e = edges_[static_cast<size_t>(i)];
      // The later edges that may cross or touch this one, its own operand's too but not its
      // neighbours in its loop, in order (the near edges hold no lines whose ends lie clear of
      // each other's carrier: those cross nowhere).
      near.clear();
      const GeoBox query = Grown(e.curve->box, kReachFactor * GeoTolerance);
      for (int k = nearFirst_[static_cast<size_t>(i)]; k < nearFirst_[static_cast<size_t>(i) + 1];
           ++k) {
        const int j = near_[static_cast<size_t>(k)];
        if (j > i && !Neighbours(i, j) && MayMeet(j, query)) near.push_back(j);
      }
      std::sort(near.begin(), near.end());
      for (int j : near) {
        const WorkEdge& f = edges_[static_cast<size_t>(j)];
        IntersectCurves(e.curve, f.curve, xs);
        for (GeoListNode* n = ListFirst(xs); n; n = ListNext(n)) {
          const auto* x = static_cast<const CurveIntersection*>(ListData(n));
          // A crossing is allowed a little way past an end in parameter, which on a long edge
          // can be farther than the merge distance: such a crossing is with the curve carried on.
          if (!std::isfinite(x->t1) || !std::isfinite(x->t2) || !std::isfinite(x->pt.x) ||
              !std::isfinite(x->pt.y) || BeyondEnd(e.curve, x->t1, x->pt) ||
              BeyondEnd(f.curve, x->t2, x->pt))
            continue;
          const int p = AddPoint(x->pt, true, std::min(e.operand, f.operand), i);
          events_[static_cast<size_t>(i)].push_back({CrossingParam(e, x->t1, x->pt), p});
          events_[static_cast<size_t>(j)].push_back({CrossingParam(f, x->t2, x->pt), p});
          if (x->nearTangent) tangent.push_back(p);
          else if (x->type == 2)
            touches_.push_back({p, p, j, 0});  // a touch found as one point
        }
        // Two crossings within a tolerance of tangency are where the curves touch: one vertex,
        // midway, and no sliver between them.
        if (tangent.size() == 2) {
          GeoPoint& a = points_[static_cast<size_t>(tangent[0])];
          GeoPoint& b = points_[static_cast<size_t>(tangent[1])];
          const double span = std::hypot(a.x - b.x, a.y - b.y);
          a = b = GeoPoint{0.5 * (a.x + b.x), 0.5 * (a.y + b.y)};
          touches_.push_back({tangent[0], tangent[1], j, span});
        }
        tangent.clear();
        for (GeoListNode* n = ListFirst(xs); n; n = ListNext(n)) FreeIntersection(ListData(n));
        ListClear(xs);
      }
    }
    ListFree(xs);
    sets_ = DisjointSets(points_.size());
    // A joint is one vertex where its two ends lie as near as chaining leaves them; a wider one
    // is a boundary that does not close, and the Boolean fails on it.
    for (const auto& [a, b] : joints_)
      if (WithinReach(points_[static_cast<size_t>(a)], points_[static_cast<size_t>(b)], 4 * cut_))
        sets_.Unite(a, b);
    // A crossing whose place on an edge lies within the merge distance of the edge's end is at
    // that end (an end of a shared stretch found on the other edge a hair from its end): one
    // vertex, else a piece of no length would join the two.
    for (int i = 0; i < static_cast<int>(edges_.size()); ++i) {
      const GeoCurve* c = edges_[static_cast<size_t>(i)].curve;
      const auto& ev = events_[static_cast<size_t>(i)];
      for (size_t k = 2; k < ev.size(); ++k) {
        GeoPoint at;
        if (!CurveEvalPoint(c, ParamOn(c, std::clamp(ev[k].t, c->start.t, c->end.t)), &at)) continue;
        if (const int end = EndAt(i, at); end >= 0) sets_.Unite(ev[k].point, end);
      }
    }
    touching_.assign(points_.size(), 0);
    for (const auto& [a, b, other, span] : touches_) {
      sets_.Unite(a, b);
      touching_[static_cast<size_t>(a)] = touching_[static_cast<size_t>(b)] = 1;
    }
    JoinNearPoints(points_, merge_, &sets_);
    rep_.assign(points_.size(), -1);
    for (int i = 0; i < static_cast<int>(points_.size()); ++i) {
      int& r = rep_[static_cast<size_t>(sets_.Find(i))];
      if (r < 0 || rank_[static_cast<size_t>(i)] < rank_[static_cast<size_t>(r)]) r = i;
    }
    return true;
  }

  // The point of edge i's end that p lies within the merge distance of, or -1.
  int EndAt(int i, const GeoPoint& p) const {
    for (size_t k = 0; k < 2; ++k) {
      const int end = events_[static_cast<size_t>(i)][k].point;
      if (WithinReach(points_[static_cast<size_t>(end)], p, merge_)) return end;
    }
    return -1;
  }

  // Whether edge i's box can meet the query: it meets it, or it cannot be trusted.
  bool MayMeet(int i, const GeoBox& query) const {
    return BoxesMeet(edges_[static_cast<size_t>(i)].curve->box, query) ||
           wild_[static_cast<size_t>(i)];
  }

  // Whether a point found at parameter t lies past the curve's end it is beyond, farther than
  // the merge distance.
  bool BeyondEnd(const GeoCurve* c, double t, const GeoPoint& p) const {
    if (t >= c->start.t && t <= c->end.t) return false;
    GeoPoint end;
    if (!(t < c->start.t ? CurveStartPoint(c, &end) : CurveEndPoint(c, &end))) return false;
    return PointDistance2(p, end) > merge_;
  }

  // Within this of a boundary a point is on it, as far as the sides of a stretch go.
  double SideTolerance() const { return kSideResolutionFactor * merge_; }

  int Vertex(int point) { return sets_.Find(point); }
  const GeoPoint& VertexPoint(int v) const {
    return points_[static_cast<size_t>(rep_[static_cast<size_t>(v)])];
  }

  // Every edge passing within the cut distance of a vertex is cut there, and then at all its
  // vertices into pieces.
  bool CutPieces() {
    std::vector<int> near;
    std::vector<int> roots;
    for (int i = 0; i < static_cast<int>(points_.size()); ++i)
      if (Vertex(i) == i) roots.push_back(i);
    // An edge's end at a vertex where a longer edge touches or passes beside is moved onto that
    // edge: bent to the end instead, the passing edge would tilt along its whole length (a small
    // circle's joint at or beside its touch with a plate's side shifted the side's area by the
    // side's length times the gap). longest[v]: the longest edge the vertex's point lies on.
    std::vector<double> longest(points_.size(), -1);
    auto moveOnto = [&](int v, int i, const GeoPoint& onto) {
      const auto at = static_cast<size_t>(rep_[static_cast<size_t>(v)]);
      if (rank_[at] >= kCrossingRank) return;
      double& most = longest[static_cast<size_t>(v)];
      if (most < 0) most = CurveLength(edges_[static_cast<size_t>(owner_[at])].curve);
      const double len = CurveLength(edges_[static_cast<size_t>(i)].curve);
      if (len <= most) return;
      most = len;
      // Ends that meet the edge but for the rounding keep their places.
      if (!WithinReach(points_[at], onto, kEndRounding * merge_)) points_[at] = onto;
    };
    for (const auto& [a, b, other, span] : touches_)
      for (const int i : {owner_[static_cast<size_t>(a)], other}) {
        const int v = Vertex(a);
        const GeoPoint& p = points_[static_cast<size_t>(rep_[static_cast<size_t>(v)])];
        const GeoCurve* c = edges_[static_cast<size_t>(i)].curve;
        double t = 0;
        GeoPoint q;
        if (FootParam(c, p, &t) &&
            CurveEvalPoint(c, ParamOn(c, std::clamp(t, c->start.t, c->end.t)), &q) &&
            WithinReach(p, q, cut_))
          moveOnto(v, i, q);
      }
    for (int v : roots) {
      GeoPoint& p = points_[static_cast<size_t>(rep_[static_cast<size_t>(v)])];
      const GeoBox around = Grown(GeoBox{p.x, p.y, p.x, p.y}, cut_);
      // The edges passing near that the vertex is not yet on, in any order: each gets at most
      // one cut here. They lie near the edge the vertex's point is of. A line whose carrier
      // lies farther off than the cut distance has no foot near enough.
      near.clear();
      const int owner = owner_[static_cast<size_t>(rep_[static_cast<size_t>(v)])];
      auto consider = [&](int i) {
        if (!MayMeet(i, around)) return;
        for (const Event& x : events_[static_cast<size_t>(i)])
          if (Vertex(x.point) == v) return;
        const double off = CarrierDistance(edges_[static_cast<size_t>(i)].curve, p);
        if (!(off > 2 * cut_)) near.push_back(i);
      };
      consider(owner);
      for (int k = nearFirst_[static_cast<size_t>(owner)];
           k < nearFirst_[static_cast<size_t>(owner) + 1]; ++k)
        consider(near_[static_cast<size_t>(k)]);
      if (near.empty()) continue;
      // Only where the vertex lies beside the edge: one beyond an end is the next edge's.
      auto footOn = [&](int i, double* t, GeoPoint* foot) {
        const GeoCurve* c = edges_[static_cast<size_t>(i)].curve;
        return FootParam(c, p, t) && *t > c->start.t && *t < c->end.t &&
               CurveEvalPoint(c, ParamOn(c, *t), foot) && WithinReach(p, *foot, cut_);
      };
      double t = 0;
      GeoPoint foot;
      for (int i : near)
        if (footOn(i, &t, &foot)) moveOnto(v, i, foot);
      for (int i : near) {
        if (footOn(i, &t, &foot))
          events_[static_cast<size_t>(i)].push_back({t, rep_[static_cast<size_t>(v)]});
      }
    }
    for (size_t i = 0; i < edges_.size(); ++i) JoinSamePlaces(static_cast<int>(i));
    JoinTouches();
    // Vertices an edge passes in turn and then again: one vertex. Each pass can only join
    // vertices, so the passes end; the budget only bounds the work on pathological input.
    for (int pass = 0; pass < kZigzagPasses && JoinZigzags(); ++pass) {
    }
    for (size_t i = 0; i < points_.size(); ++i) rep_[i] = -1;
    for (int i = 0; i < static_cast<int>(points_.size()); ++i) {
      int& r = rep_[static_cast<size_t>(sets_.Find(i))];
      if (r < 0 || rank_[static_cast<size_t>(i)] < rank_[static_cast<size_t>(r)]) r = i;
    }
    // At most a piece between each two events of an edge, and a stretch kept of each piece.
    size_t most = 0;
    for (const auto& ev : events_) most += ev.size() - 1;
    pieces_.reserve(most);
    kept_.reserve(most);
    for (int i = 0; i < static_cast<int>(edges_.size()); ++i)
      if (!CutEdge(i)) return false;
    return true;
  }

  // The edge's events from its start to its end, in order along it.
  void OrderEvents(int i) {
    const GeoCurve* c = edges_[static_cast<size_t>(i)].curve;
    auto& ev = events_[static_cast<size_t>(i)];
    // The ends stay the ends: a crossing found a hair beyond one is at it.
    const Event endEv = ev[1];
    for (Event& x : ev) x.t = std::clamp(x.t, c->start.t, c->end.t);
    ev.erase(ev.begin() + 1);
    // Mostly one crossing or none: already in order, and no sorting buffer is needed.
    auto earlier = [](const Event& a, const Event& b) { return a.t < b.t; };
    if (!std::is_sorted(ev.begin() + 1, ev.end(), earlier))
      std::stable_sort(ev.begin() + 1, ev.end(), earlier);
    ev.push_back(endEv);
  }

  // Orders the edge's events and makes one vertex of those it meets at one place: vertices
  // beside it within the cut distance whose feet lie within the cut distance along it (a line
  // crossing a thin wedge near its foot, an arc crossing a cusp near its tip, the crossings
  // farther apart than the merge distance) have no order along it: each strand of the wedge
  // passes the other's crossing within the cut distance and is cut there too, and each edge
  // through them would run from one to the other as its rounding has them, each its own way.
  void JoinSamePlaces(int i) {
    OrderEvents(i);
    const GeoCurve* c = edges_[static_cast<size_t>(i)].curve;
    const auto& ev = events_[static_cast<size_t>(i)];
    GeoPoint prev, at;
    for (size_t k = 0; k < ev.size(); ++k, prev = at) {
      if (!CurveEvalPoint(c, ParamOn(c, ev[k].t), &at)) return;
      if (k > 0 && Vertex(ev[k - 1].point) != Vertex(ev[k].point) && WithinReach(prev, at, cut_))
        sets_.Unite(ev[k - 1].point, ev[k].point);
    }
  }

  // A touch is one vertex over the whole way between its two crossings: whatever else either
  // curve meets there (an end, another crossing, a vertex beside it) is the touch too, else the
  // curve would run from the touch to it and back (a circle's joint at the touch of another).
  void JoinTouches() {
    for (const auto& [a, b, other, span] : touches_)
      for (const int i : {owner_[static_cast<size_t>(a)], other}) {
        const auto& ev = events_[static_cast<size_t>(i)];
        double lo = INFINITY, hi = -INFINITY;
        for (const Event& x : ev)
          if (x.point == a || x.point == b) {
            lo = std::min(lo, x.t);
            hi = std::max(hi, x.t);
          }
        for (const Event& x : ev)
          if (x.t >= lo - GeoResolution && x.t <= hi + GeoResolution &&
              WithinReach(points_[static_cast<size_t>(x.point)], points_[static_cast<size_t>(a)],
                          span + merge_)) {
            sets_.Unite(x.point, a);
            touching_[static_cast<size_t>(x.point)] = 1;
          }
      }
  }

  // Whether the curve between the events stays within a few cut distances of both ends.
  bool ShortStretch(const GeoCurve* c, const Event& from, const Event& to) const {
    GeoPoint a, b, m;
    const double reach = 4 * cut_, t0 = from.t, t1 = to.t;
    // An event's point lies within a cut distance of the curve at its parameter (a crossing
    // within the merge distance of its end, a vertex beside the edge within the cut distance),
    // unless it is a touch's, moved to the middle of the touch: points farther apart end a
    // long stretch without evaluating the curve.
    const auto p = static_cast<size_t>(from.point), q = static_cast<size_t>(to.point);
    if (!touching_[p] && !touching_[q] && !WithinReach(points_[p], points_[q], reach + 4 * cut_))
      return false;
    // Most stretches end far from where they start: their middle is not needed.
    if (!CurveEvalPoint(c, ParamOn(c, t0), &a) || !CurveEvalPoint(c, ParamOn(c, t1), &b) ||
        !WithinReach(a, b, reach))
      return false;
    return CurveEvalPoint(c, ParamOn(c, 0.5 * (t0 + t1)), &m) && WithinReach(a, m, reach);
  }

  // Where a loop comes back to a vertex a short way after passing others, the vertices passed
  // are that vertex too: their order along the loop means nothing at that size (two vertices
  // apart by little more than the merge distance, each beside an edge at a corner, would
  // otherwise make the corner run out to one and back). True when any vertices were joined.
  bool JoinZigzags() {
    bool joined = false;
    struct Step {
      int point;
      bool shortToNext;  // the loop runs on a short way to the next step
    };
    std::vector<Step> walk;
    // Of each vertex, the last step at it (kNever: none yet this round), and the vertices set.
    constexpr size_t kNever = static_cast<size_t>(-1);
    std::vector<size_t> last(points_.size(), kNever);
    std::vector<int> touched;
    for (const auto& [first, end] : rings_) {
      walk.clear();
      bool anyShort = false;  // within an edge
      for (int i = first; i < end; ++i) {
        const GeoCurve* c = edges_[static_cast<size_t>(i)].curve;
        const auto& ev = events_[static_cast<size_t>(i)];
        const bool forward = edges_[static_cast<size_t>(i)].sense > 0;
        const size_t n = ev.size();
        for (size_t k = 0; k < n; ++k) {
          const size_t a = forward ? k : n - 1 - k;
          bool next = true;  // the last event meets the next edge's first at the joint
          if (k + 1 < n) {
            const size_t b = forward ? k + 1 : n - 2 - k;
            next = ShortStretch(c, ev[a], ev[b]);
            anyShort = anyShort || next;
          }
          walk.push_back({ev[a].point, next});
        }
      }
      // Only a short stretch within an edge can lead back to a vertex just left.
      if (!anyShort) continue;
      // Round the loop twice, so that a detour over its first joint is seen too.
      const size_t n = walk.size();
      for (int v : touched) last[static_cast<size_t>(v)] = kNever;
      touched.clear();
      size_t longSince = 0;  // the step after the last long stretch
      for (size_t k = 0; k < 2 * n; ++k) {
        const Step& step = walk[k % n];
        const int v = Vertex(step.point);
        const size_t seen = last[static_cast<size_t>(v)];
        if (seen != kNever && seen >= longSince && seen + 1 < k) {
          for (size_t m = seen + 1; m < k; ++m)
            if (Vertex(walk[m % n].point) != v) {
              sets_.Unite(walk[m % n].point, step.point);
              joined = true;
            }
        }
        const int now = Vertex(step.point);
        if (last[static_cast<size_t>(now)] == kNever) touched.push_back(now);
        last[static_cast<size_t>(now)] = k;
        if (!step.shortToNext) longSince = k + 1;
      }
    }
    return joined;
  }

  bool CutEdge(int i) {
    const GeoCurve* c = edges_[static_cast<size_t>(i)].curve;
    const auto& order = events_[static_cast<size_t>(i)];
    Event prev = order[0];
    for (size_t k = 1; k < order.size(); ++k) {
      const Event& cur = order[k];
      const int a = Vertex(prev.point), b = Vertex(cur.point);
      // The same vertex again a short way on adds nothing, nor does the way between crossings
      // of touches there; the piece after starts there.
      const bool touch = touching_[static_cast<size_t>(prev.point)] && touching_[static_cast<size_t>(cur.point)];
      if (a != b || (!touch && LongStretch(c, prev, cur, a)))
        if (!AddPiece(i, prev.t, cur.t, a, b)) return false;
      prev = cur;
    }
    return true;
  }

  // Whether the curve between the events strays from their vertex (a closed stretch) rather
  // than staying at it. Its middle is measured from its own ends too: a vertex joined from a
  // chain of points may lie farther than the cut distance from some of them.
  bool LongStretch(const GeoCurve* c, const Event& from, const Event& to, int v) const {
    GeoPoint m;
    if (!CurveEvalPoint(c, ParamOn(c, 0.5 * (from.t + to.t)), &m)) return false;
    for (const GeoPoint& p : {VertexPoint(v), points_[static_cast<size_t>(from.point)],
                              points_[static_cast<size_t>(to.point)]})
      if (WithinReach(m, p, 2 * cut_)) return false;
    return true;
  }

  bool AddPiece(int i, double t0, double t1, int a, int b) {
    const WorkEdge& e = edges_[static_cast<size_t>(i)];
    // The edge's own ends keep their parameters as the curve has them.
    const CurveParam p0 = t0 == e.curve->start.t ? e.curve->start : ParamOn(e.curve, t0);
    const CurveParam p1 = t1 == e.curve->end.t ? e.curve->end : ParamOn(e.curve, t1);
    GeoCurve* c = t1 > t0 ? CopyCurveRange(e.curve, &p0, &p1) : nullptr;
    if (!c && a == b) return true;  // nothing between
    if (!c) {
      // Too short a range for the curve's parameters: the two vertices joined straight.
      c = NewLineCurve(VertexPoint(a), VertexPoint(b));
      if (!c) return false;
    }
    // Every test of the piece from here on sees it as the result will have it.
    c = FitCurve(c, a, b);
    if (!c) return false;
    Piece piece{c,  e.sense > 0 ? a : b,  e.sense > 0 ? b : a, e.sense, e.operand, e.ring,
                {}, c->kind == kCurveLine};
    if (!CurveMidPoint(c, &piece.mid)) {
      FreeCurve(c);
      return true;
    }
    pieces_.push_back(piece);
    return true;
  }

  // Whether two pieces between the same vertices are one stretch of boundary: each one's middle
  // within the cut distance of the other.
  bool Coincide(const Piece& p, const Piece& q) const {
    return DistanceToCurve(p.mid, q.curve) <= cut_ && DistanceToCurve(q.mid, p.curve) <= cut_;
  }

  // Whether q runs along p the same way.
  bool SameWay(const Piece& p, const Piece& q) const {
    if (p.from != p.to) return p.from == q.from;
    GeoPoint tp, tq, m;
    CurveParam mid, at;
    double dist;
    CurveMidParam(p.curve, &mid);
    if (!CurveEvaluate(p.curve, mid, &m, &tp)) return true;
    if (!FindPointOnCurve(q.curve, m, 4 * cut_, &at, &dist) || !CurveTangentAt(q.curve, at, &tq))
      return true;
    return DotProduct(tp, tq) * p.sense * q.sense > 0;
  }

  // Each vertex's pieces, those ending there: atFirst_[v] to atFirst_[v + 1] in atPiece_.
  void IndexPiecesAtVertices() {
    atFirst_.assign(points_.size() + 1, 0);
    for (const Piece& p : pieces_) {
      ++atFirst_[static_cast<size_t>(p.from) + 1];
      ++atFirst_[static_cast<size_t>(p.to) + 1];
    }
    for (size_t v = 0; v < points_.size(); ++v) atFirst_[v + 1] += atFirst_[v];
    atPiece_.resize(2 * pieces_.size());
    std::vector<int> fill(atFirst_.begin(), atFirst_.end() - 1);
    for (int i = 0; i < static_cast<int>(pieces_.size()); ++i) {
      const Piece& p = pieces_[static_cast<size_t>(i)];
      atPiece_[static_cast<size_t>(fill[static_cast<size_t>(p.from)]++)] = i;
      atPiece_[static_cast<size_t>(fill[static_cast<size_t>(p.to)]++)] = i;
    }
  }

  // The side of operand j at piece b, told from its side at piece a of the same operand that
  // meets b at a vertex: no vertex lies inside either piece, so only j's boundary at that
  // vertex can part them. The same side where j's boundary does not come to the vertex; the
  // other side where one straight stretch of j crosses the two straight pieces there and
  // nothing else meets; kPointUndecided (to be asked afresh) otherwise.
  int CarrySide(const Piece& a, const Piece& b, int j, int side) const {
    const int v = a.to == b.from || a.to == b.to       ? a.to
                  : a.from == b.from || a.from == b.to ? a.from
                                                       : -1;
    if (v < 0 || a.operand != b.operand) return kPointUndecided;
    int own = 0, theirs = 0, others = 0;
    const int first = atFirst_[static_cast<size_t>(v)], last = atFirst_[static_cast<size_t>(v) + 1];
    for (int k = first; k < last; ++k) {
      const int o = pieces_[static_cast<size_t>(atPiece_[static_cast<size_t>(k)])].operand;
      ++(o == a.operand ? own : o == j ? theirs : others);
    }
    if (theirs == 0) return side;
    if (own != 2 || theirs != 2 || others != 0) return kPointUndecided;
    // Round the vertex j's two pieces must lie one on each side of the way through it along
    // a and b, none leaving it as one of a and b does.
    GeoPoint own2[2], their2[2];
    int o = 0, t = 0;
    const GeoPoint& at = VertexPoint(v);
    for (int k = first; k < last; ++k) {
      const Piece& p = pieces_[static_cast<size_t>(atPiece_[static_cast<size_t>(k)])];
      if (!p.straight || p.from == p.to) return kPointUndecided;
      const GeoPoint d{p.mid.x - at.x, p.mid.y - at.y};
      if (!(DotProduct(d, d) > 0)) return kPointUndecided;
      (p.operand == j ? their2[t++] : own2[o++]) = d;
    }
    for (const GeoPoint& d : their2)
      for (const GeoPoint& e : own2) {
        const double cross = CrossProduct(d, e);
        if (DotProduct(d, e) > 0 &&
            !(cross * cross > kApartAround * kApartAround * DotProduct(d, d) * DotProduct(e, e)))
          return kPointUndecided;
      }
    // d lies counter-clockwise from own2[0] before own2[1] is reached.
    auto between = [&](const GeoPoint& d) {
      const GeoPoint& a = own2[0];
      const GeoPoint& b = own2[1];
      const double ad = CrossProduct(a, d), db = CrossProduct(d, b);
      if (CrossProduct(a, b) >= 0) return ad > 0 && db > 0;
      return ad > 0 || db > 0;
    };
    if (between(their2[0]) == between(their2[1])) return kPointUndecided;
    return side == kPointInside ? kPointOutside : kPointInside;
  }

  // Every stretch: its pieces grouped, its sides asked, kept once where they differ.
  bool DecideStretches() {
    // The pieces by the pair of vertices they join, each pair's in the pieces' order.
    // Counted out by the lower vertex, each vertex's few then sorted.
    std::vector<std::pair<uint64_t, int>> byEnds(pieces_.size());
    {
      std::vector<int> first(points_.size() + 1, 0);
      auto lower = [&](const Piece& p) { return static_cast<size_t>(std::min(p.from, p.to)); };
      for (const Piece& p : pieces_) ++first[lower(p) + 1];
      for (size_t v = 0; v < points_.size(); ++v) first[v + 1] += first[v];
      std::vector<int> fill(first.begin(), first.end() - 1);
      for (int i = 0; i < static_cast<int>(pieces_.size()); ++i) {
        const Piece& p = pieces_[static_cast<size_t>(i)];
        const auto hi = static_cast<uint64_t>(std::max(p.from, p.to));
        byEnds[static_cast<size_t>(fill[lower(p)]++)] = {
            (static_cast<uint64_t>(lower(p)) << 32) | hi, i};
      }
      for (size_t v = 0; v < points_.size(); ++v)
        if (first[v + 1] - first[v] > 1)
          std::sort(byEnds.begin() + first[v], byEnds.begin() + first[v + 1]);
    }
    // A piece joins the first earlier stretch of its bucket that it runs along, whatever of its
    // operand runs there already: a boundary running there both ways (a spike, a slit, an
    // operand pinched to no width) or back and forth more than once is one stretch.
    const int n = static_cast<int>(pieces_.size());
    std::vector<int> root(static_cast<size_t>(n));
    std::vector<std::vector<int>> stretches;  // of the pair at hand, each its pieces
    size_t used = 0;
    for (size_t first = 0, last = 0; first < byEnds.size(); first = last) {
      while (last < byEnds.size() && byEnds[last].first == byEnds[first].first) ++last;
      used = 0;
      for (size_t k = first; k < last; ++k) {
        const int b = byEnds[k].second;
        const Piece& q = pieces_[static_cast<size_t>(b)];
        size_t joined = used;
        for (size_t t = 0; t < used && joined == used; ++t)
          if (Coincide(pieces_[static_cast<size_t>(stretches[t][0])], q)) joined = t;
        if (joined == used) {
          if (stretches.size() == used) stretches.emplace_back();
          stretches[used++].clear();
        }
        stretches[joined].push_back(b);
        root[static_cast<size_t>(b)] = stretches[joined][0];
      }
    }
    // Each stretch's pieces, in order, the first standing for it.
    std::vector<int> begin(static_cast<size_t>(n) + 1, 0), flat(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) ++begin[static_cast<size_t>(root[static_cast<size_t>(i)]) + 1];
    for (int i = 0; i < n; ++i) begin[static_cast<size_t>(i) + 1] += begin[static_cast<size_t>(i)];
    {
      std::vector<int> fill(begin.begin(), begin.end() - 1);
      for (int i = 0; i < n; ++i) flat[static_cast<size_t>(fill[static_cast<size_t>(root[static_cast<size_t>(i)])]++)] = i;
    }
    OperandLocator locate(ops_, SideTolerance());
    IndexPiecesAtVertices();
    if (LoopsCross()) {
      crossed_ = true;
      return false;
    }
    std::vector<int> holders;
    std::vector<SideMembership> sides;
    // The sides told of the last stretch of a lone piece, by operand, for the next piece.
    std::vector<std::pair<int, int>> told, toldBefore;
    int toldOf = -1;
    const int count = static_cast<int>(ops_.size());
    for (int g = 0; g < n; ++g) {
      if (root[static_cast<size_t>(g)] != g) continue;
      // The piece of the first operand stands for the stretch (pieces come in operand order).
      const int refIndex = g;
      const Piece& ref = pieces_[static_cast<size_t>(refIndex)];
      const bool lone = begin[static_cast<size_t>(g) + 1] - begin[static_cast<size_t>(g)] == 1;
      // A lone piece after a lone piece of its edge takes the sides told there across the
      // vertex between them where it can: the pieces come edge by edge along each loop.
      std::swap(told, toldBefore);
      told.clear();
      const bool carry = lone && g > 0 && toldOf == g - 1;
      toldOf = lone ? g : -1;
      // Each operand along the stretch by how many more times its boundary runs the stretch's
      // way than back (the pieces come in operand order).
      sides.clear();
      for (int k = begin[static_cast<size_t>(g)]; k < begin[static_cast<size_t>(g) + 1]; ++k) {
        const int m = flat[static_cast<size_t>(k)];
        const Piece& p = pieces_[static_cast<size_t>(m)];
        const int way = m == refIndex || SameWay(ref, p) ? 1 : -1;
        if (sides.empty() || sides.back().operand != p.operand)
          sides.push_back({p.operand, false, false});
        sides.back().net += way;
      }
      bool pinched = false;
      for (SideMembership& s : sides) {
        s.left = s.net > 0;
        s.right = s.net < 0;
        pinched = pinched || s.net == 0;
        // Pinched: its boundary runs both ways here as often, and only its inside beside the
        // stretch tells whether that is a neck of the operand or of one of its islands (a slit)
        // or nothing (a spike). Asked just past the stretch's pieces: a curve of the operand
        // crossing a spike near its foot may lie closer than the cut distance beside it.
        if (s.net == 0 && !BesidePinched(ref, s.operand, &locate, &s, PinchedReach(ref, begin[static_cast<size_t>(g)], begin[static_cast<size_t>(g) + 1], flat)))
          return false;
      }
      locate.Holders(ref.mid, &holders);
      for (int j : holders) {
        bool along = false;
        for (const SideMembership& s : sides) along = along || s.operand == j;
        if (along) continue;
        int c = kPointUndecided;
        if (carry) {
          // Outside j's box the piece before was outside j without asking.
          const Piece& before = pieces_[static_cast<size_t>(g) - 1];
          int side = kPointUndecided;
          for (const auto& [op, told] : toldBefore)
            if (op == j) side = told;
          if (side == kPointUndecided && !locate.MayHold(j, before.mid)) side = kPointOutside;
          if (side != kPointUndecided) c = CarrySide(before, ref, j, side);
        }
        for (size_t f = 0; c == kPointUndecided && f < std::size(kSampleFractions); ++f) {
          GeoPoint q;
          if (!PointAtFraction(ref.curve, kSampleFractions[f], &q)) continue;
          c = locate.Classify(j, q);
          if (c != kPointInside && c != kPointOutside) c = kPointUndecided;
        }
        if (lone && (c == kPointInside || c == kPointOutside)) told.push_back({j, c});
        if (c == kPointInside) {
          sides.push_back({j, true, true});
        } else if (c != kPointOutside) {
          // Every point of the stretch lies on j's boundary, though no piece of j was found
          // along it: j's inside beside the stretch tells.
          SideMembership beside{j, false, false};
          if (!BesideStretch(ref, j, &locate, &beside)) return false;
          sides.push_back(beside);
        }
      }
      const bool leftIn = SideInResult(op_, sides, true, count);
      const bool keep = leftIn != SideInResult(op_, sides, false, count);
      if (pinched && CurveLength(ref.curve) <= kPinchedReachCuts * cut_)
        shortPinched_.push_back({refIndex, keep ? static_cast<int>(kept_.size()) : -1});
      if (!keep) continue;
      Piece& r = pieces_[static_cast<size_t>(refIndex)];
      kept_.push_back(leftIn ? Kept{r.curve, r.from, r.to, r.sense}
                             : Kept{r.curve, r.to, r.from, -r.sense});
      r.curve = nullptr;  // now the kept stretch's
    }
    BalanceShortPinched();
    return true;
  }

  // A pinched stretch no longer than the reach its sides are asked at may be judged apart from
  // the sliver around it: where a line crosses a notch near its tip, the notch's sides are cut at
  // both crossings and run across it there, the tip beyond is judged a spike of nothing, yet the
  // side asked beside the crossing may still land in the notch. The boundary then stops at both
  // ends of the stretch, one short of a stretch leaving and the other of one arriving; the other
  // judgement (kept the way that closes it, or dropped) closes it there and stands.
  void BalanceShortPinched() {
    if (shortPinched_.empty()) return;
    std::vector<int> net(points_.size(), 0);  // stretches leaving less those arriving
    for (const Kept& k : kept_) {
      ++net[static_cast<size_t>(k.from)];
      --net[static_cast<size_t>(k.to)];
    }
    std::vector<char> dropped(kept_.size(), 0);
    for (const auto& [g, keptAt] : shortPinched_) {
      Piece& p = pieces_[static_cast<size_t>(g)];
      const auto from = static_cast<size_t>(p.from), to = static_cast<size_t>(p.to);
      if (keptAt >= 0) {
        const Kept& k = kept_[static_cast<size_t>(keptAt)];
        const auto a = static_cast<size_t>(k.from), b = static_cast<size_t>(k.to);
        if (net[a] != 1 || net[b] != -1) continue;
        dropped[static_cast<size_t>(keptAt)] = 1;
        --net[a];
        ++net[b];
      } else if (p.curve && net[from] * net[to] == -1) {
        const bool forward = net[from] == -1;
        kept_.push_back(forward ? Kept{p.curve, p.from, p.to, p.sense} : Kept{p.curve, p.to, p.from, -p.sense});
        dropped.push_back(0);
        p.curve = nullptr;
        net[from] += forward ? 1 : -1;
        net[to] += forward ? -1 : 1;
      }
    }
    size_t w = 0;
    for (size_t i = 0; i < kept_.size(); ++i) {
      if (dropped[i]) FreeCurve(kept_[i].curve);
      else kept_[w++] = kept_[i];
    }
    kept_.resize(w);
  }

  // How far beside a pinched stretch its sides are asked: twice as far as its pieces' middles
  // lie from the one standing for it, at least the merge distance and at most as far as other
  // stretches are asked.
  double PinchedReach(const Piece& ref, int from, int to, const std::vector<int>& flat) const {
    double spread = 0;
    for (int k = from; k < to; ++k)
      spread = std::max(spread, DistanceToCurve(pieces_[static_cast<size_t>(flat[static_cast<size_t>(k)])].mid, ref.curve));
    return std::min(kPinchedReachCuts * cut_, std::max(merge_, 2 * spread));
  }

  // Whether the operand holds the points beside a pinched stretch: asked first `nearest` off
  // and, while a point asked lands on the operand's boundary, at two and four cut distances. A
  // piece fitted to its vertices may lie up to a cut distance off its operand's own curve, so
  // just past the stretch may still be on it; farther out first may pass a curve crossing near.
  // Its boundary runs both ways along the stretch as often, so crossing it leaves the operand's
  // side as it was: where the two sides come out apart, one point lies past another boundary of
  // the operand (a face beside the stretch thinner than the reach, as where a spike leaves a side
  // at a hair's angle), and the sides are asked closer in by the exact winding. Where none agree
  // the first answer stands.
  bool BesidePinched(const Piece& ref, int operand, OperandLocator* locate,
                     SideMembership* out, double nearest) const {
    std::optional<SideMembership> first;
    auto agreed = [&](double reach, bool exact) {
      SideMembership s;
      if (!BesideStretch(ref, operand, locate, &s, reach, exact)) return false;
      if (!first) first = s;
      if (s.left != s.right) return false;
      *out = s;
      return true;
    };
    if (agreed(nearest, false)) return true;
    for (const double reach : {2 * cut_, 4 * cut_})
      if (reach > nearest && agreed(reach, false)) return true;
    if (!first) return false;
    for (double reach = nearest / 2; reach >= nearest / 16; reach /= 2)
      if (agreed(reach, true)) return true;
    *out = *first;
    return true;
  }

  // The points `reach` (by default four cut distances) left and right of the middle of the
  // piece (left as the piece runs): farther off than the pieces of a stretch lie apart.
  bool BesidePoints(const Piece& ref, GeoPoint* left, GeoPoint* right, double reach = 0) const {
    CurveParam mid;
    CurveMidParam(ref.curve, &mid);
    GeoPoint m, t;
    if (!CurveEvaluate(ref.curve, mid, &m, &t)) return false;
    const double len = std::hypot(t.x, t.y);
    if (!(len > 0)) return false;
    const double d = (reach > 0 ? reach : 4 * cut_) * ref.sense / len;
    *left = {m.x - d * t.y, m.y + d * t.x};
    *right = {m.x + d * t.y, m.y - d * t.x};
    return true;
  }

  // Whether the operand holds the points beside the middle of the piece.
  bool BesideStretch(const Piece& ref, int operand, OperandLocator* locate,
                     SideMembership* out, double reach = 0, bool exact = false) const {
    GeoPoint left, right;
    if (!BesidePoints(ref, &left, &right, reach)) return false;
    const int l = exact ? locate->Winding(operand, left) : locate->Classify(operand, left, true),
              r = exact ? locate->Winding(operand, right) : locate->Classify(operand, right, true);
    if ((l != kPointInside && l != kPointOutside) || (r != kPointInside && r != kPointOutside))
      return false;
    *out = SideMembership{operand, l == kPointInside, r == kPointInside};
    return true;
  }

  // Whether a loop of an operand crosses itself. A loop winds round every point 0 times or
  // always the same one way once (touching itself, a spike or a slit of no width keep that)
  // and a crossing breaks that beside the vertex where it crosses: asked beside the loop's
  // pieces at each vertex it passes more than once, a merge distance off them (only this loop
  // is asked: no other boundary lies between), so as to land in the thin sliver that two edges
  // crossing at a shallow angle leave.
  bool LoopsCross() const {
    std::vector<std::unique_ptr<BoundaryIndex>> index(rings_.size());
    std::vector<long> way(rings_.size(), 0);
    const double onTol = SideTolerance();
    for (size_t v = 0; v + 1 < atFirst_.size(); ++v) {
      const int first = atFirst_[v], last = atFirst_[v + 1];
      for (int k = first; k < last && last - first > 2; ++k) {
        const Piece& p = pieces_[static_cast<size_t>(atPiece_[static_cast<size_t>(k)])];
        int ends = 0;
        for (int m = first; m < last; ++m)
          ends += pieces_[static_cast<size_t>(atPiece_[static_cast<size_t>(m)])].ring == p.ring;
        GeoPoint beside[2];
        if (ends <= 2 || !BesidePoints(p, &beside[0], &beside[1], merge_)) continue;
        auto& loop = index[static_cast<size_t>(p.ring)];
        if (!loop) loop = std::make_unique<BoundaryIndex>(ringLoops_[static_cast<size_t>(p.ring)]);
        for (const GeoPoint& q : beside) {
          long w = 0, &seen = way[static_cast<size_t>(p.ring)];
          const int c = loop->Winding(q, onTol, &w);
          if ((c != kPointInside && c != kPointOutside) || w == 0) continue;
          if (w * w > 1 || seen == -w) return true;
          seen = w;
        }
      }
    }
    return false;
  }

  // The courses of kept stretch k leaving its start and, run backwards, its end.
  bool CoursesOf(const Kept& k, Course* out, Course* back) const {
    const GeoCurve* c = k.curve;
    GeoPoint m;
    const double length = CurveLength(c);
    if (!CurveMidPoint(c, &m)) return false;
    for (const bool atEnd : {false, true}) {
      // Leaving the start of the way it runs is leaving the curve's start when it runs along it.
      const bool curveStart = (k.sense > 0) != atEnd;
      const CurveParam at = curveStart ? c->start : c->end;
      GeoPoint p, t;
      double kappa = 0;
      if (!CurveEvaluate(c, at, &p, &t) || !CurveCurvature(c, at, &kappa)) return false;
      // Leaving from the curve's start runs along it; from its end, against it.
      if (!curveStart) {
        t = GeoPoint{-t.x, -t.y};
        kappa = -kappa;
      }
      const double spread =
          length > 0 ? 8 * DBL_EPSILON * (std::fabs(p.x) + std::fabs(p.y)) / length : 0;
      *(atEnd ? back : out) = Course{t, kappa, GeoPoint{m.x - p.x, m.y - p.y}, spread};
    }
    return true;
  }

  // Every kept stretch followed, at the vertex it reaches, by the one leaving it that turns
  // farthest left; the stretches must pair up one to one. Loops that meet themselves are split
  // where they do.
  bool TraceLoops() {
    const int n = static_cast<int>(kept_.size());
    // The stretches leaving each vertex, in order: (vertex, stretch) pairs sorted.
    std::vector<std::pair<int, int>> leaving;
    leaving.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) leaving.push_back({kept_[static_cast<size_t>(i)].from, i});
    std::sort(leaving.begin(), leaving.end());
    // Each stretch's courses, measured where more than one stretch leaves a vertex.
    std::vector<Course> out(static_cast<size_t>(n)), back(static_cast<size_t>(n));
    std::vector<char> measured(static_cast<size_t>(n), 0);
    auto measure = [&](int i) {
      const auto k = static_cast<size_t>(i);
      if (!measured[k]) measured[k] = CoursesOf(kept_[k], &out[k], &back[k]) ? 1 : 2;
      return measured[k] == 1;
    };
    std::vector<int> next(static_cast<size_t>(n), -1), taken(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
      const int to = kept_[static_cast<size_t>(i)].to;
      auto it = std::lower_bound(leaving.begin(), leaving.end(), std::pair<int, int>{to, -1});
      if (it == leaving.end() || it->first != to) return false;  // the boundary stops here
      const Course& r = back[static_cast<size_t>(i)];
      // Where one stretch leaves, it follows whatever the turn.
      const bool alone = it + 1 == leaving.end() || (it + 1)->first != to;
      if (!alone && !measure(i)) return false;
      int best = alone ? it->second : -1;
      double bestTurn = 0;
      for (; !alone && it != leaving.end() && it->first == to; ++it) {
        const int c = it->second;
        if (!measure(c)) return false;
        const double turn = TurnFrom(r, out[static_cast<size_t>(c)]);
        const double same =
            best < 0 ? 0
                     : SameDirection(out[static_cast<size_t>(best)], out[static_cast<size_t>(c)]);
        // Of two leaving the same way, the one counter-clockwise of the other just off the
        // vertex turns farther left (the one bending more, where arcs leave tangent).
        if (best < 0 || turn > bestTurn + same ||
            (std::fabs(turn - bestTurn) <= same &&
             BendOrder(out[static_cast<size_t>(best)], out[static_cast<size_t>(c)]) > 0)) {
          best = c;
          bestTurn = turn;
        }
      }
      next[static_cast<size_t>(i)] = best;
      if (++taken[static_cast<size_t>(best)] > 1) return false;
    }
    std::vector<char> done(static_cast<size_t>(n), 0);
    std::vector<long> at(points_.size(), -1);  // vertex -> place in the walk, -1 when not in it
    for (int s = 0; s < n; ++s) {
      if (done[static_cast<size_t>(s)]) continue;
      std::vector<int> walk;
      for (int k = s; !done[static_cast<size_t>(k)]; k = next[static_cast<size_t>(k)]) {
        done[static_cast<size_t>(k)] = 1;
        const int v = kept_[static_cast<size_t>(k)].from;
        if (at[static_cast<size_t>(v)] >= 0) {
          // Back at a vertex of this walk: what ran since is a loop of its own.
          const auto from = static_cast<size_t>(at[static_cast<size_t>(v)]);
          loops_.emplace_back(walk.begin() + static_cast<std::ptrdiff_t>(from), walk.end());
          for (size_t w = from; w < walk.size(); ++w)
            at[static_cast<size_t>(kept_[static_cast<size_t>(walk[w])].from)] = -1;
          walk.resize(from);
        }
        at[static_cast<size_t>(v)] = static_cast<long>(walk.size());
        walk.push_back(k);
      }
      for (int k : walk) at[static_cast<size_t>(kept_[static_cast<size_t>(k)].from)] = -1;
      if (!walk.empty()) loops_.push_back(std::move(walk));
    }
    return true;
  }

  // The piece's curve with its ends exactly at its vertices a (its start) and b (its end): a
  // line between them, an arc of the same sweep between them, a full circle through a about
  // the same centre. Null when memory ran out; the curve is then freed.
  GeoCurve* FitCurve(GeoCurve* c, int a, int b) {
    const GeoPoint& A = VertexPoint(a);
    const GeoPoint& B = VertexPoint(b);
    GeoPoint s, e;
    if (!CurveStartPoint(c, &s) || !CurveEndPoint(c, &e)) return c;
    if (s.x == A.x && s.y == A.y && e.x == B.x && e.y == B.y) return c;
    moved_ = std::max({moved_, PointDistance2(s, A), PointDistance2(e, B)});
    GeoCurve* fitted = c;
    GeoPoint centre;
    if (c->kind == kCurveLine) {
      fitted = NewLineCurve(A, B);
    } else if (a == b) {
      // A stretch from a vertex round to it that is not a whole circle keeps its ends, which lie
      // within the merge distance: the loop joins them.
      if (IsCurveClosed(c) && ArcCurveCentre(c, &centre))
        fitted = NewArcCurveCentreEnds(centre, A, A, ArcCurveDirection(c));
    } else if (const double r = ArcCurveRadius(c); r > 0 && ArcCurveCentre(c, &centre)) {
      // The sweep its ends make about its centre, on the turn its length tells: a stretch of a
      // whole circle may run past its half, which the parameters of the circle's halves do not
      // tell, and ends moved along the circle keep it.
      const int dir = ArcCurveDirection(c);
      const double turned = dir * (std::atan2(B.y - centre.y, B.x - centre.x) - std::atan2(A.y - centre.y, A.x - centre.x));
      const double sweep = turned + 2 * M_PI * std::round((CurveLength(c) / r - turned) / (2 * M_PI));
      fitted = NewArcCurveFromBulge(A, B, dir * std::tan(sweep / 4));
    }
    if (fitted != c) FreeCurve(c);
    return fitted;
  }

  // The loops made, each as an outer boundary or an island by its orientation, the islands in
  // the smallest outer boundary that holds them, appended to result as regions.
  bool NestLoops(GeoList* result) {
    struct Made {
      GeoLoop* loop;
      double area, x;
    };
    std::vector<Made> outers, islands;
    auto freeAll = [&] {
      for (Made& m : outers) FreeLoop(m.loop);
      for (Made& m : islands) FreeLoop(m.loop);
    };
    // Each stretch's curves pass through this one list on their way into the loop.
    const std::unique_ptr<GeoList, void (*)(GeoList*)> parts(ListNew(),
                                                             [](GeoList* l) { ListFree(l); });
    for (auto& members : loops_) {
      // Each loop starts where chaining the stretches in the operands' order would have started
      // it: with the earliest stretch where that runs its curve's way, else just after it (the
      // chain of curves made in their own direction, then turned round).
      auto first = std::min_element(members.begin(), members.end());
      if (kept_[static_cast<size_t>(*first)].sense < 0 && ++first == members.end())
        first = members.begin();
      std::rotate(members.begin(), first, members.end());
      GeoLoop* loop = NewLoop(nullptr, nullptr);
      if (!loop) {
        freeAll();
        return false;
      }
      double perimeter = 0;
      bool ok = true;
      for (int k : members) {
        Kept& kp = kept_[static_cast<size_t>(k)];
        // Whether the loop closes is asked once, when every edge is in.
        auto enter = [&](GeoCurve* c) {
          perimeter += CurveLength(c);
          GeoEdge* e = NewEdge(loop, c, kp.sense);
          if (e && InsertEdgeKeepingClosed(loop, nullptr, e, true)) return;
          if (e) e->curve = nullptr;
          FreeEdge(e);
          FreeCurve(c);
          ok = false;
        };
        // A whole circle goes in as its two halves, as chained curves are; only an arc can be one.
        if (kp.curve->kind != kCurveArc) {
          enter(kp.curve);
          kp.curve = nullptr;
        } else if (!parts || !ListAppend(parts.get(), kp.curve)) {
          ok = false;
        } else {
          kp.curve = nullptr;
          NormaliseCurveList(parts.get());
          if (kp.sense < 0) ListReverse(parts.get());
          while (GeoCurve* c = static_cast<GeoCurve*>(ListFirstData(parts.get()))) {
            ListRemoveFirst(parts.get());
            enter(c);
          }
        }
        if (!ok) break;
      }
      if (!ok) {
        FreeLoop(loop);
        freeAll();
        return false;
      }
      // Every joint already meets exactly (a joining pass would move joints of straight runs).
      UpdateLoopClosed(loop);
      loop->flags |= LoopEndsConnected;
      const double area = LoopSignedArea(loop);
      // Narrower on average than half the merge distance: no more than the stretches' rounding.
      if (std::fabs(area) <= 0.25 * merge_ * perimeter || !std::isfinite(area)) {
        FreeLoop(loop);
        continue;
      }
      (area > 0 ? outers : islands).push_back({loop, area, LoopRightmostPoint(loop, nullptr)});
    }
    // The order the nesting of chained loops gives: the rightmost first, then the larger.
    auto nestingOrder = [](const Made& a, const Made& b) {
      if (a.x != b.x) return a.x > b.x;
      return std::fabs(a.area) > std::fabs(b.area);
    };
    std::stable_sort(outers.begin(), outers.end(), nestingOrder);
    std::stable_sort(islands.begin(), islands.end(), nestingOrder);
    std::vector<GeoBox> boxes;
    for (const Made& m : outers) boxes.push_back(m.loop->box);
    const BoxTree tree(boxes);
    std::vector<std::unique_ptr<BoundaryIndex>> rays(outers.size());
    std::vector<std::vector<GeoLoop*>> held(outers.size());
    std::vector<int> near;
    for (Made& isl : islands) {
      tree.Collect(Grown(isl.loop->box, 2 * cut_), &near);
      // Smallest first: the first that holds the island is its outer boundary.
      std::sort(near.begin(), near.end(), [&](int a, int b) {
        return outers[static_cast<size_t>(a)].area < outers[static_cast<size_t>(b)].area;
      });
      // Only an outer boundary whose box holds the island's can hold it (an island touching it
      // from inside reaches its box).
      const GeoBox& ib = isl.loop->box;
      near.erase(std::remove_if(near.begin(), near.end(),
                                [&](int o) {
                                  const GeoBox ob = Grown(outers[static_cast<size_t>(o)].loop->box, 2 * cut_);
                                  return ob.xmin > ib.xmin || ob.ymin > ib.ymin ||
                                         ob.xmax < ib.xmax || ob.ymax < ib.ymax;
                                }),
                 near.end());
      int holder = -1;
      for (GeoListNode* n = ListFirst(isl.loop->edges); n && holder < 0; n = ListNext(n)) {
        GeoPoint p;
        if (!CurveMidPoint(NodeEdge(n)->curve, &p)) continue;
        bool decided = true;
        for (int o : near) {
          auto& index = rays[static_cast<size_t>(o)];
          if (!index) index = std::make_unique<BoundaryIndex>(outers[static_cast<size_t>(o)].loop);
          const int c = index->Classify(p, SideTolerance());
          if (c == kPointInside) {
            holder = o;
            break;
          }
          if (c != kPointOutside) {
            decided = false;  // on a boundary: another point of the island tells
            break;
          }
        }
        if (decided && holder < 0) break;  // outside every outer boundary
      }
      if (holder < 0) {
        freeAll();
        return false;
      }
      held[static_cast<size_t>(holder)].push_back(isl.loop);
    }
    // Each outer boundary's loops listed; then each list made a region of the result.
    std::vector<GeoList*> lists(outers.size(), nullptr);
    bool ok = true;
    for (size_t o = 0; o < outers.size() && ok; ++o) {
      lists[o] = ListNew();
      ok = lists[o] && ListAppend(lists[o], outers[o].loop);
      for (GeoLoop* l : held[o]) ok = ok && ListAppend(lists[o], l);
    }
    if (!ok) {
      for (GeoList* l : lists) ListFree(l);
      freeAll();
      return false;
    }
    for (size_t o = 0; o < outers.size(); ++o) {
      GeoRegion* r = NewRegion(lists[o]);
      if (r && ListAppend(result, r)) continue;
      // The regions appended go with the result; the rest is freed here.
      if (r)
        FreeRegion(r);
      else
        FreeLoopList(lists[o]);
      for (size_t rest = o + 1; rest < outers.size(); ++rest) FreeLoopList(lists[rest]);
      return false;
    }
    return true;
  }

  // The result's area within what the operation guarantees of its operands' areas.
  bool AreaHolds(const GeoList* result) const {
    double largest = 0, smallest = INFINITY, sum = 0, rest = 0, first = 0, perimeter = 0, scale = 0;
    for (size_t k = 0; k < ops_.size(); ++k) {
      const double a = RegionArea(ops_[k]);
      largest = std::max(largest, a);
      smallest = std::min(smallest, a);
      sum += a;
      if (k == 0) first = a;
      else rest += a;
      scale += std::fabs(a);
    }
    for (const WorkEdge& e : edges_)
      perimeter += e.curve->kind == kCurveLine ? e.len : CurveLength(e.curve);
    double area = 0;
    for (GeoListNode* n = ListFirst(result); n; n = ListNext(n)) {
      const double a = RegionArea(NodeRegion(n));
      if (!(a > 0)) return false;  // every region has an inside
      area += a;
    }
    // Ends moved onto their vertices move the boundary by as much.
    const double slack = kMovedAreaFactor * (cut_ + moved_) * perimeter + kRelativeRounding * scale;
    switch (op_) {
      case BooleanOp::Unite:
        return area >= largest - slack && area <= sum + slack;
      case BooleanOp::Intersect:
        return area <= smallest + slack;
      case BooleanOp::Subtract:
        return area <= first + slack && area >= first - rest - slack;
    }
    return false;
  }

  const std::vector<const GeoRegion*>& ops_;
  BooleanOp op_;
  double merge_ = 0, cut_ = 0;
  bool crossed_ = false;
  double moved_ = 0;  // the farthest an end was moved onto its vertex
  std::vector<WorkEdge> edges_;
  std::vector<GeoCurve*> owned_;  // segments of polylines
  // Each edge's events, from one buffer freed with the arrangement.
  std::pmr::monotonic_buffer_resource eventPool_;
  std::vector<std::pmr::vector<Event>> events_;
  std::vector<std::pair<int, int>> joints_;
  std::vector<std::pair<int, int>> rings_;  // each loop's edges, first and one past the last
  std::vector<const GeoLoop*> ringLoops_;  // and the loop itself
  struct Touch {
    int a, b;  // its two crossings, points of edge owner_[a] and of edge `other`
    int other;
    double span;  // how far apart the crossings were found
  };
  std::vector<Touch> touches_;
  std::vector<char> touching_;                // by point: a crossing of a touch
  std::vector<GeoPoint> points_;
  std::vector<int> rank_;
  DisjointSets sets_;
  std::vector<int> rep_;
  std::vector<int> owner_;             // the edge each point is of
  std::vector<int> nearFirst_, near_;  // the edges near each edge
  std::vector<char> wild_;             // of each edge, whether its box cannot be trusted
  std::vector<Piece> pieces_;
  std::vector<int> atFirst_, atPiece_;  // the pieces at each vertex
  std::vector<Kept> kept_;
  // Pinched stretches no longer than the reach their sides are asked at: the piece standing for
  // each and its place in kept_ (-1: dropped).
  std::vector<std::pair<int, int>> shortPinched_;
  std::vector<std::vector<int>> loops_;
};

}  // namespace

namespace {

// An arc the engine cannot measure against its chord: one sweeping more than half a turn (a
// whole circle above all), or one running on from its circle's first half into the second.
bool WideArc(const GeoCurve* c) {
  if (!c || c->kind != kCurveArc) return false;
  const double r = ArcCurveRadius(c);
  return (c->start.t < 1 && c->end.t > 1) || (r > 0 && CurveLength(c) > M_PI * r);
}

// The arc as two arcs of half its sweep each, in its own direction; false when memory ran out.
bool HalveArc(const GeoCurve* c, GeoCurve** first, GeoCurve** second) {
  GeoPoint S, M, E;
  const double r = ArcCurveRadius(c);
  if (!CurveStartPoint(c, &S) || !CurveMidPoint(c, &M) || !CurveEndPoint(c, &E) || !(r > 0)) return false;
  const double bulge = ArcCurveDirection(c) * std::tan(CurveLength(c) / r / 8);
  *first = NewArcCurveFromBulge(S, M, bulge);
  *second = NewArcCurveFromBulge(M, E, bulge);
  if (*first && *second) return true;
  FreeCurve(*first);
  FreeCurve(*second);
  return false;
}

// A copy of the region with every wide arc halved, or null when it has none (or memory ran out:
// *failed then).
GeoRegion* WithoutWideArcs(const GeoRegion* r, bool* failed) {
  bool any = false;
  for (GeoListNode* ln = ListFirst(r->loops); ln && !any; ln = ListNext(ln))
    for (GeoListNode* n = ListFirst(NodeLoop(ln)->edges); n && !any; n = ListNext(n)) any = WideArc(NodeEdge(n)->curve);
  if (!any) return nullptr;
  GeoRegion* copy = CopyRegion(r);
  *failed = !copy;
  for (GeoListNode* ln = ListFirst(copy ? copy->loops : nullptr); ln && !*failed; ln = ListNext(ln)) {
    GeoLoop* loop = NodeLoop(ln);
    for (GeoListNode* n = ListFirst(loop->edges); n && !*failed; n = ListNext(n)) {
      GeoEdge* e = NodeEdge(n);
      GeoCurve *a = nullptr, *b = nullptr;
      if (!WideArc(e->curve)) continue;
      *failed = !HalveArc(e->curve, &a, &b);
      if (*failed) break;
      FreeCurve(e->curve);
      // The second half follows the first the way the edge runs.
      e->curve = e->sense > 0 ? a : b;
      GeoEdge* rest = NewEdge(loop, e->sense > 0 ? b : a, e->sense);
      *failed = !rest || !InsertEdgeAtNode(loop, n, rest, false);
      if (*failed && rest) FreeEdge(rest);
      else if (*failed) FreeCurve(e->sense > 0 ? b : a);
      else n = ListNext(n);
    }
    UpdateLoopBox(loop);
  }
  if (*failed) {
    FreeRegion(copy);
    return nullptr;
  }
  return copy;
}

}  // namespace

namespace {
thread_local BooleanFault lastFault = BooleanFault::None;
}  // namespace

bool CombineOperands(const std::vector<const GeoRegion*>& operands, BooleanOp op, GeoList* out) {
  lastFault = BooleanFault::NoResult;
  if (!out) return false;
  for (const GeoRegion* r : operands)
    if (!r) return false;
  lastFault = BooleanFault::None;
  if (operands.empty()) return true;
  lastFault = BooleanFault::NoResult;
  // The engine measures every arc against its chord: wider arcs go in halved.
  std::vector<const GeoRegion*> ops(operands);
  std::vector<std::unique_ptr<GeoRegion, decltype(&FreeRegion)>> copies;
  bool failed = false;
  for (const GeoRegion*& r : ops)
    if (GeoRegion* c = failed ? nullptr : WithoutWideArcs(r, &failed)) {
      copies.emplace_back(c, &FreeRegion);
      r = c;
    }
  if (failed) return false;
  Arrangement arrangement(ops, op);
  if (arrangement.Run(out)) {
    lastFault = BooleanFault::None;
    return true;
  }
  if (arrangement.Crossed()) lastFault = BooleanFault::LoopsCross;
  return false;
}

BooleanFault LastBooleanFault() {
  return lastFault;
}
void SetBooleanFault(BooleanFault fault) {
  lastFault = fault;
}

namespace {

// Distance of p from a line or arc curve as the engine cuts an edge by it, from the foot on the
// curve or else its nearer end (DistanceToCurve measures an arc across its chord, which near
// a steep end is much farther than the arc). 0 where no foot is found: taken as near.
double FootDistance(const GeoPoint& p, const GeoCurve* c) {
  if (c->kind == kCurveLine) return DistanceToCurve(p, c);
  GeoPoint s, e, foot;
  double t = 0;
  if (!CurveStartPoint(c, &s) || !CurveEndPoint(c, &e) || !FootParam(c, p, &t)) return 0;
  const double ends = std::min(PointDistance2(p, s), PointDistance2(p, e));
  if (t < c->start.t || t > c->end.t) return ends;
  return CurveEvalPoint(c, ParamOn(c, t), &foot) ? std::min(ends, PointDistance2(p, foot)) : 0;
}

// A curve of a region's loop and its ends.
struct EndedCurve {
  const GeoCurve* curve;
  GeoPoint ends[2];
};

// Whether two curves of one region come within `reach` of each other anywhere but at the
// joints given (points where the loop runs from one to the other): a crossing found by the
// engine's own intersection, or an end of one beside the other. Curves that come no nearer
// than that give the engine no vertex but their joints and no edge to cut.
bool CurvesMeet(const EndedCurve& ca, const EndedCurve& cb, const std::vector<GeoPoint>& joints, double reach,
                GeoList* xs) {
  const GeoCurve *a = ca.curve, *b = cb.curve;
  auto atJoint = [&](const GeoPoint& p) {
    for (const GeoPoint& j : joints)
      if (WithinReach(p, j, reach)) return true;
    return false;
  };
  for (const EndedCurve* c : {&ca, &cb}) {
    const GeoCurve* other = c == &ca ? b : a;
    // An end outside the other's box grown by the reach is farther than the reach from it.
    const GeoBox near = Grown(other->box, reach);
    for (const GeoPoint& p : c->ends)
      if (p.x >= near.xmin && p.x <= near.xmax && p.y >= near.ymin && p.y <= near.ymax && !atJoint(p) &&
          !(FootDistance(p, other) > reach))
        return true;
  }
  if (a->kind == kCurveLine && b->kind == kCurveLine) {
    // Lines from one joint meet again only along each other, where an end of one lies on the
    // other; lines apart at their ends meet only by crossing, each one's ends on either side of
    // the other (an end near the other's carrier but beyond its end crosses nothing).
    if (!joints.empty()) return false;
    auto side = [](const GeoPoint* s, const GeoPoint& p) {
      return CrossProduct(GeoPoint{s[1].x - s[0].x, s[1].y - s[0].y}, GeoPoint{p.x - s[0].x, p.y - s[0].y});
    };
    return side(ca.ends, cb.ends[0]) * side(ca.ends, cb.ends[1]) < 0 &&
           side(cb.ends, ca.ends[0]) * side(cb.ends, ca.ends[1]) < 0;
  }
  IntersectCurves(a, b, xs);
  bool meet = false;
  for (GeoListNode* n = ListFirst(xs); n; n = ListNext(n)) {
    const auto* x = static_cast<const CurveIntersection*>(ListData(n));
    // A crossing the engine would drop (not a number, or beyond an end) still counts: this
    // only tells where the whole engine need not run.
    meet = meet || !std::isfinite(x->pt.x) || !std::isfinite(x->pt.y) || !atJoint(x->pt);
    FreeIntersection(ListData(n));
  }
  ListClear(xs);
  return meet;
}

}  // namespace

bool RegionMayMeetItself(const GeoRegion* region) {
  if (!region) return true;
  struct Item {
    EndedCurve c;  // its ends the way the loop runs
    int ring;
  };
  std::vector<Item> items;
  std::vector<std::pair<int, int>> rings;  // [first, end) of each loop's items
  std::vector<const GeoLoop*> islands;
  const GeoLoop* outer = nullptr;
  bool anyArc = false;
  for (GeoListNode* ln = ListFirst(region->loops); ln; ln = ListNext(ln)) {
    const GeoLoop* loop = NodeLoop(ln);
    if (!loop->closed || LoopOrientation(loop) != (outer ? kLoopCw : kLoopCcw)) return true;
    if (outer) islands.push_back(loop);
    else outer = loop;
    const int first = static_cast<int>(items.size());
    for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
      const GeoEdge* e = NodeEdge(n);
      // A polyline may cross itself inside one edge: the engine finds that, this does not.
      if (!e->curve || (e->curve->kind != kCurveLine && e->curve->kind != kCurveArc)) return true;
      anyArc = anyArc || e->curve->kind == kCurveArc;
      Item it{{e->curve, {}}, static_cast<int>(rings.size())};
      if (!EdgeStartPoint(e, &it.c.ends[0]) || !EdgeEndPoint(e, &it.c.ends[1]) || !BoxTree::Trusted(e->curve->box))
        return true;
      for (const GeoPoint& p : it.c.ends)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return true;
      items.push_back(it);
    }
    if (static_cast<int>(items.size()) == first) return true;
    rings.push_back({first, static_cast<int>(items.size())});
  }
  if (!outer) return true;
  // Twice the distance within which the engine cuts an edge at a vertex: a margin over its
  // own tests, which only costs an engine run where loops come that near.
  const double reach = 2 * kCutFactor * GeoTolerance;
  // Only arcs are asked the engine's intersection.
  GeoList* xs = anyArc ? ListNew() : nullptr;
  if (anyArc && !xs) return true;
  // The pairs of edges within reach, by the engine's own sweep.
  std::vector<GeoBox> boxes;
  boxes.reserve(items.size());
  for (const Item& it : items) boxes.push_back(Grown(it.c.curve->box, reach));
  std::vector<int> first, near;
  const auto every = [](int, int) { return true; };
  MeetingBoxes(boxes, every, &first, &near);
  std::vector<GeoPoint> joints;
  bool meet = false;
  for (int i = 0; i < static_cast<int>(items.size()) && !meet; ++i)
    for (int k = first[static_cast<size_t>(i)]; k < first[static_cast<size_t>(i) + 1] && !meet;
         ++k) {
      const int j = near[static_cast<size_t>(k)];
      if (j <= i) continue;
      const Item &a = items[static_cast<size_t>(i)], &b = items[static_cast<size_t>(j)];
      // Edges that follow each other in their loop meet at their joint.
      joints.clear();
      if (a.ring == b.ring) {
        const auto& [begin, end] = rings[static_cast<size_t>(a.ring)];
        if (j == i + 1) joints.push_back(a.c.ends[1]);
        if (i == begin && j == end - 1) joints.push_back(a.c.ends[0]);
      }
      meet = CurvesMeet(a.c, b.c, joints, reach, xs);
    }
  if (xs) ListFree(xs);
  if (meet) return true;
  if (islands.empty()) return false;
  // Loops that meet nowhere lie wholly inside or outside each other: one point of each island
  // tells.
  LoopContainment holder({outer});
  for (const GeoLoop* island : islands) {
    GeoPoint p;
    bool inside = false;
    if (!LoopStartPoint(island, &p)) return true;
    holder.ForEachHolder(p, [&](int, int c) { inside = c == kPointInside; });
    if (!inside) return true;
  }
  return false;
}

}  // namespace orvel
