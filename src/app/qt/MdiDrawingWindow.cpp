// The MDI drawing window: file operations on its core window, caption shown in the title.
#include "app/qt/MdiDrawingWindow.h"

#include <QCloseEvent>
#include <QFile>
#include <QWidget>

#include "document/DrawingFile.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {

MdiDrawingWindow::MdiDrawingWindow(std::unique_ptr<TChildForm> form,
                                   std::function<bool(const ShellWindow&)> closeQuery, QWidget* parent)
    : QMdiSubWindow(parent), form_(std::move(form)), closeQuery_(std::move(closeQuery)) {
  setObjectName("ChildForm");
  setAttribute(Qt::WA_DeleteOnClose);
  auto* view = new QWidget(this);
  view->setAutoFillBackground(true);
  view->setMinimumSize(200, 150);
  setWidget(view);
  ShowCaption();
}

MdiDrawingWindow::~MdiDrawingWindow() = default;

std::string MdiDrawingWindow::Caption() const { return form_->caption; }

void MdiDrawingWindow::SetCaption(const std::string& caption) {
  form_->caption = caption;
  ShowCaption();
}

void MdiDrawingWindow::ShowCaption() {
  // Captions are file paths: shown in the file system's encoding.
  setWindowTitle(QFile::decodeName(QByteArray::fromStdString(form_->caption)));
}

bool MdiDrawingWindow::Modified() const { return form_->modified; }
void MdiDrawingWindow::SetModified(bool modified) { form_->modified = modified; }

void MdiDrawingWindow::InitFirstPage() { form_->drawing().InitPage(0); }

LoadOutcome MdiDrawingWindow::Load(const std::string& path, bool setCaption) {
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(path, bytes)) {
    ShowWarning(path + kCannotOpenSuffix);
    return LoadOutcome::Failed;
  }
  TheUi().SetBusyCursor(true);
  const DrawingReadStatus status = DecodeDrawing(form_->drawing(), bytes);
  TheUi().SetBusyCursor(false);
  if (status == DrawingReadStatus::WrongFormat) return LoadOutcome::Failed;
  if (setCaption) SetCaption(path);
  form_->services().ZoomExtents();
  form_->services().RefreshPageList();
  Redraw();
  return status == DrawingReadStatus::Damaged ? LoadOutcome::Damaged : LoadOutcome::Loaded;
}

bool MdiDrawingWindow::LoadReplacing(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(path, bytes)) {
    ShowWarning(path + kCannotOpenSuffix);
    return false;
  }
  // Read into a drawing of its own first: the window's drawing is replaced only by a file
  // that reads back whole.
  Drawing check(form_->drawing().Limits(), form_->drawing().Settings());
  if (!check.Allocate()) {
    ShowWarning(kAllocationFailedText);
    return false;
  }
  if (DecodeDrawing(check, bytes) != DrawingReadStatus::Ok) return false;
  DecodeDrawing(form_->drawing(), bytes);
  form_->services().ZoomExtents();
  form_->services().RefreshPageList();
  return true;
}

bool MdiDrawingWindow::Save(const std::string& path) { return SaveDrawing(*form_, path); }

void MdiDrawingWindow::ZoomExtents() { form_->services().ZoomExtents(); }

void MdiDrawingWindow::Redraw() {
  if (QWidget* view = widget()) view->update();
}

void MdiDrawingWindow::Discard() {
  discarding_ = true;
  close();
}

void MdiDrawingWindow::closeEvent(QCloseEvent* event) {
  if (!discarding_ && closeQuery_ && !closeQuery_(*this)) {
    event->ignore();
    return;
  }
  closing_ = true;
  QMdiSubWindow::closeEvent(event);
}

}  // namespace orvel
