// Windows-like pixel rules for the canvases. Every primitive is walked only where it can touch
// the clip rectangle, so a segment or ellipse with coordinates far off screen costs no more
// than one that crosses the window.
#include "platform/PixelRaster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>


#include "platform/ArcSpan.h"

namespace orvel {
namespace {

// Dash lengths in pixels of the one-pixel Windows pen styles (on, off, on, off ...).
struct DashPattern {
  std::array<int, 6> runs{};
  int count = 0;
  int period = 0;
};

constexpr DashPattern MakePattern(std::array<int, 6> runs, int count) {
  DashPattern p{runs, count, 0};
  for (int i = 0; i < count; ++i) p.period += runs[i];
  return p;
}

constexpr DashPattern kDash = MakePattern({18, 6}, 2);
constexpr DashPattern kDot = MakePattern({3, 3}, 2);
constexpr DashPattern kDashDot = MakePattern({9, 6, 3, 6}, 4);
constexpr DashPattern kDashDotDot = MakePattern({9, 3, 3, 3, 3, 3}, 6);

const DashPattern* PatternOf(PenStyle style) {
  switch (style) {
    case PenStyle::Dash: return &kDash;
    case PenStyle::Dot: return &kDot;
    case PenStyle::DashDot: return &kDashDot;
    case PenStyle::DashDotDot: return &kDashDotDot;
    default: return nullptr;
  }
}

bool InkAt(const DashPattern* p, std::int64_t index) {
  if (!p) return true;
  int pos = static_cast<int>(index % p->period);
  for (int i = 0; i < p->count; ++i) {
    if (pos < p->runs[i]) return i % 2 == 0;
    pos -= p->runs[i];
  }
  return true;
}

// Writes pixels into the buffer inside the effective clip (buffer ∩ clip rectangle).
// One colour over Count pixels from P on.
void FillPixelRun(std::uint32_t* P, std::int64_t Count, std::uint32_t Argb) {
  if (Count > 0) std::fill_n(P, Count, Argb);
}

class Painter {
 public:
  Painter(const PixelBuffer& buf, const std::optional<CanvasRect>& clip, PenMode mode,
          ColorRef color)
      : buf_(buf), mode_(mode), argb_(ColorRefToArgb(color)) {
    left_ = 0;
    top_ = 0;
    right_ = buf.width;
    bottom_ = buf.height;
    if (clip) {
      left_ = std::max(left_, clip->left);
      top_ = std::max(top_, clip->top);
      right_ = std::min(right_, clip->right);
      bottom_ = std::min(bottom_, clip->bottom);
    }
  }

  bool Empty() const { return left_ >= right_ || top_ >= bottom_ || buf_.bits == nullptr; }
  /// Whether painting a pixel again leaves it as it was (Copy), so duplicates need no care.
  bool RepaintSafe() const { return mode_ == PenMode::Copy; }
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Right() const { return right_; }
  int Bottom() const { return bottom_; }

  bool Inside(std::int64_t x, std::int64_t y) const {
    return x >= left_ && x < right_ && y >= top_ && y < bottom_;
  }

  void Put(std::int64_t x, std::int64_t y) const {
    if (!Inside(x, y)) return;
    auto* row = reinterpret_cast<std::uint32_t*>(buf_.bits + y * buf_.strideBytes);
    std::uint32_t& px = row[x];
    switch (mode_) {
      case PenMode::Copy: px = argb_; break;
      case PenMode::Xor: px = ((px ^ argb_) & 0x00FFFFFFu) | 0xFF000000u; break;
      case PenMode::NotXor: px = (~(px ^ argb_) & 0x00FFFFFFu) | 0xFF000000u; break;
    }
  }

  /// The clip and pixels as plain values, for a walk that stores many pixels of one colour.
  struct CopyTarget {
    std::uint8_t* bits;
    std::int64_t stride;
    std::int64_t left, top, right, bottom;
    std::uint32_t argb;
    void Put(std::int64_t x, std::int64_t y) const {
      if (x < left || x >= right || y < top || y >= bottom) return;
      reinterpret_cast<std::uint32_t*>(bits + y * stride)[x] = argb;
    }
  };
  CopyTarget Target() const {
    return {buf_.bits, buf_.strideBytes, left_, top_, right_, bottom_, argb_};
  }

