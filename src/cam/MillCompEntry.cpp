// The entry and exit of a compensated contour or circle.
#include "cam/MillCompEntry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "cam/MillCompFollow.h"
#include "cam/NcNumber.h"
#include "commands/ContourOffset.h"
#include "document/DocumentTolerance.h"

namespace orvel {
// The helpers have a namespace of their own: the build may join this file with others.
namespace comp_entry {
namespace {

/// A stretch of the tool centre's path may come this much nearer to the wall than a tool
/// radius (mm): the rounding of a tangency computed, not a cut.
constexpr double kClearanceTolerance = 1e-6;
/// A lead arc is larger than the tool radius by this factor, and the compensated entry longer:
/// a compensating control refuses an entry move no longer than the tool radius and an arc that
/// the compensation would shrink to nothing.
constexpr double kLeadMargin = 1.1;
/// Where no lead of that margin fits (a hole under two tool diameters wide, an approach point in
/// a narrow place), a lead just over the tool: the control follows it as well, the tool turning
/// nearly on the spot, but on no less than kLeastLeadTurn (mm): a lead the tool turns on a
/// radius of a few hundredths meets an arc of the wall it nearly shares a centre with at a
/// corner the control's rounding may take for a concave one it cannot reach.
constexpr double kTightLeadMargin = 1.02;
constexpr double kLeastLeadTurn = 0.1;
/// A start this far (mm) inside the stretch of its element the tool touches: the pieces the
/// start cuts the element into keep some length after the corners at its ends.
constexpr double kTouchedMargin = 0.01;
/// Nor does it cut off a piece of its element shorter than this (mm): the control trims a short
/// piece at the corner before it by its rounded words, and the exit after it may meet it at a
/// corner too; a piece trimmed past its start it refuses or runs backwards.
constexpr double kShortestStartPiece = 0.1;
/// The turns (radians) of a lead arc entered after a feed to its entry line, the right angle
/// first, and the lengths of that entry line (tool radii).
constexpr double kPreMoveTurns[] = {std::numbers::pi / 2,     std::numbers::pi / 3, 2 * std::numbers::pi / 3,
                                    std::numbers::pi / 4,     3 * std::numbers::pi / 4, std::numbers::pi / 6,
                                    5 * std::numbers::pi / 6};
constexpr double kPreMoveEntries[] = {1.5, 2, 3};
/// Lead radii tried after a feed, and the starts tried with them (the nearest to the foot).
constexpr int kPreMoveRadii = 8;
constexpr std::size_t kPreMoveStarts = 24;
/// Lead radii tried between the least and the greatest.
constexpr int kLeadRadii = 40;
/// The start is moved along the contour in steps of this many tool radii, and kept this far
/// (mm) from the ends of its segments.
constexpr double kStartStep = 0.5;
constexpr double kStartEndMargin = 0.01;
/// A moved start lies at most this many tool radii along the contour from the foot.
constexpr double kMaxStartWalk = 50;
/// A tangent lead arc turns at most this far (radians).
constexpr double kMaxLeadSweep = 1.5 * std::numbers::pi;
/// The feed to the far side of a hole stops this far (mm) before the tool touches the wall.
constexpr double kPreMoveClearance = 0.1;
/// A point this near an arc's centre has no direction from it (as SetContourListStart takes it).
constexpr double kCentreTolerance = kOffsetTolerance;
/// The direction (radians) of the ray that tells the inside of a closed contour from its outside.
constexpr double kRayAngle = 0.3719;
/// The sine of the angle within which an approach point lies on the wall's normal at the start.
constexpr double kTangentTolerance = 1e-6;
/// An open chain's lead arc turns no nearer than this (radians) to half a turn: there a
/// rounded R word moves the arc's centre far from where it was drawn.
constexpr double kHalfTurnMargin = kRWordHalfTurnMargin;
/// An open chain's continuations reach this many times the farthest the tool may go from its start.
constexpr double kContinuationReach = 4;

double Normalized(double angle) {
  angle = std::fmod(angle, kTwoPi);
  return angle < 0 ? angle + kTwoPi : angle;
}
double AngleOf(Point2 c, Point2 p) { return std::atan2(p.y - c.y, p.x - c.x); }
Point2 At(Point2 c, double radius, double angle) { return {c.x + radius * std::cos(angle), c.y + radius * std::sin(angle)}; }
Point2 Plus(Point2 p, Point2 v, double k) { return {p.x + k * v.x, p.y + k * v.y}; }
Point2 Direction(Point2 from, Point2 to) {
  const double d = std::hypot(to.x - from.x, to.y - from.y);
  return d > 0 ? Point2{(to.x - from.x) / d, (to.y - from.y) / d} : Point2{0, 0};
}
Point2 Left(Point2 v) { return {-v.y, v.x}; }
double Dot(Point2 a, Point2 b) { return a.x * b.x + a.y * b.y; }
double Cross(Point2 a, Point2 b) { return a.x * b.y - a.y * b.x; }
Point2 Minus(Point2 a, Point2 b) { return {a.x - b.x, a.y - b.y}; }

/// A line a -> b, or an arc about c spanning counter-clockwise from angle start by sweep
/// (0 to 2π) with its ends a and b: a stretch of the wall or of the tool centre's path.
struct Piece {
  bool arc = false;
  Point2 a, b;
  Point2 c;
  double radius = 0, start = 0, sweep = 0;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;  // its box
};

void Box(Piece& p) {
  if (p.arc) {
    p.minX = p.c.x - p.radius;
    p.maxX = p.c.x + p.radius;
    p.minY = p.c.y - p.radius;
    p.maxY = p.c.y + p.radius;
  } else {
    p.minX = std::min(p.a.x, p.b.x);
    p.maxX = std::max(p.a.x, p.b.x);
    p.minY = std::min(p.a.y, p.b.y);
    p.maxY = std::max(p.a.y, p.b.y);
  }
}

Piece LinePiece(Point2 a, Point2 b) {
  Piece p;
  p.a = a;
  p.b = b;
  Box(p);
  return p;
}

/// The arc about c of the given radius from `from` to `to`, counter-clockwise when ccw.
Piece ArcPiece(Point2 c, double radius, Point2 from, Point2 to, bool ccw) {
  Piece p;
  p.arc = true;
  p.c = c;
  p.radius = radius;
  const double af = AngleOf(c, from), at = AngleOf(c, to);
  p.start = ccw ? af : at;
  p.sweep = Normalized(ccw ? at - af : af - at);
  p.a = At(c, radius, p.start);
  p.b = At(c, radius, p.start + p.sweep);
  Box(p);
  return p;
}

Piece WallPiece(const ContourSegment& s) {
  if (s.IsLine()) return LinePiece({s.v[0], s.v[1]}, {s.v[2], s.v[3]});
  Piece p;
  p.arc = true;
  p.c = s.Centre();
  p.radius = s.Radius();
  p.start = s.v[3];
  p.sweep = std::clamp(s.v[4] - s.v[3], 0.0, kTwoPi);
  p.a = At(p.c, p.radius, p.start);
  p.b = At(p.c, p.radius, p.start + p.sweep);
  Box(p);
  return p;
}

bool OnSpan(const Piece& p, double angle) {
  return p.sweep >= kTwoPi - 1e-12 || Normalized(angle - p.start) <= p.sweep + 1e-12;
}

double PointSegment(Point2 p, Point2 a, Point2 b) {
  const Point2 d = Minus(b, a);
  const double len2 = Dot(d, d);
  const double u = len2 > 0 ? std::clamp(Dot(Minus(p, a), d) / len2, 0.0, 1.0) : 0;
  return Distance(p, Plus(a, d, u));
}

double PointPiece(Point2 p, const Piece& q) {
  if (!q.arc) return PointSegment(p, q.a, q.b);
  const double d = std::hypot(p.x - q.c.x, p.y - q.c.y);
  if (d < 1e-12) return q.radius;
  if (OnSpan(q, AngleOf(q.c, p))) return std::fabs(d - q.radius);
  return std::min(Distance(p, q.a), Distance(p, q.b));
}

bool SegmentsCross(Point2 a, Point2 b, Point2 c, Point2 d) {
  const double d1 = Cross(Minus(b, a), Minus(c, a)), d2 = Cross(Minus(b, a), Minus(d, a));
  const double d3 = Cross(Minus(d, c), Minus(a, c)), d4 = Cross(Minus(d, c), Minus(b, c));
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

/// The least distance between a segment and an arc: at an end of either, where they cross, or
/// where the arc's radius meets the segment square.
double SegmentArc(const Piece& s, const Piece& q) {
  double best = std::min({PointPiece(s.a, q), PointPiece(s.b, q), PointSegment(q.a, s.a, s.b), PointSegment(q.b, s.a, s.b)});
  const Point2 d = Minus(s.b, s.a);
  const double len2 = Dot(d, d);
  if (len2 <= 0) return best;
  const double t = Dot(Minus(q.c, s.a), d) / len2;
  const Point2 foot = Plus(s.a, d, t);
  const double h = Distance(q.c, foot);
  if (t >= 0 && t <= 1 && h > 1e-12) {
    const double toward = AngleOf(q.c, foot);
    for (const double angle : {toward, toward + std::numbers::pi})
      if (OnSpan(q, angle)) best = std::min(best, Distance(foot, At(q.c, q.radius, angle)));
  }
  if (h < q.radius) {
    const double w = std::sqrt(q.radius * q.radius - h * h) / std::sqrt(len2);
    for (const double u : {t - w, t + w})
      if (u >= 0 && u <= 1 && OnSpan(q, AngleOf(q.c, Plus(s.a, d, u)))) return 0;
  }
  return best;
}

/// The least distance between two arcs: at an end of either, where they cross, or on the line
/// of their centres.
double ArcArc(const Piece& p, const Piece& q) {
  double best = std::min({PointPiece(p.a, q), PointPiece(p.b, q), PointPiece(q.a, p), PointPiece(q.b, p)});
  const double d = Distance(p.c, q.c);
  if (d < 1e-12) return best;  // concentric: an end of one lies within the other's span, or none faces
  const double pq = AngleOf(p.c, q.c), qp = AngleOf(q.c, p.c);
  for (const double a1 : {pq, pq + std::numbers::pi})
    for (const double a2 : {qp, qp + std::numbers::pi})
      if (OnSpan(p, a1) && OnSpan(q, a2)) best = std::min(best, Distance(At(p.c, p.radius, a1), At(q.c, q.radius, a2)));
  if (d <= p.radius + q.radius && d >= std::fabs(p.radius - q.radius)) {
    const double along = (d * d + p.radius * p.radius - q.radius * q.radius) / (2 * d);
    const double half = std::acos(std::clamp(along / p.radius, -1.0, 1.0));
    for (const double a1 : {pq - half, pq + half})
      if (OnSpan(p, a1) && OnSpan(q, AngleOf(q.c, At(p.c, p.radius, a1)))) return 0;
  }
  return best;
}

double PieceDistance(const Piece& p, const Piece& q) {
  if (!p.arc && !q.arc) {
    if (SegmentsCross(p.a, p.b, q.a, q.b)) return 0;
    return std::min({PointSegment(p.a, q.a, q.b), PointSegment(p.b, q.a, q.b), PointSegment(q.a, p.a, p.b),
                     PointSegment(q.b, p.a, p.b)});
  }
  if (!p.arc) return SegmentArc(p, q);
  if (!q.arc) return SegmentArc(q, p);
  return ArcArc(p, q);
}

/// Whether the tool centre along the piece keeps at least a tool radius r from every element.
bool Clear(const Piece& path, const std::vector<Piece>& wall, double r) {
  const double limit = r - kClearanceTolerance;
  for (const Piece& w : wall) {
    if (w.minX > path.maxX + limit || path.minX > w.maxX + limit || w.minY > path.maxY + limit ||
        path.minY > w.maxY + limit)
      continue;
    if (PieceDistance(path, w) < limit) return false;
  }
  return true;
}

/// The unit tangent of travel of segment s at its point p.
Point2 TravelTangent(const ContourSegment& s, Point2 p) {
  if (s.IsLine()) return Direction({s.v[0], s.v[1]}, {s.v[2], s.v[3]});
  const Point2 radial = Direction(s.Centre(), p);
  return s.kind == kSegmentCcwArc ? Left(radial) : Point2{radial.y, -radial.x};
}

/// The unit normal at p towards the side the tool keeps to.
Point2 ToolNormal(const ContourSegment& s, Point2 p, bool toolLeft) {
  const Point2 t = TravelTangent(s, p);
  return toolLeft ? Left(t) : Point2{t.y, -t.x};
}

/// Whether the tool runs inside arc s (on its centre's side).
bool ToolInsideArc(const ContourSegment& s, bool toolLeft) { return s.IsArc() && (s.kind == kSegmentCcwArc) == toolLeft; }

/// Whether p lies on the tool's side of the line or circle of segment s.
bool OnToolSide(const ContourSegment& s, Point2 p, bool toolLeft) {
  if (s.IsLine()) {
    const Point2 from{s.v[0], s.v[1]};
    return (Cross(TravelTangent(s, from), Minus(p, from)) > 0) == toolLeft;
  }
  return (Distance(s.Centre(), p) < s.Radius()) == ToolInsideArc(s, toolLeft);
}

/// Whether the foot of a lies within segment s (strictly between a line's ends, or a's direction
/// from an arc's centre strictly within its span), or a lies at the arc's centre: the approach
/// check of the contour milling.
bool FootWithin(const ContourSegment& s, Point2 a) {
  if (s.IsLine()) return IsFootInsideSegment({s.v[0], s.v[1]}, {s.v[2], s.v[3]}, a);
  return Distance(s.Centre(), a) < kCentreTolerance || IsInArcSpan(s.Centre(), s.v[3], s.v[4], a);
}

/// The area a closed contour encloses, positive when it runs counter-clockwise: the chords'
/// share from the origin, and for each arc the segment between it and its chord.
double SignedArea(const std::vector<ContourSegment>& segments) {
  double area = 0;
  for (const ContourSegment& s : segments) {
    area += 0.5 * Cross(TravelStart(s), TravelEnd(s));
    if (!s.IsArc()) continue;
    const double sweep = std::clamp(s.v[4] - s.v[3], 0.0, kTwoPi);
    const double turn = s.kind == kSegmentCcwArc ? sweep : -sweep;
    area += 0.5 * s.Radius() * s.Radius() * (turn - std::sin(turn));
  }
  return area;
}

/// Whether p lies inside the closed wall: a ray from it crosses the wall an odd number of times.
/// The ray leaves at an angle no drawn contour favours, so that it meets the wall at a joint or
/// a tangent only by the rarest chance.
bool InsideWall(const std::vector<Piece>& wall, Point2 p) {
  double reach = 1;
  for (const Piece& w : wall)
    reach = std::max({reach, std::fabs(w.minX - p.x), std::fabs(w.maxX - p.x), std::fabs(w.minY - p.y),
                      std::fabs(w.maxY - p.y)});
  const Point2 d{3 * reach * std::cos(kRayAngle), 3 * reach * std::sin(kRayAngle)};
  const Point2 far = Plus(p, d, 1);
  int crossings = 0;
  for (const Piece& w : wall) {
    if (!w.arc) {
      if (SegmentsCross(p, far, w.a, w.b)) ++crossings;
      continue;
    }
    const Point2 f = Minus(p, w.c);
    const double qa = Dot(d, d), qb = 2 * Dot(f, d), qc = Dot(f, f) - w.radius * w.radius;
    const double disc = qb * qb - 4 * qa * qc;
    if (disc <= 0) continue;
    for (const double u : {(-qb - std::sqrt(disc)) / (2 * qa), (-qb + std::sqrt(disc)) / (2 * qa)})
      if (u > 0 && u < 1 && OnSpan(w, AngleOf(w.c, Plus(p, d, u)))) ++crossings;
  }
  return crossings % 2 == 1;
}

/// Whether p lies on the left of the closed contour's travel: inside it when it runs
/// counter-clockwise, outside it when clockwise.
bool LeftOfClosed(const std::vector<ContourSegment>& segments, const std::vector<Piece>& pieces, Point2 p) {
  return InsideWall(pieces, p) == (SignedArea(segments) > 0);
}

/// A point of a contour and the index of its segment.
struct ContourStart {
  int segment = 0;
  Point2 point;
};

/// The length of travel along segment s.
double TravelLength(const ContourSegment& s) {
  if (s.IsLine()) return Distance({s.v[0], s.v[1]}, {s.v[2], s.v[3]});
  return s.Radius() * std::clamp(s.v[4] - s.v[3], 0.0, kTwoPi);
}

/// The point of segment s at the length along its travel.
Point2 PointAlong(const ContourSegment& s, double along) {
  if (s.IsLine()) return Plus({s.v[0], s.v[1]}, Direction({s.v[0], s.v[1]}, {s.v[2], s.v[3]}), along);
  const double turn = along / s.Radius();
  return At(s.Centre(), s.Radius(), s.kind == kSegmentCcwArc ? s.v[3] + turn : s.v[4] - turn);
}

/// The length along the travel of segment s from its start to its point p.
double AlongTo(const ContourSegment& s, Point2 p) {
  if (s.IsLine()) return Distance({s.v[0], s.v[1]}, p);
  const double span = std::clamp(s.v[4] - s.v[3], 0.0, kTwoPi);
  const double fromAngle1 = Normalized(AngleOf(s.Centre(), p) - s.v[3]);
  return s.Radius() * (s.kind == kSegmentCcwArc ? fromAngle1 : span - fromAngle1);
}

/// Where on its segment a start may lie: kTouchedMargin inside the stretch of it the tool
/// touches (along its offset), and on a line far enough from the line's ends that the pieces
/// the start cuts it into keep their direction as written (kRoundedDirection).
struct StartRoom {
  double from = 0, to = 1;  // fractions of the segment
  bool Holds(double f) const { return f >= from && f <= to; }
  double Nearest(double f) const { return std::clamp(f, from, to); }
};

/// A line piece is written with rounded ends, which swing its direction by about the writing's
/// step over its length, and the tool a radius beside it by that much more: a start keeps this
/// many tool radii per millimetre of the step from a line's ends (half a radius at three
/// decimals), so that the lead arc's end and the piece's compensated start stay within a few
/// thousandths of a millimetre.
constexpr double kRoundedDirection = 500;

StartRoom RoomOnSegment(const ContourSegment& seg, const std::pair<double, double>& touched, double offsetLength,
                        double r, const CompWriting& writing) {
  const double length = TravelLength(seg);
  double m = offsetLength > 0 ? kTouchedMargin / offsetLength : 1;
  if (length > 0) m = std::max(m, kShortestStartPiece / length);
  // An arc written with an R word has its centre where its rounded chord puts it: a short piece
  // swings it as a short line swings its direction.
  if ((seg.IsLine() || writing.rWords) && length > 0) m = std::max(m, kRoundedDirection * writing.unit * r / length);
  return {touched.first + m, touched.second - m};
}

/// Where a moved start may lie: the points of the contour at steps of half a tool radius ahead
/// of s and behind it along the travel, nearest first and ahead before behind, up to half the
/// contour or kMaxStartWalk tool radii; none within kStartEndMargin of a segment's end, nor
/// outside the room for a start on its segment.
std::vector<ContourStart> StartCandidates(const std::vector<ContourSegment>& segments, Point2 s, double r,
                                          const std::vector<StartRoom>& rooms) {
  std::vector<double> from{0};  // the length along the contour to each segment's start
  for (const ContourSegment& seg : segments) from.push_back(from.back() + TravelLength(seg));
  const double perimeter = from.back(), at = AlongTo(segments.front(), s);
  const double step = kStartStep * r, reach = std::min(perimeter / 2, kMaxStartWalk * r);
  std::vector<ContourStart> out;
  const double firstLength = TravelLength(segments.front());
  const double atS = firstLength > 0 ? AlongTo(segments.front(), s) / firstLength : 0;
  if (segments.size() == 1 || rooms[0].Holds(atS) || std::fabs(rooms[0].Nearest(atS) - atS) < 1e-9)
    out.push_back({0, s});
  for (int k = 1; k * step <= reach; ++k) {
    for (const double offset : {k * step, -k * step}) {
      const double g = std::fmod(std::fmod(at + offset, perimeter) + perimeter, perimeter);
      const std::size_t i =
          std::min(static_cast<std::size_t>(std::upper_bound(from.begin(), from.end(), g) - from.begin()) - 1,
                   segments.size() - 1);
      const double local = g - from[i], length = from[i + 1] - from[i];
      const bool whole = segments.size() == 1;  // a circle has no ends
      if (!whole && (local < kStartEndMargin || local > length - kStartEndMargin)) continue;
      if (length > 0 && !rooms[i].Holds(local / length)) continue;
      out.push_back({static_cast<int>(i), PointAlong(segments[i], local)});
    }
  }
  return out;
}

/// The lead arc about s2 + rho n that ends at s2 on the wall, turning counter-clockwise when
/// ccw, entered along its tangent from x by a move longer than margin tool radii; its lead-out
/// point mirrors the lead-in point about the normal of s2. With halfTurn, it turns no nearer to
/// half a turn than kHalfTurnMargin; its chord is at least minChord long.
std::optional<LeadArc> TangentLead(Point2 x, Point2 s2, Point2 n, double rho, double r, bool ccw, bool halfTurn,
                                   double margin, double minChord) {
  const Point2 o = Plus(s2, n, rho);
  const double d = Distance(x, o);
  if (d <= rho || d * d - rho * rho <= margin * margin * r * r) return std::nullopt;
  const double toX = AngleOf(o, x), gamma = std::acos(rho / d);
  for (const double angle : {toX + gamma, toX - gamma}) {
    const Point2 p3 = At(o, rho, angle);
    const Point2 radial = Direction(o, p3);
    const Point2 travel = ccw ? Left(radial) : Point2{radial.y, -radial.x};
    if (Dot(travel, Minus(p3, x)) <= 0) continue;
    const double sweep = Normalized(ccw ? AngleOf(o, s2) - angle : angle - AngleOf(o, s2));
    if (sweep < 1e-6 || sweep > kMaxLeadSweep) return std::nullopt;
    if (halfTurn && std::fabs(sweep - std::numbers::pi) < kHalfTurnMargin) return std::nullopt;
    if (Distance(p3, s2) < minChord) return std::nullopt;
    // The lead-out point: p3 mirrored about the normal through s2.
    const Point2 w = Minus(p3, s2);
    const double along = 2 * Dot(w, n);
    const Point2 q3{s2.x + along * n.x - w.x, s2.y + along * n.y - w.y};
    return LeadArc{o, rho, p3, q3};
  }
  return std::nullopt;
}

/// How the tool leaves the wall: straight back to the approach point, by the lead-out arc and
/// then back to it, or (an open chain) straight up at the chain's end, clear of the work.
enum class Exit { Straight, LeadOut, Up };

/// Whether the tool centre keeps a tool radius from the wall on its way from the approach point
/// a (by the feed to preMove, when there is one) along the lead-in to s and, after the contour,
/// back to a as exit says; trimmed when the entry meets the lead arc at a corner, which a
/// control may cut short anywhere on the arc.
bool EntryClear(const std::vector<Piece>& wall, Point2 a, const std::optional<Point2>& preMove, Point2 s,
                const LeadArc& arc, double r, bool ccw, Exit exit, bool trimmed) {
  const Point2 from = preMove.value_or(a);
  // The tool runs inside the lead arc, a radius off it towards its centre.
  const auto inward = [&](Point2 p) { return Plus(p, Direction(p, arc.centre), r); };
  const Point2 in = inward(arc.leadIn), start = inward(s), out = inward(arc.leadOut);
  std::vector<Piece> path{LinePiece(from, in), ArcPiece(arc.centre, arc.radius - r, in, start, ccw)};
  if (preMove) path.push_back(LinePiece(a, *preMove));
  if (trimmed) path.push_back(LinePiece(from, start));
  if (exit == Exit::LeadOut) {
    path.push_back(ArcPiece(arc.centre, arc.radius - r, start, out, ccw));
    path.push_back(LinePiece(out, a));
  } else if (exit == Exit::Straight) {
    path.push_back(LinePiece(start, a));
  }
  return std::all_of(path.begin(), path.end(), [&](const Piece& p) { return Clear(p, wall, r); });
}

/// The tangent lead to s2 from x whose radius is the middle one of those that keep off the
/// wall, of kLeadRadii - 1 radii from margin r up to high; with halfTurn, none near half a turn.
/// Leads just over the tool (a margin below kLeadMargin) begin at margin r itself: in a hole of
/// under two tool diameters only the least may fit.
std::optional<LeadArc> MiddleTangentLead(const std::vector<Piece>& wall, Point2 a, const std::optional<Point2>& preMove,
                                         Point2 s2, Point2 n, double high, double r, bool ccw, Exit exit,
                                         bool halfTurn, double minChord, double margin = kLeadMargin) {
  const double low = std::max(margin * r, r + kLeastLeadTurn);
  if (high <= low) return std::nullopt;
  std::vector<LeadArc> fits;
  for (int i = margin < kLeadMargin ? 0 : 1; i < kLeadRadii; ++i) {
    const double rho = low + (high - low) * i / kLeadRadii;
    const std::optional<LeadArc> lead =
        TangentLead(preMove.value_or(a), s2, n, rho, r, ccw, halfTurn, margin, minChord);
    if (lead && EntryClear(wall, a, preMove, s2, *lead, r, ccw, exit, false)) fits.push_back(*lead);
  }
  if (fits.empty()) return std::nullopt;
  return fits[fits.size() / 2];
}

/// The part beside an open chain goes on beyond its ends: the chain continued straight along
/// its tangents at both ends, as lines longer than any way of the tool from the approach point
/// a, which the tool must keep off as it keeps off the chain.
void AddContinuations(const std::vector<ContourSegment>& segments, Point2 a, double r, std::vector<Piece>& pieces) {
  const Point2 s = TravelStart(segments.front()), e = TravelEnd(segments.back());
  double extent = Distance(a, s);
  for (const Piece& p : pieces) extent = std::max(extent, std::hypot(p.maxX - p.minX, p.maxY - p.minY));
  const double length = kContinuationReach * (extent + Distance(a, s) + r);
  pieces.push_back(LinePiece(Plus(s, TravelTangent(segments.front(), s), -length), s));
  pieces.push_back(LinePiece(e, Plus(e, TravelTangent(segments.back(), e), length)));
}

/// A lead arc onto s2 entered after a plain feed from the approach point a: where a lies too
/// near the wall, or in line with it, for any lead to be entered from a itself, the tool feeds
/// first to where a straight entry along the lead's tangent begins. Leads turning a right angle
/// first, then less and more; entry lines of kPreMoveEntries tool radii; radii from margin r up
/// to high, the middle ones first; n2 is the tool's side of the wall at s2.
std::optional<std::pair<Point2, LeadArc>> PreMovedLead(const std::vector<Piece>& wall, Point2 a, Point2 s2, Point2 n2,
                                                       double high, double r, bool ccw, Exit exit, double margin) {
  const double low = std::max(margin * r, r + kLeastLeadTurn);
  if (high <= low) return std::nullopt;
  // The radii from the middle outwards.
  std::vector<double> radii;
  for (int i = 1; i < kPreMoveRadii; ++i) radii.push_back(low + (high - low) * i / kPreMoveRadii);
  const double middle = (low + high) / 2;
  std::stable_sort(radii.begin(), radii.end(),
                   [&](double u, double v) { return std::fabs(u - middle) < std::fabs(v - middle); });
  for (const double turn : kPreMoveTurns) {
    for (const double rho : radii) {
      const Point2 o = Plus(s2, n2, rho);
      const double at = AngleOf(o, s2) + (ccw ? -turn : turn);
      const Point2 p3 = At(o, rho, at);
      const Point2 radial = Direction(o, p3);
      const Point2 travel = ccw ? Left(radial) : Point2{radial.y, -radial.x};
      // The lead-out point: p3 mirrored about the normal through s2.
      const Point2 w = Minus(p3, s2);
      const double along = 2 * Dot(w, n2);
      const LeadArc lead{o, rho, p3, {s2.x + along * n2.x - w.x, s2.y + along * n2.y - w.y}};
      for (const double entry : kPreMoveEntries) {
        const Point2 x = Plus(p3, travel, -entry * r);
        if (EntryClear(wall, a, x, s2, lead, r, ccw, exit, false)) return std::pair{x, lead};
      }
    }
  }
  return std::nullopt;
}

}  // namespace

CompWall CircleWall(Point2 centre, double radius, bool ccw, bool toolLeft) {
  return {{ArcSegment(ccw ? kSegmentCcwArc : kSegmentCwArc, centre, radius, 0, kTwoPi)}, toolLeft};
}

Point2 FootOf(const ContourSegment& first, Point2 a) {
  // Beyond the element's ends its nearest point is the nearer end.
  if (!FootWithin(first, a)) {
    const Point2 from = TravelStart(first), to = TravelEnd(first);
    return Distance(a, from) <= Distance(a, to) ? from : to;
  }
  if (first.IsLine()) {
    const Point2 p1{first.v[0], first.v[1]}, p2{first.v[2], first.v[3]};
    return FootOnLine(p1, p2, a).value_or(p1);
  }
  const Point2 c = first.Centre();
  const double angle = Distance(c, a) < kCentreTolerance ? (first.v[3] + first.v[4]) * 0.5 : AngleOf(c, a);
  return At(c, first.Radius(), angle);
}

CompEntryPlan Plan(const CompWall& wall, Point2 a, Point2 s, double r, const CompWriting& writing) {
  CompEntryPlan plan;
  if (wall.segments.empty()) {
    plan.refusal = CompEntryRefusal::ChangeApproach;
    return plan;
  }
  const bool ccw = wall.toolLeft;  // the lead arcs turn towards the tool's side
  std::vector<Piece> pieces;
  std::vector<CompElement> elements;
  for (const ContourSegment& seg : wall.segments) {
    if (!seg.IsLine() && !seg.IsArc()) continue;
    pieces.push_back(WallPiece(seg));
    elements.push_back(CompElementOf(seg));
  }
  const ContourSegment& first = wall.segments.front();
  if (wall.open) AddContinuations(wall.segments, a, r, pieces);
  // The approach point must lie on the tool's side of the picked element, with nothing of the
  // wall between it and the start, and the tool put down there must stay off the wall. An open
  // chain starts at an end of the picked element, not at the point's foot: the point lies on
  // the tool's side of the element's line or circle, and the way in keeping off the chain and
  // its continuations is what keeps it out of the part. A point beside a closed contour whose
  // foot lies beyond the picked element's ends (s then is the nearer end) is on the tool's side
  // when it lies on the tool's side of the whole contour.
  const Point2 n = ToolNormal(first, s, wall.toolLeft);
  const Point2 up = Direction(s, a);
  const Piece way = LinePiece(a, Plus(s, up, 0.5 * r));
  const bool footWithin = wall.open || wall.segments.size() == 1 || FootWithin(first, a);
  const bool side =
      wall.open     ? OnToolSide(first, a, wall.toolLeft)
      : !footWithin ? LeftOfClosed(wall.segments, pieces, a) == wall.toolLeft
                    : Dot(Minus(a, s), n) > 0 && std::none_of(pieces.begin(), pieces.end(), [&](const Piece& p) {
                        return PieceDistance(way, p) <= 0;
                      });
  if (!side) {
    plan.refusal = CompEntryRefusal::ChangeApproach;
    return plan;
  }
  // Whatever the approach, the control must be able to follow every element on the tool's side.
  const CompFollow follow = FollowCompensated(elements, !wall.open, r, wall.toolLeft);
  if (follow.unfollowed || elements.size() != wall.segments.size()) {
    plan.refusal = CompEntryRefusal::ToolInterferes;
    return plan;
  }
  if (!wall.open && Distance(a, s) <= r) {
    plan.refusal = CompEntryRefusal::TooNear;
    return plan;
  }
  for (const Piece& p : pieces) {
    if (PointPiece(a, p) <= r) {
      plan.refusal = CompEntryRefusal::ChangeApproach;
      return plan;
    }
  }
  std::vector<StartRoom> rooms;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const CompElement& e = elements[i];
    const bool inside = e.arc && e.ccw == wall.toolLeft;
    const double offsetLength = e.arc ? e.sweep * (inside ? e.radius - r : e.radius + r) : Distance(e.a, e.b);
    rooms.push_back(RoomOnSegment(wall.segments[i], follow.touched[i], offsetLength, r, writing));
  }
  // Where the start cannot lie at the foot (a concave corner takes that part of the picked
  // element, or the foot lies too near the end of a line), it lies at the nearest point that may.
  const double length = TravelLength(first);
  const double atFoot = length > 0 ? AlongTo(first, s) / length : 0;
  const bool footTouched = wall.open || wall.segments.size() == 1 || rooms[0].Holds(atFoot);
  Point2 s0 = s;
  if (!footTouched && rooms[0].from <= rooms[0].to) s0 = PointAlong(first, length * rooms[0].Nearest(atFoot));
  plan.start = s0;
  // An open chain is left upwards at its end; a closed contour by its lead-out arc or straight.
  const Exit exit = wall.open ? Exit::Up : writing.leadOut ? Exit::LeadOut : Exit::Straight;
  plan.leadOut = exit == Exit::LeadOut;
  // An open chain's lead never turns near half a turn, nor one written with an R word.
  const bool halfTurn = wall.open || writing.rWords;
  // A lead arc written with an R word has its centre where its rounded chord puts it.
  const double minChord = writing.rWords ? kRoundedDirection * writing.unit * r : 0;
  // The 30° lead where its arc meets the wall tangentially (a closed contour starts at the
  // approach point's foot; an open chain's start must lie at the foot), the control follows
  // its corner and it keeps off the wall.
  const bool onNormal = !wall.open || (Dot(up, n) > 0 && std::fabs(Cross(up, n)) < kTangentTolerance);
  const LeadArc lead30 = ComputeLeadArc(a, s, ccw);
  if (footTouched && onNormal && CompensatedLeadInFollows(lead30, a, s, r, wall.toolLeft, ccw) &&
      EntryClear(pieces, a, std::nullopt, s, lead30, r, ccw, exit, true)) {
    plan.arc = lead30;
    return plan;
  }
  // A tangent lead, a closed contour's start moved along it as far as need be. Inside an arc
  // the lead circle keeps within the arc's circle. Where a start moved along a boss leaves no
  // straight way back to the approach point, the tool leaves by the lead-out arc.
  const double widest = std::max(Distance(a, s), 2 * kLeadMargin * r);  // the largest lead radius tried
  const std::vector<ContourStart> starts = wall.open ? std::vector<ContourStart>{{0, s}}
                                                     : StartCandidates(wall.segments, s0, r, rooms);
  std::vector<Exit> exits{exit};
  if (exit == Exit::Straight) exits.push_back(Exit::LeadOut);
  const auto highest = [&](const ContourStart& s2) {
    const ContourSegment& on = wall.segments[static_cast<std::size_t>(s2.segment)];
    return ToolInsideArc(on, wall.toolLeft) ? on.Radius() : widest;
  };
  const auto take = [&](const ContourStart& s2, const LeadArc& lead, Exit tried, std::optional<Point2> preMove,
                        bool above = false) {
    plan.startSegment = s2.segment;
    plan.start = s2.point;
    plan.arc = lead;
    plan.leadOut = tried == Exit::LeadOut;
    plan.preMove = preMove;
    plan.preMoveAbove = above;
    return plan;
  };
  for (const Exit tried : exits) {
    for (const ContourStart& s2 : starts) {
      const ContourSegment& on = wall.segments[static_cast<std::size_t>(s2.segment)];
      const Point2 n2 = ToolNormal(on, s2.point, wall.toolLeft);
      if (const auto lead =
              MiddleTangentLead(pieces, a, std::nullopt, s2.point, n2, highest(s2), r, ccw, tried, halfTurn, minChord))
        return take(s2, *lead, tried, std::nullopt);
    }
  }
  // A hole entered near its centre: a feed to its far side first.
  const bool inside = ToolInsideArc(first, wall.toolLeft);
  const bool hole = inside && wall.segments.size() == 1 && std::clamp(first.v[4] - first.v[3], 0.0, kTwoPi) >= kTwoPi - 1e-12;
  for (const double margin : {kLeadMargin, kTightLeadMargin}) {
    if (!hole) break;
    const Point2 far = Plus(first.Centre(), Direction(s, first.Centre()), first.Radius() - r - kPreMoveClearance);
    if (const auto lead =
            MiddleTangentLead(pieces, a, far, s, n, first.Radius(), r, ccw, exit, halfTurn, minChord, margin))
      return take({0, s}, *lead, exit, far);
  }
  // Leads just over the tool, entered from the approach point, and then after a feed to where
  // their entry begins; on an arc the tool runs inside, also leads larger than the arc where the
  // walls leave room for them (as where the arc ends at an open chain's start).
  const auto widestFor = [&](const ContourStart& s2) { return std::max(highest(s2), widest); };
  for (const Exit tried : exits) {
    for (const ContourStart& s2 : starts) {
      const ContourSegment& on = wall.segments[static_cast<std::size_t>(s2.segment)];
      const Point2 n2 = ToolNormal(on, s2.point, wall.toolLeft);
      for (const double high : {highest(s2), widestFor(s2)}) {
        if (const auto lead = MiddleTangentLead(pieces, a, std::nullopt, s2.point, n2, high, r, ccw, tried, halfTurn,
                                                minChord, kTightLeadMargin))
          return take(s2, *lead, tried, std::nullopt);
        if (high >= widestFor(s2)) break;
      }
    }
  }
  for (const Exit tried : exits) {
    for (std::size_t k = 0; k < std::min(starts.size(), kPreMoveStarts); ++k) {
      const ContourStart& s2 = starts[k];
      const ContourSegment& on = wall.segments[static_cast<std::size_t>(s2.segment)];
      const Point2 n2 = ToolNormal(on, s2.point, wall.toolLeft);
      for (const double high : {highest(s2), widestFor(s2)}) {
        if (const auto fed = PreMovedLead(pieces, a, s2.point, n2, high, r, ccw, tried, kTightLeadMargin))
          return take(s2, fed->second, tried, fed->first, true);
        if (high >= widestFor(s2)) break;
      }
    }
  }
  plan.refusal = hole ? CompEntryRefusal::ToolInterferes : CompEntryRefusal::ChangeApproach;
  return plan;
}

}  // namespace comp_entry

CompWall CircleCompWall(Point2 centre, double radius, bool ccw, bool toolLeft) {
  return comp_entry::CircleWall(centre, radius, ccw, toolLeft);
}

Point2 ContourFootOf(const ContourSegment& first, Point2 a) { return comp_entry::FootOf(first, a); }

bool LeftOfClosedContour(std::span<const ContourSegment> segments, Point2 a) {
  std::vector<ContourSegment> drawn;
  std::vector<comp_entry::Piece> pieces;
  for (const ContourSegment& s : segments) {
    if (!s.IsLine() && !s.IsArc()) continue;
    drawn.push_back(s);
    pieces.push_back(comp_entry::WallPiece(s));
  }
  return comp_entry::LeftOfClosed(drawn, pieces, a);
}

CompEntryPlan PlanCompEntry(const CompWall& wall, Point2 a, Point2 s, double r, const CompWriting& writing) {
  CompEntryPlan plan = comp_entry::Plan(wall, a, s, r, writing);
  const std::size_t n = wall.segments.size();
  if (plan.refusal != CompEntryRefusal::ChangeApproach || wall.open || n < 2) return plan;
  // No way in onto the picked element from a need not mean none onto the contour: the nearest
  // other element with one is entered instead, at the foot of a on it.
  std::vector<std::pair<double, std::size_t>> nearest;
  for (std::size_t k = 1; k < n; ++k) nearest.emplace_back(Distance(a, ContourFootOf(wall.segments[k], a)), k);
  std::stable_sort(nearest.begin(), nearest.end());
  for (const auto& [distance, k] : nearest) {
    CompWall turned = wall;
    std::rotate(turned.segments.begin(), turned.segments.begin() + static_cast<std::ptrdiff_t>(k),
                turned.segments.end());
    CompEntryPlan other = comp_entry::Plan(turned, a, ContourFootOf(turned.segments.front(), a), r, writing);
    if (other.refusal != CompEntryRefusal::None) continue;
    other.startSegment = static_cast<int>((k + static_cast<std::size_t>(other.startSegment)) % n);
    return other;
  }
  return plan;
}

}  // namespace orvel
