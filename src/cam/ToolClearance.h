// Whether a tool of radius r run along a contour keeps off the whole of it, not only off the
// elements next to the one it follows. A neck narrower than the tool, two lobes of a bow-tie or
// a boss's far side may lie within r of the tool's path though every corner is cut correctly;
// a control looks ahead a block or two and never notices. The tool's path is built as a
// compensating control runs it (MillCompFollow.h): each element's offset by r cut short at the
// concave corners, an arc of radius r round the convex ones, and at a near-tangent join the
// next element entered from where the last one's offset ends. Every piece of it must keep r from
// every element of the wall, found through a grid of the wall's elements so that long contours
// stay cheap.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "cam/MillCompFollow.h"

namespace orvel {

/// How much nearer than r (mm) the tool may come to an element.
inline constexpr double kToolClearanceMargin = kCompFollowMargin;
/// The same for the elements that meet the one the tool follows: the rounded words of a corner
/// put its two elements' offsets a hair apart.
inline constexpr double kJoinedElementMargin = 0.005;
/// An element shorter than this (mm) between two others leaves them meeting at a corner.
inline constexpr double kShortElement = 0.1;
/// At a near-tangent concave join the control enters the next element from the end of the
/// last one's offset and cuts this much (mm) into the wall at most before the join counts as
/// interference: a hundredth less what the rounded words may add.
inline constexpr double kTangentJoinDepth = 0.008;

/// One piece of the tool centre's path: the part of it that follows element (an index into the
/// elements it was built from, when ofWall), or the turn round a convex corner after it;
/// tangentFrom and tangentTo name the elements of near-tangent joins at its ends, which the
/// control's corner rule cuts into by a hair.
struct ToolPiece {
  CompElement path;
  std::size_t element = 0;
  std::optional<std::size_t> tangentFrom;
  std::optional<std::size_t> tangentTo;
  bool ofWall = true;
};

/// The tool centre's path along elements as a compensating control runs it with a tool of
/// radius r on the left of the travel when toolLeft, or nothing where the control cannot follow
/// an element (FollowCompensated). Closed: the last element is followed by the first.
/// With tangentTurn, a join turning less is a tangent join; a small value gives the exact offset
/// of the elements, every corner met at its crossing or turned round.
std::optional<std::vector<ToolPiece>> CompensatedToolPath(std::span<const CompElement> elements, bool closed,
                                                          double r, bool toolLeft,
                                                          double tangentTurn = kCompTangentTurn);

/// The path of a tool centre kept r to the left of a closed wall when toolLeft (else to the
/// right) as CompensatedToolPath builds it, the elements the tool cannot touch (a fillet smaller
/// than the tool, a piece its corners take whole) left out one by one and their neighbours met;
/// its pieces name the wall's elements. Nothing when fewer than two elements are left.
std::optional<std::vector<ToolPiece>> ClosedOffsetToolPath(std::span<const CompElement> wall, double r, bool toolLeft,
                                                            double tangentTurn = kCompTangentTurn);
/// The join (radians) below which an exact offset takes two elements as tangent.
inline constexpr double kExactTangentTurn = 1e-6;

/// The least distance between two lines or arcs.
double ElementDistance(const CompElement& e, const CompElement& f);

/// The first piece of path that comes nearer than r to an element of wall, or nothing: less the
/// margin (kJoinedElementMargin for a path of its own, written with rounded words),
/// kJoinedElementMargin against the element the piece follows and those joined to it
/// (the last and the first of a closed wall too), and kTangentJoinDepth against the elements
/// of a near-tangent join at its ends. wallFirst is the index of wall's first element among
/// those the pieces name.
std::optional<std::size_t> FirstInterference(std::span<const ToolPiece> path, std::span<const CompElement> wall,
                                             std::size_t wallFirst, bool closedWall, double r);

/// The pieces of a path the tool centre runs itself (no compensation), none following a wall's
/// element.
std::vector<ToolPiece> PlainToolPath(std::span<const CompElement> elements);

}  // namespace orvel
