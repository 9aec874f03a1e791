// How a CUT cut is entered and left, checked directly on the written lines and on the records
// of WORK/CTPT.DAT: the 30° entry arc of a round hole (both turning directions, with and
// without compensation and R words), a closed contour that starts on an arc with its bridge and
// its cut-off program, and the cut-off program's positioning, which the journal draws only
// after the first one. Every expected line and value here is worked out by hand from the
// geometry (entry arc on the circle of diameter approach–entry, stop and overcut angles).
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "CutRunFixture.h"
#include "cam/CutWriters.h"
#include "document/DocumentTolerance.h"

namespace orvel {
namespace cut_entry_test {

using test::CutRunTest;
const double kRoot3 = std::sqrt(3.0);

struct JournalRow {
  int kind, pen, operation;
  std::array<double, 5> v;
};

/// The journal file itself, record by record; its length must be whole records.
std::vector<ToolPathRecord> JournalFile(const std::filesystem::path& path) {
  const std::vector<std::uint8_t> bytes = test::ReadBytes(path);
  EXPECT_EQ(bytes.size() % ToolPathRecord::kBytes, 0u);
  std::vector<ToolPathRecord> out;
  for (std::size_t at = 0; at + ToolPathRecord::kBytes <= bytes.size(); at += ToolPathRecord::kBytes)
    out.push_back(ToolPathRecord::Decode(std::span<const std::uint8_t, ToolPathRecord::kBytes>(
        bytes.data() + at, ToolPathRecord::kBytes)));
  return out;
}

void ExpectJournal(const std::vector<ToolPathRecord>& got, const std::vector<JournalRow>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].kind, want[i].kind) << "record " << i;
    EXPECT_EQ(got[i].pen, want[i].pen) << "record " << i;
    EXPECT_EQ(got[i].operation, want[i].operation) << "record " << i;
    for (std::size_t k = 0; k < 5; ++k) EXPECT_NEAR(got[i].v[k], want[i].v[k], 1e-9) << "record " << i << " value " << k;
  }
}

class CutEntryTest : public CutRunTest {
 protected:
  /// The journal file on disk once the run's files are written out, as after every step (the
  /// tests below call the writers directly).
  std::vector<ToolPathRecord> JournalOnDisk() const {
    FlushCamRunFiles();
    return JournalFile(folder / "WORK" / "CTPT.DAT");
  }
};

// Two holes with the entry arc, stop 1, overcut 0.5 and the cut-off program: radius 10 entered
// from 4 below its top (arc of radius 2 about (0, 8), turning left: G03 from 60° to 90°) and
// radius 5 entered from its centre at the start angle 90° turning right (arc of radius 2.5
// about (30, 2.5): G02 from 120° to 90°). The cut-off program enters straight and cuts the
// bridge backwards.
TEST_F(CutEntryTest, SmallJobWithEntryArcsAndCutOffProgram) {
  CutPostRecord& post = TheCutPost();
  post.ParmArcIn = 1;
  post.ParmStopLength = 1;
  post.ParmOverCut = 0.5;
  post.ParmDivOut = 1;
  post.ParmStartAngl = 90;
  SetBlockLine(kBlockA, 0, "%");
  SetBlockLine(kBlockG, 0, "M30");
  const std::int32_t big = Circle(0, 0, 10);
  const std::int32_t small = Circle(30, 0, 5);
  StartRun();
  Pick(big, 0, 10);
  Point(0, 6);
  TheCamRunState().TurnLeft = false;
  Pick(small, 35, 0);
  Point(30, 0);
  ASSERT_EQ(TheCamRunState().OperationCount, 2) << ::testing::PrintToString(ui.Texts());
  EXPECT_NEAR(TheCamRunState().TotalCutLength, (8 + 20 * kPi) + (10 + 10 * kPi), 1e-9);

  const std::vector<JournalRow> journal = {
      // The big hole (operation 0): positioning, the straight piece to A1, the entry arc, the
      // main arc to 0.1 rad before the entry, the finishing arc to 0.05 rad past it, the exit.
      {kPathRapid, kPathPen, 0, {0, 0, 0, 6, 0}},
      {kPathCut, kPathPen, 0, {0, 6, 1, 8 + kRoot3, 0}},
      {kPathCcwArc, kPathPen, 0, {0, 8, 2, kPi / 3, kPi / 2}},
      {kPathCcwArc, kPathPen, 0, {0, 0, 10, kPi / 2 - 2 * kPi, kPi / 2 - 0.1}},
      {kPathCcwArc, kPathPen, 0, {0, 0, 10, kPi / 2 - 0.1, kPi / 2 + 0.05}},
      {kPathCut, kPathPen, 0, {-10 * std::sin(0.05), 10 * std::cos(0.05), 0, 6, 0}},
      // Its cut-off program positions for the first time: not drawn. The small hole
      // (operation 1), turning right: clockwise, stop 0.2 rad and overcut 0.1 rad.
      {kPathRapid, kPathPen, 1, {0, 6, 30, 0, 0}},
      {kPathCut, kPathPen, 1, {30, 0, 28.75, 2.5 + 1.25 * kRoot3, 0}},
      {kPathCwArc, kPathPen, 1, {30, 2.5, 2.5, kPi / 2, 2 * kPi / 3}},
      {kPathCwArc, kPathPen, 1, {30, 0, 5, kPi / 2 + 0.2 - 2 * kPi, kPi / 2}},
      {kPathCwArc, kPathPen, 1, {30, 0, 5, kPi / 2 - 0.1, kPi / 2 + 0.2}},
      {kPathCut, kPathPen, 1, {30 + 5 * std::sin(0.1), 5 * std::cos(0.1), 30, 0, 0}},
      // The cut-off program's second positioning is drawn, from where the wire stands.
      {kPathRapid, kPathPen, 1, {30, 0, 30, 0, 0}},
  };
  ExpectJournal(JournalOnDisk(), journal);
  EXPECT_EQ(TheCamRunState().ToolPathRecordCount, static_cast<double>(journal.size()));

  const std::vector<std::string> program = EndRun("holes.nc");
  const std::vector<std::string> mainWant = {
      "%", "",
      "G90G00X0.0Y6.0", "G01X1.0Y9.732", "G03X0.0Y10.0I-1.0J-1.732", "G03X0.998Y9.95I0.0J-10.0",
      "X-0.5Y9.988I-0.998J-9.95", "G01X0.0Y6.0", "",
      "G90G00X30.0Y0.0", "G01X28.75Y4.665", "G02X30.0Y5.0I1.25J-2.165", "G02X29.007Y4.9I0.0J-5.0",
      "X30.499Y4.975I0.993J-4.9", "G01X30.0Y0.0", "",
      "M30"};
  EXPECT_EQ(program, mainWant);
  const std::vector<std::string> cutOffWant = {
      "%", "",
      "G90G00X0.0Y6.0", "G01X0.0Y10.0", "G02X0.998Y9.95I0.0J-10.0", "G01X0.0Y6.0", "",
      "G90G00X30.0Y0.0", "G01X30.0Y5.0", "G03X29.007Y4.9I0.0J-5.0", "G01X30.0Y0.0", "",
      "M30"};
  EXPECT_EQ(ReadLines(folder / "HOLES2.NC"), cutOffWant);
}

