// The settings keys: for every key read at start, a missing key gives its default, a value
// outside its range gives its fallback and a value inside is kept; an out-of-range Memory is
// reported once; writing keeps unknown sections and keys; a written record reads back equal.
#include "platform/SettingsFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "../support/ScopedSettings.h"
#include "platform/Encoding.h"
#include "platform/FileBytes.h"
#include "platform/ProgramPath.h"
#include "platform/ProgramFolder.h"
#include "platform/headless/ScriptedUi.h"

namespace orvel {
namespace settings_test {

// Checks the settings from INI text to record and back, first in memory and then through real
// files. A table gives each key's stored texts and expected numbers, and Load turns INI text into
// a fresh record while a scripted Ui collects what the user would be told. The later tests write
// records into existing INI data, then parse the result again, so that serialising is covered too.
// The file tests work in temporary folders and compare bytes before and after. The Ui is global
// state: it is installed before the calls that may report and removed afterwards.
constexpr const char* kFolder = "/opt/orvel/";

// A value as a number, so one table covers integers, reals, booleans and colours.
using Getter = std::function<double(const SettingsRecord&)>;

// One row drives up to six loads of its key: missing, inside, outside, two huge numbers and
// unreadable text. The default and the fallback are separate because they can differ: a missing
// BaudRate gives 38400, but a stored 300 gives 9600.
struct KeyCase {
  const char* section;
  const char* key;
  double def;              // key missing
  // When this is empty the range checks are skipped and the fallback beside it is not compared
  // with anything.
  const char* outside;     // a stored value outside the range ("" when the key has no range)
  double fallback;         // what outside gives
  const char* inside;      // a stored value inside the range
  double insideValue;
  // The conversion to double is exact for the 32-bit integers, colours and booleans used here.
  Getter get;
};

// The lambda captures nothing and names the field directly, so a renamed field fails to compile
// instead of testing the wrong one.
#define FIELD(name) [](const SettingsRecord& s) { return static_cast<double>(s.name); }

// Many values sit at or next to a limit, so that a wrong comparison shows: ZoomFac takes 1.2 and
// refuses 1.1, TextSize takes 25.4 and refuses 25.5. A non-zero number switches a boolean on, as
// the 5 for MaxChildWindow does, and integers may be written in hexadecimal, as the 0x10 for
// TitleColor. A new settings key needs its own row here, since nothing ties the table to the
// record.
const KeyCase kKeys[] = {
    {"CONFIG", "Scale", 0.5, "0.005", 0.5, "100", 100, FIELD(Scale)},
    {"CONFIG", "Grid", 10.0, "100.5", 10.0, "0.001", 0.001, FIELD(Grid)},
    {"CONFIG", "ShowGrid", 0, "", 0, "1", 1, FIELD(ShowGrid)},
    {"CONFIG", "ShowHint", 1, "2", 0, "0", 0, FIELD(ShowHint)},
    {"CONFIG", "Skin", 0, "9", 0, "8", 8, FIELD(Skin)},
    {"CONFIG", "SlidePanelMode", 1, "-1", 1, "0", 0, FIELD(SlidePanelMode)},
    {"CONFIG", "ZoomFac", 2.0, "1.1", 2.0, "1.2", 1.2, FIELD(ZoomFac)},
    {"CONFIG", "ScrollFac", 200, "641", 200, "5", 5, FIELD(ScrollFac)},
    {"CONFIG", "MaxMainWindow", 0, "", 0, "1", 1, FIELD(MaxMainWindow)},
    {"CONFIG", "MaxChildWindow", 0, "", 0, "5", 1, FIELD(MaxChildWindow)},
    {"CONFIG", "TextBoxDisp", 0, "", 0, "1", 1, FIELD(TextBoxDisp)},
    {"CONFIG", "TempColor", 32768, "", 0, "255", 255, FIELD(TempColor)},
    {"CONFIG", "ScreenColor", 0xFAE6E6, "", 0, "16777216", 16777216, FIELD(ScreenColor)},
    {"CONFIG", "GridColor", 0xFFFFFF, "", 0, "0", 0, FIELD(GridColor)},
    {"CONFIG", "TitleColor", 0xDEC4B0, "", 0, "0x10", 16, FIELD(TitleColor)},
    {"CONFIG", "TrapColor", 0xCBC0FF, "", 0, "1", 1, FIELD(TrapColor)},
    {"CONFIG", "HitColor", 0x00D7FF, "", 0, "2", 2, FIELD(HitColor)},
    {"CONFIG", "XorColor", 0xB469FF, "", 0, "3", 3, FIELD(XorColor)},
    {"CONFIG", "BackPageColor", 0xEBCE87, "", 0, "4", 4, FIELD(BackPageColor)},
    {"CONFIG", "SeekColor", 0x4763FF, "", 0, "5", 5, FIELD(SeekColor)},
    {"CONFIG", "AutoPenLine", 0, "16", 0, "15", 15, FIELD(AutoPenLine)},
    {"CONFIG", "AutoPenDim", 3, "-1", 3, "0", 0, FIELD(AutoPenDim)},
    {"CONFIG", "AutoPenText", 12, "70000", 12, "1", 1, FIELD(AutoPenText)},
    {"CONFIG", "AutoPenSymbol", 2, "99", 2, "7", 7, FIELD(AutoPenSymbol)},
    {"CONFIG", "BlackConvert", 0, "", 0, "1", 1, FIELD(BlackConvert)},
    {"CONFIG", "WhiteConvert", 0, "", 0, "1", 1, FIELD(WhiteConvert)},
    {"CONFIG", "Memory", 320000, "100000001", 320000, "1000", 1000, FIELD(Memory)},
    {"CONFIG", "AutoSave", 256, "63", 256, "3200", 3200, FIELD(AutoSave)},
    {"CONFIG", "PaperSize", 3, "6", 3, "5", 5, FIELD(PaperSize)},
    {"CONFIG", "NonSymbolDialog", 0, "", 0, "1", 1, FIELD(NonSymbolDialog)},
    {"DIM", "ArrowWidth", 2.5, "10.01", 2.5, "0.1", 0.1, FIELD(ArrowWidth)},
    {"DIM", "ArrowHeight", 0.5, "0.09", 0.5, "10", 10, FIELD(ArrowHeight)},
    {"DIM", "DimOutLen", 5.0, "20", 3.0, "7.5", 7.5, FIELD(DimOutLen)},
    {"DIM", "DimOverLen", 3.0, "0", 1.0, "2", 2, FIELD(DimOverLen)},
    {"DIM", "DimSpace", 1.0, "11", 1.0, "0.5", 0.5, FIELD(DimSpace)},
    {"DIM", "DimTextShift", 1.0, "-1", 1.0, "2.25", 2.25, FIELD(DimTextShift)},
    {"DIM", "DimExp", 2, "4", 2, "0", 0, FIELD(DimExp)},
    {"DIM", "DimSetCenter", 0, "", 0, "1", 1, FIELD(DimSetCenter)},
    {"DIM", "SpecialDimTextPen", 0, "", 0, "1", 1, FIELD(SpecialDimTextPen)},
    {"DIM", "SpecialDimTextPenNo", 1, "0", 1, "16", 16, FIELD(SpecialDimTextPenNo)},
    {"TEXT", "TextSize", 3.2, "25.5", 3.2, "25.4", 25.4, FIELD(TextSize)},
    {"TEXT", "TextSlantAngl", 3.0, "0", 5.0, "10", 10, FIELD(TextSlantAngl)},
    {"TEXT", "TextSlantSwitch", 0, "2", 0, "1", 1, FIELD(TextSlantSwitch)},
    {"PLOTTER", "CommPort", 1, "4", 1, "3", 3, FIELD(CommPort)},
    {"PLOTTER", "BaudRate", 38400, "300", 9600, "19200", 19200, FIELD(BaudRate)},
    {"PLOTTER", "Parity", 0, "3", 0, "2", 2, FIELD(Parity)},
    {"PLOTTER", "ByteSize", 8, "6", 8, "7", 7, FIELD(ByteSize)},
    {"PLOTTER", "StopBits", 1, "3", 1, "2", 2, FIELD(StopBits)},
    {"PLOTTER", "XFlow", 1, "2", 1, "0", 0, FIELD(XFlow)},
    {"PLOTTER", "FontType", 0, "2", 0, "1", 1, FIELD(FontType)},
    {"PLOTTER", "StrFac", 1.0, "0.05", 1.0, "0.1", 0.1, FIELD(StrFac)},
    {"PLOTTER", "StrSpace", 0.0, "1.5", 0.0, "0.01", 0.01, FIELD(StrSpace)},
    {"PRINTER", "LineWidth", 1, "4", 1, "0", 0, FIELD(LineWidth)},
    {"PRINTER", "PrnMoveX", 0, "1001", 0, "-1000", -1000, FIELD(PrnMoveX)},
    {"PRINTER", "PrnMoveY", 0, "-1001", 0, "1000", 1000, FIELD(PrnMoveY)},
    {"PRINTER", "TrueType", 1, "5", 0, "0", 0, FIELD(TrueType)},
    {"PRINTER", "ColorPrint", 1, "", 0, "0", 0, FIELD(ColorPrint)},
    {"CAM", "NcViewToolExec", 0, "", 0, "1", 1, FIELD(NcViewToolExec)},
};

// The Ui belongs to the caller, so messages from several loads add up in it. It is uninstalled
// before returning, which leaves no global pointer to a local object of a test that has ended.
SettingsRecord Load(const std::string& text, ScriptedUi& ui) {
  InstallUi(&ui);
  SettingsRecord s;
  LoadSettings(IniFile::Parse(text), kFolder, s);
  InstallUi(nullptr);
  return s;
}

TEST(Settings, EveryKeyHasItsDefaultRangeAndFallback) {
  ScriptedUi ui;
  // Loading empty text makes every key missing at once, so this one record serves all rows.
  const SettingsRecord defaults = Load("", ui);
  for (const auto& k : kKeys) {
    EXPECT_DOUBLE_EQ(k.get(defaults), k.def) << k.key << " missing";
    // The text holds just the one key, so other settings cannot influence the result.
    const std::string head = std::string("[") + k.section + "]\r\n" + k.key + "=";
    EXPECT_DOUBLE_EQ(k.get(Load(head + k.inside + "\r\n", ui)), k.insideValue) << k.key;
    // Tests the first character: an empty string marks a key without a range.
    if (*k.outside) {
      EXPECT_DOUBLE_EQ(k.get(Load(head + k.outside + "\r\n", ui)), k.fallback) << k.key;
      // A number too large for 32 bits lies outside every range too.
      for (const char* huge : {"99999999999999999999", "-99999999999"})
        EXPECT_DOUBLE_EQ(k.get(Load(head + huge + "\r\n", ui)), k.fallback) << k.key << " " << huge;
    }
    // An unreadable value reads as the default.
    EXPECT_DOUBLE_EQ(k.get(Load(head + "abc\r\n", ui)), k.def) << k.key << " unreadable";
  }
  // Only the three out-of-range Memory values were reported.
  EXPECT_EQ(ui.Messages().size(), 3u);
}

TEST(Settings, TextKeysAndFolderDefaults) {
  ScriptedUi ui;
  const SettingsRecord s = Load("", ui);
  EXPECT_EQ(s.PlotterFile, "HPDJ430.PLT");
  EXPECT_EQ(s.Font, "ＭＳ ゴシック");
  // kFolder ends in a slash and the default is appended to it, so the result has exactly one
  // separator and none at its end.
  EXPECT_EQ(s.Dg4Folder, "/opt/orvel/DRAW");
  EXPECT_EQ(s.DxfFolder, "/opt/orvel/DXF");
  EXPECT_EQ(s.BmiFolder, "/opt/orvel/BMI");
  EXPECT_EQ(s.SymbolFolder, "/opt/orvel/SYMBOL");
  EXPECT_EQ(s.TitleFolder, "/opt/orvel/TITLE");
  EXPECT_EQ(s.NcFolder, "/opt/orvel/NC");
  // A Linux folder under the program folder, not the Windows program's "C:\\Program Files\\PLOVENA".
  EXPECT_EQ(s.PlovenaFolder, "/opt/orvel/PLOVENA");
  EXPECT_EQ(s.CutPostDef, "");
  EXPECT_EQ(s.MillPostDef, "");
  EXPECT_EQ(s.NcViewTool, "");
  // Stored CP932 texts arrive as UTF-8, taken as they stand.
  const SettingsRecord t =
      Load("[PRINTER]\r\nFont=" + Utf8ToCp932("ＩＰＡ明朝") + "\r\n[FOLDER]\r\nSymbolFolder=" +
               Utf8ToCp932("/home/u/シンボル/") + "\r\n",
           ui);
  // The file holds CP932 bytes while the record holds UTF-8, so the comparison fails if the
  // conversion is left out.
  EXPECT_EQ(t.Font, "ＩＰＡ明朝");
  // The trailing slash stays, although the default folders have none, so code joining paths must
  // cope with both forms.
  EXPECT_EQ(t.SymbolFolder, "/home/u/シンボル/");
}

TEST(Settings, MemoryOutOfRangeIsReportedOnceAndReplaced) {
  // Also a value too large to be read as a 32-bit number: it is no less out of range.
  for (const char* value : {"500", "99999999999999999999", "-99999999999", "0x1FFFFFFFF"}) {
    // A new Ui for each value makes the count below mean one message per load.
    ScriptedUi ui;
    const SettingsRecord s = Load(std::string("[CONFIG]\r\nMemory=") + value + "\r\n", ui);
    EXPECT_EQ(s.Memory, 320000) << value;
    // ASSERT rather than EXPECT, because the next line reads element 0, which an empty list does
    // not have.
    ASSERT_EQ(ui.Messages().size(), 1u) << value;
    EXPECT_EQ(ui.Messages()[0], (ShownMessage{"要素数パラメータが異常です。", "警告", MsgIcon::None,
                                              MsgButtons::Ok}));
    EXPECT_EQ(ui.Beeps(), 0);
  }
  ScriptedUi quiet;
  // 1000 and 100000000 are the two ends of the range and both are accepted without a message. The
  // value 500 above lies below it, and the 100000001 in the table lies one above.
  EXPECT_EQ(Load("[CONFIG]\r\nMemory=1000\r\n", quiet).Memory, 1000);
  EXPECT_EQ(Load("[CONFIG]\r\nMemory=100000000\r\n", quiet).Memory, 100000000);
  EXPECT_TRUE(quiet.Messages().empty());
}

TEST(Settings, WrittenRecordReadsBackEqualAndUnknownKeysSurvive) {
  ScriptedUi ui;
  // The text mixes keys the record knows, keys it does not and a Memory that is out of range.
  // Loading replaces the 500 by 320000 in the record only; the parsed INI keeps 500 until the
  // record is written into it.
  const std::string original =
      "[History]\r\nFile_0=/d/a.dg4\r\n"
      "[CONFIG]\r\nPenStyleToolBar=0\r\nToolPanelWidth=250\r\nMemory=500\r\nFuture=keep me\r\n"
      "[TEXT]\r\nQuickTextCount=3\r\nQuickText0=a\r\nQuickText1=b\r\nQuickText2=old\r\n"
      "[DockPanelLeft]\r\nToolbar1=1,2,3\r\n";
  // The same text is held twice: as INI data that keeps unknown keys, and as a typed record that
  // drops them. Writing the record into the INI data, rather than into an empty one, is what
  // preserves the rest.
  IniFile ini = IniFile::Parse(original);
  SettingsRecord s = Load(original, ui);
  s.Scale = 0.25;
  s.DimOutLen = 7.5;
  s.BaudRate = 19200;
  s.ScreenColor = 0xFFFFFFFF;  // any integer is a colour
  s.Font = "ＩＰＡゴシック";
  s.NcViewTool = "/usr/bin/gedit";
  s.NcViewToolExec = true;
  // The lists hold two quick texts, the second empty, and one script. The stored count thus falls
  // from 3 to 2.
  WriteSettings(ini, s, {{"注記１", ""}, {"/s/a.pas"}});

  const std::string written = ini.Serialize();
  // The checks read the serialised text parsed anew, not the INI object in memory, so a value lost
  // in writing is noticed.
  const IniFile back = IniFile::Parse(written);
  EXPECT_EQ(back.ReadString("History", "File_0", ""), "/d/a.dg4");
  EXPECT_EQ(back.ReadString("CONFIG", "PenStyleToolBar", ""), "0");
  EXPECT_EQ(back.ReadString("CONFIG", "ToolPanelWidth", ""), "250");
  EXPECT_EQ(back.ReadString("CONFIG", "Future", ""), "keep me");
  EXPECT_EQ(back.ReadString("DockPanelLeft", "Toolbar1", ""), "1,2,3");
  EXPECT_EQ(back.ReadString("CONFIG", "Scale", ""), "0.25");
  // The colour is written as a signed 32-bit number, in which 0xFFFFFFFF is -1. The comparison at
  // the end shows that it reads back as the same colour.
  EXPECT_EQ(back.ReadString("CONFIG", "ScreenColor", ""), "-1");
  EXPECT_EQ(back.ReadString("CONFIG", "ShowGrid", ""), "0");
  EXPECT_EQ(back.ReadInteger("TEXT", "QuickTextCount", -1), 2);
  EXPECT_EQ(back.ReadString("TEXT", "QuickText0", ""), Utf8ToCp932("注記１"));
  // HasKey is needed because ReadString with an empty default cannot tell an empty text from a
  // missing key.
  EXPECT_TRUE(back.HasKey("TEXT", "QuickText1"));
  EXPECT_EQ(back.ReadString("TEXT", "QuickText2", ""), "old");  // beyond the count: left alone
  EXPECT_EQ(back.ReadInteger("SCRIPT", "ScriptCount", -1), 1);
  EXPECT_EQ(back.ReadString("SCRIPT", "Script0", ""), "/s/a.pas");
  EXPECT_NE(written.find("\r\n"), std::string::npos);

  const SettingsRecord again = Load(written, ui);
  // Equality also needs the replaced Memory to have been written: a 500 left in the file would
  // load as 320000 but add another message.
  EXPECT_EQ(again, s);
}

// A settings file that exists but could not be read must not be replaced by the few keys the
// program writes: the run tells the user once and leaves the file byte for byte.
TEST(Settings, AFileThatCouldNotBeReadIsNeverWrittenInThatRun) {
  // mkdtemp overwrites the six X characters in place, so it needs a writable buffer and not a
  // constant.
  std::string pattern = (std::filesystem::temp_directory_path() / "orvel_settings_XXXXXX").string();
  const std::filesystem::path dir = ::mkdtemp(pattern.data());
  // The section and key take 10 bytes, so the file is 10 bytes over the limit. It is otherwise
  // well-formed, which leaves its size as the only ground for refusing it.
  const std::string huge = "[X]\r\nY=1\r\n" + std::string(kMaxIniFileBytes, ';');
  // The zero bytes stand between two readable sections, so a reader that stops at the first zero
  // would wrongly keep section X.
  const std::string zeroed = "[X]\r\nY=1\r\n" + std::string(4096, '\0') + "[Z]\r\n";
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> make;
  };
  const Case cases[] = {
      {"over the size limit", [&](const std::string& p) { std::ofstream(p, std::ios::binary) << huge; }},
      {"damaged (zeroed blocks)", [&](const std::string& p) { std::ofstream(p, std::ios::binary) << zeroed; }},
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
  };
  for (const Case& c : cases) {
    const std::string path = (dir / c.name).string();
    c.make(path);
    // Twice the limit leaves room for the oversized file, so the comparison at the end covers its
    // full content.
    const std::string before = ReadFileBytes(path, 2 * kMaxIniFileBytes).bytes;
    ScriptedUi ui;
    InstallUi(&ui);
    // One access object stands for one run of the program: it carries the failed read over to the
    // later write.
    SettingsFileAccess file(path);
    const IniFile first = file.Read();
    // The regular files begin with section X, so its absence shows that a refused file yields
    // empty data rather than the part that could be read.
    EXPECT_FALSE(first.HasSection("X")) << c.name;
    SettingsRecord s;
    // The settings dialog's save refuses it too (and says why in its own message).
    EXPECT_FALSE(WriteSettingsFile(path, s, {})) << c.name;
    // Reading again and then trying to write must not repeat the message, which is why the count
    // below is still one.
    IniFile ini = file.Read();
    ini.WriteInteger("CONFIG", "ToolPanelWidth", 250);
    const AtomicSaveResult written = file.Write(ini);
    InstallUi(nullptr);
    EXPECT_FALSE(written) << c.name;
    EXPECT_FALSE(file.Writable()) << c.name;
    ASSERT_EQ(ui.Messages().size(), 1u) << c.name;
    // rfind with position 0 can match only at the very start, so this tests for a prefix; the path
    // is looked for anywhere in the text.
    EXPECT_EQ(ui.Messages()[0].text.rfind(kSettingsNotSavedText, 0), 0u) << ui.Messages()[0].text;
    EXPECT_NE(ui.Messages()[0].text.find(path), std::string::npos) << ui.Messages()[0].text;
    EXPECT_EQ(ReadFileBytes(path, 2 * kMaxIniFileBytes).bytes, before) << c.name;
    // Checks both ways: the FIFO is still one and the other two paths have not become one. Saving
    // by putting a new file in its place would turn the FIFO into a regular file, which comparing
    // bytes need not reveal.
    EXPECT_EQ(std::filesystem::is_fifo(path), std::string(c.name) == "a FIFO");
  }
  // A missing file is created, a readable one updated with its other keys kept; nothing is said.
  for (const char* content : {"", "[X]\r\nY=1\r\n"}) {
    const std::string path = (dir / "Orvel6.ini").string();
    // Both rounds use the same path, so the file left by the first must go before the second. For
    // the empty content nothing is created, which makes it the missing-file case.
    std::filesystem::remove(path);
    if (*content) std::ofstream(path, std::ios::binary) << content;
    ScriptedUi ui;
    InstallUi(&ui);
    SettingsRecord s;
    const AtomicSaveResult written = WriteSettingsFile(path, s, {});
    InstallUi(nullptr);
    EXPECT_TRUE(written) << written.error;
    EXPECT_TRUE(ui.Messages().empty());
    const IniFile back = IniFile::Load(path).ini;
    // The 0 in the first round is the default passed here, as that file has no section X.
    EXPECT_EQ(back.ReadInteger("X", "Y", 0), *content ? 1 : 0);
    EXPECT_TRUE(back.HasKey("CONFIG", "Memory"));
  }
  std::filesystem::remove_all(dir);
}

TEST(Settings, ProgramWideLoadReadsTheProgramFoldersFile) {
  ScopedSettings kept;
  // The process id in the name keeps test runs going on at the same time out of each other's
  // folder.
  const auto dir = std::filesystem::temp_directory_path() /
                   ("orvel_home_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  { std::ofstream(dir / "Orvel6.ini") << "[CONFIG]\r\nScrollFac=64\r\n"; }
  // The folder must be set before loading, because the file is looked up in it. The stream above
  // has its own block so that the file is closed, and its text on disk, by now.
  SetProgramFolder(dir.string());
  LoadSettings();
  // 64 differs from the default 200, so it can only have come from the file.
  EXPECT_EQ(Settings.ScrollFac, 64);
  EXPECT_EQ(Settings.Dg4Folder, dir.string() + "/DRAW");
  EXPECT_EQ(SymbolPath("A.SYM"), dir.string() + "/SYMBOL/A.SYM");
  EXPECT_EQ(ProgramPath("WORK"), dir.string() + "/WORK");
  // WORK/ with its slash and the program folder without one both join with a single separator.
  EXPECT_EQ(ProgramPath("WORK/", "UNDO.DAT"), dir.string() + "/WORK/UNDO.DAT");
  // The program folder is global, so it is reset before the directory it names is deleted.
  SetProgramFolder("");
  std::filesystem::remove_all(dir);
}

TEST(Settings, TempLineSampleHasTwoRowsOfTheColour) {
  const auto px = TempLineSample(0x008000);
  // The sample is 24 pixels wide and 16 high, stored row by row. Rows 7 and 8 are therefore
  // indexes 168 to 215, and the rest holds 0xFF00FF.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24; ++x)
      EXPECT_EQ(px[y * 24 + x], (y == 7 || y == 8) ? 0x008000u : 0xFF00FFu) << x << "," << y;
}

}  // namespace settings_test
}  // namespace orvel
