// The settings file reader/writer: Windows profile semantics (case-insensitive names, defaults
// for missing or unreadable values, hexadecimal integers, quotes and blanks stripped), unknown
// sections, keys and comments surviving a write byte for byte, CRLF output, CP932 values kept
// as bytes, and the atomic save.
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/Encoding.h"
#include "platform/FileBytes.h"
#include "platform/NumberFormat.h"

namespace orvel {
namespace ini_file_test {

// The text mixes CRLF with bare LF and puts blanks around a name, its equals sign and its value.
// The blanks must go from both sides: were "scale " kept as the name, a lookup of "Scale" would
// miss it and give 0.5.
TEST(IniFile, ReadsKeysWithoutRegardToCase) {
  const IniFile ini = IniFile::Parse(
      "[Config]\r\nscale = 0.25 \r\nMEMORY=5000\n[dim]\nArrowWidth=\"3.5\"\r\n");
  EXPECT_DOUBLE_EQ(ini.ReadFloat("CONFIG", "Scale", 0.5), 0.25);
  EXPECT_EQ(ini.ReadInteger("config", "Memory", 0), 5000);
  EXPECT_EQ(ini.ReadString("DIM", "arrowwidth", ""), "3.5");
  // The quotes are stripped before the number is parsed, so the same entry reads as text and as a
  // real.
  EXPECT_DOUBLE_EQ(ini.ReadFloat("DIM", "ArrowWidth", 0), 3.5);
  EXPECT_TRUE(ini.HasSection("dim"));
  // A key counts for its own section alone: MEMORY stands under [Config].
  EXPECT_FALSE(ini.HasKey("DIM", "Memory"));
}

// Each text goes through both readers, as it may suit one and not the other: 1e3 is 1000 as a real
// but no integer, 0x10 is 16 as an integer but no real.
TEST(IniFile, MissingOrUnreadableValuesGiveTheDefault) {
  const IniFile ini = IniFile::Parse(
      "[A]\nword=abc\nempty=\ncomma=2,5\nbig=99999999999\nhex=0x10\ndollar=$FF\n"
      "colour=0xFFFFFFFF\nneg=-12\nexp=1e3\nnan=nan\nhalf=12abc\nbool=7\nzero=0\n");
  struct Case {
    const char* key;
    std::int32_t integer;
    double real;
  };
  // The whole value has to be a number, so "12abc" and "2,5" are refused rather than read as 12
  // and 2. 99999999999 is above 2147483647 and gives the integer default, while a double holds it
  // exactly. "nan" counts as unreadable.
  const Case cases[] = {
      {"missing", -1, -1.0}, {"word", -1, -1.0},  {"empty", -1, -1.0},
      {"comma", -1, -1.0},   {"big", -1, 99999999999.0}, {"hex", 16, -1.0},
      {"dollar", 255, -1.0}, {"colour", -1, -1.0}, {"neg", -12, -12.0},
      {"exp", -1, 1000.0},   {"nan", -1, -1.0},   {"half", -1, -1.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ini.ReadInteger("A", c.key, -1), c.integer) << c.key;
    EXPECT_DOUBLE_EQ(ini.ReadFloat("A", c.key, -1.0), c.real) << c.key;
  }
  // Any non-zero integer is true, not 1 alone. The defaults here and for "zero" are the opposite
  // of the expected answers, so a reader that fell back on them would fail.
  EXPECT_TRUE(ini.ReadBool("A", "bool", false));
  EXPECT_FALSE(ini.ReadBool("A", "zero", true));
  EXPECT_TRUE(ini.ReadBool("A", "word", true));
  EXPECT_FALSE(ini.ReadBool("A", "missing", false));
}

TEST(IniFile, IntegerFormsCoverThe32Bits) {
  EXPECT_EQ(ParseInteger32("2147483647"), 2147483647);
  // The magnitude 2147483648 fits only with the minus sign; the same digits without it are
  // refused.
  EXPECT_EQ(ParseInteger32("-2147483648"), INT32_MIN);
  EXPECT_EQ(ParseInteger32("2147483648"), std::nullopt);
  // Hexadecimal digits are taken as a 32-bit pattern: eight F's set every bit, which is -1 as a
  // signed number. 0x100000000 needs a 33rd bit and is refused.
  EXPECT_EQ(ParseInteger32("0xFFFFFFFF"), -1);
  EXPECT_EQ(ParseInteger32("0x100000000"), std::nullopt);
  EXPECT_EQ(ParseInteger32("+7"), 7);
  EXPECT_EQ(ParseInteger32("0x"), std::nullopt);
  EXPECT_EQ(ParseInteger32("1 2"), std::nullopt);
}

TEST(IniFile, RealsAreWrittenShortestWithFifteenDigits) {
  struct Case {
    double value;
    const char* text;
  };
  // 0.1 + 0.2 is 0.30000000000000004 as a double; fifteen significant digits round that to 0.3.
  // 1e20 has more digits than fifteen and takes the exponent form.
  const Case cases[] = {{2.5, "2.5"}, {10.0, "10"}, {0.1 + 0.2, "0.3"}, {-0.001, "-0.001"},
                        {1e20, "1e+20"}, {0.0, "0"}, {123456.789, "123456.789"}};
  for (const auto& c : cases) {
    EXPECT_EQ(FormatRealShortest(c.value), c.text);
    // Compared with the number the text stands for, as the fifteen digits may drop the last bits
    // of the value. It also shows that the strict parser accepts the exponent form.
    EXPECT_DOUBLE_EQ(*ParseRealStrict(FormatRealShortest(c.value)), std::stod(c.text));
  }
}

TEST(IniFile, UnknownSectionsKeysAndCommentsSurviveAWrite) {
  const std::string original =
      "; written by hand\r\n"
      "[Other]\r\n"
      "Alien=\x83\x5C\x83\x74\x83\x67\r\n"
      "\r\n"
      "[CONFIG]\r\n"
      "Keep = as it was \r\n"
      "Scale=0.5\r\n"
      "; trailing comment\r\n"
      "\r\n"
      "[DockPanelLeft]\r\n"
      "garbage line without equals\r\n";
  IniFile ini = IniFile::Parse(original);
  // The value is replaced in its own line, and the name keeps the file's spelling, "Scale".
  ASSERT_TRUE(ini.WriteFloat("config", "SCALE", 2.0));
  // A new key goes behind the section's last key, ahead of the trailing comment and the blank
  // line.
  ASSERT_TRUE(ini.WriteInteger("CONFIG", "Memory", 1000));
  // A section the file lacks is appended at its end.
  ASSERT_TRUE(ini.WriteString("CAM", "NcFolder", "/tmp/nc"));
  EXPECT_EQ(ini.Serialize(),
            "; written by hand\r\n"
            "[Other]\r\n"
            "Alien=\x83\x5C\x83\x74\x83\x67\r\n"
            "\r\n"
            "[CONFIG]\r\n"
            "Keep = as it was \r\n"
            "Scale=2\r\n"
            "Memory=1000\r\n"
            "; trailing comment\r\n"
            "\r\n"
            "[DockPanelLeft]\r\n"
            "garbage line without equals\r\n"
            "[CAM]\r\n"
            "NcFolder=/tmp/nc\r\n");
  // Unchanged input is written back unchanged, LF files get CRLF.
  EXPECT_EQ(IniFile::Parse(original).Serialize(), original);
  // A last line without a line break gets one too.
  EXPECT_EQ(IniFile::Parse("[a]\nb=c").Serialize(), "[a]\r\nb=c\r\n");
}

TEST(IniFile, Cp932ValuesRoundTripAsBytes) {
  const std::string font = Utf8ToCp932("ＭＳ ゴシック");
  const std::string table = Utf8ToCp932("ソ表能～");  // trail bytes 0x5C and the CP932 tilde
  IniFile ini;
  ini.WriteString("PRINTER", "Font", font);
  ini.WriteString("TEXT", "QuickText0", table);
  const IniFile back = IniFile::Parse(ini.Serialize());
  EXPECT_EQ(back.ReadString("PRINTER", "Font", ""), font);
  EXPECT_EQ(back.ReadString("TEXT", "QuickText0", ""), table);
  EXPECT_EQ(Cp932ToUtf8(back.ReadString("PRINTER", "Font", "")), "ＭＳ ゴシック");
}

// Written out, these names would read back as something else: "k=1" would become key "k" with the
// value "1=v", ";k" a comment, and "a]b" a header that ends at its first bracket.
TEST(IniFile, RefusesNamesThatCouldNotBeReadBackAndFlattensLineBreaks) {
  IniFile ini;
  EXPECT_FALSE(ini.WriteString("", "k", "v"));
  EXPECT_FALSE(ini.WriteString("a]b", "k", "v"));
  EXPECT_FALSE(ini.WriteString("S", "k=1", "v"));
  EXPECT_FALSE(ini.WriteString("S", "k\n[X]", "v"));
  EXPECT_FALSE(ini.WriteString("S", ";k", "v"));
  // A refused write leaves no trace, not even an empty [S] header.
  EXPECT_EQ(ini.Serialize(), "");
  // A value with a line break must not smuggle in a section or key.
  ASSERT_TRUE(ini.WriteString("S", "k", "a\r\n[CONFIG]\r\nMemory=5"));
  const IniFile back = IniFile::Parse(ini.Serialize());
  EXPECT_FALSE(back.HasSection("CONFIG"));
  // CR and LF each become one blank, hence two blanks for each line break.
  EXPECT_EQ(back.ReadString("S", "k", ""), "a  [CONFIG]  Memory=5");
}

TEST(IniFile, FirstOccurrenceWinsAndDuplicatesAreKept) {
  IniFile ini = IniFile::Parse("[S]\nk=1\nK=2\n[s]\nk=3\n");
  EXPECT_EQ(ini.ReadInteger("S", "k", 0), 1);
  // The write must change the line that reads find, here the first k. Had it changed a later
  // duplicate, the next read would still give 1.
  ini.WriteInteger("s", "K", 9);
  EXPECT_EQ(ini.Serialize(), "[S]\r\nk=9\r\nK=2\r\n[s]\r\nk=3\r\n");
}

// Keys are found through an index of their section: it must stay right as keys are added
// behind comments, and match names as the profile calls do (ASCII case ignored, the bytes of
// a double-byte character compared as they are, also where a trail byte is an ASCII letter).
TEST(IniFile, KeysAreFoundAmongManyWhileTheFileGrows) {
  // The growing section is not the last and ends in a comment, so each new key is inserted ahead
  // of existing lines and pushes [Other] down.
  IniFile ini = IniFile::Parse("[List]\r\nCount=0\r\n; end of list\r\n\r\n[Other]\r\nk=1\r\n");
  constexpr int kKeys = 20000;
  for (int i = 0; i < kKeys; ++i) {
    ASSERT_TRUE(ini.WriteInteger("list", "Item" + std::to_string(i), i));
    if (i % 997 == 0) {
      // Looks up a key written earlier, to catch an index that went stale since: at i = 997 it
      // asks for ITEM498.
      EXPECT_EQ(ini.ReadInteger("LIST", "ITEM" + std::to_string(i / 2), -1), i / 2);
    }
  }
  const IniFile back = IniFile::Parse(ini.Serialize());
  // The same checks on the file grown key by key and on one parsed in a single pass.
  for (const IniFile* f : {static_cast<const IniFile*>(&ini), &back}) {
    for (int i = 0; i < kKeys; i += 331) EXPECT_EQ(f->ReadInteger("List", "item" + std::to_string(i), -1), i);
    EXPECT_FALSE(f->HasKey("List", "Item" + std::to_string(kKeys)));
    EXPECT_EQ(f->ReadInteger("other", "K", 0), 1);
  }
  const std::string text = ini.Serialize();
  EXPECT_NE(text.find("Item19999=19999\r\n; end of list\r\n\r\n[Other]"), std::string::npos);

  IniFile names = IniFile::Parse("[\x83\x41Sec]\r\n\x83\x41Key=upper\r\n\x83\x61Key=lower\r\n");
  // Only the ASCII letters after the double-byte character differ in case. Folding byte by byte
  // would also turn 0x61 into 0x41 and make the two keys one, so that the next read gave "upper".
  EXPECT_EQ(names.ReadString("\x83\x41SEC", "\x83\x41KEY", ""), "upper");
  EXPECT_EQ(names.ReadString("\x83\x41sec", "\x83\x61key", ""), "lower");
  EXPECT_FALSE(names.HasSection("\x83\x61Sec"));
}

// Gives each test an empty folder of its own, named after the process and the test, so that runs
// at the same time do not meet.
class IniFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("orvel_ini_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was killed may have left a folder of the same name.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(IniFileOnDisk, MissingFileIsEmptyAndSaveReplacesAtomically) {
  const std::string path = (dir_ / "Orvel6.ini").string();
  // A file that does not exist is no error: the settings start empty.
  auto loaded = IniFile::Load(path);
  EXPECT_TRUE(loaded.error.empty());
  EXPECT_TRUE(loaded.ini.SectionNames().empty());
  loaded.ini.WriteInteger("CONFIG", "Memory", 1000);
  const AtomicSaveResult saved = loaded.ini.Save(path);
  ASSERT_TRUE(saved) << saved.error;
  auto again = IniFile::Load(path);
  EXPECT_EQ(again.ini.ReadInteger("CONFIG", "Memory", 0), 1000);
  // Nothing but the settings file is left in the folder.
  int files = 0;
  // A temporary file left behind by the save would be counted here.
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir_)) ++files;
  EXPECT_EQ(files, 1);
}

