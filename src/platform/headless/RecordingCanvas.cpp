// The headless canvas: a call log plus the shared rasteriser on an RgbImage.
#include "platform/headless/RecordingCanvas.h"

#include <cstdio>

#include "platform/Encoding.h"

namespace orvel {
namespace {

std::string Hex(ColorRef c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%06X", static_cast<unsigned>(c));
  return buf;
}

std::string Ints(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) {
    if (!out.empty()) out += ',';
    out += std::to_string(v);
  }
  return out;
}

std::string Points(std::span<const CanvasPoint> points) {
  std::string out;
  for (const auto& p : points) {
    if (!out.empty()) out += ' ';
    out += std::to_string(p.x) + ',' + std::to_string(p.y);
  }
  return out;
}

}  // namespace

const char* PenStyleName(PenStyle style) {
  switch (style) {
    case PenStyle::Solid: return "Solid";
    case PenStyle::Dash: return "Dash";
    case PenStyle::Dot: return "Dot";
    case PenStyle::DashDot: return "DashDot";
    case PenStyle::DashDotDot: return "DashDotDot";
    case PenStyle::Clear: return "Clear";
  }
  return "?";
}

const char* PenModeName(PenMode mode) {
  switch (mode) {
    case PenMode::Copy: return "Copy";
    case PenMode::Xor: return "Xor";
    case PenMode::NotXor: return "NotXor";
  }
  return "?";
}

RecordingCanvas::RecordingCanvas(int width, int height, ColorRef background)
    : image_(width, height, background) {}

void RecordingCanvas::SetPenColor(ColorRef color) {
  state_.penColor = color;
  Record([&] { return "SetPenColor(" + Hex(color) + ")"; });
}

void RecordingCanvas::SetPenWidth(int width) {
  state_.penWidth = width;
  Record([&] { return "SetPenWidth(" + std::to_string(width) + ")"; });
}

void RecordingCanvas::SetPenStyle(PenStyle style) {
  state_.penStyle = style;
  Record([&] { return std::string("SetPenStyle(") + PenStyleName(style) + ")"; });
}

void RecordingCanvas::SetPenMode(PenMode mode) {
  state_.penMode = mode;
  Record([&] { return std::string("SetPenMode(") + PenModeName(mode) + ")"; });
}

void RecordingCanvas::SetBrush(ColorRef color, BrushStyle style) {
  state_.brushColor = color;
  state_.brushStyle = style;
  Record([&] { return "SetBrush(" + Hex(color) + (style == BrushStyle::Solid ? ",Solid)" : ",Clear)"); });
}

void RecordingCanvas::MoveTo(int x, int y) {
  state_.penPos = {x, y};
  Record([&] { return "MoveTo(" + Ints({x, y}) + ")"; });
}

void RecordingCanvas::LineTo(int x, int y) {
  PixelRaster::LineTo(image_.Buffer(), state_, x, y);
  Record([&] { return "LineTo(" + Ints({x, y}) + ")"; });
}

void RecordingCanvas::Polyline(std::span<const CanvasPoint> points) {
  PixelRaster::Polyline(image_.Buffer(), state_, points);
  Record([&] { return "Polyline(" + Points(points) + ")"; });
}

void RecordingCanvas::Polygon(std::span<const CanvasPoint> points) {
  PixelRaster::Polygon(image_.Buffer(), state_, points);
  Record([&] { return "Polygon(" + Points(points) + ")"; });
}

void RecordingCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  PixelRaster::Arc(image_.Buffer(), state_, x1, y1, x2, y2, x3, y3, x4, y4);
  Record([&] { return "Arc(" + Ints({x1, y1, x2, y2, x3, y3, x4, y4}) + ")"; });
}

void RecordingCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  PixelRaster::Ellipse(image_.Buffer(), state_, x1, y1, x2, y2);
  Record([&] { return "Ellipse(" + Ints({x1, y1, x2, y2}) + ")"; });
}

void RecordingCanvas::FillRect(const CanvasRect& rect, ColorRef color) {
  PixelRaster::FillRect(image_.Buffer(), state_, rect, color);
  Record([&] { return "FillRect(" + Ints({rect.left, rect.top, rect.right, rect.bottom}) + "," + Hex(color) +
         ")"; });
}

void RecordingCanvas::SetPixel(int x, int y, ColorRef color) {
  PixelRaster::SetPixel(image_.Buffer(), state_, x, y, color);
  Record([&] { return "SetPixel(" + Ints({x, y}) + "," + Hex(color) + ")"; });
}

void RecordingCanvas::SetFont(const CanvasFont& font) {
  font_ = font;
  Record([&] { return "SetFont(" + font.face + "," + Ints({font.heightPx, font.escapementTenths}) + "," +
         Hex(font.color) + (font.bold ? ",bold" : "") + (font.italic ? ",italic" : "") + ")"; });
}

void RecordingCanvas::TextOut(int x, int y, const std::string& cp932Text) {
  Record([&] { return "TextOut(" + Ints({x, y}) + "," + cp932Text + ")"; });
}

CanvasPoint RecordingCanvas::TextExtent(const std::string& cp932Text) const {
  // Half-width cells: a single byte is half the font height wide, a double-byte character a
  // whole height.
  int halfCells = 0;
  for (std::size_t i = 0; i < cp932Text.size(); ++i) {
    if (IsSjisLeadByte(static_cast<unsigned char>(cp932Text[i])) && i + 1 < cp932Text.size()) {
      halfCells += 2;
      ++i;
    } else {
      halfCells += 1;
    }
  }
  return {halfCells * font_.heightPx / 2, font_.heightPx};
}

void RecordingCanvas::SetClipRect(const std::optional<CanvasRect>& rect) {
  state_.clip = rect;
  Record([&] { return rect ? "SetClipRect(" + Ints({rect->left, rect->top, rect->right, rect->bottom}) + ")"
              : std::string("SetClipRect(none)"); });
}

}  // namespace orvel
