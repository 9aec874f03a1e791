// Hand-made DWG bytes for the reader tests: a bit writer with the DWG codes, a builder of
// small R2000 files (file head, section locators, objects and the object map) and one of R12
// files (entity records).
#pragma once

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace orvel::test {

/// Packs bits most significant first, multi-byte values little-endian, as DWG does.
class BitWriter {
 public:
  BitWriter& B(int bit) {
    if (bits_ % 8 == 0) bytes_.push_back(0);
    if (bit) bytes_.back() |= std::uint8_t(0x80 >> (bits_ % 8));
    ++bits_;
    return *this;
  }
  BitWriter& BB(int v) { return B((v >> 1) & 1).B(v & 1); }
  BitWriter& RC(int v) {
    for (int i = 7; i >= 0; --i) B((v >> i) & 1);
    return *this;
  }
  BitWriter& RS(int v) { return RC(v & 0xFF).RC((v >> 8) & 0xFF); }
  BitWriter& RL(std::uint32_t v) { return RS(int(v & 0xFFFF)).RS(int(v >> 16)); }
  BitWriter& RD(double d) {
    std::uint64_t u;
    std::memcpy(&u, &d, 8);
    for (int i = 0; i < 8; ++i) RC(int((u >> (8 * i)) & 0xFF));
    return *this;
  }
  /// BS in its shortest form.
  BitWriter& BS(int v) {
    if (v == 0) return BB(2);
    if (v == 256) return BB(3);
    if (v > 0 && v < 256) return BB(1).RC(v);
    return BB(0).RS(v);
  }
  BitWriter& BL(std::int32_t v) {
    if (v == 0) return BB(2);
    if (v > 0 && v < 256) return BB(1).RC(v);
    return BB(0).RL(std::uint32_t(v));
  }
  BitWriter& BD(double d) {
    if (d == 1.0) return BB(1);
    if (d == 0.0) return BB(2);
    return BB(0).RD(d);
  }
  BitWriter& T(const std::string& s) {
    BS(int(s.size()));
    for (char c : s) RC(std::uint8_t(c));
    return *this;
  }
  /// H with an absolute value (code, value bytes most significant first).
  BitWriter& H(int code, std::uint32_t value) {
    int n = 0;
    for (std::uint32_t v = value; v; v >>= 8) ++n;
    RC((code << 4) | n);
    for (int i = n - 1; i >= 0; --i) RC(int((value >> (8 * i)) & 0xFF));
    return *this;
  }
  std::size_t Bits() const { return bits_; }
  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t bits_ = 0;
};

/// An R2000 file: objects (handle, bit stream after the size) in object-map sections.
class DwgFile {
 public:
  /// Adds an object to the current object-map section.
  DwgFile& Object(std::uint32_t handle, const BitWriter& w) {
    sections_.back().push_back({handle, w.Bytes()});
    return *this;
  }
  /// Starts a new object-map section.
  DwgFile& NextMapSection() {
    sections_.emplace_back();
    return *this;
  }
  /// Header-variables section bytes (must start with its sentinel to be read).
  DwgFile& HeaderSection(std::vector<std::uint8_t> bytes) {
    header_ = std::move(bytes);
    return *this;
  }
  DwgFile& CodePage(int n) {
    codePage_ = n;
    return *this;
  }
  DwgFile& Version(const char* id) {
    version_ = id;
    return *this;
  }

  std::vector<std::uint8_t> Build() const {
    std::vector<std::uint8_t> f(version_, version_ + 6);
    f.resize(25, 0);
    f[19] = std::uint8_t(codePage_);
    f[20] = std::uint8_t(codePage_ >> 8);
    Put32(f, 21, 3);
    f.resize(25 + 27 + 2, 0);  // the locators and their check sum (not compared)
    f.insert(f.end(), std::begin(kLocatorsEnd), std::end(kLocatorsEnd));
    // The header variables, then the objects, then the map.
    const std::size_t headerAt = f.size();
    f.insert(f.end(), header_.begin(), header_.end());
    Locator(f, 0, 0, std::uint32_t(headerAt), std::uint32_t(header_.size()));
    Locator(f, 1, 1, 0, 0);
    std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> offsets;
    for (const auto& section : sections_) {
      offsets.emplace_back();
      for (const auto& [handle, data] : section) {
        offsets.back().push_back({handle, std::uint32_t(f.size())});
        const std::size_t at = f.size();
        f.push_back(std::uint8_t(data.size()));
        f.push_back(std::uint8_t(data.size() >> 8));
        f.insert(f.end(), data.begin(), data.end());
        const std::uint16_t sum = CheckSum(f.data() + at, f.size() - at);
        f.push_back(std::uint8_t(sum));
        f.push_back(std::uint8_t(sum >> 8));
      }
    }
    const std::size_t mapAt = f.size();
    for (const auto& section : offsets) {
      std::vector<std::uint8_t> body;
      std::uint32_t handle = 0, offset = 0;
      for (const auto& [h, o] : section) {
        MC(body, h - handle);
        SignedMC(body, std::int32_t(o - offset));
        handle = h;
        offset = o;
      }
      const std::size_t size = body.size() + 2, at = f.size();
      f.push_back(std::uint8_t(size >> 8));
      f.push_back(std::uint8_t(size));
      f.insert(f.end(), body.begin(), body.end());
      const std::uint16_t sum = CheckSum(f.data() + at, size);
      f.push_back(std::uint8_t(sum >> 8));
      f.push_back(std::uint8_t(sum));
    }
    f.push_back(0);  // the closing section of size 2
    f.push_back(2);
    Locator(f, 2, 2, std::uint32_t(mapAt), std::uint32_t(f.size() - mapAt));
    return f;
  }

  /// The file's check sum (CRC-16, reflected polynomial 0xA001, from 0xC0C1), worked bit by
  /// bit here so that it does not share the reader's table.
  static std::uint16_t CheckSum(const std::uint8_t* p, std::size_t n) {
    unsigned c = 0xC0C1;
    for (std::size_t i = 0; i < n; ++i) {
      c ^= p[i];
      for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xA001 : c >> 1;
    }
    return std::uint16_t(c);
  }
  static constexpr std::uint8_t kLocatorsEnd[16] = {0x95, 0xA0, 0x4E, 0x28, 0x99, 0x82, 0x1A, 0xE5,
                                                    0x5E, 0x41, 0xE0, 0x5F, 0x9D, 0x3A, 0x4D, 0x00};

  static void MC(std::vector<std::uint8_t>& out, std::uint32_t v) {
    while (v > 0x7F) {
      out.push_back(std::uint8_t(0x80 | (v & 0x7F)));
      v >>= 7;
    }
    out.push_back(std::uint8_t(v));
  }
  static void SignedMC(std::vector<std::uint8_t>& out, std::int32_t v) {
    const bool negative = v < 0;
    std::uint32_t m = negative ? std::uint32_t(-v) : std::uint32_t(v);
    while (m > 0x3F) {
      out.push_back(std::uint8_t(0x80 | (m & 0x7F)));
      m >>= 7;
    }
    out.push_back(std::uint8_t(m | (negative ? 0x40 : 0)));
  }

 private:
  static void Put32(std::vector<std::uint8_t>& f, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = std::uint8_t(v >> (8 * i));
  }
  static void Locator(std::vector<std::uint8_t>& f, int index, int record, std::uint32_t seeker,
                      std::uint32_t size) {
    const std::size_t at = 25 + std::size_t(index) * 9;
    f[at] = std::uint8_t(record);
    Put32(f, at + 1, seeker);
    Put32(f, at + 5, size);
  }

  const char* version_ = "AC1015";
  int codePage_ = 30;
  std::vector<std::uint8_t> header_;
  std::vector<std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>>> sections_{1};
};

/// The start of an R2000 object: type, data size, handle, no extended data.
inline BitWriter ObjectStart(int type, std::uint32_t handle) {
  BitWriter w;
  w.BS(type).RL(0).H(0, handle).BS(0);
  return w;
}

/// An R2000 LAYER record.
inline BitWriter Layer(std::uint32_t handle, const std::string& name, int flags, int colour) {
  BitWriter w = ObjectStart(51, handle);
  w.BL(0).T(name).B(0).BS(0).B(0);
  w.BS(flags).BS(colour);
  w.H(4, 1).H(3, 0).H(5, 0).H(5, 0).H(5, 0);  // control, dictionary, xref, plot style, line type
  return w;
}

/// An R2000 LINE in model space without links, on the layer of handle layer.
inline BitWriter Line(std::uint32_t handle, std::uint32_t layer, double x1, double y1, double x2,
                      double y2, int colour = 256, int lineWeight = 0) {
  BitWriter w = ObjectStart(19, handle);
  w.B(0).BB(2).BL(0).B(1).BS(colour).BD(1.0).BB(0).BB(0).BS(0).RC(lineWeight);
  w.B(1).RD(x1).BB(3).RD(x2).RD(y1).BB(3).RD(y2);
  w.B(1).B(1);             // no thickness, default extrusion
  w.H(3, 0).H(5, layer);  // dictionary; layer
  return w;
}

// An R12 file (AutoCAD writes these as R11/R12) of entity records, with blocks when asked: no
// layer or line-type tables.
class Dwg12File {
 public:
  /// Head flag 0x40: an extras byte follows the head.
  static constexpr std::uint8_t kExtras = 0x40;

  Dwg12File& Record(int type, int layer, std::vector<std::uint8_t> data, int length = -1) {
    return Add(type, 0, std::uint16_t(layer), 0, std::move(data), length);
  }
  /// A record whose head carries flags and options (the type's optional fields).
  Dwg12File& Record(int type, std::uint8_t flags, std::uint16_t opts, std::vector<std::uint8_t> data) {
    return Add(type, flags, 0, opts, std::move(data), -1);
  }
  /// A record of paper space: its extras byte asks for the paper-space word, which is 1.
  Dwg12File& PaperRecord(int type, std::uint16_t opts, std::vector<std::uint8_t> data) {
    data.insert(data.begin(), {4, 1, 0});
    return Add(type, kExtras, 0, opts, std::move(data), -1);
  }
  /// Starts a block with its table entry and its BLOCK record; the records that follow go into
  /// the block section until EndBlock.
  Dwg12File& Block(const std::string& name, double baseX, double baseY) {
    inBlock_ = true;
    blockTable_.push_back({name, std::uint32_t(blocks_.size())});
    return Record(12, 0, 0, Doubles({baseX, baseY}));
  }
  Dwg12File& EndBlock() {
    Record(13, 0, 0, {});
    inBlock_ = false;
    return *this;
  }

  static std::vector<std::uint8_t> Doubles(std::initializer_list<double> values) {
    std::vector<std::uint8_t> out;
    for (double v : values) {
      std::uint8_t b[8];
      std::memcpy(b, &v, 8);
      out.insert(out.end(), b, b + 8);
    }
    return out;
  }
  static std::vector<std::uint8_t> Cat(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  }
  static std::vector<std::uint8_t> Word(std::uint16_t v) { return {std::uint8_t(v), std::uint8_t(v >> 8)}; }
  static std::vector<std::uint8_t> Text(const std::string& s) {
    std::vector<std::uint8_t> out = Word(std::uint16_t(s.size()));
    out.insert(out.end(), s.begin(), s.end());
    return out;
  }

  std::vector<std::uint8_t> Build() const {
    constexpr std::size_t kHead = 84, kTableRecord = 39;
    std::vector<std::uint8_t> f(kHead, 0);
    std::memcpy(f.data(), "AC1009", 6);
    f.insert(f.end(), records_.begin(), records_.end());
    const std::size_t blockStart = f.size();
    f.insert(f.end(), blocks_.begin(), blocks_.end());
    const std::size_t tableStart = f.size();
    for (const auto& [name, offset] : blockTable_) {
      std::vector<std::uint8_t> r(kTableRecord, 0);
      std::memcpy(r.data() + 1, name.data(), std::min<std::size_t>(name.size(), 31));
      for (int i = 0; i < 4; ++i) r[35 + std::size_t(i)] = std::uint8_t(offset >> (8 * i));
      f.insert(f.end(), r.begin(), r.end());
    }
    auto put = [&](std::size_t at, std::uint32_t v) {
      for (int i = 0; i < 4; ++i) f[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
    };
    put(20, std::uint32_t(kHead));
    put(24, std::uint32_t(blockStart));
    put(28, std::uint32_t(blockStart));
    // A block section of its own size, flagged as AutoCAD R11 flags it; none when empty.
    if (!blocks_.empty()) put(32, std::uint32_t(blocks_.size()) | 0x40000000u);
    put(36, std::uint32_t(blocks_.empty() ? blockStart : f.size()));
    f[44] = std::uint8_t(kTableRecord);
    put(46, std::uint32_t(blockTable_.size()));
    put(50, std::uint32_t(tableStart));
    return f;
  }

 private:
  Dwg12File& Add(int type, std::uint8_t flags, std::uint16_t layer, std::uint16_t opts,
                 std::vector<std::uint8_t> data, int length) {
    std::vector<std::uint8_t> r = {std::uint8_t(type), flags, 0, 0, std::uint8_t(layer), std::uint8_t(layer >> 8),
                                   std::uint8_t(opts), std::uint8_t(opts >> 8)};
    r.insert(r.end(), data.begin(), data.end());
    const int n = length < 0 ? int(r.size()) : length;
    r[2] = std::uint8_t(n);
    r[3] = std::uint8_t(n >> 8);
    std::vector<std::uint8_t>& to = inBlock_ ? blocks_ : records_;
    to.insert(to.end(), r.begin(), r.end());
    return *this;
  }

  std::vector<std::uint8_t> records_, blocks_;
  std::vector<std::pair<std::string, std::uint32_t>> blockTable_;
  bool inBlock_ = false;
};

}  // namespace orvel::test
