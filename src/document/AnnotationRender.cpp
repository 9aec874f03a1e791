// Dimension and note renderers.
#include "document/AnnotationRender.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "document/PlaneGeometry.h"
#include "document/RenderBytes.h"
#include "document/WorldText.h"

namespace orvel {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kDeviationHeight = 1.6;  // mm: tolerance texts
constexpr double kLowerDeviationOffset = 0.7;
constexpr double kUpperDeviationOffset = 3.1;
constexpr double kCoordinateXTextRise = 4.7;
constexpr double kTinyLength = 0.00005;

using P = Point2;
P operator+(P a, P b) { return {a.x + b.x, a.y + b.y}; }
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
P operator*(double k, P a) { return {k * a.x, k * a.y}; }
double Dist(P a, P b) { return Distance(a, b); }
/// Unit vector a → b; (0, 0) for coincident points.
P Unit(P a, P b) {
  const UnitVectorResult u = UnitVector(a, b);
  return {u.ux, u.uy};
}
P Normal(P u) { return {-u.y, u.x}; }
/// Direction of to from from, in [0, 2π).
double Direction(P from, P to) {
  double a = std::atan2(to.y - from.y, to.x - from.x);
  if (a < 0) a += kTwoPi;
  return a;
}

class Geometry {
 public:
  explicit Geometry(const std::uint8_t* g) : g_(g) {}
  double F(int i) const { return LoadF32(g_ + 4 * i); }
  P Pt(int i) const { return {F(i), F(i + 1)}; }
  std::int32_t I(int i) const { return LoadI32(g_ + 4 * i); }

 private:
  const std::uint8_t* g_;
};

struct Drawer {
  RenderContext& ctx;
  const Drawing& doc;
  bool slant;
  const AnnotationSizes& z;

  ViewPainter& p() { return ctx.painter; }
  void Line(P a, P b) { p().DrawLine(a.x, a.y, b.x, b.y); }
  void Mark(P a) { p().DrawInsertionMark(a.x, a.y); }
  bool Text(std::string_view t, P at, double angle, double height = kDimTextHeight) {
    return DrawWorldText(ctx, slant, t, at.x, at.y, angle, height);
  }
  std::string_view S(std::int32_t index) { return doc.GetPoolString(index); }
  /// The point moved by the text lift to the left of the text direction.
  P Lifted(P a, double angle, double lift) {
    return a + lift * P{-std::sin(angle), std::cos(angle)};
  }
  void Arrow(P end, P base, P side) {
    Line(end, base + z.arrowHalfWidth * side);
    Line(end, base - z.arrowHalfWidth * side);
  }
  /// Tolerance texts, only when both exist: start along the text, offset to its left.
  void Deviations(std::string_view upper, std::string_view lower, P start, double angle) {
    if (upper.empty() || lower.empty()) return;
    Text(lower, Lifted(start, angle, kLowerDeviationOffset * z.scale), angle, kDeviationHeight);
    Text(upper, Lifted(start, angle, kUpperDeviationOffset * z.scale), angle, kDeviationHeight);
  }
  double DeviationWidth(std::string_view upper, std::string_view lower, bool byBytes) {
    if (upper.empty() || lower.empty()) return 0;
    const int n = byBytes ? std::max(TextLengthBytes(upper), TextLengthBytes(lower))
                          : std::max(TextLengthChars(upper), TextLengthChars(lower));
    return n * kDeviationHeight * z.scale;
  }
  /// Extension line of a measured point towards the dimension line through t with normal n.
  P Extension(P m, P t, P n) {
    const double d = (t.x - m.x) * n.x + (t.y - m.y) * n.y;
    const P foot = m + d * n;
    if (std::fabs(d) <= kTinyLength) return foot;
    const double sign = d > 0 ? 1.0 : -1.0;
    Line(m + (sign * z.extGap) * n, m + (d + sign * z.extOvershoot) * n);
    return foot;
  }

