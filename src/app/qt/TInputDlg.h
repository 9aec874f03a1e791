// TInputDlg: the value-input dialog a drawing window shows when the user starts typing in a
// step that accepts typed input. One editable combo box with the ready list the step offers and
// the file button "..."; Enter checks and evaluates the text by the rules of ValueInput.h and
// closes with what was typed as the answer; Esc cancels. Both value dialogs are shown inside
// the main window (InWindowDialog.h): the keys typed after the one that opened the dialog go
// into it, and those typed after its Enter to the drawing, in their order.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "app/MainActions.h"
#include "app/ValueInput.h"

class QComboBox;
class QLabel;
class QToolButton;

namespace orvel {

class TChildForm;

class TInputDlg : public QDialog {
  Q_OBJECT
 public:
  /// How the dialog ended: Ok (dispatch a typed value), Retry (the file button: choose a
  /// symbol file), Cancel (nothing).
  enum Outcome { kCancel = 0, kOk = 1, kRetry = 2 };

  /// mainWindow: the window the dialog is shown in (not owned).
  explicit TInputDlg(QWidget* mainWindow);

  /// Opens the dialog inside the main window for the window form with the typed start text
  /// (UTF-8) and returns; whenDone gets the outcome when it closes, after the keyboard went
  /// back to keyboardAfter. False when it is open already.
  bool Open(TChildForm& form, const QString& startText, const ValueInputLists& lists,
            std::function<void(Outcome)> whenDone, QWidget* keyboardAfter);

  QComboBox* ComboBox() const { return combo_; }
  /// What the dialog answers when it closes with kOk: the number, pair or text typed, or the
  /// list item's number.
  const QuestionAnswer& Answer() const { return answer_; }
  QToolButton* FileOpenButton() const { return fileButton_; }

  /// Enter in the combo box (ComboBoxKeyDown).
  void ComboBoxEnter();
  /// A list item chosen (ComboBoxClick).
  void ComboBoxClick(int index);
  void FileOpenButtonClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void ShowInputError(const std::string& message);

  QWidget* mainWindow_;
  QComboBox* combo_;
  QToolButton* fileButton_;
  TChildForm* form_ = nullptr;
  std::int32_t flags_ = 0;
  QString caption_;
  QuestionAnswer answer_;
};

/// TInputMinMaxDlg: a combo box with the allowed minimum and maximum beside it, filled and
/// read by the text-size and false-scale buttons.
class TInputMinMaxDlg : public QDialog {
  Q_OBJECT
 public:
  /// mainWindow: the window the dialog is shown in, centred (not owned).
  explicit TInputMinMaxDlg(QWidget* mainWindow);
  /// Opens request inside the main window and returns; after OK, whenOk gets the combo box's
  /// text (UTF-8). False when it is open already.
  bool Open(const MinMaxRequest& request, std::function<void(const std::string&)> whenOk);
  QComboBox* ComboBox() const { return combo_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* mainWindow_;
  QLabel* min_;
  QLabel* max_;
  QComboBox* combo_;
};

}  // namespace orvel
