// The lines whose direction is fixed before their points are given: the angle line, the
// relative-angle line, the parallel and the perpendicular line and the bisector of two lines.
// They share the window's CommandAngle, one rule for the start point (a picked circle gives
// the point where a line of that direction touches it) and one for the end point (the foot on
// the line through the start, or where that line meets a picked element).
#include <cmath>

#include "commands/LinePageCommands.h"
#include "commands/StepSupport.h"
#include "document/DocumentTolerance.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

/// The relative angle is refused beyond ±90 degrees.
constexpr double kMaxRelativeAngle = 90;
/// Length of the auxiliary segments that stand for the infinite lines.
constexpr double kAngleAuxLength = 100;

// What a run of these commands keeps between its steps: the start point and the bisector's
// first line with its click position.
struct AngleLineState {
  Point2 start;
  std::int32_t line1 = -1;
  Segment line1Geometry;
  Point2 click1;
};

// The last relative angle (degrees), the next default.
struct RememberedRelativeAngle {
  double degrees = 0;
};

AngleLineState& AngleLineStateOf(TChildForm& w) { return w.session().StepState<AngleLineState>(); }
double& RelativeAngleOf(TChildForm& w) { return w.session().Remembered<RememberedRelativeAngle>().degrees; }

double LineDirection(const Drawing& d, std::int32_t line) {
  const Segment l = LineOf(d, line);
  return DirectionAngle(l.a, l.b);
}

// The start point of the entity the event picked, clicked at cursor.
Point2 LineEndPointInput(TChildForm& w, const CommandEvent& event, Point2 cursor) {
  const Drawing& d = w.drawing();
  const std::int32_t i = event.pickedEntity;
  const bool shift = w.screen().ShiftHeld();
  if (!d.IsEntity(i)) return cursor;
  switch (d.Header(i).Type()) {
    case kEntityLine: {
      const Segment l = LineOf(d, i);
      if (!shift) return NearerPoint(l.a, l.b, cursor);
      const UnitVectorResult u = UnitVector(l.a, l.b);
      return {l.a.x + u.ux * u.length * 0.5, l.a.y + u.uy * u.length * 0.5};
    }
    case kEntityCircle:
    case kEntityArc: {
      const CircleShape c = *FullCircleOf(d, i);
      if (shift) return c.centre;
      // Where a line of the current direction touches the circle, on the cursor's side.
      const double a = CommandAngle(w);
      const double nx = -std::sin(a) * c.r, ny = std::cos(a) * c.r;
      return NearerPoint({c.centre.x + nx, c.centre.y + ny}, {c.centre.x - nx, c.centre.y - ny},
                         cursor);
    }
    default: return AnchorOf(d, i);
  }
}

Point2 TakeStart(TChildForm& w, const CommandEvent& event) {
  return event == kEventEntityPicked ? LineEndPointInput(w, event, event.point) : event.point;
}

// The start step: S taken, the end prompt, the angle band from S, the next step.
void StartStep(TChildForm& w, const CommandEvent& event, const char* endPrompt) {
  if (!IsPointEvent(event)) return Refuse();
  const Point2 start = AngleLineStateOf(w).start = TakeStart(w, event);
  SetPrompt(w, endPrompt);
  SetPickMask(w, kPickShapes);
  StartRubberBand(w, kRubberAngleLine, start);
  ++w.session().step;
}

// The end point on the line through S at the window's angle; nullopt when the event gives
// none (the step then beeps and stays).
std::optional<Point2> EndPoint(TChildForm& w, const CommandEvent& event, Point2 s) {
  const double a = CommandAngle(w);
  const Point2 far{s.x + kAngleAuxLength * std::cos(a), s.y + kAngleAuxLength * std::sin(a)};
  auto foot = [&](Point2 p) {
    return LineLineIntersection(s, far, p, {p.x + kAngleAuxLength * std::cos(a + kHalfPi),
                                            p.y + kAngleAuxLength * std::sin(a + kHalfPi)});
  };
  if (event != kEventEntityPicked) return foot(event.point);
  const Drawing& d = w.drawing();
  const std::int32_t i = event.pickedEntity;
  if (!d.IsEntity(i)) return std::nullopt;
  switch (d.Header(i).Type()) {
    case kEntityLine: {
      const Segment l = LineOf(d, i);
      return LineLineIntersection(s, far, l.a, l.b);
    }
    case kEntityCircle:
    case kEntityArc: {
      const CircleShape c = *FullCircleOf(d, i);
      const Intersections hits = LineCircleIntersection(s, far, c.centre, c.r);
      if (hits.count == 0) return std::nullopt;
      if (hits.count == 1) return hits.first;
      return NearerPoint(hits.first, hits.second, event.point);
    }
    case kEntityPoint:
    case kEntitySymbol:
    case kEntityEllipse: return foot(AnchorOf(d, i));
    default: return std::nullopt;
  }
}

// The end step every command of this file ends with, from the start point S.
void EndStep(TChildForm& w, const CommandEvent& event) {
  if (!IsPointEvent(event)) return Refuse();
  const Point2 s = AngleLineStateOf(w).start;
  const std::optional<Point2> e = EndPoint(w, event, s);
  if (!e || Distance(s, *e) < kMinEntityLength) return Refuse();
  w.StopRubberBand();
  LogAdded(w, w.drawing().AddLine(true, s.x, s.y, e->x, e->y));
  RestartCommand(w);
}

