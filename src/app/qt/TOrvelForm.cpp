// The main window on Qt widgets: MDI area, menus, status bar, drops, creation and shutdown.
#include "app/qt/TOrvelForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QInputMethod>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QStyle>
#include <QThreadPool>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <utility>

#include "annotation/SymbolFile.h"
#include "annotation/qt/TtTextDlg.h"
#include "app/ProgramFolderSetup.h"
#include "app/RunFlags.h"
#include "app/qt/ArrangeIcons.h"
#include "app/qt/MainWindowWidgets.h"
#include "app/qt/ScriptPage.h"
#include "output/PlotCommand.h"
#include "app/qt/MdiDrawingWindow.h"
#include "app/qt/CamPages.h"
#include "app/qt/ShellWindowLink.h"
#include "app/qt/TAboutBox.h"
#include "app/qt/TConfigDlg.h"
#include "app/qt/TSpecDlg.h"
#include "exchange/qt/TDxfOutOpDlg.h"
#include "document/CommandFramework.h"
#include "document/RunState.h"
#include "platform/qt/InWindowDialog.h"
#include "document/UndoJournal.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "platform/SettingsFile.h"
#include "platform/Warning.h"
#include "platform/Ui.h"
#include "platform/qt/QtUi.h"

namespace orvel {
namespace {

// The main window's size before the desktop or the MaxMainWindow setting changes it.
constexpr int kMainWindowWidth = 876;
// A new drawing window's size when the MDI area has room for it.
constexpr int kDrawingWindowWidth = 640;
constexpr int kDrawingWindowHeight = 480;
constexpr int kMainWindowHeight = 668;

// How often a drawing handed over by a second start looks again whether the script, CAM run
// or print it waits for has ended.
constexpr int kHandOverRetryMs = 50;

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
      exchange_(core_, *this, programFolder_,
                [](ShellWindow* w) { return &static_cast<MdiDrawingWindow*>(w)->Form(); }),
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
  dxfOutOpDlg_ = new TDxfOutOpDlg(this);
  configDlg_ = new TConfigDlg(this, [this] { ApplySettings(); });
  ConnectExchangeActions();
  ttTextDlg_ = new TTtTextDlg(this, [this]() -> TChildForm* {
    auto* window = static_cast<MdiDrawingWindow*>(core_.CreateDrawingWindow("TTFont"));
    if (window == nullptr) return nullptr;
    window->SetPathConfirmed(false);
    outlineWindows_.emplace_back(window);
    return &window->Form();
  });
  if (QAction* action = widgets_->Action("TtTextItem"))
    connect(action, &QAction::triggered, this, &TOrvelForm::TtTextItemClick);
  FormCreate();
  resize(kMainWindowWidth, kMainWindowHeight);
}

TOrvelForm::~TOrvelForm() {
  // The sender thread reports to the widgets: it ends before they go.
  ShutdownPlotSender();
  qApp->removeEventFilter(this);
  FormDestroy();
  // The drawing windows go while this window is whole: their last activation signals and
  // their links point here.
  disconnect(mdi_, nullptr, this, nullptr);
  activeDrawing_ = nullptr;
  qDeleteAll(mdi_->subWindowList());
}

void TOrvelForm::BuildMenus() {
  auto addAction = [this](QMenu* menu, const char* name, const QString& text, auto slot,
                          bool needsWindow = false) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, slot);
    if (needsWindow) needWindowActions_.push_back(action);
    return action;
  };

  QMenu* file = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
  file->setObjectName("FileMenu");
  addAction(file, "FileNewItem", QStringLiteral("新規作成(&N)"), [this] { core_.FileNewItemClick(); });
  addAction(file, "FileOpenItem", QStringLiteral("開く(&O)"), [this] { core_.FileOpenItemClick(); });
  addAction(file, "FileCloseItem", QStringLiteral("閉じる(&C)"), [this] { core_.FileCloseItemClick(); }, true);
  QAction* save = addAction(file, "FileSaveItem", QStringLiteral("上書き保存(&Z)"),
                            [this] { core_.AcOverWriteExecute(); }, true);
  save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  addAction(file, "FileSaveAsItem", QStringLiteral("名前を付けて保存(&A)..."),
            [this] { core_.AcSaveAsExecute(); }, true);
  file->addSeparator();
  for (int i = 0; i < kFileHistorySize; ++i) {
    QAction* item = addAction(file, "", QString(), [this, i] { core_.History0Click(i); });
    item->setObjectName(QStringLiteral("History%1").arg(i));
    item->setVisible(false);
    historyActions_[static_cast<size_t>(i)] = item;
  }
  file->addSeparator();
  addAction(file, "FileExitItem", QStringLiteral("終了(&X)"), [this] { close(); });

  QMenu* tools = menuBar()->addMenu(QStringLiteral("ﾂｰﾙ(&T)"));
  tools->setObjectName("ToolMenu");
  addAction(tools, "DataBasePack", QStringLiteral("データベース圧縮(&P)"), [this] { core_.DataBasePackClick(); }, true);
  addAction(tools, "BackUpDel", QStringLiteral("バックアップ削除(&B)"), [this] { core_.BackUpDelClick(); });

  windowMenu_ = menuBar()->addMenu(QStringLiteral("ｳｨﾝﾄﾞｳ(&W)"));
  windowMenu_->setObjectName("WindowMenu");
  addAction(windowMenu_, "WindowCascadeItem", QStringLiteral("重ねて表示(&C)"),
            [this] { mdi_->cascadeSubWindows(); }, true);
  addAction(windowMenu_, "WindowTileItem", QStringLiteral("並べて表示(&T)"),
            [this] { mdi_->tileSubWindows(); }, true);
  addAction(windowMenu_, "WindowArrangeItem", QStringLiteral("ｱｲｺﾝの整列(&A)"),
            [this] { ArrangeIcons(*mdi_); }, true);
  addAction(windowMenu_, "WindowMinimizeItem", QStringLiteral("すべてをｱｲｺﾝ化(&M)"), [this] {
    const auto list = mdi_->subWindowList(QMdiArea::CreationOrder);
    for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)->showMinimized();
  }, true);
  // The list of drawing windows follows the four items, rebuilt whenever the menu opens.
  connect(windowMenu_, &QMenu::aboutToShow, this, &TOrvelForm::UpdateWindowList);

  QMenu* help = menuBar()->addMenu(QStringLiteral("ﾍﾙﾌﾟ(&H)"));
  help->setObjectName("HelpMenu");
  addAction(help, "HelpAboutItem", QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&A)"),
            [this] { OpenInWindow(*aboutBox_, *this, std::nullopt, [](int) {}); });
}

