// The DWG reader R13-R2004: file head, sections, object map and the object pass.
#include "importdwg/DwgReader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>

#include "importdwg/Dwg2004.h"
#include "importdwg/DwgImage.h"
#include "importdwg/DwgObjects.h"
#include "importmodel/DxfConverter.h"
#include "importmodel/DxfLayout.h"
#include "importmodel/DxfObjects.h"
#include "platform/ByteOrder.h"

namespace orvel {

namespace {

constexpr std::uint8_t kImageSentinel[16] = {0x1F, 0x25, 0x6D, 0x07, 0xD4, 0x36, 0x28, 0x28,
                                             0x9D, 0x57, 0xCA, 0x3F, 0x9D, 0x44, 0x10, 0x2B};
constexpr std::uint8_t kHeaderSentinel[16] = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                              0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
constexpr std::uint8_t kClassSentinel[16] = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                             0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};
// Ends the section locators of R13 to R2000, after their check sum.
constexpr std::uint8_t kLocatorsEnd[16] = {0x95, 0xA0, 0x4E, 0x28, 0x99, 0x82, 0x1A, 0xE5,
                                           0x5E, 0x41, 0xE0, 0x5F, 0x9D, 0x3A, 0x4D, 0x00};
constexpr std::size_t kReaderHeadBytes = 25;
constexpr std::size_t kLocatorBytes = 9;
constexpr std::size_t kMaxPreviewHead = 2325;
constexpr std::uint32_t kEncryptedCount = 0xFFFFFF;

struct ClassName {
  const char* name;
  int type;
};
constexpr ClassName kClassTypes[] = {{"LWPOLYLINE", 77}, {"HATCH", 78},          {"LAYOUT", 82},
                                     {"IMAGE", 54},      {"IMAGEDEF", 55},       {"SORTENTSTABLE", 58},
                                     {"OLE2FRAME", 74}};

// Whether Size bytes from Seeker lie inside the image and start with Sentinel.
bool SectionStarts(std::span<const std::uint8_t> image, std::uint64_t seeker,
                   const std::uint8_t (&sentinel)[16]) {
  return seeker <= image.size() && image.size() - seeker >= 16 &&
         std::memcmp(image.data() + seeker, sentinel, 16) == 0;
}

// The image limited to [Seeker, Seeker + Size), both cut to the image.
std::span<const std::uint8_t> SectionOf(std::span<const std::uint8_t> image, std::uint64_t seeker,
                                        std::uint64_t size) {
  if (seeker >= image.size()) return {};
  return image.subspan(std::size_t(seeker),
                       std::size_t(std::min<std::uint64_t>(size, image.size() - seeker)));
}

// The id as the message shows it: printable ASCII as it is, every other byte (and the
// backslash) escaped, so a damaged file puts no raw bytes into the text the user reads.
std::string PrintableId(std::string_view id) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : id) {
    const auto b = static_cast<unsigned char>(c);
    if (b == '\\') {
      out += "\\\\";
    } else if (b >= 0x20 && b < 0x7F) {
      out += c;
    } else {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    }
  }
  return out;
}

// The file's 16-bit check sum (CRC-16, reflected polynomial 0xA001) of the bytes from Seed,
// four bytes a step (every object of the file passes here before it is read).
std::uint16_t CheckSum(const std::uint8_t* p, std::size_t n, std::uint16_t seed = 0xC0C1) {
  // t[k][b]: the sum of byte b followed by k zero bytes.
  static const auto t = [] {
    std::array<std::array<std::uint16_t, 256>, 4> t{};
    for (unsigned i = 0; i < 256; ++i) {
      unsigned c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xA001 : c >> 1;
      t[0][i] = std::uint16_t(c);
    }
    for (int k = 1; k < 4; ++k)
      for (unsigned i = 0; i < 256; ++i) t[k][i] = std::uint16_t((t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF]);
    return t;
  }();
  unsigned c = seed;
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    c ^= unsigned(p[i]) | (unsigned(p[i + 1]) << 8);
    c = t[3][c & 0xFF] ^ t[2][c >> 8] ^ t[1][p[i + 2]] ^ t[0][p[i + 3]];
  }
  for (; i < n; ++i) c = (c >> 8) ^ t[0][(c ^ p[i]) & 0xFF];
  return std::uint16_t(c);
}

