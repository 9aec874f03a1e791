// PDF export: the page's content made here, compressed on the cores with libdeflate and
// written as content streams as it comes; then the texts' embedded font, the page, the page
// tree and the catalog, and the table that finds them (PdfFileWriter).
#include "output/PdfExport.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <new>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "document/AnnotationFigures.h"
#include "document/ChainRecords.h"
#include "document/EntityRender.h"
#include "output/OutputChunks.h"
#include "output/OutputShapes.h"
#include "output/PdfFileWriter.h"
#include "output/PdfNumbers.h"
#include "output/PdfTextFont.h"
#include "platform/AtomicSave.h"
#include "platform/SjisWidth.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {

namespace {

constexpr double kPointMm = 25.4 / 72;
/// Lines shorter than this (PDF points) are not drawn.
constexpr double kShortestLine = 0.1;
/// Whether a line of these sides is shorter than kShortestLine as hypot measures it: the sum
/// of the squares (a few units in the last place from the square of hypot's length, and only
/// ever too large when it overflows, where both are far past the limit) tells every length but
/// those within a hair of the limit, for which hypot is asked.
inline bool ShorterThanShortestLine(double dx, double dy) {
  constexpr double kBelow = kShortestLine * kShortestLine * (1 - 1e-9);
  constexpr double kAbove = kShortestLine * kShortestLine * (1 + 1e-9);
  const double square = dx * dx + dy * dy;
  if (square < kBelow) return true;
  if (square > kAbove) return false;
  return std::hypot(dx, dy) < kShortestLine;
}
constexpr int kPdfCurveStepsPerSpan = 6;
/// The names the page's resources give the texts' fonts: "F1" the text font, "F2" on its
/// fallbacks in order, and "F0" the missing-glyph box.
constexpr std::string_view kFaceFontNames[] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8"};
static_assert(std::size(kFaceFontNames) == 1 + PdfGlyphFaces::kMaxFallbacks);
constexpr std::string_view FontName(int face) { return kFaceFontNames[static_cast<std::size_t>(face)]; }
constexpr std::string_view kMissingGlyphFontName = "F0";
/// The missing-glyph box's one code in its font.
constexpr std::string_view kMissingGlyphCode = "<01>";
/// The sheets in millimetres, the short side first.
constexpr double kA3Mm[2] = {297, 420}, kA4Mm[2] = {210, 297};
/// The element a title frame's records are counted as when they are left out.
constexpr std::int32_t kTitleFrameElement = -1;

/// How many elements a list names, each once (an element may be met more than once).
int CountElements(std::vector<std::int32_t> elements) {
  std::sort(elements.begin(), elements.end());
  return static_cast<int>(std::unique(elements.begin(), elements.end()) - elements.begin());
}
/// Angle dimensions' extension lines appear from this radius difference on.
constexpr double kPdfAngleExtensionThreshold = 0.1;

/// The page's content in blocks, each compressed (libdeflate's fastest level, a zlib stream)
/// on a worker while the page goes on, and handed in order to be written; each block becomes
/// one of the page's content streams, which a PDF reader joins in order.
///
/// Every buffer of the export is made on the caller's thread and goes back to it: glibc gives
/// each worker thread an arena of its own, and what a worker allocated stays with that arena
/// after it is freed (the top of a worker's heap is not given back below the trim threshold,
/// which a large freed block raises), so an export whose workers made its buffers left tens of
/// megabytes resident after it ended.
class ContentBlocks {
 public:
  /// A block is handed on once its content reaches this size, where an element ends.
  static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
  /// Blocks waiting or being compressed, per worker: enough that no worker waits for the next.
  static constexpr std::size_t kInFlightPerWorker = 2;

  /// Blocks are compressed on workers, or on the caller's thread without them; write takes
  /// each compressed block in order, on the caller's thread.
  ContentBlocks(ChunkWorkers* workers, std::function<void(std::string_view)> write)
      : workers_(workers), write_(std::move(write)), compressors_(workers != nullptr ? workers->Count() : 1),
        inFlight_(kInFlightPerWorker * compressors_.size()) {
    for (Compressor& c : compressors_) {
      c.reset(libdeflate_alloc_compressor(1));
      ok_ = ok_ && c != nullptr;
    }
  }
  ~ContentBlocks() {
    for (std::future<Compressed>& block : pending_) block.wait();
  }
  ContentBlocks(const ContentBlocks&) = delete;
  ContentBlocks& operator=(const ContentBlocks&) = delete;

