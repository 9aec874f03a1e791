// Progressive dimensions from a base line.
#include "annotation/ProgressiveDimensions.h"

#include <cmath>

#include "annotation/DimensionSteps.h"
#include "annotation/DimensionText.h"
#include "document/CommandFramework.h"
#include "document/DocumentTolerance.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

constexpr const char* kPointPrompt = "累進寸法要素を選択して下さい。";

// The base line and the point of the command in progress in a window.
struct ProgressiveState {
  int kind = kEntityProgressiveXDim;  // 23 from a vertical base, 24 from a horizontal one
  double base = 0;
  Point2 point;
};

void PromptPoint(TChildForm& w) { DeclareStep(w, kPointPrompt, kPickShapes, kInputIntersection); }

}  // namespace

EntityGeometry ProgressiveRecord(int kind, double baseCoordinate, Point2 p, Point2 placement) {
  const bool inX = kind == kEntityProgressiveXDim;
  const double distance = std::fabs(baseCoordinate - (inX ? p.x : p.y));
  const Point2 text = inX ? Point2{p.x, placement.y} : Point2{placement.x, p.y};
  EntityGeometry g;
  g.SetF(0, static_cast<float>(text.x)), g.SetF(1, static_cast<float>(text.y));
  g.SetF(2, static_cast<float>(p.x)), g.SetF(3, static_cast<float>(p.y));
  g.SetF(4, 0.0f), g.SetF(5, 0.0f);
  g.SetF(6, static_cast<float>(distance));
  g.SetDW(7, distance);
  g.SetI(9, -1), g.SetI(10, -1), g.SetI(11, -1);
  return g;
}

void ProgressiveDimensionCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  ProgressiveState& s = session.StepState<ProgressiveState>();
  switch (session.step) {
    case 0:
      DeclareStep(w, "累進基準直線を選択して下さい。", kPickLines, 0);
      session.step = 1;
      return;
    case 1: {
      if (event != kEventEntityPicked) {
        TheUi().Beep();
        return;
      }
      const DimElement e = PickedElement(w, event);
      const LineGeometry l = LineOf(e);
      if (std::fabs(l.x1 - l.x2) < kGeometryEpsilon) {
        s.kind = kEntityProgressiveXDim;
        s.base = l.x1;
      } else if (std::fabs(l.y1 - l.y2) < kGeometryEpsilon) {
        s.kind = kEntityProgressiveYDim;
        s.base = l.y1;
      } else {
        ShowWarning("基準直線が水平か垂直でない。");
        return;
      }
      PromptPoint(w);
      session.step = 2;
      return;
    }
    default:
      PointThenPlaceStep(
          w, event, s.point,
          [&](Point2 placement) {
            const EntityGeometry g = ProgressiveRecord(s.kind, s.base, s.point, placement);
            AppendDimension(w, s.kind, g, {{9, FormatDimensionValue(g.DW(7), true)}});
          },
          // The base line stays for the next point.
          [&] { PromptPoint(w); });
      return;
  }
}

}  // namespace orvel
