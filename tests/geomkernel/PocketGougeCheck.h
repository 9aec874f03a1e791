// The no-gouging check of pocketing tests, judged by an independent library (Clipper): the area
// swept by a disc of the tool radius along every cutting move of a toolpath (loops, feeds,
// plunges and entries; rapids run above the work) must stay inside the pocket, and every
// cutting move's centre line inside the pocket shrunk by the tool radius.
#pragma once

#include <string>

#include "geomkernel/loops/GeoLoop.h"
#include "geomkernel/pocketing/Toolpath.h"

namespace orvel::test {

/// Slack of the check in mm.
constexpr double kGougeTolerance = 1e-4;

struct GougeReport {
  double outsideArea = 0;      // mm^2 of the sweep outside the pocket (beyond the slack)
  double centreOutside = 0;    // mm of cutting centre line outside the tool-centre region
  double uncutShare = 0;       // share of the pocket area the sweep leaves uncut
  double pathLength = 0;       // mm of cutting moves
  int cuttingMoves = 0;
  std::string Describe() const;
};

/// The coverage check: every sampled point of the pocket that lies at least the tool radius
/// from its walls and islands (where the tool centre may go) must lie within the tool radius of
/// a cutting move, or the pocket is left uncleared there.
struct CoverageReport {
  int sampled = 0;    // grid points where the tool centre may go
  int uncovered = 0;  // of those, farther than the tool radius from every cutting move
  double worst = 0;   // mm: the largest distance from such a point to the nearest move
  GeoPoint firstUncovered{0, 0};
  std::string Describe() const;
};

/// Samples the pocket on a square grid of the spacing (mm). With the wall band, the points nearer
/// a wall than the tool radius are asked too where the tool can reach them (within the radius of
/// where its centre may go): the stock a pass along the walls takes.
CoverageReport CheckCoverage(const GeoList* pocketRegions, const Toolpath* path, double toolRadius,
                             double spacing, bool withWallBand = false);

/// The no-gouging check for pockets too large to sweep piece by piece: every cutting move must
/// start inside the pocket and keep the tool radius from every wall and island (the two together
/// keep the tool disc inside, as the sweep does).
struct ClearanceReport {
  int moves = 0;
  int startingOutside = 0;
  int tooNear = 0;            // pieces of moves nearer a wall than the tool radius (less the slack)
  double leastClearance = 0;  // mm, searched up to the tool radius
  std::string Describe() const;
};

ClearanceReport CheckClearance(const GeoList* pocketRegions, const Toolpath* path,
                               double toolRadius);

/// Sweeps the toolpath against the pocket regions (outer boundary minus islands). The uncut
/// share (a sweep of the whole path at once, slow for a large pocket) is left 0 without
/// withUncutShare.
GougeReport CheckNoGouge(const GeoList* pocketRegions, const Toolpath* path, double toolRadius,
                         bool withUncutShare = true);

/// Asserts through GoogleTest that the sweep is clean; prints the uncut share.
void ExpectNoGouge(const GeoList* pocketRegions, const Toolpath* path, double toolRadius,
                   const std::string& label, bool withUncutShare = true);

}  // namespace orvel::test
