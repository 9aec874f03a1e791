// "BMI V1.21": the writer against a golden file of every record kind, the reader on hand-made
// records (curves of 2, 9 and 300 points, texts cut at their columns, the ellipse flag, the
// double-format marker, damaged numbers), a written drawing read back, the entity limit, and
// the file handling of both directions.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>

#include "BmiFixture.h"
#include "platform/FileBytes.h"
#include "EntityDump.h"
#include "exchange/BmiCommon.h"
#include "exchange/BmiNumbers.h"
#include "platform/SjisWidth.h"
#include "platform/Warning.h"
#include "document/DocumentTolerance.h"

namespace orvel::test {
namespace bmi_v1_test {


std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

std::string R(double v) { return FormatBmiReal(v); }

std::string PointLine(double x, double y) { return "    " + R(x) + R(y); }

class BmiV1Test : public BmiTest {
 protected:
  BmiReadResult Read(const std::string& text) { return DecodeBmiV1(drawing, Bytes(text)); }
};

TEST_F(BmiV1Test, WriterGivesTheGoldenFileOfEveryRecordKindAndASymbol) {
  BuildGoldenDrawing();
  SymbolFolder symbols(folder.string());
  const std::vector<std::string> got = Lines(EncodeBmiV1(drawing, 0, &symbols));
  const std::vector<std::string> want = Lines(Fixture("bmi/golden121.bmi"));
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "line " << i + 1;
}

// No BMI number field holds a saturated value: an element with a number its field cannot hold
// as itself (1e300, which both dialects' exponents are too short for, in a line, a circle and a
// linear dimension's value) is left out whole, the file is that of the drawing without it, and
// writing it says once how many it left. They were written as .999999E+99 (and +9.99…E+099).
TEST_F(BmiV1Test, ElementsWithNumbersTheirFieldsCannotHoldAreLeftOutInBothDialects) {
  // Without the far ones, the dimension is there with an ordinary value where the dialect does
  // not write its value (the far value changes nothing there).
  auto fill = [&](bool withFarOnes, bool dimension) {
    drawing.Reset();
    Line(0, 0, 10, 10);
    if (withFarOnes) Line(-1e300, 0, 1e300, 0);
    Circle(5, 5, 2);
    if (withFarOnes) Circle(1e300, 5, 2);
    EntityGeometry g;
    const float v[] = {5, 8, 0, 0, 10, 0, 0, 1};
    for (int w = 0; w < 8; ++w) g.SetF(w, v[w]);
    g.SetDW(8, withFarOnes ? 1e300 : 10);
    g.SetI(10, drawing.AddPoolString("10"));
    g.SetI(11, -1);
    g.SetI(12, -1);
    if (withFarOnes || dimension) drawing.AddDimension(kEntityLinearDim, false, g);
    Line(1, 1, 2, 3);
  };
  const struct {
    const char* name;
    std::function<std::string()> encode;
    std::function<ExportOutcome(const std::string&)> write;
    bool writesValue;  // of a dimension (V1 writes its points and text only)
    int left;
  } dialects[] = {
      {"V1.21", [&] { return EncodeBmiV1(drawing, 0, nullptr); },
       [&](const std::string& path) { return WriteBmiV1(drawing, 0, path, ExistingFile::Keep, nullptr); }, false, 2},
      {"V4.0", [&] { return EncodeBmiV4(drawing, 0); },
       [&](const std::string& path) { return WriteBmiV4(drawing, 0, path, ExistingFile::Keep); }, true, 3},
  };
  for (const auto& d : dialects) {
    SCOPED_TRACE(d.name);
    fill(false, !d.writesValue);
    const std::string without = d.encode();
    fill(true, true);
    EXPECT_EQ(d.encode(), without);
    ui.Clear();
    ASSERT_EQ(d.write(Path("far.bmi")), ExportOutcome::Written);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, CountedText(kBmiSkippedFormat, d.left));
    EXPECT_EQ(ReadText(Path("far.bmi")), without);
    std::filesystem::remove(Path("far.bmi"));
  }
}

// Writing says once how many elements of which kinds its dialect could not carry, together
// with those left for their numbers: both writers left such elements out without a word.
// Construction lines, erased elements and other pages are not the file's to carry.
TEST_F(BmiV1Test, EachWriterSaysOnceWhichKindsItCouldNotCarry) {
  BuildGoldenDrawing();
  SymbolFolder symbols(folder.string());
  const struct {
    const char* name;
    std::function<ExportOutcome(const std::string&)> write;
    std::string said;
  } dialects[] = {
      {"V1.21", [&](const std::string& path) { return WriteBmiV1(drawing, 0, path, ExistingFile::Keep, &symbols); },
       "この形式で書けない種類の要素 3 個は書き出しませんでした。\n"
       "ハッチング 1 個、座標寸法 1 個、風船 1 個"},
      {"V4.0", [&](const std::string& path) { return WriteBmiV4(drawing, 0, path, ExistingFile::Keep); },
       "この形式で書けない種類の要素 16 個は書き出しませんでした。\n"
       "シンボル 1 個、楕円 1 個、曲線 1 個、ハッチング 1 個、面取寸法 1 個、半径寸法 1 個、"
       "直径寸法 1 個、角度寸法 1 個、座標寸法 1 個、基準寸法 2 個、注記 2 個、引出し注記 2 個、風船 1 個"},
  };
  for (const auto& d : dialects) {
    SCOPED_TRACE(d.name);
    ui.Clear();
    ASSERT_EQ(d.write(Path("kinds.bmi")), ExportOutcome::Written);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, d.said);
    // With an element its fields cannot hold too: one message saying both.
    const std::int32_t far = Line(1e300, 0, 1, 1);
    std::filesystem::remove(Path("kinds.bmi"));
    ui.Clear();
    ASSERT_EQ(d.write(Path("kinds.bmi")), ExportOutcome::Written);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].text, CountedText(kBmiSkippedFormat, 1) + "\n" + d.said);
    drawing.State(far).Set(EntityState::kErased, true);
    std::filesystem::remove(Path("kinds.bmi"));
  }
}

