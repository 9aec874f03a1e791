// What the plotter, PDF and printer outputs share besides the annotation figures: the files
// they expand (title frames and symbols, looked up below the folders the settings name), the
// stroke-font text walk with its exact directions, the ellipse chords and the gathering of
// curve chains into fixed buffers (hatching chains and the symbol transform come from the
// drawing layer). Every output reads the drawing window's
// arrays directly and draws elements of every shown page through the current page's mapping.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string_view>

#include "annotation/StrokeFont.h"
#include "annotation/SymbolFile.h"
#include "document/ChainRecords.h"
#include "document/Drawing.h"
#include "document/SymbolPlacement.h"
#include "document/TitleFrameFile.h"

namespace orvel {

/// The files an output expands, read below the Settings' SymbolFolder and TitleFolder.
struct OutputFiles {
  OutputFiles();
  SymbolFolder symbols;
  TitleFrameFolder titles;
  /// The title frame named by a page (null when it has none, is missing or is foreign).
  std::shared_ptr<const TitleFrameContent> TitleFrameOf(const Drawing& doc, int page);
};

/// Said once an output is made without the elements that had a coordinate past what its file
/// or device can hold (%d: how many); held to the limit, such a coordinate would draw the
/// element somewhere else.
inline constexpr const char* kOutOfRangeSkippedFormat =
    "座標が出力できる範囲を超える要素 %d 個は出力しませんでした。";

/// Which elements an output leaves out: the main window's show switches of dimensions
/// (kinds 16-31) and notes (32-47).
struct OutputFilter {
  bool dimensionsShown = true;
  bool notesShown = true;
};

/// True for a live element of a shown page that the filter keeps.
bool IsOutputElement(const Drawing& doc, int index, const OutputFilter& filter);

/// The direction of a text angle: exactly (1, 0) at 0 and (0, 1) at π/2.
void TextDirection(double angle, double& c, double& s);

struct StrokeTextRun {
  double height = 1.0;       // cell height and advance, in the caller's units
  double angle = 0.0;        // radians
  bool slanted = false;
  double slantFactor = 0.0;  // tan of the slant angle
  bool drawableCodesOnly = true;  // the plotter's rule; printing draws every glyph
};

/// Visits each stroke of a text in the built-in font as a pair of points, stroke(x1, y1, x2,
/// y2); each character advances one height along the direction whether it has a glyph or not.
/// Inline: the outputs call it for every stroke of every text.
template <class Stroke>
void ForEachTextStroke(std::string_view text, double x, double y, const StrokeTextRun& run, Stroke&& stroke) {
  const StrokeFont& font = StrokeFont::BuiltIn();
  double c, s;
  TextDirection(run.angle, c, s);
  const double u = run.height / kStrokeGlyphCell;
  std::size_t pos = 0;
  while (const auto code = NextTextCode(text, pos)) {
    // Codes outside the font's table have no glyph and only take their cell.
    const bool drawable = !run.drawableCodesOnly || IsDrawableDoubleByteCode(*code);
    if (const auto glyph = drawable ? font.Glyph(*code) : std::nullopt) {
      double px = x, py = y;
      for (int i = 0; i < glyph->PointCount(); ++i) {
        const StrokePoint p = glyph->Point(i);
        const double gx = p.x + (run.slanted ? p.y * run.slantFactor : 0.0);
        const double gy = p.y;
        const double wx = x + u * (gx * c - gy * s), wy = y + u * (gx * s + gy * c);
        if (!p.penUp) stroke(px, py, wx, wy);
        px = wx, py = wy;
      }
    }
    x += run.height * c;
    y += run.height * s;
  }
}

namespace output_shapes {
inline constexpr double kEllipseStep = std::numbers::pi / 36;  // 5°
inline constexpr double kEllipseEndSlack = 0.00005;
inline constexpr int kMaxEllipseChords = 144;

/// The cosines and sines of the parameters an ellipse arc's chords end at, for one start and
/// end: kept for the next ellipse of the same ends (whole ellipses all have them), since the
/// same parameters give the very same numbers. One per thread, as outputs are made on several.
struct EllipseTurns {
  std::uint64_t start = ~std::uint64_t{0}, end = ~std::uint64_t{0};  // a NaN's bits at first
  bool filled = false;
  int count = 0;
  double c[kMaxEllipseChords + 2], s[kMaxEllipseChords + 2];

  void Add(double t) { c[count] = std::cos(t), s[count] = std::sin(t), ++count; }
};

/// The calling thread's turns for start and end.
const EllipseTurns& EllipseTurnsOf(double start, double end);
}  // namespace output_shapes

/// The chords of an ellipse arc (seven kind-5 doubles): 5° parameter steps from start, the
/// last chord ending exactly at end (so it spans up to 10°). visit(x, y) gets each point, the
/// first being the start point. Inline, as the text strokes are.
template <class Visit>
void ForEachEllipsePoint(const EllipseGeometry& e, Visit&& visit) {
  const double cf = std::cos(e.rotation), sf = std::sin(e.rotation);
  const output_shapes::EllipseTurns& turns = output_shapes::EllipseTurnsOf(e.start, e.end);
  for (int k = 0; k < turns.count; ++k) {
    const double a = e.a * turns.c[k], b = e.b * turns.s[k];
    if (e.rotation == 0) visit(e.cx + a, e.cy + b);
    else visit(e.cx + a * cf - b * sf, e.cy + a * sf + b * cf);
  }
}

/// The points of a curve chain starting at index, at most kMaxCurvePoints; index is left on
/// the chain's last record. Returns the number of points written to xs/ys.
int GatherCurvePoints(const Drawing& doc, int& index, float* xs, float* ys);

}  // namespace orvel
