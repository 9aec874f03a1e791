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

/// Sweeps the toolpath against the pocket regions (outer boundary minus islands).
GougeReport CheckNoGouge(const GeoList* pocketRegions, const Toolpath* path, double toolRadius);

/// Asserts through GoogleTest that the sweep is clean; prints the uncut share.
void ExpectNoGouge(const GeoList* pocketRegions, const Toolpath* path, double toolRadius,
                   const std::string& label);

}  // namespace orvel::test
