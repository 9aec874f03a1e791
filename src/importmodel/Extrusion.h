// Object coordinate systems of DXF entities: the arbitrary-axis rule that derives an entity's X
// and Y axes from its extrusion direction, the maps between those systems and world
// coordinates, rotation about an axis and the world-to-view matrix of a view direction.
#pragma once

#include "importtext/ImportGeometry.h"

namespace orvel {

/// Cross product A × B.
TFPoint Vector(const TFPoint& A, const TFPoint& B);
/// A divided by its length; a zero vector stays zero.
TFPoint Ort(const TFPoint& A);
TFPoint Reverse(const TFPoint& A);
/// The arbitrary-axis algorithm: the axes of the system whose Z is the extrusion N.
void DoNewAutoCADAxes(const TFPoint& N, TFPoint& Ax, TFPoint& Ay, TFPoint& Az);
/// World point P → its coordinates in N's system.
void DoPreExtrusion(TFPoint& P, const TFPoint& N);
/// Point P of N's system → world.
void DoExtrusion(TFPoint& P, const TFPoint& N);
/// Rotation by Angle degrees about Z, then N's system to world; offset 0.
TFMatrix MatFromExtr(const TFPoint& N, double Angle);
/// P rotated about the axis through the origin by Angle radians (counter-clockwise seen
/// against the axis).
TFPoint TurnAroundOfVector(const TFPoint& P, const TFPoint& Axis, double Angle);
/// World-to-view matrix of a view direction and a twist in degrees.
TFMatrix GetViewTwistMatrix(const TFPoint& Dir, double Twist);

}  // namespace orvel
