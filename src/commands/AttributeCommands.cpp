// The attribute changes of the Edit page: the text slant of a dimension or note, the line
// type and width, and the pen — of one element, of every shape element of a line type, or of
// every element of a pen. The new values are those of CurrentAttributes; a curve or hatching
// changes on every record of its chain.
#include "commands/EditPageCommands.h"
#include "commands/EditSupport.h"
#include "commands/StepSupport.h"
#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/RunState.h"
#include "document/UndoJournal.h"
#include "platform/EntityKind.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {

namespace {

constexpr std::int32_t kAnnotations = kPickDimensions | kPickNotes;
constexpr std::int32_t kDrawnShapesOfCurrentPage = 0x10EE;
constexpr std::int32_t kEveryKindOfCurrentPage = 0x1FFF;
constexpr const char* kSetPenText = "ペン番号を設定してください。";

/// Step 0 of every attribute command: its prompt and mask, no typed input, no default.
void FirstStep(TChildForm& w, const char* prompt, std::int32_t mask) {
  DeclareEditStep(w, prompt, mask, 0);
  ShowDefaultValue(w, false, 0);
  w.session().step = 1;
}

/// The pen commands need a fixed current pen (0-15).
bool HaveFixedPen() {
  if (TheCurrentAttributes().pen >= 0) return true;
  ShowWarning(kSetPenText);
  return false;
}

void SetChainPen(Drawing& d, std::int32_t i, int pen) {
  for (std::int32_t r = i; r <= d.ChainEnd(i); ++r) d.Header(r).SetPen(pen);
}

/// Gives every element that passes the test the current pen, logged as one group.
template <class Test>
void ChangePens(TChildForm& w, Test test) {
  Drawing& d = w.drawing();
  const int pen = TheCurrentAttributes().pen;
  const int page = d.CurrentPage();
  bool logged = false;
  for (std::int32_t i = 0; i < d.Count(); ++i) {
    const std::int32_t last = d.ChainEnd(i);
    const EntityHeader& h = d.Header(i);
    if (h.Page() == page && !d.State(i).Erased() && h.Pen() != pen && test(h)) {
      logged = LogUndo(w, kUndoGroupModified, i) || logged;
      SetChainPen(d, i, pen);
      RedrawChanged(w, i);
    }
    i = last;
  }
  if (logged) CloseUndoGroup(w);
}

}  // namespace

void SlantTextCommand(TChildForm& w, const CommandEvent& event) {
  if (w.session().step == 0) {
    FirstStep(w, "スラント文字変更要素を選択して下さい。", kAnnotations);
    return;
  }
  if (!IsEntityPick(event.kind)) return;
  Drawing& d = w.drawing();
  const std::int32_t n = event.pickedEntity;
  const int kind = d.Header(n).Type();
  if (kind == kEntityArrow || kind == kEntityArrowOneBend || kind == kEntityArrowTwoBends) {
    ShowWarning("矢印にはスラントする文字がありません。");
    return;
  }
  EraseOnScreen(w, n);
  LogUndo(w, kUndoModified, n);
  CloseUndoGroup(w);
  d.Header(n).SetSlanted(!d.Header(n).Slanted());
  RedrawChanged(w, n);
  // The step stays: each further click toggles the next element.
}

void ChangeLineTypeCommand(TChildForm& w, const CommandEvent& event) {
  if (w.session().step == 0) {
    FirstStep(w, "線種変更要素を選択して下さい。", kDrawnShapesOfCurrentPage);
    return;
  }
  if (!IsEntityPick(event.kind)) return;
  Drawing& d = w.drawing();
  const std::int32_t n = event.pickedEntity;
  const CurrentAttributes& attrs = TheCurrentAttributes();
  if (IsChainKind(d.Header(n).Type()) && attrs.lineType == kLineConstruction) {
    // Refused before anything is logged, so the journal holds no group that changes nothing.
    TheUi().Notice("曲線とハッチングは作図線への変更は出来ません。", TheRunState().messageCaption,
                   MsgIcon::None);
    return;
  }
  LogUndo(w, kUndoModified, n);
  CloseUndoGroup(w);
  EraseOnScreen(w, n);
  for (std::int32_t r = n; r <= d.ChainEnd(n); ++r) {
    d.Header(r).SetLineType(attrs.lineType);
    d.Header(r).SetThick(attrs.width == 1);
  }
  RedrawChanged(w, n);
  w.modified = true;
  StartCommand(w, -1);
}

void ChangePenCommand(TChildForm& w, const CommandEvent& event) {
  if (w.session().step == 0) {
    FirstStep(w, "ペン番号変更要素を選択して下さい。", kEveryKindOfCurrentPage);
    return;
  }
  if (!IsEntityPick(event.kind) || !HaveFixedPen()) return;
  const std::int32_t n = event.pickedEntity;
  LogUndo(w, kUndoModified, n);
  CloseUndoGroup(w);
  SetChainPen(w.drawing(), n, TheCurrentAttributes().pen);
  RedrawChanged(w, n);
  StartCommand(w, -1);
}

void ChangePenByLineTypeCommand(TChildForm& w, const CommandEvent& event) {
  if (w.session().step == 0) {
    FirstStep(w, "ペン番号線種別変更要素選択して下さい。", kDrawnShapesOfCurrentPage);
    return;
  }
  if (!IsEntityPick(event.kind) || !HaveFixedPen()) return;
  const int lineType = w.drawing().Header(event.pickedEntity).LineType();
  ChangePens(w, [lineType](const EntityHeader& h) { return IsShapeKind(h.Type()) && h.LineType() == lineType; });
  StartCommand(w, -1);
}

void ChangePenByReferenceCommand(TChildForm& w, const CommandEvent& event) {
  if (w.session().step == 0) {
    FirstStep(w, "ペン番号変更参照要素選択して下さい。", kEveryKindOfCurrentPage);
    return;
  }
  if (!IsEntityPick(event.kind) || !HaveFixedPen()) return;
  const int pen = w.drawing().Header(event.pickedEntity).Pen();
  ChangePens(w, [pen](const EntityHeader& h) { return h.Pen() == pen; });
  StartCommand(w, -1);
}

}  // namespace orvel
