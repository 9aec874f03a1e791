// MainWindowWidgets: the main window's arrangement around its MDI area — the command band
// (quick-tool selector and the twelve-page command pager), the attribute, view and show
// toolbars docked at the left, the side panel with the page list, the eight-panel status bar,
// the menus and keys of the edit, view and tool actions, and the value-input dialogs. The main
// window creates one and hands it the hooks to its drawing windows; the behaviour lives in the
// core classes CommandPageLogic, PageListLogic and MainActions, which this class implements the
// MainWindowContext of.
#pragma once

#include <QObject>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandPageLogic.h"
#include "app/MainActions.h"
#include "app/MainWindowContext.h"
#include "app/PageList.h"
#include "app/ShellProfile.h"
#include "app/ValueInput.h"
#include "app/qt/TInputDlg.h"
#include "document/RenderSettings.h"

class QAction;
class QButtonGroup;
class QDockWidget;
class QGridLayout;
class QLabel;
class QMainWindow;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTableWidget;
class QTabWidget;
class QToolBar;
class QToolButton;
class QWidget;

#include "output/OutputShapes.h"

namespace orvel {

class DimEditDlg;
class CamPages;
class EditPane;
class InfoPane;
class ScriptPage;
class TPrintForm;

/// What the widgets need of the main window's drawing windows and its other commands.
struct MainWindowHooks {
  std::function<TChildForm*()> activeForm;
  std::function<void()> zoomExtents;
  std::function<void()> redraw;
  std::function<void()> viewUndo;
  std::function<void()> viewRedo;
  std::function<void(int slot, bool store)> storeRecallView;
  std::function<void()> focusDrawing;
  std::function<void()> drawLocalOriginMark;
  /// The quick tool "図面情報".
  std::function<void()> specBtnClick;
  /// The quick texts offered to text input.
  std::function<std::vector<std::string>()> quickTexts;
  /// "環境設定(&O)": the settings dialog.
  std::function<void()> configDialog;
};

class MainWindowWidgets : public QObject, public MainWindowContext {
  Q_OBJECT
 public:
  /// Builds everything onto window (which keeps its own menus; ours are added in their place)
  /// with the render switches the redraw reads.
  MainWindowWidgets(QMainWindow* window, MainWindowHooks hooks, RenderSettings& render);

  CommandPageLogic& Pages() { return pages_; }
  TPrintForm* PrintForm() const { return printForm_; }
  PageListLogic& PageListRules() { return pageList_; }
  MainActions& Actions() { return actions_; }

  // Widgets, for the main window and for tests.
  QTabWidget* Pager() const { return pager_; }
  QToolButton* CommandButtonWidget(std::int32_t code) const;
  QToolButton* SwitchButton(const char* name) const;
  QToolButton* QuickToolButton(int index) const { return quickTools_[static_cast<std::size_t>(index)]; }
  QTableWidget* PageGrid() const { return pageGrid_; }
  QWidget* StatusPanel(int panel) const { return statusPanels_[static_cast<std::size_t>(panel)]; }
  QAction* Action(const QString& objectName) const;
  TInputDlg* InputDlg() const { return inputDlg_; }
  TInputMinMaxDlg* InputMinMaxDlg() const { return minMaxDlg_; }
  /// The dimension text editor, made once with the main window.
  DimEditDlg* DimEditDialog() const { return dimEditDlg_; }
  /// The CUT and MILL pages' post and dialog buttons with their dialogs.
  CamPages* Cam() const { return cam_; }
  ScriptPage* Script() const { return script_; }
  /// Replaces the editor pane's text by these lines (CP932) and shows the pane.
  void SendToEditor(const std::vector<std::string>& lines);
  /// A report (UTF-8, CR LF line ends) inserted at the top of the information pane, which the
  /// side panel then shows unless it shows it already or the user locked the panel.
  void ShowInformation(const std::string& text);
  QPlainTextEdit* InfoEditor() const;
  QTabWidget* SidePanelTabs() const { return sideTabs_; }
  /// The side panel's lock ("パネル固定"): while down, reports leave the shown pane in front.
  QToolButton* PanelLock() const { return panelLock_; }
  EditPane* EditorPane() const { return editPane_; }
  InfoPane* InformationPane() const { return infoPane_; }
  /// Before the program ends: a modified editor text asks first; whether it may go when known
  /// at once, else nullopt and later gets the answer.
  std::optional<bool> EditorCloseQuery(std::function<void(bool)> later);
  /// Shows the side panel with its editor pane in front.
  void ShowEditorPane();

