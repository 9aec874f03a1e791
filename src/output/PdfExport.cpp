// PDF export through libharu.
#include "output/PdfExport.h"

#include <hpdf.h>
#include <hpdf_objects.h>
#include <hpdf_pages.h>
#include <hpdf_streams.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <thread>
#include <vector>

#include "document/AnnotationFigures.h"
#include "document/EntityRender.h"
#include "output/OutputShapes.h"
#include "platform/AtomicSave.h"
#include "platform/SjisWidth.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {

namespace {

constexpr double kPointMm = 25.4 / 72;
/// Lines shorter than this (PDF points) are not drawn.
constexpr double kShortestLine = 0.1;
constexpr int kPdfCurveStepsPerSpan = 6;
/// Angle dimensions' extension lines appear from this radius difference on.
constexpr double kPdfAngleExtensionThreshold = 0.1;

/// libharu reports through this handler; the first error is kept and the export fails.
void OnHpdfError(HPDF_STATUS error, HPDF_STATUS detail, void* data) {
  auto* message = static_cast<std::string*>(data);
  if (!message->empty()) return;
  char text[64];
  std::snprintf(text, sizeof text, "libharu error 0x%04X (detail %u)", static_cast<unsigned>(error),
                static_cast<unsigned>(detail));
  *message = text;
}

/// The page's content stream, written here rather than through libharu's page calls: those
/// format every number through a general routine and stroke each line on its own, which made
/// the PDF writer many times slower than every other output.
class ContentStream {
 public:
  std::string& Bytes() { return bytes_; }

  /// A number of points with up to three decimals; libharu's limit of +-32767 is kept.
  void Number(double v) {
    v = std::clamp(v, -32767.0, 32767.0);
    long long n = std::llround(v * 1000);
    char digits[24];
    char* end = digits + sizeof digits;
    char* p = end;
    const bool negative = n < 0;
    if (negative) n = -n;
    int fraction = static_cast<int>(n % 1000);
    n /= 1000;
    if (fraction != 0) {
      int places = 3;
      while (fraction % 10 == 0) fraction /= 10, --places;
      for (int k = 0; k < places; ++k) *--p = static_cast<char>('0' + fraction % 10), fraction /= 10;
      *--p = '.';
    }
    do *--p = static_cast<char>('0' + n % 10), n /= 10; while (n != 0);
    if (negative && (p[0] != '0' || p + 1 != end)) *--p = '-';
    bytes_.append(p, end);
    bytes_ += ' ';
  }
  void Point(double x, double y) { Number(x), Number(y); }
  void Op(std::string_view op) { bytes_.append(op); bytes_ += '\n'; }

 private:
  std::string bytes_;
};

/// Bezier control points of an arc of at most 90 degrees, angles counterclockwise in radians.
struct BezierArc {
  double x1, y1, x2, y2, x3, y3;
};
BezierArc ArcPiece(double cx, double cy, double r, double a, double b) {
  const double k = 4.0 / 3.0 * std::tan((b - a) / 4);
  const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
  return {cx + r * (ca - k * sa), cy + r * (sa + k * ca), cx + r * (cb + k * sb), cy + r * (sb - k * cb),
          cx + r * cb, cy + r * sb};
}

/// zlib stream of bytes, compressed in pieces on the machine's cores and joined as one stream:
/// every piece but the last ends on a byte boundary (a sync flush), the checksums are combined.
std::string Deflate(const std::string& in) {
  constexpr std::size_t kPiece = 1 << 20;
  const std::size_t pieces = std::max<std::size_t>(1, (in.size() + kPiece - 1) / kPiece);
  std::vector<std::string> out(pieces);
  std::vector<uLong> sums(pieces);
  const auto work = [&](std::size_t first, std::size_t step) {
    for (std::size_t i = first; i < pieces; i += step) {
      const std::size_t from = i * kPiece, size = std::min(kPiece, in.size() - std::min(in.size(), from));
      z_stream z{};
      // Raw deflate; the header and checksum are written once around the joined pieces.
      if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) continue;
      out[i].resize(deflateBound(&z, size) + 16);
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data() + from));
      z.avail_in = static_cast<uInt>(size);
      z.next_out = reinterpret_cast<Bytef*>(out[i].data());
      z.avail_out = static_cast<uInt>(out[i].size());
      deflate(&z, i + 1 == pieces ? Z_FINISH : Z_SYNC_FLUSH);
      out[i].resize(out[i].size() - z.avail_out);
      deflateEnd(&z);
      sums[i] = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(in.data() + from),
                        static_cast<uInt>(size));
    }
  };
  const std::size_t threads = std::min<std::size_t>(pieces, std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::thread> helpers;
  for (std::size_t t = 1; t < threads; ++t) helpers.emplace_back(work, t, threads);
  work(0, threads);
  for (std::thread& h : helpers) h.join();
  std::string joined = "\x78\x01";  // zlib header: deflate, 32K window, fastest level
  uLong sum = adler32(0, nullptr, 0);
  for (std::size_t i = 0; i < pieces; ++i) {
    joined += out[i];
    const std::size_t from = i * kPiece, size = std::min(kPiece, in.size() - std::min(in.size(), from));
    sum = adler32_combine(sum, sums[i], static_cast<z_off_t>(size));
  }
  for (int shift = 24; shift >= 0; shift -= 8) joined += static_cast<char>((sum >> shift) & 0xFF);
  return joined;
}