TEST_F(BmiV1Test, ADrawingOfConstructionLinesOnlyGivesTheFrameLinesOnly) {
  Line(0, 0, 1, 1, kLineConstruction);
  Circle(0, 0, 1, kLineConstruction);
  Arc(0, 0, 1, 0, 1, kLineConstruction);
  const std::vector<std::string> lines = Lines(EncodeBmiV1(drawing, 0, nullptr));
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[4].substr(0, 5), "     ");
  EXPECT_EQ(lines[5], "ENDV   0PV  ");
}

TEST_F(BmiV1Test, AMissingOrForeignSymbolFileWritesNothingAndTheNextElementIsWritten) {
  WriteSymbol("FOREIGN.QMS", {{1, 0, 0, 0, {0, 0, 1, 0, 0}}}, "QMSYMBOL V2");
  drawing.AddSymbol("NONE.QMS", false, 0, 0, 0, 1);
  drawing.AddSymbol("FOREIGN.QMS", false, 0, 0, 0, 1);
  Line(1, 2, 3, 4);
  SymbolFolder symbols(folder.string());
  const std::vector<std::string> lines = Lines(EncodeBmiV1(drawing, 0, &symbols));
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[5].substr(0, 16 + 48), "LINE   0   0   0" + R(1) + R(2) + R(3) + R(4));
}

