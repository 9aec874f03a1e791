// Clipper as the judge of region results, an exact-enough test of a loop's sides crossing, and
// the seeded shapes the differential tests share.
#include "ClipperJudge.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/curves/CurveMeasures.h"
#include "geomkernel/curves/CurveSupport.h"
#include "geomkernel/curves/GeoArc.h"
#include "geomkernel/loops/LoopChaining.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopRepairs.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel::test {

namespace clipper_judge {

using ClipperLib::IntPoint;

IntPoint GridPoint(const GeoPoint& q) {
  return IntPoint(std::llround(q.x * kJudgeScale), std::llround(q.y * kJudgeScale));
}

// The closed loop through the points, side i a line or an arc of bulges[i], turned as wanted.
GeoLoop* BulgeLoop(const std::vector<GeoPoint>& pts, const std::vector<double>& bulges, bool ccw) {
  GeoList* curves = ListNew();
  if (!curves) return nullptr;
  const size_t n = pts.size();
  for (size_t i = 0; i < n; ++i) {
    const GeoPoint& s = pts[i];
    const GeoPoint& e = pts[(i + 1) % n];
    const double b = i < bulges.size() ? bulges[i] : 0;
    GeoCurve* c = b != 0 ? NewArcCurveFromBulge(s, e, b) : NewLineCurve(s, e);
    if (c && !ListAppend(curves, c)) FreeCurve(c);
  }
  GeoLoop* loop = BuildLoopFromCurves(nullptr, curves, nullptr, GeoTolerance);
  ListFreeWith(curves, FreeCurve);
  if (loop) OrientLoop(loop, ccw);
  return loop;
}

// n corners about the centre at radii between lo and hi times r, starting at a random angle.
std::vector<GeoPoint> StarCorners(std::mt19937& rng, const GeoPoint& c, double r, int n, double lo,
                                  double hi) {
  std::uniform_real_distribution<double> unit(0, 1);
  const double phase = unit(rng) * 2 * M_PI;
  std::vector<GeoPoint> pts;
  for (int i = 0; i < n; ++i) {
    const double a = phase + 2 * M_PI * (i + 0.3 * (unit(rng) - 0.5)) / n;
    const double rr = r * (lo + (hi - lo) * unit(rng));
    pts.push_back({c.x + rr * std::cos(a), c.y + rr * std::sin(a)});
  }
  return pts;
}


// ---- proper crossings of a loop's sides, from their own definitions -----------------------------
// A loop may cross itself by far less than Clipper's grid (an arc leaving a line's end turning
// back along it curls back across it a fraction of a micrometre deep). Two sides cross properly
// where each passes from one side of the other's line or circle to the other side there, by
// more than the rounding of long double arithmetic, away from their ends: a touch, tangent or
// at a vertex, never shows two such sides.

using Real = long double;

struct RealPoint {
  Real x, y;
};
RealPoint operator+(RealPoint a, RealPoint b) { return {a.x + b.x, a.y + b.y}; }
RealPoint operator-(RealPoint a, RealPoint b) { return {a.x - b.x, a.y - b.y}; }
RealPoint operator*(Real k, RealPoint a) { return {k * a.x, k * a.y}; }
Real Dot(RealPoint a, RealPoint b) { return a.x * b.x + a.y * b.y; }
Real Cross(RealPoint a, RealPoint b) { return a.x * b.y - a.y * b.x; }
Real Norm(RealPoint a) { return std::sqrt(Dot(a, a)); }

// Multiple of the long double epsilon times the sizes involved that a side's distance from the
// other's line or circle must pass to count as reached: well above the rounding of the few
// operations it takes.
constexpr Real kCrossingRoundingFactor = 1024;

// A side of a loop relative to an origin near it: the line from s to s + chord, or the arc of
// that chord and bulge, its centre at s - sc, radius r and signed sweep.
struct RealSide {
  RealPoint s, chord;
  bool arc = false;
  RealPoint sc;  // from the centre to s, from the chord and bulge alone
  Real r = 0, sweep = 0;
};

RealSide MakeRealSide(const LoopSide& side, RealPoint origin) {
  RealSide r;
  r.s = {Real(side.s.x) - origin.x, Real(side.s.y) - origin.y};
  r.chord = {Real(side.e.x) - side.s.x, Real(side.e.y) - side.s.y};
  if (side.bulge == 0) return r;
  const Real b = side.bulge, half = 0.5L;
  r.arc = true;
  // The centre lies off the chord's middle by (1 - b^2) / (4 b) of the chord, to its left for
  // a counter-clockwise arc.
  const RealPoint left{-r.chord.y, r.chord.x};
  r.sc = Real(-1) * (half * r.chord + ((1 - b * b) / (4 * b)) * left);
  r.r = Norm(r.chord) * (1 + b * b) / (4 * std::fabs(b));
  r.sweep = 4 * std::atan(b);
  return r;
}

// The point of the side at t in [0, 1].
RealPoint SidePoint(const RealSide& side, Real t) {
  if (!side.arc) return side.s + t * side.chord;
  const Real a = side.sweep * t, h = std::sin(a / 2), c1 = -2 * h * h, s1 = std::sin(a);
  return side.s + RealPoint{c1 * side.sc.x - s1 * side.sc.y, s1 * side.sc.x + c1 * side.sc.y};
}

// Where q, a point of the side's line or circle, lies along the side (0 at s, 1 at its end).
Real SideParam(const RealSide& side, RealPoint q) {
  if (!side.arc) return Dot(q - side.s, side.chord) / Dot(side.chord, side.chord);
  const RealPoint cq = (q - side.s) + side.sc;
  Real a = std::atan2(Cross(side.sc, cq), Dot(side.sc, cq));
  if (side.sweep > 0 && a < 0) a += 2 * Real(M_PI);
  if (side.sweep < 0 && a > 0) a -= 2 * Real(M_PI);
  return a / side.sweep;
}

// Signed distance, near it, of q from the side's line or circle (outside positive).
Real SideDistance(const RealSide& side, RealPoint q) {
  const RealPoint d = q - side.s;
  if (!side.arc) return Cross(side.chord, d) / Norm(side.chord);
  return (Dot(d, d) + 2 * Dot(d, side.sc)) / (2 * side.r);
}

// The points the lines or circles of a and b share (none where they coincide or are parallel).
std::vector<RealPoint> SupportMeetings(const RealSide& a, const RealSide& b) {
  std::vector<RealPoint> out;
  if (!a.arc && !b.arc) {
    const Real den = Cross(a.chord, b.chord);
    if (den == 0) return out;
    out.push_back(a.s + (Cross(b.s - a.s, b.chord) / den) * a.chord);
    return out;
  }
  if (a.arc != b.arc) {
    const RealSide& line = a.arc ? b : a;
    const RealSide& arc = a.arc ? a : b;
    // |w + u chord + sc|^2 = r^2 with w from the arc's start to the line's, r^2 = |sc|^2.
    const RealPoint w = line.s - arc.s;
    const Real A = Dot(line.chord, line.chord), B = Dot(line.chord, w + arc.sc),
               C = Dot(w, w) + 2 * Dot(w, arc.sc), disc = B * B - A * C;
    if (disc < 0) return out;
    const Real q = -(B + std::copysign(std::sqrt(disc), B));
    if (q != 0) out.push_back(line.s + (q / A) * line.chord);
    if (q != 0 && C / q != q / A) out.push_back(line.s + (C / q) * line.chord);
    return out;
  }
  const RealPoint ca = a.s - a.sc, cb = b.s - b.sc, d = cb - ca;
  const Real dd = Norm(d);
  if (dd == 0) return out;
  const Real along = (a.r * a.r - b.r * b.r + dd * dd) / (2 * dd), h2 = a.r * a.r - along * along;
  if (h2 < 0) return out;
  const RealPoint foot = ca + (along / dd) * d, off = (std::sqrt(h2) / dd) * RealPoint{-d.y, d.x};
  out.push_back(foot + off);
  if (h2 > 0) out.push_back(foot - off);
  return out;
}

// Whether, at its meeting at parameter t with the other side's line or circle, `side` passes
// from one side of that to the other by more than `rounding`: looked at halfway to the
// neighbouring meetings (or its ends) before and after.
bool PassesThrough(const RealSide& side, const RealSide& other, Real t, const std::vector<Real>& meetings,
                   Real rounding) {
  Real before = 0, after = 1;
  for (const Real m : meetings) {
    if (m < t && m > before) before = m;
    if (m > t && m < after) after = m;
  }
  const Real d0 = SideDistance(other, SidePoint(side, (before + t) / 2));
  const Real d1 = SideDistance(other, SidePoint(side, (t + after) / 2));
  return std::fabs(d0) > rounding && std::fabs(d1) > rounding && (d0 > 0) != (d1 > 0);
}

// What a distance of a or b from the other's line or circle must pass to count as reached.
Real CrossingRounding(const RealSide& a, const RealSide& b) {
  Real extent = 0, radius = 0;
  for (const RealSide* side : {&a, &b}) {
    extent = std::max({extent, Norm(side->s), Norm(side->s + side->chord), side->r});
    if (side->arc) radius = radius == 0 ? side->r : std::min(radius, side->r);
  }
  return kCrossingRoundingFactor * std::numeric_limits<Real>::epsilon() *
         (extent + (radius > 0 ? extent * extent / radius : 0));
}

// Whether p and q cross properly; where, in *at.
bool SidesCross(const LoopSide& p, const LoopSide& q, RealPoint* at) {
  // Relative to their shared joint, where there is one, so that what lies near it is exact.
  auto same = [](const GeoPoint& u, const GeoPoint& v) { return u.x == v.x && u.y == v.y; };
  const GeoPoint o = same(p.e, q.s) ? p.e : same(q.e, p.s) ? q.e : p.s;
  const RealPoint origin{o.x, o.y};
  const RealSide a = MakeRealSide(p, origin), b = MakeRealSide(q, origin);
  if (Dot(a.chord, a.chord) == 0 || Dot(b.chord, b.chord) == 0) return false;
  const Real rounding = CrossingRounding(a, b);
  const std::vector<RealPoint> meetings = SupportMeetings(a, b);
  std::vector<Real> ta, tb;
  for (const RealPoint& m : meetings) {
    ta.push_back(SideParam(a, m));
    tb.push_back(SideParam(b, m));
  }
  for (size_t i = 0; i < meetings.size(); ++i)
    if (ta[i] > 0 && ta[i] < 1 && tb[i] > 0 && tb[i] < 1 && PassesThrough(a, b, ta[i], ta, rounding) &&
        PassesThrough(b, a, tb[i], tb, rounding)) {
      *at = origin + meetings[i];
      return true;
    }
  return false;
}

// Whether side k runs along side m's line or circle through x, inside k: a spike of no width
// there, whose two strands a side crossing it crosses both at once, as a touch.
bool RunsAlongAt(const LoopSide& k, const LoopSide& m, RealPoint x) {
  const RealSide a = MakeRealSide(m, x), b = MakeRealSide(k, x);
  if (a.arc != b.arc || Dot(b.chord, b.chord) == 0) return false;
  const Real rounding = CrossingRounding(a, b);
  const bool along = a.arc ? Norm((a.s - a.sc) - (b.s - b.sc)) <= rounding && std::fabs(a.r - b.r) <= rounding
                           : std::fabs(SideDistance(a, b.s)) <= rounding &&
                                 std::fabs(SideDistance(a, b.s + b.chord)) <= rounding;
  const Real t = SideParam(b, {0, 0});
  return along && t > 0 && t < 1;
}

// The loop's sides as it runs; false for a curve other than a line or an arc.
bool LoopSides(const GeoLoop* loop, std::vector<LoopSide>* sides) {
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
    const GeoEdge* e = NodeEdge(n);
    const GeoCurve* c = e->curve;
    LoopSide side{};
    if (IsLineCurve(c)) {
      if (!EdgeStartPoint(e, &side.s) || !EdgeEndPoint(e, &side.e)) return false;
    } else if (IsArcCurve(c)) {
      const GeoArc& arc = *CurveArc(c);
      if (c->start.t == 0 && c->end.t == 1) {
        side = {ArcStartPoint(arc), ArcEndPoint(arc), arc.bulge};
      } else if (c->end.t > 1 || !ArcSegmentData(arc, c->start.t, c->end.t, &side.s, &side.e, &side.bulge)) {
        return false;
      }
      if (e->sense < 0) side = {side.e, side.s, -side.bulge};
    } else {
      return false;
    }
    sides->push_back(side);
  }
  return true;
}

}  // namespace clipper_judge

