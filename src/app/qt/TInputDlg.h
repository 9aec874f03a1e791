// TInputDlg: the value-input dialog a drawing window shows when the user starts typing in a
// step that accepts typed input. One editable combo box with the ready list the step offers and
// the file button "..."; Enter checks and evaluates the text by the rules of ValueInput.h and
// leaves the result in RunState's input globals; Esc cancels.
#pragma once

#include <QDialog>
#include <QPointer>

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

  /// mainWindow: the window the dialog is placed against (not owned).
  explicit TInputDlg(QWidget* mainWindow);

  /// Shows the dialog modally for the active window form with the typed start text (UTF-8).
  Outcome Execute(TChildForm& form, const QString& startText, const ValueInputLists& lists);

  QComboBox* ComboBox() const { return combo_; }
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
  /// The widget that had the keyboard focus when the dialog was opened (the drawing window).
  QPointer<QWidget> returnTo_;
  QString caption_;
};

/// TInputMinMaxDlg: a combo box with the allowed minimum and maximum beside it, filled and
/// read by the text-size and false-scale buttons.
class TInputMinMaxDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TInputMinMaxDlg(QWidget* parent);
  /// Shows request modally; true after OK with the combo box's text (UTF-8) in text.
  bool Execute(const MinMaxRequest& request, std::string& text);
  QComboBox* ComboBox() const { return combo_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLabel* min_;
  QLabel* max_;
  QComboBox* combo_;
};

}  // namespace orvel
