// The drawing information dialog on Qt widgets.
#include "app/qt/TSpecDlg.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/Encoding.h"
#include "platform/qt/InWindowDialog.h"

namespace orvel {
namespace {

// Title, author and memo are CP932 in the form and pass through this pair both ways; the dates
// bypass it in FormShow() and Fields().
QString FromCp932(const std::string& text) {
  return QString::fromStdString(Cp932ToUtf8(text));
}
std::string ToCp932(const QString& text) { return Utf8ToCp932(text.toStdString()); }

// Four digits, "/", two digits, "/", two digits; "_" marks an empty position.
const QString kDateMask = QStringLiteral("0000/00/00;_");

// The mask admits digits only but requires none, so a date may stay partly or wholly empty. text()
// drops the blanks and keeps the slashes: an empty field gives "//", not an empty string, and
// whoever reads Fields() has to expect that.
QLineEdit* DateEdit(QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setInputMask(kDateMask);
  return edit;
}

}  // namespace

TSpecDlg::TSpecDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("SpecDlg");
  setWindowTitle(QStringLiteral("図面情報"));
  title_ = new QLineEdit(this);
  title_->setObjectName("Title");
  name_ = new QLineEdit(this);
  name_->setObjectName("Name");
  makeDate_ = DateEdit(this);
  makeDate_->setObjectName("MakeDate");
  upDate_ = DateEdit(this);
  upDate_->setObjectName("UpDate");
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName("Memo");
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Tab is typed into the memo as text instead of moving on to the next field.
  memo_->setTabChangesFocus(false);

  auto* makeNow = new QPushButton(QStringLiteral("今日"), this);
  makeNow->setObjectName("MakeDateNow");
  // Buttons in a QDialog are auto-default unless told otherwise. It is turned off here, for the
  // other date button and for cancel, so that Enter stays with "更新" even while one of them has the
  // focus.
  makeNow->setAutoDefault(false);
  auto* upNow = new QPushButton(QStringLiteral("今日"), this);
  upNow->setObjectName("UpDateNow");
  upNow->setAutoDefault(false);
  connect(makeNow, &QPushButton::clicked, this, &TSpecDlg::MakeDateNowClick);
  connect(upNow, &QPushButton::clicked, this, &TSpecDlg::UpDateNowClick);

  auto dateRow = [this](QLineEdit* edit, QPushButton* now) {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit);
    layout->addWidget(now);
    layout->addStretch();
    return row;
  };
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("題名"), title_);
  form->addRow(QStringLiteral("作者"), name_);
  form->addRow(QStringLiteral("作成日付"), dateRow(makeDate_, makeNow));
  form->addRow(QStringLiteral("更新日付"), dateRow(upDate_, upNow));
  form->addRow(QStringLiteral("メモ"), memo_);

  auto* store = new QPushButton(QStringLiteral("更新"), this);
  store->setObjectName("BitBtn2");
  store->setDefault(true);
  auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
  cancel->setObjectName("BitBtn1");
  cancel->setAutoDefault(false);
  connect(store, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(store);
  buttons->addWidget(cancel);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);
  resize(480, 360);
}

void TSpecDlg::FormShow(const DrawingInfoForm& form) {
  title_->setText(FromCp932(form.title));
  name_->setText(FromCp932(form.author));
  makeDate_->setText(QString::fromStdString(form.created));
  upDate_->setText(QString::fromStdString(form.updated));
  // The editor gets \n alone: "A\r\nB" is set as "A\nB". Fields() does not turn it back, so its
  // memo has \n between lines.
  memo_->setPlainText(FromCp932(form.memo).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

DrawingInfoForm TSpecDlg::Fields() const {
  DrawingInfoForm form;
  form.title = ToCp932(title_->text());
  form.author = ToCp932(name_->text());
  form.created = makeDate_->text().toStdString();
  form.updated = upDate_->text().toStdString();
  form.memo = ToCp932(memo_->toPlainText());
  return form;
}

void TSpecDlg::MakeDateNowClick() {
  // Only the field changes here; the date is handed over when "更新" closes the dialog.
  makeDate_->setText(QString::fromStdString(FormatInfoDate(TodayDateTime())));
}

void TSpecDlg::UpDateNowClick() {
  upDate_->setText(QString::fromStdString(FormatInfoDate(TodayDateTime())));
}

void TSpecDlg::Edit(const DrawingInfo& info, QWidget& window,
                    std::function<void(const DrawingInfoForm&)> whenStored) {
  // A second call while the dialog is open is dropped together with its callback; going on would
  // overwrite what the user is typing.
  if (isVisible()) return;
  FormShow(ReadInfoForm(info));
  title_->setFocus();
  // Edit() returns before the user has answered, so whenStored moves into the callback and the
  // fields are read only at the closing. info is not captured: FormShow() has already put its
  // texts into the widgets.
  OpenInWindow(*this, window, std::nullopt, [this, whenStored = std::move(whenStored)](int result) {
    if (result == QDialog::Accepted) whenStored(Fields());
  });
}

}  // namespace orvel
