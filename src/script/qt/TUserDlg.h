// TUserDlg: the dialog a script builds from the user-dialog model — its labels, edit boxes,
// check boxes and pictures at their pixel positions, the frame and OK and Cancel (no tab
// stops). The visible edit box with the lowest number has the focus when it opens.
#pragma once

#include <QDialog>
#include <array>
#include <functional>

#include "script/ScriptUserDialog.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvel {

class TUserDlg final : public QDialog {
  Q_OBJECT
 public:
  /// Laid out as the model says, widened where its caption would not fit the title bar.
  explicit TUserDlg(const UserDialog& model, QWidget* parent = nullptr);

  /// The entries (edit texts, check states) back into the model.
  void WriteBack(UserDialog& model) const;

  QPushButton* OkBtn() const { return ok_; }
  QPushButton* CanBtn() const { return cancel_; }
  QLineEdit* Edit(int i) const { return edits_[static_cast<std::size_t>(i)]; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  std::array<QLineEdit*, UserDialog::kEdits> edits_{};
  std::array<QCheckBox*, UserDialog::kCheckBoxes> checks_{};
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  int focused_ = -1;
};

/// Opens the model's dialog inside window (OpenInWindow) and returns it at once; when it
/// closes, whenDone gets whether OK was chosen and the model with the entries written back (on
/// Cancel too: the entries stay for a second ShowDlg, as the controls keep them). The dialog
/// goes after whenDone.
TUserDlg* OpenUserDialog(const UserDialog& model, QWidget& window,
                         std::function<void(bool ok, const UserDialog& entries)> whenDone);

}  // namespace orvel
