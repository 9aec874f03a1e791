// Dimension, note, leader and balloon figures for the screen and the outputs.
#include "document/AnnotationFigures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "document/DocumentTolerance.h"
#include "document/PlaneGeometry.h"
#include "document/WorldText.h"

namespace orvel {

namespace {

// Two points nearer than this count as one. The direction between them would then mean nothing, so
// the methods below pick a direction themselves or leave the line out.
constexpr double kTiny = 0.00005;
constexpr double kValueHeight = kDimTextHeight;
constexpr double kToleranceHeight = 1.6;
// The lifts are multiplied by the dimension scale. At scale 1 the lower text, 1.6 high, reaches
// from 0.7 to 2.3 above the line, and the upper one starts at 3.1, so the two stay apart.
constexpr double kLowerToleranceLift = 0.7;
constexpr double kUpperToleranceLift = 3.1;
constexpr double kCoordinateXTextRise = 4.7;

using P = Point2;
P operator+(P a, P b) { return {a.x + b.x, a.y + b.y}; }
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
P operator*(double k, P a) { return {k * a.x, k * a.y}; }
double Dot(P a, P b) { return a.x * b.x + a.y * b.y; }
P Unit(P a, P b) {
  const UnitVectorResult u = UnitVector(a, b);
  return {u.ux, u.uy};
}
/// Left normal of a direction.
P Normal(P u) { return {-u.y, u.x}; }
P Along(double angle) { return {std::cos(angle), std::sin(angle)}; }
/// Direction of b from a in [0, 2π).
double AngleOf(P a, P b) {
  // atan2 gives (-π, π], so a point straight below a comes out as -π/2 and is turned into 3π/2.
  double t = std::atan2(b.y - a.y, b.x - a.x);
  if (t < 0) t += kTwoPi;
  return t;
}

// Holds references only and lives for one BuildAnnotationFigure call. Each figure method reads its
// own layout of geometry words, sends strokes and texts to the sink, and returns the result that
// counts as drawn.
struct Builder {
  const Drawing& doc;
  const EntityGeometry& g;
  const FigureSizes& z;
  const FigureOptions& o;
  FigureSink& out;

  // A point takes two words, so Pt(2) reads words 2 and 3.
  P Pt(int w) const { return {g.F(w), g.F(w + 1)}; }
  std::string_view S(int w) const { return doc.GetPoolString(g.I(w)); }
  void Line(P a, P b) { out.Line(a.x, a.y, b.x, b.y); }
  void Mark(P a) { out.InsertionMark(a.x, a.y); }
  bool Text(std::string_view t, P at, double angle, double height = kValueHeight) {
    return out.Text(t, at.x, at.y, angle, height, true);
  }
  /// T moved by the text shift across the text direction.
  P Lifted(P t, double angle, double d) const { return t + d * Along(angle + kPi / 2); }

  /// Shaft from → tip with an open head at tip.
  void ArrowLine(P from, P tip) {
    const P u = Unit(from, tip);
    // arrowWidth is measured back along the shaft, arrowHeight to either side of it, so the open
    // end of the head is twice arrowHeight wide.
    const P base = tip - z.arrowWidth * u;
    const P n = Normal(u);
    if (o.screenStrokeOrder) Line(from, tip);
    Line(tip, base + z.arrowHeight * n);
    Line(tip, base - z.arrowHeight * n);
    if (!o.screenStrokeOrder) Line(from, tip);
  }
  /// Two wings of a head at tip whose base is base, across the direction n.
  void Wings(P tip, P base, P n) {
    // Outside the screen order the first wing ends at the tip, where the second begins, so the
    // pair runs on as one path.
    if (o.screenStrokeOrder) Line(tip, base + z.arrowHeight * n);
    else Line(base + z.arrowHeight * n, tip);
    Line(tip, base - z.arrowHeight * n);
  }

