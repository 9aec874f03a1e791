// The main window on Qt widgets: MDI area, menus, status bar, drops, creation and shutdown.
#include "app/qt/TOrvelForm.h"

#include <QAction>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

#include "app/ProgramFolderSetup.h"
#include "app/RunFlags.h"
#include "app/qt/MainWindowWidgets.h"
#include "app/qt/MdiDrawingWindow.h"
#include "app/qt/ShellWindowLink.h"
#include "app/qt/TAboutBox.h"
#include "app/qt/TSpecDlg.h"
#include "document/CommandFramework.h"
#include "document/RunState.h"
#include "document/UndoJournal.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "platform/SettingsFile.h"

namespace orvel {
namespace {

BusyState CurrentBusyState() {
  return {TheRunState().plotState.load(), TheRunFlags().camMode, TheRunFlags().scriptRunning};
}

std::string PathOfUrl(const QUrl& url) {
  return QFile::encodeName(url.toLocalFile()).toStdString();
}

}  // namespace

TOrvelForm::TOrvelForm(std::string programFolder, std::optional<std::string> commandLineFile,
                       QWidget* parent)
    : QMainWindow(parent),
      programFolder_(std::move(programFolder)),
      commandLineFile_(std::move(commandLineFile)),
      core_(*this, programFolder_, CurrentBusyState),
      link_(std::make_unique<ShellWindowLink>(*this)) {
  setObjectName("OrvelForm");
  mdi_ = new QMdiArea(this);
  mdi_->setObjectName("MdiArea");
  connect(mdi_, &QMdiArea::subWindowActivated, this, &TOrvelForm::OnSubWindowActivated);
  mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCentralWidget(mdi_);
  BuildMenus();
  BuildPagesAndPanels();
  specDlg_ = new TSpecDlg(this);
  aboutBox_ = new TAboutBox(this);
  FormCreate();
  resize(1024, 720);
}

TOrvelForm::~TOrvelForm() {
  FormDestroy();
  // The drawing windows go while this window is whole: their last activation signals and
  // their links point here.
  disconnect(mdi_, nullptr, this, nullptr);
  activeDrawing_ = nullptr;
  qDeleteAll(mdi_->subWindowList());
}

void TOrvelForm::BuildMenus() {
  auto addAction = [this](QMenu* menu, const QString& text, auto slot, bool needsWindow = false) {
    QAction* action = menu->addAction(text);
    connect(action, &QAction::triggered, this, slot);
    if (needsWindow) needWindowActions_.push_back(action);
    return action;
  };

  QMenu* file = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
  addAction(file, QStringLiteral("新規作成(&N)"), [this] { core_.FileNewItemClick(); });
  addAction(file, QStringLiteral("開く(&O)"), [this] { core_.FileOpenItemClick(); });
  addAction(file, QStringLiteral("閉じる(&C)"), [this] { core_.FileCloseItemClick(); }, true);
  QAction* save = addAction(file, QStringLiteral("上書き保存(&Z)"), [this] { core_.AcOverWriteExecute(); }, true);
  save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  addAction(file, QStringLiteral("名前を付けて保存(&A)..."), [this] { core_.AcSaveAsExecute(); }, true);
  file->addSeparator();
  for (int i = 0; i < kFileHistorySize; ++i) {
    QAction* item = addAction(file, QString(), [this, i] { core_.History0Click(i); });
    item->setObjectName(QStringLiteral("History%1").arg(i));
    item->setVisible(false);
    historyActions_[static_cast<size_t>(i)] = item;
  }
  file->addSeparator();
  addAction(file, QStringLiteral("終了(&X)"), [this] { close(); });

  QMenu* tools = menuBar()->addMenu(QStringLiteral("ﾂｰﾙ(&T)"));
  addAction(tools, QStringLiteral("データベース圧縮(&P)"), [this] { core_.DataBasePackClick(); });
  addAction(tools, QStringLiteral("バックアップ削除(&B)"), [this] { core_.BackUpDelClick(); });

  QMenu* window = menuBar()->addMenu(QStringLiteral("ｳｨﾝﾄﾞｳ(&W)"));
  addAction(window, QStringLiteral("重ねて表示(&C)"), [this] { mdi_->cascadeSubWindows(); }, true);
  addAction(window, QStringLiteral("並べて表示(&T)"), [this] { mdi_->tileSubWindows(); }, true);
  addAction(window, QStringLiteral("ｱｲｺﾝの整列(&A)"), [this] { mdi_->tileSubWindows(); }, true);
  addAction(window, QStringLiteral("すべてをｱｲｺﾝ化(&M)"), [this] {
    const auto list = mdi_->subWindowList(QMdiArea::CreationOrder);
    for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)->showMinimized();
  }, true);

  QMenu* help = menuBar()->addMenu(QStringLiteral("ﾍﾙﾌﾟ(&H)"));
  addAction(help, QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&A)"), [this] { aboutBox_->exec(); });

}

