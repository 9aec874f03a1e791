// The paper box of an output's elements and the warning of the outputs.
#include "output/OutputBounds.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "document/AnnotationFigures.h"
#include "document/ChainRecords.h"
#include "document/EntityRecords.h"
#include "document/EntityRender.h"
#include "document/FigureSizes.h"
#include "document/RunState.h"
#include "document/SymbolPlacement.h"
#include "output/PlotWriter.h"
#include "output/PrinterPage.h"
#include "platform/AngleTurns.h"
#include "platform/Warning.h"

namespace orvel {

void PaperBox::Add(double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  xMin = std::min(xMin, x), xMax = std::max(xMax, x);
  yMin = std::min(yMin, y), yMax = std::max(yMax, y);
}

namespace {

constexpr double kHalfTurn = std::numbers::pi;

/// Gathers a box in the coordinates of what it is given.
class BoxSink final : public FigureSink {
 public:
  BoxSink(PaperBox& box, double textScale) : box_(box), textScale_(textScale) {}
  /// Whether the texts that follow are slanted, as the element they belong to draws them.
  void SetSlanted(bool slanted) { slanted_ = slanted; }

  bool Line(double x1, double y1, double x2, double y2) override {
    box_.Add(x1, y1);
    box_.Add(x2, y2);
    return true;
  }
  bool Circle(double cx, double cy, double r) override {
    box_.Add(cx - r, cy - r);
    box_.Add(cx + r, cy + r);
    return true;
  }
  /// The ends of the arc and the points of its circle at each quarter turn it passes.
  bool Arc(double cx, double cy, double r, double start, double end) override {
    if (!std::isfinite(start) || !std::isfinite(end)) return true;
    // Turns are counted, not stepped, and at most a turn's quarters are taken: the angles of a
    // damaged file may lie so far out that a turn is lost in their rounding.
    end = WithTurns(end, TurnsUpTo(end, start, 2 * kHalfTurn), 2 * kHalfTurn);
    box_.Add(cx + r * std::cos(start), cy + r * std::sin(start));
    box_.Add(cx + r * std::cos(end), cy + r * std::sin(end));
    double q = std::ceil(start / (kHalfTurn / 2)) * (kHalfTurn / 2);
    for (int quarters = 0; q < end && q < start + 2 * kHalfTurn && quarters < 5; q += kHalfTurn / 2, ++quarters)
      box_.Add(cx + r * std::cos(q), cy + r * std::sin(q));
    return true;
  }
  bool Text(std::string_view sjis, double x, double y, double angle, double height, bool) override {
    StrokeTextRun run;
    run.height = height * textScale_;
    run.angle = angle;
    run.slanted = slanted_;
    run.slantFactor = TheRunState().slantFactor;
    run.drawableCodesOnly = false;
    ForEachTextStroke(sjis, x, y, run, [&](double x1, double y1, double x2, double y2) { Line(x1, y1, x2, y2); });
    return true;
  }

