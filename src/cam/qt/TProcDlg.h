// TProcDlg: the process table dialog ("　行程登録ダイアログ") on Qt widgets; its rules are
// ProcessTableEditor's.
#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "cam/ProcessTableRules.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace orvel {

class PostGrid;

class TProcDlg : public QDialog {
  Q_OBJECT
 public:
  TProcDlg(QWidget* parent, MillPostFile& post,
           std::function<void(const std::vector<std::string>&)> sendToEditor);

  /// Opens the dialog inside the main window for the post at postCaption; returns at once.
  void Execute(const std::string& postCaption);
  /// Shown before exec: names, the step boxes' tool lists, process 1 current and shown.
  void FormShow(const std::string& postCaption);
  ProcessTableEditor& Rules() { return rules_; }
  PostGrid* Grid() const { return grid_; }
  QComboBox* ToolNo(int step) const { return toolNo_[static_cast<std::size_t>(step)]; }
  QLineEdit* ToolName(int step) const { return toolName_[static_cast<std::size_t>(step)]; }
  void PullForm();
  void PushForm();

  void CloseBtnClick();
  void DelBtnClick();
  void ProcListWorpClick();

 private:
  void StringGridSelectCell(int row, int previous);
  void StringGridDragDrop(int startRow, int dropRow, bool ctrl);
  void ToolNoChange(int step);

  ProcessTableEditor rules_;
  std::function<void(const std::vector<std::string>&)> sendToEditor_;
  std::string postCaption_;
  PostGrid* grid_;
  QLineEdit* procName_;
  std::array<QComboBox*, kProcessSteps> toolNo_{};
  std::array<QLineEdit*, kProcessSteps> toolName_{}, rapid_{}, depth_{}, mac_{};
  std::array<QCheckBox*, kProcessSteps> g99_{}, topOn_{};
};

}  // namespace orvel
