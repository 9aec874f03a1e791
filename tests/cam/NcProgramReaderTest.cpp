// The NC program reader: words and units, modal motion, absolute and incremental moves, G92,
// arcs by centre offset and by radius (with the one message for an arc without a centre), whole
// circles, comments and skipped lines; the NC programs of the shared test data read without a
// fault; a CUT program reads back onto the contour it was cut from. LinuxCNC's own interpreter
// rs274 judges what LinuxCNC programs draw: G92, polar words, drilling cycles, parameters,
// O-word flow, other planes, and the sample programs LinuxCNC ships.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <optional>
#include <random>
#include <thread>

#include "../support/MissingTool.h"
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
      {"a number read as far as it goes", "G01 X1.5.3 Y2-7\n", {0, 0, 1.5, 2}},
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
  if (root == nullptr || !std::filesystem::exists(root)) ORVEL_SKIP_OR_FAIL("ORVEL_TESTDATA is not set or missing");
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
  if (programs == 0) ORVEL_SKIP_OR_FAIL(std::string("no NC programs in ") + root);
}

/// Empty when the drawing holds the moves rs274 reports for the program, in order: every move
/// in X-Y one drawn line (dashed for a rapid), arc or (for a whole turn) circle with the same
/// ends and centre; else where they part.
std::string CompareWithRs274(const std::vector<nccheck::Move>& canonical, const Drawing& big) {
  // rs274 prints ends and centres to 0.0001 of the program's unit: half of that in inches, and
  // what the reader's own arithmetic leaves.
  constexpr double kEnd = 0.001 + 0.00005 * 25.4, kCentre = kEnd;
  // Far below what rs274 prints, far above what a shifted zero leaves of a move in Z only.
  constexpr double kSamePoint = 1e-6;
  Point2 at{0, 0}, origin{0, 0};
  std::int32_t entity = 0;
  int compared = 0;
  const auto near = [](double a, double b, double t) { return std::fabs(a - b) <= t; };
  for (const nccheck::Move& m : canonical) {
    // A G92 or a coordinate system moved the program zero: the tool stands where it stood.
    at = {at.x + origin.x - m.originX, at.y + origin.y - m.originY};
    origin = {m.originX, m.originY};
    const Point2 end{m.x, m.y};
    if (m.kind < 2 && Distance(at, end) < kSamePoint) continue;  // a move in Z only
    const EntityGeometry& g = big.Geometry(std::min(entity, big.Count() - 1));
    const int type = big.Header(std::min(entity, big.Count() - 1)).Type();
    char seen[240];
    std::snprintf(seen, sizeof seen, " (rs274 kind %d from %.4f, %.4f to %.4f, %.4f centre %.4f, %.4f; drawn %d: %.4f %.4f %.4f %.4f %.4f)",
                  m.kind, at.x, at.y, end.x, end.y, m.cx, m.cy, type, g.D(0), g.D(1), g.D(2), g.D(3), g.D(4));
    const std::string where = "move " + std::to_string(compared) + seen + ": ";
    if (entity >= big.Count()) return where + "not drawn";
    if (m.kind < 2) {
      if (type != kEntityLine) return where + "not a line";
      if (big.Header(entity).LineType() != (m.kind == 0 ? kNcRapidLineType : kNcCutLineType)) return where + "line type";
      if (!near(g.D(0), at.x, kEnd) || !near(g.D(1), at.y, kEnd) || !near(g.D(2), end.x, kEnd) ||
          !near(g.D(3), end.y, kEnd))
        return where + "line ends";
    } else if (Distance(at, end) < kSamePoint) {
      // A whole turn is drawn as a circle.
      if (type != kEntityCircle) return where + "not a circle";
      if (!near(g.D(0), m.cx, kCentre) || !near(g.D(1), m.cy, kCentre)) return where + "circle centre";
      if (!near(g.D(2), Distance(at, {m.cx, m.cy}), kCentre)) return where + "circle radius";
    } else {
      if (type != kEntityArc) return where + "not an arc";
      if (!near(g.D(0), m.cx, kCentre) || !near(g.D(1), m.cy, kCentre)) return where + "arc centre";
      // Stored counter-clockwise: a clockwise move runs from the arc's end to its start.
      const Point2 from = m.kind == 3 ? at : end, to = m.kind == 3 ? end : at;
      const double a = g.D(3), b = g.D(4), r = g.D(2);
      if (!near(g.D(0) + r * std::cos(a), from.x, kEnd) || !near(g.D(1) + r * std::sin(a), from.y, kEnd) ||
          !near(g.D(0) + r * std::cos(b), to.x, kEnd) || !near(g.D(1) + r * std::sin(b), to.y, kEnd))
        return where + "arc ends";
    }
    at = end;
    ++entity;
    ++compared;
  }
  if (entity != big.Count()) return "the drawing has " + std::to_string(big.Count() - entity) + " more";
  if (compared == 0) return "no move";
  return {};
}

/// Empty when the program read into d (emptied first) says nothing and draws the moves rs274
/// makes of it; else what went wrong.
std::string ReadAsRs274Runs(const std::string& program, Drawing& d, test::RecordingUi& ui) {
  std::string error;
  const auto canonical = nccheck::Rs274Moves(program, error);
  if (!canonical) return error;
  d.Reset();
  ui.messages.clear();
  ReadNcProgramText(program, d);
  if (!ui.messages.empty()) return "said " + ui.messages[0].text;
  return CompareWithRs274(*canonical, d);
}

/// A program and the name its case goes by.
struct NamedProgram {
  const char* name;
  const char* program;
};

/// Each program drawn as rs274 moves (ReadAsRs274Runs), a failure naming its case.
void ExpectEachReadAsRs274Runs(std::initializer_list<NamedProgram> cases, Drawing& d, test::RecordingUi& ui) {
  for (const NamedProgram& c : cases) EXPECT_EQ(ReadAsRs274Runs(c.program, d, ui), "") << c.name;
}

// LinuxCNC's sample programs (lower-case words, numbers without points meaning inches, G20)
// read back as the moves LinuxCNC's own interpreter reports, converted to millimetres: every
// rs274 move in X-Y is one drawn line (dashed for a rapid) or arc, in order, with the same end
// point and centre. The tool table gives every tool a zero diameter, so the compensated part of
// comp-g1 runs on the programmed path the drawing shows.
TEST_F(NcReader, LinuxCncSampleProgramsReadBackAsRs274InterpretsThem) {
  const char* root = std::getenv("ORVEL_TESTDATA");
  if (root == nullptr || !std::filesystem::exists(root)) ORVEL_SKIP_OR_FAIL("ORVEL_TESTDATA is not set or missing");
  if (!nccheck::Rs274Available()) ORVEL_SKIP_OR_FAIL("rs274 (Debian package linuxcnc-uspace) is not installed");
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
    EXPECT_EQ(CompareWithRs274(*canonical, big), "");
    EXPECT_GT(big.Count(), 10);
  }
}