class PdfPage {
 public:
  PdfPage(const Drawing& doc, HPDF_Page page, HPDF_Font font)
      : doc_(doc), page_(page), font_(font), record_(doc.Page(doc.CurrentPage())),
        scale_(PdfScaleFor(record_.paper)) {}

  Point2 Map(double x, double y) const { return PdfMapPoint(record_, scale_, x, y); }
  double MapLength(double r) const { return r * record_.drawingScale / scale_; }

  void SetLineType(int lineType) {
    static constexpr std::string_view kDash[] = {"[] 0 d", "[7 3 ] 0 d", "[4 4 ] 0 d", "[8 5 2 5 ] 0 d",
                                                 "[8 5 2 5 2 5 ] 0 d"};
    if (lineType == dashMemory_ || lineType < 0 || lineType > 4) return;
    Stroke();
    out_.Op(kDash[lineType]);
    dashMemory_ = lineType;
  }
  void SetPen(int lineType, bool thick) {
    SetLineType(lineType);
    // The width is written only when it changes: the page starts with the default 1 point.
    if (thick != thickMemory_) Stroke(), out_.Op(thick ? "2 w" : "1 w");
    thickMemory_ = thick;
  }
  /// Paints the path built so far: lines of one pen join into one path.
  void Stroke() {
    if (pathOpen_) out_.Op("S");
    pathOpen_ = false;
  }

  void Line(int lineType, bool thick, double x1, double y1, double x2, double y2) {
    const Point2 a = Map(x1, y1), b = Map(x2, y2);
    if (!std::isfinite(a.x + a.y + b.x + b.y) || std::hypot(b.x - a.x, b.y - a.y) < kShortestLine) return;
    SetPen(lineType, thick);
    if (!pathOpen_ || a.x != last_.x || a.y != last_.y) out_.Point(a.x, a.y), out_.Op("m");
    out_.Point(b.x, b.y);
    out_.Op("l");
    last_ = b;
    pathOpen_ = true;
  }
  void Circle(int lineType, bool thick, double cx, double cy, double r) {
    const Point2 c = Map(cx, cy);
    const double rr = MapLength(r);
    if (!std::isfinite(c.x + c.y + rr) || !(rr > 0)) return;
    SetPen(lineType, thick);
    ArcPath(c, rr, 0, 2 * std::numbers::pi);
  }
  void Arc(int lineType, bool thick, double cx, double cy, double r, double start, double end) {
    const Point2 c = Map(cx, cy);
    const double rr = MapLength(r);
    if (!std::isfinite(c.x + c.y + rr + start + end) || !(rr > 0)) return;
    double sweep = end - start;
    if (sweep < 0) sweep = std::fmod(sweep, 2 * std::numbers::pi) + 2 * std::numbers::pi;
    // A whole turn or more comes only from damaged records, and an empty sweep draws nothing.
    if (!(sweep > 0) || sweep >= 2 * std::numbers::pi) return;
    SetPen(lineType, thick);
    ArcPath(c, rr, start, start + sweep);
  }
  void Text(std::string_view text, double x, double y, double angle, double height) {
    const std::string wide = StringToFullWidth(text);
    const double h = height * record_.drawingScale * record_.dimensionScale / scale_;
    const Point2 at = Map(x, y);
    // Font sizes up to libharu's 600 points; nothing readable is lost outside that.
    if (wide.empty() || !(h > 0) || h > HPDF_MAX_FONTSIZE || !std::isfinite(at.x + at.y + angle)) return;
    if (!fontName_) fontName_ = HPDF_Page_GetLocalFontName(page_, font_);
    if (!fontName_) return;
    Stroke();
    const double c = std::cos(angle), s = std::sin(angle);
    std::string& bytes = out_.Bytes();
    bytes += "BT\n/";
    bytes += fontName_;
    bytes += ' ';
    out_.Number(h);
    out_.Op("Tf");
    out_.Point(c, s);
    out_.Point(-s, c);
    out_.Point(at.x, at.y);
    out_.Op("Tm");
    // Shift-JIS bytes as they are: the font's encoding reads them.
    static constexpr char kHex[] = "0123456789ABCDEF";
    bytes += '<';
    for (const unsigned char byte : wide) bytes += kHex[byte >> 4], bytes += kHex[byte & 15];
    bytes += "> Tj\nET\n";
  }

