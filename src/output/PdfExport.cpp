// PDF export through libharu.
#include "output/PdfExport.h"

#include <hpdf.h>
#include <hpdf_doc.h>
#include <hpdf_objects.h>
#include <hpdf_pages.h>
#include <hpdf_streams.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <condition_variable>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <numbers>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "document/AnnotationFigures.h"
#include "document/ChainRecords.h"
#include "document/EntityRender.h"
#include "output/Adler32.h"
#include "output/Level1Deflate.h"
#include "output/OutputShapes.h"
#include "output/OutputStretches.h"
#include "output/PdfNumbers.h"
#include "platform/AppendOnlyBytes.h"
#include "platform/AtomicSave.h"
#include "platform/ChunkedOutput.h"
#include "platform/LargeRoom.h"
#include "platform/SjisWidth.h"
#include "platform/SystemFacts.h"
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

/// Room to write into, never filled first (a compressed piece seldom fills its bound, and
/// content is written before it is read), a large one in huge pages.
struct RoomBlock {
  LargeRoom data;
  std::size_t size() const { return data.size(); }
  /// At least n bytes of room; what was in it is not kept.
  void Reserve(std::size_t n) {
    if (size() < n) data = LargeRoom(n);
  }
  /// At least n bytes of room, its first kept bytes kept.
  void Grow(std::size_t n, std::size_t kept) {
    if (size() >= n) return;
    LargeRoom grown(n);
    if (kept > 0) std::memcpy(grown.get(), data.get(), kept);
    data = std::move(grown);
  }
};

/// Storage for content, handed round between the threads that make content and those that
/// compress it, so that a large page reuses a few blocks instead of touching fresh memory.
class StoragePool {
 public:
  /// A block given back (of a piece at least), or a new one of fresh bytes; all of it room.
  RoomBlock Take(std::size_t fresh) {
    {
      std::lock_guard lock(mutex_);
      if (!spare_.empty()) {
        RoomBlock storage = std::move(spare_.back());
        spare_.pop_back();
        return storage;
      }
    }
    RoomBlock storage;
    storage.Reserve(fresh);
    return storage;
  }
  /// Takes storage back for others; a small block is let go.
  void Give(RoomBlock storage) {
    if (storage.size() < kKept) return;
    std::lock_guard lock(mutex_);
    spare_.push_back(std::move(storage));
  }

 private:
  static constexpr std::size_t kKept = std::size_t{1} << 20;  // a piece
  std::mutex mutex_;
  std::vector<RoomBlock> spare_;
};

/// Pieces of the content stream compressed apart, on the cores this process may use, and
/// joined as one zlib stream: every piece but the last ends on a byte boundary (a sync flush),
/// and the checksums are combined. The content comes in parts, each kept in the storage it was
/// made in (a stretch's content is compressed where it lies, never copied into the page's);
/// each piece is the next kPiece bytes of the content whatever parts they lie in, and is
/// compressed while the page is still being written, its bytes going to the page's stream at
/// once, so that the uncompressed content is never held whole.
class PieceDeflater {
 public:
  static constexpr std::size_t kPiece = 1 << 20;
  static constexpr std::size_t kPieceSlack = 1 << 16;
  /// Pieces waiting or being compressed, per core: with a piece ahead the page's thread hands
  /// on a whole stretch (about two pieces) without waiting, and no core waits for the next
  /// piece; more would only hold more compressors and buffers, each fresh memory to fault in.
  static constexpr std::size_t kPiecesPerCore = 2;
  using Owner = std::shared_ptr<RoomBlock>;

  /// write takes the compressed bytes in order, the stream's header at once; false stops the
  /// stream.
  PieceDeflater(std::function<bool(std::string_view)> write, StoragePool& pool, StretchWorkers& workers)
      : write_(std::move(write)), pool_(pool), inFlight_(kPiecesPerCore * UsableCores()), workers_(workers) {
    Write("\x78\x01");  // zlib header: deflate, 32K window, fastest
  }
  ~PieceDeflater() {
    for (Piece& p : pieces_)
      if (p.done.valid()) p.done.wait();  // a piece whose compressor failed has none
  }

  /// The next part of the content: bytes, kept alive by owner (whose storage goes back to the
  /// pool once compressed). Every full piece but the last (which may end the stream) goes to
  /// be compressed.
  void Add(Owner owner, std::string_view bytes) {
    if (bytes.empty()) return;
    queued_.push_back({std::move(owner), bytes});
    queuedBytes_ += bytes.size();
    while (queuedBytes_ > kPiece) Submit(TakeQueued(kPiece), false);
  }
  /// Compresses the rest of the content, its last piece ending the stream, and writes the
  /// stream's end; false when a write failed.
  bool Finish() {
    Submit(TakeQueued(queuedBytes_), true);
    while (!pieces_.empty()) Emit();
    std::string trailer;
    for (int shift = 24; shift >= 0; shift -= 8) trailer += static_cast<char>((sum_ >> shift) & 0xFF);
    return Write(trailer);
  }

 private:
  struct Compressor;
  struct Part {
    Owner owner;
    std::string_view bytes;
  };
  struct Piece {
    std::vector<Part> in;
    std::size_t inSize = 0;
    RoomBlock out;  // outSize compressed bytes; the rest is room
    std::size_t outSize = 0;
    uLong sum = 0;
    Compressor* compressor = nullptr;
    bool compressed = false;
    std::future<void> done;
  };

