// The kernel's less used loop operations: splitting at self-crossings and repeated offsets.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KernelTest.h"
#include "LoopTestSupport.h"
#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/loops/LinkPairs.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/loops/SelfIntersectionSplit.h"
#include "geomkernel/offsets/RepeatOffset.h"

namespace orvel::test {
namespace loop_extras_test {

// Checks two loop operations on squares and a bow tie whose areas can be worked out by hand. One
// test cuts a loop where it crosses itself and measures the pieces; the other shrinks a square
// repeatedly, first into single loops and then into loop lists. Results belong to the test, which
// releases them through smart pointers or explicit free calls.
class LoopExtras : public KernelLeakTest {};

TEST_F(LoopExtras, SelfIntersectingLoopFallsIntoLobes) {
  struct Case {
    std::vector<GeoPoint> pts;
    int loops;
    double absArea;  // of each piece
  } cases[] = {
      {{{0, 0}, {2, 2}, {2, 0}, {0, 2}}, 2, 1},  // bow tie: two triangles
      {Square(0, 0, 2), 1, 4},                   // simple: itself
  };
  for (const auto& c : cases) {
    const LoopPtr loop(PolyLoop(c.pts));
    const LoopListPtr out(SplitLoopAtSelfIntersections(loop.get(), nullptr));
    ASSERT_EQ(ListCount(out.get()), c.loops);
    for (GeoListNode* n = ListFirst(out.get()); n; n = ListNext(n)) {
      EXPECT_TRUE(UpdateLoopClosed(NodeLoop(n)));
      // The bow tie's lobes meet at (1, 1) and run in opposite directions, so their signed areas
      // differ in sign; each has base 2 and height 1, hence area 1.
      EXPECT_NEAR(std::fabs(LoopSignedArea(NodeLoop(n))), c.absArea, 1e-9);
    }
    EXPECT_EQ(ListCount(loop->edges), static_cast<int>(c.pts.size()));  // the source keeps its edges
  }
}

TEST_F(LoopExtras, RepeatedOffsetsShrinkASquareLevelByLevel) {
  const LoopPtr sq(PolyLoop(Square(0, 0, 10)));
  OrientLoop(sq.get(), true);
  struct Case {
    int count;
    int result;
  } cases[] = {{4, 4}, {7, 5}};  // the fifth level, a 0 x 0 square, comes out empty
  for (const auto& c : cases) {
    // Slots start out null, so entries past the last level pass the null check even if the call
    // leaves them unwritten.
    std::vector<GeoLoop*> levels(c.count);
    EXPECT_EQ(RepeatOffset(sq.get(), -1, c.count, nullptr, levels.data()), c.result);
    for (int i = 0; i < c.count; ++i) {
      if (i < c.result) {
        ASSERT_NE(levels[i], nullptr);
        // Level 0 has the source's size; each step moves all four sides in by 1, giving sides 10,
        // 8, 6, 4, 2.
        double side = 10 - 2 * i;
        EXPECT_NEAR(LoopSignedArea(levels[i]), side * side, 1e-9) << "level " << i;
      } else {
        EXPECT_EQ(levels[i], nullptr);
      }
      // Level 0 is freed too while sq is still needed below, so it must be a separate loop.
      FreeLoop(levels[i]);
    }
    std::vector<GeoList*> lists(c.count);
    EXPECT_EQ(RepeatOffsetLists(sq.get(), -1, c.count, nullptr, lists.data()), c.result);
    for (int i = 0; i < c.count; ++i) {
      if (i < c.result) {
        EXPECT_NEAR(LoopListArea(lists[i]), (10 - 2 * i) * (10 - 2 * i), 1e-9);
      } else {
        EXPECT_EQ(lists[i], nullptr);
      }
      FreeLoopList(lists[i]);
    }
  }
}

}  // namespace loop_extras_test
}  // namespace orvel::test
