// The MDI drawing window: file operations on its core window, caption shown in the title.
#include "app/qt/MdiDrawingWindow.h"

#include <QCloseEvent>
#include <QFile>
#include <QMdiArea>
#include <QMouseEvent>

#include "app/WindowCaption.h"
#include "document/DrawingFile.h"

namespace orvel {

MdiDrawingWindow::MdiDrawingWindow(DrawingWindow* view, CloseQuery closeQuery, QWidget* parent)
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
  // A window showing the same path as another open one is told apart by a number.
  std::vector<NumberedCaption> others;
  if (QMdiArea* area = mdiArea()) {
    for (QMdiSubWindow* sub : area->subWindowList())
      if (auto* other = dynamic_cast<MdiDrawingWindow*>(sub); other != nullptr && other != this && !other->closing_)
        others.push_back({other->Caption(), other->captionNumber_});
  }
  captionNumber_ = CaptionNumber(Form().caption, others);
  // Captions are file paths: shown in the file system's encoding.
  setWindowTitle(QFile::decodeName(QByteArray::fromStdString(ShownCaption(Form().caption, captionNumber_))));
}

bool MdiDrawingWindow::Modified() const { return Form().modified; }
void MdiDrawingWindow::SetModified(bool modified) { Form().modified = modified; }

void MdiDrawingWindow::mousePressEvent(QMouseEvent* event) {
  // A press on the frame (the title bar, an edge) activates the window as the desktop's own
  // windows do. The frame's focus goes to the drawing, which takes none by a click, so the
  // focus change that would otherwise activate it never comes.
  QMdiArea* area = mdiArea();
  if (area != nullptr && area->activeSubWindow() != this) area->setActiveSubWindow(this);
  QMdiSubWindow::mousePressEvent(event);
}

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
  if (!discarding_ && !closeAnswered_ && closeQuery_) {
    // A question answered later closes the window then, if the answer says so.
    const std::optional<bool> close = closeQuery_(*this, [this](bool yes) {
      if (!yes) return;
      closeAnswered_ = true;
      this->close();
    });
    if (!close.value_or(false)) {
      event->ignore();
      return;
    }
  }
  closing_ = true;
  life_.End();
  QMdiSubWindow::closeEvent(event);
}

}  // namespace orvel