  /// Pixels x0 <= x < x1 of row y.
  void Span(std::int64_t x0, std::int64_t x1, std::int64_t y) const {
    if (y < top_ || y >= bottom_) return;
    x0 = std::max<std::int64_t>(x0, left_);
    x1 = std::min<std::int64_t>(x1, right_);
    if (x0 >= x1) return;
    if (mode_ != PenMode::Copy) {
      for (std::int64_t x = x0; x < x1; ++x) Put(x, y);
      return;
    }
    // The span is inside the clip already: one fill of the row's pixels.
    auto* row = reinterpret_cast<std::uint32_t*>(buf_.bits + y * buf_.strideBytes);
    FillPixelRun(row + x0, x1 - x0, argb_);
  }

 private:
  PixelBuffer buf_;
  PenMode mode_;
  std::uint32_t argb_;
  int left_, top_, right_, bottom_;
};

struct Pixel {
  std::int64_t x;
  std::int64_t y;
};

// Collects the pixels of one primitive so that a pixel is painted once even where a wide pen's
// stamps overlap (an XOR shape drawn twice must restore every pixel). In Copy mode painting a
// pixel twice gives the same picture, so pixels go straight to the painter there.
class PixelSet {
 public:
  explicit PixelSet(const Painter& painter) : painter_(painter), direct_(painter.RepaintSafe()) {}
  void Add(std::int64_t x, std::int64_t y) {
    if (direct_) painter_.Put(x, y);
    else pixels_.push_back({x, y});
  }
  /// Paints what was collected (XOR modes), each pixel once.
  void Paint() {
    std::sort(pixels_.begin(), pixels_.end(), [](const Pixel& a, const Pixel& b) {
      return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    auto last = std::unique(pixels_.begin(), pixels_.end(), [](const Pixel& a, const Pixel& b) {
      return a.x == b.x && a.y == b.y;
    });
    for (auto it = pixels_.begin(); it != last; ++it) painter_.Put(it->x, it->y);
    pixels_.clear();
  }

 private:
  const Painter& painter_;
  bool direct_;
  std::vector<Pixel> pixels_;
};

int EffectiveWidth(int penWidth) { return std::max(1, penWidth); }

// A pen of width w covers the w × w square whose top-left is w/2 up and left of the pixel.
template <typename Emit>
void Stamp(std::int64_t x, std::int64_t y, int width, Emit&& emit) {
  const int from = -(width / 2);
  for (int dy = 0; dy < width; ++dy)
    for (int dx = 0; dx < width; ++dx) emit(x + from + dx, y + from + dy);
}

// The Bresenham steps of (x0,y0)→(x1,y1), end excluded, restricted to those whose major
// coordinate lies within the painter's clip widened by margin: steps iFrom..iTo (inclusive), the
// minor offset m of step iFrom and the remainder it carries on by.
struct SegmentSteps {
  std::int64_t x0, y0, sx, sy;
  bool xMajor;
  std::int64_t minor, twoN;
  std::int64_t iFrom, iTo;
  std::int64_t m, rest;
};

// False when no step reaches the clip.
[[gnu::always_inline]] inline bool PlanSegment(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                 const Painter& painter, int margin, SegmentSteps& s) {
  const std::int64_t adx = std::llabs(x1 - x0);
  const std::int64_t ady = std::llabs(y1 - y0);
  s.x0 = x0;
  s.y0 = y0;
  s.sx = x1 >= x0 ? 1 : -1;
  s.sy = y1 >= y0 ? 1 : -1;
  s.xMajor = adx >= ady;
  const std::int64_t n = s.xMajor ? adx : ady;
  s.minor = s.xMajor ? ady : adx;
  if (n == 0) return false;
  const std::int64_t halfUp = (s.xMajor ? s.sy : s.sx) < 0 ? 1 : 0;
  // Steps whose major coordinate can reach the clip rectangle.
  const std::int64_t start = s.xMajor ? x0 : y0;
  const std::int64_t dir = s.xMajor ? s.sx : s.sy;
  const std::int64_t lo = (s.xMajor ? painter.Left() : painter.Top()) - margin;
  const std::int64_t hi = (s.xMajor ? painter.Right() : painter.Bottom()) + margin;
  std::int64_t iFrom, iTo;
  if (dir > 0) {
    iFrom = lo - start;
    iTo = hi - 1 - start;
  } else {
    iFrom = start - (hi - 1);
    iTo = start - lo;
  }
  iFrom = std::max<std::int64_t>(iFrom, 0);
  iTo = std::min<std::int64_t>(iTo, n - 1);
  if (iFrom > iTo) return false;
  s.iFrom = iFrom;
  s.iTo = iTo;
  // Minor offset of step i rounded to nearest; an exact half goes to the smaller screen
  // coordinate (up or left), as Windows draws it, so a line and its reverse light the same
  // pixels: m = (2·i·minor + n - 1 + halfUp) / 2n. It is divided out once for the first step
  // (in 128 bits: with coordinates near the 32-bit limits the product exceeds 64), then carried
  // on by its remainder.
  const std::int64_t twoN = 2 * n;
  s.twoN = twoN;
  const std::int64_t minor = s.minor;
  constexpr std::int64_t kNarrow = std::int64_t{1} << 30;
  if (iFrom == 0) {
    // The first step of the line: n - 1 + halfUp is below 2n, no division needed.
    s.m = 0;
    s.rest = n - 1 + halfUp;
  } else if (iFrom < kNarrow && minor < kNarrow) {
    // Below 2^30 both, the product and its sum stay under 2^62: 64 bits divide it exactly.
    const std::int64_t numerator = 2 * iFrom * minor + n - 1 + halfUp;
    s.m = numerator / twoN;
    s.rest = numerator - s.m * twoN;
  } else {
    const __int128 numerator = __int128{2} * iFrom * minor + n - 1 + halfUp;
    s.m = static_cast<std::int64_t>(numerator / twoN);
    s.rest = static_cast<std::int64_t>(numerator - __int128{s.m} * twoN);
  }
  return true;
}

// Walks the planned steps: emit(x, y, stepIndex).
template <typename Emit>
void WalkSteps(const SegmentSteps& s, Emit&& emit) {
  std::int64_t m = s.m, rest = s.rest;
  for (std::int64_t i = s.iFrom; i <= s.iTo; ++i) {
    const std::int64_t x = s.xMajor ? s.x0 + s.sx * i : s.x0 + s.sx * m;
    const std::int64_t y = s.xMajor ? s.y0 + s.sy * m : s.y0 + s.sy * i;
    emit(x, y, i);
    // minor <= n, so the remainder passes 2n at most once per step.
    rest += 2 * s.minor;
    if (rest >= s.twoN) {
      rest -= s.twoN;
      ++m;
    }
  }
}

// Walks the Bresenham pixels of (x0,y0)→(x1,y1), end excluded, restricted to the steps whose
// major coordinate lies within [lo, hi) widened by margin. emit(x, y, stepIndex).
template <typename Emit>
void WalkSegment(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                 const Painter& painter, int margin, Emit&& emit) {
  SegmentSteps s;
  if (PlanSegment(x0, y0, x1, y1, painter, margin, s)) WalkSteps(s, emit);
}

// A solid one-pixel segment copying its colour: the planned steps keep their major coordinate
// inside the clip, so when both ends' minor coordinates are inside it too (the minor coordinate
// runs between them) no pixel needs a test, and the walk moves an offset through the rows
// instead of addressing each pixel.
void CopySegment(const Painter::CopyTarget& t, std::int64_t x0, std::int64_t y0, std::int64_t x1,
                 std::int64_t y1, const Painter& painter) {
  SegmentSteps s;
  if (!PlanSegment(x0, y0, x1, y1, painter, 0, s)) return;
  const bool inside = s.xMajor ? y0 >= t.top && y0 < t.bottom && y1 >= t.top && y1 < t.bottom
                               : x0 >= t.left && x0 < t.right && x1 >= t.left && x1 < t.right;
  if (!inside) {
    WalkSteps(s, [t](std::int64_t x, std::int64_t y, std::int64_t) { t.Put(x, y); });
    return;
  }
  const std::int64_t x = s.xMajor ? x0 + s.sx * s.iFrom : x0 + s.sx * s.m;
  const std::int64_t y = s.xMajor ? y0 + s.sy * s.m : y0 + s.sy * s.iFrom;
  const std::int64_t across = s.sx * std::int64_t{sizeof(std::uint32_t)}, down = s.sy * t.stride;
  const std::int64_t majorStep = s.xMajor ? across : down, minorStep = s.xMajor ? down : across;
  const std::int64_t twoMinor = 2 * s.minor, twoN = s.twoN;
  std::int64_t at = y * t.stride + x * std::int64_t{sizeof(std::uint32_t)}, rest = s.rest;
  for (std::int64_t i = s.iFrom; i <= s.iTo; ++i) {
    *reinterpret_cast<std::uint32_t*>(t.bits + at) = t.argb;
    at += majorStep;
    rest += twoMinor;
    if (rest >= twoN) {
      rest -= twoN;
      at += minorStep;
    }
  }
}

// One-pixel or wide segments of a polyline (closed when asked), with the dash pattern running
// on through the vertices.
void StrokePath(const PixelBuffer& buf, const RasterState& state,
                std::span<const CanvasPoint> points, bool closed) {
  if (state.penStyle == PenStyle::Clear || points.size() < 2) return;
  Painter painter(buf, state.clip, state.penMode, state.penColor);
  if (painter.Empty()) return;
  const int width = EffectiveWidth(state.penWidth);
  const std::size_t segments = closed ? points.size() : points.size() - 1;
  if (width == 1) {
    const DashPattern* pattern = PatternOf(state.penStyle);
    if (!pattern && painter.RepaintSafe()) {
      // A solid pen copying its colour: the walk stores through a copy of the clip and pixel
      // data, which the compiler can keep in registers (a pixel store might otherwise change
      // the painter's fields as far as it can tell, and each pixel would load them again).
      const Painter::CopyTarget target = painter.Target();
      for (std::size_t s = 0; s < segments; ++s) {
        const CanvasPoint a = points[s];
        const CanvasPoint b = points[s + 1 < points.size() ? s + 1 : 0];
        CopySegment(target, a.x, a.y, b.x, b.y, painter);
      }
      return;
    }
    std::int64_t phase = 0;
    for (std::size_t s = 0; s < segments; ++s) {
      const CanvasPoint a = points[s];
      const CanvasPoint b = points[s + 1 < points.size() ? s + 1 : 0];
      WalkSegment(a.x, a.y, b.x, b.y, painter, 0,
                  [&](std::int64_t x, std::int64_t y, std::int64_t i) {
                    if (InkAt(pattern, phase + i)) painter.Put(x, y);
                  });
      phase += std::max(std::llabs(std::int64_t{b.x} - a.x), std::llabs(std::int64_t{b.y} - a.y));
    }
    return;
  }
  // Wide pens are solid with round-ish caps: the end pixel is covered too. A segment from a
  // point to itself paints nothing.
  if (points.size() == 2 && points[0] == points[1]) return;
  PixelSet set(painter);
  auto add = [&](std::int64_t x, std::int64_t y) { set.Add(x, y); };
  for (std::size_t s = 0; s < segments; ++s) {
    const CanvasPoint a = points[s];
    const CanvasPoint b = points[s + 1 < points.size() ? s + 1 : 0];
    WalkSegment(a.x, a.y, b.x, b.y, painter, width,
                [&](std::int64_t x, std::int64_t y, std::int64_t) { Stamp(x, y, width, add); });
  }
  const CanvasPoint end = closed ? points.front() : points.back();
  Stamp(end.x, end.y, width, add);
  set.Paint();
}

// The ellipse that Windows inscribes in a box whose right and bottom edges are exclusive.
struct EllipseBox {
  double cx = 0, cy = 0, a = 0, b = 0;
  bool empty = true;
};

EllipseBox MakeEllipseBox(int x1, int y1, int x2, int y2) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  EllipseBox e;
  // Far-away coordinates span more than an int holds.
  if (std::int64_t{x2} - x1 < 1 || std::int64_t{y2} - y1 < 1) return e;
  e.cx = (static_cast<double>(x1) + x2 - 1) / 2.0;
  e.cy = (static_cast<double>(y1) + y2 - 1) / 2.0;
  e.a = (static_cast<double>(x2) - x1 - 1) / 2.0;
  e.b = (static_cast<double>(y2) - y1 - 1) / 2.0;
  e.empty = false;
  return e;
}

std::int64_t RoundHalfUp(double v) { return static_cast<std::int64_t>(std::floor(v + 0.5)); }

// Outline pixels of the ellipse: one per column and one per row on each side, so steep and
// flat parts are both closed. Only columns and rows near the painter's clip are walked.
template <typename Emit>
void EllipseOutline(const EllipseBox& e, const Painter& painter, int margin, Emit&& emit) {
  if (e.a > 0) {
    const double from = std::max(std::ceil(e.cx - e.a), double(painter.Left() - margin));
    const double to = std::min(std::floor(e.cx + e.a), double(painter.Right() + margin));
    for (double x = from; x <= to; x += 1.0) {
      const double t = (x - e.cx) / e.a;
      const double dy = e.b * std::sqrt(std::max(0.0, 1.0 - t * t));
      emit(static_cast<std::int64_t>(x), RoundHalfUp(e.cy - dy));
      emit(static_cast<std::int64_t>(x), RoundHalfUp(e.cy + dy));
    }
  }
  if (e.b > 0) {
    const double from = std::max(std::ceil(e.cy - e.b), double(painter.Top() - margin));
    const double to = std::min(std::floor(e.cy + e.b), double(painter.Bottom() + margin));
    for (double y = from; y <= to; y += 1.0) {
      const double t = (y - e.cy) / e.b;
      const double dx = e.a * std::sqrt(std::max(0.0, 1.0 - t * t));
      emit(RoundHalfUp(e.cx - dx), static_cast<std::int64_t>(y));
      emit(RoundHalfUp(e.cx + dx), static_cast<std::int64_t>(y));
    }
  }
  if (e.a == 0 && e.b == 0) emit(RoundHalfUp(e.cx), RoundHalfUp(e.cy));
}

// Counter-clockwise (on screen) angle of a point about the centre, y pointing up.
double ScreenAngle(double cx, double cy, double x, double y) { return std::atan2(cy - y, x - cx); }

// Pixels a one-pixel outline of the ellipse x = a cos t, y = b sin t passes from parameter 0 to
// t (0 <= t < 2π): a digital curve moves one pixel per unit of its larger coordinate change. So
// the dash pattern of an arc is counted along the curve, whatever part of it is clipped away.
double OutlineSteps(double a, double b, double t) {
  const double kQuarter = M_PI / 2;
  const double turn = std::atan2(b, a);  // where the curve's slope is one in the first quarter
  auto first = [&](double u) {
    return u <= turn ? b * std::sin(u) : b * std::sin(turn) + a * (std::cos(turn) - std::cos(u));
  };
  const double quarter = first(kQuarter);
  const int q = std::clamp(static_cast<int>(t / kQuarter), 0, 3);
  const double u = t - q * kQuarter;
  // The other quarters mirror the first; odd ones run through it backwards.
  return q % 2 == 0 ? q * quarter + first(u) : (q + 1) * quarter - first(kQuarter - u);
}

// The curve parameter t of the ellipse point in the direction (dx, dyUp) from the centre.
double EllipseParameter(const EllipseBox& e, double dx, double dyUp) {
  double t;
  if (e.a > 0 && e.b > 0)
    t = std::atan2(dyUp * e.a, dx * e.b);
  else if (e.b > 0)
    t = std::asin(std::clamp(dyUp / e.b, -1.0, 1.0));
  else
    t = e.a > 0 ? std::acos(std::clamp(dx / e.a, -1.0, 1.0)) : 0.0;
  return t < 0 ? t + 2 * M_PI : t;
}

// span: start angle and counter-clockwise sweep of an arc (none: the whole ellipse);
// dashStart: the screen angle where a one-pixel dashed pen begins its pattern.
void StrokeEllipse(const PixelBuffer& buf, const RasterState& state, const EllipseBox& e,
                   const std::optional<ArcSpan>& span, double dashStart) {
  if (e.empty || state.penStyle == PenStyle::Clear) return;
  Painter painter(buf, state.clip, state.penMode, state.penColor);
  if (painter.Empty()) return;
  const int width = EffectiveWidth(state.penWidth);
  // Wide pens draw solid whatever their style, as on Windows.
  const DashPattern* pattern = width == 1 ? PatternOf(state.penStyle) : nullptr;
  double stepsAtStart = 0, stepsAround = 0;
  if (pattern) {
    stepsAtStart = OutlineSteps(
        e.a, e.b, EllipseParameter(e, std::cos(dashStart), std::sin(dashStart)));
    stepsAround = 4 * OutlineSteps(e.a, e.b, M_PI / 2);
  }
  PixelSet set(painter);
  EllipseOutline(e, painter, width, [&](std::int64_t x, std::int64_t y) {
    // A one-pixel pen's pixel outside the clip paints nothing: no need to find its angle.
    if (width == 1 && !painter.Inside(x, y)) return;
    if (span && !span->Contains(double(x) - e.cx, e.cy - double(y))) return;
    if (pattern) {
      const double t = EllipseParameter(e, double(x) - e.cx, e.cy - double(y));
      double along = OutlineSteps(e.a, e.b, t) - stepsAtStart;
      if (along < 0) along += stepsAround;
      if (!InkAt(pattern, static_cast<std::int64_t>(along))) return;
    }
    if (width == 1)
      set.Add(x, y);
    else
      Stamp(x, y, width, [&](std::int64_t sx, std::int64_t sy) { set.Add(sx, sy); });
  });
  set.Paint();
}

}  // namespace

void PixelRaster::LineTo(const PixelBuffer& buf, RasterState& state, int x, int y) {
  const CanvasPoint pts[2] = {state.penPos, CanvasPoint{x, y}};
  state.penPos = CanvasPoint{x, y};
  StrokePath(buf, state, pts, false);
}

void PixelRaster::Polyline(const PixelBuffer& buf, const RasterState& state,
                           std::span<const CanvasPoint> points) {
  StrokePath(buf, state, points, false);
}

namespace {

// An edge of a filled polygon that is not level: the rows lo <= y < hi it crosses, and its start
// and rise as the row's crossing x = ax + (y - ay)·dx / dy takes them.
struct FillEdge {
  int lo, hi;
  double ax, ay, dx, dy;
};

// Scratch space for a polygon's edges and crossings on the stack while it is small (most are solids and
// arrowheads of four corners), from the heap beyond.
template <class T, std::size_t N>
class FillScratch {
 public:
  explicit FillScratch(std::size_t Count) {
    if (Count > N) heap_.resize(Count);
    data_ = Count > N ? heap_.data() : local_.data();
  }
  T* Data() { return data_; }

