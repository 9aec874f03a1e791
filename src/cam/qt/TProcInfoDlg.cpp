// The process confirmation dialog on Qt widgets.
#include "cam/qt/TProcInfoDlg.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "cam/qt/CamQtSupport.h"

namespace orvel {
namespace {

// Shows one process for confirmation, with the run's labels on top and a group of five edits for
// each step. ShowProcInfo has the rules fill their form and PullForm copies it into the widgets;
// on OK, PushForm copies the edits back and the rules' answer decides whether the dialog closes.
// The order T, H, M, R, Z is shared by both tables here, the columns of edits_ and the pointer
// tables in PullForm and PushForm, so it has to change in all of them together.
constexpr char kFields[5] = {'T', 'H', 'M', 'R', 'Z'};
const char* const kFieldLabels[5] = {"Ｔ", "Ｈ", "Ｍ", "Ｒ点", "Ｚ"};

}  // namespace

TProcInfoDlg::TProcInfoDlg(QWidget* mainWindow, MillPostFile& post, CamRunState& run)
    : QDialog(mainWindow), rules_(post, run) {
  setObjectName(QStringLiteral("ProcInfoDlg"));
  setWindowTitle(U("行程情報"));
  auto* labels = new QFormLayout;
  labels->addRow(U("機械:"), postName_ = NamedLabel(this, "PostName"));
  labels->addRow(U("材質:"), workName_ = NamedLabel(this, "WorkName"));
  labels->addRow(U("行程:"), procName_ = NamedLabel(this, "ProcName"));
  labels->addRow(U("素材厚:"), workT_ = NamedLabel(this, "WorkT"));
  labels->addRow(U("深さ:"), depth_ = NamedLabel(this, "Depth"));

  auto* steps = new QHBoxLayout;
  for (int i = 0; i < kProcessSteps; ++i) {
    group_[i] = new QGroupBox(this);
    group_[i]->setObjectName(QStringLiteral("Proc%1").arg(i));
    auto* form = new QFormLayout(group_[i]);
    for (int f = 0; f < 5; ++f) {
      // The field letter and the zero-based step form the object name: the R edit of the second
      // step is R1.
      const std::string name = std::string(1, kFields[f]) + std::to_string(i);
      edits_[i][f] = NamedEdit(group_[i], name.c_str(), 70);
      form->addRow(U(kFieldLabels[f]), edits_[i][f]);
    }
    steps->addWidget(group_[i]);
  }

  QHBoxLayout* buttons = OkCancelRow(this, "OkBtn", [this] { OkBtnClick(); });

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(labels);
  layout->addLayout(steps);
  layout->addLayout(buttons);
}

// Turns the letter into its column, so 'Z' gives column 4. A letter outside the table, lower case
// included, gives nullptr; step is not checked and must be below kProcessSteps.
QLineEdit* TProcInfoDlg::Edit(char field, int step) const {
  for (int f = 0; f < 5; ++f)
    if (kFields[f] == field) return edits_[static_cast<std::size_t>(step)][static_cast<std::size_t>(f)];
  return nullptr;
}

// Sets three of the five labels. The process name comes through SetProcName and the depth through
// PullForm.
void TProcInfoDlg::SetRunLabels(const QString& post, const QString& material, const QString& thickness) {
  postName_->setText(post);
  workName_->setText(material);
  workT_->setText(thickness);
}

void TProcInfoDlg::SetProcName(const std::string& cp932Name) { procName_->setText(FromSjis(cp932Name)); }

void TProcInfoDlg::PullForm() {
  const ProcessInfoForm& form = rules_.form;
  depth_->setText(QString::fromStdString(form.depth));
  for (int i = 0; i < kProcessSteps; ++i) {
    const ProcessInfoStep& s = form.steps[i];
    group_[i]->setTitle(FromSjis(s.caption));
    const std::string* texts[5] = {&s.t, &s.h, &s.m, &s.r, &s.z};
    for (int f = 0; f < 5; ++f) {
      QLineEdit* edit = edits_[i][f];
      edit->setText(QString::fromStdString(*texts[f]));
      const bool yellow = f == 4 && s.zBeyondTool;
      // Grey goes before yellow: a disabled step stays grey even when its Z is marked as beyond
      // the tool.
      SetEditLook(edit, !s.enabled ? EditLook::Greyed : yellow ? EditLook::Yellow : EditLook::Plain);
    }
  }
}

void TProcInfoDlg::PushForm() {
  for (int i = 0; i < kProcessSteps; ++i) {
    ProcessInfoStep& s = rules_.form.steps[i];
    // Pointers into the step let the loop write the members in column order. The caption, enabled
    // and zBeyondTool are left as the rules set them.
    std::string* texts[5] = {&s.t, &s.h, &s.m, &s.r, &s.z};
    for (int f = 0; f < 5; ++f) *texts[f] = edits_[i][f]->text().toStdString();
  }
}

int TProcInfoDlg::ShowProcInfo(const std::string& cp932Name) {
  const int index = rules_.ShowProcInfo(cp932Name);
  // Runs for a result of -1 too, so the widgets match the form whatever the rules made of the
  // name.
  PullForm();
  return index;
}

void TProcInfoDlg::OkBtnClick() {
  // The rules read the form, not the widgets, so the edits have to be copied first. If they
  // refuse, the dialog stays open with the typed texts.
  PushForm();
  if (rules_.OkBtnClick()) accept();
}

}  // namespace orvel
