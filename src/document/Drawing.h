// Drawing: everything a drawing window owns of its drawing — the three parallel entity arrays
// (header, geometry, state) with the entity count, the TextPool, 256 page records with the
// PageUsed/PageShown flags and the current page, DrawingInfo, five stored views, the local
// origin and the hole search area — and the operations that fill it: the text pool,
// InitPage and the eight append operations. Entities are only appended; deleting sets the
// erased bit, so indices of live entities stay valid for the drawing's life. Every mutable
// access to an entity's header or geometry is noted, so that the window's box index learns
// which entities may have changed without comparing them all.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/DrawingRecords.h"
#include "document/EntityRecords.h"

namespace orvel {

class TChildForm;

/// Pen override meaning "the entity's own pen".
inline constexpr int kOwnPen = -1;
/// PenColorTable entry of the screen colour: drawing in it erases the entity on screen.
inline constexpr int kScreenPen = 20;

/// The entity limit (the Memory setting) and the string limit of a drawing.
struct DrawingLimits {
  std::int32_t entityLimit = 320000;
  std::int32_t stringLimit = 95999;
  static DrawingLimits FromMemory(std::int32_t memory);
};

/// The settings values the drawing store reads: automatic pens by entity class and the paper
/// of a new page (0-4 A0-A4 landscape, 5 A4 portrait).
struct DrawingSettings {
  int autoPenLine = 0;
  int autoPenDim = 0;
  int autoPenText = 0;
  int autoPenSymbol = 0;
  int paperSize = 3;
};

/// Strings longer than this cannot be stored in a drawing file (the length byte is signed).
inline constexpr std::size_t kMaxStoredStringBytes = 126;

/// Text of the capacity message.
inline constexpr const char* kCapacityExceededText = "データ量が設定値を超えました";

/// Beeps and shows the capacity message (the program's message caption, warning icon); while
/// a CapacityReportOnce lives, only the first time.
void ReportCapacityExceeded();

/// While one lives, the capacity message is shown at most once: an operation that adds
/// entities one by one (an import, an NC program read back, a script run) says once that the
/// drawing is full, not once for every entity refused after that. Scopes nest; the outermost
/// decides. For the user-interface thread, as the message boxes are.
class CapacityReportOnce {
 public:
  /// Quiet: the message is held back for the operation to say in its own words at its end.
  enum class Mode { Show, Quiet };
  explicit CapacityReportOnce(Mode mode = Mode::Show);
  ~CapacityReportOnce();
  CapacityReportOnce(const CapacityReportOnce&) = delete;
  CapacityReportOnce& operator=(const CapacityReportOnce&) = delete;
  /// Whether the message was shown (or held back) in this scope: the drawing is full.
  bool Reported() const;
};

class Drawing {
 public:
  explicit Drawing(DrawingLimits limits = {}, DrawingSettings settings = {});
  ~Drawing();
  Drawing(const Drawing&) = delete;
  Drawing& operator=(const Drawing&) = delete;

  /// Allocates the arrays for entity limit + 10 entities; false when memory is short.
  bool Allocate();
  bool Allocated() const { return headers_ != nullptr; }
  /// The state of a new window: no entities, no strings, DrawingInfo cleared, views reset,
  /// every page unused with the A4-portrait defaults, page 0 used, shown and current.
  void Reset();

  /// Takes over what a drawing file holds (entities, strings, pages, DrawingInfo, stored
  /// views) from read, which gets this drawing's in exchange; the window, settings, local
  /// origin and hole area stay. False (nothing exchanged) when the limits differ.
  bool TakeFileContents(Drawing& read);

  const DrawingLimits& Limits() const { return limits_; }
  DrawingSettings& Settings() { return settings_; }
  const DrawingSettings& Settings() const { return settings_; }

  // Entities -----------------------------------------------------------------------------
  std::int32_t Count() const { return count_; }
  /// Sets the entity count (commands that fill slots themselves); kept in 0..entity limit.
  void SetCount(std::int32_t count);
  bool IsEntity(std::int32_t index) const { return index >= 0 && index < count_; }
  /// Slot access, valid for 0 .. entity limit + 9. Mutable access to a header or geometry is
  /// noted as a possible change (see TakeEntityChanges); read through a const drawing.
  EntityHeader& Header(std::int32_t i) {
    NoteEntityChange(i);
    return headers_[i];
  }
  const EntityHeader& Header(std::int32_t i) const { return headers_[i]; }
  EntityGeometry& Geometry(std::int32_t i) {
    NoteEntityChange(i);
    return geometry_[i];
  }
  const EntityGeometry& Geometry(std::int32_t i) const { return geometry_[i]; }
  EntityState& State(std::int32_t i) { return states_[i]; }
  const EntityState& State(std::int32_t i) const { return states_[i]; }
  std::int32_t SlotCount() const { return limits_.entityLimit + kSpareSlots; }

  // Text pool ----------------------------------------------------------------------------
  /// Appends a string (cut to 126 bytes on a character boundary, ended at a NUL); -1 for an
  /// empty string, and -1 with a beep when the pool holds string limit − 1 strings.
  std::int32_t AddPoolString(std::string_view text);
  /// The string of an index; the empty string for -1 or any index not in the pool.
  const std::string& GetPoolString(std::int32_t index) const;
  /// Replaces the text of an existing entry in place (cut to the stored limit); false for an
  /// index that is no entry.
  bool ReplacePoolString(std::int32_t index, std::string_view text);
  std::int32_t PoolCount() const { return static_cast<std::int32_t>(pool_.size()); }
  void ClearPool() {
    pool_.clear();
    ++poolEdits_;
  }
  /// Counts the changes of strings already in the pool (replaced or cleared); appending does
  /// not count.
  std::uint64_t PoolEdits() const { return poolEdits_; }

