// Shared pieces of the Edit page's step functions.
#include "commands/EditSupport.h"

#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "platform/Ui.h"

namespace orvel {

void DeclareEditStep(TChildForm& w, std::string_view prompt, std::int32_t pickMask,
                     std::int32_t inputFlags) {
  SetPrompt(w, prompt);
  SetPickMask(w, pickMask);
  SetInputFlags(w, inputFlags);
}

bool IsEntityPick(CommandEventKind kind) {
  if (kind == kEventEntityPicked) return true;
  TheUi().Beep();
  return false;
}

void EraseOnScreen(TChildForm& w, std::int32_t i) { w.DrawEntity(i, kScreenPen); }

Point2 GeometryPoint(const EntityGeometry& g, int first) { return {g.D(first), g.D(first + 1)}; }
Point2 LineStartOf(const EntityGeometry& g) { return GeometryPoint(g, 0); }
Point2 LineEndOf(const EntityGeometry& g) { return GeometryPoint(g, 2); }
Point2 CentreOf(const EntityGeometry& g) { return GeometryPoint(g, 0); }
double RadiusOf(const EntityGeometry& g) { return g.D(2); }

std::optional<Point2> NearestIntersection(const Intersections& x, Point2 click) {
  if (x.count == 0) return std::nullopt;
  if (x.count == 1) return x.first;
  return NearerPoint(x.first, x.second, click);
}

double AngleFrom(Point2 c, Point2 p) { return PseudoAngleToAngle(PseudoAngle(c, p)); }

}  // namespace orvel
