/*
 * Drives script runs from the main window: the page's buttons and the selector of script files act
 * on one script dialog, which does the running. Run requests end in AcScriptRunExecute, which
 * locks the controls and starts the dialog; RunEnded unlocks them, at once or after further slices
 * resumed by timer. A question of the script opens as a dialog in the main window and its callback
 * hands the answer back, while question_ holds the one being shown so that it can be cancelled.
 * SetButtons has an effect only after AddPageButtons has made the selector.
 */
#include "app/qt/ScriptPage.h"

#include <QAbstractButton>
#include <QAction>
#include <QBoxLayout>
#include <QFileInfo>
#include <QInputDialog>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>
#include <filesystem>

#include "app/RunFlags.h"
#include "app/qt/Icons.h"
#include "document/CommandFramework.h"
#include "platform/Encoding.h"
#include "platform/Ui.h"
#include "platform/qt/InWindowDialog.h"
#include "platform/qt/QtUi.h"
#include "script/qt/TScriptDlg.h"
#include "script/qt/TUserDlg.h"

namespace orvel {

namespace {

// These are Qt object names that Lock looks up in the main window. A name that finds nothing is
// skipped silently, so renaming a menu or action there leaves it usable during a run.
constexpr const char* kLockedMenus[] = {"FileMenu", "VuzevMenu", "EditMenu", "ToolMenu", "ViewMenu"};
constexpr const char* kLockedActions[] = {"AcScriptWindow", "AcScriptRun"};
constexpr int kSelectorIconSize = 32;

QToolButton* PageButton(QWidget* parent, const char* name, const char* text) {
  return PageToolButton(parent, name, text, false);
}

}  // namespace

// The test is a plain substring search over the whole path: "a.pas.bak" passes, "a.Pas" does not.
bool ScriptButtonPathAccepted(const std::string& path) {
  return path.find(".pas") != std::string::npos || path.find(".PAS") != std::string::npos;
}

ScriptPage::ScriptPage(QMainWindow* window, ScriptPageHooks hooks, const std::string& scriptFolder)
    : QObject(window), window_(window), hooks_(std::move(hooks)), scriptFolder_(scriptFolder) {
  ScriptRunHooks run;
  run.activeWindow = hooks_.activeForm;
  // Between two slices of a run the events that came meanwhile are handled (the stop button
  // above all): the run goes on from a zero-time timer.
  run.sliceEnded = [this](std::function<void()> goOn) {
    // With this as the timer's context object, a pending continuation is dropped if the page is
    // destroyed first.
    QTimer::singleShot(0, this, std::move(goOn));
    return true;
  };
  // The flag is shared state: ShellWindowLink::ScriptRunning answers the drawing windows from it.
  run.runningChanged = [](bool running) { TheRunFlags().scriptRunning = running; };
  run.runEnded = [this](bool ok) { RunEnded(ok); };
  dlg_ = new TScriptDlg(std::move(run), this, scriptFolder, hooks_.openHelp, window);
}

ScriptPage::~ScriptPage() = default;

bool ScriptPage::ScriptRunning() const { return dlg_->ScriptRunning(); }

void ScriptPage::AddPageButtons(QWidget* parent, QBoxLayout* row) {
  QToolButton* edit = PageButton(parent, "ScriptEditBtn", "スクリプト窓");
  QToolButton* load = PageButton(parent, "ScriptLoadBtn", "スクリプト読込み");
  QToolButton* stop = PageButton(parent, "ScriptStopBtn", "停止");
  QToolButton* run = PageButton(parent, "ScriptRunBtn", "実行");
  connect(edit, &QToolButton::clicked, this, &ScriptPage::AcScriptWindowExecute);
  connect(load, &QToolButton::clicked, this, &ScriptPage::ScriptLoadBtnClick);
  connect(stop, &QToolButton::clicked, this, &ScriptPage::ScriptStopBtnClick);
  connect(run, &QToolButton::clicked, this, &ScriptPage::AcScriptRunExecute);
  // The stop button is left out, so Lock never disables it and a run can still be ended by hand.
  lockedButtons_ = {edit, load, run};
  selector_ = new QListWidget(parent);
  selector_->setObjectName(QStringLiteral("ScriptSelector"));
  selector_->setFlow(QListView::LeftToRight);
  selector_->setViewMode(QListView::IconMode);
  selector_->setMovement(QListView::Static);
  selector_->setIconSize(QSize(kSelectorIconSize, kSelectorIconSize));
  selector_->setFixedHeight(kSelectorIconSize + 24);
  selector_->setMinimumWidth(ScriptSelectorWidth(0));
  connect(selector_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { ScriptSelectorSelect(selector_->row(item)); });
  for (QWidget* w : {static_cast<QWidget*>(edit), static_cast<QWidget*>(load), static_cast<QWidget*>(stop),
                     static_cast<QWidget*>(run), static_cast<QWidget*>(selector_)})
    row->addWidget(w);
}

void ScriptPage::SetButtons(const std::vector<ScriptButton>& buttons) {
  if (selector_ == nullptr) return;
  selector_->clear();
  for (const ScriptButton& b : buttons) {
    const QString path = QString::fromStdString(b.path);
    QPixmap picture;
    if (!b.picturePath.empty()) picture.load(QString::fromStdString(b.picturePath));
    // A slot with no picture, or one that fails to load, gets a white square, so its item keeps
    // the same size as the others.
    if (picture.isNull()) {
      picture = QPixmap(kSelectorIconSize, kSelectorIconSize);
      picture.fill(Qt::white);
    }
    // The label counts from 1, so slot 0 shows "1". The row can differ from the slot when slots
    // are skipped, which is why the path travels with the item instead of being looked up by row.
    auto* item = new QListWidgetItem(QIcon(picture), QString::number(b.slot + 1), selector_);
    item->setToolTip(QString::fromStdString(b.hint));
    item->setData(Qt::UserRole, path);
  }
}

// Sets the enabled state outright and remembers no earlier one: unlocking enables every listed
// control, even one that was disabled before the run.
void ScriptPage::Lock(bool locked) {
  for (const char* name : kLockedMenus)
    if (auto* menu = window_->findChild<QMenu*>(QString::fromLatin1(name))) menu->menuAction()->setEnabled(!locked);
  for (const char* name : kLockedActions)
    if (auto* action = window_->findChild<QAction*>(QString::fromLatin1(name))) action->setEnabled(!locked);
  for (QToolButton* b : lockedButtons_) b->setEnabled(!locked);
  if (selector_ != nullptr) selector_->setEnabled(!locked);
}

void ScriptPage::AcScriptRunExecute() {
  if (hooks_.activeForm() == nullptr) return;
  if (!hooks_.scriptPageShown() || dlg_->EditorEmpty()) {
    TheUi().Beep();
    return;
  }
  if (dlg_->ScriptRunning()) {  // a second run while the first one waits
    TheUi().Beep();
    return;
  }
  // Locking comes after all the refusals, which would otherwise leave the controls locked with no
  // run to end. It comes before ExecuteScript because RunEnded may be called inside that call;
  // locking afterwards would then stay in force.
  Lock(true);
  dlg_->ExecuteScript();  // it ends now or later, in RunEnded
}

void ScriptPage::RunEnded(bool ok) {
  Lock(false);
  // The run may have closed or switched the drawing window.
  if (TChildForm* form = hooks_.activeForm()) StartCommand(*form, -1);
  // A failed run shows the script window so that the error is seen at its place.
  if (!ok) OpenScriptWindow();
}

void ScriptPage::OpenScriptWindow() { OpenInWindow(*dlg_, *window_, std::nullopt, {}); }

void ScriptPage::AcScriptWindowExecute() {
  if (hooks_.scriptPageShown() && !dlg_->isVisible()) OpenScriptWindow();
}

void ScriptPage::ScriptStopBtnClick() {
  if (hooks_.activeForm() == nullptr) {
    TheUi().Beep();
    return;
  }
  dlg_->StopScript();
}

// Reached through ShellWindowLink when another drawing window becomes active, so it has to be
// harmless when no script runs.
void ScriptPage::StopScript() {
  if (dlg_->ScriptRunning()) dlg_->StopScript();
}

void ScriptPage::ScriptLoadBtnClick() { dlg_->OpenScriptFile(); }

void ScriptPage::ScriptSelectorSelect(int index) {
  QListWidgetItem* item = selector_ == nullptr ? nullptr : selector_->item(index);
  // The selector serves as a row of push buttons, so no item stays marked after a click. Clearing
  // the selection leaves the item itself valid for the lines below.
  if (selector_ != nullptr) selector_->clearSelection();
  if (item == nullptr) return;
  const std::string path = item->data(Qt::UserRole).toString().toStdString();
  std::error_code error;
  // The error_code overload reports a failed file check as false instead of throwing, so an
  // unreachable path just beeps.
  if (!ScriptButtonPathAccepted(path) || !std::filesystem::is_regular_file(path, error)) {
    TheUi().Beep();
    return;
  }
  if (!dlg_->EditorModified()) {
    LoadAndRun(path);
    return;
  }
  // The answer may come after this function has returned, so the path is captured by value. Any
  // answer but acceptance keeps the edited text and starts nothing.
  TheUi().Ask(MessageQuestion("ファイルが編集されていますが、破棄しますか。", " Korvitan System Message",
                              MsgIcon::Question, MsgButtons::OkCancel),
              life_, [this, path](const QuestionAnswer& a) {
                if (a.Accepted()) LoadAndRun(path);
              });
}

void ScriptPage::LoadAndRun(const std::string& path) {
  // A file that fails to load starts no run, so the text already in the editor is not executed in
  // its place.
  if (dlg_->LoadScript(path)) AcScriptRunExecute();
}

void ScriptPage::AppendEditorLine(const std::string& line) {
  // The line is converted from code page 932 for Qt. Without a pane it is dropped.
  if (QPlainTextEdit* editor = hooks_.editorPane ? hooks_.editorPane() : nullptr)
    editor->appendPlainText(QString::fromStdString(Cp932ToUtf8(line)));
}

// The dialog must be on the heap, since it is released here with deleteLater on both paths. The
// callback captures whenDone by value because it outlives this call.
void ScriptPage::Ask(QDialog& dialog, std::function<void(int result)> whenDone) {
  const QPointer<QDialog> asked(&dialog);
  question_ = asked;
  const bool opened = OpenInWindow(dialog, *window_, std::nullopt, [this, asked, whenDone](int result) {
    // Cleared before whenDone runs: the next question may be stored in question_ during that call,
    // and clearing afterwards would lose it.
    if (question_ == asked) question_ = nullptr;
    // Deletion waits for the event loop because whenDone still reads the dialog, such as the
    // entered text or the clicked button.
    if (asked) asked->deleteLater();
    whenDone(result);  // the run goes on, and its next question may open at once
  });
  // A dialog that could not open counts as rejected, so the run gets an answer instead of waiting
  // forever.
  if (!opened) {
    question_ = nullptr;
    dialog.deleteLater();
    whenDone(QDialog::Rejected);
  }
}

void ScriptPage::AskInput(const std::string& caption, const std::string& prompt,
                          std::function<void(std::optional<std::string>)> answer) {
  auto* dialog = new QInputDialog(window_);
  dialog->setObjectName(QStringLiteral("ScriptInputDlg"));
  dialog->setWindowTitle(QString::fromStdString(caption));
  dialog->setLabelText(QString::fromStdString(prompt));
  dialog->setTextValue(QString());
  Ask(*dialog, [dialog, answer = std::move(answer)](int result) {
    // OK on an empty box answers with an empty string, which stays distinct from the nullopt of a
    // cancel.
    if (result == QDialog::Accepted) answer(dialog->textValue().toStdString());
    else answer(std::nullopt);
  });
}

void ScriptPage::MessageBox(const std::string& text, const std::string& caption, MsgIcon icon, MsgButtons buttons,
                            AskerWatch, std::function<void(MsgResult)> answer) {
  // The released box passes to Ask, which disposes of it once it is answered.
  QMessageBox* box = MakeMessageBox(text, caption, icon, buttons, window_).release();
  box->setObjectName(QStringLiteral("ScriptMessageBox"));
  // The dialog's result number is ignored; the clicked button decides the answer.
  Ask(*box, [box, buttons, answer = std::move(answer)](int) {
    // The button clicked (Esc clicks the box's escape button); none when it was closed.
    QAbstractButton* clicked = box->clickedButton();
    const int button = clicked != nullptr ? box->standardButton(clicked) : QMessageBox::NoButton;
    if (answer) answer(MessageBoxResult(button, buttons));
  });
}

void ScriptPage::ShowUserDialog(const UserDialog& dialog,
                                std::function<void(bool ok, const UserDialog& entries)> answer) {
  question_ = OpenUserDialog(dialog, *window_, [this, answer = std::move(answer)](bool ok, const UserDialog& entries) {
    // Reset before the answer for the same reason as in Ask: the continuing run may show its next
    // question at once.
    question_ = nullptr;
    answer(ok, entries);
  });
}

void ScriptPage::CancelQuestion() {
  // Rejecting closes the dialog as a cancel by the user would, so the waiting callback is still
  // answered. The QPointer is null once the dialog has been deleted.
  if (question_) question_->reject();
}

void ScriptPage::InitEditor(const std::string& caption) {
  QPlainTextEdit* editor = hooks_.editorPane ? hooks_.editorPane() : nullptr;
  if (editor == nullptr) return;
  editor->clear();
  // The emptied pane starts as unmodified, so only what is written from here on marks it as
  // changed.
  editor->document()->setModified(false);
  editor->setDocumentTitle(QString::fromStdString(Cp932ToUtf8(caption)));
  if (hooks_.showEditorPane) hooks_.showEditorPane();
}

}  // namespace orvel
