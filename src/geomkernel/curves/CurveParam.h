// CurveParam, a parameter on a curve's geometry with its segment index, and AxisExtreme, the
// record of a point where a curve's x or y is extreme. Both are shared by the per-kind geometry
// files and the trimmed-curve layer.
#pragma once

namespace orvel {

/// Evaluation reads only t; j is bookkeeping: 1 for lines, trunc(t) for arcs and bulge
/// polylines (their constructors set the end to the last stretch instead).
struct CurveParam {
  double t;
  int j;
};

/// One extreme point: its parameter (for arcs j = 1 on the complementary half), the
/// coordinate on the axis, and +1 for a maximum, -1 for a minimum. Allocated with GeoAlloc,
/// freed with FreeAxisExtreme (a list destructor).
struct AxisExtreme {
  CurveParam param;
  double value;
  int sign;
};

/// Appends a new record to the list; false when out of memory.
struct GeoList;
bool AppendAxisExtreme(GeoList* list, double t, int j, double value, int sign);
void FreeAxisExtreme(void* record);

}  // namespace orvel
