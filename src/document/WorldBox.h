// WorldBox: an axis-parallel box in drawing millimetres grown point by point, the box within
// which an entity draws. A point that is not finite makes the box unbounded: where such
// geometry lands on the screen cannot be known, so it counts as everywhere.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvel {

struct WorldBox {
  double minX = std::numeric_limits<double>::infinity();
  double minY = std::numeric_limits<double>::infinity();
  double maxX = -std::numeric_limits<double>::infinity();
  double maxY = -std::numeric_limits<double>::infinity();
  bool unbounded = false;

  /// No point added (and none unbounded): the entity draws nothing anywhere.
  bool Empty() const { return !unbounded && minX > maxX; }
  void Add(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) {
      unbounded = true;
      return;
    }
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
  }
  void Add(const WorldBox& b) {
    if (b.unbounded) unbounded = true;
    if (b.minX > b.maxX) return;
    Add(b.minX, b.minY);
    Add(b.maxX, b.maxY);
  }
  /// The square of half side h about (x, y) (a circle's box for h = |r|).
  void AddSquare(double x, double y, double h) {
    if (!std::isfinite(h)) {
      unbounded = true;
      return;
    }
    Add(x - std::fabs(h), y - std::fabs(h));
    Add(x + std::fabs(h), y + std::fabs(h));
  }
};

}  // namespace orvel
