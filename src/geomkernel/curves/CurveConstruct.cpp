// GeoCurve constructors and polyline curve editing.
#include "geomkernel/curves/CurveConstruct.h"

#include <cmath>
#include <numbers>

#include "geomkernel/curves/ArcConstruct.h"
#include "geomkernel/curves/CurveQueries.h"
#include "geomkernel/numerics/GeoList.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

namespace {
// Takes ownership of g whatever happens: on success the curve holds it, and when no record can be
// had it is freed here, so a caller passes a freshly made geometry straight in and never frees it.
// A null g gives null, which lets a failed constructor be nested in the call.
GeoCurve* WithGeometry(uint8_t kind, void* g, CurveParam start, CurveParam end) {
  if (!g) return nullptr;
  GeoCurve* c = NewCurveRecord();
  if (!c) {
    // The release routine works on a curve, so a temporary one carries the kind and the geometry
    // to it.
    GeoCurve tmp{kind, g, {}, {}, {}};
    FreeCurveGeometry(&tmp);
    return nullptr;
  }
  c->kind = kind;
  c->geometry = g;
  c->start = start;
  c->end = end;
  UpdateCurveBox(c);
  return c;
}

// An arc curve around a GeoArc made by `make`; null (nothing left) when make gives none. An arc
// whose bulge is within the resolution of none (a flat arc of a spline's fit, a sliver of a
// sweep) is a line to the kernel, which gives it no centre or radius: it is made one, or an
// offset or a crossing of it would be lost.
template <typename Make>
GeoCurve* ArcCurveFrom(Make make, double endT = 1) {
  // The record comes first, so that make never runs without a curve to hold its result.
  GeoCurve* c = NewArcCurveRecord();
  if (!c) return nullptr;
  c->geometry = make();
  if (const auto* a = static_cast<const GeoArc*>(c->geometry); a && IsStraightBulge(*a)) {
    // The ends are copied out before the record is freed, since a points into the geometry the
    // record holds. endT plays no part for a line.
    const GeoPoint s = ArcStartPoint(*a), e = ArcEndPoint(*a);
    FreeCurve(c);
    return NewLineCurve(s, e);
  }
  return FinishArcCurve(c, endT);
}

GeoCurve* PcurveCurveFrom(Pcurve* pc) {
  if (!pc) return nullptr;
  int n = PcurveVertexCount(pc);
  // t runs over the whole chain and j names the segment: 4 vertices give an end of t = 3 on
  // segment 2, the far end of the last one.
  return WithGeometry(kCurvePcurve, pc, CurveParam{0, 0},
                      CurveParam{static_cast<double>(n - 1), n - 2});
}

bool IsPcurveCurve(const GeoCurve* c) { return c && c->kind == kCurvePcurve && c->geometry; }
}  // namespace

GeoCurve* NewLineCurve(const GeoPoint& p1, const GeoPoint& p2) {
  return WithGeometry(kCurveLine, NewLineGeometryFromPoints(p1, p2), CurveParam{0, 1},
                      CurveParam{1, 2});
}

GeoCurve* NewLineCurveAtAngle(const GeoPoint& p, double angle) {
  double L = GetToleranceFactor();
  // The second point lies the tolerance factor away from p, so the line's length follows that
  // setting; angle is in radians.
  return NewLineCurve(p, GeoPoint{p.x + L * std::cos(angle), p.y + L * std::sin(angle)});
}

GeoCurve* NewArcCurveRecord() {
  GeoCurve* c = NewCurveRecord();
  if (!c) return nullptr;
  c->kind = kCurveArc;
  c->geometry = nullptr;
  return c;
}

// Consumes c when it has no geometry, so only the returned pointer may be used afterwards. An endT
// of 2 ends on the complementary half (j = 1), an endT of 1 on the stored one (j = 0).
GeoCurve* FinishArcCurve(GeoCurve* c, double endT) {
  if (!c->geometry) {
    FreeCurve(c);
    return nullptr;
  }
  c->start = CurveParam{0, 0};
  c->end = CurveParam{endT, endT > 1 + GeoResolution ? 1 : 0};
  UpdateCurveBox(c);
  return c;
}

GeoCurve* NewArcCurve(const GeoPoint& centre, double radius, double startAngle, double sweep,
                      int direction) {
  // A negative sweep is the same arc run the other way: the NC caller passes clockwise arcs
  // as direction 1 with a negative sweep.
  if (sweep < 0) {
    sweep = -sweep;
    direction = direction == 1 ? -1 : 1;
  }
  int endT = 1;
  GeoCurve* c = ArcCurveFrom([&]() {
    return NewArcFromCentre(centre, radius, startAngle, sweep, direction, &endT);
  });
  // endT is known only once the maker has run, by which time the curve has been finished with end
  // 1; a full circle is finished again with end 2, which also renews its box.
  if (c && endT == 2) FinishArcCurve(c, 2);
  return c;
}

// A bulge of nearly 0 comes back as a line curve, so a caller must look at the kind before reading
// arc geometry.
GeoCurve* NewArcCurveFromBulge(const GeoPoint& s, const GeoPoint& e, double bulge) {
  return ArcCurveFrom([&]() -> GeoArc* {
    GeoArc* a = NewArcGeometry();
    return a ? MakeArcFromEnds(s, e, bulge, a) : nullptr;
  });
}

