#include "app/qt/ScriptPage.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QEventLoop>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>
#include <filesystem>

#include "app/RunFlags.h"
#include "app/qt/Icons.h"
#include "document/CommandFramework.h"
#include "platform/Encoding.h"
#include "platform/Ui.h"
#include "platform/qt/QtUi.h"
#include "script/qt/TScriptDlg.h"
#include "script/qt/TUserDlg.h"

namespace orvel {

namespace {

constexpr const char* kLockedMenus[] = {"FileMenu", "VuzevMenu", "EditMenu", "ToolMenu", "ViewMenu"};
constexpr const char* kLockedActions[] = {"AcScriptWindow", "AcScriptRun"};
constexpr int kSelectorIconSize = 32;

QToolButton* PageButton(QWidget* parent, const char* name, const char* text) {
  return PageToolButton(parent, name, text, false);
}

}  // namespace

bool ScriptButtonPathAccepted(const std::string& path) {
  return path.find(".pas") != std::string::npos || path.find(".PAS") != std::string::npos;
}

ScriptPage::ScriptPage(QMainWindow* window, ScriptPageHooks hooks, const std::string& scriptFolder)
    : QObject(window), window_(window), hooks_(std::move(hooks)), scriptFolder_(scriptFolder) {
  ScriptRunHooks run;
  run.activeWindow = hooks_.activeForm;
  run.pumpEvents = [] { QApplication::processEvents(); };
  run.runningChanged = [](bool running) { TheRunFlags().scriptRunning = running; };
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
    if (picture.isNull()) {
      picture = QPixmap(kSelectorIconSize, kSelectorIconSize);
      picture.fill(Qt::white);
    }
    auto* item = new QListWidgetItem(QIcon(picture), QString::number(b.slot + 1), selector_);
    item->setToolTip(QString::fromStdString(b.hint));
    item->setData(Qt::UserRole, path);
  }
}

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
  if (dlg_->ScriptRunning()) {  // a second run inside the first one's message loop
    TheUi().Beep();
    return;
  }
  Lock(true);
  // A failed run shows the script window so that the error is seen at its place.
  if (!dlg_->ExecuteScript()) dlg_->exec();
  Lock(false);
  // The run may have closed or switched the drawing window.
  if (TChildForm* form = hooks_.activeForm()) StartCommand(*form, -1);
}

void ScriptPage::AcScriptWindowExecute() {
  if (hooks_.scriptPageShown() && !dlg_->isVisible()) dlg_->exec();
}

void ScriptPage::ScriptStopBtnClick() {
  if (hooks_.activeForm() == nullptr) {
    TheUi().Beep();
    return;
  }
  dlg_->StopScript();
}

void ScriptPage::StopScript() {
  if (dlg_->ScriptRunning()) dlg_->StopScript();
}

void ScriptPage::ScriptLoadBtnClick() { dlg_->OpenScriptFile(); }

void ScriptPage::ScriptSelectorSelect(int index) {
  QListWidgetItem* item = selector_ == nullptr ? nullptr : selector_->item(index);
  if (selector_ != nullptr) selector_->clearSelection();
  if (item == nullptr) return;
  const std::string path = item->data(Qt::UserRole).toString().toStdString();
  std::error_code error;
  if (!ScriptButtonPathAccepted(path) || !std::filesystem::is_regular_file(path, error)) {
    TheUi().Beep();
    return;
  }
  if (dlg_->EditorModified() &&
      TheUi().MessageBox("ファイルが編集されていますが、破棄しますか。", " Korvitan System Message",
                         MsgIcon::Question, MsgButtons::OkCancel) != MsgResult::Ok)
    return;
  if (!dlg_->LoadScript(path)) return;
  AcScriptRunExecute();
}

void ScriptPage::AppendEditorLine(const std::string& line) {
  if (QPlainTextEdit* editor = hooks_.editorPane ? hooks_.editorPane() : nullptr)
    editor->appendPlainText(QString::fromStdString(Cp932ToUtf8(line)));
}

bool ScriptPage::WaitForEvents() {
  // Sleeps in the event loop until something arrives: a waiting script costs no processor.
  QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return true;
}

std::optional<std::string> ScriptPage::InputQuery(const std::string& caption, const std::string& prompt) {
  const std::optional<QString> text =
      AskText(QApplication::activeWindow(), QString::fromStdString(caption), QString::fromStdString(prompt));
  if (!text) return std::nullopt;
  return text->toStdString();
}

bool ScriptPage::ShowUserDialog(UserDialog& dialog) { return ExecUserDialog(dialog, QApplication::activeWindow()); }

void ScriptPage::InitEditor(const std::string& caption) {
  QPlainTextEdit* editor = hooks_.editorPane ? hooks_.editorPane() : nullptr;
  if (editor == nullptr) return;
  editor->clear();
  editor->document()->setModified(false);
  editor->setDocumentTitle(QString::fromStdString(Cp932ToUtf8(caption)));
  if (hooks_.showEditorPane) hooks_.showEditorPane();
}

}  // namespace orvel