TEST_F(BmiV1Test, AWrittenDrawingReadBackKeepsItsElements) {
  BuildGoldenDrawing();
  SymbolFolder symbols(folder.string());
  const std::string file = EncodeBmiV1(drawing, 0, &symbols);
  drawing.Reset();
  TheCurrentAttributes().lineType = kLineDotted;
  const BmiReadResult r = Read(file);
  EXPECT_TRUE(r.opened);
  EXPECT_FALSE(r.wrongDialect);
  EXPECT_EQ(TheCurrentAttributes().lineType, kLineDotted);  // restored at the end
  const float e = static_cast<float>(2 / std::sqrt(8.0));
  const std::vector<EntityDump> want = {
      {kEntityPoint, kLineDotted, {1, 2}},  // a point keeps the line type in force
      {kEntityLine, kLineDashed, {0, 0, 10, 5}},
      {kEntityCircle, kLineDotted, {5, 5, 2.5}},
      {kEntityArc, kLineSolid, {0, 0, 4, 0, kPi / 2}},
      {kEntityEllipse, kLineDashDot, {10, 20, 0, 4, 2, 0, 2 * kPi}},
      {kEntityLine, kLineDashed, {100, 50, 100, 52}},
      {kEntityCircle, kLineSolid, {98, 52, 1}},
      {kEntityArc, kLineDashDotDot, {100, 50, 2, 5 + kPi / 2 - 2 * kPi, 6 + kPi / 2 - 2 * kPi}},
      {kEntityCurve, kLineSolid, {1, 1, 2, 3, 4, 2}},
      // The text moves by 0.01 in both directions; tolerances travel inside the value text.
      {kEntityLinearDim, 0, {50.01, 30.01, 40, 20, 60, 20, 0, 1}, {"20[-0.1$+0.1", "", ""}},
      {kEntityChamferDim, 0, {3, 3, 1, 1, 1 + e, 1 - e, e, -e}, {"C2", "", ""}},
      {kEntityRadiusDim, 0, {10, 0, 0, 0, 5, 0, 0, 0}, {"R5", "", ""}},
      {kEntityDiameterDim, 0, {0, -2, 0, 0, 3, 0, 0, 0}, {"D6", "", ""}},
      {kEntityAngleDim, 0, {7, 7, 0, 0, 0, static_cast<float>(kPi / 2), 10, 10}, {"90", "", ""}},
      {kEntityProgressiveXDim, 0, {30, 40, 30, 10, 30.1, 40, 30, 0}, {"30", "", ""}},
      {kEntityProgressiveYDim, 0, {40, 15, 35, 15, 40, 15.1, 15, 0}, {"15", "", ""}},
      {kEntityNote, 0, {5, 6, kPi / 6, 3.5, 0, 0, 0, 0}, {"ABC"}},
      {kEntityNote, 0, {7, 8, 0, 2.5, 0, 0, 0, 0}, {"\x90\xA1\x96\x40\x82\x60"}},  // made full-width
      {kEntityPoint, kLineSolid, {-3, 4.25}},  // leader notes are written, not read
  };
  ASSERT_EQ(drawing.Count(), static_cast<std::int32_t>(want.size()));
  EXPECT_EQ(r.added, drawing.Count());
  for (std::size_t i = 0; i < want.size(); ++i) ExpectEntity(drawing, static_cast<std::int32_t>(i), want[i]);
}

