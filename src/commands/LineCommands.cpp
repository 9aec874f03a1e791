// The Line page's commands that need no construction beyond their input points: the two-point
// line, the horizontal or vertical line, the rectangle, the centre-line cross, the centre
// lines of a circle and the moving of a line's end point; and the page's registration.
#include "commands/LinePageCommands.h"

#include <cmath>

#include "commands/StepSupport.h"
#include "document/DocumentTolerance.h"
#include "document/RunState.h"
#include "document/UndoJournal.h"
#include "platform/Warning.h"

namespace orvel {
namespace {


constexpr double kMinCrossLength = 1, kMaxCrossLength = 10000;
constexpr double kMinLengthFactor = 1, kMaxLengthFactor = 10;
/// A moved end closer than this to the fixed end is refused.
constexpr double kMinMovedLength = 0.00005;

// What a run of these commands keeps between its steps.
struct LineStepState {
  // The first point of the two-point line, the orthogonal line and the rectangle.
  Point2 first;
  // Which end of the picked line moves.
  bool moveStart = false;
};

// The centre-line cross length and the circle centre-line factor, each the next default.
struct RememberedCentreLines {
  double crossLength = 0;
  double lengthFactor = 1.5;
};

LineStepState& LineStepStateOf(TChildForm& w) { return w.session().StepState<LineStepState>(); }
RememberedCentreLines& CentreLinesOf(TChildForm& w) {
  return w.session().Remembered<RememberedCentreLines>();
}

Point2 Orthogonal(Point2 s, Point2 e) {
  if (std::fabs(s.x - e.x) > std::fabs(s.y - e.y)) return {e.x, s.y};
  return {s.x, e.y};
}

bool AppendLine(TChildForm& w, Point2 a, Point2 b) {
  return LogAdded(w, w.drawing().AddLine(true, a.x, a.y, b.x, b.y));
}

void AppendGroupLine(TChildForm& w, UndoGroup& group, Point2 a, Point2 b) {
  group.Log(kUndoGroupAdded, w.drawing().AddLine(true, a.x, a.y, b.x, b.y));
}

// The first point step shared by the two-point line, the orthogonal line and the rectangle.
void TakeFirstPoint(TChildForm& w, const CommandEvent& event, const char* nextPrompt, int band) {
  if (!IsPointEvent(event)) return Refuse();
  const Point2 first = LineStepStateOf(w).first = TakenPoint(w, event);
  SetPrompt(w, nextPrompt);
  StartRubberBand(w, band, first);
  w.session().step = 2;
}

// The ortho line's end on a picked element, from the cursor made orthogonal to the start.
Point2 OrthoEndOnEntity(const Drawing& d, std::int32_t picked, Point2 s, Point2 e) {
  if (!d.IsEntity(picked)) return e;
  switch (d.Header(picked).Type()) {
    case kEntityPoint:
    case kEntitySymbol:
    case kEntityEllipse: return AnchorOf(d, picked);
    case kEntityLine: {
      const Segment l = LineOf(d, picked);
      // Parallel: the start itself, which the length test refuses.
      return LineLineIntersection(s, e, l.a, l.b).value_or(s);
    }
    case kEntityCircle:
    case kEntityArc: {
      const CircleShape c = *FullCircleOf(d, picked);
      const Intersections hits = LineCircleIntersection(s, e, c.centre, c.r);
      if (hits.count == 0) return c.centre;
      if (hits.count == 1) return hits.first;
      return NearerPoint(hits.first, hits.second, e);
    }
    default: return e;
  }
}

}  // namespace

double& CommandAngle(TChildForm& w) { return w.rubberBand().commandAngle; }

void TwoPointLineCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  switch (session.step) {
    case 0:
      DeclareFirstStep(w, "始点を入力して下さい。", kPickShapes, kInputPoint);
      session.step = 1;
      return;
    case 1: return TakeFirstPoint(w, event, "終点を入力して下さい。", kRubberLine);
    default: {
      if (!IsPointEvent(event)) return Refuse();
      const Point2 first = LineStepStateOf(w).first, end = TakenPoint(w, event);
      if (Distance(first, end) < kMinEntityLength) return Refuse();
      w.StopRubberBand();
      AppendLine(w, first, end);
      RestartCommand(w);
      return;
    }
  }
}

void OrthoLineCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  switch (session.step) {
    case 0:
      DeclareFirstStep(w, "始点を入力して下さい。", kPickShapes, kInputPoint);
      session.step = 1;
      return;
    case 1: return TakeFirstPoint(w, event, "終点を入力して下さい。", kRubberOrthoLine);
    default: {
      if (!IsPointEvent(event)) return Refuse();
      const Point2 s = LineStepStateOf(w).first;
      Point2 e = event.point;
      if (event == kEventEntityPicked)
        e = OrthoEndOnEntity(w.drawing(), event.pickedEntity, s, Orthogonal(s, e));
      if (Distance(s, e) < kMinEntityLength) return Refuse();
      // A point, centre or crossing off the axis is projected onto it.
      e = Orthogonal(s, e);
      w.StopRubberBand();
      AppendLine(w, s, e);
      RestartCommand(w);
      return;
    }
  }
}

void RectangleCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  switch (session.step) {
    case 0:
      DeclareFirstStep(w, "対角１を入力して下さい。", kPickShapes, kInputPoint);
      session.step = 1;
      return;
    case 1: return TakeFirstPoint(w, event, "対角２を入力して下さい。", kRubberRectangle);
    default: {
      if (!IsPointEvent(event)) return Refuse();
      const Point2 a = LineStepStateOf(w).first, b = TakenPoint(w, event);
      if (Distance(a, b) < kMinEntityLength) return Refuse();
      w.StopRubberBand();
      UndoGroup group(w);
      // A flat rectangle keeps only the sides AddLine accepts.
      AppendGroupLine(w, group, {a.x, a.y}, {b.x, a.y});
      AppendGroupLine(w, group, {b.x, a.y}, {b.x, b.y});
      AppendGroupLine(w, group, {b.x, b.y}, {a.x, b.y});
      AppendGroupLine(w, group, {a.x, b.y}, {a.x, a.y});
      group.Close();
      RestartCommand(w);
      return;
    }
  }
}

void CenterLineCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  switch (session.step) {
    case 0:
      DeclareStep(w, "中心線の長さを入力して下さい。", 0, kInputNumber);
      ShowDefaultValue(w, true, CentreLinesOf(w).crossLength);
      session.step = 1;
      return;
    case 1: {
      if (event != kEventTyped) return Refuse();
      const auto v = TypedMagnitude(event, kMinCrossLength, kMaxCrossLength, "長さの値が範囲外です。");
      if (!v) return;
      CentreLinesOf(w).crossLength = *v;
      DeclareStep(w, "中心座標を入力して下さい。", kPickShapes, kInputPoint);
      ShowDefaultValue(w, false, 0);
      session.step = 2;
      return;
    }
    default: {
      if (!IsPointEvent(event)) return Refuse();
      // Every further centre places another cross of the same length.
      const Point2 c = TakenPoint(w, event);
      const double h = CentreLinesOf(w).crossLength / 2;
      UndoGroup group(w);
      AppendGroupLine(w, group, {c.x - h, c.y}, {c.x + h, c.y});
      AppendGroupLine(w, group, {c.x, c.y + h}, {c.x, c.y - h});
      group.Close();
      return;
    }
  }
}

void CircleCenterLineCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  switch (session.step) {
    case 0:
      DeclareStep(w, "中心線の長さ係数（直径×）を入力して下さい。", 0, kInputNumber);
      ShowDefaultValue(w, true, CentreLinesOf(w).lengthFactor);
      session.step = 1;
      return;
    case 1: {
      if (event != kEventTyped) return Refuse();
      const auto v = TypedMagnitude(event, kMinLengthFactor, kMaxLengthFactor, "係数値が範囲外です。");
      if (!v) return;
      CentreLinesOf(w).lengthFactor = *v;
      DeclareStep(w, "円または円弧を選択して下さい。", kPickCircles | kPickArcs, 0);
      ShowDefaultValue(w, false, 0);
      session.step = 2;
      return;
    }
    default: {
      if (event != kEventEntityPicked) return;
      const auto circle = FullCircleOf(w.drawing(), event.pickedEntity);
      if (!circle) return;
      const Point2 c = circle->centre;
      const double h = circle->r * CentreLinesOf(w).lengthFactor;
      // Centre lines are dash-dot whatever line type is current.
      CurrentAttributes& attributes = TheCurrentAttributes();
      const int lineType = attributes.lineType;
      attributes.lineType = kLineDashDot;
      UndoGroup group(w);
      AppendGroupLine(w, group, {c.x - h, c.y}, {c.x + h, c.y});
      AppendGroupLine(w, group, {c.x, c.y + h}, {c.x, c.y - h});
      attributes.lineType = lineType;
      group.Close();
      return;
    }
  }
}

void MoveLineEndCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  Drawing& d = w.drawing();
  switch (session.step) {
    case 0:
      DeclareFirstStep(w, "端点を移動する直線を選択して下さい。", kPickLines | kPickCurrentPageOnly,
                       0);
      session.step = 1;
      return;
    case 1: {
      if (event != kEventEntityPicked || !IsKind(d, event.pickedEntity, kEntityLine))
        return Refuse();
      const std::int32_t line = event.pickedEntity;
      w.highlightedEntity = line;
      w.DrawEntity(line, kScreenPen);
      const Segment l = LineOf(d, line);
      const Point2 q = event.point;
      const bool moveStart = LineStepStateOf(w).moveStart = Distance(l.a, q) < Distance(l.b, q);
      StartRubberBand(w, kRubberLine, moveStart ? l.b : l.a);
      DeclareStep(w, "移動先の座標を入力して下さい。", kPickShapes, kInputPoint);
      session.step = 2;
      return;
    }
    default: {
      if (!IsPointEvent(event)) return Refuse();
      const std::int32_t line = w.highlightedEntity;
      const Point2 n = TakenPoint(w, event);
      // The line being moved stays the picked entity, so that a restart before the move
      // completes draws it again.
      w.pickedEntity = line;
      if (!IsKind(d, line, kEntityLine)) return RestartCommand(w);
      LineGeometry l = GetLine(d.Geometry(line));
      const bool moveStart = LineStepStateOf(w).moveStart;
      const Point2 fixed = moveStart ? Point2{l.x2, l.y2} : Point2{l.x1, l.y1};
      if (Distance(n, fixed) < kMinMovedLength) return Refuse();
      if (LogUndo(w, kUndoModified, line)) CloseUndoGroup(w);
      if (moveStart) {
        l.x1 = n.x;
        l.y1 = n.y;
      } else {
        l.x2 = n.x;
        l.y2 = n.y;
      }
      SetLine(d.Geometry(line), l);
      w.StopRubberBand();
      RedrawChanged(w, line);
      RestartCommand(w);
      return;
    }
  }
}

void RegisterLinePageCommands() {
  BindCommandSteps({
      ORVEL_STEP(TwoPointLineCommand), ORVEL_STEP(OrthoLineCommand), ORVEL_STEP(RectangleCommand),
      ORVEL_STEP(CenterLineCommand), ORVEL_STEP(CircleCenterLineCommand),
      ORVEL_STEP(AngleLineCommand), ORVEL_STEP(RelativeAngleLineCommand),
      ORVEL_STEP(ParallelLineCommand), ORVEL_STEP(PerpendicularLineCommand),
      ORVEL_STEP(TangentLineCommand), ORVEL_STEP(MiddleLineCommand), ORVEL_STEP(CurveCommand),
      ORVEL_STEP(CurveToLinesCommand), ORVEL_STEP(MoveLineEndCommand),
  });
}

}  // namespace orvel
