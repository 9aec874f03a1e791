// Reading and writing title-frame files.
#include "document/TitleFrameFile.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "document/RenderBytes.h"
#include "document/ShiftJisText.h"
#include "platform/Encoding.h"

namespace orvel {

namespace {

constexpr std::size_t kLinePayload = 32;
constexpr std::size_t kArcPayload = 40;
constexpr std::size_t kNotePayload = 20;
constexpr int kKindLine = 1, kKindCircle = 2, kKindArc = 3, kKindNote = 32;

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
      for (std::size_t i = 0; i < need / 8; ++i) r.d[i] = LoadF64(bytes.data() + at + 8 * i);
      at += need;
    } else if (kind == kKindNote) {
      if (left() < kNotePayload) {
        c.truncated = true;
        break;
      }
      for (int i = 0; i < 4; ++i) r.note[i] = LoadF32(bytes.data() + at + 4 * i);
      r.textSlot = LoadI32(bytes.data() + at + 16);
      at += kNotePayload;
      if (r.textSlot != -1) {
        if (left() < 1) {
          c.truncated = true;
          break;
        }
        // Read unsigned: texts of 127 characters and more keep their whole length.
        const std::size_t length = bytes[at];
        if (length < 1 || left() < 1 + length) {
          c.truncated = true;
          break;
        }
        const char* text = reinterpret_cast<const char*>(bytes.data() + at + 1);
        // The length counts the text's NUL: the text ends at the first NUL, and at the latest
        // before the last byte, whatever that byte holds.
        r.text.assign(text, strnlen(text, length - 1));
        at += 1 + length;
      }
    }
    c.records.push_back(std::move(r));
  }
  if (left() > 0 && !c.truncated) c.truncated = true;
  return c;
}

std::vector<std::uint8_t> EncodeTitleFrame(const Drawing& doc, int page) {
  std::vector<std::uint8_t> out(kTitleFrameMagic.begin(), kTitleFrameMagic.end());
  out.push_back(0);
  const int count = doc.Count();
  for (int i = 0; i < count; ++i) {
    if (doc.State(i).Erased()) continue;
    const EntityRecordView r = RecordOf(doc, i);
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
        const std::string text = CutShiftJis(doc.GetPoolString(slot), kTitleFrameMaxTextBytes);
        out.push_back(static_cast<std::uint8_t>(text.size() + 1));
        out.insert(out.end(), text.begin(), text.end());
        out.push_back(0);
      }
    }
  }
  return out;
}

std::vector<std::string> TitleFrameFileNames(const std::string& folderUtf8) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code ec;
  if (folderUtf8.empty()) return names;
  for (fs::directory_iterator it(folderUtf8, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code entryError;
    if (!it->is_regular_file(entryError)) continue;
    const std::string name = it->path().filename().string();
    if (name.size() <= kTitleFrameExtension.size()) continue;
    const std::string_view extension = std::string_view(name).substr(name.size() - kTitleFrameExtension.size());
    if (!std::equal(extension.begin(), extension.end(), kTitleFrameExtension.begin(), kTitleFrameExtension.end(),
                    [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; }))
      continue;
    names.push_back(Utf8ToCp932(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::shared_ptr<const TitleFrameContent> ParseValidTitleFrame(std::span<const std::uint8_t> bytes) {
  TitleFrameContent c = ParseTitleFrame(bytes);
  if (!c.valid) return nullptr;
  return std::make_shared<const TitleFrameContent>(std::move(c));
}

}  // namespace orvel