TEST_F(BmiV1Test, CurveRecordsBecomeALineOrChainedCurveRecordsOfAtMost200Points) {
  struct Case {
    int n;
    std::vector<int> recordPoints;  // points per curve record; empty: one line
  };
  const Case cases[] = {{2, {}}, {9, {8, 1}}, {16, {8, 8}}, {300, std::vector<int>(25, 8)}};
  for (const Case& c : cases) {
    SCOPED_TRACE("n = " + std::to_string(c.n));
    drawing.Reset();
    std::string header = "SPLN   3   0   0   1  10 " + std::string(c.n < 100 ? " " : "") +
                         std::string(c.n < 10 ? " " : "") + std::to_string(c.n) +
                         "   0 .000000E+00   1 999 .000000E+00 .100000E+01    ";
    std::vector<std::string> records = {header};
    for (int k = 0; k < c.n; ++k) records.push_back(PointLine(k, k * 2));
    records.push_back(PointLine(0, 0));  // a closing line
    records.push_back("LINE   0   0   0" + R(7) + R(7) + R(8) + R(8));
    std::string text;
    for (const std::string& r : records) text += r + "\r\n";
    Read(text);
    if (c.recordPoints.empty()) {
      ASSERT_EQ(drawing.Count(), 2);
      ExpectEntity(drawing, 0, {kEntityLine, kLineDashed, {0, 0, 1, 2}});
    } else {
      ASSERT_EQ(drawing.Count(), static_cast<std::int32_t>(c.recordPoints.size()) + 1);
      int point = 0;
      for (std::size_t r = 0; r < c.recordPoints.size(); ++r) {
        const EntityHeader& h = drawing.Header(static_cast<std::int32_t>(r));
        EXPECT_EQ(h.Type(), kEntityCurve);
        EXPECT_EQ(h.LineType(), kLineDashed);
        EXPECT_EQ(h.Pen(), 5);  // the automatic line pen
        EXPECT_EQ(h.ChainCount(), c.recordPoints[r]);
        EXPECT_EQ(h.Continues(), r + 1 < c.recordPoints.size());
        for (int k = 0; k < c.recordPoints[r]; ++k, ++point)
          EXPECT_EQ(GetCurvePoint(drawing.Geometry(static_cast<std::int32_t>(r)), k).y, point * 2.0f);
      }
    }
    // The point lines beyond 200 and the closing lines are passed over; the next record reads.
    EXPECT_EQ(drawing.Header(drawing.Count() - 1).Type(), kEntityLine);
  }
}

TEST_F(BmiV1Test, ACurveWithADamagedPointLineIsDroppedWhole) {
  Read(CrLf({"SPLN   0   0   0   1  10  10   0 .000000E+00   1   9 .000000E+00 .100000E+01",
             PointLine(1, 1), PointLine(2, 2), PointLine(3, 3), PointLine(4, 4), PointLine(5, 5),
             PointLine(6, 6), PointLine(7, 7), PointLine(8, 8), PointLine(9, 9), "    abc",
             "LINE   0   0   0" + R(7) + R(7) + R(8) + R(8)}));
  ASSERT_EQ(drawing.Count(), 1);
  EXPECT_EQ(drawing.Header(0).Type(), kEntityLine);
}

TEST_F(BmiV1Test, TextsAreCutAtTheirColumns) {
  // A dimension text keeps 16 bytes (columns 4-19), a note text 39 (columns 4-42); a pair of
  // blanks ends either, and a double-byte character is never split.
  const std::string dimText = "ABCDEFGHIJKLMNOPQRST";        // 20 bytes
  const std::string noteText(50, 'n');                          // 50 bytes
  const std::string split = "ABCDEFGHIJKLMNO\x88\x9F";         // 17 bytes, the last character cut
  const std::string dimHead = "DIMI  11 0 0   0 1 0  20   0   1   0   0 0 0" + R(1) + R(2) + R(3);
  const std::string dimBody = "    " + R(0) + R(0) + R(1) + R(0);
  const std::string noteHead = "SUPT   1   0   0   1  50     0" + R(3.5) + R(1) + R(2);
  Read(CrLf({dimHead, dimBody, "    x", "    " + dimText, dimHead, dimBody, "    x", "    " + split,
             dimHead, dimBody, "    x", "    AB  CD", noteHead, "    " + noteText}));
  ASSERT_EQ(drawing.Count(), 4);
  EXPECT_EQ(drawing.GetPoolString(drawing.Geometry(0).I(10)), dimText.substr(0, 16));
  EXPECT_EQ(drawing.GetPoolString(drawing.Geometry(1).I(10)), split.substr(0, 15));
  EXPECT_EQ(drawing.GetPoolString(drawing.Geometry(2).I(10)), "AB");
  EXPECT_EQ(drawing.GetPoolString(drawing.Geometry(3).I(4)), noteText.substr(0, 39));
}

TEST_F(BmiV1Test, NoteTextsTurnANulBeforeABlankIntoTheFullWidthBlank) {
  std::string text = "    A";
  text += '\0';
  text += " B";
  Read(CrLf({"SUPT   1   0   0   1   3   900" + R(3.5) + R(1) + R(2), text}));
  ASSERT_EQ(drawing.Count(), 1);
  EXPECT_EQ(drawing.GetPoolString(drawing.Geometry(0).I(4)), "A\x81\x40" "B");
  EXPECT_NEAR(drawing.Geometry(0).F(2), kPi / 2, 1e-6);
}

