// The width table and the walks over CP932 texts.
#include "platform/SjisWidth.h"

#include <array>

#include "platform/Encoding.h"

namespace orvel {
namespace {

constexpr int kMaxSpaces = 255;

// Full-width codes of 0x20-0x7E; letters and digits are filled in by MakeAsciiTable.
constexpr std::array<std::uint16_t, 0x5F> MakeAsciiTable() {
  std::array<std::uint16_t, 0x5F> t{};
  const std::pair<char, std::uint16_t> marks[] = {
      {' ', 0x8140}, {'!', 0x8149}, {'"', 0x8168}, {'#', 0x8194}, {'$', 0x8190}, {'%', 0x8193},
      {'&', 0x8195}, {'\'', 0x8166}, {'(', 0x8169}, {')', 0x816A}, {'*', 0x8196}, {'+', 0x817B},
      {',', 0x8143}, {'-', 0x817C}, {'.', 0x8144}, {'/', 0x815E}, {':', 0x8146}, {';', 0x8147},
      {'<', 0x8183}, {'=', 0x8181}, {'>', 0x8184}, {'?', 0x8148}, {'@', 0x8197}, {'[', 0x816D},
      {'\\', 0x818F}, {']', 0x816E}, {'^', 0x814F}, {'_', 0x8151}, {'`', 0x8165}, {'{', 0x816F},
      {'|', 0x8162}, {'}', 0x8170}, {'~', 0x8150}};
  for (auto [c, code] : marks) t[c - 0x20] = code;
  for (int i = 0; i < 10; ++i) t['0' - 0x20 + i] = static_cast<std::uint16_t>(0x824F + i);
  for (int i = 0; i < 26; ++i) {
    t['A' - 0x20 + i] = static_cast<std::uint16_t>(0x8260 + i);
    t['a' - 0x20 + i] = static_cast<std::uint16_t>(0x8281 + i);
  }
  return t;
}

constexpr auto kAscii = MakeAsciiTable();

// Full-width codes of 0xA0-0xDF: the blank, then the JIS X 0208 forms of the JIS X 0201
// half-width katakana and punctuation (｡ ｢ ｣ ､ ･ ｦ ｧ ... ﾝ ﾞ ﾟ).
constexpr std::array<std::uint16_t, 0x40> kKana = {
    0x8140, 0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340, 0x8342, 0x8344, 0x8346,
    0x8348, 0x8383, 0x8385, 0x8387, 0x8362, 0x815B, 0x8341, 0x8343, 0x8345, 0x8347, 0x8349,
    0x834A, 0x834C, 0x834E, 0x8350, 0x8352, 0x8354, 0x8356, 0x8358, 0x835A, 0x835C, 0x835E,
    0x8360, 0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B, 0x836C, 0x836D, 0x836E, 0x8371,
    0x8374, 0x8377, 0x837A, 0x837D, 0x837E, 0x8380, 0x8381, 0x8382, 0x8384, 0x8386, 0x8388,
    0x8389, 0x838A, 0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x814A, 0x814B};

bool HasFullWidth(std::uint8_t c) { return (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xDF); }

bool IsSjisLead(char c) { return IsSjisLeadByte(static_cast<unsigned char>(c)); }

bool IsControl(std::uint8_t c) { return c < 0x20 || c == 0x7F; }

}  // namespace

std::uint16_t ToFullWidthChar(std::uint8_t code) {
  if (code >= 0x20 && code <= 0x7E) return kAscii[code - 0x20];
  if (code >= 0xA0 && code <= 0xDF) return kKana[code - 0xA0];
  return code;
}

namespace {

// Blank: what a byte without a full-width form becomes; none ends the text there.
std::string Widen(std::string_view text, std::optional<std::uint16_t> blank) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsSjisLead(text[i])) {
      if (i + 1 >= text.size()) break;  // a lead byte without its second byte ends the text
      out += text[i];
      out += text[++i];
      continue;
    }
    const auto c = static_cast<std::uint8_t>(text[i]);
    if (c == 0) break;
    if (!HasFullWidth(c) && !blank) break;
    const std::uint16_t full = HasFullWidth(c) ? ToFullWidthChar(c) : *blank;
    out += static_cast<char>(full >> 8);
    out += static_cast<char>(full & 0xFF);
  }
  return out;
}

}  // namespace

std::string StringToFullWidth(std::string_view text) {
  return Widen(text, std::nullopt);
}

std::string StringToFullWidthWhole(std::string_view text) {
  return Widen(text, ToFullWidthChar(' '));
}

std::optional<std::uint8_t> ToHalfWidthChar(std::uint16_t code) {
  for (std::size_t i = 0; i < kAscii.size(); ++i)
    if (kAscii[i] == code) return static_cast<std::uint8_t>(0x20 + i);
  for (std::size_t i = 0; i < kKana.size(); ++i)
    if (kKana[i] == code) return static_cast<std::uint8_t>(0xA0 + i);
  return std::nullopt;
}

std::optional<unsigned> NextSjisChar(std::string_view text, std::size_t& pos) {
  if (pos >= text.size() || text[pos] == '\0') return std::nullopt;
  const auto b = static_cast<unsigned char>(text[pos]);
  if (IsTextLeadByte(b)) {
    if (pos + 1 >= text.size() || text[pos + 1] == '\0') {
      pos = text.size();
      return std::nullopt;
    }
    const auto t = static_cast<unsigned char>(text[pos + 1]);
    pos += 2;
    return (static_cast<unsigned>(b) << 8) | t;
  }
  pos += 1;
  return b;
}

void ToHalfWidth(std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsSjisLead(text[i]) && i + 1 < text.size()) {
      const auto code = static_cast<std::uint16_t>(static_cast<std::uint8_t>(text[i]) << 8 |
                                                   static_cast<std::uint8_t>(text[i + 1]));
      if (auto half = ToHalfWidthChar(code)) {
        out += static_cast<char>(*half);
      } else {
        out += text[i];
        out += text[i + 1];
      }
      ++i;
      continue;
    }
    out += text[i];
  }
  text = std::move(out);
}

void CutAtControl(std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsSjisLead(text[i])) {
      ++i;
      continue;
    }
    if (IsControl(static_cast<std::uint8_t>(text[i]))) {
      text.resize(i);
      return;
    }
  }
}

std::string ReplaceControlChars(std::string_view source) {
  std::string out;
  for (std::size_t i = 0; i < source.size(); ++i) {
    if (IsSjisLead(source[i])) {
      if (i + 1 >= source.size()) break;
      out += source[i];
      out += source[++i];
      continue;
    }
    const auto c = static_cast<std::uint8_t>(source[i]);
    if (IsControl(c) || c == 0x80 || c == 0xA0 || c >= 0xFD) break;
    out += source[i];
  }
  return out;
}

std::string SpaceString(int count) {
  if (count < 1) return {};
  return std::string(static_cast<std::size_t>(count > kMaxSpaces ? kMaxSpaces : count), ' ');
}

}  // namespace orvel
