// The process table dialog on Qt widgets.
#include "cam/qt/TProcDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "cam/ToolTableRules.h"
#include "cam/qt/CamQtSupport.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

// Builds the process table dialog and carries the user's actions between the Qt widgets and
// rules_. The process on view exists twice, in the widgets and in rules_.form: PushForm copies the
// widgets into the form before the rules judge a row change or a close, and PullForm copies the
// form back once the rules have changed it. Grid rows count from 1 while rules_.currentProcess
// counts from 0, so the handlers add 1 to name or select a row. FormShow has to run before the
// dialog is used, because it fills the grid and tool lists and keeps the caption that the list
// transfer needs.
const char* const kStepNumbers[kProcessSteps] = {"１", "２", "３", "４", "５"};
// One label is made per string, so a long note is broken by hand over neighbouring entries; note 2
// takes three of them. Their order here is their order on screen.
const char* const kNotes[] = {
    "注1.早送り位置は加工面からのＺ位置です。",
    "注2.深さ係数は対話時入力する加工深さに加算されます。",
    " また－符号を付けると加工深さに加算されず 基準面からの",
    "絶対深さになります。",
    "注3.マクロが付いている時は固定サイクルは無視されます。",
    "注4.マクロ名はファイル名なので '\\+-'等 の特殊文字は使えません。",
    "∇：先端長を考慮しない。",
};

}  // namespace

TProcDlg::TProcDlg(QWidget* parent, MillPostFile& post,
                   std::function<void(const std::vector<std::string>&)> sendToEditor)
    : QDialog(parent), rules_(post), sendToEditor_(std::move(sendToEditor)) {
  setObjectName(QStringLiteral("ProcDlg"));
  setWindowTitle(U("　行程登録ダイアログ"));
  grid_ = new PostGrid(this, kProcessGridTitle);
  connect(grid_, &PostGrid::rowChosen, this, &TProcDlg::StringGridSelectCell);
  connect(grid_, &PostGrid::dropped, this, &TProcDlg::StringGridDragDrop);

  procName_ = NamedEdit(this, "ProcName", 260);
  procName_->setMaxLength(static_cast<int>(kProcessNameSlotBytes - 1));
  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(new QLabel(U("行程名"), this));
  nameRow->addWidget(procName_);
  nameRow->addStretch();

  auto* steps = new QGridLayout;
  const char* const heads[] = {"", "工具番号", "", "早送り位置", "深さ係数", "G99", "∇", "マクロ名"};
  for (int c = 0; c < 8; ++c) steps->addWidget(new QLabel(U(heads[c]), this), 0, c);
  for (int i = 0; i < kProcessSteps; ++i) {
    // Object names carry the zero-based step while the layout row is one higher, because row 0
    // holds the headings: the line labelled １ has ToolNo0, Rapid0 and Mac0 in row 1.
    const std::string n = std::to_string(i);
    const int row = i + 1;
    // kStepNumbers has five initialisers. A larger kProcessSteps would leave null pointers behind
    // them, so the labels have to grow with the constant.
    steps->addWidget(new QLabel(U(kStepNumbers[i]), this), row, 0);
    toolNo_[i] = new QComboBox(this);
    toolNo_[i]->setObjectName(QString::fromStdString("ToolNo" + n));
    toolNo_[i]->setEditable(true);
    toolNo_[i]->setFixedWidth(70);
    // The signal comes for typed text as well as for a picked item, so the read-only tool name
    // beside the box follows both.
    connect(toolNo_[i], &QComboBox::currentTextChanged, this, [this, i] { ToolNoChange(i); });
    steps->addWidget(toolNo_[i], row, 1);
    steps->addWidget(toolName_[i] = NamedEdit(this, ("ToolName" + n).c_str(), 100), row, 2);
    toolName_[i]->setReadOnly(true);
    steps->addWidget(rapid_[i] = NamedEdit(this, ("Rapid" + n).c_str()), row, 3);
    steps->addWidget(depth_[i] = NamedEdit(this, ("Depth" + n).c_str()), row, 4);
    g99_[i] = new QCheckBox(this);
    g99_[i]->setObjectName(QString::fromStdString("G99" + n));
    steps->addWidget(g99_[i], row, 5);
    topOn_[i] = new QCheckBox(this);
    topOn_[i]->setObjectName(QString::fromStdString("TopOn" + n));
    steps->addWidget(topOn_[i], row, 6);
    steps->addWidget(mac_[i] = NamedEdit(this, ("Mac" + n).c_str(), 160), row, 7);
    mac_[i]->setMaxLength(static_cast<int>(kProcessNameSlotBytes - 1));
  }

  auto* notes = new QVBoxLayout;
  for (const char* note : kNotes) notes->addWidget(new QLabel(U(note), this));

  QPushButton* close = NamedButton(this, "CloseBtn", "閉じる(&C)");
  QPushButton* del = NamedButton(this, "DelBtn", "行程削除");
  QPushButton* list = NamedButton(this, "ProcListWorp", "一覧転送");
  connect(close, &QPushButton::clicked, this, &TProcDlg::CloseBtnClick);
  connect(del, &QPushButton::clicked, this, &TProcDlg::DelBtnClick);
  connect(list, &QPushButton::clicked, this, &TProcDlg::ProcListWorpClick);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(list);
  buttons->addStretch();
  buttons->addWidget(del);
  buttons->addWidget(close);

  auto* fields = new QVBoxLayout;
  fields->addLayout(nameRow);
  fields->addLayout(steps);
  fields->addLayout(notes);
  fields->addStretch();
  fields->addLayout(buttons);
  auto* layout = new QHBoxLayout;
  layout->addWidget(grid_);
  layout->addLayout(fields, 1);
  LayScrolled(this, layout, nullptr);
}

