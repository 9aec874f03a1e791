// Styled primitives of the drawing window: pens, dash walk, clipping, circles, arcs, grid.
#include "document/ViewPainter.h"

#include "document/DocumentTolerance.h"
#include "platform/AngleTurns.h"
#include "platform/RectOutcode.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvel {

namespace {

constexpr int kOutLeft = 1, kOutRight = 2, kOutTop = 4, kOutBottom = 8;
// Cohen-Sutherland moves an end at most once per edge; more rounds mean NaN input.
constexpr int kMaxClipRounds = 8;
constexpr double kSingleArcRadiusLimit = 2000;  // px: larger circles become polylines
constexpr double kSmallArcRadius = 16;          // px: smaller arcs are 10° polylines
constexpr double kArcAsCanvasArcLimit = 160;    // px
constexpr double kChordSpan = 0.087;            // rad: shorter arcs are drawn as their chord
// Dash walks longer than this (px) only visit the steps that can reach the clip rectangle,
// widened by the margin: far-off geometry would otherwise walk some 2e9 pixels.
constexpr int kLongDashWalk = 1 << 16;
constexpr double kDashWalkMargin = 64;

double PolylineStepDegrees(double pr) {
  if (pr < 3200) return 2.0;
  if (pr < 6400) return 1.0;
  if (pr < 12800) return 0.5;
  if (pr < 25600) return 0.25;
  return 0.125;
}

// Clipping a circle's or arc's polyline to the view. A segment the walk draws has its two ends
// in a box that meets the window (StrokeTo passes by a segment whose ends lie beyond one edge),
// so both ends lie within a chord's length of the window. Vertices farther off are never visited;
// each run of visited vertices starts as the whole walk stands there, just after passing by a
// segment: moved to its first vertex with the dash pattern restarted.
constexpr double kArcClipGuard = 2;  // px of room for rounding in the vertices and the test
// Beyond these the vertices' rounding or the angle steps' would outgrow the guard: such (damaged)
// geometry is walked whole, as far as the walk goes.
constexpr double kArcClipCoordinateLimit = 1e13;  // px
constexpr double kArcClipAngleLimit = 1e6;        // rad
constexpr int kMaxVertexRuns = 4;

/// How many of the angles start + i·step, 1 <= i <= most, lie below end (step > 0).
int StepsBelow(double start, double step, double end, int most) {
  if (!(end > start)) return 0;
  // The quotient is off by a rounding at most; the angles themselves decide.
  int n = static_cast<int>(std::min<double>(most, std::floor((end - start) / step)));
  while (n > 0 && !(start + n * step < end)) --n;
  while (n < most && start + (n + 1) * step < end) ++n;
  return n;
}

/// Vertex indices first..last, both visited.
struct VertexRun {
  int first, last;
};

/// The runs of vertex indices 0..lastIndex of a polyline around (pcx, pcy) whose vertex i lies at
/// angle start + i·step (the last within a step after that) that can end a drawn segment; in
/// order, at most kMaxVertexRuns. -1: every vertex is to be visited.
int NearViewRuns(const ViewClipRect& clip, double pcx, double pcy, double pr, double start,
                 double step, int lastIndex, VertexRun* runs) {
  if (!(std::fabs(pcx) < kArcClipCoordinateLimit && std::fabs(pcy) < kArcClipCoordinateLimit &&
        pr > 0 && pr < kArcClipCoordinateLimit && std::fabs(start) < kArcClipAngleLimit &&
        step > 0))
    return -1;
  const double reach = pr * step + kArcClipGuard;  // a chord is shorter than its arc
  const double left = clip.left - reach, right = clip.right + reach;
  const double top = clip.top - reach, bottom = clip.bottom + reach;
  const double nearX = std::clamp(pcx, left, right) - pcx;
  const double nearY = std::clamp(pcy, top, bottom) - pcy;
  const double farX = std::max(std::fabs(left - pcx), std::fabs(right - pcx));
  const double farY = std::max(std::fabs(top - pcy), std::fabs(bottom - pcy));
  if (pr + kArcClipGuard < std::hypot(nearX, nearY) || pr - kArcClipGuard > std::hypot(farX, farY))
    return 0;
  // A centre in the widened window: a circle that reaches the window is then no larger than
  // the window, and its few vertices are all visited.
  if (nearX == 0 && nearY == 0) return -1;
  // Seen from a centre outside it, the widened window lies within less than half a turn about
  // the direction of its middle: the cone of its corners.
  const double mid = std::atan2(pcy - (top + bottom) / 2, (left + right) / 2 - pcx);
  double lo = 0, hi = 0;
  for (const double x : {left, right}) {
    for (const double y : {top, bottom}) {
      const double d = std::remainder(std::atan2(pcy - y, x - pcx) - mid, kTwoPi);
      lo = std::min(lo, d);
      hi = std::max(hi, d);
    }
  }
  // A step more on either side: the cone's angles and the vertices' are rounded apart. The last
  // vertex lies short of its step's angle, which the rounding up of the index range holds.
  const double from = mid + lo - step, to = mid + hi + step;
  const double span = lastIndex * step;
  int count = 0;
  for (double turn = std::floor((start - to) / kTwoPi);; turn += 1) {
    const double a = from + turn * kTwoPi - start, b = to + turn * kTwoPi - start;
    if (a > span) break;
    if (b < 0) continue;
    const int first = std::max(0, static_cast<int>(std::floor(a / step)));
    const int last = static_cast<int>(std::min<double>(lastIndex, std::ceil(b / step)));
    if (first > last) continue;
    if (count > 0 && first <= runs[count - 1].last + 1) {
      runs[count - 1].last = std::max(runs[count - 1].last, last);
    } else {
      // A turn and a few steps meet a cone of less than half a turn twice at most.
      if (count == kMaxVertexRuns) return -1;
      runs[count++] = {first, last};
    }
  }
  return count;
}

int Quadrant(double a) {
  if (a < 0) a += kTwoPi;
  const double q = a * 2.0 / std::numbers::pi + 1.0;
  // Angles far outside one turn (or NaN, from a damaged file) would not fit an int; any value
  // below 1 or above 4 means the same to the callers.
  if (!(q > -2.0)) return -1;
  if (!(q < 8.0)) return 8;
  return static_cast<int>(q);
}

}  // namespace

