// The dashed printer pen.
#include "output/QMLine.h"

#include <cmath>
#include <numbers>

namespace orvel {

namespace {
/// Chords of one degree in a turn, and the short one its rounding may leave.
constexpr int kMaxPenArcChords = 361;
/// Rounded as the pen rounds: to the nearest integer, halves to the even neighbour.
std::int32_t Round(double v) { return static_cast<std::int32_t>(std::nearbyint(v)); }
}  // namespace

TQMLine::TQMLine() {
  SegmentLengths[1] = 20;
  SegmentLengths[2] = 20;
}

std::int32_t TQMLine::ToUnits(std::int32_t hundredths) const {
  return Round(static_cast<double>(static_cast<float>(hundredths) * Factor()));
}

void TQMLine::RecomputeCycle() {
  CycleLength = 0;
  for (int i = 1; i <= SegmentCount; ++i) CycleLength += SegmentLengths[i];
}

void TQMLine::SetStyle(TLStyle style) {
  PenStyle = style;
  auto set = [this](std::initializer_list<int> elements) {
    int i = 1;
    for (int e : elements) SegmentLengths[i++] = ToUnits(LinePattern[e]);
    SegmentCount = static_cast<std::int32_t>(elements.size());
  };
  switch (style) {
    case lsDot: set({2, 3}); break;
    case lsDash: set({0, 1}); break;
    case lsDashDot: set({4, 5, 6, 5}); break;
    case lsDashDotDot: set({7, 8, 9, 8, 9, 8}); break;
    default: break;
  }
  RecomputeCycle();
}

void TQMLine::SetPattern(std::span<const std::int32_t> lengths) {
  int n = 0;
  for (const std::int32_t len : lengths) {
    if (len == 0 || n == kMaxPatternSegments) break;
    SegmentLengths[++n] = ToUnits(len);
  }
  SegmentCount = n - n % 2;
  RecomputeCycle();
}

void TQMLine::MoveTo(std::int32_t x, std::int32_t y) {
  TargetCanvas->MoveTo(x, y);
  TargetCanvas->SetPenStyle(PenStyle::Solid);
  TargetCanvas->SetPenWidth(PenWidth);
  SegmentIndex = 1;
  SegmentPos = 1;
}

void TQMLine::LineTo(std::int32_t x, std::int32_t y) {
  Canvas& c = *TargetCanvas;
  // A pattern whose lengths all came out 0 cannot be walked: it draws solid.
  if (PenStyle == lsSolid || CycleLength <= 0) {
    c.LineTo(x, y);
    return;
  }
  const CanvasPoint start = c.PenPos();
  const double dx = x - start.x, dy = y - start.y;
  const double d = std::hypot(dx, dy);
  if (d == 0) return;
  const double ux = dx / d, uy = dy / d;
  double r = d, cx = start.x, cy = start.y;
  auto stepOver = [&](int i, double length) {
    cx += length * ux, cy += length * uy;
    if (i % 2 == 1) c.LineTo(Round(cx), Round(cy));
    else c.MoveTo(Round(cx), Round(cy));
  };
  auto endIn = [&](int i) {
    if (i % 2 == 1) c.LineTo(x, y);
    else c.MoveTo(x, y);
  };
  if (SegmentIndex > 1 || SegmentPos > 1) {
    for (int i = SegmentIndex; i <= SegmentCount; ++i) {
      const double rest = SegmentLengths[i] - SegmentPos + 1;
      if (rest > r) {
        endIn(i);
        SegmentPos += Round(r);
        SegmentIndex = i;
        return;
      }
      stepOver(i, rest);
      r -= rest;
      SegmentPos = 1;
    }
    SegmentIndex = 1;
  }
  const std::int64_t cycles = static_cast<std::int64_t>(r / CycleLength);
  for (std::int64_t k = 0; k < cycles; ++k)
    for (int i = 1; i <= SegmentCount; ++i) stepOver(i, SegmentLengths[i]);
  r -= static_cast<double>(cycles) * CycleLength;
  for (int i = 1; i <= SegmentCount; ++i) {
    if (SegmentLengths[i] > r) {
      endIn(i);
      SegmentPos = Round(r) + 1;
      SegmentIndex = i;
      return;
    }
    stepOver(i, SegmentLengths[i]);
    r -= SegmentLengths[i];
  }
  SegmentIndex = 1;
  SegmentPos = 1;
}

void TQMLine::Circle(std::int32_t cx, std::int32_t cy, std::int32_t r) {
  MoveTo(cx + r, cy);
  for (int deg = 1; deg <= 360; ++deg) {
    const double a = deg * std::numbers::pi / 180;
    LineTo(cx + static_cast<std::int32_t>(r * std::cos(a)), cy - static_cast<std::int32_t>(r * std::sin(a)));
  }
}

void TQMLine::Arc(std::int32_t cx, std::int32_t cy, std::int32_t r, double a1, double a2) {
  auto point = [&](double a, bool move) {
    const std::int32_t px = cx + static_cast<std::int32_t>(r * std::cos(a));
    const std::int32_t py = cy - static_cast<std::int32_t>(r * std::sin(a));
    if (move) MoveTo(px, py);
    else LineTo(px, py);
  };
  point(a1, true);
  if (!(a2 > a1)) {
    point(a2, false);
    return;
  }
  // A turn of chords (and the piece its rounding leaves) at most: an arc stored wider than a
  // turn is drawn round once, and one so far out that a degree is lost in its rounding ends.
  int chords = 0;
  for (double a = a1; a < a2;) {
    if (++chords > kMaxPenArcChords) {
      point(a2, false);
      break;
    }
    a += std::numbers::pi / 180;
    if (a > a2) a = a2;
    point(a, false);
  }
}

}  // namespace orvel