// Whether the object at Offset lies whole inside the image and its check sum (after its size
// and data) matches them.
bool ObjectIntact(std::span<const std::uint8_t> image, std::uint64_t offset) {
  std::uint64_t at = offset, size = 0;
  for (int shift = 0;; shift += 15) {
    if (shift > 30 || at + 2 > image.size()) return false;
    const unsigned word = image[at] | (unsigned(image[at + 1]) << 8);
    at += 2;
    size |= std::uint64_t(word & 0x7FFF) << shift;
    if (!(word & 0x8000)) break;
  }
  if (size > image.size() - at || image.size() - at - size < 2) return false;
  const std::uint64_t end = at + size;
  const std::uint16_t stored = std::uint16_t(image[end] | (image[end + 1] << 8));
  return CheckSum(image.data() + offset, std::size_t(end - offset)) == stored;
}

std::string ReaderUpper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

}  // namespace

int DwgCodePageToWindows(int Number) {
  switch (Number) {
    case 29: return 1251;
    case 30: return 1252;
    case 33: return 1254;
    case 34: return 1255;
    case 35: return 1256;
    case 38: return 932;
    case 39: return 936;
    case 40: return 949;
    case 41: return 950;
    default: return 0;
  }
}

TdwgVersion DWGVersion(std::string_view Id) {
  const std::string quoted = " \"" + PrintableId(Id) + "\"";
  if (Id.size() < 2 || Id.substr(0, 2) != "AC") throw EdwgError(sUnsupportedOldDWGVer + quoted);
  int n = 0;
  const std::string_view digits = Id.substr(2, 4);
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (ec != std::errc() || end != digits.data() + digits.size()) n = 0;
  switch (n) {
    case 1003: case 1004: return acR09;
    case 1006: return acR10;
    case 1009: return acR12;
    case 1012: case 1013: return acR13;
    case 1014: return acR14;
    case 1015: return acR2000;
    case 1018: return acR2004;
    default: break;
  }
  throw EdwgError((n > 1008 ? sUnsupportedNewDWGVer : sUnsupportedOldDWGVer) + quoted);
}

TdwgReader::TdwgReader(TzkDXFConverter* Converter, std::span<const std::uint8_t> File)
    : converter_(Converter), dwgConverter_(dynamic_cast<TzkDWGConverter*>(Converter)), file_(File) {}

TdwgReader::~TdwgReader() = default;

bool TdwgReader::Stopped() const { return dwgConverter_ && dwgConverter_->StopFlag; }

void TdwgReader::DoProgress(TdwgProgressStage Stage) {
  if (OnProgress) OnProgress(Stage, progressCount_, int(map_.size() * 2));
}

void TdwgReader::ReadFile() {
  ReadHeader();
  if (dwgConverter_ && dwgConverter_->Preview) return;
  ReadObjects();
  converter_->Is3D = converter_->ViewDirection.X != 0 || converter_->ViewDirection.Y != 0;
}

