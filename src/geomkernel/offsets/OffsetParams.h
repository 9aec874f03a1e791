// Offset parameters: the optional record the offset operations take, carrying a corner style and
// per-loop or per-edge distance overrides.
//
// Corner style: 0 round corners stay arcs; 1 each round corner becomes two lines meeting at the
// tangent intersection (a sharp corner); any other value a polygon of three lines.
#pragma once

#include <cstdint>

#include "geomkernel/loops/GeoLoop.h"

namespace orvel {

struct OffsetOverride {
  void* key;       // the GeoLoop or GeoEdge; null while located only by its point
  GeoPoint point;  // locates the edge of a key-less override
  double distance;
};

struct OffsetParams {
  GeoList* overrides;  // OffsetOverride*; null when none
  uint8_t cornerStyle;
};

OffsetParams* NewOffsetParams();
void FreeOffsetParams(OffsetParams* params);
/// Sets the corner style, creating the record when null; null when that fails.
OffsetParams* SetOffsetParamsFlag(OffsetParams* params, uint8_t style);
OffsetOverride* NewOffsetOverride(void* key, const GeoPoint* point, double distance);
void FreeOffsetOverride(void* o);
/// Appends a new override (creating *list when null); returns the node, null on failure.
GeoListNode* AddOffsetOverride(void* key, const GeoPoint* point, double distance, GeoList** list);
/// The first override of the key; *out gets the distance with the default's sign rule (the
/// default itself when there is none).
OffsetOverride* FindOffsetOverride(const GeoList* list, const void* key, double def, double* out);
double OffsetDistanceFor(const OffsetParams* params, const void* key, double def);
/// Largest magnitude among the default and the overrides, with the default's sign when the
/// default is not zero.
double MaxOffsetDistance(double def, const GeoList* list);

}  // namespace orvel
