// Shared fixture of the kernel tests: restores the tolerance globals after each test and checks
// that the test freed every record, list and block it made (the live counters return to where
// they were).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>

#include "geomkernel/KernelOwners.h"
#include "geomkernel/curves/GeoArc.h"
#include "geomkernel/curves/GeoCurve.h"
#include "geomkernel/curves/GeoLine.h"
#include "geomkernel/numerics/GeoAlloc.h"
#include "geomkernel/numerics/GeoList.h"
#include "geomkernel/numerics/GeoTolerance.h"
#include "geomkernel/numerics/ResolutionGuard.h"

namespace orvel {

class KernelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lists_ = LiveListCount();
    nodes_ = LiveNodeCount();
    blocks_ = GeoLiveBlockCount();
  }
  void TearDown() override {
    EXPECT_EQ(LiveListCount(), lists_) << "list headers leaked";
    EXPECT_EQ(LiveNodeCount(), nodes_) << "list nodes leaked";
    EXPECT_EQ(LiveCurveCount(), 0) << "curves leaked";
    EXPECT_EQ(LiveLineCount(), 0) << "lines leaked";
    EXPECT_EQ(LiveArcCount(), 0) << "arcs leaked";
    EXPECT_EQ(GeoLiveBlockCount(), blocks_) << "GeoAlloc blocks leaked";
  }

 private:
  ResolutionGuard tolerances_;  // a test may change them; they are back for the next
  int lists_ = 0, nodes_ = 0, blocks_ = 0;
};

constexpr double kPi = std::numbers::pi;

inline void ExpectNear(const GeoPoint& p, double x, double y, double eps = 1e-9) {
  EXPECT_NEAR(p.x, x, eps);
  EXPECT_NEAR(p.y, y, eps);
}

}  // namespace orvel