  /// A status-bar panel's text (UTF-8).
  void ShowStatusText(int panel, const std::string& text);
  /// A status-bar panel's picture (panel 0: PromptIcon's pictures 0-2).
  void ShowStatusImage(int panel, int image);
  /// Rebuilds the page list from the active drawing window (emptied without one).
  void RefreshPageList();
  void ClearPageList();
  /// The first drawing window: Point page, its command restarted.
  void StartFirstCommand() { pages_.StartFirstCommand(); }
  /// The command session a new drawing window starts with.
  CommandSession NewWindowSession() const { return pages_.NewWindowSession(); }
  void LeavingWindow(const TChildForm& form) { pages_.LeavingWindow(form); }
  /// Opens the value input for form's step with the typed start text (UTF-8) inside the main
  /// window (TInputDlg::Open); false when it is open already.
  bool OpenValueInput(TChildForm& form, const QString& startText, std::function<void(TInputDlg::Outcome)> whenDone,
                      QWidget* keyboardAfter);
  /// Opens the page manager over form inside the main window; false when it did not open.
  /// closed runs when it closes, after the page switch "自動スケール" took its state.
  bool OpenPageManager(TChildForm& form, std::function<void()> closed);
  /// Another drawing window became active: the command pages show its command.
  void ShowActiveWindowCommand() { pages_.ShowActiveWindowCommand(); }
  /// Re-evaluates which actions are enabled (also run by a timer while the program is idle).
  void UpdateActions();
  /// Keys typed in drawing bring the actions' enabling up to date before Qt matches them
  /// against the actions' shortcuts.
  void WatchDrawingKeys(QWidget& drawing);

  /// The quick-tool panel's width in pixels (the settings' ToolPanelWidth).
  void SetToolPanelWidth(int width);
  int ToolPanelWidth() const;

  /// Where the movable toolbars and the side panel are docked now, and moving them there.
  DockLayout CurrentDockLayout() const;
  void ApplyDockLayout(const DockLayout& layout);

  ToolbarVisibility Toolbars() const;
  void ApplyToolbars(const ToolbarVisibility& visibility);
  /// Presses the buttons matching RunState and CurrentAttributes after the settings were applied.
  void ApplyStartState();
  /// Paints the TempColor setting's sample on the construction-line button.
  void ShowTempColor(ColorRef tempColor);
  /// Shows the line-type button of lineType pressed.
  void ShowAttributeButtons();
  void ShowLineTypeButton(int lineType);

  // MainWindowContext
  TChildForm* ActiveForm() override;
  void ZoomExtents() override;
  void RedrawDrawing() override;
  void ViewUndo() override;
  void ViewRedo() override;
  void StoreRecallView(int slot, bool store) override;
  void FocusDrawing() override;
  void DrawLocalOriginMark() override;
  bool EditorHasFocus() const override;
  void ShowCommandPage(int page) override;
  void ShowWindowPage(int page) override;
  void PressCommandButton(int page, int index) override;
  void ReleaseCamGoButton(int page) override;
  void ClearToolSelector() override;
  void ShowLocalOriginTool(bool active) override;
  /// The show switches as the outputs take them.
  OutputFilter CurrentOutputFilter() const;
  void RunQuickTool(int index) override;

  // The Help menu: the help file ("目次(&C)", also F1 in a drawing window) and the what's-new
  // text ("最新情報(&N)"), both opened with the desktop's own viewer.
  void OpenHelpClick();
  void WhatsNewItemClick();

