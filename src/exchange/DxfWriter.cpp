// The DXF file: a header naming the release and the code page of the texts, the line-type and
// layer tables, then the entities of each page written: its title frame, then its elements in
// store order by kind. An element's entities follow from the element and its page alone, so a
// large page's elements are written in chunks on the cores the process may use and joined
// in order.
#include "exchange/DxfWriter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>

#include "document/ChainRecords.h"
#include "document/CurveSpline.h"
#include "document/Drawing.h"
#include "document/PlaneGeometry.h"
#include "document/SymbolPlacement.h"
#include "document/SymbolSource.h"
#include "exchange/DxfAnnotations.h"
#include "exchange/DxfOutput.h"
#include "exchange/PageElements.h"
#include "output/OutputShapes.h"
#include "output/OutputChunks.h"
#include "platform/Encoding.h"
#include "platform/NameIndex.h"
#include "platform/SystemFacts.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

// Lines of the spline between two curve points.
constexpr int kDxfStepsPerSpan = 6;
constexpr int kPenCountInTables = 16;

constexpr int kAci[kPenCountInTables] = {8, 1, 3, 5, 2, 6, 4, 7, 8, 8, 40, 11, 13, 14, 15, 16};
constexpr ColorRef kPenColors[kPenCountInTables] = {
    0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
    0x8000C0, 0x4080C0, 0x0080FF, 0x80C080, 0xFF8000, 0xFF4080, 0xC0C0C0, 0x808080};

struct LineTypeEntry {
  const char* name;
  const char* description;
  const char* count;
  const char* length;
  std::vector<const char*> elements;
};

const LineTypeEntry kLineTypes[] = {
    {"CONTINUOUS", "SOLID", "    0", "0.0", {}},
    {"DASHED", "_ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _ _", "    2", "4.0", {"3.0", "-1.0"}},
    {"DOT", "...............................................", "    2", "2.0", {"1.0", "-1.0"}},
    {"DASHDOT", "____ _ ____ _ ____ _ ____ _ ____ _ ____ _ ____", "    4", "8.0",
     {"5.0", "-1.0", "1.0", "-1.0"}},
    {"DIVIDE", "_____ _ _ _____ _ _ _____ _ _ _____ _ _ ____", "    6", "10.0",
     {"5.0", "-1.0", "1.0", "-1.0", "1.0", "-1.0"}},
};

void WriteTables(DxfOutput& out, const std::vector<std::string>& layers);

/// Chunks in flight per worker: one waiting behind the one it makes.
constexpr std::size_t kDxfChunksPerWorker = 2;
/// About what an element of a mixed page writes: a line some two hundred bytes, a dimension
/// some kilobytes.
constexpr std::size_t kDxfBytesPerElement = 384;

/// The caller's symbols for the threads of the chunks, one load at a time: a source keeps
/// the files it read in a cache of its own. What it gives is never changed.
class SharedSymbols final : public SymbolSource {
 public:
  explicit SharedSymbols(SymbolSource& source) : source_(source) {}
  std::shared_ptr<const SymbolPrimitives> Load(std::string_view sjisName) override {
    std::lock_guard lock(mutex_);
    return source_.Load(sjisName);
  }

 private:
  SymbolSource& source_;
  std::mutex mutex_;
};

/// An element's entities depend on nothing written before them: a chunk needs no state.
struct NoWriterState {
  bool operator==(const NoWriterState&) const = default;
};
struct DxfChunk : OutputChunk<NoWriterState> {
  int skipped = 0;  // elements left out for a value that is not a finite number
};

/// The characters a DXF table name may not hold, besides the control characters.
constexpr std::string_view kDxfForbiddenNameCharacters = "<>/\\\":;?*|=`";
/// What stands for each of them.
constexpr char kDxfNameStandIn = '_';

/// A page name as a layer name: on one line, every character DXF forbids in a table name as
/// kDxfNameStandIn; double-byte characters (whose second byte may look like one) kept whole.
std::string DxfTableName(std::string_view pageName) {
  std::string name = DxfSingleLine(pageName);
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (IsSjisLeadByte(c) && i + 1 < name.size()) {
      ++i;
      continue;
    }
    if (c < 0x20 || c == 0x7F || kDxfForbiddenNameCharacters.find(name[i]) != std::string_view::npos)
      name[i] = kDxfNameStandIn;
  }
  return name;
}

class PageWriter {
 public:
  PageWriter(DxfOutput& out, const Drawing& d, const DxfOutOptions& options, const DxfSources& sources)
      : out_(out), d_(d), options_(options), sources_(sources) {}