  /// The first n queued bytes as the parts they lie in; a part cut keeps its rest queued.
  std::vector<Part> TakeQueued(std::size_t n) {
    std::vector<Part> parts;
    queuedBytes_ -= n;
    while (n > 0) {
      Part& front = queued_.front();
      if (front.bytes.size() <= n) {
        n -= front.bytes.size();
        parts.push_back(std::move(front));
        queued_.pop_front();
      } else {
        parts.push_back({front.owner, front.bytes.substr(0, n)});
        front.bytes.remove_prefix(n);
        n = 0;
      }
    }
    return parts;
  }

  /// What compresses one piece in flight, kept for the next: our own deflate where the zlib
  /// linked is the one whose bytes it is proven to write, else zlib itself.
  struct Compressor {
    std::unique_ptr<Level1Deflate> own;
    std::unique_ptr<z_stream> z;
    ~Compressor() {
      if (z) deflateEnd(z.get());
    }
  };

  // Each piece is deflated as one call over its whole bytes would deflate it: the parts are
  // fed without flushing, which leaves zlib's choices as they were, and the flush comes last.
  static void Compress(Piece& p, bool last) {
    uLong sum = adler32(0, nullptr, 0);
    for (const Part& part : p.in)
      sum = Adler32(static_cast<std::uint32_t>(sum), part.bytes.data(), part.bytes.size());
    // zlib's bound of the piece (a wrapped stream's, a few bytes more than a raw one's), with
    // room for the flush's empty block and for the whole words the own deflate writes; a
    // buffer of a piece already written is reused as it is: no filling, no new pages.
    const std::size_t bound = compressBound(static_cast<uLong>(p.inSize)) + 64;
    p.out.Reserve(bound);
    if (Level1Deflate* own = p.compressor->own.get()) {
      own->Start(p.out.data.get(), p.out.size());
      for (const Part& part : p.in) own->Add(part.bytes);
      const std::size_t n = own->Finish(last);
      if (n == SIZE_MAX) return;
      p.outSize = n;
    } else {
      z_stream& z = *p.compressor->z;
      if (deflateReset(&z) != Z_OK) return;
      z.next_out = reinterpret_cast<Bytef*>(p.out.data.get());
      z.avail_out = static_cast<uInt>(p.out.size());
      for (const Part& part : p.in) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(part.bytes.data()));
        z.avail_in = static_cast<uInt>(part.bytes.size());
        if (deflate(&z, Z_NO_FLUSH) != Z_OK || z.avail_in != 0) return;
      }
      const int done = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
      if (done != (last ? Z_STREAM_END : Z_OK)) return;
      p.outSize = p.out.size() - z.avail_out;
    }
    p.sum = sum;
    p.compressed = true;
  }

  void Submit(std::vector<Part> in, bool last) {
    if (pieces_.size() >= inFlight_) Emit();
    Piece& p = pieces_.emplace_back();
    p.in = std::move(in);
    for (const Part& part : p.in) p.inSize += part.bytes.size();
    if (!spareOut_.empty()) p.out = std::move(spareOut_.back()), spareOut_.pop_back();
    if (freeCompressors_.empty()) {
      auto c = std::make_unique<Compressor>();
      if (Level1Deflate::MatchesLinkedZlib()) {
        c->own = std::make_unique<Level1Deflate>();
      } else {
        // Raw deflate; the header and checksum are written once around the joined pieces.
        c->z = std::make_unique<z_stream>();
        if (deflateInit2(c->z.get(), Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
          c->z.reset();
          ok_ = false;
          return;
        }
      }
      freeCompressors_.push_back(c.get());
      compressors_.push_back(std::move(c));
    }
    p.compressor = freeCompressors_.back();
    freeCompressors_.pop_back();
    p.done = workers_.Run([&p, last](std::size_t) { Compress(p, last); });
  }

  void Emit() {
    Piece& p = pieces_.front();
    if (p.done.valid()) p.done.wait();
    if (!p.compressed) ok_ = false;
    Write(std::string_view(p.out.data.get(), p.outSize));
    sum_ = adler32_combine(sum_, p.sum, static_cast<z_off_t>(p.inSize));
    for (Part& part : p.in)
      if (part.owner.use_count() == 1) pool_.Give(std::move(*part.owner));
    if (p.compressor) freeCompressors_.push_back(p.compressor);
    spareOut_.push_back(std::move(p.out));
    pieces_.pop_front();
  }

  bool Write(std::string_view bytes) {
    ok_ = ok_ && write_(bytes);
    return ok_;
  }

  std::function<bool(std::string_view)> write_;
  StoragePool& pool_;
  std::size_t inFlight_;
  std::deque<Part> queued_;  // content not yet in a piece
  std::size_t queuedBytes_ = 0;
  std::deque<Piece> pieces_;
  std::vector<std::unique_ptr<Compressor>> compressors_;  // one per piece in flight
  std::vector<Compressor*> freeCompressors_;
  std::vector<RoomBlock> spareOut_;  // buffers of pieces written, for the next compressed ones
  uLong sum_ = adler32(0, nullptr, 0);
  bool ok_ = true;
  StretchWorkers& workers_;
};

/// What a page's content is made and compressed with: the storage its stretches and pieces
/// hand round, its kept threads and its pieces' compressor. It outlives the page, so that an
/// export may let it go while its file is flushed: ending the threads and giving the storage
/// back takes a good part of a millisecond the user would otherwise wait for.
struct PageMakings {
  StoragePool pool;
  std::unique_ptr<StretchWorkers> workers;  // before the deflater, whose pieces they compress
  std::unique_ptr<PieceDeflater> deflater;

