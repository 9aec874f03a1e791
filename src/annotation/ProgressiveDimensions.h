// Progressive dimensions (0x40A): picked points measured from one horizontal or vertical base
// line, one dimension per point (kind 23 for the distance in X from a vertical base, 24 for
// the distance in Y from a horizontal one), until another command is chosen.
#pragma once

#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/EntityRecords.h"

namespace orvel {

/// The record of a progressive dimension of point p from a base at baseCoordinate (the base
/// line's x for kind 23, its y for kind 24) placed at placement; the text word is left -1.
EntityGeometry ProgressiveRecord(int kind, double baseCoordinate, Point2 p, Point2 placement);

void ProgressiveDimensionCommand(TChildForm& w, const CommandEvent& event);

}  // namespace orvel
