// The CUT post editor on Qt widgets.
#include "cam/qt/TCutPostDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "cam/qt/CamQtSupport.h"

namespace orvel {
namespace {

// Edits a whole CUT post while showing one of its conditions at a time. Between the controls and
// the rules stands rules_.form: PushForm copies the controls into it before a rule reads it, and
// PullForm or PullCondition copies it back afterwards. The switches and limits are built from the
// shared tables, and the table index also addresses the control arrays and the form, so the three
// must keep the same order. The track bar swaps only the condition's name and code blocks; the
// options belong to the post as a whole.
constexpr int kBlockColumns = 4;
// These names are looked up in CutLimits() by addLimit, and their order here is the row order on
// the page. A name that matches no entry adds no row.
const char* const kRoundHoleLimits[] = {"ParmStartAngl", "ParmAutoMaxDia", "ParmApDlt"};
const char* const kCorelessLimits[] = {"ParmCoreStep", "ParmCoreThick", "ParmCoreHoleSize"};

QPlainTextEdit* CodeEditor(QWidget* parent, const QString& name) {
  auto* editor = new QPlainTextEdit(parent);
  editor->setObjectName(name);
  // Without wrapping, each row on screen is one line of the post, as EditorLines and
  // SetEditorLines work in lines.
  editor->setLineWrapMode(QPlainTextEdit::NoWrap);
  editor->setFixedHeight(92);
  return editor;
}

}  // namespace

// Builds the three pages and ends with PullForm, which dereferences the control pointers, so
// anything it touches has to be created before that call.
TCutPostDlg::TCutPostDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CutPostDlg"));
  auto* tabs = new QTabWidget(this);

  // Page "条件設定".
  auto* conditions = new QWidget(tabs);
  auto* blockGrid = new QGridLayout;
  for (int b = 0; b < kCutCodeBlocks; ++b) {
    const QString letter(QChar('A' + b));
    blocks_[b] = CodeEditor(conditions, QStringLiteral("Parm") + letter);
    // Each block takes two grid rows, the letter above its editor. Block F, b = 5, gets 5 / 4 = 1
    // and 5 % 4 = 1, so its label is in row 2 and its editor in row 3, both in column 1.
    blockGrid->addWidget(new QLabel(letter, conditions), (b / kBlockColumns) * 2, b % kBlockColumns);
    blockGrid->addWidget(blocks_[b], (b / kBlockColumns) * 2 + 1, b % kBlockColumns);
  }
  name_ = NamedEdit(conditions, "Name", 260);
  trackBar_ = new QSlider(Qt::Horizontal, conditions);
  trackBar_->setObjectName(QStringLiteral("TrackBar"));
  // Positions count from 0, like rules_.condition, so the last one is kCutConditions - 1.
  trackBar_->setRange(0, kCutConditions - 1);
  trackBar_->setPageStep(1);
  trackBar_->setTickPosition(QSlider::TicksBelow);
  connect(trackBar_, &QSlider::valueChanged, this, &TCutPostDlg::TrackBarChange);
  auto* left = new QToolButton(conditions);
  left->setObjectName(QStringLiteral("LeftBtn"));
  left->setArrowType(Qt::LeftArrow);
  auto* right = new QToolButton(conditions);
  right->setObjectName(QStringLiteral("RightBtn"));
  right->setArrowType(Qt::RightArrow);
  // QSlider limits the value to its range, so at either end the arrow changes nothing and no
  // valueChanged is emitted.
  connect(left, &QToolButton::clicked, this, [this] { trackBar_->setValue(trackBar_->value() - 1); });
  connect(right, &QToolButton::clicked, this, [this] { trackBar_->setValue(trackBar_->value() + 1); });
  no_ = NamedLabel(conditions, "No");
  auto* conditionRow = new QHBoxLayout;
  conditionRow->addWidget(no_);
  conditionRow->addWidget(left);
  conditionRow->addWidget(trackBar_, 1);
  conditionRow->addWidget(right);
  conditionRow->addSpacing(16);
  conditionRow->addWidget(new QLabel(U("条件名"), conditions));
  conditionRow->addWidget(name_);
  auto* conditionPage = new QVBoxLayout(conditions);
  conditionPage->addLayout(conditionRow);
  conditionPage->addLayout(blockGrid);
  tabs->addTab(conditions, U("条件設定"));

