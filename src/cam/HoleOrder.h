// The order in which the MILL page's picking hole command drills the holes it found: from a
// start point, each next hole is the nearest (|dx| + |dy|) of those left, a tie going to the
// one found first; a hole within sameHole (straight distance) of the last hole taken is a
// double, left out, and the search goes on from that last hole.
//
// NearestFirstHoles finds each next hole in a k-d tree of the holes whose nodes count and box
// the holes left below them, so that drilled parts of the plate are passed over: about n log n
// for n holes. NearestFirstHolesByScan is its plain twin, the scan over every hole left for every
// hole (n²), which the tests and the benchmark hold the tree against.
#pragma once

#include <span>
#include <vector>

#include "document/PlaneGeometry.h"

namespace orvel {

/// The holes of candidates in drilling order from start, doubles left out (see above).
std::vector<Point2> NearestFirstHoles(std::span<const Point2> candidates, Point2 start, double sameHole);
/// The same by the plain scan.
std::vector<Point2> NearestFirstHolesByScan(std::span<const Point2> candidates, Point2 start, double sameHole);

}  // namespace orvel
