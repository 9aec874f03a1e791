// Hashing the points into cells: one sorted array, searched by cell.
#include "geomkernel/numerics/PointGrid.h"

#include <algorithm>
#include <limits>

namespace orvel {

// Buckets finite points by integer cell and sorts them, so a cell's points form one run that First
// locates and Near walks.
PointGrid::PointGrid(const std::vector<GeoPoint>& points, double reach) {
  double scale = 0;
  for (const GeoPoint& p : points)
    if (std::isfinite(p.x) && std::isfinite(p.y))
      scale = std::max({scale, std::fabs(p.x), std::fabs(p.y)});
  // Bounds cell numbers to about 1e9 for the points held; the smallest positive double keeps the
  // divisor above zero when reach and coordinates are all 0.
  cell_ = std::max({2 * reach, kCellPerScale * scale, std::numeric_limits<double>::min()});
  for (int i = 0; i < static_cast<int>(points.size()); ++i) {
    const GeoPoint& p = points[static_cast<size_t>(i)];
    if (std::isfinite(p.x) && std::isfinite(p.y)) entries_.push_back({CellOf(p.x), CellOf(p.y), i});
  }
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.index < b.index;
  });
}

std::vector<PointGrid::Entry>::const_iterator PointGrid::First(int64_t x, int64_t y) const {
  // Must order exactly as the constructor's sort; index -1 precedes every real one, giving the
  // cell's first entry.
  return std::lower_bound(
      entries_.begin(), entries_.end(), Entry{x, y, -1}, [](const Entry& a, const Entry& b) {
        return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.index < b.index;
      });
}

}  // namespace orvel