 private:
  std::array<T, N> local_;
  std::vector<T> heap_;
  T* data_;
};

}  // namespace

void PixelRaster::Polygon(const PixelBuffer& buf, const RasterState& state,
                          std::span<const CanvasPoint> points) {
  if (points.size() < 2) return;
  if (state.brushStyle == BrushStyle::Solid && points.size() >= 3) {
    // Even-odd fill sampled at integer pixel positions; left edges in, right edges out.
    Painter painter(buf, state.clip, state.penMode, state.brushColor);
    if (!painter.Empty()) {
      int minY = points[0].y, maxY = points[0].y;
      for (const auto& p : points) {
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
      }
      minY = std::max(minY, painter.Top());
      maxY = std::min(maxY, painter.Bottom());
      // The edges in the order their rows begin; each row takes its crossings from the edges
      // begun and not yet ended, in any order, since they are sorted before use.
      constexpr std::size_t kLocal = 16;
      FillScratch<FillEdge, kLocal> edgeScratch(points.size());
      FillScratch<double, kLocal> crossScratch(points.size());
      FillScratch<std::uint32_t, kLocal> activeScratch(points.size());
      FillEdge* edges = edgeScratch.Data();
      double* xs = crossScratch.Data();
      std::uint32_t* active = activeScratch.Data();
      std::size_t count = 0;
      for (std::size_t i = 0; i < points.size(); ++i) {
        const CanvasPoint a = points[i];
        const CanvasPoint b = points[i + 1 < points.size() ? i + 1 : 0];
        if (a.y == b.y) continue;
        const int lo = std::min(a.y, b.y), hi = std::max(a.y, b.y);
        if (hi <= minY || lo >= maxY) continue;
        edges[count++] = {lo, hi, double(a.x), double(a.y), double(b.x) - a.x, double(b.y) - a.y};
      }
      std::sort(edges, edges + count, [](const FillEdge& e, const FillEdge& f) { return e.lo < f.lo; });
      std::size_t next = 0, live = 0;
      for (int y = minY; y < maxY; ++y) {
        while (next < count && edges[next].lo <= y) active[live++] = std::uint32_t(next++);
        std::size_t kept = 0, crossings = 0;
        for (std::size_t k = 0; k < live; ++k) {
          const FillEdge& e = edges[active[k]];
          if (y >= e.hi) continue;
          active[kept++] = active[k];
          xs[crossings++] = e.ax + (double(y) - e.ay) * e.dx / e.dy;
        }
        live = kept;
        std::sort(xs, xs + crossings);
        for (std::size_t i = 0; i + 1 < crossings; i += 2) {
          const double from = std::max(std::ceil(xs[i]), double(painter.Left()));
          const double to = std::min(std::ceil(xs[i + 1]), double(painter.Right()));
          if (from < to)
            painter.Span(static_cast<std::int64_t>(from), static_cast<std::int64_t>(to), y);
        }
      }
    }
  }
  StrokePath(buf, state, points, true);
}

void PixelRaster::Arc(const PixelBuffer& buf, const RasterState& state, int x1, int y1, int x2,
                      int y2, int x3, int y3, int x4, int y4) {
  const EllipseBox e = MakeEllipseBox(x1, y1, x2, y2);
  if (e.empty) return;
  const double start = ScreenAngle(e.cx, e.cy, x3, y3);
  const double end = ScreenAngle(e.cx, e.cy, x4, y4);
  std::optional<ArcSpan> span;
  const double sweep = CcwDistance(start, end);
  // Equal rays give the whole ellipse.
  if (sweep > 1e-12) span.emplace(start, end, sweep);
  StrokeEllipse(buf, state, e, span, start);
}

void PixelRaster::Ellipse(const PixelBuffer& buf, const RasterState& state, int x1, int y1, int x2,
                          int y2) {
  const EllipseBox e = MakeEllipseBox(x1, y1, x2, y2);
  if (e.empty) return;
  if (state.brushStyle == BrushStyle::Solid) {
    Painter painter(buf, state.clip, state.penMode, state.brushColor);
    if (!painter.Empty() && e.b > 0) {
      const double from = std::max(std::ceil(e.cy - e.b), double(painter.Top()));
      const double to = std::min(std::floor(e.cy + e.b), double(painter.Bottom() - 1));
      for (double y = from; y <= to; y += 1.0) {
        const double t = (y - e.cy) / e.b;
        const double dx = e.a * std::sqrt(std::max(0.0, 1.0 - t * t));
        painter.Span(RoundHalfUp(e.cx - dx), RoundHalfUp(e.cx + dx) + 1,
                     static_cast<std::int64_t>(y));
      }
    }
  }
  StrokeEllipse(buf, state, e, std::nullopt, 0.0);
}

void PixelRaster::FillRect(const PixelBuffer& buf, const RasterState& state, const CanvasRect& rect,
                           ColorRef color) {
  FillRects(buf, state, std::span<const CanvasRect>(&rect, 1), color);
}

void PixelRaster::FillRects(const PixelBuffer& buf, const RasterState& state,
                            std::span<const CanvasRect> rects, ColorRef color) {
  Painter painter(buf, state.clip, PenMode::Copy, color);
  if (painter.Empty()) return;
  for (const CanvasRect& rect : rects) {
    const int top = std::max(rect.top, painter.Top());
    const int bottom = std::min(rect.bottom, painter.Bottom());
    for (int y = top; y < bottom; ++y) painter.Span(rect.left, rect.right, y);
  }
}

void PixelRaster::SetPixel(const PixelBuffer& buf, const RasterState& state, int x, int y,
                           ColorRef color) {
  Painter painter(buf, state.clip, PenMode::Copy, color);
  if (!painter.Empty()) painter.Put(x, y);
}

}  // namespace orvel
