// Straight dimensions of the Dim page: horizontal (0x400), vertical (0x401) and distance
// (0x402) dimensions between two picked elements, written as linear dimensions (kind 16), and
// the chamfer dimension of one line (0x403, kind 17). The measurements are plain functions of
// the picked elements and the placement point, so they can be checked without a window.
#pragma once

#include <string>

#include "annotation/DimensionSteps.h"

namespace orvel {

/// What a linear dimension measured: the two measured points, the value and the direction
/// pair (s, c) of words 6-7, or the warning that refuses it.
struct LinearMeasure {
  std::string warning;  // UTF-8; empty when the dimension can be appended
  Point2 a, b;
  double value = 0;
  double s = 0, c = 1;
};

enum class DimAxis { X, Y };

/// Horizontal (X) or vertical (Y) dimension between two elements placed at placement.
LinearMeasure MeasureAxisDimension(DimAxis axis, DimElement e1, DimElement e2, Point2 placement);
/// Distance dimension between two elements placed at placement.
LinearMeasure MeasureDistanceDimension(DimElement e1, DimElement e2, Point2 placement);

/// cos 45°: a chamfer's leg from the length of its 45-degree line.
inline constexpr double kChamferLegFactor = 0.7071067811865476;

void HorizontalDimensionCommand(TChildForm& w, const CommandEvent& event);
void VerticalDimensionCommand(TChildForm& w, const CommandEvent& event);
void DistanceDimensionCommand(TChildForm& w, const CommandEvent& event);
void ChamferDimensionCommand(TChildForm& w, const CommandEvent& event);

}  // namespace orvel
