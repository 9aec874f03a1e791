// The main window's band, toolbars, side panel, status bar and menus on Qt widgets.
#include "app/qt/MainWindowWidgets.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDockWidget>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

#include "app/MainWindowCore.h"
#include "annotation/qt/DimEditDlg.h"
#include "app/RunFlags.h"
#include "app/qt/CamPages.h"
#include "app/qt/EditPane.h"
#include "app/qt/InfoPane.h"
#include "app/qt/ScriptPage.h"
#include "cam/CamRun.h"
#include "platform/ProgramFolder.h"
#include "app/qt/Icons.h"
#include "document/qt/PageGridDlg.h"
#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/Drawing.h"
#include "document/RunState.h"
#include "output/OutputCommands.h"
#include "output/PlotCommand.h"
#include "output/PrintPreview.h"
#include "output/qt/TPrintForm.h"
#include "platform/Encoding.h"
#include "platform/ProgramPath.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

// The band's least height; FitBandToPage raises it when the tabs, the tallest page and a scroll
// bar together need more.
constexpr int kBandHeight = 72;
constexpr int kStatusBarHeight = 24;
constexpr int kPromptImageSize = 16;
// The quick tools: icons of kIconSize with a pixel around, 1 pixel apart, 2 from the edge; at
// the default panel width of 330 pixels twelve fit in a row, two rows the band's height.
constexpr int kQuickToolButton = kIconSize + 2;
// FlowQuickTools counts with these same two values when it works out how many tools fit in a row,
// so the grid's layout and the count have to go on using them together.
constexpr int kQuickToolSpacing = 1;
constexpr int kQuickToolMargin = 2;
// How often UpdateActions asks again whether the actions are enabled. What switches an action on
// or off does not announce itself here, so a menu item or quick tool can lag behind the program's
// state by up to this time.
constexpr int kActionUpdateMs = 250;
constexpr int kPageNameColumnWidth = 500;
// The left toolbars stack in one column; smaller pictures keep all of them on screen.
constexpr int kToolbarIconSize = 18;

QString U(const char* utf8) { return QString::fromUtf8(utf8); }
QString U(const std::string& utf8) { return QString::fromStdString(utf8); }

// ColorRef keeps red in the lowest byte, then green, then blue. 0xFF8040 gives red 0x40 = 64,
// green 0x80 = 128 and blue 0xFF = 255; taking the bytes in the other order would swap red and
// blue.
QColor ColorOf(ColorRef c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The button belongs to parent, which deletes it. Its object name matters beyond styling:
// CommandButtonWidget and SwitchButton find buttons by that name, so two buttons under the pager
// should not share one.
QToolButton* MakeButton(QWidget* parent, const QString& name, const QIcon& icon, const QString& hint,
                        bool checkable) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setIcon(icon);
  b->setIconSize(QSize(kIconSize, kIconSize));
  b->setToolTip(hint);
  b->setCheckable(checkable);
  b->setAutoRaise(true);
  return b;
}

// Clickable status-bar panel: a flat button that looks like the other panels.
class PanelButton : public QPushButton {
 public:
  using QPushButton::QPushButton;
};

// Stored-view buttons: the right button or Shift stores, the left recalls.
class ViewButtonFilter : public QObject {
 public:
  // press receives the slot number and true to store the view, false to recall it. BuildToolbars
  // gives one such filter to all five view buttons.
  ViewButtonFilter(QObject* parent, std::function<void(int, bool)> press)
      : QObject(parent), press_(std::move(press)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // The slot property, set on each view button by BuildToolbars, tells which of the five was
    // pressed. A button without the property would read as slot 0.
    const int slot = watched->property("slot").toInt();
    press_(slot, mouse->button() == Qt::RightButton || (mouse->modifiers() & Qt::ShiftModifier));
    // Swallowing the press keeps it from the button, which therefore neither goes down nor emits
    // clicked for it; the whole action is done by press_. Other events are passed on above, so
    // hovering and tooltips still work.
    return true;
  }

 private:
  std::function<void(int, bool)> press_;
};

// As the original's speed buttons did, nothing on the command band, the toolbars or the
// status bar takes the keyboard focus when clicked: it stays with the drawing, so that the
// step a button starts gets the keys typed next. (Qt gives a clicked button's focus to the
// first parent that takes clicks, such as the scroll area a page of buttons sits in.)
void KeepFocusOnTheDrawing(QWidget* root) {
  // The search goes through all levels below root but leaves out root itself, and it sees the
  // widgets that exist at the moment of the call. This is why the constructor calls it after the
  // band, toolbars and status bar are built; a button added later has to be given its focus policy
  // separately.
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractScrollArea*>(w) || qobject_cast<QTabBar*>(w))
      w->setFocusPolicy(Qt::NoFocus);
  }
}

}  // namespace

// The order of the steps matters. The machining and script pages exist before BuildBand, whose
// pages take buttons from them. The band comes before the toolbars, because BuildToolbars ends by
// setting start states on buttons of the band. The toolbars come before the menus, whose palette
// items switch them. UpdateActions runs last, when the actions and quick tools it goes through are
// all there.
MainWindowWidgets::MainWindowWidgets(QMainWindow* window, MainWindowHooks hooks, RenderSettings& render)
    : QObject(window), window_(window), hooks_(std::move(hooks)), render_(render), pages_(*this),
      pageList_(*this), actions_(*this) {
  inputDlg_ = new TInputDlg(window);
  minMaxDlg_ = new TInputMinMaxDlg(window);
  dimEditDlg_ = new DimEditDlg(window);
  // The callbacks ask for the active drawing and reach the editor when they are called, not now;
  // at this point the editor pane has not been built.
  cam_ = new CamPages(window, [this] { return ActiveForm(); },
                      [this](const std::vector<std::string>& lines) { SendToEditor(lines); });
  cam_->SetMinMaxDialog([this](const MinMaxRequest& request, std::function<void(const std::string&)> whenOk) {
    minMaxDlg_->Open(request, std::move(whenOk));
  });
  ScriptPageHooks scriptHooks;
  scriptHooks.activeForm = [this] { return ActiveForm(); };
  scriptHooks.scriptPageShown = [this] { return shownPage_ == kScriptPage; };
  // The editor pane is made later, in BuildSidePanel, while the script page is made here. Until
  // then the answer is null, and the script page has to be able to take that.
  scriptHooks.editorPane = [this]() -> QPlainTextEdit* {
    return editPane_ == nullptr ? nullptr : editPane_->Editor();
  };
  scriptHooks.showEditorPane = [this] { ShowEditorPane(); };
  scriptHooks.openHelp = [this] { OpenHelpClick(); };
  script_ = new ScriptPage(window, std::move(scriptHooks), ProgramFolder() + "Script");
  BuildBand();
  BuildToolbars();
  BuildSidePanel();
  BuildStatusBar();
  BuildMenus();
  InstallPlotHooks();
  KeepFocusOnTheDrawing(band_);
  KeepFocusOnTheDrawing(window_->statusBar());
  for (QToolBar* bar : toolbars_) KeepFocusOnTheDrawing(bar);
  printForm_ = new TPrintForm(window);
  auto* timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, &MainWindowWidgets::UpdateActions);
  timer->start(kActionUpdateMs);
  // Called once by hand so that the items have their right states at once and not only after the
  // first tick of the timer.
  UpdateActions();
}

// --- Command band --------------------------------------------------------------------------

