// Horizontal, vertical, distance and chamfer dimensions.
#include "annotation/LinearDimensions.h"

#include <cmath>
#include <optional>
#include <utility>

#include "annotation/AnnotationTolerance.h"
#include "annotation/DimensionText.h"
#include "document/CommandFramework.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

constexpr const char* kNotParallelText = "この直線は平行ではありません。";

// The elements of the command in progress in a window.
struct LinearState {
  DimElement e1, e2;
  std::int32_t chamferLine = -1;
};

bool IsRound(const DimElement& e) { return e.kind == kEntityCircle || e.kind == kEntityArc; }

// A point, a symbol reference or an ellipse stands for its first coordinate pair.
bool IsPointLike(const DimElement& e) {
  return e.kind == kEntityPoint || e.kind == kEntitySymbol || e.kind == kEntityEllipse;
}

// Circles and arcs picked with Shift stand for their centres.
void CentreForShift(DimElement& e) {
  if (IsRound(e) && e.shift) {
    const ArcGeometry a = ArcOf(e);
    const Point2 pick = e.pick;
    e = PointElement({a.cx, a.cy});
    e.pick = pick;
  }
}

Point2 LineEndPoint(const LineGeometry& l, int end) { return end == 1 ? Point2{l.x1, l.y1} : Point2{l.x2, l.y2}; }

// The point of a line a distance dimension measures from: the projection of the placement when
// it falls inside the segment, else the end nearer the placement.
Point2 LinePointNearPlacement(const LineGeometry& l, Point2 placement) {
  const Point2 p1 = LineEndPoint(l, 1), p2 = LineEndPoint(l, 2);
  if (IsFootInsideSegment(p1, p2, placement)) return *FootOnLine(p1, p2, placement);
  return NearerPoint(p1, p2, placement);
}

// Of the two points where the line through through1 and through2 meets the circle, the one
// nearer the reference.
Point2 CirclePointNear(const ArcGeometry& c, Point2 through1, Point2 through2, Point2 reference) {
  const Intersections x = LineCircleIntersection(through1, through2, {c.cx, c.cy}, c.r);
  if (x.count == 0) return {c.cx + c.r, c.cy};
  if (x.count == 1) return x.first;
  return NearerPoint(x.first, x.second, reference);
}

LinearMeasure Refused(const char* warning) {
  LinearMeasure m;
  m.warning = warning;
  return m;
}

// Words 6-7 of a distance dimension from the measuring direction u at p1: the normal of u on
// the side of the placement.
void SetDirection(LinearMeasure& m, Point2 p1, Point2 u, Point2 placement) {
  const Point2 n = NormalTowards(p1, u, placement);
  m.s = n.x;
  m.c = n.y;
}

Point2 UnitFromTo(Point2 from, Point2 to) {
  const UnitVectorResult u = UnitVector(from, to);
  return {u.ux, u.uy};
}

}  // namespace

