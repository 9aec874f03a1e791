// View history stacks and the stored-view conversions of the drawing window.
#include "document/ViewHistory.h"

#include <cmath>
#include <limits>

#include "platform/Ui.h"

namespace orvel {

void ViewHistory::Stack::Push(const ViewState& view) {
  if (count == kViewHistoryDepth) {
    // Shift everything down one place: the oldest view is forgotten.
    for (int i = 1; i < kViewHistoryDepth; ++i) entries[i - 1] = entries[i];
    entries[kViewHistoryDepth - 1] = view;
    return;
  }
  entries[count++] = view;
}

void ViewHistory::Push(const ViewState& view) { undo_.Push(view); }

ViewStepResult ViewHistory::Step(Stack& from, Stack& to, ViewState& view, const char* text,
                                 const char* caption) {
  if (from.count == 0) {
    TheUi().Beep();
    return ViewStepResult::Empty;
  }
  to.Push(view);
  view = from.Pop();
  // NaN compares false, so test the accepted side to catch it as damaged too.
  if (!(view.zoom >= kViewHistoryMinZoom)) {
    TheUi().Beep();
    TheUi().Notice(text, caption, MsgIcon::None);
    view.zoom = 1.0;
    return ViewStepResult::ZoomReset;
  }
  return ViewStepResult::Restored;
}

ViewStepResult ViewHistory::Undo(ViewState& view) {
  return Step(undo_, redo_, view, "Undo 何かへん？", "ViewUndo Worninng");
}

ViewStepResult ViewHistory::Redo(ViewState& view) {
  return Step(redo_, undo_, view, "Redo 何かへん？", "ViewRedo Worninng");
}

void ViewHistory::Clear() {
  undo_.count = 0;
  redo_.count = 0;
}

StoredView StoreView(const ViewState& view) {
  return {static_cast<double>(view.panX), static_cast<double>(view.panY), view.zoom};
}

std::optional<ViewState> RecallView(const StoredView& slot) {
  constexpr double kMax = std::numeric_limits<std::int32_t>::max();
  constexpr double kMin = std::numeric_limits<std::int32_t>::min();
  auto pixelsOk = [&](double v) { return v >= kMin && v <= kMax; };  // false for NaN
  if (!pixelsOk(slot.panX) || !pixelsOk(slot.panY)) return std::nullopt;
  if (!(slot.zoom >= kStoredViewMinZoom && slot.zoom <= kStoredViewMaxZoom)) return std::nullopt;
  return ViewState{static_cast<std::int32_t>(std::trunc(slot.panX)),
                   static_cast<std::int32_t>(std::trunc(slot.panY)), slot.zoom};
}

}  // namespace orvel