void TOrvelForm::UpdateWindowList() {
  for (QAction* action : windowListActions_) {
    windowMenu_->removeAction(action);
    action->deleteLater();
  }
  windowListActions_.clear();
  const std::vector<ShellWindow*> windows = Windows();
  if (windows.empty()) return;
  windowListActions_.push_back(windowMenu_->addSeparator());
  const ShellWindow* active = ActiveWindow();
  int number = 0;
  for (ShellWindow* window : windows) {
    auto* sub = dynamic_cast<MdiDrawingWindow*>(window);
    if (sub == nullptr) continue;
    ++number;
    // The first nine get their number as accelerator, as the system's window list has them.
    const QString prefix = number <= 9 ? QStringLiteral("&%1 ").arg(number) : QStringLiteral("%1 ").arg(number);
    QAction* item = windowMenu_->addAction(prefix + sub->windowTitle());
    item->setObjectName(QStringLiteral("WindowListItem%1").arg(number));
    item->setCheckable(true);
    item->setChecked(window == active);
    QPointer<MdiDrawingWindow> target(sub);
    connect(item, &QAction::triggered, this, [this, target] {
      if (target) Activate(target.data());
    });
    windowListActions_.push_back(item);
  }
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
  hooks.focusDrawing = [this] {
    if (MdiDrawingWindow* w = ActiveDrawingWindow()) {
      w->View().setFocus();
      // A command just started: whether the input method composes follows its first step.
      QGuiApplication::inputMethod()->update(Qt::ImEnabled);
    }
  };
  hooks.viewUndo = [this] { if (MdiDrawingWindow* w = ActiveDrawingWindow()) w->Form().input().ViewUndo(); };
  hooks.viewRedo = [this] { if (MdiDrawingWindow* w = ActiveDrawingWindow()) w->Form().input().ViewRedo(); };
  hooks.storeRecallView = [this](int slot, bool store) {
    if (MdiDrawingWindow* w = ActiveDrawingWindow()) w->Form().StoreRecallView(slot, store);
  };
  // Asked for only when the local-coordinates tool switches the origin off: the mark goes.
  hooks.drawLocalOriginMark = [this] {
    if (MdiDrawingWindow* w = ActiveDrawingWindow()) w->Form().DrawLocalOriginMark(true);
  };
  hooks.specBtnClick = [this] { SpecBtnClick(); };
  hooks.quickTexts = [this] { return quickTexts_; };
  hooks.configDialog = [this] { AcConfigExecute(); };
  widgets_ = new MainWindowWidgets(this, std::move(hooks), render_);
}