// The entry arc's words follow the post: compensation puts G41/G42 and the typed number on the
// straight piece (drawn with the approach pen), R words replace I and J on the arc.
TEST_F(CutEntryTest, EntryArcWordsFollowCompensationAndROutput) {
  struct Case {
    const char* name;
    bool compensation, rOut, turnLeft;
    const char* straight;
    const char* arc;
    int pen;
  };
  const Case cases[] = {
      {"plain left", false, false, true, "G01X1.0Y9.732", "G03X0.0Y10.0I-1.0J-1.732", kPathPen},
      {"compensated left", true, false, true, "G41G01X1.0Y9.732D5", "G03X0.0Y10.0I-1.0J-1.732", kApproachPen},
      {"R words right", false, true, false, "G01X-1.0Y9.732", "G02X0.0Y10.0R2.0", kPathPen},
      {"compensated right", true, true, false, "G41G01X-1.0Y9.732D5", "G02X0.0Y10.0R2.0", kApproachPen},
  };
  for (const Case& c : cases) {
    TheCutPost().ParmArcIn = 1;
    TheCutPost().ParmOfset = c.compensation;
    TheCutPost().ParmOfstNoIn = 1;
    TheCutPost().ParmROut = c.rOut;
    TheCutPost().ParmStopLength = 1;
    StartRun();
    TheCamRunState().TurnLeft = c.turnLeft;
    if (c.compensation) ui.texts.push_back("D5");
    // The number is asked before the writing, as the commands ask it.
    WriteAfterQuestions(
        *w, [](TChildForm& f, const CutJob& job) { return WriteCutCircleNc(f, job, {0, 6}, {0, 0}, 10); },
        [](TChildForm&, double) {});
    const std::vector<std::string> lines = WorkText();
    ASSERT_GE(lines.size(), 3u) << c.name;
    EXPECT_EQ(lines[1], c.straight) << c.name;
    EXPECT_EQ(lines[2], c.arc) << c.name;
    const std::vector<ToolPathRecord> path = JournalOnDisk();
    ASSERT_GE(path.size(), 3u) << c.name;
    EXPECT_EQ(path[1].pen, c.pen) << c.name;
    EXPECT_EQ(path[2].kind, c.turnLeft ? kPathCcwArc : kPathCwArc) << c.name;
    EXPECT_EQ(path[2].pen, kPathPen) << c.name;
    TheNcWorkFile().Close();
    CloseToolPathFile();
  }
}

