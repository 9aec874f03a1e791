// Qt face of the grid dialog.
#include "document/qt/GridDialog.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/InWindowDialog.h"

namespace orvel {

namespace {
// Above the cursor by this many pixels, so the dialog does not cover the clicked spot.
constexpr int kGridDialogCursorGap = 20;
// The caption bar's margins and frame lines, in pixels.
constexpr int kGridDialogCaptionMargin = 12;
}  // namespace

GridDialog::GridDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("GridDlg");
  setWindowTitle(QString::fromUtf8(kGridDialogCaption));

  auto* frame = new QFrame(this);  // the bevel that groups the value controls
  frame->setFrameShape(QFrame::StyledPanel);
  auto* grid = new QGridLayout(frame);
  grid->addWidget(new QLabel(QString::fromUtf8(kGridValueLabel), frame), 0, 0);
  pitch_ = new QComboBox(frame);
  pitch_->setObjectName("ComboBox1");
  pitch_->setEditable(true);
  pitch_->setInsertPolicy(QComboBox::NoInsert);
  for (const char* item : kGridPitchItems) pitch_->addItem(QString::fromUtf8(item));
  grid->addWidget(pitch_, 0, 1);
  grid->addWidget(new QLabel(QString::fromUtf8(kGridMinLabel), frame), 1, 0);
  grid->addWidget(new QLabel(QString::fromUtf8(kGridMaxLabel), frame), 1, 1);
  show_ = new QCheckBox(QString::fromUtf8(kGridShowLabel), frame);
  show_->setObjectName("CheckBox1");
  grid->addWidget(show_, 2, 0, 1, 2);

  auto* ok = new QPushButton(QString::fromUtf8(kGridOkLabel), this);
  ok->setObjectName("OkBtn");
  ok->setDefault(true);
  auto* cancel = new QPushButton(QString::fromUtf8(kGridCancelLabel), this);
  cancel->setObjectName("BitBtn1");
  connect(ok, &QPushButton::clicked, this, &GridDialog::OkClicked);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* top = new QVBoxLayout(this);
  top->addWidget(frame);
  top->addLayout(buttons);
  // Esc closes with cancel: QDialog's own reject on Esc does exactly that.
}

void GridDialog::Load(const GridSetting& setting) {
  setting_ = setting;
  result_.reset();
  GridDialogRules rules(setting);
  pitch_->setEditText(QString::fromStdString(rules.PitchText()));
  show_->setChecked(rules.Shown());
}

void GridDialog::OkClicked() {
  GridDialogRules rules(setting_);
  auto accepted = rules.Accept(pitch_->currentText().toStdString(), show_->isChecked());
  if (!accepted) return;  // the rules beeped; the dialog stays open
  result_ = accepted;
  accept();
}

bool OpenGridDialog(QWidget& window, QPoint cursor, const GridSetting& setting,
                    std::function<void(std::optional<GridSetting>)> whenDone, QWidget* keyboardAfter) {
  auto* dialog = new GridDialog;
  dialog->Load(setting);
  dialog->adjustSize();
  // The frame adds its caption bar above the dialog: a line of the bold caption font.
  QFont caption = dialog->font();
  caption.setBold(true);
  const int height = dialog->height() + QFontMetrics(caption).height() + kGridDialogCaptionMargin;
  const QPoint at = window.mapFromGlobal(cursor) - QPoint(0, kGridDialogCursorGap + height);
  const bool opened = OpenInWindow(*dialog, window, at, [dialog, whenDone](int result) {
    const std::optional<GridSetting> chosen = result == QDialog::Accepted ? dialog->Result() : std::nullopt;
    dialog->deleteLater();
    whenDone(chosen);
  }, keyboardAfter);
  if (!opened) delete dialog;
  return opened;
}

}  // namespace orvel
