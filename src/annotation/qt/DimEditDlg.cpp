// The dimension text editor on Qt widgets.
#include "annotation/qt/DimEditDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QValidator>
#include <QVBoxLayout>
#include <utility>

#include "document/Drawing.h"
#include "platform/Encoding.h"

namespace orvel {
namespace {

// Builds the form for the texts of one dimension and carries them between the Qt fields, which
// hold Unicode, and rules_, which holds Shift-JIS. FormShow loads rules_ from the drawing and
// fills the fields from it. Each decoration or fit button then goes through Run, which reads the
// fields, applies one rule and fills the fields again. OK reads the fields a last time and lets
// the rules write to the drawing FormShow was given, so FormShow has to run before the dialog is
// shown.
QString FromCp932(const std::string& text) { return QString::fromStdString(Cp932ToUtf8(text)); }
std::string ToCp932(const QString& text) { return Utf8ToCp932(text.toStdString()); }

// A text longer than a drawing file stores (in Shift-JIS bytes) cannot be typed.
class StoredLengthValidator final : public QValidator {
 public:
  using QValidator::QValidator;
  // The length is counted after conversion because a kanji is one character in the field but two
  // bytes in Shift-JIS. Invalid makes the line edit refuse the keystroke or paste outright; an
  // empty text is acceptable.
  State validate(QString& input, int&) const override {
    return ToCp932(input).size() <= kMaxStoredStringBytes ? Acceptable : Invalid;
  }
};

// Enabled fields show the window colour, disabled ones silver.
void ShowEnabled(QLineEdit* edit, bool enabled) {
  edit->setEnabled(enabled);
  QPalette p = edit->palette();
  // The colour is set in both cases because the dialog is reused: a field made silver for one
  // dimension has to turn back for the next. It comes from the style's standard palette, as the
  // field's own Base may still be the silver of the last call.
  p.setColor(QPalette::Base, enabled ? edit->style()->standardPalette().color(QPalette::Base)
                                     : QColor(0xC0, 0xC0, 0xC0));
  edit->setPalette(p);
}

// One fit button: name is the object name that Control finds, zone gives both the caption
// (FitSymbol) and the argument of FitClick.
struct FitButton {
  const char* name;
  FitZone zone;
};
// The order is the layout: six upper-case zones, then the lower-case ones, whose object names
// carry a leading s ("sh6" beside "H6").
constexpr FitButton kFitButtons[] = {
    {"H6", FitZone::H6},  {"H7", FitZone::H7},  {"H8", FitZone::H8},  {"M6", FitZone::M6},
    {"F6", FitZone::F6},  {"P6", FitZone::P6},  {"sh6", FitZone::h6}, {"sh7", FitZone::h7},
    {"sh8", FitZone::h8}, {"sm6", FitZone::m6}, {"sf6", FitZone::f6}, {"sp6", FitZone::p6},
};

}  // namespace

DimEditDlg::DimEditDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("DimEditDlg");
  setWindowTitle(QStringLiteral("寸法編集"));
  QFont bold = font();
  bold.setPixelSize(15);
  bold.setBold(true);

  auto edit = [this](const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    // The validator is a child of its field and is deleted with it.
    e->setValidator(new StoredLengthValidator(e));
    return e;
  };
  dimText_ = edit("DimText");
  dimExt_ = edit("DimExt");
  hiLimit_ = edit("HiLimit");
  loLimit_ = edit("LoLimit");
  // Made without the edit helper because the measured value is only shown: it takes no typing,
  // needs no length check and is not read back by ToRules.
  realData_ = new QLineEdit(this);
  realData_->setObjectName("RealData");
  realData_->setEnabled(false);
  QPalette info = realData_->palette();
  info.setColor(QPalette::Base, info.color(QPalette::ToolTipBase));
  realData_->setPalette(info);

  auto* fields = new QGridLayout;
  int row = 0;
  for (auto [caption, field] : {std::pair{"寸法文字", dimText_}, std::pair{"補助文字", dimExt_},
                                std::pair{"上限公差", hiLimit_}, std::pair{"下限公差", loLimit_},
                                std::pair{"実測値", realData_}}) {
    auto* label = new QLabel(QString::fromUtf8(caption), this);
    label->setFont(bold);
    fields->addWidget(label, row, 0);
    fields->addWidget(field, row++, 1);
  }

  auto* decorations = new QGridLayout;
  // Every decoration button passes its rule through Run, so no rule works on texts older than
  // those in the fields.
  auto connectRule = [this](QPushButton* b, void (DimEditRules::*rule)()) {
    connect(b, &QPushButton::clicked, this, [this, rule] { Run([rule](DimEditRules& r) { (r.*rule)(); }); });
  };
  const struct {
    const char* name;
    const char* caption;
    const char* hint;
    void (DimEditRules::*rule)();
  } kDecorations[] = {
      {"OutAdd", "(   )", "()付け", &DimEditRules::OutAddClick},
      {"OutDel", "(   )消", "()消去", &DimEditRules::OutDelClick},
      {"PieAdd", "φ", "φ付け", &DimEditRules::PieAddClick},
      {"PieDel", "φ消", "φ消去", &DimEditRules::PieDelClick},
      {"PCDAdd", "PCD", "PCD付け", &DimEditRules::PCDAddClick},
      {"PcdDel", "PCD消", "PCD消去", &DimEditRules::PcdDelClick},
      {"PulusMinusAdd", "±", "±付け", &DimEditRules::PulusMinusAddClick},
      {"PulusMinusDel", "±消", "±消去", &DimEditRules::PulusMinusDelClick},
      {"LimitDel", "公差削除", "公差消す", &DimEditRules::LimitDelClick},
      {"Conv60", "度分秒", "60進変換（角度のみ）", &DimEditRules::Conv60Click},
  };
  int k = 0;
  for (const auto& d : kDecorations) {
    QPushButton* b = Button(d.name, QString::fromUtf8(d.caption), QString::fromUtf8(d.hint));
    b->setFont(bold);
    connectRule(b, d.rule);
    // Two columns, so each add button has its delete button to the right: PCDAdd is k = 4, row 2
    // column 0, and PcdDel is k = 5, row 2 column 1. A single entry put in between would split the
    // pairs after it.
    decorations->addWidget(b, k / 2, k % 2);
    ++k;
  }