  bool Linear(const Geometry& g);
  bool Chamfer(const Geometry& g);
  bool Radius(const Geometry& g, bool inside);
  bool Diameter(const Geometry& g);
  bool Angle(const Geometry& g);
  bool Coordinate(const Geometry& g);
  bool Auto(const Geometry& g, int orientation);
  bool ProgressiveX(const Geometry& g);
  bool ProgressiveY(const Geometry& g);
  bool Note(const Geometry& g);
  bool LeaderNote(const Geometry& g);
  bool LeaderArrow(const Geometry& g, int bends);
  bool Balloon(const Geometry& g);
};

bool Drawer::Linear(const Geometry& g) {
  const P t = g.Pt(0);
  const P n = g.Pt(6);
  const std::string_view value = S(g.I(10)), upper = S(g.I(11)), lower = S(g.I(12));
  Mark(t);
  const P f1 = Extension(g.Pt(2), t, n);
  const P f2 = Extension(g.Pt(4), t, n);
  const int nv = TextLengthChars(value);
  const double width = nv * z.textHeight + DeviationWidth(upper, lower, true);
  const double angle = DrawDimensionLine(ctx, f1.x, f1.y, f2.x, f2.y, t.x, t.y, width);
  const bool drawn = Text(value, Lifted(t, angle, z.textLift), angle);
  const P devStart = t + (nv * z.textHeight) * P{std::cos(angle), std::sin(angle)};
  Deviations(upper, lower, devStart, angle);
  return drawn;
}

bool Drawer::Chamfer(const Geometry& g) {
  P t = g.Pt(0);
  const P s = g.Pt(2), e = g.Pt(4), u = g.Pt(6);
  const std::string_view value = S(g.I(10));
  Mark(t);
  const P nrm = Normal(u);
  if (std::fabs((t.x - s.x) * nrm.x + (t.y - s.y) * nrm.y) < kTinyLength) t = t + 0.1 * nrm;
  const double along = (t.x - s.x) * u.x + (t.y - s.y) * u.y;
  const P x = s + along * u;
  const TextAngle ta = ReadableTextAngle(x.x, x.y, t.x, t.y);
  if (ta.kept) {
    const P from = t + (TextLengthBytes(value) * z.textHeight) * Unit(x, t);
    DrawArrowHead(ctx, from.x, from.y, x.x, x.y);
  } else {
    DrawArrowHead(ctx, t.x, t.y, x.x, x.y);
  }
  const int side = FootSide(s, e, t);
  if (side < 0) Line(s - z.extGap * u, x - z.extOvershoot * u);
  if (side > 0) Line(e + z.extGap * u, x + z.extOvershoot * u);
  return Text(value, Lifted(t, ta.angle, z.textLift), ta.angle);
}

bool Drawer::Radius(const Geometry& g, bool inside) {
  P t = g.Pt(0);
  const P c = g.Pt(2);
  const double r = g.F(4), lead = g.F(5);
  const std::string_view value = S(g.I(8));
  if (t.x == c.x && t.y == c.y) t.x += 1.0;
  Mark(t);
  const double textLen = TextLengthBytes(value) * z.textHeight;
  TextAngle ta;
  if (!inside) {
    const P u = Unit(c, t);
    const P c2 = lead != 0 ? c + lead * u : c;
    const P pt = c + r * u;
    ta = ReadableTextAngle(c2.x, c2.y, pt.x, pt.y);
    if (Dist(c, t) > r) {
      Line(c2, pt);
      const P from = t + (ta.kept ? textLen : 0.0) * u;
      DrawArrowHead(ctx, from.x, from.y, pt.x, pt.y);
    } else {
      DrawArrowHead(ctx, c2.x, c2.y, pt.x, pt.y);
    }
  } else {
    const P u = Unit(t, c);
    const P pt = c + r * u;
    ta = ReadableTextAngle(pt.x, pt.y, c.x, c.y);
    const P from = t - (ta.kept ? textLen : 0.0) * u;
    DrawArrowHead(ctx, from.x, from.y, pt.x, pt.y);
  }
  return Text(value, Lifted(t, ta.angle, z.textLift), ta.angle);
}

bool Drawer::Diameter(const Geometry& g) {
  const P t = g.Pt(0), c = g.Pt(2);
  const double r = g.F(4);
  const std::string_view value = S(g.I(8)), upper = S(g.I(9)), lower = S(g.I(10));
  Mark(t);
  const P u = Dist(c, t) < kTinyLength ? P{1, 0} : Unit(c, t);
  const int nv = TextLengthChars(value);
  const double width = nv * z.textHeight + DeviationWidth(upper, lower, true);
  const P a = c + r * u, b = c - r * u;
  const double angle = DrawDimensionLine(ctx, a.x, a.y, b.x, b.y, t.x, t.y, width);
  const bool drawn = Text(value, Lifted(t, angle, z.textLift), angle);
  Deviations(upper, lower, t + (nv * z.textHeight) * P{std::cos(angle), std::sin(angle)}, angle);
  return drawn;
}

bool Drawer::Angle(const Geometry& g) {
  P t = g.Pt(0);
  const P v = g.Pt(2);
  const double a1 = g.F(4), a2 = g.F(5), r1 = g.F(6), r2 = g.F(7);
  const std::string_view value = S(g.I(10)), upper = S(g.I(11)), lower = S(g.I(12));
  if (t.x == v.x && t.y == v.y) {
    const double mid = (a1 + a2) / 2;
    t = t + 0.1 * P{std::cos(mid), std::sin(mid)};
  }
  Mark(t);
  const double theta = Direction(v, t);
  const int nv = TextLengthChars(value);
  const double half = nv * kDeviationHeight * z.scale;
  const P radial{std::cos(theta), std::sin(theta)};
  P start;
  double angle;
  if (theta < kPi) {
    start = t + (1.0 * z.scale) * radial +
            half * P{std::cos(theta + kPi / 2), std::sin(theta + kPi / 2)};
    angle = theta - kPi / 2;
  } else {
    start = t - (2.0 * z.scale) * radial +
            half * P{std::cos(theta - kPi / 2), std::sin(theta - kPi / 2)};
    angle = theta - 3 * kPi / 2;
  }
  const bool drawn = Text(value, start, angle);
  DrawDimensionArc(ctx, v.x, v.y, a1, a2, t.x, t.y, nv * 0.5 * z.textHeight);
  double radius = Dist(t, v);
  if (radius < 0.0001) radius = 0.00005;
  const double ends[2][2] = {{a1, r1}, {a2, r2}};
  for (const auto& e : ends) {
    const double ri = e[1];
    if (std::fabs(radius - ri) <= 0.2) continue;
    const P dir{std::cos(e[0]), std::sin(e[0])};
    const double sign = radius > ri ? 1.0 : -1.0;
    Line(v + (ri + sign * z.extGap) * dir, v + (radius + sign * z.extOvershoot) * dir);
  }
  Deviations(upper, lower, t + ((nv / 2) * z.textHeight) * P{std::cos(angle), std::sin(angle)},
             angle);
  return drawn;
}

bool Drawer::Coordinate(const Geometry& g) {
  const P t = g.Pt(0), m = g.Pt(2);
  const std::string_view xText = S(g.I(4)), yText = S(g.I(5));
  DrawArrowHead(ctx, t.x, t.y, m.x, m.y);
  const double b = TextLengthBytes(xText) * z.textHeight;
  double textX = t.x;
  if (m.x > t.x) {
    Line(t, {t.x - b, t.y});
    textX = t.x - b;
  } else {
    Line(t, {t.x + b, t.y});
  }
  Text(xText, {textX, t.y + kCoordinateXTextRise * z.scale}, 0);
  return Text(yText, {textX, t.y + z.textLift}, 0);
}

bool Drawer::Auto(const Geometry& g, int orientation) {
  const P t = g.Pt(0), a = g.Pt(2), b = g.Pt(4);
  const double len = g.F(6) * z.scale;
  const std::string_view value = S(g.I(9));
  P start, end, textAt;
  double angle = 0;
  bool bent;
  switch (orientation) {
    case 1:
      end = t + P{0, len};
      bent = a.x != t.x;
      start = {a.x, a.y + z.extGap};
      textAt = {t.x - z.textLift, t.y};
      angle = kPi / 2;
      break;
    case 2:
      end = t - P{len, 0};
      bent = a.y != t.y;
      start = {a.x - z.extGap, a.y};
      textAt = {end.x, t.y + z.textLift};
      break;
    case 3:
      end = t - P{0, len};
      bent = a.x != t.x;
      start = {a.x, a.y - z.extGap};
      textAt = {t.x - z.textLift, end.y};
      angle = kPi / 2;
      break;
    default:
      end = t + P{len, 0};
      bent = a.y != t.y;
      start = {a.x + z.extGap, a.y};
      textAt = {t.x, t.y + z.textLift};
      break;
  }
  if (bent) {
    Line(start, b);
    Line(b, t);
    Line(t, end);
  } else {
    Line(start, end);
  }
  return Text(value, textAt, angle);
}

bool Drawer::ProgressiveX(const Geometry& g) {
  const double ty = g.F(1);
  const P m = g.Pt(2);
  const std::string_view value = S(g.I(9)), upper = S(g.I(10)), lower = S(g.I(11));
  Mark({m.x, ty});
  const int nv = TextLengthChars(value);
  const double width = nv * z.textHeight + DeviationWidth(upper, lower, false);
  if (m.y < ty) Line({m.x, m.y + z.extGap}, {m.x, ty + width});
  else Line({m.x, m.y - z.extGap}, {m.x, ty});
  const bool drawn = Text(value, {m.x - z.textLift, ty}, kPi / 2);
  if (!upper.empty() && !lower.empty()) {
    const double y = ty + nv * z.textHeight;
    Text(lower, {m.x - kLowerDeviationOffset * z.scale, y}, kPi / 2, kDeviationHeight);
    Text(upper, {m.x - kUpperDeviationOffset * z.scale, y}, kPi / 2, kDeviationHeight);
  }
  return drawn;
}

bool Drawer::ProgressiveY(const Geometry& g) {
  const double tx = g.F(0);
  const P m = g.Pt(2);
  const std::string_view value = S(g.I(9)), upper = S(g.I(10)), lower = S(g.I(11));
  Mark({tx, m.y});
  const int nv = TextLengthChars(value);
  const double width = nv * z.textHeight + DeviationWidth(upper, lower, false);
  if (m.x >= tx) Line({m.x - z.extGap, m.y}, {tx, m.y});
  else Line({m.x + z.extGap, m.y}, {tx + width, m.y});
  const bool drawn = Text(value, {tx, m.y + z.textLift}, 0);
  if (!upper.empty() && !lower.empty()) {
    const double x = tx + nv * z.textHeight;
    Text(lower, {x, m.y + kLowerDeviationOffset * z.scale}, 0, kDeviationHeight);
    Text(upper, {x, m.y + kUpperDeviationOffset * z.scale}, 0, kDeviationHeight);
  }
  return drawn;
}

bool Drawer::Note(const Geometry& g) {
  const P s = g.Pt(0);
  Mark(s);
  return Text(S(g.I(4)), s, g.F(2), g.F(3));
}

bool Drawer::LeaderNote(const Geometry& g) {
  const P t = g.Pt(0), tip = g.Pt(2);
  const std::string_view text = S(g.I(4));
  DrawArrowHead(ctx, t.x, t.y, tip.x, tip.y);
  const double len = TextLengthChars(text) * z.textHeight;
  double textX = t.x;
  if (t.x >= tip.x) {
    Line(t, {t.x + len, t.y});
  } else {
    Line(t, {t.x - len, t.y});
    textX = t.x - len;
  }
  return Text(text, {textX, t.y + z.textLift}, 0);
}

bool Drawer::LeaderArrow(const Geometry& g, int bends) {
  const P end = g.Pt(0), tip = g.Pt(2);
  P from = end;
  if (bends == 1) {
    Line(end, g.Pt(4));
    from = g.Pt(4);
  } else if (bends == 2) {
    Line(end, g.Pt(6));
    Line(g.Pt(6), g.Pt(4));
    from = g.Pt(4);
  }
  DrawArrowHead(ctx, from.x, from.y, tip.x, tip.y);
  return p().IsInside(end.x, end.y);
}

bool Drawer::Balloon(const Geometry& g) {
  const P c = g.Pt(0), tip = g.Pt(2);
  const double r = g.F(4);
  const std::string_view text = S(g.I(5));
  const P u = Unit(c, tip);
  const P from = c + r * u;
  DrawArrowHead(ctx, from.x, from.y, tip.x, tip.y);
  Mark(c);
  const int n = TextLengthChars(text);
  if (n > 0) {
    const double h = 1.6 * r / n;
    // The height is given before the dimension scale so that the text keeps its size
    // relative to the balloon.
    Text(text, {c.x - 0.8 * r, c.y - h / 2}, 0, h / z.scale);
  }
  return p().DrawCircle(c.x, c.y, r);
}

}  // namespace

