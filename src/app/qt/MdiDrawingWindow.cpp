// The MDI drawing window: file operations on its core window, caption shown in the title.
#include "app/qt/MdiDrawingWindow.h"

#include <QCloseEvent>
#include <QFile>

#include "document/DrawingFile.h"

namespace orvel {

MdiDrawingWindow::MdiDrawingWindow(DrawingWindow* view,
                                   std::function<bool(const ShellWindow&)> closeQuery, QWidget* parent)
    : QMdiSubWindow(parent), view_(view), closeQuery_(std::move(closeQuery)) {
  setObjectName("ChildForm");
  setAttribute(Qt::WA_DeleteOnClose);
  setWidget(view_);
  // The drawing takes no focus by a click of its own (its input logic decides), so that the
  // MDI area would give the keyboard to this frame whenever it activates it (at start-up,
  // when the desktop activates the main window): the drawing takes it instead.
  setFocusProxy(view_);
  ShowCaption();
}

MdiDrawingWindow::~MdiDrawingWindow() = default;

std::string MdiDrawingWindow::Caption() const { return Form().caption; }

void MdiDrawingWindow::SetCaption(const std::string& caption) {
  Form().caption = caption;
  ShowCaption();
}

void MdiDrawingWindow::ShowCaption() {
  // Captions are file paths: shown in the file system's encoding.
  setWindowTitle(QFile::decodeName(QByteArray::fromStdString(Form().caption)));
}

bool MdiDrawingWindow::Modified() const { return Form().modified; }
void MdiDrawingWindow::SetModified(bool modified) { Form().modified = modified; }

void MdiDrawingWindow::InitFirstPage() { Form().drawing().InitPage(0); }

LoadOutcome MdiDrawingWindow::Load(const std::string& path, bool setCaption) {
  const LoadResult result = LoadDrawing(Form(), path, setCaption);
  if (result == LoadResult::Refused) return LoadOutcome::Failed;
  if (setCaption) ShowCaption();
  Redraw();
  return result == LoadResult::CutShort ? LoadOutcome::Damaged : LoadOutcome::Loaded;
}

bool MdiDrawingWindow::LoadReplacing(const std::string& path) {
  return LoadDrawingReplacing(Form(), path);
}

bool MdiDrawingWindow::Save(const std::string& path) { return SaveDrawing(Form(), path); }

void MdiDrawingWindow::ZoomExtents() { Form().ZoomExtents(); }

void MdiDrawingWindow::Redraw() { view_->Redraw(); }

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
