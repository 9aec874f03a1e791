// TCutPostDlg: the CUT post editor ("カット用定義ファイル編集") on Qt widgets, three pages:
// "条件設定" (the shown condition's name and code blocks A-G, the condition track bar),
// "オプション設定１" (the option texts, the general switches and limits, digits and extension)
// and "オプション設定２" (the round-hole and coreless options). Its rules are CutPostEditor's;
// the window caption is the path being edited.
#pragma once

#include <QDialog>
#include <array>

#include "cam/CutPostEditor.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSlider;

namespace orvel {

class TCutPostDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TCutPostDlg(QWidget* parent);

  CutPostEditor& Rules() { return rules_; }
  void ClearPost(const std::string& path);
  void LoadPost(const std::string& path);
  /// The main window's "カットポスト編集" after its idle command: the open dialog, then the
  /// editor inside the main window when a post was loaded or made.
  void CutPostEditBtnClick();

  void PullForm();
  void PushForm();
  QPlainTextEdit* Block(int i) const { return blocks_[static_cast<std::size_t>(i)]; }
  QSlider* TrackBar() const { return trackBar_; }

  void OkBtnClick();
  void SaveAsClick();

 private:
  void TrackBarChange(int position);
  void PullCondition();
  void ShowCaption();

  CutPostEditor rules_;
  QLineEdit* name_;
  std::array<QPlainTextEdit*, kCutCodeBlocks> blocks_{};
  QSlider* trackBar_;
  QLabel* no_;
  QPlainTextEdit* option1_;
  QPlainTextEdit* option2_;
  std::array<QCheckBox*, kCutSwitchCount> switches_{};
  std::array<QComboBox*, kCutLimitCount> limits_{};
  QButtonGroup* floatRound_;
  QButtonGroup* ext_;
};

}  // namespace orvel