void TdwgReader::ReadHeader() {
  if (file_.size() < kReaderHeadBytes) throw EdwgError(sDwgTruncated);
  imageSeeker_ = LoadU32(file_.data() + 13);
  if (PreviewOnly) {
    ReadImage();
    if (dwgConverter_ && dwgConverter_->Preview) return;
  }
  CodePageNumber = std::uint16_t(file_[19] | (file_[20] << 8));
  converter_->SetCodePage(DwgCodePageToWindows(CodePageNumber));
  std::uint32_t n = LoadU32(file_.data() + 21);
  if (Version == acR2004) {
    if (n > kEncryptedCount) throw EdwgError(sEncryptedByPassword);
    n = 0;
  }
  if (std::uint64_t(n) * kLocatorBytes > file_.size() - kReaderHeadBytes) throw EdwgError(sDwgTruncated);
  std::vector<std::uint8_t> locators(file_.begin() + kReaderHeadBytes,
                                     file_.begin() + kReaderHeadBytes + n * kLocatorBytes);
  converter_->SetSourceStream(
      std::span<const char>(reinterpret_cast<const char*>(file_.data()), file_.size()));
  const std::span<const char> source = converter_->Source();
  image_ = {reinterpret_cast<const std::uint8_t*>(source.data()), source.size()};
  if (Version == acR2004) {
    std::string unpacked = Unpack2004(image_);
    converter_->SetOwnSource(true);
    converter_->SetSourceStream(std::move(unpacked));
    const std::span<const char> s = converter_->Source();
    image_ = {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
    n = 3;
    if (image_.size() < kReaderHeadBytes + n * kLocatorBytes) throw EdwgError(sDwgTruncated);
    locators.assign(image_.begin() + kReaderHeadBytes, image_.begin() + kReaderHeadBytes + n * kLocatorBytes);
  }
  // The locators end with their check sum and a sentinel: a count that does not reach it
  // (a damaged count) names records that are no locators.
  if (Version != acR2004) {
    const std::uint64_t end = kReaderHeadBytes + std::uint64_t(n) * kLocatorBytes + 2;
    if (!SectionStarts(image_, end, kLocatorsEnd)) converter_->Damage.CountMismatch = true;
  }
  // Each section is read once, from its first locator: however many records a damaged count
  // names, the reader walks the file's bytes no more than once a section.
  bool read[3] = {};
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint8_t* l = locators.data() + i * kLocatorBytes;
    const std::uint32_t seeker = LoadU32(l + 1), size = LoadU32(l + 5);
    if (l[0] > 2 || read[l[0]]) continue;
    read[l[0]] = true;
    if (std::uint64_t(seeker) + size > image_.size()) converter_->Damage.OutsideFile = true;
    switch (l[0]) {
      case 0: ReadHeadVars(seeker, size); break;
      case 1: ReadClasses(seeker, size); break;
      default: ReadObjMap(seeker, size); break;
    }
  }
}

void TdwgReader::ReadImage() {
  const std::span<const std::uint8_t> head = SectionOf(file_, imageSeeker_, kMaxPreviewHead);
  if (head.size() < 21 || std::memcmp(head.data(), kImageSentinel, 16) != 0) return;
  const int entries = head[20];
  for (int i = 0; i < entries; ++i) {
    const std::size_t at = 21 + std::size_t(i) * 9;
    if (at + 9 > head.size()) return;
    if (head[at] != 2) continue;
    const std::uint32_t start = LoadU32(head.data() + at + 1), size = LoadU32(head.data() + at + 5);
    if (start > file_.size() || size > file_.size() - start || size < 40) return;
    // A bitmap file header in front of the device-independent bitmap.
    std::vector<std::uint8_t> bmp(14 + std::size_t(size));
    std::memcpy(bmp.data() + 14, file_.data() + start, size);
    const std::uint32_t total = std::uint32_t(bmp.size());
    const std::uint32_t imageSize = LoadU32(bmp.data() + 34);
    const std::uint32_t bits = total - imageSize;
    bmp[0] = 'B';
    bmp[1] = 'M';
    for (int k = 0; k < 4; ++k) bmp[2 + k] = std::uint8_t(total >> (8 * k));
    for (int k = 0; k < 4; ++k) bmp[10 + k] = std::uint8_t(bits >> (8 * k));
    auto bitmap = std::make_unique<TzkBitmap>();
    if (dwgConverter_ && bitmap->LoadFromStream(bmp) && !bitmap->GetEmpty())
      dwgConverter_->Preview = std::move(bitmap);
    return;
  }
}

