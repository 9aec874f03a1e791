// What the trim, cut, corner, chamfer and fillet commands share: the window's operands (the
// element to change and the boundary or second element, each with its kind, a copy of its
// geometry and the click that gave it), the tests that decide which end of a line or arc
// a click means, judged on the part of it that the window shows, and where two elements meet.
#pragma once

#include <cstdint>

#include "document/EntityRecords.h"
#include "document/PlaneGeometry.h"

namespace orvel {

class Drawing;
class TChildForm;

/// A boundary kind of its own: a point (in the first two doubles of the geometry).
inline constexpr std::uint8_t kPointBoundary = 0;

struct EditOperands {
  std::int32_t element = -1;
  std::uint8_t elementKind = 0;
  EntityGeometry elementGeometry;
  EntityHeader elementHeader;  // as picked, for the undo record of chamfer and fillet
  Point2 elementClick;

  std::int32_t boundary = -1;
  std::uint8_t boundaryKind = 0;  // kPointBoundary, or the entity kind 1-3
  EntityGeometry boundaryGeometry;
  EntityHeader boundaryHeader;
  Point2 boundaryClick;
};

/// The window's operands, kept in its command session; each command fills them anew.
EditOperands& EditOperandsOf(TChildForm& window);

/// Fills the element fields from entity index and the click.
void TakeElement(EditOperands& o, const Drawing& d, std::int32_t index, Point2 click);
/// Fills the boundary fields from entity index (a point entity becomes a point boundary at
/// its position) and the click.
void TakeBoundary(EditOperands& o, const Drawing& d, std::int32_t index, Point2 click);
/// Makes the boundary a point boundary at p with the click.
void TakePointBoundary(EditOperands& o, Point2 p, Point2 click);

/// True when the pick lies at least as near the end of the line's visible part as its start;
/// false also when no part of it is visible.
bool IsPickNearerLineEnd(TChildForm& window, Point2 pick, Point2 start, Point2 end);
/// The same for the visible piece of an arc (angles in radians, counter-clockwise from start
/// to end) that lies nearest the pick.
bool IsPickNearerArcEnd(TChildForm& window, Point2 pick, Point2 centre, double r, double start,
                        double end);

/// Where a line and a circle meet: the only point, of two the one nearer the reference; with
/// none, the foot of the perpendicular from the centre on the line.
Point2 MeetPointLineCircle(Point2 p1, Point2 p2, Point2 c, double r, Point2 reference);
/// Where two circles meet, as for a line and a circle; with none, the middle of the narrowest
/// gap between them on the line of centres.
Point2 MeetPointCircleCircle(Point2 c1, double r1, Point2 c2, double r2, Point2 reference);
/// The point of the circle (c, r) opposite x: c + r·(c − x)/|c − x|.
Point2 PointBeyondCentre(Point2 c, double r, Point2 x);

}  // namespace orvel
