// The PDF's own deflate must write zlib's very bytes: each case is compressed by it and by the
// system zlib (level 1, raw, memory level 8), fed the same parts, ended by a sync flush and by
// the stream's end, and the outputs must be equal.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <optional>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "../support/ZlibFastest.h"
#include "output/Level1Deflate.h"

using namespace orvel;

namespace level1_deflate_test {

std::string ZlibDeflate(const std::vector<std::string_view>& parts, bool last) {
  const std::optional<std::string> out = zlib_fastest::Deflate(parts, last);
  EXPECT_TRUE(out.has_value());
  return out.value_or("(zlib failed)");
}

std::string OurDeflate(Level1Deflate& d, const std::vector<std::string_view>& parts, bool last, std::size_t room) {
  std::string out(room, '\0');
  d.Start(out.data(), out.size());
  for (std::string_view p : parts) d.Add(p);
  const std::size_t n = d.Finish(last);
  if (n == SIZE_MAX) return "(no room)";
  out.resize(n);
  return out;
}

std::size_t Room(std::size_t n) { return n + (n >> 12) + (n >> 14) + (n >> 25) + 7 + 64; }

std::string RandomBytes(std::size_t n, std::uint32_t seed) {
  std::mt19937 g(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(g() & 0xFF);
  return s;
}

// Lines as a page's content has them: coordinates with a few decimals, operators, repeats.
std::string PageContent(std::size_t n, std::uint32_t seed) {
  std::mt19937 g(seed);
  std::string s;
  while (s.size() < n) {
    const unsigned k = g() % 100;
    char line[96];
    const double x = (g() % 120000) / 100.0, y = (g() % 84000) / 100.0;
    if (k < 60)
      std::snprintf(line, sizeof line, "%.2f %.2f m\n%.2f %.2f l\nS\n", x, y, x + 42.52, y + 19.84);
    else if (k < 80)
      std::snprintf(line, sizeof line, "%.3f %.3f %.3f %.3f %.3f %.3f c\n", x, y, x + 1.5, y + 2.25, x + 3, y);
    else if (k < 90)
      std::snprintf(line, sizeof line, "[3 1.5] 0 d\n0.25 w\n");
    else
      std::snprintf(line, sizeof line, "BT /F1 9 Tf %.2f %.2f Td <8140824F> Tj ET\n", x, y);
    s += line;
  }
  s.resize(n);
  return s;
}

// A text of words in repeating but shifting order: matches of every length and distance.
std::string RepeatingText(std::size_t n) {
  static const char* words[] = {"line ", "arc ", "circle ", "dimension ", "0.5 ", "120.25 ", "R15\n", "M6 "};
  std::string s;
  for (unsigned i = 0; s.size() < n; ++i) s += words[(i * i + i / 7) % 8];
  s.resize(n);
  return s;
}

struct Case {
  const char* name;
  std::string bytes;
};

std::vector<Case> Cases() {
  std::vector<Case> c;
  c.push_back({"empty", ""});
  c.push_back({"one byte", "q"});
  c.push_back({"three bytes", "abc"});
  c.push_back({"run", std::string(100000, 'a')});
  // Runs longer than a block's symbols cover in the window: blocks that start before the window.
  c.push_back({"long run", std::string(5000000, 'z')});
  c.push_back({"random", RandomBytes(200000, 1)});
  c.push_back({"text with repeats", RepeatingText(300000)});
  for (std::size_t n : {32767u, 32768u, 32769u, 65273u, 65274u, 65275u, 65535u, 65536u, 65537u, 98304u})
    c.push_back({"around a window slide", PageContent(n, static_cast<std::uint32_t>(n))});
  for (std::size_t n : {16382u, 16383u, 16384u, 32766u})
    c.push_back({"around a block's symbols", RandomBytes(n, static_cast<std::uint32_t>(n))});
  c.push_back({"a page's content", PageContent(3000000, 7)});
  std::string mixed = RandomBytes(40000, 3) + std::string(70000, ' ') + PageContent(100000, 4) + RandomBytes(70000, 5);
  c.push_back({"mixed", mixed});
  return c;
}

/// The bytes cut into parts at random places (some a byte long, some empty-free).
std::vector<std::string_view> Split(std::string_view s, std::uint32_t seed) {
  std::mt19937 g(seed);
  std::vector<std::string_view> parts;
  while (!s.empty()) {
    const std::size_t kind = g() % 4;
    std::size_t n = kind == 0 ? 1 + g() % 3 : kind == 1 ? 1 + g() % 300 : 1 + g() % 100000;
    n = std::min(n, s.size());
    parts.push_back(s.substr(0, n));
    s.remove_prefix(n);
  }
  return parts;
}

/// The bytes cut into parts of 1 to 8 bytes: every part stops the compression short of a
/// whole match's lookahead, and the next resumes it.
std::vector<std::string_view> SplitSmall(std::string_view s, std::uint32_t seed) {
  std::mt19937 g(seed);
  std::vector<std::string_view> parts;
  while (!s.empty()) {
    const std::size_t n = std::min<std::size_t>(1 + g() % 8, s.size());
    parts.push_back(s.substr(0, n));
    s.remove_prefix(n);
  }
  return parts;
}

TEST(Level1DeflateTest, WritesZlibsBytesWholeAndInPartsEndedBothWays) {
  if (!Level1Deflate::MatchesLinkedZlib()) GTEST_SKIP() << "zlib " << zlibVersion() << " is not the one proven against";
  Level1Deflate d;
  for (const Case& c : Cases()) {
    std::vector<std::vector<std::string_view>> feeds = {{c.bytes}, Split(c.bytes, 11), Split(c.bytes, 12)};
    if (c.bytes.size() <= 400000) feeds.push_back(SplitSmall(c.bytes, 13));
    for (std::size_t f = 0; f < feeds.size(); ++f) {
      for (bool last : {false, true}) {
        const std::string expected = ZlibDeflate(feeds[f], last);
        const std::string got = OurDeflate(d, feeds[f], last, Room(c.bytes.size()));
        EXPECT_TRUE(got == expected) << c.name << " (" << c.bytes.size() << " bytes), feed " << f
                                     << (last ? ", finished" : ", sync flushed") << ": " << got.size() << " bytes against "
                                     << expected.size();
      }
    }
  }
}

TEST(Level1DeflateTest, TooLittleRoomIsReportedNotOverrun) {
  Level1Deflate d;
  const std::string text = RandomBytes(100000, 9);
  std::string out(1000, '\0');
  d.Start(out.data(), out.size());
  d.Add(text);
  EXPECT_EQ(d.Finish(true), SIZE_MAX);
  // The same object then makes a whole stream again.
  EXPECT_EQ(OurDeflate(d, {text}, true, Room(text.size())), ZlibDeflate({text}, true));
}

}  // namespace level1_deflate_test
