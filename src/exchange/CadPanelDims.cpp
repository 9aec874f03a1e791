// The viewer panel's straight dimensions: the sizes that follow DimScale, dimension values as
// text, arrowheads, the dimension line laid out around its text, and the linear, diameter,
// radius and chamfer dimensions. Everything is drawn in drawing units through the panel's
// primitives with the pen and font colour Paint set for the record.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "exchange/CadPanelPaint.h"
#include "document/DocumentTolerance.h"
#include "exchange/CadPanelPaintMath.h"

namespace orvel {

namespace {

// Turns a dimension's measured points and text point into lines, heads and text. The dimension
// methods first find feet on the dimension line or points on the circle, then pass line ends to
// DispDblArrow (two heads) or DispArrow (one), and both finish in DrawHead. DimVector folds the
// line's direction into a readable text angle, which DimTexts uses last. The text point is where
// the value starts, so whether the text runs along or against the line decides how far the line is
// lengthened. Gaps, heads and text widths are read from the DimScale sizes at drawing time, so the
// scale must be set first.
constexpr double kQuarterPi = std::numbers::pi / 4;
/// Closer than this two points coincide for the dimension drawing.
constexpr double kDimEps = 0.00005;
/// Deviation texts' width per byte, in DimScale.
constexpr double kDeviationCharWidth = 0.8;
/// A text point on the centre of a radius dimension moves this far right.
constexpr double kCentreNudge = 1.0;
/// A chamfer text point on the edge moves this far off it.
constexpr double kEdgeNudge = 0.1;
constexpr int kMaxDimRound = 4;

TDPoint PanelAlong(const TDPoint& p, double d, double ux, double uy) {
  return {p.x + d * ux, p.y + d * uy};
}
// Widths are estimated from bytes, not characters, so a two-byte character counts as two columns.
double Bytes(const std::string& text) { return static_cast<double>(text.size()); }

}  // namespace

void TCADPanel::SetDimScale(double value) {
  FDimScale = value;
  FDimSizes.FExtGap = 1.0 * value;
  FDimSizes.FOutsideLen = 4.0 * value;
  FDimSizes.FExtOver = 2.5 * value;
  FDimSizes.FCharWidth = 1.6 * value;
  FDimSizes.FTextGap = 0.5 * value;
  FDimSizes.FArrowWidth = 0.5 * value;
  FDimSizes.FArrowLength = 2.5 * value;
}

std::string TCADPanel::Num2DimText(double value, bool cut) const {
  // A DimRound outside 0 to 4 gives an empty text, not a clamped one. The upper bound also keeps
  // the buffer ample: the largest double has 309 digits before the point.
  if (DimRound < 0 || DimRound > kMaxDimRound) return {};
  char buf[400];
  const auto [end, ec] =
      std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, DimRound);
  if (ec != std::errc{}) return {};
  std::string text(buf, end);
  // Zeros are cut only behind a decimal point, so "100" stays whole. With three decimals 12.500
  // becomes "12.5" and 12.000 becomes "12"; the point itself stops the loop.
  if (cut && text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

// Keeps text from standing upside down: directions above 90° up to and including 270° are turned
// by half a turn and reported as not rightward. 180° gives angle 0 and false, while 300° stays as
// it is with true. Callers need the flag to know whether the text runs with the line or against
// it.
DimDirection PanelPainter::DimVector(const TDPoint& p, const TDPoint& q) const {
  const double a = QuadrantParamToAngle(VectorToQuadrantParam(p.x, p.y, q.x, q.y));
  if (a <= kHalfPi || a > 3 * kHalfPi) return {a, true};
  return {a - kPi, false};
}

void PanelPainter::DrawHead(const TDPoint& tip, const TDPoint& base, int kind,
                            double slashAngle) {
  const TDimSizes& z = p_.DimSizes();
  const PanelDirection u = UnitDirection(base.x, base.y, tip.x, tip.y);
  const TDPoint l = PanelAlong(base, z.FArrowWidth, -u.uy, u.ux);
  const TDPoint r = PanelAlong(base, -z.FArrowWidth, -u.uy, u.ux);
  switch (kind) {
    case 6: {
      // A filled head takes the record's colour as its brush for as long as it is drawn.
      const ColorRef color = c_.PenColor();
      c_.SetBrush(color, BrushStyle::Solid);
      // The fourth corner repeats the third, which makes the four-point solid a triangle.
      DispSolid(l.x, l.y, tip.x, tip.y, r.x, r.y, r.x, r.y);
      c_.SetBrush(color, BrushStyle::Clear);
      break;
    }
    case 9:
    case 11:
      DispLine(l, tip);
      DispLine(r, tip);
      if (kind == 11) DispLine(l, r);
      break;
    case 10:
      // The slash passes through the tip at 45° to the given angle, half an arrow length to each
      // side; the base point plays no part in it.
      DispLine(PointAtAngle(tip, z.FArrowLength / 2, slashAngle + kQuarterPi),
               PointAtAngle(tip, z.FArrowLength / 2, slashAngle + 5 * kQuarterPi));
      break;
    case 4:
    case 7: DispCircle(tip.x, tip.y, kDotRadius * p_.DimScale()); break;
    default: break;
  }
}

void PanelPainter::DispArrow(const TDPoint& p1, const TDPoint& p2, int kind) {
  PanelDirection u = UnitDirection(p1.x, p1.y, p2.x, p2.y);
  // Coincident ends have no direction of their own, so the head is made to point left, with its
  // base to the right of the tip.
  if (PointDistance(p1.x, p1.y, p2.x, p2.y) < kDimEps) u.ux = -1, u.uy = 0;
  const TDPoint base = PanelAlong(p2, -p_.DimSizes().FArrowLength, u.ux, u.uy);
  DrawHead(p2, base, kind, std::acos(std::clamp(u.ux, -1.0, 1.0)));
  DispLine(p1, p2);
}

double PanelPainter::DispDblArrow(TDPoint a, TDPoint b, const TDPoint& t, double textWidth,
                                  int kind1, int kind2) {
  const TDimSizes& z = p_.DimSizes();
  // From here on a is the end nearer the text. The kinds are swapped with the points, so each head
  // stays at the end it was given for.
  if (PointDistance(t.x, t.y, a.x, a.y) > PointDistance(t.x, t.y, b.x, b.y)) {
    std::swap(a, b);
    std::swap(kind1, kind2);
  }
  const DimDirection dir = DimVector(a, b);
  const PanelDirection u = UnitDirection(a.x, a.y, b.x, b.y);
  const int side = SegmentSide(a.x, a.y, b.x, b.y, t.x, t.y);
  double offset = z.FArrowLength;
  if (side == 0) {
    DispLine(a, b);
  } else {
    // The text starts at t and runs in reading direction. Beyond a on a rightward line it runs
    // back towards a and is already covered; on a leftward line it runs away, so the line needs
    // its width as well. With a at x = 0, b at -10, t at 8 and a width of 8, the line reaches from
    // 16 to -14 at scale 1.
    const double extra = dir.rightward ? 0 : textWidth;
    if (side < 0) {
      const double da = PointDistance(t.x, t.y, a.x, a.y) + extra;
      DispLine(PanelAlong(a, -da, u.ux, u.uy), PanelAlong(b, z.FOutsideLen, u.ux, u.uy));
    } else {
      const double db = PointDistance(t.x, t.y, b.x, b.y) + extra;
      DispLine(PanelAlong(a, -z.FOutsideLen, u.ux, u.uy), PanelAlong(b, db, u.ux, u.uy));
    }
    // A negative offset puts the head bases outside the measured length, so both heads point
    // inwards; the positive one keeps them between the ends, pointing outwards.
    offset = -z.FArrowLength;
  }
  DrawHead(a, PanelAlong(a, offset, u.ux, u.uy), kind1, dir.angle);
  DrawHead(b, PanelAlong(b, -offset, u.ux, u.uy), kind2, dir.angle);
  return dir.angle;
}

void PanelPainter::DimTexts(const TDPoint& at, double angle, const std::string& text,
                            const std::string& lower, const std::string& upper) {
  const TDimSizes& z = p_.DimSizes();
  const double ds = p_.DimScale();
  const TDPoint start = PointAtAngle(at, z.FTextGap, angle + kHalfPi);
  DispText(start.x, start.y, angle, kPanelDimTextHeight * ds, text);
  // The deviations start where the estimated value text ends, measured from the unlifted point
  // because they have their own offsets across the baseline.
  Deviations(PointAtAngle(at, Bytes(text) * z.FCharWidth, angle), angle, lower, upper);
}

void PanelPainter::Deviations(const TDPoint& s, double angle, const std::string& lower,
                              const std::string& upper) {
  // Deviations are drawn as a pair or not at all. TextWidth uses the same condition, so the line
  // leaves room only for what is drawn.
  if (lower.empty() || upper.empty()) return;
  const double ds = p_.DimScale();
  const TDPoint lo = PointAtAngle(s, kLowerOffset * ds, angle + kHalfPi);
  const TDPoint up = PointAtAngle(s, kUpperOffset * ds, angle + kHalfPi);
  DispText(lo.x, lo.y, angle, kDeviationHeight * ds, lower);
  DispText(up.x, up.y, angle, kDeviationHeight * ds, upper);
}

namespace {

// The dimension line's room for the value text and, when both are given, the deviations.
double TextWidth(const TCADPanel& p, const std::string& text, const std::string& lower,
                 const std::string& upper) {
  // At scale 1, "25.5" takes 4 × 1.6 = 6.4; deviations of 5 and 4 bytes stand above each other, so
  // only the longer adds 5 × 0.8 = 4, giving 10.4.
  double w = Bytes(text) * p.DimSizes().FCharWidth;
  if (!lower.empty() && !upper.empty())
    w += std::max(Bytes(lower), Bytes(upper)) * kDeviationCharWidth * p.DimScale();
  return w;
}

}  // namespace

// The angle is the direction of the extension lines. The dimension line runs across it through p1,
// which is also where the text starts.
void PanelPainter::DispDim(const TDPoint& p1, const TDPoint& p2, const TDPoint& p3,
                           double angle, int kind1, int kind2, const std::string& text,
                           const std::string& lower, const std::string& upper) {
  const TDimSizes& z = p_.DimSizes();
  const double nx = std::cos(angle), ny = std::sin(angle);
  TDPoint feet[2];
  const TDPoint* measured[2] = {&p2, &p3};
  for (int k = 0; k < 2; ++k) {
    const TDPoint& m = *measured[k];
    // Signed distance from the measured point to the dimension line along the extension direction.
    // With p1 (5, 10), m (0, 0) and an angle of 90° it is 10: the foot is (0, 10), and the
    // extension line runs from y = 1 to 12.5 at scale 1.
    const double t = (p1.x - m.x) * nx + (p1.y - m.y) * ny;
    feet[k] = PanelAlong(m, t, nx, ny);
    // A point already on the dimension line needs no extension line. Otherwise the sign of t makes
    // both the gap and the overrun point towards the dimension line.
    if (std::fabs(t) > kDimEps) {
      if (t > 0) DispLine(PanelAlong(m, z.FExtGap, nx, ny), PanelAlong(m, t + z.FExtOver, nx, ny));
      else DispLine(PanelAlong(m, -z.FExtGap, nx, ny), PanelAlong(m, t - z.FExtOver, nx, ny));
    }
  }
  const double ang =
      DispDblArrow(feet[0], feet[1], p1, TextWidth(p_, text, lower, upper), kind1, kind2);
  DimTexts(p1, ang, text, lower, upper);
}

void PanelPainter::DispDimPie(const TDPoint& p1, const TDPoint& p2, double radius, int kind1,
                              int kind2, const std::string& text, const std::string& lower,
                              const std::string& upper) {
  PanelDirection u = UnitDirection(p2.x, p2.y, p1.x, p1.y);
  // A text point on the centre gives no direction, so the diameter is drawn horizontally.
  if (PointDistance(p1.x, p1.y, p2.x, p2.y) < kDimEps) u.ux = 1, u.uy = 0;
  const double ang = DispDblArrow(PanelAlong(p2, radius, u.ux, u.uy), PanelAlong(p2, -radius, u.ux, u.uy),
                                  p1, TextWidth(p_, text, lower, upper), kind1, kind2);
  DimTexts(p1, ang, text, lower, upper);
}

void PanelPainter::DispDimR(TDPoint p1, const TDPoint& p2, double radius, double leader,
                            int kind, const std::string& text) {
  // Must come before the direction is taken, since a text point on the centre would leave none.
  if (p1 == p2) p1.x += kCentreNudge;
  const PanelDirection u = UnitDirection(p2.x, p2.y, p1.x, p1.y);
  const double d = PointDistance(p1.x, p1.y, p2.x, p2.y);
  // A positive leader starts the line that far from the centre instead of at the centre itself.
  const TDPoint s = leader > 0 ? PanelAlong(p2, leader, u.ux, u.uy) : p2;
  const TDPoint e = PanelAlong(p2, radius, u.ux, u.uy);
  const DimDirection dir = DimVector(s, e);
  if (d > radius) {
    // Outside the circle the arrow comes back from the text to the circle, and text running away
    // from the centre needs its width underlined too. With radius 10, p1 at 15 and "R10" the arrow
    // starts at 15 + 4.8 = 19.8.
    const double ext = dir.rightward ? Bytes(text) * p_.DimSizes().FCharWidth : 0;
    DispLine(s, e);
    DispArrow(PanelAlong(p1, ext, u.ux, u.uy), e, kind);
  } else {
    DispArrow(s, e, kind);
  }
  DimTexts(p1, dir.angle, text, {}, {});
}

// Draws a single arrow to the circle and no line from the centre. DispArrow takes the head's
// direction from its start, so a start inside the circle points outwards and one beyond it points
// inwards.
void PanelPainter::DispDimRin(TDPoint p1, const TDPoint& p2, double radius, int kind,
                              const std::string& text) {
  if (p1 == p2) p1.x += kCentreNudge;
  const PanelDirection u = UnitDirection(p2.x, p2.y, p1.x, p1.y);
  const TDPoint e = PanelAlong(p2, radius, u.ux, u.uy);
  const DimDirection dir = DimVector(p2, e);
  const double ext = dir.rightward ? -Bytes(text) * p_.DimSizes().FCharWidth : 0;
  DispArrow(PanelAlong(p1, ext, u.ux, u.uy), e, kind);
  DimTexts(p1, dir.angle, text, {}, {});
}

void PanelPainter::DispDimCf(TDPoint p1, const TDPoint& p2, const TDPoint& p3, int kind,
                             const std::string& text) {
  const TDimSizes& z = p_.DimSizes();
  const PanelDirection u = UnitDirection(p2.x, p2.y, p3.x, p3.y);
  const double nx = -u.uy, ny = u.ux;
  TDPoint f;
  // An edge of no length has no line to meet: the leader then ends on its point.
  if (!IntersectLines(p2, p3, p1, PanelAlong(p1, 1, nx, ny), f)) f = p2;
  // Text lying on the edge would leave the leader without length or direction, so it is moved off
  // along the edge's normal before DimVector is asked.
  if (PointDistance(p1.x, p1.y, f.x, f.y) < kDimEps) p1 = PanelAlong(p1, kEdgeNudge, nx, ny);
  const DimDirection dir = DimVector(f, p1);
  if (dir.rightward) {
    const PanelDirection v = UnitDirection(f.x, f.y, p1.x, p1.y);
    DispArrow(PanelAlong(p1, Bytes(text) * z.FCharWidth, v.ux, v.uy), f, kind);
  } else {
    DispArrow(p1, f, kind);
  }
  // A foot beyond either end of the edge gets an extension line from that end, starting after the
  // gap and running slightly past the foot; a foot within the edge needs none.
  const int side = SegmentSide(p2.x, p2.y, p3.x, p3.y, f.x, f.y);
  if (side < 0) DispLine(PanelAlong(p2, -z.FExtGap, u.ux, u.uy), PanelAlong(f, -z.FExtOver, u.ux, u.uy));
  else if (side > 0)
    DispLine(PanelAlong(p3, z.FExtGap, u.ux, u.uy), PanelAlong(f, z.FExtOver, u.ux, u.uy));
  DimTexts(p1, dir.angle, text, {}, {});
}

}  // namespace orvel