  /// Writes the content to the page, compressed here on every core.
  bool Finish() {
    Stroke();
    auto* attr = static_cast<HPDF_PageAttr>(page_->attr);
    if (out_.Bytes().empty()) return true;
    const auto write = [&](const std::string& bytes) {
      return HPDF_Stream_Write(attr->stream, reinterpret_cast<const HPDF_BYTE*>(bytes.data()),
                               static_cast<HPDF_UINT>(bytes.size())) == HPDF_OK;
    };
    // libharu writes a stream's /Filter from its own filter bits only: the stream goes out as
    // it is, and the dictionary's write hook names the compression done here.
    if (attr->contents->write_fn != nullptr) return write(out_.Bytes());  // libharu compresses
    attr->contents->filter = HPDF_STREAM_FILTER_NONE;
    attr->contents->write_fn = [](HPDF_Dict, HPDF_Stream stream) {
      return HPDF_Stream_WriteStr(stream, "/Filter /FlateDecode\n");
    };
    return write(Deflate(out_.Bytes()));
  }

  void TitleFrame(const TitleFrameContent& frame) {
    const double k = 1.0 / record_.drawingScale;
    const double bx = record_.titleBaseX, by = record_.titleBaseY;
    for (const TitleFrameRecord& r : frame.records) {
      int lt = r.LineType();
      bool thick = r.Thick();
      if (lt == kLineOldThick) lt = kLineSolid, thick = true;
      switch (r.Kind()) {
        case 1: Line(lt, thick, bx + k * r.d[0], by + k * r.d[1], bx + k * r.d[2], by + k * r.d[3]); break;
        case 2: Circle(lt, thick, bx + k * r.d[0], by + k * r.d[1], k * r.d[2]); break;
        case 3: Arc(lt, thick, bx + k * r.d[0], by + k * r.d[1], k * r.d[2], r.d[3], r.d[4]); break;
        case 32:
          if (r.textSlot != -1)
            Text(r.text, bx + k * r.note[0], by + k * r.note[1], r.note[2],
                 r.note[3] / record_.dimensionScale / record_.drawingScale);
          break;
        default: break;
      }
    }
  }

