// Automatic dimensions (0x40B): from an origin and a window, every distinct x and y coordinate
// of the points and symbol references inside the window is dimensioned in one go (kind 22),
// the texts lined up along the window's edges in staggered positions. The points are taken by
// quadrant around the origin; each quadrant gives a list of distinct x and one of distinct y.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "document/ChildForm.h"
#include "document/CommandFramework.h"

namespace orvel {

/// Points a quadrant takes at most; further ones are not dimensioned.
inline constexpr std::size_t kMaxAutoPointsPerQuadrant = 100;

/// Which edge a dimension's text stands at (header byte 2 bits 0-2): 0 right (a y value),
/// 1 above the top (an x value), 2 left (a y value), 3 below the bottom (an x value).
enum AutoDimensionSide : int { kAutoRight = 0, kAutoTop = 1, kAutoLeft = 2, kAutoBottom = 3 };

/// A point relative to the origin, as the quadrant lists keep it.
struct AutoPoint {
  float x = 0, y = 0;
};

struct AutoPointLists {
  std::vector<AutoPoint> xs;  // distinct |x| ascending, each with the smallest |y| of its group
  std::vector<AutoPoint> ys;  // distinct |y| ascending, each with the smallest |x| of its group
};
/// Splits one quadrant's points (absolute values taken) into its x list and its y list;
/// neighbours closer than 0.00005 are one coordinate.
AutoPointLists SplitAutoPoints(std::span<const AutoPoint> points);

/// The longest text length so far, grown by the untrimmed texts of d's coordinates.
std::size_t UpdateAutoTextWidth(std::size_t longest, double dx, double dy);
/// The untrimmed text of value, left-padded with blanks to longest characters.
std::string PadAutoDimensionText(double value, std::size_t longest);

/// Appends one automatic dimension: the points are relative to origin. Header and record are
/// written directly (side in the line-type bits), the text goes into the pool and the entity
/// is drawn at once. The new index, or -1 at the entity limit (after the capacity message).
std::int32_t AddAutoDimension(TChildForm& w, int side, const std::string& text, double value,
                              Point2 point, Point2 extensionEnd, Point2 textPoint, Point2 origin);

/// Dimensions the points and symbol references drawn on the current page inside the window
/// of corners a and b from origin; journals them as one group. Returns how many it appended.
int RunAutoDimension(TChildForm& w, Point2 origin, Point2 a, Point2 b);

void AutoDimensionCommand(TChildForm& w, const CommandEvent& event);

}  // namespace orvel