  /// Compresses the bytes [begin, end) of content where they lie; its storage comes back
  /// through Spare().
  void Add(std::string content, std::size_t begin, std::size_t end) {
    if (pending_.size() >= inFlight_) TakeOldest();
    // Once a block failed (or a compressor could not be made) the export fails: nothing more
    // is compressed.
    if (!ok_) return;
    // Sized for all the storage holds, so that a buffer written out serves the next block of
    // any chunk.
    Compressed block = OutputFor(libdeflate_zlib_compress_bound(compressors_.front().get(), content.size()));
    auto compress = [this, content = std::move(content), begin, end, block = std::move(block)](std::size_t worker) mutable {
      if (block.bytes)
        block.size = libdeflate_zlib_compress(compressors_[worker].get(), content.data() + begin, end - begin,
                                              block.bytes.get(), block.capacity);
      std::lock_guard lock(mutex_);
      spare_.push_back(std::move(content));
      return std::move(block);
    };
    if (workers_ != nullptr) {
      pending_.push_back(workers_->Run(std::move(compress)));
    } else {
      std::promise<Compressed> made;
      made.set_value(compress(0));
      pending_.push_back(made.get_future());
    }
  }
  /// The storage of a block compressed, for more content (empty when there is none).
  std::string Spare() {
    std::lock_guard lock(mutex_);
    if (spare_.empty()) return {};
    std::string storage = std::move(spare_.back());
    spare_.pop_back();
    return storage;
  }
  /// Writes the blocks still in flight; false when one could not be compressed.
  bool Finish() {
    while (!pending_.empty()) TakeOldest();
    return ok_;
  }

 private:
  struct FreeCompressor {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
  };
  using Compressor = std::unique_ptr<libdeflate_compressor, FreeCompressor>;
  /// A compressed block in a buffer of capacity bytes, its first size written.
  struct Compressed {
    std::unique_ptr<char[]> bytes;
    std::size_t capacity = 0;
    std::size_t size = 0;
  };

  /// A buffer of at least bound bytes: one written out before when it is large enough.
  Compressed OutputFor(std::size_t bound) {
    Compressed block;
    if (!spareOutput_.empty()) {
      block = std::move(spareOutput_.back());
      spareOutput_.pop_back();
    }
    if (block.capacity < bound) {
      // Without the memory the block fails, and with it the export, as a block that could not
      // be compressed.
      block.bytes.reset(new (std::nothrow) char[bound]);
      block.capacity = block.bytes ? bound : 0;
    }
    block.size = 0;
    return block;
  }
  void TakeOldest() {
    Compressed block = pending_.front().get();
    pending_.pop_front();
    ok_ = ok_ && block.size > 0;
    if (ok_) write_(std::string_view(block.bytes.get(), block.size));
    spareOutput_.push_back(std::move(block));
  }

  ChunkWorkers* workers_;
  std::function<void(std::string_view)> write_;
  std::vector<Compressor> compressors_;  // one per worker, each used by its thread alone
  std::size_t inFlight_;
  std::deque<std::future<Compressed>> pending_;
  std::vector<Compressed> spareOutput_;  // buffers of blocks written, on the caller's thread
  bool ok_ = true;
  std::mutex mutex_;
  std::vector<std::string> spare_;
};

/// The page's content stream: its numbers written from tables (PdfNumbers.h), lines of one pen
/// joined into one path.
class ContentStream {
 public:
  explicit ContentStream(std::string storage = {}) : storage_(std::move(storage)) {}

  /// Space for n more bytes; Advance() with the end of what was written there.
  char* Space(std::size_t n) {
    if (used_ + n > storage_.size()) storage_.resize(std::max({2 * storage_.size(), used_ + n, kFirstBytes}));
    return storage_.data() + used_;
  }
  void Advance(const char* end) { used_ = static_cast<std::size_t>(end - storage_.data()); }
  void Append(std::string_view text) {
    std::memcpy(Space(text.size()), text.data(), text.size());
    used_ += text.size();
  }
  void Append(char c) { *Space(1) = c, ++used_; }

  std::size_t Size() const { return used_; }
  std::string_view View() const { return {storage_.data(), used_}; }
  void Clear() { used_ = 0; }
  /// Drops what was written after the first size bytes.
  void Truncate(std::size_t size) { used_ = std::min(used_, size); }
  /// Whether a number written since the last ClearOverflow lay past what a PDF number holds
  /// (±32767, or no number): it was written held to the limit, and so wrong.
  bool Overflowed() const { return overflow_; }
  void ClearOverflow() { overflow_ = false; }
  /// A value of the element being written is no number (nothing of it is written).
  void MarkOverflow() { overflow_ = true; }
  /// Leaves the first n bytes unwritten (the content starts after them).
  void Skip(std::size_t n) {
    Space(n);
    used_ += n;
  }
  /// The storage with the content in its first Size() bytes; the content starts again, empty,
  /// in next.
  std::string TakeStorage(std::string next) {
    std::string taken = std::move(storage_);
    storage_ = std::move(next);
    used_ = 0;
    return taken;
  }

  /// A number of points with up to three decimals, held to +-32767.
  void Number(double v) {
    Check(v);
    Advance(WritePdfNumber(Space(kPdfNumberSpace), v));
  }
  void Point(double x, double y) {
    Check(x), Check(y);
    Advance(WritePdfPoint(Space(2 * kPdfNumberSpace), x, y));
  }
  /// A point and a one-letter operator after it ("x y m"), in one go: most of a page is these.
  void PointOp(double x, double y, char op) {
    Check(x), Check(y);
    char* p = WritePdfPoint(Space(2 * kPdfNumberSpace + 2), x, y);
    p[0] = op, p[1] = '\n';
    Advance(p + 2);
  }
  void Op(std::string_view op) {
    Append(op);
    Append('\n');
  }

