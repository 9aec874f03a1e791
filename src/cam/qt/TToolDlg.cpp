// The tool table dialog on Qt widgets.
#include "cam/qt/TToolDlg.h"

#include <QPointer>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "cam/qt/CamQtSupport.h"
#include "platform/Ui.h"
#include "platform/Warning.h"
#include "platform/qt/QtUi.h"

namespace orvel {
namespace {

// Edits a tool table one tool at a time, beside a grid of tool names. The form in rules_ is the
// meeting point: the handlers for a row change and for closing call PushForm, let the rules
// decide, and then rename the row concerned through RefreshName, and PullForm shows the form
// whenever another tool or new contents should appear. Tool indexes count from 0 and grid rows
// from 1. FormShow prepares the grid, the form, the material labels and the caption for the list,
// so it comes before any user action. Copying to another number ends later, in the callback that
// receives the answer.
const std::vector<const char*> kToolTypeItems = {
    "スポット", "ドリル", "タップ", "リーマ", "ボーリング荒", "ボーリング仕", "面取り",
    "座ぐり", "エンドミル荒", "エンドミル仕", "ボール", "ポケットカッタ", "フエイスミル", "特殊工具"};
// The "none" entry has to stay first, because PushForm turns a missing choice into 0.
const std::vector<const char*> kSyncItems = {"無し（非同期）", "FS16M-A(M29)", "FS16M(M135)",
                                             "FS15M(G84.2)", "OSP(G284)"};
// Fourteen types in four columns make three full rows and a fourth with two buttons.
constexpr int kToolTypeColumns = 4;

}  // namespace

TToolDlg::TToolDlg(QWidget* parent, MillPostFile& post,
                   std::function<void(const std::vector<std::string>&)> sendToEditor)
    : QDialog(parent), rules_(post), sendToEditor_(std::move(sendToEditor)) {
  setObjectName(QStringLiteral("ToolDlg"));
  setWindowTitle(U("　工具登録"));
  grid_ = new PostGrid(this, kToolGridTitle);
  connect(grid_, &PostGrid::rowChosen, this, &TToolDlg::StringGridSelectCell);
  connect(grid_, &PostGrid::dropped, this, &TToolDlg::StringGridDragDrop);

  auto* typeBox = new QGroupBox(U("種別"), this);
  typeBox->setObjectName(QStringLiteral("ToolType"));
  toolType_ = AddRadioGroup(typeBox, kToolTypeItems, kToolTypeColumns);

  auto* sizes = new QFormLayout;
  // The assignment inside the call keeps the pointer for PullForm and PushForm while the same
  // widget goes into the layout. Those two use the members without a null test, so each edit has
  // to be created here.
  sizes->addRow(U("工具径"), dia_ = NamedEdit(this, "Dia"));
  sizes->addRow(U("有効長"), l1_ = NamedEdit(this, "L1"));
  sizes->addRow(U("先端長"), l2_ = NamedEdit(this, "L2"));
  auto* codes = new QFormLayout;
  codes->addRow(U("Ｔ番号"), tCode_ = NamedEdit(this, "TCode"));
  codes->addRow(U("Ｈ番号"), hCode_ = NamedEdit(this, "HCode"));
  codes->addRow(U("Ｄ番号"), dCode_ = NamedEdit(this, "DCode"));
  codes->addRow(U("補助Ｍ"), mCode_ = NamedEdit(this, "MCode"));

  auto* holes = new QGroupBox(U("穴加工条件"), this);
  auto* holeGrid = new QGridLayout(holes);
  holeGrid->addWidget(new QLabel(U("浅穴Ｇ"), holes), 0, 0);
  holeGrid->addWidget(g1_ = NamedEdit(holes, "G1"), 0, 1);
  holeGrid->addWidget(new QLabel(U("浅穴Ｑ"), holes), 0, 2);
  holeGrid->addWidget(q1_ = NamedEdit(holes, "Q1"), 0, 3);
  holeGrid->addWidget(new QLabel(U("条件切替え深さ"), holes), 1, 0);
  holeGrid->addWidget(change_ = NamedEdit(holes, "Change"), 1, 1);
  holeGrid->addWidget(new QLabel(U("深穴Ｇ"), holes), 2, 0);
  holeGrid->addWidget(g2_ = NamedEdit(holes, "G2"), 2, 1);
  holeGrid->addWidget(new QLabel(U("深穴Ｑ"), holes), 2, 2);
  holeGrid->addWidget(q2_ = NamedEdit(holes, "Q2"), 2, 3);

  auto* speeds = new QGridLayout;
  speeds->addWidget(new QLabel(U("回転数Ｓ"), this), 1, 0);
  speeds->addWidget(new QLabel(U("送り　Ｆ"), this), 2, 0);
  for (int i = 0; i < kMaterialCount; ++i) {
    // These names count from 1, unlike the array: index 0 has Mat1, S1 and F1. Column 0 holds the
    // row headings, so the widgets of index 0 sit in column 1.
    const std::string n = std::to_string(i + 1);
    // Created without text; the material name is written by FormShow, because it belongs to the
    // post being shown and not to the tool.
    mat_[i] = new QLabel(this);
    mat_[i]->setObjectName(QString::fromStdString("Mat" + n));
    speeds->addWidget(mat_[i], 0, i + 1);
    speeds->addWidget(s_[i] = NamedEdit(this, ("S" + n).c_str(), 60), 1, i + 1);
    speeds->addWidget(f_[i] = NamedEdit(this, ("F" + n).c_str(), 60), 2, i + 1);
  }

  auto* pocket = new QGroupBox(U("ポケット加工切削条件（対象はエンドミルのみ）"), this);
  auto* pocketGrid = new QGridLayout(pocket);
  pocketGrid->addWidget(new QLabel(U("ＸＹステップ量"), pocket), 0, 0);
  pocketGrid->addWidget(xyStep_ = NamedEdit(pocket, "XYStep"), 0, 1);
  pocketGrid->addWidget(xyOver_ = NamedEdit(pocket, "XYOver", 50), 0, 2);
  pocketGrid->addWidget(new QLabel(U("％"), pocket), 0, 3);
  pocketGrid->addWidget(new QLabel(U("Ｚステップ量"), pocket), 1, 0);
  pocketGrid->addWidget(zStep_ = NamedEdit(pocket, "ZStep"), 1, 1);
  pocketGrid->addWidget(zOver_ = NamedEdit(pocket, "ZOver", 50), 1, 2);
  pocketGrid->addWidget(new QLabel(U("％"), pocket), 1, 3);

  auto* syncBox = new QGroupBox(U("同期タップ設定（対象はタップのみ）"), this);
  syncBox->setObjectName(QStringLiteral("Sync"));
  // The column count equals the number of entries, so the choices stand in a single row however
  // many the list has.
  sync_ = AddRadioGroup(syncBox, kSyncItems, static_cast<int>(kSyncItems.size()));

  QPushButton* close = NamedButton(this, "CloseBtn", "閉じる(&C)");
  QPushButton* del = NamedButton(this, "DelBtn", "削除");
  QPushButton* copy = NamedButton(this, "CopyBtn", "複写");
  QPushButton* list = NamedButton(this, "ToolListWorp", "一覧転送");
  connect(close, &QPushButton::clicked, this, &TToolDlg::CloseBtnClick);
  connect(del, &QPushButton::clicked, this, &TToolDlg::DelBtnClick);
  connect(copy, &QPushButton::clicked, this, &TToolDlg::CopyBtnClick);
  connect(list, &QPushButton::clicked, this, &TToolDlg::ToolListWorpClick);

  auto* top = new QHBoxLayout;
  top->addLayout(sizes);
  top->addLayout(codes);
  top->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(list);
  buttons->addStretch();
  buttons->addWidget(copy);
  buttons->addWidget(del);
  buttons->addWidget(close);
  auto* fields = new QVBoxLayout;
  fields->addWidget(typeBox);
  fields->addLayout(top);
  fields->addWidget(holes);
  fields->addLayout(speeds);
  fields->addWidget(pocket);
  fields->addWidget(syncBox);
  fields->addStretch();
  fields->addLayout(buttons);
  auto* layout = new QHBoxLayout;
  layout->addWidget(grid_);
  layout->addLayout(fields, 1);
  LayScrolled(this, layout, nullptr);
}

// Must name the same fields as PushForm. A field missing here would keep the previous tool's text
// on screen, and the next PushForm would write that text into this tool's form. The material
// labels are absent because they are not part of the form.
void TToolDlg::PullForm() {
  const ToolForm& f = rules_.form;
  CheckItem(toolType_, f.toolType);
  dia_->setText(QString::fromStdString(f.dia));
  l1_->setText(QString::fromStdString(f.l1));
  l2_->setText(QString::fromStdString(f.l2));
  tCode_->setText(QString::fromStdString(f.tCode));
  hCode_->setText(QString::fromStdString(f.hCode));
  dCode_->setText(QString::fromStdString(f.dCode));
  mCode_->setText(QString::fromStdString(f.mCode));
  g1_->setText(QString::fromStdString(f.g1));
  q1_->setText(QString::fromStdString(f.q1));
  change_->setText(QString::fromStdString(f.change));
  g2_->setText(QString::fromStdString(f.g2));
  q2_->setText(QString::fromStdString(f.q2));
  for (int i = 0; i < kMaterialCount; ++i) {
    s_[i]->setText(QString::fromStdString(f.s[i]));
    f_[i]->setText(QString::fromStdString(f.f[i]));
  }
  xyStep_->setText(QString::fromStdString(f.xyStep));
  zStep_->setText(QString::fromStdString(f.zStep));
  xyOver_->setText(QString::fromStdString(f.xyOver));
  zOver_->setText(QString::fromStdString(f.zOver));
  CheckItem(sync_, f.sync);
}

// Overwrites the whole form with the raw texts, unparsed; judging them is up to the rules. It has
// to run before the rules are asked to leave or close a tool, or they would decide on the old
// values.
void TToolDlg::PushForm() {
  ToolForm& f = rules_.form;
  auto text = [](const QLineEdit* e) { return e->text().toStdString(); };
  f.toolType = CheckedItem(toolType_);
  f.dia = text(dia_);
  f.l1 = text(l1_);
  f.l2 = text(l2_);
  f.tCode = text(tCode_);
  f.hCode = text(hCode_);
  f.dCode = text(dCode_);
  f.mCode = text(mCode_);
  f.g1 = text(g1_);
  f.q1 = text(q1_);
  f.change = text(change_);
  f.g2 = text(g2_);
  f.q2 = text(q2_);
  for (int i = 0; i < kMaterialCount; ++i) {
    f.s[i] = text(s_[i]);
    f.f[i] = text(f_[i]);
  }
  f.xyStep = text(xyStep_);
  f.zStep = text(zStep_);
  f.xyOver = text(xyOver_);
  f.zOver = text(zOver_);
  // With no button checked the answer is negative and 0 is stored instead, so -1 becomes 0 while 3
  // stays 3. The tool type above is passed on without this step.
  f.sync = std::max(CheckedItem(sync_), 0);
}

void TToolDlg::FormShow(const std::array<std::string, kMaterialCount>& materials,
                        const std::string& postCaption) {
  postCaption_ = postCaption;
  grid_->FillNames([this](int row) { return rules_.GridName(row); });
  // The rules prepare their form here, so PullForm has to come later; called earlier it would show
  // what the form held from before.
  rules_.FormShow();
  // Selecting in a way that raises rowChosen would lead to StringGridSelectCell, and its PushForm
  // would put the old widget texts over the form just prepared.
  grid_->SelectRowQuietly(1);
  // The names are copied as they are at this moment and converted from CP932; a later change of a
  // material name shows after the next FormShow.
  for (int i = 0; i < kMaterialCount; ++i) mat_[i]->setText(FromSjis(materials[i]));
  PullForm();
}

void TToolDlg::Execute(const std::array<std::string, kMaterialCount>& materials,
                       const std::string& postCaption) {
  FormShow(materials, postCaption);
  OpenInMainWindow(*this);
}

// Takes a tool index, not a row: index 4 renames row 5. The name is asked from the rules, so they
// have to hold the new data before this is called.
void TToolDlg::RefreshName(int toolIndex) { grid_->SetName(toolIndex + 1, rules_.GridName(toolIndex + 1)); }

void TToolDlg::StringGridSelectCell(int row, int previous) {
  PushForm();
  // Kept before the call because an accepted choice changes currentTool, and the row to rename
  // afterwards is the one being left.
  const int shown = rules_.currentTool;
  if (!rules_.StringGridSelectCell(row)) {
    // The rules refused to leave the tool, so the highlight returns and the typed texts stay.
    // Without a usable previous row the shown tool gives it: index 6 leads back to row 7.
    grid_->SelectRowQuietly(previous >= 1 ? previous : shown + 1);
    return;
  }
  // The old row first gets the name that follows from the edited data; then PullForm fills the
  // widgets with the tool now current.
  RefreshName(shown);
  PullForm();
}

void TToolDlg::CloseBtnClick() {
  PushForm();
  // When the rules refuse, the dialog stays open and keeps the entries as typed.
  if (!rules_.CloseBtnClick()) return;
  RefreshName(rules_.currentTool);
  accept();
}

// Nothing on screen changes until the rules call back with the tool's index; the row name and the
// widgets are then refreshed together.
void TToolDlg::DelBtnClick() {
  // The rules answer only while they live, and they live as long as this dialog.
  rules_.DelBtnClick([this](int index) {
    RefreshName(index);
    PullForm();
  });
}

void TToolDlg::CopyBtnClick() {
  const std::optional<std::string> initial = rules_.CopyBtnClick();
  // Without a proposed number there is nothing to copy, and no question is put.
  if (!initial) return;
  // The answer is handled in a callback, so code placed after this call must not count on the copy
  // having been made.
  AskText(this, U(kSystemMessageCaption), U("コピー先の番号は？"), QString::fromStdString(*initial),
          [self = QPointer<TToolDlg>(this)](std::optional<QString> answer) {
            // An empty answer means that no number was given. The QPointer turns null when the
            // dialog is destroyed while the question is open, which keeps the callback from using
            // a dead object; a plain this would not show it.
            if (!answer || self == nullptr) return;
            // The result is the index of the tool copied to, and nothing when no copy was made.
            // Just that row gets a new name; the tool on view and the selection stay where they
            // are.
            if (const std::optional<int> target = self->rules_.CopyToAnswer(answer->toStdString()))
              self->RefreshName(*target);
          });
}

void TToolDlg::StringGridDragDrop(int startRow, int dropRow, bool ctrl) {
  if (rules_.StringGridDragDrop(startRow, dropRow, ctrl) != GridDrop::Copy) return;
  // The grid reports rows and RefreshName wants indexes, hence the minus 1: a copy from row 3 to
  // row 8 renames indexes 2 and 7.
  RefreshName(startRow - 1);
  RefreshName(dropRow - 1);
  // The target becomes the selected row, and PullForm then shows the form as the rules left it
  // after the copy.
  grid_->SelectRowQuietly(dropRow);
  PullForm();
}

void TToolDlg::ToolListWorpClick() {
  // The lines are made from the rules' table, headed by the caption last given to FormShow. The
  // receiver may be empty, and calling an empty std::function would throw.
  if (sendToEditor_) sendToEditor_(rules_.ToolListLines(postCaption_));
  TheUi().Notice(kListSentText, kSystemMessageCaption, MsgIcon::Information);
}

}  // namespace orvel