void TdwgReader::ReadHeadVars(std::uint64_t Seeker, std::uint64_t Size) {
  if (!SectionStarts(image_, Seeker, kHeaderSentinel)) return;
  const std::span<const std::uint8_t> section = SectionOf(image_, Seeker, Size);
  TdwgBits C(section, 0);
  C.Pos = 160;
  if (C.Pos > C.EndBit()) return;
  const TdwgVersion v = Version;
  const bool r13_14 = v <= acR14;
  int code;
  TFPoint p;
  // 1: unknowns, the current viewport.
  C.Read3BitDouble(p);
  C.ReadBitDouble();
  for (int i = 0; i < 4; ++i) C.ReadText();
  C.ReadBitLong();
  C.ReadBitLong();
  if (r13_14) C.ReadBitShort();
  if (v <= acR2000) C.ReadHandle(code, 0);
  // 2-4: mode flags up to TILEMODE and after it.
  C.SkipBits(15 + (r13_14 ? 5 : 0) + (v == acR2004 ? 1 : 0));
  converter_->DefaultLayoutIndex = C.ReadBit() == 0 ? 1 : 0;
  C.SkipBits(4 + (r13_14 ? 1 : 0));
  // 5-6: up to PDMODE.
  C.ReadBitShort();
  if (r13_14) C.ReadBitShort();
  for (int i = 0; i < 4; ++i) C.ReadBitShort();
  for (int i = 0; i < 2; ++i) {
    C.ReadBitShort();
    if (r13_14) C.ReadBitShort();
  }
  const std::int32_t pdmode = C.ReadBitShort();
  converter_->PointDisplayMode = pdmode < 0 ? -pdmode : pdmode;
  // 7-11: up to LTSCALE.
  if (r13_14) C.ReadBitShort();
  if (v == acR2004) C.SkipBits(102);
  for (int i = 0; i < 16; ++i) C.ReadBitShort();
  Units = C.ReadBitShort();
  C.ReadBitShort();
  C.ReadBitShort();
  converter_->LScale = C.ReadBitDouble();
  // 12: sizes, menu, dates (R2004 has three more words among them), the current colour (in
  // R2004 with its true colour and names) and handles.
  for (int i = 0; i < 20; ++i) C.ReadBitDouble();
  C.ReadText();
  for (int i = 0; i < (v == acR2004 ? 11 : 8); ++i) C.ReadBitLong();
  C.ReadBitShort();
  if (v == acR2004) {
    C.ReadBitLong();
    const int names = C.ReadRawChar();
    if (names & 1) C.ReadText();
    if (names & 2) C.ReadText();
  }
  for (int i = 0; i < 6; ++i) C.ReadHandle(code, 0);
  if (v >= acR2000) C.ReadBitDouble();
  // 13-14: the paper-space and model-space blocks; the model's extents are kept.
  auto space = [&](bool keep) {
    TFPoint mn, mx;
    C.Read3BitDouble(p);
    C.Read3BitDouble(mn);
    C.Read3BitDouble(mx);
    C.Read2RawDouble(p);
    C.Read2RawDouble(p);
    C.ReadBitDouble();
    for (int i = 0; i < 3; ++i) C.Read3BitDouble(p);
    C.ReadHandle(code, 0);
    if (v >= acR2000) {
      C.ReadHandle(code, 0);
      C.ReadBitShort();
      C.ReadHandle(code, 0);
      for (int i = 0; i < 6; ++i) C.Read3BitDouble(p);
    }
    if (keep) {
      converter_->ExtMin = mn;
      converter_->ExtMax = mx;
    }
  };
  space(false);
  space(true);
  // 15-16: to the arrow size.
  if (v >= acR2000) {
    C.ReadText();
    C.ReadText();
  } else {
    C.SkipBits(86);
    for (int i = 0; i < 6; ++i) C.ReadBitShort();
    C.ReadHandle(code, 0);
  }
  const double dimscale = C.ReadBitDouble();
  const double dimasz = C.ReadBitDouble();
  ArrowSize = float(dimasz * dimscale);
}

