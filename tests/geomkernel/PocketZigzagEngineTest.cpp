// The zigzag engine over prepared cells: the first cell is made to start at a chosen edge, as
// an entry from an open side does, so that every pass, link and cell change follows from the
// geometry alone. The passes are checked against heights worked out by hand from the step and
// the cuts; the paths against the region (nothing leaves it) and their number (lifts).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "KernelTest.h"
#include "PocketTestSupport.h"
#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/numerics/GeoTolerance.h"
#include "geomkernel/pocketing/ZigzagCells.h"
#include "geomkernel/pocketing/ZigzagEngine.h"
#include "geomkernel/pocketing/ZigzagPasses.h"

namespace orvel::test {
namespace pocket_zigzag_engine_test {

// Also checks that the engine frees every record it made.
class ZigzagEngineTest : public MillingResolutionTest {};

bool Near(const GeoPoint& p, const GeoPoint& q) { return std::fabs(p.x - q.x) < 1e-7 && std::fabs(p.y - q.y) < 1e-7; }

struct Move {
  GeoPoint a, b;
};

std::vector<Move> Moves(const GeoLoop* path) {
  std::vector<Move> out;
  for (GeoListNode* e = ListFirst(path->edges); e; e = ListNext(e)) {
    Move m;
    EdgeStartPoint(NodeEdge(e), &m.a);
    EdgeEndPoint(NodeEdge(e), &m.b);
    out.push_back(m);
  }
  return out;
}

std::vector<Move> AllMoves(const GeoList* paths) {
  std::vector<Move> out;
  for (GeoListNode* n = ListFirst(paths); n; n = ListNext(n)) {
    std::vector<Move> m = Moves(NodeLoop(n));
    out.insert(out.end(), m.begin(), m.end());
  }
  return out;
}

// Horizontal moves strictly inside the region's interior (not along its boundary): the passes.
std::vector<Move> Passes(const GeoList* paths, const GeoRegion* region) {
  std::vector<Move> out;
  for (const Move& m : AllMoves(paths)) {
    if (std::fabs(m.a.y - m.b.y) > 1e-9 || std::fabs(m.a.x - m.b.x) < 1e-9) continue;
    const GeoPoint mid{(m.a.x + m.b.x) / 2, (m.a.y + m.b.y) / 2};
    if (ClassifyPointInRegion(region, mid) == kPointInside) out.push_back(m);
  }
  return out;
}

// Every move of every path lies in the region (its midpoint and ends not outside), and the
// moves of one path join end to start.
void ExpectPathsInside(const GeoList* paths, const GeoRegion* region, const std::string& what) {
  for (GeoListNode* n = ListFirst(paths); n; n = ListNext(n)) {
    std::vector<Move> moves = Moves(NodeLoop(n));
    for (size_t i = 0; i < moves.size(); ++i) {
      const Move& m = moves[i];
      const GeoPoint mid{(m.a.x + m.b.x) / 2, (m.a.y + m.b.y) / 2};
      EXPECT_NE(ClassifyPointInRegion(region, mid), kPointOutside) << what;
      EXPECT_NE(ClassifyPointInRegion(region, m.a), kPointOutside) << what;
      if (i > 0) {
        EXPECT_TRUE(Near(moves[i - 1].b, m.a)) << what << ": a path jumps";
      }
    }
  }
}

// Cells of the region with the cell whose box is `box` made to start at its edge from a to b,
// as an open-side entry leaves it: the cell starting with that edge, the edge marked start with
// the given side mark, the cell marked start and moved to the front.
GeoList* PreparedCells(GeoRegion* region, const GeoBox& box, const GeoPoint& a, const GeoPoint& b,
                       uint32_t mark) {
  GeoList* cells = DecomposeIntoCells(region, 0, 0, 1, nullptr);
  if (!cells) return nullptr;
  for (GeoListNode* c = ListFirst(cells); c; c = ListNext(c)) {
    GeoLoop* cell = NodeLoop(c);
    const GeoBox& cb = cell->box;
    if (std::fabs(cb.xmin - box.xmin) > 1e-7 || std::fabs(cb.xmax - box.xmax) > 1e-7 ||
        std::fabs(cb.ymin - box.ymin) > 1e-7 || std::fabs(cb.ymax - box.ymax) > 1e-7)
      continue;
    for (GeoListNode* n = ListFirst(cell->edges); n; n = ListNext(n)) {
      GeoPoint s, e;
      EdgeStartPoint(NodeEdge(n), &s);
      EdgeEndPoint(NodeEdge(n), &e);
      if (Near(s, a) && Near(e, b)) {
        // The cell starts with that edge.
        GeoEdge* edge = NodeEdge(n);
        for (int k = ListCount(cell->edges); k > 0 && NodeEdge(ListFirst(cell->edges)) != edge; --k) {
          void* first = ListFirstData(cell->edges);
          ListRemoveFirst(cell->edges);
          ListAppend(cell->edges, first);
        }
        edge->flags |= kZzStart | mark;
        cell->flags |= kZzStart;
        ListMoveToFront(cells, c);
        return cells;
      }
    }
  }
  ADD_FAILURE() << "no such cell edge";
  return cells;
}

GeoList* RunFrom(GeoRegion* region, const GeoBox& box, const GeoPoint& a, const GeoPoint& b, uint32_t mark,
                 double step) {
  const LoopListPtr cells(PreparedCells(region, box, a, b, mark));
  if (!cells.get()) return nullptr;
  GeoList* paths = RunZigzagEngine(cells.get(), step, 0, nullptr, true, a);
  return paths;
}

std::vector<double> Heights(const std::vector<Move>& moves) {
  std::vector<double> ys;
  for (const Move& m : moves) ys.push_back(m.a.y);
  return ys;
}

void ExpectHeights(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-7) << what << " pass " << i;
}

// The U (outer 0..30 x 0..30, slot 10..20 above y = 10), entered at the top of its left arm.
// The arm's top is a horizontal boundary line running in -x, so the arm is hatched downward one
// step (3) apart from it: 27 .. 12. The path reaches the arm's cut (y = 10) along the boundary
// and runs along it into the part below, then along the slot's bottom and the right arm's cut
// (both 10), and that part is hatched downward one step apart from the cut: 7, 4, 1. The path
// comes back up the right side to the right arm's cut, and the arm is hatched upward one step
// apart from it: 13 .. 28. The whole U is one path.
TEST_F(ZigzagEngineTest, PassesAreOneStepApartFromTheEntryCutAndTheUIsOnePath) {
  const RegionListPtr pocket(PocketOf({{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}}));
  GeoRegion* region = NodeRegion(ListFirst(pocket.get()));
  const LoopListPtr paths(RunFrom(region, GeoBox{0, 10, 10, 30}, {10, 30}, {0, 30}, kZzMarkStart, 3));
  ASSERT_NE(paths.get(), nullptr);
  ExpectHeights(Heights(Passes(paths.get(), region)), {27, 24, 21, 18, 15, 12, 10, 10, 7, 4, 1, 13, 16, 19, 22, 25, 28}, "U");
  EXPECT_EQ(ListCount(paths.get()), 1);
  ExpectPathsInside(paths.get(), region, "U");
  // The hatch passes alternate in direction within each part.
  std::vector<Move> p;
  for (const Move& m : Passes(paths.get(), region))
    if (std::fabs(m.a.y - 10) > 1e-7) p.push_back(m);
  for (size_t i = 0; i + 1 < p.size(); ++i) {
    if (std::fabs(p[i].a.y - p[i + 1].a.y) < 3.5) {
      EXPECT_NE(p[i].b.x > p[i].a.x, p[i + 1].b.x > p[i + 1].a.x) << i;
    }
  }
}

// A 40 x 30 rectangle with a 10 x 10 island in (10,10)-(20,20), entered at the bottom left
// corner. Four cells (below, left, right and above the island); each next one is reached along
// the boundary or across a cut, so the tool never lifts: one path, and every pass height of
// every cell is swept.
TEST_F(ZigzagEngineTest, IslandIsSweptWithoutLiftingAcrossCells) {
  const RegionListPtr pocket(PocketOf(Rect(0, 0, 40, 30), {Rect(10, 10, 20, 20)}));
  GeoRegion* region = NodeRegion(ListFirst(pocket.get()));
  const LoopListPtr paths(RunFrom(region, GeoBox{0, 0, 40, 10}, {0, 0}, {40, 0}, kZzMarkStart, 2));
  ASSERT_NE(paths.get(), nullptr);
  EXPECT_EQ(ListCount(paths.get()), 1);
  ExpectPathsInside(paths.get(), region, "island");
  // Below the island lines 2, 4, 6, 8 run across the whole width; beside it (10 < y < 20) one
  // pass on each side per line; above it lines 22 .. 28.
  int across = 0, left = 0, right = 0;
  for (const Move& m : Passes(paths.get(), region)) {
    const double x0 = std::min(m.a.x, m.b.x), x1 = std::max(m.a.x, m.b.x);
    if (x0 < 1e-7 && x1 > 40 - 1e-7) ++across;
    else if (x1 <= 10 + 1e-7) ++left;
    else if (x0 >= 20 - 1e-7) ++right;
  }
  EXPECT_EQ(across, 4 + 4);
  EXPECT_GE(left, 4);
  EXPECT_GE(right, 4);
}

// The cell left of the island (0..10 x 10..20) is entered at the start (0,10) of its bottom
// cut and left by its top cut, whose start (10,20) is the island's corner (the cut is followed
// by the island's top edge in the cell above). The entry is run to (10,10), so the passes start
// on the right. With step 2.5 the height 10 needs 4 intervals: lines 12.5, 15, 17.5 would end
// on the left, away from the exit; one interval more gives 4 passes 2 apart ending at x = 10,
// below the exit's start.
TEST_F(ZigzagEngineTest, ParityRuleEndsTheLastPassBesideTheExitCut) {
  const RegionListPtr pocket(PocketOf(Rect(0, 0, 40, 30), {Rect(10, 10, 20, 20)}));
  GeoRegion* region = NodeRegion(ListFirst(pocket.get()));
  const LoopListPtr paths(RunFrom(region, GeoBox{0, 10, 10, 20}, {0, 10}, {10, 10}, kZzMarkStart, 2.5));
  ASSERT_NE(paths.get(), nullptr);
  std::vector<Move> inLeft;
  for (const Move& m : Passes(paths.get(), region))
    if (std::max(m.a.x, m.b.x) <= 10 + 1e-7 && m.a.y > 10 && m.a.y < 20) inLeft.push_back(m);
  ExpectHeights(Heights(inLeft), {12, 14, 16, 18}, "left cell");
  ASSERT_FALSE(inLeft.empty());
  EXPECT_NEAR(inLeft.front().a.x, 10, 1e-7);
  EXPECT_NEAR(inLeft.back().b.x, 10, 1e-7);
  ExpectPathsInside(paths.get(), region, "parity");
}

// A diamond (0,5)-(10,0)-(20,5)-(10,10) hatched 2.5 apart from its box centre (10,5): the
// lines through its bottom and top corners touch it at one point and give no pass, so the
// passes lie at 2.5, 5 and 7.5 only, and no move of the path has zero length.
TEST_F(ZigzagEngineTest, LineTouchingACornerGivesNoPass) {
  const RegionListPtr pocket(PocketOf({{10, 0}, {20, 5}, {10, 10}, {0, 5}}));
  GeoRegion* region = NodeRegion(ListFirst(pocket.get()));
  const LoopListPtr paths(RunFrom(region, GeoBox{0, 0, 20, 10}, {10, 0}, {20, 5}, kZzMarkStart, 2.5));
  ASSERT_NE(paths.get(), nullptr);
  ExpectHeights(Heights(Passes(paths.get(), region)), {2.5, 5, 7.5}, "diamond");
  for (const Move& m : AllMoves(paths.get())) EXPECT_FALSE(Near(m.a, m.b)) << "a move of no length";
  ExpectPathsInside(paths.get(), region, "diamond");
}

// With 90 degrees the passes of a 20 x 12 rectangle run along y, 2 apart, and the paths come
// back in the region's own frame.
TEST_F(ZigzagEngineTest, NinetyDegreesGivesPassesAlongY) {
  const RegionListPtr pocket(PocketOf(Rect(0, 0, 20, 12)));
  GeoRegion* region = NodeRegion(ListFirst(pocket.get()));
  const LoopListPtr paths(ZigzagRegion(region, 2, 0, M_PI / 2, nullptr));
  ASSERT_NE(paths.get(), nullptr);
  ExpectPathsInside(paths.get(), region, "90 degrees");
  std::vector<double> xs;
  for (const Move& m : AllMoves(paths.get())) {
    const GeoPoint mid{(m.a.x + m.b.x) / 2, (m.a.y + m.b.y) / 2};
    if (ClassifyPointInRegion(region, mid) != kPointInside) continue;
    EXPECT_NEAR(m.a.x, m.b.x, 1e-7) << "a pass not along y";
    EXPECT_NEAR(std::fabs(m.b.y - m.a.y), 12, 1e-7);
    xs.push_back(m.a.x);
  }
  // Lines 2 apart through the box centre x = 10, inside the open interval (0, 20).
  std::sort(xs.begin(), xs.end());
  ExpectHeights(xs, {2, 4, 6, 8, 10, 12, 14, 16, 18}, "x of the passes");
  // The region itself is turned back.
  const GeoBox& b = NodeLoop(ListFirst(region->loops))->box;
  EXPECT_NEAR(b.xmin, 0, 1e-7);
  EXPECT_NEAR(b.ymax, 12, 1e-7);
}

GeoEdge* LineEdge(const GeoPoint& a, const GeoPoint& b, uint32_t flags = 0) {
  GeoEdge* e = NewEdge(nullptr, NewLineCurve(a, b), 1);
  e->flags = flags;
  return e;
}

// A boundary link's last edge that the next move starts beside is taken out again, so that the
// tool does not run along it and straight back; an edge without the mark is kept.
TEST_F(ZigzagEngineTest, LastLinkEdgeIsDroppedWhenTheNextMoveRunsBack) {
  struct Case {
    const char* name;
    uint32_t flags;      // of the link's last edge (0,0)-(0,5)
    GeoPoint nextStart;  // of the next edge
    int pathCount;
    int lastPathEdges;
  } cases[] = {
      {"marked, next starts at its start", kZzLastLink, {0, 0}, 1, 2},
      {"unmarked, next starts at its start", 0, {0, 0}, 2, 1},
      {"marked, next starts at its end", kZzLastLink, {0, 5}, 1, 3},
  };
  for (const Case& c : cases) {
    const LoopListPtr paths(ListNew());
    GeoPoint end;
    AppendEdgeToChains(paths.get(), &end, LineEdge({-10, 0}, {0, 0}));
    AppendEdgeToChains(paths.get(), &end, LineEdge({0, 0}, {0, 5}, c.flags));
    AppendEdgeToChains(paths.get(), &end, LineEdge(c.nextStart, {20, c.nextStart.y}));
    EXPECT_EQ(ListCount(paths.get()), c.pathCount) << c.name;
    EXPECT_EQ(ListCount(static_cast<GeoLoop*>(ListLastData(paths.get()))->edges), c.lastPathEdges) << c.name;
    EXPECT_NEAR(end.x, 20, 1e-12) << c.name;
  }
  // A path that held only the marked edge goes with it.
  const LoopListPtr paths(ListNew());
  AppendEdgeToChains(paths.get(), nullptr, LineEdge({0, 0}, {0, 5}, kZzLastLink));
  const ListPtr run(ListNew());
  ListAppend(run.get(), LineEdge({0, 0}, {7, 0}));
  AppendEdgesToChains(true, nullptr, run.get(), paths.get());
  ASSERT_EQ(ListCount(paths.get()), 1);
  EXPECT_EQ(ListCount(NodeLoop(ListFirst(paths.get()))->edges), 1);
}

}  // namespace pocket_zigzag_engine_test
}  // namespace orvel::test
