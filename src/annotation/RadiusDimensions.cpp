// Radius and diameter dimensions, the inside variant and the shortened leader.
#include "annotation/RadiusDimensions.h"

#include "annotation/DimensionSteps.h"
#include "annotation/DimensionText.h"
#include "document/CommandFramework.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

constexpr double kCentreOffset = 1.0;

// The circle or arc of a radius or diameter dimension, and the radius dimension being changed.
struct RadiusState {
  std::int32_t picked = -1;
};

void RoundDimensionStep(TChildForm& w, const CommandEvent& event, bool diameter) {
  std::int32_t& picked = w.session().StepState<RadiusState>().picked;
  PickThenPlaceStep(
      w, event, diameter ? "直径寸法要素を選択して下さい。" : "半径寸法要素を 選択してください。",
      kPickCircles | kPickArcs, picked, [&](Point2 placement) {
        const ArcGeometry c = GetArc(w.drawing().Geometry(picked));
        const Point2 t = RadiusTextPoint(placement, {c.cx, c.cy});
        const double value = diameter ? 2 * c.r : c.r;
        EntityGeometry g;
        g.SetF(0, static_cast<float>(t.x)), g.SetF(1, static_cast<float>(t.y));
        g.SetF(2, static_cast<float>(c.cx)), g.SetF(3, static_cast<float>(c.cy));
        g.SetF(4, static_cast<float>(c.r)), g.SetF(5, 0.0f);
        g.SetDW(6, value);
        g.SetI(9, -1), g.SetI(10, -1);
        const std::string text =
            (diameter ? DiameterMark() : std::string("R")) + FormatDimensionValue(value, true);
        AppendDimension(w, diameter ? kEntityDiameterDim : kEntityRadiusDim, g, {{8, text}});
      });
}

}  // namespace

Point2 RadiusTextPoint(Point2 placement, Point2 centre) {
  if (placement == centre) placement.x += kCentreOffset;
  return placement;
}

void RadiusDimensionCommand(TChildForm& w, const CommandEvent& event) {
  RoundDimensionStep(w, event, false);
}
void DiameterDimensionCommand(TChildForm& w, const CommandEvent& event) {
  RoundDimensionStep(w, event, true);
}

void InsideRadiusCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  if (session.step == 0) {
    DeclareFirstStep(w, "拡張する半径寸法を選択して下さい。", kPickDimensions, 0);
    session.step = 1;
    return;
  }
  if (!TakeDimensionOfKind(w, event, kEntityRadiusDim, kRadiusOnlyText)) return;
  // The step stays, so that further dimensions can be toggled.
  ChangeDimension(w, event.pickedEntity,
                  [](EntityHeader& h, EntityGeometry&) { h.SetInsideRadius(!h.InsideRadius()); });
}

void ShortenRadiusLeaderCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  RadiusState& s = session.StepState<RadiusState>();
  switch (session.step) {
    case 0:
      DeclareFirstStep(w, "補助線短縮半径寸法を選択して下さい。", kPickDimensions, 0);
      session.step = 1;
      return;
    case 1:
      if (!TakeDimensionOfKind(w, event, kEntityRadiusDim, kRadiusOnlyText)) return;
      s.picked = event.pickedEntity;
      DeclareStep(w, "短縮位置を入力して下さい。", kPickShapes, kInputPoint);
      session.step = 2;
      return;
    case 2: {
      const std::optional<Point2> p = TakePoint(w, event);
      if (!p) return;
      const std::int32_t index = s.picked;
      if (!w.drawing().IsEntity(index)) {
        StartCommand(w, -1);
        return;
      }
      const EntityGeometry& g = w.drawing().Geometry(index);
      const double d = Distance({g.F(2), g.F(3)}, *p);
      if (!(d < g.F(4))) {
        ShowWarning("位置が適切でありません。");
        return;
      }
      ChangeDimension(w, index, [d](EntityHeader&, EntityGeometry& geometry) {
        geometry.SetF(5, static_cast<float>(d));
      });
      StartCommand(w, -1);
      return;
    }
  }
}

}  // namespace orvel
