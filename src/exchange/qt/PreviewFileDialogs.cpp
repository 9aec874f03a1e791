// The preview file dialogs on Qt's own file dialog.
#include "exchange/qt/PreviewFileDialogs.h"

#include <QFile>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QScreen>

#include "exchange/FilePreview.h"
#include "exchange/qt/CadPanelWidget.h"
#include "platform/Encoding.h"
#include "platform/qt/QtUi.h"

namespace orvel {

namespace {


std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

QGridLayout* GridOf(QFileDialog& dialog) {
  // Qt's own dialog lays its parts out on a grid; the preview goes beside or under them.
  return qobject_cast<QGridLayout*>(dialog.layout());
}

// Centred on the screen the first time it is shown; a dialog wider or taller than the screen
// keeps its size and starts left of or above it.
void CentreOnFirstShow(QWidget& dialog, bool& placed) {
  if (placed) return;
  placed = true;
  const QScreen* screen = dialog.screen();
  if (screen == nullptr) return;
  const QRect s = screen->geometry();
  dialog.move(s.left() + (s.width() - dialog.width()) / 2, s.top() + (s.height() - dialog.height()) / 2);
}

}  // namespace

TCADOpenDialog::TCADOpenDialog(QWidget* parent) : QFileDialog(parent) {
  setOption(QFileDialog::DontUseNativeDialog);
  preview_ = new CadPanelWidget(panel_, this);
  preview_->setFixedWidth(kPreviewPanelWidth);
  SetColor(color_);
  if (QGridLayout* grid = GridOf(*this))
    grid->addWidget(preview_, 0, grid->columnCount(), grid->rowCount(), 1);
  connect(this, &QFileDialog::currentChanged, this, &TCADOpenDialog::DoSelectionChange);
  // The reader's thread hands each finished read over to this dialog's thread; an event
  // still queued when the dialog goes is dropped with it.
  reader_ = std::make_unique<PreviewReader>(
      [this](std::uint64_t ticket, std::unique_ptr<TCADPanel> store) {
        std::shared_ptr<TCADPanel> shared(std::move(store));
        QMetaObject::invokeMethod(
            this, [this, ticket, shared] { ShowPreview(ticket, *shared); }, Qt::QueuedConnection);
      });
}

TCADOpenDialog::~TCADOpenDialog() { reader_.reset(); }

void TCADOpenDialog::SetColor(ColorRef color) {
  color_ = color;
  panel_.Color = color;
  preview_->update();
}

void TCADOpenDialog::DoSelectionChange(const QString& path) {
  const std::string local = LocalPath(path);
  if (!IsPanelPreviewFile(local)) return;
  // The picture of the file selected before does not stand for this one while it is read.
  panel_.Clear();
  preview_->update();
  pendingTicket_ = reader_->Request(local);
}

void TCADOpenDialog::ShowPreview(std::uint64_t ticket, TCADPanel& store) {
  if (ticket != pendingTicket_) return;
  pendingTicket_ = 0;
  panel_.TakeContents(store);
  panel_.AutoScale();
  preview_->update();
}

void TCADOpenDialog::showEvent(QShowEvent* event) {
  QFileDialog::showEvent(event);
  CentreOnFirstShow(*this, placed_);
}

TCADSaveDialog::TCADSaveDialog(QWidget* parent) : TCADOpenDialog(parent) {
  setAcceptMode(QFileDialog::AcceptSave);
}

TQmOpenDialog::TQmOpenDialog(QWidget* parent) : QFileDialog(parent) {
  setOption(QFileDialog::DontUseNativeDialog);
  memo_ = new QPlainTextEdit(this);
  memo_->setReadOnly(true);
  memo_->setFixedHeight(kPreviewMemoHeight);
  if (QGridLayout* grid = GridOf(*this))
    grid->addWidget(memo_, grid->rowCount(), 0, 1, grid->columnCount());
  connect(this, &QFileDialog::currentChanged, this, &TQmOpenDialog::DoSelectionChange);
}

void TQmOpenDialog::DoSelectionChange(const QString& path) {
  memo_->clear();
  const std::string text = TextPreviewOf(LocalPath(path));
  if (!text.empty()) memo_->setPlainText(QString::fromStdString(Cp932ToUtf8(text)));
}

void TQmOpenDialog::showEvent(QShowEvent* event) {
  QFileDialog::showEvent(event);
  CentreOnFirstShow(*this, placed_);
}

TQmSaveDialog::TQmSaveDialog(QWidget* parent) : TQmOpenDialog(parent) {
  setAcceptMode(QFileDialog::AcceptSave);
}

std::unique_ptr<QFileDialog> MakePreviewFileDialog(const FileDialogRequest& request, bool save,
                                                   QWidget* parent) {
  switch (request.preview) {
    case FilePreview::Drawing: {
      std::unique_ptr<TCADOpenDialog> dialog = save ? std::make_unique<TCADSaveDialog>(parent)
                                                    : std::make_unique<TCADOpenDialog>(parent);
      dialog->SetColor(request.previewColor);
      return dialog;
    }
    case FilePreview::Text:
      if (save) return std::make_unique<TQmSaveDialog>(parent);
      return std::make_unique<TQmOpenDialog>(parent);
    case FilePreview::None: break;
  }
  return nullptr;
}

void InstallPreviewFileDialogs(QtUi& ui) { ui.SetPreviewDialogs(&MakePreviewFileDialog); }

}  // namespace orvel
