// Dimensions of circles and arcs on the Dim page: the radius (0x404, kind 18) and diameter
// (0x407, kind 19) dimensions, the toggle of a radius dimension's inside variant (0x405) and
// the shortened leader of a radius dimension (0x406).
#pragma once

#include "document/ChildForm.h"
#include "document/CommandFramework.h"

namespace orvel {

void RadiusDimensionCommand(TChildForm& w, const CommandEvent& event);
void InsideRadiusCommand(TChildForm& w, const CommandEvent& event);
void ShortenRadiusLeaderCommand(TChildForm& w, const CommandEvent& event);
void DiameterDimensionCommand(TChildForm& w, const CommandEvent& event);

/// The text point of a radius or diameter dimension: placed exactly on the centre it moves
/// 1 mm along +X, so that its leader has a direction.
Point2 RadiusTextPoint(Point2 placement, Point2 centre);

}  // namespace orvel