LinearMeasure MeasureAxisDimension(DimAxis axis, DimElement e1, DimElement e2, Point2 placement) {
  const bool x = axis == DimAxis::X;
  // A line slanted to the measuring direction stands for its end nearer where it was picked.
  auto prepare = [x](DimElement& e) {
    if (e.kind == kEntityLine) {
      const LineGeometry l = LineOf(e);
      const double across = x ? std::fabs(l.x1 - l.x2) : std::fabs(l.y1 - l.y2);
      if (across > kGeometryEpsilon) {
        const Point2 pick = e.pick;
        e = PointElement(NearerPoint(LineEndPoint(l, 1), LineEndPoint(l, 2), pick));
        e.pick = pick;
      }
    }
    CentreForShift(e);
  };
  prepare(e1);
  prepare(e2);
  auto measured = [&](const DimElement& e) -> Point2 {
    if (e.kind == kEntityLine) {
      // A line across the measuring direction: level with the placement when that lies beside
      // the segment, else at its end nearer the placement.
      const LineGeometry l = LineOf(e);
      const bool beside = IsFootInsideSegment(LineEndPoint(l, 1), LineEndPoint(l, 2), placement);
      if (x) return {l.x1, beside ? placement.y : NearerValue(l.y2, l.y1, placement.y)};
      return {beside ? placement.x : NearerValue(l.x2, l.x1, placement.x), l.y1};
    }
    if (IsRound(e)) {
      const ArcGeometry c = ArcOf(e);
      if (x) return {NearerValue(c.cx + c.r, c.cx - c.r, e.pick.x), c.cy};
      return {c.cx, NearerValue(c.cy + c.r, c.cy - c.r, e.pick.y)};
    }
    return FirstPair(e);
  };
  LinearMeasure m;
  m.a = measured(e1);
  m.b = measured(e2);
  if (e1.kind == kEntityLine && IsPointLike(e2)) std::swap(m.a, m.b);
  const double delta = x ? m.b.x - m.a.x : m.b.y - m.a.y;
  if (std::fabs(delta) <= kGeometryEpsilon) return Refused(kNoDistanceText);
  m.value = std::fabs(delta);
  m.s = x ? 0.0 : 1.0;
  m.c = x ? 1.0 : 0.0;
  return m;
}