  // Switches and limits sit on the page their table names.
  auto addSwitches = [this](QWidget* parent, QBoxLayout* layout, int page) {
    for (int i = 0; i < kCutSwitchCount; ++i) {
      const CutSwitchInfo& s = CutSwitches()[i];
      // The calls below ask for pages 1 and 2. A switch with another page number would get no
      // check box, and its null slot would break PullForm and PushForm.
      if (s.page != page) continue;
      switches_[i] = new QCheckBox(U(s.caption), parent);
      switches_[i]->setObjectName(QString::fromLatin1(s.name));
      layout->addWidget(switches_[i]);
    }
  };
  auto addLimit = [this](QWidget* parent, QFormLayout* layout, const char* name) {
    for (int i = 0; i < kCutLimitCount; ++i) {
      const CutLimitInfo& limit = CutLimits()[i];
      // The comparison goes through std::string because == on two char pointers would compare
      // addresses, not text.
      if (std::string(limit.name) != name) continue;
      // The control is stored under its table index, not its row. Each limit in the table needs an
      // addLimit call somewhere in this constructor, or its slot stays null when PullForm runs.
      limits_[i] = new QComboBox(parent);
      limits_[i]->setObjectName(QString::fromLatin1(limit.name));
      limits_[i]->setEditable(true);
      for (const char* offered : limit.offered) limits_[i]->addItem(QString::fromLatin1(offered));
      layout->addRow(U(limit.caption), limits_[i]);
    }
  };

  // Page "オプション設定１".
  auto* options1 = new QWidget(tabs);
  option1_ = CodeEditor(options1, QStringLiteral("Option1"));
  option2_ = CodeEditor(options1, QStringLiteral("Option2"));
  auto* optionTexts = new QGridLayout;
  optionTexts->addWidget(new QLabel(QStringLiteral("Op1"), options1), 0, 0);
  optionTexts->addWidget(option1_, 1, 0);
  optionTexts->addWidget(new QLabel(QStringLiteral("Op2"), options1), 0, 1);
  optionTexts->addWidget(option2_, 1, 1);
  auto* general = new QGroupBox(U(" 一般オプション "), options1);
  auto* generalSwitches = new QVBoxLayout;
  addSwitches(general, generalSwitches, 1);
  auto* generalLimits = new QFormLayout;
  addLimit(general, generalLimits, "ParmStopLength");
  addLimit(general, generalLimits, "ParmOverCut");
  auto* digits = new QGroupBox(U("出力桁数"), general);
  digits->setObjectName(QStringLiteral("ParmFloatRound"));
  // The form stores the index of the checked item, so the order of these captions is part of the
  // data: swapping two would change what a loaded floatRound shows.
  floatRound_ = AddRadioGroup(digits, {"２桁 (0.01)", "３桁 (0.001)", "４桁 (0.0001)"}, 1);
  auto* ext = new QGroupBox(U("拡張子"), general);
  ext->setObjectName(QStringLiteral("ParmExt"));
  ext_ = AddRadioGroup(ext, {"*.NC", "*.NCD", "*.DAT", "無し"}, 1);
  auto* generalRight = new QVBoxLayout;
  generalRight->addLayout(generalLimits);
  generalRight->addWidget(digits);
  generalRight->addWidget(ext);
  generalRight->addStretch();
  auto* generalLayout = new QHBoxLayout(general);
  generalLayout->addLayout(generalSwitches);
  generalLayout->addLayout(generalRight);
  auto* options1Page = new QVBoxLayout(options1);
  options1Page->addLayout(optionTexts);
  options1Page->addWidget(general);
  tabs->addTab(options1, U("オプション設定１"));

  // Page "オプション設定２".
  auto* options2 = new QWidget(tabs);
  auto* holes = new QGroupBox(U(" 丸穴加工オプション "), options2);
  auto* holeLimits = new QFormLayout;
  for (const char* name : kRoundHoleLimits) addLimit(holes, holeLimits, name);
  auto* holeLayout = new QVBoxLayout(holes);
  holeLayout->addLayout(holeLimits);
  addSwitches(holes, holeLayout, 2);
  // The notes speak of the switches just added and of a limit above them, so they have to stay
  // below both.
  holeLayout->addWidget(new QLabel(U("※このオプションをチェックされた場合は、上記の「自動切込アプローチ距離」"), holes));
  holeLayout->addWidget(new QLabel(U("は無視され全て円の中心より、アプローチが開始されます。"), holes));
  holeLayout->addWidget(new QLabel(U("※Ｅ点からＦ点までの移動を出力しません。（ESCの場合D点からF点）"), holes));
  auto* coreless = new QGroupBox(U(" コアレスオプション "), options2);
  auto* corelessLimits = new QFormLayout(coreless);
  for (const char* name : kCorelessLimits) addLimit(coreless, corelessLimits, name);
  auto* options2Page = new QVBoxLayout(options2);
  options2Page->addWidget(holes);
  options2Page->addWidget(coreless);
  options2Page->addStretch();
  tabs->addTab(options2, U("オプション設定２"));

