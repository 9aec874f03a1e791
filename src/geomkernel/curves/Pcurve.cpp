// Bulge polylines.
#include "geomkernel/curves/Pcurve.h"

#include <algorithm>
#include <cmath>

#include "geomkernel/curves/ArcConstruct.h"
#include "geomkernel/curves/CurveParam.h"
#include "geomkernel/numerics/GeoAlloc.h"
#include "geomkernel/numerics/GeoList.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

namespace {
// Builds, evaluates, measures, trims and maps polylines whose segments are straight or bulged. A
// polyline is a header chain plus an optional list of continuation chains, and one global
// parameter runs through them: its whole part picks the segment, its fraction the place on it.
// ForEachChain supplies the running offset of each chain, Locate turns a global parameter into
// chain, segment and local parameter, and SegmentOf hands that segment to the bulge arc routines.
// Building works on the last chain that has vertices. The first vertex of a continuation chain
// stands for the last vertex before it, so counts and offsets go by segments.
int Segments(const Pcurve* chain) { return chain->count > 1 ? chain->count - 1 : 0; }

// Calls f(chain, offset) for the header and each continuation chain until f returns true.
template <typename F>
bool ForEachChain(const Pcurve* pc, F f) {
  if (!pc) return false;
  int offset = 0;
  if (f(const_cast<Pcurve*>(pc), offset)) return true;
  offset += Segments(pc);
  for (GeoListNode* n = ListFirst(pc->chains); n; n = ListNext(n)) {
    auto* chain = static_cast<Pcurve*>(ListData(n));
    if (f(chain, offset)) return true;
    offset += Segments(chain);
  }
  return false;
}

// A vertex carries the bulge of the segment that leaves it, so the bulge of the last vertex plays
// no part. The index must lie in 0..count-2.
BulgeArc SegmentOf(const Pcurve* chain, int i) {
  const PcurveVertex& a = chain->vertices[i];
  const PcurveVertex& b = chain->vertices[i + 1];
  return BulgeArc{a.x, a.y, a.bulge, b.x, b.y};
}

// Sets the end vertex too, which is also the start of segment i + 1, but leaves that vertex's
// bulge as it was because it belongs to the next segment.
void WriteSegment(Pcurve* chain, int i, const BulgeArc& arc) {
  chain->vertices[i].x = arc.x1;
  chain->vertices[i].y = arc.y1;
  chain->vertices[i].bulge = arc.bulge;
  chain->vertices[i + 1].x = arc.x2;
  chain->vertices[i + 1].y = arc.y2;
}

GeoPoint VertexPoint(const Pcurve* chain, int i) {
  return GeoPoint{chain->vertices[i].x, chain->vertices[i].y};
}

// The chain holding global parameter T, with its local segment and local parameter.
struct Location {
  const Pcurve* chain = nullptr;
  int segment = 0;  // local segment index (-1 for a one-vertex chain)
  double t = 0;     // local parameter on that segment
};

// Finds the first chain that reaches T. Parameters past the end of the polyline succeed as well,
// on the extended last segment; false means there is no vertex at all.
bool Locate(const Pcurve* pc, double T, Location* loc) {
  const Pcurve* lastChain = nullptr;
  int lastOffset = 0;
  bool found = ForEachChain(pc, [&](Pcurve* chain, int offset) {
    if (chain->count <= 0) return false;
    lastChain = chain;
    lastOffset = offset;
    int segs = Segments(chain);
    double L = T - offset;
    if (L > segs + GeoResolution) return false;
    loc->chain = chain;
    if (segs == 0) {
      loc->segment = -1;
      loc->t = 0;
      return true;
    }
    // Subtracting the resolution gives a joint to the segment that ends there: L = 2 yields
    // segment 1 with t = 1, while L = 2.5 yields segment 2 with t = 0.5.
    int j = static_cast<int>(L - GeoResolution);
    if (L - GeoResolution < 0) j = 0;
    j = std::min(j, segs - 1);
    loc->segment = j;
    loc->t = L < 0 ? 0 : L - j;
    return true;
  });
  if (found) return true;
  if (!lastChain) return false;
  // Beyond the last chain: its last segment, extrapolated.
  loc->chain = lastChain;
  int segs = Segments(lastChain);
  // With 3 segments and T = 3.5 this is segment 2 at t = 1.5. A one-vertex chain gets segment -1,
  // which callers must test before using SegmentOf.
  loc->segment = segs - 1;
  loc->t = segs == 0 ? 0 : T - lastOffset - (segs - 1);
  return true;
}

void ZeroFrom(GeoPoint* out, int from, int n) {
  for (int i = from; i <= n; ++i) out[i] = GeoPoint{0, 0};
}

// Frees one chain without its list of continuations; FreePcurve deals with that list first.
void FreeChain(void* p) {
  auto* chain = static_cast<Pcurve*>(p);
  GeoFree(chain->vertices);
  GeoFree(chain);
}

// Keeps the spare capacity of the source. The chains pointer of the copy stays null, so CopyPcurve
// has to map the list itself.
void* CopyChain(void* p) {
  auto* src = static_cast<Pcurve*>(p);
  Pcurve* dst = NewPcurve(src->capacity, src->count);
  if (dst && src->count > 0) std::copy(src->vertices, src->vertices + src->count, dst->vertices);
  return dst;
}

// The local range of one chain, clipped to it; false when the range misses the chain.
bool ClipRange(const Pcurve* chain, int offset, double T0, double T1, double* a, double* b) {
  int segs = Segments(chain);
  if (segs == 0) return false;
  *a = std::max(T0 - offset, 0.0);
  *b = std::min(T1 - offset, static_cast<double>(segs));
  return *a <= *b + GeoResolution && *a < segs + GeoResolution && *b > -GeoResolution;
}

// The clamp keeps a parameter equal to segs on the last segment; segs must be at least 1.
int TruncSeg(double x, int segs) { return std::clamp(static_cast<int>(x), 0, segs - 1); }
}  // namespace

