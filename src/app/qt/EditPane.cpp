// The editor pane on Qt widgets.
#include "app/qt/EditPane.h"

#include <QHBoxLayout>
#include <algorithm>
#include <memory>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextOption>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/CommandPages.h"
#include "app/qt/Icons.h"
#include "app/qt/PaneWheel.h"
#include "platform/qt/InWindowDialog.h"
#include "platform/qt/TextSearchForms.h"

namespace orvel {
namespace {

QString Q(std::u16string_view s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

EditPane::EditPane(QWidget* parent, std::function<void()> rollOut, const std::string& mainCaption)
    : QWidget(parent), rollOut_(std::move(rollOut)) {
  setObjectName("EditPanel");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(2, 2, 2, 2);
  auto* panel = new QWidget(this);
  panel->setObjectName("AdvPanel4");
  auto* panelColumn = new QVBoxLayout(panel);
  panelColumn->setContentsMargins(0, 0, 0, 0);
  auto* row = new QHBoxLayout;
  row->setSpacing(1);
  struct Button {
    const char* name;
    const char* hint;
    int quickTool;  // the quick tool whose picture it shares, -1 for a text button
    void (EditorPane::*click)();
  };
  const Button buttons[] = {
      {"EditFileNew", "新規作成", kToolNew, &EditorPane::EditFileNewClick},
      {"EditFileOpen", "開く", kToolOpen, &EditorPane::EditFileOpenClick},
      {"EditFileSave", "上書き保存", kToolOverwrite, &EditorPane::EditFileSaveClick},
      {"EditFileSaveAs", "名前を付けて保存", kToolSaveAs, &EditorPane::EditFileSaveAsClick},
      {"EditFind", "検索", -1, &EditorPane::EditFindClick},
      {"EditFindNext", "次を検索", -1, &EditorPane::EditFindNextClick},
      {"EditReplace", "置き換え", -1, &EditorPane::EditReplaceClick},
      {"EditPrint", "印刷", kToolPrint, &EditorPane::EditPrintClick},
  };
  for (const Button& b : buttons) {
    auto* button = new QToolButton(panel);
    button->setObjectName(b.name);
    button->setToolTip(QString::fromUtf8(b.hint));
    button->setAutoRaise(true);
    if (b.quickTool >= 0) {
      button->setIcon(QuickToolIcon(b.quickTool));
    } else {
      button->setText(QString::fromUtf8(b.hint));
    }
    connect(button, &QToolButton::clicked, this, [this, click = b.click] { (rules_.get()->*click)(); });
    row->addWidget(button);
  }
  row->addStretch(1);
  panelColumn->addLayout(row);
  fileName_ = new QLabel(panel);
  fileName_->setObjectName("EditFileName");
  fileName_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  panelColumn->addWidget(fileName_);
  column->addWidget(panel);

  editor_ = new QPlainTextEdit(this);
  editor_->setObjectName("Editor");
  editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
  InstallPaneWheel(editor_);
  UsePaneFace(editor_);
  column->addWidget(editor_, 1);

  searchForm_ = new TFormSearch(this);
  replaceForm_ = new TFormReplace(this);
  rules_ = std::make_unique<EditorPane>(*this, mainCaption);
}

EditPane::~EditPane() = default;

std::u16string EditPane::Text() const { return editor_->toPlainText().toStdU16String(); }

void EditPane::SetText(std::u16string_view text) { editor_->setPlainText(Q(text)); }

std::size_t EditPane::SelStart() const {
  return static_cast<std::size_t>(editor_->textCursor().selectionStart());
}

std::size_t EditPane::SelLength() const {
  const QTextCursor c = editor_->textCursor();
  return static_cast<std::size_t>(c.selectionEnd() - c.selectionStart());
}

void EditPane::Select(std::size_t start, std::size_t length) {
  QTextCursor c = editor_->textCursor();
  c.setPosition(static_cast<int>(start));
  c.setPosition(static_cast<int>(start + length), QTextCursor::KeepAnchor);
  editor_->setTextCursor(c);
}

void EditPane::ReplaceSelection(std::u16string_view text) {
  QTextCursor c = editor_->textCursor();
  c.insertText(Q(text));
  editor_->setTextCursor(c);
}

void EditPane::SetCaret(std::size_t position) {
  QTextCursor c = editor_->textCursor();
  c.setPosition(static_cast<int>(position));
  editor_->setTextCursor(c);
}

bool EditPane::Modified() const { return editor_->document()->isModified(); }

void EditPane::SetModified(bool modified) { editor_->document()->setModified(modified); }

int EditPane::RowOf(std::size_t position) const {
  return editor_->document()->findBlock(static_cast<int>(position)).blockNumber();
}

// Without line wrapping the vertical scroll bar counts lines.
int EditPane::TopRow() const { return editor_->verticalScrollBar()->value(); }

void EditPane::SetTopRow(int row) { editor_->verticalScrollBar()->setValue(row); }

int EditPane::VisibleRows() const {
  const int line = editor_->fontMetrics().lineSpacing();
  return line > 0 ? std::max(1, editor_->viewport()->height() / line) : 1;
}

void EditPane::ShowFileName(const std::string& name) { fileName_->setText(QString::fromStdString(name)); }

void EditPane::RollOut() {
  if (rollOut_) rollOut_();
}

// The forms and the box stand in the main window's frames while they are open, and the pane
// may go before they answer: only a pane still there takes the answer.
void EditPane::SearchDialog(const std::u16string& what, SearchOptions options, SearchEdited then) {
  searchForm_->Edit(*window(), what, options,
                    [pane = QPointer<EditPane>(this), then = std::move(then)](const std::u16string& w, SearchOptions o) {
                      if (pane != nullptr && then) then(w, o);
                    });
}

void EditPane::ReplaceDialog(const std::u16string& what, const std::u16string& with, SearchOptions options,
                             ReplaceEdited then) {
  replaceForm_->Edit(*window(), what, with, options,
                     [pane = QPointer<EditPane>(this), then = std::move(then)](const std::u16string& w,
                                                                               const std::u16string& r, SearchOptions o) {
                       if (pane != nullptr && then) then(w, r, o);
                     });
}

void EditPane::ConfirmReplace(const std::string& question, std::function<void(ReplaceAnswer)> then) {
  ConfirmReplaceBesideCaret(*editor_, question, [pane = QPointer<EditPane>(this), then = std::move(then)](ReplaceAnswer a) {
    if (pane != nullptr && then) then(a);
  });
}

void EditPane::Print(const std::u16string& text, const std::string& jobTitle) {
  // The printer and its dialog live until the dialog closes; what is printed then is the text
  // and font of the moment the command was given.
  auto printer = std::make_shared<QPrinter>();
  auto* dialog = new QPrintDialog(printer.get(), this);
  const bool opened = OpenInWindow(*dialog, *window(), std::nullopt,
                                   [dialog, printer, page = Q(text), font = editor_->font(),
                                    title = QString::fromStdString(jobTitle)](int result) {
                                     dialog->deleteLater();
                                     if (result == QDialog::Accepted) PrintPlainText(*printer, page, font, title);
                                   });
  if (!opened) delete dialog;
}

void PrintPlainText(QPrinter& printer, const QString& text, const QFont& font, const QString& jobTitle) {
  printer.setDocName(jobTitle);
  QTextDocument document;
  document.setDefaultFont(font);
  QTextOption option = document.defaultTextOption();
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  document.setDefaultTextOption(option);
  document.setPlainText(text);
  document.print(&printer);
}

}  // namespace orvel
