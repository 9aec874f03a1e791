// The search and replace forms and the replace confirmation.
#include "platform/qt/TextSearchForms.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace orvel {
namespace {

QString Q16(const std::u16string& s) { return QString::fromStdU16String(s); }

}  // namespace

TFormSearch::TFormSearch(QWidget* parent, bool withReplace) : QDialog(parent) {
  setObjectName(withReplace ? "FormReplace" : "FormSearch");
  setWindowTitle(withReplace ? QStringLiteral("置き換え") : QStringLiteral("検索"));
  auto* form = new QFormLayout;
  what_ = new QLineEdit(this);
  what_->setObjectName("FindText");
  form->addRow(QStringLiteral("検索する文字列"), what_);
  if (withReplace) {
    with_ = new QLineEdit(this);
    with_->setObjectName("ReplaceText");
    form->addRow(QStringLiteral("置き換える文字列"), with_);
  }
  matchCase_ = new QCheckBox(QStringLiteral("大文字と小文字を区別する"), this);
  matchCase_->setObjectName("MatchCase");
  auto* direction = new QGroupBox(QStringLiteral("検索する方向"), this);
  up_ = new QRadioButton(QStringLiteral("上へ"), direction);
  up_->setObjectName("SearchUp");
  down_ = new QRadioButton(QStringLiteral("下へ"), direction);
  down_->setObjectName("SearchDown");
  auto* row = new QHBoxLayout(direction);
  row->addWidget(up_);
  row->addWidget(down_);
  auto* column = new QVBoxLayout(this);
  column->addLayout(form);
  column->addWidget(matchCase_);
  if (withReplace) {
    confirm_ = new QCheckBox(QStringLiteral("置き換える前に確認する"), this);
    confirm_->setObjectName("ReplaceConfirm");
    all_ = new QCheckBox(QStringLiteral("すべて置き換える"), this);
    all_->setObjectName("ReplaceAll");
    column->addWidget(confirm_);
    column->addWidget(all_);
  }
  column->addWidget(direction);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("OkBtn");
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  column->addWidget(buttons);
}

void TFormSearch::Fill(const std::u16string& what, SearchOptions options) {
  what_->setText(Q16(what));
  what_->selectAll();
  matchCase_->setChecked(options & kSearchMatchCase);
  (options & kSearchDown ? down_ : up_)->setChecked(true);
  if (confirm_) confirm_->setChecked(options & kSearchReplaceConfirm);
  if (all_) all_->setChecked(options & kSearchReplaceAll);
}

std::u16string TFormSearch::What() const { return what_->text().toStdU16String(); }

SearchOptions TFormSearch::Options(SearchOptions base) const {
  auto set = [&base](SearchOption bit, bool on) {
    if (on) base |= bit;
    else base &= ~static_cast<SearchOptions>(bit);
  };
  set(kSearchMatchCase, matchCase_->isChecked());
  set(kSearchDown, down_->isChecked());
  if (confirm_) set(kSearchReplaceConfirm, confirm_->isChecked());
  if (all_) set(kSearchReplaceAll, all_->isChecked());
  return base;
}

bool TFormSearch::Edit(std::u16string& what, SearchOptions& options) {
  Fill(what, options);
  if (exec() != QDialog::Accepted) return false;
  what = What();
  options = Options(options);
  return true;
}

TFormReplace::TFormReplace(QWidget* parent) : TFormSearch(parent, true) {}

void TFormReplace::Fill(const std::u16string& what, const std::u16string& with, SearchOptions options) {
  TFormSearch::Fill(what, options);
  with_->setText(Q16(with));
}

std::u16string TFormReplace::With() const { return with_->text().toStdU16String(); }

bool TFormReplace::Edit(std::u16string& what, std::u16string& with, SearchOptions& options) {
  Fill(what, with, options);
  if (exec() != QDialog::Accepted) return false;
  what = What();
  with = With();
  options = Options(options);
  return true;
}

ReplaceAnswer ConfirmReplaceBesideCaret(QPlainTextEdit* editor, const std::string& question) {
  QMessageBox box(QMessageBox::Question, QStringLiteral("確認"), QString::fromStdString(question),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::YesToAll, editor);
  box.button(QMessageBox::YesToAll)->setText(QStringLiteral("すべて"));
  box.adjustSize();
  const QRect caret = editor->cursorRect();
  const QPoint caretOnScreen = editor->viewport()->mapToGlobal(caret.topLeft());
  const QScreen* screen = editor->screen();
  const QRect area = screen ? screen->geometry() : QRect(0, 0, 1 << 16, 1 << 16);
  const PixelPoint at = PlaceBesideCaret({caretOnScreen.x(), caretOnScreen.y()}, editor->fontMetrics().height(),
                                          box.width(), box.height(),
                                          {area.left(), area.top(), area.width(), area.height()});
  box.move(at.x, at.y);
  switch (box.exec()) {
    case QMessageBox::Yes: return ReplaceAnswer::Yes;
    case QMessageBox::No: return ReplaceAnswer::No;
    case QMessageBox::YesToAll: return ReplaceAnswer::All;
    default: return ReplaceAnswer::Cancel;
  }
}

}  // namespace orvel
