// The element offset: a parallel copy of one line, circle or arc at a typed distance, on the
// side of the element where the user clicked.
#include <cmath>

#include "commands/EditSupport.h"
#include "commands/MovePageCommands.h"
#include "commands/StepSupport.h"
#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/UndoJournal.h"
#include "platform/Warning.h"

namespace orvel {

namespace {

constexpr double kMinOffset = 0.001;
constexpr double kMaxOffset = 100000.0;
/// An inward offset must leave a radius above this.
constexpr double kMinOffsetRadius = 0.00005;
constexpr std::int32_t kOffsetElements = kPickLines | kPickCircles | kPickArcs;

constexpr const char* kRangeText = "オフセット量が範囲外です(0～100000)";
constexpr const char* kNegativeRadiusText = "半径 が 負になります。";

/// The offset copy of entity i towards the click; its index, or -1.
std::int32_t AppendElementOffset(Drawing& d, std::int32_t i, Point2 click, double dist) {
  const EntityGeometry& g = d.Geometry(i);
  if (IsKind(d, i, kEntityLine)) {
    const Point2 p1 = LineStartOf(g), p2 = LineEndOf(g);
    const LineEq eq = LineEquation(p1, p2);
    const double side = eq.a * click.x + eq.b * click.y + eq.c >= 0 ? dist : -dist;
    return d.AddLine(true, p1.x + side * eq.a, p1.y + side * eq.b, p2.x + side * eq.a, p2.y + side * eq.b);
  }
  const Point2 c = CentreOf(g);
  const double r = RadiusOf(g);
  const double nr = Distance(c, click) >= r ? r + dist : r - dist;
  if (nr <= kMinOffsetRadius) {
    ShowWarning(kNegativeRadiusText);
    return -1;
  }
  if (IsKind(d, i, kEntityCircle)) return d.AddCircle(true, c.x, c.y, nr);
  const ArcGeometry a = GetArc(g);
  return d.AddArc(true, c.x, c.y, nr, a.start, a.end);
}

// The last offset distance, the next default.
struct RememberedElementOffset {
  double amount = 10.0;
};

}  // namespace

double& ElementOffsetAmount(TChildForm& w) {
  return w.session().Remembered<RememberedElementOffset>().amount;
}

void OffsetCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  switch (session.step) {
    case 0:
      DeclareStep(w, "オフセット量を入力して下さい。", 0, kInputNumber);
      ShowDefaultValue(w, true, ElementOffsetAmount(w));
      session.step = 1;
      return;
    case 1:
      if (event != kEventTyped) return Refuse();
      if (event.value < kMinOffset || event.value > kMaxOffset) {
        ShowWarning(kRangeText);
        return;
      }
      ElementOffsetAmount(w) = event.value;
      DeclareFirstStep(w, "オフセット要素を選択して下さい。", kOffsetElements, 0);
      session.step = 2;
      return;
    case 2: {
      Drawing& d = w.drawing();
      const std::int32_t i = event.pickedEntity;
      if (event != kEventEntityPicked ||
          !(IsKind(d, i, kEntityLine) || IsKind(d, i, kEntityCircle) || IsKind(d, i, kEntityArc)))
        return Refuse();
      UndoGroup group(w);
      group.Log(kUndoGroupAdded, AppendElementOffset(d, i, event.point, ElementOffsetAmount(w)));
      group.Close();
      return RestartCommand(w);
    }
    default: return;
  }
}

}  // namespace orvel
