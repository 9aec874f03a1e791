// Close approaches of two loops.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KernelTest.h"
#include "LoopTestSupport.h"
#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopPositions.h"

namespace orvel::test {
namespace loop_walk_test {

class LoopWalk : public KernelLeakTest {};

TEST_F(LoopWalk, CloseApproachOfParallelLines) {
  const LoopPtr a(PolyLoopOpen({{0, 0}, {4, 0}}));
  const LoopPtr b(PolyLoopOpen({{0, 1}, {4, 1}}));
  GeoPoint pa, pb;
  EdgeRef ra{}, rb{};
  ASSERT_TRUE(FindCloseApproach(a.get(), b.get(), 1.5, false, &pa, &pb, &ra, &rb));
  ExpectNear(pa, 2, 0);  // the first pass samples only the middle
  ExpectNear(pb, 2, 1);
  EXPECT_EQ(ra.edge, LoopFirstEdge(a.get()));
  EXPECT_EQ(rb.edge, LoopFirstEdge(b.get()));
  ASSERT_TRUE(FindCloseApproach(a.get(), b.get(), 1.5, true, &pa, &pb, &ra, &rb));
  ExpectNear(pa, 0, 0);  // with ends the start comes first
  EXPECT_FALSE(FindCloseApproach(a.get(), b.get(), 0.5, true, &pa, &pb, &ra, &rb));
}

}  // namespace loop_walk_test
}  // namespace orvel::test
