// The R2004 container: an R2004 file keeps its sections in compressed pages found through a
// masked file header, a page map and a section map. Unpack2004 rebuilds the file in the
// R2000 shape the reader reads: a head with four section locators, then the Header, Classes,
// Handles and AcDbObjects sections, decompressed. Every page, offset and size taken from the
// file is checked: a damaged container fails the load with the reader's error.
#include "importdwg/Dwg2004.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "importdwg/DwgReader.h"
#include "platform/ByteOrder.h"

namespace orvel {

namespace {

constexpr std::size_t kPlainHead = 128;
constexpr std::size_t kMaskedHeadAt = 128;
constexpr std::size_t kPagesStart = 256;
constexpr std::size_t kPageHead = 32;
constexpr std::size_t kSystemHead = 20;
constexpr std::size_t kSectionMapHead = 20;
constexpr std::size_t kDescription = 96;
constexpr std::size_t kPageEntry = 16;
constexpr std::size_t kNameAt = 32 + 5;  // behind the "AcDb:" prefix
constexpr std::size_t kNameChars = 59;
constexpr std::size_t kOutputHead = 80;
constexpr const char* kSectionNames[4] = {"Header", "Classes", "Handles", "AcDbObjects"};

[[noreturn]] void Damaged() { throw EdwgError(sDwgTruncated); }

// Extension of a length: 255 for each zero byte, then the first non-zero byte.
std::size_t Extension(const std::uint8_t*& p, const std::uint8_t* end) {
  std::size_t n = 0;
  for (;;) {
    if (p >= end) Damaged();
    const std::uint8_t b = *p++;
    if (b != 0) return n + b;
    n += 255;
  }
}

}  // namespace

void DwgMaskHeader(std::uint8_t* Block, std::size_t Size) {
  std::uint32_t seed = 1;
  for (std::size_t i = 0; i < Size; ++i) {
    seed = seed * 0x343FD + 0x269EC3;
    Block[i] ^= std::uint8_t(seed >> 16);
  }
}

void DecompressSection(std::string& Out, std::span<const std::uint8_t> Source, std::size_t Length) {
  const std::size_t start = Out.size();
  const std::size_t full = start + Length;
  Out.reserve(full);
  const std::uint8_t* p = Source.data();
  const std::uint8_t* end = p + Source.size();
  auto literal = [&](std::size_t n) {
    n = std::min(n, full - Out.size());
    if (std::size_t(end - p) < n) Damaged();
    Out.append(reinterpret_cast<const char*>(p), n);
    p += n;
  };
  auto twoBytes = [&] {
    if (end - p < 2) Damaged();
    const unsigned w = LoadU16(p);
    p += 2;
    return w;
  };
  while (Out.size() < full && p < end) {
    const std::uint8_t op = *p++;
    std::size_t length, distance, literals;
    if (op <= 0x0F) {
      literal(op == 0 ? 18 + Extension(p, end) : op + 3u);
      continue;
    }
    if (op < 0x20) {
      length = op == 0x10 ? 9 + Extension(p, end) : (op & 0x0F) + 2u;
      const unsigned w = twoBytes();
      distance = (w >> 2) + 0x4000;
      literals = w & 3;
    } else if (op < 0x40) {
      length = op == 0x20 ? 33 + Extension(p, end) : (op & 0x1F) + 2u;
      const unsigned w = twoBytes();
      distance = (w >> 2) + 1;
      literals = w & 3;
    } else {
      if (p >= end) Damaged();
      const std::uint8_t b = *p++;
      length = (op >> 4) - 1u;
      distance = (((op >> 2) & 3u) | (std::size_t(b) << 2)) + 1;
      literals = op & 3u;
    }
    const std::size_t left = full - Out.size();
    if (left < length + literals) length = left > literals ? left - literals : 0;
    // A reference before the start of this output would copy what the section never held.
    if (distance > Out.size() - start) Damaged();
    for (std::size_t i = 0; i < length; ++i) Out.push_back(Out[Out.size() - distance]);
    literal(literals);
  }
}

std::string Unpack2004(std::span<const std::uint8_t> File) {
  if (File.size() < kPagesStart) Damaged();
  std::array<std::uint8_t, 128> head;
  std::memcpy(head.data(), File.data() + kMaskedHeadAt, head.size());
  DwgMaskHeader(head.data(), head.size());
  const std::uint64_t pageMapAt = kPagesStart + std::uint64_t(LoadU32(head.data() + 0x54));
  const std::uint32_t sectionMapPage = LoadU32(head.data() + 0x5C);

  // A system page: its head, then its compressed data.
  auto readSystem = [&](std::uint64_t at) {
    if (at > File.size() || File.size() - at < kSystemHead) Damaged();
    const std::uint8_t* h = File.data() + at;
    const std::uint32_t decompressed = LoadU32(h + 4), compressed = LoadU32(h + 8);
    const std::uint64_t dataAt = at + kSystemHead;
    if (compressed < 3 || compressed > File.size() - dataAt) Damaged();
    // A page never unpacks to more than its data can describe (a byte makes at most 255 + 2
    // output bytes through an extension); larger sizes only come from damaged files.
    if (std::uint64_t(decompressed) > std::uint64_t(compressed) * 256 + 64) Damaged();
    std::string out;
    DecompressSection(out, File.subspan(std::size_t(dataAt), compressed - 3), decompressed + 4);
    out.resize(std::size_t(decompressed) + 4, '\0');
    std::memset(out.data() + decompressed, 0, 4);
    return out;
  };

  const std::string pageMap = readSystem(pageMapAt);
  std::vector<std::uint64_t> pages(kMaxDwgPages, 0);
  std::uint64_t address = kPagesStart + kPageHead;
  for (std::size_t i = 0; i + 8 <= pageMap.size() - 4; i += 8) {
    const auto* e = reinterpret_cast<const std::uint8_t*>(pageMap.data() + i);
    const std::int32_t number = std::int32_t(LoadU32(e));
    const std::int32_t size = std::int32_t(LoadU32(e + 4));
    if (number >= std::int32_t(kMaxDwgPages)) Damaged();
    if (number >= 0) pages[std::size_t(number)] = address;
    if (size >= 0 && std::uint64_t(size) < File.size()) address += std::uint64_t(size);
  }
  if (sectionMapPage >= kMaxDwgPages || pages[sectionMapPage] == 0) Damaged();
  const std::string map = readSystem(pages[sectionMapPage] - kPageHead);
  const auto* m = reinterpret_cast<const std::uint8_t*>(map.data());
  const std::size_t mapEnd = map.size() - 4;

  struct Section {
    std::uint64_t size = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pages;  // number, compressed size
  };
  Section sections[4];
  for (std::size_t at = kSectionMapHead + kDescription; at + kDescription <= mapEnd;) {
    const std::uint64_t size = LoadU64(m + at);
    const std::uint32_t count = LoadU32(m + at + 8);
    const char* name = reinterpret_cast<const char*>(m + at + kNameAt);
    const std::string nameText(name, strnlen(name, kNameChars));
    if (nameText.empty()) break;
    if (count > (mapEnd - at - kDescription) / kPageEntry) Damaged();
    for (int k = 0; k < 4; ++k) {
      if (nameText != kSectionNames[k] || count == 0) continue;
      Section& s = sections[k];
      s.size = k == 1 && size >= 8 ? size - 8 : size;
      if (s.size > std::uint64_t(count) * kDwgPageSize) Damaged();
      s.pages.clear();
      for (std::uint32_t j = 0; j < count; ++j) {
        const std::uint8_t* e = m + at + kDescription + j * kPageEntry;
        s.pages.emplace_back(LoadU32(e), LoadU32(e + 4));
      }
    }
    at += kDescription + std::size_t(count) * kPageEntry;
  }

  std::uint64_t total = kOutputHead;
  for (const Section& s : sections) total += s.size;
  std::string out(kOutputHead, '\0');
  out.reserve(std::size_t(total));
  std::memcpy(out.data(), "AC1018", 6);
  out[21] = 4;
  for (int k = 0; k < 4; ++k) {
    const Section& s = sections[k];
    if (s.pages.empty()) continue;
    char* l = out.data() + 25 + k * 9;
    l[0] = char(k);
    const std::uint32_t seeker = std::uint32_t(out.size()), size = std::uint32_t(s.size);
    for (int b = 0; b < 4; ++b) {
      l[1 + b] = char(seeker >> (8 * b));
      l[5 + b] = char(size >> (8 * b));
    }
    std::uint64_t remaining = s.size;
    for (const auto& [number, compressed] : s.pages) {
      if (remaining == 0) break;
      if (number >= kMaxDwgPages || pages[number] == 0) Damaged();
      const std::uint64_t at = pages[number];
      if (at > File.size() || compressed > File.size() - at) Damaged();
      const std::size_t length = std::size_t(std::min<std::uint64_t>(remaining, kDwgPageSize));
      const std::size_t before = out.size();
      DecompressSection(out, File.subspan(std::size_t(at), compressed), length);
      out.resize(before + length, '\0');  // a page cut short reads as zeros
      remaining -= length;
    }
  }
  return out;
}

}  // namespace orvel