using namespace clipper_judge;

ClipperLib::Path LoopPath(const GeoLoop* loop, double chordError) {
  ClipperLib::Path path;
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
    const GeoEdge* e = NodeEdge(n);
    const GeoCurve* c = e->curve;
    auto at = [&](double f) {
      const double t = e->sense > 0 ? c->start.t + f * (c->end.t - c->start.t)
                                    : c->end.t - f * (c->end.t - c->start.t);
      GeoPoint q;
      CurveEvalPoint(c, CurveParam{t, static_cast<int>(t)}, &q);
      return q;
    };
    // An arc's parameter runs unevenly along it (deep arcs most of all): each chord is halved
    // until it lies within the chord error of the circle.
    const GeoArc* arc = IsArcCurve(c) ? static_cast<const GeoArc*>(c->geometry) : nullptr;
    const double r = arc && !arc->collapsed ? BulgeArcRadius(*arc) : -1;
    const int segs = std::max(1, CurveSegmentCount(c, c->start.t, c->end.t, chordError));
    for (int i = 0; i < segs; ++i) {
      std::vector<std::pair<double, GeoPoint>> stack = {{static_cast<double>(i + 1) / segs, at(static_cast<double>(i + 1) / segs)}};
      double f0 = static_cast<double>(i) / segs;
      GeoPoint p0 = at(f0);
      path.push_back(GridPoint(p0));
      while (!stack.empty()) {
        const auto [f1, p1] = stack.back();
        const double half = std::hypot(p1.x - p0.x, p1.y - p0.y) / 2;
        if (r > 0 && half < r && r - std::sqrt(r * r - half * half) > chordError && f1 - f0 > 1e-12) {
          const double fm = (f0 + f1) / 2;
          stack.push_back({fm, at(fm)});
          continue;
        }
        stack.pop_back();
        if (!stack.empty()) path.push_back(GridPoint(p1));
        f0 = f1;
        p0 = p1;
      }
    }
  }
  return path;
}