 private:
  PaperBox& box_;
  double textScale_;
  bool slanted_ = false;
};

/// The box in world coordinates of the elements; title frames apart.
void AddElements(const Drawing& doc, const PageRecord& page, const OutputFilter& filter, OutputFiles& files, int only,
                 PaperBox& world) {
  BoxSink sink(world, page.dimensionScale);
  const FigureSizes sizes = FigureSizesFromSettings(page.dimensionScale);
  for (int i = 0; i < doc.Count(); ++i) {
    if (!IsOutputElement(doc, i, filter) || (only >= 0 && doc.Header(i).Page() != only)) continue;
    const EntityHeader& h = doc.Header(i);
    const EntityGeometry& g = doc.Geometry(i);
    const bool construction = h.LineType() == kLineConstruction;
    switch (h.Type()) {
      case kEntityLine:
        if (!construction) sink.Line(g.D(0), g.D(1), g.D(2), g.D(3));
        break;
      case kEntityCircle:
        if (!construction) sink.Circle(g.D(0), g.D(1), g.D(2));
        break;
      case kEntityArc:
        if (!construction) sink.Arc(g.D(0), g.D(1), g.D(2), g.D(3), g.D(4));
        break;
      case kEntitySymbol: {
        const SymbolGeometry s = GetSymbol(g);
        const auto records = files.symbols.Load(doc.GetPoolString(s.name));
        if (!records) break;
        for (const SymbolPrimitive& rec : *records) {
          const SymbolPrimitive p = PlaceSymbolPrimitive(rec, s.x, s.y, s.angle, s.scale);
          if (p.kind == 1) sink.Line(p.v[0], p.v[1], p.v[2], p.v[3]);
          else if (p.kind == 2) sink.Circle(p.v[0], p.v[1], p.v[2]);
          else if (p.kind == 3) sink.Arc(p.v[0], p.v[1], p.v[2], p.v[3], p.v[4]);
        }
        break;
      }
      case kEntityEllipse:
        if (!construction) ForEachEllipsePoint(GetEllipse(g), [&](double x, double y) { world.Add(x, y); });
        break;
      case kEntityCurve: {
        float xs[kMaxCurvePoints], ys[kMaxCurvePoints];
        const int n = GatherCurvePoints(doc, i, xs, ys);
        if (n < 2) break;
        std::vector<float> px(std::size_t(kCurveStepsPerSpan) * n), py(px.size());
        const int m = CurvePolyline(xs, ys, n, px.data(), py.data());
        for (int k = 0; k < m; ++k) world.Add(px[std::size_t(k)], py[std::size_t(k)]);
        break;
      }
      case kEntityHatching:
        ForEachHatchSegment(doc, i, [&](const FloatSegment& s) { sink.Line(s.x1, s.y1, s.x2, s.y2); });
        break;
      default:
        if ((h.Type() >= 16 && h.Type() <= 24) || (h.Type() >= 32 && h.Type() <= 37)) {
          // The plot and the print slant an annotation's texts by its own flag.
          sink.SetSlanted(h.Slanted());
          BuildAnnotationFigure(doc, h, g, sizes, FigureOptions{}, sink);
          sink.SetSlanted(false);
        }
        break;
    }
  }
}

/// The sheet of a paper code in millimetres, its orientation applied.
std::pair<double, double> SheetMm(int paper, bool portrait) {
  const PaperUnits u = PaperUnitsOf(paper);
  const double a = u.width / 10.0, b = u.height / 10.0;  // portrait: a < b
  return portrait ? std::pair{a, b} : std::pair{b, a};
}

}  // namespace

PaperBox OutputPaperBox(const Drawing& doc, int mapping, const OutputFilter& filter, OutputFiles& files, int only) {
  const PageRecord& page = doc.Page(mapping);
  PaperBox world;
  AddElements(doc, page, filter, files, only, world);
  PaperBox paper;
  if (!world.Empty()) {
    paper.Add((world.xMin - page.titleBaseX) * page.drawingScale, (world.yMin - page.titleBaseY) * page.drawingScale);
    paper.Add((world.xMax - page.titleBaseX) * page.drawingScale, (world.yMax - page.titleBaseY) * page.drawingScale);
  }
  // A title frame holds paper millimetres from the page's base point already; its texts are
  // as high as they are stored.
  if (const auto frame = files.TitleFrameOf(doc, mapping)) {
    BoxSink sink(paper, 1.0);
    for (const TitleFrameRecord& r : frame->records) {
      switch (r.Kind()) {
        case 1: sink.Line(r.d[0], r.d[1], r.d[2], r.d[3]); break;
        case 2: sink.Circle(r.d[0], r.d[1], r.d[2]); break;
        case 3: sink.Arc(r.d[0], r.d[1], r.d[2], r.d[3], r.d[4]); break;
        case 32:
          if (r.textSlot != -1) sink.Text(r.text, r.note[0], r.note[1], r.note[2], r.note[3], false);
          break;
        default: break;
      }
    }
  }
  return paper;
}

bool ReachesOutside(const PaperBox& box, double xMin, double yMin, double xMax, double yMax) {
  if (box.Empty()) return false;
  return box.xMin < xMin - kOutsideTolerance || box.yMin < yMin - kOutsideTolerance ||
         box.xMax > xMax + kOutsideTolerance || box.yMax > yMax + kOutsideTolerance;
}

bool WarnIfOutsidePlotArea(const Drawing& doc, const OutputFilter& filter) {
  const int current = doc.CurrentPage();
  const PageRecord& page = doc.Page(current);
  const PlotArea area = PlotAreaFor(page.paper, page.orientation);
  OutputFiles files;
  if (!ReachesOutside(OutputPaperBox(doc, current, filter, files), area.xMin, area.yMin, area.xMax, area.yMax))
    return false;
  ShowWarning(kOutsidePlotAreaText);
  return true;
}

bool WarnIfOutsidePdfSheet(const Drawing& doc) {
  const int current = doc.CurrentPage();
  const PageRecord& page = doc.Page(current);
  // The sheet is A3 (A4 for A4 pages); A0 to A2 are reduced onto it, so it holds their paper.
  const int sheetPaper = page.paper >= kPaperA0 && page.paper <= kPaperA4 ? page.paper : kPaperA3;
  const auto [w, h] = SheetMm(sheetPaper, page.orientation != 0);
  OutputFiles files;
  if (!ReachesOutside(OutputPaperBox(doc, current, OutputFilter{}, files), 0, 0, w, h)) return false;
  ShowWarning(kOutsidePaperText);
  return true;
}

bool WarnIfOutsidePrinterPaper(const Drawing& doc, const OutputFilter& filter, int moveX, int moveY, bool multi) {
  const PageRecord& current = doc.Page(doc.CurrentPage());
  const auto [w, h] = SheetMm(current.paper, current.orientation != 0);
  // The printer moves everything by the settings' shift; the paper stays where it is.
  const double dx = moveX / 10.0, dy = moveY / 10.0;
  OutputFiles files;
  std::vector<std::pair<int, int>> printed;  // mapping page, only page
  if (multi) {
    for (int p = 0; p < kPageCount; ++p)
      if (doc.PageUsed(p) && doc.PageShown(p)) printed.emplace_back(p, p);
  } else {
    printed.emplace_back(doc.CurrentPage(), -1);
  }
  for (const auto& [mapping, only] : printed) {
    if (ReachesOutside(OutputPaperBox(doc, mapping, filter, files, only), -dx, -dy, w - dx, h - dy)) {
      ShowWarning(kOutsidePaperText);
      return true;
    }
  }
  return false;
}

}  // namespace orvel
