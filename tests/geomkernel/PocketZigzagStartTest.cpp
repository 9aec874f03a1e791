// Where the zigzag engine starts: the cells of small regions (rectangle, rectangle with an
// island, U) cut, paired and prepared for a start point inside, on the boundary, on a cut and
// outside every cell, without a start point, and for an entry from an open side. Expected
// heights, points and orders are worked out by hand from the shapes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "LoopTestSupport.h"
#include "PocketGougeCheck.h"
#include "PocketTestSupport.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/loops/LoopRepairs.h"
#include "geomkernel/numerics/GeoTolerance.h"
#include "geomkernel/pocketing/ZigzagCells.h"
#include "geomkernel/pocketing/ZigzagEngine.h"
#include "geomkernel/pocketing/ZigzagPasses.h"

namespace orvel::test {
namespace pocket_zigzag_start_test {

constexpr double kEps = 1e-7;
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
constexpr uint32_t kCuts = kCellCutAbove | kCellCutBelow;

class ZigzagStartTest : public MillingResolutionTest {};

// A region cut into paired cells, with an empty path list; frees everything at the end.
struct Scene {
  GeoList* regions = nullptr;
  GeoList* cells = nullptr;
  GeoList* paths = nullptr;
  explicit Scene(const Polygon& outer, const std::vector<Polygon>& islands = {},
                 const std::vector<std::pair<GeoPoint, GeoPoint>>& openSides = {}) {
    regions = PocketOf(outer, islands);
    for (GeoListNode* n = ListFirst(Outer()->edges); n; n = ListNext(n)) {
      GeoPoint a, b;
      EdgeStartPoint(NodeEdge(n), &a);
      EdgeEndPoint(NodeEdge(n), &b);
      for (const auto& [p, q] : openSides)
        if (PointsCoincide(a, p) && PointsCoincide(b, q)) NodeEdge(n)->flags |= SideMark2;
    }
    Cut();
  }
  explicit Scene(GeoRegion* region) {
    regions = ListNew();
    ListAppend(regions, region);
    Cut();
  }
  void Cut() {
    cells = DecomposeIntoCells(Region(), 0, 0, 1, nullptr);
    if (cells) PairCutEdges(cells);
    paths = ListNew();
  }
  ~Scene() {
    FreeLoopList(paths);
    FreeLoopList(cells);
    FreeRegionList(regions);
  }
  GeoRegion* Region() const { return NodeRegion(ListFirst(regions)); }
  GeoLoop* Outer() const { return NodeLoop(ListFirst(Region()->loops)); }
  GeoLoop* Cell(int i) const {
    GeoListNode* n = ListFirst(cells);
    for (; n && i > 0; --i) n = ListNext(n);
    return n ? NodeLoop(n) : nullptr;
  }
  GeoLoop* LastCell() const { return NodeLoop(ListLast(cells)); }
};

bool Near(const GeoPoint& p, const GeoPoint& q) { return std::fabs(p.x - q.x) < kEps && std::fabs(p.y - q.y) < kEps; }

GeoPoint Start(const GeoEdge* e) {
  GeoPoint p{kNone, kNone};
  EdgeStartPoint(e, &p);
  return p;
}
GeoPoint End(const GeoEdge* e) {
  GeoPoint p{kNone, kNone};
  EdgeEndPoint(e, &p);
  return p;
}

std::string Str(const GeoPoint& p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

// Every prepared cell is a closed counter-clockwise chain whose edges it owns and whose box
// holds them; the cells add up to the region; every cut edge has a twin in another cell that
// names it back and runs between the same points the other way.
void ExpectSoundCells(const Scene& s, const std::string& name) {
  double sum = 0;
  for (GeoListNode* c = ListFirst(s.cells); c; c = ListNext(c)) {
    GeoLoop* cell = NodeLoop(c);
    EXPECT_TRUE(cell->closed) << name;
    EXPECT_GT(LoopSignedArea(cell), 0) << name;
    sum += LoopSignedArea(cell);
    GeoBox box{};
    bool first = true;
    for (GeoListNode* n = ListFirst(cell->edges); n; n = ListNext(n)) {
      const GeoEdge* e = NodeEdge(n);
      EXPECT_EQ(e->owner, cell) << name;
      EXPECT_TRUE(Near(End(e), Start(NodeEdge(ListNextCyclic(n, cell->edges))))) << name << ": chain broken";
      if (first) box = e->curve->box;
      else BoxAddBox(&box, e->curve->box);
      first = false;
      if (!(e->flags & kCuts)) continue;
      ASSERT_NE(e->twin, nullptr) << name << ": cut " << Str(Start(e)) << " without twin";
      EXPECT_EQ(e->twin->twin, e) << name;
      EXPECT_NE(e->twin->owner, cell) << name;
      EXPECT_NE(ListFind(s.cells, e->twin->owner), nullptr) << name << ": twin in a freed cell";
      EXPECT_TRUE(Near(Start(e->twin), End(e)) && Near(End(e->twin), Start(e))) << name;
      EXPECT_EQ(e->flags & kCuts, End(e).x > Start(e).x ? kCellCutBelow : kCellCutAbove) << name;
    }
    EXPECT_NEAR(cell->box.xmin, box.xmin, kEps) << name;
    EXPECT_NEAR(cell->box.xmax, box.xmax, kEps) << name;
    EXPECT_NEAR(cell->box.ymin, box.ymin, kEps) << name;
    EXPECT_NEAR(cell->box.ymax, box.ymax, kEps) << name;
  }
  EXPECT_NEAR(sum, RegionArea(s.Region()), 1e-6) << name;
}

int CountFlagged(const GeoList* cells, uint32_t mask) {
  int n = 0;
  for (GeoListNode* c = ListFirst(cells); c; c = ListNext(c))
    for (GeoListNode* e = ListFirst(NodeLoop(c)->edges); e; e = ListNext(e)) n += (NodeEdge(e)->flags & mask) != 0;
  return n;
}

// The edge of the cell carrying all bits of the mask (the first one), or null.
GeoEdge* EdgeWith(const GeoLoop* cell, uint32_t mask) {
  for (GeoListNode* e = ListFirst(cell->edges); e; e = ListNext(e))
    if ((NodeEdge(e)->flags & mask) == mask) return NodeEdge(e);
  return nullptr;
}

// A split at height y: the front cell lies above it and enters over a start cut running in +x,
// the last cell lies below it with the twin cut running in -x.
void ExpectSplitAt(const Scene& s, double y, double x0, double x1, const std::string& name) {
  GeoLoop* up = s.Cell(0);
  GeoLoop* low = s.LastCell();
  ASSERT_NE(up, low) << name;
  EXPECT_NEAR(up->box.ymin, y, kEps) << name;
  EXPECT_NEAR(low->box.ymax, y, kEps) << name;
  GeoEdge* a = EdgeWith(up, kZzStart | kCellCutBelow);
  GeoEdge* b = EdgeWith(low, kZzStart | kCellCutAbove);
  ASSERT_NE(a, nullptr) << name;
  ASSERT_NE(b, nullptr) << name;
  EXPECT_TRUE(Near(Start(a), GeoPoint{x0, y}) && Near(End(a), GeoPoint{x1, y})) << name << ": " << Str(Start(a));
  EXPECT_EQ(a->twin, b) << name;
  EXPECT_EQ(up->flags & kCellCutBelow, kCellCutBelow) << name << ": the part above has a bottom cut";
  EXPECT_EQ(low->flags & kCellCutAbove, kCellCutAbove) << name << ": the part below has a top cut";
  EXPECT_EQ(CountFlagged(s.cells, kZzStart), 2) << name;
}

// The front cell made to start at q: its first edge leaves q marked at its start, its last edge
// reaches q marked at its end.
void ExpectStartsAt(const GeoLoop* cell, const GeoPoint& q, const std::string& name) {
  const GeoEdge* f = LoopFirstEdge(cell);
  const GeoEdge* l = LoopLastEdge(cell);
  EXPECT_TRUE(Near(Start(f), q)) << name << ": starts at " << Str(Start(f));
  EXPECT_TRUE(Near(End(l), q)) << name;
  EXPECT_EQ(f->flags & (kZzStart | kZzMarkStart), kZzStart | kZzMarkStart) << name;
  EXPECT_EQ(l->flags & (kZzStart | kZzMarkEnd), kZzStart | kZzMarkEnd) << name;
}

// Whether a start edge of the cell (a start cut or the edge leaving the start place) has an end
// at q: the place where the tool goes down.
bool StartEdgeTouches(const GeoLoop* cell, const GeoPoint& q) {
  for (GeoListNode* e = ListFirst(cell->edges); e; e = ListNext(e)) {
    const GeoEdge* edge = NodeEdge(e);
    if ((edge->flags & kZzStart) && (Near(Start(edge), q) || Near(End(edge), q))) return true;
  }
  return false;
}

std::vector<std::pair<GeoPoint, GeoPoint>> PathLines(const GeoList* paths) {
  std::vector<std::pair<GeoPoint, GeoPoint>> out;
  for (GeoListNode* p = ListFirst(paths); p; p = ListNext(p))
    for (GeoListNode* e = ListFirst(NodeLoop(p)->edges); e; e = ListNext(e))
      out.emplace_back(Start(NodeEdge(e)), End(NodeEdge(e)));
  return out;
}

const Polygon kU = {{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}};

// ---- A start point inside a cell or on its boundary ----

// A start point inside, or on a rising or falling side, splits the cell at its height between
// the boundary on both sides, the part above first; on a horizontal side or at a corner the cell
// starts at the point instead.
TEST_F(ZigzagStartTest, StartPointInTheRectangle) {
  struct Case {
    const char* name;
    GeoPoint p;
    double splitY;   // kNone: no split
    GeoPoint start;  // where the single cell starts when it is not split
    int edges;
  } cases[] = {
      {"inside", {4, 2}, 2, {}, 0},
      {"inside near the top", {9, 5.5}, 5.5, {}, 0},
      {"on the rising side", {10, 2}, 2, {}, 0},
      {"on the falling side", {0, 3}, 3, {}, 0},
      {"on the bottom", {4, 0}, kNone, {4, 0}, 5},
      {"on the top", {7, 6}, kNone, {7, 6}, 5},
      {"at the lower right corner", {10, 0}, kNone, {10, 0}, 4},
      {"at the upper left corner", {0, 6}, kNone, {0, 6}, 4},
  };
  for (const Case& c : cases) {
    Scene s(Rect(0, 0, 10, 6));
    ASSERT_EQ(ListCount(s.cells), 1);
    EXPECT_TRUE(PrepareZigzagStart(s.cells, &c.p, false, GeoPoint{0, 0}, s.paths)) << c.name;
    EXPECT_EQ(ListCount(s.paths), 0) << c.name << ": no approach from a point on the cells";
    ExpectSoundCells(s, c.name);
    if (!std::isnan(c.splitY)) {
      ASSERT_EQ(ListCount(s.cells), 2) << c.name;
      ExpectSplitAt(s, c.splitY, 0, 10, c.name);
      EXPECT_NEAR(LoopSignedArea(s.Cell(0)), 10 * (6 - c.splitY), 1e-9) << c.name;
      EXPECT_NEAR(LoopSignedArea(s.Cell(1)), 10 * c.splitY, 1e-9) << c.name;
    } else {
      ASSERT_EQ(ListCount(s.cells), 1) << c.name;
      EXPECT_EQ(ListCount(s.Cell(0)->edges), c.edges) << c.name;
      ExpectStartsAt(s.Cell(0), c.start, c.name);
      EXPECT_EQ(s.Cell(0)->flags & kZzStart, kZzStart) << c.name;
    }
  }
}

// In the rectangle with an island (cells above, below, left and right of it) the cell holding
// the start point is split at its height; a point on the island's rising left side splits the
// left cell to its left, one on the falling right side the right cell to its right. The cuts of
// the split cell to its neighbours keep their twins.
TEST_F(ZigzagStartTest, StartPointInACellBesideAnIsland) {
  struct Case {
    const char* name;
    GeoPoint p;
    double x0, x1;
    double top, bottom;  // of the split cell
  } cases[] = {
      {"inside the left cell", {5, 15}, 0, 10, 20, 10},
      {"on the island's left side", {10, 15}, 0, 10, 20, 10},
      {"on the island's right side", {20, 12}, 20, 40, 20, 10},
      {"inside the cell above", {30, 25}, 0, 40, 30, 20},
  };
  for (const Case& c : cases) {
    Scene s(Rect(0, 0, 40, 30), {Rect(10, 10, 20, 20)});
    ASSERT_EQ(ListCount(s.cells), 4);
    ASSERT_TRUE(PrepareZigzagStart(s.cells, &c.p, false, GeoPoint{0, 0}, s.paths)) << c.name;
    ASSERT_EQ(ListCount(s.cells), 5) << c.name;
    ExpectSoundCells(s, c.name);
    ExpectSplitAt(s, c.p.y, c.x0, c.x1, c.name);
    EXPECT_NEAR(s.Cell(0)->box.ymax, c.top, kEps) << c.name;
    EXPECT_NEAR(s.Cell(0)->box.xmin, c.x0, kEps) << c.name;
    EXPECT_NEAR(s.Cell(0)->box.xmax, c.x1, kEps) << c.name;
    EXPECT_NEAR(s.LastCell()->box.ymin, c.bottom, kEps) << c.name;
  }
}

// A start point on a cut: both cells of the cut start at it, the cut cut in two and the halves
// twinned crosswise; the cell holding the point goes first, the cell across last.
TEST_F(ZigzagStartTest, StartPointOnACutStartsBothCellsThere) {
  Scene s(Rect(0, 0, 40, 30), {Rect(10, 10, 20, 20)});
  const int cutsBefore = CountFlagged(s.cells, kCuts);
  const GeoPoint p{5, 20};
  ASSERT_TRUE(PrepareZigzagStart(s.cells, &p, false, GeoPoint{0, 0}, s.paths));
  ASSERT_EQ(ListCount(s.cells), 4);
  EXPECT_EQ(CountFlagged(s.cells, kCuts), cutsBefore + 2) << "one cut became two edge pairs";
  ExpectSoundCells(s, "on cut");
  GeoLoop* front = s.Cell(0);
  GeoLoop* across = s.LastCell();
  ExpectStartsAt(front, p, "front cell");
  ExpectStartsAt(across, p, "cell across");
  EXPECT_TRUE(LoopFirstEdge(front)->flags & kCuts);
  EXPECT_TRUE(LoopLastEdge(front)->flags & kCuts);
  EXPECT_EQ(LoopFirstEdge(front)->twin, LoopLastEdge(across));
  EXPECT_EQ(LoopLastEdge(front)->twin, LoopFirstEdge(across));
  // The two cells are the one above the island's top line and the one left of the island.
  const bool frontAbove = front->box.ymin > 19;
  EXPECT_NEAR((frontAbove ? across : front)->box.ymax, 20, kEps);
  EXPECT_NEAR((frontAbove ? front : across)->box.ymin, 20, kEps);
  EXPECT_EQ(CountFlagged(s.cells, kZzStart), 4);
}

// At the end of a cut (the island's upper left corner) the start moves onto the cut: both cells
// start at the corner, the cut stays whole and twinned.
TEST_F(ZigzagStartTest, StartPointAtTheEndOfACutStartsBothCellsThere) {
  Scene s(Rect(0, 0, 40, 30), {Rect(10, 10, 20, 20)});
  const int cutsBefore = CountFlagged(s.cells, kCuts);
  const GeoPoint p{10, 20};
  ASSERT_TRUE(PrepareZigzagStart(s.cells, &p, false, GeoPoint{0, 0}, s.paths));
  ASSERT_EQ(ListCount(s.cells), 4);
  EXPECT_EQ(CountFlagged(s.cells, kCuts), cutsBefore);
  ExpectSoundCells(s, "cut end");
  ExpectStartsAt(s.Cell(0), p, "front cell");
  ExpectStartsAt(s.LastCell(), p, "cell across");
  // One of the two cells enters over the cut, the other leaves over it.
  GeoEdge* cutAtFront = (LoopFirstEdge(s.Cell(0))->flags & kCuts) ? LoopFirstEdge(s.Cell(0)) : LoopLastEdge(s.Cell(0));
  ASSERT_TRUE(cutAtFront->flags & kCuts);
  EXPECT_TRUE(cutAtFront->twin == LoopFirstEdge(s.LastCell()) || cutAtFront->twin == LoopLastEdge(s.LastCell()));
  EXPECT_NEAR(std::fabs(Start(cutAtFront).x - End(cutAtFront).x), 10, kEps) << "the cut from x 0 to 10";
}

// Both ends of the split line lie on the one edge of a circle: the part above the chord
// through (20, 17.5) has the area r^2 acos(d/r) - d sqrt(r^2 - d^2) with r = 5, d = 2.5.
TEST_F(ZigzagStartTest, StartPointInsideACircleSplitsItAtItsHeight) {
  Scene s(CircleRegion(GeoPoint{20, 15}, 5));
  ASSERT_EQ(ListCount(s.cells), 1);
  const GeoPoint p{21, 17.5};
  ASSERT_TRUE(PrepareZigzagStart(s.cells, &p, false, GeoPoint{0, 0}, s.paths));
  ASSERT_EQ(ListCount(s.cells), 2);
  ExpectSoundCells(s, "circle");
  const double h = std::sqrt(25 - 2.5 * 2.5);
  ExpectSplitAt(s, 17.5, 20 - h, 20 + h, "circle");
  const double cap = 25 * std::acos(0.5) - 2.5 * h;
  EXPECT_NEAR(LoopSignedArea(s.Cell(0)), cap, 1e-6);
  EXPECT_NEAR(LoopSignedArea(s.Cell(1)), 25 * std::numbers::pi - cap, 1e-6);
}

// Start points on a grid over the rectangle with an island and around it, on cuts, corners and
// sides among them: the preparation always succeeds and leaves sound cells. A point whose line
// meets the region gets a front cell with a start edge and one split at most; from outside the
// pocket (also from inside the island) that start edge reaches the nearer side on the point's
// line and no approach line is cut (it would run through the wall or the island); a point whose
// line misses the region leaves all as it was.
TEST_F(ZigzagStartTest, EveryStartPointOnAGridLeavesSoundCells) {
  for (double y = -5; y <= 35; y += 2.5)
    for (double x = -5; x <= 45; x += 2.5) {
      const GeoPoint p{x, y};
      const std::string name = "start " + Str(p);
      Scene s(Rect(0, 0, 40, 30), {Rect(10, 10, 20, 20)});
      ASSERT_EQ(ListCount(s.cells), 4);
      ASSERT_TRUE(PrepareZigzagStart(s.cells, &p, false, GeoPoint{0, 0}, s.paths)) << name;
      ExpectSoundCells(s, name);
      const bool lineMeets = y >= 0 && y <= 30;
      const bool inIsland = x > 10 && x < 20 && y > 10 && y < 20;
      const bool inPocket = lineMeets && x >= 0 && x <= 40 && !inIsland;
      if (!lineMeets) {
        EXPECT_EQ(CountFlagged(s.cells, kZzStart), 0) << name;
        EXPECT_EQ(ListCount(s.cells), 4) << name;
        EXPECT_EQ(ListCount(s.paths), 0) << name;
        continue;
      }
      EXPECT_NE(EdgeWith(s.Cell(0), kZzStart), nullptr) << name;
      EXPECT_GE(ListCount(s.cells), 4) << name;
      EXPECT_LE(ListCount(s.cells), 5) << name;
      EXPECT_EQ(ListCount(s.paths), 0) << name;
      if (!inPocket) {
        // The nearer side, the right one when both are as near.
        const double side = inIsland ? (20 - x <= x - 10 ? 20 : 10) : (x < 0 ? 0 : 40);
        EXPECT_TRUE(StartEdgeTouches(s.Cell(0), GeoPoint{side, y})) << name;
      }
    }
}

// ---- A start point outside every cell ----

// The nearer crossing of the start point's horizontal line with a cell (the right one when both
// are as near) is where the tool goes down; that cell is prepared as at a boundary point: a side
// reached from the right rises and is split to the left, and the reverse. No line is cut from
// the start point: without an open side it would run through the wall.
TEST_F(ZigzagStartTest, StartPointOutsideEntersTheNearestCellAlongItsLine) {
  struct Case {
    const char* name;
    Polygon outer;
    GeoPoint p;
    GeoPoint hit;
    double x0, x1;  // the split line at the start point's height
    int cells;
  } cases[] = {
      {"right of the rectangle", Rect(0, 0, 10, 6), {15, 2}, {10, 2}, 0, 10, 2},
      {"left of the rectangle", Rect(0, 0, 10, 6), {-3, 4}, {0, 4}, 0, 10, 2},
      {"U, between the arms, as near both", kU, {15, 25}, {20, 25}, 20, 30, 4},
      {"U, between the arms, nearer the left", kU, {12, 25}, {10, 25}, 0, 10, 4},
  };
  for (const Case& c : cases) {
    Scene s(c.outer);
    ASSERT_TRUE(PrepareZigzagStart(s.cells, &c.p, false, GeoPoint{0, 0}, s.paths)) << c.name;
    EXPECT_EQ(ListCount(s.paths), 0) << c.name;
    EXPECT_TRUE(StartEdgeTouches(s.Cell(0), c.hit)) << c.name;
    ASSERT_EQ(ListCount(s.cells), c.cells) << c.name;
    ExpectSoundCells(s, c.name);
    ExpectSplitAt(s, c.p.y, c.x0, c.x1, c.name);
  }
}

TEST_F(ZigzagStartTest, StartPointOnALineMeetingNoCellPreparesNothing) {
  for (const GeoPoint& p : {GeoPoint{15, 40}, GeoPoint{-5, -1}}) {
    Scene s(kU);
    ASSERT_EQ(ListCount(s.cells), 3);
    GeoLoop* before[3] = {s.Cell(0), s.Cell(1), s.Cell(2)};
    EXPECT_TRUE(PrepareZigzagStart(s.cells, &p, false, GeoPoint{0, 0}, s.paths));
    EXPECT_EQ(ListCount(s.paths), 0);
    ASSERT_EQ(ListCount(s.cells), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.Cell(i), before[i]);
    EXPECT_EQ(CountFlagged(s.cells, kZzStart), 0);
  }
}

// ---- No start point ----

// The first cell is split through its interior point: for the rectangle the middle of the
// longest span across it from the middle of a side, (5, 3).
TEST_F(ZigzagStartTest, WithoutStartPointOrOpenSideTheFirstCellIsSplit) {
  Scene s(Rect(0, 0, 10, 6));
  ASSERT_TRUE(PrepareZigzagStart(s.cells, nullptr, false, GeoPoint{0, 0}, s.paths));
  ASSERT_EQ(ListCount(s.cells), 2);
  ExpectSoundCells(s, "rectangle");
  ExpectSplitAt(s, 3, 0, 10, "rectangle");
  EXPECT_EQ(ListCount(s.paths), 0);

  // In the U the first cell is one of the three; whichever it is, it is split and goes first.
  Scene u(kU);
  GeoLoop* first = u.Cell(0);
  const GeoBox box = first->box;
  ASSERT_TRUE(PrepareZigzagStart(u.cells, nullptr, false, GeoPoint{0, 0}, u.paths));
  ASSERT_EQ(ListCount(u.cells), 4);
  ExpectSoundCells(u, "U");
  EXPECT_NEAR(u.Cell(0)->box.xmin, box.xmin, kEps);
  EXPECT_NEAR(u.Cell(0)->box.ymax, box.ymax, kEps);
  EXPECT_NEAR(u.LastCell()->box.ymin, box.ymin, kEps);
  EXPECT_GT(u.Cell(0)->box.ymin, box.ymin + 1);
}

TEST_F(ZigzagStartTest, WithoutCellsTheStartFails) {
  const ListPtr cells(ListNew());
  const ListPtr paths(ListNew());
  const GeoPoint p{1, 1};
  EXPECT_FALSE(PrepareZigzagStart(cells.get(), nullptr, false, GeoPoint{0, 0}, paths.get()));
  EXPECT_TRUE(PrepareZigzagStart(cells.get(), &p, false, GeoPoint{0, 0}, paths.get())) << "a line meeting no cell";
  EXPECT_EQ(ListCount(paths.get()), 0);
}

// ---- Entry from an open side ----

// Without a start point an open side adds nothing; with one the approach runs across the passes
// to the entry's height, then along them, leaving out lines of no length.
TEST_F(ZigzagStartTest, ApproachFromTheStartPointToTheOpenSideEntry) {
  struct Case {
    const char* name;
    GeoPoint p;
    std::vector<std::pair<GeoPoint, GeoPoint>> lines;
  } cases[] = {
      {"corner", {3, -5}, {{{3, -5}, {3, 0}}, {{3, 0}, {5, 0}}}},
      {"straight below", {5, -5}, {{{5, -5}, {5, 0}}}},
      {"level with it", {-2, 0}, {{{-2, 0}, {5, 0}}}},
      {"at the entry", {5, 0}, {}},
  };
  const GeoPoint q{5, 0};
  for (const Case& c : cases) {
    Scene s(Rect(0, 0, 10, 6), {}, {{{0, 0}, {10, 0}}});
    GeoPoint entry;
    ASSERT_TRUE(FindOpenSideEntry(s.Region(), s.cells, &c.p, &entry)) << c.name;
    EXPECT_TRUE(Near(entry, q)) << c.name;
    ASSERT_TRUE(PrepareZigzagStart(s.cells, &c.p, true, entry, s.paths)) << c.name;
    const auto lines = PathLines(s.paths);
    ASSERT_EQ(lines.size(), c.lines.size()) << c.name;
    for (size_t i = 0; i < lines.size(); ++i)
      EXPECT_TRUE(Near(lines[i].first, c.lines[i].first) && Near(lines[i].second, c.lines[i].second)) << c.name;
    EXPECT_LE(ListCount(s.paths), 1) << c.name << ": the approach is one path";
    ASSERT_EQ(ListCount(s.cells), 1) << c.name;
  }
  Scene s(Rect(0, 0, 10, 6), {}, {{{0, 0}, {10, 0}}});
  GeoPoint entry;
  ASSERT_TRUE(FindOpenSideEntry(s.Region(), s.cells, nullptr, &entry));
  ASSERT_TRUE(PrepareZigzagStart(s.cells, nullptr, true, entry, s.paths));
  EXPECT_EQ(ListCount(s.paths), 0);
  EXPECT_EQ(ListCount(s.cells), 1);
}

// The entry: a vertex between two open edges on the lowest or highest line (nearest to the start
// point, else the first from the loop start), then on the x extremes, then the middle of an open
// edge touching an extreme line. The cell starts there, marked, at the front.
TEST_F(ZigzagStartTest, OpenSideEntryPoints) {
  const Polygon splitBottom = {{0, 0}, {5, 0}, {10, 0}, {10, 6}, {0, 6}};
  const Polygon pointed = {{0, 0}, {10, 0}, {12, 3}, {10, 6}, {0, 6}};
  const Polygon uNotched = {{0, 0}, {30, 0}, {30, 30}, {25, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}};
  const std::vector<std::pair<GeoPoint, GeoPoint>> allSides = {
      {{0, 0}, {10, 0}}, {{10, 0}, {10, 6}}, {{10, 6}, {0, 6}}, {{0, 6}, {0, 0}}};
  const GeoPoint above{9, 7}, below{-1, -1};
  struct Case {
    const char* name;
    Polygon outer;
    std::vector<std::pair<GeoPoint, GeoPoint>> open;
    const GeoPoint* start;
    GeoPoint entry;
    int edges;  // of the front cell afterwards
  } cases[] = {
      {"vertex on the lowest line", splitBottom, {{{0, 0}, {5, 0}}, {{5, 0}, {10, 0}}}, nullptr, {5, 0}, 5},
      {"all open, first from the loop start", Rect(0, 0, 10, 6), allSides, nullptr, {0, 0}, 4},
      {"all open, nearest the start point", Rect(0, 0, 10, 6), allSides, &above, {10, 6}, 4},
      {"all open, nearest the start point below", Rect(0, 0, 10, 6), allSides, &below, {0, 0}, 4},
      {"vertex on the x extreme", pointed, {{{10, 0}, {12, 3}}, {{12, 3}, {10, 6}}}, nullptr, {12, 3}, 5},
      {"middle of an open edge", Rect(0, 0, 10, 6), {{{0, 0}, {10, 0}}}, nullptr, {5, 0}, 5},
      {"middle of an open side edge", Rect(0, 0, 10, 6), {{{10, 0}, {10, 6}}}, nullptr, {10, 3}, 5},
      {"right arm of a U", uNotched, {{{30, 30}, {25, 30}}, {{25, 30}, {20, 30}}}, nullptr, {25, 30}, 5},
  };
  for (const Case& c : cases) {
    Scene s(c.outer, {}, c.open);
    const int cells = ListCount(s.cells);
    GeoPoint entry{kNone, kNone};
    ASSERT_TRUE(FindOpenSideEntry(s.Region(), s.cells, c.start, &entry)) << c.name;
    EXPECT_TRUE(Near(entry, c.entry)) << c.name << ": " << Str(entry);
    ASSERT_EQ(ListCount(s.cells), cells) << c.name;
    ExpectSoundCells(s, c.name);
    GeoLoop* front = s.Cell(0);
    ExpectStartsAt(front, c.entry, c.name);
    EXPECT_EQ(ListCount(front->edges), c.edges) << c.name;
    EXPECT_EQ(front->flags & kZzStart, kZzStart) << c.name;
    EXPECT_EQ(CountFlagged(s.cells, kZzStart), 2) << c.name;
    if (c.outer.size() > 6) {
      EXPECT_NEAR(front->box.xmin, 20, kEps) << c.name << ": the right arm goes first";
    }
  }
}

TEST_F(ZigzagStartTest, NoOpenSideNoEntry) {
  Scene s(kU);
  GeoLoop* first = s.Cell(0);
  GeoPoint entry{kNone, kNone};
  EXPECT_FALSE(FindOpenSideEntry(s.Region(), s.cells, nullptr, &entry));
  EXPECT_TRUE(std::isnan(entry.x));
  EXPECT_EQ(s.Cell(0), first);
  EXPECT_EQ(CountFlagged(s.cells, kZzStart), 0);
  EXPECT_FALSE(FindOpenSideEntry(nullptr, s.cells, nullptr, &entry));
}


// ---- The whole engine from each start ----

// Heights of the horizontal moves longer than minLen through the region's interior (the passes),
// in order of first appearance.
std::vector<double> PassHeights(const GeoList* paths, const GeoRegion* region, double minLen) {
  std::vector<double> ys;
  for (const auto& [a, b] : PathLines(paths)) {
    if (std::fabs(a.y - b.y) > 1e-9 || std::fabs(a.x - b.x) <= minLen) continue;
    if (ClassifyPointInRegion(region, GeoPoint{(a.x + b.x) / 2, a.y}) != kPointInside) continue;
    bool seen = false;
    for (double y : ys) seen = seen || std::fabs(y - a.y) <= 1e-7;
    if (!seen) ys.push_back(a.y);
  }
  return ys;
}

// Passes of the tool-centre rectangle (3,3)-(57,37) with step 2 split at height 20: upward from
// the split line to the last line below the top (36), then downward from one step below it to
// the last line above the bottom (4).
std::vector<double> SplitAt20Heights() {
  std::vector<double> want;
  for (double y = 20; y <= 36; y += 2) want.push_back(y);
  for (double y = 18; y >= 4; y -= 2) want.push_back(y);
  return want;
}

void ExpectHeights(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-7) << what << " pass " << i;
}

// From a start point outside the tool-centre rectangle on the line y = 20, the first path begins
// at the rectangle's side on that line, with no move outside the region; the passes then run as
// for a start inside at that height. Without a start point the cell is split through its middle (30, 20), with the same
// passes and no approach.
TEST_F(ZigzagStartTest, OutsideAndMissingStartPointsThroughTheEngine) {
  struct Case {
    const char* name;
    bool hasStart;
    GeoPoint p;
    GeoPoint side;  // where the approach meets the rectangle
  } cases[] = {
      {"from the right", true, {80, 20}, {57, 20}},
      {"from the left", true, {-10, 20}, {3, 20}},
      {"no start point", false, {}, {}},
  };
  for (const Case& c : cases) {
    const RegionListPtr pocket(PocketOf(Rect(0, 0, 60, 40)));
    const RegionListPtr centre(ToolCentreRegions(pocket.get(), 3));
    GeoRegion* region = NodeRegion(ListFirst(centre.get()));
    const LoopListPtr paths(ZigzagRegion(region, 2, 3, 0, c.hasStart ? &c.p : nullptr));
    ASSERT_NE(paths.get(), nullptr) << c.name;
    const auto lines = PathLines(paths.get());
    ASSERT_FALSE(lines.empty()) << c.name;
    if (c.hasStart) {
      EXPECT_TRUE(Near(lines[0].first, c.side)) << c.name << ": starts at " << Str(lines[0].first);
    } else {
      EXPECT_NE(ClassifyPointInRegion(region, lines[0].first), kPointOutside) << c.name;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
      const GeoPoint mid{(lines[i].first.x + lines[i].second.x) / 2, (lines[i].first.y + lines[i].second.y) / 2};
      EXPECT_NE(ClassifyPointInRegion(region, mid), kPointOutside) << c.name << ": move " << i << " leaves the region";
    }
    ExpectHeights(PassHeights(paths.get(), region, 4), SplitAt20Heights(), c.name);
  }
}

// An open bottom side: the tool comes from the start point straight up to the entry at the
// middle of the bottom (the bottom's ends are not between two open edges), then along it; the
// rest stays in the region.
TEST_F(ZigzagStartTest, OpenSideEntryThroughTheEngine) {
  struct Case {
    const char* name;
    GeoPoint p;
    std::vector<GeoPoint> approach;
  } cases[] = {
      {"below the entry", {30, -10}, {{30, -10}, {30, 0}}},
      {"below and to the left", {10, -10}, {{10, -10}, {10, 0}, {30, 0}}},
  };
  for (const Case& c : cases) {
    Scene s(Rect(0, 0, 60, 40), {}, {{{0, 0}, {60, 0}}});
    const LoopListPtr paths(ZigzagRegion(s.Region(), 2, 0, 0, &c.p));
    ASSERT_NE(paths.get(), nullptr) << c.name;
    const auto lines = PathLines(paths.get());
    ASSERT_GE(lines.size(), c.approach.size()) << c.name;
    for (size_t i = 0; i + 1 < c.approach.size(); ++i)
      EXPECT_TRUE(Near(lines[i].first, c.approach[i]) && Near(lines[i].second, c.approach[i + 1]))
          << c.name << " line " << i << ": " << Str(lines[i].first) << " " << Str(lines[i].second);
    for (size_t i = c.approach.size() - 1; i < lines.size(); ++i) {
      const GeoPoint mid{(lines[i].first.x + lines[i].second.x) / 2, (lines[i].first.y + lines[i].second.y) / 2};
      EXPECT_NE(ClassifyPointInRegion(s.Region(), mid), kPointOutside) << c.name << ": move " << i;
    }
    // Every line y = 2 .. 38 between the open bottom and the top is swept.
    EXPECT_EQ(PassHeights(paths.get(), s.Region(), 4).size(), 19u) << c.name;
  }
}

// Start points inside the pocket with an island, at two angles: inside a cell, on the island's
// tool-centre side, on a cut, at a corner, and none. Every path stays in the pocket (the
// independent sweep check), every cell is swept (a cell left out would leave well over 5 % of
// the area; the corners and scallops a round tool leaves stay under 2 %), and the tool starts on
// the start point's pass line, at the start point itself where a cell was made to start there.
class ZigzagEngineStartTest : public MillingResolutionTest {};

TEST_F(ZigzagEngineStartTest, StartPointsInsideThePocketStayInsideAndClearIt) {
  struct Case {
    const char* name;
    bool hasStart;
    GeoPoint p;
    bool startsThere;
  } cases[] = {
      {"inside the left cell", true, {8, 20}, false},
      {"on the island's side", true, {18, 20}, true},
      {"on a cut", true, {10, 27}, true},
      {"at a corner", true, {2, 2}, true},
      {"inside the cell above", true, {40, 33}, false},
      {"no start point", false, {}, false},
  };
  const double radius = 2;
  for (double deg : {0.0, 30.0})
    for (const Case& c : cases) {
      const std::string label = std::string(c.name) + " at " + std::to_string(static_cast<int>(deg));
      const double a = deg * std::numbers::pi / 180;
      const RegionListPtr pocket(PocketOf(Rect(0, 0, 60, 40), {Rect(20, 15, 35, 25)}));
      const RegionListPtr centre(ToolCentreRegions(pocket.get(), radius));
      const PocketOptionsPtr o(MillingOptions(1.5, radius, a));
      if (c.hasStart) SetPocketStartPoint(o.get(), c.p);
      const ToolpathPtr t(NewToolpath());
      ASSERT_EQ(PocketZigzag(centre.get(), o.get(), t.get()), 1) << label;
      GeoPoint first;
      ASSERT_TRUE(ToolpathStartPoint(t.get(), &first)) << label;
      if (c.hasStart) {
        const double across = (first.y - c.p.y) * std::cos(a) - (first.x - c.p.x) * std::sin(a);
        EXPECT_NEAR(across, 0, 1e-7) << label << ": starts off the pass line at " << Str(first);
        if (c.startsThere) {
          EXPECT_TRUE(Near(first, c.p)) << label << ": starts at " << Str(first);
        }
      }
      ExpectNoGouge(pocket.get(), t.get(), radius, label);
      EXPECT_LT(CheckNoGouge(pocket.get(), t.get(), radius).uncutShare, 0.02) << label;
    }
}

// Start points outside the tool-centre region of a closed pocket, beside it and inside the island:
// the tool goes down where the start point's pass line first meets the region (the nearer
// crossing) and cuts nothing on the way there, so that neither the wall nor the island is cut.
TEST_F(ZigzagEngineStartTest, StartPointsOutsideTheRegionGoDownAtTheCrossing) {
  struct Case {
    const char* name;
    double deg;
    GeoPoint p;
    GeoPoint down;  // the crossing with the tool-centre region (2, 2)-(58, 38), island (18, 13)-(37, 27)
  } cases[] = {
      {"right of the pocket", 0, {70, 10}, {58, 10}},
      {"left of the pocket", 0, {-10, 30}, {2, 30}},
      {"in the island, nearer its left", 0, {27, 20}, {18, 20}},
      {"in the island, nearer its right", 0, {29, 20}, {37, 20}},
      {"below the pocket, passes along y", 90, {10, -10}, {10, 2}},
      {"in the island, passes along y", 90, {30, 21}, {30, 27}},
  };
  const double radius = 2;
  for (const Case& c : cases) {
    const RegionListPtr pocket(PocketOf(Rect(0, 0, 60, 40), {Rect(20, 15, 35, 25)}));
    const RegionListPtr centre(ToolCentreRegions(pocket.get(), radius));
    const PocketOptionsPtr o(MillingOptions(1.5, radius, c.deg * std::numbers::pi / 180));
    SetPocketStartPoint(o.get(), c.p);
    const ToolpathPtr t(NewToolpath());
    ASSERT_EQ(PocketZigzag(centre.get(), o.get(), t.get()), 1) << c.name;
    GeoPoint first;
    ASSERT_TRUE(ToolpathStartPoint(t.get(), &first)) << c.name;
    EXPECT_TRUE(Near(first, c.down)) << c.name << ": starts at " << Str(first);
    ExpectNoGouge(pocket.get(), t.get(), radius, c.name);
    EXPECT_LT(CheckNoGouge(pocket.get(), t.get(), radius).uncutShare, 0.02) << c.name;
  }
}

// A start point at a corner of the tool-centre region that, in the turned frame, lies a hair
// (just over the tolerance) below a cut: splitting there would leave a cell no pass crosses, and
// the sweep ended in it without a single path. The cell is started at the point instead, and the
// whole pocket is cleared. (A pocket from a random run, tool radius 1.281, step 1.424, 48 deg.)
TEST_F(ZigzagEngineStartTest, StartPointJustBelowACutLeavesNoSliver) {
  const Polygon outer = {{52.762717222047939, 25.824526313853625}, {48.688308173611674, 34.956679510138855},
                         {36.535249009006819, 37.831731901156772}, {29.251167702681467, 37.465546249231053},
                         {25.750203797326979, 37.033935782289056}, {14.059944736089601, 37.899242810851362},
                         {16.379205096315136, 23.596712521716906}, {11.30825232002028, 17.361210612440608},
                         {11.559567579064836, 9.0715960869774257}, {22.13289234717525, 2.0698632835538824},
                         {29.969523898836851, 2.0243170916993591}, {34.281474264990479, 2.5727847492209044},
                         {44.21485352437908, 10.902122545967217}, {42.514132897527233, 14.519320002352998}};
  const double radius = 1.2810748333118895;
  const GeoPoint p{41.56500857147924, 15.379736019702348};
  const RegionListPtr pocket(PocketOf(outer));
  const RegionListPtr centre(ToolCentreRegions(pocket.get(), radius));
  ASSERT_EQ(ClassifyPointInRegion(NodeRegion(ListFirst(centre.get())), p), kPointOnBoundary);
  const PocketOptionsPtr o(MillingOptions(1.424033940096455, radius, 0.83834307610402747));
  SetPocketStartPoint(o.get(), p);
  const ToolpathPtr t(NewToolpath());
  EXPECT_EQ(PocketZigzag(centre.get(), o.get(), t.get()), 1);
  GeoPoint first;
  ASSERT_TRUE(ToolpathStartPoint(t.get(), &first)) << "no path";
  EXPECT_TRUE(Near(first, p)) << "starts at " << Str(first);
  ExpectNoGouge(pocket.get(), t.get(), radius, "corner below a cut");
  EXPECT_LT(CheckNoGouge(pocket.get(), t.get(), radius).uncutShare, 0.02);
}

// The whole engine from start points on a grid over the rectangle with an island (in cells, on
// cuts and sides, in the island, beside the pocket): a region always comes back with paths, and
// every move stays in the region, also from a start point outside it.
TEST_F(ZigzagEngineStartTest, EngineRunsFromEveryStartPointOnAGrid) {
  for (double y = 0; y <= 30; y += 5)
    for (double x = -5; x <= 45; x += 5) {
      const GeoPoint p{x, y};
      const std::string name = "start " + Str(p);
      const RegionListPtr regions(PocketOf(Rect(0, 0, 40, 30), {Rect(10, 10, 20, 20)}));
      GeoRegion* region = NodeRegion(ListFirst(regions.get()));
      const LoopListPtr paths(ZigzagRegion(region, 2, 0, 0, &p));
      ASSERT_NE(paths.get(), nullptr) << name;
      const auto lines = PathLines(paths.get());
      EXPECT_GT(PassHeights(paths.get(), region, 1).size(), 5u) << name;
      for (size_t i = 0; i < lines.size(); ++i) {
        const GeoPoint mid{(lines[i].first.x + lines[i].second.x) / 2, (lines[i].first.y + lines[i].second.y) / 2};
        EXPECT_NE(ClassifyPointInRegion(region, mid), kPointOutside) << name << ": move " << i;
      }
    }
}

}  // namespace pocket_zigzag_start_test
}  // namespace orvel::test
