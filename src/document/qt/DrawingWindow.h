// DrawingWindow: the Qt widget of one drawing window. It owns the drawing window (TChildForm:
// the drawing, the view, the picker and the input logic) and two pictures: the window's own picture, which is what the widget shows and what
// commands draw on directly, and the off-screen picture of full redraws, copied onto the
// window picture in one step. Both are QImages painted without antialiasing, so XOR feedback
// drawn twice restores every pixel. Qt's mouse, wheel and key events reach the input logic
// through a DrawingInputFilter; focus, cursor shapes and timers are given to the window as its
// WindowScreen. The stroke font and the symbol files come from whoever
// creates the window (the main window), so this code needs nothing of the annotation library.
#pragma once

#include <QImage>
#include <QWidget>
#include <memory>

#include "document/ChildForm.h"
#include "document/StrokeGlyphSource.h"
#include "document/SymbolSource.h"
#include "platform/qt/QImageCanvas.h"

namespace orvel {

class DrawingInputFilter;

class DrawingWindow final : public QWidget, private WindowScreen {
  Q_OBJECT

 public:
  /// render and glyphs must outlive the window (the main window keeps them); the window
  /// keeps symbols, its cache of symbol files.
  DrawingWindow(const RenderSettings& render, const StrokeGlyphSource& glyphs,
                std::unique_ptr<SymbolSource> symbols, DrawingLimits limits,
                DrawingSettings drawingSettings, WindowSettings windowSettings = {},
                QWidget* parent = nullptr);
  ~DrawingWindow() override;

  TChildForm& form() { return *form_; }
  Drawing& drawing() { return form_->drawing(); }
  DrawingView& view() { return form_->view(); }

  /// Creates the window's drawing (false when memory is short, after the warning).
  bool Create();
  /// Full redraw through the off-screen picture (direct: straight on the window picture).
  void Redraw(bool direct = false);
  /// What the widget shows.
  const QImage& picture() const { return windowImage_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // WindowScreen
  bool IsActiveWindow() const override;
  bool HasFocus() const override;
  void TakeFocus() override;
  void SetCursorShape(CursorShape shape) override;
  void Invalidate() override;
  void ScheduleAfter(int milliseconds, std::function<void()> fn) override;
  bool ShiftHeld() const override;
  void DiscardQueuedKeys() override;
  void MovePointer(int x, int y) override;

  void ResizePictures(int width, int height);

  QImage windowImage_;
  QImage offscreenImage_;
  std::unique_ptr<QImageCanvas> windowCanvas_;
  std::unique_ptr<QImageCanvas> offscreenCanvas_;
  std::unique_ptr<TChildForm> form_;
  std::unique_ptr<SymbolSource> symbols_;
  std::unique_ptr<TitleFrameFolder> titles_;
  DrawingInputFilter* filter_ = nullptr;
};

}  // namespace orvel
