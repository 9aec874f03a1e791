// The plot page writer.
#include "output/PlotWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

#include "document/AnnotationFigures.h"
#include "document/ChainRecords.h"
#include "document/DocumentTolerance.h"
#include "document/EntityRender.h"
#include "document/RunState.h"
#include "output/OutputChunks.h"
#include "platform/AtomicSave.h"
#include "platform/DecimalDigits.h"
#include "platform/FileBytes.h"
#include "platform/NumberFormat.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "platform/SystemFacts.h"
#include "platform/Warning.h"

namespace orvel {

namespace {

constexpr double kRadToDeg = 57.29577951308232;
constexpr double kBorder = 5.0;
/// Long × short side of the plot area of A0-A4 (already 5 mm inside the sheet edge).
constexpr double kAreaSides[5][2] = {{1184, 836}, {836, 589}, {589, 415}, {415, 292}, {292, 205}};
/// Cohen-Sutherland needs at most one move per side and end; more means non-finite input.
constexpr int kMaxClipRounds = 8;

std::string Int(std::int32_t v) { return std::to_string(v); }
std::string Fix(double v, int decimals) { return FormatFixed(v, decimals); }

/// The space WriteSigned takes for an integer.
constexpr std::size_t kIntChars = 21;

template <class... D>
bool Finite(D... values) {
  return (std::isfinite(values) && ...);
}


}  // namespace

PlotterGlobals& ThePlotterGlobals() {
  static PlotterGlobals globals;
  return globals;
}

PlotArea PlotAreaFor(int paper, int orientation) {
  PlotArea a;
  if (paper < 0 || paper > 4) {
    a.xMax = a.yMax = std::numeric_limits<double>::max();
    return a;
  }
  const double longSide = kAreaSides[paper][0], shortSide = kAreaSides[paper][1];
  a.xMax = orientation == 0 ? longSide : shortSide;
  a.yMax = orientation == 0 ? shortSide : longSide;
  return a;
}

PlotWriter::PlotWriter(const Drawing& doc, const PlotterDefinition& def, ChunkedOutput& out)
    : doc_(doc),
      def_(def),
      language_(ThePlotterGlobals().language),
      gdu_(ThePlotterGlobals().gdu),
      unitsPerMm_(1.0 / gdu_),
      page_(doc.Page(doc.CurrentPage())),
      out_(out),
      area_(PlotAreaFor(page_.paper, page_.orientation)) {}

PlotWriter::PlotWriter(const Drawing& doc, const PlotterDefinition& def) : PlotWriter(doc, def, ownOutput_) {}

void PlotWriter::Write(std::string_view text) {
  char* p = out_.Space(2 * text.size());
  for (const char c : text) {
    if (c == '\n') *p++ = '\r';
    *p++ = c;
  }
  out_.Advance(p);
  // An element's commands stay in the buffer until it ends, so that it can be taken out.
  if (!inElement_) out_.Boundary();
}

void PlotWriter::BeginElement(std::int32_t element) {
  inElement_ = true;
  overflow_ = false;
  element_ = element;
  elementMark_ = out_.Mark();
  elementState_ = State();
}

bool PlotWriter::EndElement() {
  inElement_ = false;
  const bool kept = !overflow_;
  if (!kept) {
    out_.Rewind(elementMark_);
    SetState(elementState_);
    skipped_.push_back(element_);
  }
  overflow_ = false;
  out_.Boundary();
  return kept;
}

std::string PlotWriter::Mm(double mm) {
  Units(mm);
  return Fix(mm, 2);
}

namespace {

/// A number written with two decimals, as FormatFixed(v, 2) writes it.
struct PlotFixed2 {
  double v;
};

// Space and writing of each kind of part Put takes.
template <std::size_t N>
constexpr std::size_t PlotPartSize(const char (&)[N]) {
  return N - 1;
}
constexpr std::size_t PlotPartSize(std::int32_t) { return kIntChars; }
constexpr std::size_t PlotPartSize(PlotFixed2) { return kFixedBufferSize; }

template <std::size_t N>
char* PutPlotPart(char* p, const char (&text)[N]) {
  std::memcpy(p, text, N - 1);
  return p + N - 1;
}
char* PutPlotPart(char* p, std::int32_t v) { return WriteSigned(p, v); }
char* PutPlotPart(char* p, PlotFixed2 f) { return WriteFixed(p, f.v, 2); }

}  // namespace

// Inline: the parts' kinds and the literals' lengths are known at every call.
template <class... Parts>
inline void PlotWriter::Put(const Parts&... parts) {
  char* p = out_.Space((PlotPartSize(parts) + ...));
  ((p = PutPlotPart(p, parts)), ...);
  out_.Advance(p);
  if (!inElement_) out_.Boundary();
}

void PlotWriter::WritePen(int pen) {
  switch (language_) {
    case kGpGl: Write("J" + Int(pen) + kEtx + "\n"); break;
    case kHpGl: Write("SP" + Int(pen) + ";\n"); break;
    case kIpM: Write("PC" + Int(pen) + kEtx + "\n"); break;
  }
  currentPen_ = pen;
}

void PlotWriter::WriteLineType(int lineType) {
  lineType = PlottedLineType(lineType);
  Write(def_.LineTypeString(kLineFamily, lineType));
  circleMemory_ = symbolMemory_ = kForcedLineType;
  lineMemory_ = static_cast<std::uint8_t>(lineType);
}

void PlotWriter::SelectCircleLineType(int lineType) {
  lineType = PlottedLineType(lineType);
  if (lineType != circleMemory_ || circleMemory_ == kForcedLineType) {
    Write(def_.LineTypeString(kCircleFamily, lineType));
    lineMemory_ = symbolMemory_ = kForcedLineType;
  }
  circleMemory_ = static_cast<std::uint8_t>(lineType);
}

std::int32_t PlotWriter::ToTenths(double degrees) {
  return static_cast<std::int32_t>(degrees / 0.1 + 0.5);
}

Point2 PlotWriter::PageToPlotMm(double wx, double wy) const {
  return {(wx - page_.titleBaseX) * page_.drawingScale, (wy - page_.titleBaseY) * page_.drawingScale};
}


void PlotWriter::MoveTo(double x, double y) {
  switch (language_) {
    case kGpGl: AppendPair("M", Units(x), Units(y), ""); break;
    case kHpGl: AppendPair("PU", Units(x), Units(y), ";"); break;
    case kIpM: Write("MA" + Mm(x) + "," + Mm(y) + kEtx); break;
  }
}

bool PlotWriter::ClipSegment(double& x1, double& y1, double& x2, double& y2) const {
  if (!Finite(x1, y1, x2, y2)) return false;
  for (int round = 0;; ++round) {
    int c1 = Outcode(x1, y1), c2 = Outcode(x2, y2);
    if (c1 == 0 && c2 == 0) return true;
    if ((c1 & c2) != 0 || round == kMaxClipRounds) return false;
    if (c2 == 0) {
      std::swap(x1, x2), std::swap(y1, y2);
      c2 = c1;
    }
    if (c2 & 1 || c2 & 2) {
      const double side = (c2 & 1) ? area_.xMin : area_.xMax;
      y2 += (y1 - y2) * (side - x2) / (x1 - x2);
      x2 = side;
    } else {
      const double side = (c2 & 4) ? area_.yMin : area_.yMax;
      x2 += (x1 - x2) * (side - y2) / (y1 - y2);
      y2 = side;
    }
  }
}

void PlotWriter::Segment(int pen, int lineType, double x1, double y1, double x2, double y2) {
  if (pen != passPen_) return;
  SelectPen(pen);
  // Most segments lie inside the area (and so are finite): they need no clipping.
  const bool inside = x1 >= area_.xMin && x1 <= area_.xMax && x2 >= area_.xMin && x2 <= area_.xMax &&
                      y1 >= area_.yMin && y1 <= area_.yMax && y2 >= area_.yMin && y2 <= area_.yMax;
  if (!inside && !Finite(x1, y1, x2, y2)) {
    overflow_ = true;  // no number: the element is left out and counted
    return;
  }
  if (!inside && !ClipSegment(x1, y1, x2, y2)) return;
  if (lineType != kNoSelection) SelectLineType(lineType);
  if (x1 != last_.x || y1 != last_.y) MoveTo(x1, y1);
  switch (language_) {
    case kGpGl: AppendPair("D", Units(x2), Units(y2), "\x03\r\n"); break;
    case kHpGl: AppendPair("PD", Units(x2), Units(y2), ";\r\n"); break;
    case kIpM: Write("DA" + Mm(x2) + "," + Mm(y2) + kEtx + "\n"); break;
  }
  last_ = {x2, y2};
}

void PlotWriter::CircleOut(int pen, int lineType, double cx, double cy, double r) {
  if (pen != passPen_) return;
  SelectPen(pen);
  if (!Finite(cx, cy, r)) {
    overflow_ = true;
    return;
  }
  if (cx + r < area_.xMin || cx - r > area_.xMax || cy + r < area_.yMin || cy - r > area_.yMax) return;
  if (cx - r < area_.xMin || cx + r > area_.xMax || cy - r < area_.yMin || cy + r > area_.yMax) {
    ArcClipped(pen, lineType, cx, cy, r, 0, kTwoPi);
    return;
  }
  SelectCircleLineType(lineType);
  switch (language_) {
    case kGpGl: {
      const std::int32_t units = Units(r);
      Put("W", Units(cx), ",", Units(cy), ",", units, ",", units, ",0,3600\x03\r\n");
      break;
    }
    case kHpGl:
      Put("PU", Units(cx + r), ",", Units(cy), ";PD;AA", Units(cx), ",", Units(cy), ",360;PU\r\n");
      break;
    case kIpM:
      Write("MA" + Mm(cx + r) + "," + Mm(cy) + kEtx);
      Write("AA" + Mm(cx) + "," + Mm(cy) + ",0" + kEtx + "\n");
      break;
  }
  last_ = {cx + r, cy};
}

void PlotWriter::ArcCommand(double cx, double cy, double r, double a, double b) {
  const double sx = cx + r * std::cos(a), sy = cy + r * std::sin(a);
  const double sweep = (b - a) * kRadToDeg;
  switch (language_) {
    case kGpGl: {
      const std::int32_t units = Units(r);
      Put("W", Units(cx), ",", Units(cy), ",", units, ",", units, ",", ToTenths(a * kRadToDeg), ",",
          ToTenths(b * kRadToDeg), "\x03\r\n");
      break;
    }
    case kHpGl:
      if (sx != last_.x || sy != last_.y) Put("PU", Units(sx), ",", Units(sy), ";PD;");
      Put("AA", Units(cx), ",", Units(cy), ",", PlotFixed2{sweep}, ";\r\n");
      break;
    case kIpM:
      if (sx != last_.x || sy != last_.y) Write("MA" + Mm(sx) + "," + Mm(sy) + kEtx);
      Write("AA" + Mm(cx) + "," + Mm(cy) + "," + Fix(sweep, 2) + kEtx + "\n");
      break;
  }
  last_ = {cx + r * std::cos(b), cy + r * std::sin(b)};
}

void PlotWriter::ArcOut(int pen, int lineType, double cx, double cy, double r, double start, double end) {
  if (start > end) start -= kTwoPi;
  if (pen != passPen_) return;
  SelectPen(pen);
  if (!Finite(cx, cy, r, start, end)) {
    overflow_ = true;
    return;
  }
  // An arc beyond a whole turn (only from damaged records) is plotted once round.
  if (end - start > kTwoPi) end = start + kTwoPi;
  // The box of the end points, widened by the quadrant points the arc passes.
  double x0 = std::min(cx + r * std::cos(start), cx + r * std::cos(end));
  double x1 = std::max(cx + r * std::cos(start), cx + r * std::cos(end));
  double y0 = std::min(cy + r * std::sin(start), cy + r * std::sin(end));
  double y1 = std::max(cy + r * std::sin(start), cy + r * std::sin(end));
  for (int q = -4; q <= 8; ++q) {
    const double a = q * (kTwoPi / 4);
    if (a < start || a > end) continue;
    switch (((q % 4) + 4) % 4) {
      case 0: x1 = cx + r; break;
      case 1: y1 = cy + r; break;
      case 2: x0 = cx - r; break;
      default: y0 = cy - r; break;
    }
  }
  if (x1 < area_.xMin || x0 > area_.xMax || y1 < area_.yMin || y0 > area_.yMax) return;
  if (x0 > area_.xMin && x1 <= area_.xMax && y0 >= area_.yMin && y1 <= area_.yMax) {
    SelectCircleLineType(lineType);
    ArcCommand(cx, cy, r, start, end);
    return;
  }
  if (start < 0 && end < 0) {
    ArcClipped(pen, lineType, cx, cy, r, start + kTwoPi, end + kTwoPi);
  } else if (start < 0) {
    ArcOut(pen, lineType, cx, cy, r, start + kTwoPi, kTwoPi);
    ArcOut(pen, lineType, cx, cy, r, 0, end);
  } else if (end > kTwoPi) {
    ArcClipped(pen, lineType, cx, cy, r, start, kTwoPi);
    ArcClipped(pen, lineType, cx, cy, r, 0, end - kTwoPi);
  } else {
    ArcClipped(pen, lineType, cx, cy, r, start, end);
  }
}

void PlotWriter::ArcClipped(int pen, int lineType, double cx, double cy, double r, double start, double end) {
  if (pen != passPen_) return;
  SelectPen(pen);
  std::vector<double> cuts;
  auto add = [&](double x, double y) {
    double a = std::atan2(y - cy, x - cx);
    if (a < 0) a += kTwoPi;
    if (a > start && a < end) cuts.push_back(a);
  };
  // Left, bottom, right and top side: the circle's crossings strictly between the corners.
  const double xs[2] = {area_.xMin, area_.xMax}, ys[2] = {area_.yMin, area_.yMax};
  for (int side = 0; side < 4; ++side) {
    const bool vertical = side % 2 == 0;
    const double at = vertical ? xs[side / 2] : ys[side / 2];
    const double d = at - (vertical ? cx : cy);
    if (!(std::fabs(d) < r)) continue;
    const double h = std::sqrt(r * r - d * d);
    for (const double sg : {-1.0, 1.0}) {
      if (vertical) {
        const double y = cy + sg * h;
        if (y > area_.yMin && y < area_.yMax) add(at, y);
      } else {
        const double x = cx + sg * h;
        if (x > area_.xMin && x < area_.xMax) add(x, at);
      }
    }
  }
  // Without a crossing the arc is one piece, inside or outside as its middle says (an arc
  // that only touches an edge from inside is still plotted).
  cuts.push_back(end);
  std::sort(cuts.begin(), cuts.end());
  double a = start;
  for (const double b : cuts) {
    const double mid = a + (b - a) * 0.5;
    if (Outcode(cx + r * std::cos(mid), cy + r * std::sin(mid)) == 0) {
      SelectCircleLineType(lineType);
      ArcCommand(cx, cy, r, a, b);
    }
    a = b;
  }
}

void PlotWriter::Line(int pen, int lineType, double x1, double y1, double x2, double y2) {
  const Point2 a = PageToPlotMm(x1, y1), b = PageToPlotMm(x2, y2);
  Segment(pen, lineType, a.x, a.y, b.x, b.y);
}

void PlotWriter::Circle(int pen, int lineType, double cx, double cy, double r) {
  const Point2 c = PageToPlotMm(cx, cy);
  CircleOut(pen, lineType, c.x, c.y, r * page_.drawingScale);
}

void PlotWriter::Arc(int pen, int lineType, double cx, double cy, double r, double start, double end) {
  const Point2 c = PageToPlotMm(cx, cy);
  ArcOut(pen, lineType, c.x, c.y, r * page_.drawingScale, start, end);
}

void PlotWriter::Text(bool slanted, int pen, double x, double y, double angle, double height,
                      std::string_view text) {
  const Point2 at = PageToPlotMm(x, y);
  const double h = height * page_.drawingScale * page_.dimensionScale;
  if (Settings.FontType == 1) {
    if (pen != passPen_ || language_ != kHpGl) return;
    SelectPen(pen);
    const std::string size = Fix(h * 0.1 * Settings.StrFac, 3);
    Write("PU" + Int(Units(at.x)) + "," + Int(Units(at.y)) + ";");
    Write("SI" + size + "," + size + ";");
    Write("DI" + Fix(std::cos(angle), 3) + "," + Fix(std::sin(angle), 3) + ";");
    Write(slanted ? "SL" + Fix(TheRunState().slantFactor, 3) + ";" : std::string("SL0;"));
    Write("LB" + std::string(text) + kEtx + ";\n");
    const double unknown = std::numeric_limits<double>::quiet_NaN();
    last_ = {unknown, unknown};
    return;
  }
  StrokeTextRun run;
  run.height = h;
  run.angle = angle;
  run.slanted = slanted;
  run.slantFactor = TheRunState().slantFactor;
  ForEachTextStroke(text, at.x, at.y, run, [&](double x1, double y1, double x2, double y2) {
    Segment(pen, 0, x1, y1, x2, y2);
  });
}

void PlotWriter::Symbol(OutputFiles& files, std::string_view name, double x, double y,
                        double angle, double scale) {
  const auto records = files.symbols.Load(name);
  if (!records) return;
  for (const SymbolPrimitive& rec : *records) {
    const SymbolPrimitive p = PlaceSymbolPrimitive(rec, x, y, angle, scale);
    const int pen = p.pen + 1;
    switch (p.kind) {
      case 1: Line(pen, p.lineType, p.v[0], p.v[1], p.v[2], p.v[3]); break;
      case 2: Circle(pen, p.lineType, p.v[0], p.v[1], p.v[2]); break;
      case 3: Arc(pen, p.lineType, p.v[0], p.v[1], p.v[2], p.v[3], p.v[4]); break;
      default: break;
    }
  }
}

void PlotWriter::Ellipse(int pen, int lineType, const EllipseGeometry& e) {
  bool first = true;
  double px = 0, py = 0;
  ForEachEllipsePoint(e, [&](double x, double y) {
    if (!first) Line(pen, lineType, px, py, x, y);
    first = false;
    px = x, py = y;
  });
}

void PlotWriter::Curve(int& index, int pen, int lineType) {
  float xs[kMaxCurvePoints], ys[kMaxCurvePoints];
  const int n = GatherCurvePoints(doc_, index, xs, ys);
  if (n < 2) return;
  static thread_local std::vector<float> px, py;
  px.resize(kCurveStepsPerSpan * n), py.resize(kCurveStepsPerSpan * n);
  const int m = CurvePolyline(xs, ys, n, px.data(), py.data());
  for (int i = 1; i < m; ++i) Line(pen, lineType, px[i - 1], py[i - 1], px[i], py[i]);
}

void PlotWriter::Hatch(int& index, int pen, int lineType) {
  ForEachHatchSegment(doc_, index, [&](const FloatSegment& s) { Line(pen, lineType, s.x1, s.y1, s.x2, s.y2); });
}

void PlotWriter::TitleFrame(const TitleFrameContent& frame) {
  const double k = 1.0 / page_.drawingScale;
  const double bx = page_.titleBaseX, by = page_.titleBaseY;
  for (const TitleFrameRecord& r : frame.records) {
    const int pen = ((r.header[2] >> 3) & 0x0F) + 1;
    const int lt = r.LineType();
    switch (r.Kind()) {
      case 1: Line(pen, lt, bx + k * r.d[0], by + k * r.d[1], bx + k * r.d[2], by + k * r.d[3]); break;
      case 2: Circle(pen, lt, bx + k * r.d[0], by + k * r.d[1], k * r.d[2]); break;
      case 3: Arc(pen, lt, bx + k * r.d[0], by + k * r.d[1], k * r.d[2], r.d[3], r.d[4]); break;
      case 32:
        if (r.textSlot == -1) break;
        Text(r.Slant(), pen, bx + k * r.note[0], by + k * r.note[1], r.note[2],
             r.note[3] / page_.dimensionScale / page_.drawingScale, r.text);
        break;
      default: break;
    }
  }
}

namespace {

/// Annotation figures drawn with the plot primitives: solid lines in the element's pen, texts
/// in the dimension-text pen when the setting asks for one.
class PlotFigureSink final : public FigureSink {
 public:
  PlotFigureSink(PlotWriter& w, int pen, bool slanted) : w_(w), pen_(pen), slanted_(slanted) {}
  bool Line(double x1, double y1, double x2, double y2) override {
    w_.Line(pen_, 0, x1, y1, x2, y2);
    return true;
  }
  bool Arc(double cx, double cy, double r, double s, double e) override {
    w_.Arc(pen_, 0, cx, cy, r, s, e);
    return true;
  }
  bool Circle(double cx, double cy, double r) override {
    w_.Circle(pen_, 0, cx, cy, r);
    return true;
  }
  bool Text(std::string_view t, double x, double y, double angle, double height, bool dimText) override {
    const int pen = dimText && Settings.SpecialDimTextPen ? Settings.SpecialDimTextPenNo : pen_;
    w_.Text(slanted_, pen, x, y, angle, height, t);
    return true;
  }

