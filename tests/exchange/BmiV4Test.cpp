// "BMI V4.0": the writer against a golden file, a written drawing read back, the refusal of a
// single-precision file, and hand-made records: the dimension types, parallel legs, damaged
// values, records that leave values out, texts, and a file that ends inside a record.
#include <gtest/gtest.h>

#include <numbers>

#include "BmiFixture.h"
#include "EntityDump.h"
#include "exchange/BmiNumbers.h"
#include "document/DocumentTolerance.h"

namespace orvel::test {
namespace bmi_v4_test {

// The V4 reader demands this line: a text without it is refused as the wrong dialect, an empty one
// included. The V1 reader stops where it meets the same line.
const std::string kMarker = "********** BMI DOUBLE DATA FORMAT **********";

// Numbers go through the writer's own formatter, so hand-made records carry them in the form a
// written file has.
std::string D(double v) { return FormatBmiDouble(v); }
// The comma belongs to the format: a pair joined by a semicolon counts as a damaged value and
// costs the whole record.
std::string P(double x, double y) { return D(x) + "," + D(y); }

class BmiV4Test : public BmiTest {
 protected:
  // Puts the marker in front and ends every line with CR LF, but adds no closing ENDV. A case has
  // to give that line itself, or its last record is never appended.
  BmiReadResult Read(std::vector<std::string> lines) {
    std::string text = kMarker + "\r\n";
    for (const std::string& l : lines) text += l + "\r\n";
    return DecodeBmiV4(drawing, Bytes(text));
  }
};

TEST_F(BmiV4Test, WriterGivesTheGoldenFileOfPointsLinesCirclesArcsAndLinearDimensions) {
  BuildGoldenDrawing();
  // Compared as one string, so line ends and trailing blanks count too.
  EXPECT_EQ(EncodeBmiV4(drawing, 0), Fixture("bmi/golden40.bmw"));
}

TEST_F(BmiV4Test, AWrittenDrawingReadBackKeepsItsShapesAndDimensionValuesButNoPoints) {
  BuildGoldenDrawing();
  const std::string file = EncodeBmiV4(drawing, 0);
  // Emptied first, so that the four entities counted below can come only from the file.
  drawing.Reset();
  const BmiReadResult r = DecodeBmiV4(drawing, Bytes(file));
  EXPECT_TRUE(r.opened);
  ASSERT_EQ(drawing.Count(), 4);
  ExpectEntity(drawing, 0, {kEntityLine, kLineDashed, {0, 0, 10, 5}});
  ExpectEntity(drawing, 1, {kEntityCircle, kLineDotted, {5, 5, 2.5}});
  ExpectEntity(drawing, 2, {kEntityArc, kLineSolid, {0, 0, 4, 0, kPi / 2}});
  // The text point returns exactly as (50, 30), without the 0.01 shift of the V1 reader, and the
  // text without its tolerances.
  ExpectEntity(drawing, 3, {kEntityLinearDim, 0, {50, 30, 40, 20, 60, 20, 0, 1}, {"20", "", ""}});
  // The value our writer calls "DOMV" comes back.
  EXPECT_EQ(drawing.Geometry(3).DW(8), 20.0);
}

TEST_F(BmiV4Test, ASingleFormatFileIsRefusedAndNothingIsRead) {
  BuildGoldenDrawing();
  const std::string single = EncodeBmiV1(drawing, 0, nullptr);
  drawing.Reset();
  const BmiReadResult r = DecodeBmiV4(drawing, Bytes(single));
  EXPECT_TRUE(r.wrongDialect);
  EXPECT_EQ(drawing.Count(), 0);
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].text, kBmiSingleFormatText);
  EXPECT_EQ(ui.Messages()[0].icon, MsgIcon::Error);
  // Clears the first refusal's message, so that the count of one below belongs to the empty file
  // alone.
  ui.Clear();
  DecodeBmiV4(drawing, Bytes(std::string()));  // an empty file has no marker either
  EXPECT_EQ(ui.Messages().size(), 1u);
}

