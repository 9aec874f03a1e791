// The settings dialog on Qt widgets, built from the control table.
#include "app/qt/TConfigDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>

#include "app/FileAssociation.h"
#include "app/StartupLogic.h"
#include "app/qt/Icons.h"
#include "platform/Encoding.h"
#include "platform/ProgramFolder.h"
#include "platform/ProgramPath.h"
#include "platform/Settings.h"
#include "platform/SettingsFile.h"
#include "platform/qt/InWindowDialog.h"
#include "platform/qt/QtUi.h"

namespace orvel {
namespace {

// Captions of settings that take effect at the next start, and the notes beside some controls.
const QColor kNextStartColor(0, 128, 0);
const QColor kNoteColor(0, 0, 128);
constexpr int kColorSwatchWidth = 48;
constexpr int kColorSwatchHeight = 16;
// The group of the automatic pens; its caption ends in four ideographic spaces.
constexpr const char* kAutoPenGroupCaption = " AUTO色設定\u3000\u3000\u3000\u3000";
// Long choice lists (the baud rates) wrap into rows.
constexpr int kRadiosPerRow = 5;

QString ConfigU(const char* utf8) { return QString::fromUtf8(utf8); }
QString ConfigU(const std::string& utf8) { return QString::fromStdString(utf8); }
QColor ConfigColorOf(ColorRef c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
ColorRef RefOf(const QColor& c) { return MakeColorRef(c.red(), c.green(), c.blue()); }

void Paint(QWidget* w, const QColor& color) {
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, color);
  p.setColor(QPalette::Text, color);
  p.setColor(QPalette::ButtonText, color);
  w->setPalette(p);
}

QLabel* Note(QWidget* parent, const char* text) {
  auto* label = new QLabel(ConfigU(text), parent);
  Paint(label, kNoteColor);
  return label;
}

QPushButton* PlainButton(const QString& text, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setAutoDefault(false);
  return b;
}

// The picture of the "寸法線" page: a linear dimension with the six sizes (A)-(F) marked.
class DimSizesPicture : public QWidget {
 public:
  explicit DimSizesPicture(QWidget* parent) : QWidget(parent) {
    setObjectName("DimPicture");
    setFixedSize(220, 150);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(Qt::black);
    // The measured edge, two extension lines with a gap (E) above it and their overshoot (D).
    p.drawLine(30, 130, 190, 130);
    p.drawLine(50, 122, 50, 40);
    p.drawLine(170, 122, 170, 40);
    // The dimension line, its extension past the extension lines (C) and arrowheads (A, B).
    p.drawLine(30, 55, 190, 55);
    p.drawPolygon(QPolygon({QPoint(50, 55), QPoint(66, 51), QPoint(66, 59)}));
    p.drawPolygon(QPolygon({QPoint(170, 55), QPoint(154, 51), QPoint(154, 59)}));
    p.drawText(QRect(80, 28, 60, 20), Qt::AlignCenter, QStringLiteral("100"));
    p.setPen(Qt::blue);
    p.drawText(58, 72, QStringLiteral("A"));
    p.drawText(70, 60, QStringLiteral("B"));
    p.drawText(178, 50, QStringLiteral("C"));
    p.drawText(176, 40, QStringLiteral("D"));
    p.drawText(176, 128, QStringLiteral("E"));
    p.drawText(146, 46, QStringLiteral("F"));
  }
};

// The pages whole where the window has room (a plain scroll area offers only a few lines of
// text), scrolled in a smaller window.
class WholePagesScroll final : public QScrollArea {
 public:
  explicit WholePagesScroll(QWidget* parent) : QScrollArea(parent) {
    setObjectName("PagesScroll");
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
  }
  QSize sizeHint() const override {
    if (widget() == nullptr) return QScrollArea::sizeHint();
    const int f = 2 * frameWidth();
    return widget()->sizeHint().expandedTo(widget()->minimumSizeHint()) + QSize(f, f);
  }
};

}  // namespace

TConfigDlg::TConfigDlg(QWidget* parent, std::function<void()> applySettings)
    : QDialog(parent), applySettings_(std::move(applySettings)) {
  setObjectName("ConfigDlg");
  setWindowTitle(QStringLiteral("環境設定"));
  pages_ = new QTabWidget(this);
  pages_->setObjectName("PageControl");
  // Every page's tab in sight: the dialog grows to the width of the whole tab row.
  pages_->setUsesScrollButtons(false);
  for (int i = 0; i < kConfigPageCount; ++i)
    pages_->addTab(BuildPage(static_cast<ConfigPage>(i)), ConfigU(kConfigPageCaptions[i]));
  pages_->setCurrentIndex(0);

  auto* nextStart = new QLabel(ConfigU(kConfigNextStartNote), this);
  Paint(nextStart, kNextStartColor);
  auto* cancel = new QPushButton(QStringLiteral("閉じる"), this);
  cancel->setObjectName("CanBtn");
  cancel->setDefault(true);
  auto* ok = new QPushButton(QStringLiteral("更新"), this);
  ok->setObjectName("OkBtn");
  ok->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(ok, &QPushButton::clicked, this, &TConfigDlg::OkBtnClick);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(nextStart, 1);
  bottom->addWidget(cancel);
  bottom->addWidget(ok);
  auto* column = new QVBoxLayout(this);
  auto* scroll = new WholePagesScroll(this);
  scroll->setWidget(pages_);
  column->addWidget(scroll, 1);
  column->addLayout(bottom);
}

QWidget* TConfigDlg::BuildPage(ConfigPage page) {
  auto* widget = new QWidget(pages_);
  auto* column = new QVBoxLayout(widget);
  auto* form = new QFormLayout;
  column->addLayout(form);
  QFormLayout* autoPens = nullptr;
  for (const ConfigControl& c : ConfigControls()) {
    if (c.page != page) continue;
    if (c.kind == ConfigKind::PenList && page == ConfigPage::Colors) {
      // The four automatic pens share one group box.
      if (autoPens == nullptr) {
        auto* box = new QGroupBox(QString::fromUtf8(kAutoPenGroupCaption), widget);
        box->setObjectName("AutoPenGroup");
        autoPens = new QFormLayout(box);
        form->addRow(box);
      }
      AddControl(widget, autoPens, c);
    } else {
      AddControl(widget, form, c);
    }
  }

  auto listEditor = [&](const char* name, const char* caption, QLabel*& captionLabel) {
    captionLabel = new QLabel(ConfigU(caption), widget);
    Paint(captionLabel, kNextStartColor);
    auto* editor = new QPlainTextEdit(widget);
    editor->setObjectName(name);
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    column->addWidget(captionLabel);
    column->addWidget(editor, 1);
    return editor;
  };
  switch (page) {
    case ConfigPage::System: {
      auto* setDg4 = PlainButton(QStringLiteral("拡張子DG4をオルベル6に関連付ける"), widget);
      setDg4->setObjectName("SetDG4");
      connect(setDg4, &QPushButton::clicked, this, &TConfigDlg::SetDG4Click);
      form->addRow(setDg4);
      break;
    }
    case ConfigPage::Dimensions:
      column->addWidget(new DimSizesPicture(widget));
      break;
    case ConfigPage::Notes:
      quickText_ = listEditor("QuickText", kQuickTextCaption, quickTextCaption_);
      break;
    case ConfigPage::Scripts: {
      scriptList_ = listEditor("ScriptList", kScriptListCaption, scriptListCaption_);
      auto* add = PlainButton(QStringLiteral("追加"), widget);
      add->setObjectName("ScriptAddBtn");
      connect(add, &QPushButton::clicked, this, &TConfigDlg::ScriptAddBtnClick);
      column->addWidget(add, 0, Qt::AlignRight);
      break;
    }
    default:
      break;
  }
  column->addStretch(0);
  return widget;
}

void TConfigDlg::AddControl(QWidget* page, QFormLayout* form, const ConfigControl& c) {
  Widgets w;
  QWidget* field = nullptr;
  const QString caption = ConfigU(c.caption);
  switch (c.kind) {
    case ConfigKind::RealLenient:
    case ConfigKind::RealStrict:
    case ConfigKind::IntStrict:
    case ConfigKind::Text:
      w.edit = new QLineEdit(page);
      field = w.edit;
      break;
    case ConfigKind::Folder:
    case ConfigKind::File: {
      auto* row = new QWidget(page);
      auto* layout = new QHBoxLayout(row);
      layout->setContentsMargins(0, 0, 0, 0);
      w.edit = new QLineEdit(row);
      auto* browse = new QToolButton(row);
      browse->setObjectName(QString::fromUtf8(c.name) + QStringLiteral("Browse"));
      browse->setText(QStringLiteral("..."));
      layout->addWidget(w.edit, 1);
      layout->addWidget(browse);
      QLineEdit* edit = w.edit;
      const bool folder = c.kind == ConfigKind::Folder;
      const std::string filter = c.filter ? c.filter : "全てのファイル(*.*)|*.*";
      const bool postFile = c.filter != nullptr;
      connect(browse, &QToolButton::clicked, this, [this, edit, folder, filter, postFile] {
        // The post files start in the program's POST folder, the others where they are.
        const QString start = !folder && postFile ? ConfigU(ProgramPath("POST")) : edit->text();
        ChooseExistingPath(this, folder, filter, start, [edit = QPointer<QLineEdit>(edit)](const QString& chosen) {
          if (edit != nullptr && !chosen.isEmpty()) edit->setText(chosen);
        });
      });
      field = row;
      break;
    }
    case ConfigKind::PlotterFile:
    case ConfigKind::FontName:
      w.combo = new QComboBox(page);
      w.combo->setEditable(true);
      field = w.combo;
      break;
    case ConfigKind::List:
    case ConfigKind::PenList: {
      w.combo = new QComboBox(page);
      std::array<ColorRef, kPenColorCount> pens{};
      FillFixedPenColors(pens);
      for (std::size_t i = 0; i < c.choices.size(); ++i) {
        if (c.kind == ConfigKind::PenList)
          w.combo->addItem(PenIcon(static_cast<int>(i), ConfigColorOf(pens[i])), ConfigU(c.choices[i]));
        else
          w.combo->addItem(ConfigU(c.choices[i]));
      }
      field = w.combo;
      break;
    }
    case ConfigKind::Check:
      w.check = new QCheckBox(caption, page);
      w.caption = w.check;
      field = w.check;
      break;
    case ConfigKind::Radio: {
      auto* box = new QGroupBox(caption, page);
      auto* layout = new QGridLayout(box);
      w.radios = new QButtonGroup(box);
      for (std::size_t i = 0; i < c.choices.size(); ++i) {
        auto* radio = new QRadioButton(ConfigU(c.choices[i]), box);
        w.radios->addButton(radio, static_cast<int>(i));
        const int at = static_cast<int>(i);
        layout->addWidget(radio, at / kRadiosPerRow, at % kRadiosPerRow);
      }
      layout->setColumnStretch(kRadiosPerRow, 1);
      w.radioBox = box;
      w.caption = box;
      field = box;
      break;
    }
    case ConfigKind::Color: {
      auto* row = new QWidget(page);
      auto* layout = new QHBoxLayout(row);
      layout->setContentsMargins(0, 0, 0, 0);
      w.color = PlainButton(QString(), row);
      w.color->setIconSize(QSize(kColorSwatchWidth, kColorSwatchHeight));
      auto* standard = PlainButton(QStringLiteral("標準"), row);
      standard->setObjectName(QString::fromUtf8(c.name) + QStringLiteral("Def"));
      layout->addWidget(w.color);
      layout->addWidget(standard);
      layout->addStretch(1);
      QPushButton* button = w.color;
      const ColorRef standardColor = c.defaultColor;
      connect(w.color, &QPushButton::clicked, this, [this, button] { ScreenColorClick(button); });
      connect(standard, &QPushButton::clicked, this, [this, button, standardColor] { ShowColor(button, standardColor); });
      field = row;
      break;
    }
  }
  QWidget* named = w.edit ? static_cast<QWidget*>(w.edit)
                 : w.combo ? static_cast<QWidget*>(w.combo)
                 : w.check ? static_cast<QWidget*>(w.check)
                 : w.color ? static_cast<QWidget*>(w.color)
                           : w.radioBox;
  named->setObjectName(QString::fromUtf8(c.name));
  if (w.caption == nullptr) {
    auto* label = new QLabel(caption, page);
    w.caption = label;
    form->addRow(label, field);
  } else {
    form->addRow(field);
  }
  if (c.nextStart) {
    Paint(w.caption, kNextStartColor);
    // The choices themselves keep the page's colours; only the group's caption is green.
    if (w.radios)
      for (QAbstractButton* b : w.radios->buttons()) b->setPalette(page->palette());
  }
  if (c.note) form->addRow(QString(), Note(page, c.note));
  widgets_[c.name] = w;
}

void TConfigDlg::ShowColor(QPushButton* button, ColorRef color) {
  QPixmap swatch(kColorSwatchWidth, kColorSwatchHeight);
  swatch.fill(ConfigColorOf(color));
  button->setIcon(QIcon(swatch));
  button->setProperty("colorRef", static_cast<qulonglong>(color));
}

void TConfigDlg::ScreenColorClick(QPushButton* button) {
  // Made for this choice and gone with it; the button may go before the answer (the dialog
  // with it).
  auto* dialog = new QColorDialog(ConfigColorOf(static_cast<ColorRef>(button->property("colorRef").toULongLong())), this);
  dialog->setObjectName(QStringLiteral("ColorDialog"));
  dialog->setOption(QColorDialog::DontUseNativeDialog);
  const bool opened = OpenInWindow(*dialog, *window(), std::nullopt,
                                   [self = QPointer<TConfigDlg>(this), dialog, guard = QPointer<QPushButton>(button)](int result) {
                                     const QColor chosen = dialog->selectedColor();
                                     dialog->deleteLater();
                                     if (result == QDialog::Accepted && self != nullptr && guard != nullptr && chosen.isValid())
                                       self->ShowColor(guard, RefOf(chosen));
                                   });
  if (!opened) delete dialog;
}

QWidget* TConfigDlg::Control(const std::string& name) const {
  const auto it = widgets_.find(name);
  if (it == widgets_.end()) return nullptr;
  const Widgets& w = it->second;
  if (w.edit) return w.edit;
  if (w.combo) return w.combo;
  if (w.check) return w.check;
  if (w.color) return w.color;
  return w.radioBox;
}

QWidget* TConfigDlg::Caption(const std::string& name) const {
  if (name == "QuickText") return quickTextCaption_;
  if (name == "ScriptList") return scriptListCaption_;
  const auto it = widgets_.find(name);
  return it == widgets_.end() ? nullptr : it->second.caption;
}

void TConfigDlg::Fill(const ConfigForm& form) {
  const auto& controls = ConfigControls();
  for (std::size_t i = 0; i < controls.size() && i < form.values.size(); ++i) {
    const Widgets& w = widgets_.at(controls[i].name);
    const ConfigValue& v = form.values[i];
    if (w.edit) w.edit->setText(ConfigU(v.text));
    if (w.combo) {
      if (w.combo->isEditable()) w.combo->setCurrentText(ConfigU(v.text));
      else w.combo->setCurrentIndex(v.index);
    }
    if (w.check) w.check->setChecked(v.checked);
    if (w.radios) {
      if (QAbstractButton* b = w.radios->button(v.index)) b->setChecked(true);
    }
    if (w.color) ShowColor(w.color, v.color);
  }
  quickText_->setPlainText(ConfigU(TextOfLines(form.quickTexts)));
  scriptList_->setPlainText(ConfigU(TextOfLines(form.scripts)));
}

ConfigForm TConfigDlg::Form() const {
  ConfigForm form;
  for (const ConfigControl& c : ConfigControls()) {
    const Widgets& w = widgets_.at(c.name);
    ConfigValue v;
    if (w.edit) v.text = w.edit->text().toStdString();
    if (w.combo) {
      v.text = w.combo->currentText().toStdString();
      v.index = w.combo->currentIndex();
    }
    if (w.check) v.checked = w.check->isChecked();
    if (w.radios) v.index = w.radios->checkedId();
    if (w.color) v.color = static_cast<ColorRef>(w.color->property("colorRef").toULongLong());
    form.values.push_back(std::move(v));
  }
  form.quickTexts = LinesOfText(quickText_->toPlainText().toStdString());
  form.scripts = LinesOfText(scriptList_->toPlainText().toStdString());
  return form;
}

void TConfigDlg::SetScriptList(const std::vector<std::string>& lines) {
  scriptList_->setPlainText(ConfigU(TextOfLines(lines)));
}

void TConfigDlg::FormShow(const std::vector<std::string>& quickTexts) {
  // Always what the file holds, not what was typed and closed without "更新".
  LoadSettings();
  ConfigForm form = ConfigFormOf(Settings);
  if (writtenQuickTexts_) {
    form.quickTexts = *writtenQuickTexts_;
  } else {
    for (const std::string& text : quickTexts) form.quickTexts.push_back(Cp932ToUtf8(text));
  }
  // The script list is not refilled: it keeps the start's list and the user's edits.
  form.scripts = LinesOfText(scriptList_->toPlainText().toStdString());
  QComboBox* plotters = widgets_.at("PlotterFile").combo;
  plotters->clear();
  for (const std::string& name : PlotterFileNames(ProgramFolder()))
    plotters->addItem(QFile::decodeName(QByteArray::fromStdString(name)));
  QComboBox* fonts = widgets_.at("Font").combo;
  fonts->clear();
  fonts->addItems(QFontDatabase::families());
  Fill(form);
}

bool TConfigDlg::Execute(const std::vector<std::string>& quickTexts) {
  if (parentWidget() == nullptr || isVisible()) return false;
  FormShow(quickTexts);
  QWidget& window = *parentWidget()->window();
  setMaximumSize(RoomInWindow(window));
  updateGeometry();
  return OpenInWindow(*this, window, std::nullopt, [](int) {});
}

void TConfigDlg::FocusControl(const std::string& name) {
  const ConfigControl* c = FindConfigControl(name);
  QWidget* w = Control(name);
  if (c == nullptr || w == nullptr) return;
  pages_->setCurrentIndex(static_cast<int>(c->page));
  w->setFocus();
  if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->selectAll();
}

void TConfigDlg::OkBtnClick() {
  const ConfigForm form = Form();
  // The settings are written whatever became of the dialog; only a dialog still there shows the
  // outcome.
  ConfigOkBtnClick(form, life_, [this, quickTexts = form.quickTexts](const ConfigOkOutcome& outcome) {
    switch (outcome.result) {
      case ConfigOkResult::Cancelled:
      case ConfigOkResult::NotWritten:
        return;
      case ConfigOkResult::NotANumber:
        FocusControl(outcome.control);
        return;
      case ConfigOkResult::Written:
        writtenQuickTexts_ = quickTexts;
        if (applySettings_) applySettings_();
        accept();
        return;
    }
  });
}

void TConfigDlg::ScriptAddBtnClick() {
  ChooseScriptToAdd(ProgramPath("Script"), life_, [this](const std::string& path) {
    QString text = scriptList_->toPlainText();
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n'))) text += QLatin1Char('\n');
    scriptList_->setPlainText(text + ConfigU(path) + QLatin1Char('\n'));
  });
}

void TConfigDlg::SetDG4Click() {
  const std::string program = QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
  orvel::SetDG4Click(program, ProgramPath("WORK"),
                     [](const std::vector<std::string>& argv) { return RunProgram(argv, kXdgToolTimeoutMs); });
}

}  // namespace orvel