void MainWindowWidgets::BuildBand() {
  auto* band = new QWidget(window_);
  band->setObjectName("AdvPanel2");
  band->setFixedHeight(kBandHeight);
  band_ = band;
  auto* splitter = new QSplitter(Qt::Horizontal, band);
  splitter->setHandleWidth(3);
  auto* layout = new QHBoxLayout(band);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(splitter);

  // The quick-tool panel keeps the width of the settings (10-500 pixels): tools that do not
  // fit scroll, as the selector's icons did.
  auto* toolPanel = new QScrollArea(splitter);
  toolPanel->setObjectName("AdvPanel5");
  toolPanel->setFrameShape(QFrame::NoFrame);
  toolPanel->setWidgetResizable(true);
  toolPanel->setMinimumWidth(0);
  auto* selector = new QWidget(toolPanel);
  selector->setObjectName("ToolSelector");
  toolPanel->setWidget(selector);
  quickToolGrid_ = new QGridLayout(selector);
  quickToolGrid_->setContentsMargins(kQuickToolMargin, kQuickToolMargin, kQuickToolMargin, kQuickToolMargin);
  quickToolGrid_->setSpacing(kQuickToolSpacing);
  quickToolGrid_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  const auto tools = QuickTools();
  for (int i = 0; i < kQuickToolCount; ++i) {
    QToolButton* b = MakeButton(selector, QStringLiteral("ToolSelector%1").arg(i), QuickToolIcon(i),
                                U(tools[static_cast<std::size_t>(i)].hint), false);
    b->setFixedSize(kQuickToolButton, kQuickToolButton);
    connect(b, &QToolButton::clicked, this, [this, i] { pages_.ToolSelectorSelect(i); });
    quickTools_[static_cast<std::size_t>(i)] = b;
  }
  // The icons fill the panel's width row by row and flow again when it changes
  // (AdvPanel5Resize).
  toolPanel->installEventFilter(this);
  quickToolPanel_ = toolPanel;
  // Places the buttons once for the default width, since the grid holds none of them until the
  // first flow. Later resizes of the panel come through eventFilter.
  FlowQuickTools(kDefaultToolPanelWidth);

  pager_ = new QTabWidget(splitter);
  pager_->setObjectName("ToolPanel");
  pager_->setDocumentMode(true);
  for (int p = 0; p < kPagerPageCount; ++p) {
    // The page is made without a parent; setWidget below hands it to the scroll area, which then
    // owns it.
    QWidget* page = BuildCommandPage(p);
    page->setObjectName(CommandPageAt(p)->control);
    // A narrow window scrolls the page's buttons instead of growing past the screen.
    auto* scroll = new QScrollArea(pager_);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(page);
    pager_->addTab(scroll, U(CommandPageAt(p)->caption));
  }
  // Connected after the tabs are added: adding the first tab makes it current and emits
  // currentChanged, which would otherwise run the page-change handling during construction.
  connect(pager_, &QTabWidget::currentChanged, this, &MainWindowWidgets::OnPageChanged);
  connect(pager_, &QTabWidget::currentChanged, this, &MainWindowWidgets::FitBandToPage);
  pager_->installEventFilter(this);
  // The tool panel is index 0 and the pager index 1. The stretch factors below, SetToolPanelWidth
  // and ToolPanelWidth all count on this order. With factors 0 and 1 a change of the window's
  // width goes to the pager and the tool panel keeps its own.
  splitter->addWidget(toolPanel);
  splitter->addWidget(pager_);
  splitter->setSizes({kDefaultToolPanelWidth, 2000});
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);
  splitter->setChildrenCollapsible(false);
  toolSplitter_ = splitter;

  QToolBar* holder = window_->addToolBar(QStringLiteral("CommandBand"));
  holder->setObjectName("CommandBand");
  holder->setMovable(false);
  holder->setFloatable(false);
  holder->addWidget(band);
  // The break makes toolbars docked at the top later start on a row of their own below the band,
  // so they do not take width from it.
  window_->addToolBarBreak(Qt::TopToolBarArea);
}

// Builds one page as a single row: the command buttons if it has them, its switches, then what the
// machining and script pages add. The widget returned has no parent, so the caller has to give it
// one.
QWidget* MainWindowWidgets::BuildCommandPage(int page) {
  auto* w = new QWidget;
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(2, 0, 2, 0);
  row->setSpacing(0);
  const CommandPageInfo& info = *CommandPageAt(page);
  if (page < kCommandPageCount) {
    // An exclusive group keeps one command of the page pressed. Pages from kCommandPageCount on
    // get no group, which is why PressCommandButton refuses their numbers before it looks into
    // pageGroups_.
    auto* group = new QButtonGroup(w);
    group->setExclusive(true);
    for (std::size_t i = 0; i < info.buttons.size(); ++i) {
      const CommandRow& cb = info.buttons[i];
      QToolButton* b = MakeButton(w, cb.button, CommandIcon(page, static_cast<int>(i)), U(cb.hint), true);
      b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
      b->setText(U(cb.hint));
      // As wide as the caption: a narrowed button would elide it.
      QFont f = b->font();
      f.setPixelSize(10);
      b->setFont(f);
      // The id is the button's index in the page, by which PressCommandButton finds it again.
      group->addButton(b, static_cast<int>(i));
      const std::int32_t code = cb.code;
      connect(b, &QToolButton::clicked, this, [this, code] { pages_.CommandButtonClick(code); });
      row->addWidget(b);
    }
    // Shows the first command as chosen without starting it: setChecked does not emit clicked, the
    // signal the command hangs on.
    if (!info.buttons.empty()) group->button(0)->setChecked(true);
    pageGroups_[static_cast<std::size_t>(page)] = group;
  }
  // The switches of the page.
  QButtonGroup* copyGroup = nullptr;
  for (const PageSwitchInfo& s : PageSwitches()) {
    if (s.page != page) continue;
    // These switches stay down when pressed; the others act once per press or open a menu or
    // dialog. CopyOn and CopyOff are a pair, the other two stand alone.
    const bool toggle = s.id == PageSwitch::DimSetCenter || s.id == PageSwitch::TextSlant ||
                        s.id == PageSwitch::CopyOn || s.id == PageSwitch::CopyOff;
    QToolButton* b = MakeButton(w, s.name, SwitchIcon(s.name), U(s.hint), toggle);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    QFont f = b->font();
    f.setPixelSize(10);
    b->setFont(f);
    b->setText(U(s.hint));
    switch (s.id) {
      case PageSwitch::DimSetCenter:
        connect(b, &QToolButton::clicked, this, [this, b] {
          // The handler flips the state itself; undo the button's own flip first.
          b->setChecked(pages_.DimSetCenterBtnClick(!b->isChecked()));
        });
        break;
      case PageSwitch::TextSlant:
        connect(b, &QToolButton::clicked, this, [this, b] { b->setChecked(pages_.TextSlantBtnClick(!b->isChecked())); });
        break;
      case PageSwitch::CopyOn:
      case PageSwitch::CopyOff:
        // The group is made by whichever of the two copy switches comes first and shared by the
        // second. A QButtonGroup is exclusive by default, so pressing one releases the other.
        if (copyGroup == nullptr) copyGroup = new QButtonGroup(w);
        copyGroup->addButton(b);
        // Copying starts switched off. This sets the look of the button only; CopyOffClick is not
        // run by it.
        if (s.id == PageSwitch::CopyOff) b->setChecked(true);
        connect(b, &QToolButton::clicked, this, [this, on = s.id == PageSwitch::CopyOn] {
          if (on) pages_.CopyOnClick();
          else pages_.CopyOffClick();
        });
        break;
      case PageSwitch::TrapLineType:
        connect(b, &QToolButton::clicked, this, [this] { pages_.TrapLineTypeClick(); });
        break;
      case PageSwitch::TrapLineColor:
        connect(b, &QToolButton::clicked, this, [this] { pages_.TrapLineColorClick(); });
        break;
      case PageSwitch::ExpButton: {
        expButton_ = b;
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setText(QStringLiteral("1/1"));
        // With InstantPopup a press opens the menu straight away, so no clicked handler is
        // connected; the choice arrives through the menu's actions.
        b->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(b);
        menu->setObjectName("AdvPopupMenu1");
        for (int i = 0; i < 4; ++i) {
          QAction* a = menu->addAction(U(kDimPrecisionItems[static_cast<std::size_t>(i)]));
          connect(a, &QAction::triggered, this, [this, i, a] {
            actions_.Exp1Click(i);
            expButton_->setText(a->text());
          });
        }
        b->setMenu(menu);
        break;
      }
      case PageSwitch::SetOutScale:
        outScaleButton_ = b;
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setText(QStringLiteral("S=1/1"));
        connect(b, &QToolButton::clicked, this, &MainWindowWidgets::SetOutScaleClick);
        break;
      case PageSwitch::SetTextSize:
        textSizeButton_ = b;
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setText(U(TextSizeCaption(TheRunState().textSize)));
        connect(b, &QToolButton::clicked, this, &MainWindowWidgets::SetTextSizeClick);
        break;
    }
    row->addWidget(b);
  }
  // Called for each page, so the machining pages decide by the page number whether they have
  // buttons to add.
  cam_->AddPageButtons(page, w, row);
  if (page == kScriptPage) script_->AddPageButtons(w, row);
  if (page >= kCommandPageCount) {
    // The Script, CUT and MILL pages are filled by the script host and the machining pages.
    auto* label = new QLabel(w);
    label->setObjectName(QStringLiteral("%1Placeholder").arg(info.control));
    row->addWidget(label);
  }
  // The stretch takes the width left over and keeps the buttons together at the left; it has to be
  // added after the last of them.
  row->addStretch(1);
  return w;
}

// Runs when the tab has already changed, so a refusal means changing back. A page shown through
// ShowWindowPage is only noted down: neither the question nor the page's start takes place.
void MainWindowWidgets::OnPageChanged(int page) {
  if (showingWindowPage_) {
    shownPage_ = page;
    return;
  }
  if (!pages_.ToolPanelChanging()) {
    // Refused: the old page stays shown.
    const QSignalBlocker block(pager_);
    pager_->setCurrentIndex(shownPage_);
    return;
  }
  // Set before ToolPanelChange, so that code reached from there that asks for the shown page, such
  // as the script page's scriptPageShown hook, gets the new one.
  shownPage_ = page;
  pages_.ToolPanelChange(page);
}

// Gives null for a code without a command button. Otherwise the button is looked up by its object
// name among the pager's pages, whichever page is in front.
QToolButton* MainWindowWidgets::CommandButtonWidget(std::int32_t code) const {
  const CommandRow* cb = CommandButtonOf(code);
  return cb == nullptr ? nullptr : pager_->findChild<QToolButton*>(cb->button);
}

QToolButton* MainWindowWidgets::SwitchButton(const char* name) const {
  return pager_->findChild<QToolButton*>(name);
}

