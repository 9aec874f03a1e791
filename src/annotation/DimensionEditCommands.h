// Commands of the Dim page that change existing dimensions: moving a dimension's text point
// (0x40C), aligning linear dimensions on the dimension line of a reference one (0x40D) and
// opening the dimension text editor on a picked dimension (0x40E).
#pragma once

#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/EntityRecords.h"

namespace orvel {

/// Words 0-1 of a dimension moved to p: a progressive dimension in X keeps its column and
/// takes only p's y, one in Y only p's x; a linear dimension's text is centred again when
/// centre is set.
void MoveDimensionText(int kind, EntityGeometry& g, Point2 p, bool centre, const Drawing& drawing);

/// The dimension line of a linear dimension record: the feet of its measured points.
struct AlignReference {
  Point2 f1, f2;
  double theta = 0;  // direction of f1 → f2 in [0, 2π)
};
AlignReference AlignReferenceOf(const EntityGeometry& reference);
/// The text point of a linear dimension slid along the perpendicular onto the reference
/// line; nullopt for a reference of no length.
std::optional<Point2> AlignedTextPoint(const AlignReference& reference, const EntityGeometry& g);

void MoveDimensionValueCommand(TChildForm& w, const CommandEvent& event);
void AlignDimensionsCommand(TChildForm& w, const CommandEvent& event);
void EditDimensionCommand(TChildForm& w, const CommandEvent& event);

}  // namespace orvel
