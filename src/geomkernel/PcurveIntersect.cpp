// Bulge polyline intersections.
#include "geomkernel/PcurveIntersect.h"

#include <cmath>

#include "geomkernel/ArcIntersect.h"
#include "geomkernel/CurveIntersection.h"
#include "geomkernel/GeoList.h"
#include "geomkernel/GeoTolerance.h"

namespace orvel {

namespace {
// Intersects a bulge polyline with another one, with itself, with a line or with a bulge arc by
// testing segments pair by pair. ForPieces walks the polyline and its attached pieces, Seg builds
// the arc handed to the kernel routines, and Offer passes their hits to AddPcurveIntersection,
// which appends new records to the caller's list. Parameters run on from piece to piece through
// PieceRef's offset. Each entry point returns the number of records it added.
struct PieceRef {
  const Pcurve* piece;
  int offset;
};

// With 0 or 1 vertices there is no segment, so loops bounded by this never read past the last
// vertex in Seg.
int Segs(const Pcurve* p) { return p->count > 1 ? p->count - 1 : 0; }

// Visits pc first, then its pieces in list order. If pc has 5 vertices it covers parameters 0 to
// 4, and the next piece starts at offset 4.
template <typename F>
void ForPieces(const Pcurve* pc, F f) {
  int offset = 0;
  f(PieceRef{pc, offset});
  offset += Segs(pc);
  for (GeoListNode* n = ListFirst(pc->pieces); n; n = ListNext(n)) {
    auto* piece = static_cast<const Pcurve*>(ListData(n));
    f(PieceRef{piece, offset});
    offset += Segs(piece);
  }
}

// The bulge comes from the start vertex; that of b belongs to the following segment.
BulgeArc Seg(const Pcurve* piece, int i) {
  const PcurveVertex& a = piece->vertices[i];
  const PcurveVertex& b = piece->vertices[i + 1];
  return BulgeArc{a.x, a.y, a.bulge, b.x, b.y};
}

// Results of one kernel call, offered in order; `count` is the call's running total.
struct Offer {
  GeoList* list;
  int* count;
  void operator()(double t1, int j1, double t2, int j2, const GeoPoint& p, int type) const {
    // Rejected hits leave the count alone, so it always equals the records this call appended.
    if (AddPcurveIntersection(t1, j1, t2, j2, p, type, *count, list)) ++*count;
  }
};

void SelfPiece(const PieceRef& a, const Offer& offer) {
  double tA[kMaxArcResults], tB[kMaxArcResults];
  GeoPoint p[kMaxArcResults];
  int ty[kMaxArcResults];
  for (int i = 0; i < Segs(a.piece); ++i) {
    for (int j = i + 1; j < Segs(a.piece); ++j) {
      int n = BulgeArcIntersect(Seg(a.piece, i), Seg(a.piece, j), tA, tB, p, ty);
      for (int k = 0; k < n; ++k) {
        double t1 = a.offset + i + tA[k], t2 = a.offset + j + tB[k];
        // The joint shared by neighbouring segments is no self-intersection.
        if (std::fabs(t2 - t1) > GeoTolerance) offer(t1, i, t2, j, p[k], ty[k]);
      }
    }
  }
}

void PiecePair(const PieceRef& a, const PieceRef& b, const Offer& offer) {
  double tA[kMaxArcResults], tB[kMaxArcResults];
  GeoPoint p[kMaxArcResults];
  int ty[kMaxArcResults];
  for (int i = 0; i < Segs(a.piece); ++i) {
    for (int j = 0; j < Segs(b.piece); ++j) {
      BulgeArc si = Seg(a.piece, i), sj = Seg(b.piece, j);
      int n = BulgeArcIntersect(si, sj, tA, tB, p, ty);
      // A negative count from the first routine selects the overlap routine, which refills the
      // same buffers.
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
  // Looks back over the last n records only, so entries the list held before the current call are
  // neither compared nor changed.
  for (int i = 0; i < n && node; ++i, node = ListPrev(node)) {
    auto* r = static_cast<CurveIntersection*>(ListData(node));
    if (std::fabs(t1 - r->t1) <= GeoTolerance || std::fabs(t2 - r->t2) <= GeoTolerance) {
      // A negative type replaces the stored one even though the new hit itself is dropped.
      if (type < 0) r->type = type;
      return false;
    }
  }
  CurveIntersection* r = NewIntersectionRecord();
  if (!r) return false;
  *r = CurveIntersection{pt, 0, t1, j1, t2, j2, type, 0};
  if (!ListAppend(list, r)) {
    FreeIntersection(r);
    return false;
  }
  return true;
}

int PcurveIntersect(const Pcurve* A, const Pcurve* B, GeoList* list) {
  int count = 0;
  Offer offer{list, &count};
  // Identity is tested by address; an equal copy is treated as a separate curve.
  if (A == B) {
    ForPieces(A, [&](const PieceRef& a) { SelfPiece(a, offer); });
    // Pairs of different pieces of the same Pcurve.
    ForPieces(A, [&](const PieceRef& a) {
      ForPieces(A, [&](const PieceRef& b) {
        // The strict comparison takes each pair once and skips a piece against itself. Equal
        // offsets of different pieces mean the earlier one has no segments, so no hit is lost.
        if (a.offset < b.offset) PiecePair(a, b, offer);
      });
    });
    return count;
  }
  ForPieces(A, [&](const PieceRef& a) {
    ForPieces(B, [&](const PieceRef& b) { PiecePair(a, b, offer); });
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
  ForPieces(pc, [&](const PieceRef& a) {
    for (int i = 0; i < Segs(a.piece); ++i) {
      int n = BulgeArcLineIntersect(Seg(a.piece, i), line, tA, tB, p, ty);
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
  ForPieces(pc, [&](const PieceRef& a) {
    for (int i = 0; i < Segs(a.piece); ++i) {
      int n = BulgeArcIntersect(Seg(a.piece, i), arc, tA, tB, p, ty);
      for (int k = 0; k < n; ++k) offer(a.offset + i + tA[k], i, tB[k], 0, p[k], ty[k]);
      if (!hasComp) continue;
      n = BulgeArcIntersect(Seg(a.piece, i), comp, tA, tB, p, ty);
      // Hits on the complement are told apart by index 1 and a parameter raised by 1: 0.25 there
      // is stored as 1.25.
      for (int k = 0; k < n; ++k) offer(a.offset + i + tA[k], i, tB[k] + 1, 1, p[k], ty[k]);
    }
  });
  return count;
}

}  // namespace orvel