std::uint32_t DashMask(int lineType) {
  switch (lineType) {
    case kLineDashed: return 0xFFF0FFF0u;
    case kLineDotted: return 0xF0F0F0F0u;
    case kLineDashDot: return 0xFFF0F0FFu;
    case kLineDashDotDot: return 0xFFF0F0F0u;
    default: return 0xFFFFFFFCu;
  }
}

PenStyle ThinPenStyle(int lineType) {
  switch (lineType) {
    case kLineDashed: return PenStyle::Dash;
    case kLineDotted: return PenStyle::Dot;
    case kLineDashDot: return PenStyle::DashDot;
    case kLineDashDotDot: return PenStyle::DashDotDot;
    default: return PenStyle::Solid;
  }
}

ArcExtremes ArcPassedExtremes(double start, double end) {
  ArcExtremes x;
  const int s = Quadrant(start);
  const int e = std::min(Quadrant(end), 4);
  if (s < 1 || s > 4 || e < 1) return x;
  if (s == e) {
    if (std::fabs(end - start) > std::numbers::pi) x.left = x.right = x.bottom = x.top = true;
    return x;
  }
  // Walk the axis directions passed from the start quadrant to the end quadrant:
  // leaving quadrant 1 passes 90° (top), 2 passes 180° (left), 3 passes 270° (bottom),
  // 4 passes 0° (right).
  for (int q = s; q != e; q = q % 4 + 1) {
    switch (q) {
      case 1: x.top = true; break;
      case 2: x.left = true; break;
      case 3: x.bottom = true; break;
      case 4: x.right = true; break;
    }
  }
  return x;
}

WorldBox ArcTestBox(double cx, double cy, double r, double start, double end) {
  WorldBox box;
  if (!std::isfinite(start) || !std::isfinite(end) || !std::isfinite(r)) {
    box.unbounded = true;
    return box;
  }
  // A negative radius turns the test box inside out; the circle's box holds it either way.
  if (!(r > 0)) {
    box.AddSquare(cx, cy, r);
    return box;
  }
  box.Add(cx + r * std::cos(start), cy + r * std::sin(start));
  box.Add(cx + r * std::cos(end), cy + r * std::sin(end));
  const ArcExtremes x = ArcPassedExtremes(start, end);
  if (x.left) box.Add(cx - r, cy);
  if (x.right) box.Add(cx + r, cy);
  if (x.bottom) box.Add(cx, cy - r);
  if (x.top) box.Add(cx, cy + r);
  return box;
}

