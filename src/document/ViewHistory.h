// The drawing window's view history: two bounded stacks of views (pan and zoom) that the view
// undo and redo buttons walk back and forth, and the store/recall of the five stored views a
// drawing keeps. Every operation that changes the view pushes the old view first; a full
// stack drops its oldest entry, so at most the last 32 views can be stepped back to.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "document/DrawingRecords.h"

namespace orvel {

/// One view of a drawing window: pixel pan (added to the window centre) and zoom.
struct ViewState {
  std::int32_t panX = 0;
  std::int32_t panY = 0;
  double zoom = 1.0;
  friend bool operator==(const ViewState&, const ViewState&) = default;
};

inline constexpr int kViewHistoryDepth = 32;
/// A recalled view whose zoom is below this is taken as damaged and replaced by zoom 1.
inline constexpr double kViewHistoryMinZoom = 0.00005;
/// The zoom range a recalled stored view must lie in (the range the view accepts).
inline constexpr double kStoredViewMinZoom = 0.00001;
inline constexpr double kStoredViewMaxZoom = 10000.0;

/// Why a view undo or redo ended as it did.
enum class ViewStepResult {
  Empty,      ///< nothing to step to: beeped, view unchanged
  Restored,   ///< the view was replaced by the remembered one
  ZoomReset,  ///< restored, but its zoom was damaged and is now 1.0 (the user was told)
};

class ViewHistory {
 public:
  /// Remembers view as the newest undo entry (dropping the oldest when 32 are held). The redo
  /// stack is left as it is.
  void Push(const ViewState& view);
  /// Steps back: the current view goes onto the redo stack and the newest undo entry replaces
  /// it. Beeps on an empty stack; a damaged zoom gives the "Undo 何かへん？" box and zoom 1.0.
  ViewStepResult Undo(ViewState& view);
  /// The mirror image of Undo.
  ViewStepResult Redo(ViewState& view);
  void Clear();

  int UndoCount() const { return undo_.count; }
  int RedoCount() const { return redo_.count; }

 private:
  struct Stack {
    std::array<ViewState, kViewHistoryDepth> entries{};
    int count = 0;
    void Push(const ViewState& view);
    ViewState Pop() { return entries[--count]; }
  };
  static ViewStepResult Step(Stack& from, Stack& to, ViewState& view, const char* text,
                             const char* caption);

  Stack undo_;
  Stack redo_;
};

/// The stored-view slot taking the current view.
StoredView StoreView(const ViewState& view);
/// The view a stored slot recalls: pan truncated toward zero to whole pixels, the slot's zoom.
/// nullopt for a slot that cannot be a view (zoom outside 0.00001-10000, a pan that is not a
/// finite int32): such a slot can only come from a damaged file and is refused.
std::optional<ViewState> RecallView(const StoredView& slot);

}  // namespace orvel
