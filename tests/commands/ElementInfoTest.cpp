// Element information: the report of every kind it covers (labels, values in their number
// form, degrees, pen and line type, page), the symbol count, and the picks it does not cover.
#include <gtest/gtest.h>

#include <functional>

#include "EditingFixture.h"
#include "commands/ElementInfoCommand.h"
#include "platform/Encoding.h"

namespace orvel {
namespace element_info_test {

constexpr std::int32_t kElementInfo = 0x800;

class ElementInfo : public test::EditingCommandTest {};

TEST_F(ElementInfo, ReportsEveryCoveredKind) {
  struct Case {
    const char* name;
    std::function<std::int32_t(ElementInfo&)> append;
    std::string report;
  };
  const Case cases[] = {
      {"point", [](ElementInfo& t) { return t.d().AddPoint(true, 1.5, -2); },
       "要素 : 点\r\nID : 0\r\nX : 1.5\r\nY : -2\r\nペン番号 : 1\r\nページ : 0\r\n"},
      {"line at 45°", [](ElementInfo& t) { return t.Line(0, 0, 10, 10); },
       "要素 : 直線\r\nID : 0\r\nX1 : 0\r\nY1 : 0\r\nX2 : 10\r\nY2 : 10\r\n角度 : 45°\r\n"
       "長さ : 14.14214\r\nペン番号 : 1\r\n線種 : 実線\r\nページ : 0\r\n"},
      {"line leftwards, dashed, pen 4",
       [](ElementInfo& t) {
         TheCurrentAttributes() = {kLineDashed, 3, 0};
         return t.Line(10, 0, 0, 0);
       },
       "要素 : 直線\r\nID : 0\r\nX1 : 10\r\nY1 : 0\r\nX2 : 0\r\nY2 : 0\r\n角度 : 180°\r\n"
       "長さ : 10\r\nペン番号 : 4\r\n線種 : 破線\r\nページ : 0\r\n"},
      {"line downwards", [](ElementInfo& t) { return t.Line(0, 10, 0, 0); },
       "要素 : 直線\r\nID : 0\r\nX1 : 0\r\nY1 : 10\r\nX2 : 0\r\nY2 : 0\r\n角度 : 270°\r\n"
       "長さ : 10\r\nペン番号 : 1\r\n線種 : 実線\r\nページ : 0\r\n"},
      {"circle", [](ElementInfo& t) { return t.Circle(3, 4, 2.5); },
       "要素 : 円\r\nID : 0\r\n中心X : 3\r\n中心Y : 4\r\n半径 : 2.5\r\n直径 : 5\r\nペン番号 : 1\r\n"
       "線種 : 実線\r\nページ : 0\r\n"},
      {"quarter arc", [](ElementInfo& t) { return t.Arc(0, 0, 10, 0, kHalfPi); },
       "要素 : 円弧\r\nID : 0\r\n中心X : 0\r\n中心Y : 0\r\n半径 : 10\r\n直径 : 20\r\n開始角度 : 0°\r\n"
       "終了角度 : 90°\r\n弧長 : 15.70796\r\nペン番号 : 1\r\n線種 : 実線\r\nページ : 0\r\n"},
      {"ellipse, construction line",
       [](ElementInfo& t) {
         TheCurrentAttributes() = {kLineConstruction, 0, 0};
         return t.d().AddEllipse(true, {1, 2, kHalfPi, 3, 5, 0, kPi});
       },
       "要素 : 楕円\r\nID : 0\r\n中心X : 1\r\n中心Y : 2\r\n配置角度 : 90°\r\n長径 : 6\r\n短径 : 10\r\n"
       "開始角度 : 0°\r\n終了角度 : 180°\r\nペン番号 : 1\r\n線種: 作図線\r\nページ : 0\r\n"},
      {"slanted note",
       [](ElementInfo& t) {
         EntityGeometry g;
         g.SetF(0, 10);
         g.SetF(1, 20);
         g.SetF(2, static_cast<float>(kPi / 6));
         g.SetF(3, 3.5f);
         g.SetI(4, t.d().AddPoolString(Utf8ToCp932("寸法ABC")));
         const std::int32_t n = t.d().AddText(kEntityNote, true, g);
         t.d().Header(n).SetSlanted(true);
         return n;
       },
       "要素 : 注記\r\nID : 0\r\n配置X : 10\r\n配置Y : 20\r\n配置角度 : 30°\r\n文字サイズ : 3.5\r\n"
       "スラント : On\r\n文字 : 寸法ABC\r\nペン番号 : 1\r\n\r\nページ : 0\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d().SetCount(0);
    link.reports.clear();
    const std::int32_t n = c.append(*this);
    TheCurrentAttributes() = {};
    Start(kElementInfo);
    EXPECT_EQ(w->pickMask(), 0x23F);
    w->pickedEntity = n;
    DispatchCommandEvent(*w, kEventEntityPicked);
    EXPECT_EQ(LastReport(), c.report);
    EXPECT_EQ(w->session().step, 1);
  }
}

// Names equal but for letter case count together; an erased reference does not count; a
// symbol of another page is reported as such, without a count.
TEST_F(ElementInfo, SymbolsCountTheirNamesakesOfTheCurrentPage) {
  const std::int32_t a = d().AddSymbol("Bolt.SYM", true, 10, 10, kHalfPi, 2);
  d().AddSymbol("BOLT.sym", true, 30, 10, 0, 1);
  const std::int32_t erased = d().AddSymbol("bolt.SYM", true, 50, 10, 0, 1);
  d().State(erased).Set(EntityState::kErased, true);
  d().AddSymbol("Nut.SYM", true, 70, 10, 0, 1);
  EXPECT_EQ(ElementReport(d(), a),
            "要素 : シンボル\r\nID : 0\r\n名前 : Bolt.SYM\r\n配置X : 10\r\n配置Y : 10\r\n倍率 : 2\r\n"
            "配置角度 : 90°\r\n配置数 : 2\r\nページ : 0\r\n");
  d().InitPage(1);
  const std::int32_t other = d().AddSymbol("Bolt.SYM", true, 10, 10, 0, 1);
  d().SetCurrentPage(0);
  EXPECT_EQ(ElementReport(d(), other),
            "要素 : シンボル\r\nID : 4\r\n名前 : Bolt.SYM\r\n配置X : 10\r\n配置Y : 10\r\n倍率 : 1\r\n"
            "配置角度 : 0°\r\n他ページ要素\r\n\r\nページ : 1\r\n");
}

// A double-byte name whose trail byte is a letter is not folded into another name.
TEST_F(ElementInfo, CaseIsFoldedOnlyOnSingleByteLetters) {
  const std::string first = "\x83\x61.SYM";   // ア's neighbour: lead 0x83, trail 'a'
  const std::string second = "\x83\x41.SYM";  // lead 0x83, trail 'A'
  const std::int32_t a = d().AddSymbol(first, true, 10, 10, 0, 1);
  d().AddSymbol(second, true, 30, 10, 0, 1);
  EXPECT_NE(ElementReport(d(), a).find("配置数 : 1\r\n"), std::string::npos);
}

TEST_F(ElementInfo, UncoveredPicksBeepAndWait) {
  EntityGeometry g;
  g.SetI(4, -1);
  const std::int32_t leader = d().AddText(kEntityLeaderNote, true, g);
  Start(kElementInfo);
  w->pickedEntity = leader;
  DispatchCommandEvent(*w, kEventEntityPicked);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_TRUE(link.reports.empty());
  EXPECT_EQ(w->session().step, 1);
  // A click on a line in the window reports it.
  Line(0, 0, 10, 0);
  Click(5, 0);
  EXPECT_EQ(LastReport().rfind("要素 : 直線\r\nID : 1\r\n", 0), 0u);
}

}  // namespace element_info_test
}  // namespace orvel
