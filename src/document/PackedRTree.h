// PackedRTree: a packed R-tree of single-precision boxes, each carrying a record index, for the
// view's box index. It is built at once from its boxes sorted along a Hilbert curve through
// their centres, sixteen to a node, level above level; a search walks down the nodes whose
// boxes meet the query. Leaves are never moved after the build: one can only be given up
// (its record changed and is kept elsewhere until the next build).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace orvel {

/// A box in single precision whose edges were rounded outwards from the double box.
struct FloatBox {
  float minX = 0, minY = 0, maxX = 0, maxY = 0;

  bool Meets(const FloatBox& b) const {
    return minX <= b.maxX && b.minX <= maxX && minY <= b.maxY && b.minY <= maxY;
  }
  /// All four edges finite (what the tree takes).
  bool Finite() const;
  friend bool operator==(const FloatBox&, const FloatBox&) = default;
};

class PackedRTree {
 public:
  struct Leaf {
    FloatBox box;
    std::int32_t record = -1;
  };

  /// Builds the tree over leaves, which must have finite boxes; LeafRecord tells which record
  /// each leaf position holds.
  void Build(std::span<const Leaf> leaves);
  void Clear();
  /// Leaves, given up ones included.
  std::int32_t Size() const { return leafCount_; }
  std::int32_t GivenUp() const { return givenUp_; }
  const FloatBox& LeafBox(std::int32_t position) const {
    return boxes_[static_cast<std::size_t>(position)];
  }
  /// The record of a leaf, -1 once given up.
  std::int32_t LeafRecord(std::int32_t position) const {
    return refs_[static_cast<std::size_t>(position)];
  }
  /// The leaf no longer stands for its record: searches pass it by.
  void GiveUp(std::int32_t position);
  /// Appends the record of every leaf not given up whose box meets query, and with boxes its
  /// box to boxes.
  void Search(const FloatBox& query, std::vector<std::int32_t>& out,
              std::vector<FloatBox>* boxes = nullptr) const;

 private:
  std::int32_t leafCount_ = 0;
  std::int32_t givenUp_ = 0;
  // Nodes level by level, the leaves first and the root last: their boxes, and for a leaf its
  // record, for an inner node the position of its first child.
  std::vector<FloatBox> boxes_;
  std::vector<std::int32_t> refs_;
  // The end position of each level, lowest first.
  std::vector<std::int32_t> levelEnds_;
};

}  // namespace orvel