  auto* fits = new QGridLayout;
  k = 0;
  for (const FitButton& f : kFitButtons) {
    QPushButton* b = Button(f.name, QString::fromUtf8(FitSymbol(f.zone)), {});
    b->setFont(bold);
    const FitZone zone = f.zone;
    connect(b, &QPushButton::clicked, this,
            [this, zone] { Run([zone](DimEditRules& r) { r.FitClick(zone); }); });
    // Six to a row: P6 (k = 5) ends row 0 and sh6 (k = 6) starts row 1, right under H6.
    fits->addWidget(b, k / 6, k % 6);
    ++k;
  }
  dimTextAdd_ = new QCheckBox(QStringLiteral("記号"), this);
  dimTextAdd_->setObjectName("DimTextAdd");
  dimTextAdd_->setChecked(true);
  kousaAdd_ = new QCheckBox(QStringLiteral("上下公差"), this);
  kousaAdd_->setObjectName("KousaAdd");
  kousaAdd_->setChecked(true);
  auto* checks = new QHBoxLayout;
  checks->addWidget(dimTextAdd_);
  checks->addWidget(kousaAdd_);
  checks->addStretch();

  QPushButton* ok = Button("OkBtn", QStringLiteral("OK"), {});
  ok->setDefault(true);
  // Click focus keeps OK and Cancel out of the Tab order; Enter still reaches OK as the default
  // button.
  ok->setFocusPolicy(Qt::ClickFocus);
  QPushButton* cancel = Button("CancelBtn", QStringLiteral("ｷｬﾝｾﾙ"), {});
  cancel->setFocusPolicy(Qt::ClickFocus);
  connect(ok, &QPushButton::clicked, this, &DimEditDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &DimEditDlg::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);

  auto* top = new QHBoxLayout;
  top->addLayout(fields, 1);
  top->addLayout(decorations);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(fits);
  layout->addLayout(checks);
  layout->addLayout(buttons);
}

QPushButton* DimEditDlg::Button(const char* name, const QString& caption, const QString& hint) {
  auto* b = new QPushButton(caption, this);
  b->setObjectName(name);
  // In a dialog a push button is auto-default unless told otherwise and would take Enter from OK
  // while it has the focus.
  b->setAutoDefault(false);
  if (!hint.isEmpty()) b->setToolTip(hint);
  return b;
}

// Null when no child has that name.
QWidget* DimEditDlg::Control(const char* name) const {
  return findChild<QWidget*>(QString::fromLatin1(name));
}

void DimEditDlg::ToRules() {
  rules_.dimText = ToCp932(dimText_->text());
  rules_.dimExt = ToCp932(dimExt_->text());
  rules_.hiLimit = ToCp932(hiLimit_->text());
  rules_.loLimit = ToCp932(loLimit_->text());
  rules_.dimTextAdd = dimTextAdd_->isChecked();
  rules_.kousaAdd = kousaAdd_->isChecked();
}

// The check boxes are not written here, so they keep what the user set from one edit to the next.
void DimEditDlg::FromRules() {
  dimText_->setText(FromCp932(rules_.dimText));
  dimExt_->setText(FromCp932(rules_.dimExt));
  hiLimit_->setText(FromCp932(rules_.hiLimit));
  loLimit_->setText(FromCp932(rules_.loLimit));
  realData_->setText(QString::fromStdString(rules_.realData));
}

template <typename Action>
void DimEditDlg::Run(Action action) {
  // Reading the fields first keeps what was typed since the last button; otherwise the rule would
  // work on old texts and FromRules would overwrite the typing.
  ToRules();
  action(rules_);
  FromRules();
}

void DimEditDlg::FormShow(TChildForm& form, std::int32_t entity) {
  // Only the pointer is kept, for accept, so the form has to live until the dialog is closed.
  form_ = &form;
  rules_.FormShow(form.drawing(), entity);
  FromRules();
  ShowEnabled(dimExt_, rules_.dimExtEnabled);
  ShowEnabled(hiLimit_, rules_.hiLimitEnabled);
  ShowEnabled(loLimit_, rules_.loLimitEnabled);
  dimText_->setFocus();
}

void DimEditDlg::accept() {
  ToRules();
  // form_ is null until the first FormShow; OK then closes the dialog and writes nothing.
  if (form_ && !rules_.OkBtnClick(*form_)) return;
  QDialog::accept();
}

}  // namespace orvel
