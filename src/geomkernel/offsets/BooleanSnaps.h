// Further clean-ups of region boundaries before a Boolean: smoothing away a tiny edge that
// follows an arc almost tangentially, and moving a joint onto nearby geometry of other loops.
#pragma once

#include "geomkernel/loops/GeoLoop.h"

namespace orvel {

/// Turn (radians) below which, or above 2 pi minus which, an arc's follower counts as smooth.
constexpr double kSmoothTurn = 0.0174532925199433;

/// Removes an edge that follows an arc edge (both arcs) when the turn between them is below one
/// degree either way, the arc is longer than GeoResolution and the edge shorter than 0.01 x the
/// arc and than 5000 x GeoResolution; the arc is then connected to the edge after. Returns the
/// number of edges removed.
int ShortArcSmoothing(GeoLoop* loop);
/// Moves the joint of a's end and b's start to the nearest edge start or projection on the loops
/// when it is nearer than d (both edges rebuilt); true when it moved.
bool SnapEdgeEndToNearest(GeoEdge* a, GeoEdge* b, const GeoList* loops, double d);

}  // namespace orvel
