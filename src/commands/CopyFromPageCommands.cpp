// Copies of elements of another shown page onto the current page, unchanged in place and
// attributes: one picked element, or every element of a contour traced on the other page.
#include "commands/MovePageCommands.h"
#include "commands/StepSupport.h"
#include "commands/TrapCommands.h"
#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/ContourTrace.h"
#include "document/ElementCopy.h"
#include "document/UndoJournal.h"
#include "platform/Warning.h"

namespace orvel {

namespace {

constexpr std::int32_t kEveryKindOfShownPages = 0xFFF;
constexpr std::int32_t kContourStart = kPickLines | kPickArcs;

constexpr const char* kCurrentPageText = "実行ページの要素です。";
constexpr const char* kContourLimitText = "輪郭が異常です。";

/// Appends a copy of record r on the current page, not trapped and not marked; -1 at the
/// entity limit.
std::int32_t AppendPageCopy(Drawing& d, std::int32_t r, const EntityGeometry& g) {
  EntityHeader h = d.Header(r);
  h.SetPage(d.CurrentPage());
  return AppendRecord(d, h, g, EntityState{});
}

void ShowCopy(TChildForm& w, std::int32_t i) {
  w.drawing().State(i).Set(EntityState::kDrawn, w.DrawEntity(i, kOwnPen));
}

/// Copies the picked element (a whole chain, or nothing of it when it does not fit).
void CopyElement(TChildForm& w, std::int32_t i) {
  Drawing& d = w.drawing();
  const int kind = d.Header(i).Type();
  const std::int32_t last = d.ChainEnd(i);
  if (d.Count() + (last - i + 1) > d.Limits().entityLimit) {
    ReportCapacityExceeded();
    return;
  }
  if (IsChainKind(kind)) {
    UndoGroup group(w);
    const std::int32_t first = d.Count();
    for (std::int32_t r = i; r <= last; ++r) group.Log(kUndoGroupAdded, AppendPageCopy(d, r, d.Geometry(r)));
    ShowCopy(w, first);
    group.Close();
    return;
  }
  // Annotations own their strings; a symbol shares its file name with the source.
  const EntityGeometry g = kind > kEntityEllipse ? CopyElementTexts(d, kind, d.Geometry(i)) : d.Geometry(i);
  const std::int32_t n = AppendPageCopy(d, i, g);
  ShowCopy(w, n);
  LogAdded(w, n);
}

/// Copies the element of every segment of the traced contour, up to the entity limit.
void CopyContour(TChildForm& w) {
  Drawing& d = w.drawing();
  UndoGroup group(w);
  for (const ContourSegment& s : w.contourList().Segments()) {
    if (!d.IsEntity(s.entity)) continue;
    const std::int32_t n = AppendPageCopy(d, s.entity, d.Geometry(s.entity));
    if (n == -1) {
      ReportCapacityExceeded();
      break;
    }
    ShowCopy(w, n);
    group.Log(kUndoGroupAdded, n);
  }
  group.Close();
}

bool OnCurrentPage(const Drawing& d, std::int32_t i) {
  return d.IsEntity(i) && d.Header(i).Page() == d.CurrentPage();
}

}  // namespace

void CopyFromPageCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  if (session.step == 0) {
    DeclareFirstStep(w, "コピー要素を選択して下さい。", kEveryKindOfShownPages, 0);
    session.step = 1;
    return;
  }
  Drawing& d = w.drawing();
  if (event != kEventEntityPicked || !d.IsEntity(event.pickedEntity)) return Refuse();
  if (OnCurrentPage(d, event.pickedEntity)) {
    ShowWarning(kCurrentPageText);
    return;
  }
  CopyElement(w, event.pickedEntity);
  RestartCommand(w);
}

void ContourCopyFromPageCommand(TChildForm& w, const CommandEvent& event) {
  ContourCommandSteps(w, event, "輪郭コピー開始要素を選択して下さい。", kContourStart, [](TChildForm& f) {
    const ContourList& list = f.contourList();
    if (f.contourTrace().result == kTraceAtLimit) ShowWarning(kContourLimitText);
    else if (list.Count() > 0 && OnCurrentPage(f.drawing(), list.Segments()[0].entity))
      ShowWarning(kCurrentPageText);
    else CopyContour(f);
  });
}

}  // namespace orvel
