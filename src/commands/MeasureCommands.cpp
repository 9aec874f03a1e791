// The measuring commands: distance and crossing angle, perimeter, area, centre of gravity and
// duplicate removal.
#include "commands/MeasureCommands.h"

#include <cmath>
#include <string>
#include <vector>

#include "commands/ContourOffset.h"
#include "commands/InfoReport.h"
#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/ContourTrace.h"
#include "document/DocumentTolerance.h"
#include "document/RunState.h"
#include "document/UndoJournal.h"
#include "platform/EntityKind.h"
#include "platform/NumberFormat.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {

namespace {

/// Touching elements, coincidence and degenerate areas.
constexpr double kMeasureTolerance = 0.00005;
/// Angle step of the centroid's polygon along arcs (about 10 degrees).
constexpr double kCentroidArcStep = 0.174532925;
/// The centroid's polygon holds at most this many vertices.
constexpr int kMaxCentroidVertices = 9999;
/// The constant the centroid divides by three with (not the exact third).
constexpr double kOneThird = 0.3333333333;

// Shown both when the second pick is the first element again and when two nearly coincident
// circles of equal radius are measured.
constexpr const char* kOtherElementText = "違う要素を選択して下さい。";
constexpr const char* kTouchingText = "二つの要素は接しています。";
// The perimeter command shows this when the trace ended at its limit; the area and centroid
// commands answer with kOpenContourText for a result below kTraceClosed.
constexpr const char* kBadContourText = "輪郭が異常です。";
constexpr const char* kOpenContourText = "輪郭が切れています。";
constexpr const char* kTooManyCentroidText = "重心解析要素が多すぎます。";
// Shown when the centroid's summed triangle weight is below kMeasureTolerance, which covers a
// degenerate polygon, one with fewer than three vertices and one still running clockwise.
constexpr const char* kBalanceText = "システムエラ－ 'Balance'";

// The same six kinds as kPickReference in PointPageCommands.cpp: points, lines, circles, arcs,
// symbols and ellipses. Curves (0x40) stay out, since no measuring formula here handles them.
constexpr std::int32_t kDistancePickMask = 0x3F;
// Full circles cannot start a contour measurement; only lines and arcs can be picked.
constexpr std::int32_t kContourPickMask = kPickLines | kPickArcs;

// --- Distance -------------------------------------------------------------------------------

/// One picked element of the distance command (a free point keeps its point in the first two
/// doubles of the geometry).
struct MeasureElement {
  int kind = 0;
  bool freePoint = false;
  // Held by value, so the first element can still be measured at step 2 without reading the
  // drawing again. The meaning of the doubles depends on kind.
  EntityGeometry geometry;
  // Picks the side of a line that the crossing angle is taken from, and which of two circle
  // intersections is measured.
  Point2 click;
  // Stays -1 for a free point; DistanceCommand compares it with the second pick to refuse the same
  // element twice.
  std::int32_t index = -1;
};

/// What the measuring commands keep in the window's session: the distance command's two
/// elements and the click of the area and of the centroid command, which tells the inside.
struct MeasureState {
  MeasureElement measured[2];
  Point2 areaClickPoint;
  Point2 centroidClickPoint;
};

// The measuring commands share this one state type. It returns a reference, so what one step
// writes is what the next step reads.
MeasureState& MeasureStateOf(TChildForm& w) { return w.session().StepState<MeasureState>(); }

enum class MeasureClass { Point, Line, Circle };

// Anything that is not a line, circle or arc measures as a point, so a symbol or ellipse is
// represented by the first two doubles of its geometry. An arc counts as its whole circle, because
// the circle formulas use only centre and radius.
MeasureClass ClassOf(const MeasureElement& e) {
  if (e.freePoint) return MeasureClass::Point;
  if (e.kind == kEntityLine) return MeasureClass::Line;
  if (e.kind == kEntityCircle || e.kind == kEntityArc) return MeasureClass::Circle;
  return MeasureClass::Point;
}

Point2 MeasuredPointOf(const MeasureElement& e) { return {e.geometry.D(0), e.geometry.D(1)}; }
Point2 LineP1(const MeasureElement& e) { return {e.geometry.D(0), e.geometry.D(1)}; }
Point2 LineP2(const MeasureElement& e) { return {e.geometry.D(2), e.geometry.D(3)}; }
// Valid only for circles and arcs; in a line the same double is the x of the second end.
double MeasuredRadiusOf(const MeasureElement& e) { return e.geometry.D(2); }

/// Fills an element from the pick (event 2) or the intersection click (event 3); false for
/// any other event.
bool TakeMeasureElement(TChildForm& w, const CommandEvent& event, MeasureElement& e) {
  const Point2 cursor = event.point;
  if (event == kEventEntityPicked && w.drawing().IsEntity(event.pickedEntity)) {
    e.kind = w.drawing().Header(event.pickedEntity).Type();
    e.freePoint = false;
    e.geometry = w.drawing().Geometry(event.pickedEntity);
    e.index = event.pickedEntity;
    e.click = cursor;
    return true;
  }
  if (event == kEventIntersection) {
    e.kind = kEntityPoint;
    e.freePoint = true;
    // Clears whatever an earlier pick left in the reused element before the two coordinates go in.
    e.geometry = EntityGeometry{};
    e.geometry.SetD(0, cursor.x);
    e.geometry.SetD(1, cursor.y);
    e.index = -1;
    e.click = cursor;
    return true;
  }
  return false;
}

// For Refused the value is meaningless and ReportDistance only warns. The centre distance is
// printed only with withCentre, which the formulas with a circle and a point or two circles set.
struct MeasureResult {
  enum class Kind { Distance, Angle, Refused } kind = Kind::Distance;
  double value = 0;   // the distance or the angle in degrees
  bool withCentre = false;
  double centre = 0;  // the centre distance
};

// Measures from the point to the nearest part of the circumference, inside or outside. With radius
// 5, a centre distance of 8 gives 3 and one of 2 also gives 3; a point on the centre gives the
// radius itself.
MeasureResult PointCircle(Point2 p, const MeasureElement& circle) {
  MeasureResult r;
  const double radius = MeasuredRadiusOf(circle);
  r.withCentre = true;
  r.centre = Distance(p, MeasuredPointOf(circle));
  if (std::fabs(r.centre - radius) < kMeasureTolerance) r.value = 0;  // touching
  else if (r.centre < kMeasureTolerance) r.value = radius;
  else r.value = std::fabs(r.centre - radius);
  return r;
}

/// The solution of the 2×2 system rows (a1, b1 | e1) and (a2, b2 | e2); (0, 0) when singular.
Point2 Solve2(double a1, double b1, double e1, double a2, double b2, double e2) {
  const double det = a1 * b2 - a2 * b1;
  // An exact zero test: only a truly singular system yields (0, 0), and the caller gets no other
  // sign of it.
  if (det == 0) return {};
  return {(e1 * b2 - e2 * b1) / det, (a1 * e2 - a2 * e1) / det};
}

// Crossing lines give an angle and parallel ones a distance. The order of the arguments matters
// for the angle: swapping the two picks turns 60 degrees into 300.
MeasureResult LineLine(const MeasureElement& first, const MeasureElement& second) {
  MeasureResult r;
  const LineEq l1 = LineEquation(LineP1(first), LineP2(first));
  const LineEq l2 = LineEquation(LineP1(second), LineP2(second));
  const auto x = LineLineIntersection(LineP1(first), LineP2(first), LineP1(second), LineP2(second));
  if (x) {
    // The angle runs counter-clockwise from the first line's clicked side to the second's.
    auto foot = [](const LineEq& l, Point2 p) {
      // The first row keeps the result on the line and the second keeps it level with p along the
      // line's normal, so this is the foot of the perpendicular from the click. It puts the
      // direction exactly on the line even when the click was slightly off it.
      return Solve2(l.a, l.b, -l.c, l.b, -l.a, l.b * p.x - l.a * p.y);
    };
    double a1 = PseudoAngleToAngle(PseudoAngle(*x, foot(l1, first.click)));
    const double a2 = PseudoAngleToAngle(PseudoAngle(*x, foot(l2, second.click)));
    // Moves the first angle back one turn so that the difference is never negative. With the first
    // side at 90 degrees and the second at 30, a1 becomes -270 and the result is 300.
    if (a1 > a2) a1 -= kTwoPi;
    r.kind = MeasureResult::Kind::Angle;
    r.value = std::fabs(RadToDeg(a2 - a1));
    return r;
  }
  // For parallel lines both points lie on the perpendicular through the origin, so their distance
  // is the gap between the lines. The second system reuses the normal of l1, which keeps both
  // points on one perpendicular even if the lines differ by rounding.
  const Point2 f1 = Solve2(l1.a, l1.b, -l1.c, l1.b, -l1.a, 0);
  const Point2 f2 = Solve2(l2.a, l2.b, -l2.c, l1.b, -l1.a, 0);
  r.value = Distance(f1, f2);
  return r;
}

// Takes the circle's diameter perpendicular to the line, chooses its end nearer to the click, and
// measures from there to the line. Clicking the far side of the circle therefore gives the larger
// distance.
MeasureResult LineCircle(const MeasureElement& line, const MeasureElement& circle) {
  MeasureResult r;
  const Point2 p1 = LineP1(line), p2 = LineP2(line), c = MeasuredPointOf(circle);
  const double radius = MeasuredRadiusOf(circle);
  const UnitVectorResult u = UnitVector(p1, p2);
  // Centre plus radius times the line's unit normal, so q and c together define the perpendicular
  // diameter. For a line along +X, the centre (0, 5) and radius 2 give q = (0, 3).
  const Point2 q{c.x + radius * u.uy, c.y - radius * u.ux};
  const Intersections x = LineCircleIntersection(q, c, c, radius);
  const Point2 near = x.count == 2 ? NearerPoint(x.first, x.second, circle.click) : x.first;
  const auto f = LineLineIntersection(near, c, p1, p2);
  // Falls back to the direct point-to-line distance when the perpendicular yields no intersection;
  // fabs drops the sign that the side of the line would give it.
  r.value = f ? Distance(*f, near) : std::fabs(DistanceToLine(p1, p2, near));
  return r;
}

// Measures between one point on each circle, both on the line through the centres and each the one
// nearer to its own click. Centres at distance 10 with radii 2 and 3 give 5 for clicks on the
// facing sides and 15 for clicks on the outer sides.
MeasureResult CircleCircle(const MeasureElement& first, const MeasureElement& second) {
  MeasureResult r;
  const Point2 c1 = MeasuredPointOf(first), c2 = MeasuredPointOf(second);
  const double r1 = MeasuredRadiusOf(first), r2 = MeasuredRadiusOf(second);
  r.withCentre = true;
  r.centre = Distance(c1, c2);
  // Exactly concentric circles have no line through their centres, so the difference of the radii
  // is taken before that line is needed. Identical circles give 0 here, which ReportDistance
  // reports as touching.
  if (r.centre == 0) {
    r.value = std::fabs(r1 - r2);
    return r;
  }
  // Centres that differ only within tolerance would give the joining line an arbitrary direction;
  // with equal radii as well, the pair is refused.
  if (std::fabs(c1.x - c2.x) < kMeasureTolerance && std::fabs(c1.y - c2.y) < kMeasureTolerance &&
      std::fabs(r1 - r2) < kMeasureTolerance) {
    r.kind = MeasureResult::Kind::Refused;
    return r;
  }
  auto nearer = [&](Point2 c, double radius, Point2 click) {
    const Intersections x = LineCircleIntersection(c1, c2, c, radius);
    return x.count == 2 ? NearerPoint(x.first, x.second, click) : x.first;
  };
  r.value = Distance(nearer(c1, r1, first.click), nearer(c2, r2, second.click));
  return r;
}

// Mixed pairs are turned round to suit the helper's argument order, which leaves their distance
// unchanged. Two lines and two circles keep the order of picking. The last branches rely on the
// earlier ones having used up the point cases.
MeasureResult MeasurePair(const MeasureElement& a, const MeasureElement& b) {
  const MeasureClass ca = ClassOf(a), cb = ClassOf(b);
  MeasureResult r;
  if (ca == MeasureClass::Point && cb == MeasureClass::Point) {
    r.value = Distance(MeasuredPointOf(a), MeasuredPointOf(b));
  } else if (ca == MeasureClass::Point && cb == MeasureClass::Line) {
    r.value = std::fabs(DistanceToLine(LineP1(b), LineP2(b), MeasuredPointOf(a)));
  } else if (ca == MeasureClass::Line && cb == MeasureClass::Point) {
    r.value = std::fabs(DistanceToLine(LineP1(a), LineP2(a), MeasuredPointOf(b)));
  } else if (ca == MeasureClass::Point && cb == MeasureClass::Circle) {
    r = PointCircle(MeasuredPointOf(a), b);
  } else if (ca == MeasureClass::Circle && cb == MeasureClass::Point) {
    r = PointCircle(MeasuredPointOf(b), a);
  } else if (ca == MeasureClass::Line && cb == MeasureClass::Line) {
    r = LineLine(a, b);
  } else if (ca == MeasureClass::Line) {
    r = LineCircle(a, b);
  } else if (cb == MeasureClass::Line) {
    r = LineCircle(b, a);
  } else {
    r = CircleCircle(a, b);
  }
  return r;
}

void ReportDistance(TChildForm& w, const MeasureResult& r) {
  switch (r.kind) {
    case MeasureResult::Kind::Refused: ShowWarning(kOtherElementText); break;
    case MeasureResult::Kind::Angle:
      WriteInformation(w, "交差角度 : " + FormatFixed(r.value, 5) + "ﾟ\r\n");
      break;
    case MeasureResult::Kind::Distance:
      // A distance below tolerance is answered by a warning alone: nothing is written to the
      // information pane, not even the centre distance. The command still restarts below.
      if (r.value < kMeasureTolerance) {
        ShowWarning(kTouchingText);
        break;
      }
      WriteInformation(w, "距離 : " + FormatFixed(r.value, 5) + "\r\n" +
                              (r.withCentre ? "中心間距離 : " + FormatFixed(r.centre, 5) + "\r\n"
                                            : std::string()));
      break;
  }
  w.Redraw(false);
  w.screen().TakeFocus();
  StartCommand(w, -1);
}

// --- Contour commands -----------------------------------------------------------------------

enum class ContourMeasure { Perimeter, Area, Centroid };

void Finish(TChildForm& w) {
  w.screen().TakeFocus();
  StartCommand(w, -1);
}

/// The list oriented counter-clockwise: reversed when the click is not inside it.
void OrientCounterClockwise(ContourList& list, Point2 click) {
  // Area and centroid are signed sums that come out positive only for a counter-clockwise contour,
  // so this must run before either adds anything up.
  if (!PointInContourList(list, click.x, click.y)) ReverseContourList(list);
}

// Needs no orientation and no closed contour, since it only adds lengths. An arc contributes sweep
// times radius, worked through degrees: a quarter turn at radius 10 is 90 * (10 * pi / 180), about
// 15.708.
void ReportPerimeter(TChildForm& w) {
  double sum = 0;
  for (const ContourSegment& s : w.contourList().Segments()) {
    if (s.IsLine()) sum += Distance(TravelStart(s), TravelEnd(s));
    else if (s.IsArc()) sum += RadToDeg(std::fabs(s.v[4] - s.v[3])) * (s.Radius() * kPi / 180);
  }
  WriteInformation(w, "周長 : " + FormatGroupedNumber(sum) + "mm\r\n");
}

// Adds the signed area of the polygon through the segment ends to the areas between the arcs and
// their chords. Reorients the window's own contour list in place, not a copy.
void ReportArea(TChildForm& w) {
  OrientCounterClockwise(w.contourList(), MeasureStateOf(w).areaClickPoint);
  // The vertices grow with the contour rather than stopping at a fixed store.
  std::vector<Point2> v;
  double bulges = 0;
  for (const ContourSegment& s : w.contourList().Segments()) {
    v.push_back(TravelEnd(s));
    // On a counter-clockwise contour a clockwise arc bends inwards, so the piece beyond its chord
    // is taken off; a counter-clockwise arc bulges outwards and adds its piece.
    if (s.kind == kSegmentCwArc) bulges -= CircularSegmentArea(s.v[4] - s.v[3], s.Radius());
    if (s.kind == kSegmentCcwArc) bulges += CircularSegmentArea(s.v[4] - s.v[3], s.Radius());
  }
  double area = 0;
  const std::size_t n = v.size();
  if (n > 0) {
    // Subtracting one fixed y leaves the closed sum unchanged, because the x differences add up to
    // zero, and it keeps the products small when the contour lies far from the X axis.
    const double yRef = v[n - 1].y;
    for (std::size_t i = 0; i < n; ++i) {
      const Point2 prev = v[(i + n - 1) % n];
      // Trapezoid under each edge, doubled; the modulo joins the first vertex to the last. For the
      // unit square (1,0), (1,1), (0,1), (0,0) only the top edge counts, giving 2, and the halving
      // below makes it 1.
      area += (prev.x - v[i].x) * ((prev.y - yRef) + (v[i].y - yRef));
    }
    area *= 0.5;
  }
  WriteInformation(w, "面積 : " + FormatGroupedNumber(area + bulges) + "mm2\r\n");
}

/// The contour as a polygon: line ends, and arcs sampled every ten degrees or so. False when
/// it reaches the vertex limit.
bool CentroidPolygon(const ContourList& list, std::vector<Point2>& v) {
  auto add = [&](Point2 p) {
    v.push_back(p);
    // The vertex is stored before the test, so 9999 vertices pass and the 10000th makes the
    // contour fail.
    return static_cast<int>(v.size()) <= kMaxCentroidVertices;
  };
  for (const ContourSegment& s : list.Segments()) {
    if (s.IsLine()) {
      if (!add(TravelEnd(s))) return false;
    } else if (s.kind == kSegmentCwArc) {
      // A clockwise arc is travelled from its end angle v[4] down to v[3]. The start point is left
      // out because the preceding segment has already added it, and the exact final angle is added
      // after the loop.
      for (double a = s.v[4] - kCentroidArcStep; a > s.v[3]; a -= kCentroidArcStep)
        if (!add(SegmentArcPoint(s, a))) return false;
      if (!add(SegmentArcPoint(s, s.v[3]))) return false;
    } else if (s.kind == kSegmentCcwArc) {
      // A 45 degree arc yields samples near 10, 20, 30 and 40 degrees and then its exact end: five
      // vertices.
      for (double a = s.v[3] + kCentroidArcStep; a < s.v[4]; a += kCentroidArcStep)
        if (!add(SegmentArcPoint(s, a))) return false;
      if (!add(SegmentArcPoint(s, s.v[4]))) return false;
    }
  }
  return true;
}

// Reports the area centroid of the sampled polygon, so arcs are approximated, and also leaves a
// point entity there as an undoable step. Both warnings return before the drawing is touched;
// ContourMeasureStep then restarts the command in either case.
void ReportCentroid(TChildForm& w) {
  OrientCounterClockwise(w.contourList(), MeasureStateOf(w).centroidClickPoint);
  std::vector<Point2> v;
  if (!CentroidPolygon(w.contourList(), v)) {
    ShowWarning(kTooManyCentroidText);
    return;
  }
  // A fan of triangles from the last vertex.
  const std::size_t n = v.size();
  double sx = 0, sy = 0, s = 0;
  if (n >= 3) {
    const Point2 o = v[n - 1];
    for (std::size_t i = 1; i + 1 < n; ++i) {
      // Twice the signed area of the triangle formed by o and two neighbouring vertices. Signed
      // weights let a concave contour cancel the triangles that fall outside it.
      const double wgt = (v[i - 1].x - o.x) * (v[i].y - o.y) - (v[i].x - o.x) * (v[i - 1].y - o.y);
      sx += (v[i - 1].x + v[i].x) * wgt;
      sy += (v[i - 1].y + v[i].y) * wgt;
      s += wgt;
    }
  }
  // Guards the divisions below and also the read of v[n - 1]: with fewer than three vertices s is
  // still 0, so an empty list never gets past this point.
  if (s < kMeasureTolerance) {
    ShowWarning(kBalanceText);
    return;
  }
  const Point2 o = v[n - 1];
  // A triangle's centroid is the mean of its corners; o is common to every triangle and can be
  // added once after the weighting. For (3,0), (0,3), (0,0) the weight is 9 and sx is 27, so cx is
  // (0 + 3) / 3, about 1.
  const double cx = (o.x + sx / s) * kOneThird;
  const double cy = (o.y + sy / s) * kOneThird;
  const std::int32_t point = w.drawing().AddPoint(true, cx, cy);
  if (LogUndo(w, kUndoAdded, point)) CloseUndoGroup(w);
  WriteInformation(w, "重心X : " + FormatFixed(cx, 5) + "\r\n" + "重心Y : " + FormatFixed(cy, 5) + "\r\n");
  const CurrentAttributes& attrs = TheCurrentAttributes();
  // A negative current pen selects no pen of its own, so the drawing's autoPenLine setting is used
  // instead.
  const int pen = attrs.pen >= 0 ? attrs.pen : w.drawing().Settings().autoPenLine;
  w.context().painter.SelectPen(attrs.lineType, pen, attrs.width);
}

// Common state machine of the three contour commands: prompt, pick and trace, then report. A wrong
// event beeps and leaves the step unchanged.
void ContourMeasureStep(TChildForm& w, const CommandEvent& event, ContourMeasure which) {
  CommandSession& session = w.session();
  switch (session.step) {
    case 0:
      SetPrompt(w, which == ContourMeasure::Perimeter ? "周長測定輪郭要素を選択して下さい。"
                   : which == ContourMeasure::Area    ? "面積測定輪郭要素を選択して下さい。"
                                                      : "重心測定輪郭要素を選択して下さい。");
      SetPickMask(w, kContourPickMask);
      SetInputFlags(w, 0);
      session.step = 1;
      return;
    case 1:
      if (event != kEventEntityPicked) {
        TheUi().Beep();
        return;
      }
      // The click must be kept now, because the report runs on a later event; the inside test
      // needs the point of this pick.
      if (which == ContourMeasure::Area) MeasureStateOf(w).areaClickPoint = event.point;
      if (which == ContourMeasure::Centroid) MeasureStateOf(w).centroidClickPoint = event.point;
      // The step is not advanced here; the trace is handed the number 2, and case 2 takes its
      // events.
      TraceContourFromPick(w, event, 2);
      return;
    case 2:
      if (event == kEventTraceAbandoned) {
        StartCommand(w, -1);
        return;
      }
      if (event != kEventContourDirection) {
        TheUi().Beep();
        return;
      }
      break;
    default: return;
  }
  const int result = w.contourTrace().result;
  // Perimeter accepts an open contour and rejects only a trace that hit its limit. Area and
  // centroid enclose a region, so they require at least kTraceClosed.
  if (which == ContourMeasure::Perimeter) {
    if (result == kTraceAtLimit) ShowWarning(kBadContourText);
    else ReportPerimeter(w);
  } else if (result < kTraceClosed) {
    ShowWarning(kOpenContourText);
  } else if (which == ContourMeasure::Area) {
    ReportArea(w);
  } else {
    ReportCentroid(w);
  }
  Finish(w);
}

// --- Duplicates -----------------------------------------------------------------------------

bool Within(Point2 a, Point2 b) { return Distance(a, b) <= kMeasureTolerance; }

// Tells whether p adds nothing to q; both must be of the same type, which the caller checks. The
// test is not symmetric for lines and arcs: a line from 0 to 10 covers one from 2 to 5, but not
// the reverse.
bool IsDuplicate(const Drawing& d, std::int32_t q, std::int32_t p) {
  const EntityGeometry& gq = d.Geometry(q);
  const EntityGeometry& gp = d.Geometry(p);
  const bool construction = d.Header(q).LineType() == kLineConstruction;
  switch (d.Header(q).Type()) {
    case kEntityPoint: return Within({gq.D(0), gq.D(1)}, {gp.D(0), gp.D(1)});
    case kEntityLine: {
      if (construction) return false;
      const LineGeometry lq = GetLine(gq), lp = GetLine(gp);
      const Point2 a{lq.x1, lq.y1}, b{lq.x2, lq.y2};
      return PointSegmentDistance(a, b, {lp.x1, lp.y1}) <= kMeasureTolerance &&
             PointSegmentDistance(a, b, {lp.x2, lp.y2}) <= kMeasureTolerance;
    }
    case kEntityCircle:
    case kEntityArc: {
      if (construction) return false;
      const ArcGeometry aq = GetArc(gq), ap = GetArc(gp);
      if (aq.r != ap.r || !Within({aq.cx, aq.cy}, {ap.cx, ap.cy})) return false;
      if (d.Header(q).Type() == kEntityCircle) return true;
      // Both ends of p must fall within q's angle range, compared as the angles are stored.
      return aq.start <= ap.start && ap.start <= aq.end && aq.start <= ap.end && ap.end <= aq.end;
    }
    case kEntitySymbol: {
      const SymbolGeometry sq = GetSymbol(gq), sp = GetSymbol(gp);
      // Names are compared by their text, so two symbols match even if their names are separate
      // pool entries. Angle and scale must be exactly equal; only the position has a tolerance.
      return d.GetPoolString(sq.name) == d.GetPoolString(sp.name) && sq.angle == sp.angle &&
             sq.scale == sp.scale && Within({sq.x, sq.y}, {sp.x, sp.y});
    }
    default: return false;
  }
}

bool OnPageAndLive(const Drawing& d, std::int32_t i, int page) {
  const EntityHeader& h = d.Header(i);
  return h.Page() == page && IsShapeKind(h.Type()) && !d.State(i).Erased();
}

// Compares every live shape of the page with every other, so the time grows with the square of the
// entity count. All removals form one undo group, closed only when something was removed.
void DeleteDuplicates(TChildForm& w) {
  SetPickMask(w, 0);
  SetInputFlags(w, 0);
  TheUi().SetBusyCursor(true);
  Drawing& d = w.drawing();
  const int page = d.CurrentPage();
  int count = 0;
  for (std::int32_t q = 0; q < d.Count(); ++q) {
    if (!OnPageAndLive(d, q, page)) continue;
    const int kind = d.Header(q).Type();
    // Starts from 0 rather than q + 1 because IsDuplicate is one-sided: a long line must also
    // remove a shorter one stored before it.
    for (std::int32_t p = 0; p < d.Count(); ++p) {
      if (p == q || !OnPageAndLive(d, p, page) || d.Header(p).Type() != kind) continue;
      if (!IsDuplicate(d, q, p)) continue;
      LogUndo(w, kUndoGroupDeleted, p);
      w.DrawEntity(p, kPenSeek);
      // Marking at once is what keeps one of two identical elements: the erased p is skipped when
      // the outer loop reaches it, so it cannot remove q in turn. The record stays in place, so
      // indices remain valid during the loops.
      d.State(p).Set(EntityState::kErased, true);
      ++count;
    }
  }
  TheUi().SetBusyCursor(false);
  const std::string& caption = TheRunState().messageCaption;
  if (count > 0) {
    CloseUndoGroup(w);
    TheUi().Notice("重複要素 " + std::to_string(count) + " 個を削除しました。", caption,
                   MsgIcon::None);
  } else {
    TheUi().Notice("このページで重複要素は見つかりませんでした。", caption, MsgIcon::None);
  }
  StartCommand(w, -1);
}

}  // namespace

