// TMillPostDlg: the MILL post editor ("ミーリングポスト編集") on Qt widgets: four code editors,
// the material names, the numbers and options of the post, and the buttons to the tool and
// process dialogs and the two saves. Its rules are MillPostEditor's; the window caption is the
// path being edited.
#pragma once

#include <QDialog>
#include <array>

#include "cam/MillPostEditor.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

namespace orvel {

class TProcDlg;
class TToolDlg;

class TMillPostDlg : public QDialog {
  Q_OBJECT
 public:
  TMillPostDlg(QWidget* parent, TToolDlg* toolDlg, TProcDlg* procDlg);

  MillPostEditor& Rules() { return rules_; }
  /// Loads path and shows it; a new post for path.
  void ShowPostFile(const std::string& path);
  void SetDefaultPost(const std::string& path);
  /// The main window's "ミルポスト編集" after its idle command: the open dialog, then the
  /// editor inside the main window (not when the open dialog was cancelled).
  void MillPostEditBtnClick();

  void PullForm();
  void PushForm();
  QPlainTextEdit* CodeEditor(int i) const { return code_[static_cast<std::size_t>(i)]; }

  void SaveEndBtnClick();
  void SaveAsClick();
  void ToolBtnClick();
  void ProcBtnClick();

 private:
  void ShowCaption();

  MillPostEditor rules_;
  TToolDlg* toolDlg_;
  TProcDlg* procDlg_;
  std::array<QPlainTextEdit*, kCodeEditors> code_{};
  std::array<QLineEdit*, kMaterialCount> mat_{};
  QLineEdit *initZ_, *apHight_, *stndThick_;
  QCheckBox *floatOut_, *toolOptimize_, *seqnNo_, *oNo_, *g43M01_, *rOut_, *contROut_;
  QButtonGroup *atcMode_, *floatRound_, *ext_;
};

}  // namespace orvel
