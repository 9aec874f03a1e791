// The outline-text dialog on Qt widgets.
#include "annotation/qt/TtTextDlg.h"

#include <QFontDialog>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "annotation/FreeTypeFont.h"
#include "platform/Ui.h"
#include "platform/Warning.h"
#include "platform/qt/InWindowDialog.h"

namespace orvel {
namespace {

// Takes a line of text and a font from the user and hands them over for conversion to outlines.
// The edit box holds both inputs, its text and its own font, so it also previews the result.
// Button1Click replaces that font; OKBtnClick looks up the font's file, opens it as a glyph source
// and passes it to ConvertOutlineText together with newWindow_. Empty text or a font that cannot
// be opened leaves the dialog open for another try.
constexpr int kClientWidth = 532;
constexpr int kClientHeight = 202;
constexpr int kNotePixels = 16;

QFont InitialFont() {
  QFont font(QString::fromUtf8(kOutlineTextFamily));
  font.setPixelSize(kOutlineTextPixels);
  return font;
}

/// The em of a font in pixels, whether it was chosen in points or in pixels.
double PixelSizeOf(const QFont& font) {
  // A font set in points reports a pixelSize of -1, so its size is taken from the font Qt resolved
  // it to; the initial font, set to 96 pixels, returns here directly.
  if (font.pixelSize() > 0) return font.pixelSize();
  return QFontInfo(font).pixelSize();
}

}  // namespace

TTtTextDlg::TTtTextDlg(QWidget* parent, std::function<TChildForm*()> newWindow)
    : QDialog(parent), newWindow_(std::move(newWindow)) {
  setObjectName("TtTextDlg");
  setWindowTitle(QString::fromUtf8("袋文字作成"));
  setFixedSize(kClientWidth, kClientHeight);
  edit_ = new QLineEdit(QString::fromUtf8("作成する文字に置き換えて下さい。"), this);
  edit_->setObjectName("Edit1");
  edit_->setFont(InitialFont());
  auto* note = new QLabel(
      QString::fromUtf8("※フォントしだいでは変換誤差が発生します。必要に応じて修正して下さい。"), this);
  note->setObjectName("Label1");
  QFont noteFont = note->font();
  noteFont.setPixelSize(kNotePixels);
  note->setFont(noteFont);
  note->setStyleSheet(QStringLiteral("color: red"));
  fontButton_ = new QPushButton(QString::fromUtf8("フォント選択"), this);
  fontButton_->setObjectName("Button1");
  fontButton_->setAutoDefault(false);
  okButton_ = new QPushButton(QStringLiteral("OK"), this);
  okButton_->setObjectName("OKBtn");
  okButton_->setDefault(true);
  auto* cancel = new QPushButton(QString::fromUtf8("キャンセル"), this);
  cancel->setObjectName("CancelBtn");
  cancel->setAutoDefault(false);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(fontButton_);
  buttons->addStretch(1);
  buttons->addWidget(okButton_);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(edit_, 1);
  layout->addWidget(note);
  layout->addLayout(buttons);
  connect(fontButton_, &QPushButton::clicked, this, &TTtTextDlg::Button1Click);
  // Connected to OKBtnClick and not to accept, so that a refused conversion does not close the
  // dialog.
  connect(okButton_, &QPushButton::clicked, this, &TTtTextDlg::OKBtnClick);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TTtTextDlg::Button1Click() {
  // Made for this choice and gone with it.
  auto* dialog = new QFontDialog(edit_->font(), this);
  dialog->setObjectName(QStringLiteral("FontDialog"));
  dialog->setWindowTitle(QString::fromUtf8("フォント選択"));
  // Qt's own widget dialog is asked for because it has to be shown inside the window.
  dialog->setOption(QFontDialog::DontUseNativeDialog);
  // The call returns before a font is chosen, so the handler may run later; the QPointer turns
  // null if this dialog has been destroyed by then.
  const bool opened = OpenInWindow(*dialog, *window(), std::nullopt, [self = QPointer<TTtTextDlg>(this), dialog](int result) {
    const QFont font = dialog->selectedFont();
    dialog->deleteLater();
    if (result == QDialog::Accepted && self != nullptr) self->edit_->setFont(font);
  });
  // The handler above is what otherwise deletes the font dialog, so one that did not open is
  // deleted here.
  if (!opened) delete dialog;
}

void TTtTextDlg::OKBtnClick() {
  if (edit_->text().isEmpty()) {
    TheUi().Beep();
    return;
  }
  const QFont font = edit_->font();
  const std::optional<FontFile> file =
      FindFontFile(font.family().toStdString(), font.styleName().toStdString());
  std::string error;
  std::unique_ptr<FreeTypeGlyphSource> source;
  if (file) source = FreeTypeGlyphSource::Open(*file, PixelSizeOf(font), &error);
  // Covers both failures: no file found leaves error empty and the warning names the family, while
  // a failed Open can supply its own text.
  if (!source) {
    ShowWarning("フォントを開けません。\n" + (error.empty() ? font.family().toStdString() : error));
    return;
  }
  if (ConvertOutlineText(edit_->text().toStdString(), *source, newWindow_)) accept();
}

}  // namespace orvel