 private:
  void Check(double v) {
    if (!(std::fabs(v) <= kPdfLargestNumber)) overflow_ = true;
  }

  static constexpr std::size_t kFirstBytes = 4096;
  std::string storage_;  // the content in its first used_ bytes
  std::size_t used_ = 0;
  bool overflow_ = false;
};

/// The turns of an arc's Bezier segments of at most a quarter turn, angles counterclockwise in
/// radians: the cosine and sine of every segment's ends and of the arc's own ends, and each
/// segment's handle length as a share of the radius. Kept for the last angles asked, since
/// circles all ask the same and arcs of one drawing often do: the same angles give the very
/// same numbers.
class ArcTurns {
 public:
  static constexpr int kMaxSegments = 8;
  int segments = 0;
  double cosFrom = 0, sinFrom = 0, cosTo = 0, sinTo = 0;
  double cosAt[kMaxSegments + 1]{}, sinAt[kMaxSegments + 1]{};  // of from + j * step
  double handle[kMaxSegments]{};

  /// Those of the arc from from to to (to > from, both finite, at most a whole turn apart).
  const ArcTurns& For(double from, double to) {
    if (std::bit_cast<std::uint64_t>(from) == from_ && std::bit_cast<std::uint64_t>(to) == to_) return *this;
    segments = std::clamp(static_cast<int>(std::ceil((to - from) / (std::numbers::pi / 2) - 1e-9)), 1, kMaxSegments);
    const double step = (to - from) / segments;
    cosFrom = std::cos(from), sinFrom = std::sin(from);
    // Each segment starts at the angle the one before ended at, reckoned the same way; an angle
    // reckoned otherwise (the first segment's start, the arc's end) shares the cosine and sine
    // only when it is the very same number.
    double at = from;
    double c = cosFrom, s = sinFrom;
    for (int j = 0; j <= segments; ++j) {
      const double angle = from + j * step;
      if (std::bit_cast<std::uint64_t>(angle) != std::bit_cast<std::uint64_t>(at)) c = std::cos(angle), s = std::sin(angle);
      cosAt[j] = c, sinAt[j] = s, at = angle;
      if (j > 0) handle[j - 1] = 4.0 / 3.0 * std::tan((angle - (from + (j - 1) * step)) / 4);
    }
    if (std::bit_cast<std::uint64_t>(to) != std::bit_cast<std::uint64_t>(at)) c = std::cos(to), s = std::sin(to);
    cosTo = c, sinTo = s;
    from_ = std::bit_cast<std::uint64_t>(from), to_ = std::bit_cast<std::uint64_t>(to);
    return *this;
  }

 private:
  // The angles these are for, as bits; a NaN's at first, which no arc asks.
  std::uint64_t from_ = ~std::uint64_t{0}, to_ = ~std::uint64_t{0};
};

/// What the content written so far leaves for the next element: the dash pattern and width in
/// force and the open path with its end, which a line from that end continues.
struct PenState {
  int dash = 0;
  bool thick = false;
  bool pathOpen = false;
  Point2 last{};
  /// Equal when the next element writes the same content after either (an end no path
  /// continues does not count).
  bool operator==(const PenState& o) const {
    return dash == o.dash && thick == o.thick && pathOpen == o.pathOpen &&
           (!pathOpen || (last.x == o.last.x && last.y == o.last.y));
  }
};

/// The content of a chunk of elements made on its own from the page's first state, after a
/// head left unwritten, where the joining page may put what it made before the chunk; with the
/// elements it left out (each with its place in the chunk).
struct PdfChunk : OutputChunk<PenState> {
  std::vector<std::pair<std::size_t, std::int32_t>> skipped;
  std::vector<std::pair<std::size_t, int>> missing;  // characters no face shows, by element
  PdfTextCodes codes;  // of its texts
};
constexpr std::size_t kChunkHead = 4096;

class PdfPage {
 public:
  /// The page's own content, handed on in blocks.
  explicit PdfPage(const Drawing& doc, const PdfGlyphFaces& faces, ContentBlocks& blocks)
      : PdfPage(doc, faces, &blocks, {}) {}
  /// A page that only makes content, in storage.
  PdfPage(const Drawing& doc, const PdfGlyphFaces& faces, std::string storage)
      : PdfPage(doc, faces, nullptr, std::move(storage)) {}
  PdfPage(const PdfPage&) = delete;
  PdfPage& operator=(const PdfPage&) = delete;

  PenState State() const { return {dashMemory_, thickMemory_, pathOpen_, last_}; }
  void SetState(const PenState& s) {
    dashMemory_ = s.dash, thickMemory_ = s.thick, pathOpen_ = s.pathOpen, last_ = s.last;
  }
  ContentStream& Content() { return out_; }

