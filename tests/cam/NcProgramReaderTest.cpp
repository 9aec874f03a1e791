// The NC program reader: words and units, modal motion, absolute and incremental moves, G92,
// arcs by centre offset and by radius (with the one message for an arc without a centre), whole
// circles, comments and skipped lines; the NC programs of the shared test data read without a
// fault; a CUT program reads back onto the contour it was cut from.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>

#include "RecordingUi.h"
#include "Rs274Check.h"
#include "cam/NcProgramReader.h"
#include "document/Drawing.h"
#include "document/EntityRecords.h"
#include "document/PlaneGeometry.h"
#include "document/RunState.h"
#include "platform/FileBytes.h"
#include "document/DocumentTolerance.h"

namespace orvel {
namespace nc_program_reader_test {


class NcReader : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(d.Allocate());
    d.Reset();
    TheCurrentAttributes() = CurrentAttributes{};
  }
  struct Shape {
    int type;
    int lineType;
    std::vector<double> v;
  };
  std::vector<Shape> Shapes() const {
    std::vector<Shape> out;
    for (std::int32_t i = 0; i < d.Count(); ++i) {
      const EntityGeometry& g = d.Geometry(i);
      const int type = d.Header(i).Type();
      const int n = type == kEntityLine ? 4 : type == kEntityCircle ? 3 : 5;
      Shape s{type, d.Header(i).LineType(), {}};
      for (int k = 0; k < n; ++k) s.v.push_back(g.D(k));
      out.push_back(s);
    }
    return out;
  }
  void ExpectShape(const Shape& s, int type, std::vector<double> v, int lineType = kNcCutLineType) {
    EXPECT_EQ(s.type, type);
    EXPECT_EQ(s.lineType, lineType);
    ASSERT_EQ(s.v.size(), v.size());
    for (std::size_t k = 0; k < v.size(); ++k) EXPECT_NEAR(s.v[k], v[k], 1e-9) << "value " << k;
  }
  test::RecordingUi ui;
  Drawing d{DrawingLimits{1000, 299}};
};

TEST_F(NcReader, ParsesWordsAndTakesNumbersWithoutPointInThousandths) {
  NcReaderState s;
  EXPECT_EQ(ParseNcBlock("N10 G01 X1000 Y+2.5 I-.5 J R7 z3", s), 8);
  EXPECT_EQ(s.words[0].letter, 'N');
  EXPECT_EQ(s.words[0].value, 10);
  EXPECT_DOUBLE_EQ(s.x, 1);
  EXPECT_DOUBLE_EQ(s.y, 2.5);
  EXPECT_DOUBLE_EQ(s.i, -0.5);
  EXPECT_TRUE(s.hasJ);
  EXPECT_EQ(s.j, 0);
  EXPECT_DOUBLE_EQ(s.r, 0.007);
  EXPECT_EQ(s.words.back().letter, 'Z');
}

TEST_F(NcReader, RapidIsDashedAndLinearSolidWithModalWords) {
  ReadNcProgramText("G90 G00 X10. Y0.\r\nG01 Y10.\r\nX0\r\n", d);
  const auto shapes = Shapes();
  ASSERT_EQ(shapes.size(), 3u);
  ExpectShape(shapes[0], kEntityLine, {0, 0, 10, 0}, kNcRapidLineType);
  ExpectShape(shapes[1], kEntityLine, {10, 0, 10, 10});
  ExpectShape(shapes[2], kEntityLine, {10, 10, 0, 10});
  EXPECT_EQ(TheCurrentAttributes().lineType, 0);
}

TEST_F(NcReader, IncrementalMovesAndG92) {
  ReadNcProgramText("G91 G01 X5.\nX5.\nG92 X0 Y0\nG90 G01 X1. Y1.\n", d);
  const auto shapes = Shapes();
  ASSERT_EQ(shapes.size(), 3u);
  ExpectShape(shapes[1], kEntityLine, {5, 0, 10, 0});
  ExpectShape(shapes[2], kEntityLine, {0, 0, 1, 1});
}