void TdwgReader::ReadClasses(std::uint64_t Seeker, std::uint64_t Size) {
  if (!SectionStarts(image_, Seeker, kClassSentinel)) return;
  TdwgBits C(SectionOf(image_, Seeker, Size), 0);
  C.Pos = 128;
  if (C.BitsLeft() < 32) return;
  const std::uint32_t size = C.ReadRawLong();
  if (size < 20 || size > Size - 20) return;
  const std::uint64_t end = std::min<std::uint64_t>(C.Pos + std::uint64_t(size) * 8 - 20, C.EndBit());
  if (Version == acR2004) C.SkipBits(35);
  while (C.Pos < end) {
    const std::int32_t number = C.ReadBitShort();
    C.ReadBitShort();
    C.ReadText();
    C.ReadText();
    const std::string dxfName = ReaderUpper(C.ReadText());
    C.ReadBit();
    C.ReadBitShort();
    if (Version == acR2004) {
      switch (C.ReadBits2()) {
        case 0: C.SkipBits(32); break;
        case 1: C.SkipBits(8); break;
        default: break;
      }
      for (int i = 0; i < 4; ++i) C.ReadBitShort();
    }
    const int index = number - 500;
    if (index < 0 || index > 0xFFFF) continue;
    for (const ClassName& k : kClassTypes)
      if (dxfName == k.name) {
        if (classMap_.size() <= std::size_t(index)) classMap_.resize(std::size_t(index) + 1, 0);
        classMap_[std::size_t(index)] = k.type;
      }
  }
}

TdwgReader::MapItem* TdwgReader::FindHandle(std::uint32_t Handle, std::size_t& Index) {
  const auto it = std::lower_bound(map_.begin(), map_.end(), Handle,
                                   [](const MapItem& m, std::uint32_t h) { return m.Handle < h; });
  Index = std::size_t(it - map_.begin());
  return it != map_.end() && it->Handle == Handle ? &*it : nullptr;
}

void TdwgReader::ReadObjMap(std::uint64_t Seeker, std::uint64_t Size) {
  const std::span<const std::uint8_t> section = SectionOf(image_, Seeker, Size);
  const std::uint8_t* p = section.data();
  const std::uint8_t* end = p + section.size();
  // The entries in file order, then sorted once: a damaged map of many entries in no order
  // costs no insertion into the middle of the map for each.
  std::vector<MapItem> read;
  bool closed = false;
  while (end - p >= 2) {
    const std::uint32_t size = (std::uint32_t(p[0]) << 8) | p[1];
    if (size <= 2) {
      closed = true;
      break;
    }
    TdwgBytes b{p + 2, p + std::min<std::ptrdiff_t>(size, end - p)};
    std::uint32_t handle = 0;
    std::int64_t offset = Version == acR2004 ? std::int64_t(Seeker + Size) : 0;
    while (b.P < b.End) {
      handle += ReadModularChar(b);
      offset += ReadSignedModularChar(b);
      read.push_back({handle, offset, nullptr});
    }
    if (end - p < std::ptrdiff_t(size) + 2) break;
    // Each part ends with its check sum (most significant byte first).
    if (CheckSum(p, size) != ((std::uint32_t(p[size]) << 8) | p[size + 1]))
      converter_->Damage.DamagedSection = true;
    p += size + 2;
  }
  // A map that stops before its closing part was cut by the end of the file.
  if (!closed) converter_->Damage.OutsideFile = true;
  // A later entry of a handle replaces an earlier one.
  std::stable_sort(read.begin(), read.end(),
                   [](const MapItem& a, const MapItem& b) { return a.Handle < b.Handle; });
  std::vector<MapItem> merged;
  merged.reserve(map_.size() + read.size());
  std::size_t i = 0, k = 0;
  while (i < map_.size() || k < read.size()) {
    MapItem next;
    if (k == read.size() || (i < map_.size() && map_[i].Handle < read[k].Handle)) {
      next = map_[i++];
    } else {
      next = read[k++];
      while (k < read.size() && read[k].Handle == next.Handle) next = read[k++];
      if (i < map_.size() && map_[i].Handle == next.Handle) ++i;
    }
    merged.push_back(next);
  }
  map_ = std::move(merged);
  // Offsets outside the image cannot hold an object: the map points outside the file.
  for (MapItem& m : map_)
    if (m.Offset >= std::int64_t(image_.size()) || m.Offset < 0) {
      m.Offset = 0;
      converter_->Damage.OutsideFile = true;
    }
}

