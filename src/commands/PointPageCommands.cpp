// The Point page's step functions. Every completed operation restarts the command; a missing
// intersection warns and restarts; a division count out of range keeps its step.
#include "commands/PointPageCommands.h"

#include <algorithm>
#include <cmath>

#include "commands/StepSupport.h"
#include "document/DocumentTolerance.h"
#include "document/EntityRender.h"
#include "document/UndoJournal.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

constexpr std::int32_t kPickReference = kPickPoints | kPickLines | kPickCircles | kPickArcs |
                                        kPickSymbols | kPickEllipses;  // 0x3F
constexpr std::int32_t kPickCrossing = kPickLines | kPickCircles | kPickArcs;  // 0x0E
// Adds curves (0x40) to the crossing kinds. DefinitionPointsCommand uses their points, while
// DivisionPointsCommand accepts the pick but appends nothing for a curve.
constexpr std::int32_t kPickDefined = kPickCrossing | kPickCurves;             // 0x4E

// One division would leave a line without any inner point, so two is the least count and also the
// default before a number has been typed.
constexpr int kMinDivisions = 2;
constexpr int kMaxDivisions = 100;

// What a run of these commands keeps between its steps.
struct PointPageState {
  // Base point set at step 1 of RelativePointCommand and read when the offset arrives.
  Point2 reference;
  // The entity index picked first by IntersectionPointCommand; -1 until then.
  std::int32_t firstElement = -1;
  // The entity DivisionPointsCommand divides, kept while the count is being typed.
  std::int32_t divided = -1;
};

// The last division count, the next default.
struct RememberedDivisionCount {
  int count = kMinDivisions;
};

PointPageState& PointPageStateOf(TChildForm& w) { return w.session().StepState<PointPageState>(); }
// Kept apart from PointPageState because the count has to outlast a run of the command. The
// reference lets the caller assign the new default directly.
int& DivisionCountOf(TChildForm& w) { return w.session().Remembered<RememberedDivisionCount>().count; }

// Appends a point drawn at once and logs it with the group's operation.
void AppendPoint(TChildForm& w, UndoGroup& group, Point2 p) {
  group.Log(kUndoGroupAdded, w.drawing().AddPoint(true, p.x, p.y));
}

// Logs the point on its own, without an UndoGroup, and restarts the command, so callers must
// return straight after it.
void AppendSinglePoint(TChildForm& w, Point2 p) {
  LogAdded(w, w.drawing().AddPoint(true, p.x, p.y));
  RestartCommand(w);
}

}  // namespace

void PointCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  if (session.step == 0) {
    DeclareFirstStep(w, "点座標入力して下さい。", 0, kInputPoint);
    w.StopRubberBand();
    session.step = 1;
    return;
  }
  AppendSinglePoint(w, event.point);
}

void RelativePointCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  switch (session.step) {
    case 0:
      DeclareFirstStep(w, "相対基準点を選択して下さい。", kPickReference,
                  kInputRightClick | kInputIntersection);
      session.step = 1;
      return;
    case 1:
      // A typed value is refused here although the next step needs one: the reference has to come
      // from a point event in the drawing.
      if (event == kEventTyped || !IsPointEvent(event)) return Refuse();
      PointPageStateOf(w).reference = TakenPoint(w, event);
      DeclareStep(w, "相対座標を入力して下さい。", 0, kInputPair);
      w.StopRubberBand();
      session.step = 2;
      return;
    default: {
      if (event != kEventTyped) return Refuse();
      Point2 offset = event.point;
      // With the local origin at (100, 50), typing 10, 5 arrives as (110, 55) and is turned back
      // into (10, 5). A reference at (20, 20) then gives the point (30, 25); without the
      // subtraction the origin would be counted in the offset.
      const LocalOrigin& origin = w.drawing().Origin();
      // The value input added the local origin to the pair; the offset is the pair as typed.
      if (origin.active) offset = {offset.x - origin.x, offset.y - origin.y};
      // A zero offset would only put a second point on the reference point.
      if (Distance(offset, {0, 0}) < kGeometryEpsilon) return Refuse();
      const Point2 reference = PointPageStateOf(w).reference;
      AppendSinglePoint(w, {reference.x + offset.x, reference.y + offset.y});
      return;
    }
  }
}

