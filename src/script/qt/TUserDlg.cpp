// The script's user dialog.
#include "script/qt/TUserDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

#include "platform/qt/InWindowDialog.h"

namespace orvel {

namespace {

/// What a title bar takes beside its text: the window icon and the close, minimise and
/// maximise buttons of the common window managers, with their margins.
constexpr int kTitleBarAllowance = 120;

/// The model laid out at least as wide as its caption needs in the title bar, so that the
/// window manager does not cut it ("オルベルスク…" in a 260 pixel dialog); the buttons and the
/// frame follow the right edge as ShowDlg's layout puts them.
UserDialog WideEnoughForCaption(const UserDialog& model) {
  QFont titleFont = QApplication::font();
  titleFont.setBold(true);  // title bars commonly use the bold face
  const int needed = QFontMetrics(titleFont).horizontalAdvance(QString::fromStdString(model.caption)) +
                     kTitleBarAllowance;
  UserDialog wide = model;
  if (needed > model.clientWidth) wide.Layout(needed, model.clientHeight);
  return wide;
}

void Position(QWidget* w, const UserDialogControl& c) {
  w->move(c.left, c.top);
  if (c.width > 0 && c.height > 0) w->resize(c.width, c.height);
  w->setVisible(c.visible);
}

QPushButton* Button(QDialog* parent, const char* name, const QString& text, const UserDialogRect& r) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  b->setFocusPolicy(Qt::NoFocus);  // not a tab stop
  b->setAutoDefault(false);
  b->setGeometry(r.left, r.top, r.width, r.height);
  return b;
}

}  // namespace

TUserDlg::TUserDlg(const UserDialog& shown, QWidget* parent) : QDialog(parent) {
  const UserDialog model = WideEnoughForCaption(shown);
  setObjectName("UserDlg");
  setWindowTitle(QString::fromStdString(model.caption));
  setFixedSize(model.clientWidth, model.clientHeight);
  QFont f(QStringLiteral("IPAPGothic"));
  f.setPixelSize(13);
  setFont(f);
  auto* bevel = new QFrame(this);
  bevel->setObjectName("Bevel1");
  bevel->setFrameShape(QFrame::Box);
  bevel->setFrameShadow(QFrame::Sunken);
  const UserDialogRect b = model.Bevel();
  bevel->setGeometry(b.left, b.top, b.width, b.height);
  for (int i = 0; i < UserDialog::kLabels; ++i) {
    const UserDialogControl& c = model.labels[static_cast<std::size_t>(i)];
    auto* l = new QLabel(QString::fromStdString(c.text), this);
    l->setObjectName(QStringLiteral("Label%1").arg(i + 1));
    Position(l, c);
  }
  for (int i = 0; i < UserDialog::kEdits; ++i) {
    const UserDialogControl& c = model.edits[static_cast<std::size_t>(i)];
    auto* e = new QLineEdit(QString::fromStdString(c.text), this);
    e->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
    Position(e, c);
    edits_[static_cast<std::size_t>(i)] = e;
  }
  for (int i = 0; i < UserDialog::kCheckBoxes; ++i) {
    const UserDialogControl& c = model.checkBoxes[static_cast<std::size_t>(i)];
    auto* x = new QCheckBox(QString::fromStdString(c.text), this);
    x->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
    x->setChecked(c.checked);
    Position(x, c);
    checks_[static_cast<std::size_t>(i)] = x;
  }
  for (int i = 0; i < UserDialog::kImages; ++i) {
    const UserDialogControl& c = model.images[static_cast<std::size_t>(i)];
    auto* p = new QLabel(this);
    p->setObjectName(QStringLiteral("Image%1").arg(i + 1));
    p->setEnabled(false);  // takes no input
    if (c.visible) {
      const QPixmap pixmap(QString::fromStdString(c.text));
      p->setPixmap(pixmap);
      p->resize(pixmap.size());  // sized to its picture
    }
    p->move(c.left, c.top);
    p->setVisible(c.visible);
  }
  ok_ = Button(this, "OkBtn", QStringLiteral("OK"), model.OkButton());
  cancel_ = Button(this, "CanBtn", QStringLiteral("キャンセル"), model.CancelButton());
  // Enter in an edit box presses OK, as in every dialog of the program; the buttons take no
  // focus, so only the default button can answer it.
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  focused_ = model.FocusedEdit();
}

void TUserDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (focused_ >= 0) edits_[static_cast<std::size_t>(focused_)]->setFocus();
}

void TUserDlg::WriteBack(UserDialog& model) const {
  for (int i = 0; i < UserDialog::kEdits; ++i)
    model.edits[static_cast<std::size_t>(i)].text = edits_[static_cast<std::size_t>(i)]->text().toStdString();
  for (int i = 0; i < UserDialog::kCheckBoxes; ++i)
    model.checkBoxes[static_cast<std::size_t>(i)].checked = checks_[static_cast<std::size_t>(i)]->isChecked();
}

TUserDlg* OpenUserDialog(const UserDialog& model, QWidget& window,
                         std::function<void(bool ok, const UserDialog& entries)> whenDone) {
  auto* dlg = new TUserDlg(model, &window);
  OpenInWindow(*dlg, window, std::nullopt, [dlg, model, whenDone = std::move(whenDone)](int result) {
    UserDialog entries = model;
    dlg->WriteBack(entries);
    dlg->deleteLater();
    whenDone(result == QDialog::Accepted, entries);
  });
  return dlg;
}

}  // namespace orvel
