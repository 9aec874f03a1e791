// The CAM pages' post and dialog buttons.
#include "app/qt/CamPages.h"

#include <algorithm>

#include <QBoxLayout>
#include <QButtonGroup>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

#include "app/CommandPageLogic.h"
#include "app/CommandPages.h"
#include "app/qt/Icons.h"
#include "cam/CamRun.h"
#include "cam/CamRunState.h"
#include "cam/CutCommands.h"
#include "cam/CutPostFile.h"
#include "cam/MillPostFile.h"
#include "cam/MillRun.h"
#include "cam/ProcessTableRules.h"
#include "cam/ToolTableRules.h"
#include "cam/qt/CutDialogs.h"
#include "cam/qt/MillDialogs.h"
#include "cam/qt/TAnglCalcDlg.h"
#include "cam/qt/TCutOpenDlg.h"
#include "cam/qt/TCutPostDlg.h"
#include "cam/qt/TMillOpenDlg.h"
#include "cam/qt/TMillInfoDlg.h"
#include "cam/qt/TMillPostDlg.h"
#include "cam/qt/TProcInfoDlg.h"
#include "document/ChildForm.h"
#include "document/CommandCatalogue.h"
#include "document/CommandFramework.h"
#include "document/RunState.h"
#include "platform/Encoding.h"
#include "platform/NumberFormat.h"
#include "platform/Ui.h"