AnnotationSizes MakeAnnotationSizes(const RenderSettings& s, double k) {
  AnnotationSizes z;
  z.arrowLength = s.arrowWidth * k;
  z.arrowHalfWidth = s.arrowHeight * k;
  z.dimOvershoot = s.dimOutLen * k;
  z.extOvershoot = s.dimOverLen * k;
  z.extGap = s.dimSpace * k;
  z.textLift = s.dimTextShift * k;
  z.textHeight = kDimTextHeight * k;
  z.scale = k;
  return z;
}

TextAngle ReadableTextAngle(double x1, double y1, double x2, double y2) {
  double a = std::atan2(y2 - y1, x2 - x1);
  if (a < 0) a += kTwoPi;
  if (a >= kTwoPi) a = 0;
  if (a > kPi / 2 && a <= 3 * kPi / 2) return {a - kPi, false};
  return {a, true};
}

bool DrawArrowHead(RenderContext& ctx, double x1, double y1, double x2, double y2) {
  const bool drawn = ctx.painter.DrawLine(x1, y1, x2, y2);
  const P u = Unit({x1, y1}, {x2, y2});
  const P tip{x2, y2};
  const P base = tip - ctx.sizes.arrowLength * u;
  const P side = ctx.sizes.arrowHalfWidth * Normal(u);
  ctx.painter.DrawLine(tip.x, tip.y, base.x + side.x, base.y + side.y);
  ctx.painter.DrawLine(tip.x, tip.y, base.x - side.x, base.y - side.y);
  return drawn;
}

