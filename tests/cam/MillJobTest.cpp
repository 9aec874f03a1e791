// A whole MILL job with the shipped sample post: the run started, the outer contour milled with
// cutter compensation, an inner pocket with an island cleared, the run ended into a program.
// rs274 reads the saved program (with a tool table); its moves in the plane are the journal's,
// and the tool disc swept along the pocket's cutting moves stays inside the pocket.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "MillGougeCheck.h"
#include "MillRunFixture.h"
#include "Rs274Check.h"
#include "cam/MillPathCommands.h"
#include "cam/MillPostFile.h"
#include "cam/MillWriterCore.h"

namespace orvel {
namespace {

class MillJob : public test::MillRunTest {
 protected:
  void SetUp() override {
    MillRunTest::SetUp();
    RegisterMillPathCommands();
    std::ifstream in(std::string(ORVEL_SOURCE_DIR) + "/data/POST/SAMPLE.MIL", std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(CheckMillPost(bytes), PostCheck::Ok);
    TheMillPost() = ParseMillPost(bytes);
    TheCamRunState().PostFileName = "SAMPLE.MIL";
    mill.camMode = kCamMill;
  }
  void Typed(double v) {
    TheRunState().typedValue = v;
    DispatchCommandEvent(*w, kEventTyped);
  }
};

TEST_F(MillJob, TheSavedProgramMovesAsTheJournalAndThePocketStaysInside) {
  if (!nccheck::Rs274Available()) GTEST_SKIP() << "rs274 (Debian package linuxcnc-uspace) is not installed";
  const std::int32_t outline = Rectangle(0, 0, 160, 100);
  const std::int32_t inner = Rectangle(30, 20, 130, 80);
  const std::int32_t island = Circle(80, 50, 10);
  w->ZoomExtents();
  StartRun(-20, -20);
  ASSERT_EQ(TheCamRunState().CamMode, kCamMill);
  // The outer contour with compensation, tool 37 (10 mm end mill), 8 deep.
  StartCommand(*w, kCompContourMill);
  Typed(37);
  Typed(8);
  Pick(outline, 80, 0);
  Point(80, -15);
  // The inner pocket around the island with tool 38 (12 mm), 5 deep.
  StartCommand(*w, kSpiralPocket);
  Typed(38);
  Typed(5);
  Pick(inner, 80, 20);
  DispatchCommandEvent(*w, kEventYes);
  Pick(island, 90, 50);
  DispatchCommandEvent(*w, kEventNo);
  Point(50, 40);
  ASSERT_EQ(TheCamRunState().OperationCount, 2) << ::testing::PrintToString(ui.Texts());
  std::ifstream journalFile(folder / "WORK" / "CTPT.DAT", std::ios::binary);
  const std::vector<std::uint8_t> journal{std::istreambuf_iterator<char>(journalFile), std::istreambuf_iterator<char>()};
  const std::vector<std::string> program = EndRun("job.nc");
  ASSERT_GT(program.size(), 30u);
  std::string text;
  for (const std::string& line : program) text += line + "\n";
  std::string error;
  const auto moves = nccheck::Rs274Moves(nccheck::PrepareForRs274(text), error,
                                         "T37 P37 D10 Z0 ;\nT38 P38 D12 Z0 ;\n");
  ASSERT_TRUE(moves) << error << "\n" << text;
  // In the plane: moves that go somewhere (the drawn tool marks are no moves).
  std::vector<nccheck::Move> plane;
  double x = 0, y = 0;
  for (const nccheck::Move& m : *moves) {
    if (std::fabs(m.x - x) > 1e-9 || std::fabs(m.y - y) > 1e-9) plane.push_back(m);
    x = m.x;
    y = m.y;
  }
  std::vector<std::uint8_t> moved;
  for (std::size_t at = 0; at + ToolPathRecord::kBytes <= journal.size(); at += ToolPathRecord::kBytes) {
    const ToolPathRecord r = ToolPathRecord::Decode(
        std::span<const std::uint8_t, ToolPathRecord::kBytes>(journal.data() + at, ToolPathRecord::kBytes));
    if (r.pen == 33) continue;
    moved.insert(moved.end(), journal.begin() + static_cast<std::ptrdiff_t>(at),
                 journal.begin() + static_cast<std::ptrdiff_t>(at + ToolPathRecord::kBytes));
  }
  EXPECT_EQ(nccheck::CompareMoves(plane, nccheck::JournalMoves(moved, -20, -20), 0.001), "");
  const test::Paths outer{test::RectanglePath(30 + 20, 20 + 20, 130 + 20, 80 + 20)};
  const test::Paths islands{test::CirclePath(80 + 20, 50 + 20, 10, false)};
  // The pocket follows the contour operation: its moves begin where the tool first rises from
  // the contour's depth to the initial Z.
  std::size_t start = 0;
  while (start + 1 < moves->size() && !((*moves)[start].z < 0 && (*moves)[start + 1].z >= 100)) ++start;
  const std::vector<nccheck::Move> afterContour(moves->begin() + static_cast<std::ptrdiff_t>(start + 1), moves->end());
  EXPECT_LT(test::GougeArea(afterContour, outer, islands, 6 - 0.002, 0), 0.01);
  EXPECT_GT(test::GougeArea(afterContour, outer, islands, 7, 0), 1);
}

}  // namespace
}  // namespace orvel
