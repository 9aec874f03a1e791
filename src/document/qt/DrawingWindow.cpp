// The Qt drawing window: pictures, redraw and repaint.
#include "document/qt/DrawingWindow.h"

#include <QPainter>
#include <QResizeEvent>

#include "annotation/SymbolFile.h"
#include "document/DrawingFile.h"

namespace orvel {

DrawingWindow::DrawingWindow(const RenderSettings& settings, DrawingLimits limits,
                             DrawingSettings drawingSettings, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      form_(limits, drawingSettings),
      windowImage_(1, 1, QImage::Format_RGB32),
      offscreenImage_(1, 1, QImage::Format_RGB32),
      windowCanvas_(std::make_unique<QImageCanvas>(&windowImage_)),
      offscreenCanvas_(std::make_unique<QImageCanvas>(&offscreenImage_)),
      view_(std::make_unique<DrawingView>(*windowCanvas_, settings)),
      symbols_(std::make_unique<SymbolFolder>(settings.symbolFolder)),
      titles_(std::make_unique<TitleFrameFolder>(settings.titleFolder, &ParseValidTitleFrame)) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  view_->glyphs = &glyphs_;
  view_->context().glyphs = &glyphs_;
  view_->symbols = symbols_.get();
  view_->context().symbols = symbols_.get();
  view_->titles = titles_.get();
  view_->offscreen = offscreenCanvas_.get();
  view_->presentOffscreen = [this](int w, int h) {
    QPainter p(&windowImage_);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(0, 0), offscreenImage_, QRect(0, 0, w, h));
    p.end();
    update();
  };
  form_.SetServices(this);
}

DrawingWindow::~DrawingWindow() { form_.SetServices(nullptr); }

bool DrawingWindow::Create() {
  if (!form_.FormCreate()) return false;
  view_->AttachDrawing(form_.drawing());
  return true;
}

bool DrawingWindow::Open(const QString& path) {
  form_.drawing().InitPage(0);
  const bool ok = LoadDrawing(form_, std::filesystem::path(path.toStdString()), true) != LoadResult::Refused;
  setWindowTitle(QString::fromStdString(form_.caption));
  ZoomExtents();
  Redraw();
  return ok;
}

void DrawingWindow::ResizePictures(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  // Pictures are replaced, never resized in place: the canvases keep pointing at them.
  windowImage_ = QImage(width, height, QImage::Format_RGB32);
  offscreenImage_ = QImage(width, height, QImage::Format_RGB32);
  view_->SetClientSize(width, height);
}

void DrawingWindow::Redraw(bool direct) {
  if (!form_.drawing().Allocated()) return;
  RedrawDrawing(*view_, form_.drawing(), direct);
  update();
}

void DrawingWindow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(QPoint(0, 0), windowImage_);
}

void DrawingWindow::resizeEvent(QResizeEvent* event) {
  ResizePictures(event->size().width(), event->size().height());
  Redraw();
}

void DrawingWindow::StopRubberBand() {
  view_->rubber.Stop(view_->context(), form_.drawing(), view_->cursorPoint);
}
void DrawingWindow::SuspendRubberBand() {
  view_->rubber.Suspend(view_->context(), form_.drawing(), view_->cursorPoint);
}
void DrawingWindow::ResumeRubberBand() {
  view_->rubber.Resume(view_->context(), form_.drawing(), view_->cursorPoint);
}
void DrawingWindow::EraseSubModeRubberBand() {
  if (view_->rubber.subModeRubberBand() == kRubberRectangle) {
    view_->rubber.SubModeRectangle(view_->context(), kRubberErase, view_->cursorPoint);
    view_->rubber.ClearSubModeRubberBand();
  }
}
void DrawingWindow::ZoomExtents() { orvel::ZoomExtents(*view_, form_.drawing()); }

}  // namespace orvel