  QPushButton* saveAs = NamedButton(this, "SaveAs", "別名保存");
  QPushButton* ok = NamedButton(this, "OkBtn", "保存終了");
  QPushButton* cancel = NamedButton(this, "CanBtn", "終了");
  connect(saveAs, &QPushButton::clicked, this, &TCutPostDlg::SaveAsClick);
  connect(ok, &QPushButton::clicked, this, &TCutPostDlg::OkBtnClick);
  // Leaving this way runs neither PushForm nor a rule, so nothing is saved.
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(saveAs);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* page = new QVBoxLayout;
  page->addWidget(tabs);
  LayScrolled(this, page, buttons);
  // By now the control arrays are filled, so the initial form of the rules can be shown.
  PullForm();
}

void TCutPostDlg::ShowCaption() {
  setWindowTitle(rules_.caption.empty() ? U("カット用定義ファイル編集") : QString::fromStdString(rules_.caption));
}

// Shows the part of the form that changes with the condition and leaves the options alone, so it
// can also serve TrackBarChange.
void TCutPostDlg::PullCondition() {
  const CutPostForm& f = rules_.form;
  name_->setText(FromSjis(f.name));
  for (int b = 0; b < kCutCodeBlocks; ++b) SetEditorLines(blocks_[b], f.blocks[b]);
  // Without the blocker setValue would call TrackBarChange, whose PushForm copies the option
  // controls into the form. During a PullForm after a load these still show the previous post and
  // would overwrite the new values.
  const QSignalBlocker block(trackBar_);
  trackBar_->setValue(rules_.condition);
  no_->setText(U(rules_.ConditionLabel().c_str()));
}

void TCutPostDlg::PullForm() {
  const CutPostForm& f = rules_.form;
  PullCondition();
  SetEditorLines(option1_, f.option1);
  SetEditorLines(option2_, f.option2);
  for (int i = 0; i < kCutSwitchCount; ++i) switches_[i]->setChecked(f.switches[i]);
  for (int i = 0; i < kCutLimitCount; ++i) limits_[i]->setEditText(QString::fromStdString(f.limits[i]));
  CheckItem(floatRound_, f.floatRound);
  CheckItem(ext_, f.ext);
  ShowCaption();
}

// Copies every control into the form, including the texts of the shown condition. It must run
// before a rule that uses the form, or the latest typing is missed.
void TCutPostDlg::PushForm() {
  CutPostForm& f = rules_.form;
  f.name = ToSjis(name_->text());
  for (int b = 0; b < kCutCodeBlocks; ++b) f.blocks[b] = EditorLines(blocks_[b]);
  f.option1 = EditorLines(option1_);
  f.option2 = EditorLines(option2_);
  for (int i = 0; i < kCutSwitchCount; ++i) f.switches[i] = switches_[i]->isChecked();
  for (int i = 0; i < kCutLimitCount; ++i) f.limits[i] = limits_[i]->currentText().toStdString();
  f.floatRound = CheckedItem(floatRound_);
  f.ext = CheckedItem(ext_);
}

void TCutPostDlg::TrackBarChange(int position) {
  // The order matters: the texts on screen still belong to the old condition. Moving from 2 to 3,
  // they are pushed while rules_.condition is still 2, then the rules switch, and PullCondition
  // shows 3.
  PushForm();
  rules_.TrackBarChange(position);
  PullCondition();
}

void TCutPostDlg::ClearPost(const std::string& path) {
  rules_.ClearPost(path);
  // No PushForm comes first, so what the controls held is replaced by the cleared form.
  PullForm();
}

void TCutPostDlg::LoadPost(const std::string& path) {
  // When loading fails the controls are left untouched, along with any typing in them.
  if (rules_.LoadPost(path)) PullForm();
}

// The rules run their continuations only while they live, and they live as long as this dialog.
void TCutPostDlg::CutPostEditBtnClick() {
  PushForm();
  rules_.CutPostEditBtnClick([this] {
    // The form is read only here, once the rules have a post to show; pulling it right after the
    // call above could come too early.
    PullForm();
    OpenInMainWindow(*this);
  });
}

void TCutPostDlg::OkBtnClick() {
  PushForm();
  if (rules_.OkBtnClick()) accept();
}

void TCutPostDlg::SaveAsClick() {
  PushForm();
  // Saving under another name needs only the caption redrawn, as the controls already show what
  // was pushed.
  rules_.SaveAsClick([this] { ShowCaption(); });
}

}  // namespace orvel
