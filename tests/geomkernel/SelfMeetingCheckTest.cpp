// The quick test of whether a region's loops may meet (themselves or each other), by which an
// offset passes over uniting the region with itself. It may answer "may meet" too often (that
// only costs time) but never "cannot meet" where the union would change the region: each case
// is checked both against what it is drawn to be and against the union itself.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "ClipperJudge.h"
#include "LoopTestSupport.h"
#include "TouchingShapes.h"
#include "geomkernel/KernelOwners.h"
#include "geomkernel/numerics/GeoTolerance.h"
#include "geomkernel/offsets/BooleanArrangement.h"

namespace orvel::test {
namespace self_meeting_check_test {

class SelfMeetingCheck : public KernelLeakTest {};

// Whether the union of the region with itself gives something else than the region: other
// regions, other loops or another length of boundary (a failure changes nothing).
bool UnionChangesRegion(const GeoRegion* r) {
  const RegionListPtr parts(ListNew());
  if (!CombineOperands({r}, BooleanOp::Unite, parts.get()) || ListCount(parts.get()) == 0) return false;
  if (ListCount(parts.get()) != 1) return true;
  const GeoRegion* u = NodeRegion(ListFirst(parts.get()));
  return ListCount(u->loops) != ListCount(r->loops) ||
         std::fabs(RegionPerimeter(u) - RegionPerimeter(r)) > GeoMergeFactor * GeoTolerance;
}

// The check's answer held to the drawing, and a "cannot meet" held to the union.
void ExpectAnswer(const std::string& what, GeoRegion* raw, bool mayMeet) {
  const RegionPtr r(raw);
  ASSERT_TRUE(r) << what;
  const bool answer = RegionMayMeetItself(r.get());
  EXPECT_EQ(answer, mayMeet) << what;
  if (!answer) EXPECT_FALSE(UnionChangesRegion(r.get())) << what << ": the union changes a region said not to meet";
}

TEST_F(SelfMeetingCheck, ApartLoopsCannotMeetAndTouchingOnesMay) {
  GeoPoint c;
  ClipperLib::Paths judge;
  const struct {
    const char* what;
    std::function<GeoRegion*()> make;
    bool mayMeet;
  } cases[] = {
      {"square", [] { return PolyRegion(Square(0, 0, 10)); }, false},
      {"square with a hole", [] { return PolyRegion(Square(0, 0, 10), {Square(3, 3, 2)}); }, false},
      {"square with a hole in a hole",
       [] { return PolyRegion(Square(0, 0, 10), {Square(1, 1, 8), Square(3, 3, 2)}); }, false},
      // Half circles joined to lines along their tangents: smooth joints are no touch.
      {"slot", [] { return RegionOfLoops({LoopAsDrawn({{0, 0}, {10, 0}, {10, 4}, {0, 4}}, {0, 1, 0, 1})}); }, false},
      {"disc of two half circles", [] { return RegionOfLoops({LoopAsDrawn({{-5, 0}, {5, 0}}, {1, 1})}); }, false},
      {"hole a hair off the side",
       [] { return PolyRegion(Square(0, 0, 10), {{{3, 1e-6}, {5, 1e-6}, {5, 2}, {3, 2}}}); }, false},
      {"hole tangent to a side", [&] { return PlateWithTangentHole(0, 0.37, 7.3, 0, &c); }, true},
      {"hole of half circles tangent to a side", [&] { return PlateWithTangentHole(1, 0.37, 7.3, 1, &c); }, true},
      // Near the steep end of a half circle a point a hair off the arc lies far off it across
      // the chord.
      {"hole with a corner a hair inside the steep end of an arc",
       [] {
         const double a = -M_PI / 2 + 1e-3, r = 2 - 0.5 * GeoTolerance;
         const GeoPoint p{10 + r * std::cos(a), 2 + r * std::sin(a)};
         return RegionOfLoops({LoopAsDrawn({{0, 0}, {10, 0}, {10, 4}, {0, 4}}, {0, 1, 0, 1}),
                               LoopAsDrawn({p, {9, 0.5}, {9, 1}})});
       },
       true},
      {"hole with a corner on a side", [] { return PolyRegion(Square(0, 0, 10), {{{3, 0}, {5, 2}, {3, 2}}}); }, true},
      {"keyhole", [&] { return Keyhole({0, 0}, 48, 20, 6.2, false, 0, &judge); }, true},
      {"notch", [&] { return NotchedPlate(37.3, 21.4, 9.1, false, 0.61, &judge); }, true},
      {"figure eight", [&] { return FigureEight({0, 0}, 10, 12.378, 0, &judge); }, true},
      {"bow tie", [] { return RegionOfLoops({LoopAsDrawn({{0, 0}, {10, 10}, {10, 0}, {0, 10}})}); }, true},
      // An edge and the next one meeting again away from their joint.
      {"spike running back along its side",
       [] { return RegionOfLoops({LoopAsDrawn({{0, 0}, {10, 0}, {10, 10}, {10, 4}, {0, 10}})}); }, true},
      {"flat triangle", [] { return RegionOfLoops({LoopAsDrawn({{0, 0}, {10, 0}, {4, 0}})}); }, true},
      {"arc bending back across the line before it",
       [] { return RegionOfLoops({LoopAsDrawn({{0, 0}, {10, 0}, {7, 3}}, {0, -3, 0})}); }, true},
      // Loops apart that the union would still change.
      {"hole outside the outer loop", [] { return RegionOfLoops({LoopAsDrawn(Square(0, 0, 10)), LoopAsDrawn({{20, 0}, {20, 2}, {22, 2}, {22, 0}})}); }, true},
      {"hole running counter-clockwise", [] { return RegionOfLoops({LoopAsDrawn(Square(0, 0, 10)), LoopAsDrawn(Square(3, 3, 2))}); }, true},
      {"outer loop running clockwise", [] { return RegionOfLoops({LoopAsDrawn({{0, 0}, {0, 10}, {10, 10}, {10, 0}})}); }, true},
  };
  for (const auto& t : cases) ExpectAnswer(t.what, t.make(), t.mayMeet);
}

// Long outlines of lines and arcs, each once as drawn and once with a loop laid across it: the
// answer always agrees with the union.
TEST_F(SelfMeetingCheck, WavyOutlinesAgreeWithTheUnion) {
  const unsigned seed = 20261217;
  std::printf("seed %u\n", seed);
  std::mt19937 rng(seed);
  for (int k = 0; k < 12; ++k) {
    ExpectAnswer("wavy outline " + std::to_string(k), WavyOutline(rng, 40 + 16 * k, {0, 0}), false);
    RegionPtr wavy(WavyOutline(rng, 40 + 16 * k, {0, 0}));
    // A hole reaching out across the outline.
    ListAppend(wavy->loops, LoopAsDrawn({{60, -5}, {60, 5}, {130, 5}, {130, -5}}));
    ExpectAnswer("wavy outline crossed by a hole " + std::to_string(k), wavy.release(), true);
  }
}

}  // namespace self_meeting_check_test
}  // namespace orvel::test