// The count is stored as given, so it must not exceed the capacity. Vertices start zeroed, and a
// capacity of 0 leaves the vertex pointer null. If the vertex block can't be had, the record is
// freed again and null is returned.
Pcurve* NewPcurve(int capacity, int count) {
  auto* pc = static_cast<Pcurve*>(GeoAlloc(sizeof(Pcurve)));
  if (!pc) return nullptr;
  pc->vertices = nullptr;
  pc->count = count;
  pc->capacity = capacity > 0 ? capacity : 0;
  pc->chains = nullptr;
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
  auto* copy = static_cast<Pcurve*>(CopyChain(const_cast<Pcurve*>(pc)));
  if (!copy) return nullptr;
  if (pc->chains) copy->chains = ListMap(pc->chains, CopyChain);
  return copy;
}

void FreePcurve(Pcurve* pc) {
  if (!pc) return;
  // The list goes first, since its pointer is held in the header record that the next call frees.
  ListFreeWith(pc->chains, FreeChain);
  FreeChain(pc);
}

void FreePcurveFn(void* pc) { FreePcurve(static_cast<Pcurve*>(pc)); }

int PcurveVertexCount(const Pcurve* pc) {
  if (!pc) return 0;
  int n = pc->count;
  for (GeoListNode* node = ListFirst(pc->chains); node; node = ListNext(node))
    n += static_cast<Pcurve*>(ListData(node))->count - 1;
  return n;
}

bool PcurveSegment(const Pcurve* pc, int k, BulgeArc* out) {
  if (k < 0) return false;
  return ForEachChain(pc, [&](Pcurve* chain, int offset) {
    // The difference can't be negative, because an earlier chain would have taken k. With 3
    // segments in the header, k = 4 reaches the next chain as local segment 1.
    if (k - offset >= Segments(chain)) return false;
    *out = SegmentOf(chain, k - offset);
    return true;
  });
}

bool PcurveSetSegment(Pcurve* pc, int k, const BulgeArc& arc) {
  if (k < 0) return false;
  return ForEachChain(pc, [&](Pcurve* chain, int offset) {
    if (k - offset >= Segments(chain)) return false;
    // Changes the chain that holds segment k alone; the copy of a joint vertex in the neighbouring
    // chain keeps its value.
    WriteSegment(chain, k - offset, arc);
    return true;
  });
}