void TOrvelForm::ConnectExchangeActions() {
  const std::pair<const char*, std::function<void()>> items[] = {
      {"DxfIn", [this] { exchange_.DxfInClick(); }},
      {"BmiIn", [this] { exchange_.BmiInClick(BmiDialect::V121); }},
      {"BmiOut", [this] { exchange_.BmiOutClick(BmiDialect::V121); }},
      {"BmiDoubleIn", [this] { exchange_.BmiInClick(BmiDialect::V40); }},
      {"BmiDoubleOut", [this] { exchange_.BmiOutClick(BmiDialect::V40); }},
      {"DxfRescueIn", [this] { exchange_.DxfRescueInClick(); }},
      {"DwgIn", [this] { exchange_.DwgInClick(); }},
      {"NcShapeIn", [this] { exchange_.NcDataInItemClick(); }},
      {"DxfOut", [this] {
         exchange_.DxfOutClick([this](ExchangeCommands::DxfOptionsAnswer then) {
           const bool opened = OpenInWindow(*dxfOutOpDlg_, *this, std::nullopt, [this, then](int result) {
             if (result != QDialog::Accepted) return then(std::nullopt);
             then(dxfOutOpDlg_->Options());
           });
           if (!opened) then(std::nullopt);
         });
       }},
  };
  for (const auto& [name, run] : items)
    if (QAction* action = widgets_->Action(name)) connect(action, &QAction::triggered, this, run);
}

void TOrvelForm::TtTextItemClick() {
  outlineWindows_.clear();
  OpenInWindow(*ttTextDlg_, *this, std::nullopt, [this](int) { ShowOutlineWindows(); });
}

void TOrvelForm::ShowOutlineWindows() {
  for (const QPointer<MdiDrawingWindow>& window : outlineWindows_) {
    if (!window) continue;
    window->ZoomExtents();
    window->Redraw();
  }
  if (!outlineWindows_.empty()) {
    UpdateFileMenus();
    RefreshPageList();
  }
}

void TOrvelForm::ShowStatusText(int panel, const std::string& text) {
  widgets_->ShowStatusText(panel, text);
}

void TOrvelForm::ShowStatusImage(int panel, int image) { widgets_->ShowStatusImage(panel, image); }

void TOrvelForm::ConnectUi(QtUi& ui) {
  ui_ = &ui;
  ui.SetParent(this);
  ui.SetStatusSink([this](int panel, const std::string& text) { ShowStatusText(panel, text); });
  ui.SetStatusImageSink([this](int panel, int image) { ShowStatusImage(panel, image); });
}