// The circle sector minus the triangle under the chord. Beyond half a turn the sine is negative
// and the triangle is added instead: a sweep of 3*pi/2 at radius 1 gives (4.712 + 1) / 2, about
// 2.856.
double CircularSegmentArea(double sweep, double r) { return (sweep - std::sin(sweep)) * r * r * 0.5; }

// Collects two elements over two steps and passes them to MeasurePair in picking order. Events
// that yield no element are ignored without a beep, and the step stays as it is.
void DistanceCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  MeasureElement* measured = MeasureStateOf(w).measured;
  switch (session.step) {
    case 0:
      SetPrompt(w, "距離測定要素１を選択して下さい。");
      SetPickMask(w, kDistancePickMask);
      SetInputFlags(w, kInputIntersection);
      session.step = 1;
      return;
    case 1:
      if (!TakeMeasureElement(w, event, measured[0])) return;
      SetPrompt(w, "距離測定要素２を選択して下さい。");
      session.step = 2;
      return;
    case 2:
      // Only an entity pick can repeat the first element. The refusal keeps step 2, so the first
      // element remains chosen and another second one can be picked.
      if (event == kEventEntityPicked && !measured[0].freePoint &&
          event.pickedEntity == measured[0].index) {
        ShowWarning(kOtherElementText);
        return;
      }
      if (!TakeMeasureElement(w, event, measured[1])) return;
      ReportDistance(w, MeasurePair(measured[0], measured[1]));
      return;
    default: return;
  }
}

void PerimeterCommand(TChildForm& w, const CommandEvent& event) { ContourMeasureStep(w, event, ContourMeasure::Perimeter); }
void AreaCommand(TChildForm& w, const CommandEvent& event) { ContourMeasureStep(w, event, ContourMeasure::Area); }
void CentroidCommand(TChildForm& w, const CommandEvent& event) { ContourMeasureStep(w, event, ContourMeasure::Centroid); }

// Nothing is changed until yes is answered; any answer other than yes or no beeps and keeps the
// question open.
void DeleteDuplicatesCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  switch (session.step) {
    case 0:
      SetPrompt(w, "重複要素を削除しますか ｙ/ｎ");
      SetPickMask(w, 0);
      SetInputFlags(w, kInputYesNo);
      session.step = 1;
      return;
    case 1:
      if (event == kEventNo) StartCommand(w, -1);
      else if (event == kEventYes) DeleteDuplicates(w);
      else TheUi().Beep();
      return;
    default: return;
  }
}

}  // namespace orvel
