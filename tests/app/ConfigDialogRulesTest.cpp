// The settings dialog's rules without widgets: what the controls show for stored values, how
// their texts convert back, and what "更新" writes — all of it or, when a field holds no
// number, nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "../support/ScopedSettings.h"
#include "../document/RecordingUi.h"
#include "FakeShell.h"
#include "app/ConfigDialogRules.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "platform/Settings.h"
#include "platform/SettingsFile.h"

namespace orvel {
namespace config_dialog_rules_test {

using testing::ReadAll;
using testing::TempFolder;
using testing::Texts;
using testing::UiInstall;

/// A record in which every field differs from its default and lies in its range.
SettingsRecord EveryFieldChanged() {
  SettingsRecord s;
  s.Memory = 500000;
  s.AutoSave = 128;
  s.ScrollFac = 300;
  s.TempColor = 0x123456;
  s.ScreenColor = 0x010203;
  s.GridColor = 0x020304;
  s.TitleColor = 0x030405;
  s.TrapColor = 0x040506;
  s.HitColor = 0x050607;
  s.XorColor = 0x060708;
  s.BackPageColor = 0x070809;
  s.SeekColor = 0x08090A;
  s.Scale = 1.25;
  s.Grid = 5;
  s.ZoomFac = 1.5;
  s.ShowGrid = true;
  s.ShowHint = false;
  s.MaxMainWindow = true;
  s.MaxChildWindow = true;
  s.DimSetCenter = true;
  s.SpecialDimTextPen = true;
  s.BlackConvert = true;
  s.WhiteConvert = true;
  s.NonSymbolDialog = true;
  s.PaperSize = 5;
  s.SpecialDimTextPenNo = 7;
  s.AutoPenLine = 4;
  s.AutoPenDim = 5;
  s.AutoPenText = 6;
  s.AutoPenSymbol = 7;
  s.ArrowWidth = 3.5;
  s.ArrowHeight = 0.75;
  s.DimOutLen = 4;
  s.DimOverLen = 2;
  s.DimSpace = 1.5;
  s.DimTextShift = 0.5;
  s.Skin = 4;
  s.SlidePanelMode = 0;
  s.DimExp = 3;
  s.TextSize = 5;
  s.TextSlantAngl = 7.5;
  s.TextSlantSwitch = true;
  s.TextBoxDisp = true;
  s.PlotterFile = "GPGL.PLT";
  s.CommPort = 2;
  s.BaudRate = 115200;
  s.Parity = 2;
  s.ByteSize = 7;
  s.StopBits = 2;
  s.XFlow = 0;
  s.FontType = 1;
  s.StrFac = 0.8;
  s.StrSpace = 0.5;
  s.LineWidth = 3;
  s.PrnMoveX = -15;
  s.PrnMoveY = 20;
  s.TrueType = 0;
  s.Font = "IPAゴシック";
  s.ColorPrint = false;
  s.Dg4Folder = "/data/図面";
  s.DxfFolder = "/data/dxf";
  s.BmiFolder = "/data/bmi";
  s.NcFolder = "/data/nc";
  s.SymbolFolder = "/data/sym";
  s.TitleFolder = "/data/title";
  s.PlovenaFolder = "/opt/plovena";
  s.CutPostDef = "/data/A.CUT";
  s.MillPostDef = "/data/B.MIL";
  s.NcViewTool = "/usr/bin/editor";
  s.NcViewToolExec = true;
  return s;
}

class ConfigDialogRules : public ::testing::Test {
 protected:
  ConfigDialogRules() { SetProgramFolder(home.Path()); }

  /// The form as showing the given settings file fills it.
  ConfigForm Shown(const std::string& ini) {
    home.Write("Orvel6.ini", ini);
    LoadSettings();
    return ConfigFormOf(Settings);
  }
  std::string Key(const char* section, const char* key) {
    return IniFile::Load(IniFilePath()).ini.Find(section, key).value_or("(missing)");
  }
  /// The settings dialog asking.
  AskerLife dialog;
  /// "更新" with the queued answers, which the Ui gives at once: the outcome it hands on.
  ConfigOkOutcome Update(const ConfigForm& form) {
    std::optional<ConfigOkOutcome> outcome;
    ConfigOkBtnClick(form, dialog, [&outcome](const ConfigOkOutcome& o) { outcome = o; });
    EXPECT_TRUE(outcome.has_value()) << "no outcome";
    return outcome.value_or(ConfigOkOutcome{});
  }
  /// "追加" with the queued file: the path it hands on, nullopt when it handed none.
  std::optional<std::string> AddScript(const std::string& startFolder) {
    std::optional<std::string> added;
    ChooseScriptToAdd(startFolder, dialog, [&added](const std::string& path) { added = path; });
    return added;
  }