bool ClipSegment(double left, double top, double right, double bottom, double x1, double y1,
                 double x2, double y2) {
  for (int round = 0; round < kMaxClipRounds; ++round) {
    int c1 = RectOutcode(left, top, right, bottom, x1, y1);
    int c2 = RectOutcode(left, top, right, bottom, x2, y2);
    if (c1 == 0 && c2 == 0) return true;
    if ((c1 & c2) != 0) return false;
    if (c2 == 0) {
      std::swap(x1, x2);
      std::swap(y1, y2);
      c2 = c1;
    }
    if (c2 & 1) {
      y2 += (y1 - y2) * (left - x2) / (x1 - x2);
      x2 = left;
    } else if (c2 & 2) {
      y2 += (y1 - y2) * (right - x2) / (x1 - x2);
      x2 = right;
    } else if (c2 & 8) {
      x2 += (x1 - x2) * (top - y2) / (y1 - y2);
      y2 = top;
    } else {
      x2 += (x1 - x2) * (bottom - y2) / (y1 - y2);
      y2 = bottom;
    }
  }
  return false;
}

ColorRef ViewPainter::PenColorOf(int pen) const {
  if (pen < 0 || pen >= kPenCount) pen = 0;
  return settings_->penColors[pen];
}

void ViewPainter::SelectPen(int lineType, int pen, int wide) {
  penLineType_ = lineType;
  if (lineType == kLineConstruction) {
    canvas_->SetPenWidth(1);
    const bool ownColour =
        pen == kPenScreen || pen == kPenTrap || pen == kPenHit || pen == kPenBackPage;
    canvas_->SetPenColor(PenColorOf(ownColour ? pen : kPenTemp));
    return;
  }
  canvas_->SetPenWidth(wide ? 2 : 1);
  canvas_->SetPenColor(PenColorOf(pen));
  fontColor_ = PenColorOf(pen);
}

void ViewPainter::MoveToStyled(double px, double py) {
  canvas_->MoveTo(TruncPixel(px), TruncPixel(py));
  dashPhase_ = 0;
  dashPenDown_ = false;
}