double DrawDimensionLine(RenderContext& ctx, double ax, double ay, double bx, double by,
                         double tx, double ty, double textLength) {
  P a{ax, ay}, b{bx, by};
  const P t{tx, ty};
  if (Dist(t, a) > Dist(t, b)) std::swap(a, b);
  const TextAngle ta = ReadableTextAngle(a.x, a.y, b.x, b.y);
  const P u = Unit(a, b);
  const AnnotationSizes& z = ctx.sizes;
  ViewPainter& p = ctx.painter;
  const P side = Normal(u);
  auto arrow = [&](P end, P base) {
    p.DrawLine(end.x, end.y, base.x + z.arrowHalfWidth * side.x, base.y + z.arrowHalfWidth * side.y);
    p.DrawLine(end.x, end.y, base.x - z.arrowHalfWidth * side.x, base.y - z.arrowHalfWidth * side.y);
  };
  const int where = FootSide(a, b, t);
  if (where == 0) {
    p.DrawLine(a.x, a.y, b.x, b.y);
    arrow(a, a + z.arrowLength * u);
    arrow(b, b - z.arrowLength * u);
  } else {
    if (where < 0) {
      const double da = Dist(a, t) + (ta.kept ? 0.0 : textLength);
      const P s = a - da * u, e = b + z.dimOvershoot * u;
      p.DrawLine(s.x, s.y, e.x, e.y);
    } else {
      const double db = Dist(b, t) + (ta.kept ? 0.0 : textLength);
      const P s = a - z.dimOvershoot * u, e = b + db * u;
      p.DrawLine(s.x, s.y, e.x, e.y);
    }
    arrow(a, a - z.arrowLength * u);
    arrow(b, b + z.arrowLength * u);
  }
  return ta.angle;
}