bool PcurveSegmentEnds(const Pcurve* pc, int k, GeoPoint* start, GeoPoint* end, double* bulge) {
  BulgeArc seg;
  if (!PcurveSegment(pc, k, &seg)) return false;
  BulgeArcEnds(seg, start, end, bulge);
  return true;
}

// Gives the segment index within the chain that holds T. A negative T is set to 0, but one past
// the end is left as it is.
bool PcurveSegmentAt(const Pcurve* chain, double* T, int* j) {
  Location loc;
  if (!chain || chain->count < 2 || !Locate(chain, *T, &loc)) return false;
  *j = loc.segment;
  if (*T < 0) *T = 0;
  return true;
}

// A negative T is evaluated at 0 and reported by a false result, so out is filled even then; with
// no vertices out is left untouched. Local and global parameters differ by a constant, so the
// derivatives need no scaling.
bool PcurveEvaluate(const Pcurve* pc, double T, int n, GeoPoint* out) {
  bool negative = T < 0;
  if (negative) T = 0;
  Location loc;
  if (!Locate(pc, T, &loc)) return false;
  if (loc.segment < 0) {
    out[0] = VertexPoint(loc.chain, 0);
    ZeroFrom(out, 1, n);
  } else {
    BulgeArcDerivatives(SegmentOf(loc.chain, loc.segment), loc.t, n, out);
  }
  return !negative;
}

bool PcurvePointAt(const Pcurve* pc, double T, GeoPoint* pt, GeoPoint* tangent) {
  bool negative = T < 0;
  if (negative) T = 0;
  Location loc;
  if (!Locate(pc, T, &loc)) return false;
  if (loc.segment < 0) {
    if (pt) *pt = VertexPoint(loc.chain, 0);
    if (tangent) *tangent = GeoPoint{0, 0};
  } else {
    BulgeArcEvaluate(SegmentOf(loc.chain, loc.segment), loc.t, pt, tangent);
  }
  return !negative;
}

double PcurveCurvatureAt(const Pcurve* pc, double T) {
  Location loc;
  // The curvature is constant along a segment, so the local parameter is not needed. At a joint
  // the value is that of the segment ending there.
  if (!Locate(pc, T < 0 ? 0 : T, &loc) || loc.segment < 0) return 0;
  return BulgeArcCurvature(SegmentOf(loc.chain, loc.segment));
}

double PcurveLength(const Pcurve* pc, double T0, double T1) {
  double total = 0;
  ForEachChain(pc, [&](Pcurve* chain, int offset) {
    double a, b;
    if (!ClipRange(chain, offset, T0, T1, &a, &b)) return false;
    int segs = Segments(chain);
    int i0 = TruncSeg(a, segs), i1 = std::min(static_cast<int>(b), segs);
    BulgeArc sub;
    // The whole stretch lies on one segment. The second test covers an end exactly on the chain's
    // last vertex, such as 2.5..3 of 3 segments, where i0 = 2 and i1 = 3 although segment 3 does
    // not exist.
    if (i0 >= i1 || (i1 == segs && i0 == segs - 1 && b - i0 <= 1)) {
      total += BulgeArcLength(*BulgeSubArc(SegmentOf(chain, i0), a - i0, b - i0, &sub));
      return false;
    }
    // Across several segments, 0.5..2.25 adds half of segment 0, the whole of segment 1 and a
    // quarter of segment 2.
    total += BulgeArcLength(*BulgeSubArc(SegmentOf(chain, i0), a - i0, 1, &sub));
    for (int i = i0 + 1; i < i1; ++i) total += BulgeArcLength(SegmentOf(chain, i));
    if (i1 < segs && b - i1 > GeoResolution)
      total += BulgeArcLength(*BulgeSubArc(SegmentOf(chain, i1), 0, b - i1, &sub));
    return false;
  });
  return total;
}

