// EntityBoxIndex: where each entity record of a drawing draws, by page, so that a redraw finds
// the records that can reach its window without looking at the others. Each page keeps a
// packed R-tree (PackedRTree) of its records' boxes; a record whose box changed leaves its leaf
// and waits in the page's short list of changed boxes until that list is worth a new tree.
// Records whose box is not finite are kept apart and always count as reaching the window.
//
// The boxes follow the drawing through its change notes (Drawing::TakeEntityChanges: appends,
// edits, undo and redo, pages moved), a hash of each record's 68 bytes that tells a real change
// from a mere mutable read, the entity count, and what the boxes of symbols and annotations
// depend on besides their records: the annotation sizes of the window, the pool's strings and
// the symbol files, which are asked once per name and redraw whether they changed.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "document/PackedRTree.h"
#include "document/EntityBoxes.h"
#include "document/SymbolSource.h"

namespace orvel {

/// A circle or an arc among the records a query found. A circle's radius is positive, so its
/// box is its circle's square (rounded outwards to single precision); an arc's box tells less.
struct FoundRound {
  std::int32_t record = -1;
  FloatBox box;
  bool arc = false;
};

class EntityBoxIndex {
 public:
  EntityBoxIndex();
  ~EntityBoxIndex();
  EntityBoxIndex(const EntityBoxIndex&) = delete;
  EntityBoxIndex& operator=(const EntityBoxIndex&) = delete;

  /// Brings the boxes up to date with the drawing and the context the window draws in. When
  /// that means boxing the whole drawing anew (none built yet, another drawing, most records
  /// changed) and mayRebuild is false, the index drops its boxes instead and returns false.
  bool Update(Drawing& doc, const BoxContext& ctx, bool mayRebuild);
  bool Built() const { return built_; }
  /// Appends every record of page whose box may meet the world rectangle (the records without
  /// a finite box always); each at most once, in no particular order.
  void Query(int page, const WorldBox& rect, std::vector<std::int32_t>& out) const;
  /// Query, and the circles and arcs among the records found appended to rounds with their
  /// boxes.
  void Query(int page, const WorldBox& rect, std::vector<std::int32_t>& out,
             std::vector<FoundRound>& rounds) const;

 private:
  /// The symbol files' primitives as the boxes were made from them, asked once per name.
  class RememberedSymbols final : public SymbolSource {
   public:
    std::shared_ptr<const SymbolPrimitives> Load(std::string_view sjisName) override;
    /// Whether a file asked for changed since (its source's answer differs now).
    bool AnyChanged();
    SymbolSource* source = nullptr;
    std::map<std::string, std::shared_ptr<const SymbolPrimitives>, std::less<>> seen;
  };
  enum class Place : std::uint8_t { None, Tree, Listed, Always };
  struct Listed {
    FloatBox box;
    std::int32_t record = -1;
  };
  struct PageBoxes {
    PackedRTree tree;
    std::vector<Listed> listed;        // changed since the tree was built, finite boxes
    std::vector<std::int32_t> always;  // boxes that are not finite
  };

  void Rebuild(const Drawing& doc);
  void Drop();
  /// Boxes anew for the records in changed whose bytes differ from their hash (with the rest of
  /// their chain runs).
  void Refresh(const Drawing& doc, std::vector<std::int32_t>& changed);
  void Put(const Drawing& doc, std::int32_t record, const WorldBox& box);
  void Remove(std::int32_t record);
  void RebuildPage(int page);
  /// The page's tree built anew over leaves, its list of changed boxes emptied.
  void BuildTree(int page, std::span<const PackedRTree::Leaf> leaves);
  PageBoxes& PageOf(int page);

  const Drawing* doc_ = nullptr;
  bool built_ = false;
  std::int32_t count_ = 0;
  BoxContext context_;
  SymbolSource* symbolSource_ = nullptr;
  std::uint64_t poolEdits_ = 0;
  RememberedSymbols symbols_;
  // Per record.
  std::vector<std::uint64_t> hash_;
  std::vector<std::int32_t> where_;  // leaf, list or always position on its page
  std::vector<std::uint8_t> page_;
  std::vector<Place> place_;
  std::vector<std::uint8_t> round_;  // RoundKind of the record
  // Scratch space of a query's boxes.
  mutable std::vector<std::int32_t> foundRecords_;
  mutable std::vector<FloatBox> foundBoxes_;
  std::array<std::unique_ptr<PageBoxes>, kPageCount> pages_;
  std::vector<std::int32_t> changed_;
};

}  // namespace orvel
