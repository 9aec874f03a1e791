// The packed Hilbert R-tree of the view's box index.
#include "document/PackedRTree.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvel {

namespace {

constexpr std::size_t kNodeSize = 16;
// The Hilbert curve runs through a grid over the box centres with about this many leaves to a
// cell, at most 2^kMaxHilbertOrder cells a side.
constexpr std::size_t kLeavesPerCell = 4;
constexpr int kMaxHilbertOrder = 12;
// Enough for a walk down any tree a 32-bit leaf count can make (eight levels of sixteen).
constexpr std::size_t kSearchStack = 256;

/// The position of cell (x, y) along the Hilbert curve through a grid of side × side cells.
std::uint32_t HilbertIndex(std::uint32_t x, std::uint32_t y, std::uint32_t side) {
  std::uint32_t d = 0;
  for (std::uint32_t s = side / 2; s > 0; s /= 2) {
    const std::uint32_t rx = (x & s) != 0 ? 1 : 0;
    const std::uint32_t ry = (y & s) != 0 ? 1 : 0;
    d += s * s * ((3 * rx) ^ ry);
    if (ry == 0) {
      if (rx == 1) {
        x = side - 1 - x;
        y = side - 1 - y;
      }
      std::swap(x, y);
    }
  }
  return d;
}

FloatBox Union(const FloatBox& a, const FloatBox& b) {
  return {std::min(a.minX, b.minX), std::min(a.minY, b.minY), std::max(a.maxX, b.maxX),
          std::max(a.maxY, b.maxY)};
}

}  // namespace

bool FloatBox::Finite() const {
  return std::isfinite(minX) && std::isfinite(minY) && std::isfinite(maxX) && std::isfinite(maxY);
}

void PackedRTree::Clear() {
  leafCount_ = 0;
  givenUp_ = 0;
  boxes_.clear();
  refs_.clear();
  levelEnds_.clear();
}

void PackedRTree::Build(std::span<const Leaf> leaves) {
  Clear();
  const std::size_t n = leaves.size();
  if (n == 0) return;

  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  auto centre = [](const FloatBox& b) {
    return std::array<double, 2>{(double{b.minX} + b.maxX) / 2, (double{b.minY} + b.maxY) / 2};
  };
  for (const Leaf& l : leaves) {
    const auto c = centre(l.box);
    x0 = std::min(x0, c[0]), x1 = std::max(x1, c[0]);
    y0 = std::min(y0, c[1]), y1 = std::max(y1, c[1]);
  }
  // A grid of about one cell per kLeavesPerCell leaves; the leaves go in the order of their
  // cells along the curve, by a counting sort.
  int order = 1;
  while (order < kMaxHilbertOrder && (std::size_t{1} << (2 * order)) * kLeavesPerCell < n) ++order;
  const std::uint32_t side = 1u << order;
  const double cells = side - 1;
  const double sx = x1 > x0 ? cells / (x1 - x0) : 0, sy = y1 > y0 ? cells / (y1 - y0) : 0;
  std::vector<std::uint32_t> keys(n);
  std::vector<std::uint32_t> starts(std::size_t{side} * side + 1, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = centre(leaves[i].box);
    const auto cx = static_cast<std::uint32_t>(std::clamp((c[0] - x0) * sx, 0.0, cells));
    const auto cy = static_cast<std::uint32_t>(std::clamp((c[1] - y0) * sy, 0.0, cells));
    keys[i] = HilbertIndex(cx, cy, side);
    ++starts[keys[i] + 1];
  }
  for (std::size_t k = 1; k < starts.size(); ++k) starts[k] += starts[k - 1];

  const std::size_t nodes = n + n / (kNodeSize - 1) + 8;
  boxes_.reserve(nodes);
  refs_.reserve(nodes);
  boxes_.resize(n);
  refs_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t at = starts[keys[i]]++;
    boxes_[at] = leaves[i].box;
    refs_[at] = leaves[i].record;
  }
  leafCount_ = static_cast<std::int32_t>(n);
  levelEnds_.push_back(leafCount_);
  std::size_t begin = 0, end = n;
  while (end - begin > 1) {
    for (std::size_t i = begin; i < end; i += kNodeSize) {
      FloatBox b = boxes_[i];
      for (std::size_t j = i + 1; j < std::min(i + kNodeSize, end); ++j) b = Union(b, boxes_[j]);
      boxes_.push_back(b);
      refs_.push_back(static_cast<std::int32_t>(i));
    }
    begin = end;
    end = boxes_.size();
    levelEnds_.push_back(static_cast<std::int32_t>(end));
  }
}

void PackedRTree::GiveUp(std::int32_t position) {
  std::int32_t& r = refs_[static_cast<std::size_t>(position)];
  if (r < 0) return;
  r = -1;
  ++givenUp_;
}

void PackedRTree::Search(const FloatBox& query, std::vector<std::int32_t>& out,
                     std::vector<FloatBox>* boxes) const {
  if (leafCount_ == 0) return;
  std::array<std::int32_t, kSearchStack> stack;
  std::size_t top = 0;
  stack[top++] = static_cast<std::int32_t>(boxes_.size()) - 1;
  while (top > 0) {
    const std::int32_t node = stack[--top];
    if (!boxes_[static_cast<std::size_t>(node)].Meets(query)) continue;
    const std::int32_t first = refs_[static_cast<std::size_t>(node)];
    if (node < leafCount_) {
      if (first >= 0) {
        out.push_back(first);
        if (boxes) boxes->push_back(boxes_[static_cast<std::size_t>(node)]);
      }
      continue;
    }
    const std::int32_t levelEnd = *std::upper_bound(levelEnds_.begin(), levelEnds_.end(), first);
    const std::int32_t last = std::min(first + static_cast<std::int32_t>(kNodeSize), levelEnd);
    for (std::int32_t c = first; c < last; ++c) stack[top++] = c;
  }
}

}  // namespace orvel