  /// The page's title frame and elements on its layer; with chunkElements (0: none), more
  /// elements than that are written in chunks of as many.
  void Write(int page, const std::string& layer, std::size_t chunkElements) {
    const PageRecord& record = d_.Page(page);
    out_.SetLayer(layer);
    // Each page's annotations take its own dimension scale.
    out_.SetDimensionScale(record.dimensionScale);
    if (options_.titleFrame) TitleFrame(record);
    std::vector<std::int32_t> elements;
    ForEachPageElement(d_, page, [&elements](std::int32_t first) { elements.push_back(first); });
    if (chunkElements == 0 || elements.size() <= chunkElements) {
      for (std::int32_t first : elements) WriteElement(first);
      return;
    }
    std::optional<SharedSymbols> symbols;
    DxfSources shared = sources_;
    if (sources_.symbols != nullptr) shared.symbols = &symbols.emplace(*sources_.symbols);
    ChunkWorkers workers;
    JoinChunksMadeOn<DxfChunk>(
        workers, elements.size(), chunkElements,
        [&](std::size_t, std::size_t from, std::size_t to, std::string storage) {
          return MakeChunk(shared, layer, elements, from, to, std::move(storage));
        },
        [&](DxfChunk& s, std::size_t) {
          out_.AppendElements(std::string_view(s.content.data(), s.size), s.skipped);
          return true;
        },
        kDxfChunksPerWorker * workers.Count(), StorageForSteps{kDxfBytesPerElement});
  }

 private:
  void WriteElement(std::int32_t first) {
    out_.BeginElement();
    Element(first);
    out_.EndElement();
  }

  /// The entities of elements[from, to) on the page being written, made on their own in
  /// storage sized where the chunks are joined.
  DxfChunk MakeChunk(const DxfSources& sources, const std::string& layer, const std::vector<std::int32_t>& elements,
                         std::size_t from, std::size_t to, std::string storage) const {
    ChunkedOutput text(std::move(storage));
    DxfOutput out(text);
    out.SetLayer(layer);
    out.SetDimensionScale(out_.DimensionScale());
    PageWriter writer(out, d_, options_, sources);
    DxfChunk s;
    s.ends.reserve(to - from);
    for (std::size_t k = from; k < to; ++k) {
      writer.WriteElement(elements[k]);
      s.ends.push_back(text.Mark());
    }
    s.skipped = out.SkippedElements();
    s.content = text.TakeStorage(s.size);
    return s;
  }

  void TitleFrame(const PageRecord& page) {
    if (sources_.titleFrames == nullptr) return;
    const auto frame = sources_.titleFrames->Load(d_.GetPoolString(page.titleFrameName));
    if (!frame) return;
    const int colour = ColorToAci(sources_.titleColor);
    const double k = 1.0 / page.drawingScale;
    auto at = [&](double x, double y) -> Point2 {
      return {page.titleBaseX + x * k, page.titleBaseY + y * k};
    };
    for (const TitleFrameRecord& r : frame->records) {
      out_.BeginElement();
      switch (r.Kind()) {
        case kEntityLine: {
          const Point2 a = at(r.d[0], r.d[1]), b = at(r.d[2], r.d[3]);
          out_.Line(r.LineType(), colour, a.x, a.y, b.x, b.y);
          break;
        }
        case kEntityCircle: {
          const Point2 c = at(r.d[0], r.d[1]);
          out_.Circle(r.LineType(), colour, c.x, c.y, r.d[2] * k);
          break;
        }
        case kEntityArc: {
          const Point2 c = at(r.d[0], r.d[1]);
          out_.Arc(r.LineType(), colour, c.x, c.y, r.d[2] * k, r.d[3], r.d[4]);
          break;
        }
        case kEntityNote: {
          const Point2 p = at(r.note[0], r.note[1]);
          out_.Text(r.text, colour, p.x, p.y, r.note[2], r.note[3]);
          break;
        }
        default: break;
      }
      out_.EndElement();
    }
  }

