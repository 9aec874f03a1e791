// Chaining the pieces a region Boolean keeps into regions. The plain chaining joins curve ends
// wherever they meet, whatever the way each curve runs; where the result touches itself at a
// point (an island's corner on the outer boundary, two circles that touch) it can run on into
// the wrong curve, and where the pieces of a joint were found apart it leaves the loop open.
// Such loops are chained again here following the way the result runs along each piece; every
// other loop stays as the plain chaining made it.
#pragma once

#include <vector>

#include "geomkernel/loops/GeoLoop.h"

namespace orvel {

/// A kept piece's curve and the sense in which the result's boundary runs along it (+1 from the
/// curve's start to its end), the result lying on its left.
struct KeptCurve {
  GeoCurve* curve;
  int sense;
};

/// The kept pieces chained into loops and nested into regions appended to out, as
/// ChainCurvesIntoRegions chains and nests them with the Booleans' gap of 10 x GeoResolution;
/// the curves pass to the routine. Null when memory ran out.
GeoList* ChainKeptCurves(const std::vector<KeptCurve>& kept, GeoList* out);

}  // namespace orvel