void MainWindowWidgets::SetOutScaleClick() {
  minMaxDlg_->Open(FalseScaleRequest(TheRunState().falseScale), [this](const std::string& text) {
    ValueButtonCaption caption;
    // When SetOutScale refuses the text, the button keeps its old caption and colour. Otherwise
    // the caption it filled in is shown, in red when it asks for that.
    if (!actions_.SetOutScale(text, caption)) return;
    outScaleButton_->setText(U(caption.text));
    outScaleButton_->setStyleSheet(caption.red ? QStringLiteral("color: red") : QStringLiteral("color: black"));
  });
}

void MainWindowWidgets::SetTextSizeClick() {
  minMaxDlg_->Open(TextSizeRequest(TheRunState().textSize), [this](const std::string& text) {
    std::string caption;
    // The caption comes from SetTextSize and is taken over only when the text was accepted, so the
    // button does not show a size that is not in force.
    if (actions_.SetTextSize(text, caption)) textSizeButton_->setText(U(caption));
  });
}

void MainWindowWidgets::SetToolPanelWidth(int width) {
  // The splitter's width less its handle is what the two sides share. With a splitter of 1200, a
  // handle of 3 and a width of 330, the pager gets 1197 - 330 = 867. While the splitter is still
  // narrower than the panel asked for, say 100, the total is raised to 331, so the pager's size
  // stays at 1 and does not become negative.
  const int total = std::max(toolSplitter_->width() - toolSplitter_->handleWidth(), width + 1);
  toolSplitter_->setSizes({width, total - width});
}

// The value read back is the panel's current width after dragging. value(0) gives 0 if the
// splitter has no sizes to report.
int MainWindowWidgets::ToolPanelWidth() const { return toolSplitter_->sizes().value(0); }

// --- Toolbars ------------------------------------------------------------------------------

void MainWindowWidgets::BuildToolbars() {
  auto makeBar = [this](const char* name, const char* title) {
    QToolBar* bar = new QToolBar(U(title), window_);
    bar->setObjectName(name);
    bar->setIconSize(QSize(kToolbarIconSize, kToolbarIconSize));
    window_->addToolBar(Qt::LeftToolBarArea, bar);
    return bar;
  };
  // The bar's smaller icon size replaces the one MakeButton set, so that the left column stays
  // short.
  auto addTo = [](QToolBar* bar, QToolButton* b) {
    b->setParent(bar);
    b->setIconSize(bar->iconSize());
    bar->addWidget(b);
  };

  QToolBar* lineType = makeBar("PenStyleToolBar", "LineType");
  lineTypeGroup_ = new QButtonGroup(lineType);
  for (const LineTypeButton& lt : kLineTypeButtons) {
    QToolButton* b = MakeButton(lineType, lt.name, LineTypeIcon(lt.lineType), U(lt.hint), true);
    // The id is the line type itself, not a running number; ShowAttributeButtons, ShowTempColor
    // and the background's popup menu look the button up by it.
    lineTypeGroup_->addButton(b, lt.lineType);
    connect(b, &QToolButton::clicked, this, [this, t = lt.lineType] { actions_.SetLineType(t); });
    addTo(lineType, b);
  }
  QToolBar* width = makeBar("LineWidthToolBar", "LineWidth");
  widthGroup_ = new QButtonGroup(width);
  for (int i = 0; i < 2; ++i) {
    QToolButton* b = MakeButton(width, i == 0 ? "Dot1" : "Dot2", LineWidthIcon(i), U(kLineWidthHints[static_cast<std::size_t>(i)]), true);
    widthGroup_->addButton(b, i);
    connect(b, &QToolButton::clicked, this, [this, i] { actions_.SetLineWidth(i); });
    addTo(width, b);
  }
  QToolBar* color = makeBar("ColorToolBar", "Color");
  penGroup_ = new QButtonGroup(color);
  const auto colors = DefaultPenColors();
  for (int pen = 0; pen < 16; ++pen) {
    QToolButton* b = MakeButton(color, QStringLiteral("Pen%1").arg(pen), PenIcon(pen, ColorOf(colors[static_cast<std::size_t>(pen)])),
                                U(kPenHints[static_cast<std::size_t>(pen)]), true);
    penGroup_->addButton(b, pen);
    connect(b, &QToolButton::clicked, this, [this, pen] { actions_.SetPen(pen); });
    addTo(color, b);
  }
  QToolButton* autoPen = MakeButton(color, "AutoPen", PenIcon(kAutoPen, {}), QStringLiteral("AUTO"), true);
  // Pens 0 to 15 use their number as id, and the automatic pen takes 100, out of their way. A
  // negative id would not do, since QButtonGroup takes -1 as a request to choose an id itself.
  // ShowAttributeButtons makes the same translation from a negative pen to 100.
  penGroup_->addButton(autoPen, 100);
  connect(autoPen, &QToolButton::clicked, this, [this] { actions_.SetPen(kAutoPen); });
  addTo(color, autoPen);

  QToolBar* quickView = makeBar("QuickViewToolBar", "QuickView");
  auto* filter = new ViewButtonFilter(this, [this](int slot, bool store) { actions_.ViewButtonDown(slot, store); });
  const char* viewHints[5] = {"視点１", "視点2", "視点3", "視点4", "視点5"};
  for (int i = 0; i < 5; ++i) {
    QToolButton* b = MakeButton(quickView, QStringLiteral("View%1").arg(i + 1), ViewIcon(i), U(viewHints[i]), false);
    b->setProperty("slot", i);
    b->installEventFilter(filter);
    addTo(quickView, b);
  }
  QToolBar* show = makeBar("ShowToolBar", "Show");
  dimShowBtn_ = MakeButton(show, "DimShowBtn", ShowIcon(0), U("寸法表示"), true);
  textShowBtn_ = MakeButton(show, "TextShowBtn", ShowIcon(2), U("注記表示"), true);
  connect(dimShowBtn_, &QToolButton::clicked, this, [this] { SetShowSwitch(ShowSwitch::Dimensions); });
  connect(textShowBtn_, &QToolButton::clicked, this, [this] { SetShowSwitch(ShowSwitch::Notes); });
  addTo(show, dimShowBtn_);
  addTo(show, textShowBtn_);
  // This order is relied on by Toolbars, ApplyToolbars and the palette items in BuildMenus, all of
  // which go by index. A new bar has to be added in each of them at the same place.
  toolbars_ = {lineType, width, color, quickView, show};
  // Comes after the groups are filled, as it presses buttons in them, and after BuildBand, as it
  // also sets buttons on the command pages.
  ApplyStartState();
}

// Redraws the picture of the construction line button in the colour given; the other line type
// buttons are left as they are.
void MainWindowWidgets::ShowTempColor(ColorRef tempColor) {
  if (QAbstractButton* b = lineTypeGroup_->button(kConstructionLineType))
    b->setIcon(TempLineIcon(ColorOf(tempColor)));
}

// Presses the buttons that match the current line type, width and pen, without running their
// handlers. A value with no button of its own leaves the button pressed before as it is.
void MainWindowWidgets::ShowAttributeButtons() {
  const CurrentAttributes& a = TheCurrentAttributes();
  if (QAbstractButton* b = lineTypeGroup_->button(a.lineType)) b->setChecked(true);
  if (QAbstractButton* b = widthGroup_->button(a.width)) b->setChecked(true);
  if (QAbstractButton* b = penGroup_->button(a.pen < 0 ? 100 : a.pen)) b->setChecked(true);
}

void MainWindowWidgets::ApplyStartState() {
  ShowAttributeButtons();
  const RunState& rs = TheRunState();
  // The range test protects the index into the four menu texts. The caption on the button is the
  // item's text without its first three characters.
  if (expButton_ && rs.dimPrecision >= 0 && rs.dimPrecision <= 3)
    expButton_->setText(U(kDimPrecisionItems[static_cast<std::size_t>(rs.dimPrecision)]).mid(3));
  if (textSizeButton_) textSizeButton_->setText(U(TextSizeCaption(rs.textSize)));
  if (QToolButton* slant = SwitchButton("TextSlantBtn")) slant->setChecked(rs.slantSwitch != 0);
  if (QToolButton* centre = SwitchButton("DimSetCenterBtn")) centre->setChecked(ThePageSwitchState().dimSetCenter);
}

// Brings the toolbar button and the menu item to one state. They show it the opposite way round:
// the menu item is ticked while the dimensions or notes are shown, the button is down while they
// are hidden.
void MainWindowWidgets::SyncShowSwitch(ShowSwitch which, bool shown) {
  QToolButton* button = which == ShowSwitch::Dimensions ? dimShowBtn_ : textShowBtn_;
  QAction* item = which == ShowSwitch::Dimensions ? dimShowItem_ : textShowItem_;
  button->setIcon(ShowIcon(ShowSwitchPicture(which, shown)));
  button->setChecked(!shown);
  // The menu item is made in BuildMenus, after the toolbar button, so it may still be null here.
  if (item) item->setChecked(shown);
}

// Both the toolbar button and the menu item come here. Each has already flipped itself when
// clicked, but the state that ShowSwitchClick returns is what both are then set to, so they cannot
// drift apart.
void MainWindowWidgets::SetShowSwitch(ShowSwitch which) {
  SyncShowSwitch(which, actions_.ShowSwitchClick(which, render_));
}

