// Toolpath records: elements and their data, creation and release, start and end points. The
// linking append operations live in ToolpathLinking.cpp.
#include "geomkernel/pocketing/Toolpath.h"

#include <cstring>

#include "geomkernel/curves/GeoCurve.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/numerics/GeoAlloc.h"

namespace orvel {

namespace {

// Iterator step codes for loop edges.
constexpr int32_t kStepLine = 10;
constexpr int32_t kStepArcCcw = 11;
constexpr int32_t kStepArcCw = 12;
constexpr int32_t kStepOtherCurve = 6;
constexpr int32_t kStepInitial = 20;
constexpr int kIterDone = 1;
constexpr int kIterStepped = 3;

// Kinds whose data is read as a ToolpathPairData. ElementStartPoint and ElementEndPoint cast on
// this answer alone, so a kind listed here must store that record.
bool IsPairKind(uint8_t k) {
  return k == ToolpathPairA || k == ToolpathPairB || k == ToolpathFeed || k == ToolpathRapid ||
         k == ToolpathPairC || k == ToolpathPairD;
}

// Takes over the data: if the element cannot be allocated, the data is released here. Null data
// gives null, so creators can pass on a failed NewData unchecked. GeoFree releases only a flat
// record, so loops do not come through here.
ToolpathElement* NewElement(uint8_t kind, void* data) {
  if (!data) return nullptr;
  auto* e = static_cast<ToolpathElement*>(GeoAlloc(sizeof(ToolpathElement)));
  if (!e) {
    GeoFree(data);
    return nullptr;
  }
  e->kind = kind;
  e->data = data;
  return e;
}

template <typename T>
T* NewData() {
  auto* d = static_cast<T*>(GeoAlloc(sizeof(T)));
  // Zeroing clears the has-flags, so creators set a flag only for a point they were given.
  if (d) std::memset(d, 0, sizeof(T));
  return d;
}

ToolpathElement* NewPointElement(uint8_t kind, const GeoPoint* p) {
  auto* d = NewData<ToolpathPointData>();
  if (d && p) {
    d->point = *p;
    d->hasPoint = 1;
  }
  return NewElement(kind, d);
}

ToolpathElement* NewPairElement(uint8_t kind, const GeoPoint* a, const GeoPoint* b) {
  auto* d = NewData<ToolpathPairData>();
  if (d && a) {
    d->a = *a;
    d->hasA = 1;
  }
  if (d && b) {
    d->b = *b;
    d->hasB = 1;
  }
  return NewElement(kind, d);
}

// Takes over the element: when the path is null or the list cannot grow, the element and its data
// are freed, so the adders have nothing to clean up. A null element from a failed creator passes
// through as null.
GeoListNode* Insert(Toolpath* t, int position, ToolpathElement* e) {
  if (!e) return nullptr;
  GeoListNode* n = t && t->elements ? ListAdd(t->elements, e, position != 0) : nullptr;
  if (!n) FreeToolpathElement(e);
  return n;
}

void FreeElementFn(void* e) { FreeToolpathElement(static_cast<ToolpathElement*>(e)); }

}  // namespace

Toolpath* NewToolpath() {
  auto* t = static_cast<Toolpath*>(GeoAlloc(sizeof(Toolpath)));
  if (!t) return nullptr;
  t->elements = ListNew();
  t->userData = nullptr;
  t->userFree = nullptr;
  if (!t->elements) {
    GeoFree(t);
    return nullptr;
  }
  return t;
}

void FreeToolpath(Toolpath* t) {
  if (!t) return;
  ListFreeWith(t->elements, FreeElementFn);
  // User data without a release function is left alone.
  if (t->userData && t->userFree) t->userFree(t->userData);
  GeoFree(t);
}

void FreeToolpathElement(ToolpathElement* e) {
  if (!e) return;
  // A loop has edges of its own and needs FreeLoop; other kinds are released as a single block, so
  // a record that owned further memory would need its own branch.
  if (e->kind == ToolpathLoop) {
    FreeLoop(static_cast<GeoLoop*>(e->data));
  } else {
    GeoFree(e->data);
  }
  GeoFree(e);
}

ToolpathElement* NewToolpathPlunge(const GeoPoint* p) { return NewPointElement(ToolpathPlunge, p); }
ToolpathElement* NewToolpathEntry(const GeoPoint* p) { return NewPointElement(ToolpathEntry, p); }
ToolpathElement* NewToolpathRetract(const GeoPoint* p) { return NewPointElement(ToolpathRetract, p); }
ToolpathElement* NewToolpathFeed(const GeoPoint* a, const GeoPoint* b) {
  return NewPairElement(ToolpathFeed, a, b);
}
ToolpathElement* NewToolpathRapid(const GeoPoint* a, const GeoPoint* b) {
  return NewPairElement(ToolpathRapid, a, b);
}

// Unlike NewElement, a failure here leaves the loop with the caller.
ToolpathElement* NewToolpathLoop(GeoLoop* loop) {
  if (!loop) return nullptr;
  auto* e = static_cast<ToolpathElement*>(GeoAlloc(sizeof(ToolpathElement)));
  if (!e) return nullptr;
  e->kind = ToolpathLoop;
  e->data = loop;
  return e;
}

GeoListNode* AddToolpathPlunge(Toolpath* t, int pos, const GeoPoint* p) {
  return Insert(t, pos, NewToolpathPlunge(p));
}
GeoListNode* AddToolpathEntry(Toolpath* t, int pos, const GeoPoint* p) {
  return Insert(t, pos, NewToolpathEntry(p));
}
GeoListNode* AddToolpathRetract(Toolpath* t, int pos, const GeoPoint* p) {
  return Insert(t, pos, NewToolpathRetract(p));
}
GeoListNode* AddToolpathFeed(Toolpath* t, int pos, const GeoPoint* a, const GeoPoint* b) {
  return Insert(t, pos, NewToolpathFeed(a, b));
}
GeoListNode* AddToolpathRapid(Toolpath* t, int pos, const GeoPoint* a, const GeoPoint* b) {
  return Insert(t, pos, NewToolpathRapid(a, b));
}
// Does not go through Insert, which would free the loop along with the element. After a null
// return the caller still owns the loop; after success the toolpath does.
GeoListNode* AddToolpathLoop(Toolpath* t, int pos, GeoLoop* loop) {
  ToolpathElement* e = NewToolpathLoop(loop);
  if (!e) return nullptr;
  GeoListNode* n = t && t->elements ? ListAdd(t->elements, e, pos != 0) : nullptr;
  // On failure the caller keeps its loop: free only the element shell.
  if (!n) GeoFree(e);
  return n;
}

int ToolpathElementCount(const Toolpath* t) { return t ? ListCount(t->elements) : 0; }

// Out may be null to test only whether a point exists, and it is written only when 1 is returned.
int ElementStartPoint(const ToolpathElement* e, GeoPoint* out) {
  if (!e || !e->data) return 0;
  if (e->kind == ToolpathPlunge || e->kind == ToolpathEntry) {
    auto* d = static_cast<const ToolpathPointData*>(e->data);
    if (!d->hasPoint) return 0;
    if (out) *out = d->point;
    return 1;
  }
  if (IsPairKind(e->kind)) {
    auto* d = static_cast<const ToolpathPairData*>(e->data);
    if (!d->hasA && !d->hasB) return 0;
    // A pair with one point starts and ends there: the opening rapid of AppendLoopToToolpath has
    // only B, so B is also its start.
    if (out) *out = d->hasA ? d->a : d->b;
    return 1;
  }
  if (e->kind == ToolpathLoop) {
    GeoPoint p;
    if (!LoopStartPoint(static_cast<const GeoLoop*>(e->data), &p)) return 0;
    if (out) *out = p;
    return 1;
  }
  // Retracts end up here even when they store a point.
  return 0;
}

int ElementEndPoint(const ToolpathElement* e, GeoPoint* out) {
  if (!e || !e->data) return 0;
  if (e->kind == ToolpathPlunge || e->kind == ToolpathEntry) return ElementStartPoint(e, out);
  if (IsPairKind(e->kind)) {
    auto* d = static_cast<const ToolpathPairData*>(e->data);
    if (!d->hasA && !d->hasB) return 0;
    // The closing rapid of FinishToolpath has only A, so the path's end stays at A.
    if (out) *out = d->hasB ? d->b : d->a;
    return 1;
  }
  if (e->kind == ToolpathLoop) {
    GeoPoint p;
    if (!LoopEndPoint(static_cast<const GeoLoop*>(e->data), &p)) return 0;
    if (out) *out = p;
    return 1;
  }
  return 0;
}

int ToolpathStartPoint(const Toolpath* t, GeoPoint* out) {
  if (!t) return 0;
  for (GeoListNode* n = ListFirst(t->elements); n; n = ListNext(n))
    if (ElementStartPoint(NodeElement(n), out)) return 1;
  return 0;
}

// Elements without a point are skipped: after a feed to (5,0) and a retract at (5,0), the feed
// supplies (5,0). The result therefore does not tell whether the tool is lifted, which is why
// FinishToolpath also checks the kind of the last element.
int ToolpathEndPoint(const Toolpath* t, GeoPoint* out) {
  if (!t) return 0;
  for (GeoListNode* n = ListLast(t->elements); n; n = ListPrev(n))
    if (ElementEndPoint(NodeElement(n), out)) return 1;
  return 0;
}

}  // namespace orvel
