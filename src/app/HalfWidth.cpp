// ToHalfWidth over the stroke font's width table: one table serves both directions.
#include "app/HalfWidth.h"

#include <array>

#include "annotation/StrokeFont.h"
#include "platform/Encoding.h"

namespace orvel {
namespace {

struct HalfEntry {
  unsigned full;
  unsigned char half;
};

// Every half-width byte with a full-width form, ASCII first so that a code both share maps to
// the ASCII byte.
const std::array<HalfEntry, 0x7F - 0x20 + 0xE0 - 0xA0>& HalfTable() {
  static const auto table = [] {
    std::array<HalfEntry, 0x7F - 0x20 + 0xE0 - 0xA0> t{};
    std::size_t n = 0;
    for (unsigned b = 0x20; b <= 0x7E; ++b) t[n++] = {ToFullWidthChar(static_cast<unsigned char>(b)), static_cast<unsigned char>(b)};
    for (unsigned b = 0xA0; b <= 0xDF; ++b) t[n++] = {ToFullWidthChar(static_cast<unsigned char>(b)), static_cast<unsigned char>(b)};
    return t;
  }();
  return table;
}

}  // namespace

std::optional<unsigned char> ToHalfWidthChar(unsigned code) {
  if (code < 0x100) return std::nullopt;
  for (const HalfEntry& e : HalfTable())
    if (e.full == code) return e.half;
  return std::nullopt;
}

void ToHalfWidth(std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (IsSjisLeadByte(b) && i + 1 < text.size()) {
      const unsigned code = (static_cast<unsigned>(b) << 8) | static_cast<unsigned char>(text[i + 1]);
      if (const auto half = ToHalfWidthChar(code)) {
        out.push_back(static_cast<char>(*half));
      } else {
        out.push_back(text[i]);
        out.push_back(text[i + 1]);
      }
      ++i;
      continue;
    }
    out.push_back(text[i]);
  }
  text = std::move(out);
}

}  // namespace orvel