  double DimensionLine(P f1, P f2, P t, double textLength) {
    // After the swap f1 is the foot nearer the text. The points are copies, so the caller's order
    // is untouched.
    if (Distance(f1, t) > Distance(f2, t)) std::swap(f1, f2);
    const TextAngle ta = ReadableTextAngle(f1.x, f1.y, f2.x, f2.y);
    const P u = Unit(f1, f2);
    // A positive k puts the heads' bases between the feet. With the text outside it turns
    // negative, and the heads point inwards from outside.
    double k = z.arrowWidth;
    switch (FootSide(f1, f2, t)) {
      case 0:
        Line(f1, f2);
        break;
      case -1: {
        // The line has to run under the whole text. Feet at x = 0 and 10 with text 4 long at 15
        // give f1 = 10 and a direction of π, turned to 0. The text then reads away from the feet,
        // so m = 5 + 4 and the line reaches 19. With the text at -5 the direction is kept, the
        // text reads towards the feet, and m = 5 is enough.
        const double m = Distance(f1, t) + (ta.kept ? 0.0 : textLength);
        Line(f1 - m * u, f2 + z.dimOutLen * u);
        k = -z.arrowWidth;
        break;
      }
      default: {
        const double m = Distance(f2, t) + (ta.kept ? 0.0 : textLength);
        Line(f1 - z.dimOutLen * u, f2 + m * u);
        k = -z.arrowWidth;
        break;
      }
    }
    const P n = Normal(u);
    Wings(f1, f1 + k * u, n);
    Wings(f2, f2 - k * u, n);
    return ta.angle;
  }

  void DimensionArc(P v, double s, double t, P txt, double half) {
    double r = Distance(v, txt);
    // Keeps the divisions by r below finite when the text sits on the vertex.
    if (r < 0.0001) r = 0.00005;
    out.Arc(v.x, v.y, r, s, t);
    const P ps = v + r * Along(s), pt = v + r * Along(t);
    // Counter-clockwise tangents at the two ends. From the start they lead into the span and from
    // the end out of it, hence the opposite signs in the head bases.
    const P ccwS = Along(s + kPi / 2), ccwT = Along(t + kPi / 2);
    if (IsInArcSpan(v, s, t, txt)) {
      Wings(ps, ps + z.arrowWidth * ccwS, Along(s));
      Wings(pt, pt - z.arrowWidth * ccwT, Along(t));
      return;
    }
    // Lengths along the arc turned into angles: d1 for the short tail at the far end, d2 for half
    // the text. Half a text of 5 at radius 50 gives atan(0.1), about 0.1 rad.
    const double d1 = std::atan(1.5 * z.dimOverLen / r);
    const double d2 = std::atan(half / r);
    const double phi = AngleOf(v, txt);
    auto arc = [&](double a, double b) {
      // s - d1 can fall below 0 and phi + d2 can pass 2π, so each pair is normalized before it is
      // drawn.
      NormalizeArcSpan(a, b);
      out.Arc(v.x, v.y, r, a, b);
    };
    // The text and both ends lie on one circle, so comparing these straight distances also
    // compares the angles between them.
    const double fromStart = Distance(txt, ps), fromEnd = Distance(txt, pt);
    const bool nearerEnd = o.equidistantTextFromEnd ? fromStart >= fromEnd : fromStart > fromEnd;
    if (!o.shortArcExtensions) {
      // The whole arc again, reaching past one end, and an arc from the start to the text;
      // written as they are.
      if (nearerEnd) {
        out.Arc(v.x, v.y, r, s - d1, t);
        out.Arc(v.x, v.y, r, s, phi + d2);
      } else {
        out.Arc(v.x, v.y, r, phi - d2, t);
        out.Arc(v.x, v.y, r, s, t + d1);
      }
    } else if (nearerEnd) {
      // With a span from 0 to 1 and the text at 1.5, this draws a tail from -d1 to 0 and an arc
      // from 1 to 1.5 + d2, which passes under the whole text.
      arc(s - d1, s);
      arc(t, phi + d2);
    } else {
      arc(phi - d2, s);
      arc(t, t + d1);
    }
    Wings(ps, ps - z.arrowWidth * ccwS, Along(s));
    Wings(pt, pt + z.arrowWidth * ccwT, Along(t));
  }

