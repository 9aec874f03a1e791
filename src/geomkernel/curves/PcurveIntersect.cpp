// Bulge polyline intersections.
#include "geomkernel/curves/PcurveIntersect.h"

#include <cmath>

#include "geomkernel/curves/ArcIntersect.h"
#include "geomkernel/curves/CurveIntersection.h"
#include "geomkernel/numerics/GeoList.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

namespace {
// The offset is the number of segments in the chains before this one, so local parameter s on
// segment i has the global value offset + i + s.
struct ChainRef {
  const Pcurve* chain;
  int offset;
};

int Segs(const Pcurve* p) { return p->count > 1 ? p->count - 1 : 0; }

// Calls f for pc itself, then for its continuation chains in list order. With 4 vertices in pc and
// 3 in the first continuation chain, the offsets are 0 and 3, and a further chain would get 5.
template <typename F>
void ForChains(const Pcurve* pc, F f) {
  int offset = 0;
  f(ChainRef{pc, offset});
  offset += Segs(pc);
  for (GeoListNode* n = ListFirst(pc->chains); n; n = ListNext(n)) {
    auto* chain = static_cast<const Pcurve*>(ListData(n));
    f(ChainRef{chain, offset});
    offset += Segs(chain);
  }
}

BulgeArc Seg(const Pcurve* chain, int i) {
  const PcurveVertex& a = chain->vertices[i];
  const PcurveVertex& b = chain->vertices[i + 1];
  return BulgeArc{a.x, a.y, a.bulge, b.x, b.y};
}

// Results of one kernel call, offered in order; `count` is the call's running total.
struct Offer {
  GeoList* list;
  int* count;
  void operator()(double t1, int j1, double t2, int j2, const GeoPoint& p, int type) const {
    // Passing the running total as n limits the duplicate search to records of this call; what the
    // list held before is neither compared nor changed.
    if (AddPcurveIntersection(t1, j1, t2, j2, p, type, *count, list)) ++*count;
  }
};

void SelfChain(const ChainRef& a, const Offer& offer) {
  double tA[kMaxArcResults], tB[kMaxArcResults];
  GeoPoint p[kMaxArcResults];
  int ty[kMaxArcResults];
  for (int i = 0; i < Segs(a.chain); ++i) {
    for (int j = i + 1; j < Segs(a.chain); ++j) {
      int n = BulgeArcIntersect(Seg(a.chain, i), Seg(a.chain, j), tA, tB, p, ty);
      for (int k = 0; k < n; ++k) {
        // Neighbours meet at local 1 on segment i and local 0 on segment i + 1. For i = 2 and
        // offset 0 both give 3, so the difference is 0 and the joint is dropped.
        double t1 = a.offset + i + tA[k], t2 = a.offset + j + tB[k];
        // The joint shared by neighbouring segments is no self-intersection.
        if (std::fabs(t2 - t1) > GeoTolerance) offer(t1, i, t2, j, p[k], ty[k]);
      }
    }
  }
}

void ChainPair(const ChainRef& a, const ChainRef& b, const Offer& offer) {
  double tA[kMaxArcResults], tB[kMaxArcResults];
  GeoPoint p[kMaxArcResults];
  int ty[kMaxArcResults];
  for (int i = 0; i < Segs(a.chain); ++i) {
    for (int j = 0; j < Segs(b.chain); ++j) {
      BulgeArc si = Seg(a.chain, i), sj = Seg(b.chain, j);
      int n = BulgeArcIntersect(si, sj, tA, tB, p, ty);
      // A negative result is not a count: the pair goes to the overlap routine, which refills the
      // same arrays.
      if (n < 0) n = BulgeArcOverlap(si, sj, tA, tB, p, ty);
      for (int k = 0; k < n; ++k)
        offer(a.offset + i + tA[k], i, b.offset + j + tB[k], j, p[k], ty[k]);
    }
  }
}
}  // namespace

