// The script window.
#include "script/qt/TScriptDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QStatusBar>
#include <QTextBlock>
#include <QVBoxLayout>

#include "platform/Ui.h"
#include "platform/qt/InWindowDialog.h"
#include "script/qt/PascalHighlighter.h"

namespace orvel {

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

constexpr int kWindowWidth = 652;
constexpr int kWindowHeight = 499;
constexpr int kEditorFontPixels = 15;
constexpr int kSoftTabSpaces = 2;
// Room the in-window frame's caption bar and lines take around the window.
constexpr int kFrameRoom = 48;

// The caption and prompt go in as the UTF-8 literals they are; only the initial text needs
// converting from QString. The initial text is what the caller offers for the answer, here the
// last find or replace string.
Question TextQuestion(const char* caption, const char* prompt, const QString& initial) {
  Question q;
  q.kind = QuestionKind::Text;
  q.caption = caption;
  q.text = prompt;
  q.initialText = initial.toStdString();
  return q;
}

// The editor with its line-number bar, soft tabs and auto indent.
class ScriptEdit final : public QPlainTextEdit {
 public:
  // The bar is a child of the editor, not of its viewport, so it stays in the left margin while
  // the text scrolls, and Qt deletes it with the editor.
  explicit ScriptEdit(QWidget* parent) : QPlainTextEdit(parent), bar_(new Bar(this)) {
    connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { UpdateMargin(); });
    // A non-zero dy means the text scrolled, so the bar shifts its painted numbers by the same
    // amount and repaints just the strip that comes free. Otherwise the rows that changed in the
    // text are repainted in the bar.
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& r, int dy) {
      if (dy) bar_->scroll(0, dy);
      else bar_->update(0, r.y(), bar_->width(), r.height());
    });
    UpdateMargin();
  }

 protected:
  // Qt passes the viewport's resize here, so a margin that grows for another digit also brings the
  // bar to its new width. The bar covers exactly the strip that UpdateMargin keeps free.
  void resizeEvent(QResizeEvent* e) override {
    QPlainTextEdit::resizeEvent(e);
    QRect cr = contentsRect();
    bar_->setGeometry(QRect(cr.left(), cr.top(), BarWidth(), cr.height()));
  }
  // Plain Tab becomes spaces and Enter copies the indent; other keys, and Tab with a modifier, go
  // on to the base class unchanged.
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Tab && e->modifiers() == Qt::NoModifier) {
      insertPlainText(QString(kSoftTabSpaces, QLatin1Char(' ')));
      return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      // Auto indent: the new line starts under the current one's first character.
      QString line = textCursor().block().text();
      // Counted before the base class splits the line, because afterwards the caret stands in the
      // new one. With "  x := 1;" and the caret at its end the count is 2, so the new line opens
      // with two spaces. Only spaces count; a tab character ends the indent.
      int indent = 0;
      while (indent < line.size() && line[indent] == QLatin1Char(' ')) ++indent;
      QPlainTextEdit::keyPressEvent(e);
      insertPlainText(QString(indent, QLatin1Char(' ')));
      return;
    }
    QPlainTextEdit::keyPressEvent(e);
  }

 private:
  // Hands its painting back to the editor, because the block geometry calls that PaintBar needs
  // are protected members of QPlainTextEdit.
  class Bar final : public QWidget {
   public:
    explicit Bar(ScriptEdit* edit) : QWidget(edit), edit_(edit) {}
   protected:
    void paintEvent(QPaintEvent* e) override { edit_->PaintBar(e); }
   private:
    ScriptEdit* edit_;
  };
  int BarWidth() const {
    int digits = QString::number(std::max(1, blockCount())).size();
    return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(3, digits);
  }
  void UpdateMargin() { setViewportMargins(BarWidth(), 0, 0, 0); }
  // Walks the blocks from the first visible one down and stops below the rectangle to repaint, so
  // the cost depends on what is on screen and not on the script's length.
  void PaintBar(QPaintEvent* e) {
    QPainter p(bar_);
    p.fillRect(e->rect(), palette().window());
    QTextBlock block = firstVisibleBlock();
    // Block geometry is in document coordinates; contentOffset moves it to where the block is on
    // screen, so each number lines up with its line.
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    while (block.isValid() && top <= e->rect().bottom()) {
      int height = qRound(blockBoundingRect(block).height());
      if (block.isVisible()) {
        p.drawText(0, top, bar_->width() - 4, height, Qt::AlignRight, QString::number(block.blockNumber() + 1));
      }
      block = block.next();
      top += height;
    }
  }
  Bar* bar_;
};

}  // namespace

