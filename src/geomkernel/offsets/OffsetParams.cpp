// Offset parameters and distance overrides.
#include "geomkernel/offsets/OffsetParams.h"

#include <cmath>

#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/numerics/GeoAlloc.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

// Keeps the corner style and distance overrides, and works out which distance applies to a given
// loop or edge. Overrides are matched by the key's address and the first match in list order wins;
// without one the default stands. Freeing a record frees its overrides but not the loops or edges
// used as keys.
OffsetParams* NewOffsetParams() {
  auto* p = static_cast<OffsetParams*>(GeoAlloc(sizeof(OffsetParams)));
  if (!p) return nullptr;
  p->overrides = ListNew();
  p->cornerStyle = 0;
  if (!p->overrides) {
    GeoFree(p);
    return nullptr;
  }
  return p;
}

void FreeOffsetOverride(void* o) { GeoFree(o); }

void FreeOffsetParams(OffsetParams* params) {
  if (!params) return;
  ListFreeWith(params->overrides, FreeOffsetOverride);
  GeoFree(params);
}

// A record made here is reachable only through the return value, so a caller that passes null must
// keep it.
OffsetParams* SetOffsetParamsFlag(OffsetParams* params, uint8_t style) {
  if (!params) params = NewOffsetParams();
  if (params) params->cornerStyle = style;
  return params;
}

OffsetOverride* NewOffsetOverride(void* key, const GeoPoint* point, double distance) {
  auto* o = static_cast<OffsetOverride*>(GeoAlloc(sizeof(OffsetOverride)));
  if (!o) return nullptr;
  o->key = key;
  o->point = point ? *point : GeoPoint{0, 0};
  o->distance = distance;
  return o;
}

GeoListNode* AddOffsetOverride(void* key, const GeoPoint* point, double distance, GeoList** list) {
  if (!list) return nullptr;
  bool made = false;
  if (!*list) {
    *list = ListNew();
    if (!*list) return nullptr;
    made = true;
  }
  OffsetOverride* o = NewOffsetOverride(key, point, distance);
  GeoListNode* n = o ? ListAppend(*list, o) : nullptr;
  if (!n) {
    GeoFree(o);
    // A list made by this call is undone, so *list is null again; a list passed in stays.
    if (made) {
      ListFree(*list);
      *list = nullptr;
    }
  }
  return n;
}

OffsetOverride* FindOffsetOverride(const GeoList* list, const void* key, double def, double* out) {
  OffsetOverride* found = nullptr;
  // A null key matches nothing, so overrides located only by their point are passed over.
  for (GeoListNode* n = ListFirst(list); n && key; n = ListNext(n)) {
    auto* o = static_cast<OffsetOverride*>(ListData(n));
    if (o->key == key) {
      found = o;
      break;
    }
  }
  if (out) {
    // With a default of -2 an override of 0.5 gives -0.5; with a default within GeoTolerance of
    // zero the override keeps its own sign.
    if (!found) *out = def;
    else if (std::fabs(def) <= GeoTolerance) *out = found->distance;
    else if (def > 0) *out = std::fabs(found->distance);
    else *out = -std::fabs(found->distance);
  }
  return found;
}

double OffsetDistanceFor(const OffsetParams* params, const void* key, double def) {
  double d = def;
  if (params) FindOffsetOverride(params->overrides, key, def, &d);
  return d;
}

double MaxOffsetDistance(double def, const GeoList* list) {
  double best = def;
  for (GeoListNode* n = ListFirst(list); n; n = ListNext(n)) {
    double d = static_cast<OffsetOverride*>(ListData(n))->distance;
    if (std::fabs(d) > std::fabs(best)) best = d;
  }
  // For a default of 1 and overrides 2 and -3, best ends as -3 and the result is 3.
  if (std::fabs(def) > GeoTolerance) return def > 0 ? std::fabs(best) : -std::fabs(best);
  return best;
}

}  // namespace orvel
