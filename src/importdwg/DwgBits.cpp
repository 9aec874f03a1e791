// The bounded DWG bit cursor.
#include "importdwg/DwgBits.h"

#include <cmath>
#include <cstring>

#include "platform/ByteOrder.h"

namespace orvel {

TdwgBits::TdwgBits(std::span<const std::uint8_t> I, std::uint64_t Offset) : Image(I) {
  Pos = (Offset < I.size() ? Offset : I.size()) * 8;
}

void TdwgBits::Need(std::uint64_t N) const {
  if (N > BitsLeft()) throw EdwgError(sDwgTruncated);
}

void TdwgBits::NeedItems(std::uint64_t Count, std::uint64_t MinBits) const {
  if (MinBits == 0) MinBits = 1;
  if (Count > BitsLeft() / MinBits) throw EdwgError(sDwgTruncated);
}

// The byte starting at bit address Bit; the byte after the last one counts as 0, which the
// unaligned read of the image's last byte touches.
std::uint8_t TdwgBits::ByteAt(std::uint64_t Bit) const {
  const std::uint64_t at = Bit / 8;
  const unsigned shift = unsigned(Bit % 8);
  const unsigned hi = Image[at];
  const unsigned lo = at + 1 < Image.size() ? Image[at + 1] : 0;
  return std::uint8_t((((hi << 8) | lo) << shift) >> 8);
}

int TdwgBits::ReadBit() {
  Need(1);
  const int b = (Image[Pos / 8] >> (7 - Pos % 8)) & 1;
  ++Pos;
  return b;
}

int TdwgBits::ReadBits2() {
  const int hi = ReadBit();
  return hi * 2 + ReadBit();
}

void TdwgBits::ReadBytes(std::uint8_t* Out, std::size_t N) {
  Need(std::uint64_t(N) * 8);
  for (std::size_t i = 0; i < N; ++i, Pos += 8) Out[i] = ByteAt(Pos);
}

std::uint8_t TdwgBits::ReadRawChar() {
  std::uint8_t b;
  ReadBytes(&b, 1);
  return b;
}

std::int16_t TdwgBits::ReadRawShort() {
  std::uint8_t b[2];
  ReadBytes(b, 2);
  return std::int16_t(LoadU16(b));
}

std::uint32_t TdwgBits::ReadRawLong() {
  std::uint8_t b[4];
  ReadBytes(b, 4);
  return LoadU32(b);
}

double DwgSaneDouble(double D) {
  return std::fabs(D) <= kDwgMaxDouble ? D : 0.0;  // false for NaN too
}

namespace {
double DoubleOfBytes(const std::uint8_t (&b)[8]) {
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | b[i];
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

void BytesOfDouble(double d, std::uint8_t (&b)[8]) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  for (int i = 0; i < 8; ++i) b[i] = std::uint8_t(bits >> (8 * i));
}
}  // namespace

double TdwgBits::ReadRawDouble() {
  std::uint8_t b[8];
  ReadBytes(b, 8);
  return DwgSaneDouble(DoubleOfBytes(b));
}

std::int32_t TdwgBits::ReadBitShort() {
  switch (ReadBits2()) {
    case 0: return ReadRawShort();
    case 1: return ReadRawChar();
    case 2: return 0;
    default: return 256;
  }
}

std::int32_t TdwgBits::ReadBitLong() {
  switch (ReadBits2()) {
    case 0: return std::int32_t(ReadRawLong());
    case 1: return ReadRawChar();
    default: return 0;
  }
}

double TdwgBits::ReadBitDouble() {
  switch (ReadBits2()) {
    case 0: return ReadRawDouble();
    case 1: return 1.0;
    default: return 0.0;
  }
}

double TdwgBits::ReadDefaultDouble(double Default) {
  std::uint8_t b[8];
  BytesOfDouble(Default, b);
  switch (ReadBits2()) {
    case 0: break;
    case 1: ReadBytes(b, 4); break;
    case 2:
      ReadBytes(b + 4, 2);
      ReadBytes(b, 4);
      break;
    default: ReadBytes(b, 8); break;
  }
  return DwgSaneDouble(DoubleOfBytes(b));
}

double TdwgBits::ReadThickness(TdwgVersion V) {
  if (V >= acR2000 && ReadBit()) return 0.0;
  return ReadBitDouble();
}

void TdwgBits::ReadExtrusion(TdwgVersion V, TFPoint& P) {
  if (V >= acR2000 && ReadBit()) {
    P = {0, 0, 1};
    return;
  }
  Read3BitDouble(P);
}

void TdwgBits::Read2RawDouble(TFPoint& P) {
  P.X = ReadRawDouble();
  P.Y = ReadRawDouble();
  P.Z = 0;
}

void TdwgBits::Read3RawDouble(TFPoint& P) {
  P.X = ReadRawDouble();
  P.Y = ReadRawDouble();
  P.Z = ReadRawDouble();
}

void TdwgBits::Read2BitDouble(TFPoint& P) {
  P.X = ReadBitDouble();
  P.Y = ReadBitDouble();
  P.Z = 0;
}

void TdwgBits::Read3BitDouble(TFPoint& P) {
  P.X = ReadBitDouble();
  P.Y = ReadBitDouble();
  P.Z = ReadBitDouble();
}

std::string TdwgBits::ReadText() {
  const std::int32_t n = ReadBitShort();
  if (n <= 0) return {};
  Need(std::uint64_t(n) * 8);
  std::string s(std::size_t(n), '\0');
  ReadBytes(reinterpret_cast<std::uint8_t*>(s.data()), s.size());
  // Writers store C strings with their terminating zero: the text ends there.
  if (const std::size_t zero = s.find('\0'); zero != std::string::npos) s.resize(zero);
  return s;
}

std::uint32_t TdwgBits::ReadHandle(int& Code, std::uint32_t Reference) {
  const std::uint8_t head = ReadRawChar();
  Code = head >> 4;
  const int count = head & 0x0F;
  Need(std::uint64_t(count) * 8);
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = (value << 8) | ReadRawChar();
  switch (Code) {
    case 6: return Reference + 1;
    case 8: return Reference - 1;
    case 10: return Reference + value;
    case 12: return Reference - value;
    default: return value;
  }
}

void TdwgBits::SkipBits(std::uint64_t N) {
  Need(N);
  Pos += N;
}

std::uint32_t ReadModularChar(TdwgBytes& B) {
  std::uint32_t value = 0;
  int shift = 0;
  while (B.P < B.End) {
    const std::uint8_t b = *B.P++;
    if (shift <= 31) value |= std::uint32_t(b & 0x7F) << shift;
    shift += 7;
    if (!(b & 0x80)) break;
  }
  return value;
}

std::int32_t ReadSignedModularChar(TdwgBytes& B) {
  std::uint32_t value = 0;
  int shift = 0;
  while (B.P < B.End) {
    const std::uint8_t b = *B.P++;
    if (b & 0x80) {
      if (shift <= 31) value |= std::uint32_t(b & 0x7F) << shift;
      shift += 7;
      continue;
    }
    if (shift <= 31) value |= std::uint32_t(b & 0x3F) << shift;
    return (b & 0x40) ? std::int32_t(~value + 1u) : std::int32_t(value);
  }
  return std::int32_t(value);
}

}  // namespace orvel
