// TCutOpenDlg: the CUT start dialog ("ＣＵＴ開始ダイアログ") on Qt widgets: the post to use
// (loaded as soon as it is chosen) and its cutting condition. Its rules are CutOpenEditor's.
#pragma once

#include <QDialog>

#include "cam/CutPostEditor.h"

class QButtonGroup;
class QComboBox;

namespace orvel {

class TCutOpenDlg : public QDialog {
  Q_OBJECT
 public:
  TCutOpenDlg(QWidget* parent, CamRunState& run);

  /// Fills the dialog from the program's posts and run record, before it is shown.
  void FormShow();
  CutOpenEditor& Rules() { return rules_; }
  QComboBox* PostCombo() const { return combo_; }
  QButtonGroup* Conditions() const { return conditions_; }
  void OKBtnClick();

 private:
  void CutPostComboChange();
  void ShowConditions();
  void PushForm();

  CutOpenEditor rules_;
  QComboBox* combo_;
  QButtonGroup* conditions_;
  bool filling_ = false;
};

}  // namespace orvel
