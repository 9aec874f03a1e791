// The taper-angle calculator on Qt widgets.
#include "cam/qt/TAnglCalcDlg.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

#include "cam/TaperAngle.h"
#include "cam/qt/CamQtSupport.h"

namespace orvel {
namespace {

// The picture beside the edits: a cut through the work of height T, the inclined wire moving
// the offset O sideways, and the clearance C between the two parts.
class TaperPicture : public QWidget {
 public:
  // The size is fixed because paintEvent draws at absolute pixel positions; the lowest label ends
  // at y = 115 + 14 + 16 = 145, just inside the 150.
  explicit TaperPicture(QWidget* parent) : QWidget(parent) { setFixedSize(190, 150); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF work(30, 25, 130, 90);
    p.fillRect(rect(), Qt::white);
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(work);
    // The wire: from the bottom, leaning O to the right at the top; the second part lies C away.
    const QPointF bottom(80, work.bottom()), top(110, work.top());
    p.setPen(QPen(QColor(200, 40, 40), 2));
    // The wire leans 30 pixels over the 90 of the work height, far more than a real taper needs,
    // so that O can be seen.
    p.drawLine(bottom, top);
    p.setPen(QPen(QColor(40, 90, 200), 1, Qt::DashLine));
    // Both ends shift by the same 12 pixels, so the clearance is measured horizontally and is
    // equal at top and bottom.
    p.drawLine(bottom + QPointF(12, 0), top + QPointF(12, 0));
    p.setPen(Qt::black);
    // T at the left, O above, C below.
    p.drawLine(QPointF(18, work.top()), QPointF(18, work.bottom()));
    p.drawText(QRectF(2, 60, 14, 20), Qt::AlignCenter, QStringLiteral("T"));
    p.drawLine(QPointF(bottom.x(), 12), QPointF(top.x(), 12));
    p.drawText(QRectF(bottom.x(), 0, top.x() - bottom.x(), 12), Qt::AlignCenter, QStringLiteral("O"));
    p.drawLine(QPointF(bottom.x(), work.bottom() + 12), QPointF(bottom.x() + 12, work.bottom() + 12));
    // The box runs from x = 70 to 102, so its centre, 86, lies under the middle of the C line,
    // which runs from 80 to 92.
    p.drawText(QRectF(bottom.x() - 10, work.bottom() + 14, 32, 16), Qt::AlignCenter, QStringLiteral("C"));
  }
};

}  // namespace

TAnglCalcDlg::TAnglCalcDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AnglCalcDlg"));
  setWindowTitle(U("共取り角度計算"));
  edit1_ = NamedEdit(this, "Edit1", 100);
  edit2_ = NamedEdit(this, "Edit2", 100);
  edit3_ = NamedEdit(this, "Edit3", 100);
  auto* edits = new QFormLayout;
  edits->addRow(U("ワーク高さ（Ｔ）"), edit1_);
  edits->addRow(U("オフセット量（Ｏ）"), edit2_);
  edits->addRow(U("クリアランス（Ｃ）"), edit3_);
  // One slot serves all three edits, and textChanged also fires when code sets a text, so the
  // results follow either way.
  for (QLineEdit* edit : {edit1_, edit2_, edit3_})
    connect(edit, &QLineEdit::textChanged, this, &TAnglCalcDlg::Edit1Change);

  button1_ = NamedButton(this, "Button1", "");
  button2_ = NamedButton(this, "Button2", "");
  button1_->setMinimumWidth(150);
  button2_->setMinimumWidth(150);
  connect(button1_, &QPushButton::clicked, this, &TAnglCalcDlg::Button1Click);
  connect(button2_, &QPushButton::clicked, this, &TAnglCalcDlg::Button2Click);
  edits->addRow(U("度"), button1_);
  edits->addRow(U("度分秒"), button2_);

  QPushButton* cancel = NamedButton(this, "BitBtn2", "キャンセル");
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* top = new QHBoxLayout;
  top->addLayout(edits);
  top->addWidget(new TaperPicture(this));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(buttons);
}

// An index other than 0 or 1 gives the clearance edit.
QLineEdit* TAnglCalcDlg::Edit(int i) const { return i == 0 ? edit1_ : i == 1 ? edit2_ : edit3_; }

// Without a result both captions stay as they were; with one they are set together, so degrees and
// dms belong to the same three inputs.
void TAnglCalcDlg::Edit1Change() {
  const std::optional<TaperAngleTexts> results = TaperAngleResults(
      edit1_->text().toStdString(), edit2_->text().toStdString(), edit3_->text().toStdString());
  if (!results) return;
  button1_->setText(QString::fromStdString(results->degrees));
  button2_->setText(QString::fromStdString(results->dms));
}

void TAnglCalcDlg::Button1Click() {
  // The caption is the only place the result is kept. It is copied before accept(), because the
  // handler made in Execute reads chosen_ once the dialog ends as Accepted.
  chosen_ = button1_->text();
  accept();
}

void TAnglCalcDlg::Button2Click() {
  chosen_ = button2_->text();
  accept();
}

void TAnglCalcDlg::Execute(std::function<void(const QString& chosen)> whenChosen) {
  OpenInMainWindow(*this, [this, whenChosen = std::move(whenChosen)](int result) {
    // An empty whenChosen is skipped, since calling an empty std::function throws.
    if (result == QDialog::Accepted && whenChosen) whenChosen(chosen_);
  });
}

}  // namespace orvel