  /// The page's threads, one per core, which make its stretches and compress its pieces: as
  /// many threads as cores, rather than a set for each, so that none waits for a core another
  /// holds while one idles.
  StretchWorkers& Workers() {
    if (!workers) workers = std::make_unique<StretchWorkers>();
    return *workers;
  }
};

/// The page's content stream once its content is compressed here: the compressed bytes kept
/// in order in storage of their own (huge pages for a large page), in place of libharu's
/// memory stream, which copies every byte in, and out again when the file is saved, one at a
/// time. The stream's functions are these over this store until libharu frees the stream,
/// when its own are put back to free it.
class PageStreamStore {
 public:
  /// Takes over stream (a memory stream still empty).
  static void Install(HPDF_Stream stream) {
    auto* store = new PageStreamStore;
    store->ownAttr_ = stream->attr;
    store->ownFree_ = stream->free_fn;
    stream->attr = store;
    stream->write_fn = &Write;
    stream->read_fn = &Read;
    stream->seek_fn = &Seek;
    stream->tell_fn = &Tell;
    stream->size_fn = &Size;
    stream->free_fn = &Free;
  }
  /// Has a save writing into to take the bytes of stream (when it is a store) where they lie,
  /// to out in whole rooms, instead of through libharu's copying in 4 KB buffers, each written
  /// on its own; to's size counts them as libharu's own writes would, for the stream's length
  /// and the offsets after it.
  static void SaveInPlace(HPDF_Stream stream, HPDF_Stream to, ChunkedOutput& out) {
    if (PageStreamStore* store = Behind(stream)) {
      std::lock_guard lock(store->mutex_);
      store->saveTo_ = to;
      store->saveOut_ = &out;
    }
  }
  /// The store behind stream, or null when it is not one.
  static PageStreamStore* Behind(HPDF_Stream stream) {
    return stream != nullptr && stream->read_fn == &Read ? static_cast<PageStreamStore*>(stream->attr) : nullptr;
  }
  /// Appends content; a save under way may be reading what came before.
  void Append(std::string_view bytes) {
    {
      std::lock_guard lock(mutex_);
      bytes_.Append(bytes);
    }
    more_.notify_one();
  }
  /// No more content comes: a save writing it goes on past its end.
  void Close() {
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
    }
    more_.notify_one();
  }

 private:
  static PageStreamStore& Store(HPDF_Stream stream) { return *static_cast<PageStreamStore*>(stream->attr); }
  static AppendOnlyBytes& Of(HPDF_Stream stream) { return Store(stream).bytes_; }
  static HPDF_STATUS Write(HPDF_Stream stream, const HPDF_BYTE* bytes, HPDF_UINT size) {
    Store(stream).Append(std::string_view(reinterpret_cast<const char*>(bytes), size));
    return HPDF_OK;
  }
  /// As libharu's streams read: as many bytes as asked while there are, the end reported when
  /// fewer were left.
  static HPDF_STATUS Read(HPDF_Stream stream, HPDF_BYTE* buffer, HPDF_UINT* size) {
    if (PageStreamStore& store = Store(stream); store.saveOut_ != nullptr) return store.ReadIntoSave(size);
    std::lock_guard lock(Store(stream).mutex_);
    const std::size_t wanted = *size;
    const std::size_t got = Of(stream).Read(reinterpret_cast<char*>(buffer), wanted);
    *size = static_cast<HPDF_UINT>(got);
    return got < wanted ? HPDF_STREAM_EOF : HPDF_OK;
  }
  static HPDF_STATUS Seek(HPDF_Stream stream, HPDF_INT pos, HPDF_WhenceMode mode) {
    std::lock_guard lock(Store(stream).mutex_);
    AppendOnlyBytes& s = Of(stream);
    const long long at = mode == HPDF_SEEK_CUR ? static_cast<long long>(s.Position()) + pos
                         : mode == HPDF_SEEK_END ? static_cast<long long>(s.Size()) - pos
                                                 : pos;
    if (at < 0 || at > static_cast<long long>(s.Size())) return HPDF_SetError(stream->error, HPDF_STREAM_EOF, 0);
    s.Seek(static_cast<std::size_t>(at));
    return HPDF_OK;
  }
  static HPDF_INT32 Tell(HPDF_Stream stream) {
    std::lock_guard lock(Store(stream).mutex_);
    return static_cast<HPDF_INT32>(Of(stream).Position());
  }
  static HPDF_UINT32 Size(HPDF_Stream stream) {
    std::lock_guard lock(Store(stream).mutex_);
    return static_cast<HPDF_UINT32>(Of(stream).Size());
  }
  static void Free(HPDF_Stream stream) {
    auto* s = static_cast<PageStreamStore*>(stream->attr);
    stream->attr = s->ownAttr_;
    stream->free_fn = s->ownFree_;
    delete s;
    if (stream->free_fn) stream->free_fn(stream);
  }

  /// The rest of the bytes written into the save, as they come until the store is closed;
  /// libharu's copy ends on the end reported with nothing read.
  HPDF_STATUS ReadIntoSave(HPDF_UINT* size) {
    std::unique_lock lock(mutex_);
    for (;;) {
      const std::string_view part = bytes_.ReadInPlace();  // its room stays where it is
      if (part.empty()) {
        if (closed_) break;
        more_.wait(lock);
        continue;
      }
      lock.unlock();
      saveOut_->AppendParts(part);
      saveTo_->size += static_cast<HPDF_UINT>(part.size());
      lock.lock();
    }
    *size = 0;
    return saveOut_->Failed() ? HPDF_FILE_IO_ERROR : HPDF_STREAM_EOF;
  }

  std::mutex mutex_;
  std::condition_variable more_;
  bool closed_ = false;
  AppendOnlyBytes bytes_;
  HPDF_Stream saveTo_ = nullptr;
  ChunkedOutput* saveOut_ = nullptr;
  void* ownAttr_ = nullptr;
  HPDF_Stream_Free_Func ownFree_ = nullptr;
};