  void Element(std::int32_t i) {
    const EntityHeader& h = d_.Header(i);
    const EntityGeometry& g = d_.Geometry(i);
    const int kind = h.Type();
    const int colour = PenNumberToAci(h.Pen());
    const int lt = h.LineType();
    const bool construction = lt == kLineConstruction;
    if (kind >= kEntityLinearDim && kind <= kEntityProgressiveYDim) {
      if (options_.dimensions) WriteDxfAnnotation(out_, d_, h, g, sources_.sizes, out_.DimensionScale());
      return;
    }
    if (kind >= kEntityNote) {
      if (options_.texts) WriteDxfAnnotation(out_, d_, h, g, sources_.sizes, out_.DimensionScale());
      return;
    }
    if (!options_.draw) return;
    switch (kind) {
      case kEntityPoint: out_.Point(colour, g.D(0), g.D(1)); break;
      case kEntityLine:
        if (!construction) out_.Line(lt, colour, g.D(0), g.D(1), g.D(2), g.D(3));
        break;
      case kEntityCircle:
        if (!construction) out_.Circle(lt, colour, g.D(0), g.D(1), g.D(2));
        break;
      case kEntityArc:
        if (!construction) out_.Arc(lt, colour, g.D(0), g.D(1), g.D(2), g.D(3), g.D(4));
        break;
      case kEntitySymbol: Symbol(GetSymbol(g), colour); break;
      case kEntityEllipse:
        if (!construction) Ellipse(GetEllipse(g), lt, colour);
        break;
      case kEntityCurve: Curve(i, lt, colour); break;
      case kEntityHatching: Hatch(i, lt, colour); break;
      default: break;
    }
  }

  // The chords plotting, printing and PDF draw an ellipse with, as LINEs: the file carries no
  // ellipses or polylines.
  void Ellipse(const EllipseGeometry& e, int lineType, int colour) {
    bool first = true;
    double px = 0, py = 0;
    ForEachEllipsePoint(e, [&](double x, double y) {
      if (!first) out_.Line(lineType, colour, px, py, x, y);
      first = false;
      px = x, py = y;
    });
  }

  void Symbol(const SymbolGeometry& s, int colour) {
    if (sources_.symbols == nullptr) return;
    const auto prims = sources_.symbols->Load(d_.GetPoolString(s.name));
    if (!prims) return;  // a missing or foreign symbol file writes nothing
    for (const SymbolPrimitive& prim : *prims) {
      const SymbolPrimitive p =
          PlaceSymbolPrimitive(prim, s.x, s.y, s.angle, s.scale, SymbolArcFold::WhenTurned);
      if (p.kind == 1) out_.Line(p.lineType, colour, p.v[0], p.v[1], p.v[2], p.v[3]);
      else if (p.kind == 2) out_.Circle(p.lineType, colour, p.v[0], p.v[1], p.v[2]);
      else out_.Arc(p.lineType, colour, p.v[0], p.v[1], p.v[2], p.v[3], p.v[4]);
    }
  }

  void Curve(std::int32_t first, int lineType, int colour) {
    const std::vector<FloatPoint> points = CurveChainPoints(d_, first);
    if (points.size() < 2) return;  // a curve of one point writes nothing
    const std::vector<FloatPoint> line = CurveSplinePoints(points, kDxfStepsPerSpan);
    for (std::size_t k = 0; k + 1 < line.size(); ++k)
      out_.Line(lineType, colour, line[k].x, line[k].y, line[k + 1].x, line[k + 1].y);
  }

  void Hatch(std::int32_t first, int lineType, int colour) {
    int index = first;
    ForEachHatchSegment(d_, index, [&](const FloatSegment& s) {
      out_.Line(lineType, colour, s.x1, s.y1, s.x2, s.y2);
    });
  }

  DxfOutput& out_;
  const Drawing& d_;
  const DxfOutOptions& options_;
  const DxfSources& sources_;
};

void WriteTables(DxfOutput& out, const std::vector<std::string>& layers) {
  out.Group(0, "SECTION");
  out.Group(2, "TABLES");
  out.Group(0, "TABLE");
  out.Group(2, "LTYPE");
  out.Group(70, "    9");  // fixed, whatever the number of entries
  for (const LineTypeEntry& t : kLineTypes) {
    out.Group(0, "LTYPE");
    out.Group(2, t.name);
    out.Group(70, "   64");
    out.Group(3, t.description);
    out.Group(72, "   65");
    out.Group(73, t.count);
    out.Group(40, t.length);
    for (const char* e : t.elements) out.Group(49, e);
  }
  out.Group(0, "ENDTAB");
  out.Group(0, "TABLE");
  out.Group(2, "LAYER");
  out.Group(70, "    2");
  for (const std::string& layer : layers) {
    out.Group(0, "LAYER");
    out.Group(2, layer);
    out.Group(70, "   64");
    out.Group(62, "    7");
    out.Group(6, "CONTINUOUS");
  }
  out.Group(0, "ENDTAB");
  out.Group(0, "ENDSEC");
}

}  // namespace

