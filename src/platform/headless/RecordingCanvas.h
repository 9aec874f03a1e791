// RecordingCanvas: the headless Canvas. It records every call as one line of text ("MoveTo(1,2)",
// "SetPenMode(Xor)", "TextOut(5,6,<CP932 bytes>)") that tests compare with what a renderer should
// have asked for, and it rasterises the same calls into an RgbImage with the shared Windows-like
// pixel rules, so a test can also look at the pixels. Text is recorded, not drawn: the headless
// build has no fonts; TextExtent answers with half-width cells of the font height.
#pragma once

#include <string>
#include <vector>

#include "platform/Canvas.h"
#include "platform/PixelRaster.h"
#include "platform/headless/RgbImage.h"

namespace orvel {

class RecordingCanvas final : public Canvas {
 public:
  /// A canvas of width × height pixels, its image filled with background.
  RecordingCanvas(int width, int height, ColorRef background = kColorWhite);

  /// Every call made so far, one line each, in order.
  const std::vector<std::string>& Calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }
  /// Whether calls are written down (the default). Off, they are only drawn: a player of long
  /// scripts on big drawings whose lines never ask for the calls keeps no line of them.
  void KeepCalls(bool keep) { keepCalls_ = keep; }
  const RgbImage& Image() const { return image_; }
  RgbImage& Image() { return image_; }

  int Width() const override { return image_.Width(); }
  int Height() const override { return image_.Height(); }

  void SetPenColor(ColorRef color) override;
  void SetPenWidth(int width) override;
  void SetPenStyle(PenStyle style) override;
  void SetPenMode(PenMode mode) override;
  ColorRef PenColor() const override { return state_.penColor; }
  int PenWidth() const override { return state_.penWidth; }
  PenStyle GetPenStyle() const override { return state_.penStyle; }
  PenMode GetPenMode() const override { return state_.penMode; }

  void SetBrush(ColorRef color, BrushStyle style) override;

  void MoveTo(int x, int y) override;
  void LineTo(int x, int y) override;
  CanvasPoint PenPos() const override { return state_.penPos; }

  void Polyline(std::span<const CanvasPoint> points) override;
  void Polygon(std::span<const CanvasPoint> points) override;
  void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) override;
  void Ellipse(int x1, int y1, int x2, int y2) override;
  void FillRect(const CanvasRect& rect, ColorRef color) override;
  void SetPixel(int x, int y, ColorRef color) override;

  void SetFont(const CanvasFont& font) override;
  CanvasFont Font() const override { return font_; }
  void TextOut(int x, int y, const std::string& cp932Text) override;
  CanvasPoint TextExtent(const std::string& cp932Text) const override;

  void SetClipRect(const std::optional<CanvasRect>& rect) override;

 private:
  /// Writes down the line line() makes, which is made only when calls are kept.
  template <class Line>
  void Record(Line&& line) {
    if (keepCalls_) calls_.push_back(line());
  }

  RgbImage image_;
  RasterState state_;
  CanvasFont font_;
  std::vector<std::string> calls_;
  bool keepCalls_ = true;
};

/// Names used in the recorded lines.
const char* PenStyleName(PenStyle style);
const char* PenModeName(PenMode mode);

}  // namespace orvel