void ViewPainter::LineToStyled(double px, double py) {
  if (canvas_->PenWidth() <= 1) {
    canvas_->SetPenStyle(ThinPenStyle(penLineType_));
    canvas_->LineTo(TruncPixel(px), TruncPixel(py));
    return;
  }
  // Wide pens draw solid on the canvas; the pattern comes from the walk below.
  canvas_->SetPenStyle(PenStyle::Solid);
  if (penLineType_ == kLineSolid) {
    canvas_->LineTo(TruncPixel(px), TruncPixel(py));
    return;
  }
  const std::uint32_t mask = DashMask(penLineType_);
  const CanvasPoint start = canvas_->PenPos();
  int x = start.x, y = start.y;
  const int sx = x < px ? 1 : -1;
  const int sy = y < py ? 1 : -1;
  const int dx = std::abs(TruncPixel(px - x));
  const int dy = std::abs(TruncPixel(py - y));
  const bool majorX = dx > dy;
  const int major = majorX ? dx : dy;
  const int minor = majorX ? dy : dx;
  int e = major >> 1;
  auto bitAt = [&](std::int64_t phase) {
    const unsigned b = static_cast<unsigned>(phase & 31);
    return ((mask >> (31u - b)) & 1u) != 0;
  };
  // Only the phase within the 32-step pattern counts; keeping it small keeps it from overflowing.
  dashPhase_ &= 31;
  // Steps [from, to) are walked; a long walk skips the steps that cannot be seen, running the
  // dash phase and the Bresenham error on over them.
  std::int64_t from = 0, to = major;
  if (major > kLongDashWalk) {
    const double lo = (majorX ? clip_.left : clip_.top) - kDashWalkMargin;
    const double hi = (majorX ? clip_.right : clip_.bottom) + kDashWalkMargin;
    const double s0 = majorX ? x : y;
    const bool ahead = (majorX ? sx : sy) > 0;
    const double first = std::ceil(ahead ? lo - s0 : s0 - hi);
    const double last = std::floor(ahead ? hi - s0 : s0 - lo);
    from = static_cast<std::int64_t>(std::clamp(first, 0.0, static_cast<double>(major)));
    to = static_cast<std::int64_t>(
        std::clamp(last + 1.0, static_cast<double>(from), static_cast<double>(major)));
  }
  // Position and error after k steps: the error has then gained k * minor and lost major at
  // each minor move, staying within 1..major.
  auto stepTo = [&](std::int64_t k) {
    const std::int64_t total = (major >> 1) + k * minor;
    const std::int64_t moves = (total - 1) / major;
    e = static_cast<int>(total - moves * major);
    x = static_cast<int>(start.x + sx * (majorX ? k : moves));
    y = static_cast<int>(start.y + sy * (majorX ? moves : k));
  };
  auto skip = [&](std::int64_t steps) {
    dashPenDown_ = bitAt(dashPhase_ + steps - 1);
    dashPhase_ = static_cast<std::int32_t>((dashPhase_ + steps) & 31);
  };
  if (from > 0) {
    stepTo(from);
    skip(from);
    // A dash coming in from far off starts where the walk resumes.
    if (dashPenDown_) canvas_->MoveTo(x, y);
  }
  for (std::int64_t i = from; i < to; ++i) {
    if (bitAt(dashPhase_)) {
      if (!dashPenDown_) {
        canvas_->MoveTo(x, y);
        dashPenDown_ = true;
      } else if (!bitAt(dashPhase_ + 1)) {
        canvas_->LineTo(x, y);
      }
    } else {
      dashPenDown_ = false;
    }
    ++dashPhase_;
    e += minor;
    if (e > major) {
      e -= major;
      if (majorX) y += sy; else x += sx;
    }
    if (majorX) x += sx; else y += sy;
  }
  if (to < major) {
    if (dashPenDown_) canvas_->LineTo(x, y);  // the dash leaves the visible part here
    stepTo(major);
    skip(major - to);
    canvas_->MoveTo(x, y);
    return;
  }
  if (dashPenDown_) canvas_->LineTo(x, y);
  else canvas_->MoveTo(x, y);
}

int ViewPainter::ScreenOutcode(double px, double py) const {
  int c = 0;
  if (px < clip_.left) c |= kOutLeft;
  if (px > clip_.right) c |= kOutRight;
  if (py < clip_.top) c |= kOutTop;
  if (py > clip_.bottom) c |= kOutBottom;
  return c;
}

bool ViewPainter::DrawClippedSegment(double x1, double y1, double x2, double y2) {
  for (int round = 0; round < kMaxClipRounds; ++round) {
    int c1 = ScreenOutcode(x1, y1);
    int c2 = ScreenOutcode(x2, y2);
    if (c1 == 0 && c2 == 0) {
      MoveToStyled(x1, y1);
      LineToStyled(x2, y2);
      return true;
    }
    if ((c1 & c2) != 0) return false;
    if (c2 == 0) {
      std::swap(x1, x2);
      std::swap(y1, y2);
      c2 = c1;
    }
    if (c2 & kOutLeft) {
      y2 += (y1 - y2) * (clip_.left - x2) / (x1 - x2);
      x2 = clip_.left;
    } else if (c2 & kOutRight) {
      y2 += (y1 - y2) * (clip_.right - x2) / (x1 - x2);
      x2 = clip_.right;
    } else if (c2 & kOutTop) {
      x2 += (x1 - x2) * (clip_.top - y2) / (y1 - y2);
      y2 = clip_.top;
    } else {
      x2 += (x1 - x2) * (clip_.bottom - y2) / (y1 - y2);
      y2 = clip_.bottom;
    }
  }
  return false;
}

bool ViewPainter::StrokeTo(bool start, double px, double py) {
  if (start) {
    strokeLast_ = {px, py};
    MoveToStyled(px, py);
    return false;
  }
  bool drew = false;
  if ((ScreenOutcode(strokeLast_.x, strokeLast_.y) & ScreenOutcode(px, py)) != 0) {
    MoveToStyled(px, py);
  } else {
    LineToStyled(px, py);
    drew = true;
  }
  strokeLast_ = {px, py};
  return drew;
}

