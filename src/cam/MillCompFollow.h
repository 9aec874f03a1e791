// What a compensating control can follow. With G41 or G42 on, the control runs the tool a
// radius beside each programmed element and meets two elements where their offsets cross at a
// corner that turns towards the tool (a concave corner), cutting both short there; it goes round
// the other corners. It refuses an arc that the tool runs inside when the arc is no larger than
// the tool ("Tool radius not less than arc radius with comp"), and an element that the corners
// at its ends cut short past each other or whose offsets do not meet ("... in concave corner
// cannot be reached by the tool without gouging"); where it does not refuse such an element it
// runs it backwards into the wall. A compensated operation is written only when every element
// it writes keeps some of its length, judged by a margin on the program's own rounded words.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "document/ContourList.h"
#include "document/PlaneGeometry.h"

namespace orvel {

/// An arc the tool runs inside must be larger than the tool radius by this much (mm), and the
/// corners at an element's ends must leave this much of it: the control's tool table and the
/// program's rounded words may each be off by a hair.
inline constexpr double kCompFollowMargin = 0.001;
/// A corner that turns less than this (radians) is a tangent join, as LinuxCNC takes it: the
/// control neither cuts the elements short nor goes round the corner, but runs the next element
/// from where the last one's offset ends.
inline constexpr double kCompTangentTurn = 0.05;

/// One element of a compensated path in travel order: a line from a to b, or an arc about
/// centre from a to b, counter-clockwise when ccw, turning sweep (0 to 2π, a whole turn when
/// a is b).
struct CompElement {
  bool arc = false;
  Point2 a, b;
  Point2 centre;
  double radius = 0;
  bool ccw = false;
  double sweep = 0;
};

/// A traced segment as an element.
CompElement CompElementOf(const ContourSegment& s);
/// An arc about centre from a to b; its radius is that of b, as the control takes it.
CompElement CompArc(Point2 centre, Point2 a, Point2 b, bool ccw);

/// How a compensating control follows elements with a tool of radius r on the left of the travel
/// when toolLeft: for each element the stretch of it the tool touches, as fractions of its
/// length from its travel start (what the concave corners at its ends leave), or the first
/// element it cannot follow. Closed: the last element is followed by the first.
struct CompFollow {
  std::optional<std::size_t> unfollowed;
  std::vector<std::pair<double, double>> touched;
};
/// Corners turning less than tangentTurn towards the tool are tangent joins (an exact offset,
/// which no control runs, takes every corner as one).
CompFollow FollowCompensated(std::span<const CompElement> elements, bool closed, double r,
                             bool toolLeft, double tangentTurn = kCompTangentTurn);

/// The compensated stretch of one operation's lines as the program writes them (a mark and the
/// words of each line, as MillWriter keeps them when it only collects): from the line that
/// turns the compensation on to the one that turns it off, in program coordinates and the
/// rounded values of the words; the first element is the entry move, after which the
/// compensation has taken hold. The tool keeps to the left with G41.
struct WrittenCompPath {
  std::vector<CompElement> elements;
  bool toolLeft = true;
};
WrittenCompPath ReadWrittenCompPath(std::span<const std::string> lines);
/// Every feed of one operation's written lines (lines and arcs, no rapid move), as the rounded
/// words give them.
std::vector<CompElement> ReadWrittenFeeds(std::span<const std::string> lines);

/// Where the control would refuse or gouge the written operation for a tool of radius r: the
/// index of the first element of the path (past its entry move) it cannot follow, or nothing.
std::optional<std::size_t> UnfollowedWrittenElement(const WrittenCompPath& path, double r);

}  // namespace orvel