 private:
  PlotWriter& w_;
  int pen_;
  bool slanted_;
};

}  // namespace

void PlotWriter::Annotation(int index) {
  const EntityHeader& h = doc_.Header(index);
  PlotFigureSink sink(*this, h.Pen() + 1, h.Slanted());
  BuildAnnotationFigure(doc_, h, doc_.Geometry(index), FigureSizesFromSettings(page_.dimensionScale),
                        FigureOptions{}, sink);
}

void PlotWriter::WriteExit() {
  SelectPen(0);
  Write(def_.exitBlock);
}

namespace {

std::string DefinitionPath(const PlotOptions& options) {
  if (!options.definitionPath.empty()) return options.definitionPath;
  return ProgramFile("PLOTTER/" + Settings.PlotterFile);
}

std::string WithPath(const char* format, const std::string& path) {
  std::string text = format;
  text.replace(text.find("%s"), 2, path);
  return text;
}

}  // namespace

namespace {

/// One step of the pen passes: a pass's title frame (element -1) or the element drawn from a
/// record.
struct PlotStep {
  std::int32_t pass;
  std::int32_t element;
};

void PlotElement(PlotWriter& w, OutputFiles& files, const Drawing& doc, const TitleFrameContent* frame,
                 const PlotStep& step);

// One step as a whole: taken out again when a coordinate of it overflows.
void RunPlotStep(PlotWriter& w, OutputFiles& files, const Drawing& doc, const TitleFrameContent* frame,
                 const PlotStep& step) {
  w.SetPassPen(step.pass);
  w.BeginElement(step.element);
  PlotElement(w, files, doc, frame, step);
  w.EndElement();
}

void PlotElement(PlotWriter& w, OutputFiles& files, const Drawing& doc, const TitleFrameContent* frame,
                 const PlotStep& step) {
  if (step.element < 0) {
    w.TitleFrame(*frame);
    return;
  }
  int i = step.element;
  const EntityHeader& h = doc.Header(i);
  const EntityGeometry& g = doc.Geometry(i);
  const int pen = h.Pen() + 1, lt = h.LineType();
  const bool construction = lt == kLineConstruction;
  switch (h.Type()) {
    case kEntityLine:
      if (!construction) w.Line(pen, lt, g.D(0), g.D(1), g.D(2), g.D(3));
      break;
    case kEntityCircle:
      if (!construction) w.Circle(pen, lt, g.D(0), g.D(1), g.D(2));
      break;
    case kEntityArc:
      if (!construction) w.Arc(pen, lt, g.D(0), g.D(1), g.D(2), g.D(3), g.D(4));
      break;
    case kEntitySymbol: {
      const SymbolGeometry s = GetSymbol(g);
      w.Symbol(files, doc.GetPoolString(s.name), s.x, s.y, s.angle, s.scale);
      break;
    }
    case kEntityEllipse:
      if (!construction) w.Ellipse(pen, lt, GetEllipse(g));
      break;
    case kEntityCurve: w.Curve(i, pen, lt); break;
    case kEntityHatching: w.Hatch(i, pen, lt); break;
    default:
      if ((h.Type() >= 16 && h.Type() <= 24) || (h.Type() >= 32 && h.Type() <= 37)) w.Annotation(i);
      break;
  }
}

/// The plot of a chunk of steps made on its own from a fresh writer's state, with the elements
/// it took out (each with its step in the chunk).
struct PlotChunk : OutputChunk<PlotPenState> {
  std::vector<std::pair<std::size_t, std::int32_t>> skipped;
};

/// Chunks in flight per worker: with one waiting behind the one it makes, a worker that ends
/// its chunk goes straight on to the next instead of waiting for the page's thread to join
/// and hand out another (on two cores: 10^6 entities from about 0.43 s to 0.35 s).
constexpr std::size_t kPlotChunksPerWorker = 2;

/// About what a step of a mixed page writes: a line some twenty bytes, a note's strokes some
/// hundreds.
constexpr std::size_t kPlotBytesPerStep = 256;

PlotChunk MakePlotChunk(const Drawing& doc, const PlotterDefinition& def, const TitleFrameContent* frame,
                            OutputFiles& files, const std::vector<PlotStep>& steps, std::size_t from,
                            std::size_t to, std::string storage) {
  ChunkedOutput out(std::move(storage));
  PlotWriter w(doc, def, out);
  PlotChunk s;
  s.ends.reserve(to - from);
  for (std::size_t k = from; k < to; ++k) {
    RunPlotStep(w, files, doc, frame, steps[k]);
    if (w.Skipped().size() > s.skipped.size()) s.skipped.emplace_back(k - from, w.Skipped().back());
    s.ends.push_back(out.Mark());
    if (s.states.size() < PlotChunk::kStatesKept) s.states.push_back(w.State());
  }
  s.end = w.State();
  s.content = out.TakeStorage(s.size);
  return s;
}

/// Takes over a chunk whose first step is steps[first]: while the writer's state differs
/// from the one the chunk began with, its steps are plotted again here, until the states
/// meet; from there its commands are the same and are taken as they are.
void JoinPlotChunk(PlotWriter& w, ChunkedOutput& out, OutputFiles& files, const Drawing& doc,
                     const TitleFrameContent* frame, const std::vector<PlotStep>& steps, std::size_t first,
                     const PlotChunk& s) {
  const std::size_t made = RedoUntilStatesMeet(w.State(), s, [&](std::size_t k) {
    RunPlotStep(w, files, doc, frame, steps[first + k]);
    return w.State();
  });
  for (const auto& [step, element] : s.skipped)
    if (step >= made) w.AddSkipped(element);
  const std::string_view rest = std::string_view(s.content.data(), s.size).substr(made == 0 ? 0 : s.ends[made - 1]);
  if (rest.empty()) return;
  out.AppendParts(rest);
  w.SetState(s.end);
}

/// The steps of the seventeen pen passes, each pass's title frame first. Everything but
/// symbols (their records' pens) and dimension texts (their own pen when the setting asks)
/// draws in the element's pen, so each pass visits, in store order, only the elements of its
/// pen and those that may draw in any; a curve's or hatching's further records are drawn with
/// its first one.
std::vector<PlotStep> PlotSteps(const Drawing& doc, bool frame, const OutputFilter& filter) {
  std::vector<std::vector<std::int32_t>> passElements(kPlotPassCount);
  for (std::int32_t i = 0; i < doc.Count(); ++i) {
    if (!IsOutputElement(doc, i, filter)) continue;
    const EntityHeader& h = doc.Header(i);
    const bool ownPenOnly = h.Type() != kEntitySymbol &&
                            !(Settings.SpecialDimTextPen && h.Type() >= 16 && h.Type() != kEntityNote);
    if (!ownPenOnly) {
      for (std::vector<std::int32_t>& elements : passElements) elements.push_back(i);
    } else if (const int pen = h.Pen() + 1; pen >= 0 && pen < kPlotPassCount) {
      passElements[static_cast<std::size_t>(pen)].push_back(i);
    }
  }
  std::vector<PlotStep> steps;
  std::size_t count = kPlotPassCount;
  for (const std::vector<std::int32_t>& elements : passElements) count += elements.size();
  steps.reserve(count);
  for (int pass = 0; pass < kPlotPassCount; ++pass) {
    if (frame) steps.push_back({pass, -1});
    const std::vector<std::int32_t>& elements = passElements[static_cast<std::size_t>(pass)];
    for (std::size_t k = 0; k < elements.size(); ++k) {
      steps.push_back({pass, elements[k]});
      const std::int32_t end = ElementEnd(doc, elements[k]);
      while (k + 1 < elements.size() && elements[k + 1] <= end) ++k;
    }
  }
  return steps;
}

}  // namespace

bool WritePlotPage(ChunkedOutput& out, const Drawing& doc, bool hpglOnly, const PlotOptions& options) {
  const std::string path = DefinitionPath(options);
  const FileReadResult file = ReadFileBytes(path, kMaxDefinitionBytes + 1);
  if (!file.FoundFile()) {
    ShowWarning(WithPath(kDefinitionMissingFormat, path));
    return false;
  }
  const auto* data = reinterpret_cast<const std::uint8_t*>(file.bytes.data());
  PlotterDefinition def;
  if (file.status == FileReadResult::Status::Ok) def = ParsePlotterDefinition({data, file.bytes.size()});
  else def.damaged = true;
  if (def.damaged) {
    ShowWarning(WithPath(kDefinitionDamagedFormat, path));
    return false;
  }
  PlotterGlobals& globals = ThePlotterGlobals();
  if (def.language) globals.language = *def.language;
  if (def.gdu) globals.gdu = *def.gdu;
  if (hpglOnly && globals.language != kHpGl) {
    TheUi().Notice(kNotHpglText, TheRunState().messageCaption, MsgIcon::Error);
    return false;
  }

  PlotWriter w(doc, def, out);
  w.Write("ES" + FormatFixed(Settings.StrSpace, 2) + ";\n");
  w.Write(def.initBlock);
  const PageRecord& page = doc.Page(doc.CurrentPage());
  if (page.paper <= 4) w.Write(def.paperBlocks[page.paper]);

  OutputFiles files;
  const auto frame = files.TitleFrameOf(doc, doc.CurrentPage());
  const std::vector<PlotStep> steps = PlotSteps(doc, frame != nullptr, options.filter);
  // With one core the default plots on this thread: chunks there only add their joining.
  const bool oneCore = options.chunkSteps == kPlotChunkSteps && UsableCores() <= 1;
  const std::size_t chunk = oneCore ? 0 : options.chunkSteps;
  if (chunk == 0 || steps.size() <= chunk) {
    for (const PlotStep& step : steps) RunPlotStep(w, files, doc, frame.get(), step);
  } else {
    // Each worker, and this thread (which makes the first chunk), reads the files it expands
    // once for the page (the workers end first). The cores are counted once: every worker's
    // number, this thread's included, must index workerFiles even if the count changes.
    const std::size_t cores = UsableCores();
    std::vector<OutputFiles> workerFiles(cores + 1);
    ChunkWorkers workers(cores);
    JoinChunksMadeOn<PlotChunk>(
        workers, steps.size(), chunk,
        [&](std::size_t worker, std::size_t from, std::size_t to, std::string storage) {
          return MakePlotChunk(doc, def, frame.get(), workerFiles[worker], steps, from, to, std::move(storage));
        },
        [&](PlotChunk& s, std::size_t first) {
          JoinPlotChunk(w, out, files, doc, frame.get(), steps, first, s);
          return true;
        },
        kPlotChunksPerWorker * workers.Count(), StorageForSteps{kPlotBytesPerStep});
  }
  w.WriteExit();
  // Each element once, whatever passes it was taken out of.
  std::vector<std::int32_t> skipped = w.Skipped();
  std::sort(skipped.begin(), skipped.end());
  skipped.erase(std::unique(skipped.begin(), skipped.end()), skipped.end());
  if (!skipped.empty()) ShowWarning(CountedText(kOutOfRangeSkippedFormat, static_cast<long long>(skipped.size())));
  return true;
}

std::optional<std::string> PlotPageBytes(const Drawing& doc, bool hpglOnly, const PlotOptions& options) {
  ChunkedOutput out;
  if (!WritePlotPage(out, doc, hpglOnly, options)) return std::nullopt;
  return out.Take();
}

bool PlotPage(const Drawing& doc, const std::string& path, bool hpglOnly, const PlotOptions& options) {
  if (!WarnUnlessReplaceable(path, kPlotFileNotCreatedText)) return false;
  // The plot goes to the file as it is made; a refused definition leaves no file behind.
  AtomicFileWriter file;
  if (!file.Open(path)) {
    ShowWarning(kPlotFileNotCreatedText);
    return false;
  }
  ChunkedOutput out(file);
  if (!WritePlotPage(out, doc, hpglOnly, options)) return false;
  if (!out.Finish() || !file.Commit()) {
    ShowWarning(kPlotFileNotCreatedText);
    return false;
  }
  return true;
}

}  // namespace orvel
