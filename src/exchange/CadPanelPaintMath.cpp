// The viewer panel's plane geometry (see CadPanelPaintMath.h).
#include "document/DocumentTolerance.h"
#include "exchange/CadPanelPaintMath.h"

#include <cmath>
#include <numbers>

namespace orvel {

namespace {

constexpr double kQuarter = std::numbers::pi / 2;
/// Below this a vector component counts as zero, and lines as parallel.
constexpr double kPanelEps = 0.00005;

}  // namespace

double RoundHalfAway(double x) { return std::round(x); }

double PointDistance(double x1, double y1, double x2, double y2) {
  return std::hypot(x2 - x1, y2 - y1);
}

PanelDirection UnitDirection(double x1, double y1, double x2, double y2) {
  PanelDirection d;
  d.length = PointDistance(x1, y1, x2, y2);
  if (d.length == 0) d.length = 0.00001;
  d.ux = (x2 - x1) / d.length;
  d.uy = (y2 - y1) / d.length;
  return d;
}

int SegmentSide(double ax, double ay, double bx, double by, double px, double py) {
  const double dx = bx - ax, dy = by - ay;
  const double len2 = dx * dx + dy * dy;
  if (len2 < kPanelEps) return 0;
  const double s = ((px - ax) * dx + (py - ay) * dy) / len2;
  if (s < 0) return -1;
  if (s > 1) return 1;
  return 0;
}

LineCoeffs LineCoefficients(double x1, double y1, double x2, double y2) {
  const double len = PointDistance(x1, y1, x2, y2);
  if (len == 0) return {};
  return {-(y2 - y1) / len, (x2 - x1) / len, (x1 * y2 - x2 * y1) / len};
}

double SignedLineDistance(double x1, double y1, double x2, double y2, double px, double py) {
  const LineCoeffs l = LineCoefficients(x1, y1, x2, y2);
  return l.a * px + l.b * py + l.c;
}

bool IntersectLines(const TDPoint& p1, const TDPoint& p2, const TDPoint& p3, const TDPoint& p4,
                    TDPoint& at) {
  const LineCoeffs l1 = LineCoefficients(p1.x, p1.y, p2.x, p2.y);
  const LineCoeffs l2 = LineCoefficients(p3.x, p3.y, p4.x, p4.y);
  const double det = l1.a * l2.b - l2.a * l1.b;
  if (!(std::fabs(det) >= kPanelEps)) return false;
  at.x = (l1.b * l2.c - l2.b * l1.c) / det;
  at.y = (l2.a * l1.c - l1.a * l2.c) / det;
  return true;
}

double AngleToQuadrantParam(double a) {
  if (!std::isfinite(a) || std::fabs(a) < 1e-12) return 0;
  if (a < -kTwoPi) a += kTwoPi;
  if (a > kTwoPi) a -= kTwoPi;
  // Angles several turns away are brought into one turn at once rather than turn by turn.
  if (a < 0) a = std::fmod(a, kTwoPi) + kTwoPi;
  if (a > kTwoPi) a = std::fmod(a, kTwoPi);
  const double q = std::trunc(a / kQuarter);
  return q + std::tan((a - q * kQuarter) / 2);
}

double QuadrantParamToAngle(double v) {
  if (!(v >= 0 && v < 4)) return 0;
  const double q = std::trunc(v);
  return q * kQuarter + 2 * std::atan(v - q);
}

double VectorToQuadrantParam(double x1, double y1, double x2, double y2) {
  const double dx = x2 - x1, dy = y2 - y1;
  const bool zx = std::fabs(dx) < kPanelEps, zy = std::fabs(dy) < kPanelEps;
  if (zx && zy) return 0;
  if (zx) return dy > 0 ? 1 : 3;
  if (zy) return dx < 0 ? 2 : 4;
  // Turn the vector back by whole quarters into the first quadrant; there the half-angle
  // tangent is y / (r + x), the stable form of (√(1 + m²) − 1) / m with m = y / x.
  int q;
  double x, y;
  if (dx > 0 && dy > 0) q = 0, x = dx, y = dy;
  else if (dx < 0 && dy > 0) q = 1, x = dy, y = -dx;
  else if (dx < 0) q = 2, x = -dx, y = -dy;
  else q = 3, x = -dy, y = dx;
  return q + y / (std::hypot(x, y) + x);
}

TDPoint QuadrantParamPoint(double v, double r, double cx, double cy) {
  double q = std::trunc(v);
  const double t = v - q;
  const double d = 1 + t * t;
  double x = r * (1 - t * t) / d, y = r * 2 * t / d;
  for (int k = 0; k < static_cast<int>(q) % 4; ++k) {
    const double turned = -y;
    y = x;
    x = turned;
  }
  return {cx + x, cy + y};
}

bool ParamWithinArc(double cx, double cy, double start, double end, double tx, double ty) {
  const double s = AngleToQuadrantParam(start);
  const double e = AngleToQuadrantParam(end);
  const double h = VectorToQuadrantParam(cx, cy, tx, ty);
  if (e >= s) return h > s && h < e;
  return h > s || h < e;
}

void NormalizeArcAngles(double& start, double& end) {
  if (start > end) start -= kTwoPi;
  if (start < -kTwoPi) {
    start += kTwoPi;
    end += kTwoPi;
  }
  if (std::fabs(start - end) > kTwoPi) start += kTwoPi;
}

}  // namespace orvel