// Parallel and perpendicular: the base line's direction plus offset.
void DirectedLine(TChildForm& w, const CommandEvent& event, const char* firstPrompt, double offset) {
  CommandSession& session = w.session();
  switch (session.step) {
    case 0:
      DeclareFirstStep(w, firstPrompt, kPickLines, 0);
      session.step = 1;
      return;
    case 1:
      if (event != kEventEntityPicked || !IsKind(w.drawing(), event.pickedEntity, kEntityLine))
        return Refuse();
      CommandAngle(w) = LineDirection(w.drawing(), event.pickedEntity) + offset;
      DeclareStep(w, "始点座標を入力して下さい。", kPickShapes, kInputPoint);
      session.step = 2;
      return;
    case 2: return StartStep(w, event, "終点座標を入力して下さい。");
    default: return EndStep(w, event);
  }
}

}  // namespace

void AngleLineCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  switch (session.step) {
    case 0:
      DeclareStep(w, "角度を入力して下さい。", kPickLines, kInputNumber);
      ShowDefaultValue(w, true, RadToDeg(CommandAngle(w)));
      session.step = 1;
      return;
    case 1:
      if (event == kEventTyped) {
        CommandAngle(w) = DegToRad(event.value);
      } else if (event == kEventEntityPicked &&
                 IsKind(w.drawing(), event.pickedEntity, kEntityLine)) {
        CommandAngle(w) = LineDirection(w.drawing(), event.pickedEntity);
      } else {
        return Refuse();
      }
      DeclareStep(w, "始点を入力して下さい。", kPickShapes, kInputPoint);
      ShowDefaultValue(w, false, 0);
      session.step = 2;
      return;
    case 2: return StartStep(w, event, "終点を入力して下さい。");
    default: return EndStep(w, event);
  }
}

void RelativeAngleLineCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  switch (session.step) {
    case 0:
      DeclareFirstStep(w, "角度基準直線を選択して下さい。", kPickLines, 0);
      session.step = 1;
      return;
    case 1:
      if (event != kEventEntityPicked || !IsKind(w.drawing(), event.pickedEntity, kEntityLine))
        return Refuse();
      CommandAngle(w) = LineDirection(w.drawing(), event.pickedEntity);
      DeclareStep(w, "相対角度を入力して下さい。", 0, kInputNumber);
      ShowDefaultValue(w, true, RelativeAngleOf(w));
      session.step = 2;
      return;
    case 2: {
      if (event != kEventTyped) return Refuse();
      const double v = event.value;
      if (std::fabs(v) > kMaxRelativeAngle) {
        ShowWarning("角度が範囲外です。");
        return;
      }
      RelativeAngleOf(w) = v;
      CommandAngle(w) += DegToRad(v);
      DeclareStep(w, "始点座標を入力して下さい。", kPickShapes, kInputPoint);
      ShowDefaultValue(w, false, 0);
      session.step = 3;
      return;
    }
    case 3: return StartStep(w, event, "終点座標を入力して下さい。");
    default: return EndStep(w, event);
  }
}

void ParallelLineCommand(TChildForm& w, const CommandEvent& event) {
  DirectedLine(w, event, "平行基準直線を選択して下さい。", 0);
}

void PerpendicularLineCommand(TChildForm& w, const CommandEvent& event) {
  // The angle is not brought back into [0, 2π): a line at 300 degrees gives 390.
  DirectedLine(w, event, "直角基準直線を選択して下さい。", kHalfPi);
}

void MiddleLineCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  const Drawing& d = w.drawing();
  AngleLineState& st = AngleLineStateOf(w);
  switch (session.step) {
    case 0:
      DeclareFirstStep(w, "中線対象直線１を選択して下さい。", kPickLines, 0);
      session.step = 1;
      return;
    case 1:
      if (event == kEventTyped || event == kEventRightClick) return;
      if (event != kEventEntityPicked || !IsKind(d, event.pickedEntity, kEntityLine))
        return Refuse();
      st.line1 = event.pickedEntity;
      st.line1Geometry = LineOf(d, st.line1);
      st.click1 = event.point;
      SetPrompt(w, "中線対象直線２を選択して下さい。");
      session.step = 2;
      return;
    case 2: {
      if (event == kEventTyped || event == kEventRightClick) return;
      if (event != kEventEntityPicked || !IsKind(d, event.pickedEntity, kEntityLine))
        return Refuse();
      if (event.pickedEntity == st.line1) {
        ShowWarning("違う要素を選択して下さい。");
        return;
      }
      const Segment l1 = st.line1Geometry, l2 = LineOf(d, event.pickedEntity);
      const std::optional<Point2> x = LineLineIntersection(l1.a, l1.b, l2.a, l2.b);
      if (!x) {
        ShowWarning("直線１と直線２は同じか平行です。");
        return;
      }
      auto foot = [](const Segment& l, Point2 p) {
        const LineEq e = LineEquation(l.a, l.b);
        const double n = e.a * e.a + e.b * e.b;
        return Point2{(e.b * e.b * p.x - e.a * e.b * p.y - e.a * e.c) / n,
                      (e.a * e.a * p.y - e.a * e.b * p.x - e.b * e.c) / n};
      };
      // The bisector of the angle between the rays from the crossing towards the clicks.
      double a1 = DirectionAngle(*x, foot(l1, st.click1));
      const double a2 = DirectionAngle(*x, foot(l2, event.point));
      if (a1 > a2) a1 -= kTwoPi;
      CommandAngle(w) = a1 + (a2 - a1) * 0.5;
      st.start = *x;
      DeclareStep(w, "終点座標を入力して下さい。", kPickShapes, kInputPoint);
      StartRubberBand(w, kRubberAngleLine, st.start);
      session.step = 3;
      return;
    }
    default: return EndStep(w, event);
  }
}

}  // namespace orvel
