// Binary DXF to text. Value types by group code as the DXF reference gives them.
#include "importmodel/BinaryDxf.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "platform/DecimalDigits.h"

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

// A number's group, written whole into a buffer of kGroupRoom and appended at once.
constexpr std::size_t kGroupRoom = 32 + kShortestRoom;

// The value of type T at `at` after the group's code line in `head` (written up to p); false
// when the file ends first.
template <class T>
bool AppendNumberGroup(std::string& out, std::span<const char> b, std::size_t& at, char* head, char* p) {
  T v;
  if (!Load(b, at, v)) return false;
  if constexpr (std::is_floating_point_v<T>) p = WriteShortest(p, v);
  else p = WriteSigned(p, static_cast<std::int64_t>(v));
  *p++ = '\n';
  out.append(head, static_cast<std::size_t>(p - head));
  return true;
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
    // The group goes straight into the text; a value cut short leaves nothing of it.
    char group[kGroupRoom];
    char* const value = WriteSigned(group, code);
    *value = '\n';
    bool ok = true;
    switch (KindOf(code)) {
      case Kind::String: {
        const void* nul = std::memchr(b.data() + at, 0, b.size() - at);
        if (!nul) {
          ok = false;
          break;
        }
        const std::size_t n = std::size_t(static_cast<const char*>(nul) - (b.data() + at));
        out.append(group, std::size_t(value + 1 - group));
        const std::size_t first = out.size();
        out.append(b.data() + at, n);
        for (std::size_t i = first; i < out.size(); ++i)
          if (out[i] == '\r' || out[i] == '\n') out[i] = ' ';  // one value stays one line
        out.push_back('\n');
        at += n + 1;
        break;
      }
      case Kind::Double: ok = AppendNumberGroup<double>(out, b, at, group, value + 1); break;
      case Kind::Int16: ok = AppendNumberGroup<std::int16_t>(out, b, at, group, value + 1); break;
      case Kind::Int32: ok = AppendNumberGroup<std::int32_t>(out, b, at, group, value + 1); break;
      case Kind::Int64: ok = AppendNumberGroup<std::int64_t>(out, b, at, group, value + 1); break;
      case Kind::Byte: ok = AppendNumberGroup<std::uint8_t>(out, b, at, group, value + 1); break;
      case Kind::Binary: {
        std::uint8_t n;
        ok = Load(b, at, n) && b.size() - at >= n;
        if (!ok) break;
        out.append(group, std::size_t(value + 1 - group));
        for (std::size_t i = 0; i < n; ++i) {
          const auto c = static_cast<unsigned char>(b[at + i]);
          out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 15]);
        }
        out.push_back('\n');
        at += n;
        break;
      }
    }
    if (!ok) break;
  }
  return out;
}

}  // namespace orvel
