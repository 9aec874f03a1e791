// Writing and reading the .DG4 drawing file.
#include "document/DrawingFile.h"

#include <optional>
#include <string>

#include "document/ChildForm.h"
#include "document/Drawing.h"
#include "document/PlaneGeometry.h"
#include "document/ShiftJisText.h"
#include "platform/AtomicSave.h"
#include "platform/ByteOrder.h"
#include "platform/FileBytes.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

constexpr std::uint8_t kPageMarkerByte = 0xFF;
constexpr int kMagicCompared = 9;
constexpr int kMagicBytes = 10;
constexpr std::size_t kLoadWindowBytes = std::size_t{1} << 20;

void ApplyOldFormatFixup(Drawing& d) {
  const DrawingSettings& s = d.Settings();
  for (std::int32_t i = 0; i < d.Count(); ++i) {
    EntityHeader& h = d.Header(i);
    const int kind = h.Type();
    if (kind < 16) {
      if (h.Pen() == 0) h.SetPen(kind == kEntitySymbol ? s.autoPenSymbol : s.autoPenLine);
      if (kind >= kEntityLine && kind <= kEntityArc && h.LineType() == kLineOldThick) {
        h.SetLineType(kLineSolid);
        h.SetThick(true);
      }
    } else if (kind < 32) {
      if (h.Pen() == 0) h.SetPen(s.autoPenDim);
    } else if (h.Pen() == 0) {
      h.SetPen(s.autoPenText);
    }
  }
}

// Empties the drawing as the reader does before reading: no entities or strings, page 0 used,
// shown and current, pages 1-255 unused with paper A3 (their orientation is kept).
void EmptyForReading(Drawing& d) {
  d.SetCount(0);
  d.ClearPool();
  d.SetCurrentPage(0);
  d.SetPageUsed(0, true);
  d.SetPageShown(0, true);
  // Page 0's record stays, but its name indices would point into the emptied pool.
  d.Page(0).titleFrameName = -1;
  d.Page(0).pageName = -1;
  for (int p = 1; p < kPageCount; ++p) {
    d.SetPageUsed(p, false);
    d.SetPageShown(p, false);
    PageRecord& r = d.Page(p);
    r.paper = kPaperA3;
    r.titleBaseX = r.titleBaseY = 0;
    r.drawingScale = r.dimensionScale = 1.0;
    r.titleFrameName = r.pageName = -1;
  }
}


void WriteString(ByteWriter& w, const std::string& text) {
  std::string stored = CutShiftJis(text, kMaxStoredStringBytes);
  w.U8(static_cast<std::uint8_t>(stored.size() + 1));
  w.Bytes({reinterpret_cast<const std::uint8_t*>(stored.data()), stored.size()});
  w.U8(0);
}

// A stored string: length byte L (signed; text and NUL), then L bytes. A negative length
// cannot have been written by any writer and marks the file as broken.
bool ReadString(ByteReader& r, std::string& text) {
  std::uint8_t len = 0;
  if (!r.ReadU8(len)) return false;
  if (len > 127) return false;
  auto body = r.Take(len);
  if (body.size() != len) return false;
  text = CutShiftJis({reinterpret_cast<const char*>(body.data()), body.size()}, kMaxStoredStringBytes);
  return true;
}

}  // namespace

void WriteEntityRecord(ByteWriter& w, const Drawing& d, const EntityHeader& h, const EntityGeometry& g) {
  const KindLayout layout = LayoutOfKind(h.Type());
  w.Bytes(h.bytes);
  w.Bytes({g.bytes.data(), static_cast<std::size_t>(layout.storedBytes)});
  for (int word : layout.StringWords()) {
    if (g.I(word) != -1) WriteString(w, d.GetPoolString(g.I(word)));
  }
}

bool ReadStoredString(ByteReader& r, std::string& text) { return ReadString(r, text); }

bool ReadEntityBody(ByteReader& r, const EntityHeader& h, EntityGeometry& g,
                    std::array<std::string, 3>& strings) {
  const KindLayout layout = LayoutOfKind(h.Type());
  if (!r.Read({g.bytes.data(), static_cast<std::size_t>(layout.storedBytes)})) return false;
  for (int s = 0; s < layout.stringSlotCount; ++s) {
    strings[s].clear();
    if (g.I(layout.stringWords[s]) != -1 && !ReadString(r, strings[s])) return false;
  }
  return true;
}