// Lets the file rules and the run read and replace the editor's text as UTF-8 without knowing Qt.
// The modified flag is the document's own, so typing sets it and UpdateCaption follows it through
// modificationChanged.
class TScriptDlg::Buffer final : public ScriptEditorBuffer {
 public:
  explicit Buffer(QPlainTextEdit* edit) : edit_(edit) {}
  std::string TextUtf8() const override { return edit_->toPlainText().toStdString(); }
  // Replaces the whole document, which also clears the undo history: the earlier text cannot be
  // brought back with undo.
  void SetTextUtf8(const std::string& text) override { edit_->setPlainText(QString::fromStdString(text)); }
  bool Modified() const override { return edit_->document()->isModified(); }
  void SetModified(bool m) override { edit_->document()->setModified(m); }

 private:
  QPlainTextEdit* edit_;
};

// ShowingOutcome is called while members are still being built, so it may only store this and
// touch no member. In the body, the editor must exist before the buffer that points to it, and the
// menu bar must be in the layout before BuildMenus looks for it there.
TScriptDlg::TScriptDlg(ScriptRunHooks hooks, ScriptHostSite* site, std::string scriptFolder,
                       std::function<void()> openHelp, QWidget* parent)
    : QDialog(parent), runner_(ShowingOutcome(std::move(hooks)), site), files_(std::move(scriptFolder)),
      openHelp_(std::move(openHelp)) {
  setObjectName(QStringLiteral("ScriptDlg"));
  resize(kWindowWidth, kWindowHeight);
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  edit_ = new ScriptEdit(this);
  edit_->setObjectName(QStringLiteral("Edit"));
  QFont font(QStringLiteral("IPAGothic"));
  font.setStyleHint(QFont::Monospace);
  font.setPixelSize(kEditorFontPixels);
  edit_->setFont(font);
  edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
  edit_->setTabChangesFocus(false);
  // 0 means no limit. With a positive limit Qt would drop lines from the top of the script and
  // switch undo off.
  edit_->document()->setMaximumBlockCount(0);
  QPalette pal = edit_->palette();
  pal.setColor(QPalette::Highlight, Qt::darkBlue);
  pal.setColor(QPalette::HighlightedText, Qt::white);
  edit_->setPalette(pal);
  new PascalHighlighter(edit_->document());
  buffer_ = std::make_unique<Buffer>(edit_);
  status_ = new QStatusBar(this);
  status_->setObjectName(QStringLiteral("StatusBar1"));
  status_->setSizeGripEnabled(false);
  auto* bar = new QMenuBar(this);
  layout->setMenuBar(bar);
  layout->addWidget(edit_, 1);
  layout->addWidget(status_);
  BuildMenus();
  connect(edit_->document(), &QTextDocument::modificationChanged, this, [this] { UpdateCaption(); });
  UpdateCaption();
}

// Defined here because unique_ptr needs the complete Buffer to delete it, and the header only
// declares that class.
TScriptDlg::~TScriptDlg() = default;

ScriptRunHooks TScriptDlg::ShowingOutcome(ScriptRunHooks hooks) {
  // The caller's runEnded is moved into the new function before that function takes its place, so
  // the wrapper calls the original and not itself. An empty runEnded is allowed.
  hooks.runEnded = [this, ended = std::move(hooks.runEnded)](bool ok) {
    ShowOutcome();
    if (ended) ended(ok);
  };
  return hooks;
}

