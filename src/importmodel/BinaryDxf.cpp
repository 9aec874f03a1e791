// Binary DXF to text. Value types by group code as the DXF reference gives them.
#include "importmodel/BinaryDxf.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/DecimalDigits.h"

namespace orvel {

namespace {

enum class Kind { String, Double, Int16, Int32, Int64, Byte, Binary };

constexpr Kind KindOfCode(int code) {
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

// Whether the DXF reference gives the code a meaning (and so the type of its value).
constexpr bool IsDefinedCodeOf(int code) {
  auto in = [code](int a, int b) { return code >= a && code <= b; };
  return in(0, 79) || in(90, 100) || code == 102 || code == 105 || in(110, 149) || in(160, 179) ||
         in(210, 239) || in(270, 481) || code == 999 || in(1000, 1071);
}

// The kinds of the codes 0 to 1071 looked up, every other code a string, and which of them
// are defined.
constexpr int kKindTableCodes = 1072;
struct KindTable {
  Kind k[kKindTableCodes];
  bool defined[kKindTableCodes];
  constexpr KindTable() : k{}, defined{} {
    for (int c = 0; c < kKindTableCodes; ++c) {
      k[c] = KindOfCode(c);
      defined[c] = IsDefinedCodeOf(c);
    }
  }
};
constexpr KindTable kKinds;

Kind KindOf(int code) { return code >= 0 && code < kKindTableCodes ? kKinds.k[code] : Kind::String; }
bool IsDefinedCode(int code) { return code >= 0 && code < kKindTableCodes && kKinds.defined[code]; }

// The code lines of the codes 0 to 1071 ("10\n"), each a word of its characters in memory
// order, and their lengths: a code is written with one store instead of being converted.
struct CodeLineTable {
  std::uint64_t word[kKindTableCodes];
  std::uint8_t length[kKindTableCodes];
  constexpr CodeLineTable() : word{}, length{} {
    for (int c = 0; c < kKindTableCodes; ++c) {
      char line[8] = {};
      int n = 0;
      for (int power = 1000; power > 1; power /= 10)
        if (c >= power) line[n++] = char('0' + c / power % 10);
      line[n++] = char('0' + c % 10);
      line[n++] = '\n';
      std::uint64_t w = 0;
      for (int i = n - 1; i >= 0; --i) w = (w << 8) | static_cast<std::uint8_t>(line[i]);
      word[c] = w;
      length[c] = static_cast<std::uint8_t>(n);
    }
  }
};
constexpr CodeLineTable kCodeLines;
static_assert(std::endian::native == std::endian::little, "a code line's word is stored as it lies");

template <class T>
bool Load(std::span<const char> b, std::size_t& at, T& v) {
  if (b.size() - at < sizeof(T)) return false;
  std::memcpy(&v, b.data() + at, sizeof(T));  // the file is little-endian, as this host
  at += sizeof(T);
  return true;
}

// The group code at `at` (advanced past it); false when the file ends first.
bool ReadCode(std::span<const char> b, std::size_t& at, bool shortCodes, int& code) {
  if (!shortCodes) {
    std::int16_t c;
    if (!Load(b, at, c)) return false;
    code = c;
    return true;
  }
  if (at >= b.size()) return false;
  const auto c = static_cast<unsigned char>(b[at++]);
  std::uint16_t ext = c;
  // R12 writes a code past 254 as 255 and two bytes.
  if (c == 255 && !Load(b, at, ext)) return false;
  code = ext;
  return true;
}

// The bytes of a value of this kind at `at`, or 0 when the file ends inside it.
std::size_t ValueBytes(std::span<const char> b, std::size_t at, Kind kind) {
  const std::size_t left = b.size() - at;
  std::size_t n = 0;
  switch (kind) {
    case Kind::String: {
      const void* nul = std::memchr(b.data() + at, 0, left);
      return nul ? std::size_t(static_cast<const char*>(nul) - (b.data() + at)) + 1 : 0;
    }
    case Kind::Binary: n = left > 0 ? 1 + std::size_t(static_cast<unsigned char>(b[at])) : 1; break;
    case Kind::Double: case Kind::Int64: n = 8; break;
    case Kind::Int32: n = 4; break;
    case Kind::Int16: n = 2; break;
    case Kind::Byte: n = 1; break;
  }
  return n <= left ? n : 0;
}

// Whether the next groups from `at` read as groups of defined codes (a group 0 naming an object
// by letters, digits and underscores), or the file ends between them.
bool GroupsFollow(std::span<const char> b, std::size_t at, bool shortCodes) {
  constexpr int kGroupsChecked = 3;
  for (int k = 0; k < kGroupsChecked && at < b.size(); ++k) {
    int code;
    if (!ReadCode(b, at, shortCodes, code) || !IsDefinedCode(code)) return false;
    const std::size_t n = ValueBytes(b, at, KindOf(code));
    if (n == 0) return false;
    if (code == 0) {
      const std::string_view name(b.data() + at, n - 1);
      if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
          }))
        return false;
    }
    at += n;
  }
  return true;
}