void TOrvelForm::FormCreate() {
  setWindowTitle(QString::fromUtf8(kMainWindowCaption));
  const IniFile ini = settingsFile_.Read();
  ReadHistoryAndToolbars(ini, core_.History(), toolbars_);
  widgets_->ApplyDockLayout(ReadDockLayout(ini));
  UpdateHistoryMenu();
  // Said inside the window once it shows, like every notice, without an event loop of its own.
  if (!EnsureWorkFolder(programFolder_))
    QMetaObject::invokeMethod(this, [] {
      TheUi().Notice("Cannot create WORK directory...", std::string(), MsgIcon::Warning);
    }, Qt::QueuedConnection);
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
  // The hint switch: with ShowHint off no tooltip of the program is shown.
  if (Settings.ShowHint) qApp->removeEventFilter(this);
  else qApp->installEventFilter(this);
  ApplySettingsToRender(Settings, render_);
  widgets_->ShowTempColor(Settings.TempColor);
  exchange_.SetBmiFolder(Settings.BmiFolder);
  exchange_.SetDxfFolder(Settings.DxfFolder);
  for (QMdiSubWindow* sub : mdi_->subWindowList())
    if (auto* w = dynamic_cast<MdiDrawingWindow*>(sub)) w->Redraw();
}

void TOrvelForm::AcConfigExecute() { configDlg_->Execute(quickTexts_); }

void TOrvelForm::FormShow() {
  LoadSettings();
  // The folders the settings point at, which the file dialogs open at and saves go into: a
  // fresh program folder has none of NC, DXF and BMI.
  const std::vector<std::string> notMade =
      CreateMissingFolders({Settings.Dg4Folder, Settings.DxfFolder, Settings.BmiFolder, Settings.SymbolFolder,
                            Settings.TitleFolder, Settings.NcFolder});
  if (!notMade.empty()) {
    std::string text = kFoldersNotMadeText;
    for (const std::string& folder : notMade) text += "\n" + folder;
    ShowWarning(text);
  }
  // Temporary files that saves killed in an earlier run left go now, not only with the next
  // save into their folder; off this thread, as listing the folders (a network mount among
  // them) would hold up the window's first showing.
  const auto& history = core_.History().Entries();
  QThreadPool::globalInstance()->start(
      [folders = SaveFolders(programFolder_,
                             {Settings.Dg4Folder, Settings.DxfFolder, Settings.BmiFolder, Settings.SymbolFolder,
                              Settings.TitleFolder, Settings.NcFolder},
                             {history.begin(), history.end()})] { RemoveDeadSaveTempsIn(folders); });
  ApplySettings();
  core_.SetDrawingFolder(Settings.Dg4Folder);
  ApplyRunStateStartValues(Settings, TheRunState(), TheCurrentAttributes());
  // Once per run: a slant angle confirmed in the settings dialog waits for the next start.
  render_.slantFactor = TheRunState().slantFactor;
  if (Settings.MaxMainWindow) showMaximized();
  const IniFile ini = settingsFile_.Read();
  quickTexts_ = ReadQuickTexts(ini);
  scripts_ = ReadScriptSlots(ini, programFolder_);
  configDlg_->SetScriptList(scripts_.scriptList);
  widgets_->Script()->SetButtons(scripts_.buttons);
  toolPanelWidth_ = ReadToolPanelWidth(ini);
  widgets_->SetToolPanelWidth(toolPanelWidth_);
  widgets_->ApplyToolbars(toolbars_);
  widgets_->ApplyStartState();
  widgets_->ShowCommandPage(0);
  widgets_->ClearPageList();
  // The command line's drawing opens once the event loop runs: a window closed while the main
  // window is still being shown would only be deleted when the program ends, and one whose
  // file failed to load would go on describing itself in the page list and the status bar.
  QTimer::singleShot(0, this, [this] {
    if (commandLineFile_) core_.OpenCommandLineFile(*commandLineFile_);
    setAcceptDrops(true);
  });
}

void TOrvelForm::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  // Read again: the settings dialog may have written other keys since the start.
  IniFile ini = settingsFile_.Read();
  toolbars_ = widgets_->Toolbars();
  // The width the user left the panel at; a window never shown keeps the stored one.
  toolPanelWidth_ = shown_ ? widgets_->ToolPanelWidth() : ReadToolPanelWidth(ini);
  WriteShellState(ini, core_.History(), toolbars_, toolPanelWidth_);
  // A window never shown has no layout of its own to keep; the stored one stays.
  if (shown_) WriteDockLayout(ini, widgets_->CurrentDockLayout());
  // A file that could not be read in this run is left as it is (the user was told once).
  settingsFile_.Write(ini);
  if (journalsOpen_) CloseUndoJournals();
}