// A closed contour whose first element is an arc (a stadium run counter-clockwise, entered at
// 0° on its right arc, stop 1 and overcut 0.5 on radius 10): the contour starts on the arc, the
// piece before the start ends 0.1 rad short of it, and the bridge reaches 0.05 rad past it with
// G03 still modal. The cut-off program cuts the bridge backwards with G02 to its start.
TEST_F(CutEntryTest, ContourStartingOnAnArcKeepsItsBridgeOnTheArc) {
  TheCutPost().ParmStopLength = 1;
  TheCutPost().ParmOverCut = 0.5;
  TheCutPost().ParmDivOut = 1;
  StartRun();
  ContourList list;
  list.Append(ArcSegment(kSegmentCcwArc, {0, 0}, 10, -kPi / 2, kPi / 2));
  list.Append(LineSegment({0, 10}, {-20, 10}));
  list.Append(ArcSegment(kSegmentCcwArc, {-20, 0}, 10, kPi / 2, 1.5 * kPi));
  list.Append(LineSegment({-20, -10}, {0, -10}));
  const Point2 q{20, 0};
  const Point2 s = SplitCutContourStart(ProgramCutJob(w->contourList()), list, q);
  EXPECT_NEAR(s.x, 10, 1e-12);
  EXPECT_NEAR(s.y, 0, 1e-12);
  const double length = WriteCutContourNc(*w, ProgramCutJob(w->contourList()), list, q, s);
  WriteCutOffContourNc(*w, ProgramCutJob(w->contourList()), list, q, s);
  EXPECT_NEAR(length, 40 + 20 * kPi + 0.5, 1e-9);
  EXPECT_EQ(WorkText(), (std::vector<std::string>{
                            "G90G00X20.0Y0.0", "G01X10.0Y0.0", "G03X0.0Y10.0I-10.0J0.0", "G01X-20.0Y10.0",
                            "G03X-20.0Y-10.0I0.0J-10.0", "G01X0.0Y-10.0", "G03X9.95Y-0.998I0.0J10.0",
                            "X9.988Y0.5I-9.95J0.998", "G01X20.0Y0.0", ""}));
  EXPECT_EQ(WorkText(TheCutOffWorkFile()),
            (std::vector<std::string>{"G90G00X20.0Y0.0", "G01X10.0Y0.0", "G02X9.95Y-0.998I-10.0J0.0",
                                      "G01X20.0Y0.0", ""}));
  // The cut-off program draws nothing.
  ExpectJournal(JournalOnDisk(),
                {
                    {kPathRapid, kPathPen, 0, {0, 0, 20, 0, 0}},
                    {kPathCut, kPathPen, 0, {20, 0, 10, 0, 0}},
                    {kPathCcwArc, kPathPen, 0, {0, 0, 10, 0, kPi / 2}},
                    {kPathCut, kPathPen, 0, {0, 10, -20, 10, 0}},
                    {kPathCcwArc, kPathPen, 0, {-20, 0, 10, kPi / 2, 1.5 * kPi}},
                    {kPathCut, kPathPen, 0, {-20, -10, 0, -10, 0}},
                    {kPathCcwArc, kPathPen, 0, {0, 0, 10, -kPi / 2, -0.1}},
                    {kPathCcwArc, kPathPen, 0, {0, 0, 10, -0.1, 0.05}},
                    {kPathCut, kPathPen, 0, {10 * std::cos(0.05), 10 * std::sin(0.05), 20, 0, 0}},
                });
}

// Without the return (escape and no return), the wire stays at the hole's entry point, so the
// cut-off program's later positioning is drawn from there to the approach point.
TEST_F(CutEntryTest, CutOffPositioningIsDrawnFromWhereTheWireStopped) {
  TheCutPost().ParmEsc = 1;
  TheCutPost().ParmRetCancel = 1;
  TheCutPost().ParmStopLength = 1;
  TheCutPost().ParmStartAngl = 90;
  StartRun();
  for (const double x : {0.0, 30.0}) {
    WriteCutCircleNc(*w, ProgramCutJob(w->contourList()), {x, 0}, {x, 0}, 5);
    WriteCutOffCircleNc(*w, ProgramCutJob(w->contourList()), {x, 0}, 5, {x, 0});
  }
  const std::vector<ToolPathRecord> path = JournalOnDisk();
  ASSERT_FALSE(path.empty());
  const ToolPathRecord& last = path.back();
  EXPECT_EQ(last.kind, kPathRapid);
  EXPECT_EQ(last.pen, kPathPen);
  const std::array<double, 5> want{30, 5, 30, 0, 0};
  for (std::size_t k = 0; k < 5; ++k) EXPECT_NEAR(last.v[k], want[k], 1e-9) << k;
  // The first hole's cut-off positioning was not drawn: the second hole's positioning follows
  // its main arc directly.
  int rapids = 0;
  for (const ToolPathRecord& r : path) rapids += r.kind == kPathRapid;
  EXPECT_EQ(rapids, 3);
}

}  // namespace cut_entry_test
}  // namespace orvel