TEST_F(IniFileOnDisk, FailedSaveKeepsTheOldFile) {
  const std::string path = (dir_ / "Orvel6.ini").string();
  { std::ofstream(path) << "[A]\r\nk=old\r\n"; }
  IniFile ini;
  ini.WriteString("A", "k", "new");
  // Save does not create the folder, so it fails and gives a reason.
  const AtomicSaveResult saved = ini.Save((dir_ / "no-such-folder" / "Orvel6.ini").string());
  EXPECT_FALSE(saved);
  EXPECT_FALSE(saved.error.empty());
  EXPECT_EQ(IniFile::Load(path).ini.ReadString("A", "k", ""), "old");
}

TEST_F(IniFileOnDisk, OversizedFileIsRefusedWithAReason) {
  const std::string path = (dir_ / "big.ini").string();
  { std::ofstream(path) << std::string(kMaxIniFileBytes + 1, ';'); }
  // The file is one byte over the limit and holds nothing but a comment, so its size alone is the
  // ground for refusal.
  auto loaded = IniFile::Load(path);
  EXPECT_FALSE(loaded.error.empty());
  // The settings are as empty as for a missing file; only the error text tells the two apart.
  EXPECT_TRUE(loaded.ini.SectionNames().empty());
}

}  // namespace ini_file_test
}  // namespace orvel
