// TSpecDlg: the drawing information dialog ("図面情報"): title, author, creation and update
// dates, memo of the active drawing. The rules (what is shown, how texts are cut and dates
// read) are in app/DrawingInfoRules.h; this dialog only shows them and converts Shift-JIS.
#pragma once

#include <QDialog>
#include <functional>

#include "app/DrawingInfoRules.h"

class QLineEdit;
class QPlainTextEdit;

namespace orvel {

class TSpecDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TSpecDlg(QWidget* parent = nullptr);

  /// Shows the dialog for info inside window and returns; when it closes with "更新",
  /// whenStored gets the fields to store; "ｷｬﾝｾﾙ" and Esc hand over nothing. Nothing is shown
  /// while the dialog is open already.
  void Edit(const DrawingInfo& info, QWidget& window, std::function<void(const DrawingInfoForm&)> whenStored);

  /// The dialog's fields (for showing and for tests).
  void FormShow(const DrawingInfoForm& form);
  DrawingInfoForm Fields() const;
  void MakeDateNowClick();
  void UpDateNowClick();

 private:
  QLineEdit* title_;
  QLineEdit* name_;
  QLineEdit* makeDate_;
  QLineEdit* upDate_;
  QPlainTextEdit* memo_;
};

}  // namespace orvel