/// The save of a document into the save's file through its own writes, rather than by the
/// file's name: libharu writes a few kilobytes at a time, gathered into whole pieces by the
/// file writers' own output, which the file starts writing to disk at once and flushes along
/// the way.
class SaveSink {
 public:
  enum class Outcome { Saved, WriteFailed, LibharuFailed };

  explicit SaveSink(AtomicFileWriter& file) : out_(file) {}
  /// Saves pdf into the file.
  Outcome Save(HPDF_Doc pdf) {
    // The document's save stream is ours for this save (HPDF_SaveToStream keeps a stream it
    // finds); libharu frees it with the document.
    if (pdf->stream != nullptr) HPDF_Stream_Free(pdf->stream);
    pdf->stream = HPDF_CallbackWriter_New(pdf->mmgr, &SaveSink::Write, this);
    if (pdf->stream == nullptr) return Outcome::LibharuFailed;
    if (HPDF_Page page = HPDF_GetCurrentPage(pdf))
      PageStreamStore::SaveInPlace(static_cast<HPDF_PageAttr>(page->attr)->stream, pdf->stream, out_);
    const bool saved = HPDF_SaveToStream(pdf) == HPDF_OK;
    if (!out_.Finish()) return Outcome::WriteFailed;
    return saved ? Outcome::Saved : Outcome::LibharuFailed;
  }

 private:
  static HPDF_STATUS Write(HPDF_Stream stream, const HPDF_BYTE* bytes, HPDF_UINT size) {
    ChunkedOutput& out = static_cast<SaveSink*>(stream->attr)->out_;
    out.Append(std::string_view(reinterpret_cast<const char*>(bytes), size));
    out.Boundary();
    // A failed write stops the save rather than formatting the rest for nothing.
    return out.Failed() ? HPDF_FILE_IO_ERROR : HPDF_OK;
  }

  ChunkedOutput out_;
};

/// The document's save started while its page is still being made, once nothing on the
/// document but the page's compressed content can change (the page names the font, the
/// content is compressed here and has begun): the save runs on a thread of its own, writing
/// the content into the file as it comes, so that the disk has most of the file long before
/// the page is done, instead of all of it while the user waits for the last flush.
class EarlySave {
 public:
  explicit EarlySave(AtomicFileWriter& file) : file_(file) {}
  ~EarlySave() {
    if (thread_.joinable()) thread_.join();
  }
  EarlySave(const EarlySave&) = delete;
  EarlySave& operator=(const EarlySave&) = delete;

  bool Started() const { return started_; }
  /// Starts the save of pdf, whose errors go to an error of its own meanwhile; from here the
  /// page's thread calls nothing of libharu's. With no thread to be had nothing starts.
  void Start(HPDF_Doc pdf, std::string& error) {
    pdf->error.user_data = &error_;
    try {
      thread_ = std::thread([this, pdf] { outcome_ = SaveSink(file_).Save(pdf); });
      started_ = true;
      pdf_ = pdf;
    } catch (const std::system_error&) {
      pdf->error.user_data = &error;
    }
  }
  /// Waits for the save to end; its outcome, libharu's first error on it going to error, where
  /// the document's later errors go too (the document outlives this object).
  SaveSink::Outcome Wait(std::string& error) {
    if (thread_.joinable()) thread_.join();
    if (error.empty()) error = error_;
    if (pdf_ != nullptr) pdf_->error.user_data = &error;
    return outcome_;
  }

 private:
  AtomicFileWriter& file_;
  HPDF_Doc pdf_ = nullptr;  // once the save has started
  std::string error_;
  SaveSink::Outcome outcome_ = SaveSink::Outcome::LibharuFailed;
  bool started_ = false;
  std::thread thread_;
};

/// The page's content stream, written here rather than through libharu's page calls: those
/// format every number through a general routine and stroke each line on its own, which made
/// the PDF writer many times slower than every other output.
class ContentStream {
 public:
  // A small page's content stays small; a large one is handed to be compressed in parts and
  // goes on in storage from the pool.
  ContentStream() { storage_.Reserve(PieceDeflater::kPieceSlack); }
  explicit ContentStream(RoomBlock storage) : storage_(std::move(storage)) {}

  /// Room for n more bytes; Advance() with the end of what was written there.
  char* Room(std::size_t n) {
    if (used_ + n > storage_.size()) storage_.Grow(std::max(2 * storage_.size(), used_ + n), used_);
    return storage_.data.get() + used_;
  }
  void Advance(const char* end) { used_ = static_cast<std::size_t>(end - storage_.data.get()); }
  void Append(std::string_view text) {
    std::memcpy(Room(text.size()), text.data(), text.size());
    used_ += text.size();
  }
  void Append(char c) { *Room(1) = c, ++used_; }

  std::size_t Size() const { return used_; }
  std::string_view View() const { return {storage_.data.get(), used_}; }
  void Clear() { used_ = 0; }
  /// The storage with the content in its first Size() bytes, as it is; the content starts
  /// again, empty, in next.
  RoomBlock TakeStorage(RoomBlock next) {
    RoomBlock taken = std::move(storage_);
    storage_ = std::move(next);
    used_ = 0;
    return taken;
  }

