// Byte forms of PageRecord, DrawingInfo and StoredView, field by field little-endian.
#include "document/DrawingRecords.h"

#include <algorithm>
#include <cstring>

#include "document/ShiftJisText.h"
#include "platform/ByteOrder.h"

namespace orvel {
namespace {

// A NUL-terminated text buffer of `size` bytes holds at most size - 1 text bytes.
void PutText(std::uint8_t* out, std::size_t size, const std::string& text) {
  // The encoders' callers pass uninitialised stack buffers, so this fill supplies the closing NUL
  // and keeps stray bytes out of the file.
  std::memset(out, 0, size);
  std::string cut = CutShiftJis(text, size - 1);
  std::memcpy(out, cut.data(), cut.size());
}

// Takes the buffer's full size instead of searching for a NUL, so an unterminated 64-byte title
// still yields at most 63 bytes.
std::string GetText(const std::uint8_t* in, std::size_t size) {
  std::string_view raw(reinterpret_cast<const char*>(in), size);
  return CutShiftJis(raw, size - 1);
}

}  // namespace

// Offsets are packed: 4 single bytes, four doubles from 4 to 36, two indices up to 44. The doubles
// sit unaligned, so the struct cannot simply be copied.
void PageRecord::Encode(std::span<std::uint8_t, kBytes> out) const {
  std::uint8_t* p = out.data();
  p[0] = paper;
  p[1] = orientation;
  p[2] = pad[0];
  p[3] = pad[1];
  StoreF64(p + 4, titleBaseX);
  StoreF64(p + 12, titleBaseY);
  StoreF64(p + 20, drawingScale);
  StoreF64(p + 28, dimensionScale);
  // On reading, only whether an index is -1 matters: DecodeDrawing replaces any other value with
  // the pool index of the string that follows the record.
  StoreI32(p + 36, titleFrameName);
  StoreI32(p + 40, pageName);
}

PageRecord PageRecord::Decode(std::span<const std::uint8_t, kBytes> in) {
  const std::uint8_t* p = in.data();
  PageRecord r;
  // Taken without a range check; PaperSides later treats a value above 4 as A4.
  r.paper = p[0];
  r.orientation = p[1];
  r.pad = {p[2], p[3]};
  r.titleBaseX = LoadF64(p + 4);
  r.titleBaseY = LoadF64(p + 12);
  r.drawingScale = LoadF64(p + 20);
  r.dimensionScale = LoadF64(p + 28);
  r.titleFrameName = LoadI32(p + 36);
  r.pageName = LoadI32(p + 40);
  return r;
}

void DrawingInfo::SetTitle(std::string_view t) { title = CutShiftJis(t, kTitleBytes - 1); }
void DrawingInfo::SetAuthor(std::string_view t) { author = CutShiftJis(t, kAuthorBytes - 1); }
void DrawingInfo::SetMemo(std::string_view t) { memo = CutShiftJis(t, kMemoBytes - 1); }

void DrawingInfo::Encode(std::span<std::uint8_t, kBytes> out) const {
  std::uint8_t* p = out.data();
  PutText(p, kTitleBytes, title);
  PutText(p + 64, kAuthorBytes, author);
  StoreF64(p + 96, created);
  StoreF64(p + 104, updated);
  PutText(p + 112, kMemoBytes, memo);
  // Carried through unchanged; 624 + 396 = 1020, where the format number starts.
  std::copy(reserved.begin(), reserved.end(), p + 624);
  StoreI32(p + 1020, formatNumber);
}

DrawingInfo DrawingInfo::Decode(std::span<const std::uint8_t, kBytes> in) {
  const std::uint8_t* p = in.data();
  DrawingInfo d;
  d.title = GetText(p, kTitleBytes);
  d.author = GetText(p + 64, kAuthorBytes);
  d.created = LoadF64(p + 96);
  d.updated = LoadF64(p + 104);
  d.memo = GetText(p + 112, kMemoBytes);
  std::copy(p + 624, p + 1020, d.reserved.begin());
  // A 0 here makes DecodeDrawing run ApplyOldFormatFixup after the entities are read.
  d.formatNumber = LoadI32(p + 1020);
  return d;
}

void StoredView::Encode(std::span<std::uint8_t, kBytes> out) const {
  StoreF64(out.data(), panX);
  StoreF64(out.data() + 8, panY);
  StoreF64(out.data() + 16, zoom);
}

StoredView StoredView::Decode(std::span<const std::uint8_t, kBytes> in) {
  // Filled by position, so the order must match the member declarations.
  return {LoadF64(in.data()), LoadF64(in.data() + 8), LoadF64(in.data() + 16)};
}

}  // namespace orvel