LinearMeasure MeasureDistanceDimension(DimElement e1, DimElement e2, Point2 placement) {
  CentreForShift(e1);
  CentreForShift(e2);
  // The point gives the first measured point, and of a line and a circle the line does.
  if (IsPointLike(e2) && !IsPointLike(e1)) std::swap(e1, e2);
  else if (IsRound(e1) && e2.kind == kEntityLine) std::swap(e1, e2);

  LinearMeasure m;
  Point2 p1, p2, u;
  if (IsPointLike(e1) && IsPointLike(e2)) {
    p1 = FirstPair(e1);
    p2 = FirstPair(e2);
    m.value = Distance(p1, p2);
    u = UnitFromTo(p1, p2);
  } else if (IsPointLike(e1) && e2.kind == kEntityLine) {
    const LineGeometry l = LineOf(e2);
    p1 = FirstPair(e1);
    m.value = std::fabs(DistanceToLine(LineEndPoint(l, 1), LineEndPoint(l, 2), p1));
    const Point2 foot = FootOnLine(LineEndPoint(l, 1), LineEndPoint(l, 2), p1).value_or(p1);
    u = UnitFromTo(p1, foot);
    p2 = LinePointNearPlacement(l, placement);
  } else if (IsPointLike(e1)) {  // and a circle or arc
    const ArcGeometry c = ArcOf(e2);
    const Point2 centre{c.cx, c.cy};
    p1 = FirstPair(e1);
    const double d = Distance(p1, centre);
    if (std::fabs(d - c.r) < kMinDimensionDistance) return Refused(kNoDistanceText);
    if (d >= kGeometryEpsilon) {
      p2 = CirclePointNear(c, p1, centre, e2.pick);
    } else {
      Point2 toward = UnitFromTo(centre, placement);
      if (Distance(centre, placement) < kGeometryEpsilon) toward = {1, 0};
      p2 = {centre.x + c.r * toward.x, centre.y + c.r * toward.y};
    }
    m.value = Distance(p1, p2);
    u = UnitFromTo(p1, p2);
  } else if (e1.kind == kEntityLine && e2.kind == kEntityLine) {
    const LineGeometry l1 = LineOf(e1), l2 = LineOf(e2);
    const LineEq q1 = LineEquation(LineEndPoint(l1, 1), LineEndPoint(l1, 2));
    const LineEq q2 = LineEquation(LineEndPoint(l2, 1), LineEndPoint(l2, 2));
    if (std::fabs(q1.a * q2.b - q2.a * q1.b) > kMinDimensionDistance)
      return Refused(kNotParallelText);
    const Point2 origin{0, 0};
    const Point2 f1 = FootOnLine(LineEndPoint(l1, 1), LineEndPoint(l1, 2), origin).value_or(origin);
    const Point2 f2 = FootOnLine(LineEndPoint(l2, 1), LineEndPoint(l2, 2), origin).value_or(origin);
    if (Distance(f1, f2) < kMinDimensionDistance) return Refused(kNoDistanceText);
    const Point2 mid{(l1.x1 + l1.x2) / 2, (l1.y1 + l1.y2) / 2};
    const Point2 across = FootOnLine(LineEndPoint(l2, 1), LineEndPoint(l2, 2), mid).value_or(mid);
    m.value = Distance(mid, across);
    // The measuring direction is the common perpendicular, whichever points of the two
    // segments the extension lines then start from.
    u = UnitFromTo(mid, across);
    p1 = LinePointNearPlacement(l1, placement);
    p2 = LinePointNearPlacement(l2, placement);
  } else if (e1.kind == kEntityLine) {  // and a circle or arc
    const LineGeometry l = LineOf(e1);
    const ArcGeometry c = ArcOf(e2);
    const Point2 centre{c.cx, c.cy};
    const LineEq q = LineEquation(LineEndPoint(l, 1), LineEndPoint(l, 2));
    const Point2 normalEnd{centre.x + q.a, centre.y + q.b};
    p2 = CirclePointNear(c, centre, normalEnd, e2.pick);
    const Point2 foot = LineLineIntersection(p2, centre, LineEndPoint(l, 1), LineEndPoint(l, 2)).value_or(p2);
    m.value = Distance(foot, p2);
    u = UnitFromTo(foot, p2);
    p1 = LinePointNearPlacement(l, placement);
  } else {  // two circles or arcs
    const ArcGeometry c1 = ArcOf(e1), c2 = ArcOf(e2);
    const Point2 k1{c1.cx, c1.cy}, k2{c2.cx, c2.cy};
    const bool sameCentre = std::fabs(c1.cx - c2.cx) < kGeometryEpsilon &&
                            std::fabs(c1.cy - c2.cy) < kGeometryEpsilon;
    if (sameCentre && std::fabs(c1.r - c2.r) < kGeometryEpsilon)
      return Refused(kDifferentElementText);
    if (!sameCentre) {
      p1 = CirclePointNear(c1, k1, k2, e1.pick);
      p2 = CirclePointNear(c2, k1, k2, e2.pick);
      m.value = Distance(p1, p2);
    } else {
      Point2 toward = UnitFromTo(k1, placement);
      if (Distance(k1, placement) < kGeometryEpsilon) toward = {1, 0};
      p1 = {k1.x + c1.r * toward.x, k1.y + c1.r * toward.y};
      p2 = {k1.x + c2.r * toward.x, k1.y + c2.r * toward.y};
      m.value = std::fabs(c1.r - c2.r);
    }
    u = UnitFromTo(p1, p2);
  }
  if (m.value < kMinDimensionDistance) return Refused(kNoDistanceText);
  m.a = p1;
  m.b = p2;
  SetDirection(m, p1, u, placement);
  return m;
}