  /// A number of points with up to three decimals; libharu's limit of +-32767 is kept.
  void Number(double v) { Advance(WritePdfNumber(Room(kPdfNumberRoom), v)); }
  void Point(double x, double y) { Advance(WritePdfPoint(Room(2 * kPdfNumberRoom), x, y)); }
  /// A point and a one-letter operator after it ("x y m"), in one go: most of a page is these.
  void PointOp(double x, double y, char op) {
    char* p = WritePdfPoint(Room(2 * kPdfNumberRoom + 2), x, y);
    p[0] = op, p[1] = '\n';
    Advance(p + 2);
  }
  void Op(std::string_view op) {
    Append(op);
    Append('\n');
  }

 private:
  RoomBlock storage_;  // the content in its first used_ bytes; the rest is room
  std::size_t used_ = 0;
};

/// The turns of an arc's Bezier pieces of at most a quarter turn, angles counterclockwise in
/// radians: the cosine and sine of every piece's ends and of the arc's own ends, and each
/// piece's handle length as a share of the radius. Kept for the last angles asked, since
/// circles all ask the same and arcs of one drawing often do: the same angles give the very
/// same numbers.
class ArcTurns {
 public:
  static constexpr int kMaxPieces = 8;
  int pieces = 0;
  double cosFrom = 0, sinFrom = 0, cosTo = 0, sinTo = 0;
  double cosAt[kMaxPieces + 1]{}, sinAt[kMaxPieces + 1]{};  // of from + j * step
  double handle[kMaxPieces]{};

