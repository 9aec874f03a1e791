// The CUT start dialog on Qt widgets.
#include "cam/qt/TCutOpenDlg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "cam/qt/CamQtSupport.h"

namespace orvel {

// Lets the operator pick a CUT post and one of its conditions, passing everything through the form
// of rules_. FormShow has to run before the dialog is shown: it fills the form and then the
// controls. Each later change or OK copies the controls back with PushForm before the rules are
// called, and the rules decide whether OK closes the dialog.
TCutOpenDlg::TCutOpenDlg(QWidget* parent, CamRunState& run) : QDialog(parent), rules_(run) {
  setObjectName(QStringLiteral("CutOpenDlg"));
  setWindowTitle(U("ＣＵＴ開始ダイアログ"));
  combo_ = new QComboBox(this);
  combo_->setObjectName(QStringLiteral("CutPostCombo"));
  combo_->setEditable(true);
  combo_->setMinimumWidth(220);
  connect(combo_, &QComboBox::currentTextChanged, this, &TCutOpenDlg::CutPostComboChange);
  auto* box = new QGroupBox(U("材質"), this);
  box->setObjectName(QStringLiteral("MaterialNo"));
  conditions_ = AddRadioGroup(box, std::vector<const char*>(kCutConditions, ""), 2);
  auto* form = new QFormLayout;
  form->addRow(U("ポスト名"), combo_);
  form->addRow(box);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(OkCancelRow(this, "OKBtn", [this] { OKBtnClick(); }));
}

void TCutOpenDlg::ShowConditions() {
  for (int i = 0; i < kCutConditions; ++i)
    conditions_->button(i)->setText(FromSjis(rules_.form.conditions[static_cast<std::size_t>(i)]));
}

void TCutOpenDlg::PushForm() {
  rules_.form.postText = combo_->currentText().toStdString();
  rules_.form.condition = CheckedItem(conditions_);
}

void TCutOpenDlg::FormShow() {
  rules_.FormShow();
  // clear, addItem and setEditText all emit currentTextChanged. Unguarded, the slot would push the
  // emptied combo text into form.postText before setEditText reads it, and the post would be lost.
  filling_ = true;
  combo_->clear();
  for (const std::string& post : rules_.form.posts) combo_->addItem(QString::fromStdString(post));
  combo_->setEditText(QString::fromStdString(rules_.form.postText));
  filling_ = false;
  ShowConditions();
  CheckItem(conditions_, rules_.form.condition);
}

void TCutOpenDlg::CutPostComboChange() {
  if (filling_) return;
  PushForm();
  rules_.CutPostComboChange();
  // Only the captions are refreshed; the checked condition stays as it was.
  ShowConditions();
}

void TCutOpenDlg::OKBtnClick() {
  PushForm();
  if (rules_.OKBtnClick()) accept();
}

}  // namespace orvel