// Works on unbounded shapes: an arc takes part through centre and radius alone, so the point may
// lie outside the drawn arc. The order of the two picks matters only when there are two solutions.
void IntersectionPointCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  switch (session.step) {
    case 0:
      DeclareFirstStep(w, "交差要素１を選択して下さい。", kPickCrossing, 0);
      session.step = 1;
      return;
    case 1:
      if (event != kEventEntityPicked) return Refuse();
      PointPageStateOf(w).firstElement = event.pickedEntity;
      SetPrompt(w, "交差要素２を選択して下さい。");
      session.step = 2;
      return;
    default: {
      if (event != kEventEntityPicked) return Refuse();
      const Drawing& d = w.drawing();
      const std::int32_t first = PointPageStateOf(w).firstElement, second = event.pickedEntity;
      const auto c1 = FullCircleOf(d, first), c2 = FullCircleOf(d, second);
      const bool line1 = IsKind(d, first, kEntityLine), line2 = IsKind(d, second, kEntityLine);
      Intersections hits;
      // Each branch sets its own message, so it is never null when the zero-hit warning below
      // shows it.
      const char* none = nullptr;
      if (line1 && line2) {
        const Segment a = LineOf(d, first), b = LineOf(d, second);
        // Without an intersection hits keeps its default, and the common check below handles
        // parallel lines like circles that do not meet.
        if (const auto p = LineLineIntersection(a.a, a.b, b.a, b.b)) hits = {1, *p, {}};
        none = "２つの直線は 同じ か 平行です。";
      } else if ((line1 && c2) || (c1 && line2)) {
        const Segment l = LineOf(d, line1 ? first : second);
        const CircleShape c = line1 ? *c2 : *c1;
        hits = LineCircleIntersection(l.a, l.b, c.centre, c.r);
        none = "直線と円 の 交点 接点 は 存在しません。";
      } else if (c1 && c2) {
        hits = CircleCircleIntersection(c1->centre, c1->r, c2->centre, c2->r);
        none = "円と円 の 交点 接点 は 存在しません。";
      } else {
        // The step is not changed, so the first element stays chosen and another second one can be
        // picked.
        return Refuse();
      }
      if (hits.count == 0) {
        ShowWarning(none);
        RestartCommand(w);
        return;
      }
      // Of two solutions, the one nearer to the second click is taken; a single hit, such as a
      // tangent point, needs no choice.
      const Point2 p =
          hits.count == 1 ? hits.first : NearerPoint(hits.first, hits.second, event.point);
      AppendSinglePoint(w, p);
      return;
    }
  }
}

// Appends the points that define the picked element: both ends of a line, the centre of a circle,
// the centre and both ends of an arc, or the stored points of a curve. The points of a line, arc
// or curve undo together.
void DefinitionPointsCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  if (session.step == 0) {
    DeclareFirstStep(w, "定義点要素を選択して下さい。", kPickDefined, 0);
    session.step = 1;
    return;
  }
  if (event != kEventEntityPicked) return Refuse();
  Drawing& d = w.drawing();
  const std::int32_t picked = event.pickedEntity;
  if (!d.IsEntity(picked)) return Refuse();
  // A copy, so the points appended below cannot disturb the values still being read for the arc.
  const EntityGeometry g = d.Geometry(picked);
  UndoGroup group(w);
  switch (d.Header(picked).Type()) {
    case kEntityLine: {
      const Segment l = LineOf(d, picked);
      AppendPoint(w, group, l.a);
      AppendPoint(w, group, l.b);
      break;
    }
    case kEntityCircle: {
      const ArcGeometry c = GetArc(g);
      AppendSinglePoint(w, {c.cx, c.cy});
      return;
    }
    case kEntityArc: {
      const ArcGeometry a = GetArc(g);
      const Point2 centre{a.cx, a.cy};
      AppendPoint(w, group, centre);
      // The arc ends are stored as true angles and must be converted first, because
      // PointAtPseudoAngle expects the pseudo angle.
      AppendPoint(w, group, PointAtPseudoAngle(centre, a.r, AngleToPseudoAngle(a.start)));
      AppendPoint(w, group, PointAtPseudoAngle(centre, a.r, AngleToPseudoAngle(a.end)));
      break;
    }
    case kEntityCurve:
      for (const FloatPoint& p : CurvePointsOf(d, picked)) AppendPoint(w, group, {p.x, p.y});
      break;
    default: return Refuse();
  }
  group.Close();
  RestartCommand(w);
}

