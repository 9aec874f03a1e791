// Start values derived from the settings at the main window's first showing.
#include "app/StartupLogic.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <set>

#include "app/CommandPageLogic.h"
#include "platform/Encoding.h"

namespace orvel {
namespace startup_logic_test {

// The expected factors are the tangents of the angles in degrees: tan 3° is 0.05241 and tan 5° is
// 0.08749. The tolerance is half a unit in the fourth decimal, so a sine (0.0872 for 5°) would
// fail.
TEST(StartupLogic, SlantFactorOfTheDefaultAngles) {
  EXPECT_NEAR(SlantFactorForAngle(3.0), 0.0524, 0.00005);
  EXPECT_NEAR(SlantFactorForAngle(5.0), 0.0875, 0.00005);
}

// A precision of n decimals reads as 1 over 10 to the n, so 3 gives "1/1000". For 4 there is no
// caption at all, and a caller has to test the optional before using it.
TEST(StartupLogic, DimPrecisionCaptions) {
  EXPECT_EQ(DimPrecisionCaption(0), "1/1");
  EXPECT_EQ(DimPrecisionCaption(2), "1/100");
  EXPECT_EQ(DimPrecisionCaption(3), "1/1000");
  EXPECT_FALSE(DimPrecisionCaption(4).has_value());
}

TEST(StartupLogic, FixedPensAndScreenColours) {
  std::array<ColorRef, kPenColorCount> table;
  // The filler differs from the colours expected below, so an entry that neither call writes can
  // be told from one that was set.
  table.fill(0x123456);
  FillFixedPenColors(table);
  // Nine different values show where each field lands: the first goes to entry 16, the other eight
  // to entries 20 to 27 in order. Entry 20 thus holds 2 and entry 27 holds 9, which is the i - 18
  // of the loop.
  ScreenColors colors{1, 2, 3, 4, 5, 6, 7, 8, 9};
  ApplyScreenColors(table, colors);
  EXPECT_EQ(table[0], 0x000000u);
  EXPECT_EQ(table[1], 0x0000FFu);   // red as 0x00BBGGRR
  EXPECT_EQ(table[8], 0x8000C0u);
  EXPECT_EQ(table[15], 0x808080u);
  EXPECT_EQ(table[16], 1u);
  for (int i = 20; i <= 27; ++i) EXPECT_EQ(table[static_cast<size_t>(i)], static_cast<ColorRef>(i - 18)) << i;
  EXPECT_EQ(table[17], 0x123456u);  // unassigned entries are left alone
  EXPECT_EQ(table[33], 0xFF00FFu);
  EXPECT_EQ(table[35], 0x008000u);
}

TEST(StartupLogic, QuickTexts) {
  // Index 1 is left out on purpose; the gap has to come back as a placeholder.
  std::map<int, std::string> stored = {{0, "A"}, {2, "C"}};
  auto read = [&](int i) -> std::optional<std::string> {
    auto it = stored.find(i);
    return it == stored.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
  // A count of 0 gives the two built-in texts and ignores the stored "A" and "C". They are held in
  // code page 932, hence the conversion before comparing.
  const auto builtIn = BuildQuickTexts(0, read);
  ASSERT_EQ(builtIn.size(), 2u);
  EXPECT_EQ(Cp932ToUtf8(builtIn[0]), "頻度の高い注記をここに登録しておくと、楽らくです。");
  EXPECT_EQ(Cp932ToUtf8(builtIn[1]), "入力時入力ボックスの下矢印を押すと、選択できます。");
  // A negative count is not treated like 0: it gives no texts, not even the built-in ones.
  EXPECT_TRUE(BuildQuickTexts(-1, read).empty());
  EXPECT_EQ(BuildQuickTexts(3, read), (std::vector<std::string>{"A", "DUMMY", "C"}));
}

// Stands in for the settings and the disk: BuildScriptSlots sees both only through the two
// callbacks, so no test that uses this touches real files. A slot without a stored path reads as
// an empty string.
struct ScriptFixture {
  std::map<int, std::string> stored;
  std::set<std::string> files;
  ScriptSlots Build(int count) const {
    return BuildScriptSlots(
        count, [&](int i) { return stored.count(i) ? stored.at(i) : std::string(); }, "/p/",
        [&](const std::string& p) { return files.count(p) > 0; });
  }
};

TEST(StartupLogic, MissingCountGivesSixDefaultScripts) {
  ScriptFixture f;
  // An empty name in the table adds just the folder "/p/Script/" to the known files; the slots
  // without a script must still get no button.
  for (const char* name : kDefaultScriptNames) f.files.insert(std::string("/p/Script/") + name);
  const ScriptSlots scriptSlots = f.Build(6);
  EXPECT_EQ(scriptSlots.scriptList,
            (std::vector<std::string>{"", "/p/Script/隅Ｒ四角.pas", "/p/Script/正多角.pas",
                                      "/p/Script/穴一覧.pas", "", ""}));
  EXPECT_EQ(scriptSlots.buttons.size(), 3u);
  // Unlike the quick texts, a count of 0 brings no defaults here.
  EXPECT_TRUE(f.Build(0).scriptList.empty());
  EXPECT_TRUE(f.Build(0).buttons.empty());
}

// The default script slots are the scripts the program ships, each once: four slots named
// scripts that do not ship (no button followed), and the shipped 穴一覧.pas had none.
TEST(StartupLogic, TheDefaultSlotsAreTheShippedScripts) {
  std::set<std::string> shipped, slotted;
  for (const auto& entry : std::filesystem::directory_iterator(ORVEL_SOURCE_DIR "/data/Script"))
    if (entry.path().extension() == ".pas") shipped.insert(entry.path().filename().string());
  // Empty names mark slots without a script and are skipped, as a second one would count as a
  // duplicate. insert().second is false when the name is already in the set.
  for (const char* name : kDefaultScriptNames)
    if (*name != '\0') EXPECT_TRUE(slotted.insert(name).second) << name << " twice";
  // Without this check a folder with no scripts and a table with no names would compare as equal.
  EXPECT_FALSE(shipped.empty());
  EXPECT_EQ(slotted, shipped);
}

TEST(StartupLogic, MissingScriptGetsNoButtonButKeepsItsLine) {
  ScriptFixture f;
  f.stored = {{0, "/s/a.pas"}, {1, "/s/gone.pas"}, {2, "/s/c.pas"}};
  // Slot 1's file is absent, and only c.pas has a picture of the same base name beside it.
  f.files = {"/s/a.pas", "/s/c.pas", "/s/c.bmp"};
  const ScriptSlots scriptSlots = f.Build(3);
  EXPECT_EQ(scriptSlots.scriptList, (std::vector<std::string>{"/s/a.pas", "/s/gone.pas", "/s/c.pas"}));
  ASSERT_EQ(scriptSlots.buttons.size(), 2u);
  EXPECT_EQ(scriptSlots.buttons[0].slot, 0);
  EXPECT_EQ(scriptSlots.buttons[0].imageIndex, 1);
  EXPECT_EQ(scriptSlots.buttons[0].hint, "a.pas");
  EXPECT_EQ(scriptSlots.buttons[0].picturePath, "");
  EXPECT_EQ(scriptSlots.buttons[1].slot, 2);
  // The image index is the slot number plus one, not the button's position: slot 2 is the second
  // button but has image 3. Closing the gap left by slot 1 would shift the pictures.
  EXPECT_EQ(scriptSlots.buttons[1].imageIndex, 3);
  EXPECT_EQ(scriptSlots.buttons[1].path, "/s/c.pas");
  EXPECT_EQ(scriptSlots.buttons[1].picturePath, "/s/c.bmp");
}

TEST(StartupLogic, LaterEmptySlotsStayEmpty) {
  ScriptFixture f;
  // Slots 6 and 7 lie beyond the six defaults and have nothing to fall back on. No file exists in
  // this fixture, so the named default slots get no button either.
  const ScriptSlots scriptSlots = f.Build(8);
  ASSERT_EQ(scriptSlots.scriptList.size(), 8u);
  EXPECT_EQ(scriptSlots.scriptList[6], "");
  EXPECT_EQ(scriptSlots.scriptList[7], "");
  EXPECT_TRUE(scriptSlots.buttons.empty());
}

// A damaged count in the settings file is cut to the list limit instead of filling memory.
TEST(StartupLogic, HugeCountsAreCutToTheListLimit) {
  ScriptFixture f;
  auto read = [](int) -> std::optional<std::string> { return std::nullopt; };
  // The limit itself, just above it, and the largest 32-bit int, where adding to the count would
  // overflow.
  for (int count : {kMaxSettingsListCount, kMaxSettingsListCount + 5, 2147483647}) {
    SCOPED_TRACE(count);
    ASSERT_EQ(BuildQuickTexts(count, read).size(), static_cast<std::size_t>(kMaxSettingsListCount));
    ASSERT_EQ(f.Build(count).scriptList.size(), static_cast<std::size_t>(kMaxSettingsListCount));
  }
}

TEST(StartupLogic, RunStateStartValuesFromTheSettings) {
  SettingsRecord settings;
  settings.Memory = 320000;
  settings.Scale = 0.5;
  settings.Grid = 10;
  settings.DimExp = 2;
  settings.TextSize = 3.2;
  settings.TextSlantAngl = 3;
  settings.TextSlantSwitch = true;
  RunState run;
  // Values other than the expected ones, so that the resets of line type and pen show.
  CurrentAttributes attributes{3, 7, 1};
  ApplyRunStateStartValues(settings, run, attributes);
  EXPECT_EQ(run.maxEntities, 320000);
  // One less than three tenths of the 320000 entities (96000).
  EXPECT_EQ(run.maxStrings, 95999);
  EXPECT_EQ(run.scale, 0.5);
  EXPECT_EQ(run.dimPrecision, 2);
  EXPECT_NEAR(run.slantFactor, 0.0524, 0.00005);
  EXPECT_EQ(run.slantSwitch, 1);
  EXPECT_EQ(attributes.lineType, 0);
  EXPECT_EQ(attributes.pen, -1);
  EXPECT_EQ(attributes.width, 1);  // not written at the first showing
}

// The Dim page's "寸法センター配置" starts pressed exactly when the DimSetCenter setting is on.
TEST(StartupLogic, DimSetCenterSwitchStartsFromTheSetting) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on);
    SettingsRecord settings;
    settings.DimSetCenter = on;
    // Starts from the opposite value, so the check passes only if the call writes the switch in
    // both directions.
    ThePageSwitchState().dimSetCenter = !on;
    RunState run;
    CurrentAttributes attributes;
    ApplyRunStateStartValues(settings, run, attributes);
    EXPECT_EQ(ThePageSwitchState().dimSetCenter, on);
  }
  // The switch state is shared by the whole program; left changed, it would leak into tests run
  // later in the same process.
  ThePageSwitchState() = PageSwitchState{};
}