/// rs274's tool table for the samples: tools 1-256 of zero diameter, so that a compensated
/// path runs where it is programmed, as the drawing shows it.
std::string ZeroDiameterToolTable() {
  std::string table;
  for (int t = 1; t <= 256; ++t) table += "T" + std::to_string(t) + " P" + std::to_string(t) + " D0 Z0 ;\n";
  return table;
}

/// rs274's moves of each program (nullopt with its complaint where it refuses one), run a few
/// at a time: starting rs274 is most of the time it takes.
std::vector<std::optional<std::vector<nccheck::Move>>> Rs274MovesOfEach(const std::vector<std::string>& programs,
                                                                        const std::string& toolTable,
                                                                        std::vector<std::string>& errors) {
  constexpr unsigned kAtOnce = 4;
  std::vector<std::optional<std::vector<nccheck::Move>>> moves(programs.size());
  errors.assign(programs.size(), {});
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;
  for (unsigned k = 0; k < kAtOnce; ++k)
    workers.emplace_back([&] {
      for (std::size_t i = next++; i < programs.size(); i = next++)
        moves[i] = nccheck::Rs274Moves(programs[i], errors[i], toolTable);
    });
  for (std::thread& t : workers) t.join();
  return moves;
}

/// A sample program of LinuxCNC, by its path below /usr/share (Debian's linuxcnc-uspace), and
/// why it still reads otherwise than rs274 runs it (nullptr: it reads alike).
struct LinuxCncSample {
  const char* path;
  const char* differs;
};

constexpr const char* kXzArcs = "arcs in the XZ or YZ plane: drawn as seen from above, with the message that says so";
constexpr const char* kLathe = "a lathe program (G18): its arcs in the XZ plane are drawn as seen from above, with the "
                               "message that says so, and its turning and threading cycles are not expanded";
constexpr const char* kNoPoint = "numbers without a decimal point throughout: read in the least increment, as this "
                                 "program's integer posts write them, where rs274 reads whole units";
constexpr const char* kNoPointG10 = "numbers without a decimal point throughout (read in the least increment), and "
                                    "G10 L2 moves the program zero, which the reader does not follow";
constexpr const char* kSplines = "G5.1 splines: drawn as a straight move to their end";

// Every sample program linuxcnc-uspace ships that rs274 runs by itself (given a tool table of
// zero diameters) and that moves in X-Y, as Debian 12 ships them: the rest call subroutine
// files of a machine's configuration or stop on its M codes. Each is drawn as rs274 moves: every
// move one drawn line, arc or circle, in order, with nothing said; those with a reason still
// differ, for that reason, and one that comes to read alike must lose it.
constexpr LinuxCncSample kLinuxCncSamples[] = {
    {"linuxcnc/ncfiles/3D_Chips.ngc", nullptr},
    {"linuxcnc/ncfiles/3dtest.ngc", kXzArcs},
    {"linuxcnc/ncfiles/arcspiral.ngc", nullptr},
    {"linuxcnc/ncfiles/b-index.ngc", kNoPoint},
    {"linuxcnc/ncfiles/cds.ngc", nullptr},
    {"linuxcnc/ncfiles/comp-g1.ngc", nullptr},
    {"linuxcnc/ncfiles/comp.ngc", kXzArcs},
    {"linuxcnc/ncfiles/comp311.ngc", nullptr},
    {"linuxcnc/ncfiles/comp311_2.ngc", nullptr},
    {"linuxcnc/ncfiles/daisy.ngc", nullptr},
    {"linuxcnc/ncfiles/flowsnake.ngc", nullptr},
    {"linuxcnc/ncfiles/g76.ngc", kLathe},
    {"linuxcnc/ncfiles/gmoccapy_2_tools_with_cutter_radius_compensation.ngc", nullptr},
    {"linuxcnc/ncfiles/gridprobe.ngc", nullptr},
    {"linuxcnc/ncfiles/hole-circle.ngc", nullptr},
    {"linuxcnc/ncfiles/lathe-g76.ngc", kLathe},
    {"linuxcnc/ncfiles/lathe_g70_71_demo.ngc", kLathe},
    {"linuxcnc/ncfiles/lathe_g7x_face_boring.ngc", kLathe},
    {"linuxcnc/ncfiles/lathe_g7x_quadrants.ngc", kLathe},
    {"linuxcnc/ncfiles/lathe_pawn.ngc", kLathe},
    {"linuxcnc/ncfiles/lathecomp.ngc", kLathe},
    {"linuxcnc/ncfiles/mmount.ngc", nullptr},
    {"linuxcnc/ncfiles/plasmatest.ngc", nullptr},
    {"linuxcnc/ncfiles/polar.ngc", nullptr},
    {"linuxcnc/ncfiles/skeleton.ngc", "G4 P.001 G0 X1.0 Y1.0: a G04 block ends at the dwell, as the reader takes "
                                      "G04's X for the time, where LinuxCNC also moves"},
    {"linuxcnc/ncfiles/smartprobe.ngc", "its loops wait for probe results (G38), which only a machine gives: the "
                                        "read stops at its budget with the capacity message"},
    {"linuxcnc/ncfiles/spiral.ngc", nullptr},
    {"linuxcnc/ncfiles/systems.ngc", kSplines},
    {"linuxcnc/ncfiles/threading.ngc", nullptr},
    {"linuxcnc/ncfiles/tort.ngc", kXzArcs},
    {"linuxcnc/ncfiles/useful-subroutines.ngc", nullptr},
    {"doc/linuxcnc/examples/sample-configs/sim/axis/remap/extend-builtins/nc_files/examples.ngc", nullptr},
    {"doc/linuxcnc/examples/sample-configs/sim/axis/remap/manual-toolchange-with-tool-length-switch/nc_files/tcdemo.ngc",
     kSplines},
    {"doc/linuxcnc/examples/sample-configs/sim/axis/vismach/puma/puma_cube.ngc", kNoPointG10},
    {"doc/linuxcnc/examples/sample-configs/sim/axis/vismach/puma/puma_seam_weld.ngc", kNoPointG10},
    {"doc/linuxcnc/examples/sample-configs/sim/craftsman/screens/craftsmancnc.ngc", nullptr},
    {"doc/linuxcnc/examples/sample-configs/sim/gmoccapy/non_trivial_kinematics/table-rotary-tilting/examples/boat-xyzac.ngc",
     nullptr},
    {"doc/linuxcnc/examples/sample-configs/sim/gmoccapy/non_trivial_kinematics/table-rotary-tilting/examples/boat-xyzbc.ngc",
     nullptr},
    {"doc/linuxcnc/examples/sample-configs/sim/gmoccapy/non_trivial_kinematics/table-rotary-tilting/examples/"
     "impeller-7bl-xyzac.ngc",
     nullptr},
};