// Takes the element first and the count second, then appends the points as one undo group. A count
// out of range returns without touching the step, so a new number can be typed at once.
void DivisionPointsCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  PointPageState& st = PointPageStateOf(w);
  switch (session.step) {
    case 0:
      DeclareFirstStep(w, "分割点要素を選択して下さい。", kPickDefined, 0);
      session.step = 1;
      return;
    case 1:
      if (event != kEventEntityPicked) return Refuse();
      st.divided = event.pickedEntity;
      DeclareStep(w, "分割個数を入力して下さい。", 0, kInputNumber);
      ShowDefaultValue(w, true, DivisionCountOf(w));
      session.step = 2;
      return;
    default: {
      ShowDefaultValue(w, false, 0);
      if (event != kEventTyped) return Refuse();
      const auto v = TypedMagnitude(event, kMinDivisions, kMaxDivisions, "分割個数の値が範囲外です。");
      if (!v) return;
      // Also stores the count as the next default. The conversion drops decimals, so 4.7 divides
      // into 4 parts.
      const int n = DivisionCountOf(w) = static_cast<int>(*v);
      Drawing& d = w.drawing();
      // The index was stored at an earlier event, so it is checked again before the entity is
      // read.
      if (!d.IsEntity(st.divided)) {
        RestartCommand(w);
        return;
      }
      UndoGroup group(w);
      switch (d.Header(st.divided).Type()) {
        case kEntityLine: {
          const Segment l = LineOf(d, st.divided);
          const UnitVectorResult u = UnitVector(l.a, l.b);
          const double step = u.length / n;
          // Only inner points are made, n - 1 of them: a line from (0, 0) to (10, 0) in 4 parts
          // gets points at 2.5, 5 and 7.5.
          for (int i = 1; i < n; ++i)
            AppendPoint(w, group, {l.a.x + i * step * u.ux, l.a.y + i * step * u.uy});
          break;
        }
        case kEntityCircle:
        case kEntityArc: {
          const ArcGeometry a = GetArc(d.Geometry(st.divided));
          const bool circle = d.Header(st.divided).Type() == kEntityCircle;
          const double start = circle ? 0 : a.start;
          const double span = circle ? kTwoPi : a.end - a.start;
          // Runs up to n, unlike the line. On a circle in 4 parts the last point falls on angle 0
          // and completes the four; on an arc from 0 to pi/2 in 2 parts the points are at pi/4 and
          // at the end pi/2, with none at the start.
          for (int i = 1; i <= n; ++i) {
            const double t = start + i * span / n;
            AppendPoint(w, group, {a.cx + a.r * std::cos(t), a.cy + a.r * std::sin(t)});
          }
          break;
        }
        default:
          // A curve has no division points: nothing is appended, and the beep says so.
          Refuse();
          break;
      }
      group.Close();
      RestartCommand(w);
      return;
    }
  }
}

// Covers only live points of the current page. They are flagged as erased rather than removed, so
// indices stay valid through the loop and one undo group holds them all.
void DeleteAllPointsCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  if (session.step == 0) {
    DeclareFirstStep(w, "点をすべて削除しますか ｙ/ｎ", 0, kInputYesNo);
    session.step = 1;
    return;
  }
  if (event == kEventNo) return RestartCommand(w);
  if (event != kEventYes) return Refuse();
  Drawing& d = w.drawing();
  UndoGroup group(w);
  for (std::int32_t i = 0; i < d.Count(); ++i) {
    if (d.Header(i).Type() != kEntityPoint || d.Header(i).Page() != d.CurrentPage() ||
        d.State(i).Erased())
      continue;
    d.State(i).Set(EntityState::kErased, true);
    d.DrawEntity(i, kScreenPen);
    group.Log(kUndoGroupDeleted, i);
  }
  group.Close();
  RestartCommand(w);
}

// Only draws: the points are shown in the trap pen, but no state flag is set and nothing is logged
// for undo, so they do not become trapped elements.
void HighlightPointsCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  if (session.step == 0) {
    DeclareFirstStep(w, "点強調表示しますか ｙ/ｎ", 0, kInputYesNo);
    session.step = 1;
    return;
  }
  if (event == kEventNo) return RestartCommand(w);
  if (event != kEventYes) return Refuse();
  const Drawing& d = w.drawing();
  for (std::int32_t i = 0; i < d.Count(); ++i) {
    if (d.Header(i).Type() == kEntityPoint && d.Header(i).Page() == d.CurrentPage() &&
        !d.State(i).Erased())
      d.DrawEntity(i, kPenTrap);
  }
  RestartCommand(w);
}

// Enters the page's seven step functions in the dispatch table; a new Point page command needs its
// entry here too.
void RegisterPointPageCommands() {
  BindCommandSteps({
      ORVEL_STEP(PointCommand), ORVEL_STEP(RelativePointCommand),
      ORVEL_STEP(IntersectionPointCommand), ORVEL_STEP(DefinitionPointsCommand),
      ORVEL_STEP(DivisionPointsCommand), ORVEL_STEP(DeleteAllPointsCommand),
      ORVEL_STEP(HighlightPointsCommand),
  });
}

}  // namespace orvel
