// How the compensated contour milling (輪郭加工補正付, and 開輪郭加工補正付 along an open chain)
// gets the tool onto a closed contour, circle or open chain and off it again, so that a compensating control cuts the whole wall and nothing past
// it, whichever of the two common ways it starts the compensation: LinuxCNC's, which ends the
// entry block with the tool square to the entry move at its end (and trims the next block where
// it turns towards the tool), or the other, which ends it square to the next block at its start.
//
// Both end where the next block starts only when the entry move runs along that block's tangent.
// So the tool is led onto the contour by a lead arc tangent to it at the start S, entered along
// the arc's tangent by the compensated line (a straight entry onto the contour leaves stock: on
// LinuxCNC the wall from S on is trimmed, up to a tool radius of it). The lead arc of the 30°
// lead of the contour milling (ComputeLeadArc), whose corner with the entry line LinuxCNC trims
// within the arc, is kept where the control follows it; otherwise a tangent lead is looked for,
// its start S moved along the contour when the approach point lies too near the wall for one at
// the foot, and inside a hole entered near its centre after a plain feed to the far side of the
// hole; failing those, a lead just over the tool radius, and one entered after a plain feed to
// where its entry line begins (as beside an open chain's start). Every stretch the tool centre
// runs before and after the contour keeps a tool radius from every element of the contour; the
// contour itself is the control's to follow, and it must be able to (MillCompFollow.h): the start
// lies on the stretch of an element the tool touches, away from where its rounded words would
// swing a short piece. An approach point on the part's side of the contour, as one beyond the
// far wall of a pocket, or with the tool keeping to the other side of the contour than the
// point, is refused: the tool would go down in the part.
//
// An open chain is entered at its start, which stays where it is, and left straight up at its
// end. Its part lies on the side the tool keeps away from and goes on beyond the chain's ends:
// the tool keeps a radius off the chain continued straight along its tangents at both ends.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "cam/MillWriterCore.h"
#include "document/ContourList.h"
#include "document/PlaneGeometry.h"

namespace orvel {

/// The wall a compensated operation cuts, as its entry sees it: the traced closed contour in
/// travel order with the picked element first and whole (not yet restarted), the circle (one
/// arc of a whole turn, clockwise or counter-clockwise as it is cut), or with open the traced
/// open chain in travel order; the tool keeps to the left of the travel when toolLeft (G41).
struct CompWall {
  std::vector<ContourSegment> segments;
  bool toolLeft = true;
  bool open = false;
};

/// The wall of a circle cut counter-clockwise when ccw.
CompWall CircleCompWall(Point2 centre, double radius, bool ccw, bool toolLeft);
/// The point where a closed contour traced from approach point a starts: the foot of a on the
/// first segment, as SetContourListStart finds it, or where that foot lies beyond the segment's
/// ends (the approach check of the contour milling refuses such a point), the nearer end.
Point2 ContourFootOf(const ContourSegment& first, Point2 a);
/// Whether a lies on the left of the travel of a closed contour of lines and arcs: inside it
/// when it runs counter-clockwise, outside when clockwise.
bool LeftOfClosedContour(std::span<const ContourSegment> segments, Point2 a);

/// Why no entry was planned.
enum class CompEntryRefusal {
  None,
  ChangeApproach,  // the approach point lies in the part or too near it, or no entry from it stays off the part
  ToolInterferes,  // the control cannot follow the wall (MillCompFollow.h), or a hole is too small for any entry
  TooNear,         // a closed contour's start at the foot lies no farther than a tool radius from the approach point
};

/// The planned way onto the wall and off it. The tool goes down at the approach point, feeds
/// to preMove when there is one (or goes there first and down there), enters with the compensation along a straight line to
/// arc.leadIn, runs the lead-in arc about arc.centre to start, the contour from start round to
/// start, then the lead-out arc to arc.leadOut when leadOut, and back to the approach point as
/// the compensation is cancelled; an open chain from its start to its end, and up. The lead
/// arcs turn counter-clockwise when the tool keeps to the left.
struct CompEntryPlan {
  CompEntryRefusal refusal = CompEntryRefusal::None;
  std::optional<Point2> preMove;
  /// The tool goes to preMove at the approach height and down there: away from a hole the
  /// planner knows nothing of what lies between the approach point and preMove.
  bool preMoveAbove = false;
  int startSegment = 0;  // the wall's segment that start lies on
  Point2 start;
  LeadArc arc;
  bool leadOut = false;
};

/// How the operation will be written, as far as its entry depends on it.
struct CompWriting {
  /// The post's arc exit: the tool leaves by the lead-out arc (not asked of an open chain).
  bool leadOut = false;
  /// Arcs are written with R words: no lead arc then turns near half a turn, where a rounded
  /// R word puts the arc's centre far from where it was drawn.
  bool rWords = false;
  /// The step of the written numbers (mm): a line cut short by a start near its end is written
  /// with a direction its rounded ends swing, and the lead arc's end no longer meets it.
  double unit = 0.001;
};

/// The entry onto wall from approach point a for a tool of radius r, leaving it by the lead-out
/// arc when the writing says so, else straight where a straight way back keeps off the part;
/// s is the contour's start at the foot of a, or an open chain's start. Refused, in this order,
/// when a lies on the other side of the wall than the tool, when the control cannot follow the
/// wall, when a closed contour's foot is no farther than r from a, and when no entry keeps off
/// the part. Where a closed contour of several elements offers no entry from a onto the picked
/// element, the other elements are tried nearest a first, each from the foot of a on it, and the
/// first with an entry is taken (startSegment then names it).
CompEntryPlan PlanCompEntry(const CompWall& wall, Point2 a, Point2 s, double r, const CompWriting& writing);

}  // namespace orvel
