// The device-independent bitmap: BMP reading and writing with every size checked against the
// bytes present, and quarter-turn rotation of packed rows.
#include "importtext/ZkBitmap.h"

#include <cmath>
#include <cstring>

#include "platform/AtomicSave.h"
#include "platform/ByteOrder.h"

namespace orvel {

namespace {

constexpr int kHeaderBytes = 40;
constexpr int kFileHeaderBytes = 14;
constexpr std::uint32_t kBiRgb = 0, kBiBitfields = 3;

void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}
void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
}

int RowBytes(int width, int bpp) { return ((width * bpp + 31) / 32) * 4; }

// The operation codes of the named ternary raster operations; others keep a zero low word.
std::uint16_t RopCode(int index) {
  switch (index) {
    case 0x00: return 0x0042;  // BLACKNESS
    case 0x11: return 0x00A6;  // NOTSRCERASE
    case 0x33: return 0x0008;  // NOTSRCCOPY
    case 0x44: return 0x0328;  // SRCERASE
    case 0x55: return 0x0009;  // DSTINVERT
    case 0x5A: return 0x0049;  // PATINVERT
    case 0x66: return 0x0046;  // SRCINVERT
    case 0x88: return 0x00C6;  // SRCAND
    case 0xBB: return 0x0226;  // MERGEPAINT
    case 0xC0: return 0x00CA;  // MERGECOPY
    case 0xCC: return 0x0020;  // SRCCOPY
    case 0xEE: return 0x0086;  // SRCPAINT
    case 0xF0: return 0x0021;  // PATCOPY
    case 0xFB: return 0x0A09;  // PATPAINT
    case 0xFF: return 0x0062;  // WHITENESS
    default: return 0;
  }
}

// Pixel value of a packed row.
std::uint32_t GetPixel(const std::uint8_t* row, int x, int bpp) {
  switch (bpp) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    default: {
      const int n = bpp / 8;
      std::uint32_t v = 0;
      for (int i = 0; i < n; ++i) v |= std::uint32_t(row[x * n + i]) << (8 * i);
      return v;
    }
  }
}

void PutPixel(std::uint8_t* row, int x, int bpp, std::uint32_t v) {
  switch (bpp) {
    case 1:
      if (v & 1) row[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
      else row[x >> 3] &= std::uint8_t(~(0x80 >> (x & 7)));
      break;
    case 4:
      if (x & 1) row[x >> 1] = std::uint8_t((row[x >> 1] & 0xF0) | (v & 0x0F));
      else row[x >> 1] = std::uint8_t((row[x >> 1] & 0x0F) | ((v & 0x0F) << 4));
      break;
    default: {
      const int n = bpp / 8;
      for (int i = 0; i < n; ++i) row[x * n + i] = std::uint8_t(v >> (8 * i));
    }
  }
}

}  // namespace

int BitsPerPixel(TPixelFormat F) {
  switch (F) {
    case pf1bit: return 1;
    case pf4bit: return 4;
    case pf8bit: return 8;
    case pf15bit: case pf16bit: return 16;
    case pf24bit: return 24;
    case pf32bit: return 32;
    default: return 0;
  }
}

void TzkBitmap::SetWidth(int V) {
  if (V == Width) return;
  Width = std::uint16_t(V);
  Update();
}

void TzkBitmap::SetHeight(int V) {
  if (V == Height) return;
  Height = std::uint16_t(V);
  Update();
}

void TzkBitmap::SetPixelFormat(TPixelFormat F) {
  if (F == PixelFormat) return;
  PixelFormat = F;
  Update();
}

void TzkBitmap::SetROP(int Index) {
  Index &= 0xFF;
  ROP = (std::uint32_t(Index) << 16) | RopCode(Index);
}

int TzkBitmap::RowSize() const { return RowBytes(Width, BitsPerPixel(PixelFormat)); }

int TzkBitmap::InfoSize() const {
  const int bpp = BitsPerPixel(PixelFormat);
  if (PixelFormat == pf1bit || PixelFormat == pf4bit || PixelFormat == pf8bit)
    return kHeaderBytes + 4 * (1 << bpp);
  if (Image->Info.size() >= std::size_t(kHeaderBytes) && LoadU32(Image->Info.data() + 16) == kBiBitfields)
    return 52;
  return kHeaderBytes;
}