// A TAB in a note is written as the blank it shows, so that the rest of the text reaches the
// file (ended at the TAB, what followed would be lost without a word); a text cut at
// another control character, which would break the record's lines, is said once with the
// number of elements so written.
TEST_F(BmiV1Test, NoteTextsKeepATabAsABlankAndATextCutAtAControlIsSaidOnce) {
  Annotation(kEntityNote, {{0, 1}, {1, 2}, {3, 3.5f}}, {{4, "A\tB"}});
  Annotation(kEntityLeaderNote, {{0, 1}, {1, 2}, {2, 5}, {3, 6}}, {{4, "C\tD"}});
  Annotation(kEntityNote, {{0, 1}, {1, 2}, {3, 3.5f}}, {{4, "E\nF"}});
  Annotation(kEntityNote, {{0, 1}, {1, 2}, {3, 3.5f}}, {{4, "G\x01H\tI"}});
  ASSERT_EQ(WriteBmiV1(drawing, 0, Path("tabs.bmi"), ExistingFile::Keep, nullptr), ExportOutcome::Written);
  const std::vector<std::string> got = Lines(ReadText(Path("tabs.bmi")));
  ASSERT_EQ(got.size(), 5u + 2 + 2 + 2 + 2 + 7);
  auto note = [](const std::string& text) {
    std::string head = "SUPT   1   0   0   1" + std::string(4 - std::to_string(text.size()).size(), ' ') +
                       std::to_string(text.size()) + "     0" + R(3.5) + R(1) + R(2);
    return std::vector<std::string>{head + std::string(76 - head.size(), ' '),
                                    "    " + text + std::string(76 - text.size(), ' ')};
  };
  EXPECT_EQ(std::vector<std::string>(got.begin() + 5, got.begin() + 7), note("A B"));
  const std::string leader = StringToFullWidth("C D");
  EXPECT_EQ(got[7], "AROW   0   0   01003" + R(5) + R(6) + R(1) + R(2) + "   1   1    ");
  EXPECT_EQ(got[8], "     .000000E+00 .000000E+00" + R(1) + R(2) + leader +
                        std::string(28 - leader.size(), ' '));
  EXPECT_EQ(std::vector<std::string>(got.begin() + 9, got.begin() + 11), note("E"));
  EXPECT_EQ(std::vector<std::string>(got.begin() + 11, got.begin() + 13), note("G"));
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].text, CountedText(kBmiTextsCutFormat, 2));
  // Read back, the note keeps what followed its TAB.
  Drawing reread(drawing.Limits());
  ASSERT_TRUE(reread.Allocate());
  reread.Reset();
  DecodeBmiV1(reread, Bytes(ReadText(Path("tabs.bmi"))));
  ASSERT_EQ(reread.Count(), 3);
  EXPECT_EQ(reread.GetPoolString(reread.Geometry(0).I(4)), "A B");
}

TEST_F(BmiV1Test, AnEllipseFlaggedOneAddsNothingAndItsSecondLineIsConsumed) {
  const std::string second = "    " + R(0) + R(0) + R(2) + R(0) + R(0) + R(1);
  Read(CrLf({"ELPS   0   0   0" + R(4) + R(2) + R(0) + "       1", second,
             "ELPS   0   0   0" + R(4) + R(2) + R(90) + "       0", second}));
  ASSERT_EQ(drawing.Count(), 1);
  // Start at 0°, end at 90° seen from the centre, both less the rotation of 90°.
  ExpectEntity(drawing, 0, {kEntityEllipse, 0, {0, 0, kPi / 2, 2, 1, -kPi / 2, 0}});
}

