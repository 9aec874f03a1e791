// Toolpath records: elements and their data, creation and release, start and end points,
// iteration edge by edge, and reversal. The linking append operations live in ToolpathLinking.cpp.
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

bool IsPointKind(uint8_t k) { return k == ToolpathPlunge || k == ToolpathEntry || k == ToolpathRetract; }
bool IsPairKind(uint8_t k) {
  return k == ToolpathPairA || k == ToolpathPairB || k == ToolpathFeed || k == ToolpathRapid ||
         k == ToolpathPairC || k == ToolpathPairD;
}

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

ToolpathElement* NewSpanElement(uint8_t kind, const GeoPoint& a, const GeoPoint& b) {
  auto* d = NewData<ToolpathSpanData>();
  if (d) {
    d->a = a;
    d->b = b;
  }
  return NewElement(kind, d);
}

GeoListNode* Insert(Toolpath* t, int position, ToolpathElement* e) {
  if (!e) return nullptr;
  GeoListNode* n = t && t->elements ? ListAdd(t->elements, e, position != 0) : nullptr;
  if (!n) FreeToolpathElement(e);
  return n;
}

void FreeElementFn(void* e) { FreeToolpathElement(static_cast<ToolpathElement*>(e)); }

void SetIteratorInitial(ToolpathIterator* it) {
  it->element = nullptr;
  it->edge = nullptr;
  it->step = kStepInitial;
  it->data = nullptr;
  it->sense = -1;
}

void StepOntoEdge(ToolpathIterator* it, GeoListNode* edgeNode) {
  GeoEdge* e = NodeEdge(edgeNode);
  it->edge = edgeNode;
  it->data = e->curve;
  it->sense = e->sense;
  if (!e->curve) {
    it->step = kStepOtherCurve;
  } else if (e->curve->kind == kCurveLine) {
    it->step = kStepLine;
  } else if (e->curve->kind == kCurveArc) {
    it->step = ArcCurveDirection(e->curve) * e->sense > 0 ? kStepArcCcw : kStepArcCw;
  } else {
    it->step = kStepOtherCurve;
  }
}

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
  if (t->userData && t->userFree) t->userFree(t->userData);
  GeoFree(t);
}