struct ArcCase {
  const char* name;
  const char* program;
  double cx, cy, r, span;
};

TEST_F(NcReader, ArcsByCentreOffsetAndByRadius) {
  const double h = std::sqrt(75.0);
  const ArcCase cases[] = {
      {"half circle by R", "N10 G02 X10. Y0. R5.", 5, 0, 5, kPi},
      {"incremental R", "G91 G02 X10. R5.", 5, 0, 5, kPi},
      {"quarter by IJ", "G03 X-10. Y10. I-10. J0.", -10, 0, 10, kPi / 2},
      {"positive R clockwise", "G02 X10. Y0. R10.", 5, -h, 10, kPi / 3},
      {"negative R clockwise", "G02 X10. Y0. R-10.", 5, h, 10, 5 * kPi / 3},
      {"positive R counter-clockwise", "G03 X10. Y0. R10.", 5, h, 10, kPi / 3},
  };
  for (const ArcCase& c : cases) {
    SCOPED_TRACE(c.name);
    d.Reset();
    ReadNcProgramText(c.program, d);
    const auto shapes = Shapes();
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].type, kEntityArc);
    EXPECT_NEAR(shapes[0].v[0], c.cx, 1e-9);
    EXPECT_NEAR(shapes[0].v[1], c.cy, 1e-9);
    EXPECT_NEAR(shapes[0].v[2], c.r, 1e-9);
    EXPECT_NEAR(shapes[0].v[4] - shapes[0].v[3], c.span, 1e-9);
  }
}

// An arc whose R cannot reach its end point is not drawn, but the block still ends there, so
// the moves after it start from where the program is; the message comes once per program.
TEST_F(NcReader, ArcsWithoutCentreWarnOnceAndTheProgramGoesOnFromTheirEndPoints) {
  ReadNcProgramText("G02 X30. Y0. R5.\nG02 X60. R5.\nG01 X1. Y1.\n", d);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, kNcArcErrorText);
  const auto shapes = Shapes();
  ASSERT_EQ(shapes.size(), 1u);
  ExpectShape(shapes[0], kEntityLine, {60, 0, 1, 1});
}

