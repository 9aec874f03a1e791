// Clipper as the outside judge of the kernel's region results: regions polygonised for Clipper
// (arcs as chords within a chord error), Clipper's Booleans on those polygons, the slack the
// polygonisation allows, a test in long double of a loop's sides crossing finer than its grid,
// the seeded random shapes the differential tests share (polygons with islands, slots, circles,
// polygons with bulge arcs, shifted copies) and the seed and case count a run takes from its
// environment.
#pragma once

#include <clipper.hpp>

#include <cstdint>
#include <random>
#include <vector>

#include "geomkernel/loops/GeoLoop.h"

namespace orvel::test {

/// Clipper works on integers: coordinates are multiplied by this and rounded.
constexpr double kJudgeScale = 1e6;
/// Largest distance of an arc from the chords it is polygonised into.
constexpr double kJudgeChordError = 1e-3;

/// The loop as a Clipper path in the way it runs, arcs as chords within the chord error.
ClipperLib::Path LoopPath(const GeoLoop* loop, double chordError = kJudgeChordError);
/// Every loop of the region as a path, outer loop first.
ClipperLib::Paths RegionPaths(const GeoRegion* region);
/// Every loop of every region of the list.
ClipperLib::Paths RegionListPaths(const GeoList* regions);
/// Signed area of the paths in drawing units.
double PathsArea(const ClipperLib::Paths& paths);
/// Sum of the lengths of the region's edges.
double RegionPerimeter(const GeoRegion* region);
/// Whether a loop of the region crosses itself where only chords of a nanometre see it (an arc
/// leaving a line may curl back across it within a hundredth of a millimetre of their corner):
/// what it winds round twice, or the other way, counts in its own area but once or not at all,
/// by more than 100 square nanometres; or two of its sides cross (LoopSidesCross).
bool CrossesFinely(const GeoRegion* region);
/// One side of a loop: from s to e, a line where bulge is 0, else the arc of that bulge.
struct LoopSide {
  GeoPoint s, e;
  double bulge;
};
/// Whether two sides of the loop cross properly, however shallowly: each passes from one side
/// of the other's line or circle to the other there, by more than the rounding of long double
/// arithmetic on their points and bulges (relative to their shared joint), away from their
/// ends. A touch, tangent or at a vertex, does not count, nor a side through a spike of no width
/// (out along a line or circle and back), which crosses both its strands at once.
bool LoopSidesCross(const std::vector<LoopSide>& sides);
/// Islands of every region of the list.
int HoleCount(const GeoList* regions);
/// Outer contours of a Clipper tree; its holes in *holes.
int ClipperOuterCount(const ClipperLib::PolyTree& tree, int* holes);

enum class JudgeOp { Unite, Subtract, Intersect };
const char* JudgeOpName(JudgeOp op);

/// What Clipper makes of subject op clip (non-zero filling).
struct ClipperAnswer {
  double area = 0;
  int outers = 0;
  int holes = 0;
};
ClipperAnswer ClipperBoolean(JudgeOp op, const ClipperLib::Paths& subject,
                             const ClipperLib::Paths& clip);

/// Area of Clipper's offset of the paths by d (round joins within the chord error); its
/// perimeter in *perimeter, its paths, when asked, in *solution.
double ClipperOffsetArea(const ClipperLib::Paths& paths, double d, double* perimeter,
                         ClipperLib::Paths* solution = nullptr);

/// How far an area from the kernel may lie from Clipper's for operands of these perimeters:
/// the chords cut off at most the chord error along each boundary, and Clipper rounds to its
/// grid.
double JudgeAreaSlack(double perimeter);

/// Region of the points joined in order, side i from point i to point i + 1 (the last back to
/// the first) a line or, where bulges[i] is not 0, an arc of that bulge; islands likewise with
/// their own bulges (empty: straight). The outer loop runs counter-clockwise, islands clockwise.
GeoRegion* BulgePolygonRegion(const std::vector<GeoPoint>& pts, const std::vector<double>& bulges,
                              const std::vector<std::vector<GeoPoint>>& islands = {},
                              const std::vector<std::vector<double>>& islandBulges = {});
/// The slot of radius r around the segment from a to b: two lines and two half circles.
GeoRegion* SlotRegion(const GeoPoint& a, const GeoPoint& b, double r);
/// Two discs of radii r1 and r2 whose facing sides lie `gap` apart, joined by a neck 2h wide,
/// turned by `angle` about the middle of the gap: an inward offset by more than h splits it.
GeoRegion* DumbbellRegion(double r1, double r2, double h, double gap, double angle);
/// A ring about the origin between radii r and R cut open at angle `start` by a slit `slit`
/// wide: an outward offset by more than half the slit closes it into a ring with a hole.
GeoRegion* OpenRingRegion(double R, double r, double slit, double start);
/// A copy of the region moved by v.
GeoRegion* ShiftedCopy(const GeoRegion* region, const GeoPoint& v);

/// Seeded random shapes of ordinary, non-round sizes about the given centre and size.
/// A star-like polygon (5 to 12 corners) with none to two polygonal islands.
GeoRegion* RandomPolygonWithHoles(std::mt19937& rng, const GeoPoint& centre, double size);
/// A slot at any angle.
GeoRegion* RandomSlot(std::mt19937& rng, const GeoPoint& centre, double size);
/// A circle.
GeoRegion* RandomCircle(std::mt19937& rng, const GeoPoint& centre, double size);
/// A polygon (5 to 9 corners) with bulge arcs, outward and inward, on some of its sides.
GeoRegion* RandomBulgePolygon(std::mt19937& rng, const GeoPoint& centre, double size);
/// One of the four above.
GeoRegion* RandomShape(std::mt19937& rng, const GeoPoint& centre, double size);

/// The seed of a seeded run: the environment variable's value when set, else `fallback`;
/// printed, with the variable's name, so that a failing run can be repeated.
uint32_t JudgeSeed(const char* variable, uint32_t fallback);
/// The number of cases of a run: the environment variable's value when set, else `fallback`.
int JudgeCaseCount(const char* variable, int fallback);

}  // namespace orvel::test
