// ArrangeIcons: the Window menu's "ｱｲｺﾝの整列(&A)". Minimised drawing windows are lined up
// along the bottom edge of the MDI area, left to right in the order they were opened, a new
// row above when one is full; windows that are not minimised stay where they are.
#pragma once

#include <QPoint>
#include <QSize>
#include <vector>

class QMdiArea;

namespace orvel {

/// Top-left positions for icons of the given sizes in an area of areaSize: rows from the
/// bottom up, each filled from the left; an icon wider than the area still gets a row.
std::vector<QPoint> IconPositions(const std::vector<QSize>& icons, const QSize& areaSize);

/// Moves every minimised sub-window of area to its place in the bottom rows.
void ArrangeIcons(QMdiArea& area);

}  // namespace orvel
