// Line and point milling on the MILL page: the tool centre runs directly along geometry, without
// any offset, and reaches the depth in Z steps — along a traced chain of lines and arcs
// (LineMillCommand, open or closed) or along a polyline of points typed or picked one after the
// other (MouseMillCommand).
#pragma once

#include <vector>

#include "document/PlaneGeometry.h"

namespace orvel {

class TChildForm;
struct CommandEvent;
struct MillJob;

/// Writes the line-milling operation for the job's traced contour list (closed: the chain ends
/// where it starts). False after the warning when more Z levels than allowed would be needed;
/// nothing is written then.
bool WriteLineMillNc(TChildForm& w, MillJob& job, bool closed);
/// Writes the point-milling operation along points (at least one); false as WriteLineMillNc.
bool WriteMouseMillNc(TChildForm& w, MillJob& job, const std::vector<Point2>& points);

void LineMillCommand(TChildForm& w, const CommandEvent& event);
void MouseMillCommand(TChildForm& w, const CommandEvent& event);

}  // namespace orvel
