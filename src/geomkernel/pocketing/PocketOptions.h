// PocketOptions: the one parameter record of the two pocketing drivers (contour-parallel and
// zigzag). Callers create it, fill it through the setters, hand it to a driver and free it.
// Besides the values pocketing reads (tool radius, step-over, hatch angle, start point, level
// linking and clean-up bits) the record keeps a set of spare values that callers may store and
// read back; no pocketing routine consults them.
//
// Setters take the record or null (null creates a record) and return the record; they return
// null only when that creation fails. Getters need a record.
#pragma once

#include <cstdint>

#include "geomkernel/numerics/GeoList.h"
#include "geomkernel/numerics/GeoPoint.h"

namespace orvel {

struct GeoCurve;

struct PocketOptions {
  uint8_t mode;
  double toolRadius;  // mm
  double stepOver;    // mm
  double angle;       // radians from the x axis (zigzag hatch direction)
  double spareValue1;
  double spareValue2;
  double spareValue3;
  double spareValue4;
  double spareValue5;
  GeoPoint startPoint;
  uint8_t hasStartPoint;
  uint8_t linkLevels;
  uint8_t reservedFlag;
  int32_t cleanupBits;  // 0: no clean-up; bit 0: link distance is the tool radius; bit 1: clip
  uint8_t spareFlag1;
  uint8_t spareFlag2;
  uint8_t spareFlag3;
  int32_t spareNumber1;
  GeoPoint sparePointA;
  uint8_t sparePointAState;  // 3 once set through SetPocketSparePointA
  GeoPoint sparePointB;
  uint8_t hasSparePointB;
  uint8_t spareFlag4;
  double spareValue6;
  double spareValue7;
  GeoList* offsetOverrides;  // OffsetOverride*, not freed with the record
  uint8_t spareFlag5;
  GeoList* boundaries;  // GeoCurve* copies, owned
  double spareValue8;
  double mergeDistance;
  int32_t spareNumber2;
};

/// A record with every default; null when out of memory.
PocketOptions* NewPocketOptions();
/// Frees the record and its boundary curves (not the offset overrides); null is ignored.
void FreePocketOptions(PocketOptions* options);

PocketOptions* SetPocketToolRadius(PocketOptions* o, double r);
PocketOptions* SetPocketStepOver(PocketOptions* o, double s);
PocketOptions* SetPocketAngle(PocketOptions* o, double a);

/// Copies the point and sets HasStartPoint.
PocketOptions* SetPocketStartPoint(PocketOptions* o, const GeoPoint& p);
/// Clears HasStartPoint; the point stays readable.
PocketOptions* ClearPocketStartPoint(PocketOptions* o);
/// Copies StartPoint to out (always); returns HasStartPoint.
uint8_t GetPocketStartPoint(const PocketOptions* o, GeoPoint* out);
PocketOptions* SetPocketLinkLevels(PocketOptions* o, uint8_t link);
uint8_t GetPocketLinkLevels(const PocketOptions* o);
PocketOptions* SetPocketReservedFlag(PocketOptions* o, uint8_t flag);
uint8_t GetPocketReservedFlag(const PocketOptions* o);

/// CleanupBits becomes 1 for a non-zero flag, else 0.
PocketOptions* SetPocketCleanup(PocketOptions* o, uint8_t flag);
/// ORs the bits into CleanupBits.
PocketOptions* AddPocketCleanupBits(PocketOptions* o, int32_t bits);
int32_t GetPocketCleanupBits(const PocketOptions* o);
/// 1 when bit 0 of CleanupBits is set.
uint8_t GetPocketCleanup(const PocketOptions* o);
/// CleanupBits := 1.
void ResetPocketCleanup(PocketOptions* o);

uint8_t GetPocketSpareFlag2(const PocketOptions* o);
int32_t GetPocketSpareNumber1(const PocketOptions* o);

/// Copies the point and sets SparePointAState to 3.
PocketOptions* SetPocketSparePointA(PocketOptions* o, const GeoPoint& p);
uint8_t GetPocketSparePointAState(const PocketOptions* o);
/// Copies SparePointA to out when out is not null; 1 when its state is 3.
uint8_t GetPocketSparePointA(const PocketOptions* o, GeoPoint* out);
double GetPocketMergeDistance(const PocketOptions* o);

/// Appends a copy of the curve to Boundaries (made on first use).
PocketOptions* AddPocketBoundary(PocketOptions* o, const GeoCurve* curve);
/// AddPocketBoundary for every curve of the list, in order.
PocketOptions* AddPocketBoundaries(PocketOptions* o, const GeoList* curves);
GeoList* GetPocketBoundaries(const PocketOptions* o);
/// Appends a new OffsetOverride (record and list made when missing); the new node, or null.
GeoListNode* AddPocketOffsetOverride(PocketOptions** o, void* key, const GeoPoint* point,
                                     double distance);
GeoList* GetPocketOffsetOverrides(const PocketOptions* o);

}  // namespace orvel