  /// Tolerance texts (only when both exist) from start, across the text direction.
  void Tolerances(std::string_view upper, std::string_view lower, P start, double angle) {
    if (upper.empty() || lower.empty()) return;
    Text(lower, Lifted(start, angle, kLowerToleranceLift * z.ds), angle, kToleranceHeight);
    Text(upper, Lifted(start, angle, kUpperToleranceLift * z.ds), angle, kToleranceHeight);
  }
  double ToleranceLength(std::string_view upper, std::string_view lower, bool byChars) const {
    // The same test as in Tolerances, so a lone tolerance that is not drawn adds no length to the
    // line either.
    if (upper.empty() || lower.empty()) return 0;
    // The longer of the two texts decides, and each unit counts as wide as the text is high: 3 and
    // 5 units at scale 1 give 5 * 1.6 = 8.
    const int n = byChars ? std::max(TextLengthChars(upper), TextLengthChars(lower))
                          : std::max(TextLengthBytes(upper), TextLengthBytes(lower));
    return n * kToleranceHeight * z.ds;
  }
  double ValueLength(std::string_view value) const { return TextLengthChars(value) * z.dimTextPitch; }

  bool Linear() {
    // e must be a unit vector, because the projections below use it without dividing by its
    // length. It points along the extension lines, across the dimension line.
    const P t = Pt(0), e = Pt(6);
    const std::string_view value = S(10), upper = S(11), lower = S(12);
    Mark(t);
    P f[2];
    for (int i = 0; i < 2; ++i) {
      const P p = Pt(2 + 2 * i);
      // Signed distance from the measured point to the dimension line. With p = (0, 0), e = (0, 1)
      // and t = (4, 10), d is 10 and the foot is (0, 10). The sign keeps the gap and the overshoot
      // on the correct sides when the line lies against e.
      const double d = Dot(t - p, e);
      f[i] = p + d * e;
      if (std::fabs(d) > kTiny) {
        const double sg = d > 0 ? 1.0 : -1.0;
        Line(p + (sg * z.dimSpace) * e, p + (d + sg * z.dimOverLen) * e);
      }
    }
    const double length = ValueLength(value) + ToleranceLength(upper, lower, false);
    const double a = DimensionLine(f[0], f[1], t, length);
    const bool drawn = Text(value, Lifted(t, a, z.dimTextShift), a);
    // The tolerances start where the value ends. Their own results are dropped, as only the value
    // decides whether the entity counts as drawn.
    Tolerances(upper, lower, t + ValueLength(value) * Along(a), a);
    return drawn;
  }

  bool Chamfer() {
    P t = Pt(0);
    const P l1 = Pt(2), l2 = Pt(4), u = Pt(6);
    const std::string_view value = S(10);
    Mark(t);
    P f = l1 + Dot(t - l1, u) * u;
    // Text on the leg itself gives the arrow no direction, so it moves slightly off along the
    // normal. The mark is already set and stays at the stored point.
    if (Distance(f, t) < kTiny) t = t + 0.1 * Normal(u);
    const TextAngle ta = ReadableTextAngle(f.x, f.y, t.x, t.y);
    // A kept angle means the text reads away from the foot, so the shaft starts at its far end to
    // run beneath it. A turned text already reads from t towards the foot.
    const P from = ta.kept ? t + (TextLengthBytes(value) * z.dimTextPitch) * Unit(f, t) : t;
    ArrowLine(from, f);
    // When the foot misses the leg, the leg is extended from its nearer end to just past the foot.
    // This needs u to point from l1 to l2.
    const int side = FootSide(l1, l2, f);
    if (side < 0) Line(l1 - z.dimSpace * u, f - z.dimOverLen * u);
    if (side > 0) Line(l2 + z.dimSpace * u, f + z.dimOverLen * u);
    return Text(value, Lifted(t, ta.angle, z.dimTextShift), ta.angle);
  }

  bool Radius(bool inside) {
    P t = Pt(0);
    const P c = Pt(2);
    const double r = g.F(4), lead = g.F(5);
    const std::string_view value = S(8);
    // A text exactly on the centre gives no direction; it moves one millimetre to the right before
    // the mark is set, so the mark moves too.
    if (t == c) t.x += 1.0;
    Mark(t);
    const double textLength = TextLengthBytes(value) * z.dimTextPitch;
    TextAngle ta;
    if (inside) {
      const P u = Unit(t, c);
      // The arrow crosses the centre to the far side: centre (0, 0), text at (5, 0) and radius 20
      // put the tip at (-20, 0).
      const P e = c + r * u;
      ta = ReadableTextAngle(e.x, e.y, c.x, c.y);
      ArrowLine(ta.kept ? t - textLength * u : t, e);
    } else {
      const P u = Unit(c, t);
      // A nonzero lead starts the line that far from the centre, towards the text.
      const P s = lead != 0 ? c + lead * u : c;
      const P e = c + r * u;
      ta = ReadableTextAngle(s.x, s.y, e.x, e.y);
      // Text beyond the circle gets a plain line out to the circle and an arrow coming back from
      // the text. Otherwise one arrow from the start point to the circle is enough.
      if (r < Distance(c, t)) {
        Line(s, e);
        ArrowLine(ta.kept ? t + textLength * u : t, e);
      } else {
        ArrowLine(s, e);
      }
    }
    return Text(value, Lifted(t, ta.angle, z.dimTextShift), ta.angle);
  }

