// Reading and writing title-frame files.
#include "document/TitleFrameFile.h"

#include <cstring>
#include <fstream>
#include <system_error>
#include <unistd.h>

#include "document/RenderBytes.h"

namespace orvel {

namespace {

constexpr std::size_t kLinePayload = 32;
constexpr std::size_t kArcPayload = 40;
constexpr std::size_t kNotePayload = 20;
constexpr int kKindLine = 1, kKindCircle = 2, kKindArc = 3, kKindNote = 32;

bool IsLead(std::uint8_t b) { return (b >= 0x81 && b <= 0x9F) || b >= 0xE0; }

/// The longest prefix of at most limit bytes that does not split a double-byte character.
std::size_t CutAtCharacter(std::string_view s, std::size_t limit) {
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t w = IsLead(static_cast<std::uint8_t>(s[i])) && i + 1 < s.size() ? 2 : 1;
    if (i + w > limit) break;
    i += w;
  }
  return i;
}

}  // namespace

TitleFrameContent ParseTitleFrame(std::span<const std::uint8_t> bytes) {
  TitleFrameContent c;
  if (bytes.size() < kTitleFrameHeaderBytes ||
      std::memcmp(bytes.data(), kTitleFrameMagic.data(), kTitleFrameMagic.size()) != 0)
    return c;
  c.valid = true;
  std::size_t at = kTitleFrameHeaderBytes;
  auto left = [&] { return bytes.size() - at; };
  while (left() >= 4) {
    TitleFrameRecord r;
    std::memcpy(r.header.data(), bytes.data() + at, 4);
    at += 4;
    const int kind = r.Kind();
    if (kind == kKindLine || kind == kKindCircle || kind == kKindArc) {
      const std::size_t need = kind == kKindLine ? kLinePayload : kArcPayload;
      if (left() < need) {
        c.truncated = true;
        break;
      }
      for (std::size_t i = 0; i < need / 8; ++i) r.d[i] = ReadLeDouble(bytes.data() + at + 8 * i);
      at += need;
    } else if (kind == kKindNote) {
      if (left() < kNotePayload) {
        c.truncated = true;
        break;
      }
      for (int i = 0; i < 4; ++i) r.note[i] = ReadLeFloat(bytes.data() + at + 4 * i);
      r.textSlot = ReadLeI32(bytes.data() + at + 16);
      at += kNotePayload;
      if (r.textSlot != -1) {
        if (left() < 1) {
          c.truncated = true;
          break;
        }
        const auto length = static_cast<std::int8_t>(bytes[at]);
        if (length < 1 || left() < 1 + static_cast<std::size_t>(length)) {
          c.truncated = true;
          break;
        }
        const char* text = reinterpret_cast<const char*>(bytes.data() + at + 1);
        // The text ends at its NUL; a length byte that counts past it is taken as given.
        r.text.assign(text, strnlen(text, static_cast<std::size_t>(length)));
        at += 1 + static_cast<std::size_t>(length);
      }
    }
    c.records.push_back(std::move(r));
  }
  if (left() > 0 && !c.truncated) c.truncated = true;
  return c;
}

std::vector<std::uint8_t> EncodeTitleFrame(const RenderDocument& doc, int page) {
  std::vector<std::uint8_t> out(kTitleFrameMagic.begin(), kTitleFrameMagic.end());
  out.push_back(0);
  const int count = doc.EntityCount();
  for (int i = 0; i < count; ++i) {
    if (doc.State(i) & kStateErased) continue;
    const EntityRecordView r = doc.Record(i);
    if (r.Page() != page) continue;
    const int kind = r.Kind();
    const bool shape = kind == kKindLine || kind == kKindCircle || kind == kKindArc;
    if (shape && r.LineType() == 6) continue;
    out.insert(out.end(), r.header, r.header + 4);
    if (shape) {
      const std::size_t n = kind == kKindLine ? kLinePayload : kArcPayload;
      out.insert(out.end(), r.geometry, r.geometry + n);
    } else if (kind == kKindNote) {
      out.insert(out.end(), r.geometry, r.geometry + kNotePayload);
      const std::int32_t slot = r.I(4);
      if (slot != -1) {
        const std::string_view text = doc.PoolString(slot);
        const std::size_t n = CutAtCharacter(text, kTitleFrameMaxTextBytes);
        out.push_back(static_cast<std::uint8_t>(n + 1));
        out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
        out.push_back(0);
      }
    }
  }
  return out;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::filesystem::path temp = path;
  temp += ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      out.close();
      std::error_code ec;
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

std::shared_ptr<const TitleFrameContent> ParseValidTitleFrame(std::span<const std::uint8_t> bytes) {
  TitleFrameContent c = ParseTitleFrame(bytes);
  if (!c.valid) return nullptr;
  return std::make_shared<const TitleFrameContent>(std::move(c));
}

}  // namespace orvel
