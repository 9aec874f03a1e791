// Shapes and files shared by the outputs.
#include "output/OutputShapes.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <numbers>

#include "annotation/StrokeFont.h"
#include "document/DocumentTolerance.h"
#include "document/EntityRender.h"
#include "platform/Settings.h"

namespace orvel {

namespace {
constexpr double kEllipseStep = std::numbers::pi / 36;  // 5°
constexpr double kEllipseEndSlack = 0.00005;
constexpr int kMaxEllipseChords = 144;
}  // namespace

OutputFiles::OutputFiles()
    : symbols(Settings.SymbolFolder), titles(Settings.TitleFolder, &ParseValidTitleFrame) {}

std::shared_ptr<const TitleFrameContent> OutputFiles::TitleFrameOf(const Drawing& doc, int page) {
  const std::int32_t name = doc.Page(page).titleFrameName;
  if (name < 0) return nullptr;
  return titles.Load(doc.GetPoolString(name));
}

bool IsOutputElement(const Drawing& doc, int i, const OutputFilter& filter) {
  const EntityHeader& h = doc.Header(i);
  if (!doc.PageShown(h.Page()) || doc.State(i).Erased()) return false;
  const int kind = h.Type();
  if (kind >= 16 && kind <= 31 && !filter.dimensionsShown) return false;
  if (kind >= 32 && kind <= 47 && !filter.notesShown) return false;
  return true;
}

void TextDirection(double angle, double& c, double& s) {
  if (angle == 0) {
    c = 1, s = 0;
  } else if (angle == std::numbers::pi / 2) {
    c = 0, s = 1;
  } else {
    c = std::cos(angle), s = std::sin(angle);
  }
}

void ForEachTextStroke(std::string_view text, double x, double y, const StrokeTextRun& run,
                       const std::function<void(double, double, double, double)>& stroke) {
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

namespace {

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

const EllipseTurns& EllipseTurnsOf(double start, double end) {
  thread_local EllipseTurns turns;
  const auto startBits = std::bit_cast<std::uint64_t>(start), endBits = std::bit_cast<std::uint64_t>(end);
  if (turns.filled && turns.start == startBits && turns.end == endBits) return turns;
  turns.count = 0;
  turns.Add(start);
  // A damaged record could ask for endless chords: more than two turns end at once.
  if (std::isfinite(start) && std::isfinite(end)) {
    int chords = 0;
    for (double t = start + kEllipseStep;; t += kEllipseStep) {
      if (t + kEllipseStep > end + kEllipseEndSlack || ++chords > kMaxEllipseChords) {
        turns.Add(end);
        break;
      }
      turns.Add(t);
    }
  }
  turns.start = startBits, turns.end = endBits, turns.filled = true;
  return turns;
}

}  // namespace

void ForEachEllipsePoint(const EllipseGeometry& e, const std::function<void(double, double)>& visit) {
  const double cf = std::cos(e.rotation), sf = std::sin(e.rotation);
  const EllipseTurns& turns = EllipseTurnsOf(e.start, e.end);
  for (int k = 0; k < turns.count; ++k) {
    const double a = e.a * turns.c[k], b = e.b * turns.s[k];
    if (e.rotation == 0) visit(e.cx + a, e.cy + b);
    else visit(e.cx + a * cf - b * sf, e.cy + a * sf + b * cf);
  }
}

int GatherCurvePoints(const Drawing& doc, int& index, float* xs, float* ys) {
  const std::vector<FloatPoint> points = CurveChainPoints(doc, index);
  index = doc.ChainEnd(index);
  const int n = std::min(static_cast<int>(points.size()), kMaxCurvePoints);
  for (int j = 0; j < n; ++j) xs[j] = points[static_cast<std::size_t>(j)].x, ys[j] = points[static_cast<std::size_t>(j)].y;
  return n;
}

}  // namespace orvel