namespace {

// An element step: a pick or a Ctrl+click point; a typed value and a right click are
// ignored, anything else beeps. nullopt when nothing was taken.
std::optional<DimElement> TakeLinearElement(TChildForm& w, const CommandEvent& event) {
  if (event == kEventIntersection) return PointElement(event.point);
  if (!TakePick(event.kind)) return std::nullopt;
  return PickedElement(w, event);
}

// Words 0-7 of a linear or chamfer record: text point, two points and the direction pair.
EntityGeometry StraightRecord(Point2 text, Point2 a, Point2 b, double s, double c, double value) {
  EntityGeometry g;
  g.SetF(0, static_cast<float>(text.x)), g.SetF(1, static_cast<float>(text.y));
  g.SetF(2, static_cast<float>(a.x)), g.SetF(3, static_cast<float>(a.y));
  g.SetF(4, static_cast<float>(b.x)), g.SetF(5, static_cast<float>(b.y));
  g.SetF(6, static_cast<float>(s)), g.SetF(7, static_cast<float>(c));
  g.SetDW(8, value);
  g.SetI(11, -1), g.SetI(12, -1);
  return g;
}

// Steps of the horizontal, vertical (axis set) and distance (no axis) dimensions.
void LinearStep(TChildForm& w, const CommandEvent& event, const DimAxis* axis) {
  CommandSession& session = w.session();
  LinearState& s = session.StepState<LinearState>();
  switch (session.step) {
    case 0:
      DeclareStep(w, "寸法要素１を選択して下さい。", kPickShapes, kInputIntersection);
      session.step = 1;
      return;
    case 1: {
      const std::optional<DimElement> e1 = TakeLinearElement(w, event);
      if (!e1) return;
      s.e1 = *e1;
      if (axis && s.e1.kind == kEntityLine) {
        // A line along the measuring direction is dimensioned by its length at once.
        const LineGeometry l = LineOf(s.e1);
        const double along = *axis == DimAxis::X ? std::fabs(l.y1 - l.y2) : std::fabs(l.x1 - l.x2);
        if (along < kGeometryEpsilon) {
          s.e1 = PointElement({l.x1, l.y1});
          s.e2 = PointElement({l.x2, l.y2});
          PromptPlacement(w);
          session.step = 3;
          return;
        }
      }
      SetPrompt(w, "寸法要素２を選択して下さい。");
      session.step = 2;
      return;
    }
    case 2: {
      const std::optional<DimElement> e2 = TakeLinearElement(w, event);
      if (!e2) return;
      if (!axis && event == kEventEntityPicked && s.e1.index != -1 && e2->index == s.e1.index) {
        ShowWarning(kDifferentElementText);
        return;
      }
      s.e2 = *e2;
      PromptPlacement(w);
      session.step = 3;
      return;
    }
    case 3: {
      const std::optional<Point2> placement = TakePlacement(event);
      if (!placement) return;
      const LinearMeasure m = axis ? MeasureAxisDimension(*axis, s.e1, s.e2, *placement)
                                   : MeasureDistanceDimension(s.e1, s.e2, *placement);
      if (!m.warning.empty()) {
        ShowWarning(m.warning);
      } else {
        AppendDimension(w, kEntityLinearDim,
                        StraightRecord(*placement, m.a, m.b, m.s, m.c, m.value),
                        {{10, FormatDimensionValue(m.value, true)}}, w.link().DimSetCenterDown());
      }
      StartCommand(w, -1);
      return;
    }
  }
}

}  // namespace

void HorizontalDimensionCommand(TChildForm& w, const CommandEvent& event) {
  const DimAxis axis = DimAxis::X;
  LinearStep(w, event, &axis);
}

void VerticalDimensionCommand(TChildForm& w, const CommandEvent& event) {
  const DimAxis axis = DimAxis::Y;
  LinearStep(w, event, &axis);
}

void DistanceDimensionCommand(TChildForm& w, const CommandEvent& event) {
  LinearStep(w, event, nullptr);
}

void ChamferDimensionCommand(TChildForm& w, const CommandEvent& event) {
  std::int32_t& line = w.session().StepState<LinearState>().chamferLine;
  PickThenPlaceStep(w, event, "面取り寸法要素を選択してください。", kPickLines, line,
                    [&](Point2 placement) {
    const LineGeometry l = GetLine(w.drawing().Geometry(line));
    const UnitVectorResult u = UnitVector({l.x1, l.y1}, {l.x2, l.y2});
    const double value = Distance({l.x1, l.y1}, {l.x2, l.y2}) * kChamferLegFactor;
    AppendDimension(w, kEntityChamferDim,
                    StraightRecord(placement, {l.x1, l.y1}, {l.x2, l.y2}, u.ux, u.uy, value),
                    {{10, "C" + FormatDimensionValue(value, true)}});
  });
}

}  // namespace orvel