  bool Diameter() {
    const P t = Pt(0), c = Pt(2);
    const double r = g.F(4);
    const std::string_view value = S(8), upper = S(9), lower = S(10);
    Mark(t);
    // Text on the centre gets a horizontal diameter. Otherwise the diameter runs through the text,
    // so DimensionLine finds it on its own line, inside or outside the circle.
    const P u = Distance(c, t) < kTiny ? P{1, 0} : Unit(c, t);
    const double length = ValueLength(value) + ToleranceLength(upper, lower, false);
    const double a = DimensionLine(c + r * u, c - r * u, t, length);
    const bool drawn = Text(value, Lifted(t, a, z.dimTextShift), a);
    Tolerances(upper, lower, t + ValueLength(value) * Along(a), a);
    return drawn;
  }

  bool Angle() {
    P t = Pt(0);
    const P v = Pt(2);
    const double s = g.F(4), e = g.F(5), r1 = g.F(6), r2 = g.F(7);
    const std::string_view value = S(10), upper = S(11), lower = S(12);
    // The arc's radius is the distance to the text, so a text on the vertex is first moved out
    // along the mean of the two angles.
    if (Distance(v, t) < kTiny) t = t + 0.1 * Along((s + e) / 2);
    Mark(t);
    const double big = Distance(v, t);
    const double phi = AngleOf(v, t);
    const int chars = TextLengthChars(value);
    // Half the value's length at 3.2 per character, used to centre it: five characters at scale 1
    // start 8 before the text point.
    const double h = chars * kToleranceHeight * z.ds;
    P origin;
    double angle;
    // Chosen so that the text never stands upside down. At phi = π/2 and at 3π/2 the angle is 0
    // both times, but the text lies 1 above the arc in the first case and 2 above it in the
    // second, times the scale.
    if (phi >= kPi) {
      origin = t - (2 * z.ds) * Along(phi) + h * Along(phi - kPi / 2);
      angle = phi - 3 * kPi / 2;
    } else {
      origin = t + z.ds * Along(phi) + h * Along(phi + kPi / 2);
      angle = phi - kPi / 2;
    }
    bool drawn = o.screenStrokeOrder && Text(value, origin, angle);
    DimensionArc(v, s, e, t, chars * 0.5 * z.dimTextPitch);
    const double radii[2] = {r1, r2}, angles[2] = {s, e};
    for (int i = 0; i < 2; ++i) {
      if (std::fabs(big - radii[i]) <= o.angleExtensionThreshold) continue;
      // Extension lines run outwards or inwards from the leg's end. A leg ending at 20 with the
      // arc at 30 gets a line from just past 20 to just past 30; with the arc at 10 it runs from
      // just under 20 to just under 10.
      const double sg = big > radii[i] ? 1.0 : -1.0;
      const P dir = Along(angles[i]);
      const double gap = o.angleExtensionGap ? sg * z.dimSpace : 0.0;
      Line(v + (radii[i] + gap) * dir, v + (big + sg * z.dimOverLen) * dir);
    }
    if (!o.screenStrokeOrder) drawn = Text(value, origin, angle);
    Tolerances(upper, lower, t + ((chars / 2) * z.dimTextPitch) * Along(angle), angle);
    return drawn;
  }

  bool Coordinate() {
    const P t = Pt(0), p = Pt(2);
    const std::string_view xText = S(4), yText = S(5);
    ArrowLine(t, p);
    const double m = TextLengthBytes(xText) * z.dimTextPitch;
    // The shelf runs away from the arrow, and both texts start at its left end. With t.x = 50, m =
    // 12 and the tip at x = 80, it covers 38 to 50.
    const double x0 = p.x > t.x ? t.x - m : t.x;
    Line(t, {p.x > t.x ? t.x - m : t.x + m, t.y});
    Text(xText, {x0, t.y + kCoordinateXTextRise * z.ds}, 0);
    return Text(yText, {x0, t.y + z.dimTextShift}, 0);
  }

