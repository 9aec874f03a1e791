// The Qt drawing window: pictures, redraw, repaint and what the core asks of the widget.
#include "document/qt/DrawingWindow.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>

#include "document/qt/DrawingInputFilter.h"

namespace orvel {

DrawingWindow::DrawingWindow(const RenderSettings& render, const StrokeGlyphSource& glyphs,
                             std::unique_ptr<SymbolSource> symbols, DrawingLimits limits,
                             DrawingSettings drawingSettings, WindowSettings windowSettings,
                             QWidget* parent)
    : QWidget(parent),
      windowImage_(1, 1, QImage::Format_RGB32),
      offscreenImage_(1, 1, QImage::Format_RGB32),
      windowCanvas_(std::make_unique<QImageCanvas>(&windowImage_)),
      offscreenCanvas_(std::make_unique<QImageCanvas>(&offscreenImage_)),
      form_(std::make_unique<TChildForm>(*windowCanvas_, render, limits, drawingSettings,
                                         std::move(windowSettings))),
      symbols_(std::move(symbols)),
      titles_(std::make_unique<TitleFrameFolder>(render.titleFolder, &ParseValidTitleFrame)) {
  setObjectName("ChildFormView");
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(200, 150);
  // Right clicks belong to the commands: the menu of the main window's background around this
  // widget must not open over the drawing.
  setContextMenuPolicy(Qt::PreventContextMenu);
  form_->SetScreen(this);
  form_->SetOffscreen(offscreenCanvas_.get());
  DrawingView& view = form_->view();
  view.glyphs = &glyphs;
  view.context().glyphs = &glyphs;
  view.symbols = symbols_.get();
  view.context().symbols = symbols_.get();
  view.titles = titles_.get();
  view.presentOffscreen = [this](int w, int h) {
    QPainter p(&windowImage_);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(0, 0), offscreenImage_, QRect(0, 0, w, h));
  };
  filter_ = new DrawingInputFilter(this, form_->input());
}

DrawingWindow::~DrawingWindow() {
  // The filter is a child of this widget; it must not outlive the input logic it feeds.
  delete filter_;
  form_->SetScreen(nullptr);
}

bool DrawingWindow::Create() {
  if (!form_->FormCreate()) return false;
  form_->Resize(width(), height());
  return true;
}

void DrawingWindow::ResizePictures(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  // Pictures are replaced, never resized in place: the canvases keep pointing at them.
  windowImage_ = QImage(width, height, QImage::Format_RGB32);
  offscreenImage_ = QImage(width, height, QImage::Format_RGB32);
}

void DrawingWindow::Redraw(bool direct) { form_->Redraw(direct); }

void DrawingWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(QPoint(0, 0), windowImage_);
}

void DrawingWindow::resizeEvent(QResizeEvent* event) {
  ResizePictures(event->size().width(), event->size().height());
  form_->Resize(event->size().width(), event->size().height());
  Redraw();
}

bool DrawingWindow::IsActiveWindow() const { return DrawingInputFilter::CurrentInItsArea(this); }

bool DrawingWindow::HasFocus() const { return hasFocus(); }

void DrawingWindow::TakeFocus() { setFocus(Qt::MouseFocusReason); }

void DrawingWindow::SetCursorShape(CursorShape shape) {
  switch (shape) {
    case CursorShape::Default: unsetCursor(); break;
    case CursorShape::SizeAll: setCursor(Qt::SizeAllCursor); break;
    case CursorShape::Help: setCursor(Qt::WhatsThisCursor); break;
  }
}

void DrawingWindow::Invalidate() { update(); }

void DrawingWindow::ScheduleAfter(int milliseconds, std::function<void()> fn) {
  // Bound to this widget: a window closed meanwhile never runs it.
  QTimer::singleShot(milliseconds, this, std::move(fn));
}

bool DrawingWindow::ShiftHeld() const {
  return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

void DrawingWindow::DiscardQueuedKeys() {
  QCoreApplication::removePostedEvents(this, QEvent::KeyPress);
}

void DrawingWindow::MovePointer(int x, int y) { QCursor::setPos(mapToGlobal(QPoint(x, y))); }

}  // namespace orvel