  ScopedSettings settings{SettingsRecord{}};
  ScriptedUi ui;
  UiInstall install{ui};
  TempFolder home;
};

// Every setting has one control: a record shown and converted back comes out whole (a field
// without a control would come back as zero).
TEST_F(ConfigDialogRules, EveryFieldShownAndConvertedBackIsTheSame) {
  std::set<std::string> names;
  for (const ConfigControl& c : ConfigControls()) EXPECT_TRUE(names.insert(c.name).second) << c.name;
  const SettingsRecord changed = EveryFieldChanged();
  const ConfigConversion back = ConvertConfigForm(ConfigFormOf(changed));
  ASSERT_TRUE(back.ok()) << back.error;
  EXPECT_TRUE(back.settings == changed);
}

TEST_F(ConfigDialogRules, SettingsWrittenByUpdateReadBackTheSame) {
  home.Write("Orvel6.ini", "[Mine]\r\nKeep=1\r\n");
  const SettingsRecord changed = EveryFieldChanged();
  ConfigForm form = ConfigFormOf(changed);
  form.quickTexts = {"φ10 穴", "", "C1"};
  form.scripts = {home.Path() + "/Script/a.pas"};
  ui.QueueAnswer(MsgResult::Ok);
  EXPECT_EQ(Update(form).result, ConfigOkResult::Written);
  EXPECT_EQ(ui.Messages().front().text, kConfigConfirmText);
  EXPECT_EQ(ui.Messages().front().buttons, MsgButtons::OkCancel);
  EXPECT_TRUE(Settings == changed);
  EXPECT_EQ(Key("TEXT", "QuickTextCount"), "3");
  EXPECT_EQ(Key("TEXT", "QuickText1"), "");
  EXPECT_EQ(Key("SCRIPT", "ScriptCount"), "1");
  EXPECT_EQ(Key("Mine", "Keep"), "1");
}

TEST_F(ConfigDialogRules, ChoicesShowStoredValuesAndWriteTheShownOnes) {
  struct Case {
    const char* control;
    const char* key;
    const char* stored;
    int index;
    const char* written;
  } cases[] = {
      {"BaudRate", "BaudRate", "19200", 3, "9600"},  // not among the rates: 9600 shows
      {"BaudRate", "BaudRate", "115200", 7, "115200"},
      {"CommPort", "CommPort", "3", 1, "2"},  // COM3 shows as COM2
      {"ByteSize", "ByteSize", "7", 0, "7"},
      {"Parity", "Parity", "2", 2, "2"},
  };
  for (const Case& c : cases) {
    const ConfigForm form = Shown(std::string("[PLOTTER]\r\n") + c.key + "=" + c.stored + "\r\n");
    EXPECT_EQ(form[c.control].index, c.index) << c.control << "=" << c.stored;
    ui.QueueAnswer(MsgResult::Ok);
    ASSERT_EQ(Update(form).result, ConfigOkResult::Written);
    EXPECT_EQ(Key("PLOTTER", c.key), c.written) << c.control << "=" << c.stored;
  }
}

// Lenient reals take the leading number; none gives 0, which the reload replaces by the
// fallback.
TEST_F(ConfigDialogRules, LenientRealsTakeTheLeadingNumber) {
  ConfigForm form = Shown("");
  form["Scale"].text = "abc";
  form["Grid"].text = " 2.5mm";
  form["DimOutLen"].text = "20";
  ui.QueueAnswer(MsgResult::Ok);
  ASSERT_EQ(Update(form).result, ConfigOkResult::Written);
  EXPECT_EQ(Key("CONFIG", "Scale"), "0");
  EXPECT_EQ(Key("CONFIG", "Grid"), "2.5");
  EXPECT_EQ(Key("DIM", "DimOutLen"), "20");
  EXPECT_EQ(Settings.Scale, 0.5);
  EXPECT_EQ(Settings.Grid, 2.5);
  EXPECT_EQ(Settings.DimOutLen, 3.0);
}

// A field that must hold a number stopped the update half-way: keys before it new, keys
// after it old. Now nothing is written and the field is named.
TEST_F(ConfigDialogRules, AFieldWithoutANumberWritesNothing) {
  const std::string ini = "[CONFIG]\r\nScale=2\r\nMemory=320000\r\n";
  struct Case {
    const char* control;
    const char* typed;
    const char* message;
  } cases[] = {
      {"ZoomFac", "x", "'x' は有効な浮動小数点数値ではありません。"},
      {"ScrollFac", "12.5", "'12.5' は有効な整数値ではありません。"},
      {"Limit", "12a", "'12a' は有効な整数値ではありません。"},
      {"AutoSave", "", "'' は有効な整数値ではありません。"},
      {"PrnMoveX", "--1", "'--1' は有効な整数値ではありません。"},
      {"PrnMoveY", "99999999999", "'99999999999' は有効な整数値ではありません。"},
  };
  for (const Case& c : cases) {
    ConfigForm form = Shown(ini);
    const SettingsRecord before = Settings;
    form["Scale"].text = "7";
    form[c.control].text = c.typed;
    ui.QueueAnswer(MsgResult::Ok);
    const ConfigOkOutcome outcome = Update(form);
    EXPECT_EQ(outcome.result, ConfigOkResult::NotANumber) << c.control;
    EXPECT_EQ(outcome.control, c.control);
    EXPECT_EQ(Texts(ui).back(), c.message);
    EXPECT_EQ(ReadAll(IniFilePath()), ini);
    EXPECT_TRUE(Settings == before) << c.control;
  }
}

TEST_F(ConfigDialogRules, CancelAtTheQuestionWritesNothing) {
  const std::string ini = "[CONFIG]\r\nScale=2\r\n";
  ConfigForm form = Shown(ini);
  form["Scale"].text = "3";
  ui.QueueAnswer(MsgResult::Cancel);
  EXPECT_EQ(Update(form).result, ConfigOkResult::Cancelled);
  EXPECT_EQ(ReadAll(IniFilePath()), ini);
  EXPECT_EQ(Settings.Scale, 2.0);
}

// The question, a refusal's notice and the script's file dialog wait in the main window:
// nothing is written and nothing handed on before their answers, which then do what the
// answers at once did.
TEST_F(ConfigDialogRules, UpdateAndScriptAddActOnlyWhenTheirQuestionsAreAnswered) {
  const std::string ini = "[CONFIG]\r\nScale=2\r\n";
  ConfigForm form = Shown(ini);
  form["Scale"].text = "3";
  test::RecordingUi later;
  later.answerLater = true;
  std::vector<ConfigOkOutcome> outcomes;
  const auto collect = [&outcomes](const ConfigOkOutcome& o) { outcomes.push_back(o); };
  struct Case {
    MsgResult answer;
    ConfigOkResult result;
    const char* scale;
  } cases[] = {{MsgResult::Cancel, ConfigOkResult::Cancelled, "2"}, {MsgResult::Ok, ConfigOkResult::Written, "3"}};
  for (const Case& c : cases) {
    ConfigOkBtnClick(form, dialog, collect);
    ASSERT_EQ(later.pending.size(), 1u);
    EXPECT_EQ(later.pending.front().first.text, kConfigConfirmText);
    EXPECT_EQ(later.pending.front().first.buttons, MsgButtons::OkCancel);
    EXPECT_EQ(later.pending.front().first.icon, MsgIcon::Question);
    EXPECT_TRUE(outcomes.empty());
    EXPECT_EQ(Key("CONFIG", "Scale"), "2");
    // The form asked about is the one written, whatever the caller's copy became meanwhile.
    form["Scale"].text = "9";
    later.AnswerPending(c.answer);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes.back().result, c.result);
    EXPECT_EQ(Key("CONFIG", "Scale"), c.scale);
    EXPECT_TRUE(later.pending.empty());
    outcomes.clear();
    form["Scale"].text = "3";
  }

