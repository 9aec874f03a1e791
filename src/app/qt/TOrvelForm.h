// TOrvelForm: the main window. It holds the MDI area of the drawing windows, the File,
// Tools, Window and Help menus with the ten history items, the status bar and a band that
// will carry the command pages; it reads and writes its keys of the settings file at creation
// and destruction, applies the settings at its first showing and opens the command-line
// drawing. Its commands are those of MainWindowCore; this class supplies the windows.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "annotation/StrokeFontGlyphs.h"
#include "app/ExchangeCommands.h"
#include "app/MainWindowCore.h"
#include "app/ShellProfile.h"
#include "document/RenderSettings.h"
#include "platform/ProgramFolder.h"
#include "platform/SettingsFile.h"

class QAction;
class QLabel;
class QMenu;
class QMdiArea;
class QMdiSubWindow;

namespace orvel {

class QtUi;

class MainWindowWidgets;
class MdiDrawingWindow;
class ShellWindowLink;
class TAboutBox;
class TConfigDlg;
class TTtTextDlg;
class TDxfOutOpDlg;
class TSpecDlg;


class TOrvelForm : public QMainWindow, public DrawingWindowHost {
  Q_OBJECT
 public:
  /// programFolder ends with "/"; commandLineFile is the program's first argument, if any.
  TOrvelForm(std::string programFolder, std::optional<std::string> commandLineFile,
             QWidget* parent = nullptr);
  ~TOrvelForm() override;

  MainWindowCore& Core() { return core_; }
  QMdiArea* MdiArea() const { return mdi_; }
  TSpecDlg* SpecDlg() const { return specDlg_; }
  TAboutBox* AboutBox() const { return aboutBox_; }
  TDxfOutOpDlg* DxfOutOpDlg() const { return dxfOutOpDlg_; }
  /// The settings dialog ("環境設定", Ctrl+O).
  TConfigDlg* ConfigDlg() const { return configDlg_; }
  /// "環境設定(&O)": shows the settings dialog modally.
  void AcConfigExecute();
  const std::vector<std::string>& QuickTexts() const { return quickTexts_; }
  const ScriptSlots& Scripts() const { return scripts_; }
  const ToolbarVisibility& Toolbars() const { return toolbars_; }
  int ToolPanelWidth() const { return toolPanelWidth_; }
  /// The menu action of history item i (hidden while its slot is empty).
  QAction* HistoryAction(int slot) const { return historyActions_.at(static_cast<size_t>(slot)); }
  MdiDrawingWindow* ActiveDrawingWindow() const;
  /// The drawing window whose core window form is, or nullptr.
  MdiDrawingWindow* WindowOf(const TChildForm& form) const;
  /// The Ui ConnectUi connected (nullptr before, and when the program runs another Ui).
  QtUi* ConnectedUi() const { return ui_; }
  /// The command pages, toolbars, side panel and status bar.
  MainWindowWidgets* Widgets() const { return widgets_; }
  /// What the drawing windows draw with (pen colours, sizes), kept by ApplySettings.
  const RenderSettings& Render() const { return render_; }

  /// Applies the current Settings to the screen (also after the settings dialog's OK).
  void ApplySettings();

  /// A path handed over by a second start: opened in a new window, once no question is open
  /// and no script, CAM run or print is under way.
  void HandOver(const std::string& path);
  /// Brings the main window to the front (restored when minimised).
  void BringToFront();
  /// A status-bar panel's text (UTF-8) and picture.
  void ShowStatusText(int panel, const std::string& text);
  void ShowStatusImage(int panel, int image);
  /// Makes ui the program's dialogs' owner and lets its status texts and pictures reach this
  /// window's status bar.
  void ConnectUi(QtUi& ui);
  /// The drawing-information command (also a quick tool): shows TSpecDlg for the active window.
  void SpecBtnClick();

  // DrawingWindowHost
  ShellWindow* NewWindow() override;
  void DiscardWindow(ShellWindow* window) override;
  bool RequestClose(ShellWindow* window) override;
  std::vector<ShellWindow*> Windows() const override;
  ShellWindow* ActiveWindow() const override;
  void Activate(ShellWindow* window) override;
  void StartFirstCommand(ShellWindow* window) override;
  void UpdateFileMenus() override;
  /// A CAM run started (1 CUT, 2 MILL) or ended (0): the file and exchange menus are off
  /// during it, and the CAM pages' buttons follow.
  void CamRunChanged(int camMode);
  void UpdateHistoryMenu() override;
  void RefreshPageList() override;
  void ResetUndoLog() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // The program's close was confirmed ("オルベル 終了しますか。"); a drawing window's question
  // answered later carries it on.
  bool exitAnswered_ = false;
  bool exitGoesOn_ = false;
  bool editorAnswered_ = false;  // the editor's text may go in the close under way
  void FormCreate();
  void FormShow();
  void FormDestroy();
  void BuildMenus();
  void BuildPagesAndPanels();
  /// Connects the exchange menu's items that are built (BMI read and write, DXF write).
  void ConnectExchangeActions();
  /// The Tools menu's "袋文字作成(&F)": the outline-text dialog, then the windows it opened
  /// shown fitted.
  void TtTextItemClick();
  /// Fits and shows the windows the outline text dialog made.
  void ShowOutlineWindows();
  void OnSubWindowGone();
  /// The drawing windows listed at the end of the Window menu, the active one checked.
  void UpdateWindowList();
  /// The MDI area made another drawing window the active one (or none).
  void OnSubWindowActivated(QMdiSubWindow* window);
  /// Opens the paths handed over, in their order, as far as nothing has to end first.
  void OpenHandedOver();

  std::string programFolder_;
  std::optional<std::string> commandLineFile_;
  MainWindowCore core_;
  ExchangeCommands exchange_;
  QMdiArea* mdi_ = nullptr;
  TSpecDlg* specDlg_ = nullptr;
  TAboutBox* aboutBox_ = nullptr;
  TDxfOutOpDlg* dxfOutOpDlg_ = nullptr;
  TConfigDlg* configDlg_ = nullptr;
  TTtTextDlg* ttTextDlg_ = nullptr;
  std::vector<QPointer<MdiDrawingWindow>> outlineWindows_;
  std::array<QAction*, kFileHistorySize> historyActions_{};
  std::vector<QAction*> needWindowActions_;
  QMenu* windowMenu_ = nullptr;
  std::vector<QAction*> windowListActions_;
  MainWindowWidgets* widgets_ = nullptr;
  RenderSettings render_ = DefaultRenderSettings();
  StrokeFontGlyphs glyphs_;  // the screen font of every drawing window
  std::vector<std::string> quickTexts_;
  ScriptSlots scripts_;
  ToolbarVisibility toolbars_;
  int toolPanelWidth_ = kDefaultToolPanelWidth;
  bool shown_ = false;
  bool destroyed_ = false;
  bool journalsOpen_ = false;
  // Read at creation, showing and destruction; written at destruction only when every read
  // of this run found it whole or missing.
  SettingsFileAccess settingsFile_{IniFilePath()};
  std::unique_ptr<ShellWindowLink> link_;
  QPointer<MdiDrawingWindow> activeDrawing_;
  QtUi* ui_ = nullptr;
  std::deque<std::string> handedOver_;
  bool handOverWaits_ = false;  // for a question's answer, or the end of a run or print
};

}  // namespace orvel