bool ViewPainter::DrawCircleStyled(double pcx, double pcy, double pr) {
  if (pcx + pr < clip_.left || pcx - pr > clip_.right || pcy + pr < clip_.top ||
      pcy - pr > clip_.bottom)
    return false;
  if (pr < kSingleArcRadiusLimit && canvas_->PenWidth() <= 1 && penLineType_ < kLineOldThick) {
    canvas_->SetPenStyle(ThinPenStyle(penLineType_));
    const int ex = TruncPixel(pcx + pr), ey = TruncPixel(pcy);
    canvas_->Arc(TruncPixel(pcx - pr), TruncPixel(pcy - pr), TruncPixel(pcx + pr + 0.5),
                 TruncPixel(pcy + pr + 0.5), ex, ey, ex, ey);
    return true;
  }
  const double step = PolylineStepDegrees(pr) * std::numbers::pi / 180.0;
  const int inner = StepsBelow(0.0, step, kTwoPi, StepsInATurn(step));
  return StrokeArcPolyline(pcx, pcy, pr, 0.0, step, inner, {pcx + pr, pcy},
                           {pcx + pr * std::cos(kTwoPi), pcy - pr * std::sin(kTwoPi)}, false);
}

bool ViewPainter::StrokeArcPolyline(double pcx, double pcy, double pr, double start,
                                    double step, int inner, ScreenPoint first, ScreenPoint last,
                                    bool walkAll) {
  auto vertex = [&](int i) -> ScreenPoint {
    if (i == 0) return first;
    if (i > inner) return last;
    const double a = start + i * step;
    return {pcx + pr * std::cos(a), pcy - pr * std::sin(a)};
  };
  const int lastIndex = inner + 1;
  VertexRun runs[kMaxVertexRuns];
  int count = walkAll || !clipArcsToView
                  ? -1
                  : NearViewRuns(clip_, pcx, pcy, pr, start, step, lastIndex, runs);
  if (count < 0) {
    runs[0] = {0, lastIndex};
    count = 1;
  }
  bool drew = false;
  for (int r = 0; r < count; ++r) {
    const ScreenPoint from = vertex(runs[r].first);
    StrokeTo(true, from.x, from.y);
    for (int i = runs[r].first + 1; i <= runs[r].last; ++i) {
      const ScreenPoint p = vertex(i);
      drew |= StrokeTo(false, p.x, p.y);
    }
  }
  // The whole walk passed by the segments after the last run: it stands moved to the last point.
  if (count == 0 || runs[count - 1].last < lastIndex) StrokeTo(true, last.x, last.y);
  return drew;
}

bool ViewPainter::DrawArcStyled(double pcx, double pcy, double pr, double start, double end) {
  const double sx = pcx + pr * std::cos(start), sy = pcy - pr * std::sin(start);
  const double ex = pcx + pr * std::cos(end), ey = pcy - pr * std::sin(end);
  double left = std::min(sx, ex), right = std::max(sx, ex);
  double top = std::min(sy, ey), bottom = std::max(sy, ey);
  const ArcExtremes ext = ArcPassedExtremes(start, end);
  if (ext.left) left = pcx - pr;
  if (ext.right) right = pcx + pr;
  if (ext.top) top = pcy - pr;
  if (ext.bottom) bottom = pcy + pr;
  if (right < clip_.left || left > clip_.right || bottom < clip_.top || top > clip_.bottom)
    return false;

  double stepDeg = 10.0;
  if (pr >= kSmallArcRadius) {
    if (pr < kArcAsCanvasArcLimit && canvas_->PenWidth() <= 1 && penLineType_ < kLineOldThick) {
      canvas_->SetPenStyle(ThinPenStyle(penLineType_));
      if (std::fabs(end - start) < kChordSpan) {
        MoveToStyled(sx, sy);
        LineToStyled(ex, ey);
      } else {
        canvas_->Arc(TruncPixel(pcx - pr), TruncPixel(pcy - pr), TruncPixel(pcx + pr + 0.5),
                     TruncPixel(pcy + pr + 0.5), TruncPixel(sx), TruncPixel(sy), TruncPixel(ex),
                     TruncPixel(ey));
      }
      return true;
    }
    stepDeg = PolylineStepDegrees(pr);
  }
  const double step = stepDeg * std::numbers::pi / 180.0;
  // The vertices at start + i·step below the end; an arc of a damaged file may span far more
  // than a turn: one turn is drawn at most, and its last segment is then no chord of a step.
  const int maxSteps = StepsInATurn(step);
  const int inner = StepsBelow(start, step, end, maxSteps);
  const bool cut = inner == maxSteps && start + (inner + 1) * step < end;
  // With no vertex between them the ends make one chord of any length.
  return StrokeArcPolyline(pcx, pcy, pr, start, step, inner, {sx, sy}, {ex, ey},
                           cut || inner == 0);
}

