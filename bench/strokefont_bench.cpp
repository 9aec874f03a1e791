// links: orvel_annotation
// small-size:
// Stroke font throughput: glyph lookups and text stroking of a mixed Japanese text, the work
// the screen redraw does for every note and dimension text. The text is stroked at n and 4n
// characters; the last line "ratio stroke-growth VALUE" is the 4n time over four times the n
// time (1 for stroking that grows linearly with the text).
#include <chrono>
#include <cstdio>
#include <string>

#include "annotation/StrokeFont.h"

namespace {

/// Strokes "Ａ亜あ１φ" and ASCII, repeated into a line of chunks pieces, 200 times; prints and
/// returns the seconds.
double StrokeSeconds(int chunks) {
  using namespace orvel;
  std::string text;
  for (int i = 0; i < chunks; ++i) text += "\x82\x60\x88\x9F\x82\xA0\x82\x50\x83\xD3" "R12.5 C0.5 ";
  StrokeTextStyle style;
  style.height = 3.5;
  style.angle = 0.3;
  const int runs = 200;
  std::size_t segments = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (int r = 0; r < runs; ++r) {
    StrokeTextVertices(StrokeFont::BuiltIn(), text, 0, 0, style, [&](const StrokeVertex& v) {
      if (!v.penUp) ++segments;
    });
  }
  const auto t1 = std::chrono::steady_clock::now();
  const double sec = std::chrono::duration<double>(t1 - t0).count();
  const double chars = static_cast<double>(StrokeTextCharCount(text)) * runs;
  std::printf("stroked %.0f characters (%zu segments) in %.3f s: %.1f M characters/s\n", chars, segments,
              sec, chars / sec / 1e6);
  return sec;
}

}  // namespace

int main() {
  using namespace orvel;
  const double stroke = StrokeSeconds(200), stroke4 = StrokeSeconds(800);
  std::size_t found = 0;
  const auto t2 = std::chrono::steady_clock::now();
  for (int r = 0; r < 50; ++r) {
    for (unsigned c = 0x8140; c <= 0xEA9E; ++c) found += StrokeFont::BuiltIn().Glyph(c) ? 1 : 0;
  }
  const auto t3 = std::chrono::steady_clock::now();
  std::printf("%zu glyph lookups in %.3f s\n", found, std::chrono::duration<double>(t3 - t2).count());
  std::printf("ratio stroke-growth %.2f\n", stroke4 / (4 * stroke));
  return 0;
}
