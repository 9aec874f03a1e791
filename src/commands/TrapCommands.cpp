// The trap commands of the Move page and the scripts' iteration over trapped elements.
#include "commands/TrapCommands.h"

#include "commands/EditSupport.h"
#include "commands/SelectionWindow.h"
#include "commands/StepSupport.h"
#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/ContourTrace.h"
#include "document/RenderSettings.h"
#include "document/UndoJournal.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {

namespace {

constexpr std::int32_t kTrapContourStart = kPickLines | kPickArcs | kPickCurrentPageOnly;
constexpr std::int32_t kTrapEveryKind = 0x1FFF;

constexpr const char* kTrapContourLimitText = "輪郭が異常です";
constexpr const char* kNothingToDeleteText = "トラップ対象要素が検索出来ません";

// The trap window's first corner, kept in the window's session until the second is given.
struct TrapWindowState {
  Point2 firstCorner;
};

bool Trapped(const Drawing& d, std::int32_t i) { return d.State(i).Has(EntityState::kTrapped); }

/// Traps the element starting at record i and shows it in the trap colour.
void Trap(TChildForm& w, std::int32_t i) {
  w.drawing().State(i).Set(EntityState::kTrapped, true);
  w.DrawEntity(i, kPenTrap);
}

/// Traps every drawn, live element of the current page in the window; the number that
/// qualified (already trapped ones included).
int TrapInWindow(TChildForm& w, const SelectionWindow& win) {
  Drawing& d = w.drawing();
  const int page = d.CurrentPage();
  int qualified = 0;
  for (std::int32_t i = 0; i < d.Count(); ++i) {
    const std::int32_t last = d.ChainEnd(i);
    const EntityState& s = d.State(i);
    if (s.Has(EntityState::kDrawn) && !s.Erased() && d.Header(i).Page() == page &&
        ElementInWindow(d, i, last, win)) {
      Trap(w, i);
      ++qualified;
    }
    i = last;
  }
  return qualified;
}

/// Releases (release) or deletes the trapped elements of the current page.
void ReleaseTrapped(TChildForm& w) {
  Drawing& d = w.drawing();
  for (std::int32_t i = 0; i < d.Count(); ++i) {
    if (!IsTrappedOnCurrentPage(d, i)) continue;
    d.State(i).Set(EntityState::kTrapped, false);
    w.DrawEntity(i, kOwnPen);
  }
}

void DeleteTrapped(TChildForm& w) {
  Drawing& d = w.drawing();
  // Where the elements were is drawn again without them (see RedrawRegion).
  RedrawRegion region(w);
  UndoGroup group(w);
  for (std::int32_t i = 0; i < d.Count(); ++i) {
    if (!Trapped(d, i) || d.Header(i).Page() != d.CurrentPage()) continue;
    region.Add(i);
    group.Log(kUndoGroupDeleted, i);
    const std::int32_t last = d.ChainEnd(i);
    for (std::int32_t r = i; r <= last; ++r) {
      d.State(r).Set(EntityState::kTrapped, false);
      d.State(r).Set(EntityState::kErased, true);
    }
    i = last;
  }
  if (group.Logged()) group.Close();
  else ShowWarning(kNothingToDeleteText);
  region.Redraw();
}

/// Step 1 of the yes/no commands: yes runs the action; both restart; anything else beeps.
void YesNoStep(TChildForm& w, const CommandEvent& event, void (*action)(TChildForm&)) {
  if (event == kEventYes) action(w);
  else if (event != kEventNo) {
    Refuse();
    return;
  }
  RestartCommand(w);
}

}  // namespace

bool IsTrappedOnCurrentPage(const Drawing& d, std::int32_t i) {
  return Trapped(d, i) && !d.State(i).Erased() && d.Header(i).Page() == d.CurrentPage();
}

void TrapWindow(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  Point2& firstCorner = session.StepState<TrapWindowState>().firstCorner;
  switch (session.step) {
    case 0:
      DeclareStep(w, "トラップ範囲１を入力して下さい", kPickShapes, kInputPoint);
      session.step = 1;
      return;
    case 1:
      if (!IsPointEvent(event)) return Refuse();
      firstCorner = TakenPoint(w, event);
      SetPrompt(w, "トラップ範囲２を入力して下さい");
      StartRubberBand(w, kRubberRectangle, firstCorner);
      session.step = 2;
      return;
    case 2: {
      if (!IsPointEvent(event)) return Refuse();
      const Point2 second = TakenPoint(w, event);
      if (Distance(firstCorner, second) < kMinWindowCorner) return Refuse();
      w.StopRubberBand();
      if (TrapInWindow(w, SelectionWindow::FromCorners(firstCorner, second)) == 0) Refuse();
      RestartCommand(w);
      return;
    }
    default: return;
  }
}

void ContourCommandSteps(TChildForm& w, const CommandEvent& event, const char* prompt,
                         std::int32_t pickMask, void (*onTraced)(TChildForm&)) {
  CommandSession& session = w.session();
  switch (session.step) {
    case 0:
      DeclareStep(w, prompt, pickMask, 0);
      session.step = 1;
      return;
    case 1:
      if (event != kEventEntityPicked) return Refuse();
      TraceContourFromPick(w, event, 2);
      return;
    case 2:
      if (event == kEventTraceAbandoned) return RestartCommand(w);
      if (event != kEventContourDirection) return Refuse();
      onTraced(w);
      RestartCommand(w);
      return;
    default: return;
  }
}

void TrapContour(TChildForm& w, const CommandEvent& event) {
  ContourCommandSteps(w, event, "輪郭トラップ開始要素を選択して下さい", kTrapContourStart, [](TChildForm& f) {
    if (f.contourTrace().result == kTraceAtLimit) {
      ShowWarning(kTrapContourLimitText);
      return;
    }
    for (const ContourSegment& s : f.contourList().Segments())
      if (f.drawing().IsEntity(s.entity)) Trap(f, s.entity);
  });
}

void ChangeTrapCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  if (session.step == 0) {
    DeclareFirstStep(w, "トラップ変更要素を選択して下さい", kTrapEveryKind, 0);
    session.step = 1;
    return;
  }
  if (session.step != 1) return RestartCommand(w);
  if (event != kEventEntityPicked) return Refuse();
  Drawing& d = w.drawing();
  const std::int32_t i = event.pickedEntity;
  if (!d.IsEntity(i)) return Refuse();
  if (Trapped(d, i)) {
    d.State(i).Set(EntityState::kTrapped, false);
    w.DrawEntity(i, kOwnPen);
  } else {
    Trap(w, i);
  }
}

void ReleaseTrapCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  if (session.step == 0) {
    DeclareStep(w, "トラップ解除しますか ｙ/ｎ", 0, kInputYesNo);
    session.step = 1;
    return;
  }
  YesNoStep(w, event, &ReleaseTrapped);
}

void DeleteTrappedCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  if (session.step == 0) {
    DeclareStep(w, "トラップ要素削除しますか ｙ/ｎ", 0, kInputYesNo);
    session.step = 1;
    return;
  }
  YesNoStep(w, event, &DeleteTrapped);
}

std::int32_t FindTrapFirst(const Drawing& d) { return FindTrapNext(d, -1); }

std::int32_t FindTrapNext(const Drawing& d, std::int32_t last) {
  for (std::int32_t i = last < -1 ? 0 : last + 1; i < d.Count(); ++i)
    if (IsTrappedOnCurrentPage(d, i) && d.Header(i).Type() <= kEntityArc) return i;
  return -1;
}

}  // namespace orvel