bool ViewPainter::IsInside(double x, double y) const {
  const ScreenPoint p = Map(x, y);
  return ScreenOutcode(p.x, p.y) == 0;
}

bool ViewPainter::DrawPoint(double x, double y) {
  const ScreenPoint p = Map(x, y);
  if (ScreenOutcode(p.x, p.y) != 0) return false;
  const int X = TruncPixel(p.x), Y = TruncPixel(p.y);
  canvas_->Arc(X - 2, Y + 2, X + 1, Y - 1, X, Y, X, Y);
  return true;
}

bool ViewPainter::DrawLine(double x1, double y1, double x2, double y2) {
  const ScreenPoint a = Map(x1, y1), b = Map(x2, y2);
  return DrawClippedSegment(a.x, a.y, b.x, b.y);
}

void ViewPainter::DrawRectangle(double x1, double y1, double x2, double y2) {
  const ScreenPoint a = Map(x1, y1), b = Map(x2, y2);
  if (a.x == b.x || a.y == b.y) {
    DrawClippedSegment(a.x, a.y, b.x, b.y);
    return;
  }
  DrawClippedSegment(a.x, a.y, b.x, a.y);
  DrawClippedSegment(b.x, a.y, b.x, b.y);
  DrawClippedSegment(a.x, b.y, b.x, b.y);
  DrawClippedSegment(a.x, a.y, a.x, b.y);
}

bool ViewPainter::DrawCircle(double cx, double cy, double r) {
  const ScreenPoint c = Map(cx, cy);
  return DrawCircleStyled(c.x, c.y, r * view_->Factor());
}

bool ViewPainter::DrawArc(double cx, double cy, double r, double start, double end) {
  const ScreenPoint c = Map(cx, cy);
  return DrawArcStyled(c.x, c.y, r * view_->Factor(), start, end);
}

bool ViewPainter::PolylineKeepsAway(ScreenPoint c, double pr, double err, double step) const {
  if (!(pr > err && pr < kArcClipCoordinateLimit && std::fabs(c.x) < kArcClipCoordinateLimit &&
        std::fabs(c.y) < kArcClipCoordinateLimit))
    return false;
  // A drawn segment has both ends within its chord of the window (see NearViewRuns).
  const double reach = (pr + err) * step + err;
  const double left = clip_.left - reach, right = clip_.right + reach;
  const double top = clip_.top - reach, bottom = clip_.bottom + reach;
  // Squared distances to the nearest and farthest points of the widened window.
  const double nx = std::clamp(c.x, left, right) - c.x, ny = std::clamp(c.y, top, bottom) - c.y;
  const double fx = std::max(std::fabs(left - c.x), std::fabs(right - c.x));
  const double fy = std::max(std::fabs(top - c.y), std::fabs(bottom - c.y));
  const double outer = pr + err, inner = pr - err;
  return outer * outer < nx * nx + ny * ny || inner * inner > fx * fx + fy * fy;
}

CircleOutline ViewPainter::CircleOutlineOf(double minX, double minY, double maxX, double maxY,
                                           double rounding) const {
  const double k = view_->Factor();
  const ScreenPoint c = Map((minX + maxX) / 2, (minY + maxY) / 2);
  const double pr = (maxX - minX) / 2 * k;
  // The centre and the radius each lie within two roundings of what the box says, the centre
  // half a pixel more for the mapping's bias; the box's two sides agree on the radius as well.
  const double err = (2 * rounding + std::fabs((maxX - minX) - (maxY - minY))) * k + 1 +
                     kArcClipGuard;
  // The coarsest step the radius may take.
  const double step = PolylineStepDegrees(pr - err) * std::numbers::pi / 180.0;
  if (!PolylineKeepsAway(c, pr, err, step)) return CircleOutline::MayReach;
  return pr - err >= kSingleArcRadiusLimit ? CircleOutline::Away : CircleOutline::AwayIfPolyline;
}