  void Element(OutputFiles& files, int& i) {
    const EntityHeader& h = doc_.Header(i);
    const EntityGeometry& g = doc_.Geometry(i);
    const int lt = h.LineType();
    const bool thick = h.Thick();
    const bool construction = lt == kLineConstruction;
    switch (h.Type()) {
      case kEntityLine:
        if (!construction) Line(lt, thick, g.D(0), g.D(1), g.D(2), g.D(3));
        break;
      case kEntityCircle:
        if (!construction) Circle(lt, thick, g.D(0), g.D(1), g.D(2));
        break;
      case kEntityArc:
        if (!construction) Arc(lt, thick, g.D(0), g.D(1), g.D(2), g.D(3), g.D(4));
        break;
      case kEntitySymbol: {
        const SymbolGeometry s = GetSymbol(g);
        if (const auto records = files.symbols.Load(doc_.GetPoolString(s.name))) {
          for (const SymbolPrimitive& rec : *records) {
            const SymbolPrimitive p = PlaceSymbolPrimitive(rec, s.x, s.y, s.angle, s.scale);
            if (p.kind == 1) Line(p.lineType, false, p.v[0], p.v[1], p.v[2], p.v[3]);
            if (p.kind == 2) Circle(p.lineType, false, p.v[0], p.v[1], p.v[2]);
            if (p.kind == 3) Arc(p.lineType, false, p.v[0], p.v[1], p.v[2], p.v[3], p.v[4]);
          }
        }
        break;
      }
      case kEntityEllipse: {
        if (construction) break;
        bool first = true;
        double px = 0, py = 0;
        ForEachEllipsePoint(GetEllipse(g), [&](double x, double y) {
          if (!first) Line(lt, thick, px, py, x, y);
          first = false;
          px = x, py = y;
        });
        break;
      }
      case kEntityCurve: {
        float xs[kMaxCurvePoints], ys[kMaxCurvePoints];
        const int n = GatherCurvePoints(doc_, i, xs, ys);
        if (n < 2) break;
        std::vector<float> px(kPdfCurveStepsPerSpan * n), py(kPdfCurveStepsPerSpan * n);
        const int m = CurvePolyline(xs, ys, n, px.data(), py.data(), kPdfCurveStepsPerSpan);
        for (int k = 1; k < m; ++k) Line(lt, thick, px[k - 1], py[k - 1], px[k], py[k]);
        break;
      }
      case kEntityHatching:
        ForEachHatchSegment(doc_, i, [&](const FloatSegment& s) { Line(lt, thick, s.x1, s.y1, s.x2, s.y2); });
        break;
      default:
        if ((h.Type() >= 16 && h.Type() <= 24) || (h.Type() >= 32 && h.Type() <= 37)) Annotation(i);
        break;
    }
  }

  void Annotation(int i) {
    struct Sink final : FigureSink {
      PdfPage& p;
      explicit Sink(PdfPage& page) : p(page) {}
      bool Line(double x1, double y1, double x2, double y2) override {
        p.Line(0, false, x1, y1, x2, y2);
        return true;
      }
      bool Arc(double cx, double cy, double r, double s, double e) override {
        p.Arc(0, false, cx, cy, r, s, e);
        return true;
      }
      bool Circle(double cx, double cy, double r) override {
        p.Circle(0, false, cx, cy, r);
        return true;
      }
      bool Text(std::string_view t, double x, double y, double a, double h, bool) override {
        p.Text(t, x, y, a, h);
        return true;
      }
    } sink(*this);
    FigureOptions options;
    options.angleExtensionThreshold = kPdfAngleExtensionThreshold;
    BuildAnnotationFigure(doc_, doc_.Header(i), doc_.Geometry(i),
                          FigureSizesFromSettings(record_.dimensionScale), options, sink);
  }

 private:
  /// An arc as Bezier pieces of at most a quarter turn, from a new start point.
  void ArcPath(Point2 c, double r, double from, double to) {
    const int pieces = std::max(1, static_cast<int>(std::ceil((to - from) / (std::numbers::pi / 2) - 1e-9)));
    const double step = (to - from) / pieces;
    out_.Point(c.x + r * std::cos(from), c.y + r * std::sin(from));
    out_.Op("m");
    for (int k = 0; k < pieces; ++k) {
      const BezierArc b = ArcPiece(c.x, c.y, r, from + k * step, from + (k + 1) * step);
      out_.Point(b.x1, b.y1);
      out_.Point(b.x2, b.y2);
      out_.Point(b.x3, b.y3);
      out_.Op("c");
    }
    last_ = {c.x + r * std::cos(to), c.y + r * std::sin(to)};
    pathOpen_ = true;
  }

  const Drawing& doc_;
  HPDF_Page page_;
  HPDF_Font font_;
  const PageRecord& record_;
  double scale_;
  ContentStream out_;
  const char* fontName_ = nullptr;
  Point2 last_{};
  bool pathOpen_ = false;
  int dashMemory_ = 0;
  bool thickMemory_ = false;
};