namespace {

// Both tables are indexed by DockArea converted to int, and CurrentDockLayout converts the index
// back. Their entries have to stay in the order of that enumeration and of each other.
constexpr Qt::ToolBarArea kToolBarAreas[kDockAreaCount] = {Qt::LeftToolBarArea, Qt::TopToolBarArea,
                                                           Qt::RightToolBarArea, Qt::BottomToolBarArea};
constexpr Qt::DockWidgetArea kDockWidgetAreas[kDockAreaCount] = {
    Qt::LeftDockWidgetArea, Qt::TopDockWidgetArea, Qt::RightDockWidgetArea, Qt::BottomDockWidgetArea};

}  // namespace

// Writes down which toolbars lie in each area, in their order on screen, and where the side panel
// is docked. Only the order is kept, not the rows or columns: in the left area bars at (0,200),
// (0,0) and (40,0) are listed as (0,0), (0,200), (40,0), since x decides there before y.
DockLayout MainWindowWidgets::CurrentDockLayout() const {
  DockLayout layout;
  for (int area = 0; area < kDockAreaCount; ++area) {
    const bool vertical = area == static_cast<int>(DockArea::Left) || area == static_cast<int>(DockArea::Right);
    // In its area a toolbar's place is its line (column or row), then its offset along it;
    // a hidden toolbar has no place on screen and goes last, in the toolbars' own order.
    std::vector<std::pair<std::tuple<bool, int, int, std::size_t>, QToolBar*>> bars;
    for (std::size_t i = 0; i < toolbars_.size(); ++i) {
      QToolBar* bar = toolbars_[i];
      if (window_->toolBarArea(bar) != kToolBarAreas[area]) continue;
      const QPoint at = bar->pos();
      const bool hidden = bar->isHidden();
      const int line = hidden ? 0 : (vertical ? at.x() : at.y());
      const int along = hidden ? 0 : (vertical ? at.y() : at.x());
      bars.push_back({{hidden, line, along, i}, bar});
    }
    // Only the keys are compared. The toolbar's index at the end of the key makes each one
    // different, so bars with the same position keep a definite order.
    std::sort(bars.begin(), bars.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : bars)
      layout.toolbars[static_cast<std::size_t>(area)].push_back(entry.second->objectName().toStdString());
  }
  const Qt::DockWidgetArea panel = window_->dockWidgetArea(slidePanel_);
  for (int area = 0; area < kDockAreaCount; ++area)
    if (panel == kDockWidgetAreas[area]) layout.slidePanel = static_cast<DockArea>(area);
  return layout;
}

// addToolBar moves a bar that is already placed to the end of the area, so adding the bars in
// their stored order rebuilds that order. A stored name that matches no bar is passed over, and a
// bar the layout does not name stays where it is.
void MainWindowWidgets::ApplyDockLayout(const DockLayout& layout) {
  for (int area = 0; area < kDockAreaCount; ++area) {
    for (const std::string& name : layout.toolbars[static_cast<std::size_t>(area)]) {
      for (QToolBar* bar : toolbars_)
        if (bar->objectName().toStdString() == name) window_->addToolBar(kToolBarAreas[area], bar);
    }
  }
  if (layout.slidePanel)
    window_->addDockWidget(kDockWidgetAreas[static_cast<int>(*layout.slidePanel)], slidePanel_);
}

// Asks isHidden and not isVisible, because isVisible is also false for a bar whose main window is
// not on screen; saving the state at such a time would record each palette as switched off.
ToolbarVisibility MainWindowWidgets::Toolbars() const {
  return {!toolbars_[0]->isHidden(), !toolbars_[1]->isHidden(), !toolbars_[2]->isHidden(),
          !toolbars_[3]->isHidden(), !toolbars_[4]->isHidden()};
}

void MainWindowWidgets::ApplyToolbars(const ToolbarVisibility& v) {
  // In the order of toolbars_, the same as Toolbars returns them.
  const bool visible[5] = {v.penStyle, v.lineWidth, v.color, v.quickView, v.show};
  for (std::size_t i = 0; i < toolbars_.size(); ++i) toolbars_[i]->setVisible(visible[i]);
}

// --- Side panel and status bar ---------------------------------------------------------------

void MainWindowWidgets::BuildSidePanel() {
  slidePanel_ = new QDockWidget(window_);
  slidePanel_->setObjectName("SlidePanel");
  slidePanel_->setFeatures(QDockWidget::DockWidgetMovable);
  // An empty widget in place of the title bar removes the bar. With the movable feature alone the
  // panel can be docked elsewhere but has no close button and cannot float.
  slidePanel_->setTitleBarWidget(new QWidget(slidePanel_));
  auto* tabs = new QTabWidget(slidePanel_);
  tabs->setObjectName("SlidePanelTabs");
  sideTabs_ = tabs;
  panelLock_ = new QToolButton(tabs);
  panelLock_->setObjectName("PanelLock");
  panelLock_->setText(QStringLiteral("固定"));
  panelLock_->setToolTip(QStringLiteral("パネルの固定 (計測結果で切り替えない)"));
  panelLock_->setCheckable(true);
  panelLock_->setAutoRaise(true);
  tabs->setCornerWidget(panelLock_, Qt::TopRightCorner);

  auto* pagePanel = new QWidget(tabs);
  pagePanel->setObjectName("PagePanel");
  auto* column = new QVBoxLayout(pagePanel);
  column->setContentsMargins(2, 2, 2, 2);
  pageGrid_ = new QTableWidget(0, 3, pagePanel);
  pageGrid_->setObjectName("PageViewGrid");
  pageGrid_->horizontalHeader()->hide();
  pageGrid_->verticalHeader()->hide();
  pageGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  pageGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
  pageGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  pageGrid_->setColumnWidth(0, 50);
  pageGrid_->setColumnWidth(1, kPageNameColumnWidth);
  // The hidden third column carries the number that OnPageCellClicked hands to pageList_; a row
  // without it cannot be clicked.
  pageGrid_->setColumnHidden(2, true);
  pageGrid_->setMinimumWidth(180);
  // Lets eventFilter turn Enter into a click on the current row.
  pageGrid_->installEventFilter(this);
  connect(pageGrid_, &QTableWidget::cellClicked, this, &MainWindowWidgets::OnPageCellClicked);
  column->addWidget(pageGrid_, 1);

  auto* buttons = new QWidget(pagePanel);
  buttons->setObjectName("AdvPanel1");
  auto* row = new QHBoxLayout(buttons);
  row->setContentsMargins(0, 0, 0, 0);
  viewCheck_ = MakeButton(buttons, "ViewCheck", PageShownIcon(true), U("変更後も表示"), true);
  backColorCheck_ = MakeButton(buttons, "BackColorCheck", PenIcon(1, QColor(220, 60, 60)), U("裏ページのカラー表示"), true);
  QToolButton* showAll = MakeButton(buttons, "AllPageShow", PageShownIcon(true), U("全て表示"), false);
  QToolButton* hideAll = MakeButton(buttons, "AllPageNotShow", PageShownIcon(false), U("全て非表示"), false);
  autoScalePage_ = MakeButton(buttons, "AutoScalePage", QuickToolIcon(kToolAllZoom), U("自動全体表示"), true);
  autoScalePage_->setChecked(true);
  for (QToolButton* b : {viewCheck_, backColorCheck_, showAll, hideAll, autoScalePage_}) row->addWidget(b);
  row->addStretch(1);
  connect(viewCheck_, &QToolButton::toggled, this, [this](bool down) { pageList_.viewCheck = down; });
  // toggled also fires when code sets the button, unlike clicked. OpenPageManager depends on this:
  // it sets the button from the dialog's choice, and pageList_ follows.
  connect(autoScalePage_, &QToolButton::toggled, this, [this](bool down) { pageList_.autoScalePage = down; });
  connect(backColorCheck_, &QToolButton::clicked, this, [this](bool down) { pageList_.BackColorCheckClick(down, render_); });
  connect(showAll, &QToolButton::clicked, this, [this] {
    pageList_.AllPageShowClick();
    RefreshPageList();
  });
  connect(hideAll, &QToolButton::clicked, this, [this] {
    pageList_.AllPageNotShowClick();
    RefreshPageList();
  });
  column->addWidget(buttons);

  tabs->addTab(pagePanel, QStringLiteral(" Quick Page"));
  // The three callbacks bring the pane to the front, tell whether the panel is locked and tell
  // whether the pane is in view. They read the members when called, so it does no harm that
  // infoPane_ is still being assigned here.
  infoPane_ = new InfoPane(
      tabs, [this] { RollOut(infoPane_); }, [this] { return panelLock_->isChecked(); },
      [this] { return slidePanel_->isVisible() && sideTabs_->currentWidget() == infoPane_; });
  tabs->addTab(infoPane_, QStringLiteral(" Info  "));
  editPane_ = new EditPane(tabs, [this] { RollOut(editPane_); }, kMainWindowCaption);
  tabs->addTab(editPane_, QStringLiteral(" Edit  "));
  slidePanel_->setWidget(tabs);
  window_->addDockWidget(Qt::RightDockWidgetArea, slidePanel_);
}

