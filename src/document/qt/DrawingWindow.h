// DrawingWindow: the Qt widget of one drawing window. It owns the core window object
// (TChildForm with its drawing), the view (DrawingView) and two pictures: the window's own
// picture, which is what the widget shows and what commands draw on directly, and the
// off-screen picture of full redraws, copied onto the window picture in one step. Both are
// QImages painted without antialiasing, so XOR feedback drawn twice restores every pixel.
#pragma once

#include <QImage>
#include <QWidget>
#include <memory>

#include "document/ChildForm.h"
#include "document/DrawingView.h"
#include "document/StrokeFontGlyphs.h"
#include "document/WindowServices.h"
#include "platform/qt/QImageCanvas.h"

namespace orvel {

class SymbolFolder;

class DrawingWindow final : public QWidget, private WindowServices {
  Q_OBJECT

 public:
  DrawingWindow(const RenderSettings& settings, DrawingLimits limits,
                DrawingSettings drawingSettings, QWidget* parent = nullptr);
  ~DrawingWindow() override;

  TChildForm& form() { return form_; }
  Drawing& drawing() { return form_.drawing(); }
  DrawingView& view() { return *view_; }

  /// Creates the window's drawing (false when memory is short, after the warning).
  bool Create();
  /// Loads a drawing file, fits the view to it and repaints; false when it failed to load.
  bool Open(const QString& path);
  /// Full redraw through the off-screen picture (direct: straight on the window picture).
  void Redraw(bool direct = false);
  /// What the widget shows.
  const QImage& picture() const { return windowImage_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // WindowServices of the view.
  void StopRubberBand() override;
  void SuspendRubberBand() override;
  void ResumeRubberBand() override;
  void EraseSubModeRubberBand() override;
  void ZoomExtents() override;
  void ResizePictures(int width, int height);

  const RenderSettings& settings_;
  TChildForm form_;
  QImage windowImage_;
  QImage offscreenImage_;
  std::unique_ptr<QImageCanvas> windowCanvas_;
  std::unique_ptr<QImageCanvas> offscreenCanvas_;
  std::unique_ptr<DrawingView> view_;
  StrokeFontGlyphs glyphs_;
  std::unique_ptr<SymbolFolder> symbols_;
  std::unique_ptr<TitleFrameFolder> titles_;
};

}  // namespace orvel
