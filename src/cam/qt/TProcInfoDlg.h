// TProcInfoDlg: the process confirmation dialog ("行程情報") on Qt widgets; its rules are
// ProcessInfoEditor's. A hole command fills it (ShowProcInfo), the main window shows it inside
// itself and, after OK, the drilling writer reads the R and Z texts of its steps.
#pragma once

#include <QDialog>
#include <QPoint>
#include <array>
#include <string>

#include "cam/ProcessInfoRules.h"

class QGroupBox;
class QLabel;
class QLineEdit;

namespace orvel {

class TProcInfoDlg : public QDialog {
  Q_OBJECT
 public:
  TProcInfoDlg(QWidget* mainWindow, MillPostFile& post, CamRunState& run);

  /// The run's labels (UTF-8), set when a MILL run starts.
  void SetRunLabels(const QString& post, const QString& material, const QString& thickness);
  /// The process name label (CP932), set by the hole commands.
  void SetProcName(const std::string& cp932Name);
  /// Fills the dialog for the named process: its index, or -1 after the warning.
  int ShowProcInfo(const std::string& cp932Name);

  ProcessInfoEditor& Rules() { return rules_; }
  /// The form as last confirmed (R and Z texts of each step).
  const ProcessInfoForm& Form() const { return rules_.form; }
  QLineEdit* Edit(char field, int step) const;
  void PullForm();
  void PushForm();
  void OkBtnClick();

 private:
  ProcessInfoEditor rules_;
  QLabel *postName_, *workName_, *procName_, *workT_, *depth_;
  std::array<QGroupBox*, kProcessSteps> group_{};
  std::array<std::array<QLineEdit*, 5>, kProcessSteps> edits_{};  // T, H, M, R, Z
};

/// Where the CAM dialogs that sit beside the drawing are shown in the main window: 30 pixels
/// right of and below its top-left corner.
inline constexpr QPoint kBesideMainWindow{30, 30};

}  // namespace orvel
