// The region Booleans' one engine: the operands' edges cut into pieces at a shared set of
// vertices, each stretch of boundary decided once by where its two sides lie, and the kept
// stretches traced into loops and nested into regions.
//
// Degenerate meetings are ordinary cases here. Every edge end and every crossing becomes a
// vertex (crossings of an operand's own loops too, and a touch, two crossings within the
// tolerance of tangency, is one vertex), and vertices closer than the tolerance are one vertex; an edge that passes within
// twice the tolerance of a vertex is cut there too, so that boundaries running along each other
// are cut at the same vertices. Pieces of different operands between the same two vertices that
// lie within twice the tolerance of each other are one stretch of boundary (identical copies,
// shared sides, near-coincident copies, tangent contacts), kept at most once, from the first
// operand. A stretch's two sides are in or out of each operand: of the operands it runs along
// by the way each runs (a region's inside is on the left of its boundary), of any other by a
// point of the stretch away from that operand's boundary. The stretch is kept where its sides
// differ in the result, run so that the result lies on its left. Kept stretches are traced
// vertex to vertex turning as far left as they can, and loops that meet themselves are split
// there, so every loop is simple; a loop's orientation says whether it is an outer boundary or
// an island, and each island goes into the smallest outer boundary that holds it.
//
// An operand with a loop that crosses itself is no region: the Boolean fails and says so.
// Whatever cannot be decided (a stretch whose sides no point of it tells, a vertex where the
// stretches do not pair up, an island that no outer boundary holds) and a result whose area
// breaks what the operation guarantees (a union no smaller than its largest operand and no
// larger than their sum, an intersection no larger than its smallest operand, a difference
// between the first operand less all others and the first operand) makes the whole Boolean
// fail rather than return a wrong result.
#pragma once

#include <vector>

#include "geomkernel/loops/GeoLoop.h"
#include "geomkernel/offsets/RegionBoolean.h"

namespace orvel {

enum class BooleanOp { Unite, Subtract, Intersect };

/// The regions of op over the operands (Subtract: the first less every other) appended to out as
/// new regions, the operands unchanged. False, with nothing appended, when memory ran out or no
/// right result could be made; LastBooleanFault() then tells why.
bool CombineOperands(const std::vector<const GeoRegion*>& operands, BooleanOp op, GeoList* out);
/// What LastBooleanFault() says until the next Boolean, for the offsets built on the Booleans.
void SetBooleanFault(BooleanFault fault);

/// False only where the union of the region with itself surely gives the region back: its
/// loops are closed lines and arcs, the first counter-clockwise and every other clockwise inside
/// it, and no two edges come within twice the cut distance of each other (an edge and the next
/// one only at their joint). True where the union might change anything (it may not).
bool RegionMayMeetItself(const GeoRegion* region);

}  // namespace orvel