ClipperLib::Paths RegionPaths(const GeoRegion* region) {
  ClipperLib::Paths out;
  for (GeoListNode* n = ListFirst(region->loops); n; n = ListNext(n))
    out.push_back(LoopPath(NodeLoop(n)));
  return out;
}

ClipperLib::Paths RegionListPaths(const GeoList* regions) {
  ClipperLib::Paths out;
  for (GeoListNode* n = ListFirst(regions); n; n = ListNext(n)) {
    const ClipperLib::Paths one = RegionPaths(NodeRegion(n));
    out.insert(out.end(), one.begin(), one.end());
  }
  return out;
}

double PathsArea(const ClipperLib::Paths& paths) {
  double a = 0;
  for (const auto& path : paths) a += ClipperLib::Area(path);
  return a / (kJudgeScale * kJudgeScale);
}

bool CrossesFinely(const GeoRegion* region) {
  for (GeoListNode* n = ListFirst(region->loops); n; n = ListNext(n)) {
    // Sides that cross exactly say so without polygonising the loop at the fine chords.
    std::vector<LoopSide> sides;
    if (LoopSides(NodeLoop(n), &sides) && LoopSidesCross(sides)) return true;
    const ClipperLib::Path p = LoopPath(NodeLoop(n), 1e-8);
    ClipperLib::Clipper c;
    c.AddPath(p, ClipperLib::ptSubject, true);
    ClipperLib::Paths united;
    c.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    // Areas in square nanometres.
    double area = 0;
    for (const ClipperLib::Path& u : united) area += ClipperLib::Area(u);
    if (std::fabs(std::fabs(area) - std::fabs(ClipperLib::Area(p))) > 100) return true;
  }
  return false;
}

