// The dimension text editor's rules on a headless window: which texts each kind shows, the
// decoration buttons, degrees-minutes-seconds, the fit buttons, and what OK writes — new pool
// strings behind one undo record, so that undo brings the old texts back.
#include "DimCommandFixture.h"
#include "annotation/DimEditRules.h"
#include "document/DocumentTolerance.h"

namespace orvel::test {
namespace dim_edit_rules_test {

// Drawing texts are CP932 bytes, while the literals here are UTF-8, so a text with φ, ± or ° must
// pass through U or S before it is compared. Plain ASCII such as "25H7" has the same bytes in both
// and is compared directly.
std::string U(const std::string& sjis) { return Cp932ToUtf8(sjis); }
std::string S(const char* utf8) { return Utf8ToCp932(utf8); }

// Dimension() writes its record straight into the drawing and not through a command, so it leaves
// no undo group; the tests that expect UndoGroups() to be 0 rely on this.
class DimEditRulesTest : public DimCommandTest {
 protected:
  /// A dimension of kind with its value and texts in the words of its kind.
  std::int32_t Dimension(int kind, double value, const char* text, const char* upper = nullptr,
                         const char* lower = nullptr, const char* second = nullptr) {
    EntityGeometry g;
    // These are the words of a linear record: text point, two measured points, direction. The
    // other kinds overwrite the later words they use differently.
    g.SetF(0, 10), g.SetF(1, 10), g.SetF(2, 0), g.SetF(3, 0), g.SetF(4, 20), g.SetF(5, 0);
    g.SetF(6, 0), g.SetF(7, 1);
    // A null text becomes -1, the word for "no text". The deviation tests depend on telling it
    // from the index of a string.
    auto pool = [&](const char* t) { return t ? drawing().AddPoolString(S(t)) : -1; };
    // The value fills two words, so the texts start two words after it: value at 6, 7 or 8, texts
    // from 8, 9 or 10. A wrong offset would make the rules read another field as a string index.
    switch (kind) {
      case kEntityRadiusDim:
      case kEntityDiameterDim:
        g.SetF(4, 5), g.SetDW(6, value), g.SetI(8, pool(text)), g.SetI(9, pool(upper)),
            g.SetI(10, pool(lower));
        break;
      // A coordinate record takes neither value nor deviations, only two texts; the value argument
      // is dropped, which is why realData is expected empty for it.
      case kEntityCoordinateDim: g.SetI(4, pool(text)), g.SetI(5, pool(second)); break;
      case kEntityAutoDim:
      case kEntityProgressiveXDim:
      case kEntityProgressiveYDim:
        g.SetDW(7, value), g.SetI(9, pool(text)), g.SetI(10, pool(upper)), g.SetI(11, pool(lower));
        break;
      default:
        g.SetDW(8, value), g.SetI(10, pool(text)), g.SetI(11, pool(upper)), g.SetI(12, pool(lower));
        break;
    }
    return drawing().AddDimension(kind, true, g);
  }
  // The returned rules hold their own texts: button presses change these fields, and the drawing
  // changes only when OkBtnClick is called.
  DimEditRules Show(std::int32_t index) {
    DimEditRules r;
    r.FormShow(drawing(), index);
    return r;
  }
};

TEST_F(DimEditRulesTest, EachKindShowsItsTextsAndDisablesWhatItHasNot) {
  struct Case {
    int kind;
    bool second, deviations;
    const char* realData;
  };
  const Case cases[] = {
      {kEntityLinearDim, false, true, "25.00000"},     {kEntityChamferDim, false, false, "25.00000"},
      {kEntityRadiusDim, false, false, "25.00000"},    {kEntityDiameterDim, false, true, "25.00000"},
      {kEntityAngleDim, false, true, "25.00000"},      {kEntityCoordinateDim, true, false, ""},
      {kEntityAutoDim, false, true, "25.00000"},       {kEntityProgressiveXDim, false, true, "25.00000"},
      {kEntityProgressiveYDim, false, true, "25.00000"},
  };
  for (const Case& c : cases) {
    // Chamfer and radius records get deviation strings too, so their empty, disabled fields prove
    // that the kind decides and not the stored words.
    const std::int32_t i = Dimension(c.kind, 25, "25", "+0.1", "-0.1", "Y5");
    const DimEditRules r = Show(i);
    EXPECT_EQ(U(r.dimText), "25") << c.kind;
    EXPECT_EQ(r.dimExtEnabled, c.second) << c.kind;
    EXPECT_EQ(U(r.dimExt), c.second ? "Y5" : "") << c.kind;
    EXPECT_EQ(r.hiLimitEnabled, c.deviations) << c.kind;
    EXPECT_EQ(r.loLimitEnabled, c.deviations) << c.kind;
    EXPECT_EQ(U(r.hiLimit), c.deviations ? "+0.1" : "") << c.kind;
    EXPECT_EQ(r.realData, c.realData) << c.kind;
  }
}

TEST_F(DimEditRulesTest, DecorationButtonsAndTheirBeeps) {
  struct Step {
    void (DimEditRules::*button)();
    const char* text;  // after the press
    bool beep;
  };
  // The steps share one object and each starts from the text the previous one left, so their order
  // matters. A beep means the press was refused and the text kept: φ cannot be removed from
  // "PCDφ25" until PCD in front of it is gone.
  const Step steps[] = {
      {&DimEditRules::OutAddClick, "(25)", false},      {&DimEditRules::OutAddClick, "(25)", true},
      {&DimEditRules::OutDelClick, "25", false},        {&DimEditRules::OutDelClick, "25", true},
      {&DimEditRules::PieAddClick, "φ25", false},       {&DimEditRules::PieAddClick, "φ25", true},
      {&DimEditRules::PCDAddClick, "PCDφ25", false},    {&DimEditRules::PCDAddClick, "PCDφ25", true},
      {&DimEditRules::PieDelClick, "PCDφ25", true},     {&DimEditRules::PcdDelClick, "φ25", false},
      {&DimEditRules::PieDelClick, "25", false},        {&DimEditRules::PulusMinusAddClick, "25±", false},
      {&DimEditRules::PulusMinusAddClick, "25±", true}, {&DimEditRules::PulusMinusDelClick, "25", false},
      {&DimEditRules::PulusMinusDelClick, "25", true},  {&DimEditRules::PcdDelClick, "25", true},
  };
  DimEditRules r = Show(Dimension(kEntityLinearDim, 25, "25"));
  for (const Step& s : steps) {
    const int beeps = ui.beeps;
    (r.*s.button)();
    EXPECT_EQ(U(r.dimText), s.text);
    EXPECT_EQ(ui.beeps - beeps, s.beep ? 1 : 0) << s.text;
  }
  // An open parenthesis without its closing one is taken away alone.
  r.dimText = "(25";
  r.OutDelClick();
  EXPECT_EQ(r.dimText, "25");
  // "±" (0x81 0x7D) is found only where a character starts: a double-byte character ending
  // in 0x81 followed by '}' (0x7D) holds none.
  r.dimText = "\x83\x81}";
  // A plain byte search would match at the second byte and leave a lone 0x83, half a character.
  r.PulusMinusDelClick();
  EXPECT_EQ(r.dimText, "\x83\x81}");
}

TEST_F(DimEditRulesTest, DegreesMinutesSecondsOnlyForAngles) {
  // Minutes are cut and seconds rounded without a carry: 0.999999 · 60 = 59.99994 gives 59′, and
  // 0.99994 · 60 = 59.9964 gives 60″.
  EXPECT_EQ(U(Conv60Text(12.999999)), "12°59′60″");
  EXPECT_EQ(U(Conv60Text(30.5)), "30°30′0″");
  DimEditRules angle = Show(Dimension(kEntityAngleDim, 45.25, "45.25ﾟ"));
  angle.Conv60Click();
  EXPECT_EQ(U(angle.dimText), "45°15′0″");
  DimEditRules linear = Show(Dimension(kEntityLinearDim, 45.25, "45.25"));
  linear.Conv60Click();
  EXPECT_EQ(U(linear.dimText), "45.25");
  // The counter runs over the whole test, so 1 also shows that the angle's conversion did not
  // beep.
  EXPECT_EQ(ui.beeps, 1);
}

TEST_F(DimEditRulesTest, FitButtonsAppendTheSymbolAndFillTheDeviations) {
  DimEditRules r = Show(Dimension(kEntityLinearDim, 25, "25"));
  // 25 lies in the range over 18 up to 30 mm, whose H7 is +0.021 and 0.
  r.FitClick(FitZone::H7);
  EXPECT_EQ(r.dimText, "25H7");
  EXPECT_EQ(r.hiLimit, "+0.021");
  EXPECT_EQ(r.loLimit, "-0");
  // Another fit replaces the first.
  r.FitClick(FitZone::h6);
  EXPECT_EQ(r.dimText, "25h6");
  EXPECT_EQ(r.hiLimit, "+0");
  EXPECT_EQ(r.loLimit, "-0.013");
  r.LimitDelClick();
  EXPECT_EQ(r.dimText, "25");
  EXPECT_EQ(r.hiLimit, "");
  EXPECT_EQ(r.loLimit, "");
  // Without the symbol box only the deviations; without the deviations box only the symbol.
  r.dimTextAdd = false;
  r.FitClick(FitZone::f6);
  EXPECT_EQ(r.dimText, "25");
  EXPECT_EQ(r.hiLimit, "-0.020");
  r.dimTextAdd = true;
  r.kousaAdd = false;
  // The deviations left by f6 are cleared although the box is off, so the symbol p6 never stands
  // beside another fit's values.
  r.FitClick(FitZone::p6);
  EXPECT_EQ(r.dimText, "25p6");
  EXPECT_EQ(r.hiLimit, "");
  EXPECT_EQ(r.loLimit, "");
}

TEST_F(DimEditRulesTest, FitsUseTheMeasuredValueAndBeepWithoutDeviations) {
  // A diameter's row comes from its diameter (40: over 30), not its radius (20).
  DimEditRules dia = Show(Dimension(kEntityDiameterDim, 40, "φ40"));
  // The range over 30 up to 50 gives +0.025; the radius 20 would have given +0.021.
  dia.FitClick(FitZone::H7);
  EXPECT_EQ(dia.hiLimit, "+0.025");
  // The stored value counts, not the false-scaled text.
  DimEditRules scaled = Show(Dimension(kEntityLinearDim, 30, "60"));
  // 30 is still inside the range that ends at 30; the shown 60 would fall in the one over 50 up to
  // 80, with a larger deviation.
  scaled.FitClick(FitZone::f6);
  EXPECT_EQ(scaled.hiLimit, "-0.020");
  for (int kind : {kEntityChamferDim, kEntityRadiusDim, kEntityCoordinateDim}) {
    DimEditRules r = Show(Dimension(kind, 25, "C25", nullptr, nullptr, "Y1"));
    const std::string before = r.dimText;
    const int beeps = ui.beeps;
    // Each zone beeps once and adds no symbol either, even though the symbol box is on by default.
    for (FitZone z : kFitZones) r.FitClick(z);
    EXPECT_EQ(ui.beeps - beeps, static_cast<int>(kFitZoneCount)) << kind;
    EXPECT_EQ(r.dimText, before) << kind;
  }
}

TEST_F(DimEditRulesTest, OkWritesNewStringsBehindOneUndoRecordAndUndoBringsTheOldOnesBack) {
  const std::int32_t i = Dimension(kEntityLinearDim, 25, "25", "+0.1", "-0.1");
  const EntityGeometry before = G(i);
  const int groups = UndoGroups();
  DimEditRules r = Show(i);
  r.FitClick(FitZone::H7);
  ASSERT_TRUE(r.OkBtnClick(*window));
  EXPECT_EQ(Text(i, 10), "25H7");
  EXPECT_EQ(Text(i, 11), "+0.021");
  EXPECT_EQ(Text(i, 12), "-0");
  // The new text gets a new index and the old string stays in the pool. Undo and redo can
  // therefore just swap the words of the record; overwriting the string in place would lose "25".
  EXPECT_NE(G(i).I(10), before.I(10));
  EXPECT_EQ(UndoGroups(), groups + 1);
  EXPECT_TRUE(window->modified);
  UndoLastGroup(*window);
  EXPECT_EQ(G(i), before);
  EXPECT_EQ(Text(i, 10), "25");
  EXPECT_EQ(Text(i, 11), "+0.1");
  RedoLastGroup(*window);
  EXPECT_EQ(Text(i, 10), "25H7");
}

TEST_F(DimEditRulesTest, OkEmptiesAndAddsDeviationWords) {
  const std::int32_t linear = Dimension(kEntityLinearDim, 25, "25", "+0.1", "-0.1");
  DimEditRules r = Show(linear);
  r.hiLimit.clear();
  ASSERT_TRUE(r.OkBtnClick(*window));
  // An emptied field is stored as -1, not as an empty string, and the other deviation keeps its
  // text.
  EXPECT_EQ(G(linear).I(11), -1);
  EXPECT_EQ(Text(linear, 12), "-0.1");
  const std::int32_t dia = Dimension(kEntityDiameterDim, 10, "φ10");
  ASSERT_EQ(G(dia).I(9), -1);
  DimEditRules d = Show(dia);
  d.hiLimit = "+0.05";
  ASSERT_TRUE(d.OkBtnClick(*window));
  EXPECT_EQ(Text(dia, 9), "+0.05");
  // The untouched lower field stays -1 when only the upper one is filled.
  EXPECT_EQ(G(dia).I(10), -1);
  // A coordinate dimension writes its second text.
  const std::int32_t coord = Dimension(kEntityCoordinateDim, 0, "X1", nullptr, nullptr, "Y2");
  DimEditRules c = Show(coord);
  c.dimExt = "Y3";
  ASSERT_TRUE(c.OkBtnClick(*window));
  EXPECT_EQ(Text(coord, 5), "Y3");
  EXPECT_EQ(Text(coord, 4), "X1");
}

TEST_F(DimEditRulesTest, OkWithNothingChangedLeavesDrawingAndJournal) {
  const std::int32_t i = Dimension(kEntityLinearDim, 25, "25");
  const std::int32_t strings = drawing().PoolCount();
  DimEditRules r = Show(i);
  ASSERT_TRUE(r.OkBtnClick(*window));
  // OK still answers true, but unchanged texts add no strings, so repeated OKs do not use up the
  // pool.
  EXPECT_EQ(drawing().PoolCount(), strings);
  EXPECT_EQ(UndoGroups(), 0);
}

TEST_F(DimEditRulesTest, TextsAreCutToWhatAFileStoresOnACharacterBoundary) {
  const std::int32_t i = Dimension(kEntityLinearDim, 25, "25");
  DimEditRules r = Show(i);
  r.dimText = "A";
  for (int k = 0; k < 70; ++k) r.dimText += S("φ");  // 141 bytes
  ASSERT_TRUE(r.OkBtnClick(*window));
  const std::string stored = drawing().GetPoolString(G(i).I(10));
  // The leading "A" makes whole characters end only at odd sizes: 1 + 62 · 2 = 125, and one more φ
  // would need 127.
  EXPECT_EQ(stored.size(), 125u);  // "A" and 62 whole two-byte characters
  EXPECT_EQ(stored.substr(stored.size() - 2), S("φ"));
}

TEST_F(DimEditRulesTest, AFullPoolRefusesOkAndChangesNothing) {
  const std::int32_t i = Dimension(kEntityLinearDim, 25, "25");
  // The dimension is made first because its own text needs a place in the pool. At one below the
  // limit, the single new string "26" is already refused.
  while (drawing().PoolCount() < drawing().Limits().stringLimit - 1)
    drawing().AddPoolString("x");
  const EntityGeometry before = G(i);
  DimEditRules r = Show(i);
  r.dimText = "26";
  EXPECT_FALSE(r.OkBtnClick(*window));
  EXPECT_EQ(LastMessage(), "データ量が設定値を超えました");
  // The refusal comes before any word or undo record is written, so there is nothing to roll back.
  EXPECT_EQ(G(i), before);
  EXPECT_EQ(UndoGroups(), 0);
}

}  // namespace dim_edit_rules_test
}  // namespace orvel::test
