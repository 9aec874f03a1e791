// The tool-condition dialog on Qt widgets.
#include "cam/qt/TMillInfoDlg.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "cam/qt/CamQtSupport.h"

namespace orvel {
namespace {

// Shows the cutting conditions of one tool and takes the operator's corrections. ShowMillInfo lets
// the rules fill their form and copies it into the edits; OkBtnClick copies the edits back and
// closes only if the rules agree. The end Z is the one field passed to the rules while it is
// typed, so its colour can warn at once. The run labels lie outside the form and are set
// separately.
void Show(QLineEdit* edit, const MillInfoEdit& value, bool yellow = false) {
  edit->setText(QString::fromStdString(value.text));
  // A disabled value is greyed even when yellow is asked for; yellow shows only on an enabled
  // edit.
  SetEditLook(edit, !value.enabled ? EditLook::Greyed : yellow ? EditLook::Yellow : EditLook::Plain);
}

}  // namespace

TMillInfoDlg::TMillInfoDlg(QWidget* mainWindow, MillPostFile& post, CamRunState& run)
    : QDialog(mainWindow), rules_(post, run) {
  setObjectName(QStringLiteral("MillInfoDlg"));
  setWindowTitle(U("ミーリング情報"));
  auto* labels = new QFormLayout;
  labels->addRow(U("機械:"), postName_ = NamedLabel(this, "PostName"));
  labels->addRow(U("材質:"), workName_ = NamedLabel(this, "WorkName"));
  labels->addRow(U("素材厚:"), workT_ = NamedLabel(this, "WorkT"));

  toolInfo_ = new QGroupBox(this);
  toolInfo_->setObjectName(QStringLiteral("ToolInfo"));
  auto* form = new QFormLayout(toolInfo_);
  // Edit finds these fields by object name, so the names are part of the interface, not just
  // labels.
  form->addRow(U("Ｔ"), t_ = NamedEdit(toolInfo_, "EditT"));
  form->addRow(U("Ｈ"), h_ = NamedEdit(toolInfo_, "EditH"));
  form->addRow(U("Ｄ"), d_ = NamedEdit(toolInfo_, "EditD"));
  form->addRow(U("Ｍ"), m_ = NamedEdit(toolInfo_, "EditM"));
  form->addRow(U("Ｒ点"), rapidZ_ = NamedEdit(toolInfo_, "EditRapidZ"));
  form->addRow(U("仕上げ代"), thick_ = NamedEdit(toolInfo_, "EditThick"));
  form->addRow(U("XYｽﾃｯﾌﾟ量"), xyStep_ = NamedEdit(toolInfo_, "EditXYStep"));
  form->addRow(U("Zｽﾃｯﾌﾟ量"), zStep_ = NamedEdit(toolInfo_, "EditZStep"));
  form->addRow(U("終了Ｚ"), endZ_ = NamedEdit(toolInfo_, "EditEndZ"));
  // textEdited fires for the user's typing only, not for setText, so PullForm can fill the edit
  // without starting the rule.
  connect(endZ_, &QLineEdit::textEdited, this, [this](const QString& text) {
    // Only the end Z is pushed here; the other edits wait for PushForm on OK.
    rules_.form.endZ.text = text.toStdString();
    rules_.EditEndZChange();
    SetEditLook(endZ_, rules_.form.endZBeyondTool ? EditLook::Yellow : EditLook::Plain);
  });

  QHBoxLayout* buttons = OkCancelRow(this, "OkBtn", [this] { OkBtnClick(); });
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(labels);
  layout->addWidget(toolInfo_);
  layout->addLayout(buttons);
}

// The search covers only the children of toolInfo_, and an unknown name gives null.
QLineEdit* TMillInfoDlg::Edit(const char* name) const {
  return toolInfo_->findChild<QLineEdit*>(QString::fromLatin1(name));
}

// PullForm does not touch these labels, so they keep their texts from one tool to the next.
void TMillInfoDlg::SetRunLabels(const QString& post, const QString& material, const QString& thickness) {
  postName_->setText(post);
  workName_->setText(material);
  workT_->setText(thickness);
}

void TMillInfoDlg::PullForm() {
  const MillInfoForm& f = rules_.form;
  toolInfo_->setTitle(FromSjis(f.caption));
  t_->setText(QString::fromStdString(f.t));
  h_->setText(QString::fromStdString(f.h));
  d_->setText(QString::fromStdString(f.d));
  m_->setText(QString::fromStdString(f.m));
  Show(rapidZ_, f.rapidZ);
  Show(thick_, f.thick);
  Show(xyStep_, f.xyStep);
  Show(zStep_, f.zStep);
  Show(endZ_, f.endZ, f.endZBeyondTool);
}

void TMillInfoDlg::PushForm() {
  MillInfoForm& f = rules_.form;
  f.t = t_->text().toStdString();
  f.h = h_->text().toStdString();
  f.d = d_->text().toStdString();
  f.m = m_->text().toStdString();
  // From here on only the text is written, so the enabled flags set by the rules survive the push.
  f.rapidZ.text = rapidZ_->text().toStdString();
  f.thick.text = thick_->text().toStdString();
  f.xyStep.text = xyStep_->text().toStdString();
  f.zStep.text = zStep_->text().toStdString();
  f.endZ.text = endZ_->text().toStdString();
}

void TMillInfoDlg::ShowMillInfo(int toolIndex, double depth, int mode) {
  rules_.ShowMillInfo(toolIndex, depth, mode);
  // This fills the dialog but does not open it; the caller does that.
  PullForm();
}

void TMillInfoDlg::OkBtnClick() {
  PushForm();
  if (rules_.OkBtnClick()) accept();
}

}  // namespace orvel