struct DocFree {
  void operator()(HPDF_Doc d) const { HPDF_Free(d); }
};

}  // namespace

double PdfScaleFor(int paper) {
  static constexpr double kReduction[] = {1189.0 / 420, 841.0 / 420, 594.0 / 420};
  return kPointMm * (paper >= 0 && paper <= 2 ? kReduction[paper] : 1.0);
}

Point2 PdfMapPoint(const PageRecord& page, double pdfScale, double x, double y) {
  return {(x - page.titleBaseX) * page.drawingScale / pdfScale,
          (y - page.titleBaseY) * page.drawingScale / pdfScale};
}

PdfResult PdfPageBytes(const Drawing& doc) {
  PdfResult result;
  std::string error;
  std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, DocFree> pdf(HPDF_New(&OnHpdfError, &error));
  if (!pdf) {
    result.error = "libharu could not create a document";
    return result;
  }
  HPDF_UseJPEncodings(pdf.get());
  HPDF_UseJPFonts(pdf.get());
  HPDF_SetCompressionMode(pdf.get(), HPDF_COMP_ALL);
  HPDF_Font font = HPDF_GetFont(pdf.get(), "MS-Gothic", "90ms-RKSJ-H");
  HPDF_Page page = HPDF_AddPage(pdf.get());
  const PageRecord& record = doc.Page(doc.CurrentPage());
  const auto direction = record.orientation != 0 ? HPDF_PAGE_PORTRAIT : HPDF_PAGE_LANDSCAPE;
  HPDF_Page_SetSize(page, record.paper == kPaperA4 ? HPDF_PAGE_SIZE_A4 : HPDF_PAGE_SIZE_A3, direction);
  if (error.empty()) {
    PdfPage out(doc, page, font);
    OutputFiles files;
    if (const auto frame = files.TitleFrameOf(doc, doc.CurrentPage())) out.TitleFrame(*frame);
    // Every used and shown page in page order, each page's elements in array order.
    std::vector<std::vector<int>> byPage(kPageCount);
    for (int i = 0; i < doc.Count(); ++i) {
      const int p = doc.Header(i).Page();
      if (doc.PageUsed(p) && doc.PageShown(p) && !doc.State(i).Erased()) byPage[p].push_back(i);
    }
    for (const std::vector<int>& indices : byPage) {
      for (std::size_t k = 0; k < indices.size() && error.empty(); ++k) {
        int i = indices[k];
        out.Element(files, i);
        // A chain's continuation records belong to the element drawn from its first one.
        while (k + 1 < indices.size() && indices[k + 1] <= i) ++k;
      }
    }
    if (error.empty() && !out.Finish() && error.empty()) error = "libharu could not write the page";
  }
  if (error.empty() && HPDF_SaveToStream(pdf.get()) == HPDF_OK) {
    std::string bytes(HPDF_GetStreamSize(pdf.get()), '\0');
    HPDF_UINT32 size = static_cast<HPDF_UINT32>(bytes.size());
    // Reading the whole stream ends on its end, which libharu may report: only the size counts.
    HPDF_ReadFromStream(pdf.get(), reinterpret_cast<HPDF_BYTE*>(bytes.data()), &size);
    if (size == bytes.size() && !bytes.empty()) result.bytes = std::move(bytes);
    error.clear();
  }
  result.error = error.empty() && !result.bytes ? "libharu could not save the file" : error;
  return result;
}

bool ExportDrawingPdf(const Drawing& doc, const std::string& path) {
  TheUi().SetBusyCursor(true);
  PdfResult pdf = PdfPageBytes(doc);
  std::string why = pdf.error;
  bool written = false;
  if (pdf.bytes) {
    const AtomicSaveResult saved = WriteFileAtomically(path, *pdf.bytes);
    written = saved.ok;
    if (!written) why = saved.error;
  }
  TheUi().SetBusyCursor(false);
  if (!written) {
    std::string text = kPdfFailedFormat;
    text.replace(text.find("%s"), 2, path + "\n" + why);
    ShowWarning(text);
  }
  return written;
}

}  // namespace orvel