void TOrvelForm::BuildPagesAndPanels() {
  // The command band, toolbars, side panel, status bar and the other menus are the
  // MainWindowWidgets'; they reach the drawing windows through these hooks.
  MainWindowHooks hooks;
  hooks.activeForm = [this]() -> TChildForm* {
    MdiDrawingWindow* w = ActiveDrawingWindow();
    return w ? &w->Form() : nullptr;
  };
  hooks.zoomExtents = [this] { if (MdiDrawingWindow* w = ActiveDrawingWindow()) w->ZoomExtents(); };
  hooks.redraw = [this] { if (MdiDrawingWindow* w = ActiveDrawingWindow()) w->Redraw(); };
  hooks.focusDrawing = [this] { if (MdiDrawingWindow* w = ActiveDrawingWindow()) w->View().setFocus(); };
  hooks.viewUndo = [this] { if (MdiDrawingWindow* w = ActiveDrawingWindow()) w->Core().ViewUndo(); };
  hooks.viewRedo = [this] { if (MdiDrawingWindow* w = ActiveDrawingWindow()) w->Core().ViewRedo(); };
  hooks.storeRecallView = [this](int slot, bool store) {
    if (MdiDrawingWindow* w = ActiveDrawingWindow()) w->Core().StoreRecallView(slot, store);
  };
  // Asked for only when the local-coordinates tool switches the origin off: the mark goes.
  hooks.drawLocalOriginMark = [this] {
    if (MdiDrawingWindow* w = ActiveDrawingWindow()) w->Core().DrawLocalOriginMark(true);
  };
  hooks.specBtnClick = [this] { SpecBtnClick(); };
  hooks.quickTexts = [this] { return quickTexts_; };
  widgets_ = new MainWindowWidgets(this, std::move(hooks), render_);
}

void TOrvelForm::ShowStatusText(int panel, const std::string& text) {
  widgets_->ShowStatusText(panel, text);
}

void TOrvelForm::FormCreate() {
  setWindowTitle(QStringLiteral("オルベル６Pro"));
  const IniFile ini = IniFile::Load(IniFilePath()).ini;
  ReadHistoryAndToolbars(ini, core_.History(), toolbars_);
  UpdateHistoryMenu();
  if (!EnsureWorkFolder(programFolder_))
    QMessageBox::warning(this, QString(), QStringLiteral("Cannot create WORK directory..."));
  // Without the journals undo has no effect; nothing more is reported here.
  journalsOpen_ = OpenUndoJournals(programFolder_);
  UpdateFileMenus();
}

void TOrvelForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shown_) return;
  shown_ = true;
  FormShow();
}

void TOrvelForm::ApplySettings() {
  ApplySettingsToRender(Settings, render_);
  for (QMdiSubWindow* sub : mdi_->subWindowList())
    if (auto* w = dynamic_cast<MdiDrawingWindow*>(sub)) w->Redraw();
}

void TOrvelForm::FormShow() {
  LoadSettings();
  ApplySettings();
  core_.SetDrawingFolder(Settings.Dg4Folder);
  ApplyRunStateStartValues(Settings, TheRunState(), TheCurrentAttributes());
  // Once per run: a slant angle confirmed in the settings dialog waits for the next start.
  render_.slantFactor = TheRunState().slantFactor;
  if (Settings.MaxMainWindow) showMaximized();
  const IniFile ini = IniFile::Load(IniFilePath()).ini;
  quickTexts_ = ReadQuickTexts(ini);
  scripts_ = ReadScriptSlots(ini, programFolder_);
  toolPanelWidth_ = ReadToolPanelWidth(ini);
  widgets_->ApplyToolbars(toolbars_);
  widgets_->ApplyStartState();
  widgets_->ShowCommandPage(0);
  widgets_->ClearPageList();
  if (commandLineFile_) core_.OpenCommandLineFile(*commandLineFile_);
  setAcceptDrops(true);
}

void TOrvelForm::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  // Read again: the settings dialog may have written other keys since the start.
  IniFile ini = IniFile::Load(IniFilePath()).ini;
  toolbars_ = widgets_->Toolbars();
  WriteShellState(ini, core_.History(), toolbars_, toolPanelWidth_);
  ini.Save(IniFilePath());
  if (journalsOpen_) CloseUndoJournals();
}

void TOrvelForm::closeEvent(QCloseEvent* event) {
  if (!core_.FormCloseQuery() || !core_.CloseAllDrawingWindows()) {
    event->ignore();
    return;
  }
  event->accept();
}

void TOrvelForm::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TOrvelForm::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths.push_back(PathOfUrl(url));
  event->acceptProposedAction();
  core_.WMDropFiles(paths);
}

void TOrvelForm::HandOver(const std::string& path) { core_.WMCopyData(1, path); }

