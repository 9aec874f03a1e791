// Building the box tree, and the spatial order of boxes.
#include "geomkernel/numerics/BoxTree.h"

#include <cstdint>

namespace orvel {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Holds nothing: lies beyond every finite bound.
constexpr GeoBox kEmptyBox{kInf, kInf, -kInf, -kInf};
// Holds something whose box cannot be trusted: never passed over.
constexpr GeoBox kEverywhere{-kInf, -kInf, kInf, kInf};

// Cells per axis of the grid the spatial order is taken on.
constexpr double kOrderCells = 65535;

bool UsableBox(const GeoBox& b) {
  return std::isfinite(b.xmin) && std::isfinite(b.ymin) && std::isfinite(b.xmax) &&
         std::isfinite(b.ymax) && b.xmin <= b.xmax && b.ymin <= b.ymax;
}

GeoBox Merge(const GeoBox& a, const GeoBox& b) {
  return GeoBox{std::fmin(a.xmin, b.xmin), std::fmin(a.ymin, b.ymin), std::fmax(a.xmax, b.xmax),
                std::fmax(a.ymax, b.ymax)};
}

// The bits of v spread to the even places of a 32-bit word.
uint32_t Spread(uint32_t v) {
  v &= 0xFFFF;
  v = (v | (v << 8)) & 0x00FF00FF;
  v = (v | (v << 4)) & 0x0F0F0F0F;
  v = (v | (v << 2)) & 0x33333333;
  v = (v | (v << 1)) & 0x55555555;
  return v;
}

}  // namespace

BoxTree::BoxTree(const std::vector<GeoBox>& boxes) : size_(static_cast<int>(boxes.size())) {
  while (leaves_ < size_) leaves_ *= 2;
  boxes_.assign(2 * leaves_, kEmptyBox);
  for (int i = 0; i < size_; ++i) boxes_[leaves_ + i] = UsableBox(boxes[i]) ? boxes[i] : kEverywhere;
  // fmin / fmax keep the infinite extents of an untrusted box all the way up.
  for (int k = leaves_ - 1; k >= 1; --k) boxes_[k] = Merge(boxes_[2 * k], boxes_[2 * k + 1]);
}

std::vector<int> SpatialOrder(const std::vector<GeoBox>& boxes) {
  GeoBox all = kEmptyBox;
  for (const GeoBox& b : boxes)
    if (UsableBox(b)) all = Merge(all, b);
  const double w = all.xmax - all.xmin, h = all.ymax - all.ymin;
  auto cell = [](double v, double lo, double size) {
    return size > 0 ? static_cast<uint32_t>((v - lo) / size * kOrderCells) : 0u;
  };
  std::vector<std::pair<uint64_t, int>> keyed;
  keyed.reserve(boxes.size());
  for (int i = 0; i < static_cast<int>(boxes.size()); ++i) {
    const GeoBox& b = boxes[i];
    uint64_t key = ~uint64_t{0};
    if (UsableBox(b)) {
      const double cx = 0.5 * (b.xmin + b.xmax), cy = 0.5 * (b.ymin + b.ymax);
      key = Spread(cell(cx, all.xmin, w)) | (uint64_t{Spread(cell(cy, all.ymin, h))} << 1);
    }
    keyed.push_back({key, i});
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<int> order;
  order.reserve(keyed.size());
  for (const auto& k : keyed) order.push_back(k.second);
  return order;
}

}  // namespace orvel