namespace orvel {

// Builds the buttons of the CUT and MILL pages and turns their clicks into commands for the active
// drawing window, changes to the shared CAM run state, or calls to the machining dialogs.
// AddPageButtons creates a page's buttons, with the machining buttons disabled; CamRunChanged then
// switches them as a run starts or ends. Button pointers stay null until their page is added,
// which is why CamRunChanged tests them. Handlers ask for the active window at each click, and a
// machining click that the run refuses puts the earlier button down again.
CamPages::CamPages(QWidget* window, std::function<TChildForm*()> activeForm,
                   std::function<void(const std::vector<std::string>&)> sendToEditor)
    : QObject(window), activeForm_(std::move(activeForm)),
      mill_(std::make_unique<MillDialogs>(window, std::move(sendToEditor))),
      cut_(std::make_unique<CutDialogs>(window)) {}

// Defined here because the header only forward-declares MillDialogs and CutDialogs, and the
// unique_ptr members need the complete types to delete them.
CamPages::~CamPages() = default;

QToolButton* CamPages::PageButton(QWidget* parent, const char* name, const char* text, bool checkable) {
  return PageToolButton(parent, name, text, checkable);
}

// The order of the addWidget calls fixes the row, not the order of creation: the CUT page creates
// its edit and angle buttons early, yet they stand after the machining buttons, the undo button
// and the switches.
void CamPages::AddPageButtons(int page, QWidget* parent, QBoxLayout* row) {
  if (page == kCutPage) {
    cutGoBtn_ = CommandPageButton(parent, kCutStart);
    QToolButton* edit = PageButton(parent, "CutPostEditBtn", "カットポスト編集", false);
    cutPostEditBtn_ = edit;
    QToolButton* angle = PageButton(parent, "AnglBtn", "角度計算", false);
    anglLabel_ = new QLabel(parent);
    anglLabel_->setObjectName(QStringLiteral("AnglLabel"));
    anglLabel_->setMinimumWidth(120);
    connect(cutGoBtn_, &QToolButton::clicked, this, &CamPages::CutGoBtnClick);
    connect(edit, &QToolButton::clicked, this, &CamPages::CutPostEditBtnClick);
    connect(angle, &QToolButton::clicked, this, &CamPages::AnglBtnClick);
    row->addWidget(cutGoBtn_);
    AddCutRunButtons(parent, row);
    // The casts give the braced list one element type; a QToolButton* and a QLabel* together would
    // not let the compiler deduce it.
    for (QWidget* w : {static_cast<QWidget*>(edit), static_cast<QWidget*>(angle), static_cast<QWidget*>(anglLabel_)})
      row->addWidget(w);
  }
  if (page == kMillPage) {
    millGoBtn_ = CommandPageButton(parent, kMillStart);
    millPostEditBtn_ = PageButton(parent, "MillPostEditBtn", "ミルポスト編集", false);
    connect(millGoBtn_, &QToolButton::clicked, this, &CamPages::MillGoBtnClick);
    connect(millPostEditBtn_, &QToolButton::clicked, this, &CamPages::MillPostEditBtnClick);
    row->addWidget(millGoBtn_);
    AddMillRunButtons(parent, row);
    row->addWidget(millPostEditBtn_);
  }
}

// The code must be one the catalogue holds, since the row found is read without a null test. The
// button is checkable, so a click leaves it down until a handler or CamRunChanged releases it.
QToolButton* CamPages::CommandPageButton(QWidget* parent, std::int32_t code) {
  const CommandRow* command = FindCommand(code);
  return PageButton(parent, command->button, command->hint, true);
}

void CamPages::AddMillRunButtons(QWidget* parent, QBoxLayout* row) {
  millRunButtons_ =
      AddMachiningButtons(parent, row, kMillPage, kMillStart, [this](int code) { MillSelectBtnClick(code); });
  // Kept out of millRunButtons_, so CamRunChanged does not disable it; MillUndoBtnClick answers a
  // click outside a run with a beep.
  QToolButton* undo = PageButton(parent, "MillUndoBtn", "戻る", false);
  connect(undo, &QToolButton::clicked, this, &CamPages::MillUndoBtnClick);
  row->addWidget(undo);
  // Both pairs write the same TurnLeft and CompensationLeft fields as the pairs of the CUT page;
  // the two pages share one run state.
  millToLeft_ = SwitchPair(parent, row, "MillToLeft", "左折", "MillToRight", "右折",
                           [](bool left) { TheCamRunState().TurnLeft = left; });
  millG41_ = SwitchPair(parent, row, "MillG41", "G41出力", "MillG42", "Ｇ４２出力",
                        [](bool left) { TheCamRunState().CompensationLeft = left; });
  zLevelBtn_ = PageButton(parent, "ZLevelBtn", "Ｚ基準", false);
  zLevelBtn_->setText(QString::fromStdString(ZLevelCaption(TheCamRunState().ZLevel)));
  connect(zLevelBtn_, &QToolButton::clicked, this, &CamPages::ZLevelBtnClick);
  row->addWidget(zLevelBtn_);
}

// Does nothing until SetMinMaxDialog has supplied the dialog. The callback holds its own copy of
// the request, because it may run after this method has returned. A text that ReadMinMaxValue does
// not accept leaves both the level and the caption as they were.
void CamPages::ZLevelBtnClick() {
  if (!minMax_) return;
  const MinMaxRequest request = ZLevelRequest(TheCamRunState().ZLevel);
  minMax_(request, [this, request](const std::string& text) {
    const std::optional<double> value = ReadMinMaxValue(request, text);
    if (!value) return;
    TheCamRunState().ZLevel = *value;
    zLevelBtn_->setText(QString::fromStdString(ZLevelCaption(*value)));
  });
}

QToolButton* CamPages::SwitchPair(QWidget* parent, QBoxLayout* row, const char* onName, const char* onText,
                                  const char* offName, const char* offText, const std::function<void(bool)>& set) {
  auto* g = new QButtonGroup(this);
  QToolButton* on = PageButton(parent, onName, onText, true);
  QToolButton* off = PageButton(parent, offName, offText, true);
  g->addButton(on);
  g->addButton(off);
  // setChecked does not emit clicked, so the first button is shown down without set being called.
  // The lambdas hold copies of set, as the reference passed in may end with the caller's
  // statement.
  on->setChecked(true);
  connect(on, &QToolButton::clicked, this, [set] { set(true); });
  connect(off, &QToolButton::clicked, this, [set] { set(false); });
  row->addWidget(on);
  row->addWidget(off);
  return on;
}

// The pairs come back in the order of the catalogue rows, and CamRunChanged relies on that: it
// takes the front one as the machining command a run begins with.
std::vector<std::pair<QToolButton*, int>> CamPages::AddMachiningButtons(QWidget* parent, QBoxLayout* row,
                                                                     int page, std::int32_t startCode,
                                                                     const std::function<void(int)>& click) {
  std::vector<std::pair<QToolButton*, int>> added;
  auto* group = new QButtonGroup(this);
  group->setExclusive(true);
  for (const CommandRow& m : CommandsOnPage(page)) {
    // The start command already has its own button on the page, outside this exclusive group, so
    // it is released separately from the machining buttons.
    if (m.code == startCode) continue;
    QToolButton* b = PageButton(parent, m.button, m.hint, true);
    b->setEnabled(false);
    group->addButton(b);
    const int code = m.code;
    connect(b, &QToolButton::clicked, this, [click, code] { click(code); });
    added.emplace_back(b, code);
    row->addWidget(b);
  }
  return added;
}

void CamPages::AddCutRunButtons(QWidget* parent, QBoxLayout* row) {
  cutRunButtons_ =
      AddMachiningButtons(parent, row, kCutPage, kCutStart, [this](int code) { CutSelectBtnClick(code); });
  QToolButton* undo = PageButton(parent, "CutUndoBtn", "戻る", false);
  connect(undo, &QToolButton::clicked, this, &CamPages::CutUndoBtnClick);
  row->addWidget(undo);
  // The run switches: turn direction and compensation side, two exclusive pairs.
  cutToLeft_ = SwitchPair(parent, row, "CutToLeft", "左折", "CutToRight", "右折",
                          [](bool left) { TheCamRunState().TurnLeft = left; });
  cutG41_ = SwitchPair(parent, row, "CutG41", "G41出力", "CutG42", "Ｇ４２出力",
                       [](bool left) { TheCamRunState().CompensationLeft = left; });
}

// Each page is handled in full on every call, so the result depends on camMode alone. With kCamCut
// the CUT machining buttons go on, the MILL ones go off and up, and both start and both post
// buttons are disabled; with kCamNone those four are enabled again.
void CamPages::CamRunChanged(int camMode) {
  const bool cutRun = camMode == kCamCut;
  for (const auto& [b, code] : cutRunButtons_) b->setEnabled(cutRun);
  if (!cutRun) ReleaseAll(cutRunButtons_);
  // Pressing the first button this way emits no clicked, so CutSelectBtnClick does not run;
  // cutPressed_ is therefore set by hand, or a refused click would return to a button of an
  // earlier run.
  if (cutRun && !cutRunButtons_.empty()) {
    cutRunButtons_.front().first->setChecked(true);
    cutPressed_ = cutRunButtons_.front().second;
  }
  if (cutGoBtn_) {
    // The click that started the run left this checkable button down, and it is in no group that
    // would raise it.
    cutGoBtn_->setChecked(false);
    cutGoBtn_->setEnabled(camMode == kCamNone);
  }
  if (cutPostEditBtn_) cutPostEditBtn_->setEnabled(camMode == kCamNone);
  if (cutRun) {
    if (cutToLeft_) cutToLeft_->setChecked(true);
    if (cutG41_) cutG41_->setChecked(true);
  }
  const bool millRun = camMode == kCamMill;
  for (const auto& [b, code] : millRunButtons_) b->setEnabled(millRun);
  if (!millRun) ReleaseAll(millRunButtons_);
  if (millRun && !millRunButtons_.empty()) {
    millRunButtons_.front().first->setChecked(true);
    millPressed_ = millRunButtons_.front().second;
  }
  if (millGoBtn_) {
    millGoBtn_->setChecked(false);
    millGoBtn_->setEnabled(camMode == kCamNone);
  }
  if (millPostEditBtn_) millPostEditBtn_->setEnabled(camMode == kCamNone);
  // Only the look of the switches and the level button changes here; TurnLeft, CompensationLeft
  // and ZLevel in the run state are not written.
  if (millRun) {
    if (millToLeft_) millToLeft_->setChecked(true);
    if (millG41_) millG41_->setChecked(true);
    if (zLevelBtn_) zLevelBtn_->setText(QStringLiteral("0.0"));
    const CamRunState& run = TheCamRunState();
    const MillPostFile& post = TheMillPost();
    const QString postName = QString::fromStdString(run.PostFileName);
    // The clamp keeps the index inside the material slots: -1 reads slot 0, and kMaterialCount
    // reads the last slot. The slot text is CP932 and must become UTF-8 before Qt shows it.
    const QString material = QString::fromStdString(Cp932ToUtf8(SlotText(
        post.header.materials[static_cast<std::size_t>(std::clamp(run.ConditionIndex, 0, kMaterialCount - 1))])));
    const QString thickness = QString::fromStdString(FormatRealShortest(run.WorkThickness));
    mill_->procInfoDlg->SetRunLabels(postName, material, thickness);
    mill_->infoDlg->SetRunLabels(postName, material, thickness);
  }
}

// Qt has already pressed the clicked button and raised the previous one when this runs, so a
// refusal has to be undone on screen. A sub-mode still open in the window is left before the
// command is tried.
void CamPages::MillSelectBtnClick(int code) {
  TChildForm* form = activeForm_();
  if (form == nullptr) return;
  if (form->session().subModeCode != kSubModeNone) LeaveSubMode(*form);
  if (PressMillButton(*form, code)) {
    millPressed_ = code;
    return;
  }
  // Refused: the button of the command that holds the points is pressed again; in a window
  // the run does not belong to, the button pressed before.
  PressAgain(millRunButtons_,
             CamRunsElsewhere(TheCamRunState(), *form) ? millPressed_ : form->session().commandCode);
}

void CamPages::ReleaseAll(const std::vector<std::pair<QToolButton*, int>>& buttons) {
  for (const auto& [b, code] : buttons) {
    QButtonGroup* group = b->group();
    const bool exclusive = group != nullptr && group->exclusive();
    // Exclusivity is lifted for one button at a time and restored at once, so the group ends as it
    // began, with none of these buttons down.
    if (exclusive) group->setExclusive(false);
    b->setChecked(false);
    if (exclusive) group->setExclusive(true);
  }
}

// Checking the button raises the clicked one through their exclusive group, and no handler runs
// because clicked is not emitted. If no button has the code, the clicked one stays down.
void CamPages::PressAgain(const std::vector<std::pair<QToolButton*, int>>& buttons, int code) {
  for (const auto& [b, c] : buttons)
    if (c == code) b->setChecked(true);
}

void CamPages::MillUndoBtnClick() {
  TChildForm* form = activeForm_();
  if (form == nullptr || TheCamRunState().CamMode == kCamNone) {
    TheUi().Beep();
    return;
  }
  UndoMillOperation(*form);
}

void CamPages::CutSelectBtnClick(int code) {
  TChildForm* form = activeForm_();
  if (form == nullptr) return;
  if (form->session().subModeCode != kSubModeNone) LeaveSubMode(*form);
  // cutPressed_ changes only when the press is taken, so after a refusal it still names the
  // earlier button. Unlike the MILL handler, this one does not consult the window's commandCode.
  if (PressCutButton(*form, code)) cutPressed_ = code;
  else PressAgain(cutRunButtons_, cutPressed_);  // another window's run: the button pressed before
}

void CamPages::CutUndoBtnClick() {
  TChildForm* form = activeForm_();
  if (form == nullptr || TheCamRunState().CamMode == kCamNone) {
    TheUi().Beep();
    return;
  }
  UndoCutOperation(*form);
}

// Copies the names from the posts as they stand at the call, still in CP932, and leaves quickTexts
// alone.
void CamPages::FillValueLists(ValueInputLists& lists) const {
  for (int i = 0; i < kCutConditions; ++i)
    lists.cutConditions[static_cast<std::size_t>(i)] = SlotText(TheCutPost().conditionNames[static_cast<std::size_t>(i)]);
  const MillPostFile& post = TheMillPost();
  for (int i = 0; i < kMaterialCount; ++i)
    lists.materials[static_cast<std::size_t>(i)] = SlotText(post.header.materials[static_cast<std::size_t>(i)]);
  // Index 0 is tool 1. An unregistered tool's entry is skipped, not cleared, so the caller must
  // pass lists whose tools are still nullopt.
  for (int i = 0; i < kToolCount; ++i)
    if (post.tools[static_cast<std::size_t>(i)].Registered()) lists.tools[static_cast<std::size_t>(i)] = ToolDisplayName(post, i);
  for (int i = 0; i < kProcessCount; ++i)
    lists.processes[static_cast<std::size_t>(i)] = SlotText(post.processes[static_cast<std::size_t>(i)].name);
}

// Puts the active window back to the idle command before the post dialog opens; without a window
// that step is skipped. goBtn must exist, which holds for a click, since AddPageButtons creates it
// before connecting the edit button.
void CamPages::PostEditBtnClick(QToolButton* goBtn) {
  if (TChildForm* form = activeForm_()) StartCommand(*form, kIdleCommand);
  goBtn->setChecked(false);
}

void CamPages::CutPostEditBtnClick() {
  PostEditBtnClick(cutGoBtn_);
  cut_->postDlg->CutPostEditBtnClick();
}

// The click has already put the button down, so with no window to start in it must be raised by
// hand. Otherwise an open sub-mode is left first, then the command starts.
void CamPages::CutGoBtnClick() {
  TChildForm* form = activeForm_();
  if (form == nullptr) {
    cutGoBtn_->setChecked(false);
    TheUi().Beep();
    return;
  }
  if (form->session().subModeCode != kSubModeNone) LeaveSubMode(*form);
  StartCommand(*form, kCutStart);
}

// The calculator hands its result to a callback that may outlive the label. QPointer turns null
// when the label is destroyed, and it is null from the start if the CUT page was never added.
void CamPages::AnglBtnClick() {
  cut_->anglCalcDlg->Execute([label = QPointer<QLabel>(anglLabel_)](const QString& angle) {
    if (label != nullptr) label->setText(angle);
  });
}

void CamPages::MillPostEditBtnClick() {
  PostEditBtnClick(millGoBtn_);
  mill_->postDlg->MillPostEditBtnClick();
}

// Follows the same order as CutGoBtnClick; the run's dialog labels and pressed buttons are set
// later, by CamRunChanged.
void CamPages::MillGoBtnClick() {
  TChildForm* form = activeForm_();
  if (form == nullptr) {
    millGoBtn_->setChecked(false);
    TheUi().Beep();
    return;
  }
  if (form->session().subModeCode != kSubModeNone) LeaveSubMode(*form);
  StartCommand(*form, kMillStart);
}

}  // namespace orvel
