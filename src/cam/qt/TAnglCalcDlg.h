// TAnglCalcDlg: the taper-angle calculator ("共取り角度計算") on Qt widgets: the work height T,
// the offset O and the clearance C, the angle in degrees and in degrees, minutes and seconds on
// two buttons, and a picture of what T, O and C measure. Choosing a result button closes the
// dialog with that text for the CUT page's angle label.
#pragma once

#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;

namespace orvel {

class TAnglCalcDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TAnglCalcDlg(QWidget* parent);

  /// Opens the dialog inside the main window and returns at once; whenChosen runs with the
  /// chosen result's text when one is chosen (not after "キャンセル").
  void Execute(std::function<void(const QString& chosen)> whenChosen);

  QLineEdit* Edit(int i) const;
  QPushButton* Result(int i) const { return i == 0 ? button1_ : button2_; }
  /// Any of the three edits changed: the results are computed again (kept while one reads 0).
  void Edit1Change();
  void Button1Click();
  void Button2Click();
  /// The text chosen by the last result button.
  const QString& Chosen() const { return chosen_; }

 private:
  QLineEdit *edit1_, *edit2_, *edit3_;
  QPushButton *button1_, *button2_;
  QString chosen_;
};

}  // namespace orvel
