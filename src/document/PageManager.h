// The page manager's rules (the "ページ管理" dialog shows them): the 256 pages of a drawing
// window as grid rows, switching, creating, showing and hiding pages, editing a page's paper,
// orientation, scales and names, copying settings, the dimension-scale calculation, the page
// report, and copying, moving and deleting whole pages with their elements. Every operation
// that moves elements between pages empties the undo journals, as a page switch does, so an
// undo can never revive elements on a page that was freed meanwhile. Its questions are asked in
// the main window and answered later: what they guard happens with the answer.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Ui.h"

namespace orvel {

class TChildForm;

/// Grid pictures: the current-page marker, a free page, a hidden page, a shown page.
enum PagePicture { kPictureNone = -1, kPictureCurrent = 0, kPictureFree = 1, kPictureHidden = 2, kPictureShown = 3 };

/// Grid columns.
enum PageColumn { kColumnShown = 0, kColumnNumber, kColumnName, kColumnScale, kColumnDimScale,
                  kColumnPaper, kColumnOrientation, kColumnFrame, kPageColumns };

/// What the destination dialog of a copy or move offers (texts CP932).
struct PageDestinationChoice {
  std::string caption;
  std::string initial;
  std::vector<std::string> items;
};

class PageManager {
 public:
  explicit PageManager(TChildForm& window);

  // Toggles of the dialog. viewCheck ("変更後も表示") keeps the old page shown on a switch;
  // autoScalePage fits the view to a page switched to; specCopy arms the settings copy.
  bool viewCheck = false;
  bool autoScalePage = true;
  bool specCopy = false;
  /// Set by every change of pages or settings; the dialog refreshes the page list on close.
  bool pagesChanged = false;
  /// The current page's row holds edits not yet stored (Update).
  bool updateEnabled = false;
  /// Runs after a question's answer acted (or declined), so that the dialog shows the pages
  /// as the answer left them; never after the manager or its window has gone.
  std::function<void()> answered;

  /// Prepares a showing: settings copy off, nothing changed yet, nothing to update.
  void Show();

  /// The text of a cell of page's row for columns 2-7 (CP932; empty for a free page).
  std::string Cell(int page, int column) const;
  /// The choices of a column's drop-down (CP932): the scales, papers and orientations, and the
  /// title-frame files of the TitleFolder setting's folder (TitleFrameFileNames); none for the
  /// page name, which is typed.
  std::vector<std::string> Choices(int column) const;
  /// The picture of the visibility column.
  int VisibilityPicture(int page) const;
  /// The current page, and whether a page is used.
  int CurrentPage() const;
  bool Used(int page) const;

  /// A click on a cell of page's row: settings copy, visibility, or a switch (a free page is
  /// created and switched to after the question's OK).
  void ClickCell(int page, int column);
  /// Stores the texts of the current page's row (CP932, columns 2-7, index by PageColumn).
  void Update(const std::array<std::string, kPageColumns>& row);
  /// The dimension scale for the drawing scale text ("0.#####"), or nullopt after the beep and
  /// the out-of-range box.
  std::optional<std::string> DimScaleFor(const std::string& drawingScale);
  void ShowAll();
  void HideAll();
  /// Copies the current page's settings to every other page after the question's Yes.
  void SpecAllCopy();
  /// The lines of the page report (CP932, as the drawing's texts) for the caption (CP932).
  std::vector<std::string> Report(const std::string& caption) const;

  /// The destination dialog of a page copy (copy) or move.
  PageDestinationChoice Destination(bool copy) const;
  /// Copies the current page with its elements to the page the text names (onto page 0 after
  /// the question whether to erase it).
  void CopyPageTo(const std::string& destination);
  /// Moves the current page with its elements to the page the text names (onto page 0 after
  /// the same question).
  void MovePageTo(const std::string& destination);
  /// Deletes the current page after the question.
  void DeletePage();
  /// A page row dragged from source and dropped on dest's row (copy with Ctrl at the press
  /// and the drop; onto page 0 after the question).
  void Drop(int source, int dest, bool copy);
  /// Whether a drag may start from page's number cell (page 0 only with Ctrl).
  bool CanDrag(int page, bool ctrl) const;

 private:
  void SwitchTo(int page);
  /// Asks a question; then runs with its button when the answer comes, while this manager and
  /// its window live (its life is inside the window's), and answered after it.
  void Ask(const std::string& text, MsgIcon icon, MsgButtons buttons, std::function<void(MsgResult)> then);
  /// Page 0's elements erased, then then, after the question's OK.
  void ErasePage0Then(std::function<void()> then);
  bool CopyFits(int page);
  void CopyElements(int from, int to);
  void CopyNames(int from, int to);
  void CopyPage(int from, int to);
  void MovePage(int from, int to);
  void DeletePageNow(int page);
  void DropOnto(int source, int dest, bool copy);
  void Finish(bool direct);

  TChildForm& w_;
  /// The asker of the manager's questions, inside its window's life.
  AskerLife life_;
};

/// Reads a destination text as a page number: leading blanks, an optional sign, the digits up
/// to the first other character; 0 when there are none.
int ParsePageNumber(const std::string& text);
/// The general real format of the grid: the shortest text with up to 15 significant digits.
std::string FormatScale(double v);

/// Registers the page manager as transparent operation 1: it asks the main window's page
/// manager dialog (QuestionKind::PageManager) and lasts until the dialog closes. Without the
/// dialog it only beeps.
void RegisterPageManager();

}  // namespace orvel
