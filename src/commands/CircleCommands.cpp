// The Circle page's commands that build a circle or an arc straight from points and a
// radius: the circle by centre and radius, the circle through three points, the arc through
// two points with a radius (its two possible centres offered as markers) and the arc through
// three points; and the page's registration.
#include "commands/CirclePageCommands.h"

#include <cmath>

#include "commands/StepSupport.h"
#include "document/DocumentTolerance.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

constexpr std::int32_t kInputRadius = kInputNumber | kInputRightClick | kInputIntersection;
/// A circle of a smaller radius is refused with a beep.
constexpr double kMinCircleRadius = 0.01;
/// Points closer than this count as the same point.
constexpr double kSamePoint = 0.00005;

// What the commands keep between their steps, in the window's session: the points of the
// earlier steps, and the two-point arc's centres.
struct CirclePointsState {
  Point2 p1, p2;
  Point2 centres[2];
};

CirclePointsState& CirclePointsStateOf(TChildForm& w) { return w.session().StepState<CirclePointsState>(); }

// The radius the circle, tangent circle and two-point arc commands share.
struct RememberedRadiusState {
  double radius = 10.0;
};

bool AppendCircle(TChildForm& w, Point2 c, double r) {
  return LogAdded(w, w.drawing().AddCircle(true, c.x, c.y, r));
}

bool AppendArc(TChildForm& w, Point2 c, double r, double start, double end) {
  NormalizeArcSpan(start, end);
  return LogAdded(w, w.drawing().AddArc(true, c.x, c.y, r, start, end));
}

// The radius a click on an entity gives the circle about c (the circle touches a line or a
// circle, passes through a point); nullopt for other kinds.
std::optional<double> RadiusToEntity(const Drawing& d, std::int32_t i, Point2 c, Point2 click) {
  if (!d.IsEntity(i)) return std::nullopt;
  switch (d.Header(i).Type()) {
    case kEntityLine: {
      const Segment l = LineOf(d, i);
      return std::fabs(DistanceToLine(l.a, l.b, c));
    }
    case kEntityCircle:
    case kEntityArc: {
      const CircleShape q = *FullCircleOf(d, i);
      const double dist = Distance(c, q.centre);
      if (dist <= q.r) return q.r - dist;
      // Touching from outside or enclosing it: the circle passing nearer the click wins.
      const double dc = Distance(c, click);
      const double outside = dist - q.r, enclosing = dist + q.r;
      return std::fabs(enclosing - dc) >= std::fabs(outside - dc) ? outside : enclosing;
    }
    case kEntityPoint:
    case kEntitySymbol:
    case kEntityEllipse: return Distance(c, AnchorOf(d, i));
    default: return std::nullopt;
  }
}

std::optional<CircleShape> ThroughThreePoints(Point2 a, Point2 b, Point2 c) {
  WorldPoint centre;
  double r = 0;
  if (!CircleThroughThreePoints({a.x, a.y}, {b.x, b.y}, {c.x, c.y}, centre, r)) return std::nullopt;
  return CircleShape{{centre.x, centre.y}, r};
}

// The first two point steps of the three-point circle and arc.
void ThreePointFirst(TChildForm& w, const CommandEvent& event, const char* next) {
  if (!IsPointEvent(event)) return Refuse();
  const Point2 p = CirclePointsStateOf(w).p1 = TakenPoint(w, event);
  SetPrompt(w, next);
  w.rubberBand().Circle3P(w.context(), kRubberStart, {p.x, p.y});
  w.session().step = 2;
}

void ThreePointSecond(TChildForm& w, const CommandEvent& event, const char* next) {
  if (!IsPointEvent(event)) return Refuse();
  const Point2 p = TakenPoint(w, event);
  if (Distance(p, CirclePointsStateOf(w).p1) < kSamePoint) return Refuse();
  CirclePointsStateOf(w).p2 = p;
  SetPrompt(w, next);
  // The circle through both points and the cursor appears with the next mouse move.
  w.rubberBand().Circle3P(w.context(), kRubberSecond, {p.x, p.y});
  w.session().step = 3;
}

}  // namespace

double& RememberedRadius(TChildForm& w) {
  return w.session().Remembered<RememberedRadiusState>().radius;
}

void CircleCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  CirclePointsState& st = CirclePointsStateOf(w);
  switch (session.step) {
    case 0:
      DeclareFirstStep(w, "中心点を入力して下さい。", kPickShapes, kInputPoint);
      session.step = 1;
      return;
    case 1:
      if (!IsPointEvent(event)) return Refuse();
      st.p1 = TakenPoint(w, event);
      DeclareStep(w, "半径を入力して下さい。", kPickShapes, kInputRadius);
      ShowDefaultValue(w, true, RememberedRadius(w));
      StartRubberBand(w, kRubberCircle, st.p1);
      session.step = 2;
      return;
    default: {
      if (!IsPointEvent(event)) return Refuse();
      double& r = RememberedRadius(w);
      if (event == kEventTyped) {
        r = event.value;
      } else if (event == kEventEntityPicked) {
        r = RadiusToEntity(w.drawing(), event.pickedEntity, st.p1, event.point).value_or(r);
      } else {
        r = Distance(st.p1, event.point);
      }
      if (r < kMinCircleRadius) return Refuse();
      w.StopRubberBand();
      AppendCircle(w, st.p1, r);
      RestartCommand(w);
      return;
    }
  }
}

void ThreePointCircleCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  CirclePointsState& st = CirclePointsStateOf(w);
  switch (session.step) {
    case 0:
      DeclareFirstStep(w, "通過点１を入力して下さい。", kPickShapes, kInputPoint);
      session.step = 1;
      return;
    case 1: return ThreePointFirst(w, event, "通過点２を入力して下さい。");
    case 2: return ThreePointSecond(w, event, "通過点３を入力して下さい。");
    default: {
      if (!IsPointEvent(event)) return Refuse();
      const auto circle = ThroughThreePoints(st.p1, st.p2, TakenPoint(w, event));
      if (!circle) {
        ShowWarning("三点を通過する円は成立しません。");
        return RestartCommand(w);
      }
      w.StopRubberBand();
      AppendCircle(w, circle->centre, circle->r);
      RestartCommand(w);
      return;
    }
  }
}

void TwoPointArcCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  CirclePointsState& st = CirclePointsStateOf(w);
  switch (session.step) {
    case 0:
      DeclareFirstStep(w, "開始点を入力か選択して下さい。", kPickShapes, kInputPoint);
      session.step = 1;
      return;
    case 1:
      if (!IsPointEvent(event)) return Refuse();
      st.p1 = TakenPoint(w, event);
      SetPrompt(w, "終了点を入力か選択して下さい。");
      session.step = 2;
      return;
    case 2: {
      if (!IsPointEvent(event)) return Refuse();
      const Point2 e = TakenPoint(w, event);
      if (Distance(e, st.p1) < kSamePoint) {
        ShowWarning("座標値が不正です。");
        return;
      }
      st.p2 = e;
      DeclareStep(w, "半径を入力して下さい。", 0, kInputNumber);
      ShowDefaultValue(w, true, RememberedRadius(w));
      session.step = 3;
      return;
    }
    case 3: {
      if (event != kEventTyped) return Refuse();
      const double r = RememberedRadius(w) = event.value;
      ShowDefaultValue(w, false, 0);
      // A radius longer than half the chord has two centres; half the chord (within the
      // tolerance of touching circles) has one, the chord's midpoint: the half circle, which
      // runs counter-clockwise from the start to the end as every arc of this command does,
      // and whose radius is half the chord, so that it meets both points exactly.
      const Intersections k = CircleCircleIntersection(st.p1, r, st.p2, r);
      if (k.count == 1) {
        const Point2 mid{(st.p1.x + st.p2.x) / 2, (st.p1.y + st.p2.y) / 2};
        AppendArc(w, mid, Distance(st.p1, st.p2) / 2, DirectionAngle(mid, st.p1), DirectionAngle(mid, st.p2));
        RestartCommand(w);
        return;
      }
      if (k.count != 2) {
        ShowWarning("半径の値が不正です。");
        return;
      }
      st.centres[0] = k.first;
      st.centres[1] = k.second;
      const TempMarker markers[2] = {{TempMarkerKind::Circle, {k.first.x, k.first.y, r, 0}},
                                     {TempMarkerKind::Circle, {k.second.x, k.second.y, r, 0}}};
      OfferTempMarkers(w, markers, 2, "円を選択して下さい。");
      session.step = 4;
      return;
    }
    default: {
      if (event != kEventFreeClick) return Refuse();
      w.ForgetTemporaryMarkers();
      const double r = RememberedRadius(w);
      const Point2 q = event.point;
      const double d1 = PointArcDistance(st.centres[0], r, 0, kTwoPi, q);
      const double d2 = PointArcDistance(st.centres[1], r, 0, kTwoPi, q);
      const Point2 k = d1 < d2 ? st.centres[0] : st.centres[1];
      // Counter-clockwise about the chosen centre from the start point to the end point.
      AppendArc(w, k, r, DirectionAngle(k, st.p1), DirectionAngle(k, st.p2));
      RestartCommand(w);
      return;
    }
  }
}

void ThreePointArcCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  CirclePointsState& st = CirclePointsStateOf(w);
  switch (session.step) {
    case 0:
      DeclareFirstStep(w, "開始点を入力して下さい。", kPickShapes, kInputPoint);
      session.step = 1;
      return;
    case 1: return ThreePointFirst(w, event, "通過点を入力して下さい。");
    case 2: return ThreePointSecond(w, event, "終了点を入力して下さい。");
    default: {
      if (!IsPointEvent(event)) return Refuse();
      const Point2 s = st.p1, m = st.p2, e = TakenPoint(w, event);
      const auto circle = ThroughThreePoints(s, m, e);
      if (!circle) {
        ShowWarning("三点を通過する円は成立しません。");
        return RestartCommand(w);
      }
      w.StopRubberBand();
      const Point2 k = circle->centre;
      // Counter-clockwise from start to end passes through the middle point.
      if (IsLeftOfLine(s, m, e))
        AppendArc(w, k, circle->r, DirectionAngle(k, s), DirectionAngle(k, e));
      else
        AppendArc(w, k, circle->r, DirectionAngle(k, e), DirectionAngle(k, s));
      RestartCommand(w);
      return;
    }
  }
}

void RegisterCirclePageCommands() {
  BindCommandSteps({
      ORVEL_STEP(CircleCommand), ORVEL_STEP(TangentCircleCommand),
      ORVEL_STEP(ThreeElementTangentCircleCommand), ORVEL_STEP(ThreePointCircleCommand),
      ORVEL_STEP(TwoPointArcCommand), ORVEL_STEP(ThreePointArcCommand), ORVEL_STEP(EllipseCommand),
      ORVEL_STEP(EllipseAngleCommand), ORVEL_STEP(EllipseToLinesCommand),
      ORVEL_STEP(ArcToCircleCommand), ORVEL_STEP(CircleToArcCommand),
  });
}

}  // namespace orvel
