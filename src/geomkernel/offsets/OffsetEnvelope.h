// The envelope of a loop's raw offset, walked through the crossings of its pieces: how
// OffsetLoop trims the offset of a closed loop (classifying each span on its own, the other way,
// serves open loops and the walks that break off).
//
// Where two raw pieces cross, the one that runs on into the other's band (the strip between
// that piece and its source, on its left) leaves the offset there and the other carries it on;
// which of the two does is decided by the directions of the two pieces at the crossing alone
// (the flags the link graph gave the crossing). A walk that starts on a span lying at the
// offset distance and takes that turn at every crossing stays on the offset's boundary and
// comes back to where it began; it never weighs a sample point against a tolerance, so a
// cluster of crossings closer together than the tolerance (a noisy or densely wavy outline
// offset at the milling resolution) cannot break it up. Where a crossing gives no direction
// (a touch, a shared stretch, a crossing at a tangent) the walk goes on along its own piece
// where that lies at the offset distance, else along the continuation that lies nearer it; where
// more pieces meet at one place, along the one from there that lies at the distance. A walk
// that meets a loop already traced goes on along the other way there that lies at the distance
// (parts of the offset touching where the crossings at near tangents give either direction).
#pragma once

#include "geomkernel/loops/GeoLoop.h"
#include "geomkernel/offsets/OffsetParams.h"

namespace orvel {

class OffsetSource;

/// How far p lies inside the band of the source (0 or less where p lies at the offset
/// distance or beyond it): the largest of (the edge's distance - p's distance from the edge)
/// over the source's edges, each edge's distance taken from the params' overrides with the
/// magnitude of distance as the default. Distances only: the source's orientation is not read.
double OffsetBandDepth(const OffsetSource& source, double distance, const OffsetParams* params,
                       const GeoPoint& p);

/// The closed loops of the envelope of the raw offset pieces of source (offset by |distance|
/// to the right; the pieces linked by IntersectLoopList and not yet classified), appended to
/// out in the pieces' orientation, each checked along its spans to lie at the offset distance.
/// False, and nothing appended, when a walk from a span at the offset distance runs off the
/// end of a piece further than a sliver's length (a crossing the link graph missed), when a
/// loop's spans do not meet end to end within the merge distance (neither shown by a walk
/// that went on past a loop already traced other than at a touch), or when memory runs out.
/// pastMicroLoops: a piece that no walk touched is walked again from spans that only
/// the directions at a micro loop's crossings (a joint of the piece found as a crossing of the
/// piece with itself a few rounding steps away, which the walk passes over) barred; the way of
/// last resort, where the other ways gave no offset.
bool TraceOffsetEnvelope(const GeoLoop* source, double distance, const OffsetParams* params,
                         GeoList* pieces, GeoList* out, bool pastMicroLoops = false);

}  // namespace orvel
