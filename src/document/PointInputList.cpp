// The point input list and its labels on screen.
#include "document/PointInputList.h"

#include <string>

#include "document/RenderSettings.h"
#include "document/RubberBand.h"
#include "document/ViewPainter.h"
#include "document/WorldText.h"

namespace orvel {

// Removes the newest point and draws the list, with labels numbered from 1 and, for a mouse-mill
// path, slots joining neighbours.
bool PointInputList::RemoveLast() {
  if (points_.empty()) return false;
  points_.pop_back();
  return true;
}

void DrawPointInputLabel(ViewPainter& painter, const PointInputList& list, int i, int pen) {
  // An index outside the list draws nothing.
  if (i < 0 || i >= list.Count()) return;
  const Point2 p = list.At(i);
  DrawScreenText(painter, p.x, p.y, std::to_string(i + 1), kPointLabelPixels, pen);
}

void DrawPointInputList(ViewPainter& painter, const PointInputList& list, double slotRadius) {
  if (list.Empty()) return;
  if (list.mouseMillPath) {
    painter.canvas().SetPenMode(PenMode::Copy);
    painter.SelectPen(kLineSolid, kPenToolSlot, 0);
    // Starts at 1 because each slot needs a predecessor; a single point gets only its label.
    for (int i = 1; i < list.Count(); ++i) {
      const Point2 a = list.At(i - 1), b = list.At(i);
      DrawToolSlot(painter, a.x, a.y, b.x, b.y, slotRadius);
    }
  }
  // Labels come after the slots so that the slots cannot cover them.
  for (int i = 0; i < list.Count(); ++i) DrawPointInputLabel(painter, list, i, kPointLabelPen);
}

}  // namespace orvel
