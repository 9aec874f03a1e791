// The pocketing parameter record: creation with its defaults, release, and the accessors.
#include "geomkernel/pocketing/PocketOptions.h"

#include <cstring>

#include "geomkernel/curves/GeoCurve.h"
#include "geomkernel/numerics/GeoAlloc.h"
#include "geomkernel/numerics/GeoTolerance.h"
#include "geomkernel/offsets/OffsetParams.h"

namespace orvel {

namespace {

// The state SparePointA reports once a caller has set it.
constexpr uint8_t kSparePointSet = 3;

// A record made here is reachable only through the pointer the setter returns, so a caller that
// passes null must keep that return value.
PocketOptions* Ensure(PocketOptions* o) { return o ? o : NewPocketOptions(); }

// Setter shape shared by every plain field: create when null, store, return the record.
template <typename T>
PocketOptions* SetField(PocketOptions* o, T PocketOptions::*field, T value) {
  // A null record is replaced before the store, and the second test covers a creation that failed,
  // in which case null goes back to the caller.
  o = Ensure(o);
  if (o) o->*field = value;
  return o;
}

}  // namespace

PocketOptions* NewPocketOptions() {
  auto* o = static_cast<PocketOptions*>(GeoAlloc(sizeof(PocketOptions)));
  if (!o) return nullptr;
  // Every field not set below starts at zero or null from this: radius, step-over and angle are 0,
  // no start point is set and levels are not linked.
  std::memset(o, 0, sizeof(PocketOptions));
  o->reservedFlag = 1;
  ResetPocketCleanup(o);
  o->spareFlag2 = 1;
  o->spareNumber1 = 1;
  // Any value other than kSparePointSet makes GetPocketSparePointA answer 0, so a new record
  // reports the point as unset.
  o->sparePointAState = 1;
  o->offsetOverrides = nullptr;
  o->boundaries = nullptr;
  // Fixed at creation: the record offers a getter for this distance but no setter.
  o->mergeDistance = GeoMergeFactor * GeoTolerance;
  return o;
}

void FreePocketOptions(PocketOptions* o) {
  if (!o) return;
  // The list pointer is read from the record, so the curves go before the record does. The offset
  // overrides stay allocated, and whoever still needs them must fetch the list before this call.
  ListFreeWith(o->boundaries, FreeCurve);
  GeoFree(o);
}

PocketOptions* SetPocketToolRadius(PocketOptions* o, double v) {
  return SetField(o, &PocketOptions::toolRadius, v);
}
PocketOptions* SetPocketStepOver(PocketOptions* o, double v) {
  return SetField(o, &PocketOptions::stepOver, v);
}
PocketOptions* SetPocketAngle(PocketOptions* o, double v) { return SetField(o, &PocketOptions::angle, v); }

PocketOptions* SetPocketStartPoint(PocketOptions* o, const GeoPoint& p) {
  o = Ensure(o);
  if (!o) return nullptr;
  o->startPoint = p;
  o->hasStartPoint = 1;
  return o;
}
PocketOptions* ClearPocketStartPoint(PocketOptions* o) {
  return SetField(o, &PocketOptions::hasStartPoint, uint8_t{0});
}
// The point is copied even when the flag is 0, so only the return value tells whether it counts. A
// null out asks for the flag alone.
uint8_t GetPocketStartPoint(const PocketOptions* o, GeoPoint* out) {
  if (out) *out = o->startPoint;
  return o->hasStartPoint;
}
PocketOptions* SetPocketLinkLevels(PocketOptions* o, uint8_t v) {
  return SetField(o, &PocketOptions::linkLevels, v);
}
uint8_t GetPocketLinkLevels(const PocketOptions* o) { return o->linkLevels; }
PocketOptions* SetPocketReservedFlag(PocketOptions* o, uint8_t v) {
  return SetField(o, &PocketOptions::reservedFlag, v);
}
uint8_t GetPocketReservedFlag(const PocketOptions* o) { return o->reservedFlag; }

PocketOptions* SetPocketCleanup(PocketOptions* o, uint8_t flag) {
  // Replaces the whole bit set: bits 3 with a flag of 1 become 1, so bits from
  // AddPocketCleanupBits must be added after this call, not before.
  return SetField(o, &PocketOptions::cleanupBits, int32_t{flag != 0 ? 1 : 0});
}
PocketOptions* AddPocketCleanupBits(PocketOptions* o, int32_t bits) {
  o = Ensure(o);
  // Bits can only be switched on here. A new record already holds 1, so adding 2 gives 3; to get 2
  // alone, call SetPocketCleanup with 0 first.
  if (o) o->cleanupBits |= bits;
  return o;
}
int32_t GetPocketCleanupBits(const PocketOptions* o) { return o->cleanupBits; }
// Tests bit 0 only, so a record whose bits are 2 gives 0 here although GetPocketCleanupBits is not
// zero.
uint8_t GetPocketCleanup(const PocketOptions* o) { return (o->cleanupBits & 1) ? 1 : 0; }
void ResetPocketCleanup(PocketOptions* o) { o->cleanupBits = 1; }

uint8_t GetPocketSpareFlag2(const PocketOptions* o) { return o->spareFlag2; }
int32_t GetPocketSpareNumber1(const PocketOptions* o) { return o->spareNumber1; }

PocketOptions* SetPocketSparePointA(PocketOptions* o, const GeoPoint& p) {
  o = Ensure(o);
  if (!o) return nullptr;
  o->sparePointA = p;
  o->sparePointAState = kSparePointSet;
  return o;
}
uint8_t GetPocketSparePointAState(const PocketOptions* o) { return o->sparePointAState; }
uint8_t GetPocketSparePointA(const PocketOptions* o, GeoPoint* out) {
  if (out) *out = o->sparePointA;
  return o->sparePointAState == kSparePointSet ? 1 : 0;
}
double GetPocketMergeDistance(const PocketOptions* o) { return o->mergeDistance; }

PocketOptions* AddPocketBoundary(PocketOptions* o, const GeoCurve* curve) {
  o = Ensure(o);
  // A null curve adds nothing, yet a record created for a null argument is still returned.
  if (!o || !curve) return o;
  if (!o->boundaries) o->boundaries = ListNew();
  if (!o->boundaries) return o;
  GeoCurve* copy = CopyCurve(curve);
  // The list owns the copy only once the append succeeds, so a refused copy is freed here. The
  // record comes back either way, and the return value does not show whether the curve was added.
  if (copy && !ListAppend(o->boundaries, copy)) FreeCurve(copy);
  return o;
}

PocketOptions* AddPocketBoundaries(PocketOptions* o, const GeoList* curves) {
  // The record is reassigned on each pass, so one created for the first curve receives the rest
  // too. With an empty list the argument comes back as it was, null included.
  for (GeoListNode* n = ListFirst(curves); n; n = ListNext(n))
    o = AddPocketBoundary(o, static_cast<const GeoCurve*>(ListData(n)));
  return o;
}

// The list still belongs to the record and dies with it; it is null until a first boundary is
// added.
GeoList* GetPocketBoundaries(const PocketOptions* o) { return o->boundaries; }

GeoListNode* AddPocketOffsetOverride(PocketOptions** o, void* key, const GeoPoint* point,
                                     double distance) {
  // The return value is the new node, so a record created here reaches the caller through the
  // pointer argument, which therefore may point to null but not be null.
  if (!o) return nullptr;
  *o = Ensure(*o);
  if (!*o) return nullptr;
  return AddOffsetOverride(key, point, distance, &(*o)->offsetOverrides);
}

GeoList* GetPocketOffsetOverrides(const PocketOptions* o) { return o->offsetOverrides; }

}  // namespace orvel