int PenNumberToAci(int pen) { return pen >= 0 && pen < kPenCountInTables ? kAci[pen] : 8; }

ColorRef PenNumberToColor(int pen) {
  return pen >= 0 && pen < kPenCountInTables ? kPenColors[pen] : 0x000000;
}

int ColorToAci(ColorRef color) {
  auto channel = [](ColorRef c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
  int best = 0;
  long bestDistance = std::numeric_limits<long>::max();
  for (int pen = 0; pen < kPenCountInTables; ++pen) {
    long distance = 0;
    for (int shift : {0, 8, 16}) {
      const long diff = channel(color, shift) - channel(kPenColors[pen], shift);
      distance += diff * diff;
    }
    if (distance < bestDistance) best = pen, bestDistance = distance;
  }
  return PenNumberToAci(best);
}

const char* DxfLineTypeName(int lineType) {
  return lineType >= 0 && lineType <= 4 ? kLineTypes[lineType].name : kLineTypes[0].name;
}

std::vector<std::string> DxfLayerNames(const Drawing& drawing, const DxfOutOptions& options,
                                       const std::vector<int>& pages) {
  std::vector<std::string> layers;
  layers.reserve(pages.size());
  for (const int page : pages) {
    std::string name;
    if (options.pageNames) name = DxfTableName(drawing.GetPoolString(drawing.Page(page).pageName));
    if (name.empty()) name = std::to_string(page);
    // Readers match layer names without regard to case: a name met before would merge the two
    // pages into one layer, so the later page's is numbered.
    auto taken = [&layers](std::string_view candidate) {
      return std::any_of(layers.begin(), layers.end(),
                         [candidate](const std::string& l) { return NameIndex::SameNoCase(l, candidate); });
    };
    std::string layer = name;
    for (int n = 2; taken(layer); ++n) layer = name + "(" + std::to_string(n) + ")";
    layers.push_back(std::move(layer));
  }
  return layers;
}

std::vector<int> DxfPages(const Drawing& drawing, const DxfOutOptions& options) {
  bool others = false;
  for (int page = 1; page < kPageCount; ++page) others = others || drawing.PageUsed(page);
  if (!options.allPages || !others) return {drawing.CurrentPage()};
  std::vector<int> pages;
  for (int page = 0; page < kPageCount; ++page)
    if (drawing.PageUsed(page)) pages.push_back(page);
  return pages;
}

int WriteDxf(ChunkedOutput& text, const Drawing& drawing, const DxfOutOptions& options,
             const DxfSources& sources, std::size_t chunkElements) {
  const std::vector<int> pages = DxfPages(drawing, options);
  DxfOutput out(text);
  // The release and the code page: without them a reader outside a Japanese system takes the
  // Shift-JIS texts for its own code page.
  out.Group(0, "SECTION");
  out.Group(2, "HEADER");
  out.Group(9, "$ACADVER");
  out.Group(1, kDxfRelease);
  out.Group(9, "$DWGCODEPAGE");
  out.Group(3, kDxfCodePage);
  out.Group(0, "ENDSEC");
  const std::vector<std::string> layers = DxfLayerNames(drawing, options, pages);
  WriteTables(out, layers);
  out.Group(0, "SECTION");
  out.Group(2, "ENTITIES");
  PageWriter writer(out, drawing, options, sources);
  for (std::size_t k = 0; k < pages.size(); ++k)
    writer.Write(pages[k], layers[k], UsableCores() > 1 ? chunkElements : 0);
  out.Group(0, "ENDSEC");
  out.Group(0, "EOF");
  return out.SkippedElements();
}

std::string EncodeDxf(const Drawing& drawing, const DxfOutOptions& options, const DxfSources& sources,
                      std::size_t chunkElements) {
  ChunkedOutput text;
  WriteDxf(text, drawing, options, sources, chunkElements);
  return text.Take();
}

ExportOutcome WriteDxfFile(const Drawing& drawing, const DxfOutOptions& options,
                           const DxfSources& sources, const std::string& path, ExistingFile existing) {
  int skipped = 0;
  const ExportOutcome outcome =
      ExportFile(path, existing, [&](ChunkedOutput& out) { skipped = WriteDxf(out, drawing, options, sources); });
  if (outcome == ExportOutcome::Written && skipped > 0) ShowWarning(CountedText(kDxfSkippedFormat, skipped));
  return outcome;
}

}  // namespace orvel