// Shows the side panel if it is hidden and then puts the pane's tab in front; ShowEditorPane and
// the panes' own callbacks use it. The lock button is not asked here.
void MainWindowWidgets::RollOut(QWidget* pane) {
  if (!slidePanel_->isVisible()) slidePanel_->show();
  if (sideTabs_->currentWidget() != pane) sideTabs_->setCurrentWidget(pane);
}

void MainWindowWidgets::ShowInformation(const std::string& text) { infoPane_->ShowInformation(text); }

QPlainTextEdit* MainWindowWidgets::InfoEditor() const { return infoPane_->Editor(); }

std::optional<bool> MainWindowWidgets::EditorCloseQuery(std::function<void(bool)> later) {
  return editPane_->Rules().CloseQuery(std::move(later));
}

// The row on screen is translated through the hidden column, and the column tells ClickCell which
// part was clicked. The list is rebuilt only when ClickCell reports a change. An empty row is
// ignored.
void MainWindowWidgets::OnPageCellClicked(int row, int column) {
  QTableWidgetItem* item = pageGrid_->item(row, 2);
  if (item == nullptr) return;
  if (pageList_.ClickCell(item->text().toInt(), column)) RefreshPageList();
}

// Fills the grid anew from the active drawing, or empties it when there is none. Setting an item
// hands it to the table, which deletes the one that was in that cell.
void MainWindowWidgets::RefreshPageList() {
  TChildForm* form = ActiveForm();
  if (form == nullptr) {
    ClearPageList();
    return;
  }
  const auto rows = BuildPageList(form->drawing());
  pageGrid_->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const PageListRow& row = rows[static_cast<std::size_t>(r)];
    auto* mark = new QTableWidgetItem(PageShownIcon(row.shown), QString::asprintf("%3d", row.page));
    pageGrid_->setItem(r, 0, mark);
    // Page names are held in code page 932 and have to be converted before Qt shows them; passing
    // the bytes on as UTF-8 would garble Japanese names.
    pageGrid_->setItem(r, 1, new QTableWidgetItem(QString::fromStdString(Cp932ToUtf8(row.name))));
    pageGrid_->setItem(r, 2, new QTableWidgetItem(QString::fromStdString(row.column2)));
  }
  const int current = CurrentPageRow(rows, form->drawing().CurrentPage());
  // When the current page has no row in the list, the result is negative and no row is selected
  // here.
  if (current >= 0) pageGrid_->selectRow(current);
}

void MainWindowWidgets::ClearPageList() { pageGrid_->setRowCount(0); }

// Creates the panels in index order in three kinds: the prompt with a picture and a text, two flat
// buttons that react to a click, and plain labels. ShowStatusText has to treat them apart for that
// reason.
void MainWindowWidgets::BuildStatusBar() {
  QStatusBar* bar = window_->statusBar();
  bar->setObjectName("StatusBar");
  bar->setFixedHeight(kStatusBarHeight);
  bar->setSizeGripEnabled(false);
  for (int i = 0; i < kStatusBarPanelCount; ++i) {
    QWidget* panel;
    if (i == kPanelPrompt) {
      // The prompt's picture tells a command from a view operation or a script's message.
      auto* frame = new QFrame(bar);
      frame->setFrameShape(QFrame::Panel);
      frame->setFrameShadow(QFrame::Sunken);
      auto* row = new QHBoxLayout(frame);
      row->setContentsMargins(2, 0, 2, 0);
      row->setSpacing(4);
      promptImage_ = new QLabel(frame);
      promptImage_->setObjectName("PromptImage");
      promptImage_->setFixedSize(kPromptImageSize, kPromptImageSize);
      promptText_ = new QLabel(frame);
      promptText_->setObjectName("PromptText");
      row->addWidget(promptImage_);
      row->addWidget(promptText_, 1);
      panel = frame;
    } else if (i == kPanelDefault || i == kPanelGrid) {
      auto* b = new PanelButton(bar);
      b->setFlat(true);
      connect(b, &QPushButton::clicked, this, [this, i] { pageList_.StatusBarPanelClick(i); });
      panel = b;
    } else {
      auto* label = new QLabel(bar);
      label->setFrameShape(QFrame::Panel);
      label->setFrameShadow(QFrame::Sunken);
      panel = label;
    }
    panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    panel->setFixedWidth(kStatusBarPanelWidths[i]);
    // The last panel alone has a stretch factor.
    bar->addWidget(panel, i == kStatusBarPanelCount - 1 ? 1 : 0);
    statusPanels_[static_cast<std::size_t>(i)] = panel;
  }
}

void MainWindowWidgets::ShowStatusText(int panel, const std::string& text) {
  if (panel < 0 || panel >= kStatusBarPanelCount) return;
  // The prompt's panel is a frame around two labels and not a label itself, so its text goes to
  // promptText_; the casts below would find nothing to set.
  if (panel == kPanelPrompt) {
    promptText_->setText(U(text));
    return;
  }
  QWidget* w = statusPanels_[static_cast<std::size_t>(panel)];
  if (auto* label = qobject_cast<QLabel*>(w)) label->setText(U(text));
  else if (auto* button = qobject_cast<QPushButton*>(w)) button->setText(U(text));
}

void MainWindowWidgets::ShowStatusImage(int panel, int image) {
  // The other panels have no place for a picture, so a request for one of them is ignored.
  if (panel != kPanelPrompt) return;
  promptImage_->setPixmap(PromptIcon(image).pixmap(kPromptImageSize, kPromptImageSize));
}

void MainWindowWidgets::FlowQuickTools(int panelWidth) {
  // n buttons need n - 1 gaps, so one gap is added to the room and each button is then counted
  // with a gap of its own. A panel of 330 pixels gives 330 - 4 + 1 = 327, to be divided by the
  // button's size plus 1.
  const int room = panelWidth - 2 * kQuickToolMargin + kQuickToolSpacing;
  // At least one column, so that a very narrow panel cannot lead to a division by zero below; the
  // buttons then stand in one column and the panel scrolls.
  const int columns = std::clamp(room / (kQuickToolButton + kQuickToolSpacing), 1, kQuickToolCount);
  // Most resizes by a few pixels leave the number of columns as it was, and the grid is then not
  // touched.
  if (columns == quickToolColumns_) return;
  quickToolColumns_ = columns;
  for (int i = 0; i < kQuickToolCount; ++i) {
    QToolButton* b = quickTools_[static_cast<std::size_t>(i)];
    quickToolGrid_->removeWidget(b);
    // Row by row: with twelve columns, tool 14 goes to row 14 / 12 = 1 and column 14 % 12 = 2.
    quickToolGrid_->addWidget(b, i / columns, i % columns);
  }
}

void MainWindowWidgets::FitBandToPage() {
  // One height for every page: the tallest page with room for a scroll bar below it, so that
  // a page that scrolls in a narrow window does not push the drawing windows down when shown.
  int tallest = 0;
  int bar = 0;
  for (int p = 0; p < pager_->count(); ++p) {
    auto* scroll = qobject_cast<QScrollArea*>(pager_->widget(p));
    if (scroll == nullptr || scroll->widget() == nullptr) continue;
    tallest = std::max(tallest, scroll->widget()->sizeHint().height());
    bar = std::max(bar, scroll->horizontalScrollBar()->sizeHint().height());
  }
  // With a tab bar of 24, a tallest page of 50 and a scroll bar of 14 the band becomes 88 pixels
  // high; a sum under kBandHeight gives kBandHeight. The sum is made of size hints and does not
  // depend on the pager's present size, so the resize this causes leads to the same height again
  // and the calls come to rest.
  band_->setFixedHeight(std::max(kBandHeight, pager_->tabBar()->sizeHint().height() + tallest + bar));
}

// The drawing's key events then pass through eventFilter, which needs them for the
// ShortcutOverride case.
void MainWindowWidgets::WatchDrawingKeys(QWidget& drawing) { drawing.installEventFilter(this); }

