// EditPane: the side panel's editor pane " Edit  " (EditPanel) on Qt widgets: the button panel
// AdvPanel4 (new, open, save, save as, find, find next, replace, print) with the file name
// under it, and the text editor Editor. The behaviour is EditorPane's; this widget is its
// text control and dialogs.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "app/EditorPane.h"

class QLabel;
class QPlainTextEdit;
class QPrinter;

namespace orvel {

class TFormReplace;
class TFormSearch;

class EditPane : public QWidget, public EditorPaneView {
  Q_OBJECT
 public:
  /// rollOut brings this pane to the front of the side panel; mainCaption is the main
  /// window's caption.
  EditPane(QWidget* parent, std::function<void()> rollOut, const std::string& mainCaption);
  ~EditPane() override;

  EditorPane& Rules() { return *rules_; }
  QPlainTextEdit* Editor() const { return editor_; }
  QLabel* FileNameLine() const { return fileName_; }
  TFormSearch* SearchForm() const { return searchForm_; }
  TFormReplace* ReplaceForm() const { return replaceForm_; }

  // EditorPaneView
  std::u16string Text() const override;
  void SetText(std::u16string_view text) override;
  std::size_t SelStart() const override;
  std::size_t SelLength() const override;
  void Select(std::size_t start, std::size_t length) override;
  void ReplaceSelection(std::u16string_view text) override;
  void SetCaret(std::size_t position) override;
  bool Modified() const override;
  void SetModified(bool modified) override;
  int RowOf(std::size_t position) const override;
  int TopRow() const override;
  void SetTopRow(int row) override;
  int VisibleRows() const override;
  void ShowFileName(const std::string& name) override;
  void RollOut() override;
  void SearchDialog(const std::u16string& what, SearchOptions options, SearchEdited then) override;
  void ReplaceDialog(const std::u16string& what, const std::u16string& with, SearchOptions options,
                     ReplaceEdited then) override;
  void ConfirmReplace(const std::string& question, std::function<void(ReplaceAnswer)> then) override;
  void Print(const std::u16string& text, const std::string& jobTitle) override;

 private:
  QPlainTextEdit* editor_;
  QLabel* fileName_;
  TFormSearch* searchForm_;
  TFormReplace* replaceForm_;
  std::function<void()> rollOut_;
  std::unique_ptr<EditorPane> rules_;
};

/// Prints text (lines as they stand, long ones wrapped) in font on printer under jobTitle.
void PrintPlainText(QPrinter& printer, const QString& text, const QFont& font, const QString& jobTitle);

}  // namespace orvel
