// Shift-JIS text files as the editors hold them: every byte comes back as it was, characters
// come out as themselves, line breaks keep their form, and a character CP932 cannot hold stops
// the save instead of turning into '?'.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/TextFile.h"

namespace orvel {
namespace text_file_test {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

class TextFileFolder : public ::testing::Test {
 protected:
  TextFileFolder() {
    folder = fs::temp_directory_path() / ("orvel-textfile-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder);
  }
  ~TextFileFolder() override { fs::remove_all(folder); }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = (folder / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  fs::path folder;
};

// Every single byte and every lead-and-trail pair, one lead byte per line: decoding and
// encoding again must give the very same bytes, whatever CP932 makes of them.
TEST(TextFile, EveryByteAndEveryDoubleByteCodeComesBackUnchanged) {
  std::string bytes;
  for (int b = 0; b < 0x100; ++b)
    if (b != '\r' && b != '\n') bytes.push_back(static_cast<char>(b));
  bytes += "\r\n";
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      bytes.push_back(static_cast<char>(lead));
      bytes.push_back(static_cast<char>(trail));
    }
    bytes += "\r\n";
  }
  TextFileFormat format;
  const std::u16string text = DecodeCp932Text(bytes, &format);
  const EncodedText back = EncodeCp932Text(text, format);
  ASSERT_FALSE(back.unrepresentable.has_value());
  EXPECT_TRUE(back.bytes == bytes);
}

TEST(TextFile, CharactersDecodeAsThemselvesAndOnlyOddBytesAsStandIns) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u16string text;
  } cases[] = {
      // Trail bytes 0x5C are no backslashes.
      {"ソ and 表 end in 0x5C", "\x83\x5C\x95\x5C\\", u"ソ表\\"},
      {"half-width katakana", "\xB1\xDD", u"ｱﾝ"},
      {"NEC row 13", "\x87\x40", u"①"},
      {"a lone lead byte at the end", "A\x81", std::u16string(u"A") + char16_t(kByteStandIn + 0x81)},
      {"a lead byte before a line break", "\x88\r\n", std::u16string(1, char16_t(kByteStandIn + 0x88))},
      {"NUL", std::string("a\0b", 3), std::u16string(u"a") + char16_t(kByteStandIn) + u"b"},
  };
  for (const Case& c : cases) {
    TextFileFormat format;
    EXPECT_EQ(DecodeCp932Text(c.bytes, &format), c.text) << c.name;
    EXPECT_EQ(EncodeCp932Text(c.text, format).bytes, c.bytes) << c.name;
  }
}

// ≒ has two codes (0x81E0 and the NEC row 13 copy 0x8790); only one of them can be written
// back for the character, so the other stays bytes and keeps its code.
TEST(TextFile, DuplicateCodesKeepTheirOwnBytes) {
  const std::u16string first = DecodeCp932Text("\x81\xE0");
  const std::u16string second = DecodeCp932Text("\x87\x90");
  EXPECT_EQ(first, u"≒");
  EXPECT_NE(second, first);
  EXPECT_EQ(EncodeCp932Text(second, {LineBreak::CrLf, false}).bytes, "\x87\x90");
}

TEST(TextFile, LineBreaksKeepTheirForm) {
  struct Case {
    std::string bytes;
    std::u16string text;
    TextFileFormat format;
  } cases[] = {
      {"A\r\nB\r\n", u"A\nB", {LineBreak::CrLf, true}},
      {"A\nB", u"A\nB", {LineBreak::Lf, false}},
      {"A\rB\r", u"A\nB", {LineBreak::Cr, true}},
      {"A\r\n\r\n", u"A\n", {LineBreak::CrLf, true}},
      {"G01 X10", u"G01 X10", {LineBreak::CrLf, false}},
  };
  for (const Case& c : cases) {
    TextFileFormat format;
    EXPECT_EQ(DecodeCp932Text(c.bytes, &format), c.text) << c.bytes;
    EXPECT_EQ(format, c.format) << c.bytes;
    EXPECT_EQ(EncodeCp932Text(c.text, c.format).bytes, c.bytes);
  }
  // Mixed breaks are written in the form of the first.
  TextFileFormat mixed;
  const std::u16string text = DecodeCp932Text("A\nB\r\nC\n", &mixed);
  EXPECT_EQ(EncodeCp932Text(text, mixed).bytes, "A\nB\nC\n");
}

TEST_F(TextFileFolder, ACharacterShiftJisCannotHoldStopsTheSaveAndKeepsTheFile) {
  const std::string path = Write("PROG.NC", "OLD\r\n");
  std::string error;
  EXPECT_FALSE(SaveTextFile(path, u"G01\nX€10\n", {}, &error));
  EXPECT_NE(error.find("2 行目"), std::string::npos) << error;
  EXPECT_EQ(ReadAll(path), "OLD\r\n");
  EXPECT_TRUE(SaveTextFile(path, u"G01\nX10", {}, &error)) << error;
  EXPECT_EQ(ReadAll(path), "G01\r\nX10\r\n");
}

TEST_F(TextFileFolder, LoadingReportsAMissingFile) {
  const TextLoadResult missing = LoadTextFile((folder / "NONE.txt").string());
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.error, (folder / "NONE.txt").string() + "\nファイルが見つかりません。");
  const TextLoadResult loaded = LoadTextFile(Write("A.txt", "\x83\x5C\r\n"));
  ASSERT_TRUE(loaded.ok) << loaded.error;
  EXPECT_EQ(loaded.text, u"ソ");
}

}  // namespace text_file_test
}  // namespace orvel
