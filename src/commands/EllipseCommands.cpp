// The ellipse commands and the conversions between full and partial curves: placing an
// ellipse from its centre, two diameters and an angle; setting an ellipse's angle; replacing
// an ellipse by lines; closing an arc or elliptic arc; cutting a circle or ellipse down to two
// typed angles. For ellipses the typed "angles" are the curve parameters, not polar angles.
#include <cmath>

#include "commands/CirclePageCommands.h"
#include "commands/StepSupport.h"
#include "document/DocumentTolerance.h"
#include "document/RunState.h"
#include "document/UndoJournal.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

constexpr std::int32_t kPickPageEllipses = kPickEllipses | kPickCurrentPageOnly;          // 0x1020
constexpr std::int32_t kPickPageArcs = kPickArcs | kPickEllipses | kPickCurrentPageOnly;  // 0x1028
constexpr std::int32_t kPickPageCircles =
    kPickCircles | kPickEllipses | kPickCurrentPageOnly;  // 0x1024

/// Diameters must lie strictly between these; angles below this magnitude (degrees).
constexpr double kMinDiameter = 0.01, kMaxDiameter = 100000;
constexpr double kMaxPlacementAngle = 180;
constexpr int kEllipseMinDivisions = 10, kEllipseMaxDivisions = 360;
/// The last step of the conversion is the one that would pass the end by more than this.
constexpr double kEndSlack = 0.00005;
constexpr double kMaxArcAngle = 360;
/// The smallest span of a cut circle (degrees).
constexpr double kMinArcSpan = 0.0001;

// What a run keeps between its steps: the centre or the picked entity of the earlier steps.
struct EllipseState {
  Point2 centre;
  std::int32_t entity = -1;
};

// The values typed last, each shown as its step's default in the next run.
struct RememberedEllipseValues {
  double major = 10.0, minor = 5.0, placementAngle = 0;
  double newAngle = 0;
  int divisions = 32;
  double startAngle = 0, endAngle = 0;
};

Point2 EllipsePoint(const EllipseGeometry& e, double t) {
  const double c = std::cos(e.rotation), s = std::sin(e.rotation);
  const double x = e.a * std::cos(t), y = e.b * std::sin(t);
  return {e.cx + c * x - s * y, e.cy + s * x + c * y};
}

// A diameter step: the value stored and true, or the warning and false.
bool TakeDiameter(double v, double& stored, const char* warning) {
  if (v <= kMinDiameter || v >= kMaxDiameter) {
    ShowWarning(warning);
    return false;
  }
  stored = v;
  return true;
}

// Logs the entity as modified (one group), erases it on screen; the caller changes it and
// calls Redrawn.
void BeginChange(TChildForm& w, std::int32_t i) {
  if (LogUndo(w, kUndoModified, i)) CloseUndoGroup(w);
  w.DrawEntity(i, kScreenPen);
}

// The ellipse as lines; false (nothing changed, after the capacity message) when the drawing
// has no room for all of them.
bool EllipseToLines(TChildForm& w, std::int32_t i, int n) {
  Drawing& d = w.drawing();
  // Checked first, so the ellipse is never deleted for an outline that cannot be completed.
  if (d.Limits().entityLimit - d.Count() < n) {
    ReportCapacityExceeded();
    return false;
  }
  if (LogUndo(w, kUndoDeleted, i)) CloseUndoGroup(w);
  d.State(i).Set(EntityState::kErased, true);
  w.DrawEntity(i, kScreenPen);
  const EllipseGeometry e = GetEllipse(d.Geometry(i));
  CurrentAttributes& attributes = TheCurrentAttributes();
  const CurrentAttributes previous = attributes;
  attributes.lineType = d.Header(i).LineType();
  attributes.pen = d.Header(i).Pen();
  const double h = std::fabs(e.end - e.start) / n;
  UndoGroup group(w);
  Point2 from = EllipsePoint(e, e.start);
  for (int k = 1; k <= n; ++k) {
    double t = e.start + k * h;
    const bool last = k == n || t + h > e.end + kEndSlack;
    if (last) t = e.end;
    const Point2 to = EllipsePoint(e, t);
    group.Log(kUndoGroupAdded, d.AddLine(true, from.x, from.y, to.x, to.y));
    from = to;
    if (last) break;
  }
  attributes = previous;
  group.Close();
  return true;
}

}  // namespace

void EllipseCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  EllipseState& st = session.StepState<EllipseState>();
  RememberedEllipseValues& last = session.Remembered<RememberedEllipseValues>();
  switch (session.step) {
    case 0:
      DeclareFirstStep(w, "楕円中心点を入力して下さい。", kPickShapes, kInputPoint);
      session.step = 1;
      return;
    case 1:
      if (!IsPointEvent(event)) return Refuse();
      st.centre = TakenPoint(w, event);
      DeclareStep(w, "長軸径を入力して下さい。", 0, kInputNumber);
      ShowDefaultValue(w, true, last.major);
      session.step = 2;
      return;
    case 2:
      if (event != kEventTyped) return Refuse();
      if (!TakeDiameter(event.value, last.major, "長軸径の値がおかしい。")) return;
      SetPrompt(w, "短軸径を入力して下さい。");
      ShowDefaultValue(w, true, last.minor);
      session.step = 3;
      return;
    case 3:
      if (event != kEventTyped) return Refuse();
      if (!TakeDiameter(event.value, last.minor, "短軸径の値がおかしい。")) return;
      SetPrompt(w, "配置角度を入力して下さい。");
      ShowDefaultValue(w, true, last.placementAngle);
      session.step = 4;
      return;
    default: {
      if (event != kEventTyped) return Refuse();
      const double v = event.value;
      if (std::fabs(v) >= kMaxPlacementAngle) {
        ShowWarning("配置角度の値がおかしい。");
        return;
      }
      last.placementAngle = v;
      // The major diameter need not be the larger one.
      const EllipseGeometry e{st.centre.x, st.centre.y, DegToRad(v), last.major / 2, last.minor / 2, 0,
                              kTwoPi};
      LogAdded(w, w.drawing().AddEllipse(true, e));
      RestartCommand(w);
      return;
    }
  }
}

void EllipseAngleCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  EllipseState& st = session.StepState<EllipseState>();
  RememberedEllipseValues& last = session.Remembered<RememberedEllipseValues>();
  Drawing& d = w.drawing();
  switch (session.step) {
    case 0:
      DeclareFirstStep(w, "配置角度変更楕円を選択して下さい。", kPickPageEllipses, 0);
      session.step = 1;
      return;
    case 1:
      if (event != kEventEntityPicked || !IsKind(d, event.pickedEntity, kEntityEllipse))
        return Refuse();
      st.entity = event.pickedEntity;
      SetPrompt(w, "配置角度を入力して下さい。");
      SetInputFlags(w, kInputNumber);
      ShowDefaultValue(w, true, last.newAngle);
      session.step = 2;
      return;
    default: {
      if (event != kEventTyped) return Refuse();
      const double v = event.value;
      if (std::fabs(v) >= kMaxPlacementAngle) {
        ShowWarning("配置角度の値がおかしい。");
        return;
      }
      last.newAngle = v;
      if (!IsKind(d, st.entity, kEntityEllipse)) return RestartCommand(w);
      BeginChange(w, st.entity);
      // An absolute angle, not an increment.
      EllipseGeometry e = GetEllipse(d.Geometry(st.entity));
      e.rotation = DegToRad(v);
      SetEllipse(d.Geometry(st.entity), e);
      RedrawChanged(w, st.entity);
      RestartCommand(w);
      return;
    }
  }
}

void EllipseToLinesCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  EllipseState& st = session.StepState<EllipseState>();
  RememberedEllipseValues& last = session.Remembered<RememberedEllipseValues>();
  Drawing& d = w.drawing();
  switch (session.step) {
    case 0:
      DeclareFirstStep(w, "分解する楕円を選択して下さい。", kPickPageEllipses, 0);
      session.step = 1;
      return;
    case 1:
      if (event != kEventEntityPicked || !IsKind(d, event.pickedEntity, kEntityEllipse))
        return Refuse();
      st.entity = event.pickedEntity;
      DeclareStep(w, "分割数を入力して下さい。", 0, kInputNumber);
      ShowDefaultValue(w, true, last.divisions);
      session.step = 2;
      return;
    default: {
      if (event != kEventTyped) return Refuse();
      // The count becomes the next default even when it is refused.
      const double v = std::fabs(event.value);
      last.divisions = v < 1e6 ? static_cast<int>(v) : 1000000;
      if (last.divisions < kEllipseMinDivisions || last.divisions > kEllipseMaxDivisions) {
        ShowWarning("分割数が範囲外です。（１０～３６０）");
        return;
      }
      if (!IsKind(d, st.entity, kEntityEllipse)) return RestartCommand(w);
      if (!EllipseToLines(w, st.entity, last.divisions)) return;
      RestartCommand(w);
      return;
    }
  }
}

void ArcToCircleCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  Drawing& d = w.drawing();
  if (session.step == 0) {
    DeclareFirstStep(w, "真円化円弧か楕円弧を選択して下さい。", kPickPageArcs, 0);
    session.step = 1;
    return;
  }
  const std::int32_t i = event.pickedEntity;
  if (event != kEventEntityPicked || !(IsKind(d, i, kEntityArc) || IsKind(d, i, kEntityEllipse)))
    return Refuse();
  BeginChange(w, i);
  if (d.Header(i).Type() == kEntityArc) {
    ArcGeometry a = GetArc(d.Geometry(i));
    a.start = 0;
    a.end = kTwoPi;
    d.Header(i).SetType(kEntityCircle);
    SetArc(d.Geometry(i), a);
  } else {
    EllipseGeometry e = GetEllipse(d.Geometry(i));
    e.start = 0;
    e.end = kTwoPi;
    SetEllipse(d.Geometry(i), e);
  }
  RedrawChanged(w, i);
  RestartCommand(w);
}

void CircleToArcCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  EllipseState& st = session.StepState<EllipseState>();
  RememberedEllipseValues& last = session.Remembered<RememberedEllipseValues>();
  Drawing& d = w.drawing();
  switch (session.step) {
    case 0:
      DeclareFirstStep(w, "円弧化する円か楕円を選択して下さい。", kPickPageCircles, 0);
      session.step = 1;
      return;
    case 1:
      if (event != kEventEntityPicked || !(IsKind(d, event.pickedEntity, kEntityCircle) ||
                                           IsKind(d, event.pickedEntity, kEntityEllipse)))
        return Refuse();
      st.entity = event.pickedEntity;
      DeclareStep(w, "円弧開始角度を入力して下さい。", 0, kInputNumber);
      ShowDefaultValue(w, true, last.startAngle);
      session.step = 2;
      return;
    case 2:
      if (event != kEventTyped) return Refuse();
      if (std::fabs(event.value) >= kMaxArcAngle) {
        ShowWarning("開始角度の値がおかしい。");
        return;
      }
      last.startAngle = event.value;
      SetPrompt(w, "円弧終了角度を入力して下さい。");
      ShowDefaultValue(w, true, last.endAngle);
      session.step = 3;
      return;
    default: {
      if (event != kEventTyped) return Refuse();
      if (std::fabs(event.value) > kMaxArcAngle) {
        ShowWarning("終了角度の値がおかしい。");
        return;
      }
      last.endAngle = event.value;
      const double span = last.endAngle - last.startAngle;
      const char* refusal = last.startAngle > last.endAngle ? "開始角が終角より大きい。"
                            : span >= kMaxArcAngle   ? "始角と終角の差が大きい。"
                            : span < kMinArcSpan     ? "始角と終角の差が小さい。"
                                                     : nullptr;
      if (refusal != nullptr || !d.IsEntity(st.entity)) {
        if (refusal != nullptr) ShowWarning(refusal);
        return RestartCommand(w);
      }
      BeginChange(w, st.entity);
      // The angles as typed: a negative start stays negative.
      const double start = DegToRad(last.startAngle), end = DegToRad(last.endAngle);
      if (d.Header(st.entity).Type() == kEntityCircle) {
        ArcGeometry a = GetArc(d.Geometry(st.entity));
        a.start = start;
        a.end = end;
        d.Header(st.entity).SetType(kEntityArc);
        SetArc(d.Geometry(st.entity), a);
      } else {
        EllipseGeometry e = GetEllipse(d.Geometry(st.entity));
        e.start = start;
        e.end = end;
        SetEllipse(d.Geometry(st.entity), e);
      }
      RedrawChanged(w, st.entity);
      RestartCommand(w);
      return;
    }
  }
}

}  // namespace orvel