  /// Takes over a chunk of elements made on their own (elements[first] its first): while the
  /// state here differs from the one the chunk began with, its elements are made again here,
  /// until the states meet; from there its content is the same and is taken as it is.
  void Join(PdfChunk& c, const std::vector<std::int32_t>& elements, std::size_t first, OutputFiles& files) {
    const std::size_t made = RedoUntilStatesMeet(State(), c, [&](std::size_t k) {
      int i = elements[first + k];
      Element(files, i);
      HandOnFullBlock();
      return State();
    });
    for (const auto& [k, element] : c.skipped)
      if (k >= made) skipped_.push_back(element);
    for (const auto& [k, n] : c.missing)
      if (k >= made) missing_ += n;
    // Codes of elements made again here are in both: the same codes.
    codes_.Merge(c.codes);
    if (made == c.ends.size()) return;
    const std::size_t restAt = made == 0 ? kChunkHead : c.ends[made - 1];
    if (blocks_ != nullptr && out_.Size() <= restAt) {
      // The content made here goes right before the rest, in the space its first elements
      // took (or the head kept for it), and the whole is compressed where it lies: a large
      // page's content is then written once, not copied again.
      const std::size_t begin = restAt - out_.Size();
      std::memcpy(c.content.data() + begin, out_.View().data(), out_.Size());
      out_.Clear();
      blocks_->Add(std::move(c.content), begin, c.size);
      handedOn_ = true;
      SetState(c.end);
      return;
    }
    // Otherwise the rest is copied, into blocks that end where they would end made one by
    // one: at the first element end that fills a block.
    const std::string_view content(c.content.data(), c.size);
    for (std::size_t at = restAt; at < c.size;) {
      const std::size_t full = at + (ContentBlocks::kBlockBytes - std::min(out_.Size(), ContentBlocks::kBlockBytes));
      const auto end = std::lower_bound(c.ends.begin() + static_cast<std::ptrdiff_t>(made), c.ends.end(), full);
      const std::size_t to = end == c.ends.end() ? c.size : *end;
      out_.Append(content.substr(at, to - at));
      at = to;
      HandOnFullBlock();
    }
    SetState(c.end);
  }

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
    if (!std::isfinite(a.x + a.y + b.x + b.y)) return out_.MarkOverflow();
    if (ShorterThanShortestLine(b.x - a.x, b.y - a.y)) return;
    SetPen(lineType, thick);
    if (!pathOpen_ || a.x != last_.x || a.y != last_.y) out_.PointOp(a.x, a.y, 'm');
    out_.PointOp(b.x, b.y, 'l');
    last_ = b;
    pathOpen_ = true;
  }
  void Circle(int lineType, bool thick, double cx, double cy, double r) {
    const Point2 c = Map(cx, cy);
    const double rr = MapLength(r);
    if (!std::isfinite(c.x + c.y + rr)) return out_.MarkOverflow();
    if (!(rr > 0)) return;
    SetPen(lineType, thick);
    ArcPath(c, rr, 0, 2 * std::numbers::pi, wholeTurns_);
  }
  void Arc(int lineType, bool thick, double cx, double cy, double r, double start, double end) {
    const Point2 c = Map(cx, cy);
    const double rr = MapLength(r);
    if (!std::isfinite(c.x + c.y + rr + start + end)) return out_.MarkOverflow();
    if (!(rr > 0)) return;
    constexpr double kTurn = 2 * std::numbers::pi;
    double sweep = end - start;
    if (sweep >= kTurn) {
      // An arc of a whole turn (a full circle read from a file or made by a script) is drawn
      // once round from its start, as the plot and the print draw it; more than a turn comes
      // only from damaged records and is drawn the same.
      sweep = kTurn;
    } else if (sweep < 0) {
      sweep = std::fmod(sweep, kTurn) + kTurn;
      // Ends a whole number of turns apart the other way round: an empty sweep.
      if (sweep >= kTurn) sweep = 0;
    }
    if (!(sweep > 0)) return;
    SetPen(lineType, thick);
    ArcPath(c, rr, start, start + sweep, arcTurns_);
  }
  void Text(std::string_view text, double x, double y, double angle, double height) {
    // A byte with no full-width form (a tab) is a blank cell, as the plot draws it: the note
    // keeps its tail.
    const std::string wide = StringToFullWidthWhole(text);
    const double h = height * record_.drawingScale * record_.dimensionScale / scale_;
    const Point2 at = Map(x, y);
    if (wide.empty()) return;
    // A height past what a PDF number holds leaves the text out and counted, as a point would.
    if (!std::isfinite(at.x + at.y + angle + h)) return out_.MarkOverflow();
    if (!(h > 0)) return;
    Stroke();
    const double c = std::cos(angle), s = std::sin(angle);
    auto faceAt = [&](std::size_t i) {
      return faces_.FaceOf(static_cast<std::uint16_t>(static_cast<unsigned char>(wide[i]) << 8 |
                                                      static_cast<unsigned char>(wide[i + 1])));
    };
    int face = std::max(faceAt(0), 0);
    out_.Append("BT\n");
    SelectFont(FontName(face), h);
    out_.Point(c, s);
    out_.Point(-s, c);
    out_.Point(at.x, at.y);
    out_.Op("Tm");
    // Each run of characters one face shows is shown in that face's font. A character no face
    // shows is the missing-glyph box, which does not advance, and then the text font's code,
    // which moves on by its glyph's width and keeps the character for text extraction.
    for (std::size_t i = 0; i < wide.size();) {
      const int runFace = faceAt(i);
      std::size_t end = i + 2;
      if (runFace == PdfGlyphFaces::kNoFace) {
        ++elementMissing_;
        SelectFont(kMissingGlyphFontName, h);
        out_.Append(kMissingGlyphCode);
        out_.Append(" Tj\n");
        face = -1;
      } else {
        while (end < wide.size() && faceAt(end) == runFace) end += 2;
      }
      const int shownIn = std::max(runFace, 0);
      if (shownIn != face) SelectFont(FontName(shownIn), h);
      face = shownIn;
      // Shift-JIS bytes as they are, every character two of them: each is a code of the font.
      static constexpr char kHex[] = "0123456789ABCDEF";
      char* p = out_.Space(2 * (end - i) + 1);
      *p++ = '<';
      for (std::size_t k = i; k < end; ++k) {
        const auto byte = static_cast<unsigned char>(wide[k]);
        *p++ = kHex[byte >> 4], *p++ = kHex[byte & 15];
      }
      out_.Advance(p);
      out_.Append("> Tj\n");
      i = end;
    }
    out_.Append("ET\n");
    elementTexts_ += wide;
  }
  /// The codes of the texts written.
  const PdfTextCodes& Codes() const { return codes_; }