TEST_F(BmiV1Test, RecordsReadFromTheirColumnsAndKeepTheLineTypeInForce) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    EntityDump want;  // kind -1: nothing appended
    int after;        // the line type a point after the record gets
  };
  const std::string progressive = "DIMI   9 0 0   0 1 0   2   0   0   5   5 1 1" + R(30) + R(40) + R(25);
  const Case cases[] = {
      {"point", {"PONT" + R(1.5) + R(-2)}, {kEntityPoint, kLineDashDot, {1.5, -2}}, kLineDashDot},
      {"line", {"LINE   5   0   0" + R(1) + R(2) + R(3) + R(4)},
       {kEntityLine, kLineDashDot, {1, 2, 3, 4}}, kLineDashDot},
      {"circle", {"CIRC   6   0   0   1" + R(1) + R(2) + R(3)},
       {kEntityCircle, kLineDashDotDot, {1, 2, 3}}, kLineDashDotDot},
      {"arc", {"CIRC   0   0   0   2" + R(1) + R(2) + R(3) + R(30) + R(60)},
       {kEntityArc, 0, {1, 2, 3, kPi / 6, kPi / 3}}, 0},
      {"arc across 0 degrees", {"CIRC   0   0   0   2" + R(1) + R(2) + R(3) + R(350) + R(10)},
       {kEntityArc, 0, {1, 2, 3, -kPi / 18, kPi / 18}}, 0},
      {"circle of another kind", {"CIRC   4   0   0   3" + R(1) + R(2) + R(3)}, {-1}, kLineDotted},
      {"damaged number", {"LINE   3   0   0" + R(1) + R(2) + "  x.3E+01  " + R(4)}, {-1}, kLineDashed},
      {"overflowing exponent", {"PONT .100000E+01 .1E+999"}, {-1}, kLineDashDot},
      {"unknown line type character", {"LINE   9   0   0" + R(1) + R(2) + R(3) + R(4)},
       {kEntityLine, 0, {1, 2, 3, 4}}, 0},
      {"leader note", {"AROW   0   0   01002" + R(1) + R(1) + R(2) + R(2) + "   1   1    "}, {-1}, kLineDashDot},
      {"progressive dimension",
       {progressive, "    " + R(30.1) + R(40) + R(30) + R(10) + R(0) + R(1), "     .320000E+01", "    30"},
       {kEntityProgressiveXDim, 0, {30, 40, 30, 10, 30.1, 40, 25, 0}, {"30", "", ""}}, kLineDashDot},
      {"dimension of an unknown type", {"DIMI   4 0 0   0 1 0   2   0   0   5   5 1 1" + R(1) + R(2) + R(3)},
       {-1}, kLineDashDot},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drawing.Reset();
    TheCurrentAttributes().lineType = kLineDashDot;
    std::string text;
    for (const auto& l : c.lines) text += l + "\r\n";
    text += "PONT" + R(9) + R(9) + "\r\n";  // reading goes on after every record
    Read(text);
    const bool added = c.want.kind >= 0;
    ASSERT_EQ(drawing.Count(), added ? 2 : 1);
    if (added) ExpectEntity(drawing, 0, c.want);
    EXPECT_EQ(drawing.Header(drawing.Count() - 1).LineType(), c.after);
    EXPECT_EQ(TheCurrentAttributes().lineType, kLineDashDot);
  }
}

TEST_F(BmiV1Test, TheDoubleFormatMarkerStopsTheReadingThere) {
  const BmiReadResult r = Read(CrLf({"PONT" + R(1) + R(1), "PONT" + R(2) + R(2), "LINE   0   0   0" + R(0) + R(0) + R(1) + R(1),
                                     "MTXT", "********** BMI DOUBLE DATA FORMAT **********",
                                     "PONT" + R(3) + R(3)}));
  EXPECT_TRUE(r.wrongDialect);
  EXPECT_EQ(drawing.Count(), 3);
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].text, kBmiDoubleFormatText);
  EXPECT_EQ(ui.Messages()[0].icon, MsgIcon::Error);
  EXPECT_EQ(ui.Messages()[0].caption, TheRunState().messageCaption);
}

