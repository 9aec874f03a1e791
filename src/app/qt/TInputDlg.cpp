// The value-input dialogs on Qt widgets; their rules are ValueInput.h's and MainActions.h's.
#include "app/qt/TInputDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "document/ChildForm.h"
#include "document/RunState.h"
#include "platform/Encoding.h"
#include "platform/Ui.h"
#include "platform/qt/InWindowDialog.h"

namespace orvel {
namespace {

constexpr int kVisibleLines = 16;
// Placement in the main window: right of its left edge, its top above its bottom edge.
constexpr int kLeftOffset = 50;
constexpr int kBottomOffset = 100;

QString InputFromCp932(const std::string& bytes) { return QString::fromStdString(Cp932ToUtf8(bytes)); }

// The combo box's editor: the focus given as to a dialog's first field (the reason of a Tab)
// leaves the caret after the text with nothing selected; a Tab would select the key that
// opened the dialog, so that the next key typed replaced it. Any other focus (the main window
// activated again while keys are typed) leaves the caret where those keys put it.
class CaretAtEndEdit : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;

 protected:
  void focusInEvent(QFocusEvent* event) override {
    QLineEdit::focusInEvent(event);
    if (event->reason() != Qt::TabFocusReason && event->reason() != Qt::BacktabFocusReason) return;
    deselect();
    end(false);
  }
};

}  // namespace

TInputDlg::TInputDlg(QWidget* mainWindow) : QDialog(mainWindow), mainWindow_(mainWindow) {
  setObjectName("InputDlg");
  combo_ = new QComboBox(this);
  combo_->setObjectName("ComboBox");
  combo_->setEditable(true);
  combo_->setLineEdit(new CaretAtEndEdit(combo_));
  combo_->setInsertPolicy(QComboBox::NoInsert);
  combo_->setMaxVisibleItems(kVisibleLines);
  combo_->setMinimumWidth(320);
  combo_->lineEdit()->setMaxLength(static_cast<int>(kMaxInputTextLength));
  combo_->lineEdit()->installEventFilter(this);
  combo_->installEventFilter(this);
  fileButton_ = new QToolButton(this);
  fileButton_->setObjectName("FileOpenButton");
  fileButton_->setText(QStringLiteral("..."));
  // Clicked, never a tab stop: when the dialog closes the focus stays in the box (see
  // eventFilter) instead of moving on to the button.
  fileButton_->setFocusPolicy(Qt::NoFocus);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(combo_, 1);
  layout->addWidget(fileButton_);
  connect(combo_, qOverload<int>(&QComboBox::activated), this, &TInputDlg::ComboBoxClick);
  connect(fileButton_, &QToolButton::clicked, this, &TInputDlg::FileOpenButtonClick);
}

bool TInputDlg::Open(TChildForm& form, const QString& startText, const ValueInputLists& lists,
                     std::function<void(Outcome)> whenDone, QWidget* keyboardAfter) {
  if (form_ != nullptr) return false;
  form_ = &form;
  flags_ = form.inputFlags();
  combo_->clear();
  for (const std::string& item : ValueInputListItems(flags_, lists)) combo_->addItem(InputFromCp932(item));
  caption_ = QString::fromStdString(ValueInputCaption(flags_));
  setWindowTitle(caption_);
  combo_->setEditText(startText);
  const QPoint at(kLeftOffset, mainWindow_->height() - kBottomOffset);
  return OpenInWindow(*this, *mainWindow_, at, [this, whenDone = std::move(whenDone)](int result) {
    form_ = nullptr;
    whenDone(static_cast<Outcome>(result));
  }, keyboardAfter);
}

void TInputDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Once, as it shows: keys typed on at once (Home, a caret key) move the caret from there.
  combo_->setFocus();
  combo_->lineEdit()->end(false);
}

bool TInputDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      ComboBoxEnter();
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      done(kCancel);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TInputDlg::ShowInputError(const std::string& message) {
  TheUi().Beep();
  setWindowTitle(QString::fromStdString(message));
}

void TInputDlg::ComboBoxEnter() {
  if (form_ == nullptr) return;
  const ValueInputStep step =
      ValueInputEnterUtf8(combo_->currentText().toStdString(), flags_, form_->drawing().Origin());
  switch (step.action) {
    case ValueInputStep::Action::Close:
      answer_ = step.answer;
      done(kOk);
      break;
    case ValueInputStep::Action::ShowText:
      setWindowTitle(caption_);
      combo_->setEditText(InputFromCp932(step.text));
      combo_->lineEdit()->end(false);
      break;
    case ValueInputStep::Action::Stay:
      if (!step.error.empty()) ShowInputError(step.error);
      break;
  }
}

void TInputDlg::ComboBoxClick(int index) {
  if (const auto value = ValueInputListChoice(flags_, index)) {
    answer_ = {};
    answer_.result = MsgResult::Ok;
    answer_.value = *value;
    done(kOk);
  }
}

void TInputDlg::FileOpenButtonClick() {
  if (ValueInputFileButtonAllowed(flags_)) done(kRetry);
  else TheUi().Beep();
}

TInputMinMaxDlg::TInputMinMaxDlg(QWidget* mainWindow) : QDialog(mainWindow), mainWindow_(mainWindow) {
  setObjectName("InputMinMaxDlg");
  auto* grid = new QGridLayout(this);
  auto blue = [this](const QString& text) {
    auto* label = new QLabel(text, this);
    label->setStyleSheet(QStringLiteral("color: blue"));
    return label;
  };
  min_ = new QLabel(this);
  min_->setObjectName("Min");
  max_ = new QLabel(this);
  max_->setObjectName("Max");
  grid->addWidget(blue(QStringLiteral("Min :")), 0, 0);
  grid->addWidget(min_, 0, 1);
  grid->addWidget(blue(QStringLiteral("Max :")), 1, 0);
  grid->addWidget(max_, 1, 1);
  combo_ = new QComboBox(this);
  combo_->setObjectName("ComboBox");
  combo_->setEditable(true);
  combo_->setInsertPolicy(QComboBox::NoInsert);
  grid->addWidget(combo_, 0, 2, 2, 1);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  ok->setDefault(true);
  buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  grid->addWidget(buttons, 2, 0, 1, 3);
}

void TInputMinMaxDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  combo_->setFocus();
}

bool TInputMinMaxDlg::Open(const MinMaxRequest& request, std::function<void(const std::string&)> whenOk) {
  setWindowTitle(QString::fromStdString(request.caption));
  min_->setText(QString::fromStdString(request.minText));
  max_->setText(QString::fromStdString(request.maxText));
  combo_->clear();
  for (const std::string& item : request.list) combo_->addItem(QString::fromStdString(item));
  combo_->setEditText(QString::fromStdString(request.text));
  return OpenInWindow(*this, *mainWindow_, std::nullopt, [this, whenOk = std::move(whenOk)](int result) {
    if (result == QDialog::Accepted) whenOk(combo_->currentText().toStdString());
  });
}

}  // namespace orvel