std::vector<std::uint8_t> EncodeDrawing(Drawing& d) {
  std::vector<std::uint8_t> out;
  out.reserve(kDrawingHeaderBytes + static_cast<std::size_t>(d.Count()) * 72);
  ByteWriter w(out);
  std::uint8_t magic[kMagicBytes] = {};
  std::memcpy(magic, kDrawingMagic, kMagicCompared);
  w.Bytes(magic);
  for (const StoredView& v : d.Views()) {
    std::uint8_t b[StoredView::kBytes];
    v.Encode(b);
    w.Bytes(b);
  }
  d.Info().formatNumber = DrawingInfo::kCurrentFormat;
  {
    std::uint8_t b[DrawingInfo::kBytes];
    d.Info().Encode(b);
    w.Bytes(b);
  }
  for (int p = 0; p < kPageCount; ++p) {
    if (!d.PageUsed(p)) continue;
    const PageRecord& r = d.Page(p);
    const std::uint8_t marker[4] = {kPageMarkerByte, static_cast<std::uint8_t>(p), 0, 0};
    w.Bytes(marker);
    std::uint8_t b[PageRecord::kBytes];
    r.Encode(b);
    w.Bytes(b);
    if (r.titleFrameName != -1) WriteString(w, d.GetPoolString(r.titleFrameName));
    if (r.pageName != -1) WriteString(w, d.GetPoolString(r.pageName));
  }
  for (std::int32_t i = 0; i < d.Count(); ++i) {
    if (d.State(i).Erased()) continue;
    WriteEntityRecord(w, d, d.Header(i), d.Geometry(i));
  }
  return out;
}

DrawingReadStatus DecodeDrawing(Drawing& d, ByteReader& r) {
  if (!d.Allocated() && !d.Allocate()) {
    ShowWarning(kAllocationFailedText);
    return DrawingReadStatus::Damaged;
  }
  EmptyForReading(d);
  auto magic = r.Take(kMagicBytes);
  if (magic.size() != kMagicBytes || std::memcmp(magic.data(), kDrawingMagic, kMagicCompared) != 0) {
    ShowWarning(kWrongFormatText);
    return DrawingReadStatus::WrongFormat;
  }
  auto head = r.Take(kStoredViewCount * StoredView::kBytes + DrawingInfo::kBytes);
  if (head.empty()) {
    ShowWarning(kDamagedDrawingText);
    return DrawingReadStatus::Damaged;
  }
  for (int v = 0; v < kStoredViewCount; ++v)
    d.Views()[v] = StoredView::Decode(head.subspan(v * StoredView::kBytes).first<StoredView::kBytes>());
  d.Info() = DrawingInfo::Decode(
      head.subspan(kStoredViewCount * StoredView::kBytes).first<DrawingInfo::kBytes>());

  DrawingReadStatus status = DrawingReadStatus::Ok;
  std::string text;
  while (!r.AtEnd()) {
    EntityHeader h;
    if (!r.Read(h.bytes)) {
      status = DrawingReadStatus::Damaged;
      break;
    }
    if (h.Type() == kPageMarkerByte) {
      auto body = r.Take(PageRecord::kBytes);
      if (body.empty()) {
        status = DrawingReadStatus::Damaged;
        break;
      }
      PageRecord page = PageRecord::Decode(body.first<PageRecord::kBytes>());
      std::string frameName, pageName;
      if ((page.titleFrameName != -1 && !ReadString(r, frameName)) ||
          (page.pageName != -1 && !ReadString(r, pageName))) {
        status = DrawingReadStatus::Damaged;
        break;
      }
      if (page.titleFrameName != -1) page.titleFrameName = d.AddPoolString(frameName);
      if (page.pageName != -1) page.pageName = d.AddPoolString(pageName);
      d.Page(h.Page()) = page;
      d.SetPageUsed(h.Page(), true);
      continue;
    }

    // An entity past the limit: only a file that holds more than the drawing takes is cut (one
    // that fills it exactly has lost nothing and says nothing).
    if (d.Count() >= d.Limits().entityLimit) {
      ShowWarning(kTooManyEntitiesText);
      status = DrawingReadStatus::LimitReached;
      break;
    }
    const KindLayout layout = LayoutOfKind(h.Type());
    EntityGeometry g;
    // Read the record's strings first, so that a record cut short adds nothing.
    std::array<std::string, 3> strings;
    if (!ReadEntityBody(r, h, g, strings)) {
      status = DrawingReadStatus::Damaged;
      break;
    }
    for (int s = 0; s < layout.stringSlotCount; ++s) {
      const int word = layout.stringWords[s];
      if (g.I(word) != -1) g.SetI(word, d.AddPoolString(strings[s]));
    }
    if (!layout.known) TheUi().Beep();
    if (h.Type() == kEntityArc) {
      ArcGeometry a = GetArc(g);
      NormalizeArcSpan(a.start, a.end);
      SetArc(g, a);
    }
    if (h.Type() >= kEntityChamferDim) h.bytes[3] &= 0x7F;
    d.SetPageUsed(h.Page(), true);
    const std::int32_t slot = d.Count();
    d.Header(slot) = h;
    d.Geometry(slot) = g;
    d.State(slot) = EntityState{};
    d.State(slot).SetFlags(EntityState::kDrawn);
    d.SetCount(slot + 1);
  }
  // A file that could not be read on is damaged, even where it broke off between records.
  if (status == DrawingReadStatus::Ok && r.SourceFailed()) status = DrawingReadStatus::Damaged;
  if (d.Info().formatNumber == 0) ApplyOldFormatFixup(d);
  if (status == DrawingReadStatus::Damaged) ShowWarning(kDamagedDrawingText);
  return status;
}