TEST_F(BmiV1Test, TheEntityLimitIsReportedOnceAndEndsTheReading) {
  // Reading stops at the first record that finds the drawing full, and says so once; a curve
  // that does not fit is dropped whole. A file that fills the drawing exactly says nothing.
  struct Case {
    const char* name;
    int before;  // points before a 20-point curve (three records)
    bool curve;
    int after;   // points after it
    std::int32_t count;
    bool limitReached;
  };
  const Case cases[] = {
      {"fills the drawing exactly", 2, true, 7, 12, false},
      {"the curve does not fit", 10, true, 5, 10, true},
      {"points beyond the limit", 12, false, 3, 12, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.Clear();
    Drawing small{DrawingLimits{12, 40}, DrawingSettings{}};
    small.Allocate();
    small.Reset();
    std::string text;
    for (int k = 0; k < c.before; ++k) text += "PONT" + R(k) + R(k) + "\r\n";
    if (c.curve) {
      text += "SPLN   0   0   0   1  10  20   0 .000000E+00   1  19 .000000E+00 .100000E+01\r\n";
      for (int k = 0; k < 20; ++k) text += PointLine(k, k) + "\r\n";
    }
    for (int k = 0; k < c.after; ++k) text += "PONT" + R(k) + R(k) + "\r\n";
    text += CrLf({"ENDV   0PV  ", "FLENCAD VUZEV CADBMI          DAT"});
    const BmiReadResult r = DecodeBmiV1(small, Bytes(text));
    EXPECT_EQ(r.limitReached, c.limitReached);
    EXPECT_EQ(small.Count(), c.count);
    int curveRecords = 0;
    for (std::int32_t i = 0; i < small.Count(); ++i) curveRecords += small.Header(i).Type() == kEntityCurve;
    EXPECT_EQ(curveRecords, c.curve && c.before + 3 <= 12 ? 3 : 0);
    ASSERT_EQ(ui.Messages().size(), c.limitReached ? 1u : 0u);
    if (c.limitReached) {
      EXPECT_EQ(ui.Messages()[0].text, kCapacityExceededText);
    }
  }
}

TEST_F(BmiV1Test, AFileThatCannotBeOpenedIsReportedAndNothingIsRead) {
  const BmiReadResult r = ReadBmiV1(drawing, Path("NONE.BMI"));
  EXPECT_FALSE(r.opened);
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].text,
            std::string(kBmiCannotOpenText) + "\n" + Path("NONE.BMI") + ": " + kFileMissingText);
  EXPECT_EQ(ui.Messages()[0].icon, MsgIcon::Warning);
  // A folder, a FIFO (opening it would wait for a writer) and a device are no files either.
  ASSERT_EQ(::mkfifo(Path("FIFO.BMI").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", Path("ZERO.BMI"));
  for (const std::string& path : {folder.string(), Path("FIFO.BMI"), Path("ZERO.BMI")})
    EXPECT_FALSE(ReadBmiV1(drawing, path).opened) << path;
  EXPECT_EQ(ui.Messages().size(), 4u);
  EXPECT_EQ(drawing.Count(), 0);
}

TEST_F(BmiV1Test, AFileWithLineFeedsOnlyReadsAsWithCrLf) {
  Line(0, 0, 3, 4, kLineDashed);
  Circle(1, 1, 2);
  std::string text = EncodeBmiV1(drawing, 0, nullptr);
  std::erase(text, '\r');
  const std::string path = Path("LF.BMI");
  std::ofstream(path, std::ios::binary) << text;
  drawing.Reset();
  const BmiReadResult r = ReadBmiV1(drawing, path);
  EXPECT_TRUE(r.opened);
  ASSERT_EQ(drawing.Count(), 2);
  ExpectEntity(drawing, 0, {kEntityLine, kLineDashed, {0, 0, 3, 4}});
  ExpectEntity(drawing, 1, {kEntityCircle, 0, {1, 1, 2}});
}

}  // namespace bmi_v1_test
}  // namespace orvel::test