  bool Auto(int orientation) {
    const P p0 = Pt(0), p1 = Pt(2), p2 = Pt(4);
    // This length is stored in paper millimetres, unlike the points, so it takes the dimension
    // scale here.
    const double len = g.F(6) * z.ds;
    const std::string_view value = S(9);
    P f, s, at;
    double angle = 0;
    bool bent;
    if (orientation > 3) {
      if (!o.autoSideBeyondThreeAsRight) return false;
      orientation = 0;
    }
    switch (orientation) {
      case 0:
        f = {p0.x + len, p0.y}, s = {p1.x + z.dimSpace, p1.y}, at = {p0.x, p0.y + z.dimTextShift};
        // The stored coordinates are compared exactly: any difference at all makes the line go
        // through the bend p2.
        bent = p1.y != p0.y;
        break;
      case 1:
        f = {p0.x, p0.y + len}, s = {p1.x, p1.y + z.dimSpace}, at = {p0.x - z.dimTextShift, p0.y};
        angle = kPi / 2, bent = p1.x != p0.x;
        break;
      case 2:
        // Text still reads left to right, so on this side it starts at the far end of the shelf. f
        // must be assigned first, because at reads it.
        f = {p0.x - len, p0.y}, s = {p1.x - z.dimSpace, p1.y}, at = {f.x, p0.y + z.dimTextShift};
        bent = p1.y != p0.y;
        break;
      default:
        f = {p0.x, p0.y - len}, s = {p1.x, p1.y - z.dimSpace}, at = {p0.x - z.dimTextShift, f.y};
        angle = kPi / 2, bent = p1.x != p0.x;
        break;
    }
    if (bent) {
      Line(s, p2);
      Line(p2, p0);
      Line(p0, f);
    } else {
      Line(s, f);
    }
    return Text(value, at, angle);
  }

  /// Ordinate dimensions: vertical (23, text along y) and horizontal (24).
  bool Ordinate(bool vertical) {
    const P p = Pt(2);
    const double textAt = vertical ? g.F(1) : g.F(0);
    const std::string_view value = S(9), upper = S(10), lower = S(11);
    Mark(vertical ? P{p.x, textAt} : P{textAt, p.y});
    const double valueLength = ValueLength(value);
    const double length = valueLength + ToleranceLength(upper, lower, o.ordinateTolerancesByChars);
    bool drawn;
    if (vertical) {
      // The text runs upwards from textAt. A point above it gets a line down to textAt, which
      // already passes the text; from a point below, the line goes on to the text's end. With p.y
      // = 10, textAt = 30 and length 8 it ends at 38.
      if (p.y >= textAt) Line({p.x, p.y - z.dimSpace}, {p.x, textAt});
      else Line({p.x, p.y + z.dimSpace}, {p.x, textAt + length});
      drawn = Text(value, {p.x - z.dimTextShift, textAt}, kPi / 2);
      // The positions match those of Tolerances at π/2, written out directly with the lift towards
      // smaller x.
      if (!upper.empty() && !lower.empty()) {
        Text(lower, {p.x - kLowerToleranceLift * z.ds, textAt + valueLength}, kPi / 2, kToleranceHeight);
        Text(upper, {p.x - kUpperToleranceLift * z.ds, textAt + valueLength}, kPi / 2, kToleranceHeight);
      }
    } else {
      if (p.x >= textAt) Line({p.x - z.dimSpace, p.y}, {textAt, p.y});
      else Line({p.x + z.dimSpace, p.y}, {textAt + length, p.y});
      drawn = Text(value, {textAt, p.y + z.dimTextShift}, 0);
      Tolerances(upper, lower, {textAt + valueLength, p.y}, 0);
    }
    return drawn;
  }

  bool Note() {
    const P s = Pt(0);
    Mark(s);
    // Goes straight to the sink, because a plain note has its own angle and height and must not be
    // flagged as dimension text.
    return out.Text(S(4), s.x, s.y, g.F(2), g.F(3), false);
  }