// One filter serves the drawings, the pager, the quick-tool panel and the page grid. It returns
// false after the work that only goes along with an event, so the widget still gets it, and true
// for the Enter key it has dealt with itself.
bool MainWindowWidgets::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    // A key typed in a drawing right after a value may be Ctrl+Z: the value's entity is to be
    // undone, though the idle timer has not yet switched the undo item on.
    UpdateActions();
    return false;
  }
  if (watched == pager_ && event->type() == QEvent::Resize) {
    FitBandToPage();
    return false;
  }
  if (watched == quickToolPanel_ && event->type() == QEvent::Resize) {
    FlowQuickTools(static_cast<QResizeEvent*>(event)->size().width());
    return false;
  }
  if (watched == pageGrid_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      const int row = pageGrid_->currentRow();
      // Enter counts as a click on the name column, column 1.
      if (row >= 0) OnPageCellClicked(row, 1);
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

// --- Menus and actions -----------------------------------------------------------------------

QAction* MainWindowWidgets::AddAction(QMenu* menu, const QString& name, const QString& text,
                                      std::function<void()> run, const QKeySequence& key) {
  // The action belongs to the main window and not to the menu, so it outlives a temporary menu it
  // was made with, and Action can find it by its name. run is called without a test, so it must
  // not be empty.
  auto* action = new QAction(text, window_);
  action->setObjectName(name);
  if (!key.isEmpty()) action->setShortcut(key);
  connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
  if (menu) menu->addAction(action);
  else window_->addAction(action);
  return action;
}

// Searches all levels below the main window and gives null when there is no such action. The name
// has to be exact.
QAction* MainWindowWidgets::Action(const QString& objectName) const {
  return window_->findChild<QAction*>(objectName);
}

// Adds this class's menus and items to the bar the main window has already filled, fills enabling_
// for UpdateActions and links the quick tools to their menu items. It depends on the toolbars
// being built, and on the captions of the existing menus matching letter for letter.
void MainWindowWidgets::BuildMenus() {
  QMenuBar* bar = window_->menuBar();
  // The menus the main window already has are found by their captions; ours go between them.
  auto find = [bar](const char* title) -> QMenu* {
    for (QAction* a : bar->actions())
      if (a->menu() && a->text() == U(title)) return a->menu();
    return nullptr;
  };
  // Each new menu goes directly before the one named, so menus put before the same one appear in
  // the order of the calls: 互換, 編集, 表示, then ﾂｰﾙ. If the named menu is not there, the new one goes
  // to the end of the bar.
  auto menuBefore = [bar, find](const char* title, const char* beforeTitle) {
    auto* menu = new QMenu(U(title), bar);
    QMenu* before = find(beforeTitle);
    if (before) bar->insertMenu(before->menuAction(), menu);
    else bar->addMenu(menu);
    return menu;
  };
  auto findItem = [](QMenu* menu, const char* text) -> QAction* {
    if (menu == nullptr) return nullptr;
    for (QAction* a : menu->actions())
      if (a->text() == U(text)) return a;
    return nullptr;
  };

  // ファイル: printing after the save items.
  if (QMenu* file = find("ファイル(&F)")) {
    QAction* saveAs = findItem(file, "名前を付けて保存(&A)...");
    const QList<QAction*> items = file->actions();
    // The place just after the save item. If that is item 4 of 7, the new items go before item 5;
    // if it is the last one, before is null and they are appended. Without a save item they go to
    // the top of the menu.
    const int at = saveAs ? static_cast<int>(items.indexOf(saveAs)) + 1 : 0;
    QAction* before = at < items.size() ? items[at] : nullptr;
    // AddAction can only append, so the actions are made in a temporary menu and then inserted at
    // the right place. They survive it because the main window owns them; the separator is given
    // the file menu as its owner.
    QMenu scratch;
    QAction* sep = new QAction(file);
    sep->setSeparator(true);
    QAction* print = AddAction(&scratch, "PrintItem", U("印刷(&P)"), [this] { PrintBtnClick(ActiveForm(), false); }, Qt::Key_F6);
    QAction* multi = AddAction(&scratch, "MultiPrintItem", U("マルチ印刷(&M)"), [this] { PrintBtnClick(ActiveForm(), true); }, Qt::Key_F7);
    file->insertActions(before, {sep, print, multi});
  }

  QMenu* compat = menuBefore("互換(&C)", "ﾂｰﾙ(&T)");
  compat->setObjectName("VuzevMenu");
  // Items with an empty handler here are only created and named; the action does something once a
  // second handler is connected to its triggered signal.
  AddAction(compat, "DxfIn", U("DXF読込み(&R)"), [] {});  // connected by the main window
  AddAction(nullptr, "DxfRescueIn", U("DXF救済読込み(&K)"), [] {}, QKeySequence(Qt::CTRL | Qt::Key_K));  // connected by the main window
  AddAction(compat, "DxfOut", U("DXF書き出し(&W)"), [] {});  // connected by the main window
  compat->addSeparator();
  AddAction(compat, "DwgIn", U("DWG読込み(&G)"), [] {});  // connected by the main window
  // The BMI items run the main window's exchange commands, which it connects itself.
  QMenu* bmi = compat->addMenu(U("ＢＭＩ(&B)"));
  AddAction(bmi, "BmiIn", U("読込み(&R)"), [] {});
  AddAction(bmi, "BmiOut", U("書き出し(&W)"), [] {});
  QMenu* bmiDouble = compat->addMenu(U("ＢＭＩ倍精度(&D)"));
  AddAction(bmiDouble, "BmiDoubleIn", U("読込み(&R)"), [] {});
  AddAction(bmiDouble, "BmiDoubleOut", U("書き出し(&W)"), [] {});
  AddAction(compat, "HpglOut", U("ＨＰＧＬ出力(&H)"), [this] { HpglOutClick(ActiveForm(), CurrentOutputFilter()); });
  AddAction(compat, "NcShapeIn", U("ＮＣ図形変換(&N)"), [] {});  // connected by the main window

  QMenu* edit = menuBefore("編集(&E)", "ﾂｰﾙ(&T)");
  edit->setObjectName("EditMenu");
  AddAction(edit, "AcCut", U("切り取り(&T)"), [this] { actions_.ClipboardExecute(kSubModeCut); }, QKeySequence(Qt::CTRL | Qt::Key_X));
  AddAction(edit, "AcCopy", U("コピー(&C)"), [this] { actions_.ClipboardExecute(kSubModeCopy); }, QKeySequence(Qt::CTRL | Qt::Key_C));
  AddAction(edit, "AcPaste", U("貼り付け(&P)"), [this] { actions_.ClipboardExecute(kSubModePaste); }, QKeySequence(Qt::CTRL | Qt::Key_V));
  edit->addSeparator();
  AddAction(edit, "AcUndo", U("元に戻す(&U)"), [this] { actions_.AcUndoExecute(); }, QKeySequence(Qt::CTRL | Qt::Key_Z));
  AddAction(edit, "AcRedo", U("やり直し(&R)"), [this] { actions_.AcRedoExecute(); }, QKeySequence(Qt::CTRL | Qt::Key_A));
  // Each entry of enabling_ pairs an action with the question whether it is enabled. The action is
  // looked up by name, so the entry has to come after the AddAction that makes it.
  enabling_.push_back({Action("AcUndo"), [this] { return actions_.AcUndoEnabled(); }});
  enabling_.push_back({Action("AcRedo"), [this] { return actions_.AcRedoEnabled(); }});
  for (const char* name : {"AcCut", "AcCopy", "AcPaste"})
    enabling_.push_back({Action(name), [this] { return actions_.ClipboardEnabled(); }});

  QMenu* disp = menuBefore("表示", "ﾂｰﾙ(&T)");
  disp->setObjectName("DispMenu");
  // Kept in a member because SyncShowSwitch ticks it together with the toolbar button.
  dimShowItem_ = AddAction(disp, "DimShowItem", U("寸法線(&D)"), [this] { SetShowSwitch(ShowSwitch::Dimensions); });
  textShowItem_ = AddAction(disp, "TextShowItem", U("注記(&T)"), [this] { SetShowSwitch(ShowSwitch::Notes); });
  for (QAction* a : {dimShowItem_, textShowItem_}) {
    a->setCheckable(true);
    // setChecked emits toggled but not triggered, so ticking the items here does not switch the
    // display.
    a->setChecked(true);
  }
  disp->addSeparator();
  // In the order of toolbars_; the index alone ties an item to its bar, here and in UpdateActions.
  const char* barItems[5][2] = {{"AcPenStyleToolBar", "線種パレット(&L)"}, {"AcLineWidthToolBar", "線幅パレット(&W)"},
                                {"AcColorToolBar", "色パレット(&C)"}, {"AcQuickViewToolVer", "視点パレット(&V)"},
                                {"AcShowToolBar", "表示パレット(&H)"}};
  for (std::size_t i = 0; i < 5; ++i) {
    QToolBar* bar5 = toolbars_[i];
    QAction* a = AddAction(disp, barItems[i][0], U(barItems[i][1]), [a = (QAction*)nullptr, bar5]() mutable {
      // A hidden bar is shown and a shown one hidden. The tick is set from the bar's real state by
      // the next UpdateActions, which also covers a bar that was hidden in another way.
      bar5->setVisible(bar5->isHidden());
    });
    a->setCheckable(true);
    toolbarItems_[i] = a;
  }
  disp->addSeparator();
  AddAction(disp, "SystemEnv", U("ｼｽﾃﾑ情報(&S)"), [] {
    TheUi().Notice(SystemInfoText(ReadSystemFacts()), kSystemMessageCaption, MsgIcon::Information);
  });
  AddAction(disp, "RunEnv", U("稼動状況(&R)"), [this] {
    TheUi().Notice(RunStateText(ActiveForm()), kSystemMessageCaption, MsgIcon::Information);
  });

  if (QMenu* tools = find("ﾂｰﾙ(&T)")) {
    QAction* first = tools->actions().isEmpty() ? nullptr : tools->actions().first();
    QMenu scratch;
    QList<QAction*> items;
    items << AddAction(&scratch, "QmViewItem", U("NC編集ツールの起動(&N)"), [] { StartNcViewTool({}); },
                       QKeySequence(Qt::CTRL | Qt::Key_N));
    items << AddAction(&scratch, "PdfItem", U("PDF作成(&F)"), [this] { PdfItemClick(ActiveForm()); },
                       QKeySequence(Qt::CTRL | Qt::Key_F));
    items << AddAction(&scratch, "TtTextItem", U("袋文字作成(&F)"), [] {});
    items << scratch.addSeparator();
    items << AddAction(&scratch, "PlovenaItem", U("プロベナの起動(&P)"),
                       [this] { PlovenaItemClick(ActiveForm(), false, CurrentOutputFilter()); },
                       QKeySequence(Qt::CTRL | Qt::Key_P));
    items << AddAction(&scratch, "PlovenaDItem", U("プロベナ即印刷(&D)"),
                       [this] { PlovenaItemClick(ActiveForm(), true, CurrentOutputFilter()); },
                       QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P));
    items << scratch.addSeparator();
    items << AddAction(&scratch, "AcConfig", U("環境設定(&O)"), [this] {
      if (hooks_.configDialog) hooks_.configDialog();
    }, QKeySequence(Qt::CTRL | Qt::Key_O));
    // The separators belong to scratch and would be deleted with it at the end of this block, so
    // the items are given to the tools menu before they are inserted.
    for (QAction* a : items) a->setParent(tools);
    tools->insertActions(first, items);
  }

  QMenu* views = menuBefore("視点(&V)", "ｳｨﾝﾄﾞｳ(&W)");
  views->setObjectName("ViewMenu");
  const char* moveItems[5] = {"視点１ (&1)", "視点２ (&2)", "視点３ (&3)", "視点４ (&4)", "視点５ (&5)"};
  for (int i = 0; i < 5; ++i)
    AddAction(views, QStringLiteral("ViewMove%1").arg(i + 1), U(moveItems[i]), [this, i] { actions_.ViewMoveClick(i); });
  views->addSeparator();
  for (int i = 0; i < 5; ++i)
    AddAction(views, QStringLiteral("ViewSave%1").arg(i + 1), QStringLiteral("記憶視点%1").arg(i + 1),
              [this, i] { actions_.ViewSaveClick(i); });

  if (QMenu* help = find("ﾍﾙﾌﾟ(&H)")) {
    QAction* first = help->actions().isEmpty() ? nullptr : help->actions().first();
    QMenu scratch;
    QAction* news = AddAction(&scratch, "WhatsNewItem", U("最新情報(&N)"), [this] { WhatsNewItemClick(); });
    QAction* contents = AddAction(&scratch, "OpenHelp", U("目次(&C)"), [this] { OpenHelpClick(); }, Qt::Key_F1);
    news->setParent(help);
    contents->setParent(help);
    help->insertActions(first, {news, contents});
  }

  // The menu items that act on the active drawing are off while no drawing window is open,
  // as the file menu's save items are (their handlers refuse with a beep all the same).
  for (const char* name : {"PrintItem", "MultiPrintItem", "DxfOut", "BmiOut", "BmiDoubleOut", "HpglOut", "PdfItem",
                           "PlovenaItem", "PlovenaDItem", "ViewMove1", "ViewMove2", "ViewMove3", "ViewMove4",
                           "ViewMove5", "ViewSave1", "ViewSave2", "ViewSave3", "ViewSave4", "ViewSave5"}) {
    // These items share one condition, an active drawing window. A name for which no action was
    // made is left out, since UpdateActions calls each entry's action without a test.
    if (QAction* a = Action(name)) enabling_.push_back({a, [this] { return ActiveForm() != nullptr; }});
  }

  // Keys without a menu item.
  AddAction(nullptr, "AllZoom", U("全体表示"), [this] { actions_.AllZoomExecute(); }, Qt::Key_F2);
  AddAction(nullptr, "ViewUndo", U("前画面"), [this] { actions_.ViewUndoExecute(); }, Qt::Key_F3);
  AddAction(nullptr, "ViewRedo", U("次画面"), [this] { actions_.ViewRedoExecute(); }, Qt::Key_F4);
  AddAction(nullptr, "AcPage", U("ページ管理"), [this] { actions_.StartViewOperation(kSubModePageManager); }, Qt::Key_F5);
  AddAction(nullptr, "AcScriptWindow", U("スクリプトウィンドウ"), [this] { script_->AcScriptWindowExecute(); }, Qt::Key_F8);
  AddAction(nullptr, "AcScriptRun", U("スクリプト実行"), [this] { script_->AcScriptRunExecute(); }, Qt::Key_F9);
  // One command may have several keys, which AddAction's single key cannot express; they are set
  // afterwards with setShortcuts.
  struct KeyBinding {
    KeyAction id;
    QList<QKeySequence> keys;
  };
  const KeyBinding bindings[] = {
      {KeyAction::Delete, {Qt::Key_Delete}},
      {KeyAction::Offset, {Qt::Key_Insert}},
      {KeyAction::Modify, {Qt::Key_F11}},
      {KeyAction::Line2P, {QKeySequence(Qt::KeypadModifier | Qt::Key_Slash)}},
      // The key of virtual key code 0xC0: "@" on Japanese keyboards, "`" on others.
      {KeyAction::Symbol, {Qt::Key_At, Qt::Key_QuoteLeft}},
      {KeyAction::LineType, {Qt::Key_F12}},
  };
  for (const KeyBinding& k : bindings) {
    const KeyActionInfo& info = KeyActionOf(k.id);
    QAction* a = AddAction(nullptr, info.name, U(info.name), [this, id = k.id] { pages_.KeyActionExecute(id); });
    a->setShortcuts(k.keys);
    // The id is copied into the callback, as the table of bindings is gone once this method
    // returns.
    enabling_.push_back({a, [this, id = k.id] { return pages_.KeyActionEnabled(id); }});
  }

  // Done after the actions are made, because the items are looked up by name. A tool without an
  // item keeps null, and UpdateActions then enables it by whether a drawing is open.
  for (int i = 0; i < kQuickToolCount; ++i)
    if (const char* item = QuickTools()[static_cast<std::size_t>(i)].item)
      quickToolItems_[static_cast<std::size_t>(i)] = Action(QString::fromLatin1(item));

  // The popup menu of the main window's background.
  if (auto* mdi = qobject_cast<QMdiArea*>(window_->centralWidget())) {
    auto* popup = new QMenu(window_);
    popup->setObjectName("PopupMenu1");
    for (const LineTypeButton& lt : kLineTypeButtons) {
      popup->addAction(U(lt.hint), this, [this, t = lt.lineType] {
        actions_.SetLineType(t);
        // A choice from the popup does not pass through the toolbar's button, so the button is
        // pressed here to match; the pens below do the same.
        lineTypeGroup_->button(t)->setChecked(true);
      });
    }
    popup->addSeparator();
    for (int pen = 0; pen <= 8; ++pen) {
      // arg replaces both places marked %1, so pen 3 reads "3 (&3)" and can be chosen with the key
      // 3.
      popup->addAction(QStringLiteral("%1 (&%1)").arg(pen), this, [this, pen] {
        actions_.SetPen(pen);
        penGroup_->button(pen)->setChecked(true);
      });
    }
    popup->addSeparator();
    // The same action objects as in the edit menu, so they are greyed and enabled together with
    // it.
    popup->addAction(Action("AcUndo"));
    popup->addAction(Action("AcRedo"));
    mdi->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in the area's own coordinates, while popup expects screen coordinates.
    connect(mdi, &QWidget::customContextMenuRequested, this,
            [popup, mdi](const QPoint& at) { popup->popup(mdi->mapToGlobal(at)); });
  }
}