TEST_F(NcReader, LinuxCncShippedSamplesReadBackAsRs274RunsThem) {
  if (!nccheck::Rs274Available()) ORVEL_SKIP_OR_FAIL("rs274 (Debian package linuxcnc-uspace) is not installed");
  std::vector<std::string> texts;
  for (const LinuxCncSample& sample : kLinuxCncSamples) {
    const std::string path = std::string("/usr/share/") + sample.path;
    if (!std::filesystem::exists(path)) ORVEL_SKIP_OR_FAIL(path + " is missing (Debian package linuxcnc-uspace)");
    const FileReadResult file = ReadFileBytes(path, std::size_t{4} << 20);
    ASSERT_EQ(file.status, FileReadResult::Status::Ok) << path;
    texts.push_back(file.bytes);
  }
  std::vector<std::string> errors;
  const auto moves = Rs274MovesOfEach(texts, ZeroDiameterToolTable(), errors);
  Drawing big{DrawingLimits{30000, 8999}};
  ASSERT_TRUE(big.Allocate());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const LinuxCncSample& sample = kLinuxCncSamples[i];
    ASSERT_TRUE(moves[i]) << sample.path << ": " << errors[i];
    big.Reset();
    ui.messages.clear();
    ReadNcProgramText(texts[i], big);
    const std::string difference = !ui.messages.empty() ? "said " + ui.messages[0].text : CompareWithRs274(*moves[i], big);
    if (sample.differs == nullptr) EXPECT_TRUE(difference.empty()) << sample.path << ": " << difference;
    else EXPECT_FALSE(difference.empty()) << sample.path << " now reads as rs274 runs it, not: " << sample.differs;
  }
}

// A program that sets numbered and named parameters and computes its coordinates in brackets
// (LinuxCNC's way) is drawn where rs274 moves the tool; it once read every such word as 0 and
// ended with "ＮＣファイルに移動指令がありません". A block's settings take effect after the
// block, as LinuxCNC reads them.
TEST_F(NcReader, ParametersAndExpressionsAreEvaluatedAsRs274Does) {
  if (!nccheck::Rs274Available()) ORVEL_SKIP_OR_FAIL("rs274 (Debian package linuxcnc-uspace) is not installed");
  ExpectEachReadAsRs274Runs(
      {
        {"numbered", "G21 G90 F100\n#1=10\n#2=[#1*2] #1=3\nG0 X#1 Y0\nG1 X#2 Y[#1+#2/4]\nG1 X-#1 Y-[#2-5]\nM2\n"},
        {"named and indirect", "G21 F100\n#<width>=12.5\n#5=7\n#7=2\nG1 X#<width> Y##5\nG1 X[#<width>*2] Y[10 MOD 4]\nM2\n"},
        {"functions", "G21 F100\n#1=30\nG1 X[10*COS[#1]] Y[10*SIN[#1]]\nG1 X[ABS[-4]+SQRT[9]] Y[ATAN[1]/[1]]\n"
                      "G1 X[FIX[2.7]+FUP[0.2]+ROUND[1.5]] Y[2**3]\nG2 X[#1/3] Y0 R[#1/6]\nM2\n"},
        {"inches", "G20 F10\n#1=0.5\nG1 X#1 Y[#1*2]\nG3 X0 Y0 I[-#1/2] J[-#1]\nM2\n"},
      },
      d, ui);
}

// A program's O-word flow is drawn as rs274 runs it: subroutines with their arguments, local
// parameters and return values, if/elseif/else, while, do-while and repeat loops with break and
// continue, calls nested and recursive. The flow words were left out one by one and everything
// between them drawn once, in file order: loop bodies with their first values, subroutines
// where they were defined and the else branch that never runs.
TEST_F(NcReader, OWordFlowIsDrawnAsRs274RunsIt) {
  if (!nccheck::Rs274Available()) ORVEL_SKIP_OR_FAIL("rs274 (Debian package linuxcnc-uspace) is not installed");
  ExpectEachReadAsRs274Runs(
      {
        {"every kind of flow word",
         "G21 G90 F100\n"
         "o100 sub\n  G1 X[#1] Y[#2]\n  G1 X[#1+#3] Y#2\no100 endsub\n"
         "#<i> = 0\n"
         "o101 while [#<i> LT 4]\n  o100 call [#<i>*10] [5] [4]\n  #<i> = [#<i> + 1]\no101 endwhile\n"
         "o102 if [#<i> EQ 4]\n  G1 X0 Y20\no102 else\n  G1 X29.5 Y20\no102 endif\n"
         "o103 repeat [2.5]\n  G91 G1 X5\n  G2 X5 Y0 R2.5\no103 endrepeat\n"
         "G90\n"
         "o104 do\n  G1 X[#<i>*3] Y-5\n  #<i> = [#<i> - 1]\no104 while [#<i> GT 0]\n"
         "M2\n"},
        {"scopes and return values",
         "G21 G90 F100\n#1 = 7\n#<x> = 3\n"
         "o<corner> call [2] [4]\nG1 X#1 Y#<x>\nG1 X#<_value> Y#<_depth>\n"
         "o<corner> call [6] [1]\nG1 X#<_value> Y#<_depth>\n"
         "M2\n"
         "o<corner> sub\n  #<x> = [#1 * 10]\n  #<_depth> = [#<_depth> + 1]\n  o<side> call [#<x>]\n"
         "  G1 X#<x> Y#2\no<corner> endsub [#<_value> + 1]\n"
         "O<Side> SUB\n  o10 if [#1 GT 50]\n    G1 X1 Y1\n  o10 elseif [#1 GT 10]\n    G1 X#1 Y2\n"
         "  o10 else\n    G1 X3 Y3\n  o10 endif\n  o<side> return [#1 / 2]\n  G1 X99 Y99\no<side> endsub\n"},
        {"break, continue and recursion",
         "G21 G90 F100\n#1 = 0\n"
         "o1 while [#1 LT 10]\n  #1 = [#1 + 1]\n"
         "  o2 if [#1 EQ 2]\n    o1 continue\n  o2 endif\n"
         "  o3 if [#1 EQ 5]\n    o1 break\n  o3 endif\n"
         "  #2 = 0\n  o4 while [#2 LT #1]\n    G1 X[#1*10+#2] Y[#2]\n    #2 = [#2 + 1]\n  o4 endwhile\n"
         "o1 endwhile\n"
         "#3 = 0\n"
         "o7 do\n  #3 = [#3 + 1]\n"
         "  o8 if [#3 EQ 2]\n    o7 continue\n  o8 endif\n"
         "  o9 if [#3 EQ 4]\n    o7 break\n  o9 endif\n"
         "  G1 X#3 Y-10\n"
         "o7 while [#3 LT 10]\n"
         "o5 sub\n  G1 X[-#1] Y[#1]\n  o6 if [#1 GT 1]\n    o5 call [#1 - 1]\n  o6 endif\n"
         "  G1 X[-#1] Y[-#1]\no5 endsub\n"
         "N10 o5 call [4]\n"
         "M2\n"},
        // LinuxCNC's own rules, as its interpreter has them: a continue skips to the next O-word
        // of its label (here a break), a break out of a while leaves a mark that ends the next do
        // loop after one pass, and a continue in a do loop one that sends a later break round
        // its loop again.
        {"a continue skips to the next word of its label",
         "G21 G90 F100\n#3 = 0\n"
         "o7 do\n  #3 = [#3 + 1]\n  o8 if [#3 EQ 2]\n    o7 continue\n  o8 endif\n"
         "  o9 if [#3 EQ 4]\n    o7 break\n  o9 endif\n  G1 X#3 Y-10\no7 while [#3 LT 10]\n"
         "G1 X0 Y0\nM2\n"},
        {"a break's mark ends the next do loop",
         "G21 G90 F100\no1 while [1]\n  G1 X1\n  o1 break\no1 endwhile\n"
         "#2 = 0\no2 do\n  #2 = [#2 + 1]\n  G1 Y#2\no2 while [#2 LT 3]\nM2\n"},
        {"a continue's mark sends a break round",
         "G21 G90 F100\n#1 = 0\n"
         "o1 do\n  #1 = [#1 + 1]\n  o3 if [#1 EQ 1]\n    o1 continue\n  o3 endif\no1 while [#1 LT 2]\n"
         "#2 = 0\no2 while [#2 LT 5]\n  #2 = [#2 + 1]\n  G1 X#2\n"
         "  o4 if [#2 EQ 2]\n    o2 break\n  o4 endif\no2 endwhile\nG1 Y1\nM2\n"},
      },
      d, ui);
}