void TScriptDlg::BuildMenus() {
  auto* bar = qobject_cast<QMenuBar*>(layout()->menuBar());
  // Creates a menu entry and ties it to its function. The object name gives the action a fixed
  // handle that does not depend on the caption; an empty key leaves it without a shortcut.
  auto add = [this](QMenu* menu, const char* name, const char* caption, const QKeySequence& key,
                    std::function<void()> run) {
    QAction* a = menu->addAction(U(caption));
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) a->setShortcut(key);
    connect(a, &QAction::triggered, this, [run = std::move(run)] { run(); });
    // Added to the window as well as to the menu, so the shortcut belongs to the window itself.
    addAction(a);
    return a;
  };
  QMenu* file = bar->addMenu(U("ファイル(&F)"));
  add(file, "FileOpen", "開く(&O)", {}, [this] { OpenScriptFile(); });
  // The file rules answer only while they, and so this window, live.
  add(file, "SaveItem", "上書き保存(&S)", QKeySequence(Qt::CTRL | Qt::Key_S),
      [this] { files_.Save(*buffer_, [this](bool) { UpdateCaption(); }); });
  add(file, "SaveAsItem", "名前を付けて保存(&A)", {},
      [this] { files_.SaveAs(*buffer_, [this](bool) { UpdateCaption(); }); });
  file->addSeparator();
  add(file, "Exit", "閉じる(&C)", QKeySequence(Qt::Key_F8), [this] { close(); });
  QMenu* edit = bar->addMenu(U("編集(&E)"));
  add(edit, "EditCut", "切り取り(&T)", {}, [this] { edit_->cut(); });
  add(edit, "EditCopy", "コピー(&C)", {}, [this] { edit_->copy(); });
  add(edit, "EditPaste", "張り付け(&P)", {}, [this] { edit_->paste(); });
  edit->addSeparator();
  add(edit, "DeleteLineItem", "行削除(&Y)", QKeySequence(Qt::CTRL | Qt::Key_Y), [this] { DeleteLine(); });
  add(edit, "ShiftBS", "カーソル前削除", QKeySequence(Qt::CTRL | Qt::Key_Backspace), [this] { DeleteToLineStart(); });
  add(edit, "ShiftDel", "カーソル後削除", QKeySequence(Qt::CTRL | Qt::Key_Delete), [this] { DeleteToLineEnd(); });
  QMenu* search = bar->addMenu(U("検索(&S)"));
  add(search, "Find", "検索(&F)", QKeySequence(Qt::CTRL | Qt::Key_F), [this] { FindClick(); });
  add(search, "Replace", "置換(&R)", QKeySequence(Qt::CTRL | Qt::Key_R), [this] { ReplaceClick(); });
  add(search, "FindNext", "再検索(&N)", QKeySequence(Qt::Key_F3), [this] { FindNextClick(); });
  QMenu* help = bar->addMenu(U("ヘルプ(&H)"));
  add(help, "HelpItem", "目次(&C)", QKeySequence(Qt::Key_F1), [this] {
    if (openHelp_) openHelp_();
  });
}

void TScriptDlg::UpdateCaption() { setWindowTitle(QString::fromStdString(files_.Caption())); }

bool TScriptDlg::EditorModified() const { return buffer_->Modified(); }
bool TScriptDlg::EditorEmpty() const { return edit_->document()->isEmpty(); }
QString TScriptDlg::StatusText() const { return status_->currentMessage(); }

bool TScriptDlg::ExecuteScript() {
  // Leaves before the status bar and runText_ change: the script already running still needs its
  // own text to place an error.
  if (runner_.ScriptRunning()) return runner_.ExecuteScript({});  // refused with its beep
  status_->showMessage(QString());
  // Kept before the run starts, because ShowOutcome measures the error position in this text
  // however soon the run ends. The editor's text may differ by then.
  runText_ = ScriptRunText(buffer_->TextUtf8());
  return runner_.ExecuteScript(runText_);
}

void TScriptDlg::ShowOutcome() {
  status_->showMessage(QString::fromStdString(runner_.StatusText()));
  if (auto pos = runner_.ErrorPos()) {
    QTextCursor c = edit_->textCursor();
    // The error position is an offset in runText_, while the caret needs a position in the
    // document. The document may be shorter now, so it is held to the last valid position: with
    // "abc" left, characterCount is 4 and an offset of 10 becomes 3. An empty document gives 0.
    c.setPosition(std::min(EditorOffsetOfByte(runText_, *pos), edit_->document()->characterCount() - 1));
    edit_->setTextCursor(c);
    edit_->ensureCursorVisible();
  }
}

void TScriptDlg::OpenScriptFile() {
  files_.Open(*buffer_, [this](bool) { UpdateCaption(); });
}

QSize TScriptDlg::sizeHint() const {
  QSize size(kWindowWidth, kWindowHeight);
  // Inside a main window smaller than the script window it shrinks to fit: the editor scrolls.
  const QWidget* frame = parentWidget();
  // The parent is the frame and the frame's parent the main window. In a main window of 600 by 400
  // the room left is 552 by 352, and the hint becomes that, though never less than the minimum
  // size. Without a grandparent the full size stands.
  if (frame != nullptr && frame->parentWidget() != nullptr)
    size = size.boundedTo(frame->parentWidget()->size() - QSize(kFrameRoom, kFrameRoom)).expandedTo(minimumSizeHint());
  return size;
}

bool TScriptDlg::LoadScript(const std::string& path) {
  bool ok = files_.Load(*buffer_, path);
  UpdateCaption();
  return ok;
}

// Searches forward from the caret, ignoring case, and does not wrap round at the end. A match is
// left selected, and the replace steps rely on that selection. Without a match the caret stays
// where it was. Callers make sure that findText_ is not empty.
bool TScriptDlg::FindNextInScript() {
  if (!edit_->find(findText_)) {
    TheUi().Beep();
    return false;
  }
  edit_->ensureCursorVisible();
  return true;
}