bool LoopSidesCross(const std::vector<LoopSide>& sides) {
  for (size_t i = 0; i < sides.size(); ++i)
    for (size_t j = i + 1; j < sides.size(); ++j) {
      RealPoint at;
      if (!SidesCross(sides[i], sides[j], &at)) continue;
      bool spike = false;
      for (size_t k = 0; k < sides.size() && !spike; ++k)
        spike = k != i && k != j && (RunsAlongAt(sides[k], sides[i], at) || RunsAlongAt(sides[k], sides[j], at));
      if (!spike) return true;
    }
  return false;
}

double RegionPerimeter(const GeoRegion* region) {
  double len = 0;
  for (GeoListNode* n = ListFirst(region->loops); n; n = ListNext(n))
    for (GeoListNode* e = ListFirst(NodeLoop(n)->edges); e; e = ListNext(e))
      len += CurveLength(NodeEdge(e)->curve);
  return len;
}

int HoleCount(const GeoList* regions) {
  int h = 0;
  for (GeoListNode* n = ListFirst(regions); n; n = ListNext(n))
    h += ListCount(NodeRegion(n)->loops) - 1;
  return h;
}

int ClipperOuterCount(const ClipperLib::PolyTree& tree, int* holes) {
  int outers = 0;
  *holes = 0;
  for (ClipperLib::PolyNode* n = tree.GetFirst(); n; n = n->GetNext()) {
    if (n->IsHole())
      ++*holes;
    else
      ++outers;
  }
  return outers;
}

