// TMillOpenDlg: the MILL start dialog ("ＭＩＬＬ開始ダイアログ") on Qt widgets: the post to use
// (loaded into the program's tables as soon as it is chosen), the material and the work
// thickness. Its rules are MillOpenEditor's.
#pragma once

#include <QDialog>

#include "cam/MillOpenRules.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;

namespace orvel {

class TMillOpenDlg : public QDialog {
  Q_OBJECT
 public:
  TMillOpenDlg(QWidget* parent, CamRunState& run);

  /// Fills the dialog from the program's posts and run record, before it is shown.
  void FormShow();
  MillOpenEditor& Rules() { return rules_; }
  QComboBox* PostCombo() const { return combo_; }
  QButtonGroup* Materials() const { return material_; }
  QLineEdit* Thickness() const { return thickness_; }
  void OKBtnClick();

 private:
  void MillPostComboChange();
  void PullForm();
  void PushForm();

  MillOpenEditor rules_;
  QComboBox* combo_;
  QButtonGroup* material_;
  QLineEdit* thickness_;
  bool filling_ = false;
};

}  // namespace orvel
