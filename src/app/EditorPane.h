// EditorPane: the rules of the side panel's small text editor (" Edit  "): new, open, save and
// save as of Shift-JIS text files (NC programs and the like), find, find next and replace with
// the program-wide search options, printing, the what's-new text of the Help menu and the
// question before unsaved text is dropped. The text control and the dialogs around it are
// reached through EditorPaneView, which the Qt pane implements; questions, messages and file
// dialogs go through the program-wide Ui.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/TextFile.h"
#include "platform/TextSearch.h"
#include "platform/Ui.h"

namespace orvel {

/// The filter of the text open and save dialogs (1 text, 2 NC data, 3 all files).
inline constexpr const char* kTextFileFilter =
    "テキストファイル(*.txt)|*.txt|ＮＣデータファイル(*.nc)|*.nc|全てのファイル(*.*)|*.*";
inline constexpr const char* kTextDefaultExtension = "txt";
/// The file name of a new text.
inline constexpr const char* kNewTextName = "noname.txt";
/// Caption of the question before an open drops a modified text.
inline constexpr const char* kEditorOpenCaption = " Korvitan System Message";

/// What the editor pane's rules need of the text control and the dialogs around it.
/// Positions and lengths are UTF-16 units; rows are the control's lines from 0.
class EditorPaneView {
 public:
  virtual ~EditorPaneView() = default;

  virtual std::u16string Text() const = 0;
  /// Replaces the whole text; the caret goes to the start.
  virtual void SetText(std::u16string_view text) = 0;
  virtual std::size_t SelStart() const = 0;
  virtual std::size_t SelLength() const = 0;
  virtual void Select(std::size_t start, std::size_t length) = 0;
  /// Replaces the selection by text; the caret ends after it, nothing selected.
  virtual void ReplaceSelection(std::u16string_view text) = 0;
  /// Puts the caret at position, nothing selected.
  virtual void SetCaret(std::size_t position) = 0;
  virtual bool Modified() const = 0;
  virtual void SetModified(bool modified) = 0;
  virtual int RowOf(std::size_t position) const = 0;
  virtual int TopRow() const = 0;
  virtual void SetTopRow(int row) = 0;
  /// How many rows the control shows.
  virtual int VisibleRows() const = 0;

  /// The status line under the pane's buttons.
  virtual void ShowFileName(const std::string& name) = 0;
  /// Slides the pane out of the side panel unless it is out already.
  virtual void RollOut() = 0;

  /// What the search form's OK gives: the text and the options as edited.
  using SearchEdited = std::function<void(const std::u16string& what, SearchOptions options)>;
  using ReplaceEdited =
      std::function<void(const std::u16string& what, const std::u16string& with, SearchOptions options)>;
  /// The search form showing what and options; returns at once and hands the edits to then on
  /// OK, nothing when cancelled.
  virtual void SearchDialog(const std::u16string& what, SearchOptions options, SearchEdited then) = 0;
  /// The replace form showing what, with and options; returns at once and hands the edits to
  /// then on OK, nothing when cancelled.
  virtual void ReplaceDialog(const std::u16string& what, const std::u16string& with, SearchOptions options,
                             ReplaceEdited then) = 0;
  /// The confirmation of one replacement, placed beside the caret; returns at once and then
  /// gets the answer.
  virtual void ConfirmReplace(const std::string& question, std::function<void(ReplaceAnswer)> then) = 0;
  /// The print dialog; on OK the text is printed with jobTitle as the print job's name.
  virtual void Print(const std::u16string& text, const std::string& jobTitle) = 0;
};

class EditorPane {
 public:
  /// mainCaption: the main window's caption (the caption of the New question).
  EditorPane(EditorPaneView& view, std::string mainCaption);

  /// The status line's file name: empty at start, "noname.txt" after New, else a path.
  const std::string& FileName() const { return fileName_; }
  /// The search and replacement texts of the pane (empty at start).
  std::u16string findText;
  std::u16string replaceText;

  void EditFileNewClick();
  void EditFileOpenClick();
  void EditFileSaveClick();
  void EditFileSaveAsClick();
  /// Searches findText from the selection with EditorSearchOptions(); a hit is selected and
  /// scrolled to, none beeps. True on a hit.
  bool FindInEditor();
  void EditFindClick();
  void EditFindNextClick();
  void EditReplaceClick();
  void EditPrintClick();
  /// Loads the what's-new text (path: the program folder's Orvel6.txt) and rolls the pane out.
  void WhatsNewItemClick(const std::string& path);
  /// Lines other parts write into the pane (the page list, the post lists), CP932: they replace
  /// the text, count as a change and roll the pane out.
  void ShowLines(const std::vector<std::string>& cp932Lines);
  /// Before the program ends: a modified text asks first. Whether it may be dropped when that
  /// is known at once, else nullopt and later gets the answer when the user gives it.
  std::optional<bool> CloseQuery(std::function<void(bool)> later = {});

  /// The save-as path for the name chosen in the dialog and its filter: 1 the extension
  /// becomes ".txt", 2 ".nc", any other the name as chosen.
  static std::string SaveAsPath(const std::string& chosen, int filterIndex);

 private:
  /// The question before a modified text is dropped: whether it may go when known at once,
  /// else nullopt and later gets the answer.
  std::optional<bool> MayDropText(std::function<void(bool)> later);
  /// Runs then once a modified text may be dropped (at once for an unmodified one).
  void WhenTextMayDrop(std::function<void()> then);
  /// New without asking: an empty "noname.txt".
  void StartNewText();
  /// Save as to the path the dialog chose, its overwrite answered.
  void SaveAsChosen(const std::string& path);
  /// Replaces hits of findText by replaceText from the selection on, as the options say: each
  /// confirmed first when they ask for it (going on from the answer), all of them or one.
  void ReplaceHits(const std::string& question);
  /// Replaces the hit selected.
  void ReplaceSelectedHit();
  /// Loads path into the control; a failure is reported and changes nothing.
  bool Load(const std::string& path);
  /// Writes the text to path; a failure is reported and changes nothing.
  bool SaveTo(const std::string& path);
  void SetFileName(const std::string& name);

  EditorPaneView& view_;
  std::string mainCaption_;
  std::string fileName_;
  TextFileFormat format_;
  std::string folder_;  // where the file dialogs start: the last file's folder
  AskerLife life_;      // the asker of the pane's questions
};

}  // namespace orvel
