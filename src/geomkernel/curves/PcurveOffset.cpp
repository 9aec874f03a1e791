// Bulge polyline offset.
#include "geomkernel/curves/PcurveOffset.h"

#include <cmath>

#include "geomkernel/curves/ArcConstruct.h"
#include "geomkernel/curves/ArcIntersect.h"
#include "geomkernel/numerics/GeoList.h"
#include "geomkernel/numerics/GeoSolvers.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

namespace {
BulgeArc InputSegment(const Pcurve* chain, int i) {
  const PcurveVertex& a = chain->vertices[i];
  const PcurveVertex& b = chain->vertices[i + 1];
  return BulgeArc{a.x, a.y, a.bulge, b.x, b.y};
}

GeoPoint Vertex(const Pcurve* pc, int i) { return GeoPoint{pc->vertices[i].x, pc->vertices[i].y}; }

// Side of the corner at V between the output end L and the next start B, relative to d.
double CornerTurn(const GeoPoint& L, const GeoPoint& V, const GeoPoint& B, double d) {
  // Both vectors are about |d| long, so dividing by d^2 leaves roughly the sine of the angle
  // between them, whatever the distance. For d = 2, travel along +x to V = (0, 0) and then along
  // +y gives L = (0, -2), B = (2, 0) and 4 / 4 = 1. The sign matches d on the outside of a corner.
  // d must not be 0.
  return CrossProduct(GeoPoint{L.x - V.x, L.y - V.y}, GeoPoint{B.x - V.x, B.y - V.y}) / (d * d);
}

// Trims the last output segment against `next` and writes the trimmed last segment back.
int TrimAgainstLast(Pcurve* out, BulgeArc* next) {
  BulgeArc last;
  // With count vertices the last segment starts at count - 2.
  int k = out->count - 2;
  if (!PcurveSegment(out, k, &last)) return -3;
  int r = TrimOffsetJoin(&last, next);
  // Only a successful trim changes out, so after any other result the caller can still close the
  // run or join in another way.
  if (r == 1) PcurveSetSegment(out, k, last);
  return r;
}
}  // namespace

GeoPoint* OffsetSegmentStart(const BulgeArc& seg, double d, GeoPoint* out) {
  GeoPoint c[3];
  BulgeArcDerivatives(seg, 0, 1, c);
  c[2] = GeoPoint{0, 0};
  GeoPoint o;
  if (!OffsetDerivatives(c, d, 0, &o)) o = c[0];
  *out = o;
  return out;
}

int TrimOffsetJoin(BulgeArc* prev, BulgeArc* next) {
  double t[kMaxArcResults], u[kMaxArcResults];
  GeoPoint p[kMaxArcResults];
  int ty[kMaxArcResults];
  int n = BulgeArcIntersect(*prev, *next, t, u, p, ty);
  if (n < 1) return -3;
  // With two crossings, the later one on prev must be the earlier one on next. For t = 0.2, 0.8
  // and u = 0.9, 0.3 the pair 0.8, 0.3 is taken; with u = 0.3, 0.9 the result is 0.
  double tt = t[0], uu = u[0];
  if (n >= 2) {
    if (t[1] > t[0]) {
      if (!(u[1] < u[0])) return 0;
      tt = t[1];
      uu = u[1];
    } else if (!(u[0] <= u[1])) {
      return 0;
    }
  }
  // Both checks come before the cuts, so a refused join leaves the two segments as they were.
  if (tt <= GeoResolution) return -1;
  if (uu >= 1 - GeoResolution) return -2;
  BulgeSubArc(*prev, 0, tt, prev);
  BulgeSubArc(*next, uu, 1, next);
  return 1;
}