  /// Hands the content on to be compressed once it makes a block.
  void HandOnFullBlock() {
    if (out_.Size() >= ContentBlocks::kBlockBytes) HandOn();
  }
  /// Ends the content and hands on its rest: the page has at least one block.
  void Finish() {
    Stroke();
    if (out_.Size() > 0 || !handedOn_) HandOn();
  }

  void TitleFrame(const TitleFrameContent& frame) {
    const double k = 1.0 / record_.drawingScale;
    const double bx = record_.titleBaseX, by = record_.titleBaseY;
    for (const TitleFrameRecord& r : frame.records) {
      int lt = r.LineType();
      bool thick = r.Thick();
      if (lt == kLineOldThick) lt = kLineSolid, thick = true;
      AsElement(kTitleFrameElement, [&] {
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
      });
    }
  }

  /// The element drawn from record i (a chain's last record in i afterwards); left out whole
  /// when a number of it lies past what a PDF number holds.
  void Element(OutputFiles& files, int& i) {
    AsElement(i, [&] { ElementContent(files, i); });
  }
  /// The elements left out, in the order met.
  const std::vector<std::int32_t>& Skipped() const { return skipped_; }
  /// The characters of the elements made that no face shows.
  int Missing() const { return missing_; }

  void ElementContent(OutputFiles& files, int& i) {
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
  PdfPage(const Drawing& doc, const PdfGlyphFaces& faces, ContentBlocks* blocks, std::string storage)
      : doc_(doc), faces_(faces), record_(doc.Page(doc.CurrentPage())), scale_(PdfScaleFor(record_.paper)),
        blocks_(blocks), out_(std::move(storage)) {}

  /// Sets the text's font by its resource name, at size h.
  void SelectFont(std::string_view name, double h) {
    out_.Append('/');
    out_.Append(name);
    out_.Append(' ');
    out_.Number(h);
    out_.Op("Tf");
  }

  /// Makes draw's content as one element: taken out again whole, with the state as it was
  /// before, when a number of it lies past what a PDF number holds (held to the limit it would
  /// draw the element elsewhere); the element is then listed as left out, and the font does
  /// not take its texts' codes.
  template <class Draw>
  void AsElement(std::int32_t element, Draw&& draw) {
    const std::size_t mark = out_.Size();
    const PenState before = State();
    out_.ClearOverflow();
    elementTexts_.clear();
    elementMissing_ = 0;
    draw();
    if (!out_.Overflowed()) {
      if (!elementTexts_.empty()) codes_.Add(elementTexts_);
      missing_ += elementMissing_;
      return;
    }
    out_.Truncate(mark);
    SetState(before);
    skipped_.push_back(element);
  }

  /// An arc as Bezier segments of at most a quarter turn, from a new start point; turns keeps
  /// those of the last arc drawn with them.
  void ArcPath(Point2 c, double r, double from, double to, ArcTurns& turns) {
    const ArcTurns& t = turns.For(from, to);
    out_.PointOp(c.x + r * t.cosFrom, c.y + r * t.sinFrom, 'm');
    for (int k = 0; k < t.segments; ++k) {
      const double ca = t.cosAt[k], sa = t.sinAt[k], cb = t.cosAt[k + 1], sb = t.sinAt[k + 1], h = t.handle[k];
      out_.Point(c.x + r * (ca - h * sa), c.y + r * (sa + h * ca));
      out_.Point(c.x + r * (cb + h * sb), c.y + r * (sb - h * cb));
      out_.PointOp(c.x + r * cb, c.y + r * sb, 'c');
    }
    last_ = {c.x + r * t.cosTo, c.y + r * t.sinTo};
    pathOpen_ = true;
  }


  void HandOn() {
    const std::size_t size = out_.Size();
    blocks_->Add(out_.TakeStorage(blocks_->Spare()), 0, size);
    handedOn_ = true;
  }

  const Drawing& doc_;
  const PdfGlyphFaces& faces_;
  const PageRecord& record_;
  double scale_;
  ContentBlocks* blocks_;  // null on a page that only makes content
  ContentStream out_;
  // A circle's turns are always the same; those of arcs are kept apart, so that circles among
  // arcs of one kind do not put them out.
  ArcTurns wholeTurns_, arcTurns_;
  bool handedOn_ = false;
  Point2 last_{};
  bool pathOpen_ = false;
  int dashMemory_ = 0;
  bool thickMemory_ = false;
  std::vector<std::int32_t> skipped_;
  int missing_ = 0;
  int elementMissing_ = 0;  // characters of the element being made that no face shows
  std::string elementTexts_;  // the texts of the element being made
  PdfTextCodes codes_;        // of the elements made
};

/// The elements drawn, by the record each is drawn from: every used and shown page in page
/// order, each page's elements in array order; a chain's further records belong to its first.
std::vector<std::int32_t> DrawnElements(const Drawing& doc) {
  int drawnPages = 0, onlyPage = 0;
  for (int p = 0; p < kPageCount; ++p)
    if (doc.PageUsed(p) && doc.PageShown(p)) ++drawnPages, onlyPage = p;
  if (drawnPages == 1) {
    // The usual drawing shows one page: its elements in one pass over the records.
    std::vector<std::int32_t> elements;
    elements.reserve(static_cast<std::size_t>(doc.Count()));
    std::int32_t chainEnd = -1;  // the last record of the chain taken last
    for (std::int32_t i = 0; i < doc.Count(); ++i) {
      if (i <= chainEnd || doc.Header(i).Page() != onlyPage || doc.State(i).Erased()) continue;
      elements.push_back(i);
      chainEnd = ElementEnd(doc, i);
    }
    return elements;
  }
  // Each drawn record's page, counted per page first, so that every record is put in its place
  // once rather than gathered per page and copied.
  constexpr std::uint16_t kNotDrawn = kPageCount;
  std::vector<std::uint16_t> pageOf(static_cast<std::size_t>(doc.Count()));
  std::array<std::size_t, kPageCount + 1> at{};
  for (std::int32_t i = 0; i < doc.Count(); ++i) {
    const int p = doc.Header(i).Page() & 0xFF;
    const bool drawn = doc.PageUsed(p) && doc.PageShown(p) && !doc.State(i).Erased();
    pageOf[static_cast<std::size_t>(i)] = drawn ? static_cast<std::uint16_t>(p) : kNotDrawn;
    at[static_cast<std::size_t>(p) + 1] += drawn;
  }
  for (std::size_t p = 1; p <= kPageCount; ++p) at[p] += at[p - 1];
  std::vector<std::int32_t> byPage(at[kPageCount]);
  for (std::int32_t i = 0; i < doc.Count(); ++i)
    if (const std::uint16_t p = pageOf[static_cast<std::size_t>(i)]; p != kNotDrawn) byPage[at[p]++] = i;
  // at[p] is now page p's end; a chain's further records (on its page, after it) are passed over.
  std::vector<std::int32_t> elements;
  elements.reserve(byPage.size());
  std::size_t k = 0;
  for (std::size_t p = 0; p < kPageCount; ++p) {
    for (; k < at[p]; ++k) {
      elements.push_back(byPage[k]);
      const std::int32_t end = ElementEnd(doc, byPage[k]);
      while (k + 1 < at[p] && byPage[k + 1] <= end) ++k;
    }
  }
  return elements;
}

/// About what an element of a mixed page writes: a line some forty bytes, a dimension with its
/// text a few hundred.
constexpr std::size_t kChunkBytesPerElement = 128;
/// Chunks in flight per worker, so that a worker that ends one goes straight on to the next.
constexpr std::size_t kPdfChunksPerWorker = 2;

/// Space for what a chunk of n elements usually makes, so that its content seldom grows by
/// copying (on the worker making it, whose heap would keep the memory once freed).
constexpr std::size_t ChunkBytes(std::size_t n) { return kChunkHead + n * kChunkBytesPerElement; }

/// The content of elements[from, to) made from the page's first state, in storage given its
/// capacity (ChunkBytes) where the export frees it.
PdfChunk MakeChunk(const Drawing& doc, const PdfGlyphFaces& faces, const std::vector<std::int32_t>& elements,
                   std::size_t from, std::size_t to, std::string storage) {
  if (storage.size() < ChunkBytes(to - from)) storage.resize(ChunkBytes(to - from));
  PdfPage page(doc, faces, std::move(storage));
  page.Content().Skip(kChunkHead);
  OutputFiles files;
  PdfChunk c;
  c.ends.reserve(to - from);
  for (std::size_t k = from; k < to; ++k) {
    int i = elements[k];
    const int missingBefore = page.Missing();
    page.Element(files, i);
    if (page.Skipped().size() > c.skipped.size()) c.skipped.emplace_back(k - from, page.Skipped().back());
    if (page.Missing() > missingBefore) c.missing.emplace_back(k - from, page.Missing() - missingBefore);
    c.ends.push_back(page.Content().Size());
    if (c.states.size() < PdfChunk::kStatesKept) c.states.push_back(page.State());
  }
  c.end = page.State();
  c.codes = page.Codes();
  c.size = page.Content().Size();
  c.content = page.Content().TakeStorage({});
  return c;
}

/// The page's elements: in chunks made on the workers and joined in order when there are
/// many (the same content as made one by one), else one by one.
void MakeElements(const Drawing& doc, const PdfGlyphFaces& faces, PdfPage& out, OutputFiles& files,
                  const std::vector<std::int32_t>& elements, ChunkWorkers* workers, ContentBlocks& blocks,
                  std::size_t chunkElements) {
  if (workers == nullptr) {
    for (std::size_t k = 0; k < elements.size(); ++k) {
      int i = elements[k];
      out.Element(files, i);
      out.HandOnFullBlock();
    }
    return;
  }
  JoinChunksMadeOn<PdfChunk>(
      *workers, elements.size(), chunkElements,
      [&](std::size_t, std::size_t from, std::size_t to, std::string storage) {
        return MakeChunk(doc, faces, elements, from, to, std::move(storage));
      },
      [&](PdfChunk& c, std::size_t first) {
        out.Join(c, elements, first, files);
        return true;
      },
      kPdfChunksPerWorker * workers->Count(),
      [&](std::size_t from, std::size_t to, std::string storage) {
        // A chunk goes on in the storage of a block compressed (chunks are compressed where
        // they lie), so that a large page reuses a few buffers instead of fresh memory; a new
        // one is allocated here, where the export frees it.
        if (storage.empty()) storage = blocks.Spare();
        if (storage.capacity() < ChunkBytes(to - from)) {
          std::string fresh;
          fresh.reserve(ChunkBytes(to - from));
          storage = std::move(fresh);
        }
        return storage;
      });
}

/// The sheet of the current page in points, width first: A3 (A4 for A4 pages), portrait when
/// the page's orientation byte is not 0.
std::string MediaBox(const PageRecord& record) {
  const double* mm = record.paper == kPaperA4 ? kA4Mm : kA3Mm;
  const bool portrait = record.orientation != 0;
  char box[2 * kPdfNumberSpace + 8];
  char* end = WritePdfPoint(box, mm[portrait ? 0 : 1] / kPointMm, mm[portrait ? 1 : 0] / kPointMm);
  return "[ 0 0 " + std::string(box, end) + "]";
}

/// Writes the page (its content the streams contents, its fonts the entries of the font
/// resources, when it has texts), the page tree and the catalog; the catalog's number.
int WritePageObjects(PdfFileWriter& file, const PageRecord& record, const std::vector<int>& contents,
                     const std::string& fonts) {
  const int pages = file.Reserve(), page = file.Reserve(), catalog = file.Reserve();
  std::string value = "<< /Type /Page /Parent " + std::to_string(pages) + " 0 R /MediaBox " + MediaBox(record) +
                      " /Contents [";
  for (const int stream : contents) value += ' ' + std::to_string(stream) + " 0 R";
  value += " ] /Resources << /ProcSet [ /PDF /Text ]";
  if (!fonts.empty()) value += " /Font <<" + fonts + " >>";
  file.Object(page, value + " >> >>");
  file.Object(pages, "<< /Type /Pages /Kids [ " + std::to_string(page) + " 0 R ] /Count 1 >>");
  file.Object(catalog, "<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>");
  return catalog;
}

/// What a PDF's making reports beside the file: elements left out for a number past the limit,
/// characters no face shows.
struct PdfCounts {
  int skipped = 0;
  int missing = 0;
};

/// Writes the fonts of the page's codes: each face's codes in a font of that face, the codes
/// no face shows in the text font's (where its glyph 0 stands behind the box), and the
/// missing-glyph box when there are such codes. The entries of the page's font resources, or
/// nullopt with error set.
std::optional<std::string> WriteTextFonts(PdfFileWriter& file, const PdfGlyphFaces& faces,
                                          const std::vector<std::uint16_t>& codes, std::string& error) {
  if (!faces.Text()) {
    error = kPdfTextFontMissing;
    return std::nullopt;
  }
  std::vector<std::vector<std::uint16_t>> byFace(1 + faces.Fallbacks().size());
  bool box = false;
  for (const std::uint16_t code : codes) {
    const int face = faces.FaceOf(code);
    box = box || face == PdfGlyphFaces::kNoFace;
    byFace[static_cast<std::size_t>(std::max(face, 0))].push_back(code);
  }
  std::string entries;
  auto entry = [&entries](std::string_view name, int at) { entries += " /" + std::string(name) + ' ' + std::to_string(at) + " 0 R"; };
  for (std::size_t k = 0; k < byFace.size(); ++k) {
    if (byFace[k].empty()) continue;
    const FontFile& font = k == 0 ? *faces.Text() : faces.Fallbacks()[k - 1];
    const std::optional<int> at = WritePdfTextFont(file, byFace[k], font, error);
    if (!at) return std::nullopt;
    entry(FontName(static_cast<int>(k)), *at);
  }
  if (box) {
    const std::optional<int> at = WritePdfMissingGlyphFont(file, *faces.Text(), error);
    if (!at) return std::nullopt;
    entry(kMissingGlyphFontName, *at);
  }
  return entries;
}

/// Writes the PDF of the current page through write, the content's blocks as soon as they are
/// compressed; false with error set when it could not be made (what was written is then
/// incomplete). The texts are shown in the faces given.
bool WritePdf(const Drawing& doc, std::size_t chunkElements, PdfGlyphFaces& faces,
              const std::function<void(std::string_view)>& write, std::string& error, PdfCounts& counts) {
  const std::vector<std::int32_t> elements = DrawnElements(doc);
  // Threads only for a page of many elements: a small one is made before they would be up.
  std::unique_ptr<ChunkWorkers> workers;
  if (chunkElements > 0 && elements.size() > chunkElements) {
    workers = std::make_unique<ChunkWorkers>();
    // The chunks read the faces' table: it is whole before they start.
    faces.LookUpAll();
  }
  PdfFileWriter file(write);
  std::vector<int> contents;
  ContentBlocks blocks(workers.get(), [&](std::string_view compressed) {
    contents.push_back(file.Reserve());
    file.Stream(contents.back(), " /Filter /FlateDecode", compressed);
  });
  std::vector<std::uint16_t> codes;
  {
    PdfPage out(doc, faces, blocks);
    OutputFiles files;
    if (const auto frame = files.TitleFrameOf(doc, doc.CurrentPage())) out.TitleFrame(*frame);
    MakeElements(doc, faces, out, files, elements, workers.get(), blocks, chunkElements);
    out.Finish();
    counts.skipped = CountElements(out.Skipped());
    counts.missing = out.Missing();
    codes = out.Codes().List();
  }
  if (!blocks.Finish()) {
    error = "the page's content could not be compressed";
    return false;
  }
  std::string fonts;
  if (!codes.empty()) {
    const std::optional<std::string> written = WriteTextFonts(file, faces, codes, error);
    if (!written) return false;
    fonts = *written;
  }
  if (!file.Finish(WritePageObjects(file, doc.Page(doc.CurrentPage()), contents, fonts))) {
    error = "the file is too large for a PDF's table";
    return false;
  }
  return true;
}

void ShowPdfFailure(const std::string& path, const std::string& why) {
  std::string text = kPdfFailedFormat;
  text.replace(text.find("%s"), 2, path + "\n" + why);
  ShowWarning(text);
}

}  // namespace

