// Delete and range delete. Deleting sets the erased bit (of every record of a curve or
// hatching), which the undo journal toggles back; no slot is ever removed.
#include <algorithm>
#include <cmath>

#include "commands/EditPageCommands.h"
#include "commands/EditSupport.h"
#include "commands/SelectionWindow.h"
#include "commands/StepSupport.h"
#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/DocumentTolerance.h"
#include "document/UndoJournal.h"
#include "document/ViewPainter.h"
#include "platform/Ui.h"

namespace orvel {

namespace {

constexpr std::int32_t kDeleteEveryKind = 0x1FFF;

// The range delete's first corner, kept in the window's session until the second is given.
struct DeleteWindowState {
  Point2 firstCorner;
};

/// Marks (bit 5) and highlights every element of the current page shown in the window; the
/// number marked.
int SelectInWindow(TChildForm& w, const SelectionWindow& win) {
  Drawing& d = w.drawing();
  // Marks are cleared on every record, whatever its page, because DeleteMarked and RedrawMarked go
  // by the mark alone: one left from an earlier run would be deleted along with the new selection.
  for (std::int32_t i = 0; i < d.Count(); ++i) d.State(i).Set(EntityState::kTempMark, false);
  int selected = 0;
  const int page = d.CurrentPage();
  for (std::int32_t i = 0; i < d.Count(); ++i) {
    const std::int32_t last = d.ChainEnd(i);
    const EntityState& s = d.State(i);
    if (s.Has(EntityState::kDrawn) && !s.Erased() && d.Header(i).Page() == page && ElementInWindow(d, i, last, win)) {
      w.DrawEntity(i, kPenHit);
      d.State(i).Set(EntityState::kTempMark, true);
      ++selected;
    }
    // Jumps over the rest of the chain, so only its first record is tested and marked. For a chain
    // in slots 4 to 6, i goes from 4 to 6 and the loop resumes at 7.
    i = last;
  }
  return selected;
}

void DeleteMarked(TChildForm& w) {
  Drawing& d = w.drawing();
  bool logged = false;
  for (std::int32_t i = 0; i < d.Count(); ++i) {
    if (!d.State(i).Has(EntityState::kTempMark)) continue;
    EraseOnScreen(w, i);
    // LogUndo stands left of the || so that it runs for each marked element; the other way round,
    // the first success would short-circuit the later calls and leave those elements out of the
    // journal.
    logged = LogUndo(w, kUndoGroupDeleted, i) || logged;
    d.State(i).Set(EntityState::kErased, true);
    // The later records of a chain carry no mark, so the outer loop passes them by and they have
    // to be erased here with their first record.
    for (std::int32_t r = i + 1; r <= d.ChainEnd(i); ++r) {
      d.State(r).Set(EntityState::kErased, true);
      d.State(r).Set(EntityState::kTrapped, false);
    }
  }
  if (logged) CloseUndoGroup(w);
}

// Takes the highlight back by drawing in the element's own pen. The marks stay set until the next
// SelectInWindow clears them.
void RedrawMarked(TChildForm& w) {
  Drawing& d = w.drawing();
  for (std::int32_t i = 0; i < d.Count(); ++i)
    if (d.State(i).Has(EntityState::kTempMark)) w.DrawEntity(i, kOwnPen);
}

}  // namespace

void DeleteCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  if (session.step == 0) {
    DeclareEditStep(w, "削除要素を選択して下さい。", kDeleteEveryKind, 0);
    ShowDefaultValue(w, false, 0);
    session.step = 1;
    return;
  }
  // A refused event leaves the step at 1, so the user can simply pick again.
  if (event != kEventEntityPicked) {
    TheUi().Beep();
    return;
  }
  Drawing& d = w.drawing();
  const std::int32_t n = event.pickedEntity;
  for (std::int32_t r = n; r <= d.ChainEnd(n); ++r) d.State(r).Set(EntityState::kErased, true);
  if (LogUndo(w, kUndoDeleted, n)) CloseUndoGroup(w);
  EraseOnScreen(w, n);
  StartCommand(w, -1);
}

void DeleteWindowCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  // A reference into the session, so the corner stored in step 1 is still there when step 2
  // arrives in a later call.
  Point2& firstCorner = session.StepState<DeleteWindowState>().firstCorner;
  switch (session.step) {
    case 0:
      DeclareEditStep(w, "削除範囲１を入力して下さい。", kPickShapes, kInputPoint);
      session.step = 1;
      return;
    case 1:
      if (!IsPointEvent(event)) {
        TheUi().Beep();
        return;
      }
      firstCorner = TakenPoint(w, event);
      SetPrompt(w, "削除範囲２を入力して下さい。");
      w.rubberBand().Rectangle(w.context(), kRubberStart | kRubberDraw, {firstCorner.x, firstCorner.y});
      w.screen().Invalidate();
      session.step = 2;
      return;
    case 2: {
      if (!IsPointEvent(event)) {
        TheUi().Beep();
        return;
      }
      const Point2 second = TakenPoint(w, event);
      // Too small a window is refused before anything changes: the first corner, the rubber band
      // and step 2 all stay, and another second corner can be given.
      if (Distance(firstCorner, second) < kMinWindowCorner) {
        TheUi().Beep();
        return;
      }
      w.StopRubberBand();
      const SelectionWindow win = SelectionWindow::FromCorners(firstCorner, second);
      if (SelectInWindow(w, win) == 0) {
        TheUi().Beep();
        StartCommand(w, -1);
        return;
      }
      // The selection passes to step 3 only as marks on the records.
      DeclareEditStep(w, "指定要素削除してよいですか ｙ/ｎ", 0, kInputYesNo);
      session.step = 3;
      return;
    }
    case 3:
      if (event == kEventYes) DeleteMarked(w);
      else if (event == kEventNo) RedrawMarked(w);
      else {
        TheUi().Beep();
        return;
      }
      StartCommand(w, -1);
      return;
    default: return;
  }
}

}  // namespace orvel