void TScriptDlg::FindClick() {
  TheUi().Ask(TextQuestion("検索", "検索する文字列:", findText_), life_, [this](const QuestionAnswer& a) {
    if (!a.Accepted()) return;
    // Cancel keeps the previous search text, but accepting an empty one clears it, and
    // FindNextClick then does nothing.
    findText_ = QString::fromStdString(a.text);
    if (!findText_.isEmpty()) FindNextInScript();
  });
}

void TScriptDlg::FindNextClick() {
  if (!findText_.isEmpty()) FindNextInScript();
}

// Asks for the two strings one after the other, the second question being put from the first one's
// answer. Both are stored only once the second is accepted, so cancelling either keeps the
// previous pair. An empty replacement is valid and deletes what is found.
void TScriptDlg::ReplaceClick() {
  TheUi().Ask(TextQuestion("置換", "検索する文字列:", findText_), life_, [this](const QuestionAnswer& found) {
    if (!found.Accepted() || found.text.empty()) return;
    TheUi().Ask(TextQuestion("置換", "置換後の文字列:", replaceText_), life_,
                [this, f = QString::fromStdString(found.text)](const QuestionAnswer& replaced) {
                  if (!replaced.Accepted()) return;
                  findText_ = f;
                  replaceText_ = QString::fromStdString(replaced.text);
                  ReplaceFound(true);
                });
  });
}

// With confirm the loop ends after one match, and the answer to AskReplace calls this again for
// the next. Without it the loop runs until nothing more is found, which gives the beep at the end.
// Text before the caret is not searched.
void TScriptDlg::ReplaceFound(bool confirm) {
  while (FindNextInScript()) {
    if (confirm) {
      AskReplace();
      return;
    }
    // Inserting overwrites the selected match and leaves the caret behind the new text, so that
    // text is not searched again and the loop ends. Replacing "a" by "aa" in "aba" gives "aabaa".
    edit_->textCursor().insertText(replaceText_);
  }
}

// Returns at once; the rest of the replacing happens in the answer. The match must still be
// selected then, since the insertion overwrites the selection.
void TScriptDlg::AskReplace() {
  auto* box = new QMessageBox(QMessageBox::Question, windowTitle(),
                              findText_ + U(" を\n") + replaceText_ + U(" に 置き換えますか？"),
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::YesToAll, this);
  box->setObjectName(QStringLiteral("ReplaceQuestion"));
  const QPointer<TScriptDlg> self(this);
  const auto answered = [self, box](int) {
    // Deletion waits for the event loop, so the clicked button can still be read below.
    box->deleteLater();
    if (!self) return;
    // Closed without a button: as Cancel.
    QAbstractButton* clicked = box->clickedButton();
    const int answer = clicked != nullptr ? box->standardButton(clicked) : QMessageBox::Cancel;
    // No ends the replacing just as Cancel does, with the match left selected.
    if (answer != QMessageBox::Yes && answer != QMessageBox::YesToAll) return;
    self->edit_->textCursor().insertText(self->replaceText_);
    // Yes goes on with a question at the next match; Yes to all replaces the rest without asking.
    self->ReplaceFound(answer == QMessageBox::Yes);
  };
  // If the box could not be opened, the handler is run here. No button was clicked, so it counts
  // as Cancel and the box is still deleted.
  if (!OpenInWindow(*box, *window(), std::nullopt, answered)) answered(QDialog::Rejected);
}

void TScriptDlg::DeleteLine() {
  QTextCursor c = edit_->textCursor();
  // This selection includes the line break before the line, so no empty line stays behind:
  // deleting "b" from "a", "b", "c" leaves "a", "c".
  c.select(QTextCursor::BlockUnderCursor);
  if (c.selectedText().isEmpty()) {  // the first line: take its end of line instead
    c.movePosition(QTextCursor::StartOfBlock);
    c.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
  }
  c.removeSelectedText();
}

// Removes from the caret back to column 0 and keeps the line break, so at column 0 with nothing
// selected it changes nothing.
void TScriptDlg::DeleteToLineStart() {
  QTextCursor c = edit_->textCursor();
  c.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
  c.removeSelectedText();
  edit_->setTextCursor(c);
}

void TScriptDlg::DeleteToLineEnd() {
  QTextCursor c = edit_->textCursor();
  // Noted before the removal so that the caret returns to the same column: at column 3 of "abcdef"
  // the line becomes "abc" and the caret stays at 3.
  int column = c.positionInBlock();
  c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  c.removeSelectedText();
  c.setPosition(c.block().position() + column);
  edit_->setTextCursor(c);
}

}  // namespace orvel
