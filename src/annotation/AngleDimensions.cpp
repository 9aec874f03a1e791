// Angle, arc-length and coordinate dimensions.
#include "annotation/AngleDimensions.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "annotation/DimensionSteps.h"
#include "annotation/DimensionText.h"
#include "document/CommandFramework.h"
#include "document/DocumentTolerance.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

constexpr double kAngleRadToDeg = 57.295779513082321;
// A coordinate dimension placed on its own point moves this far along +X.
constexpr double kCoordinateNudge = 0.01;
constexpr const char* kCoordinatePointPrompt = "座標寸法要素を選択して下さい。";

// The elements of the command in progress in a window.
struct AngleState {
  // Each element keeps the point where it was picked as well as its index, because MeasureAngle
  // needs that point to choose a half of the line.
  DimElement line1, line2;
  // -1 until an arc is picked; ArcLengthDimensionCommand hands it by reference to
  // PickThenPlaceStep.
  std::int32_t arc = -1;
  Point2 origin, point;  // coordinate dimension
};

double Direction(Point2 from, Point2 to) { return PseudoAngleToAngle(PseudoAngle(from, to)); }

void PromptCoordinatePoint(TChildForm& w) {
  DeclareStep(w, kCoordinatePointPrompt, kPickPointSources, kInputIntersection);
}

// Words 0-7 of an angle or arc-length record.
EntityGeometry ArcRecord(Point2 text, Point2 centre, double a1, double a2, double r1, double r2,
                         double value) {
  // Positions, angles and radii are narrowed to float, while the measured value goes in through
  // SetDW as a double. Word 10 is left unset here because both callers pass their text for it to
  // AppendDimension.
  EntityGeometry g;
  g.SetF(0, static_cast<float>(text.x)), g.SetF(1, static_cast<float>(text.y));
  g.SetF(2, static_cast<float>(centre.x)), g.SetF(3, static_cast<float>(centre.y));
  g.SetF(4, static_cast<float>(a1)), g.SetF(5, static_cast<float>(a2));
  g.SetF(6, static_cast<float>(r1)), g.SetF(7, static_cast<float>(r2));
  g.SetDW(8, value);
  g.SetI(11, -1), g.SetI(12, -1);
  return g;
}

}  // namespace

std::optional<AngleMeasure> MeasureAngle(const LineGeometry& line1, Point2 pick1,
                                         const LineGeometry& line2, Point2 pick2,
                                         Point2 placement) {
  const Point2 a1{line1.x1, line1.y1}, a2{line1.x2, line1.y2};
  const Point2 b1{line2.x1, line2.y1}, b2{line2.x2, line2.y2};
  const std::optional<Point2> v = LineLineIntersection(a1, a2, b1, b2);
  if (!v) return std::nullopt;
  AngleMeasure m;
  m.vertex = *v;
  // Each ray is the half of its line on the side where the user picked it.
  m.theta1 = Direction(*v, FootOnLine(a1, a2, pick1).value_or(pick1));
  // The pick is projected onto its line first, so a pick slightly beside the line does not tilt
  // the ray; the raw pick serves only when there is no foot.
  m.theta2 = Direction(*v, FootOnLine(b1, b2, pick2).value_or(pick2));
  // Keeps the sweep counter-clockwise from ray 1 to ray 2. Rays at 350° and 20° become -10° and
  // 20°, which measures 30°; picked in the other order, 20° and 350° stay as they are and measure
  // 330°.
  if (m.theta2 < m.theta1) m.theta1 -= kTwoPi;
  m.degrees = std::fabs(m.theta2 - m.theta1) * kAngleRadToDeg;
  const double radius = Distance(*v, placement);
  // Radius at which an extension line starts. Where the dimension arc meets the drawn segment it
  // is the arc's own radius, so nothing needs bridging; otherwise it is the distance to the
  // segment's end nearer the pick. For a segment 2 to 5 from the vertex, picked at 4, radius 3
  // gives 3 and radius 8 gives 5.
  auto extensionStart = [&](Point2 p1, Point2 p2, Point2 pick, double theta) {
    const Point2 e{v->x + radius * std::cos(theta), v->y + radius * std::sin(theta)};
    if (IsFootInsideSegment(p1, p2, e)) return radius;
    return Distance(*v, NearerPoint(p1, p2, pick));
  };
  m.r1 = extensionStart(a1, a2, pick1, m.theta1);
  m.r2 = extensionStart(b1, b2, pick2, m.theta2);
  return m;
}

// A quarter circle of radius 10 gives 90° and so about 15.708. Shortening this to radius times
// radians could change the last bits of the result.
double ArcLengthValue(const ArcGeometry& arc) {
  return arc.r * kPi * (1.0 / 180.0) * (std::fabs(arc.end - arc.start) * kAngleRadToDeg);
}