/// A random program of LinuxCNC's O-word flow that ends: subroutines (the later calling the
/// earlier) with arguments and return values, ifs with elseif and else, while, do and repeat
/// loops with breaks and continues under conditions, nested; every move goes somewhere new.
class FlowProgram {
 public:
  explicit FlowProgram(unsigned seed) : random_(seed) {}

  std::string Make() {
    std::string subs, main = "G21 G90 F100\n#<_m> = 0\n";
    const int subCount = Pick(0, 3);
    for (int k = 0; k < subCount; ++k) {
      subs += "o<s" + std::to_string(k) + "> sub\n#<own> = [#1 + 1]\n";
      subs += Body(2, k, {});
      subs += Pick(0, 1) ? "o<s" + std::to_string(k) + "> return [#<own> * 2]\n" : "";
      subs += "o<s" + std::to_string(k) + "> endsub\n";
    }
    main += Body(3, subCount, {}) + Move();  // one move at least
    return subs + main + "M2\n";
  }

 private:
  enum class LoopKind { While, Do, Repeat };
  struct Loop {
    std::string label;
    LoopKind kind;
  };

  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  std::string Move() {
    return "#<_m> = [#<_m> + 1]\nG" + std::to_string(Pick(0, 1)) + " X#<_m> Y[#<_m> MOD 7 + #<_value>]\n";
  }

  /// Statements at nesting depth; the loops they stand in (innermost last) may be broken out of
  /// or continued when they are while or do loops.
  std::string Body(int depth, int subs, std::vector<Loop> loops) {
    std::string out;
    for (int n = Pick(1, 3); n > 0; --n) {
      const int kind = depth > 0 ? Pick(0, 6) : 0;
      const std::string o = "o" + std::to_string(++label_);
      const std::string counter = "#<_c" + std::to_string(label_) + ">";
      if (kind <= 1) {
        out += Move();
      } else if (kind == 2) {
        out += o + " if [#<_m> MOD 3 EQ " + std::to_string(Pick(0, 2)) + "]\n" + Body(depth - 1, subs, loops);
        if (Pick(0, 1)) out += o + " elseif [#<_m> GT " + std::to_string(Pick(0, 8)) + "]\n" + Body(depth - 1, subs, loops);
        if (Pick(0, 1)) out += o + " else\n" + Body(depth - 1, subs, loops);
        out += o + " endif\n";
      } else if (kind == 3) {
        out += counter + " = 0\n" + o + " while [" + counter + " LT " + std::to_string(Pick(0, 3)) + "]\n" + counter +
               " = [" + counter + " + 1]\n" + Escape(o, counter, true, loops) +
               Body(depth - 1, subs, Inner(loops, o, LoopKind::While)) + o + " endwhile\n";
      } else if (kind == 4) {
        out += counter + " = 0\n" + o + " do\n" + counter + " = [" + counter + " + 1]\n" + Escape(o, counter, false, loops) +
               Body(depth - 1, subs, Inner(loops, o, LoopKind::Do)) + o + " while [" + counter + " LT " +
               std::to_string(Pick(1, 3)) + "]\n";
      } else if (kind == 5) {
        out += o + " repeat [" + std::to_string(Pick(0, 6) / 2.0) + "]\n" + Body(depth - 1, subs, Inner(loops, o, LoopKind::Repeat)) +
               o + " endrepeat\n";
      } else if (subs > 0) {
        out += "o<s" + std::to_string(Pick(0, subs - 1)) + "> call [" + std::to_string(Pick(0, 9)) + "]\n";
      }
    }
    return out;
  }

  static std::vector<Loop> Inner(std::vector<Loop> loops, const std::string& o, LoopKind kind) {
    loops.push_back({o, kind});
    return loops;
  }

  /// Now and then a break of this loop or an enclosing while or do, or a continue of a while,
  /// under a condition of the loop's counter. (A continue of a do loop leaves a mark that makes
  /// a later repeat start over; inside a repeat rs274 then never ends.)
  std::string Escape(const std::string& o, const std::string& counter, bool isWhile,
                     std::vector<Loop> loops) {
    if (Pick(0, 2) != 0) return {};
    loops.push_back({o, isWhile ? LoopKind::While : LoopKind::Do});
    const bool toContinue = Pick(0, 1) == 1;
    std::vector<std::string> targets;
    for (const auto& [loop, kind] : loops)
      if (kind == LoopKind::While || (kind == LoopKind::Do && !toContinue)) targets.push_back(loop);
    if (targets.empty()) return {};
    const std::string guard = "o" + std::to_string(++label_);
    return guard + " if [" + counter + " EQ " + std::to_string(Pick(1, 2)) + "]\n" +
           targets[Pick(0, static_cast<int>(targets.size()) - 1)] + (toContinue ? " continue\n" : " break\n") +
           guard + " endif\n";
  }

  std::mt19937 random_;
  int label_ = 0;
};

// Random programs of nested O-word flow (seeded, so the same ones every run) are drawn as rs274
// runs them, break and continue marks and all.
TEST_F(NcReader, RandomOWordFlowIsDrawnAsRs274RunsIt) {
  if (!nccheck::Rs274Available()) ORVEL_SKIP_OR_FAIL("rs274 (Debian package linuxcnc-uspace) is not installed");
  constexpr unsigned kPrograms = 30;
  Drawing big{DrawingLimits{30000, 8999}};
  ASSERT_TRUE(big.Allocate());
  for (unsigned seed = 1; seed <= kPrograms; ++seed) {
    const std::string program = FlowProgram(seed).Make();
    EXPECT_EQ(ReadAsRs274Runs(program, big, ui), "") << "seed " << seed << ":\n" << program;
  }
}