std::uint8_t* TzkBitmap::GetScanLine(int Row) {
  if (Image->Bits.empty() || Row < 0 || Row >= Height) return nullptr;
  return Image->Bits.data() + std::size_t(Row) * std::size_t(RowSize());
}

void TzkBitmap::SetColors(std::span<const std::uint8_t> Palette) {
  if (!(PixelFormat == pf1bit || PixelFormat == pf4bit || PixelFormat == pf8bit)) return;
  if (Image->Info.size() < std::size_t(InfoSize())) return;
  const std::size_t n = std::min<std::size_t>(Palette.size(), std::size_t(4 << BitsPerPixel(PixelFormat)));
  std::memcpy(Image->Info.data() + kHeaderBytes, Palette.data(), n);
}

void TzkBitmap::Update() {
  if (Image.use_count() > 1) NewImage();
  Image->Info.clear();
  Image->Bits.clear();
  if (!GetEmpty()) {
    const int bpp = BitsPerPixel(PixelFormat);
    std::size_t info = kHeaderBytes;
    if (PixelFormat == pf1bit || PixelFormat == pf4bit || PixelFormat == pf8bit)
      info += 4u << bpp;
    Image->Info.assign(info, 0);
    std::uint8_t* h = Image->Info.data();
    Put32(h, kHeaderBytes);
    Put32(h + 4, Width);
    Put32(h + 8, std::uint32_t(-std::int32_t(Height)));
    Put16(h + 12, 1);
    Put16(h + 14, std::uint16_t(bpp));
    Image->Bits.assign(std::size_t(RowSize()) * Height, 0);
  }
  Changed();
}

void TzkBitmap::Assign(const TzkBitmap& Source) {
  if (&Source == this) return;
  Width = Source.Width;
  Height = Source.Height;
  ROP = Source.ROP;
  PixelFormat = Source.PixelFormat;
  Image = Source.Image;
  Changed();
}

void TzkBitmap::Rotate(double Angle) {
  const int q = int(std::trunc(Angle / 90)) & 3;
  if (q == 0 || GetEmpty()) return;
  const int bpp = BitsPerPixel(PixelFormat);
  if (bpp == 0) return;
  const int oldW = Width, oldH = Height, oldRow = RowSize();
  const int newW = (q == 2) ? oldW : oldH;
  const int newH = (q == 2) ? oldH : oldW;
  const int newRow = RowBytes(newW, bpp);
  std::vector<std::uint8_t> bits(std::size_t(newRow) * newH, 0);
  const std::uint8_t* src = Image->Bits.data();
  for (int y = 0; y < newH; ++y) {
    if (OnProgress) OnProgress(this);
    std::uint8_t* dst = bits.data() + std::size_t(y) * newRow;
    for (int x = 0; x < newW; ++x) {
      int sx, sy;
      if (q == 1) {  // new row y is the old column (oldW − 1 − y), top to bottom
        sx = oldW - 1 - y;
        sy = x;
      } else if (q == 3) {  // new row y is the old column y, bottom to top
        sx = y;
        sy = oldH - 1 - x;
      } else {  // the old row (oldH − 1 − y), last pixel first
        sx = oldW - 1 - x;
        sy = oldH - 1 - y;
      }
      PutPixel(dst, x, bpp, GetPixel(src + std::size_t(sy) * oldRow, sx, bpp));
    }
  }
  if (Image.use_count() > 1) {
    auto copy = std::make_shared<TzkBitmapImage>(*Image);
    Image = copy;
  }
  Image->Bits = std::move(bits);
  Width = std::uint16_t(newW);
  Height = std::uint16_t(newH);
  if (Image->Info.size() >= std::size_t(kHeaderBytes)) {
    Put32(Image->Info.data() + 4, Width);
    Put32(Image->Info.data() + 8, std::uint32_t(-std::int32_t(Height)));
  }
}