TEST(StartupLogic, SettingsColoursReachTheScreen) {
  SettingsRecord settings;
  settings.ScreenColor = 0xFAE6E6;
  settings.TempColor = 0x008000;
  settings.SeekColor = 0x4763FF;
  RenderSettings render;
  ApplySettingsToRender(settings, render);
  EXPECT_EQ(render.penColors[20], 0xFAE6E6u);
  EXPECT_EQ(render.penColors[16], 0x008000u);
  EXPECT_EQ(render.penColors[27], 0x4763FFu);
  // Pen 1 comes from no setting: the fixed pens are filled in by the same call.
  EXPECT_EQ(render.penColors[1], 0x0000FFu);
}

// The settings dialog's OK applies the settings again; the slant angle must wait for the next
// start, so applying them leaves the slant factor alone.
TEST(StartupLogic, ApplyingSettingsLeavesTheSlantFactor) {
  SettingsRecord settings;
  settings.TextSlantAngl = 9;
  RenderSettings render;
  // A value that 9° would not give (tan 9° is about 0.158), so a recalculation would be noticed.
  render.slantFactor = 0.25;
  ApplySettingsToRender(settings, render);
  EXPECT_EQ(render.slantFactor, 0.25);
}

TEST(StartupLogic, LayoutWidths) {
  // A width out of range is replaced by 330, not moved to the nearest bound: 5 does not become 10,
  // nor 600 become 500. Both 10 and 500 are still accepted.
  EXPECT_EQ(ToolPanelWidthFromSetting(600), 330);
  EXPECT_EQ(ToolPanelWidthFromSetting(5), 330);
  EXPECT_EQ(ToolPanelWidthFromSetting(10), 10);
  EXPECT_EQ(ToolPanelWidthFromSetting(500), 500);
  // 600 less 135 is 465; 434 less 135 would be 299, and the result is 300 instead.
  EXPECT_EQ(ScriptSelectorWidth(434), 300);
  EXPECT_EQ(ScriptSelectorWidth(600), 465);
}

}  // namespace startup_logic_test
}  // namespace orvel