DrawingReadStatus DecodeDrawing(Drawing& d, std::span<const std::uint8_t> bytes) {
  ByteReader r(bytes);
  return DecodeDrawing(d, r);
}

namespace {

// Reads the file into d through a window of kLoadWindowBytes: a drawing of a million entities
// needs no second copy of itself in memory while it is read. Nothing, after "… が開けません",
// when the file cannot be read at all (d is then untouched).
std::optional<DrawingReadStatus> ReadDrawingFile(Drawing& d, const std::filesystem::path& path) {
  // Only a regular file is opened: a FIFO or a device named as a drawing would block here.
  RegularFileReader file(path.string());
  ByteReader r([&file](std::span<std::uint8_t> into) { return file.Read(into); }, kLoadWindowBytes);
  // The first read tells a file that cannot be read at all (a folder) before d is touched.
  if (!file.IsOpen() || (r.AtEnd() && r.SourceFailed())) {
    // And why, in the program's words: no such file, or a folder, a FIFO or a device.
    ShowWarning(path.string() + kCannotOpenSuffix + (file.IsOpen() ? "" : "\n" + file.reason()));
    return std::nullopt;
  }
  TheUi().SetBusyCursor(true);
  const DrawingReadStatus status = DecodeDrawing(d, r);
  TheUi().SetBusyCursor(false);
  return status;
}

}  // namespace

bool ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes) {
  RegularFileReader file(path.string());
  if (!file.IsOpen()) return false;
  std::uint8_t chunk[1 << 16];
  for (;;) {
    const std::ptrdiff_t n = file.Read(chunk);
    if (n < 0) return false;
    if (n == 0) return true;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
}

bool SaveDrawing(TChildForm& window, const std::filesystem::path& path) {
  TheUi().SetBusyCursor(true);
  std::vector<std::uint8_t> bytes = EncodeDrawing(window.drawing());
  const AtomicSaveResult saved = WriteFileAtomically(path, bytes);
  TheUi().SetBusyCursor(false);
  // Why, as the exports say it: the disk full, the file too large, no permission.
  if (!saved) ShowWarning(std::string(kSaveFailedText) + "\n" + saved.error);
  return saved.ok;
}

LoadResult LoadDrawing(TChildForm& window, const std::filesystem::path& path, bool setCaption) {
  const std::optional<DrawingReadStatus> status = ReadDrawingFile(window.drawing(), path);
  if (!status || *status == DrawingReadStatus::WrongFormat) return LoadResult::Refused;
  if (setCaption) window.caption = path.string();
  window.ZoomExtents();
  window.link().RefreshPageList();
  return *status == DrawingReadStatus::Ok ? LoadResult::Whole : LoadResult::CutShort;
}

bool LoadDrawingReplacing(TChildForm& window, const std::filesystem::path& path) {
  Drawing& shown = window.drawing();
  Drawing read(shown.Limits(), shown.Settings());
  if (!read.Allocate()) {
    ShowWarning(kAllocationFailedText);
    return false;
  }
  // The pages the file leaves out keep what the window's pages had, as a read straight into
  // the window would.
  for (int p = 0; p < kPageCount; ++p) read.Page(p) = shown.Page(p);
  if (ReadDrawingFile(read, path) != DrawingReadStatus::Ok) return false;
  shown.TakeFileContents(read);
  window.ZoomExtents();
  window.link().RefreshPageList();
  return true;
}

}  // namespace orvel
