// The MILL start dialog on Qt widgets.
#include "cam/qt/TMillOpenDlg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "cam/qt/CamQtSupport.h"

namespace orvel {

// Lets the operator choose the post, material and work thickness for a MILL run. FormShow fills
// the form of the rules and then the controls, so it belongs before showing. Changing the post or
// pressing OK goes the other way: PushForm first, then the rule, which for OK also decides whether
// the dialog closes.
TMillOpenDlg::TMillOpenDlg(QWidget* parent, CamRunState& run) : QDialog(parent), rules_(run) {
  setObjectName(QStringLiteral("MillOpenDlg"));
  setWindowTitle(U("ＭＩＬＬ開始ダイアログ"));
  combo_ = new QComboBox(this);
  combo_->setObjectName(QStringLiteral("MillPostCombo"));
  combo_->setEditable(true);
  combo_->setMinimumWidth(220);
  connect(combo_, &QComboBox::currentTextChanged, this, &TMillOpenDlg::MillPostComboChange);

  auto* box = new QGroupBox(U("材質"), this);
  box->setObjectName(QStringLiteral("MaterialNo"));
  // PullForm calls button(i) for each i below kMaterialCount, and button() gives null for an
  // unknown id, so there must be at least that many captions here. The texts come later from the
  // post.
  material_ = AddRadioGroup(box, {"", "", "", "", ""}, 1);

  thickness_ = NamedEdit(this, "WorkHeightEdit", 100);
  auto* form = new QFormLayout;
  form->addRow(U("ポスト名"), combo_);
  form->addRow(box);
  form->addRow(U("ワークの厚み"), thickness_);
  form->addRow(new QLabel(U("※許容範囲 : 0.1～1000"), this));

  QHBoxLayout* buttons = OkCancelRow(this, "OKBtn", [this] { OKBtnClick(); });
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
}

void TMillOpenDlg::PullForm() {
  const MillOpenForm& f = rules_.form;
  // Refilling the combo emits currentTextChanged several times. The flag stops MillPostComboChange
  // from pushing half-filled controls over the form that is being read here, f being a reference
  // to it.
  filling_ = true;
  combo_->clear();
  for (const std::string& post : f.posts) combo_->addItem(QString::fromStdString(post));
  combo_->setEditText(QString::fromStdString(f.postText));
  filling_ = false;
  for (int i = 0; i < kMaterialCount; ++i)
    material_->button(i)->setText(FromSjis(f.materials[static_cast<std::size_t>(i)]));
  CheckItem(material_, f.material);
  thickness_->setText(QString::fromStdString(f.thickness));
}

void TMillOpenDlg::PushForm() {
  MillOpenForm& f = rules_.form;
  f.postText = combo_->currentText().toStdString();
  f.material = CheckedItem(material_);
  f.thickness = thickness_->text().toStdString();
}

void TMillOpenDlg::FormShow() {
  rules_.FormShow();
  PullForm();
}

// The combo is editable, so this runs for typed text as well as for a picked item. Afterwards only
// the material names are renewed; the checked material and the thickness stay as the operator left
// them.
void TMillOpenDlg::MillPostComboChange() {
  if (filling_) return;
  PushForm();
  rules_.MillPostComboChange();
  for (int i = 0; i < kMaterialCount; ++i)
    material_->button(i)->setText(FromSjis(rules_.form.materials[static_cast<std::size_t>(i)]));
}

void TMillOpenDlg::OKBtnClick() {
  PushForm();
  // When the rules refuse, the dialog stays open with its entries.
  if (rules_.OKBtnClick()) accept();
}

}  // namespace orvel