  // Pages and drawing records ------------------------------------------------------------
  PageRecord& Page(int page) { return pages_[page & 0xFF]; }
  const PageRecord& Page(int page) const { return pages_[page & 0xFF]; }
  bool PageUsed(int page) const { return pageUsed_[page & 0xFF] != 0; }
  void SetPageUsed(int page, bool used) { pageUsed_[page & 0xFF] = used ? 1 : 0; }
  bool PageShown(int page) const { return pageShown_[page & 0xFF] != 0; }
  void SetPageShown(int page, bool shown) { pageShown_[page & 0xFF] = shown ? 1 : 0; }
  int CurrentPage() const { return currentPage_; }
  void SetCurrentPage(int page) { currentPage_ = page & 0xFF; }
  /// Makes page 0-255 a fresh used, shown, current page with the PaperSize setting's paper.
  void InitPage(int page);

  DrawingInfo& Info() { return info_; }
  const DrawingInfo& Info() const { return info_; }
  std::array<StoredView, kStoredViewCount>& Views() { return views_; }
  const std::array<StoredView, kStoredViewCount>& Views() const { return views_; }
  LocalOrigin& Origin() { return origin_; }
  HoleSearchArea& HoleArea() { return holeArea_; }

  // Appending ----------------------------------------------------------------------------
  /// The window that shows this drawing (its owner; null for a drawing without a window).
  void SetWindow(TChildForm* window) { window_ = window; }
  TChildForm* Window() const { return window_; }
  /// Draws an entity on the window with its own pen or the given one; false without a window
  /// or when nothing appeared.
  bool DrawEntity(std::int32_t index, int pen) const;

  // Each append returns the new index, or -1: after the capacity message when the entity
  // count has reached the limit (tested first), silently for refused geometry.
  std::int32_t AddPoint(bool draw, double x, double y);
  /// Refused when the ends are closer than 0.0001.
  std::int32_t AddLine(bool draw, double x1, double y1, double x2, double y2);
  /// Refused for a radius below 0.0001.
  std::int32_t AddCircle(bool draw, double cx, double cy, double r);
  /// Refused for a radius below 0.0001, start not below end, or a span over 2π.
  std::int32_t AddArc(bool draw, double cx, double cy, double r, double start, double end);
  std::int32_t AddSymbol(std::string_view name, bool draw, double x, double y, double angle,
                         double scale);
  std::int32_t AddEllipse(bool draw, const EllipseGeometry& ellipse);
  /// kind 16-24 and its 64 bytes; another kind is stored unchanged and not drawn.
  std::int32_t AddDimension(int kind, bool draw, const EntityGeometry& geometry);
  /// kind 32-37 and its 64 bytes; another kind is stored unchanged and not drawn.
  std::int32_t AddText(int kind, bool draw, const EntityGeometry& geometry);

  /// Last slot of the chain that starts at index (curve and hatching records while their
  /// continuation bits are set; the index itself for other kinds), within the count.
  std::int32_t ChainEnd(std::int32_t index) const;

  static constexpr std::int32_t kSpareSlots = 10;

  // Change notes ---------------------------------------------------------------------------
  /// Hands reader the slots whose header or geometry was reached mutably (appended, edited,
  /// restored) since its last call, and forgets them. False, with nothing handed, when the
  /// notes cannot tell: on the first call, when another reader took them last, after the arrays
  /// were replaced (allocated, reset, taken over from a file), and after more changes than are
  /// worth noting one by one; the reader then compares every entity.
  bool TakeEntityChanges(const void* reader, std::vector<std::int32_t>& changed);

 private:
  void NoteEntityChange(std::int32_t i) {
    if (noting_ && changeNoted_[i] == 0) NoteEntityChangeSlow(i);
  }
  void NoteEntityChangeSlow(std::int32_t i);
  void ForgetEntityChanges() { noting_ = false; }

  enum class PenClass { Line, Dim, Text, Symbol };
  std::int32_t Append(int kind, PenClass penClass, bool thickAllowed, bool drawable, bool draw,
                      const EntityGeometry& geometry);
  bool HasRoom() const;

  DrawingLimits limits_;
  DrawingSettings settings_;
  struct FreeDeleter {
    void operator()(void* p) const;
  };
  std::unique_ptr<EntityHeader[], FreeDeleter> headers_;
  std::unique_ptr<EntityGeometry[], FreeDeleter> geometry_;
  std::unique_ptr<EntityState[], FreeDeleter> states_;
  std::int32_t count_ = 0;
  std::vector<std::string> pool_;
  std::array<PageRecord, kPageCount> pages_{};
  std::array<std::uint8_t, kPageCount> pageUsed_{};
  std::array<std::uint8_t, kPageCount> pageShown_{};
  int currentPage_ = 0;
  DrawingInfo info_;
  std::array<StoredView, kStoredViewCount> views_{};
  LocalOrigin origin_;
  HoleSearchArea holeArea_;
  TChildForm* window_ = nullptr;
  // One byte per slot, set while the slot's change is noted in changes_.
  std::unique_ptr<std::uint8_t[], FreeDeleter> changeNoted_;
  std::vector<std::int32_t> changes_;
  const void* changeReader_ = nullptr;
  bool noting_ = false;
  std::uint64_t poolEdits_ = 0;
};

}  // namespace orvel