  /// Those of the arc from from to to (to > from, both finite, at most a whole turn apart).
  const ArcTurns& For(double from, double to) {
    if (std::bit_cast<std::uint64_t>(from) == from_ && std::bit_cast<std::uint64_t>(to) == to_) return *this;
    pieces = std::clamp(static_cast<int>(std::ceil((to - from) / (std::numbers::pi / 2) - 1e-9)), 1, kMaxPieces);
    const double step = (to - from) / pieces;
    cosFrom = std::cos(from), sinFrom = std::sin(from);
    // Each piece starts at the angle the one before ended at, reckoned the same way; an angle
    // reckoned otherwise (the first piece's start, the arc's end) shares the cosine and sine
    // only when it is the very same number.
    double at = from;
    double c = cosFrom, s = sinFrom;
    for (int j = 0; j <= pieces; ++j) {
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

/// The content of a stretch of elements made on its own from the page's first state.
struct Stretch : OutputStretch<PenState, RoomBlock> {
  std::size_t firstText = std::string::npos;  // the first element that wrote a text
};

class PdfPage {
 public:
  PdfPage(const Drawing& doc, HPDF_Page page, HPDF_Font font, PageMakings& makings)
      : PdfPage(doc, page, font, makings.pool, &makings, {}) {}
  /// A page that only makes content, away from libharu, in storage from the pool (fresh
  /// storage of room bytes when none is spare): texts take fontName.
  PdfPage(const Drawing& doc, const char* fontName, StoragePool& pool, std::size_t room)
      : PdfPage(doc, nullptr, nullptr, pool, nullptr, ContentStream(pool.Take(room))) {
    fontName_ = fontName;
  }

  PdfPage(const PdfPage&) = delete;
  PdfPage& operator=(const PdfPage&) = delete;
  /// An early save ends here, whatever became of the page (its content ends where it is), so
  /// that it never outlives the document.
  ~PdfPage() {
    if (saving_ == nullptr) return;
    saving_->Close();
    early_->Wait(*error_);
  }

  PenState State() const { return {dashMemory_, thickMemory_, pathOpen_, last_}; }
  void SetState(const PenState& s) {
    dashMemory_ = s.dash, thickMemory_ = s.thick, pathOpen_ = s.pathOpen, last_ = s.last;
  }
  bool DrewText() const { return drewText_; }
  ContentStream& Content() { return out_; }
  StretchWorkers& Workers() { return makings_->Workers(); }
  /// The name libharu gives the font on the page (registering it there); null on failure.
  const char* FontName() {
    if (!fontName_) fontName_ = HPDF_Page_GetLocalFontName(page_, font_);
    return fontName_;
  }
  /// The font's name when a text has asked for it, else null.
  const char* KnownFontName() const { return fontName_; }
  /// Starts early the save of pdf (of this page) as soon as it may; libharu's errors meanwhile
  /// go to error.
  void SaveEarly(EarlySave& early, HPDF_Doc pdf, std::string& error) { early_ = &early, pdf_ = pdf, error_ = &error; }
  /// Ends the content for a save that writes it as it comes, whatever became of the page.
  void EndContent() {
    if (PageStreamStore* store = PageStreamStore::Behind(Attributes()->stream)) store->Close();
  }

  /// Takes over a stretch of elements made on their own (elements[first] its first): while the
  /// state here differs from the one the stretch began with, its elements are made again here,
  /// until the states meet; from there its content is the same and is taken as it is.
  void Join(Stretch& s, const std::vector<std::int32_t>& elements, std::size_t first, OutputFiles& files) {
    const std::size_t made = RedoUntilStatesMeet(State(), s, [&](std::size_t k) {
      int i = elements[first + k];
      Element(files, i);
      Spill();
      return State();
    });
    std::string_view rest = std::string_view(s.content.data.get(), s.size).substr(made == 0 ? 0 : s.ends[made - 1]);
    if (rest.empty()) return;
    // A text taken over names the font as a text made here would.
    if (s.firstText != std::string::npos && s.firstText >= made) FontName();
    if (Compressing() && rest.size() >= kCopiedPart) {
      // Compressed where it lies: what was made here goes first, then the stretch's rest.
      HandOn();
      Deflater().Add(std::make_shared<RoomBlock>(std::move(s.content)), rest);
    } else {
      // A little content is copied; its storage goes on to the next stretch.
      out_.Append(rest);
      Spill();
    }
    SetState(s.end);
    MaySaveEarly();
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
    if (!std::isfinite(a.x + a.y + b.x + b.y) || ShorterThanShortestLine(b.x - a.x, b.y - a.y)) return;
    SetPen(lineType, thick);
    if (!pathOpen_ || a.x != last_.x || a.y != last_.y) out_.PointOp(a.x, a.y, 'm');
    out_.PointOp(b.x, b.y, 'l');
    last_ = b;
    pathOpen_ = true;
  }
  void Circle(int lineType, bool thick, double cx, double cy, double r) {
    const Point2 c = Map(cx, cy);
    const double rr = MapLength(r);
    if (!std::isfinite(c.x + c.y + rr) || !(rr > 0)) return;
    SetPen(lineType, thick);
    ArcPath(c, rr, 0, 2 * std::numbers::pi, wholeTurns_);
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
    ArcPath(c, rr, start, start + sweep, arcTurns_);
  }
  void Text(std::string_view text, double x, double y, double angle, double height) {
    const std::string wide = StringToFullWidth(text);
    const double h = height * record_.drawingScale * record_.dimensionScale / scale_;
    const Point2 at = Map(x, y);
    // Font sizes up to libharu's 600 points; nothing readable is lost outside that.
    if (wide.empty() || !(h > 0) || h > HPDF_MAX_FONTSIZE || !std::isfinite(at.x + at.y + angle)) return;
    if (!FontName()) return;
    drewText_ = true;
    Stroke();
    const double c = std::cos(angle), s = std::sin(angle);
    out_.Append("BT\n/");
    out_.Append(fontName_);
    out_.Append(' ');
    out_.Number(h);
    out_.Op("Tf");
    out_.Point(c, s);
    out_.Point(-s, c);
    out_.Point(at.x, at.y);
    out_.Op("Tm");
    // Shift-JIS bytes as they are: the font's encoding reads them.
    static constexpr char kHex[] = "0123456789ABCDEF";
    char* p = out_.Room(2 * wide.size() + 1);
    *p++ = '<';
    for (const unsigned char byte : wide) *p++ = kHex[byte >> 4], *p++ = kHex[byte & 15];
    out_.Advance(p);
    out_.Append("> Tj\nET\n");
  }

  /// Hands the content written so far to the page's stream, but for its last piece: when
  /// libharu compresses, as it is; otherwise compressed here on every core.
  void Spill() {
    if (out_.Size() <= PieceDeflater::kPiece) return;
    if (!Compressing()) {
      written_ = written_ && WriteRaw(out_.View());
      out_.Clear();
      return;
    }
    HandOn();
    MaySaveEarly();
  }

  /// Writes the rest of the content to the page.
  bool Finish() {
    Stroke();
    if (!makings_->deflater) {
      if (out_.Size() == 0) return written_;
      if (!Compressing()) return WriteRaw(out_.View()) && written_;
    }
    HandOn();
    const bool finished = Deflater().Finish();
    EndContent();
    return finished && written_;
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
  PdfPage(const Drawing& doc, HPDF_Page page, HPDF_Font font, StoragePool& pool, PageMakings* makings,
          ContentStream content)
      : doc_(doc), page_(page), font_(font), record_(doc.Page(doc.CurrentPage())),
        scale_(PdfScaleFor(record_.paper)), pool_(pool), out_(std::move(content)), makings_(makings) {}

  /// An arc as Bezier pieces of at most a quarter turn, from a new start point; turns keeps
  /// those of the last arc drawn with them.
  void ArcPath(Point2 c, double r, double from, double to, ArcTurns& turns) {
    const ArcTurns& t = turns.For(from, to);
    out_.PointOp(c.x + r * t.cosFrom, c.y + r * t.sinFrom, 'm');
    for (int k = 0; k < t.pieces; ++k) {
      const double ca = t.cosAt[k], sa = t.sinAt[k], cb = t.cosAt[k + 1], sb = t.sinAt[k + 1], h = t.handle[k];
      out_.Point(c.x + r * (ca - h * sa), c.y + r * (sa + h * ca));
      out_.Point(c.x + r * (cb + h * sb), c.y + r * (sb - h * cb));
      out_.PointOp(c.x + r * cb, c.y + r * sb, 'c');
    }
    last_ = {c.x + r * t.cosTo, c.y + r * t.sinTo};
    pathOpen_ = true;
  }

  HPDF_PageAttr Attributes() const { return static_cast<HPDF_PageAttr>(page_->attr); }
  bool WriteRaw(std::string_view bytes) {
    if (saving_ != nullptr) {  // libharu's stream is the save's now
      saving_->Append(bytes);
      return true;
    }
    return HPDF_Stream_Write(Attributes()->stream, reinterpret_cast<const HPDF_BYTE*>(bytes.data()),
                             static_cast<HPDF_UINT>(bytes.size())) == HPDF_OK;
  }
  /// Whether the content is compressed here: libharu writes a stream's /Filter from its own
  /// filter bits only, so the stream goes out as it is and the dictionary's write hook names
  /// the compression done here. A stream libharu already hooks is left to libharu.
  bool Compressing() const { return makings_->deflater || Attributes()->contents->write_fn == nullptr; }
  PieceDeflater& Deflater() {
    std::unique_ptr<PieceDeflater>& deflater = makings_->deflater;
    if (!deflater) {
      Attributes()->contents->filter = HPDF_STREAM_FILTER_NONE;
      Attributes()->contents->write_fn = [](HPDF_Dict, HPDF_Stream stream) {
        return HPDF_Stream_WriteStr(stream, "/Filter /FlateDecode\n");
      };
      if (Attributes()->stream->type == HPDF_STREAM_MEMORY && Attributes()->stream->size == 0)
        PageStreamStore::Install(Attributes()->stream);
      deflater = std::make_unique<PieceDeflater>([this](std::string_view bytes) { return WriteRaw(bytes); }, pool_, Workers());
    }
    return *deflater;
  }
  /// Hands the content made here so far to be compressed: a large one in its own storage (the
  /// content goes on in storage from the pool), a small one copied.
  void HandOn() {
    const std::size_t size = out_.Size();
    if (size == 0) return;
    if (size < kCopiedPart) {
      auto copy = std::make_shared<RoomBlock>();
      copy->Reserve(size);
      std::memcpy(copy->data.get(), out_.View().data(), size);
      const std::string_view bytes(copy->data.get(), size);
      Deflater().Add(std::move(copy), bytes);
      out_.Clear();
      return;
    }
    auto storage = std::make_shared<RoomBlock>(out_.TakeStorage(pool_.Take(PieceDeflater::kPiece + PieceDeflater::kPieceSlack)));
    const std::string_view bytes(storage->data.get(), size);
    Deflater().Add(std::move(storage), bytes);
  }
  /// Starts the early save once the page names the font and its compressed stream has begun
  /// with its header (libharu skips an empty stream); the stream's size in libharu stays as the
  /// save found it.
  void MaySaveEarly() {
    if (early_ == nullptr || early_->Started() || fontName_ == nullptr || !makings_->deflater || !error_->empty()) return;
    PageStreamStore* store = PageStreamStore::Behind(Attributes()->stream);
    if (store == nullptr || Attributes()->stream->size == 0) return;
    early_->Start(pdf_, *error_);
    if (early_->Started()) saving_ = store;
  }
  /// Content made here up to this size is copied when handed on.
  static constexpr std::size_t kCopiedPart = std::size_t{1} << 16;

  const Drawing& doc_;
  HPDF_Page page_;
  HPDF_Font font_;
  const PageRecord& record_;
  double scale_;
  StoragePool& pool_;
  ContentStream out_;
  // A circle's turns are always the same; those of arcs are kept apart, so that circles among
  // arcs of one kind do not put them out.
  ArcTurns wholeTurns_, arcTurns_;
  PageMakings* makings_;  // null on a page that only makes content
  bool written_ = true;
  const char* fontName_ = nullptr;
  EarlySave* early_ = nullptr;
  HPDF_Doc pdf_ = nullptr;
  std::string* error_ = nullptr;
  PageStreamStore* saving_ = nullptr;  // once the early save has started
  bool drewText_ = false;
  Point2 last_{};
  bool pathOpen_ = false;
  int dashMemory_ = 0;
  bool thickMemory_ = false;
};

struct DocFree {
  void operator()(HPDF_Doc d) const { HPDF_Free(d); }
};
using PdfDoc = std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, DocFree>;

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

/// The name libharu gives the first font of a fresh page, asked of a document of its own: the
/// page's own may be asked only by a text, since asking registers the font there.
std::string AskFirstFontName() {
  std::string error;
  const PdfDoc scratch(HPDF_New(&OnHpdfError, &error));
  if (!scratch) return {};
  HPDF_UseJPEncodings(scratch.get());
  HPDF_UseJPFonts(scratch.get());
  HPDF_Font font = HPDF_GetFont(scratch.get(), "MS-Gothic", "90ms-RKSJ-H");
  HPDF_Page page = HPDF_AddPage(scratch.get());
  const char* name = font != nullptr && page != nullptr ? HPDF_Page_GetLocalFontName(page, font) : nullptr;
  return name != nullptr && error.empty() ? name : "";
}

/// AskFirstFontName, asked once: the name is the same for every page this libharu makes (a
/// failed ask is asked again).
std::string FirstFontName() {
  static const std::string known = AskFirstFontName();
  return known.empty() ? AskFirstFontName() : known;
}

/// About what an element of a mixed page writes: a line some forty bytes, a dimension with its
/// text a few hundred.
constexpr std::size_t kStretchBytesPerElement = 128;

/// The content of elements[from, to) made from the page's first state.
Stretch MakeStretch(const Drawing& doc, const std::vector<std::int32_t>& elements, std::size_t from,
                    std::size_t to, const char* fontName, StoragePool& pool) {
  // Room for what such a stretch usually makes, so that its content seldom grows by copying.
  PdfPage page(doc, fontName, pool, std::max(PieceDeflater::kPieceSlack, (to - from) * kStretchBytesPerElement));
  OutputFiles files;
  Stretch s;
  s.ends.reserve(to - from);
  for (std::size_t k = from; k < to; ++k) {
    int i = elements[k];
    page.Element(files, i);
    if (page.DrewText() && s.firstText == std::string::npos) s.firstText = k - from;
    s.ends.push_back(page.Content().Size());
    if (s.states.size() < Stretch::kStatesKept) s.states.push_back(page.State());
  }
  s.end = page.State();
  s.size = page.Content().Size();
  s.content = page.Content().TakeStorage({});
  return s;
}

/// The page's elements: in stretches made on the machine's cores and joined in order when
/// there are many (the same content as made one by one), else one by one.
void MakeElements(const Drawing& doc, PdfPage& out, OutputFiles& files, std::size_t stretchElements,
                  StoragePool& pool, std::string& error) {
  const std::vector<std::int32_t> elements = DrawnElements(doc);
  const bool stretches = stretchElements > 0 && elements.size() > stretchElements;
  const std::string font = stretches ? FirstFontName() : std::string();
  if (font.empty()) {
    for (std::size_t k = 0; k < elements.size() && error.empty(); ++k) {
      int i = elements[k];
      out.Element(files, i);
      out.Spill();
    }
    return;
  }
  StretchWorkers& workers = out.Workers();
  JoinStretchesInOrder<Stretch>(
      elements.size(), stretchElements,
      [&](std::size_t from, std::size_t to) {
        return workers.Run([&, from, to](std::size_t) { return MakeStretch(doc, elements, from, to, font.c_str(), pool); });
      },
      [&](Stretch& s, std::size_t first) {
        if (error.empty()) out.Join(s, elements, first, files);
        pool.Give(std::move(s.content));  // unless it went to be compressed where it lies
        return error.empty();
      });
  if (error.empty() && out.KnownFontName() != nullptr && font != out.KnownFontName())
    error = "libharu named the font otherwise than expected";
}

/// The document of the current page, made with makings; libharu's errors go to error, which
/// must outlive it. Null (with error set) when the document could not be built.
/// With early, the save may start while the page is made (it has once early->Started()).
PdfDoc BuildPdf(const Drawing& doc, std::size_t stretchElements, PageMakings& makings, std::string& error,
                EarlySave* early = nullptr) {
  // The threads start first, so that they are up by the time the first stretch is handed on.
  makings.Workers();
  PdfDoc pdf(HPDF_New(&OnHpdfError, &error));
  if (!pdf) {
    error = "libharu could not create a document";
    return nullptr;
  }
  HPDF_UseJPEncodings(pdf.get());
  HPDF_UseJPFonts(pdf.get());
  HPDF_SetCompressionMode(pdf.get(), HPDF_COMP_ALL);
  HPDF_Font font = HPDF_GetFont(pdf.get(), "MS-Gothic", "90ms-RKSJ-H");
  HPDF_Page page = HPDF_AddPage(pdf.get());
  const PageRecord& record = doc.Page(doc.CurrentPage());
  const auto direction = record.orientation != 0 ? HPDF_PAGE_PORTRAIT : HPDF_PAGE_LANDSCAPE;
  HPDF_Page_SetSize(page, record.paper == kPaperA4 ? HPDF_PAGE_SIZE_A4 : HPDF_PAGE_SIZE_A3, direction);
  if (!error.empty()) return nullptr;
  PdfPage out(doc, page, font, makings);
  if (early != nullptr) out.SaveEarly(*early, pdf.get(), error);
  OutputFiles files;
  if (const auto frame = files.TitleFrameOf(doc, doc.CurrentPage())) out.TitleFrame(*frame);
  MakeElements(doc, out, files, stretchElements, makings.pool, error);
  if (error.empty() && !out.Finish() && error.empty()) error = "libharu could not write the page";
  return error.empty() ? std::move(pdf) : nullptr;  // an early save has ended with out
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

PdfResult PdfPageBytes(const Drawing& doc, std::size_t stretchElements) {
  PdfResult result;
  std::string error;
  PageMakings makings;
  const PdfDoc pdf = BuildPdf(doc, stretchElements, makings, error);
  if (pdf && HPDF_SaveToStream(pdf.get()) == HPDF_OK) {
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

bool PdfTargetWritable(const std::string& path) {
  const AtomicSaveResult checked = CheckReplaceable(path);
  if (!checked) ShowPdfFailure(path, checked.error);
  return checked.ok;
}

bool ExportDrawingPdf(const Drawing& doc, const std::string& path) {
  if (!PdfTargetWritable(path)) return false;
  TheUi().SetBusyCursor(true);
  std::string why;
  bool written = false;
  {
    std::string error;
    AtomicFileWriter file;
    AtomicSaveResult saved = file.Open(path);
    PdfDoc pdf;
    if (saved) {
      EarlySave early(file);
      auto makings = std::make_unique<PageMakings>();
      pdf = BuildPdf(doc, kPdfStretchElements, *makings, error, &early);
      if (pdf) {
        // After a failed write the commit fails with the system's reason and removes the file.
        const SaveSink::Outcome outcome = early.Started() ? early.Wait(error) : SaveSink(file).Save(pdf.get());
        if (outcome != SaveSink::Outcome::LibharuFailed && error.empty()) {
          // The flush waits on the disk, and the page's makings are let go meanwhile.
          saved = LetGoDuring(std::move(makings), [&] { return file.Commit(); });
        } else {
          file.Abandon();
          if (error.empty()) error = "libharu could not save the file";
        }
      } else {
        file.Abandon();
      }
    }
    written = pdf && saved && error.empty();
    why = !error.empty() ? error : saved.error;
  }
  TheUi().SetBusyCursor(false);
  if (!written) ShowPdfFailure(path, why);
  return written;
}

}  // namespace orvel