void TOrvelForm::BringToFront() {
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
}

void TOrvelForm::SpecBtnClick() {
  if (!core_.SpecBtnClick(TheRunState().subModeCode)) return;
  MdiDrawingWindow* window = ActiveDrawingWindow();
  // The drawing counts as changed whenever "更新" was pressed, as the dialog always did.
  if (specDlg_->Edit(window->Form().drawing().Info())) window->SetModified(true);
}

MdiDrawingWindow* TOrvelForm::ActiveDrawingWindow() const {
  return dynamic_cast<MdiDrawingWindow*>(ActiveWindow());
}

ShellWindow* TOrvelForm::NewWindow() {
  const RunState& run = TheRunState();
  auto view = std::make_unique<DrawingWindow>(render_, DrawingLimits{run.maxEntities, run.maxStrings},
                                              DrawingSettingsOf(Settings),
                                              WindowSettings{Settings.AutoSave, programFolder_});
  view->core().SetMainWindow(link_.get());
  if (!view->Create()) return nullptr;
  auto* window = new MdiDrawingWindow(view.release(), [this](const ShellWindow& w) {
    return core_.DrawingWindowCloseQuery(w);
  });
  connect(window, &QObject::destroyed, this, &TOrvelForm::OnSubWindowGone, Qt::QueuedConnection);
  mdi_->addSubWindow(window);
  window->resize(640, 480);
  if (Settings.MaxChildWindow) window->showMaximized();
  else window->show();
  mdi_->setActiveSubWindow(window);
  return window;
}

void TOrvelForm::OnSubWindowActivated(QMdiSubWindow* sub) {
  auto* next = dynamic_cast<MdiDrawingWindow*>(sub);
  if (next == activeDrawing_) return;
  if (activeDrawing_) activeDrawing_->Core().Deactivate();
  activeDrawing_ = next;
  if (next == nullptr) return;
  next->Core().Activate();
  // Keys go to the drawing itself, as they do after a click into it.
  next->View().setFocus(Qt::ActiveWindowFocusReason);
}

void TOrvelForm::OnSubWindowGone() {
  // The last drawing window closed: the journal and the menus follow (the page list with it).
  if (Windows().empty()) {
    widgets_->ClearPageList();
    TheRunState().subModeCode = 0;
    TheRunState().subModeStep = 0;
    // No window is left to name: the journal is emptied by its counters.
    UndoLog& log = TheUndoLog();
    log.undoGroups = log.redoGroups = log.undoCount = log.redoCount = 0;
    log.openGroupHasRecords = false;
  }
  UpdateFileMenus();
}

void TOrvelForm::DiscardWindow(ShellWindow* window) {
  if (auto* w = dynamic_cast<MdiDrawingWindow*>(window)) w->Discard();
}

bool TOrvelForm::RequestClose(ShellWindow* window) {
  auto* w = dynamic_cast<MdiDrawingWindow*>(window);
  return w == nullptr || w->close();
}

std::vector<ShellWindow*> TOrvelForm::Windows() const {
  std::vector<ShellWindow*> list;
  for (QMdiSubWindow* sub : mdi_->subWindowList(QMdiArea::CreationOrder))
    if (auto* w = dynamic_cast<MdiDrawingWindow*>(sub); w != nullptr && !w->Closing()) list.push_back(w);
  return list;
}

ShellWindow* TOrvelForm::ActiveWindow() const {
  auto* w = dynamic_cast<MdiDrawingWindow*>(mdi_->currentSubWindow());
  if (w != nullptr && !w->Closing()) return w;
  const auto list = Windows();
  return list.empty() ? nullptr : list.back();
}

void TOrvelForm::Activate(ShellWindow* window) {
  if (auto* w = dynamic_cast<MdiDrawingWindow*>(window)) {
    mdi_->setActiveSubWindow(w);
    w->View().setFocus();
  }
}

void TOrvelForm::StartFirstCommand(ShellWindow* window) {
  if (dynamic_cast<MdiDrawingWindow*>(window) != nullptr) widgets_->StartFirstCommand();
}

void TOrvelForm::UpdateFileMenus() {
  const bool any = !Windows().empty();
  for (QAction* action : needWindowActions_) action->setEnabled(any);
}

void TOrvelForm::UpdateHistoryMenu() {
  for (QAction* action : historyActions_) action->setVisible(false);
  for (const HistoryMenuItem& item : core_.History().MenuItems()) {
    QAction* action = historyActions_[static_cast<size_t>(item.index)];
    action->setText(QFile::decodeName(QByteArray::fromStdString(item.caption)));
    action->setVisible(true);
  }
}

void TOrvelForm::RefreshPageList() { widgets_->RefreshPageList(); }

void TOrvelForm::ResetUndoLog() {
  if (MdiDrawingWindow* w = ActiveDrawingWindow()) orvel::ResetUndoLog(w->Form());
}

}  // namespace orvel
