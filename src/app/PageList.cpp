// The page list rules over the active drawing's page flags.
#include "app/PageList.h"

#include <cstdio>

#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/Drawing.h"
#include "document/RenderSettings.h"
#include "document/RunState.h"
#include "document/UndoJournal.h"
#include "platform/Ui.h"

namespace orvel {
namespace {

// The "%3d" pads the number to three characters so that the numbers line up: page 7 becomes two
// spaces and "7" after the tag.
std::string Column0(bool shown, int page) {
  char number[16];
  std::snprintf(number, sizeof number, "%3d", page);
  return std::string(shown ? kShownPageTag : kHiddenPageTag) + number;
}

}  // namespace

// Rows ascend by page and skip unused pages, so a row index is not a page number: with only pages
// 0 and 5 used, page 5 is row 1.
std::vector<PageListRow> BuildPageList(const Drawing& drawing) {
  std::vector<PageListRow> rows;
  for (int p = 0; p < kPageCount; ++p) {
    if (!drawing.PageUsed(p)) continue;
    PageListRow row;
    row.page = p;
    row.shown = drawing.PageShown(p);
    row.column0 = Column0(row.shown, p);
    row.name = drawing.GetPoolString(drawing.Page(p).pageName);
    row.column2 = std::to_string(p);
    rows.push_back(std::move(row));
  }
  return rows;
}

// Gives -1 when the current page has no row, which happens while it is unused.
int CurrentPageRow(const std::vector<PageListRow>& rows, int currentPage) {
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].page == currentPage) return static_cast<int>(i);
  return -1;
}

// Needs an active drawing window, since the pointer is not tested here; ClickCell has checked it
// before calling.
void PageListLogic::AfterPageChange() {
  TChildForm& form = *ctx_.ActiveForm();
  ctx_.FocusDrawing();
  ShowPageNumber(form);
  ResetUndoLog(form);
  ctx_.RedrawDrawing();
}

bool PageListLogic::ClickCell(int page, int column) {
  TChildForm* form = ctx_.ActiveForm();
  if (form == nullptr || page < 0 || page >= kPageCount) return false;
  Drawing& d = form->drawing();
  if (page == d.CurrentPage()) return false;  // current already; it cannot be hidden either
  if (column == 1) {
    // Must run before SetCurrentPage, while CurrentPage() still names the page being left;
    // afterwards it would name the new one. With viewCheck set, the old page stays visible.
    if (!viewCheck) d.SetPageShown(d.CurrentPage(), false);
    d.SetCurrentPage(page);
    d.SetPageShown(page, true);
    // The fit precedes AfterPageChange, whose redraw then draws the new view.
    if (autoScalePage) ctx_.ZoomExtents();
  } else if (column == 0) {
    // Only the flag flips and the current page stays, yet the undo log is still reset through
    // AfterPageChange.
    d.SetPageShown(page, !d.PageShown(page));
  } else {
    return false;
  }
  AfterPageChange();
  return true;
}

void PageListLogic::AllPageShowClick() {
  TChildForm* form = ctx_.ActiveForm();
  if (form == nullptr) return;
  for (int p = 0; p < kPageCount; ++p) form->drawing().SetPageShown(p, true);
  ctx_.RedrawDrawing();
}

void PageListLogic::AllPageNotShowClick() {
  TChildForm* form = ctx_.ActiveForm();
  if (form == nullptr) return;
  Drawing& d = form->drawing();
  // The current page is skipped and keeps its flag, in line with ClickCell, which refuses to hide
  // it.
  for (int p = 0; p < kPageCount; ++p)
    if (p != d.CurrentPage()) d.SetPageShown(p, false);
  ctx_.RedrawDrawing();
}

// The setting is kept even with no drawing open; only the redraw needs a window.
void PageListLogic::BackColorCheckClick(bool down, RenderSettings& render) {
  backColorCheck = down;
  render.backPageOwnColors = down;
  if (ctx_.ActiveForm() != nullptr) ctx_.RedrawDrawing();
}

void PageListLogic::StatusBarPanelClick(int panel) {
  TChildForm* form = ctx_.ActiveForm();
  if (panel == kPanelDefault) {
    if (form == nullptr) return;
    // An empty panel offers no value: a stale one would reach the step as if typed.
    if (!form->defaultSet) {
      TheUi().Beep();
      return;
    }
    DispatchCommandEvent(*form, TypedEvent(*form, kEventTyped, form->defaultValue()));
  } else if (panel == kPanelGrid) {
    // A sub mode already running is not replaced: the grid one starts only from kSubModeNone.
    if (form == nullptr || form->session().subModeCode != kSubModeNone) {
      TheUi().Beep();
      return;
    }
    EnterSubMode(*form, kSubModeGrid);
  }
}

}  // namespace orvel