// Without dist the first hit along the curve is enough and ends the search at once. With dist the
// nearest hit in the chain is taken, and the first chain that has one settles the answer.
bool PointOnPcurve(const Pcurve* pc, double T0, double T1, const GeoPoint& q, double e, double* T,
                   double* dist) {
  return ForEachChain(pc, [&](Pcurve* chain, int offset) {
    bool found = false;
    double bestD = 0, bestT = 0;
    for (int i = 0; i < Segments(chain); ++i) {
      double t, d = 0;
      if (!PointOnBulgeArc(SegmentOf(chain, i), q, e, &t, dist ? &d : nullptr)) continue;
      double cand = offset + i + t;
      if (cand < T0 - GeoResolution || cand > T1 + GeoResolution) continue;
      if (!dist) {
        if (T) *T = cand;
        return true;
      }
      // The strict comparison lets the earlier segment win a tie, as at a joint that belongs to
      // both segments.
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
  return ForEachChain(pc, [&](Pcurve* chain, int offset) {
    bool found = false;
    double bestD = 0, bestT = 0;
    GeoPoint bestP{0, 0};
    for (int i = 0; i < Segments(chain); ++i) {
      double t;
      GeoPoint p;
      if (!BulgeArcParamOfPoint(SegmentOf(chain, i), q, &t, &p)) continue;
      double local = i + t;
      // The parameter has to lie in the range before its distance counts; otherwise a nearer place
      // outside the range would hide a valid one inside.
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

// Appends to the list and returns how many were added, or -1 when an append fails; entries added
// before the failure stay in the list.
int PcurveAxisExtremes(const Pcurve* pc, double T0, double T1, int axis, GeoList* list) {
  int total = 0;
  bool failed = ForEachChain(pc, [&](Pcurve* chain, int offset) {
    for (int i = 0; i < Segments(chain); ++i) {
      BulgeArc seg = SegmentOf(chain, i);
      double r[2];
      int n = BulgeArcAxisRoots(seg, axis, r);
      for (int k = 0; k < n; ++k) {
        double T = offset + i + r[k];
        if (T < T0 - GeoResolution || T > T1 + GeoResolution) continue;
        auto* last = static_cast<AxisExtreme*>(ListLastData(list));
        // An extreme at a joint turns up twice, at t = 1 of one segment and t = 0 of the next, and
        // is recorded once. Entries the caller already had in the list take part in this test.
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
  // The first box is copied, since the caller's box may hold nothing meaningful yet; later ones
  // are merged. If no chain meets the range the caller's box stays unchanged.
  bool started = false;
  ForEachChain(pc, [&](Pcurve* chain, int offset) {
    if (chain->count <= 0) return false;
    GeoBox b;
    double a, e;
    if (chain->count == 1) {
      BoxFromPoint(&b, VertexPoint(chain, 0));
    } else {
      if (!ClipRange(chain, offset, T0, T1, &a, &e)) return false;
      int segs = Segments(chain), f = TruncSeg(a, segs);
      if (static_cast<int>(e) == f || e - f <= 1) {
        BulgeArcBox(SegmentOf(chain, f), a - f, e - f, &b);
      } else {
        BulgeArcBox(SegmentOf(chain, f), a - f, 1, &b);
        // Segments beyond the range are passed over and the last one is cut. For 0.5..2.25 of 4
        // segments, segment 2 adds 0..0.25 and segment 3 is skipped, as 2.25 - 3 is negative.
        for (int i = f + 1; i < segs; ++i)
          if (a - i <= 1 && e - i >= 0)
            BulgeArcExtendBox(SegmentOf(chain, i), std::max(a - i, 0.0), std::min(e - i, 1.0), &b);
      }
    }
    if (started) BoxAddBox(box, b); else *box = b;
    started = true;
    return false;
  });
}

// Widens an existing box after a segment was appended, without going over the earlier segments.
void PcurveExtendBoxByLastSegment(const Pcurve* pc, GeoBox* box) {
  BulgeArc seg;
  if (PcurveLastSegment(pc, &seg)) BulgeArcExtendBox(seg, 0, 1, box);
}

Pcurve* PcurveLastChain(const Pcurve* pc) {
  if (!pc) return nullptr;
  auto* last = static_cast<Pcurve*>(ListLastData(pc->chains));
  if (last && last->count > 0) return last;
  return pc->count > 0 ? const_cast<Pcurve*>(pc) : nullptr;
}

// A last continuation chain with fewer than two vertices has no segment, so the header is tried
// next.
bool PcurveLastSegment(const Pcurve* pc, BulgeArc* out) {
  if (!pc) return false;
  auto* last = static_cast<Pcurve*>(ListLastData(pc->chains));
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

// Cuts one chain, whose offset is c, to the global range. The result goes to out when given, else
// to a new chain. A null or empty chain returns out unchanged; a range that misses the chain, or
// touches it just at an end, gives null. The record out must not be the source, as it is
// overwritten while the source is still being read.
Pcurve* TrimPcurve(const Pcurve* chain, double T0, double T1, double c, Pcurve* out) {
  if (!chain) return out;
  int n = chain->count;
  if (n <= 0) return out;
  double a = std::max(T0 - c, 0.0), b = std::min(T1 - c, static_cast<double>(n - 1));
  if (a >= n - 1 || b <= 0) return nullptr;
  // The resolution is added at the start and taken off at the end, so a cut on a vertex leaves no
  // sliver segment. The range 1..3 of 5 vertices gives i0 = 1, i1 = 2 and m = 3 vertices.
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
    WriteSegment(out, 0, *BulgeSubArc(SegmentOf(chain, i0), a - i0, b - i0, &sub));
    return out;
  }
  WriteSegment(out, 0, *BulgeSubArc(SegmentOf(chain, i0), a - i0, 1, &sub));
  // This comes after the first piece is written, because vertex 1 needs the bulge of its own
  // segment, and before the last piece, which replaces the bulge of vertex m - 2 with the trimmed
  // one.
  for (int k = 1; k <= i1 - i0 - 1; ++k) out->vertices[k] = chain->vertices[i0 + k];
  WriteSegment(out, m - 2, *BulgeSubArc(SegmentOf(chain, i1), 0, b - i1, &sub));
  return out;
}

Pcurve* SubPcurve(const Pcurve* pc, double T0, double T1) {
  if (!pc) return nullptr;
  Pcurve* result = NewPcurve(0, 0);
  if (!result) return nullptr;
  // The result may be ignored: if the range misses the header, the new record stays empty and the
  // later pieces go into its list.
  TrimPcurve(pc, T0, T1, 0, result);
  int offset = Segments(pc);
  for (GeoListNode* n = ListFirst(pc->chains); n; n = ListNext(n)) {
    auto* chain = static_cast<Pcurve*>(ListData(n));
    Pcurve* trimmed = TrimPcurve(chain, T0, T1, offset, nullptr);
    // Advanced before the test below, so that chains outside the range still count towards the
    // offset.
    offset += Segments(chain);
    if (!trimmed || trimmed->count == 0) {
      if (trimmed) FreeChain(trimmed);
      continue;
    }
    if (!result->chains) result->chains = ListNew();
    if (!result->chains || !ListAppend(result->chains, trimmed)) FreeChain(trimmed);
  }
  return result;
}

// Grows but does not shrink. The vertex pointer is replaced after success alone, and the block may
// move, so pointers to vertices must not be kept across this call.
bool SetPcurveCapacity(Pcurve* chain, int capacity) {
  if (capacity <= chain->capacity) return true;
  void* v = GeoRealloc(chain->vertices, capacity * static_cast<int>(sizeof(PcurveVertex)));
  if (!v) return false;
  chain->vertices = static_cast<PcurveVertex*>(v);
  for (int i = chain->capacity; i < capacity; ++i) chain->vertices[i] = PcurveVertex{0, 0, 0};
  chain->capacity = capacity;
  return true;
}

bool GrowPcurve(Pcurve* chain, int extra) {
  if (chain->capacity >= chain->count + extra) return true;
  // The 10 spare places save reallocating on each append: 4 vertices in a full chain grow to 15
  // places.
  return SetPcurveCapacity(chain, chain->count + extra + 10);
}

Pcurve* PcurveAppendVertex(Pcurve* chain, const GeoPoint& p, double bulge) {
  if (!chain || !GrowPcurve(chain, 1)) return nullptr;
  chain->vertices[chain->count] = PcurveVertex{p.x, p.y, 0};
  // The bulge describes the segment arriving at the new vertex, so it is stored on the one before.
  // For the first vertex of a chain it is dropped.
  if (chain->count > 0) chain->vertices[chain->count - 1].bulge = bulge;
  ++chain->count;
  return chain;
}

namespace {
// The chain that building operations extend: the last chain with vertices, else the header.
Pcurve* BuildChain(Pcurve* pc) {
  Pcurve* last = PcurveLastChain(pc);
  return last ? last : pc;
}
bool LastVertex(Pcurve* pc, GeoPoint* v) {
  Pcurve* chain = BuildChain(pc);
  if (!chain || chain->count <= 0) return false;
  *v = VertexPoint(chain, chain->count - 1);
  return true;
}
Pcurve* AppendOnPc(Pcurve* pc, const BulgeArc& arc) {
  return PcurveAppendVertex(BuildChain(pc), ArcEndPoint(arc), arc.bulge) ? pc : nullptr;
}
}  // namespace

// Takes the end point and bulge alone; the arc is assumed to begin at the chain's last vertex.
Pcurve* PcurveAppendArc(Pcurve* chain, const BulgeArc* arc) {
  if (!arc) return nullptr;
  return PcurveAppendVertex(chain, ArcEndPoint(*arc), arc->bulge);
}

Pcurve* PcurveAppendSegment(Pcurve* pc, const GeoPoint& P, const GeoPoint& Q, double b, double e) {
  Pcurve* chain = BuildChain(pc);
  if (!chain || chain->count <= 0) return nullptr;
  // A single segment has no settled direction yet, so it may be turned round to meet the new piece
  // at its first vertex. With (0,0)-(1,0) and a piece from (0,0) to (0,5), the chain becomes
  // (1,0), (0,0), (0,5). Longer chains grow at their last vertex.
  if (chain->count == 2) {
    GeoPoint first = VertexPoint(chain, 0);
    if (PointDistance2(first, P) <= e || PointDistance2(first, Q) <= e) {
      BulgeArc seg = SegmentOf(chain, 0);
      ReverseBulgeArc(seg, &seg);
      WriteSegment(chain, 0, seg);
    }
  }
  GeoPoint V = VertexPoint(chain, chain->count - 1);
  if (PointDistance2(V, P) <= e) return PcurveAppendVertex(chain, Q, b) ? pc : nullptr;
  // The piece is joined by its far end and so is travelled from Q to P, which turns the sign of
  // its bulge.
  if (PointDistance2(V, Q) <= e) return PcurveAppendVertex(chain, P, -b) ? pc : nullptr;
  return nullptr;
}

// Both ways round the centre are built, and the one that leaves closer to the direction of the
// last segment is appended. With no segment to follow, the +1 arc is taken.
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
  // The two start tangents are brought to unit length so that their dot products compare by angle.
  // The length of u0 scales both alike and does not matter.
  NormaliseVector(sc, &sc);
  NormaliseVector(sw, &sw);
  return AppendOnPc(pc, DotProduct(u0, sw) >= DotProduct(u0, sc) ? cw : ccw);
}

Pcurve* PcurveAppendTangentArc(Pcurve* pc, const GeoPoint& end) {
  BulgeArc last;
  GeoPoint V, T;
  // The direction comes from the last segment, so a polyline with a lone vertex is refused with
  // null.
  if (!PcurveLastSegment(pc, &last) || !LastVertex(pc, &V)) return nullptr;
  BulgeArcEndTangent(last, &T);
  BulgeArc a;
  return AppendOnPc(pc, *MakeArcStartTangentEnd(V, T, end, &a));
}

namespace {
template <typename F>
void MapVertices(Pcurve* pc, F f) {
  ForEachChain(pc, [&](Pcurve* chain, int) {
    for (int i = 0; i < chain->count; ++i) f(chain->vertices[i]);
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
    // A reflection reverses the sense of turning, so the bulge changes sign; translation and
    // rotation keep it.
    p.bulge = -p.bulge;
  });
}

}  // namespace orvel
