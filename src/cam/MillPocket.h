// Pocket milling on the MILL page: the user picks a closed outline and any islands (closed
// contours or circles), a start point and the depth; the segments are chained into regions of
// the geometry kernel, shrunk by the tool radius plus the finish allowance and cleared
// contour-parallel (2567) or zigzag (2568). The kernel's tool path is written once per Z level.
#pragma once

#include <vector>

#include "document/ContourList.h"
#include "document/PlaneGeometry.h"

namespace orvel {

class TChildForm;
struct CommandEvent;
struct MillJob;
struct Toolpath;

/// Segments the outline and its islands may hold together.
inline constexpr int kMaxPocketSegments = 1998;

/// The outline the window's pocket command collects: the outline's segments first, then the
/// islands', in the order picked; a circle is two counter-clockwise half arcs.
std::vector<ContourSegment>& PocketOutlineList(TChildForm& w);
/// Appends a circle to list as its two half arcs; false when the list would exceed its limit.
bool AppendPocketCircle(std::vector<ContourSegment>& list, Point2 centre, double r);
/// True when two different segments of the list are the same line (same points in the same
/// order) or the same arc.
bool PocketOutlineHasDuplicate(const std::vector<ContourSegment>& list);

/// Written; failed after a warning (no region, no path: the operation is logged without
/// lines); refused after a warning (too many Z levels: nothing is written or logged).
enum class PocketResult { Written, Failed, Refused };
/// Computes and writes one pocket operation of the outline (as PocketOutlineList holds it) with
/// start point p; zigzag selects the zigzag clearing.
PocketResult ComputePocket(TChildForm& w, MillJob& job, const std::vector<ContourSegment>& outline, Point2 p,
                           bool zigzag);
/// The first plunge of the path that carries a point.
bool PocketEntryPoint(const Toolpath* path, Point2& out);

void PocketCommand(TChildForm& w, const CommandEvent& event);

}  // namespace orvel