TEST_F(BmiV4Test, RecordsAppendTheirEntityAtTheFirstLineThatIsNotBlankLed) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<EntityDump> want;
  };
  // Any line that does not start with a blank closes the record before it; here ENDV does so for
  // the last one.
  const std::string end = "ENDV";
  // Two values are derived. An arc from 270° to 45° has its start beyond its end, so the start
  // drops by a full turn to -90°. For the angle dimension, the leg through (10, 0) at 180° and the
  // one through (0, 5) at 270° cross at (0, 0), which becomes the centre; the last two numbers, 10
  // and 5, are the distances of the leg points from it. Legs at 0° and 180° have no single
  // crossing, hence no entity. A text ends at its TAB: "10\t(ref)" gives "10".
  const Case cases[] = {
      {"line, then a circle in the line type the line set",
       {"LINE", " LTYP 4", " STXY " + P(1, 2), " EDXY " + P(3, 4), "CIRC", " RADS " + D(2), " CTRP " + P(5, 6), end},
       {{kEntityLine, kLineDotted, {1, 2, 3, 4}}, {kEntityCircle, kLineDotted, {5, 6, 2}}}},
      {"arc across 0 degrees",
       {"CIRC", " IIPT 2", " RADS " + D(1), " CTRP " + P(0, 0), " SANG " + D(270), " EANG " + D(45), end},
       {{kEntityArc, 0, {0, 0, 1, -kPi / 2, kPi / 4}}}},
      {"a point record is passed over", {"PONT", " LTYP 3", " PTXY " + P(1, 1), end}, {}},
      {"a damaged value ends the record, the next one reads",
       {"LINE", " STXY 1.0;2.0", " EDXY " + P(3, 4), "LINE", " STXY " + P(0, 0), " EDXY " + P(0, 5), end},
       {{kEntityLine, 0, {0, 0, 0, 5}}}},
      {"a record without a value takes 0, not the previous record's",
       {"LINE", " STXY " + P(1, 1), " EDXY " + P(2, 2), "LINE", " EDXY " + P(3, 3), end},
       {{kEntityLine, 0, {1, 1, 2, 2}}, {kEntityLine, 0, {0, 0, 3, 3}}}},
      {"the file ends inside the last record", {"LINE", " STXY " + P(1, 1), " EDXY " + P(2, 2)}, {}},
      {"linear dimension",
       {"DIMI", " ITYP 1", " TXTP " + P(5, 6), " EXY1 " + P(0, 0), " EXY2 " + P(10, 0),
        " EAB1 " + P(0, 1), " DIMV " + D(10), " TEXT 10\t(ref)", end},
       {{kEntityLinearDim, 0, {5, 6, 0, 0, 10, 0, 0, 1}, {"10", "", ""}}}},
      {"radius and diameter dimensions",
       {"DIMI", " ITYP 5", " TXTP " + P(9, 0), " CTRP " + P(1, 0), " RADS " + D(4), " TEXT R4", "DIMI",
        " ITYP 6", " TXTP " + P(0, 9), " CTRP " + P(0, 1), " RADS " + D(3), " TEXT D6", end},
       {{kEntityRadiusDim, 0, {9, 0, 1, 0, 4, 0, 0, 0}, {"R4", "", ""}},
        {kEntityDiameterDim, 0, {0, 9, 0, 1, 3, 0, 0, 0}, {"D6", "", ""}}}},
      {"angle dimension from two legs",
       {"DIMI", " ITYP 7", " TXTP " + P(3, 3), " EXY1 " + P(10, 0), " EXY2 " + P(0, 5), " ANG1 " + D(180),
        " ANG2 " + D(270), " TEXT 90!", end},
       {{kEntityAngleDim, 0, {3, 3, 0, 0, kPi, 3 * kPi / 2, 10, 5}, {"90!", "", ""}}}},
      {"parallel legs add nothing, the next record reads",
       {"DIMI", " ITYP 7", " EXY1 " + P(0, 0), " EXY2 " + P(0, 5), " ANG1 " + D(0), " ANG2 " + D(180),
        "LINE", " STXY " + P(0, 0), " EDXY " + P(1, 0), end},
       {{kEntityLine, 0, {0, 0, 1, 0}}}},
      {"a dimension of type 4 adds nothing",
       {"DIMI", " ITYP 4", " TXTP " + P(1, 1), " TEXT x", end}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drawing.Reset();
    // Records without an LTYP take the line type in force, so each case must start from the same
    // one.
    TheCurrentAttributes().lineType = kLineSolid;
    Read(c.lines);
    ASSERT_EQ(drawing.Count(), static_cast<std::int32_t>(c.want.size()));
    for (std::size_t i = 0; i < c.want.size(); ++i) ExpectEntity(drawing, static_cast<std::int32_t>(i), c.want[i]);
    // The reader puts the caller's line type back, even after an LTYP 4 or a file that ends inside
    // a record.
    EXPECT_EQ(TheCurrentAttributes().lineType, kLineSolid);
  }
}

// The value's place depends on the type: words 8 and 9 for ITYP 3, words 6 and 7 for the diameter,
// whose text index follows in word 8. The two values differ, so one carried over from the first
// record would show.
TEST_F(BmiV4Test, BothSpellingsOfTheValueKeyFillTheValueWords) {
  for (const char* key : {" DIMV ", " DOMV "}) {
    SCOPED_TRACE(key);
    drawing.Reset();
    Read({"DIMI", " ITYP 3", " TXTP " + P(5, 6), std::string(key) + D(12.25), "DIMI", " ITYP 6",
          " RADS " + D(2), std::string(key) + D(4.5), "ENDV"});
    ASSERT_EQ(drawing.Count(), 2);
    EXPECT_EQ(drawing.Geometry(0).DW(8), 12.25);
    EXPECT_EQ(drawing.Geometry(1).DW(6), 4.5);
    EXPECT_EQ(drawing.Geometry(1).I(8), -1);  // no text
  }
}

TEST_F(BmiV4Test, TheEntityLimitIsReportedOnceAndEndsTheReading) {
  // The Read helper fills the fixture's drawing, so this small one of three entities needs its
  // text built here, marker included.
  Drawing small{DrawingLimits{3, 40}, DrawingSettings{}};
  small.Allocate();
  small.Reset();
  std::string text = kMarker + "\r\n";
  // Six circles for three places: a circle is appended only when the next record's line arrives,
  // so the fourth is the first to find the drawing full. The two after it must not add messages of
  // their own.
  for (int k = 1; k <= 6; ++k) text += CrLf({"CIRC", " RADS " + D(k), " CTRP " + P(0, 0)});
  text += "ENDV\r\n";
  const BmiReadResult r = DecodeBmiV4(small, Bytes(text));
  EXPECT_TRUE(r.limitReached);
  EXPECT_EQ(small.Count(), 3);
  EXPECT_EQ(ui.Messages().size(), 1u);
}

}  // namespace bmi_v4_test
}  // namespace orvel::test