int TdwgReader::VarCode(int Code) const {
  if (Code >= 500) {
    const std::size_t index = std::size_t(Code - 500);
    if (index < classMap_.size() && classMap_[index] != 0) return classMap_[index];
  }
  return Code;
}

void TdwgReader::ReadObjects() {
  if (map_.empty()) return;
  progressCount_ = 0;
  DoProgress(psStarting);
  ReadPart(0, map_.size(), nullptr);
  converter_->Loads(converter_->Entities);
  DoProgress(psEnding);
}

void TdwgReader::ReadPart(std::size_t First, std::size_t Last,
                          const std::vector<std::uint32_t>* Owned) {
  const std::uint32_t saved = NextHandle;
  NextHandle = 0;
  std::size_t index = First, k = 0;
  if (Owned) {
    index = map_.size();
    NextHandle = Owned->empty() ? 0 : (*Owned)[0];
  }
  std::size_t pos = map_.size();
  while (!Stopped()) {
    bool taken = false;
    if (NextHandle != 0) {
      std::size_t at;
      MapItem* m = FindHandle(NextHandle, at);
      if (m && m->Pending()) {
        pos = at;
        taken = true;
      } else {
        NextHandle = 0;
      }
    }
    if (!taken && NextHandle == 0 && index < map_.size()) {
      pos = index++;
      taken = true;
    }
    if (taken && map_[pos].Pending()) {
      TzkDXFEntity* result = ReadObject(pos);
      if (!map_[pos].Pending()) map_[pos].Model = result;
    }
    if (pos == Last) break;
    ++k;
    if (Owned) NextHandle = k < Owned->size() ? (*Owned)[k] : 0;
    if (NextHandle == 0 && index >= Last) break;
  }
  if (!Stopped()) NextHandle = saved;
}

TzkDXFEntity* TdwgReader::ObjByHandle(std::uint32_t Handle) {
  std::size_t pos;
  MapItem* m = FindHandle(Handle, pos);
  if (!m) return nullptr;
  if (m->Pending()) {
    TzkDXFEntity* result = ReadObject(pos);
    if (!map_[pos].Pending()) map_[pos].Model = result;
    return map_[pos].Pending() ? nullptr : result;
  }
  return m->Model;
}

