// The version dialog on Qt widgets.
#include "app/qt/TAboutBox.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace orvel {

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName("AboutBox");
  setWindowTitle(QStringLiteral(" ﾊﾞｰｼﾞｮﾝ情報"));
  setWindowFlag(Qt::Tool);
  auto* name = new QLabel(QStringLiteral("オルベル６Pro"), this);
  QFont big = name->font();
  big.setPointSize(big.pointSize() + 6);
  big.setBold(true);
  name->setFont(big);
  auto* version = new QLabel(QString::fromLatin1(kProgramVersion), this);
  auto* link = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(QString::fromLatin1(kMakerSite)), this);
  link->setObjectName("Label3");
  link->setCursor(Qt::PointingHandCursor);
  link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  connect(link, &QLabel::linkActivated, this, [this] { Label3Click(); });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  for (QLabel* label : {name, version, link}) {
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
  }
  layout->addWidget(buttons);
  setFixedSize(sizeHint().expandedTo(QSize(320, 180)));
}

void TAboutBox::Label3Click() {
  QDesktopServices::openUrl(QUrl(QString::fromLatin1(kMakerSite)));
  accept();
}

}  // namespace orvel
