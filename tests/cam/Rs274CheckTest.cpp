// The outside check: whole CUT jobs under several posts, saved and interpreted by LinuxCNC's
// rs274 after the documented preprocessing; its canonical moves match the run's tool-path
// journal move by move within 0.001 mm.
#include <gtest/gtest.h>

#include <numbers>

#include "CutRunFixture.h"
#include "HalfTurnShapes.h"
#include "NeedRs274.h"
#include "Rs274Check.h"
#include "document/DocumentTolerance.h"

namespace orvel {
namespace rs274_check_test {

using test::CutRunTest;

struct PostCase {
  const char* name;
  bool decimal, arcIn, compensation, rOut, sequence, g92, escape, retCancel;
  double stop, overcut;
};

class Rs274Check : public CutRunTest {
 protected:
  /// A plate: outline 120 × 80, two holes, a slot, an open chain and a lone arc.
  void DrawPlate() {
    outline = Rectangle(0, 0, 120, 80);
    Circle(20, 60, 6);
    Circle(100, 60, 4);
    slot = Line(40, 20, 80, 20);
    Arc(80, 30, 10, -kPi / 2, kPi / 2);
    Line(80, 40, 40, 40);
    Arc(40, 30, 10, kPi / 2, 1.5 * kPi);
    open = Line(-60, 0, -60, 20);
    Line(-60, 20, -50, 30);
    Arc(-50, 40, 10, -kPi / 2, 0);
    Line(-40, 40, -40, 60);
    lone = Arc(60, 100, 15, 0, 1.25 * kPi);
    // The trace takes what the window shows.
    w->ZoomExtents();
  }
  /// The job: the outline from outside, the slot from inside, the automatic holes, the open
  /// chain, the lone arc.
  void CutPlate() {
    StartRun(-30, -30);
    Pick(outline, 60, 0);
    Point(60, -10);
    Pick(slot, 60, 20);
    Point(60, 30);
    StartCommand(*w, kCutAutoHole);
    DispatchCommandEvent(*w, kEventYes);
    StartCommand(*w, kCutOpenContour);
    Pick(open, -60, 10);
    StartCommand(*w, kCutSingleElement);
    Pick(lone, 75, 100);
  }
  std::int32_t outline = -1, slot = -1, open = -1, lone = -1;
};

TEST_F(Rs274Check, SavedProgramsInterpretAsTheJournalRecordedThem) {
  ORVEL_NEED_RS274();
  const PostCase cases[] = {
      {"plain", true, false, false, false, false, false, false, false, 0, 0},
      {"bridges", true, false, true, false, true, true, false, false, 1, 0.3},
      {"arcs in and R words", true, true, true, true, false, false, false, false, 2, 0},
      {"escape", true, true, false, false, true, false, true, false, 1.5, 0.2},
      {"escape without return", true, false, true, true, false, true, true, true, 1, 0},
      {"integer form", false, true, true, false, true, false, false, false, 1, 0.3},
  };
  DrawPlate();
  // The shipped sample post: block A holds "<SPEC>", which becomes the three header comments.
  const auto sample = test::ReadBytes(std::filesystem::path(ORVEL_SOURCE_DIR) / "data" / "POST" / "SAMPLE.CUT");
  ASSERT_EQ(CheckCutPost(sample), PostCheck::Ok);
  TheCutPost() = ParseCutPost(sample);
  for (const PostCase& c : cases) {
    CutPostRecord& post = TheCutPost();
    post.ParmFloat = c.decimal;
    post.ParmArcIn = c.arcIn;
    post.ParmOfset = c.compensation;
    post.ParmROut = c.rOut;
    post.ParmSeqence = c.sequence;
    post.ParmG92 = c.g92;
    post.ParmEsc = c.escape;
    post.ParmRetCancel = c.retCancel;
    post.ParmStopLength = c.stop;
    post.ParmOverCut = c.overcut;
    post.ParmAutoMaxDia = 20;
    post.ParmStartAngl = 90;
    CutPlate();
    ASSERT_EQ(TheCamRunState().OperationCount, 5) << c.name << ::testing::PrintToString(ui.Texts());
    const auto journal = test::ReadBytes(folder / "WORK" / "CTPT.DAT");
    const std::vector<std::string> program = EndRun(std::string("plate_") + std::to_string(&c - cases) + ".nc");
    ASSERT_GE(program.size(), 4u) << c.name;
    EXPECT_EQ(program[1].rfind("(FILE=", 0), 0u) << c.name;
    EXPECT_EQ(program[2].rfind("(POST=", 0), 0u) << c.name;
    EXPECT_EQ(program[3].rfind("(LENG=", 0), 0u) << c.name;
    std::string text;
    for (const std::string& line : program) text += line + "\n";
    std::string error;
    const auto moves = nccheck::Rs274Moves(nccheck::PrepareForRs274(text), error);
    ASSERT_TRUE(moves) << c.name << ": " << error;
    EXPECT_EQ(nccheck::CompareMoves(*moves, nccheck::JournalMoves(journal, -30, -30), 0.001), "") << c.name;
    EXPECT_GT(moves->size(), 20u) << c.name;
  }
}

// An arc written with an R word leaves its centre to the control, which finds it from the
// rounded end points: near half a turn a hair of rounding moves it far. The CUT writers write
// every arc within 0.35 rad of half a turn as two halves, so that rs274 puts each arc's centre
// where the journal has it (0.005 mm) for a turned slot cut as a contour from near the end of
// one of its ends (a half turn, and the bridge left of that end: a half turn less 0.1) and lone
// arcs of half a turn, a little less and a little more, all off the number grid; the arcs
// of the cut-off program (the bridge backwards) lie on the drawn centre too. As one block each,
// the slot's far end came 0.05 mm off.
TEST_F(Rs274Check, ArcsNearAHalfTurnWithRWordsKeepTheirCentres) {
  ORVEL_NEED_RS274();
  constexpr double pi = std::numbers::pi;
  const Point2 origin{-30.0003, -30.0007};
  const std::vector<test::WallPiece> slot =
      test::SlotPieces({20.1234, 30.4321}, 37.77, 8.0007, 0.37);
  const std::int32_t slotEnd = test::DrawPieces(d(), slot) + 3;  // about {20.1234, 30.4321}
  const std::vector<test::WallPiece> less =
      test::ArcAndChordPieces({120.3779, 30.1113}, 20.0013, pi - 0.05, -1.17);
  const std::vector<test::WallPiece> more =
      test::ArcAndChordPieces({220.3779, 30.1113}, 20.0013, pi + 0.05, 0.73);
  const std::int32_t lessArc = test::DrawPieces(d(), {less[1]});
  const std::int32_t moreArc = test::DrawPieces(d(), {more[1]});
  const std::vector<test::WallPiece> half =
      test::ArcAndChordPieces({320.1234, 30.4321}, 8.0007, pi, 0.37);
  const std::int32_t halfArc = test::DrawPieces(d(), {half[1]});
  w->ZoomExtents();
  w->Redraw(false);  // the trace takes only elements the last draw showed
  CutPostRecord& post = TheCutPost();
  post.ParmROut = 1;
  post.ParmDivOut = 1;
  post.ParmStopLength = 30;  // more than the end's half turn: the bridge is the end up to the start
  const Point2 c = slot[3].c;
  for (const bool compensation : {false, true}) {
    SCOPED_TRACE(compensation ? "compensation" : "no compensation");
    post.ParmOfset = compensation;
    StartRun(origin.x, origin.y);
    // Inside the end, 0.1 rad before the end of its counter-clockwise travel.
    const Point2 approach = test::OnCircle(c, 4, 0.37 + 1.5 * pi - 0.1);
    Pick(slotEnd, approach.x, approach.y);
    Point(approach.x, approach.y);
    StartCommand(*w, kCutSingleElement);
    Pick(lessArc, less[1].a.x, less[1].a.y);
    StartCommand(*w, kCutSingleElement);
    Pick(moreArc, more[1].b.x, more[1].b.y);
    StartCommand(*w, kCutSingleElement);
    Pick(halfArc, half[1].b.x, half[1].b.y);
    ASSERT_EQ(TheCamRunState().OperationCount, 4) << ::testing::PrintToString(ui.Texts());
    std::string cutOff;
    for (const std::string& line : WorkText(TheCutOffWorkFile())) cutOff += line + "\n";
    const auto journal = test::ReadBytes(folder / "WORK" / "CTPT.DAT");
    const std::vector<std::string> program =
        EndRun(compensation ? "halfturn_comp.nc" : "halfturn.nc");
    std::string text;
    for (const std::string& line : program) text += line + "\n";
    std::string error;
    const auto moves = nccheck::Rs274Moves(nccheck::PrepareForRs274(text), error);
    ASSERT_TRUE(moves) << error;
    EXPECT_EQ(
        nccheck::CompareMoves(*moves, nccheck::JournalMoves(journal, origin.x, origin.y), 0.005),
        "")
        << text;
    const auto offMoves = nccheck::Rs274Moves(nccheck::PrepareForRs274(cutOff), error);
    ASSERT_TRUE(offMoves) << error;
    int arcs = 0;
    for (const nccheck::Move& m : *offMoves) {
      if (m.kind < 2) continue;
      ++arcs;
      EXPECT_LE(Distance({m.cx, m.cy}, {c.x - origin.x, c.y - origin.y}), 0.005) << cutOff;
    }
    EXPECT_GE(arcs, 1) << cutOff;
  }
}

// The two compensation start-ups on a pocket entered straight along the normal of its bottom
// side: rs274's own ends the entry a tool radius (5 mm) ahead of the start, square to the entry,
// and cuts the side from there; the other ends it square to the side at the start and cuts the
// side whole. The move rs274 is given to play the other is not among the moves.
TEST(Rs274StartUp, TheEntryEndsSquareToTheEntryOrToTheNextBlock) {
  ORVEL_NEED_RS274();
  const std::string program =
      "G90G00X70.0Y30.0\nG01Z-5.0F100\nG41G01X70.0Y20.0D 1F200\nX100.0Y20.0\nX100.0Y60.0\nX40.0Y60.0\n"
      "X40.0Y20.0\nX70.0Y20.0\nG40X70.0Y30.0\nG00Z100.0\n";
  const std::string tools = "T1 P1 Z0 D0.393701 ;\n";  // 10 mm in inches
  const auto first = [&](nccheck::CompStartUp startUp) {
    std::string error;
    const auto moves = nccheck::MillMachineMoves(program, tools, startUp, error);
    EXPECT_TRUE(moves) << error;
    std::vector<nccheck::Move> compensated;
    for (const nccheck::Move& m : moves.value_or(std::vector<nccheck::Move>{}))
      if (m.compensated) compensated.push_back(m);
    EXPECT_EQ(moves.value_or(std::vector<nccheck::Move>{}).size(), 10u);
    return compensated;
  };
  const std::vector<nccheck::Move> own = first(nccheck::CompStartUp::Rs274), next = first(nccheck::CompStartUp::NextBlock);
  ASSERT_EQ(own.size(), 6u);
  ASSERT_EQ(next.size(), 6u);
  EXPECT_NEAR(own[0].x, 75, 1e-4);
  EXPECT_NEAR(own[0].y, 25, 1e-4);
  EXPECT_NEAR(next[0].x, 70, 1e-4);
  EXPECT_NEAR(next[0].y, 25, 1e-4);
  for (std::size_t i = 1; i < 6; ++i) {
    EXPECT_NEAR(own[i].x, next[i].x, 1e-4) << i;
    EXPECT_NEAR(own[i].y, next[i].y, 1e-4) << i;
  }
}

}  // namespace rs274_check_test
}  // namespace orvel
