// Circles and arcs of a DXF entity's own plane placed on the drawing by an affine map: the
// entity's coordinate system (its extrusion) composed with the block references it stands in,
// seen from above. A map that keeps shapes gives a circle or an arc of the scaled radius, one
// that stretches gives an ellipse or an elliptical arc, and one that mirrors turns the arc's
// direction. Both DXF import roads place their circles, arcs and bulged segments through here.
#pragma once

#include "document/DocumentTolerance.h"
#include "importmodel/Extrusion.h"

namespace orvel {

struct PlacedCurve {
  /// None: nothing to draw (no radius, flattened to a segment); NotFinite: a value is none,
  /// or the map carries it past what a double holds.
  enum class Kind { None, NotFinite, Circle, Arc, Ellipse };
  Kind kind = Kind::None;
  double cx = 0, cy = 0;
  double radius = 0;                  // circle, arc
  double rotation = 0, a = 0, b = 0;  // ellipse: the semi-axes along and across the rotation
  /// Arc and ellipse: radians (for an ellipse the parameter of a·cos t, b·sin t), counter-
  /// clockwise from start to end; start in [0, 2π), end - start at most 2π (a whole ellipse
  /// runs from 0 to 2π).
  double start = 0, end = 0;
};

/// The circle of radius R about Centre (the plane z = Centre.Z of the system Map takes to the
/// drawing), whole when Full, else its arc from Start to End radians counter-clockwise. Kind
/// None when the radius is not above 0 or the map flattens the circle to a segment, NotFinite
/// when a number is not finite or the map makes one so.
PlacedCurve PlaceCircle(const TFMatrix& Map, const TFPoint& Centre, double R, bool Full,
                        double Start, double End);

/// A polyline arc lying closer to its chord than the drawing's shortest length where it is
/// placed cannot be told from the chord: it is drawn as the chord (the arc of a bulge near 0
/// has its centre far off, past what the outputs can place).
inline constexpr double kStraightBulgeSagitta = kMinEntityLength;

/// Whether the arc of the bulge P1→P2 (its plane mapped by Map to the drawing) is drawn as its
/// chord: its middle lies within kStraightBulgeSagitta of the chord's there, or the bulge is
/// 0 or not a number.
bool BulgeLooksStraight(const TFMatrix& Map, const TFPoint& P1, const TFPoint& P2, double Bulge);

/// The map of an entity's own coordinate system (arbitrary-axis rule of its extrusion) followed
/// by Outer.
TFMatrix EntityMap(const TFPoint& Extrusion, const TFMatrix& Outer);

/// Whether the map leaves every point where it is.
bool IsIdentityMap(const TFMatrix& Map);

}  // namespace orvel
