// CGAL as the exact judge of region Booleans (CgalJudge.h). This is the only file that includes
// CGAL; it is compiled on its own, outside the test program's unity batches.
#include "CgalJudge.h"

#include <CGAL/Boolean_set_operations_2.h>
#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/General_polygon_set_2.h>
#include <CGAL/Gps_circle_segment_traits_2.h>
#include <CGAL/iterator.h>

#include <cmath>
#include <exception>
#include <iterator>
#include <list>
#include <vector>

#include "geomkernel/curves/CurveSupport.h"
#include "geomkernel/curves/GeoCurve.h"

namespace orvel::test {

namespace cgal_judge {

using Kernel = CGAL::Exact_predicates_exact_constructions_kernel;
using Traits = CGAL::Gps_circle_segment_traits_2<Kernel>;
using PolygonSet = CGAL::General_polygon_set_2<Traits>;
using Polygon = Traits::General_polygon_2;
using PolygonWithHoles = Traits::General_polygon_with_holes_2;
using Curve = Traits::Curve_2;
using XCurve = Traits::X_monotone_curve_2;
using KPoint = Kernel::Point_2;

// One edge of a loop as CGAL is given it: from `from` to the next edge's `from`, straight or
// through `mid`.
struct Edge {
  GeoPoint from, mid;
  bool arc;
};

GeoPoint EdgePoint(const GeoEdge* e, double f) {
  const GeoCurve* c = e->curve;
  const double t = e->sense > 0 ? c->start.t + f * (c->end.t - c->start.t) : c->end.t - f * (c->end.t - c->start.t);
  GeoPoint q;
  CurveEvalPoint(c, CurveParam{t, static_cast<int>(t)}, &q);
  return q;
}

// The loop's edges, a full circle (an arc that ends where it starts) as two halves.
std::vector<Edge> LoopEdges(const GeoLoop* loop) {
  std::vector<Edge> edges;
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
    const GeoEdge* e = NodeEdge(n);
    const GeoPoint s = EdgePoint(e, 0), end = EdgePoint(e, 1);
    if (!IsArcCurve(e->curve)) {
      edges.push_back({s, s, false});
    } else if (s.x == end.x && s.y == end.y) {
      edges.push_back({s, EdgePoint(e, 0.25), true});
      edges.push_back({EdgePoint(e, 0.5), EdgePoint(e, 0.75), true});
    } else {
      edges.push_back({s, EdgePoint(e, 0.5), true});
    }
  }
  // Edges that shrank to a point give CGAL nothing to join.
  std::vector<Edge> kept;
  for (size_t i = 0; i < edges.size(); ++i) {
    const GeoPoint& next = edges[(i + 1) % edges.size()].from;
    if (edges[i].from.x != next.x || edges[i].from.y != next.y) kept.push_back(edges[i]);
  }
  return kept;
}

// Twice the signed area of the loop, in doubles, its arcs' middles as corners: its direction.
// Taken about the first corner, so that a tiny loop far out keeps its digits.
double TwiceSignedArea(const std::vector<Edge>& edges) {
  if (edges.empty()) return 0;
  const GeoPoint o = edges[0].from;
  double a = 0;
  GeoPoint p{0, 0};
  auto to = [&](const GeoPoint& q) {
    const GeoPoint r{q.x - o.x, q.y - o.y};
    a += p.x * r.y - r.x * p.y;
    p = r;
  };
  for (size_t i = 0; i < edges.size(); ++i) {
    if (edges[i].arc) to(edges[i].mid);
    to(edges[(i + 1) % edges.size()].from);
  }
  return a;
}

// The loop as a CGAL polygon running counter-clockwise.
Polygon LoopPolygon(const GeoLoop* loop) {
  std::vector<Edge> edges = LoopEdges(loop);
  if (TwiceSignedArea(edges) < 0) {
    // Run it backwards: edge i then goes from edge i + 1's start to its own.
    std::vector<Edge> back;
    for (size_t i = edges.size(); i-- > 0;) back.push_back({edges[(i + 1) % edges.size()].from, edges[i].mid, edges[i].arc});
    edges.swap(back);
  }
  Traits traits;
  auto makeXMonotone = traits.make_x_monotone_2_object();
  Polygon polygon;
  for (size_t i = 0; i < edges.size(); ++i) {
    const GeoPoint& p = edges[i].from;
    const GeoPoint& q = edges[(i + 1) % edges.size()].from;
    const KPoint kp(p.x, p.y), kq(q.x, q.y);
    // Three collinear points make CGAL's segment.
    const Curve curve = edges[i].arc ? Curve(kp, KPoint(edges[i].mid.x, edges[i].mid.y), kq) : Curve(Kernel::Segment_2(kp, kq));
    // The x-monotone pieces in order (an arc or a segment makes no isolated points).
    std::vector<XCurve> pieces;
    makeXMonotone(curve, CGAL::dispatch_output<XCurve, Traits::Point_2>(std::back_inserter(pieces), CGAL::Emptyset_iterator()));
    for (const XCurve& x : pieces) polygon.push_back(x);
  }
  return polygon;
}

// The region: its outer loop less each island.
PolygonSet RegionSet(const GeoRegion* region) {
  PolygonSet set;
  bool outer = true;
  for (GeoListNode* n = ListFirst(region->loops); n; n = ListNext(n)) {
    const Polygon p = LoopPolygon(NodeLoop(n));
    if (outer)
      set.insert(p);
    else
      set.difference(p);
    outer = false;
  }
  return set;
}

// The union of the regions: those of one loop joined all at once (CGAL's divide and conquer),
// those with islands one by one.
PolygonSet OperandSet(const CgalOperand& regions) {
  std::vector<Polygon> plain;
  for (const GeoRegion* r : regions)
    if (ListCount(r->loops) == 1) plain.push_back(LoopPolygon(NodeLoop(ListFirst(r->loops))));
  PolygonSet set;
  set.join(plain.begin(), plain.end());
  for (const GeoRegion* r : regions)
    if (ListCount(r->loops) > 1) set.join(RegionSet(r));
  return set;
}

// The signed area between the curve and the origin o: the triangle (o, source, target) and,
// for an arc, the circular segment between its chord and the arc (added where the arc runs
// counter-clockwise about its centre).
double CurveArea(const XCurve& cv, const GeoPoint& o) {
  const double x1 = CGAL::to_double(cv.source().x()) - o.x, y1 = CGAL::to_double(cv.source().y()) - o.y;
  const double x2 = CGAL::to_double(cv.target().x()) - o.x, y2 = CGAL::to_double(cv.target().y()) - o.y;
  double area = 0.5 * (x1 * y2 - x2 * y1);
  if (!cv.is_circular()) return area;
  const auto circle = cv.supporting_circle();
  const double cx = CGAL::to_double(circle.center().x()) - o.x, cy = CGAL::to_double(circle.center().y()) - o.y;
  const double r2 = CGAL::to_double(circle.squared_radius());
  const double ux = x1 - cx, uy = y1 - cy, vx = x2 - cx, vy = y2 - cy;
  const double sign = cv.orientation() == CGAL::COUNTERCLOCKWISE ? 1 : -1;
  // The sweep from source to target the arc's way round. An x-monotone arc lies on one half
  // of its circle: its sweep is within [0, pi], so a turn just below 0 is a rounding of a
  // sweep of nearly nothing and one just above -pi a half circle's.
  double sweep = sign * std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
  if (sweep < -M_PI / 2)
    sweep += 2 * M_PI;
  else if (sweep < 0)
    sweep = 0;
  // theta - sin theta loses its digits to cancellation for small sweeps: its series there.
  const double s2 = sweep * sweep;
  const double excess = sweep < 1e-2 ? sweep * s2 / 6 * (1 - s2 / 20 * (1 - s2 / 42)) : sweep - std::sin(sweep);
  return area + sign * 0.5 * r2 * excess;
}

double SetArea(const PolygonSet& set, const GeoPoint& o) {
  std::list<PolygonWithHoles> parts;
  set.polygons_with_holes(std::back_inserter(parts));
  double area = 0;
  for (const PolygonWithHoles& part : parts) {
    for (auto c = part.outer_boundary().curves_begin(); c != part.outer_boundary().curves_end(); ++c)
      area += CurveArea(*c, o);
    // Holes run clockwise: their areas come out negative.
    for (auto h = part.holes_begin(); h != part.holes_end(); ++h)
      for (auto c = h->curves_begin(); c != h->curves_end(); ++c) area += CurveArea(*c, o);
  }
  return area;
}

// A point near the operands, from which areas are summed: far from the origin the terms of the
// sum would otherwise lose the small result's digits.
GeoPoint Origin(const CgalOperand& regions) {
  for (const GeoRegion* r : regions)
    if (GeoListNode* l = ListFirst(r->loops))
      if (GeoListNode* e = ListFirst(NodeLoop(l)->edges)) return EdgePoint(NodeEdge(e), 0);
  return {0, 0};
}

}  // namespace cgal_judge

using namespace cgal_judge;

double CgalAreas::Of(JudgeOp op) const {
  switch (op) {
    case JudgeOp::Unite:
      return a + b - intersection;
    case JudgeOp::Subtract:
      return a - intersection;
    case JudgeOp::Intersect:
      return intersection;
  }
  return NAN;
}

CgalAreas CgalBooleanAreas(const CgalOperand& a, const CgalOperand& b) {
  CgalAreas out;
  try {
    const GeoPoint o = Origin(a);
    const PolygonSet sa = OperandSet(a), sb = OperandSet(b);
    PolygonSet both = sa;
    both.intersection(sb);
    out.a = SetArea(sa, o);
    out.b = SetArea(sb, o);
    out.intersection = SetArea(both, o);
  } catch (const std::exception& e) {
    out.error = e.what();
  }
  return out;
}

double CgalUnionArea(const CgalOperand& regions, std::string* error) {
  try {
    return SetArea(OperandSet(regions), Origin(regions));
  } catch (const std::exception& e) {
    *error = e.what();
    return NAN;
  }
}

}  // namespace orvel::test
