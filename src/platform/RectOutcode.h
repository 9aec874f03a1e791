// RectOutcode: the clipping outcode of a point against a world rectangle (Y up, so top is the
// larger y), and SwapDoubles, both used by the window tests of selection and clipping code.
#pragma once

#include <utility>

namespace orvel {

/// 1 when x < left, 2 when x > right (2 wins when both hold), plus 4 when y < bottom and 8
/// when y > top; 0 inside or on an edge.
constexpr int RectOutcode(double left, double top, double right, double bottom, double x,
                          double y) {
  int code = 0;
  if (x < left) code = 1;
  if (x > right) code = 2;
  if (y < bottom) code += 4;
  if (y > top) code += 8;
  return code;
}

inline void SwapDoubles(double& a, double& b) { std::swap(a, b); }

}  // namespace orvel
