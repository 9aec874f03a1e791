// A writer writes into the records its job names and nowhere else: the same operation written
// through the program's job and through a job of the test's own records (equal to the program's)
// gives the same work-file lines, journal records and end point, and the own job leaves the
// program's work files, journal and run record as they were. A writer that cuts a traced
// contour cuts the contour list its job carries, never the window's list beside it.
#include <gtest/gtest.h>

#include <memory>

#include "MillPathFixture.h"
#include "cam/CamJob.h"
#include "cam/CutCoreless.h"
#include "cam/CutWriters.h"
#include "cam/MillLine.h"
#include "commands/ContourOffset.h"

namespace orvel {
namespace cam_job_test {

using test::CutRunTest;
using test::MillPathTest;

/// The test's own work files and journal in folder.
struct OwnFiles {
  NcWorkFile work;
  NcWorkFile cutOff;
  ToolPathJournal journal;

  void Open(const std::filesystem::path& folder) {
    ASSERT_TRUE(work.Create((folder / "OWN.OUT").string()));
    ASSERT_TRUE(cutOff.Create((folder / "OWN2.OUT").string()));
    ASSERT_TRUE(journal.Open((folder / "OWN.DAT").string()));
  }
  std::vector<ToolPathRecord> Records() const {
    std::vector<ToolPathRecord> records;
    journal.ForEach([&](const ToolPathRecord& r) { records.push_back(r); });
    return records;
  }
};

/// The closed rectangle (x1, y1) - (x2, y2) as a traced list, counter-clockwise from (x1, y1).
void PutRectangle(ContourList& list, double x1, double y1, double x2, double y2) {
  list.Clear();
  const Point2 corners[] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(list.Append(LineSegment(corners[i], corners[(i + 1) % 4])));
}

TEST_F(CutRunTest, AHoleIsWrittenIntoTheRecordsOfItsJobOnly) {
  TheCutPost().ParmOfset = 1;
  TheCutPost().ParmSeqence = 1;
  TheCutPost().ParmDivOut = 1;
  TheCutPost().ParmStopLength = 1;
  SetBlockLine(kBlockB, 0, "M60");
  StartRun(2, 3);
  CamRunState run = TheCamRunState();
  const CutPostRecord post = TheCutPost();
  CutHeaderSlots header = CutHeaderComments();
  OwnFiles own;
  own.Open(folder);
  const CutJob job{{run, own.work, own.journal}, post, own.cutOff, header, w->contourList()};

  const double ownLength = WriteCutCircleNc(*w, job, {10, 3}, {10, 10}, 5);
  WriteCutOffCircleNc(*w, job, {10, 10}, 5, {10, 3});
  EXPECT_TRUE(TheNcWorkFile().Lines().empty());
  EXPECT_TRUE(TheCutOffWorkFile().Lines().empty());
  EXPECT_TRUE(Journal().empty());
  EXPECT_EQ(TheCamRunState().ToolPathRecordCount, 0);
  EXPECT_EQ(TheCamRunState().SequenceCounter, 10);

  const double length = WriteCutCircleNc(*w, ProgramCutJob(w->contourList()), {10, 3}, {10, 10}, 5);
  WriteCutOffCircleNc(*w, ProgramCutJob(w->contourList()), {10, 10}, 5, {10, 3});
  EXPECT_EQ(ownLength, length);
  ASSERT_FALSE(own.work.Lines().empty());
  EXPECT_EQ(own.work.Lines(), TheNcWorkFile().Lines());
  ASSERT_FALSE(own.cutOff.Lines().empty());
  EXPECT_EQ(own.cutOff.Lines(), TheCutOffWorkFile().Lines());
  ASSERT_FALSE(own.Records().empty());
  EXPECT_EQ(own.Records(), Journal());
  EXPECT_EQ(run.SequenceCounter, TheCamRunState().SequenceCounter);
  EXPECT_EQ((Point2{run.CurrentX, run.CurrentY}), (Point2{TheCamRunState().CurrentX, TheCamRunState().CurrentY}));
}

TEST_F(MillPathTest, APointMillingIsWrittenIntoTheRecordsOfItsJobOnly) {
  TheCamRunState().ConfirmedToolDiameter = 10;
  TheMillToolCondition() = {0, {5, 0, -5, 4, 2}};
  const std::vector<Point2> points{{0, 0}, {30, 0}, {30, 20}};
  // The post is large: it lives on the heap.
  const auto post = std::make_unique<MillPostFile>(TheMillPost());
  CamRunState run = TheCamRunState();
  MillToolCondition tool = TheMillToolCondition();
  OwnFiles own;
  own.Open(folder);
  MillJob job{{run, own.work, own.journal}, *post, tool, w->contourList()};

  ASSERT_TRUE(WriteMouseMillNc(*w, job, points));
  EXPECT_TRUE(WorkLines().empty());
  EXPECT_TRUE(Journal().empty());
  EXPECT_EQ(TheCamRunState().ToolPathRecordCount, 0);
  EXPECT_EQ((Point2{TheCamRunState().CurrentX, TheCamRunState().CurrentY}), (Point2{0, 0}));

  MillJob program = ProgramMillJob(w->contourList());
  ASSERT_TRUE(WriteMouseMillNc(*w, program, points));
  ASSERT_FALSE(own.work.Lines().empty());
  EXPECT_EQ(own.work.Lines(), WorkLines());
  ASSERT_FALSE(own.Records().empty());
  EXPECT_EQ(own.Records(), Journal());
  EXPECT_EQ((Point2{run.CurrentX, run.CurrentY}), (Point2{30, 20}));
  EXPECT_EQ((Point2{TheCamRunState().CurrentX, TheCamRunState().CurrentY}), (Point2{30, 20}));
}

// The coreless rings are offsets of the contour the job carries: written from a list of the
// test's own while the window's list holds another contour, they are the rings the program's job
// writes once the window's list holds that contour.
TEST_F(CutRunTest, CorelessRingsAreOffsetFromTheContourListOfTheirJob) {
  StartRun();
  TheCamRunState().Coreless = {2, 1, 0.2};
  const Point2 q{20, 10};
  CamRunState run = TheCamRunState();
  const CutPostRecord post = TheCutPost();
  CutHeaderSlots header = CutHeaderComments();
  OwnFiles own;
  own.Open(folder);
  ContourList contour;
  PutRectangle(contour, 0, 0, 40, 20);
  ASSERT_TRUE(SetContourListStart(contour, q.x, q.y));
  PutRectangle(w->contourList(), -30, -30, 30, 30);
  const CutJob job{{run, own.work, own.journal}, post, own.cutOff, header, contour};
  ASSERT_TRUE(WriteCorelessNc(*w, job, q));
  EXPECT_TRUE(TheNcWorkFile().Lines().empty());

  PutRectangle(w->contourList(), 0, 0, 40, 20);
  ASSERT_TRUE(SetContourListStart(w->contourList(), q.x, q.y));
  ASSERT_TRUE(WriteCorelessNc(*w, ProgramCutJob(w->contourList()), q));
  ASSERT_FALSE(own.work.Lines().empty());
  EXPECT_EQ(own.work.Lines(), TheNcWorkFile().Lines());
  EXPECT_EQ(own.Records(), Journal());
}

// Line milling cuts the contour its job carries: from a list of the test's own while the
// window's list holds another contour, it writes what the program's job writes once the window's
// list holds that contour.
TEST_F(MillPathTest, ALineMillingCutsTheContourListOfItsJob) {
  TheCamRunState().ConfirmedToolDiameter = 10;
  TheMillToolCondition() = {0, {5, 0, -5, 4, 5}};
  const auto post = std::make_unique<MillPostFile>(TheMillPost());
  CamRunState run = TheCamRunState();
  MillToolCondition tool = TheMillToolCondition();
  OwnFiles own;
  own.Open(folder);
  ContourList contour;
  PutRectangle(contour, 0, 0, 40, 20);
  PutRectangle(w->contourList(), -30, -30, 30, 30);
  MillJob job{{run, own.work, own.journal}, *post, tool, contour};
  ASSERT_TRUE(WriteLineMillNc(*w, job, true));
  EXPECT_TRUE(WorkLines().empty());

  PutRectangle(w->contourList(), 0, 0, 40, 20);
  MillJob program = ProgramMillJob(w->contourList());
  ASSERT_TRUE(WriteLineMillNc(*w, program, true));
  ASSERT_FALSE(own.work.Lines().empty());
  EXPECT_EQ(own.work.Lines(), WorkLines());
  EXPECT_EQ(own.Records(), Journal());
  EXPECT_EQ((Point2{run.CurrentX, run.CurrentY}), (Point2{0, 0}));
}

}  // namespace cam_job_test
}  // namespace orvel
