// TToolDlg: the tool table dialog ("　工具登録") on Qt widgets. The rules (what is shown, stored,
// refused, copied, dropped and listed) are ToolTableEditor's; this dialog shows its form and
// hands it the user's actions.
#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "cam/ToolTableRules.h"

class QButtonGroup;
class QLabel;
class QLineEdit;

namespace orvel {

class PostGrid;

class TToolDlg : public QDialog {
  Q_OBJECT
 public:
  /// sendToEditor receives the tool list's lines (CP932) for the main window's editor pane.
  TToolDlg(QWidget* parent, MillPostFile& post,
           std::function<void(const std::vector<std::string>&)> sendToEditor);

  /// Opens the dialog inside the main window for the post at postCaption with these material
  /// names (CP932); returns at once.
  void Execute(const std::array<std::string, kMaterialCount>& materials, const std::string& postCaption);

  /// Shown before exec: every row named, tool 1 current and shown, material labels copied.
  void FormShow(const std::array<std::string, kMaterialCount>& materials, const std::string& postCaption);
  ToolTableEditor& Rules() { return rules_; }
  PostGrid* Grid() const { return grid_; }
  /// The form into the widgets and back.
  void PullForm();
  void PushForm();

  void CloseBtnClick();
  void DelBtnClick();
  void CopyBtnClick();
  void ToolListWorpClick();

 private:
  void StringGridSelectCell(int row, int previous);
  void StringGridDragDrop(int startRow, int dropRow, bool ctrl);
  void RefreshName(int toolIndex);

  ToolTableEditor rules_;
  std::function<void(const std::vector<std::string>&)> sendToEditor_;
  std::string postCaption_;
  PostGrid* grid_;
  QButtonGroup* toolType_;
  QButtonGroup* sync_;
  QLineEdit *dia_, *l1_, *l2_, *tCode_, *hCode_, *dCode_, *mCode_;
  QLineEdit *g1_, *q1_, *change_, *g2_, *q2_;
  std::array<QLineEdit*, kMaterialCount> s_{}, f_{};
  std::array<QLabel*, kMaterialCount> mat_{};
  QLineEdit *xyStep_, *zStep_, *xyOver_, *zOver_;
};

}  // namespace orvel