void TProcDlg::PullForm() {
  const ProcessForm& f = rules_.form;
  procName_->setText(FromSjis(f.name));
  for (int i = 0; i < kProcessSteps; ++i) {
    const ProcessStepForm& s = f.steps[i];
    toolNo_[i]->setEditText(QString::fromStdString(s.toolNo));
    rapid_[i]->setText(QString::fromStdString(s.rapid));
    depth_[i]->setText(QString::fromStdString(s.depth));
    g99_[i]->setChecked(s.g99);
    topOn_[i]->setChecked(s.topOn);
    mac_[i]->setText(FromSjis(s.macro));
    // setEditText signals only when the text differs from what the box holds. FormShow refills the
    // boxes with signals blocked, so a box may already hold the number set here; without this call
    // the name of the previous tool would stay beside it.
    ToolNoChange(i);
  }
}

// Writes the texts as they stand, with no parsing or checking, which is left to the rules. The
// process name and macros go back to CP932 to match the FromSjis in PullForm. The tool name is not
// written, since it is derived from the number.
void TProcDlg::PushForm() {
  ProcessForm& f = rules_.form;
  f.name = ToSjis(procName_->text());
  for (int i = 0; i < kProcessSteps; ++i) {
    ProcessStepForm& s = f.steps[i];
    // For an editable box this is the text in its edit field, so a number that is not in the list
    // reaches the form too.
    s.toolNo = toolNo_[i]->currentText().toStdString();
    s.rapid = rapid_[i]->text().toStdString();
    s.depth = depth_[i]->text().toStdString();
    s.g99 = g99_[i]->isChecked();
    s.topOn = topOn_[i]->isChecked();
    s.macro = ToSjis(mac_[i]->text());
  }
}

void TProcDlg::ToolNoChange(int step) {
  // Looks up the number in the box, not the one in the form, so the name is right while the user
  // is still typing and before a PushForm.
  toolName_[step]->setText(FromSjis(rules_.StepToolName(toolNo_[step]->currentText().toStdString())));
}

void TProcDlg::FormShow(const std::string& postCaption) {
  postCaption_ = postCaption;
  grid_->FillNames([this](int row) { return rules_.GridName(row); });
  QStringList tools;
  for (const std::string& number : rules_.ToolNumberItems()) tools << QString::fromStdString(number);
  for (QComboBox* box : toolNo_) {
    // Clearing and refilling changes the box's text, and each change would run ToolNoChange for a
    // passing value. The block lasts for one turn of the loop; PullForm sets the real numbers
    // afterwards.
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(tools);
  }
  rules_.FormShow();
  // A rowChosen signal from here would run StringGridSelectCell, whose PushForm would overwrite
  // the freshly prepared form with the old widget texts before PullForm shows it.
  grid_->SelectRowQuietly(1);
  PullForm();
}

void TProcDlg::Execute(const std::string& postCaption) {
  FormShow(postCaption);
  OpenInMainWindow(*this);
}

void TProcDlg::StringGridSelectCell(int row, int previous) {
  PushForm();
  // Has to be read before the rules are asked, because an accepted choice moves currentProcess and
  // the row being left could no longer be found.
  const int shown = rules_.currentProcess;
  if (!rules_.StringGridSelectCell(row)) {
    // On refusal the highlight goes back and the typed texts stay for correction. A previous row
    // below 1 is no real row, so the shown process decides: with index 2 shown and previous 0, row
    // 3 is selected.
    grid_->SelectRowQuietly(previous >= 1 ? previous : shown + 1);
    return;
  }
  // The row just left is named again, since its process name may have been edited; after that
  // PullForm replaces the widgets with the newly chosen process.
  grid_->SetName(shown + 1, rules_.GridName(shown + 1));
  PullForm();
}

void TProcDlg::CloseBtnClick() {
  PushForm();
  // A refusal leaves the dialog open with the user's entries untouched.
  if (!rules_.CloseBtnClick()) return;
  grid_->SetName(rules_.currentProcess + 1, rules_.GridName(rules_.currentProcess + 1));
  accept();
}

// The screen changes only inside the callback, when the rules report the zero-based index of the
// process concerned; index 0 renames row 1.
void TProcDlg::DelBtnClick() {
  // The rules answer only while they live, and they live as long as this dialog.
  rules_.DelBtnClick([this](int index) {
    grid_->SetName(index + 1, rules_.GridName(index + 1));
    PullForm();
  });
}

void TProcDlg::StringGridDragDrop(int startRow, int dropRow, bool ctrl) {
  // Results other than Copy leave the grid and the form on screen as they are. After a copy both
  // rows are named again and the target becomes the shown process.
  if (rules_.StringGridDragDrop(startRow, dropRow, ctrl) != GridDrop::Copy) return;
  grid_->SetName(startRow, rules_.GridName(startRow));
  grid_->SetName(dropRow, rules_.GridName(dropRow));
  grid_->SelectRowQuietly(dropRow);
  PullForm();
}

void TProcDlg::ProcListWorpClick() {
  // The lines come from the rules' table under the caption kept by FormShow. Calling an empty
  // std::function would throw, hence the test.
  if (sendToEditor_) sendToEditor_(rules_.ProcessListLines(postCaption_));
  TheUi().Notice(kListSentText, kSystemMessageCaption, MsgIcon::Information);
}

}  // namespace orvel
