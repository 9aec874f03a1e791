// DimEditDlg: the dimension text editor ("寸法編集") on Qt widgets — the value text, the
// second text of a coordinate dimension, the deviation texts and the measured value, the
// decoration, degree-minute-second and fit buttons and OK/ｷｬﾝｾﾙ. The rules are DimEditRules;
// this dialog shows them, converts Shift-JIS and keeps typed texts within what a drawing
// file stores. The program creates it once and shows it inside the main window for every edit.
#pragma once

#include <QDialog>
#include <cstdint>

#include "annotation/DimEditRules.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace orvel {

class DimEditDlg : public QDialog {
  Q_OBJECT
 public:
  explicit DimEditDlg(QWidget* parent = nullptr);

  /// Loads the entity's texts, before the dialog is shown; its OK writes them into the
  /// drawing (not yet drawn again).
  void FormShow(TChildForm& form, std::int32_t entity);

  /// The control of an object name ("DimText", "OutAdd", "sh6" ...), for tests.
  QWidget* Control(const char* name) const;

 public slots:
  /// OK: writes the texts back; the dialog stays open when the drawing cannot take them.
  void accept() override;

 private:
  QPushButton* Button(const char* name, const QString& caption, const QString& hint);
  /// Runs a button of the rules on the texts as they stand in the fields.
  template <typename Action>
  void Run(Action action);
  void ToRules();
  void FromRules();

  TChildForm* form_ = nullptr;
  DimEditRules rules_;
  QLineEdit* dimText_;
  QLineEdit* dimExt_;
  QLineEdit* hiLimit_;
  QLineEdit* loLimit_;
  QLineEdit* realData_;
  QCheckBox* dimTextAdd_;
  QCheckBox* kousaAdd_;
};

}  // namespace orvel