  bool LeaderNote() {
    const P t = Pt(0), q = Pt(2);
    const std::string_view text = S(4);
    ArrowLine(t, q);
    const double m = ValueLength(text);
    if (q.x <= t.x) {
      Line(t, {t.x + m, t.y});
      return Text(text, {t.x, t.y + z.dimTextShift}, 0);
    }
    // The tip is to the right, so the shelf runs left and the text starts at its far end,
    // finishing at t.
    Line(t, {t.x - m, t.y});
    return Text(text, {t.x - m, t.y + z.dimTextShift}, 0);
  }

  /// A leader arrow from its end (word 0) through up to two bends (words 4, then 6) to its tip.
  bool LeaderArrow(int bends) {
    const P end = Pt(0), tip = Pt(2);
    if (bends == 0) {
      ArrowLine(end, tip);
    } else if (o.screenStrokeOrder) {
      if (bends == 2) {
        // With two bends word 6 is the one next to the end and word 4 the one next to the tip, so
        // the path is 0, 6, 4, tip.
        Line(end, Pt(6));
        Line(Pt(6), Pt(4));
      } else {
        Line(end, Pt(4));
      }
      ArrowLine(Pt(4), tip);
    } else {
      ArrowLine(Pt(4), tip);
      if (bends == 2) {
        Line(Pt(4), Pt(6));
        Line(end, Pt(6));
      } else {
        Line(end, Pt(4));
      }
    }
    return out.Shows(end.x, end.y);
  }

  bool Balloon() {
    const P c = Pt(0), q = Pt(2);
    const double r = g.F(4);
    const std::string_view text = S(5);
    // The shaft starts on the circle, not at the centre, so it does not cross the text.
    ArrowLine(c + r * Unit(c, q), q);
    Mark(c);
    // An empty text has no size to give its letters: the balloon is drawn without it. The
    // height is given before the dimension scale so that the text keeps its size relative to
    // the balloon.
    if (const int n = TextLengthChars(text); n > 0 && z.ds != 0) {
      // The height shrinks with the number of characters, keeping the text about 1.6 r wide: r = 5
      // and two characters give h = 4, starting 4 left of the centre.
      const double h = kToleranceHeight * r / n;
      Text(text, {c.x - 0.8 * r, c.y - h / 2}, 0, h / z.ds);
    }
    return out.Circle(c.x, c.y, r);
  }
};

}  // namespace

FigureOptions ScreenFigureOptions() {
  FigureOptions o;
  o.ordinateTolerancesByChars = true;
  o.equidistantTextFromEnd = false;
  o.autoSideBeyondThreeAsRight = true;
  o.screenStrokeOrder = true;
  return o;
}

TextAngle ReadableTextAngle(double x1, double y1, double x2, double y2) {
  double a = std::atan2(y2 - y1, x2 - x1);
  if (a < 0) a += kTwoPi;
  // Adding 2π to a tiny negative angle can round to 2π itself, which would fall outside the range.
  if (a >= kTwoPi) a = 0;
  // Straight up stays as it is and straight down is turned to π/2, so vertical text always reads
  // upwards. A direction of 3π/4 becomes -π/4 with kept false, which tells callers that the text
  // runs against their line.
  if (a > kPi / 2 && a <= 3 * kPi / 2) return {a - kPi, false};
  return {a, true};
}

bool BuildAnnotationFigure(const Drawing& doc, const EntityHeader& header,
                           const EntityGeometry& geometry, const FigureSizes& sizes,
                           const FigureOptions& options, FigureSink& sink) {
  Builder b{doc, geometry, sizes, options, sink};
  switch (header.Type()) {
    case kEntityLinearDim: return b.Linear();
    case kEntityChamferDim: return b.Chamfer();
    case kEntityRadiusDim: return b.Radius(header.InsideRadius());
    case kEntityDiameterDim: return b.Diameter();
    case kEntityAngleDim: return b.Angle();
    case kEntityCoordinateDim: return b.Coordinate();
    // For this kind the header's line type field holds the side code.
    case kEntityAutoDim: return b.Auto(header.LineType());
    case kEntityProgressiveXDim: return b.Ordinate(true);
    case kEntityProgressiveYDim: return b.Ordinate(false);
    case kEntityNote: return b.Note();
    case kEntityLeaderNote: return b.LeaderNote();
    case kEntityArrow: return b.LeaderArrow(0);
    case kEntityArrowOneBend: return b.LeaderArrow(1);
    case kEntityArrowTwoBends: return b.LeaderArrow(2);
    case kEntityBalloon: return b.Balloon();
    default: return false;
  }
}

}  // namespace orvel
