// Bulge polylines.
#include "geomkernel/Pcurve.h"

#include <algorithm>
#include <cmath>

#include "geomkernel/ArcConstruct.h"
#include "geomkernel/CurveParam.h"
#include "geomkernel/GeoAlloc.h"
#include "geomkernel/GeoDebug.h"
#include "geomkernel/GeoList.h"
#include "geomkernel/GeoTolerance.h"

namespace orvel {

namespace {
int Segments(const Pcurve* piece) { return piece->count > 1 ? piece->count - 1 : 0; }

// Calls f(piece, offset) for the header and each continuation piece until f returns true.
template <typename F>
bool ForEachPiece(const Pcurve* pc, F f) {
  if (!pc) return false;
  int offset = 0;
  if (f(const_cast<Pcurve*>(pc), offset)) return true;
  offset += Segments(pc);
  for (GeoListNode* n = ListFirst(pc->pieces); n; n = ListNext(n)) {
    auto* piece = static_cast<Pcurve*>(ListData(n));
    if (f(piece, offset)) return true;
    offset += Segments(piece);
  }
  return false;
}

BulgeArc SegmentOf(const Pcurve* piece, int i) {
  const PcurveVertex& a = piece->vertices[i];
  const PcurveVertex& b = piece->vertices[i + 1];
  return BulgeArc{a.x, a.y, a.bulge, b.x, b.y};
}

void WriteSegment(Pcurve* piece, int i, const BulgeArc& arc) {
  piece->vertices[i].x = arc.x1;
  piece->vertices[i].y = arc.y1;
  piece->vertices[i].bulge = arc.bulge;
  piece->vertices[i + 1].x = arc.x2;
  piece->vertices[i + 1].y = arc.y2;
}

GeoPoint VertexPoint(const Pcurve* piece, int i) {
  return GeoPoint{piece->vertices[i].x, piece->vertices[i].y};
}

// The piece holding global parameter T, with its local segment and local parameter.
struct Location {
  const Pcurve* piece = nullptr;
  int segment = 0;  // local segment index (-1 for a one-vertex piece)
  double t = 0;     // local parameter on that segment
};

bool Locate(const Pcurve* pc, double T, Location* loc) {
  const Pcurve* lastPiece = nullptr;
  int lastOffset = 0;
  bool found = ForEachPiece(pc, [&](Pcurve* piece, int offset) {
    if (piece->count <= 0) return false;
    lastPiece = piece;
    lastOffset = offset;
    int segs = Segments(piece);
    double L = T - offset;
    if (L > segs + GeoResolution) return false;
    loc->piece = piece;
    if (segs == 0) {
      loc->segment = -1;
      loc->t = 0;
      return true;
    }
    int j = static_cast<int>(L - GeoResolution);
    if (L - GeoResolution < 0) j = 0;
    j = std::min(j, segs - 1);
    loc->segment = j;
    loc->t = L < 0 ? 0 : L - j;
    return true;
  });
  if (found) return true;
  if (!lastPiece) return false;
  // Beyond the last piece: its last segment, extrapolated.
  loc->piece = lastPiece;
  int segs = Segments(lastPiece);
  loc->segment = segs - 1;
  loc->t = segs == 0 ? 0 : T - lastOffset - (segs - 1);
  return true;
}

void ZeroFrom(GeoPoint* out, int from, int n) {
  for (int i = from; i <= n; ++i) out[i] = GeoPoint{0, 0};
}

void FreePiece(void* p) {
  auto* piece = static_cast<Pcurve*>(p);
  GeoFree(piece->vertices);
  GeoFree(piece);
}

void* CopyPiece(void* p) {
  auto* src = static_cast<Pcurve*>(p);
  Pcurve* dst = NewPcurve(src->capacity, src->count);
  if (dst && src->count > 0) std::copy(src->vertices, src->vertices + src->count, dst->vertices);
  return dst;
}

// The local range of one piece, clipped to it; false when the range misses the piece.
bool ClipRange(const Pcurve* piece, int offset, double T0, double T1, double* a, double* b) {
  int segs = Segments(piece);
  if (segs == 0) return false;
  *a = std::max(T0 - offset, 0.0);
  *b = std::min(T1 - offset, static_cast<double>(segs));
  return *a <= *b + GeoResolution && *a < segs + GeoResolution && *b > -GeoResolution;
}

int TruncSeg(double x, int segs) { return std::clamp(static_cast<int>(x), 0, segs - 1); }
}  // namespace

Pcurve* NewPcurve(int capacity, int count) {
  auto* pc = static_cast<Pcurve*>(GeoAlloc(sizeof(Pcurve)));
  if (!pc) return nullptr;
  pc->vertices = nullptr;
  pc->count = count;
  pc->capacity = capacity > 0 ? capacity : 0;
  pc->pieces = nullptr;
  if (capacity > 0) {
    pc->vertices = static_cast<PcurveVertex*>(GeoAlloc(capacity * static_cast<int>(sizeof(PcurveVertex))));
    if (!pc->vertices) {
      GeoFree(pc);
      return nullptr;
    }
    for (int i = 0; i < capacity; ++i) pc->vertices[i] = PcurveVertex{0, 0, 0};
  }
  return pc;
}

Pcurve* NewPcurveFromPoints(const GeoPoint* pts, int n) {
  Pcurve* pc = NewPcurve(n, n);
  if (!pc) return nullptr;
  for (int i = 0; i < n; ++i) pc->vertices[i] = PcurveVertex{pts[i].x, pts[i].y, 0};
  return pc;
}

Pcurve* CopyPcurve(const Pcurve* pc) {
  if (!pc) return nullptr;
  auto* copy = static_cast<Pcurve*>(CopyPiece(const_cast<Pcurve*>(pc)));
  if (!copy) return nullptr;
  if (pc->pieces) copy->pieces = ListMap(pc->pieces, CopyPiece);
  return copy;
}

void FreePcurve(Pcurve* pc) {
  if (!pc) return;
  ListFreeWith(pc->pieces, FreePiece);
  FreePiece(pc);
}

void FreePcurveFn(void* pc) { FreePcurve(static_cast<Pcurve*>(pc)); }

int PcurveVertexCount(const Pcurve* pc) {
  if (!pc) return 0;
  int n = pc->count;
  for (GeoListNode* node = ListFirst(pc->pieces); node; node = ListNext(node))
    n += static_cast<Pcurve*>(ListData(node))->count - 1;
  return n;
}

int PcurveSegmentCount(const Pcurve* pc) {
  int n = 0;
  ForEachPiece(pc, [&](Pcurve* piece, int) {
    n += Segments(piece);
    return false;
  });
  return n;
}

bool PcurveSegment(const Pcurve* pc, int k, BulgeArc* out) {
  if (k < 0) return false;
  return ForEachPiece(pc, [&](Pcurve* piece, int offset) {
    if (k - offset >= Segments(piece)) return false;
    *out = SegmentOf(piece, k - offset);
    return true;
  });
}

bool PcurveSetSegment(Pcurve* pc, int k, const BulgeArc& arc) {
  if (k < 0) return false;
  return ForEachPiece(pc, [&](Pcurve* piece, int offset) {
    if (k - offset >= Segments(piece)) return false;
    WriteSegment(piece, k - offset, arc);
    return true;
  });
}

bool PcurveSegmentEnds(const Pcurve* pc, int k, GeoPoint* start, GeoPoint* end, double* bulge) {
  BulgeArc seg;
  if (!PcurveSegment(pc, k, &seg)) return false;
  BulgeArcEnds(seg, start, end, bulge);
  return true;
}

bool PcurveSegmentArcData(const Pcurve* pc, int k, GeoPoint* centre, GeoPoint* end,
                          double* radius, double* startAngle, double* sweep, int* direction) {
  BulgeArc seg;
  if (!PcurveSegment(pc, k, &seg)) return false;
  return BulgeArcData(seg, centre, end, radius, startAngle, sweep, direction);
}

bool PcurveSegmentAt(const Pcurve* piece, double* T, int* j) {
  Location loc;
  if (!piece || piece->count < 2 || !Locate(piece, *T, &loc)) return false;
  *j = loc.segment;
  if (*T < 0) *T = 0;
  return true;
}

bool PcurveEvaluate(const Pcurve* pc, double T, int n, GeoPoint* out) {
  bool negative = T < 0;
  if (negative) T = 0;
  Location loc;
  if (!Locate(pc, T, &loc)) return false;
  if (loc.segment < 0) {
    out[0] = VertexPoint(loc.piece, 0);
    ZeroFrom(out, 1, n);
  } else {
    BulgeArcDerivatives(SegmentOf(loc.piece, loc.segment), loc.t, n, out);
  }
  return !negative;
}

bool PcurvePointAt(const Pcurve* pc, double T, GeoPoint* pt, GeoPoint* tangent) {
  bool negative = T < 0;
  if (negative) T = 0;
  Location loc;
  if (!Locate(pc, T, &loc)) return false;
  if (loc.segment < 0) {
    if (pt) *pt = VertexPoint(loc.piece, 0);
    if (tangent) *tangent = GeoPoint{0, 0};
  } else {
    BulgeArcEvaluate(SegmentOf(loc.piece, loc.segment), loc.t, pt, tangent);
  }
  return !negative;
}

double PcurveCurvatureAt(const Pcurve* pc, double T) {
  Location loc;
  if (!Locate(pc, T < 0 ? 0 : T, &loc) || loc.segment < 0) return 0;
  return BulgeArcCurvature(SegmentOf(loc.piece, loc.segment));
}

double PcurveLength(const Pcurve* pc, double T0, double T1) {
  double total = 0;
  ForEachPiece(pc, [&](Pcurve* piece, int offset) {
    double a, b;
    if (!ClipRange(piece, offset, T0, T1, &a, &b)) return false;
    int segs = Segments(piece);
    int i0 = TruncSeg(a, segs), i1 = std::min(static_cast<int>(b), segs);
    BulgeArc sub;
    if (i0 >= i1 || (i1 == segs && i0 == segs - 1 && b - i0 <= 1)) {
      total += BulgeArcLength(*BulgeSubArc(SegmentOf(piece, i0), a - i0, b - i0, &sub));
      return false;
    }
    total += BulgeArcLength(*BulgeSubArc(SegmentOf(piece, i0), a - i0, 1, &sub));
    for (int i = i0 + 1; i < i1; ++i) total += BulgeArcLength(SegmentOf(piece, i));
    if (i1 < segs && b - i1 > GeoResolution)
      total += BulgeArcLength(*BulgeSubArc(SegmentOf(piece, i1), 0, b - i1, &sub));
    return false;
  });
  return total;
}

bool PointOnPcurve(const Pcurve* pc, double T0, double T1, const GeoPoint& q, double e, double* T,
                   double* dist) {
  return ForEachPiece(pc, [&](Pcurve* piece, int offset) {
    bool found = false;
    double bestD = 0, bestT = 0;
    for (int i = 0; i < Segments(piece); ++i) {
      double t, d = 0;
      if (!PointOnBulgeArc(SegmentOf(piece, i), q, e, &t, dist ? &d : nullptr)) continue;
      double cand = offset + i + t;
      if (cand < T0 - GeoResolution || cand > T1 + GeoResolution) continue;
      if (!dist) {
        if (T) *T = cand;
        return true;
      }
      if (!found || d < bestD) {
        found = true;
        bestD = d;
        bestT = cand;
      }
    }
    if (!found) return false;
    if (T) *T = bestT;
    *dist = bestD;
    return true;
  });
}

bool ProjectPointOnPcurve(const Pcurve* pc, double T0, double T1, const GeoPoint& q, double* T,
                          GeoPoint* proj) {
  return ForEachPiece(pc, [&](Pcurve* piece, int offset) {
    bool found = false;
    double bestD = 0, bestT = 0;
    GeoPoint bestP{0, 0};
    for (int i = 0; i < Segments(piece); ++i) {
      double t;
      GeoPoint p;
      if (!BulgeArcParamOfPoint(SegmentOf(piece, i), q, &t, &p)) continue;
      double local = i + t;
      if (local < T0 - offset - GeoResolution || local > T1 - offset + GeoResolution) continue;
      double d = PointDistanceSquared(p, q);
      if (!found || d < bestD) {
        found = true;
        bestD = d;
        bestT = offset + local;
        bestP = p;
      }
    }
    if (!found) return false;
    *T = bestT;
    if (proj) *proj = bestP;
    return true;
  });
}

int PcurveAxisExtremes(const Pcurve* pc, double T0, double T1, int axis, GeoList* list) {
  int total = 0;
  bool failed = ForEachPiece(pc, [&](Pcurve* piece, int offset) {
    for (int i = 0; i < Segments(piece); ++i) {
      BulgeArc seg = SegmentOf(piece, i);
      double r[2];
      int n = BulgeArcAxisRoots(seg, axis, r);
      for (int k = 0; k < n; ++k) {
        double T = offset + i + r[k];
        if (T < T0 - GeoResolution || T > T1 + GeoResolution) continue;
        auto* last = static_cast<AxisExtreme*>(ListLastData(list));
        if (last && std::fabs(T - last->param.t) <= GeoTolerance) continue;
        GeoPoint p, C;
        BulgeArcEvaluate(seg, r[k], &p, nullptr);
        BulgeArcCentre(seg, &C);
        double v = axis == 0 ? p.x : p.y, cv = axis == 0 ? C.x : C.y;
        // A segment's extreme above its centre is a maximum, below it a minimum.
        if (!AppendAxisExtreme(list, T, offset + i, v, v >= cv ? 1 : -1)) return true;
        ++total;
      }
    }
    return false;
  });
  return failed ? -1 : total;
}

void PcurveBox(const Pcurve* pc, double T0, double T1, GeoBox* box) {
  bool started = false;
  ForEachPiece(pc, [&](Pcurve* piece, int offset) {
    if (piece->count <= 0) return false;
    GeoBox b;
    double a, e;
    if (piece->count == 1) {
      BoxFromPoint(&b, VertexPoint(piece, 0));
    } else {
      if (!ClipRange(piece, offset, T0, T1, &a, &e)) return false;
      int segs = Segments(piece), f = TruncSeg(a, segs);
      if (static_cast<int>(e) == f || e - f <= 1) {
        BulgeArcBox(SegmentOf(piece, f), a - f, e - f, &b);
      } else {
        BulgeArcBox(SegmentOf(piece, f), a - f, 1, &b);
        for (int i = f + 1; i < segs; ++i)
          if (a - i <= 1 && e - i >= 0)
            BulgeArcExtendBox(SegmentOf(piece, i), std::max(a - i, 0.0), std::min(e - i, 1.0), &b);
      }
    }
    if (started) BoxAddBox(box, b); else *box = b;
    started = true;
    return false;
  });
}

void PcurveExtendBoxByLastSegment(const Pcurve* pc, GeoBox* box) {
  BulgeArc seg;
  if (PcurveLastSegment(pc, &seg)) BulgeArcExtendBox(seg, 0, 1, box);
}

Pcurve* PcurveFirstPiece(const Pcurve* pc) {
  if (!pc) return nullptr;
  if (pc->count > 0) return const_cast<Pcurve*>(pc);
  for (GeoListNode* n = ListFirst(pc->pieces); n; n = ListNext(n)) {
    auto* piece = static_cast<Pcurve*>(ListData(n));
    if (piece->count > 0) return piece;
  }
  return nullptr;
}

Pcurve* PcurveLastPiece(const Pcurve* pc) {
  if (!pc) return nullptr;
  auto* last = static_cast<Pcurve*>(ListLastData(pc->pieces));
  if (last && last->count > 0) return last;
  return pc->count > 0 ? const_cast<Pcurve*>(pc) : nullptr;
}

bool PcurveLastSegment(const Pcurve* pc, BulgeArc* out) {
  if (!pc) return false;
  auto* last = static_cast<Pcurve*>(ListLastData(pc->pieces));
  if (last && last->count >= 2) {
    *out = SegmentOf(last, last->count - 2);
    return true;
  }
  if (pc->count >= 2) {
    *out = SegmentOf(pc, pc->count - 2);
    return true;
  }
  return false;
}

bool PcurveFirstPoint(const Pcurve* pc, GeoPoint* p) {
  Pcurve* piece = PcurveFirstPiece(pc);
  if (!piece) return false;
  *p = VertexPoint(piece, 0);
  return true;
}

bool PcurveLastPoint(const Pcurve* pc, GeoPoint* p) {
  if (!pc) return false;
  for (GeoListNode* n = ListLast(pc->pieces); n; n = ListPrev(n)) {
    auto* piece = static_cast<Pcurve*>(ListData(n));
    if (piece->count > 0) {
      *p = VertexPoint(piece, piece->count - 1);
      return true;
    }
  }
  if (pc->count <= 0) return false;
  *p = VertexPoint(pc, pc->count - 1);
  return true;
}

bool IsPcurveClosed(const Pcurve* pc) {
  GeoPoint a, b;
  return PcurveFirstPoint(pc, &a) && PcurveLastPoint(pc, &b) && PointsCoincide(a, b);
}

Pcurve* TrimPcurve(const Pcurve* piece, double T0, double T1, double c, Pcurve* out) {
  if (!piece) return out;
  int n = piece->count;
  if (n <= 0) return out;
  double a = std::max(T0 - c, 0.0), b = std::min(T1 - c, static_cast<double>(n - 1));
  if (a >= n - 1 || b <= 0) return nullptr;
  int i0 = std::min(static_cast<int>(a + GeoResolution), n - 2);
  int i1 = std::max(static_cast<int>(b - GeoResolution), i0);
  int m = i1 - i0 + 2;
  bool fresh = out == nullptr;
  if (fresh) {
    out = NewPcurve(m, m);
    if (!out) return nullptr;
  } else {
    if (!SetPcurveCapacity(out, m)) return nullptr;
    out->count = m;
  }
  BulgeArc sub;
  if (i0 == i1) {
    WriteSegment(out, 0, *BulgeSubArc(SegmentOf(piece, i0), a - i0, b - i0, &sub));
    return out;
  }
  WriteSegment(out, 0, *BulgeSubArc(SegmentOf(piece, i0), a - i0, 1, &sub));
  for (int k = 1; k <= i1 - i0 - 1; ++k) out->vertices[k] = piece->vertices[i0 + k];
  WriteSegment(out, m - 2, *BulgeSubArc(SegmentOf(piece, i1), 0, b - i1, &sub));
  return out;
}

Pcurve* SubPcurve(const Pcurve* pc, double T0, double T1) {
  if (!pc) return nullptr;
  Pcurve* result = NewPcurve(0, 0);
  if (!result) return nullptr;
  TrimPcurve(pc, T0, T1, 0, result);
  int offset = Segments(pc);
  for (GeoListNode* n = ListFirst(pc->pieces); n; n = ListNext(n)) {
    auto* piece = static_cast<Pcurve*>(ListData(n));
    Pcurve* trimmed = TrimPcurve(piece, T0, T1, offset, nullptr);
    offset += Segments(piece);
    if (!trimmed || trimmed->count == 0) {
      if (trimmed) FreePiece(trimmed);
      continue;
    }
    if (!result->pieces) result->pieces = ListNew();
    if (!result->pieces || !ListAppend(result->pieces, trimmed)) FreePiece(trimmed);
  }
  return result;
}

int SetPcurveStartPoint(Pcurve* pc, const GeoPoint& p) {
  Pcurve* piece = PcurveFirstPiece(pc);
  if (!piece) return 0;
  piece->vertices[0].x = p.x;
  piece->vertices[0].y = p.y;
  return 1;
}

bool SetPcurveCapacity(Pcurve* piece, int capacity) {
  if (capacity <= piece->capacity) return true;
  void* v = GeoRealloc(piece->vertices, capacity * static_cast<int>(sizeof(PcurveVertex)));
  if (!v) return false;
  piece->vertices = static_cast<PcurveVertex*>(v);
  for (int i = piece->capacity; i < capacity; ++i) piece->vertices[i] = PcurveVertex{0, 0, 0};
  piece->capacity = capacity;
  return true;
}

void SetPcurveCount(Pcurve* piece, int count) { piece->count = std::min(count, piece->capacity); }

bool GrowPcurve(Pcurve* piece, int extra) {
  if (piece->capacity >= piece->count + extra) return true;
  return SetPcurveCapacity(piece, piece->count + extra + 10);
}

Pcurve* PcurveAppendVertex(Pcurve* piece, const GeoPoint& p, double bulge) {
  if (!piece || !GrowPcurve(piece, 1)) return nullptr;
  piece->vertices[piece->count] = PcurveVertex{p.x, p.y, 0};
  if (piece->count > 0) piece->vertices[piece->count - 1].bulge = bulge;
  ++piece->count;
  return piece;
}

namespace {
// The piece that building operations extend: the last piece with vertices, else the header.
Pcurve* BuildPiece(Pcurve* pc) {
  Pcurve* last = PcurveLastPiece(pc);
  return last ? last : pc;
}
bool LastVertex(Pcurve* pc, GeoPoint* v) {
  Pcurve* piece = BuildPiece(pc);
  if (!piece || piece->count <= 0) return false;
  *v = VertexPoint(piece, piece->count - 1);
  return true;
}
Pcurve* AppendOnPc(Pcurve* pc, const BulgeArc& arc) {
  return PcurveAppendVertex(BuildPiece(pc), ArcEndPoint(arc), arc.bulge) ? pc : nullptr;
}
}  // namespace

Pcurve* PcurveAppendPoint(Pcurve* pc, const GeoPoint& p) {
  if (!pc) return nullptr;
  return PcurveAppendVertex(BuildPiece(pc), p, 0) ? pc : nullptr;
}

Pcurve* PcurveAppendArc(Pcurve* piece, const BulgeArc* arc) {
  if (!arc) return nullptr;
  return PcurveAppendVertex(piece, ArcEndPoint(*arc), arc->bulge);
}

Pcurve* PcurveAppendArcIf(Pcurve* piece, const BulgeArc* arc, int flag) {
  return flag == 1 ? PcurveAppendArc(piece, arc) : nullptr;
}

Pcurve* PcurveAppendSegment(Pcurve* pc, const GeoPoint& P, const GeoPoint& Q, double b, double e) {
  Pcurve* piece = BuildPiece(pc);
  if (!piece || piece->count <= 0) return nullptr;
  if (piece->count == 2) {
    GeoPoint first = VertexPoint(piece, 0);
    if (PointDistance2(first, P) <= e || PointDistance2(first, Q) <= e) {
      BulgeArc seg = SegmentOf(piece, 0);
      ReverseBulgeArc(seg, &seg);
      WriteSegment(piece, 0, seg);
    }
  }
  GeoPoint V = VertexPoint(piece, piece->count - 1);
  if (PointDistance2(V, P) <= e) return PcurveAppendVertex(piece, Q, b) ? pc : nullptr;
  if (PointDistance2(V, Q) <= e) return PcurveAppendVertex(piece, P, -b) ? pc : nullptr;
  return nullptr;
}

Pcurve* PcurveAppendArcThroughPoint(Pcurve* pc, const GeoPoint& through, const GeoPoint& end) {
  GeoPoint V;
  if (!LastVertex(pc, &V)) return nullptr;
  BulgeArc a;
  return AppendOnPc(pc, *MakeArcThroughPoint(V, through, end, &a));
}

Pcurve* PcurveAppendArcAboutCentre(Pcurve* pc, const GeoPoint& centre, const GeoPoint& end) {
  GeoPoint V;
  if (!LastVertex(pc, &V)) return nullptr;
  BulgeArc ccw, cw, last;
  MakeArcCentreStartEnd(V, end, centre, 1, &ccw);
  MakeArcCentreStartEnd(V, end, centre, -1, &cw);
  if (!PcurveLastSegment(pc, &last)) return AppendOnPc(pc, ccw);
  GeoPoint u0, sc, sw;
  BulgeArcEndTangent(last, &u0);
  BulgeArcStartTangent(ccw, &sc);
  BulgeArcStartTangent(cw, &sw);
  NormaliseVector(sc, &sc);
  NormaliseVector(sw, &sw);
  return AppendOnPc(pc, DotProduct(u0, sw) >= DotProduct(u0, sc) ? cw : ccw);
}

Pcurve* PcurveAppendTangentArc(Pcurve* pc, const GeoPoint& end) {
  BulgeArc last;
  GeoPoint V, T;
  if (!PcurveLastSegment(pc, &last) || !LastVertex(pc, &V)) return nullptr;
  BulgeArcEndTangent(last, &T);
  BulgeArc a;
  return AppendOnPc(pc, *MakeArcStartTangentEnd(V, T, end, &a));
}

Pcurve* PcurveAppendArcWithTangent(Pcurve* pc, const GeoPoint& end, const GeoPoint& dir) {
  GeoPoint V;
  if (!LastVertex(pc, &V)) return nullptr;
  BulgeArc a;
  return AppendOnPc(pc, *MakeArcStartTangentEnd(V, dir, end, &a));
}

Pcurve* PcurveAppendTangentLine(Pcurve* pc, const GeoPoint& p) {
  BulgeArc last;
  GeoPoint V, u;
  if (!PcurveLastSegment(pc, &last) || !LastVertex(pc, &V)) return nullptr;
  BulgeArcEndTangent(last, &u);
  double uu = DotProduct(u, u);
  if (uu == 0) return nullptr;
  double a = DotProduct(GeoPoint{p.x - V.x, p.y - V.y}, u) / uu;
  return PcurveAppendPoint(pc, GeoPoint{V.x + a * u.x, V.y + a * u.y});
}

Pcurve* PcurveRemoveLastVertex(Pcurve* pc) {
  Pcurve* piece = PcurveLastPiece(pc);
  if (!piece) return nullptr;
  --piece->count;
  return piece->count <= 0 ? nullptr : pc;
}

Pcurve* ClosePcurve(Pcurve* pc) {
  GeoPoint first;
  if (!PcurveFirstPoint(pc, &first)) return nullptr;
  return PcurveAppendPoint(pc, first);
}

namespace {
template <typename F>
void MapVertices(Pcurve* pc, F f) {
  ForEachPiece(pc, [&](Pcurve* piece, int) {
    for (int i = 0; i < piece->count; ++i) f(piece->vertices[i]);
    return false;
  });
}
}  // namespace

void TranslatePcurve(Pcurve* pc, const GeoPoint& v) {
  MapVertices(pc, [&](PcurveVertex& p) {
    p.x += v.x;
    p.y += v.y;
  });
}

void ScalePcurve(Pcurve* pc, const GeoPoint& c, double s) {
  MapVertices(pc, [&](PcurveVertex& p) {
    p.x = s * p.x + (1 - s) * c.x;
    p.y = s * p.y + (1 - s) * c.y;
  });
}

void RotatePcurve(Pcurve* pc, const GeoPoint& centre, double cs, double sn) {
  MapVertices(pc, [&](PcurveVertex& p) {
    GeoPoint q;
    RotatePointCS(GeoPoint{p.x, p.y}, centre, cs, sn, &q);
    p.x = q.x;
    p.y = q.y;
  });
}

void MirrorPcurve(Pcurve* pc, const GeoPoint& o, const GeoPoint& n) {
  MapVertices(pc, [&](PcurveVertex& p) {
    GeoPoint q;
    ReflectPoint(GeoPoint{p.x, p.y}, o, n, &q);
    p.x = q.x;
    p.y = q.y;
    p.bulge = -p.bulge;
  });
}

void TransformPcurve(Pcurve* pc, const GeoXform& m) {
  bool flip = !XformKeepsOrientation(m);
  MapVertices(pc, [&](PcurveVertex& p) {
    GeoPoint q;
    ApplyXform(GeoPoint{p.x, p.y}, m, &q);
    p.x = q.x;
    p.y = q.y;
    if (flip) p.bulge = -p.bulge;
  });
}

void DumpPcurve(const Pcurve* pc, FILE* stream) {
  PrintTab(stream);
  PrintString(stream, "Points:\t\t\t\tBulge:");
  PrintNewline(stream);
  ForEachPiece(pc, [&](Pcurve* piece, int) {
    PrintNewline(stream);
    for (int i = 0; i + 1 < piece->count; ++i) {
      PrintPoint(stream, VertexPoint(piece, i));
      PrintTabs(stream, 2);
      PrintDouble(stream, piece->vertices[i].bulge);
      PrintNewline(stream);
    }
    if (piece->count > 0) PrintPoint(stream, VertexPoint(piece, piece->count - 1));
    return false;
  });
}

}  // namespace orvel