  // A field without a number: its notice comes after the answer, the outcome after the notice.
  form["ZoomFac"].text = "x";
  ConfigOkBtnClick(form, dialog, collect);
  later.AnswerPending(MsgResult::Ok);
  ASSERT_EQ(later.pending.size(), 1u);
  EXPECT_EQ(later.pending.front().first.text, "'x' は有効な浮動小数点数値ではありません。");
  EXPECT_EQ(later.pending.front().first.buttons, MsgButtons::Ok);
  EXPECT_TRUE(outcomes.empty());
  later.AnswerPending(MsgResult::Ok);
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes.back().result, ConfigOkResult::NotANumber);
  EXPECT_EQ(outcomes.back().control, "ZoomFac");

  const std::string script = home.Write("Script/a.pas", "begin end.");
  std::vector<std::string> added;
  ChooseScriptToAdd(home.Path(), dialog, [&added](const std::string& path) { added.push_back(path); });
  ASSERT_EQ(later.pending.size(), 1u);
  EXPECT_EQ(later.pending.front().first.kind, QuestionKind::OpenFile);
  EXPECT_EQ(later.pending.front().first.file.filter, "スクリプト|*.pas");
  EXPECT_EQ(later.pending.front().first.file.initialFolder, home.Path());
  EXPECT_TRUE(added.empty());
  later.AnswerPending(MsgResult::Ok, script);
  EXPECT_EQ(added, std::vector<std::string>{script});
  ChooseScriptToAdd(home.Path(), dialog, [&added](const std::string& path) { added.push_back(path); });
  later.AnswerPending(MsgResult::Cancel);
  EXPECT_EQ(added.size(), 1u);
  EXPECT_TRUE(later.pending.empty());
}