double PdfScaleFor(int paper) {
  static constexpr double kReduction[] = {1189.0 / 420, 841.0 / 420, 594.0 / 420};
  return kPointMm * (paper >= 0 && paper <= 2 ? kReduction[paper] : 1.0);
}

PdfResult PdfPageBytes(const Drawing& doc, std::size_t chunkElements, const FontFile* textFont,
                       const std::vector<FontFile>* fallbackFonts) {
  PdfGlyphFaces faces(textFont != nullptr ? std::optional<FontFile>(*textFont) : FindPdfTextFont(),
                            fallbackFonts != nullptr ? *fallbackFonts : FindPdfFallbackFonts());
  PdfResult result;
  std::string bytes;
  PdfCounts counts;
  if (WritePdf(doc, chunkElements, faces, [&](std::string_view part) { bytes.append(part); }, result.error, counts))
    result.bytes = std::move(bytes);
  result.skipped = counts.skipped;
  result.missing = counts.missing;
  return result;
}

bool PdfTargetWritable(const std::string& path) {
  const AtomicSaveResult checked = CheckReplaceable(path);
  if (!checked) ShowPdfFailure(path, checked.error);
  return checked.ok;
}

bool ExportDrawingPdf(const Drawing& doc, const std::string& path) {
  if (!PdfTargetWritable(path)) return false;
  TheUi().SetBusyCursor(true);
  std::string error;
  PdfCounts counts;
  AtomicFileWriter writer;
  AtomicSaveResult saved = writer.Open(path);
  if (saved) {
    PdfGlyphFaces faces(FindPdfTextFont(), FindPdfFallbackFonts());
    // A failed write makes the commit fail with the system's reason and remove the file.
    if (WritePdf(doc, kPdfChunkElements, faces, [&](std::string_view part) { writer.Write(part); }, error,
                 counts))
      saved = writer.Commit();
    else
      writer.Abandon();
  }
  TheUi().SetBusyCursor(false);
  const bool written = saved && error.empty();
  if (!written) ShowPdfFailure(path, !error.empty() ? error : saved.error);
  else if (counts.skipped > 0 || counts.missing > 0)
    // What the file lacks or shows otherwise, said together, once.
    ShowWarning(JoinLines({counts.skipped > 0 ? CountedText(kOutOfRangeSkippedFormat, counts.skipped) : "",
                           counts.missing > 0 ? CountedText(kPdfMissingGlyphsFormat, counts.missing) : ""}));
  return written;
}

}  // namespace orvel