CircleOutline ViewPainter::ArcOutlineOf(double cx, double cy, double r, double start,
                                        double end) const {
  // Angles far out lose the step in their rounding, and an arc that is no arc (end before
  // start: its chord) or wider than a turn (its last segment) has a segment longer than a step.
  if (!(end > start && std::fabs(start) < kArcClipAngleLimit &&
        std::fabs(end) < kArcClipAngleLimit))
    return CircleOutline::MayReach;
  // The centre and radius DrawArc maps, as DrawArcStyled chooses its step.
  const ScreenPoint c = Map(cx, cy);
  const double pr = r * view_->Factor();
  const double step =
      (pr < kSmallArcRadius ? 10.0 : PolylineStepDegrees(pr)) * std::numbers::pi / 180.0;
  const int maxSteps = StepsInATurn(step);
  if (StepsBelow(start, step, end, maxSteps) == maxSteps) return CircleOutline::MayReach;
  if (!PolylineKeepsAway(c, pr, kArcClipGuard, step)) return CircleOutline::MayReach;
  return pr >= kSmallArcRadius && pr < kArcAsCanvasArcLimit ? CircleOutline::AwayIfPolyline
                                                            : CircleOutline::Away;
}

void ViewPainter::DrawSquareMark(int x, int y, int half) {
  canvas_->MoveTo(x - half, y - half);
  canvas_->LineTo(x + half, y - half);
  canvas_->LineTo(x + half, y + half);
  canvas_->LineTo(x - half, y + half);
  canvas_->LineTo(x - half, y - half);
}

bool ViewPainter::DrawInsertionMark(double x, double y) {
  if (!showInsertionMarks) return false;
  return DrawForcedInsertionMark(x, y);
}

bool ViewPainter::DrawForcedInsertionMark(double x, double y) {
  const ScreenPoint p = Map(x, y);
  if (ScreenOutcode(p.x, p.y) != 0) return false;
  canvas_->SetPenStyle(PenStyle::Solid);
  DrawSquareMark(TruncPixel(p.x), TruncPixel(p.y), 1);
  return true;
}

void ViewPainter::DrawIntersectionMark(double x, double y) {
  const ScreenPoint p = Map(x, y);
  if (ScreenOutcode(p.x, p.y) != 0) return;
  canvas_->SetPenMode(PenMode::Copy);
  canvas_->SetPenStyle(PenStyle::Solid);
  canvas_->SetPenColor(kColorRed);
  DrawSquareMark(TruncPixel(p.x), TruncPixel(p.y), 2);
}

void ViewPainter::DrawGrid() {
  const ViewTransform& v = *view_;
  const double step = v.zoom * kPixelsPerMm * v.gridPitch;
  if (!(step >= 3)) return;
  const WorldPoint w0 = ScreenToWorldSnapped(v, TruncPixel(clip_.left), TruncPixel(clip_.top));
  const WorldPoint w1 =
      ScreenToWorldSnapped(v, TruncPixel(clip_.right), TruncPixel(clip_.bottom));
  ScreenPoint p0 = WorldToScreenExact(v, w0.x, w0.y);
  ScreenPoint p1 = WorldToScreenExact(v, w1.x, w1.y);
  if (p0.x < clip_.left) p0.x += step;
  if (p0.y < clip_.top) p0.y += step;
  if (p1.x > clip_.right) p1.x -= step;
  if (p1.y > clip_.bottom) p1.y -= step;
  if (p0.x - step > clip_.left) p0.x -= step;
  if (p0.y - step > clip_.top) p0.y -= step;
  if (p1.x + step < clip_.right) p1.x += step;
  if (p1.y + step < clip_.bottom) p1.y += step;
  p1.x += 0.1;
  p1.y += 0.1;
  canvas_->SetPenColor(PenColorOf(kPenGrid));
  canvas_->SetPenWidth(1);
  for (double y = p0.y; y < p1.y; y += step) {
    for (double x = p0.x; x < p1.x; x += step) {
      canvas_->MoveTo(TruncPixel(x), TruncPixel(y));
      canvas_->LineTo(TruncPixel(x), TruncPixel(y) + 1);
    }
  }
}

}  // namespace orvel
