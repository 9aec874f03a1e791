// Shared helpers of the loop and region tests: a fixture that checks every kernel live counter
// is back where it started after each test, and small shape builders.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "geomkernel/KernelOwners.h"
#include "geomkernel/curves/GeoArc.h"
#include "geomkernel/curves/GeoCurve.h"
#include "geomkernel/curves/GeoLine.h"
#include "geomkernel/loops/GeoLoop.h"
#include "geomkernel/numerics/GeoAlloc.h"
#include "geomkernel/numerics/GeoList.h"
#include "geomkernel/numerics/GeoTolerance.h"
#include "geomkernel/numerics/ResolutionGuard.h"

namespace orvel::test {

struct LiveCounts {
  int edges, curves, lines, arcs, lists, nodes, blocks;
  static LiveCounts Now() {
    return {LiveEdgeCount(), LiveCurveCount(), LiveLineCount(), LiveArcCount(),
            LiveListCount(), LiveNodeCount(), GeoLiveBlockCount()};
  }
};

/// Every test leaves the kernel's live counters (and its resolution) as it found them.
class KernelLeakTest : public ::testing::Test {
 protected:
  void SetUp() override {
    start_ = LiveCounts::Now();
    resolution_ = GetResolution();
  }
  void TearDown() override {
    LiveCounts end = LiveCounts::Now();
    EXPECT_EQ(end.edges, start_.edges) << "edges leaked";
    EXPECT_EQ(end.curves, start_.curves) << "curves leaked";
    EXPECT_EQ(end.lines, start_.lines) << "line geometry leaked";
    EXPECT_EQ(end.arcs, start_.arcs) << "arc geometry leaked";
    EXPECT_EQ(end.lists, start_.lists) << "lists leaked";
    EXPECT_EQ(end.nodes, start_.nodes) << "list nodes leaked";
    EXPECT_EQ(end.blocks, start_.blocks) << "GeoAlloc blocks leaked";
    EXPECT_EQ(GetResolution(), resolution_) << "resolution not restored";
  }

 private:
  LiveCounts start_{};
  double resolution_ = 0;
};

/// Sum of the signed areas of a list of regions.
double RegionListArea(const GeoList* regions);
/// Loop of straight lines through the points, in order.
GeoLoop* PolyLoop(const std::vector<GeoPoint>& pts);
/// Region of an outer polygon and polygonal islands (each turned as nesting wants).
GeoRegion* PolyRegion(const std::vector<GeoPoint>& outer,
                      const std::vector<std::vector<GeoPoint>>& islands = {});
/// Open loop of lines through the points (not closed back to the first).
GeoLoop* PolyLoopOpen(const std::vector<GeoPoint>& pts);
inline CurveParam MakeParamForTest(double t) { return CurveParam{t, 1}; }
/// Axis-aligned square corners, counter-clockwise.
std::vector<GeoPoint> Square(double x, double y, double size);

}  // namespace orvel::test