bool AddPcurveIntersection(double t1, int j1, double t2, int j2, const GeoPoint& pt, int type,
                           int n, GeoList* list) {
  GeoListNode* node = ListLast(list);
  // The search runs backwards from the newest record. A crossing at a vertex can be found on both
  // neighbouring segments, as local 1 and then local 0, and the equal global parameter exposes the
  // second one.
  for (int i = 0; i < n && node; ++i, node = ListPrev(node)) {
    auto* r = static_cast<CurveIntersection*>(ListData(node));
    if (std::fabs(t1 - r->t1) <= GeoTolerance || std::fabs(t2 - r->t2) <= GeoTolerance) {
      // The new record is dropped, but its negative type must survive in the one that stays.
      if (type < 0) r->type = type;
      return false;
    }
  }
  return AppendIntersectionRecord(list, CurveIntersection{pt, 0, t1, j1, t2, j2, type, 0});
}

int PcurveIntersect(const Pcurve* A, const Pcurve* B, GeoList* list) {
  int count = 0;
  Offer offer{list, &count};
  // Identity is by address: a copy of A counts as a second curve and takes the other path.
  if (A == B) {
    ForChains(A, [&](const ChainRef& a) { SelfChain(a, offer); });
    // Pairs of different chains of the same Pcurve.
    ForChains(A, [&](const ChainRef& a) {
      ForChains(A, [&](const ChainRef& b) {
        // The strict test takes each pair once and never a chain with itself. Two chains share an
        // offset only when the earlier has no segments, so nothing is lost.
        if (a.offset < b.offset) ChainPair(a, b, offer);
      });
    });
    return count;
  }
  ForChains(A, [&](const ChainRef& a) {
    ForChains(B, [&](const ChainRef& b) { ChainPair(a, b, offer); });
  });
  return count;
}

int SelfIntersectPcurve(const Pcurve* pc, GeoList* list) { return PcurveIntersect(pc, pc, list); }

int PcurveLineIntersect(const Pcurve* pc, const GeoLine& line, GeoList* list) {
  int count = 0;
  Offer offer{list, &count};
  double tA[kMaxArcResults], tB[kMaxArcResults];
  GeoPoint p[kMaxArcResults];
  int ty[kMaxArcResults];
  ForChains(pc, [&](const ChainRef& a) {
    for (int i = 0; i < Segs(a.chain); ++i) {
      int n = BulgeArcLineIntersect(Seg(a.chain, i), line, tA, tB, p, ty);
      for (int k = 0; k < n; ++k) offer(a.offset + i + tA[k], i, tB[k], 1, p[k], ty[k]);
    }
  });
  return count;
}

int PcurveArcIntersect(const Pcurve* pc, const BulgeArc& arc, bool withComplement, GeoList* list) {
  int count = 0;
  Offer offer{list, &count};
  double tA[kMaxArcResults], tB[kMaxArcResults];
  GeoPoint p[kMaxArcResults];
  int ty[kMaxArcResults];
  BulgeArc comp;
  bool hasComp = withComplement && ComplementBulgeArc(arc, &comp);
  ForChains(pc, [&](const ChainRef& a) {
    for (int i = 0; i < Segs(a.chain); ++i) {
      int n = BulgeArcIntersect(Seg(a.chain, i), arc, tA, tB, p, ty);
      for (int k = 0; k < n; ++k) offer(a.offset + i + tA[k], i, tB[k], 0, p[k], ty[k]);
      if (!hasComp) continue;
      // This call overwrites the arrays, so the results for the stored half must be offered first.
      n = BulgeArcIntersect(Seg(a.chain, i), comp, tA, tB, p, ty);
      // The shift keeps the halves apart: 0.25 on the complement is recorded as 1.25.
      for (int k = 0; k < n; ++k) offer(a.offset + i + tA[k], i, tB[k] + 1, 1, p[k], ty[k]);
    }
  });
  return count;
}

}  // namespace orvel