// The kind of value a group of a code the reference does not define holds: a writer that does
// not know a code writes its value as a string, so that comes first, then the numbers; the
// first after which the file reads on is taken (a string when none is).
Kind KindOfUnknownCode(std::span<const char> b, std::size_t at, bool shortCodes) {
  for (const Kind kind : {Kind::String, Kind::Int16, Kind::Int32, Kind::Double, Kind::Byte}) {
    const std::size_t n = ValueBytes(b, at, kind);
    if (n != 0 && GroupsFollow(b, at + n, shortCodes)) return kind;
  }
  return Kind::String;
}

// Bytes of a group code line and a number's line.
constexpr std::size_t kCodeLineBytes = 24;
constexpr std::size_t kNumberGroupBytes = kCodeLineBytes + kShortestBufferSize;

// The integer of type T at `at` written after the code line that ends at p; false when the
// file ends first.
template <class T>
bool WriteNumberValue(std::span<const char> b, std::size_t& at, char*& p) {
  T v;
  if (!Load(b, at, v)) return false;
  p = WriteSigned(p, static_cast<std::int64_t>(v));
  return true;
}

// The fewest bytes of a group holding a real number (a one-byte code), and the bytes of a
// usual group, for the room of the lists.
constexpr std::size_t kMinDoubleGroupBytes = 9;
constexpr std::size_t kUsualGroupBytes = 4;

// Text bytes reserved per byte of a binary file.
constexpr std::size_t kTextBytesPerBinaryByte = 3;

// The text as it is written: room made ahead in a buffer that nothing fills first, moved to
// one twice as large when a group needs more.
class BinaryTextBuffer {
 public:
  explicit BinaryTextBuffer(std::size_t Reserve)
      : size_(std::max(Reserve, kFirstSize)), bytes_(new char[size_]) {}
  char* Space(std::size_t n) {
    if (used_ + n > size_) Grow(n);
    return bytes_.get() + used_;
  }
  void Advance(const char* end) { used_ = static_cast<std::size_t>(end - bytes_.get()); }
  std::size_t Mark() const { return used_; }
  BinaryDxfText Take() { return {std::move(bytes_), std::exchange(used_, 0)}; }

 private:
  static constexpr std::size_t kFirstSize = 4096;
  void Grow(std::size_t n) {
    size_ = std::max(2 * size_, used_ + n);
    std::unique_ptr<char[]> larger(new char[size_]);
    std::memcpy(larger.get(), bytes_.get(), used_);
    bytes_ = std::move(larger);
  }
  std::size_t size_;
  std::unique_ptr<char[]> bytes_;
  std::size_t used_ = 0;
};

// The shortest texts of the reals written last, kept by their bits: a drawing repeats its
// coordinates (the shared ends of lines, the vertices of outlines), and a repeat is copied
// instead of being worked out again. Slots are picked by a hash of the bits; a slot holds the
// last real that fell into it.
class ShortestTextMemo {
 public:
  char* Write(char* p, double v) {
    const auto bits = std::bit_cast<std::uint64_t>(v);
    Slot& s = slots_[(bits * kHashFactor) >> (64 - kSlotBits)];
    if (s.length != 0 && s.bits == bits) {
      std::memcpy(p, s.text, kSlotText);  // the room of a shortest form takes the whole slot
      return p + s.length;
    }
    char* const end = WriteShortest(p, v);
    const auto n = static_cast<std::size_t>(end - p);
    if (n <= kSlotText) {
      s.bits = bits;
      s.length = static_cast<std::uint8_t>(n);
      std::memcpy(s.text, p, n);
    }
    return end;
  }

 private:
  static constexpr int kSlotBits = 8;
  static constexpr std::uint64_t kHashFactor = 0x9E3779B97F4A7C15ull;
  static constexpr std::size_t kSlotText = 24;  // the longest shortest form
  static_assert(kSlotText <= kShortestBufferSize);
  struct Slot {
    std::uint64_t bits = 0;
    char text[kSlotText] = {};
    std::uint8_t length = 0;  // 0: empty
  };
  Slot slots_[std::size_t{1} << kSlotBits];
};

}  // namespace

bool IsBinaryDxf(std::span<const char> Bytes) {
  return Bytes.size() >= kBinaryDxfSentinelBytes &&
         std::memcmp(Bytes.data(), kBinaryDxfSentinel, kBinaryDxfSentinelBytes) == 0;
}

