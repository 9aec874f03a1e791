// Icon arrangement of minimised drawing windows at the bottom of the MDI area.
#include "app/qt/ArrangeIcons.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>

namespace orvel {

// Lines up the minimised sub-windows in two steps: pure arithmetic turns icon sizes into
// positions, and a second function collects the visible minimised windows and moves them. Windows,
// sizes and positions share one index, so the three lists must keep the same order.
std::vector<QPoint> IconPositions(const std::vector<QSize>& icons, const QSize& areaSize) {
  std::vector<QPoint> positions;
  positions.reserve(icons.size());
  int x = 0;
  int rowBottom = areaSize.height();
  int rowHeight = 0;
  for (const QSize& icon : icons) {
    // Width 300, height 200, icons 160x30: the first lands at (0,170); for the second 160+160
    // exceeds 300, so rowBottom drops to 170 and it lands at (0,140).
    if (x > 0 && x + icon.width() > areaSize.width()) {
      rowBottom -= rowHeight;
      x = 0;
      rowHeight = 0;
    }
    rowHeight = std::max(rowHeight, icon.height());
    positions.emplace_back(x, rowBottom - icon.height());
    x += icon.width();
  }
  return positions;
}

void ArrangeIcons(QMdiArea& area) {
  std::vector<QMdiSubWindow*> minimised;
  std::vector<QSize> sizes;
  for (QMdiSubWindow* window : area.subWindowList(QMdiArea::CreationOrder)) {
    if (!window->isMinimized() || window->isHidden()) continue;
    minimised.push_back(window);
    sizes.push_back(window->size());
  }
  const std::vector<QPoint> positions = IconPositions(sizes, area.viewport()->size());
  for (std::size_t i = 0; i < minimised.size(); ++i) minimised[i]->move(positions[i]);
}

}  // namespace orvel