TzkDXFEntity* TdwgReader::ReadObject(std::size_t Slot) {
  if (depth_ >= kMaxDwgObjectNesting) throw EdwgError(sDwgTruncated);
  struct Depth {
    int& d;
    explicit Depth(int& v) : d(v) { ++d; }
    ~Depth() { --d; }
  } depth(depth_);
  Current remembered = current_;
  NextHandle = 0;
  const std::int64_t offset = map_[Slot].Offset;
  // A damaged object (cut by the end of the file, or its bytes changed) is left out and
  // counted, never read as whatever its bytes now say.
  if (checkObjects_ && !ObjectIntact(image_, std::uint64_t(offset))) {
    map_[Slot].Offset = 0;
    map_[Slot].Model = nullptr;
    ++converter_->Damage.UnreadObjects;
    return nullptr;
  }
  TdwgBits C(image_, std::uint64_t(offset));
  // The size: 16-bit words, each above 0x7FFF followed by another.
  for (;;) {
    std::uint8_t w[2];
    C.ReadBytes(w, 2);
    if (!(w[1] & 0x80)) break;
  }
  const int raw = C.ReadBitShort();
  std::unique_ptr<TdwgObject> obj =
      (raw == 54 || raw == 55) ? nullptr : NewDwgObject(VarCode(raw));
  if (obj && partFlag_ && dynamic_cast<TzkDXFLayout*>(obj->Model.get()))
    return nullptr;  // stays unread: the main pass reads it
  progressCount_ += 2;
  DoProgress(psRunning);
  map_[Slot].Offset = 0;
  map_[Slot].Model = nullptr;
  if (!obj) return nullptr;
  TzkDXFEntity* model = obj->Model.get();
  if (auto* o = dynamic_cast<TzkDXFObjectEntity*>(model)) o->Converter = converter_;
  if (converter_->OnCreate) converter_->OnCreate(model);
  // Stored at once: references back to this object during its own reading find it.
  map_[Slot].Model = model;
  obj->Handle = map_[Slot].Handle;
  obj->Slot = Slot;
  obj->Version = Version;
  model->SetHandle(std::int32_t(obj->Handle));
  TzkDXFEntity* result = nullptr;
  struct Restore {
    TdwgReader& r;
    Current& remembered;
    ~Restore() { r.current_ = remembered; }
  } restore{*this, remembered};
  if (Version >= acR2000) C.ReadRawLong();
  C.SkipHandle();
  for (;;) {
    const std::int32_t size = C.ReadBitShort();
    if (size <= 0) break;
    C.SkipHandle();
    const std::uint64_t end = C.Pos + std::uint64_t(size) * 8;
    C.Need(std::uint64_t(size) * 8);
    TdwgBits eed = C;
    obj->ReadExtendedData(eed, end);
    C.Pos = end;
  }
  try {
    obj->ReadData(C);
  } catch (...) {
    // A damaged object ends the read; what it replaced is kept as the model keeps what was
    // read, since the map still names it.
    if (obj->Replaced) converter_->Keep(obj->Replaced.release());
    throw;
  }
  if (obj->Model.get() != model) {
    // The reader replaced its model object (a solid hatch becomes a curve polygon).
    converter_->Keep(obj->Replaced ? obj->Replaced.release() : model);
    model = obj->Model.get();
    if (auto* o = dynamic_cast<TzkDXFObjectEntity*>(model)) o->Converter = converter_;
    if (converter_->OnCreate) converter_->OnCreate(model);
    map_[Slot].Model = model;
    model->SetHandle(std::int32_t(obj->Handle));
  }
  current_ = {};
  obj->References(*this);
  current_ = remembered;
  if (remembered.Waiting && !remembered.Attached) {
    // That object asked for its owner, which is this one: it joins this object first.
    TdwgObject* waiting = remembered.Waiting;
    TzkDXFEntity* joined = FinishObject(waiting, model);
    map_[waiting->Slot].Model = joined;
    remembered.Attached = true;
    remembered.Result = joined;
  }
  current_ = {obj.get(), false, nullptr};
  TzkDXFEntity* owner = obj->GetOwner(*this);
  if (current_.Waiting == obj.get() && !current_.Attached) {
    result = FinishObject(obj.get(), owner);
  } else {
    result = current_.Result;
  }
  if (!result && obj->Model) converter_->Keep(obj->Model.release());
  return result;
}

TzkDXFEntity* TdwgReader::FinishObject(TdwgObject* Obj, TzkDXFEntity* Owner) {
  TzkDXFEntity* model = Obj->Model.get();
  if (!model) return nullptr;
  TzkDXFEntity* result;
  if (dynamic_cast<TzkDXFLayout*>(model) || dynamic_cast<TzkDXFImageDef*>(model) ||
      dynamic_cast<TzkDXFSortEntsTable*>(model)) {
    converter_->Keep(Obj->Model.release());  // the converter keeps these
    result = model;
  } else {
    // A ring of owners (a damaged file) would make an object its own ancestor.
    for (TzkDXFEntity* up = Owner; up; ) {
      if (up == model) return nullptr;
      const auto it = ownerOf_.find(up);
      up = it == ownerOf_.end() ? nullptr : it->second;
    }
    if (!Owner || !Owner->AddEntity(model)) return nullptr;
    Obj->Model.release();
    ownerOf_[model] = Owner;
    result = model;
  }
  if (Obj->HasChildren()) {
    std::size_t first, last;
    FindHandle(Obj->FirstChild, first);
    FindHandle(Obj->LastChild, last);
    map_[Obj->Slot].Model = result;
    current_ = {};
    const bool hadPart = partFlag_;
    partFlag_ = true;
    struct Reset {
      bool& flag;
      bool was;
      ~Reset() { flag = was; }
    } reset{partFlag_, hadPart};
    if (first < map_.size() && last < map_.size())
      ReadPart(first, last, Obj->Owned.empty() ? nullptr : &Obj->Owned);
  }
  converter_->Loads(result);
  return result;
}

}  // namespace orvel
