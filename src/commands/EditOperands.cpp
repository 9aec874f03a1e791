// The operands of the Edit page's shaping commands and the visible-end tests.
#include "commands/EditOperands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "commands/EditSupport.h"
#include "document/ChildForm.h"
#include "document/DocumentTolerance.h"
#include "platform/AngleTurns.h"

namespace orvel {

namespace {

/// The part of the window the user sees, in millimetres.
struct VisibleWindow {
  double xa = 0, xb = 0, yb = 0, ya = 0;  // left, right, bottom, top
  int Outcode(Point2 p) const {
    int code = 0;
    if (p.x < xa) code |= 1;
    if (p.x > xb) code |= 2;
    if (p.y < yb) code |= 4;
    if (p.y > ya) code |= 8;
    return code;
  }
};

VisibleWindow WindowOf(TChildForm& w) {
  const ViewClipRect& c = w.clip();
  const WorldPoint a = ScreenToWorld(w.transform(), static_cast<int>(c.left), static_cast<int>(c.top));
  const WorldPoint b = ScreenToWorld(w.transform(), static_cast<int>(c.right), static_cast<int>(c.bottom));
  return {a.x, b.x, b.y, a.y};
}

/// Cohen-Sutherland: clips a -> b to the window, each point keeping its role; false when no
/// part lies inside.
bool ClipToWindow(const VisibleWindow& v, Point2& a, Point2& b) {
  int ca = v.Outcode(a), cb = v.Outcode(b);
  // Each round moves one point onto an edge it lay beyond, so four rounds per point suffice.
  for (int round = 0; round < 8; ++round) {
    if ((ca | cb) == 0) return true;
    if (ca & cb) return false;
    const int out = ca ? ca : cb;
    Point2 p;
    const double dx = b.x - a.x, dy = b.y - a.y;
    if (out & 8) p = {a.x + dx * (v.ya - a.y) / dy, v.ya};
    else if (out & 4) p = {a.x + dx * (v.yb - a.y) / dy, v.yb};
    else if (out & 2) p = {v.xb, a.y + dy * (v.xb - a.x) / dx};
    else p = {v.xa, a.y + dy * (v.xa - a.x) / dx};
    if (out == ca) {
      a = p;
      ca = v.Outcode(a);
    } else {
      b = p;
      cb = v.Outcode(b);
    }
  }
  return (ca | cb) == 0;
}

Point2 ArcPoint(Point2 c, double r, double angle) {
  return {c.x + r * std::cos(angle), c.y + r * std::sin(angle)};
}

}  // namespace

EditOperands& EditOperandsOf(TChildForm& w) { return w.session().StepState<EditOperands>(); }

void TakeElement(EditOperands& o, const Drawing& d, std::int32_t index, Point2 click) {
  o.element = index;
  o.elementKind = static_cast<std::uint8_t>(d.Header(index).Type());
  o.elementGeometry = d.Geometry(index);
  o.elementHeader = d.Header(index);
  o.elementClick = click;
}

void TakeBoundary(EditOperands& o, const Drawing& d, std::int32_t index, Point2 click) {
  o.boundary = index;
  const int kind = d.Header(index).Type();
  o.boundaryKind = static_cast<std::uint8_t>(kind == kEntityPoint ? kPointBoundary : kind);
  o.boundaryGeometry = d.Geometry(index);
  o.boundaryHeader = d.Header(index);
  o.boundaryClick = click;
}

void TakePointBoundary(EditOperands& o, Point2 p, Point2 click) {
  o.boundaryKind = kPointBoundary;
  o.boundaryGeometry = EntityGeometry{};
  o.boundaryGeometry.SetD(0, p.x);
  o.boundaryGeometry.SetD(1, p.y);
  o.boundaryClick = click;
}

bool IsPickNearerLineEnd(TChildForm& w, Point2 pick, Point2 start, Point2 end) {
  if (!ClipToWindow(WindowOf(w), start, end)) return false;
  return Distance(start, pick) >= Distance(end, pick);
}

bool IsPickNearerArcEnd(TChildForm& w, Point2 pick, Point2 centre, double r, double start,
                        double end) {
  const VisibleWindow v = WindowOf(w);
  const std::array<std::array<Point2, 2>, 4> edges{{
      {{{v.xa, v.yb}, {v.xa, v.ya}}},
      {{{v.xa, v.ya}, {v.xb, v.ya}}},
      {{{v.xb, v.ya}, {v.xb, v.yb}}},
      {{{v.xb, v.yb}, {v.xa, v.yb}}},
  }};
  std::vector<double> cuts;
  for (const auto& e : edges) {
    const Intersections x = LineCircleIntersection(e[0], e[1], centre, r);
    if (x.count != 2) continue;  // a tangent point does not cut the arc
    for (const Point2 p : {x.first, x.second}) {
      if (!IsFootInsideSegment(e[0], e[1], p) || !IsInArcSpan(centre, start, end, p)) continue;
      // Angles measured from the start, so that an arc across angle 0 sorts along its span.
      double a = AngleFrom(centre, p);
      a = WithTurns(a, TurnsUpTo(a, start, kTwoPi), kTwoPi);
      a = WithTurns(a, TurnsDownBelow(a, start + kTwoPi, kTwoPi), -kTwoPi);
      cuts.push_back(a);
    }
  }
  double pieceStart = start, pieceEnd = end;
  if (!cuts.empty()) {
    cuts.push_back(end);
    std::sort(cuts.begin(), cuts.end());
    double best = 0;
    double from = start;
    for (std::size_t i = 0; i < cuts.size(); ++i) {
      const double d = PointArcDistance(centre, r, from, cuts[i], pick);
      if (i == 0 || d < best) {
        best = d;
        pieceStart = from;
        pieceEnd = cuts[i];
      }
      from = cuts[i];
    }
  }
  return Distance(ArcPoint(centre, r, pieceStart), pick) >= Distance(ArcPoint(centre, r, pieceEnd), pick);
}

}  // namespace orvel