void FreeToolpathElement(ToolpathElement* e) {
  if (!e) return;
  if (e->kind == ToolpathLoop) {
    FreeLoop(static_cast<GeoLoop*>(e->data));
  } else if (e->kind == ToolpathUser) {
    auto* u = static_cast<ToolpathUserData*>(e->data);
    if (u) {
      if (u->freeFn) {
        u->freeFn(u->data);
      } else if (u->data) {
        GeoFree(u->data);
      }
    }
    GeoFree(u);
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

ToolpathElement* NewToolpathLoop(GeoLoop* loop) {
  if (!loop) return nullptr;
  auto* e = static_cast<ToolpathElement*>(GeoAlloc(sizeof(ToolpathElement)));
  if (!e) return nullptr;
  e->kind = ToolpathLoop;
  e->data = loop;
  return e;
}

ToolpathElement* NewToolpathSpanA(const GeoPoint& a, const GeoPoint& b) {
  return NewSpanElement(ToolpathSpanA, a, b);
}

ToolpathElement* NewToolpathText(const char* text, int32_t number) {
  // The record holds a fixed 128-byte text: a longer one is refused rather than overrun.
  const size_t len = text ? std::strlen(text) : 0;
  if (len + 1 > static_cast<size_t>(kToolpathTextSize)) return nullptr;
  auto* d = NewData<ToolpathTextData>();
  if (d) {
    if (text) std::memcpy(d->text, text, len + 1);
    d->number = number;
  }
  return NewElement(ToolpathText, d);
}

ToolpathElement* NewToolpathUser(int32_t tag, void* data, ToolpathFreeFn freeFn) {
  auto* d = NewData<ToolpathUserData>();
  if (d) {
    d->tag = tag;
    d->data = data;
    d->freeFn = freeFn;
  }
  return NewElement(ToolpathUser, d);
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
GeoListNode* AddToolpathLoop(Toolpath* t, int pos, GeoLoop* loop) {
  ToolpathElement* e = NewToolpathLoop(loop);
  if (!e) return nullptr;
  GeoListNode* n = t && t->elements ? ListAdd(t->elements, e, pos != 0) : nullptr;
  // On failure the caller keeps its loop: free only the element shell.
  if (!n) GeoFree(e);
  return n;
}
GeoListNode* AddToolpathText(Toolpath* t, int pos, const char* text, int32_t number) {
  return Insert(t, pos, NewToolpathText(text, number));
}
GeoListNode* AddToolpathUser(Toolpath* t, int pos, int32_t tag, void* data, ToolpathFreeFn freeFn) {
  return Insert(t, pos, NewToolpathUser(tag, data, freeFn));
}

int ToolpathElementCount(const Toolpath* t) { return t ? ListCount(t->elements) : 0; }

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
    if (out) *out = d->hasA ? d->a : d->b;
    return 1;
  }
  if (e->kind == ToolpathLoop) {
    GeoPoint p;
    if (!LoopStartPoint(static_cast<const GeoLoop*>(e->data), &p)) return 0;
    if (out) *out = p;
    return 1;
  }
  return 0;
}

int ElementEndPoint(const ToolpathElement* e, GeoPoint* out) {
  if (!e || !e->data) return 0;
  if (e->kind == ToolpathPlunge || e->kind == ToolpathEntry) return ElementStartPoint(e, out);
  if (IsPairKind(e->kind)) {
    auto* d = static_cast<const ToolpathPairData*>(e->data);
    if (!d->hasA && !d->hasB) return 0;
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

int ToolpathEndPoint(const Toolpath* t, GeoPoint* out) {
  if (!t) return 0;
  for (GeoListNode* n = ListLast(t->elements); n; n = ListPrev(n))
    if (ElementEndPoint(NodeElement(n), out)) return 1;
  return 0;
}

ToolpathIterator* NewToolpathIterator() {
  auto* it = static_cast<ToolpathIterator*>(GeoAlloc(sizeof(ToolpathIterator)));
  if (it) SetIteratorInitial(it);
  return it;
}

void FreeToolpathIterator(ToolpathIterator* it) { GeoFree(it); }

int ResetToolpathIterator(const Toolpath* t, ToolpathIterator* it) {
  if (!t || ListCount(t->elements) == 0 || !it) return -4;
  SetIteratorInitial(it);
  return 1;
}

int ToolpathIteratorNext(const Toolpath* t, ToolpathIterator* it) {
  if (!t || !it) return kIterDone;
  if (it->element && it->edge) {
    GeoListNode* next = ListNext(it->edge);
    if (next) {
      StepOntoEdge(it, next);
      return kIterStepped;
    }
  }
  GeoListNode* n = it->element ? ListNext(it->element) : ListFirst(t->elements);
  if (!n) return kIterDone;
  it->element = n;
  it->edge = nullptr;
  ToolpathElement* e = NodeElement(n);
  if (e->kind == ToolpathLoop) {
    GeoListNode* first = ListFirst(static_cast<GeoLoop*>(e->data)->edges);
    if (first) {
      StepOntoEdge(it, first);
      return kIterStepped;
    }
  }
  it->step = e->kind;
  it->data = e->data;
  return kIterStepped;
}

void ReverseToolpath(Toolpath* t) {
  if (!t || !t->elements) return;
  // Reverse the node order by swapping data pointers end to end.
  GeoListNode* a = ListFirst(t->elements);
  GeoListNode* b = ListLast(t->elements);
  for (int i = 0; i < ListCount(t->elements) / 2; ++i) {
    ListSwapData(a, b);  // through the list routine, so no search index outlives the swap
    a = a->next;
    b = b->prev;
  }
  for (GeoListNode* n = ListFirst(t->elements); n; n = ListNext(n)) {
    ToolpathElement* e = NodeElement(n);
    if (IsPointKind(e->kind)) {
      e->kind = (e->kind == ToolpathRetract) ? ToolpathPlunge : ToolpathRetract;
    } else if (IsPairKind(e->kind)) {
      auto* d = static_cast<ToolpathPairData*>(e->data);
      GeoPoint p = d->a;
      d->a = d->b;
      d->b = p;
      uint8_t h = d->hasA;
      d->hasA = d->hasB;
      d->hasB = h;
    } else if (e->kind == ToolpathLoop) {
      ReverseLoop(static_cast<GeoLoop*>(e->data));
    }
  }
}

}  // namespace orvel
