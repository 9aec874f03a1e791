// Binary DXF to text. Value types by group code as the DXF reference gives them.
#include "importmodel/BinaryDxf.h"

#include <charconv>
#include <cstdint>
#include <cstring>

namespace orvel {

namespace {

enum class Kind { String, Double, Int16, Int32, Int64, Byte, Binary };

Kind KindOf(int code) {
  auto in = [code](int a, int b) { return code >= a && code <= b; };
  if (in(310, 319) || code == 1004) return Kind::Binary;
  if (in(290, 299)) return Kind::Byte;
  if (in(60, 79) || in(170, 179) || in(270, 289) || in(370, 389) || in(400, 409) ||
      in(1060, 1070))
    return Kind::Int16;
  if (in(90, 99) || in(420, 429) || in(440, 459) || code == 1071) return Kind::Int32;
  if (in(160, 169)) return Kind::Int64;
  if (in(10, 59) || in(110, 149) || in(210, 239) || in(460, 469) || in(1010, 1059))
    return Kind::Double;
  return Kind::String;
}

template <class T>
bool Load(std::span<const char> b, std::size_t& at, T& v) {
  if (b.size() - at < sizeof(T)) return false;
  std::memcpy(&v, b.data() + at, sizeof(T));  // the file is little-endian, as this host
  at += sizeof(T);
  return true;
}

void AppendBinaryNumber(std::string& out, double v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, std::size_t(r.ptr - buf));  // by count: the iterator form goes through replace
}

template <class T>
void AppendInt(std::string& out, T v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, std::size_t(r.ptr - buf));
}

// Text bytes reserved per byte of a binary file.
constexpr std::size_t kTextBytesPerBinaryByte = 3;

}  // namespace

bool IsBinaryDxf(std::span<const char> Bytes) {
  return Bytes.size() >= kBinaryDxfSentinelBytes &&
         std::memcmp(Bytes.data(), kBinaryDxfSentinel, kBinaryDxfSentinelBytes) == 0;
}

std::optional<std::string> BinaryDxfToText(std::span<const char> b) {
  if (!IsBinaryDxf(b)) return std::nullopt;
  std::string out;
  // Numbers grow as text (a double of 8 bytes takes up to 24 characters): room for most files.
  out.reserve(b.size() * kTextBytesPerBinaryByte);
  std::size_t at = kBinaryDxfSentinelBytes;
  // R12 and earlier write 1-byte codes: the first group (0, "SECTION") then has its name
  // right after one zero byte.
  const bool shortCodes = b.size() > at + 1 && b[at] == 0 && b[at + 1] != 0;
  static constexpr char kHex[] = "0123456789ABCDEF";
  while (at < b.size()) {
    int code;
    if (shortCodes) {
      const auto c = static_cast<unsigned char>(b[at++]);
      if (c == 255) {
        std::uint16_t ext;
        if (!Load(b, at, ext)) break;
        code = ext;
      } else {
        code = c;
      }
    } else {
      std::int16_t c;
      if (!Load(b, at, c)) break;
      code = c;
    }
    // The group goes straight into the text; a value cut short takes its code out again.
    const std::size_t groupStart = out.size();
    AppendInt(out, code);
    out.push_back('\n');
    bool ok = true;
    switch (KindOf(code)) {
      case Kind::String: {
        const void* nul = std::memchr(b.data() + at, 0, b.size() - at);
        if (!nul) {
          ok = false;
          break;
        }
        const std::size_t n = std::size_t(static_cast<const char*>(nul) - (b.data() + at));
        const std::size_t value = out.size();
        out.append(b.data() + at, n);
        for (std::size_t i = value; i < out.size(); ++i)
          if (out[i] == '\r' || out[i] == '\n') out[i] = ' ';  // one value stays one line
        at += n + 1;
        break;
      }
      case Kind::Double: {
        double v;
        ok = Load(b, at, v);
        if (ok) AppendBinaryNumber(out, v);
        break;
      }
      case Kind::Int16: {
        std::int16_t v;
        ok = Load(b, at, v);
        if (ok) AppendInt(out, v);
        break;
      }
      case Kind::Int32: {
        std::int32_t v;
        ok = Load(b, at, v);
        if (ok) AppendInt(out, v);
        break;
      }
      case Kind::Int64: {
        std::int64_t v;
        ok = Load(b, at, v);
        if (ok) AppendInt(out, v);
        break;
      }
      case Kind::Byte: {
        std::uint8_t v;
        ok = Load(b, at, v);
        if (ok) AppendInt(out, int(v));
        break;
      }
      case Kind::Binary: {
        std::uint8_t n;
        ok = Load(b, at, n) && b.size() - at >= n;
        if (!ok) break;
        for (std::size_t i = 0; i < n; ++i) {
          const auto c = static_cast<unsigned char>(b[at + i]);
          out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 15]);
        }
        at += n;
        break;
      }
    }
    if (!ok) {
      out.resize(groupStart);
      break;
    }
    out.push_back('\n');
  }
  return out;
}

}  // namespace orvel