// The differences are signed, so a point left of or below the origin gives a negative value.
// Values formatted as "5.00" and "120.00" return "X  5.00" and "Y120.00".
std::pair<std::string, std::string> CoordinateTexts(Point2 origin, Point2 p) {
  std::string x = FormatDimensionValue(p.x - origin.x, false);
  std::string y = FormatDimensionValue(p.y - origin.y, false);
  const std::size_t width = std::max(x.size(), y.size());
  return {"X" + PadLeft(x, width), "Y" + PadLeft(y, width)};
}

void AngleDimensionCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  AngleState& s = session.StepState<AngleState>();
  switch (session.step) {
    case 0:
      DeclareStep(w, "角度寸法直線１を選択して下さい。", kPickLines, 0);
      session.step = 1;
      return;
    case 1:
      if (!TakePick(event.kind)) return;
      s.line1 = PickedElement(w, event);
      SetPrompt(w, "角度寸法直線２を選択して下さい。");
      session.step = 2;
      return;
    case 2: {
      if (!TakePick(event.kind)) return;
      if (event.pickedEntity == s.line1.index) {
        ShowWarning(kDifferentElementText);
        return;
      }
      const DimElement line2 = PickedElement(w, event);
      const LineGeometry l1 = LineOf(s.line1), l2 = LineOf(line2);
      if (!LineLineIntersection({l1.x1, l1.y1}, {l1.x2, l1.y2}, {l2.x1, l2.y1}, {l2.x2, l2.y2})) {
        // Another second line may be picked.
        ShowWarning("直線１と直線２は同じか平行です。");
        return;
      }
      // Stored only after both checks, so step 3 starts from two different, crossing lines.
      s.line2 = line2;
      PromptPlacement(w);
      session.step = 3;
      return;
    }
    case 3: {
      const std::optional<Point2> placement = TakePlacement(event);
      if (!placement) return;
      const std::optional<AngleMeasure> m =
          MeasureAngle(LineOf(s.line1), s.line1.pick, LineOf(s.line2), s.line2.pick, *placement);
      if (m) {
        // The false scale multiplies lengths only: divided out here, it cancels.
        const DimensionFormat f = CurrentDimensionFormat();
        // With a false scale of 2, 45° is passed as 22.5 and comes out as 45. The same f must go
        // to the formatter, or the two scales might not cancel.
        const std::string text = FormatDimensionValue(m->degrees / f.falseScale, true, f) + DegreeMark();
        AppendDimension(w, kEntityAngleDim,
                        ArcRecord(*placement, m->vertex, m->theta1, m->theta2, m->r1, m->r2, m->degrees),
                        {{10, text}});
      }
      StartCommand(w, -1);
      return;
    }
  }
}

void ArcLengthDimensionCommand(TChildForm& w, const CommandEvent& event) {
  std::int32_t& arc = w.session().StepState<AngleState>().arc;
  PickThenPlaceStep(w, event, "円弧を選択して下さい。", kPickArcs, arc, [&](Point2 placement) {
    // The geometry is read at placement, from the index stored by the earlier pick.
    const ArcGeometry a = GetArc(w.drawing().Geometry(arc));
    const double value = ArcLengthValue(a);
    // Shares the angle dimension's record: the arc's centre stands as the vertex and its radius as
    // both extension starts. The length is formatted without dividing out the false scale, which
    // does apply to lengths.
    AppendDimension(w, kEntityAngleDim,
                    ArcRecord(placement, {a.cx, a.cy}, a.start, a.end, a.r, a.r, value),
                    {{10, ArcLengthMark() + FormatDimensionValue(value, true)}});
  });
}

void CoordinateDimensionCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  AngleState& s = session.StepState<AngleState>();
  switch (session.step) {
    case 0:
      DeclareStep(w, "寸法原点を入力して下さい。", kPickPointSources, kInputPoint);
      session.step = 1;
      return;
    case 1: {
      const std::optional<Point2> origin = TakePoint(w, event);
      if (!origin) return;
      s.origin = *origin;
      PromptCoordinatePoint(w);
      session.step = 2;
      return;
    }
    // Handles every step after the origin, so PointThenPlaceStep can move between picking and
    // placing while s.origin stays untouched.
    default:
      PointThenPlaceStep(
          w, event, s.point,
          [&](Point2 placement) {
            // Only the text position moves: point (50, 20) placed on itself puts the text at
            // (50.01, 20), while the values below still come from s.point.
            if (Distance(placement, s.point) < kGeometryEpsilon) placement.x += kCoordinateNudge;
            const auto [x, y] = CoordinateTexts(s.origin, s.point);
            EntityGeometry g;
            g.SetF(0, static_cast<float>(placement.x)), g.SetF(1, static_cast<float>(placement.y));
            g.SetF(2, static_cast<float>(s.point.x)), g.SetF(3, static_cast<float>(s.point.y));
            AppendDimension(w, kEntityCoordinateDim, g, {{4, x}, {5, y}});
          },
          // The origin stays for the next point.
          [&] { PromptCoordinatePoint(w); });
      return;
  }
}

}  // namespace orvel
