// The per-page box index of a drawing window's entity records.
#include "document/EntityBoxIndex.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>

#include "document/EntityRender.h"

namespace orvel {

namespace {

// The hash of a record whose box must be made anew whatever its bytes (no hash is this).
constexpr std::uint64_t kNoHash = 0;
// A page's tree is built anew once its list of changed boxes holds this many plus an eighth of
// the tree, or this many leaves and half the tree were given up.
constexpr std::size_t kMinListed = 256;
constexpr std::size_t kPageSlots = kPageCount;


/// Kinds whose box depends on the window's sizes, the pool or the symbol files.
bool IsFigure(int k) {
  return k == kEntitySymbol || (k >= 16 && k <= 24) || (k >= 32 && k <= 37);
}

/// A 64-bit hash of the record's header and geometry bytes.
std::uint64_t RecordHash(const Drawing& doc, std::int32_t i) {
  std::uint32_t head;
  std::memcpy(&head, doc.Header(i).bytes.data(), sizeof head);
  std::uint64_t x = 0x243F6A8885A308D3ull ^ head;
  const std::uint8_t* g = doc.Geometry(i).bytes.data();
  for (int k = 0; k < EntityGeometry::kBytes / 8; ++k) {
    std::uint64_t w;
    std::memcpy(&w, g + 8 * k, sizeof w);
    x = (x ^ w) * 0x9E3779B97F4A7C15ull;
    x ^= x >> 29;
  }
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 32;
  return x == kNoHash ? 1 : x;
}

float Down(double v) {
  if (v > FLT_MAX) return FLT_MAX;
  if (v < -FLT_MAX) return -INFINITY;
  float f = static_cast<float>(v);
  if (f > v) f = std::nextafter(f, -INFINITY);
  return f;
}

float Up(double v) {
  if (v > FLT_MAX) return INFINITY;
  if (v < -FLT_MAX) return -FLT_MAX;
  float f = static_cast<float>(v);
  if (f < v) f = std::nextafter(f, INFINITY);
  return f;
}

/// What a query tells of a record besides its box.
enum RoundKind : std::uint8_t {
  kNotRound = 0,
  // A circle of positive radius, whose box is its circle's square (the renderer takes a
  // negative radius, which only a damaged file holds, otherwise).
  kRoundCircle = 1,
  kRoundArc = 2,
};

std::uint8_t RoundKindOf(const Drawing& doc, std::int32_t i) {
  switch (doc.Header(i).Type()) {
    case kEntityCircle: return doc.Geometry(i).D(2) > 0 ? kRoundCircle : kNotRound;
    case kEntityArc: return kRoundArc;
    default: return kNotRound;
  }
}

/// The float box holding b (everything for an unbounded box).
FloatBox Outward(const WorldBox& b) {
  if (b.unbounded) return {-INFINITY, -INFINITY, INFINITY, INFINITY};
  return {Down(b.minX), Down(b.minY), Up(b.maxX), Up(b.maxY)};
}

}  // namespace

std::shared_ptr<const SymbolPrimitives> EntityBoxIndex::RememberedSymbols::Load(
    std::string_view sjisName) {
  const auto it = seen.find(sjisName);
  if (it != seen.end()) return it->second;
  std::shared_ptr<const SymbolPrimitives> prims = source ? source->Load(sjisName) : nullptr;
  seen.emplace(std::string(sjisName), prims);
  return prims;
}

bool EntityBoxIndex::RememberedSymbols::AnyChanged() {
  if (!source) return false;
  for (const auto& [name, prims] : seen)
    if (source->Load(name) != prims) return true;
  return false;
}

EntityBoxIndex::EntityBoxIndex() = default;
EntityBoxIndex::~EntityBoxIndex() = default;

EntityBoxIndex::PageBoxes& EntityBoxIndex::PageOf(int page) {
  std::unique_ptr<PageBoxes>& p = pages_[static_cast<std::size_t>(page & 0xFF)];
  if (!p) p = std::make_unique<PageBoxes>();
  return *p;
}

void EntityBoxIndex::Drop() {
  for (auto& p : pages_) p.reset();
  built_ = false;
  doc_ = nullptr;
  count_ = 0;
  hash_ = {};
  where_ = {};
  page_ = {};
  place_ = {};
  round_ = {};
}

bool EntityBoxIndex::Update(Drawing& doc, const BoxContext& ctx, bool mayRebuild) {
  changed_.clear();
  const bool told = doc.TakeEntityChanges(this, changed_);
  // From here on the drawing is only read, through a const reference that notes nothing.
  const Drawing& d = doc;

  // Symbols and annotations are boxed with what they depend on beyond their records.
  bool figuresStale =
      !(ctx.sizes == context_.sizes) || ctx.symbols != symbolSource_ || d.PoolEdits() != poolEdits_;
  symbols_.source = ctx.symbols;
  if (!figuresStale && symbols_.AnyChanged()) figuresStale = true;
  if (figuresStale) symbols_.seen.clear();
  context_ = ctx;
  context_.symbols = ctx.symbols ? &symbols_ : nullptr;
  symbolSource_ = ctx.symbols;
  poolEdits_ = d.PoolEdits();

  const std::int32_t n = d.Count();
  // Boxing most of the drawing anew costs what a whole rebuild does.
  const auto rebuild = [&] {
    if (!mayRebuild) {
      Drop();
      return false;
    }
    Rebuild(d);
    return true;
  };
  if (!built_ || doc_ != &d) return rebuild();
  if (!told) {
    changed_.clear();
    for (std::int32_t i = 0, m = std::min(n, count_); i < m; ++i)
      if (RecordHash(d, i) != hash_[static_cast<std::size_t>(i)]) changed_.push_back(i);
  }
  const std::size_t renewed =
      changed_.size() + static_cast<std::size_t>(std::max(0, n - count_));
  if (renewed > static_cast<std::size_t>(n) / 4 + kMinListed) return rebuild();
  for (std::int32_t i = n; i < count_; ++i) Remove(i);
  const std::size_t size = static_cast<std::size_t>(n);
  hash_.resize(size, kNoHash);
  where_.resize(size, -1);
  page_.resize(size, 0);
  place_.resize(size, Place::None);
  round_.resize(size, kNotRound);
  for (std::int32_t i = count_; i < n; ++i) changed_.push_back(i);
  // A chain run reaching the old end of the entities may end elsewhere now.
  if (n != count_ && std::min(n, count_) > 0) {
    const std::int32_t last = std::min(n, count_) - 1;
    hash_[static_cast<std::size_t>(last)] = kNoHash;
    changed_.push_back(last);
  }
  count_ = n;
  if (figuresStale) {
    for (std::int32_t i = 0; i < n; ++i) {
      if (!IsFigure(d.Header(i).Type())) continue;
      hash_[static_cast<std::size_t>(i)] = kNoHash;
      changed_.push_back(i);
    }
  }
  Refresh(d, changed_);
  for (int page = 0; page < static_cast<int>(pages_.size()); ++page) {
    const PageBoxes* p = pages_[static_cast<std::size_t>(page)].get();
    if (!p) continue;
    const std::size_t leaves = static_cast<std::size_t>(p->tree.Size());
    const std::size_t givenUp = static_cast<std::size_t>(p->tree.GivenUp());
    if (p->listed.size() > kMinListed + leaves / 8 ||
        (givenUp > kMinListed && givenUp > leaves / 2))
      RebuildPage(page);
  }
  return true;
}

void EntityBoxIndex::Refresh(const Drawing& d, std::vector<std::int32_t>& changed) {
  std::sort(changed.begin(), changed.end(), std::greater<>());
  changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
  // Highest first: a changed record renews its run from the run's start up to itself, which
  // covers any lower changed record of the same run.
  std::int32_t coveredFrom = count_;
  const auto put = [&](int j, const WorldBox& box) {
    hash_[static_cast<std::size_t>(j)] = RecordHash(d, j);
    Put(d, j, box);
  };
  for (const std::int32_t r : changed) {
    if (r >= count_ || r >= coveredFrom) continue;
    if (RecordHash(d, r) == hash_[static_cast<std::size_t>(r)]) continue;
    std::int32_t first = r;
    while (first > 0 && d.Header(first - 1).Continues()) --first;
    RunBoxes(d, first, r, context_, put);
    coveredFrom = first;
  }
}

void EntityBoxIndex::Put(const Drawing& d, std::int32_t record, const WorldBox& box) {
  const std::size_t j = static_cast<std::size_t>(record);
  const EntityHeader& h = d.Header(record);
  const int page = h.Page();
  round_[j] = RoundKindOf(d, record);
  if (!KindHasRenderer(h.Type()) || box.Empty()) {
    Remove(record);
    page_[j] = static_cast<std::uint8_t>(page);
    return;
  }
  const FloatBox fb = Outward(box);
  if (page_[j] == page) {
    PageBoxes* p = pages_[static_cast<std::size_t>(page)].get();
    switch (place_[j]) {
      case Place::Tree:
        if (p->tree.LeafBox(where_[j]) == fb) return;
        break;
      case Place::Listed:
        if (fb.Finite()) {
          p->listed[static_cast<std::size_t>(where_[j])].box = fb;
          return;
        }
        break;
      case Place::Always:
        if (!fb.Finite()) return;
        break;
      case Place::None:
        break;
    }
  }
  Remove(record);
  page_[j] = static_cast<std::uint8_t>(page);
  PageBoxes& p = PageOf(page);
  if (fb.Finite()) {
    where_[j] = static_cast<std::int32_t>(p.listed.size());
    p.listed.push_back({fb, record});
    place_[j] = Place::Listed;
  } else {
    where_[j] = static_cast<std::int32_t>(p.always.size());
    p.always.push_back(record);
    place_[j] = Place::Always;
  }
}

void EntityBoxIndex::Remove(std::int32_t record) {
  const std::size_t j = static_cast<std::size_t>(record);
  PageBoxes* p = pages_[page_[j]].get();
  const std::size_t at = static_cast<std::size_t>(where_[j]);
  switch (place_[j]) {
    case Place::None:
      return;
    case Place::Tree:
      p->tree.GiveUp(where_[j]);
      break;
    case Place::Listed:
      p->listed[at] = p->listed.back();
      where_[static_cast<std::size_t>(p->listed[at].record)] = where_[j];
      p->listed.pop_back();
      break;
    case Place::Always:
      p->always[at] = p->always.back();
      where_[static_cast<std::size_t>(p->always[at])] = where_[j];
      p->always.pop_back();
      break;
  }
  place_[j] = Place::None;
  where_[j] = -1;
}

void EntityBoxIndex::BuildTree(int page, std::span<const PackedRTree::Leaf> leaves) {
  PageBoxes& p = PageOf(page);
  p.listed.clear();
  p.tree.Build(leaves);
  for (std::int32_t i = 0; i < p.tree.Size(); ++i) {
    const std::size_t j = static_cast<std::size_t>(p.tree.LeafRecord(i));
    where_[j] = i;
    place_[j] = Place::Tree;
  }
}

void EntityBoxIndex::RebuildPage(int page) {
  PageBoxes& p = PageOf(page);
  std::vector<PackedRTree::Leaf> leaves;
  leaves.reserve(static_cast<std::size_t>(p.tree.Size()) + p.listed.size());
  for (std::int32_t i = 0; i < p.tree.Size(); ++i)
    if (p.tree.LeafRecord(i) >= 0) leaves.push_back({p.tree.LeafBox(i), p.tree.LeafRecord(i)});
  for (const Listed& l : p.listed) leaves.push_back({l.box, l.record});
  BuildTree(page, leaves);
}

void EntityBoxIndex::Rebuild(const Drawing& d) {
  for (auto& p : pages_) p.reset();
  doc_ = &d;
  built_ = true;
  count_ = d.Count();
  const std::size_t size = static_cast<std::size_t>(count_);
  hash_.assign(size, kNoHash);
  where_.assign(size, -1);
  page_.assign(size, 0);
  place_.assign(size, Place::None);
  round_.assign(size, kNotRound);
  // The leaves of every page in record order, then gathered page by page.
  std::vector<PackedRTree::Leaf> leaves;
  leaves.reserve(size);
  std::array<std::size_t, kPageSlots> perPage{};
  const auto put = [&](int j, const WorldBox& box) {
    const std::size_t i = static_cast<std::size_t>(j);
    const EntityHeader& h = d.Header(j);
    hash_[i] = RecordHash(d, j);
    page_[i] = static_cast<std::uint8_t>(h.Page());
    round_[i] = RoundKindOf(d, j);
    if (!KindHasRenderer(h.Type()) || box.Empty()) return;
    const FloatBox fb = Outward(box);
    if (fb.Finite()) {
      leaves.push_back({fb, j});
      ++perPage[page_[i]];
    } else {
      PageBoxes& p = PageOf(h.Page());
      where_[i] = static_cast<std::int32_t>(p.always.size());
      p.always.push_back(j);
      place_[i] = Place::Always;
    }
  };
  for (std::int32_t first = 0; first < count_;) {
    const std::int32_t last = ChainWalkEnd(d, first);
    RunBoxes(d, first, last, context_, put);
    first = last + 1;
  }
  const auto pages = std::count_if(perPage.begin(), perPage.end(), [](std::size_t n) { return n > 0; });
  if (pages == 1) {
    BuildTree(page_[static_cast<std::size_t>(leaves.front().record)], leaves);
    return;
  }
  std::array<std::size_t, kPageSlots + 1> start{};
  for (std::size_t p = 0; p < kPageSlots; ++p) start[p + 1] = start[p] + perPage[p];
  std::vector<PackedRTree::Leaf> byPage(leaves.size());
  std::array<std::size_t, kPageSlots> at{};
  std::copy(start.begin(), start.end() - 1, at.begin());
  for (const PackedRTree::Leaf& l : leaves) byPage[at[page_[static_cast<std::size_t>(l.record)]]++] = l;
  for (std::size_t p = 0; p < kPageSlots; ++p)
    if (perPage[p] > 0)
      BuildTree(static_cast<int>(p), std::span(byPage).subspan(start[p], perPage[p]));
}

void EntityBoxIndex::Query(int page, const WorldBox& rect, std::vector<std::int32_t>& out) const {
  const PageBoxes* p = pages_[static_cast<std::size_t>(page & 0xFF)].get();
  if (!p) return;
  const FloatBox q = Outward(rect);
  p->tree.Search(q, out);
  for (const Listed& l : p->listed)
    if (l.box.Meets(q)) out.push_back(l.record);
  out.insert(out.end(), p->always.begin(), p->always.end());
}

void EntityBoxIndex::Query(int page, const WorldBox& rect, std::vector<std::int32_t>& out,
                           std::vector<FoundRound>& rounds) const {
  const PageBoxes* p = pages_[static_cast<std::size_t>(page & 0xFF)].get();
  if (!p) return;
  const FloatBox q = Outward(rect);
  foundRecords_.clear();
  foundBoxes_.clear();
  p->tree.Search(q, foundRecords_, &foundBoxes_);
  for (const Listed& l : p->listed) {
    if (!l.box.Meets(q)) continue;
    foundRecords_.push_back(l.record);
    foundBoxes_.push_back(l.box);
  }
  for (std::size_t k = 0; k < foundRecords_.size(); ++k) {
    const std::int32_t record = foundRecords_[k];
    const std::uint8_t round = round_[static_cast<std::size_t>(record)];
    if (round != kNotRound) rounds.push_back({record, foundBoxes_[k], round == kRoundArc});
  }
  out.insert(out.end(), foundRecords_.begin(), foundRecords_.end());
  out.insert(out.end(), p->always.begin(), p->always.end());
}

}  // namespace orvel
