// PointGrid: points hashed into square cells, so that the points within a small distance (the
// reach) of a place are found by looking at the nine cells about it rather than at every point.
// Chaining curves end to start asks it for the ends that lie within the gap of a chain's end.
//
// Cells are at least twice the reach wide, and wide enough for the coordinates that their numbers
// stay small; a point that is not a finite number is not held (the caller measures such points
// itself).
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "geomkernel/numerics/GeoPoint.h"

namespace orvel {

class PointGrid {
 public:
  PointGrid() = default;
  /// Holds points[i] as point i; reach must be a finite number, 0 or more.
  PointGrid(const std::vector<GeoPoint>& points, double reach);

  /// Calls visit(i) once for every point held in the nine cells about p: every point within
  /// the reach of p, and some farther.
  template <typename Visit>
  void Near(const GeoPoint& p, Visit visit) const {
    // A place farther out than this many cells lies beyond every point held (and has no cell).
    if (!(std::fabs(p.x) <= kFarCells * cell_) || !(std::fabs(p.y) <= kFarCells * cell_)) return;
    const int64_t px = CellOf(p.x), py = CellOf(p.y);
    for (int64_t x = px - 1; x <= px + 1; ++x)
      for (int64_t y = py - 1; y <= py + 1; ++y)
        for (auto it = First(x, y); it != entries_.end() && it->x == x && it->y == y; ++it)
          visit(it->index);
  }

 private:
  // Cells are at least this fraction of the largest coordinate wide.
  static constexpr double kCellPerScale = 1e-9;
  static constexpr double kFarCells = 4e9;

  struct Entry {
    int64_t x, y;
    int index;
  };
  int64_t CellOf(double v) const { return static_cast<int64_t>(std::floor(v / cell_)); }
  std::vector<Entry>::const_iterator First(int64_t x, int64_t y) const;

  std::vector<Entry> entries_;  // sorted by cell, then index
  double cell_ = 1;
};

}  // namespace orvel