void DrawDimensionArc(RenderContext& ctx, double vx, double vy, double a1, double a2, double tx,
                      double ty, double halfTextLength) {
  const P v{vx, vy}, t{tx, ty};
  const AnnotationSizes& z = ctx.sizes;
  ViewPainter& p = ctx.painter;
  double r = Dist(t, v);
  if (r < 0.0001) r = 0.00005;
  p.DrawArc(v.x, v.y, r, a1, a2);
  const P p1 = v + r * P{std::cos(a1), std::sin(a1)};
  const P p2 = v + r * P{std::cos(a2), std::sin(a2)};
  const P t1{-std::sin(a1), std::cos(a1)};  // counter-clockwise tangents
  const P t2{-std::sin(a2), std::cos(a2)};
  auto arrow = [&](P end, P base, double a) {
    const P radial{std::cos(a), std::sin(a)};
    p.DrawLine(end.x, end.y, base.x + z.arrowHalfWidth * radial.x,
               base.y + z.arrowHalfWidth * radial.y);
    p.DrawLine(end.x, end.y, base.x - z.arrowHalfWidth * radial.x,
               base.y - z.arrowHalfWidth * radial.y);
  };
  if (IsInArcSpan(v, a1, a2, t)) {
    arrow(p1, p1 + z.arrowLength * t1, a1);
    arrow(p2, p2 - z.arrowLength * t2, a2);
    return;
  }
  const double theta = Direction(v, t);
  const double gap = std::atan(1.5 * z.extOvershoot / r);
  const double h = std::atan(halfTextLength / r);
  double s1, e1, s2, e2;
  if (Dist(t, p2) < Dist(t, p1)) {
    s1 = a1 - gap, e1 = a1, s2 = a2, e2 = theta + h;
  } else {
    s1 = theta - h, e1 = a1, s2 = a2, e2 = a2 + gap;
  }
  NormalizeArcSpan(s1, e1);
  NormalizeArcSpan(s2, e2);
  p.DrawArc(v.x, v.y, r, s1, e1);
  p.DrawArc(v.x, v.y, r, s2, e2);
  arrow(p1, p1 - z.arrowLength * t1, a1);
  arrow(p2, p2 + z.arrowLength * t2, a2);
}