// A loop that never ends is followed only as far as the drawing's budget: a while [1] froze the
// program. It stops with the capacity message once and keeps what was drawn, whether the loop
// draws (it fills the drawing) or not.
TEST_F(NcReader, AnEndlessLoopStopsAtTheBudgetWithOneMessage) {
  const struct {
    const char* name;
    const char* program;
    int count;
  } cases[] = {
      {"drawing", "G91 G1 X1.\no1 while [1]\nX1. Y[#1 MOD 2]\n#1 = [#1 + 1]\no1 endwhile\n", 1000},
      {"not drawing", "G1 X1.\no1 do\n#1 = [#1 + 1]\no1 while [1]\nG1 Y1.\n", 1},
      {"repeating", "G1 X1.\no1 repeat [10 ** 12]\no1 endrepeat\nG1 Y1.\n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    d.Reset();
    ui.messages.clear();
    ReadNcProgramText(c.program, d);
    EXPECT_EQ(d.Count(), c.count);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kCapacityExceededText);
  }
}

// G90.1 makes I, J and K the arc centre itself, whatever the distance mode, until G91.1; neither
// changes the distance mode. G90.1 was read as G90 with I and J kept relative to the start
// (G3 X20. Y10. I15. J10. from (10, 10) drawn about (25, 20)), and G91.1 as G91.
TEST_F(NcReader, ArcCentresAreAbsoluteUnderG901AsRs274ReadsThem) {
  if (!nccheck::Rs274Available()) ORVEL_SKIP_OR_FAIL("rs274 (Debian package linuxcnc-uspace) is not installed");
  const char* programs[] = {
      "G21 G90 F100\nG0 X10 Y10\nG90.1\nG3 X20. Y10. I15. J10.\nG91 G2 X-10 Y0 I15 J10\n"
      "G90 G91.1 G3 X20 Y10 I5 J0\nG1 X30 Y10\nG90.1 G2 I25 J10\nG91 G3 X-10 Y0 I25. J10.\nM2\n",
      "G20 F10\nG90.1 G91 G1 X1. Y1.\nG3 X-2. Y0 I0 J1.\nG91.1 G2 X2. Y0 I1. J0\nM2\n",
  };
  for (const char* program : programs) EXPECT_EQ(ReadAsRs274Runs(program, d, ui), "") << program;
  // Without both centre words the centre is not known: the arc is not drawn, with the arc
  // message, and the program goes on from its end point.
  d.Reset();
  ui.messages.clear();
  ReadNcProgramText("G0 X10. Y0\nG90.1 G3 X-10. Y0 I0\nG1 Y5.\n", d);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, kNcArcErrorText);
  const auto shapes = Shapes();
  ASSERT_EQ(shapes.size(), 2u);
  ExpectShape(shapes.back(), kEntityLine, {-10, 0, -10, 5});
}

// G92.1 and G92.2 take the G92 offset away and G92.3 puts back the one G92.2 kept, the tool
// staying where it is; M2 and M30 end the program, so nothing after them is drawn. G92.1-3 were
// read as G92 (the current point made 0,0) and the moves after an M30 were drawn.
TEST_F(NcReader, G92OffsetsAndTheProgramsEndAreAsRs274RunsThem) {
  // rs274 reports the feeds of this program ending at (5, 0), (20, 0), (30, 0) and (11, 5), in
  // the coordinates of the offset in force, and nothing after M2.
  ReadNcProgramText("G21 G90 F100\nG0 X10. Y10\nG92 X0 Y0\nG1 X5\nG92.1\nG1 X20 Y0\nG92 X1 Y1\n"
                    "G92.2\nG1 X30\nG92.3\nG1 Y5\nM2\nG1 X99 Y99\n",
                    d);
  auto shapes = Shapes();
  ASSERT_EQ(shapes.size(), 5u);
  ExpectShape(shapes[0], kEntityLine, {0, 0, 10, 10}, kNcRapidLineType);
  ExpectShape(shapes[1], kEntityLine, {0, 0, 5, 0});
  ExpectShape(shapes[2], kEntityLine, {15, 10, 20, 0});
  ExpectShape(shapes[3], kEntityLine, {20, 0, 30, 0});
  ExpectShape(shapes[4], kEntityLine, {11, 1, 11, 5});
  // Two G92 in a row add up; M30 ends the program as M2 does, after its block's move.
  d.Reset();
  ReadNcProgramText("G1 X10. Y10\nG92 X2 Y3\nG92 X0 Y0\nG1 X4 Y4\nG92.1 G1 X0 Y0 M30\nG1 X50\n", d);
  shapes = Shapes();
  ASSERT_EQ(shapes.size(), 3u);
  ExpectShape(shapes[1], kEntityLine, {0, 0, 4, 4});
  ExpectShape(shapes[2], kEntityLine, {14, 14, 0, 0});
  EXPECT_TRUE(ui.messages.empty());
}

// G92 makes the axes it names stand where it says and leaves the others as they were, as rs274
// runs it. A G92 naming some axes set the others to 0 as well: after G0 X10. Y10. and G92 X0.
// the next move was drawn from (0, 0) instead of (0, 10), and the G92 Z of this program's own
// MILL programs moved every later move by the tool's X-Y position.
TEST_F(NcReader, G92NamingSomeAxesKeepsTheOthersAsRs274Does) {
  if (!nccheck::Rs274Available()) ORVEL_SKIP_OR_FAIL("rs274 (Debian package linuxcnc-uspace) is not installed");
  ExpectEachReadAsRs274Runs(
      {
        {"X only", "G21 G90 F100\nG0 X10. Y10.\nG92 X0.\nG1 X5. Y15.\nM2\n"},
        {"Y only", "G21 G90 F100\nG0 X10. Y10.\nG92 Y100.\nG1 X5.\nG1 Y90.\nM2\n"},
        {"Z only, as this program's MILL posts write it", "G21 G90 F100\nG0 X10. Y20.\nG1 X30.\nG92 Z100.\nG1 Y40.\nM2\n"},
        {"one axis after another", "G21 G90 F100\nG0 X10. Y10.\nG92 X100.\nG1 Y20.\nG92 Y0\nG1 X90. Y5.\nM2\n"},
        {"under G91", "G21 G91 F100\nG0 X10. Y10.\nG92 X0\nG1 X5. Y5.\nG90 G1 X0 Y0\nM2\n"},
        {"with a move in the next block by arc", "G21 G90 F100\nG0 X10. Y0\nG92 X0\nG2 X10. Y0 I5. J0\nM2\n"},
        {"taken back by G92.1", "G21 G90 F100\nG0 X10. Y10.\nG92 X0\nG1 Y0\nG92.1\nG1 X0 Y0\nM2\n"},
      },
      d, ui);
}