  // Value buttons of the Dim and Text pages.
  void SetOutScaleClick();
  void SetTextSizeClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  /// Lets the plot operation and its sender reach the plot tool; the sender's reports are
  /// posted to this thread.
  void InstallPlotHooks();
  void ShowPlotImage(int image);
  void BuildBand();
  /// Lays the quick tools out in as many columns as a panel of that width holds.
  void FlowQuickTools(int panelWidth);
  /// Makes the band tall enough for every page with a scroll bar below it (one height, so
  /// that showing another page never moves the drawing windows).
  void FitBandToPage();
  QWidget* BuildCommandPage(int page);
  void BuildToolbars();
  void BuildSidePanel();
  void BuildStatusBar();
  void BuildMenus();
  QAction* AddAction(QMenu* menu, const QString& name, const QString& text,
                     std::function<void()> run, const QKeySequence& key = {});
  void OnPageChanged(int page);
  void OnPageCellClicked(int row, int column);
  /// Brings a pane of the side panel to the front, showing the panel when it is hidden.
  void RollOut(QWidget* pane);
  void SetShowSwitch(ShowSwitch which);
  void SyncShowSwitch(ShowSwitch which, bool shown);

  QMainWindow* window_;
  TPrintForm* printForm_ = nullptr;
  MainWindowHooks hooks_;
  RenderSettings& render_;
  CommandPageLogic pages_;
  PageListLogic pageList_;
  MainActions actions_;

  QTabWidget* pager_ = nullptr;
  QSplitter* toolSplitter_ = nullptr;
  int shownPage_ = 0;
  /// The pager shows the active window's page: its command goes on, nothing is started.
  bool showingWindowPage_ = false;
  std::array<QButtonGroup*, kCommandPageCount> pageGroups_{};
  std::array<QToolButton*, kQuickToolCount> quickTools_{};
  /// The menu item each quick tool follows in its enabling (none: on with a drawing window).
  std::array<QAction*, kQuickToolCount> quickToolItems_{};
  QWidget* quickToolPanel_ = nullptr;
  QWidget* band_ = nullptr;
  QGridLayout* quickToolGrid_ = nullptr;
  int quickToolColumns_ = 0;
  QToolButton* expButton_ = nullptr;
  QToolButton* outScaleButton_ = nullptr;
  QToolButton* textSizeButton_ = nullptr;
  std::array<QToolBar*, 5> toolbars_{};  // LineType, LineWidth, Color, QuickView, Show
  QButtonGroup* lineTypeGroup_ = nullptr;
  QButtonGroup* widthGroup_ = nullptr;
  QButtonGroup* penGroup_ = nullptr;
  QToolButton* dimShowBtn_ = nullptr;
  QToolButton* textShowBtn_ = nullptr;
  QAction* dimShowItem_ = nullptr;
  QAction* textShowItem_ = nullptr;
  QDockWidget* slidePanel_ = nullptr;
  QTabWidget* sideTabs_ = nullptr;
  QToolButton* panelLock_ = nullptr;
  InfoPane* infoPane_ = nullptr;
  EditPane* editPane_ = nullptr;
  QTableWidget* pageGrid_ = nullptr;
  QToolButton* viewCheck_ = nullptr;
  QToolButton* backColorCheck_ = nullptr;
  QToolButton* autoScalePage_ = nullptr;
  std::array<QWidget*, kStatusBarPanelCount> statusPanels_{};
  QLabel* promptImage_ = nullptr;  // panel 0's picture and text
  QLabel* promptText_ = nullptr;
  std::vector<std::pair<QAction*, std::function<bool()>>> enabling_;
  std::array<QAction*, 5> toolbarItems_{};
  TInputDlg* inputDlg_ = nullptr;
  TInputMinMaxDlg* minMaxDlg_ = nullptr;
  DimEditDlg* dimEditDlg_ = nullptr;
  CamPages* cam_ = nullptr;
  ScriptPage* script_ = nullptr;
};

}  // namespace orvel
