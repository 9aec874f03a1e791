// The contour offset engine and the list operations around it.
#include "commands/ContourOffset.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "document/DocumentTolerance.h"
#include "platform/Warning.h"

namespace orvel {

namespace {

/// A counter-clockwise arc whose new radius lies below this (and is not about zero) collapses.
constexpr double kCollapsedRadius = 0.0001;
/// How far the point-in-contour ray reaches at least (mm).
constexpr double kMinRayLength = 1000.0;
/// Two offset distances this close count as equal (the steps add up in floating point).
constexpr double kCoveredDistanceTolerance = 1e-9;

/// Direction of p from c in radians, 0 to 2π.
double ContourAngleFrom(Point2 c, Point2 p) { return PseudoAngleToAngle(PseudoAngle(c, p)); }

Point2 LineStart(const ContourSegment& s) { return {s.v[0], s.v[1]}; }
Point2 LineEnd(const ContourSegment& s) { return {s.v[2], s.v[3]}; }

void RepairSpan(ContourSegment& s) {
  if (s.v[3] > s.v[4]) NormalizeArcSpan(s.v[3], s.v[4]);
}

/// Moves the end of travel to p (an arc: the angle of p).
void SetTravelEnd(ContourSegment& s, Point2 p) {
  switch (s.kind) {
    case kSegmentLine: s.v[2] = p.x; s.v[3] = p.y; return;
    case kSegmentCwArc: s.v[3] = ContourAngleFrom(s.Centre(), p); break;
    case kSegmentCcwArc: s.v[4] = ContourAngleFrom(s.Centre(), p); break;
    default: return;
  }
  RepairSpan(s);
}

void SetTravelStart(ContourSegment& s, Point2 p) {
  switch (s.kind) {
    case kSegmentLine: s.v[0] = p.x; s.v[1] = p.y; return;
    case kSegmentCwArc: s.v[4] = ContourAngleFrom(s.Centre(), p); break;
    case kSegmentCcwArc: s.v[3] = ContourAngleFrom(s.Centre(), p); break;
    default: return;
  }
  RepairSpan(s);
}

bool IsDegenerate(const ContourSegment& s) {
  if (s.IsLine()) return Distance(LineStart(s), LineEnd(s)) < kOffsetTolerance;
  return std::fabs(s.v[4] - s.v[3]) < kOffsetTolerance;
}

/// The second point of two, or the only one.
std::optional<Point2> SecondOrOnly(const Intersections& x) {
  if (x.count == 2) return x.second;
  if (x.count == 1) return x.first;
  return std::nullopt;
}

std::optional<Point2> FirstOf(const Intersections& x) {
  if (x.count >= 1) return x.first;
  return std::nullopt;
}

bool CentresCoincide(const ContourSegment& a, const ContourSegment& b) {
  return Distance(a.Centre(), b.Centre()) < kOffsetTolerance;
}

void Join(ContourList& work, int i, std::optional<Point2> p) {
  if (!p) return;
  SetTravelEnd(work[i - 1], *p);
  SetTravelStart(work[i], *p);
}

bool InArcSpan(const ContourSegment& s, Point2 p) { return IsInArcSpan(s.Centre(), s.v[3], s.v[4], p); }

bool InsideLine(const ContourSegment& s, Point2 p) { return IsFootInsideSegment(LineStart(s), LineEnd(s), p); }

/// The crossing tests of the loop removal, by the kinds of segment i and the later segment j.
bool SegmentsCross(const ContourSegment& si, const ContourSegment& sj) {
  if (si.IsLine() && sj.IsLine()) return IntersectSegments(si, sj).has_value();
  if (si.IsLine() && sj.IsArc()) {
    const Intersections x = LineCircleIntersection(LineStart(si), LineEnd(si), sj.Centre(), sj.Radius());
    if (x.count != 2) return false;
    const Point2 p = sj.kind == kSegmentCwArc ? x.first : x.second;
    return InsideLine(si, p) && InArcSpan(sj, p);
  }
  if (si.IsArc() && sj.IsLine()) {
    const Intersections x = LineCircleIntersection(LineStart(sj), LineEnd(sj), si.Centre(), si.Radius());
    if (x.count != 2) return false;
    const Point2 p = si.kind == kSegmentCwArc ? x.second : x.first;
    return InsideLine(sj, p) && InArcSpan(si, p);
  }
  if (!si.IsArc() || !sj.IsArc()) return false;
  const Intersections x = CircleCircleIntersection(sj.Centre(), sj.Radius(), si.Centre(), si.Radius());
  if (x.count != 2) return false;
  auto inBoth = [&](Point2 p) { return InArcSpan(si, p) && InArcSpan(sj, p); };
  const bool iCw = si.kind == kSegmentCwArc, jCw = sj.kind == kSegmentCwArc;
  if (iCw && jCw) return inBoth(x.second);
  if (iCw) return inBoth(x.first);
  if (jCw) return inBoth(x.first) || inBoth(x.second);
  return inBoth(x.second);
}

/// One pass of the offset: step, loop removal, joins, and the result back into the list.
bool OffsetPass(ContourList& list, ContourList& work, double step) {
  if (!OffsetContourStep(list, work, step)) return false;
  if (!RemoveContourLoops(work) || !ConnectOffsetSegments(work)) {
    ShowWarning(kOffsetFailedText);
    return false;
  }
  list.SetCount(work.Count());
  for (int i = 0; i < work.Count(); ++i) {
    list[i].kind = work[i].kind;
    list[i].v = work[i].v;
    if (list[i].IsArc()) NormalizeArcSpan(list[i].v[3], list[i].v[4]);
  }
  return true;
}

/// Shifts the last segment's angles by a full turn when the pair differs by one, so that the
/// merge sees the angles as they meet.
void AlignFullTurn(double first, double& lastA, double& lastB) {
  const double d = lastA - first;
  if (std::fabs(d) > kOffsetTolerance && std::fabs(std::fabs(d) - kTwoPi) <= kOffsetTolerance) {
    const double shift = d > 0 ? -kTwoPi : kTwoPi;
    lastA += shift;
    lastB += shift;
  }
}

}  // namespace

bool OffsetContourList(ContourList& list, double d) {
  if (std::fabs(d) < kOffsetTolerance) return false;
  ContourList work;
  double covered = 0;
  double step = kFirstOffsetStep;
  bool lastStep = false;
  for (;;) {
    if (!OffsetPass(list, work, step)) return false;
    covered += step;
    if (lastStep || std::fabs(covered - d) < kCoveredDistanceTolerance) return true;
    if (covered + kMaxOffsetStep <= d) {
      step = kMaxOffsetStep;
    } else {
      step = d - covered;
      lastStep = true;
    }
  }
}

bool OffsetContourStep(const ContourList& list, ContourList& work, double step) {
  work.Clear();
  bool hasPrev = false;
  Point2 prevEnd;
  int prevKind = 0;
  auto overflowed = [&] {
    if (!work.Full()) return false;
    ShowWarning(kOffsetOverflowText);
    return true;
  };
  // Writes an offset segment, with a corner arc from the previous end when they leave a gap.
  auto output = [&](const ContourSegment& s, Point2 corner) {
    const Point2 start = TravelStart(s);
    const double gap = s.kind == kSegmentCcwArc ? kOffsetTolerance : kCornerGap;
    if (hasPrev && Distance(prevEnd, start) > gap) {
      InsertCornerArc(work, prevKind, s.kind, step, corner, prevEnd, start);
      if (overflowed()) return false;
    }
    work.Append(s);
    if (overflowed()) return false;
    prevEnd = TravelEnd(s);
    hasPrev = true;
    return true;
  };
  for (const ContourSegment& in : list.Segments()) {
    switch (in.kind) {
      case kSegmentLine: {
        const Point2 a = LineStart(in), b = LineEnd(in);
        const UnitVectorResult u = UnitVector(a, b);
        const Point2 n{-u.uy * step, u.ux * step};  // the left normal
        ContourSegment out = in;
        out.v = {a.x + n.x, a.y + n.y, b.x + n.x, b.y + n.y, in.v[4]};
        if (!output(out, a)) return false;
        break;
      }
      case kSegmentCwArc: {
        ContourSegment out = in;
        out.v[2] = in.Radius() + step;
        if (!output(out, SegmentArcPoint(in, in.v[4]))) return false;
        break;
      }
      case kSegmentCcwArc: {
        const double r = in.Radius() - step;
        const Point2 corner = SegmentArcPoint(in, in.v[3]);
        if (std::fabs(r) < kOffsetTolerance) {
          // The arc shrinks to nothing: it leaves no trace.
        } else if (r < kCollapsedRadius) {
          // The arc turns inside out: its centre takes its place, joined around its start.
          if (hasPrev) {
            InsertCornerArc(work, kSegmentLine, kSegmentCcwArc, step, corner, prevEnd, in.Centre());
            if (overflowed()) return false;
          }
          prevEnd = in.Centre();
          hasPrev = true;
        } else {
          ContourSegment out = in;
          out.v[2] = r;
          if (!output(out, corner)) return false;
        }
        break;
      }
      default: continue;
    }
    prevKind = in.kind;
  }
  return true;
}

void InsertCornerArc(ContourList& work, int prevKind, int kind, double step, Point2 c,
                     Point2 prevEnd, Point2 newStart) {
  const double remembered = PseudoAngle(c, prevEnd);
  double a = PseudoAngleToAngle(remembered);
  double b = ContourAngleFrom(c, newStart);
  if (std::fabs(a - b) > kPi) {
    if (std::fabs(a) < kOffsetTolerance) a = kTwoPi;
    else if (std::fabs(b) < kOffsetTolerance) b = kTwoPi;
    else if (a > b) a -= kTwoPi;
    else b -= kTwoPi;
  }
  const double turn = std::fabs(a - b);
  if (turn > kPi - kOffsetTolerance && turn < kPi + kOffsetTolerance) {
    // A half turn: the kinds tell which way round the corner goes.
    if ((prevKind == kSegmentLine && kind == kSegmentCwArc) || prevKind == kSegmentCwArc) {
      if (std::fabs(AngleToPseudoAngle(a) - remembered) > kOffsetTolerance) {
        a -= kPi;
        b -= kPi;
        NormalizeArcSpan(a, b);
      }
      if (a > b) std::swap(a, b);
    } else if ((prevKind == kSegmentLine && kind == kSegmentCcwArc) || prevKind == kSegmentCcwArc) {
      if (std::fabs(AngleToPseudoAngle(b) - remembered) > kOffsetTolerance) {
        a -= kPi;
        b -= kPi;
        NormalizeArcSpan(a, b);
      }
      if (a < b) std::swap(a, b);
    }
  }
  // A ≤ B: the two segments overlap there and the joins trim them.
  if (a > b) work.Append(ArcSegment(kSegmentCwArc, c, step, b, a));
}

bool RemoveContourLoops(ContourList& work) {
  for (int i = 0; i < work.Count(); ++i) {
    // Every removal takes at least one segment, so this ends.
    for (int j = FindContourLoopEnd(work, i); j != 0; j = FindContourLoopEnd(work, i))
      work.RemoveRange(i + 1, j);
  }
  return work.Count() >= 2;
}

int FindContourLoopEnd(const ContourList& list, int i) {
  for (int j = list.Count() - 1; j >= i + 2; --j)
    if (SegmentsCross(list[i], list[j])) return j;
  return 0;
}

std::optional<Point2> IntersectSegments(const ContourSegment& a, const ContourSegment& b) {
  const Point2 p = LineStart(a), q = LineStart(b);
  const double rx = a.v[2] - a.v[0], ry = a.v[3] - a.v[1];
  const double sx = b.v[2] - b.v[0], sy = b.v[3] - b.v[1];
  const double cross = rx * sy - ry * sx;
  if (std::fabs(cross) < kOffsetTolerance) return std::nullopt;
  const double qx = q.x - p.x, qy = q.y - p.y;
  const double t = (qx * sy - qy * sx) / cross;
  const double u = (qx * ry - qy * rx) / cross;
  if (t < 0 || t > 1 || u < 0 || u > 1) return std::nullopt;
  return Point2{p.x + t * rx, p.y + t * ry};
}

bool ConnectOffsetSegments(ContourList& work) {
  int i = 1;
  while (i < work.Count()) {
    switch (work[i].kind) {
      case kSegmentLine: ConnectLineToPrevious(work, i); break;
      case kSegmentCwArc: ConnectCwArcToPrevious(work, i); break;
      case kSegmentCcwArc: ConnectCcwArcToPrevious(work, i); break;
      default: break;
    }
    int removed = 0;
    int current = i;
    if (IsDegenerate(work[current - 1])) {
      work.Remove(current - 1);
      --current;
      ++removed;
    }
    if (current < work.Count() && IsDegenerate(work[current])) {
      work.Remove(current);
      ++removed;
    }
    // Each removal moves the walk back by one, so the new neighbours are joined too.
    i = std::max(1, i + 1 - removed);
  }
  return work.Count() >= 2;
}

void ConnectLineToPrevious(ContourList& work, int i) {
  const ContourSegment& prev = work[i - 1];
  const ContourSegment& line = work[i];
  std::optional<Point2> p;
  switch (prev.kind) {
    case kSegmentLine:
      if (Distance(LineEnd(prev), LineStart(line)) >= kOffsetTolerance)
        p = LineLineIntersection(LineStart(prev), LineEnd(prev), LineStart(line), LineEnd(line));
      break;
    case kSegmentCwArc:
      p = SecondOrOnly(LineCircleIntersection(LineStart(line), LineEnd(line), prev.Centre(), prev.Radius()));
      break;
    case kSegmentCcwArc:
      p = FirstOf(LineCircleIntersection(LineStart(line), LineEnd(line), prev.Centre(), prev.Radius()));
      break;
    default: break;
  }
  Join(work, i, p);
}

void ConnectCwArcToPrevious(ContourList& work, int i) {
  const ContourSegment& prev = work[i - 1];
  const ContourSegment& arc = work[i];
  std::optional<Point2> p;
  switch (prev.kind) {
    case kSegmentLine:
      p = FirstOf(LineCircleIntersection(LineStart(prev), LineEnd(prev), arc.Centre(), arc.Radius()));
      break;
    case kSegmentCwArc:
      if (!CentresCoincide(prev, arc))
        p = FirstOf(CircleCircleIntersection(prev.Centre(), prev.Radius(), arc.Centre(), arc.Radius()));
      break;
    case kSegmentCcwArc:
      // Kinds differ: the clockwise arc's radius goes in negative.
      p = SecondOrOnly(CircleCircleIntersection(prev.Centre(), prev.Radius(), arc.Centre(), -arc.Radius()));
      break;
    default: break;
  }
  Join(work, i, p);
}

void ConnectCcwArcToPrevious(ContourList& work, int i) {
  const ContourSegment& prev = work[i - 1];
  const ContourSegment& arc = work[i];
  std::optional<Point2> p;
  switch (prev.kind) {
    case kSegmentLine:
      p = SecondOrOnly(LineCircleIntersection(LineStart(prev), LineEnd(prev), arc.Centre(), arc.Radius()));
      break;
    case kSegmentCwArc:
      p = FirstOf(CircleCircleIntersection(arc.Centre(), arc.Radius(), prev.Centre(), -prev.Radius()));
      break;
    case kSegmentCcwArc:
      if (!CentresCoincide(prev, arc))
        p = FirstOf(CircleCircleIntersection(prev.Centre(), prev.Radius(), arc.Centre(), arc.Radius()));
      break;
    default: break;
  }
  Join(work, i, p);
}

bool SplitContourStart(ContourList& list) {
  if (list.Full()) {
    ShowWarning(kOffsetOverflowText);
    return false;
  }
  if (list.Count() == 0) return false;
  const ContourSegment f = list[0];
  ContourSegment before = f, after = f;  // the first and second half of the travel
  if (f.IsLine()) {
    const Point2 m{(f.v[0] + f.v[2]) * 0.5, (f.v[1] + f.v[3]) * 0.5};
    before.v[2] = m.x;
    before.v[3] = m.y;
    after.v[0] = m.x;
    after.v[1] = m.y;
  } else if (f.IsArc()) {
    const double middle = (f.v[3] + f.v[4]) * 0.5;
    if (f.kind == kSegmentCwArc) {
      before.v[3] = middle;
      after.v[4] = middle;
    } else {
      before.v[4] = middle;
      after.v[3] = middle;
    }
  }
  list[0] = after;
  list.Append(before);
  return true;
}

bool MergeContourStart(ContourList& list) {
  const int n = list.Count();
  if (n < 2) return false;
  ContourSegment last = list[n - 1];
  ContourSegment& first = list[0];
  if (first.kind != last.kind) {
    ShowWarning(kOffsetFailedText);
    return false;
  }
  switch (first.kind) {
    case kSegmentLine:
      if (Distance(LineStart(first), LineEnd(last)) > kOffsetTolerance) return false;
      first.v[0] = last.v[0];
      first.v[1] = last.v[1];
      break;
    case kSegmentCwArc:
      AlignFullTurn(first.v[4], last.v[3], last.v[4]);
      if (std::fabs(last.v[3] - first.v[4]) > kOffsetTolerance) {
        ShowWarning(kOffsetFailedText);
        return false;
      }
      first.v[4] = last.v[4];
      break;
    case kSegmentCcwArc:
      AlignFullTurn(first.v[3], last.v[4], last.v[3]);
      if (std::fabs(last.v[4] - first.v[3]) > kOffsetTolerance) return false;
      first.v[3] = last.v[3];
      break;
    default: return false;
  }
  list.SetCount(n - 1);
  return true;
}

bool ContourHasNoCrossing(const ContourList& list) {
  for (int i = 0; i < list.Count(); ++i)
    if (FindContourLoopEnd(list, i) != 0) return false;
  return true;
}

bool PointInContourList(const ContourList& list, double x, double y) {
  // The ray must leave the contour: up to its top, however tall it is.
  double top = y + kMinRayLength;
  for (const ContourSegment& s : list.Segments()) {
    if (s.IsLine()) top = std::max({top, s.v[1] + 1.0, s.v[3] + 1.0});
    else if (s.IsArc()) top = std::max(top, s.v[1] + std::fabs(s.v[2]) + 1.0);
  }
  const Point2 a{x, y}, b{x, top};
  int crossings = 0;
  for (const ContourSegment& s : list.Segments()) {
    if (s.IsLine()) {
      const auto p = LineLineIntersection(a, b, LineStart(s), LineEnd(s));
      if (p && IsFootInsideSegment(a, b, *p) && InsideLine(s, *p)) ++crossings;
    } else if (s.IsArc()) {
      const Intersections x2 = LineCircleIntersection(a, b, s.Centre(), s.Radius());
      if (x2.count != 2) continue;  // a tangent counts nothing
      for (const Point2 p : {x2.first, x2.second})
        if (InArcSpan(s, p) && IsFootInsideSegment(a, b, p)) ++crossings;
    }
  }
  return crossings % 2 == 1;
}

void ReverseContourList(ContourList& list) {
  const int n = list.Count();
  for (int i = 0, j = n - 1; i < j; ++i, --j) std::swap(list[i], list[j]);
  for (int i = 0; i < n; ++i) {
    ContourSegment& s = list[i];
    switch (s.kind) {
      case kSegmentLine:
        std::swap(s.v[0], s.v[2]);
        std::swap(s.v[1], s.v[3]);
        break;
      case kSegmentCwArc: s.kind = kSegmentCcwArc; break;
      case kSegmentCcwArc: s.kind = kSegmentCwArc; break;
      default: break;
    }
  }
}

bool SetContourListStart(ContourList& list, double x, double y) {
  if (list.Count() == 0 || list.Full()) return false;
  const ContourSegment f = list[0];
  const Point2 p{x, y};
  ContourSegment before = f, after = f;  // the travel up to the point, and from it on
  if (f.IsLine()) {
    const Point2 foot = FootOnLine(LineStart(f), LineEnd(f), p).value_or(LineStart(f));
    before.v[2] = foot.x;
    before.v[3] = foot.y;
    after.v[0] = foot.x;
    after.v[1] = foot.y;
  } else if (f.IsArc()) {
    double a = Distance(f.Centre(), p) < kOffsetTolerance ? (f.v[3] + f.v[4]) * 0.5
                                                          : ContourAngleFrom(f.Centre(), p);
    // Into the arc's span, which may run on past a whole turn (angle2 above 2π) or begin below 0.
    if (a > f.v[4]) a -= kTwoPi;
    if (a < f.v[3]) a += kTwoPi;
    if (f.kind == kSegmentCwArc) {
      before.v[3] = a;
      after.v[4] = a;
    } else {
      before.v[4] = a;
      after.v[3] = a;
    }
  }
  list[0] = after;
  list.Append(before);
  return true;
}

Point2 ContourListStartPoint(const ContourList& list) {
  if (list.Count() == 0) return {};
  return TravelStart(list[0]);
}

}  // namespace orvel
