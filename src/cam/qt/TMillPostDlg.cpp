// The MILL post editor on Qt widgets.
#include "cam/qt/TMillPostDlg.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "cam/qt/CamQtSupport.h"
#include "cam/qt/TProcDlg.h"
#include "cam/qt/TToolDlg.h"

namespace orvel {
namespace {

// Edits a MILL post and leads on to the tool and process dialogs. The controls and rules_.form are
// two copies of the same values: handlers whose rule needs current entries call PushForm first,
// and PullForm shows what the rules have changed. No control reports its changes as they happen,
// so the form is out of date between those calls. The two other dialogs are handed in by the
// constructor's caller and are only opened from here.
const char* const kCodeNames[kCodeEditors] = {"ParmA", "ParmB", "ParmC", "ParmD"};
// The labels, the object names above and form.code share one index, so an entry has to be moved in
// all of them together.
const char* const kCodeLabels[kCodeEditors] = {"初期化コード", "終了コード", "工具初期化コード",
                                               "工具終了コード"};

// The caption goes through U because it is Japanese, while the object name is plain ASCII and
// Latin-1 is enough.
QCheckBox* Check(QWidget* parent, const char* name, const char* text) {
  auto* box = new QCheckBox(U(text), parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

QGroupBox* Group(QWidget* parent, const char* name, const char* title) {
  auto* box = new QGroupBox(U(title), parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

}  // namespace

// Creates the controls first and arranges them afterwards, ending with PullForm, which needs every
// one of them to exist. toolDlg and procDlg are kept as plain pointers and used without a null
// check, so both must be real and outlive the use of their buttons.
TMillPostDlg::TMillPostDlg(QWidget* parent, TToolDlg* toolDlg, TProcDlg* procDlg)
    : QDialog(parent), toolDlg_(toolDlg), procDlg_(procDlg) {
  setObjectName(QStringLiteral("MillPostDlg"));
  setWindowTitle(U("ミーリングポスト編集"));

  auto* codes = new QGridLayout;
  for (int i = 0; i < kCodeEditors; ++i) {
    code_[i] = new QPlainTextEdit(this);
    code_[i]->setObjectName(QString::fromLatin1(kCodeNames[i]));
    code_[i]->setLineWrapMode(QPlainTextEdit::NoWrap);
    code_[i]->setFixedHeight(96);
    // Two editors stand side by side, each under its label. For i = 3 the label goes to row (3 /
    // 2) * 2 = 2 and the editor to row 3, both in column 1.
    codes->addWidget(new QLabel(U(kCodeLabels[i]), this), (i / 2) * 2, i % 2);
    codes->addWidget(code_[i], (i / 2) * 2 + 1, i % 2);
  }

  auto* materials = Group(this, "MatGroup", "材質");
  auto* matLayout = new QFormLayout(materials);
  for (int i = 0; i < kMaterialCount; ++i) {
    // Names and row labels count from 1 while the arrays count from 0: mat_[0] is "Mat1" and holds
    // form.materials[0].
    const std::string n = std::to_string(i + 1);
    mat_[i] = NamedEdit(materials, ("Mat" + n).c_str(), 140);
    matLayout->addRow(QString::number(i + 1), mat_[i]);
  }

  auto* numbers = new QFormLayout;
  numbers->addRow(U("イニシャル点"), initZ_ = NamedEdit(this, "InitZ"));
  numbers->addRow(U("アプローチ高さ"), apHight_ = NamedEdit(this, "ApHight"));
  numbers->addRow(U("標準仕上げ代"), stndThick_ = NamedEdit(this, "StndThick"));

  auto* checks = new QVBoxLayout;
  checks->addWidget(floatOut_ = Check(this, "FloatOut", "小数点出力"));
  checks->addWidget(toolOptimize_ = Check(this, "ToolOptimize", "工具最適化"));
  checks->addWidget(seqnNo_ = Check(this, "SeqnNo", "シーケンスＮＯ"));
  checks->addWidget(oNo_ = Check(this, "ONo", "Ｏナンバー"));
  checks->addWidget(g43M01_ = Check(this, "G43M01", "G43でM01を付ける"));
  checks->addWidget(rOut_ = Check(this, "ROut", "円弧補間Ｒ出力"));
  checks->addWidget(contROut_ = Check(this, "ContROut", "輪郭加工円弧逃げ"));

  QGroupBox* atc = Group(this, "AtcMode", "ＡＴＣモード");
  // As with the two groups below, the form keeps the index of the checked item, so the caption
  // order must match the numbering used in the post.
  atcMode_ = AddRadioGroup(atc, {"標準", "Ｔ＆Ｍ０６同時", "ＡＴＣなし"}, 1);
  QGroupBox* digits = Group(this, "FloatRound", "出力桁数");
  floatRound_ = AddRadioGroup(digits, {"２桁 (0.01)", "３桁 (0.001)", "４桁 (0.0001)"}, 1);
  QGroupBox* ext = Group(this, "Ext", "拡張子");
  ext_ = AddRadioGroup(ext, {"*.NC", "*.NCD", "*.DAT", "無し"}, 1);

  QPushButton* tools = NamedButton(this, "ToolBtn", "工具登録");
  QPushButton* procs = NamedButton(this, "ProcBtn", "行程登録");
  QPushButton* saveAs = NamedButton(this, "SaveAs", "別名保存");
  QPushButton* saveEnd = NamedButton(this, "SaveEndBtn", "保存終了");
  QPushButton* close = NamedButton(this, "CloseBtn", "閉じる");
  connect(tools, &QPushButton::clicked, this, &TMillPostDlg::ToolBtnClick);
  connect(procs, &QPushButton::clicked, this, &TMillPostDlg::ProcBtnClick);
  connect(saveAs, &QPushButton::clicked, this, &TMillPostDlg::SaveAsClick);
  connect(saveEnd, &QPushButton::clicked, this, &TMillPostDlg::SaveEndBtnClick);
  // Closing skips PushForm and the rules, so it saves nothing.
  connect(close, &QPushButton::clicked, this, &QDialog::reject);

  auto* options = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addLayout(numbers);
  left->addLayout(checks);
  left->addStretch();
  auto* radios = new QVBoxLayout;
  radios->addWidget(atc);
  radios->addWidget(digits);
  radios->addWidget(ext);
  options->addWidget(materials);
  options->addLayout(left);
  options->addLayout(radios);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(tools);
  buttons->addWidget(procs);
  buttons->addStretch();
  buttons->addWidget(saveAs);
  buttons->addWidget(saveEnd);
  buttons->addWidget(close);

  auto* page = new QVBoxLayout;
  page->addLayout(codes);
  page->addLayout(options);
  LayScrolled(this, page, buttons);
  PullForm();
}

void TMillPostDlg::ShowCaption() {
  // Until the rules have a caption the general title is shown.
  setWindowTitle(rules_.caption.empty() ? U("ミーリングポスト編集") : QString::fromStdString(rules_.caption));
}

// Copies the whole form into the controls. No guard against change signals is needed, since no
// slot here is connected to one.
void TMillPostDlg::PullForm() {
  const MillPostForm& f = rules_.form;
  for (int i = 0; i < kCodeEditors; ++i) SetEditorLines(code_[i], f.code[i]);
  // Material names are held in Shift-JIS and converted here, and PushForm converts them back; the
  // numeric texts pass as UTF-8.
  for (int i = 0; i < kMaterialCount; ++i) mat_[i]->setText(FromSjis(f.materials[i]));
  initZ_->setText(QString::fromStdString(f.initZ));
  apHight_->setText(QString::fromStdString(f.apHight));
  stndThick_->setText(QString::fromStdString(f.stndThick));
  floatOut_->setChecked(f.floatOut);
  toolOptimize_->setChecked(f.toolOptimize);
  seqnNo_->setChecked(f.seqnNo);
  oNo_->setChecked(f.oNo);
  g43M01_->setChecked(f.g43M01);
  rOut_->setChecked(f.rOut);
  contROut_->setChecked(f.contROut);
  CheckItem(atcMode_, f.atcMode);
  CheckItem(floatRound_, f.floatRound);
  CheckItem(ext_, f.ext);
  ShowCaption();
}

// The exact reverse of PullForm, apart from the caption, which belongs to the rules. A new control
// needs a line in both, or its value is lost at the next pull.
void TMillPostDlg::PushForm() {
  MillPostForm& f = rules_.form;
  for (int i = 0; i < kCodeEditors; ++i) f.code[i] = EditorLines(code_[i]);
  for (int i = 0; i < kMaterialCount; ++i) f.materials[i] = ToSjis(mat_[i]->text());
  f.initZ = initZ_->text().toStdString();
  f.apHight = apHight_->text().toStdString();
  f.stndThick = stndThick_->text().toStdString();
  f.floatOut = floatOut_->isChecked();
  f.toolOptimize = toolOptimize_->isChecked();
  f.seqnNo = seqnNo_->isChecked();
  f.oNo = oNo_->isChecked();
  f.g43M01 = g43M01_->isChecked();
  f.rOut = rOut_->isChecked();
  f.contROut = contROut_->isChecked();
  f.atcMode = CheckedItem(atcMode_);
  f.floatRound = CheckedItem(floatRound_);
  f.ext = CheckedItem(ext_);
}

void TMillPostDlg::ShowPostFile(const std::string& path) {
  PushForm();  // the arc escape of a new post keeps what the dialog shows
  rules_.ShowPostFile(path);
  // The rules may have replaced any part of the form, so all of it is shown again, with the
  // caption.
  PullForm();
}

void TMillPostDlg::SetDefaultPost(const std::string& path) {
  // The rule starts from the values on screen, as in ShowPostFile, and PullForm then shows its
  // result.
  PushForm();
  rules_.SetDefaultPost(path);
  PullForm();
}

// The rules run their continuations only while they live, and they live as long as this dialog.
void TMillPostDlg::MillPostEditBtnClick() {
  // The rules get the current entries before they start, as they may work on the form.
  PushForm();
  rules_.MillPostEditBtnClick([this] {
    // The controls are refreshed before the dialog opens, so it never appears with the values of
    // the previous post.
    PullForm();
    OpenInMainWindow(*this);
  });
}

void TMillPostDlg::SaveEndBtnClick() {
  PushForm();
  // The dialog closes only when the rules report success; otherwise it stays open with everything
  // typed.
  if (rules_.SaveEndBtnClick()) accept();
}

void TMillPostDlg::SaveAsClick() {
  PushForm();
  // The caption alone is redrawn, because the saved values are those already on screen.
  rules_.SaveAsClick([this] { ShowCaption(); });
}

void TMillPostDlg::ToolBtnClick() {
  // The tool dialog is given the material names from the form, so pushing first lets it show names
  // just typed here, even before they are saved.
  PushForm();
  toolDlg_->Execute(rules_.form.materials, rules_.caption);
}

// PushForm is not needed here: only the caption is passed on, and no control changes that.
void TMillPostDlg::ProcBtnClick() { procDlg_->Execute(rules_.caption); }

}  // namespace orvel