// G92 says where the tool stands and never moves it: under G91 its words are still the tool's
// new coordinates, not a distance. A G92 with values under G91 was drawn as a move by them (in
// the motion mode in force, an arc under G02) and every later move was shifted by as much.
TEST_F(NcReader, G92NeverMovesTheToolUnderG90OrG91) {
  // rs274 moves from (-2, 1.5) to (3, 6.5) after the G92.
  ReadNcProgramText("G0 X30. Y30.\nG91\nG92 X-2. Y1.5\nG1 X5. Y5.\n", d);
  const auto shapes = Shapes();
  ASSERT_EQ(shapes.size(), 2u);
  ExpectShape(shapes[0], kEntityLine, {0, 0, 30, 30}, kNcRapidLineType);
  ExpectShape(shapes[1], kEntityLine, {-2, 1.5, 3, 6.5});
  EXPECT_TRUE(ui.messages.empty());
  if (!nccheck::Rs274Available()) ORVEL_SKIP_OR_FAIL("rs274 (Debian package linuxcnc-uspace) is not installed");
  ExpectEachReadAsRs274Runs(
      {
        {"under G91 after a rapid", "G21 G90 F100\nG0 X30 Y30\nG91\nG92 X-2 Y1.5\nG1 X5 Y5\nM2\n"},
        {"under G91 while feeding", "G21 G91 F100\nG1 X10. Y10.\nG92 X3. Y-4.\nX5.\nG90 G1 X0 Y0\nM2\n"},
        {"under G90 with values", "G21 G90 F100\nG1 X10. Y10.\nG92 X3. Y-4.\nG1 X5.\nM2\n"},
        {"one axis under G91", "G21 G91 F100\nG0 X10. Y10.\nG92 Y7.\nG1 X1.\nM2\n"},
        {"under G91 with an arc in force", "G21 G90 F100\nG2 X10. Y0 R5.\nG91\nG92 X1. Y1.\nG90 G1 X0 Y0\nM2\n"},
        {"with Z under G91", "G21 G91 F100\nG0 X10. Y10.\nG92 X1. Y2. Z3.\nG1 X1. Z-1.\nM2\n"},
      },
      d, ui);
}

// A drilling cycle whose L is no whole number from 1 stops the program in LinuxCNC ("Cannot do
// zero repeats of cycle", "Negative l word used", "Non integer value for integer"), under G90
// as under G91: the read stops there too and says so once, having drawn what rs274 ran before
// it. It drilled one hole and said nothing.
TEST_F(NcReader, ACycleRepeatLinuxCncRefusesStopsTheReadWithAMessage) {
  const struct {
    const char* name;
    const char* before;   // what rs274 runs
    const char* refused;  // the block it stops at, and what follows
    int drawn;            // the moves before it
  } cases[] = {
      {"L0 under G91", "G21 G90 F100\nG0 X1. Y1.\n", "G91 G81 X5. Y2. R1. Z-2. L0\nG90 G0 X0 Y0\nM2\n", 1},
      {"L0 under G90", "G21 G90 F100\nG0 X1. Y1.\n", "G81 X5. Y2. R1. Z-2. L0\nG0 X0 Y0\nM2\n", 1},
      {"negative L", "G21 G90 F100\nG0 X1. Y1.\n", "G91 G81 X5. Y2. R1. Z-2. L-1\nG90 G0 X0 Y0\nM2\n", 1},
      {"L not whole", "G21 G90 F100\nG0 X1. Y1.\n", "G91 G81 X5. Y2. R1. Z-2. L1.5\nG90 G0 X0 Y0\nM2\n", 1},
      {"L0 in a later hole", "G21 G90 F100\nG0 X1. Y1.\nG91 G81 X5. R1. Z-2. L2\n", "X1. L0\nG90 G0 X0 Y0\nM2\n", 3},
      {"L0 with Z only", "G21 G90 F100\nG0 X1. Y1.\n", "G91 G81 R1. Z-2. L0\nG90 G0 X0 Y0\nM2\n", 1},
  };
  const bool judged = nccheck::Rs274Available();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string program = std::string(c.before) + c.refused;
    d.Reset();
    ui.messages.clear();
    ReadNcProgramText(program, d);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kNcCycleRepeatText);
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(d.Count(), c.drawn);
    if (!judged) continue;
    std::string error;
    EXPECT_FALSE(nccheck::Rs274Moves(program, error).has_value());
    EXPECT_NE(error, "");
    // What was drawn is what rs274 runs of the program up to the refused block.
    const auto canonical = nccheck::Rs274Moves(std::string(c.before) + "M2\n", error);
    ASSERT_TRUE(canonical.has_value()) << error;
    EXPECT_EQ(CompareWithRs274(*canonical, d), "");
  }
  if (!judged) ORVEL_SKIP_OR_FAIL("rs274 (Debian package linuxcnc-uspace) is not installed");
}

// LinuxCNC's polar words are drawn where rs274 moves: @ the distance and ^ the angle in
// degrees, from the program zero under G90 and added to the tool's own under G91, a word not
// given keeping the tool's; arcs end where their polar words say. They were skipped as no
// letters, so that LinuxCNC's polar sample drew 2 of its 27 moves without a word.
TEST_F(NcReader, PolarWordsAreDrawnWhereRs274Moves) {
  if (!nccheck::Rs274Available()) ORVEL_SKIP_OR_FAIL("rs274 (Debian package linuxcnc-uspace) is not installed");
  ExpectEachReadAsRs274Runs(
      {
        {"absolute", "G21 G90 F100\nG0 @10. ^90.\nG1 @10. ^0\nG1 @5 ^-135\nM2\n"},
        {"a word not given keeps the tool's", "G21 G90 F100\nG1 @10. ^30\nG1 ^120\nG1 @4\nM2\n"},
        {"incremental", "G21 F100\nG1 @.5 ^90\nG91 @.5 ^90\n@.5 ^90\n^90\n^-45\nG90 G0 X0 Y0\nM2\n"},
        {"arcs", "G21 G90 F100\nG1 @3 ^45\nG3 @3 ^135 I-2.12132 J-2.12132\nG2 @3 ^45 R3\nG91 G3 ^90 R-3\nM2\n"},
        {"inches", "G20 G90 F10\nG1 @1. ^30.\nG91 G1 @.5\nM2\n"},
        {"expressions", "G21 G90 F100\n#1=8\n#2=60\nG1 @#1 ^[#2/2]\nG1 @[#1*2] ^#2\nM2\n"},
        {"after a G92", "G21 G90 F100\nG0 X10. Y10.\nG92 X0 Y0\nG1 @5 ^90\nM2\n"},
        {"a hole circle", "G21 G90 F100\no1 repeat [6]\n#1=[#1+60]\nG0 @20 ^#1\nG1 Z-1\nG0 Z1\no1 endrepeat\nM2\n"},
      },
      d, ui);
}

