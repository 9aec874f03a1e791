// Regions whose loops touch (TouchingShapes.h).
#include "TouchingShapes.h"

#include <cmath>
#include <utility>

#include "ClipperJudge.h"
#include "LoopTestSupport.h"
#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopRepairs.h"

namespace orvel::test {

using ClipperLib::Paths;

/// The closed loop through the points in the order given, side i a line or an arc of
/// bulges[i]; unlike the judge's loops it is neither re-chained nor turned, so a loop may pass
/// through one point twice.
GeoLoop* LoopAsDrawn(const std::vector<GeoPoint>& pts, const std::vector<double>& bulges) {
  GeoLoop* l = NewLoop(nullptr, nullptr);
  for (size_t i = 0; l && i < pts.size(); ++i) {
    const GeoPoint &s = pts[i], &e = pts[(i + 1) % pts.size()];
    const double b = i < bulges.size() ? bulges[i] : 0;
    AddEdgeForCurve(l, b != 0 ? NewArcCurveFromBulge(s, e, b) : NewLineCurve(s, e), 1, TurnUnknown, true);
  }
  if (l) {
    UpdateLoopClosed(l);
    UpdateLoopBox(l);
  }
  return l;
}

GeoRegion* RegionOfLoops(const std::vector<GeoLoop*>& loops) {
  GeoList* list = ListNew();
  for (GeoLoop* l : loops) ListAppend(list, l);
  return NewRegion(list);
}

GeoPoint Turned(const GeoPoint& p, double angle, const GeoPoint& shift) {
  const double c = std::cos(angle), s = std::sin(angle);
  return {shift.x + p.x * c - p.y * s, shift.y + p.x * s + p.y * c};
}

std::vector<GeoPoint> TurnedAll(std::vector<GeoPoint> pts, double angle, const GeoPoint& shift) {
  for (GeoPoint& p : pts) p = Turned(p, angle, shift);
  return pts;
}

// A 60 x 40 plate at (10, -5) with a hole of radius rr tangent to side `side` (0 bottom, 1
// right, 2 top, 3 left) from inside, `along` of the way along it; the hole as one full circle,
// as two half circles meeting at the touch, or as two half circles meeting elsewhere.
GeoRegion* PlateWithTangentHole(int side, double along, double rr, int form, GeoPoint* centre) {
  const double x = 10, y = -5, w = 60, h = 40;
  const GeoPoint touch = side == 0   ? GeoPoint{x + along * w, y}
                         : side == 1 ? GeoPoint{x + w, y + along * h}
                         : side == 2 ? GeoPoint{x + along * w, y + h}
                                     : GeoPoint{x, y + along * h};
  const GeoPoint inward = side == 0 ? GeoPoint{0, 1} : side == 1 ? GeoPoint{-1, 0} : side == 2 ? GeoPoint{0, -1} : GeoPoint{1, 0};
  *centre = {touch.x + rr * inward.x, touch.y + rr * inward.y};
  GeoLoop* hole;
  if (form == 0) {
    hole = CircleLoop(*centre, rr);
  } else {
    const double a = form == 1 ? std::atan2(-inward.y, -inward.x) : 0.7;
    const GeoPoint p{centre->x + rr * std::cos(a), centre->y + rr * std::sin(a)};
    const GeoPoint q{2 * centre->x - p.x, 2 * centre->y - p.y};
    hole = LoopAsDrawn({p, q}, {1, 1});
  }
  OrientLoop(hole, false);
  GeoLoop* outer = LoopAsDrawn({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
  return RegionOfLoops({outer, hole});
}

// A disc of radius R about c with a hole (a circle of radius r, or a square of half side r)
// centred hx along the slit, reached by a slit of no width at angle a: one loop. *judge gets
// the same region as an outer loop and a hole.
GeoRegion* Keyhole(const GeoPoint& c, double R, double hx, double r, bool square, double a, Paths* judge,
                   std::vector<RegionPtr>* plain) {
  auto at = [&](double x, double y) { return Turned({x, y}, a, c); };
  std::vector<GeoPoint> pts = {at(R, 0), at(-R, 0), at(R, 0)};
  std::vector<double> bulges = {1, 1, 0};
  std::vector<GeoPoint> hole;
  std::vector<double> holeBulges;
  if (square) {
    hole = {at(hx + r, 0), at(hx + r, -r), at(hx - r, -r), at(hx - r, r), at(hx + r, r)};
    holeBulges = {0, 0, 0, 0, 0};
  } else {
    hole = {at(hx + r, 0), at(hx - r, 0)};
    holeBulges = {-1, -1};
  }
  // The drawn loop: round the disc, in along the slit, round the hole back to its start, and
  // out along the slit again.
  pts.insert(pts.end(), hole.begin(), hole.end());
  pts.push_back(hole.front());
  bulges.insert(bulges.end(), holeBulges.begin(), holeBulges.end());
  bulges.push_back(0);
  GeoRegion* drawn = RegionOfLoops({LoopAsDrawn(pts, bulges)});
  RegionPtr clean(BulgePolygonRegion({at(R, 0), at(-R, 0)}, {1, 1}, {hole}, {holeBulges}));
  *judge = RegionPaths(clean.get());
  if (plain) plain->push_back(std::move(clean));
  return drawn;
}

// A 100 x 50 plate turned by a about the origin with a hole lying along its bottom side from x0
// to x0 + w: a rectangle h deep, or a half disc. *judge gets the notched outline.
GeoRegion* NotchedPlate(double x0, double w, double h, bool round, double a, Paths* judge,
                        std::vector<RegionPtr>* plain) {
  const std::vector<GeoPoint> plate = TurnedAll({{0, 0}, {100, 0}, {100, 50}, {0, 50}}, a);
  std::vector<GeoPoint> hole;
  std::vector<double> holeBulges;
  std::vector<GeoPoint> outline;
  std::vector<double> outlineBulges;
  if (round) {
    hole = TurnedAll({{x0, 0}, {x0 + w, 0}}, a);
    holeBulges = {0, 1};  // along the side, then back over the half disc
    outline = TurnedAll({{0, 0}, {x0, 0}, {x0 + w, 0}, {100, 0}, {100, 50}, {0, 50}}, a);
    outlineBulges = {0, -1, 0, 0, 0, 0};
  } else {
    hole = TurnedAll({{x0, 0}, {x0, h}, {x0 + w, h}, {x0 + w, 0}}, a);
    outline = TurnedAll({{0, 0}, {x0, 0}, {x0, h}, {x0 + w, h}, {x0 + w, 0}, {100, 0}, {100, 50}, {0, 50}}, a);
  }
  GeoLoop* holeLoop = LoopAsDrawn(hole, holeBulges);
  OrientLoop(holeLoop, false);
  RegionPtr clean(BulgePolygonRegion(outline, outlineBulges));
  *judge = RegionPaths(clean.get());
  if (plain) plain->push_back(std::move(clean));
  return RegionOfLoops({LoopAsDrawn(plate), holeLoop});
}

// Two circles of radii r1 (left) and r2 (right) touching at c, drawn as one loop through c
// twice, turned by a. *judge gets the two circles as separate paths.
GeoRegion* FigureEight(const GeoPoint& c, double r1, double r2, double a, Paths* judge,
                       std::vector<RegionPtr>* plain) {
  const GeoPoint left = Turned({-2 * r1, 0}, a, c), right = Turned({2 * r2, 0}, a, c);
  GeoRegion* drawn = RegionOfLoops({LoopAsDrawn({c, left, c, right}, {1, 1, 1, 1})});
  RegionPtr one(BulgePolygonRegion({c, left}, {1, 1})), two(BulgePolygonRegion({c, right}, {1, 1}));
  *judge = RegionPaths(one.get());
  const Paths second = RegionPaths(two.get());
  judge->insert(judge->end(), second.begin(), second.end());
  if (plain) {
    plain->push_back(std::move(one));
    plain->push_back(std::move(two));
  }
  return drawn;
}

TouchingPair RandomTouchingPair(std::mt19937& rng, int kind, const GeoPoint& c, double s) {
  std::uniform_real_distribution<double> unit(0, 1);
  TouchingPair p;
  switch (kind) {
    case 0: {
      p.category = "plate with a hole tangent to a side x shape";
      const double rr = 2 + 13 * unit(rng);
      const int side = static_cast<int>(unit(rng) * 4);
      const double room = rr / (side % 2 == 0 ? 60 : 40) + 0.01;
      GeoPoint hole;
      p.a.reset(PlateWithTangentHole(side, room + (1 - 2 * room) * unit(rng), rr, static_cast<int>(unit(rng) * 3), &hole));
      p.b.reset(RandomShape(rng, {hole.x + rr * (unit(rng) - 0.5), hole.y + rr * (unit(rng) - 0.5)}, 2 * rr + 20 * unit(rng)));
      break;
    }
    case 1: {
      p.category = "keyhole x shape";
      const double R = 10 + 40 * unit(rng), r = R * (0.1 + 0.25 * unit(rng)), hx = (0.6 * R - r) * (2 * unit(rng) - 1);
      p.a.reset(Keyhole(c, R, hx, r, unit(rng) < 0.5, unit(rng) * 2 * M_PI, &p.judge, &p.plain));
      const double dx = 0.8 * s * (unit(rng) - 0.5), dy = 0.8 * s * (unit(rng) - 0.5);
      p.b.reset(RandomShape(rng, {c.x + dx, c.y + dy}, s));
      break;
    }
    case 2: {
      p.category = "notched plate x shape";
      const double x0 = 5 + 65 * unit(rng), w = 3 + 22 * unit(rng), a = unit(rng) * 2 * M_PI;
      p.a.reset(NotchedPlate(x0, w, 2 + 28 * unit(rng), unit(rng) < 0.5, a, &p.judge, &p.plain));
      const GeoPoint notch = Turned({x0 + w / 2, 0}, a);
      p.b.reset(RandomShape(rng, {notch.x + w * (unit(rng) - 0.5), notch.y + w * (unit(rng) - 0.5)}, w + 30 * unit(rng)));
      break;
    }
    default: {
      p.category = "figure eight x shape";
      const double r1 = 2 + 10 * unit(rng), r2 = 2 + 10 * unit(rng);
      p.a.reset(FigureEight(c, r1, r2, unit(rng) * 2 * M_PI, &p.judge, &p.plain));
      p.b.reset(RandomShape(rng, {c.x + 4 * (unit(rng) - 0.5), c.y + 4 * (unit(rng) - 0.5)}, 2 * (r1 + r2) * (0.3 + unit(rng))));
      break;
    }
  }
  return p;
}

GeoRegion* StripRegion(double L, double r, double a, const GeoPoint& shift) {
  return PolyRegion(TurnedAll({{0, -r}, {L, -r}, {L, r}, {0, r}}, a, shift));
}

GeoRegion* SliverTriangle(double L, double alpha, double a, const GeoPoint& shift) {
  return PolyRegion(TurnedAll({{0, 0}, {L, 0}, {L * std::cos(alpha), L * std::sin(alpha)}}, a, shift));
}

GeoRegion* WobblingRectangle(double eps, int m) {
  std::vector<GeoPoint> pts;
  for (int i = 0; i <= m + 1; ++i) pts.push_back({100.0 * i / (m + 1), i == 0 || i == m + 1 ? 0 : (i % 2 ? eps : -eps)});
  for (int i = m + 1; i >= 0; --i) pts.push_back({100.0 * i / (m + 1), 20 + (i == 0 || i == m + 1 ? 0 : (i % 2 ? -eps : eps))});
  return PolyRegion(pts);
}

GeoRegion* WobblingCircle(double eps, int m, double R, double a, const GeoPoint& c) {
  std::vector<GeoPoint> pts;
  for (int k = 0; k < m; ++k) {
    const double t = a + 2 * M_PI * k / m, r = R + (k % 2 ? eps : -eps);
    pts.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
  }
  return BulgePolygonRegion(pts, std::vector<double>(m, std::tan(M_PI / m / 2)));
}

// n points on r = 100 (1 + 0.05 sin 7 theta) about c, each moved by up to a fifth of a chord,
// every other side an arc of bulge up to 0.3 either way.
GeoRegion* WavyOutline(std::mt19937& rng, int n, const GeoPoint& c) {
  std::uniform_real_distribution<double> unit(-1, 1);
  std::vector<GeoPoint> pts;
  std::vector<double> bulges;
  const double chord = 2 * M_PI * 100 / n;
  for (int i = 0; i < n; ++i) {
    const double t = 2 * M_PI * i / n, rr = 100 * (1 + 0.05 * std::sin(7 * t));
    const double jr = 0.2 * chord * std::fabs(unit(rng)), ja = M_PI * unit(rng);
    pts.push_back({c.x + rr * std::cos(t) + jr * std::cos(ja), c.y + rr * std::sin(t) + jr * std::sin(ja)});
    bulges.push_back(i % 2 ? 0.3 * unit(rng) : 0);
  }
  return BulgePolygonRegion(pts, bulges);
}

}  // namespace orvel::test
