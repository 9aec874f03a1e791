// The drilling order of picked holes: the k-d tree search and its plain twin, the scan.
#include "cam/HoleOrder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace orvel {
namespace {

/// The distance that orders the holes. Both searches compute it by this one expression, so
/// that they compare the same numbers to the last bit.
double OrderDistance(Point2 from, Point2 c) { return std::fabs(from.x - c.x) + std::fabs(from.y - c.y); }

/// Whether c is a double of the last hole taken, at from.
bool SameHole(Point2 from, Point2 c, double sameHole) { return !(std::hypot(c.x - from.x, c.y - from.y) > sameHole); }

bool Finite(Point2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

/// The holes as a k-d tree of small leaves; each node knows how many of its holes are left and
/// their box, and a taken hole is struck off along its path to the root.
class HoleTree {
 public:
  explicit HoleTree(std::span<const Point2> holes) : holes_(holes), taken_(holes.size(), false), leafOf_(holes.size()) {
    order_.resize(holes.size());
    for (std::uint32_t i = 0; i < order_.size(); ++i) order_[i] = i;
    nodes_.reserve(2 * holes.size() / kLeafHoles + 2);
    if (!holes.empty()) Build(0, static_cast<std::uint32_t>(holes.size()), -1);
  }

  /// The hole left nearest to from, the first in the list among equals; -1 when none is left.
  std::int64_t Nearest(Point2 from) {
    from_ = from;
    best_ = -1;
    bestDistance_ = 0;
    if (!nodes_.empty()) Visit(0);
    return best_;
  }

  /// Strikes the hole off: the nodes above it count one hole less, and their boxes shrink to the
  /// holes left, so that a search is not drawn into a corner already drilled.
  void Take(std::size_t hole) {
    taken_[hole] = true;
    for (std::int32_t index = leafOf_[hole]; index >= 0;) {
      Node& n = nodes_[static_cast<std::size_t>(index)];
      --n.left;
      if (n.left > 0) Shrink(n);
      index = n.parent;
    }
  }

 private:
  static constexpr std::uint32_t kLeafHoles = 8;

  struct Node {
    double minX, maxX, minY, maxY;
    std::uint32_t begin, end;  // its holes in order_
    std::int32_t parent;
    std::int32_t low = -1, high = -1;  // children; -1 in a leaf
    std::uint32_t left;                // holes not yet taken
  };

  std::int32_t Build(std::uint32_t begin, std::uint32_t end, std::int32_t parent) {
    const auto index = static_cast<std::int32_t>(nodes_.size());
    Node node{holes_[order_[begin]].x, holes_[order_[begin]].x, holes_[order_[begin]].y, holes_[order_[begin]].y,
              begin, end, parent, -1, -1, end - begin};
    for (std::uint32_t i = begin + 1; i < end; ++i) {
      const Point2 p = holes_[order_[i]];
      node.minX = std::min(node.minX, p.x);
      node.maxX = std::max(node.maxX, p.x);
      node.minY = std::min(node.minY, p.y);
      node.maxY = std::max(node.maxY, p.y);
    }
    nodes_.push_back(node);
    if (end - begin <= kLeafHoles) {
      for (std::uint32_t i = begin; i < end; ++i) leafOf_[order_[i]] = index;
      return index;
    }
    // Split the wider side at the median.
    const bool alongX = node.maxX - node.minX >= node.maxY - node.minY;
    const std::uint32_t middle = begin + (end - begin) / 2;
    std::nth_element(order_.begin() + begin, order_.begin() + middle, order_.begin() + end,
                     [&](std::uint32_t a, std::uint32_t b) {
                       return alongX ? holes_[a].x < holes_[b].x : holes_[a].y < holes_[b].y;
                     });
    const std::int32_t low = Build(begin, middle, index);
    const std::int32_t high = Build(middle, end, index);
    nodes_[static_cast<std::size_t>(index)].low = low;
    nodes_[static_cast<std::size_t>(index)].high = high;
    return index;
  }

  /// The box of a node with holes left: of its holes left in a leaf, else of its children's
  /// boxes that hold holes.
  void Shrink(Node& n) {
    bool first = true;
    const auto take = [&](double minX, double maxX, double minY, double maxY) {
      n.minX = first ? minX : std::min(n.minX, minX);
      n.maxX = first ? maxX : std::max(n.maxX, maxX);
      n.minY = first ? minY : std::min(n.minY, minY);
      n.maxY = first ? maxY : std::max(n.maxY, maxY);
      first = false;
    };
    if (n.low < 0) {
      for (std::uint32_t i = n.begin; i < n.end; ++i)
        if (!taken_[order_[i]]) {
          const Point2 p = holes_[order_[i]];
          take(p.x, p.x, p.y, p.y);
        }
      return;
    }
    for (const std::int32_t c : {n.low, n.high}) {
      const Node& child = nodes_[static_cast<std::size_t>(c)];
      if (child.left > 0) take(child.minX, child.maxX, child.minY, child.maxY);
    }
  }

  /// No hole of the node is nearer than this. Each part is the rounded difference to the box's
  /// edge, and rounding keeps order, so no hole inside gets a smaller OrderDistance.
  double Bound(const Node& n) const {
    const double dx = from_.x < n.minX ? std::fabs(from_.x - n.minX) : from_.x > n.maxX ? std::fabs(from_.x - n.maxX) : 0.0;
    const double dy = from_.y < n.minY ? std::fabs(from_.y - n.minY) : from_.y > n.maxY ? std::fabs(from_.y - n.maxY) : 0.0;
    return dx + dy;
  }

  /// A node may hold the answer: holes left, and none known nearer than its box (a box as near
  /// as the best may still hold an equal hole found earlier in the list).
  bool Worth(const Node& n, double bound) const { return n.left > 0 && (best_ < 0 || bound <= bestDistance_); }

  void Visit(std::int32_t index) {
    const Node& n = nodes_[static_cast<std::size_t>(index)];
    if (n.low < 0) {
      for (std::uint32_t i = n.begin; i < n.end; ++i) {
        const std::uint32_t k = order_[i];
        if (taken_[k]) continue;
        const double d = OrderDistance(from_, holes_[k]);
        if (best_ < 0 || d < bestDistance_ || (d == bestDistance_ && k < best_)) {
          best_ = k;
          bestDistance_ = d;
        }
      }
      return;
    }
    std::int32_t first = n.low, second = n.high;
    double firstBound = Bound(nodes_[static_cast<std::size_t>(first)]);
    double secondBound = Bound(nodes_[static_cast<std::size_t>(second)]);
    if (secondBound < firstBound) {
      std::swap(first, second);
      std::swap(firstBound, secondBound);
    }
    if (Worth(nodes_[static_cast<std::size_t>(first)], firstBound)) Visit(first);
    if (Worth(nodes_[static_cast<std::size_t>(second)], secondBound)) Visit(second);
  }

  std::span<const Point2> holes_;
  std::vector<bool> taken_;
  std::vector<std::int32_t> leafOf_;
  std::vector<std::uint32_t> order_;
  std::vector<Node> nodes_;
  Point2 from_;
  std::int64_t best_ = -1;
  double bestDistance_ = 0;
};

}  // namespace

std::vector<Point2> NearestFirstHoles(std::span<const Point2> candidates, Point2 start, double sameHole) {
  // A coordinate that is no finite number makes distances that order nothing (NaN, or
  // infinity less infinity): the scan gives such drawings the order they always had.
  if (!Finite(start) || !std::all_of(candidates.begin(), candidates.end(), Finite))
    return NearestFirstHolesByScan(candidates, start, sameHole);
  HoleTree tree(candidates);
  std::vector<Point2> holes;
  Point2 from = start;
  for (std::int64_t k; (k = tree.Nearest(from)) >= 0;) {
    tree.Take(static_cast<std::size_t>(k));
    const Point2 c = candidates[static_cast<std::size_t>(k)];
    if (SameHole(from, c, sameHole)) continue;
    holes.push_back(c);
    from = c;
  }
  return holes;
}

std::vector<Point2> NearestFirstHolesByScan(std::span<const Point2> candidates, Point2 start, double sameHole) {
  std::vector<Point2> holes;
  std::vector<bool> taken(candidates.size(), false);
  Point2 from = start;
  for (std::size_t n = 0; n < candidates.size(); ++n) {
    std::size_t best = 0;
    double bestDistance = 0;
    bool found = false;
    for (std::size_t k = 0; k < candidates.size(); ++k) {
      if (taken[k]) continue;
      const double distance = OrderDistance(from, candidates[k]);
      if (!found || distance < bestDistance) {
        best = k;
        bestDistance = distance;
        found = true;
      }
    }
    taken[best] = true;
    const Point2 c = candidates[best];
    if (SameHole(from, c, sameHole)) continue;
    holes.push_back(c);
    from = c;
  }
  return holes;
}

}  // namespace orvel