bool TOrvelForm::eventFilter(QObject* watched, QEvent* event) {
  // Installed on the application only while hints are switched off.
  if (event->type() == QEvent::ToolTip) return true;
  return QMainWindow::eventFilter(watched, event);
}

void TOrvelForm::closeEvent(QCloseEvent* event) {
  if (!exitAnswered_) {
    editorAnswered_ = false;
    // A question answered later closes the program then, if the answer says so.
    // Asked for the core, which goes with this window.
    const std::optional<bool> close = core_.FormCloseQuery([this](bool yes) {
      if (!yes) return;
      exitAnswered_ = true;
      this->close();
    });
    if (!close.value_or(false)) {
      event->ignore();
      return;
    }
    exitAnswered_ = true;
  }
  // Unsaved editor text is asked about before any drawing window goes, once for one close of
  // the program; an answer given later goes on with the close. A drawing window that asks
  // whether to discard its changes closes later, and the program's close goes on then.
  if (!editorAnswered_) {
    // Asked for the editor pane, which goes with this window.
    const std::optional<bool> drop = widgets_->EditorCloseQuery([this](bool yes) {
      if (!yes) {
        exitAnswered_ = false;
        return;
      }
      editorAnswered_ = true;
      this->close();
    });
    if (!drop) {
      event->ignore();
      return;
    }
    editorAnswered_ = *drop;
  }
  if (!editorAnswered_ || !core_.CloseAllDrawingWindows()) {
    event->ignore();
    if (!exitGoesOn_) exitAnswered_ = false;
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

void TOrvelForm::HandOver(const std::string& path) {
  handedOver_.push_back(path);
  OpenHandedOver();
}

void TOrvelForm::OpenHandedOver() {
  if (handOverWaits_) return;  // what it waits for calls again
  while (!handedOver_.empty()) {
    // An open question keeps the keyboard and its drawing: the path opens once it is answered,
    // before the keys typed after the answer, which then go to the drawing opened.
    if (InWindowDialogShown() != nullptr) {
      handOverWaits_ = true;
      WhenNoDialogOpen([self = QPointer<TOrvelForm>(this)] {
        if (self == nullptr) return;
        self->handOverWaits_ = false;
        self->OpenHandedOver();
      });
      return;
    }
    // A script or a CAM run works on the active drawing, and a print on its pages: they end
    // first.
    const BusyState busy = CurrentBusyState();
    if (busy.scriptRunning || busy.camMode != 0 || busy.plotState != 0 || QApplication::activeModalWidget() != nullptr) {
      handOverWaits_ = true;
      QTimer::singleShot(kHandOverRetryMs, this, [this] {
        handOverWaits_ = false;
        OpenHandedOver();
      });
      return;
    }
    const std::string path = handedOver_.front();
    handedOver_.pop_front();
    core_.WMCopyData(1, path);
  }
}

void TOrvelForm::BringToFront() {
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
}

void TOrvelForm::SpecBtnClick() {
  MdiDrawingWindow* window = ActiveDrawingWindow();
  if (!core_.SpecBtnClick(window != nullptr ? window->Form().session().subModeCode : kSubModeNone)) return;
  // The drawing counts as changed whenever "更新" was pressed, as the dialog always did. A
  // window closed while the dialog was open gets nothing.
  specDlg_->Edit(window->Form().drawing().Info(), *this,
                 [window = QPointer<MdiDrawingWindow>(window)](const DrawingInfoForm& fields) {
                   if (window == nullptr) return;
                   StoreInfoForm(fields, window->Form().drawing().Info());
                   window->SetModified(true);
                 });
}

MdiDrawingWindow* TOrvelForm::ActiveDrawingWindow() const {
  return dynamic_cast<MdiDrawingWindow*>(ActiveWindow());
}

MdiDrawingWindow* TOrvelForm::WindowOf(const TChildForm& form) const {
  for (QMdiSubWindow* sub : mdi_->subWindowList())
    if (auto* w = dynamic_cast<MdiDrawingWindow*>(sub); w != nullptr && &w->Form() == &form) return w;
  return nullptr;
}

ShellWindow* TOrvelForm::NewWindow() {
  const RunState& run = TheRunState();
  auto view = std::make_unique<DrawingWindow>(render_, glyphs_,
                                              std::make_unique<SymbolFolder>(render_.symbolFolder),
                                              DrawingLimits{run.maxEntities, run.maxStrings},
                                              DrawingSettingsOf(Settings),
                                              WindowSettings{Settings.AutoSave, programFolder_});
  view->form().SetMainWindow(link_.get());
  view->form().session() = widgets_->NewWindowSession();
  if (!view->Create()) return nullptr;
  widgets_->WatchDrawingKeys(*view);
  auto* window = new MdiDrawingWindow(view.release(), [this](const ShellWindow& w, std::function<void(bool)> later) {
    const bool exiting = exitAnswered_;
    const std::optional<bool> now = core_.DrawingWindowCloseQuery(w, [this, exiting, later = std::move(later)](bool yes) {
      exitGoesOn_ = false;
      later(yes);
      // The program's close that asked goes on with the next window; a No ends it.
      if (exiting) {
        if (yes) close();
        else exitAnswered_ = false;
      }
    });
    exitGoesOn_ = exiting && !now;
    return now;
  });
  connect(window, &QObject::destroyed, this, &TOrvelForm::OnSubWindowGone, Qt::QueuedConnection);
  // Sized and placed inside the MDI area, so that the whole window shows and the drawing
  // fitted to it once created is fitted to what the user sees. Windows cascade by a title
  // bar's height and start again at the top left where the next step would leave the area.
  const QSize area = mdi_->viewport()->size();
  const QSize size(std::min(kDrawingWindowWidth, area.width()), std::min(kDrawingWindowHeight, area.height()));
  const int step = std::max(1, window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window));
  const int places = std::min(area.width() - size.width(), area.height() - size.height()) / step + 1;
  const int place = static_cast<int>(mdi_->subWindowList().size()) % places;
  mdi_->addSubWindow(window);
  window->resize(size);
  window->move(place * step, place * step);
  if (Settings.MaxChildWindow) window->showMaximized();
  else window->show();
  mdi_->setActiveSubWindow(window);
  return window;
}

void TOrvelForm::OnSubWindowActivated(QMdiSubWindow* sub) {
  auto* next = dynamic_cast<MdiDrawingWindow*>(sub);
  if (next == activeDrawing_) return;
  if (activeDrawing_) {
    activeDrawing_->Form().input().Deactivate();
    // A window opened after the last one closed starts with its command, as the command pages
    // still show it.
    widgets_->LeavingWindow(activeDrawing_->Form());
  }
  activeDrawing_ = next;
  if (next == nullptr) return;
  next->Form().input().Activate();
  // Each window runs its own command: the command pages show the one this window runs.
  widgets_->ShowActiveWindowCommand();
  // Keys go to the drawing itself, as they do after a click into it.
  next->View().setFocus(Qt::ActiveWindowFocusReason);
}

void TOrvelForm::OnSubWindowGone() {
  // The last drawing window closed: the journal and the menus follow (the page list with it).
  if (Windows().empty()) {
    widgets_->ClearPageList();
    ClearWindowReadOuts();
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
  // The other menus that need a drawing follow at once, not only at the next idle update.
  if (widgets_ != nullptr) widgets_->UpdateActions();
}

void TOrvelForm::CamRunChanged(int camMode) {
  for (const char* name : {"FileMenu", "VuzevMenu"})
    if (auto* menu = findChild<QMenu*>(QString::fromLatin1(name))) menu->menuAction()->setEnabled(camMode == 0);
  if (widgets_ && widgets_->Cam()) widgets_->Cam()->CamRunChanged(camMode);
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
