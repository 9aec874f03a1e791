// A whole MILL job with the shipped sample post, played by the replay tool from its event script
// (tests/fixtures/replay/mill-job.rpl): the outer contour milled with cutter compensation, an
// inner pocket cleared around an island, the run ended into JOB.NC. rs274 runs the saved
// program as the machine does, compensation active with the sample tools' diameters; with the
// compensation taken out its moves in the plane are the journal's, and the tool disc swept
// along the pocket's moves below the surface stays inside the pocket.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sstream>

#include "../support/MissingTool.h"
#include "MillGougeCheck.h"
#include "Rs274Check.h"
#include "SamplePosts.h"
#include "cam/MillDrill.h"
#include "cam/MillWriterCore.h"
#include "cam/ToolPathJournal.h"

extern char** environ;

namespace orvel {
namespace mill_job_test {

std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/// Plays the script in folder (its program folder home below it); the replay's exit status.
int PlayReplay(const std::filesystem::path& folder, const std::string& script) {
  std::filesystem::create_directories(folder / "home");
  std::string program = ORVEL_REPLAY, home = "--home", homeDir = (folder / "home").string(), file = script;
  char* argv[] = {program.data(), home.data(), homeDir.data(), file.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  const std::string log = (folder / "replay.log").string();
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::uint8_t> Journal(const std::vector<ToolPathRecord>& records) {
  std::vector<std::uint8_t> bytes(records.size() * ToolPathRecord::kBytes);
  for (std::size_t i = 0; i < records.size(); ++i)
    records[i].Encode(std::span<std::uint8_t, ToolPathRecord::kBytes>(bytes.data() + i * ToolPathRecord::kBytes, ToolPathRecord::kBytes));
  return bytes;
}

// A job that drills and mills: the drilling writer's circles (plain, raised and through-hole
// pens) are holes, the milling writer's dashed tool mark is not.
TEST(MillJob, TheJournalReadingTellsDrilledHolesFromToolMarks) {
  const std::vector<std::uint8_t> journal = Journal({
      {kPathRapid, kDrillPen, 0, {0, 0, 10, 10, 0}},
      {kPathDashedCircle, kDrillPen, 0, {10, 10, 2.5, 0, 0}},
      {kPathRapid, kDrillPen, 0, {10, 10, 30, 10, 0}},
      {kPathDashedCircle, kThroughHolePen, 0, {30, 10, 2.5, 0, 0}},
      {kPathRapid, kDrillPenRaised, 0, {30, 10, 40, 10, 0}},
      {kPathDashedCircle, kDrillPenRaised, 0, {40, 10, 2.5, 0, 0}},
      {kPathRapid, kPathPen, 0, {40, 10, 50, 40, 0}},
      {kPathDashedCircle, kMillToolMarkPen, 0, {50, 40, 5, 0, 0}},
      {kPathCircle, kMillToolMarkPen, 0, {50, 40, 5, 0, 0}},
      {kPathCut, kPathPen, 0, {50, 40, 80, 40, 0}},
  });
  const std::vector<nccheck::Move> expected{{0, 30, 30},   {nccheck::kHoleMove, 30, 30}, {0, 50, 30}, {nccheck::kHoleMove, 50, 30},
                                            {0, 60, 30},   {nccheck::kHoleMove, 60, 30}, {0, 70, 60}, {1, 100, 60}};
  EXPECT_EQ(nccheck::CompareMoves(expected, nccheck::MillJournalMoves(journal, -20, -20), 0.001), "");
}

TEST(MillJob, TheReplayedJobsProgramMovesAsTheJournalAndThePocketStaysInside) {
  if (!nccheck::Rs274Available()) ORVEL_SKIP_OR_FAIL("rs274 (Debian package linuxcnc-uspace) is not installed");
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("orvel_mill_job_" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  // The script finds the sample post relative to its own folder.
  const std::filesystem::path work = folder;
  const std::string script = std::string(ORVEL_SOURCE_DIR) + "/tests/fixtures/replay/mill-job.rpl";
  ASSERT_EQ(PlayReplay(work, script), 0) << ReadText(work / "replay.log");
  const std::string program = ReadText(work / "JOB.NC");
  const std::string journalText = ReadText(work / "home" / "WORK" / "CTPT.DAT");
  std::filesystem::remove_all(folder);
  ASSERT_FALSE(program.empty());
  std::string error;
  // The program as the machine runs it: the compensation active with the sample tools'
  // diameters, the tool-end lines kept; the compensated contour loops round no lead arc (a lead
  // arc turns at most three quarters of a turn; one the control cannot follow becomes a loop of
  // nearly a whole turn).
  const auto machine = nccheck::Rs274Moves(nccheck::PrepareMillForRs274(program, nccheck::MillRun::Machine), error,
                                           nccheck::MillToolTable(SampleMillPost()));
  ASSERT_TRUE(machine) << error << "\n" << program;
  EXPECT_GT(std::count_if(machine->begin(), machine->end(), [](const nccheck::Move& m) { return m.compensated; }), 4);
  EXPECT_LT(nccheck::LargestCompensatedTurn(*machine), 1.5 * std::numbers::pi + 1e-6);
  const auto moves = nccheck::Rs274Moves(nccheck::PrepareMillForRs274(program), error, nccheck::MillToolTable());
  ASSERT_TRUE(moves) << error << "\n" << program;
  // The moves in the plane, program against journal; the holes apart (a milling plunge is a
  // feed straight down too, so the journal's holes are looked for among the program's in order).
  std::vector<nccheck::Move> plane, holes;
  for (const nccheck::Move& m : nccheck::MillProgramMoves(*moves)) (m.kind == nccheck::kHoleMove ? holes : plane).push_back(m);
  std::vector<nccheck::Move> journal, drilled;
  const std::vector<std::uint8_t> journalBytes(journalText.begin(), journalText.end());
  for (const nccheck::Move& m : nccheck::MillJournalMoves(journalBytes, -20, -20))
    (m.kind == nccheck::kHoleMove ? drilled : journal).push_back(m);
  ASSERT_GT(plane.size(), 30u);
  EXPECT_EQ(nccheck::CompareMoves(plane, journal, 0.001), "");
  ASSERT_EQ(drilled.size(), 12u);  // spot drill, drill and tap at four holes
  std::size_t found = 0;
  for (const nccheck::Move& h : holes)
    if (found < drilled.size() && std::fabs(h.x - drilled[found].x) < 0.001 && std::fabs(h.y - drilled[found].y) < 0.001) ++found;
  EXPECT_EQ(found, drilled.size());
  // The pocket follows the contour: its moves begin where the tool first rises from the
  // contour's depth to the initial Z. Program coordinates are drawing ones shifted by 20.
  std::size_t start = 0;
  while (start + 1 < moves->size() && !((*moves)[start].z < 0 && (*moves)[start + 1].z >= 100)) ++start;
  const std::vector<nccheck::Move> pocket(moves->begin() + static_cast<std::ptrdiff_t>(start + 1), moves->end());
  const test::Paths outer{test::RectanglePath(50, 40, 150, 100)};
  const test::Paths islands{test::CirclePath(100, 70, 10, false)};
  EXPECT_LT(test::GougeArea(pocket, outer, islands, 6 - 0.002, 0), 0.01);
  // The sweep does see a gouge: the same moves with a tool 1 mm bigger.
  EXPECT_GT(test::GougeArea(pocket, outer, islands, 7, 0), 1);
}

}  // namespace mill_job_test
}  // namespace orvel
