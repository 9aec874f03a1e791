// The printer page renderer.
#include "output/PrinterPage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "document/ChildForm.h"
#include "document/DocumentTolerance.h"
#include "document/EntityRender.h"
#include "document/FolderFile.h"
#include "document/SymbolPlacement.h"
#include "platform/Settings.h"
#include "platform/SjisWidth.h"

namespace orvel {

namespace {

constexpr double kDegree = kPi / 180;
constexpr double kPageRadToDeg = 57.29577951308232;
constexpr int kCurveChordsPerSpan = 20;
constexpr int kMinTextCell = 1;
constexpr int kMaxTextCell = 1000;
/// A damaged arc could ask for endless chords: two turns at the finest step are the most.
constexpr int kMaxArcChords = 2 * 2880;
/// Segments are clipped to the paper where their ends lie within this: the clipping's products
/// stay finite.
constexpr double kClipLimit = 1e150;
/// The title frame's records, when one of them is left out.
constexpr int kTitleFrameElement = -1;

/// Truncated towards zero, as every point handed to the pen is (the callers keep it within
/// kPagePenLimit).
std::int32_t ToPen(double v) { return static_cast<std::int32_t>(std::clamp(v, -kPagePenLimit, kPagePenLimit)); }

bool FiniteXY(double a, double b) { return std::isfinite(a) && std::isfinite(b); }
/// Whether a page point lies within the pen's range (NaN does not).
bool WithinPen(double x, double y) { return std::fabs(x) <= kPagePenLimit && std::fabs(y) <= kPagePenLimit; }

/// The chord angle of a circle or arc by its radius in page units.
double ChordStep(double r) {
  if (r < 16) return 10 * kDegree;
  if (r < 3200) return 2 * kDegree;
  if (r < 6400) return 1 * kDegree;
  if (r < 12800) return 0.5 * kDegree;
  if (r < 25600) return 0.25 * kDegree;
  return 0.125 * kDegree;
}

/// The quadrant 1-4 of an angle (5 and more from 2π on), a negative angle first raised a turn.
int Quadrant(double a) {
  if (a < 0) a += kTwoPi;
  return static_cast<int>(std::clamp(a * 2 / kPi + 1, -8.0, 8.0));
}

}  // namespace

PaperUnits PaperUnitsOf(int paper) {
  static constexpr PaperUnits kSizes[] = {{8410, 11890}, {5940, 8410}, {4200, 5940}, {2970, 4200}, {2100, 2970}};
  return paper >= 0 && paper <= 4 ? kSizes[paper] : kSizes[kPaperA4];
}

std::string PrinterFontFace(const std::string& face) {
  // The Windows faces the settings name by default are not on Linux: the IPA fonts stand for
  // them, as on screen.
  if (face.empty() || face == kDefaultPrinterFont) return "IPAGothic";
  if (face == "ＭＳ 明朝") return "IPAMincho";
  return face;
}

PrintSettings PrintSettingsOf(TChildForm& window) {
  PrintSettings s;
  s.lineWidth = Settings.LineWidth;
  s.moveX = Settings.PrnMoveX;
  s.moveY = Settings.PrnMoveY;
  s.trueType = Settings.TrueType != 0;
  s.font = Settings.Font;
  s.colorPrint = Settings.ColorPrint;
  const RenderContext& ctx = window.context();
  const RenderSettings& render = ctx.painter.settings();
  s.penColors = render.penColors;
  s.slantFactor = render.slantFactor;
  s.filter.dimensionsShown = render.dimensionsShown;
  s.filter.notesShown = render.notesShown;
  s.sizes = ctx.sizes;
  return s;
}

PrinterPageRenderer::PrinterPageRenderer(const Drawing& doc, const PrintSettings& settings, TQMLine& pen,
                                         OutputFiles& files, const PrintPageContext& context)
    : doc_(doc), settings_(settings), pen_(pen), files_(files), ctx_(context),
      page_(doc.Page(context.printedPage)) {}

PrinterPageRenderer::PagePoint PrinterPageRenderer::WorldToPage(double x, double y) const {
  double px = (x - page_.titleBaseX) * ctx_.pageScale / kPageUnit;
  double py = ctx_.paperHeight - (y - page_.titleBaseY) * ctx_.pageScale / kPageUnit;
  // Half a unit away from zero: the pen's truncation then rounds to the nearest unit.
  px += px >= 0 ? 0.5 : -0.5;
  py += py >= 0 ? 0.5 : -0.5;
  return {px + settings_.moveX, py - settings_.moveY};
}

int PrinterPageRenderer::PaperOutcode(double px, double py) const {
  int code = 0;
  if (px < 0) code = 1;
  else if (px > ctx_.paperWidth) code = 2;
  if (py < 0) code |= 4;
  if (py > ctx_.paperHeight) code |= 8;
  return code;
}

void PrinterPageRenderer::PrintClippedSegment(double x1, double y1, double x2, double y2) {
  if (!(std::fabs(x1) <= kClipLimit && std::fabs(y1) <= kClipLimit && std::fabs(x2) <= kClipLimit &&
        std::fabs(y2) <= kClipLimit)) {
    Overflow();
    return;
  }
  for (;;) {
    int c1 = PaperOutcode(x1, y1), c2 = PaperOutcode(x2, y2);
    if ((c1 | c2) == 0) break;
    if ((c1 & c2) != 0) return;
    if (c2 == 0) {
      std::swap(x1, x2), std::swap(y1, y2);
      std::swap(c1, c2);
    }
    if (c2 & 1) {
      y2 = y1 + (y2 - y1) * (0 - x1) / (x2 - x1), x2 = 0;
    } else if (c2 & 2) {
      y2 = y1 + (y2 - y1) * (ctx_.paperWidth - x1) / (x2 - x1), x2 = ctx_.paperWidth;
    } else if (c2 & 4) {
      x2 = x1 + (x2 - x1) * (0 - y1) / (y2 - y1), y2 = 0;
    } else {
      x2 = x1 + (x2 - x1) * (ctx_.paperHeight - y1) / (y2 - y1), y2 = ctx_.paperHeight;
    }
  }
  pen_.MoveTo(ToPen(x1), ToPen(y1));
  pen_.LineTo(ToPen(x2), ToPen(y2));
}

void PrinterPageRenderer::PrintStrokeTo(double px, double py, bool start) {
  if (!FiniteXY(px, py)) return;
  if (start) {
    previous_ = {px, py};
    pen_.MoveTo(ToPen(px), ToPen(py));
  }
  // A chord beyond one paper edge only moves the pen; the canvas clips every other.
  if ((PaperOutcode(previous_.x, previous_.y) & PaperOutcode(px, py)) != 0) pen_.MoveTo(ToPen(px), ToPen(py));
  else pen_.LineTo(ToPen(px), ToPen(py));
  previous_ = {px, py};
}

void PrinterPageRenderer::PrintCircle(double cx, double cy, double r) {
  if (cx + r < 0 || cx - r > ctx_.paperWidth || cy + r < 0 || cy - r > ctx_.paperHeight) return;
  // Its chords reach the paper: every point of them must be one the pen can take.
  if (!WithinPen(std::fabs(cx) + std::fabs(r), std::fabs(cy) + std::fabs(r))) {
    Overflow();
    return;
  }
  const double step = ChordStep(r);
  PrintStrokeTo(cx + r, cy, true);
  for (int k = 1; k * step < kTwoPi; ++k) PrintStrokeTo(cx + r * std::cos(k * step), cy - r * std::sin(k * step), false);
  PrintStrokeTo(cx + r * std::cos(kTwoPi), cy - r * std::sin(kTwoPi), false);
}

void PrinterPageRenderer::PrintArc(double cx, double cy, double r, double a1, double a2) {
  if (!WithinPen(std::fabs(cx) + std::fabs(r), std::fabs(cy) + std::fabs(r)) || !FiniteXY(a1, a2)) {
    // An arc of no number, or one whose circle the pen cannot take, unless it is far off the
    // paper: then nothing of it was to be drawn.
    const bool off = cx + std::fabs(r) < 0 || cx - std::fabs(r) > ctx_.paperWidth || cy + std::fabs(r) < 0 ||
                     cy - std::fabs(r) > ctx_.paperHeight;
    if (!off) Overflow();
    return;
  }
  const PagePoint s{cx + r * std::cos(a1), cy - r * std::sin(a1)};
  const PagePoint e{cx + r * std::cos(a2), cy - r * std::sin(a2)};
  double left = std::min(s.x, e.x), right = std::max(s.x, e.x);
  double top = std::min(s.y, e.y), bottom = std::max(s.y, e.y);
  const int q1 = Quadrant(a1), q2 = std::min(Quadrant(a2), 4);
  if (q1 == q2) {
    left = cx - r, right = cx + r, top = cy - r, bottom = cy + r;
  } else if (q1 >= 1 && q1 <= 4) {
    // Leaving quadrant q passes the circle's extreme at q × 90°.
    for (int q = q1, n = 0; q != q2 && n < 4; q = q % 4 + 1, ++n) {
      switch (q) {
        case 1: top = cy - r; break;
        case 2: left = cx - r; break;
        case 3: bottom = cy + r; break;
        default: right = cx + r; break;
      }
    }
  }
  if (right < 0 || left > ctx_.paperWidth || bottom < 0 || top > ctx_.paperHeight) return;
  const double step = ChordStep(r);
  PrintStrokeTo(s.x, s.y, true);
  for (int k = 1; k <= kMaxArcChords && a1 + k * step < a2; ++k)
    PrintStrokeTo(cx + r * std::cos(a1 + k * step), cy - r * std::sin(a1 + k * step), false);
  PrintStrokeTo(e.x, e.y, false);
}

void PrinterPageRenderer::PrintWorldLine(double x1, double y1, double x2, double y2) {
  const PagePoint a = WorldToPage(x1, y1), b = WorldToPage(x2, y2);
  PrintClippedSegment(a.x, a.y, b.x, b.y);
}

void PrinterPageRenderer::PrintWorldCircle(double cx, double cy, double r) {
  const PagePoint c = WorldToPage(cx, cy);
  PrintCircle(c.x, c.y, PageLength(r));
}

void PrinterPageRenderer::PrintWorldArc(double cx, double cy, double r, double a1, double a2) {
  const PagePoint c = WorldToPage(cx, cy);
  PrintArc(c.x, c.y, PageLength(r), a1, a2);
}

void PrinterPageRenderer::SetPrintPen(int lineType, int pen, int widthFlag) {
  if (lineType == kLineOldThick) {
    lineType = kLineSolid;
    if (widthFlag == 0) widthFlag = 1;
  }
  pen_.SetWidth((widthFlag + 1) * (settings_.lineWidth + 1));
  if (settings_.colorPrint && pen == 7) pen = 0;
  if (pen >= 0 && pen < kPenCount) pen_.TargetCanvas->SetPenColor(settings_.penColors[static_cast<std::size_t>(pen)]);
  switch (lineType) {
    case 0: pen_.SetStyle(lsSolid); break;
    case 1: pen_.SetStyle(lsDash); break;
    case 2: pen_.SetStyle(lsDot); break;
    case 3: pen_.SetStyle(lsDashDot); break;
    case 4: pen_.SetStyle(lsDashDotDot); break;
    default: break;
  }
}

void PrinterPageRenderer::PrintSymbol(double x, double y, double angle, double scale, std::int32_t nameIndex,
                                      int pen) {
  const std::string name(doc_.GetPoolString(nameIndex));
  const auto path = ResolveFolderFile(Settings.SymbolFolder, name);
  std::error_code error;
  if (!path || !std::filesystem::exists(*path, error)) {
    SetPrintPen(0, pen, 0);
    PrintText(x, y, 0, 1.0, false, name);
    return;
  }
  const auto records = files_.symbols.Load(name);
  if (!records) return;
  for (const SymbolPrimitive& rec : *records) {
    SetPrintPen(rec.lineType, pen, rec.width);
    const SymbolPrimitive p = PlaceSymbolPrimitive(rec, x, y, angle, scale, SymbolArcFold::WhenTurned);
    switch (p.kind) {
      case 1: PrintWorldLine(p.v[0], p.v[1], p.v[2], p.v[3]); break;
      case 2: PrintWorldCircle(p.v[0], p.v[1], p.v[2]); break;
      case 3: PrintWorldArc(p.v[0], p.v[1], p.v[2], p.v[3], p.v[4]); break;
      default: break;
    }
  }
}

void PrinterPageRenderer::PrintEllipse(const EllipseGeometry& e) {
  const PagePoint c = WorldToPage(e.cx, e.cy);
  const double reach = PageLength(std::max(std::fabs(e.a), std::fabs(e.b)));
  if (c.x + reach < 0 || c.x - reach > ctx_.paperWidth || c.y + reach < 0 || c.y - reach > ctx_.paperHeight) return;
  if (!WithinPen(std::fabs(c.x) + reach, std::fabs(c.y) + reach) || !FiniteXY(e.rotation, e.start + e.end)) {
    Overflow();
    return;
  }
  bool first = true;
  ForEachEllipsePoint(e, [&](double x, double y) {
    const PagePoint p = WorldToPage(x, y);
    PrintStrokeTo(p.x, p.y, first);
    first = false;
  });
}

void PrinterPageRenderer::PrintCurve(int& index) {
  float xs[kMaxCurvePoints], ys[kMaxCurvePoints];
  const int n = GatherCurvePoints(doc_, index, xs, ys);
  if (n < 1) return;
  constexpr int kMaxPoints = kCurveChordsPerSpan * (kMaxCurvePoints - 1) + 1;
  float px[kMaxPoints], py[kMaxPoints];
  const int m = CurvePolyline(xs, ys, n, px, py, kCurveChordsPerSpan);
  for (int k = 0; k < m; ++k) {
    const PagePoint p = WorldToPage(px[k], py[k]);
    if (!WithinPen(p.x, p.y)) {
      Overflow();
      return;
    }
  }
  for (int k = 0; k < m; ++k) {
    const PagePoint p = WorldToPage(px[k], py[k]);
    PrintStrokeTo(p.x, p.y, k == 0);
  }
}

void PrinterPageRenderer::PrintHatch(int& index) {
  ForEachHatchSegment(doc_, index, [&](const FloatSegment& s) { PrintWorldLine(s.x1, s.y1, s.x2, s.y2); });
}

void PrinterPageRenderer::PrintText(double x, double y, double angle, double height, bool slant,
                                    std::string_view text) {
  if (settings_.trueType) PrintTrueTypeText(x, y, angle, height, slant, text);
  else PrintStrokeText(x, y, angle, height, slant, text);
}

void PrinterPageRenderer::PrintStrokeText(double x, double y, double angle, double height, bool slant,
                                          std::string_view text) {
  StrokeTextRun run;
  run.height = height * page_.dimensionScale;
  run.angle = angle;
  run.slanted = slant;
  run.slantFactor = settings_.slantFactor;
  run.drawableCodesOnly = false;
  ForEachTextStroke(text, x, y, run, [&](double x1, double y1, double x2, double y2) { PrintWorldLine(x1, y1, x2, y2); });
}

void PrinterPageRenderer::PrintTrueTypeText(double x, double y, double angle, double height, bool slant,
                                            std::string_view text) {
  // A byte with no full-width form (a tab) is a blank cell, as the stroke text leaves it.
  const std::string wide = StringToFullWidthWhole(text);
  const PagePoint p = WorldToPage(x, y);
  const double cellHeight = height * ctx_.pageScale * page_.dimensionScale / kPageUnit;
  if (wide.empty()) return;
  if (!WithinPen(p.x, p.y) || !FiniteXY(cellHeight, angle)) {
    Overflow();
    return;
  }
  const int cell = static_cast<int>(std::clamp(cellHeight, double{kMinTextCell}, double{kMaxTextCell}));
  const double a = angle < 0 ? angle + kTwoPi : angle;
  Canvas& canvas = *pen_.TargetCanvas;
  CanvasFont font;
  font.face = PrinterFontFace(settings_.font);
  font.heightPx = cell;
  font.escapementTenths = static_cast<int>(std::clamp(a * kPageRadToDeg * 10, -1e6, 1e6));
  font.italic = slant;
  font.color = settings_.colorPrint ? canvas.PenColor() : kColorBlack;
  canvas.SetFont(font);
  // The point is the bottom-left of the text; the canvas writes from its top-left corner,
  // one cell height up across the writing direction.
  const double e = font.escapementTenths / 10.0 * kDegree;
  const int x0 = ToPen(p.x), y0 = ToPen(p.y);
  canvas.TextOut(x0 - static_cast<int>(std::lround(cell * std::sin(e))),
                 y0 - static_cast<int>(std::lround(cell * std::cos(e))), wide);
}

void PrinterPageRenderer::PrintTitleFrame() {
  const auto frame = files_.TitleFrameOf(doc_, ctx_.printedPage);
  if (!frame) return;
  const double k = 1.0 / ctx_.pageScale;
  const double bx = page_.titleBaseX, by = page_.titleBaseY;
  for (const TitleFrameRecord& r : frame->records) {
    int lineType = r.LineType();
    int width = r.Thick() ? 1 : 0;
    if (lineType == kLineOldThick) lineType = kLineSolid, width = 1;
    SetPrintPen(lineType, settings_.colorPrint ? kPenTitle : 0, width);
    overflow_ = false;
    switch (r.Kind()) {
      case 1: PrintWorldLine(bx + k * r.d[0], by + k * r.d[1], bx + k * r.d[2], by + k * r.d[3]); break;
      case 2: PrintWorldCircle(bx + k * r.d[0], by + k * r.d[1], k * r.d[2]); break;
      case 3: PrintWorldArc(bx + k * r.d[0], by + k * r.d[1], k * r.d[2], r.d[3], r.d[4]); break;
      case 32:
        if (r.textSlot != -1)
          PrintText(bx + k * r.note[0], by + k * r.note[1], r.note[2],
                    r.note[3] / page_.dimensionScale / ctx_.pageScale, r.Slant(), r.text);
        break;
      default: break;
    }
    if (overflow_) skipped_.push_back(kTitleFrameElement);
  }
}

void PrinterPageRenderer::PrintAnnotation(int index) {
  struct Sink final : FigureSink {
    PrinterPageRenderer& r;
    bool slant;
    Sink(PrinterPageRenderer& renderer, bool slanted) : r(renderer), slant(slanted) {}
    bool Line(double x1, double y1, double x2, double y2) override {
      r.PrintWorldLine(x1, y1, x2, y2);
      return true;
    }
    bool Arc(double cx, double cy, double rr, double s, double e) override {
      r.PrintWorldArc(cx, cy, rr, s, e);
      return true;
    }
    bool Circle(double cx, double cy, double rr) override {
      r.PrintWorldCircle(cx, cy, rr);
      return true;
    }
    bool Text(std::string_view t, double x, double y, double a, double h, bool) override {
      r.PrintText(x, y, a, h, slant, t);
      return true;
    }
  } sink(*this, doc_.Header(index).Slanted());
  FigureSizes sizes = settings_.sizes;
  sizes.ds = page_.dimensionScale;
  FigureOptions options;
  options.ordinateTolerancesByChars = true;
  BuildAnnotationFigure(doc_, doc_.Header(index), doc_.Geometry(index), sizes, options, sink);
}

void PrinterPageRenderer::PrintElement(int& i) {
  const EntityHeader& h = doc_.Header(i);
  if (ctx_.multiPrint && h.Page() != ctx_.printedPage) return;
  if (!IsOutputElement(doc_, i, settings_.filter)) return;
  const int kind = h.Type();
  const int pen = settings_.colorPrint ? h.Pen() : 0;
  if (kind >= 16) {
    SetPrintPen(kLineSolid, pen, 0);
  } else {
    if (h.LineType() == kLineConstruction) return;
    SetPrintPen(h.LineType(), pen, h.Thick() ? 1 : 0);
  }
  const EntityGeometry& g = doc_.Geometry(i);
  switch (kind) {
    case kEntityLine: PrintWorldLine(g.D(0), g.D(1), g.D(2), g.D(3)); break;
    case kEntityCircle: PrintWorldCircle(g.D(0), g.D(1), g.D(2)); break;
    case kEntityArc: PrintWorldArc(g.D(0), g.D(1), g.D(2), g.D(3), g.D(4)); break;
    case kEntitySymbol: {
      const SymbolGeometry s = GetSymbol(g);
      PrintSymbol(s.x, s.y, s.angle, s.scale, s.name, pen);
      break;
    }
    case kEntityEllipse: PrintEllipse(GetEllipse(g)); break;
    case kEntityCurve: PrintCurve(i); break;
    case kEntityHatching: PrintHatch(i); break;
    default:
      if ((kind >= 16 && kind <= 24) || (kind >= 32 && kind <= 37)) PrintAnnotation(i);
      break;
  }
}

void PrinterPageRenderer::PrintPage() {
  PrintTitleFrame();
  for (int i = 0; i < doc_.Count(); ++i) {
    const int element = i;
    overflow_ = false;
    PrintElement(i);
    if (overflow_) skipped_.push_back(element);
  }
}

int PrinterPageRenderer::SkippedElements() const {
  std::vector<int> elements = skipped_;
  std::sort(elements.begin(), elements.end());
  return static_cast<int>(std::unique(elements.begin(), elements.end()) - elements.begin());
}

}  // namespace orvel