std::vector<std::uint8_t> TzkBitmap::SaveToStream() const {
  std::vector<std::uint8_t> out;
  if (GetEmpty() || Image->Info.empty()) return out;
  const std::size_t info = std::min<std::size_t>(std::size_t(InfoSize()), Image->Info.size());
  const std::size_t offset = kFileHeaderBytes + info;
  const std::size_t bits = std::size_t(RowSize()) * Height;
  out.resize(offset + bits, 0);
  out[0] = 'B';
  out[1] = 'M';
  Put32(out.data() + 2, std::uint32_t(offset + bits));
  Put32(out.data() + 10, std::uint32_t(offset));
  std::memcpy(out.data() + kFileHeaderBytes, Image->Info.data(), info);
  std::memcpy(out.data() + offset, Image->Bits.data(), std::min(bits, Image->Bits.size()));
  return out;
}

bool TzkBitmap::SaveToFile(const std::string& Name) const {
  const std::vector<std::uint8_t> b = SaveToStream();
  return WriteFileAtomically(Name, b).ok;
}

bool TzkBitmap::LoadFromStream(std::span<const std::uint8_t> B) {
  if (B.size() < std::size_t(kFileHeaderBytes + kHeaderBytes) || B[0] != 'B' || B[1] != 'M')
    return false;
  const std::uint8_t* h = B.data() + kFileHeaderBytes;
  const std::uint32_t headerSize = LoadU32(h);
  if (headerSize < std::uint32_t(kHeaderBytes) || kFileHeaderBytes + std::size_t(headerSize) > B.size())
    return false;
  const std::int32_t w = std::int32_t(LoadU32(h + 4));
  const std::int32_t hgt = std::int32_t(LoadU32(h + 8));
  const int bpp = LoadU16(h + 14);
  const std::uint32_t compression = LoadU32(h + 16);
  const std::uint32_t used = LoadU32(h + 32);
  if (w <= 0 || w > 0xFFFF || hgt == 0 || hgt < -0xFFFF || hgt > 0xFFFF) return false;
  TPixelFormat format;
  switch (bpp) {
    case 1: format = pf1bit; break;
    case 4: format = pf4bit; break;
    case 8: format = pf8bit; break;
    case 16: format = compression == kBiBitfields ? pf16bit : pf15bit; break;
    case 24: format = pf24bit; break;
    case 32: format = pf32bit; break;
    default: return false;
  }
  if (compression != kBiRgb && !(compression == kBiBitfields && (bpp == 16 || bpp == 32)))
    return false;
  const bool topDown = hgt < 0;
  const int height = topDown ? -hgt : hgt;
  const std::uint32_t bitsOffset = LoadU32(B.data() + 10);
  const int row = RowBytes(w, bpp);
  if (std::size_t(bitsOffset) > B.size() || B.size() - bitsOffset < std::size_t(row) * height)
    return false;
  std::vector<std::uint8_t> masks;
  if (compression == kBiBitfields) {
    const std::size_t at = kFileHeaderBytes + kHeaderBytes;
    if (at + 12 > B.size()) return false;
    masks.assign(B.begin() + long(at), B.begin() + long(at + 12));
  }
  std::vector<std::uint8_t> palette;
  if (bpp <= 8) {
    const std::size_t entries = used ? std::min<std::size_t>(used, 1u << bpp) : (1u << bpp);
    const std::size_t at = kFileHeaderBytes + headerSize;
    if (at + 4 * entries > B.size()) return false;
    palette.assign(B.begin() + long(at), B.begin() + long(at + 4 * entries));
  }
  Width = std::uint16_t(w);
  Height = std::uint16_t(height);
  PixelFormat = format;
  ROP = kSrcCopy;
  Update();
  if (!palette.empty()) SetColors(palette);
  if (!masks.empty()) {
    Put32(Image->Info.data() + 16, kBiBitfields);
    Image->Info.insert(Image->Info.end(), masks.begin(), masks.end());
  }
  for (int y = 0; y < height; ++y) {
    const int srcRow = topDown ? y : height - 1 - y;
    std::memcpy(GetScanLine(y), B.data() + bitsOffset + std::size_t(srcRow) * row, std::size_t(row));
  }
  Changed();
  return true;
}

}  // namespace orvel