const char* JudgeOpName(JudgeOp op) {
  switch (op) {
    case JudgeOp::Unite:
      return "union";
    case JudgeOp::Subtract:
      return "difference";
    case JudgeOp::Intersect:
      return "intersection";
  }
  return "?";
}

ClipperAnswer ClipperBoolean(JudgeOp op, const ClipperLib::Paths& subject,
                             const ClipperLib::Paths& clip) {
  ClipperLib::Clipper c;
  c.AddPaths(subject, ClipperLib::ptSubject, true);
  c.AddPaths(clip, ClipperLib::ptClip, true);
  const ClipperLib::ClipType type = op == JudgeOp::Unite      ? ClipperLib::ctUnion
                                    : op == JudgeOp::Subtract ? ClipperLib::ctDifference
                                                              : ClipperLib::ctIntersection;
  ClipperLib::PolyTree tree;
  c.Execute(type, tree, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  ClipperAnswer answer;
  answer.outers = ClipperOuterCount(tree, &answer.holes);
  ClipperLib::Paths paths;
  ClipperLib::PolyTreeToPaths(tree, paths);
  answer.area = PathsArea(paths);
  return answer;
}

double ClipperOffsetArea(const ClipperLib::Paths& paths, double d, double* perimeter, ClipperLib::Paths* solution) {
  ClipperLib::ClipperOffset off(2.0, kJudgeChordError * kJudgeScale);
  off.AddPaths(paths, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
  ClipperLib::Paths own;
  ClipperLib::Paths& sol = solution ? *solution : own;
  off.Execute(sol, d * kJudgeScale);
  *perimeter = 0;
  for (const ClipperLib::Path& p : sol)
    for (size_t i = 0; i < p.size(); ++i) {
      const ClipperLib::IntPoint &u = p[i], &v = p[(i + 1) % p.size()];
      *perimeter += std::hypot(double(u.X - v.X), double(u.Y - v.Y)) / kJudgeScale;
    }
  return PathsArea(sol);
}

double JudgeAreaSlack(double perimeter) {
  return kJudgeChordError * perimeter + 4 * perimeter / kJudgeScale + 1e-6;
}

GeoRegion* BulgePolygonRegion(const std::vector<GeoPoint>& pts, const std::vector<double>& bulges,
                              const std::vector<std::vector<GeoPoint>>& islands,
                              const std::vector<std::vector<double>>& islandBulges) {
  GeoList* loops = ListNew();
  GeoLoop* outer = loops ? BulgeLoop(pts, bulges, true) : nullptr;
  if (!outer || !ListAppend(loops, outer)) {
    FreeLoop(outer);
    ListFree(loops);
    return nullptr;
  }
  for (size_t i = 0; i < islands.size(); ++i) {
    GeoLoop* l = BulgeLoop(islands[i], i < islandBulges.size() ? islandBulges[i] : std::vector<double>{},
                           false);
    if (l && !ListAppend(loops, l)) FreeLoop(l);
  }
  return NewRegion(loops);
}

GeoRegion* SlotRegion(const GeoPoint& a, const GeoPoint& b, double r) {
  const double len = std::hypot(b.x - a.x, b.y - a.y);
  const GeoPoint d{(b.x - a.x) / len, (b.y - a.y) / len};
  const GeoPoint n{-d.y * r, d.x * r};  // to the left of a to b
  // Counter-clockwise: the right side forward, the half circle round b, the left side back and
  // the half circle round a.
  return BulgePolygonRegion({{a.x - n.x, a.y - n.y},
                             {b.x - n.x, b.y - n.y},
                             {b.x + n.x, b.y + n.y},
                             {a.x + n.x, a.y + n.y}},
                            {0, 1, 0, 1});
}

GeoRegion* DumbbellRegion(double r1, double r2, double h, double gap, double angle) {
  const double c1 = -r1 - gap / 2, c2 = r2 + gap / 2;
  const double x1 = c1 + std::sqrt(r1 * r1 - h * h), x2 = c2 - std::sqrt(r2 * r2 - h * h);
  const double b1 = std::tan((2 * M_PI - 2 * std::asin(h / r1)) / 4);
  const double b2 = std::tan((2 * M_PI - 2 * std::asin(h / r2)) / 4);
  std::vector<GeoPoint> pts = {{x1, -h}, {x2, -h}, {x2, h}, {x1, h}};
  const double cs = std::cos(angle), sn = std::sin(angle);
  for (GeoPoint& p : pts) p = {p.x * cs - p.y * sn, p.x * sn + p.y * cs};
  return BulgePolygonRegion(pts, {0.0, b2, 0.0, b1});
}

GeoRegion* OpenRingRegion(double R, double r, double slit, double start) {
  const double ga = std::asin(slit / 2 / R), gi = std::asin(slit / 2 / r);
  auto polar = [](double rr, double a) { return GeoPoint{rr * std::cos(a), rr * std::sin(a)}; };
  const double outer = 2 * M_PI - 2 * ga, inner = 2 * M_PI - 2 * gi;
  return BulgePolygonRegion({polar(R, start + ga), polar(R, start - ga), polar(r, start - gi), polar(r, start + gi)},
                            {std::tan(outer / 4), 0.0, -std::tan(inner / 4), 0.0});
}

GeoRegion* ShiftedCopy(const GeoRegion* region, const GeoPoint& v) {
  GeoRegion* c = CopyRegion(region);
  if (c) TranslateRegion(c, v);
  return c;
}

GeoRegion* RandomPolygonWithHoles(std::mt19937& rng, const GeoPoint& centre, double size) {
  std::uniform_real_distribution<double> unit(0, 1);
  const double r = size / 2;
  const int n = 5 + static_cast<int>(unit(rng) * 8);
  const std::vector<GeoPoint> outer = StarCorners(rng, centre, r, n, 0.65, 1.0);
  // The corners lie at least 0.65 r out and the sides between them at least 0.65 r cos(0.6 pi
  // / 5) ~ 0.55 r: islands within 0.5 r of the centre stay inside, one on each side of it.
  std::vector<std::vector<GeoPoint>> islands;
  const int holes = static_cast<int>(unit(rng) * 3);
  const double side = unit(rng) < 0.5 ? 1 : -1;
  for (int h = 0; h < holes; ++h) {
    const double s = (h == 0 ? side : -side) * r * (0.22 + 0.02 * unit(rng));
    const GeoPoint c{centre.x + s, centre.y + r * 0.1 * (unit(rng) - 0.5)};
    islands.push_back(StarCorners(rng, c, r * 0.2, 3 + static_cast<int>(unit(rng) * 4), 0.6, 1.0));
  }
  return BulgePolygonRegion(outer, {}, islands);
}

GeoRegion* RandomSlot(std::mt19937& rng, const GeoPoint& centre, double size) {
  std::uniform_real_distribution<double> unit(0, 1);
  const double a = unit(rng) * 2 * M_PI;
  const double half = size * (0.2 + 0.25 * unit(rng));
  const double r = size * (0.08 + 0.15 * unit(rng));
  const GeoPoint d{half * std::cos(a), half * std::sin(a)};
  return SlotRegion({centre.x - d.x, centre.y - d.y}, {centre.x + d.x, centre.y + d.y}, r);
}

GeoRegion* RandomCircle(std::mt19937& rng, const GeoPoint& centre, double size) {
  std::uniform_real_distribution<double> unit(0, 1);
  return CircleRegion(centre, size * (0.25 + 0.25 * unit(rng)));
}

GeoRegion* RandomBulgePolygon(std::mt19937& rng, const GeoPoint& centre, double size) {
  std::uniform_real_distribution<double> unit(0, 1);
  const int n = 5 + static_cast<int>(unit(rng) * 5);
  const std::vector<GeoPoint> pts = StarCorners(rng, centre, size / 2, n, 0.75, 1.0);
  std::vector<double> bulges;
  for (int i = 0; i < n; ++i)
    bulges.push_back(unit(rng) < 0.5 ? 0 : 0.5 * (unit(rng) - 0.5));
  return BulgePolygonRegion(pts, bulges);
}

GeoRegion* RandomShape(std::mt19937& rng, const GeoPoint& centre, double size) {
  switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
    case 0:
      return RandomPolygonWithHoles(rng, centre, size);
    case 1:
      return RandomSlot(rng, centre, size);
    case 2:
      return RandomCircle(rng, centre, size);
    default:
      return RandomBulgePolygon(rng, centre, size);
  }
}

uint32_t JudgeSeed(const char* variable, uint32_t fallback) {
  const char* text = std::getenv(variable);
  const uint32_t seed = text && *text ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : fallback;
  std::printf("seed %u (set %s to repeat it)\n", seed, variable);
  return seed;
}

int JudgeCaseCount(const char* variable, int fallback) {
  const char* text = std::getenv(variable);
  const int n = text && *text ? std::atoi(text) : fallback;
  return n > 0 ? n : fallback;
}

}  // namespace orvel::test