// A short R arc is its short arc: G02 over a 0.01 mm chord with R0.2 spans 0.05 rad about a
// centre 0.2 mm away (it was drawn about the chord's midpoint).
TEST_F(NcReader, AShortRArcIsDrawnAsItsShortArc) {
  ReadNcProgramText("G02 X0.01 Y0. R0.2\n", d);
  const auto shapes = Shapes();
  ASSERT_EQ(shapes.size(), 1u);
  const double h = std::sqrt(0.04 - 0.005 * 0.005);
  ExpectShape(shapes[0], kEntityArc, {0.005, -h, 0.2, shapes[0].v[3], shapes[0].v[3] + 2 * std::asin(0.025)});
  EXPECT_NEAR(shapes[0].v[3], kPi / 2 - std::asin(0.025), 1e-9);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(NcReader, WholeCircleDwellCommentsAndSkippedLines) {
  ReadNcProgramText("%\nG01 X2. (X50. Y50.)\nG03 I5. J0.\nG04 X1000\n(G01 X9.)\n; G01 X40.\nG01 (to) Y3.\n", d);
  const auto shapes = Shapes();
  ASSERT_EQ(shapes.size(), 3u);
  ExpectShape(shapes[0], kEntityLine, {0, 0, 2, 0});
  ExpectShape(shapes[1], kEntityCircle, {7, 0, 5});
  ExpectShape(shapes[2], kEntityLine, {2, 0, 2, 3});
}

// Lower-case words are plain G-code; a program that writes its coordinates with decimal points
// means whole units by a number without one (X2 is 2 mm, as LinuxCNC reads it), while a program
// without any point keeps the increments; G20 turns inches into millimetres until G21.
TEST_F(NcReader, LowerCaseWordsUnitsAndNumbersWithoutPoint) {
  struct Case {
    const char* name;
    const char* program;
    std::vector<double> last;  // the last line's points
  } cases[] = {
      {"lower case", "g01 x9. y1.\n", {0, 0, 9, 1}},
      {"pointed program", "G01 X1.5\nX2 Y-3\n", {1.5, 0, 2, -3}},
      {"increments only", "G01 X1500\nX2000 Y-3000\n", {1.5, 0, 2, -3}},
      {"inches", "g20\nG01 X1. Y.5\n", {0, 0, 25.4, 12.7}},
      {"inch increments", "G20 G01 X10000 Y5000\n", {0, 0, 25.4, 12.7}},
      {"back to mm", "G20 G01 X1.\nG21 X30.\n", {25.4, 0, 30, 0}},
      {"dwell point ignored", "G04 X1.5\nG01 X1500\n", {0, 0, 1.5, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d.Reset();
    ReadNcProgramText(c.program, d);
    const auto shapes = Shapes();
    ASSERT_FALSE(shapes.empty());
    ExpectShape(shapes.back(), kEntityLine, c.last);
  }
  EXPECT_TRUE(ui.messages.empty());
}

// A program from which no X-Y move is read says so instead of leaving an empty drawing.
// A program with more moves than the drawing holds stops at the limit with one message and
// keeps what was drawn: it showed the capacity message once for every move past the limit
// (400,000 moves: some 80,000 boxes) until the program was killed and every drawing lost.
TEST_F(NcReader, MoreMovesThanTheDrawingHoldsStopAtTheLimitWithOneMessage) {
  std::string program = "G90 G01\n";
  for (int i = 1; i <= 1500; ++i) program += "X" + std::to_string(i) + ". Y" + std::to_string(i % 2) + ".\n";
  program += "G02 X0. Y0. R5.\nG01 X-1. Y-1.\n";  // an arc error past the limit says nothing
  ReadNcProgramText(program, d);
  EXPECT_EQ(d.Count(), 1000);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, kCapacityExceededText);
  EXPECT_EQ(ui.beeps, 1);
  ExpectShape(Shapes().back(), kEntityLine, {999, 1, 1000, 0});
  // A program that reaches the limit exactly loses nothing and says nothing.
  d.Reset();
  ui.messages.clear();
  std::string exact = "G90 G01\n";
  for (int i = 1; i <= 1000; ++i) exact += "X" + std::to_string(i) + ".\n";
  ReadNcProgramText(exact, d);
  EXPECT_EQ(d.Count(), 1000);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(NcReader, AProgramWithoutAnyMoveSaysSo) {
  for (const char* program : {"", "%\n(ONLY A COMMENT)\nG90 G00 Z10.\nM30\n", "G92 X0 Y0\nS1000 M03\n"}) {
    SCOPED_TRACE(program);
    ui.messages.clear();
    ReadNcProgramText(program, d);
    EXPECT_EQ(d.Count(), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kNcNoMoveText);
  }
}

// Every NC program of the shared test data reads without a fault, and each motion block
// that moves the tool adds something.
TEST_F(NcReader, SharedTestProgramsReadBack) {
  const char* root = std::getenv("ORVEL_TESTDATA");
  if (root == nullptr || !std::filesystem::exists(root)) GTEST_SKIP() << "ORVEL_TESTDATA is not set or missing";
  int programs = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    std::string ext = entry.path().extension().string();
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (ext != ".NC" && ext != ".NGC" && ext != ".GCODE") continue;
    const FileReadResult file = ReadFileBytes(entry.path().string(), std::size_t{64} << 20);
    ASSERT_EQ(file.status, FileReadResult::Status::Ok) << entry.path();
    Drawing big{DrawingLimits{30000, 8999}};
    ASSERT_TRUE(big.Allocate());
    big.Reset();
    ReadNcProgramText(file.bytes, big);
    EXPECT_GT(big.Count(), 0) << entry.path();
    ++programs;
  }
  if (programs == 0) GTEST_SKIP() << "no NC programs in " << root;
}

// LinuxCNC's sample programs (lower-case words, numbers without points meaning inches, G20)
// read back as the moves LinuxCNC's own interpreter reports, converted to millimetres: every
// rs274 move in X-Y is one drawn line (dashed for a rapid) or arc, in order, with the same end
// point and centre. The tool table gives every tool a zero diameter, so the compensated part of
// comp-g1 runs on the programmed path the drawing shows.
TEST_F(NcReader, LinuxCncSampleProgramsReadBackAsRs274InterpretsThem) {
  const char* root = std::getenv("ORVEL_TESTDATA");
  if (root == nullptr || !std::filesystem::exists(root)) GTEST_SKIP() << "ORVEL_TESTDATA is not set or missing";
  if (!nccheck::Rs274Available()) GTEST_SKIP() << "rs274 (Debian package linuxcnc-uspace) is not installed";
  // The endpoints are exact; rs274 prints centres to 0.0001 of the program's unit.
  constexpr double kEnd = 0.001, kCentre = 0.001 + 0.00005 * 25.4;
  for (const char* name : {"lcnc_cds.ngc", "lcnc_comp-g1.ngc"}) {
    SCOPED_TRACE(name);
    const FileReadResult file = ReadFileBytes((std::filesystem::path(root) / name).string(), std::size_t{1} << 20);
    ASSERT_EQ(file.status, FileReadResult::Status::Ok);
    std::string error;
    const auto canonical = nccheck::Rs274Moves(file.bytes, error, "T1 P1 D0 Z0 ;\nT4 P4 D0 Z0 ;\n");
    ASSERT_TRUE(canonical) << error;
    Drawing big{DrawingLimits{30000, 8999}};
    ASSERT_TRUE(big.Allocate());
    big.Reset();
    ReadNcProgramText(file.bytes, big);
    EXPECT_TRUE(ui.messages.empty());
    Point2 at{0, 0};
    std::int32_t entity = 0;
    int compared = 0;
    for (const nccheck::Move& m : *canonical) {
      const Point2 end{m.x, m.y};
      if (m.kind < 2 && Distance(at, end) < 1e-9) continue;  // a move in Z only
      ASSERT_LT(entity, big.Count()) << "move " << compared;
      const EntityGeometry& g = big.Geometry(entity);
      const int type = big.Header(entity).Type();
      if (m.kind < 2) {
        ASSERT_EQ(type, kEntityLine) << "move " << compared;
        EXPECT_EQ(big.Header(entity).LineType(), m.kind == 0 ? kNcRapidLineType : kNcCutLineType);
        EXPECT_NEAR(g.D(0), at.x, kEnd);
        EXPECT_NEAR(g.D(1), at.y, kEnd);
        EXPECT_NEAR(g.D(2), end.x, kEnd) << "move " << compared;
        EXPECT_NEAR(g.D(3), end.y, kEnd) << "move " << compared;
      } else {
        ASSERT_EQ(type, kEntityArc) << "move " << compared;
        EXPECT_NEAR(g.D(0), m.cx, kCentre) << "move " << compared;
        EXPECT_NEAR(g.D(1), m.cy, kCentre) << "move " << compared;
        // Stored counter-clockwise: a clockwise move runs from the arc's end to its start.
        const Point2 from = m.kind == 3 ? at : end, to = m.kind == 3 ? end : at;
        const double a = g.D(3), b = g.D(4), r = g.D(2);
        EXPECT_NEAR(g.D(0) + r * std::cos(a), from.x, kEnd) << "move " << compared;
        EXPECT_NEAR(g.D(1) + r * std::sin(a), from.y, kEnd) << "move " << compared;
        EXPECT_NEAR(g.D(0) + r * std::cos(b), to.x, kEnd) << "move " << compared;
        EXPECT_NEAR(g.D(1) + r * std::sin(b), to.y, kEnd) << "move " << compared;
      }
      at = end;
      ++entity;
      ++compared;
    }
    EXPECT_EQ(entity, big.Count());
    EXPECT_GT(compared, 10);
  }
}

}  // namespace nc_program_reader_test
}  // namespace orvel