// Puts each question in enabling_ and sets its action accordingly, then the quick tools, then the
// ticks of the palette items. The order matters: a quick tool copies the state of its menu item,
// which has to be fresh. It runs on the timer and before shortcuts, so the questions should be
// quick and free of side effects.
void MainWindowWidgets::UpdateActions() {
  for (auto& [action, enabled] : enabling_) action->setEnabled(enabled());
  // A quick tool looks as its menu item does; the plot tool stays on while a plot is sent, as
  // pressing it then stops the plot.
  const bool drawing = ActiveForm() != nullptr;
  for (int i = 0; i < kQuickToolCount; ++i) {
    QAction* item = quickToolItems_[static_cast<std::size_t>(i)];
    bool on = item != nullptr ? item->isEnabled() : drawing;
    // If the last drawing is closed while a plot is being sent, drawing is false, yet the tool
    // stays enabled and the plot can still be stopped.
    if (i == kToolPlot) on = on || TheRunState().plotState.load() == 1;
    quickTools_[static_cast<std::size_t>(i)]->setEnabled(on);
  }
  for (std::size_t i = 0; i < toolbarItems_.size(); ++i)
    if (toolbarItems_[i]) toolbarItems_[i]->setChecked(!toolbars_[i]->isHidden());
}

void MainWindowWidgets::OpenHelpClick() { OpenWithDesktop(ProgramPath(kHelpFileName)); }

void MainWindowWidgets::WhatsNewItemClick() {
  editPane_->Rules().WhatsNewItemClick(ProgramPath(kWhatsNewFileName));
}

// Collects the quick texts, if the main window supplies them, and the machining pages' lists
// afresh for each opening, so the dialog offers what is valid at that moment.
bool MainWindowWidgets::OpenValueInput(TChildForm& form, const QString& startText,
                                       std::function<void(TInputDlg::Outcome)> whenDone, QWidget* keyboardAfter) {
  ValueInputLists lists;
  if (hooks_.quickTexts) lists.quickTexts = hooks_.quickTexts();
  cam_->FillValueLists(lists);
  return inputDlg_->Open(form, startText, lists, std::move(whenDone), keyboardAfter);
}

