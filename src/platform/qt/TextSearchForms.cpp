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
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/qt/InWindowDialog.h"

namespace orvel {
namespace {

// Builds the two search forms from one constructor and carries their values between SearchOptions
// bits and Qt controls. An Edit call fills the controls, hands the form to OpenInWindow and
// returns; on acceptance the completion lambda reads the controls back and passes them to the
// caller's handler. The options given to Edit travel in that lambda, so they serve as the base for
// the result. The replace confirmation takes the same asynchronous route with a temporary message
// box, sized and placed before it opens. Texts cross to and from Qt as UTF-16.
QString Q16(const std::u16string& s) { return QString::fromStdU16String(s); }

}  // namespace

// Without withReplace, with_, confirm_ and all_ stay null, and Fill and Options test the two check
// boxes before use.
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
  // Both radio buttons have the group box as parent, which makes them exclusive: checking one
  // unchecks the other, so Options needs to read only down_.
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
  // Typing right away replaces the previous search text.
  what_->selectAll();
  matchCase_->setChecked(options & kSearchMatchCase);
  (options & kSearchDown ? down_ : up_)->setChecked(true);
  if (confirm_) confirm_->setChecked(options & kSearchReplaceConfirm);
  if (all_) all_->setChecked(options & kSearchReplaceAll);
}

std::u16string TFormSearch::What() const { return what_->text().toStdU16String(); }

// Works on its own copy of base. On the plain search form, for example, a kSearchReplaceAll bit in
// base comes back unchanged, because all_ is null there.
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

bool TFormSearch::Edit(QWidget& window, const std::u16string& what, SearchOptions options, SearchEdited then) {
  // Tested before Fill, so a second call cannot overwrite what the user is typing in the open
  // form.
  if (isVisible()) return false;
  Fill(what, options);
  // The handler runs after Edit has returned, so the form is held by QPointer, which turns null if
  // the form is destroyed first.
  return OpenInWindow(*this, window, std::nullopt, [self = QPointer<TFormSearch>(this), options, then = std::move(then)](int result) {
    if (result != QDialog::Accepted || self == nullptr) return;
    if (then) then(self->What(), self->Options(options));
  });
}

// Passing true creates with_, which Fill and With use without a null test.
TFormReplace::TFormReplace(QWidget* parent) : TFormSearch(parent, true) {}

// Hides the base Fill rather than overriding it; a call through a TFormSearch reference leaves the
// replacement text untouched.
void TFormReplace::Fill(const std::u16string& what, const std::u16string& with, SearchOptions options) {
  TFormSearch::Fill(what, options);
  with_->setText(Q16(with));
}

std::u16string TFormReplace::With() const { return with_->text().toStdU16String(); }

bool TFormReplace::Edit(QWidget& window, const std::u16string& what, const std::u16string& with, SearchOptions options,
                        ReplaceEdited then) {
  if (isVisible()) return false;
  Fill(what, with, options);
  return OpenInWindow(*this, window, std::nullopt, [self = QPointer<TFormReplace>(this), options, then = std::move(then)](int result) {
    if (result != QDialog::Accepted || self == nullptr) return;
    if (then) then(self->What(), self->With(), self->Options(options));
  });
}

void ConfirmReplaceBesideCaret(QPlainTextEdit& editor, const std::string& question,
                               std::function<void(ReplaceAnswer)> then) {
  QWidget* window = editor.window();
  // Made for this answer and gone with it.
  auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("確認"), QString::fromStdString(question),
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::YesToAll,
                              window);
  box->setObjectName(QStringLiteral("ConfirmReplace"));
  box->button(QMessageBox::YesToAll)->setText(QStringLiteral("すべて"));
  // Comes after the button is relabelled, so the size used for placement fits the final texts.
  box->adjustSize();
  // Placed by the frame it shows in, whose caption bar stands above the box.
  const QSize room = RoomInWindow(*window);
  // The window's height less its usable room is what the frame takes up. With a window 600 high,
  // room of 570 and a box of 120, the frame is 150 high.
  const int frameHeight = box->height() + window->height() - room.height();
  const int frameWidth = box->width() + window->width() - room.width();
  const QRect caret = editor.cursorRect();
  // cursorRect is in viewport coordinates, while the box is placed in window coordinates.
  const QPoint caretInWindow = editor.viewport()->mapTo(window, caret.topLeft());
  const PixelPoint at = PlaceBesideCaret({caretInWindow.x(), caretInWindow.y()}, editor.fontMetrics().height(),
                                          frameWidth, frameHeight, {0, 0, window->width(), window->height()});
  const bool opened = OpenInWindow(*box, *window, QPoint(at.x, at.y), [box, then = std::move(then)](int result) {
    QAbstractButton* clicked = box->clickedButton();
    // Without a clicked button the dialog's result code stands in; a code matching none of Yes, No
    // or YesToAll ends as Cancel below.
    const int button = clicked != nullptr ? box->standardButton(clicked) : result;
    // Deletion waits for the event loop, since the box may still be executing its own close when
    // this handler runs.
    box->deleteLater();
    // Closing the box without a button counts as Cancel.
    const ReplaceAnswer answer = button == QMessageBox::Yes        ? ReplaceAnswer::Yes
                                 : button == QMessageBox::No       ? ReplaceAnswer::No
                                 : button == QMessageBox::YesToAll ? ReplaceAnswer::All
                                                                   : ReplaceAnswer::Cancel;
    if (then) then(answer);
  });
  if (!opened) {
    delete box;
    if (then) then(ReplaceAnswer::Cancel);
  }
}

}  // namespace orvel
