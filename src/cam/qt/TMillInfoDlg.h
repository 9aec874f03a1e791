// TMillInfoDlg: the tool-condition dialog ("ミーリング情報") on Qt widgets; its rules are
// MillInfoEditor's. A milling command fills it (ShowMillInfo), the main window shows it inside
// itself and, after OK, the command reads the values its rules confirmed.
#pragma once

#include <QDialog>

#include "cam/MillInfoRules.h"

class QGroupBox;
class QLabel;
class QLineEdit;

namespace orvel {

class TMillInfoDlg : public QDialog {
  Q_OBJECT
 public:
  TMillInfoDlg(QWidget* mainWindow, MillPostFile& post, CamRunState& run);

  /// The run's labels (UTF-8), set when a MILL run starts.
  void SetRunLabels(const QString& post, const QString& material, const QString& thickness);
  void ShowMillInfo(int toolIndex, double depth, int mode);

  MillInfoEditor& Rules() { return rules_; }
  QLineEdit* Edit(const char* name) const;
  void PullForm();
  void PushForm();
  void OkBtnClick();

 private:
  MillInfoEditor rules_;
  QLabel *postName_, *workName_, *workT_;
  QGroupBox* toolInfo_;
  QLineEdit *t_, *h_, *d_, *m_, *rapidZ_, *thick_, *xyStep_, *zStep_, *endZ_;
};

}  // namespace orvel
