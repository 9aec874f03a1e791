// The side panel's page list and the status bar's clickable panels, without their widgets:
// one row per used page of the active drawing, a click on a row's name makes that page
// current, a click on its picture shows or hides it, the four buttons below the list, and
// the default-value and grid panels of the status bar.
#pragma once

#include <string>
#include <vector>

#include "app/MainWindowContext.h"

namespace orvel {

class Drawing;
struct RenderSettings;

/// The shown and hidden picture tags of column 0.
inline constexpr const char* kShownPageTag = "<IMG src=\"idx:1\">";
inline constexpr const char* kHiddenPageTag = "<IMG src=\"idx:0\">";

struct PageListRow {
  int page = 0;
  bool shown = false;
  /// Column 0: the picture tag and the page number "%3d".
  std::string column0;
  /// Column 1: the page's name from the text pool (CP932), empty when it has none.
  std::string name;
  /// Column 2: the page number in plain decimal.
  std::string column2;
};

/// The rows of the used pages in ascending order.
std::vector<PageListRow> BuildPageList(const Drawing& drawing);
/// The row of the current page, or -1 when no row holds it.
int CurrentPageRow(const std::vector<PageListRow>& rows, int currentPage);

/// Widths of the eight status-bar panels, pixels; panels 1 and 3 are buttons.
inline constexpr int kStatusBarPanelWidths[8] = {320, 80, 80, 80, 80, 80, 60, 50};
inline constexpr int kStatusBarPanelCount = 8;

class PageListLogic {
 public:
  explicit PageListLogic(MainWindowContext& context) : ctx_(context) {}

  // The three toggles under the list ("変更後も表示", "裏ページのカラー表示", "自動全体表示").
  bool viewCheck = false;
  bool backColorCheck = false;
  bool autoScalePage = true;

  /// A click on a cell of the row of page (column 0 picture, 1 name, 2 hidden). True when the
  /// pages changed, the list must then be rebuilt.
  bool ClickCell(int page, int column);
  /// Enter on the selected row: a click on its name.
  bool EnterOnRow(int page) { return ClickCell(page, 1); }
  /// Every page shown, pages not in use too.
  void AllPageShowClick();
  /// Every page hidden except the current one.
  void AllPageNotShowClick();
  /// The back-colour toggle has flipped to down: the redraw follows it.
  void BackColorCheckClick(bool down, RenderSettings& render);

  /// A click on status-bar panel 1 (the default value, typed as if by the user; a beep when the
  /// step offers none) or 3 (the grid).
  void StatusBarPanelClick(int panel);

 private:
  void AfterPageChange();
  MainWindowContext& ctx_;
};

}  // namespace orvel
