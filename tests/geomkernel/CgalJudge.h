// CGAL as the exact judge of region Booleans where Clipper's chords blur a tangency: regions of
// lines and arcs made into CGAL's circle-segment polygons (General_polygon_set_2 over
// Gps_circle_segment_traits_2, exact arithmetic), their union, difference and intersection, and
// the exact area of the result. Only CgalJudge.cpp sees CGAL's headers, which are heavy: the
// tests that use the judge include this header alone.
#pragma once

#include <string>
#include <vector>

#include "ClipperJudge.h"
#include "geomkernel/loops/GeoLoop.h"

namespace orvel::test {

/// An operand for CGAL: the union of the regions, each its outer loop less its islands. Every
/// loop must be simple (loops touching themselves are given the judge drawn plainly).
using CgalOperand = std::vector<const GeoRegion*>;

/// CGAL's exact areas of two operands and of their intersection; the union and the difference
/// follow from them (A u B = A + B - A n B, A - B = A - A n B hold exactly).
struct CgalAreas {
  double a = 0, b = 0, intersection = 0;
  std::string error;  // not empty: CGAL refused the operands (the judge's own fault)

  double Of(JudgeOp op) const;
};

/// The areas of a and b and of their intersection, computed exactly by CGAL. Each arc becomes
/// the arc through its two ends and its middle as the kernel evaluates them, each line the
/// segment between its ends, the end of one edge being the start of the next: the operands
/// CGAL sees lie within a rounding of a double of the kernel's.
CgalAreas CgalBooleanAreas(const CgalOperand& a, const CgalOperand& b);

/// CGAL's exact area of the union of the regions.
double CgalUnionArea(const CgalOperand& regions, std::string* error);

}  // namespace orvel::test