// A drilling cycle goes from hole to hole at rapid, whatever motion was in force before it, and
// under G91 as many times as its L word says; G80 or a motion code ends it. LinuxCNC's hole
// circles (polar.ngc, hole-circle.ngc) drew their first hole only, and holes drilled after a G01
// were drawn as cuts.
TEST_F(NcReader, DrillingCyclesMoveAtRapidAndRepeatAsRs274Runs) {
  if (!nccheck::Rs274Available()) ORVEL_SKIP_OR_FAIL("rs274 (Debian package linuxcnc-uspace) is not installed");
  ExpectEachReadAsRs274Runs(
      {
        {"after a cut", "G21 G90 F100\nG1 X5. Y5.\nG81 X10. Y0 R1. Z-2.\nX20.\nY10.\nG80\nG1 X0\nM2\n"},
        {"repeated under G91", "G21 G90 F100\nG0 X1. Y1.\nG91 G81 X5. Y2. R1. Z-2. L4\nG90 G0 X0 Y0\nM2\n"},
        {"repeated under G90 in one place", "G21 G90 F100\nG82 X3. Y4. R1. Z-2. P1 L3\nG0 X0 Y0\nM2\n"},
        {"polar repeats", "G21 G90 F100\nG0 X10. Y0\nG91 G83 ^30 R1. Z-2. Q.5 L12\nG90 G0 X0 Y0\nM2\n"},
        {"ended by a motion code", "G21 G90 F100\nG98 G73 X2. Y2. R1. Z-2. Q.5\nG1 X5.\nY5.\nM2\n"},
      },
      d, ui);
  // An L that asks for more holes than the drawing holds fills it and stops there.
  d.Reset();
  ui.messages.clear();
  ReadNcProgramText("G91 G81 X1. R1. Z-1. L1000000000\n", d);
  EXPECT_EQ(d.Count(), d.Limits().entityLimit);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, kCapacityExceededText);
}

// What the reader cannot evaluate (a named parameter never set, a division by zero, brackets
// left open) is said once and its block is left out, never drawn as 0; the blocks around it are
// drawn as ever. An O-word the reader cannot follow is left out with all it governs, and where
// LinuxCNC stops the program with an error (a break outside a loop, a continue of a repeat,
// calls nested too deep) the read stops there too: an if or a loop whose condition could not
// be evaluated was drawn with every branch (the else that never runs among them), and the flow
// words in error were passed over as if they were not there. A block that mixes polar words
// with X or Y, or turns the tool's angle under G91 where it stands on the program zero, has no
// end point LinuxCNC accepts either.
TEST_F(NcReader, WhatCannotBeEvaluatedIsSaidOnceAndItsBlockLeftOut) {
  const struct {
    const char* name;
    const char* program;
    std::size_t count;         // lines drawn
    std::vector<double> last;  // the last of them
  } cases[] = {
      {"unset name", "G1 X5.\nG1 X#<nowhere> Y9.\nG1 X5. Y5.\n", 2, {5, 0, 5, 5}},
      {"division by zero", "G1 X5.\n#1=[1/0]\nG1 X[2/#2] Y9.\nG1 Y5.\n", 2, {5, 0, 5, 5}},
      {"open bracket", "G1 X5.\nG1 X[2*3 Y9.\nG1 Y5.\n", 2, {5, 0, 5, 5}},
      {"name set in a block left out", "G1 X5.\n#<a> = 1 G1 X[1/0]\nG1 X#<a> Y9.\nG1 Y5.\n", 2, {5, 0, 5, 5}},
      {"subroutine not in the program", "G1 X5.\no<pocket> call [2]\nG1 Y5.\n", 2, {5, 0, 5, 5}},
      {"condition not evaluated", "G1 X5.\no1 if [#<nowhere> GT 1]\nG1 X50. Y50.\no1 else\nG1 X60.\n"
                                  "o1 endif\nG1 Y5.\n", 2, {5, 0, 5, 5}},
      {"loop not evaluated", "G1 X5.\no1 while [#<nowhere>]\nG1 X50. Y50.\no1 endwhile\nG1 Y5.\n", 2, {5, 0, 5, 5}},
      {"call arguments not evaluated", "o1 sub\nG1 X50.\no1 endsub\nG1 X5.\no1 call [1/0]\nG1 Y5.\n", 2, {5, 0, 5, 5}},
      {"break outside a loop", "G1 X5.\nG1 Y5.\no1 break\nG1 X50.\n", 2, {5, 0, 5, 5}},
      {"continue of a repeat", "G1 X5.\nG1 Y5.\no1 repeat [2]\no1 continue\nG1 X9.\no1 endrepeat\n", 2, {5, 0, 5, 5}},
      {"calls nested too deep", "o1 sub\nG91 G1 X1.\no1 call\no1 endsub\no1 call\nG1 Y5.\n", 9, {8, 0, 9, 0}},
      {"polar and X", "G90 G1 X5.\nG1 X9. @3. ^0\nG1 Y5.\n", 2, {5, 0, 5, 5}},
      {"polar and Y", "G90 G1 X5.\nG1 @3. Y9.\nG1 Y5.\n", 2, {5, 0, 5, 5}},
      {"polar under G91 at the zero", "G91 G1 @5. ^90.\nG90 G1 X5.\n", 1, {0, 0, 5, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    d.Reset();
    ui.messages.clear();
    ReadNcProgramText(c.program, d);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kNcUnreadableText);
    const auto shapes = Shapes();
    ASSERT_EQ(shapes.size(), c.count);
    ExpectShape(shapes.back(), kEntityLine, c.last);
  }
  // A program number is no flow word: this program's own posts write one.
  d.Reset();
  ui.messages.clear();
  ReadNcProgramText("O1000\nG1 X5.\nM30\n", d);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(d.Count(), 1);
}

// Arcs in the XZ (G18) and YZ (G19) planes are drawn as seen from above: the straight pieces
// their XY projection covers, over each turning point of the projected axis (helices are
// judged by rs274 below); once per read the program is said to have them. They were drawn as
// XY arcs of the same radius. G17 brings the XY plane back.
TEST_F(NcReader, ArcsOutsideTheXyPlaneAreDrawnAsTheirProjectionWithOneMessage) {
  const struct {
    const char* name;
    const char* program;
    std::vector<std::vector<double>> lines;
  } cases[] = {
      {"XZ half turn", "G18 G2 X10. Z0 I5. K0\n", {{0, 0, 10, 0}}},
      {"XZ quarter", "G18 G3 X5. Z5. I5. K0\n", {{0, 0, 5, 0}}},
      {"XZ quarter the other way", "G18 G2 X5. Z-5. I5. K0\n", {{0, 0, 5, 0}}},
      {"XZ whole turn", "G18 G2 I5. K0\n", {{0, 0, 10, 0}, {10, 0, 0, 0}}},
      {"XZ three quarters over a turning point", "G18 G3 X5. Z-5. I5. K0\n", {{0, 0, 10, 0}, {10, 0, 5, 0}}},
      {"YZ half turn", "G19 G3 Y10. Z0 J5. K0\n", {{0, 0, 0, 10}}},
      {"YZ by R", "G19 G2 Y10. Z0 R5.\n", {{0, 0, 0, 10}}},
      {"back to XY", "G18 G2 X10. I5. K0\nG17 G3 X20. Y0 I5. J0\n", {{0, 0, 10, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    d.Reset();
    ui.messages.clear();
    ReadNcProgramText(c.program, d);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kNcOutsidePlaneText);
    const auto shapes = Shapes();
    ASSERT_GE(shapes.size(), c.lines.size());
    for (std::size_t k = 0; k < c.lines.size(); ++k) ExpectShape(shapes[k], kEntityLine, c.lines[k]);
    if (std::string(c.name) == "back to XY") {
      ASSERT_EQ(shapes.size(), 2u);
      EXPECT_EQ(shapes[1].type, kEntityArc);
    } else {
      EXPECT_EQ(shapes.size(), c.lines.size());
    }
  }
}

/// The path rs274 moves along for a program, as points seen from above: each straight move's
/// ends and each arc sampled finely in the space of its plane (G17 X Y, G18 Z X, G19 Y Z, the
/// third axis moving evenly along). Empty with a failure when rs274 refuses the program.
std::vector<Point2> Rs274PathFromAbove(const std::string& program) {
  char pattern[] = "/tmp/orvel_nc_plane_XXXXXX";
  if (!::mkdtemp(pattern)) return {};
  const std::filesystem::path dir(pattern);
  std::ofstream(dir / "p.ngc") << program;
  std::string out;
  if (FILE* f = popen(("HOME=" + dir.string() + " rs274 -g " + (dir / "p.ngc").string() + " 2>&1").c_str(), "r")) {
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, f)) out += buffer;
    pclose(f);
  }
  std::filesystem::remove_all(dir);
  std::vector<Point2> path{{0, 0}};  // rs274 starts at the program zero
  double at[3] = {0, 0, 0};  // x y z
  int first = 0, second = 1, axis = 2;
  std::stringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("CANON_PLANE_XY") != std::string::npos) first = 0, second = 1, axis = 2;
    if (line.find("CANON_PLANE_XZ") != std::string::npos) first = 2, second = 0, axis = 1;
    if (line.find("CANON_PLANE_YZ") != std::string::npos) first = 1, second = 2, axis = 0;
    const std::size_t open = line.find('(');
    std::vector<double> v;
    if (open != std::string::npos) {
      std::stringstream args(line.substr(open + 1));
      for (std::string a; std::getline(args, a, ',');) v.push_back(std::strtod(a.c_str(), nullptr));
    }
    if ((line.find("STRAIGHT_FEED") != std::string::npos || line.find("STRAIGHT_TRAVERSE") != std::string::npos) &&
        v.size() >= 3) {
      at[0] = v[0], at[1] = v[1], at[2] = v[2];
      path.push_back({at[0], at[1]});
    } else if (line.find("ARC_FEED") != std::string::npos && v.size() >= 6) {
      const double cu = v[2], cv = v[3], su = at[first] - cu, sv = at[second] - cv;
      const double r = std::hypot(su, sv), a0 = std::atan2(sv, su);
      double sweep = std::atan2(v[1] - cv, v[0] - cu) - a0;
      if (v[4] > 0) {
        while (sweep <= 1e-12) sweep += 2 * kPi;
      } else {
        while (sweep >= -1e-12) sweep -= 2 * kPi;
      }
      const double axis0 = at[axis];
      for (int k = 1; k <= 3600; ++k) {
        const double t = k / 3600.0;
        double p[3];
        p[first] = cu + r * std::cos(a0 + sweep * t);
        p[second] = cv + r * std::sin(a0 + sweep * t);
        p[axis] = axis0 + (v[5] - axis0) * t;
        path.push_back({p[0], p[1]});
      }
      at[first] = v[0], at[second] = v[1], at[axis] = v[5];
    }
  }
  EXPECT_FALSE(path.empty()) << out;
  return path;
}

