// Hatch generation: the scan from the start point, the crossings of each line with the marked
// boundaries, and their pairing. The lines advance in one direction only, so the boundaries a
// line can meet are kept in a sweep: an element joins when the lines reach its extent and
// leaves behind it; the crossings are collected from the elements of the sweep in store order.
#include "commands/Hatching.h"

#include <algorithm>
#include <cmath>

#include "document/DocumentTolerance.h"
#include "document/Drawing.h"
#include "document/PlaneGeometry.h"
#include "platform/AngleTurns.h"

namespace orvel {

namespace {

/// How far the hatch line and the far point reach from the origin of the scan (mm).
constexpr double kFarDistance = 99999;
/// The start point search begins with this distance.
constexpr double kStartSearchDistance = 9999900.0;
/// Circles and arcs offer start points this far apart (radians).
constexpr double kStartSampleStep = 0.087;
/// A line through a vertex moves on by this part of the pitch.
constexpr double kRetryStep = 0.01;
/// Crossings closer than this are a vertex or a touching boundary.
constexpr double kCoincidentCrossings = 0.00005;
/// Added to every element's extent across the lines, so that the sweep never leaves out an
/// element the intersection would still count (a circle the line only grazes within the
/// intersection's tolerance included).
constexpr double kExtentMargin = 0.000001;

struct Boundary {
  int kind = 0;
  Point2 a, b;           // a line
  Point2 c;              // a circle or arc
  double r = 0, start = 0, end = 0;
  double lo = 0, hi = 0;  // extent across the lines
};

double Dot(Point2 p, Point2 u) { return p.x * u.x + p.y * u.y; }

std::vector<Boundary> MarkedBoundaries(const Drawing& d, Point2 across) {
  std::vector<Boundary> out;
  for (std::int32_t i = 0; i < d.Count(); ++i) {
    if (!d.State(i).Has(EntityState::kTempMark)) continue;
    const EntityHeader& h = d.Header(i);
    Boundary b;
    b.kind = h.Type();
    if (b.kind == kEntityLine) {
      const LineGeometry l = GetLine(d.Geometry(i));
      b.a = {l.x1, l.y1};
      b.b = {l.x2, l.y2};
      const double pa = Dot(b.a, across), pb = Dot(b.b, across);
      b.lo = std::min(pa, pb) - kExtentMargin;
      b.hi = std::max(pa, pb) + kExtentMargin;
    } else if (b.kind == kEntityCircle || b.kind == kEntityArc) {
      const ArcGeometry a = GetArc(d.Geometry(i));
      b.c = {a.cx, a.cy};
      b.r = a.r;
      b.start = b.kind == kEntityCircle ? 0 : a.start;
      b.end = b.kind == kEntityCircle ? kTwoPi : a.end;
      // A line is taken as touching the circle a little beyond its radius.
      const double reach = std::sqrt(a.r * a.r + 2 * kGeometryEpsilon) + kExtentMargin;
      const double centre = Dot(b.c, across);
      b.lo = centre - reach;
      b.hi = centre + reach;
      if (b.kind == kEntityArc) {
        // An arc reaches the circle's extreme only where its span holds that direction.
        const double extra = reach - a.r;
        const Point2 s{a.cx + a.r * std::cos(a.start), a.cy + a.r * std::sin(a.start)};
        const Point2 e{a.cx + a.r * std::cos(a.end), a.cy + a.r * std::sin(a.end)};
        const double ps = Dot(s, across), pe = Dot(e, across);
        const Point2 high{a.cx + a.r * across.x, a.cy + a.r * across.y};
        const Point2 low{a.cx - a.r * across.x, a.cy - a.r * across.y};
        if (!IsInArcSpanClosed(b.c, a.start, a.end, high)) b.hi = std::max(ps, pe) + extra;
        if (!IsInArcSpanClosed(b.c, a.start, a.end, low)) b.lo = std::min(ps, pe) - extra;
      }
    } else {
      continue;
    }
    out.push_back(b);
  }
  return out;
}

/// The boundary point nearest the far point (the first one on equal distances).
Point2 StartPoint(const std::vector<Boundary>& boundaries, Point2 far) {
  Point2 s;
  double best = kStartSearchDistance;
  auto offer = [&](Point2 p) {
    const double d = Distance(p, far);
    if (d < best) {
      best = d;
      s = p;
    }
  };
  for (const Boundary& b : boundaries) {
    if (b.kind == kEntityLine) {
      offer(b.a);
      offer(b.b);
      continue;
    }
    // A turn at most: the arc of a damaged file may be stored far wider.
    const int maxSamples = StepsInATurn(kStartSampleStep);
    int samples = 0;
    for (double t = b.start; t < b.end && samples < maxSamples; t += kStartSampleStep, ++samples)
      offer({b.c.x + b.r * std::cos(t), b.c.y + b.r * std::sin(t)});
  }
  return s;
}

void AddCrossings(const Boundary& b, Point2 e1, Point2 e2, std::vector<Point2>& out) {
  if (b.kind == kEntityLine) {
    const auto p = LineLineIntersection(e1, e2, b.a, b.b);
    if (p && IsFootOnSegment(b.a, b.b, *p)) out.push_back(*p);
    return;
  }
  const Intersections x = LineCircleIntersection(e1, e2, b.c, b.r);
  for (int k = 0; k < x.count; ++k) {
    const Point2 p = k == 0 ? x.first : x.second;
    if (b.kind == kEntityCircle || IsInArcSpanClosed(b.c, b.start, b.end, p)) out.push_back(p);
  }
}

/// Bubble sort by distance from e1: equal distances keep their order.
void SortAlong(std::vector<Point2>& points, Point2 e1) {
  for (std::size_t pass = 0; pass + 1 < points.size(); ++pass)
    for (std::size_t i = 0; i + 1 < points.size() - pass; ++i)
      if (Distance(points[i], e1) > Distance(points[i + 1], e1)) std::swap(points[i], points[i + 1]);
}

bool NeedsRetry(const std::vector<Point2>& points) {
  if (points.size() % 2 == 1) return true;
  for (std::size_t i = 0; i + 1 < points.size(); ++i)
    if (Distance(points[i], points[i + 1]) < kCoincidentCrossings) return true;
  return false;
}

}  // namespace

HatchOutcome GenerateHatching(const Drawing& d, double angleDegrees, double pitch,
                              std::vector<HatchSegment>& out, HatchLimits limits) {
  out.clear();
  const double theta = DegToRad(angleDegrees);
  const Point2 dir{std::cos(theta), std::sin(theta)};
  const Point2 across{std::cos(theta + kHalfPi), std::sin(theta + kHalfPi)};
  const Point2 step{pitch * across.x, pitch * across.y};
  const Point2 far{kFarDistance * std::cos(theta - kHalfPi), kFarDistance * std::sin(theta - kHalfPi)};

  const std::vector<Boundary> boundaries = MarkedBoundaries(d, across);
  Point2 s = StartPoint(boundaries, far);
  s = {s.x + step.x, s.y + step.y};

  // The sweep: boundaries by where their extent begins, and those the lines reach now.
  std::vector<std::size_t> byStart(boundaries.size());
  for (std::size_t i = 0; i < byStart.size(); ++i) byStart[i] = i;
  std::sort(byStart.begin(), byStart.end(),
            [&](std::size_t a, std::size_t b) { return boundaries[a].lo < boundaries[b].lo; });
  std::size_t next = 0;
  std::vector<std::size_t> active;  // in store order

  std::vector<Point2> crossings;
  for (;;) {
    const double offset = Dot(s, across);
    for (; next < byStart.size() && boundaries[byStart[next]].lo <= offset; ++next)
      active.insert(std::lower_bound(active.begin(), active.end(), byStart[next]), byStart[next]);
    std::erase_if(active, [&](std::size_t i) { return boundaries[i].hi < offset; });

    const Point2 e1{s.x + kFarDistance * dir.x, s.y + kFarDistance * dir.y};
    const Point2 e2{s.x - kFarDistance * dir.x, s.y - kFarDistance * dir.y};
    crossings.clear();
    for (std::size_t i : active) {
      AddCrossings(boundaries[i], e1, e2, crossings);
      if (static_cast<int>(crossings.size()) > limits.maxCrossings) return HatchOutcome::TooManyCrossings;
    }
    SortAlong(crossings, e1);
    if (NeedsRetry(crossings)) {
      s = {s.x + kRetryStep * step.x, s.y + kRetryStep * step.y};
      continue;
    }
    for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
      const Point2 a = crossings[k], b = crossings[k + 1];
      out.push_back({static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(b.x),
                     static_cast<float>(b.y)});
      if (static_cast<int>(out.size()) > limits.maxSegments) return HatchOutcome::TooManySegments;
    }
    if (crossings.empty()) return HatchOutcome::Done;
    s = {s.x + step.x, s.y + step.y};
  }
}

}  // namespace orvel
