// The text editors' search and replace forms on Qt widgets (shared by the editor pane and the
// script window): TFormSearch edits the search text, the case switch and the direction;
// TFormReplace adds the replacement text, the confirmation and replace-all switches. Both edit
// a SearchOptions set (TextSearch.h). ConfirmReplaceBesideCaret asks about one replacement in
// a box placed beside the editor's caret. Each is shown inside the main window and answers
// later.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "platform/TextSearch.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

namespace orvel {

class TFormSearch : public QDialog {
  Q_OBJECT
 public:
  explicit TFormSearch(QWidget* parent = nullptr, bool withReplace = false);

  /// What OK gives: the text and the options as edited.
  using SearchEdited = std::function<void(const std::u16string& what, SearchOptions options)>;
  /// Shows what and options inside window and returns at once; OK then hands the edits to
  /// then (Cancel hands nothing). false, with nothing done, when the form is open already.
  bool Edit(QWidget& window, const std::u16string& what, SearchOptions options, SearchEdited then);

  // The controls, for the replace form and for tests.
  void Fill(const std::u16string& what, SearchOptions options);
  std::u16string What() const;
  /// The options as the controls set them; bits the form has no control for stay as in base.
  SearchOptions Options(SearchOptions base) const;

 protected:
  QLineEdit* what_;
  QCheckBox* matchCase_;
  QRadioButton* up_;
  QRadioButton* down_;
  QLineEdit* with_ = nullptr;
  QCheckBox* confirm_ = nullptr;
  QCheckBox* all_ = nullptr;
};

class TFormReplace : public TFormSearch {
  Q_OBJECT
 public:
  explicit TFormReplace(QWidget* parent = nullptr);

  using ReplaceEdited =
      std::function<void(const std::u16string& what, const std::u16string& with, SearchOptions options)>;
  /// Shows the three values inside window and returns at once; OK then hands the edits to
  /// then (Cancel hands nothing). false, with nothing done, when the form is open already.
  bool Edit(QWidget& window, const std::u16string& what, const std::u16string& with, SearchOptions options,
            ReplaceEdited then);
  void Fill(const std::u16string& what, const std::u16string& with, SearchOptions options);
  std::u16string With() const;
};

/// Asks for the confirmation of one replacement (Yes, No, Cancel, All) with question (UTF-8)
/// in a box inside editor's window, placed beside its caret, and returns at once; then gets
/// the answer (closing the box counts as Cancel).
void ConfirmReplaceBesideCaret(QPlainTextEdit& editor, const std::string& question,
                               std::function<void(ReplaceAnswer)> then);

}  // namespace orvel