double DistanceToSegment(Point2 p, Point2 a, Point2 b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  const double u = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0;
  return std::hypot(p.x - a.x - u * dx, p.y - a.y - u * dy);
}

// Programs of arcs in the XZ and YZ planes, helical ones among them, like LinuxCNC's 3dtest
// and comp samples: what is drawn is what rs274's path looks like from above, every point of
// the path on a drawn line (within a helix's chords) and every drawn line's end on the path.
TEST_F(NcReader, PlaneArcsAreDrawnWhereRs274SeesThemFromAbove) {
  if (!nccheck::Rs274Available()) ORVEL_SKIP_OR_FAIL("rs274 (Debian package linuxcnc-uspace) is not installed");
  const char* programs[] = {
      "G21 G90 F100\nG18 G3 X5. Z-5. I5. K0\nG2 X15. Z-5. I5. K0\nM2\n",
      "G21 G90 F100\nG1 X3. Y4. Z1.\nG19 G2 Y7. Z-2. J3. K0 X7.\nG3 J-2. K0\nG17 G1 X0 Y0\nM2\n",
      "G21 G91 F100\nG18 G2 X10. Z0 R5.\nG19 G3 Y-8. Z0 R-4. X2.\nM2\n",
      "G21 G90 F100\nG1 X10. Z0\nG18 G90.1 G2 X20. Z0 I15. K0\nG19 G3 Y10. Z0 J5. K0\nM2\n",
  };
  for (const char* program : programs) {
    SCOPED_TRACE(program);
    d.Reset();
    ui.messages.clear();
    const std::vector<Point2> path = Rs274PathFromAbove(program);
    ReadNcProgramText(program, d);
    EXPECT_EQ(ui.messages.size(), 1u);
    std::vector<std::pair<Point2, Point2>> lines;
    for (const Shape& sh : Shapes()) {
      ASSERT_EQ(sh.type, kEntityLine);
      lines.push_back({{sh.v[0], sh.v[1]}, {sh.v[2], sh.v[3]}});
    }
    ASSERT_FALSE(lines.empty());
    double worst = 0;
    for (const Point2& p : path) {
      double nearest = 1e9;
      for (const auto& [a, b] : lines) nearest = std::min(nearest, DistanceToSegment(p, a, b));
      worst = std::max(worst, nearest);
    }
    EXPECT_LT(worst, 0.01) << "a point of the path off the drawing";  // a helix's chords
    for (const auto& [a, b] : lines) {
      for (const Point2 end : {a, b}) {
        double nearest = 1e9;
        for (const Point2& p : path) nearest = std::min(nearest, Distance(p, end));
        EXPECT_LT(nearest, 0.01) << "a drawn end off the path: " << end.x << ", " << end.y;
      }
    }
  }
}

}  // namespace nc_program_reader_test
}  // namespace orvel