bool DrawAnnotation(RenderContext& ctx, const Drawing& doc, int kind,
                    const std::uint8_t* geometry, bool slant, bool inside, int orientation) {
  Drawer d{ctx, doc, slant, ctx.sizes};
  const Geometry g(geometry);
  switch (kind) {
    case 16: return d.Linear(g);
    case 17: return d.Chamfer(g);
    case 18: return d.Radius(g, inside);
    case 19: return d.Diameter(g);
    case 20: return d.Angle(g);
    case 21: return d.Coordinate(g);
    case 22: return d.Auto(g, orientation);
    case 23: return d.ProgressiveX(g);
    case 24: return d.ProgressiveY(g);
    case 32: return d.Note(g);
    case 33: return d.LeaderNote(g);
    case 34: return d.LeaderArrow(g, 0);
    case 35: return d.LeaderArrow(g, 1);
    case 36: return d.LeaderArrow(g, 2);
    case 37: return d.Balloon(g);
    default: return false;
  }
}

void DrawDimension(RenderContext& ctx, Drawing& doc, int n) {
  if (!doc.IsEntity(n)) return;
  const EntityRecordView r = RecordOf(doc, n);
  const int kind = r.Kind();
  if (kind < 16 || kind > 24) return;
  const bool drawn = DrawAnnotation(ctx, doc, kind, r.geometry, r.Slant(), r.InsideRadius(),
                                    r.LineType());
  doc.State(n).Set(EntityState::kDrawn, drawn);
}

}  // namespace orvel