GeoCurve* NewArcCurveThreePoints(const GeoPoint& s, const GeoPoint& mid, const GeoPoint& e) {
  // Collinear points give bulge 0 and so the line from s to e, on which mid has no further effect.
  return ArcCurveFrom([&]() { return NewArcThroughPoint(s, mid, e); });
}

GeoCurve* NewArcCurveStartTangent(const GeoPoint& s, const GeoPoint& tangent, const GeoPoint& e) {
  return ArcCurveFrom([&]() { return NewArcStartTangentEnd(s, tangent, e); });
}

GeoCurve* NewArcCurveEndTangent(const GeoPoint& s, const GeoPoint& e, const GeoPoint& tangent) {
  return ArcCurveFrom([&]() { return NewArcEndTangent(s, e, tangent); });
}

GeoCurve* NewArcCurveCentreEnds(const GeoPoint& centre, const GeoPoint& s, const GeoPoint& e,
                                int direction) {
  // Coincident ends leave no chord to carry a bulge; they are taken as the full circle through s,
  // and direction is then not used.
  if (PointsCoincide(s, e)) return NewCircleCurveThrough(centre, s);
  return ArcCurveFrom([&]() { return NewArcCentreStartEnd(centre, s, e, direction); });
}

GeoCurve* NewCircleCurve(const GeoPoint& centre, double radius) {
  return ArcCurveFrom([&]() { return NewCircle(centre, radius); }, 2);
}

GeoCurve* NewCircleCurveThrough(const GeoPoint& centre, const GeoPoint& p) {
  return ArcCurveFrom([&]() { return NewCircleThroughPoint(centre, p); }, 2);
}

GeoCurve* NewComplementArcCurve(const GeoCurve* arc) {
  // Only the arc's geometry is read, not its start and end: a trimmed arc still gives the whole
  // other half.
  if (!arc || arc->kind != kCurveArc) return nullptr;
  return ArcCurveFrom([&]() -> GeoArc* {
    GeoArc* a = NewArcGeometry();
    if (a && !ComplementArc(*CurveArc(arc), a)) {
      FreeArcGeometry(a);
      return nullptr;
    }
    return a;
  });
}

GeoCurve* NewPointCurve(const GeoPoint& point, const GeoPoint& tangentIn, const GeoPoint& tangentOut) {
  GeoCurve* c = WithGeometry(kCurvePoint, NewCornerPoint(point, tangentIn, tangentOut),
                             CurveParam{0, 0}, CurveParam{1, 0});
  // Replaces the box set by WithGeometry with one of the point alone.
  if (c) BoxFromPoint(&c->box, point);
  return c;
}

GeoCurve* CopyCurveRange(const GeoCurve* c, const CurveParam* s, const CurveParam* e) {
  CurveParam a = s ? *s : c->start, b = e ? *e : c->end;
  // Only t is compared, and its absolute difference, so a range given backwards passes; each j is
  // taken as the caller set it.
  if (std::fabs(a.t - b.t) <= GeoTolerance) return nullptr;
  GeoCurve* r = CopyCurve(c);
  if (!r) return nullptr;
  r->start = a;
  r->end = b;
  UpdateCurveBox(r);
  return r;
}

GeoCurve* NewPcurveCurveFromPoints(const GeoPoint* pts, int n) {
  return PcurveCurveFrom(NewPcurveFromPoints(pts, n));
}

GeoCurve* ExplodePcurveSegment(const GeoCurve* c, int i) {
  if (!IsPcurveCurve(c)) return nullptr;
  // i counts from the first segment in the curve's range: with start.j = 2, i = 0 is segment 2.
  // The null past end.j is what stops the loop in ExplodePcurve.
  int a = i + c->start.j;
  if (a > c->end.j) return nullptr;
  GeoPoint s, e;
  double b;
  if (!PcurveSegmentEnds(CurvePcurve(c), a, &s, &e, &b)) return nullptr;
  GeoCurve* chain = std::fabs(b) <= GeoResolution ? NewLineCurve(s, e) : NewArcCurveFromBulge(s, e, b);
  if (!chain) return nullptr;
  // A trimmed end keeps its fraction of the segment: start t = 2.25 on segment 2 becomes 0.25.
  if (a == c->start.j) chain->start.t = c->start.t - c->start.j;
  if (a == c->end.j) {
    chain->end.t = c->end.t - c->end.j;
    // A line's own end has j = 2; one cut short of it has j = 1.
    if (chain->kind == kCurveLine && chain->end.t < 1 - GeoResolution) chain->end.j = 1;
  }
  UpdateCurveBox(chain);
  return chain;
}

// Appends to out when given, else to a new list, which passes to the caller. The list ends at the
// first segment that yields no curve or cannot be appended.
GeoList* ExplodePcurve(const GeoCurve* c, GeoList* out) {
  if (!IsPcurveCurve(c)) return nullptr;
  if (!out) out = ListNew();
  if (!out) return nullptr;
  for (int i = 0;; ++i) {
    GeoCurve* chain = ExplodePcurveSegment(c, i);
    if (!chain) break;
    if (!ListAppend(out, chain)) {
      FreeCurve(chain);
      break;
    }
  }
  return out;
}

}  // namespace orvel
