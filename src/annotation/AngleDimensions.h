// Angle (0x408) and arc-length (0x40F) dimensions, both kind 20, and coordinate dimensions
// (0x409, kind 21) from one origin. The angle runs counter-clockwise from the ray of the first
// line to the ray of the second, each ray being the half of its line on which it was picked.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/EntityRecords.h"

namespace orvel {

/// What an angle dimension measured: the vertex, the ray angles θ1 <= θ2 (radians, θ1 may be
/// negative), the extension start radii and the angle in degrees.
struct AngleMeasure {
  Point2 vertex;
  double theta1 = 0, theta2 = 0;
  double r1 = 0, r2 = 0;
  double degrees = 0;
};

/// Angle between line 1 picked at pick1 and line 2 picked at pick2 (vertex their crossing),
/// placed at placement; nullopt for parallel lines.
std::optional<AngleMeasure> MeasureAngle(const LineGeometry& line1, Point2 pick1,
                                         const LineGeometry& line2, Point2 pick2,
                                         Point2 placement);

/// Arc length of an arc, computed through degrees as the dimension always did.
double ArcLengthValue(const ArcGeometry& arc);

/// The two texts of a coordinate dimension of p from origin: "X" and "Y" followed by the
/// untrimmed values, the shorter one padded with leading blanks to the longer one's length.
std::pair<std::string, std::string> CoordinateTexts(Point2 origin, Point2 p);

void AngleDimensionCommand(TChildForm& w, const CommandEvent& event);
void ArcLengthDimensionCommand(TChildForm& w, const CommandEvent& event);
void CoordinateDimensionCommand(TChildForm& w, const CommandEvent& event);

}  // namespace orvel
