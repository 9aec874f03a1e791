// Shapes and scaffolding for the pocketing tests: pocket regions from point lists, their
// tool-centre regions, and a scope that frees what a test made.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <vector>

#include "geomkernel/loops/GeoLoop.h"
#include "geomkernel/numerics/GeoTolerance.h"
#include "geomkernel/pocketing/PocketOptions.h"
#include "geomkernel/pocketing/Toolpath.h"
#include "LoopTestSupport.h"

namespace orvel::test {

using Polygon = std::vector<GeoPoint>;

/// A region list of one region: the counter-clockwise outer polygon minus the island polygons.
GeoList* PocketOf(const Polygon& outer, const std::vector<Polygon>& islands = {});
Polygon Rect(double x0, double y0, double x1, double y1);
/// The pocket shrunk by the tool radius (what NC milling hands to pocketing).
GeoList* ToolCentreRegions(const GeoList* pocket, double radius);
/// Options as NC milling sets them: step, radius, link levels 1, reserved 1, clean-up 0.
PocketOptions* MillingOptions(double step, double radius, double angle = 0);
/// Number of elements of the kind.
int CountKind(const Toolpath* t, ToolpathKind kind);
std::vector<ToolpathKind> Kinds(const Toolpath* t);

/// Runs each test at the resolution NC milling sets (1e-6), restores the previous one after and
/// checks that the test freed everything it made.
class MillingResolutionTest : public KernelLeakTest {
 protected:
  void SetUp() override {
    KernelLeakTest::SetUp();
    milling_.emplace(1e-6);
  }
  void TearDown() override {
    milling_.reset();
    KernelLeakTest::TearDown();
  }
  std::optional<ResolutionGuard> milling_;
};

}  // namespace orvel::test