std::optional<std::string> BinaryDxfToText(std::span<const char> Bytes,
                                           std::vector<BinaryDxfDouble>* Doubles,
                                           std::vector<BinaryDxfGroup>* Groups) {
  std::optional<BinaryDxfText> text = BinaryDxfToTextBuffer(Bytes, Doubles, Groups);
  if (!text) return std::nullopt;
  return std::string(text->Bytes.get(), text->Size);
}

std::optional<BinaryDxfText> BinaryDxfToTextBuffer(std::span<const char> b,
                                                   std::vector<BinaryDxfDouble>* Doubles,
                                                   std::vector<BinaryDxfGroup>* Groups) {
  if (!IsBinaryDxf(b)) return std::nullopt;
  // The lists are made room for at once: a real number takes at least nine bytes of the file,
  // a group (of a drawing's usual values) about four.
  if (Doubles) {
    Doubles->clear();
    Doubles->reserve(b.size() / kMinDoubleGroupBytes);
  }
  if (Groups) {
    Groups->clear();
    Groups->reserve(b.size() / kUsualGroupBytes);
  }
  // The text is written through a cursor into room made ahead, each group asking for the room
  // it can take. Numbers grow as text (a double of 8 bytes takes up to 24 characters): room for
  // most files at once.
  BinaryTextBuffer out(b.size() * kTextBytesPerBinaryByte);
  std::size_t at = kBinaryDxfSentinelBytes;
  // R12 and earlier write 1-byte codes: the first group (0, "SECTION") then has its name
  // right after one zero byte.
  const bool shortCodes = b.size() > at + 1 && b[at] == 0 && b[at + 1] != 0;
  static constexpr char kHex[] = "0123456789ABCDEF";
  ShortestTextMemo shortest;
  while (at < b.size()) {
    int code;
    if (!ReadCode(b, at, shortCodes, code)) break;
    // The group goes straight into the text; a value cut short leaves nothing of it.
    const Kind kind = IsDefinedCode(code) ? KindOf(code) : KindOfUnknownCode(b, at, shortCodes);
    std::size_t valueBytes = 0;  // of a string or binary value
    const char* nul = nullptr;
    if (kind == Kind::String) {
      nul = static_cast<const char*>(std::memchr(b.data() + at, 0, b.size() - at));
      if (!nul) break;
      valueBytes = std::size_t(nul - (b.data() + at));
    } else if (kind == Kind::Binary) {
      if (at >= b.size() || b.size() - at - 1 < static_cast<unsigned char>(b[at])) break;
      valueBytes = 2 * std::size_t(static_cast<unsigned char>(b[at]));
    }
    char* const group = out.Space(kNumberGroupBytes + valueBytes);
    char* p;
    if (code >= 0 && code < kKindTableCodes) {
      std::memcpy(group, &kCodeLines.word[code], 8);
      p = group + kCodeLines.length[code];
    } else {
      p = WriteSigned(group, code);
      *p++ = '\n';
    }
    char* const value = p;
    bool ok = true;
    switch (kind) {
      case Kind::String:
        for (const char* c = b.data() + at; c < nul; ++c)
          *p++ = *c == '\r' || *c == '\n' ? ' ' : *c;  // one value stays one line
        at += valueBytes + 1;
        break;
      case Kind::Double: {
        double v;
        ok = Load(b, at, v);
        if (!ok) break;
        // Subnormals and non-finite values are left to the text's own reading.
        if (Doubles && (std::isnormal(v) || v == 0)) Doubles->push_back({out.Mark() + std::size_t(p - group), v});
        p = shortest.Write(p, v);
        break;
      }
      case Kind::Int16: ok = WriteNumberValue<std::int16_t>(b, at, p); break;
      case Kind::Int32: ok = WriteNumberValue<std::int32_t>(b, at, p); break;
      case Kind::Int64: ok = WriteNumberValue<std::int64_t>(b, at, p); break;
      case Kind::Byte: ok = WriteNumberValue<std::uint8_t>(b, at, p); break;
      case Kind::Binary: {
        const std::size_t n = static_cast<unsigned char>(b[at++]);
        for (std::size_t i = 0; i < n; ++i) {
          const auto c = static_cast<unsigned char>(b[at + i]);
          *p++ = kHex[c >> 4];
          *p++ = kHex[c & 15];
        }
        at += n;
        break;
      }
    }
    if (!ok) break;
    if (Groups) {
      const auto length = static_cast<std::size_t>(p - value);
      if (length <= UINT32_MAX) {
        Groups->push_back({out.Mark() + static_cast<std::size_t>(value - group),
                           static_cast<std::uint32_t>(length), code});
      } else {
        Groups->clear();
        Groups = nullptr;
      }
    }
    *p++ = '\n';
    out.Advance(p);
  }
  return out.Take();
}

}  // namespace orvel
