// Pocketing options, toolpath records and their linking moves, pocket regions from curves, and
// the sweep check itself (it must catch a move that leaves the pocket).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "PocketGougeCheck.h"
#include "PocketTestSupport.h"
#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/loops/LoopRepairs.h"
#include "geomkernel/numerics/GeoAlloc.h"
#include "geomkernel/numerics/GeoTolerance.h"
#include "geomkernel/pocketing/PocketRegions.h"

namespace orvel::test {
namespace pocket_toolpath_test {

// Pins down how the pocketing records behave at their edges: defaults and flags of the options,
// the moves that join loops in a toolpath, the results of building regions from curves, and the
// sweep check's answer to a bad move. Each test builds its own input. In the toolpath tests the
// moves added depend on where the path ends so far, so the order of the appends matters.
TEST(PocketOptionsTest, FreshRecordDefaults) {
  const PocketOptionsPtr o(NewPocketOptions());
  ASSERT_NE(o.get(), nullptr);
  EXPECT_EQ(GetPocketCleanup(o.get()), 1);
  EXPECT_EQ(GetPocketReservedFlag(o.get()), 1);
  EXPECT_EQ(GetPocketSpareFlag2(o.get()), 1);
  EXPECT_EQ(GetPocketSpareNumber1(o.get()), 1);
  EXPECT_EQ(GetPocketSparePointAState(o.get()), 1);
  EXPECT_EQ(GetPocketSparePointA(o.get(), nullptr), 0);
  EXPECT_EQ(GetPocketLinkLevels(o.get()), 0);
  EXPECT_EQ(GetPocketMergeDistance(o.get()), GeoMergeFactor * GeoTolerance);
  FreePocketOptions(nullptr);
}

TEST(PocketOptionsTest, CleanupBitsAndStartPoint) {
  // A null record makes the setter create one. The 7 is stored as plain on, bit 1, so adding 2
  // below gives 3 while the on/off getter still reads 1.
  const PocketOptionsPtr o(SetPocketCleanup(nullptr, 7));
  ASSERT_NE(o.get(), nullptr);
  EXPECT_EQ(GetPocketCleanupBits(o.get()), 1);
  AddPocketCleanupBits(o.get(), 2);
  EXPECT_EQ(GetPocketCleanupBits(o.get()), 3);
  EXPECT_EQ(GetPocketCleanup(o.get()), 1);
  // Switching clean-up off also drops the bit added separately.
  SetPocketCleanup(o.get(), 0);
  EXPECT_EQ(GetPocketCleanupBits(o.get()), 0);
  SetPocketStartPoint(o.get(), GeoPoint{3, 4});
  ClearPocketStartPoint(o.get());
  GeoPoint p{0, 0};
  // Clearing takes away only the point's validity: the getter returns 0 yet still writes the old
  // coordinates, so callers must go by the return value.
  EXPECT_EQ(GetPocketStartPoint(o.get(), &p), 0);
  EXPECT_EQ(p.x, 3);
  EXPECT_EQ(p.y, 4);
  SetPocketSparePointA(o.get(), GeoPoint{1, 2});
  EXPECT_EQ(GetPocketSparePointA(o.get(), &p), 1);
  EXPECT_EQ(GetPocketSparePointAState(o.get()), 3);
}

TEST(PocketOptionsTest, BoundariesAreCopies) {
  const CurveListPtr curves(ListNew());
  for (int i = 0; i < 3; ++i) ListAppend(curves.get(), NewLineCurve(GeoPoint{0, double(i)}, GeoPoint{1, double(i)}));
  const PocketOptionsPtr o(AddPocketBoundaries(nullptr, curves.get()));
  ASSERT_NE(o.get(), nullptr);
  ASSERT_EQ(ListCount(GetPocketBoundaries(o.get())), 3);
  // Different pointers show that the record holds its own curves, so the record and the input list
  // can each be freed.
  EXPECT_NE(ListFirstData(GetPocketBoundaries(o.get())), ListFirstData(curves.get()));
  PocketOptions* same = nullptr;
  ASSERT_NE(AddPocketOffsetOverride(&same, nullptr, nullptr, 2.5), nullptr);
  ASSERT_NE(same, nullptr);
  // Must run before the record is freed, as the list is reached through it.
  ListFreeWith(GetPocketOffsetOverrides(same), GeoFree);
  FreePocketOptions(same);
}

GeoLoop* Square(double x, double y, double a) {
  GeoPoint o{x, y};
  return RectangleLoop(&o, a, a, 0);
}

// With a link distance of 1, a target 0.5 away is fed to directly and one 2 away needs a lift. A
// forced lift goes down at the target itself, so no feed follows, and it adds nothing when the
// tool is already there.
TEST(ToolpathTest, LinkMoveFeedsNearAndLiftsFar) {
  struct Row {
    double dx;
    bool forceLift;
    std::vector<ToolpathKind> added;
  } rows[] = {
      {0.5, false, {ToolpathFeed}},
      {2.0, false, {ToolpathRetract, ToolpathRapid, ToolpathEntry, ToolpathFeed}},
      {0.0, true, {}},
      {0.5, true, {ToolpathRetract, ToolpathRapid, ToolpathEntry}},
  };
  const double L = 1;
  for (const Row& r : rows) {
    const ToolpathPtr t(NewToolpath());
    const GeoPoint e{0, 0};
    // Gives the path an end point to link from; its kind is erased below so that only the added
    // moves are compared.
    AddToolpathPlunge(t.get(), 0, &e);
    const GeoPoint target{r.dx, 0}, dir{0, 1};
    EXPECT_EQ(AppendLinkMove(target, &dir, L, true, r.forceLift, t.get()), 1);
    std::vector<ToolpathKind> k = Kinds(t.get());
    k.erase(k.begin());
    EXPECT_EQ(k, r.added) << r.dx << " " << r.forceLift;
    if (r.dx == 2.0) {
      // The entry lies L beside the target, right of the direction with the side flag set.
      auto* rapid = static_cast<ToolpathPairData*>(NodeElement(ListFirst(t->elements)->next->next)->data);
      // Right of (0, 1) is (1, 0), so the rapid ends at 2 + 1 = 3.
      EXPECT_DOUBLE_EQ(rapid->b.x, 3);
      EXPECT_DOUBLE_EQ(rapid->b.y, 0);
    }
  }
}

TEST(ToolpathTest, AppendLoopsAndFinish) {
  const ToolpathPtr t(NewToolpath());
  GeoLoop* a = Square(0, 0, 2);
  EXPECT_EQ(AppendLoopToToolpath(a, nullptr, nullptr, t.get()), 1);
  EXPECT_EQ(Kinds(t.get()), (std::vector<ToolpathKind>{ToolpathRapid, ToolpathPlunge, ToolpathLoop}));
  EXPECT_TRUE(a->flags & kLoopEmitted);
  // A loop starting where the path ends is added alone.
  GeoLoop* b = Square(0, 0, 1);
  // The first loop is closed and ends at its start (0, 0), where this one begins, so the count
  // goes from 3 to 4 with no linking move.
  EXPECT_EQ(AppendLoopToToolpath(b, nullptr, nullptr, t.get()), 1);
  EXPECT_EQ(ToolpathElementCount(t.get()), 4);
  FinishToolpath(t.get());
  EXPECT_EQ(NodeElement(ListLast(t->elements))->kind, ToolpathRapid);
  EXPECT_EQ(NodeElement(ListLast(t->elements)->prev)->kind, ToolpathRetract);
  const int n = ToolpathElementCount(t.get());
  // Finishing a finished path must add nothing, so a second call is harmless to the count.
  FinishToolpath(t.get());
  EXPECT_EQ(ToolpathElementCount(t.get()), n);
  // The retract at the end is no position: the end point is the rapid's from-point.
  GeoPoint e;
  EXPECT_EQ(ToolpathEndPoint(t.get(), &e), 1);
  EXPECT_DOUBLE_EQ(e.x, 0);
}

TEST(PocketRegionsTest, NoLoopGivesMinusOne) {
  const CurveListPtr curves(ListNew());
  ListAppend(curves.get(), NewLineCurve(GeoPoint{0, 0}, GeoPoint{5, 0}));
  const ListPtr out(ListNew());
  // A single open line closes no loop, which gives -1; an outline removed entirely by islands
  // gives 1 with an empty list instead.
  EXPECT_EQ(BuildRegions(curves.get(), nullptr, 0, 1e-4, out.get()), -1);
  EXPECT_EQ(ListCount(out.get()), 0);
}

GeoList* SquareCurves(double x, double y, double a) {
  GeoList* c = ListNew();
  const GeoPoint p[4] = {{x, y}, {x + a, y}, {x + a, y + a}, {x, y + a}};
  // The modulo joins the last side back to the first corner; without it the outline would stay
  // open.
  for (int i = 0; i < 4; ++i) ListAppend(c, NewLineCurve(p[i], p[(i + 1) % 4]));
  return c;
}

TEST(PocketRegionsTest, IslandsAreGrownAndRemoved) {
  const CurveListPtr outline(SquareCurves(0, 0, 20));
  const CurveListPtr islands(SquareCurves(8, 8, 4));
  GeoList* out = ListNew();
  // The island 8..12 grown by 1 becomes 7..13, still inside 0..20, so the region keeps its outer
  // loop and gains one hole.
  ASSERT_EQ(BuildRegionsWithMark(outline.get(), islands.get(), 1, 1e-4, 1, out), 1);
  ASSERT_EQ(ListCount(out), 1);
  GeoRegion* r = NodeRegion(ListFirst(out));
  EXPECT_EQ(ListCount(r->loops), 2);
  EXPECT_EQ(ListCount(outline.get()), 4);  // the input stays as it was
  FreeRegionList(out);
  // An island grown over the whole outline.get() removes it.
  const CurveListPtr big(SquareCurves(-5, -5, 30));
  out = ListNew();
  EXPECT_EQ(BuildRegions(outline.get(), big.get(), 1, 1e-4, out), 1);
  EXPECT_EQ(ListCount(out), 0);
  FreeRegionList(out);
}

// The sweep check must catch a feed that runs outside the pocket.
TEST(PocketGougeCheckTest, CatchesAMoveOutsideThePocket) {
  const RegionListPtr pocket(PocketOf(Rect(0, 0, 20, 10)));
  const ToolpathPtr t(NewToolpath());
  // With radius 1.5 the centre may go no farther than x = 18.5. Ending at 19 puts it 0.5 too far
  // and the tool's edge at 20.5, hence the lower bounds below.
  const GeoPoint a{2, 5}, b{19, 5};
  AddToolpathPlunge(t.get(), 0, &a);
  AddToolpathFeed(t.get(), 0, &a, &b);
  GougeReport rep = CheckNoGouge(pocket.get(), t.get(), 1.5);
  EXPECT_GT(rep.outsideArea, 0.1);
  EXPECT_GT(rep.centreOutside, 0.4);
}

}  // namespace pocket_toolpath_test
}  // namespace orvel::test