// The result steers the caller: r starts the next run at segment r, which is tried again without a
// predecessor, while r + 1 leaves that segment out. Vertex 0 of out must already have storage.
int OffsetPcurve(const Pcurve* chain, int first, int m, double d, Pcurve* out) {
  GeoPoint start;
  OffsetSegmentStart(InputSegment(chain, first), d, &start);
  out->vertices[0] = PcurveVertex{start.x, start.y, 0};
  out->count = 1;
  for (int r = 0;; ++r) {
    // The m vertices hold m - 1 segments, so here they are all done. If the run is closed and has
    // at least two output segments, its last and first segments are joined like any other corner.
    // Returning m ends the caller's loop.
    if (r >= m - 1) {
      GeoPoint V = Vertex(chain, first), last = Vertex(chain, first + m - 1);
      if (PointsCoincide(V, last) && out->count >= 3) {
        GeoPoint L = Vertex(out, out->count - 1), F = Vertex(out, 0);
        double k = CornerTurn(L, V, F, d);
        if (std::fabs(k) > GeoResolution) {
          if ((k > 0) == (d > 0)) {
            PcurveAppendArcAboutCentre(out, V, F);
          } else {
            BulgeArc firstSeg;
            PcurveSegment(out, 0, &firstSeg);
            // The trim shortens both ends of the loop; the first segment has to be written back
            // separately so that vertex 0 moves to the crossing.
            if (TrimAgainstLast(out, &firstSeg) == 1) PcurveSetSegment(out, 0, firstSeg);
          }
        }
      }
      return m;
    }
    BulgeArc seg;
    if (!OffsetArc(InputSegment(chain, first + r), d, &seg)) continue;
    if (out->count < 2) {
      // Nothing appended yet (the first segments were skipped): the run starts here.
      out->vertices[0] = PcurveVertex{seg.x1, seg.y1, 0};
      if (!PcurveAppendArc(out, &seg)) return r;
      continue;
    }
    GeoPoint V = Vertex(chain, first + r), L = Vertex(out, out->count - 1);
    GeoPoint B = ArcStartPoint(seg);
    double k = CornerTurn(L, V, B, d);
    // The dot product separates the two cases in which k is near 0. L - V = (0, -1) with B - V =
    // (0, 1) gives -1, a reversal of direction; equal vectors give a positive value, a smooth
    // joint that needs no join.
    double q = DotProduct(GeoPoint{L.x - V.x, L.y - V.y}, GeoPoint{B.x - V.x, B.y - V.y});
    if (std::fabs(k) > GeoResolution && (k > 0) == (d > 0)) {
      if (!PcurveAppendTangentArc(out, B) || !PcurveAppendArc(out, &seg)) return r + 1;
    } else if (std::fabs(k) > GeoResolution) {
      switch (TrimAgainstLast(out, &seg)) {
        case 1:
          if (!PcurveAppendArc(out, &seg)) return r + 1;
          break;
        // The segment itself may still be usable, so it opens the next run; in the default case it
        // is dropped.
        case -1:
        case -3:
          return r;
        default:
          return r + 1;
      }
    } else if (q <= 0) {
      bool ok = TrimAgainstLast(out, &seg) == 1
                    ? PcurveAppendArc(out, &seg) != nullptr
                    : PcurveAppendTangentArc(out, B) && PcurveAppendArc(out, &seg);
      if (!ok) return r + 1;
    } else if (!PcurveAppendArc(out, &seg)) {
      return r;
    }
  }
}

int OffsetPcurveChain(const Pcurve* chain, double d, GeoList* list) {
  int n = chain->count, made = 0;
  // A run needs a segment: one that would start at the last vertex has none. A run that
  // consumed nothing would repeat itself forever: the chain stops there.
  for (int a = 0; a < n - 1;) {
    Pcurve* out = NewPcurve((3 * (n - a)) / 2, 1);
    if (!out) return made;
    int c = OffsetPcurve(chain, a, n - a, d, out);
    // A lone start vertex is no curve. The list takes over out only when the append succeeds;
    // otherwise it is freed here.
    if (out->count >= 2) {
      if (!ListAppend(list, out)) {
        FreePcurve(out);
        return made;
      }
      ++made;
    } else {
      FreePcurve(out);
    }
    if (c <= 0) break;
    a += c;
  }
  return made;
}

GeoList* OffsetPcurveToList(const Pcurve* pc, double d) {
  GeoList* list = ListNew();
  if (!list || !pc) return list;
  auto one = [&](const Pcurve* chain) {
    if (std::fabs(d) <= GeoTolerance) {
      // No distance: the chain itself (the corner tests divide by d^2).
      Pcurve* copy = NewPcurve(chain->count, chain->count);
      if (!copy) return;
      // Only vertices are copied: the continuation chains get entries of their own below.
      for (int i = 0; i < chain->count; ++i) copy->vertices[i] = chain->vertices[i];
      if (!ListAppend(list, copy)) FreePcurve(copy);
      return;
    }
    OffsetPcurveChain(chain, d, list);
  };
  one(pc);
  for (GeoListNode* n = ListFirst(pc->chains); n; n = ListNext(n))
    one(static_cast<const Pcurve*>(ListData(n)));
  return list;
}

}  // namespace orvel