// Answers that come after the settings dialog went reach it no more: the settings confirmed
// are still written, but the outcome is not handed to the dialog, and a script chosen for it is
// not added; a dialog still there gets both.
TEST_F(ConfigDialogRules, AnAnswerAfterTheDialogWentReachesNobody) {
  ConfigForm form = Shown("[CONFIG]\r\nScale=2\r\n");
  const std::string script = home.Write("Script/a.pas", "begin end.");
  test::RecordingUi later;
  later.answerLater = true;
  for (const bool gone : {false, true}) {
    SCOPED_TRACE(gone ? "the dialog gone" : "the dialog there");
    std::optional<AskerLife> asker(std::in_place);
    int outcomes = 0;
    std::vector<std::string> added;
    form["Scale"].text = gone ? "5" : "4";
    ConfigOkBtnClick(form, *asker, [&outcomes](const ConfigOkOutcome&) { ++outcomes; });
    ChooseScriptToAdd(home.Path(), *asker, [&added](const std::string& path) { added.push_back(path); });
    ASSERT_EQ(later.pending.size(), 2u);
    if (gone) asker.reset();
    later.AnswerPending(MsgResult::Ok);
    later.AnswerPending(MsgResult::Ok, script);
    EXPECT_TRUE(later.pending.empty());
    EXPECT_EQ(Key("CONFIG", "Scale"), gone ? "5" : "4");
    EXPECT_EQ(outcomes, gone ? 0 : 1);
    EXPECT_EQ(added.size(), gone ? 0u : 1u);
  }
}

TEST_F(ConfigDialogRules, ListsAreWrittenWhileOlderEntriesStay) {
  ConfigForm form = Shown("[TEXT]\r\nQuickTextCount=3\r\nQuickText2=OLD\r\n");
  ui.QueueAnswer(MsgResult::Ok);
  ASSERT_EQ(Update(form).result, ConfigOkResult::Written);
  EXPECT_EQ(Key("TEXT", "QuickTextCount"), "0");
  EXPECT_EQ(Key("TEXT", "QuickText2"), "OLD");
  EXPECT_EQ(Key("SCRIPT", "ScriptCount"), "0");
}

TEST(ConfigDialogLines, EditorTextAndLinesAsAListCountsThem) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\n\n", {"a", ""}},
      {"\n", {""}},
      {"a\nb", {"a", "b"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LinesOfText(c.text), c.lines) << c.text;
    EXPECT_EQ(LinesOfText(TextOfLines(c.lines)), c.lines) << c.text;
  }
}

TEST_F(ConfigDialogRules, ScriptAddTakesOnlyAnExistingFile) {
  const std::string script = home.Write("Script/穴.pas", "begin end.");
  ui.QueueFile(script);
  EXPECT_EQ(AddScript(home.Path() + "/Script"), script);
  EXPECT_EQ(ui.FileDialogs().back().request.filter, "スクリプト|*.pas");
  ui.QueueFile(home.Path() + "/Script/none.pas");
  EXPECT_EQ(AddScript(home.Path()), std::nullopt);
  EXPECT_EQ(Texts(ui).back(), "ファイルが見つかりません。");
  ui.QueueFile(std::nullopt);
  EXPECT_EQ(AddScript(home.Path()), std::nullopt);
  EXPECT_EQ(ui.Messages().size(), 1u);
}

TEST_F(ConfigDialogRules, PlotterFilesAreFoundWithoutRegardToCase) {
  home.Write("plotter/b.plt", "");
  home.Write("plotter/A.PLT", "");
  home.Write("plotter/notes.txt", "");
  EXPECT_EQ(PlotterFileNames(ProgramFolder()), (std::vector<std::string>{"A.PLT", "b.plt"}));
}

}  // namespace config_dialog_rules_test
}  // namespace orvel
