// Shared set-up of the rendering tests: a drawing with its window view on a recording canvas
// that also rasterises, a stand-in stroke font whose every character is one vertical stroke of
// the full cell height (so a text's pixel height can be read off the calls), and helpers that
// read the recorded calls back.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "document/DrawingView.h"
#include "document/RenderContext.h"
#include "platform/headless/RecordingCanvas.h"

namespace orvel::test {

/// Every code draws one stroke from (0, 0) up to (0, 100).
class BarGlyphs final : public StrokeGlyphSource {
 public:
  std::span<const std::uint8_t> Glyph(std::uint16_t) const override { return kBar; }
  std::uint16_t FullWidth(std::uint8_t b) const override { return static_cast<std::uint16_t>(0x8200 | b); }

 private:
  static constexpr std::uint8_t kBarBytes[4] = {0x00, 0x80, 0x80, 100};
  static constexpr std::span<const std::uint8_t> kBar{kBarBytes, 4};
};

struct RenderFixture {
  explicit RenderFixture(int width = 400, int height = 300)
      : settings(DefaultRenderSettings()),
        drawing(DrawingLimits::FromMemory(1000)),
        canvas(width, height, settings.penColors[kPenScreen]),
        view(canvas, settings) {
    EXPECT_TRUE(drawing.Allocate());
    drawing.Reset();
    view.SetClientSize(width, height);
    view.view.zoom = 1.0;
    view.glyphs = &glyphs;
    view.context().glyphs = &glyphs;
    view.AttachDrawing(drawing);
  }
  RenderContext& ctx() { return view.context(); }
  ViewPainter& painter() { return view.painter(); }

  RenderSettings settings;
  BarGlyphs glyphs;
  Drawing drawing;
  RecordingCanvas canvas;
  DrawingView view;
};

/// The calls recorded since the last clear, as one string per call.
inline std::vector<std::string> CallsOf(RecordingCanvas& c) { return c.Calls(); }

/// Calls of a given name prefix ("LineTo(", "Arc(", ...).
inline std::vector<std::string> CallsNamed(const RecordingCanvas& c, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& s : c.Calls())
    if (s.rfind(prefix, 0) == 0) out.push_back(s);
  return out;
}

/// The MoveTo and LineTo calls only, in order.
inline std::vector<std::string> PathCalls(const RecordingCanvas& c) {
  std::vector<std::string> out;
  for (const auto& s : c.Calls())
    if (s.rfind("MoveTo(", 0) == 0 || s.rfind("LineTo(", 0) == 0) out.push_back(s);
  return out;
}

/// Whether the path calls hold a move to a immediately followed by a line to b.
inline bool HasStroke(const RecordingCanvas& c, const std::string& a, const std::string& b) {
  const auto calls = PathCalls(c);
  for (std::size_t i = 0; i + 1 < calls.size(); ++i)
    if (calls[i] == a && calls[i + 1] == b) return true;
  return false;
}

/// The integer arguments of a recorded call "Name(a,b,...)".
inline std::vector<int> IntsOf(const std::string& call) {
  std::vector<int> v;
  const auto open = call.find('(');
  std::size_t i = open + 1;
  while (i < call.size()) {
    char* end = nullptr;
    const long n = std::strtol(call.c_str() + i, &end, 10);
    if (end == call.c_str() + i) break;
    v.push_back(static_cast<int>(n));
    i = static_cast<std::size_t>(end - call.c_str()) + 1;
  }
  return v;
}

}  // namespace orvel::test
