// The DXF output options dialog on Qt widgets.
#include "exchange/qt/TDxfOutOpDlg.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/TitleFit.h"

namespace orvel {
namespace {

// The boxes are bold navy, as the dialog has always shown them.
constexpr const char* kCheckStyle = "QCheckBox { font-weight: bold; color: navy; }";

}  // namespace

TDxfOutOpDlg::TDxfOutOpDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("DxfOutOpDlg");
  setWindowTitle(QStringLiteral("ＤＸＦ出力オプション"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  // The buttons come first: the keyboard reaches them before the boxes.
  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setObjectName("BitBtn1");
  ok->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("キャンセル"), this);
  cancel->setObjectName("BitBtn2");
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* bevel = new QFrame(this);
  bevel->setObjectName("Bevel1");
  bevel->setFrameShape(QFrame::StyledPanel);
  auto* boxes = new QVBoxLayout(bevel);
  const DxfOutOptions initial;
  auto check = [&](const char* name, const char* caption, bool on) {
    auto* box = new QCheckBox(QString::fromUtf8(caption), bevel);
    box->setObjectName(name);
    box->setStyleSheet(kCheckStyle);
    box->setChecked(on);
    boxes->addWidget(box);
    return box;
  };
  drawCheck_ = check("DrawCheck", "図形要素を出力する", initial.draw);
  dimCheck_ = check("DimCheck", "寸法線を出力する", initial.dimensions);
  textCheck_ = check("TextCheck", "注記を出力する", initial.texts);
  titleCheck_ = check("TitleCheck", "図枠を出力する", initial.titleFrame);
  allPageCheck_ = check("AllPageCheck", "全ページを出力する", initial.allPages);
  pageNameOutCheck_ = check("PageNameOutCheck", "ページ名を出力する", initial.pageNames);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* top = new QVBoxLayout(this);
  top->addWidget(bevel);
  top->addLayout(buttons);
  top->setSizeConstraint(QLayout::SetFixedSize);
  FitWidthToTitle(*this);
}

DxfOutOptions TDxfOutOpDlg::Options() const {
  return {drawCheck_->isChecked(),  dimCheck_->isChecked(),     textCheck_->isChecked(),
          titleCheck_->isChecked(), allPageCheck_->isChecked(), pageNameOutCheck_->isChecked()};
}

}  // namespace orvel