bool MainWindowWidgets::OpenPageManager(TChildForm& form, std::function<void()> closed) {
  return OpenPageGridDialog(*window_, form, autoScalePage_->isChecked(),
                            [this, closed = std::move(closed)](bool autoScale) {
                              // Setting the button also updates pageList_ through its toggled
                              // signal. This comes before closed, so the caller's continuation
                              // already finds the new setting. closed is called without a test and
                              // must not be empty.
                              autoScalePage_->setChecked(autoScale);
                              closed();
                            });
}

void MainWindowWidgets::SendToEditor(const std::vector<std::string>& lines) {
  editPane_->Rules().ShowLines(lines);
}

void MainWindowWidgets::ShowEditorPane() { RollOut(editPane_); }

// --- MainWindowContext -------------------------------------------------------------------------

TChildForm* MainWindowWidgets::ActiveForm() { return hooks_.activeForm ? hooks_.activeForm() : nullptr; }

// The main window's own hook goes first; without it the active form does the zoom itself. The view
// methods after this one have no such substitute and do nothing when their hook is not set.
void MainWindowWidgets::ZoomExtents() {
  if (hooks_.zoomExtents) hooks_.zoomExtents();
  else if (TChildForm* f = ActiveForm()) f->ZoomExtents();
}
void MainWindowWidgets::RedrawDrawing() { if (hooks_.redraw) hooks_.redraw(); }
void MainWindowWidgets::ViewUndo() { if (hooks_.viewUndo) hooks_.viewUndo(); }
void MainWindowWidgets::ViewRedo() { if (hooks_.viewRedo) hooks_.viewRedo(); }
void MainWindowWidgets::StoreRecallView(int slot, bool store) {
  if (hooks_.storeRecallView) hooks_.storeRecallView(slot, store);
}
void MainWindowWidgets::FocusDrawing() { if (hooks_.focusDrawing) hooks_.focusDrawing(); }
void MainWindowWidgets::DrawLocalOriginMark() { if (hooks_.drawLocalOriginMark) hooks_.drawLocalOriginMark(); }

bool MainWindowWidgets::EditorHasFocus() const {
  // The editor pane lives on the side panel's Edit page.
  QWidget* focus = QApplication::focusWidget();
  // True for a widget inside the pane, such as its text editor, and false when nothing has the
  // focus or the pane itself has it.
  return focus != nullptr && editPane_->isAncestorOf(focus);
}

// Setting the index a tab widget already has emits no signal, so for the page in front
// ToolPanelChange is called directly. Otherwise the change goes through OnPageChanged, where it
// can still be refused.
void MainWindowWidgets::ShowCommandPage(int page) {
  if (pager_->currentIndex() == page) {
    pages_.ToolPanelChange(page);
    return;
  }
  pager_->setCurrentIndex(page);
}

void MainWindowWidgets::ShowWindowPage(int page) {
  if (page < 0 || page >= pager_->count()) return;
  // currentChanged is delivered during setCurrentIndex, so the flag covers exactly that call. It
  // makes OnPageChanged note the page without asking or starting anything.
  showingWindowPage_ = true;
  pager_->setCurrentIndex(page);
  showingWindowPage_ = false;
}

// Changes the look only and starts no command. The group is exclusive, so the button pressed
// before comes up. An index without a button is ignored.
void MainWindowWidgets::PressCommandButton(int page, int index) {
  if (page < 0 || page >= kCommandPageCount) return;
  if (QAbstractButton* b = pageGroups_[static_cast<std::size_t>(page)]->button(index)) b->setChecked(true);
}

void MainWindowWidgets::ReleaseCamGoButton(int page) {
  // The CUT and MILL run buttons belong to the machining pages; released when they exist.
  QWidget* w = pager_->widget(page);
  for (const char* name : {"CutGoBtn", "MillGoBtn"})
    if (auto* b = w ? w->findChild<QAbstractButton*>(name) : nullptr) b->setChecked(false);
}

void MainWindowWidgets::ShowLineTypeButton(int lineType) {
  if (QAbstractButton* b = lineTypeGroup_->button(lineType)) b->setChecked(true);
}

void MainWindowWidgets::ClearToolSelector() {
  for (QToolButton* b : quickTools_) b->setDown(false);
}

// Read from the render settings at each call, so printing and plotting leave out the dimensions or
// notes that are switched off on screen at that moment.
OutputFilter MainWindowWidgets::CurrentOutputFilter() const {
  return {render_.dimensionsShown, render_.notesShown};
}

// While a plot is sent the tool is held down and its hint says that a press stops it. Any other
// image brings it up again and restores the plain hint.
void MainWindowWidgets::ShowPlotImage(int image) {
  QToolButton* tool = quickTools_[kToolPlot];
  const bool sending = image == kPlotSendingImage;
  tool->setDown(sending);
  tool->setToolTip(sending ? U("プロッター出力中 (押すと中止)") : U("プロッター出力"));
}

// Connects the plot command to this window. The sender's events are not carried out on the spot
// but queued to this object's thread, so whichever thread reports them, the widgets are touched in
// the right one.
void MainWindowWidgets::InstallPlotHooks() {
  PlotHooks hooks;
  hooks.filter = [this] { return CurrentOutputFilter(); };
  hooks.setImage = [this](int image) { ShowPlotImage(image); };
  hooks.senderEvents.setImage = [this](int image) {
    QMetaObject::invokeMethod(this, [this, image] { ShowPlotImage(image); }, Qt::QueuedConnection);
  };
  hooks.senderEvents.warn = [this](const std::string& text) {
    // The text is copied into the queued call, because the reference is not certain to be valid by
    // the time it runs.
    QMetaObject::invokeMethod(this, [text] { ShowWarning(text); }, Qt::QueuedConnection);
  };
  hooks.senderEvents.progress = [this](std::uint64_t sent, std::uint64_t total) {
    // 512 of 2048 bytes give 51200 / 2048 = 25 percent, rounded down. An empty plot counts as
    // finished, which also avoids dividing by zero.
    const int percent = total == 0 ? 100 : static_cast<int>(sent * 100 / total);
    QMetaObject::invokeMethod(this, [this, percent] {
      quickTools_[kToolPlot]->setToolTip(U("プロッター出力中 %1% (押すと中止)").arg(percent));
    }, Qt::QueuedConnection);
  };
  SetPlotHooks(std::move(hooks));
}

void MainWindowWidgets::ShowLocalOriginTool(bool active) {
  quickTools_[kToolLocalPos]->setIcon(QuickToolIcon(kToolLocalPos, active));
}

// Carries out the quick tool with this index. Tools with a menu item of their own trigger it, so
// they share its handlers, including those the main window connects; the others call the command
// directly. An unknown index does nothing.
void MainWindowWidgets::RunQuickTool(int index) {
  // The file tools run their menu items.
  auto trigger = [this](int tool) {
    QAction* item = quickToolItems_[static_cast<std::size_t>(tool)];
    // trigger on a disabled action does nothing and gives no sign, so the state is tested first
    // and a beep tells that the tool is not available.
    if (item != nullptr && item->isEnabled()) item->trigger();
    else TheUi().Beep();
  };
  switch (index) {
    case kToolNew:
    case kToolOpen:
    case kToolOverwrite:
    case kToolSaveAs: trigger(index); break;
    case kToolSpec:
      if (hooks_.specBtnClick) hooks_.specBtnClick();
      break;
    case kToolPrint: PrintBtnClick(ActiveForm(), false); break;
    case kToolPlot: PlotBtnClick(ActiveForm()); break;
    case kToolConfig: Action("AcConfig")->trigger(); break;
    case kToolPage: actions_.StartViewOperation(kSubModePageManager); break;
    case kToolLocalPos: actions_.LocalPosBtnClick(); break;
    case kToolWinMove: actions_.StartViewOperation(kSubModeViewCentre); break;
    case kToolBoxZoom: actions_.StartViewOperation(kSubModeZoomWindow); break;
    case kToolAllZoom: actions_.AllZoomExecute(); break;
    case kToolViewUndo: actions_.ViewUndoExecute(); break;
    case kToolViewRedo: actions_.ViewRedoExecute(); break;
    // Asks for the state now and does not trust the menu item, which may be as old as the last
    // UpdateActions.
    case kToolUndo: if (actions_.AcUndoEnabled()) actions_.AcUndoExecute(); else TheUi().Beep(); break;
    case kToolRedo: if (actions_.AcRedoEnabled()) actions_.AcRedoExecute(); else TheUi().Beep(); break;
    case kToolCut: actions_.ClipboardExecute(kSubModeCut); break;
    case kToolCopy: actions_.ClipboardExecute(kSubModeCopy); break;
    case kToolPaste: actions_.ClipboardExecute(kSubModePaste); break;
    case kToolDxfIn: Action("DxfIn")->trigger(); break;
    case kToolDxfOut: Action("DxfOut")->trigger(); break;
    case kToolDwgIn: Action("DwgIn")->trigger(); break;
    default: break;
  }
}

}  // namespace orvel
