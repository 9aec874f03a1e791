// Curve offsets and rigid moves.
#include "geomkernel/curves/CurveOffset.h"

#include <cmath>

#include "geomkernel/curves/ArcConstruct.h"
#include "geomkernel/curves/PcurveOffset.h"
#include "geomkernel/numerics/GeoList.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

// Offsets curves and moves them rigidly by handing each kind to its own geometry routine and then
// recomputing the box. Lines and arcs are copied and the copy offset in place, while a corner
// offset in place is first built as a separate arc, so the two record functions call each other
// for different kinds and cannot loop. Polylines go through a list, since one offset can give
// several stretches. The result's geometry is cleared before the source is read, so the two
// records must be distinct.
bool OffsetCurveInto(const GeoCurve* c, double d, GeoCurve* result) {
  result->geometry = nullptr;
  switch (c->kind) {
    case kCurveLine:
    case kCurveArc:
      CopyCurveInto(c, result);
      if (!result->geometry) return false;
      return OffsetCurveInPlace(result, d);
    case kCurvePoint: {
      GeoArc* arc = NewArcGeometry();
      if (!arc) return false;
      result->kind = kCurveArc;
      // The record owns the arc before the corner is offset, so on failure the caller frees both
      // together.
      result->geometry = arc;
      result->start = CurveParam{0, 0};
      result->end = CurveParam{1, 0};
      if (!OffsetCornerPoint(*CurveCorner(c), d, arc)) return false;
      UpdateCurveBox(result);
      return !arc->collapsed;
    }
    default:
      return false;
  }
}

bool OffsetCurveInPlace(GeoCurve* c, double d) {
  if (!c->geometry) return false;
  switch (c->kind) {
    case kCurveLine:
      OffsetLine(*CurveLine(c), d, CurveLine(c));
      UpdateCurveBox(c);
      return true;
    case kCurveArc: {
      // The source is copied because the offset is written over the same arc.
      const GeoArc source = *CurveArc(c);
      if (!OffsetArcGeometry(source, d, CurveArc(c))) return false;
      break;
    }
    case kCurvePoint: {
      // The corner becomes its round offset: OffsetCurveInto's arc, in the corner's own record.
      GeoCurve arc{};
      // A separate record is needed, because writing into c would clear the corner before it is
      // read. The new record replaces the old one even on failure, so c never keeps a pointer to
      // freed geometry.
      const bool ok = OffsetCurveInto(c, d, &arc);
      FreeCurveGeometry(c);
      *c = arc;
      return ok;
    }
    default:
      return false;
  }
  UpdateCurveBox(c);
  // An arc that has shrunk to its centre counts as failure, although its geometry has already been
  // overwritten.
  return !CurveArc(c)->collapsed;
}

GeoCurve* OffsetCurve(const GeoCurve* c, double d) {
  if (!c) return nullptr;
  if (c->kind == kCurvePcurve) {
    GeoList* temp = ListNew();
    if (!temp) return nullptr;
    GeoCurve* result = nullptr;
    // Only a single stretch is handed out, and then just the list is freed; otherwise its curves
    // are freed with it.
    if (OffsetCurveToList(c, d, temp) == 1) {
      result = static_cast<GeoCurve*>(ListFirstData(temp));
      ListFree(temp);
    } else {
      ListFreeWith(temp, FreeCurve);
    }
    return result;
  }
  GeoCurve* r = NewCurveRecord();
  if (!r) return nullptr;
  if (!OffsetCurveInto(c, d, r)) {
    FreeCurve(r);
    return nullptr;
  }
  return r;
}

int OffsetCurveToList(const GeoCurve* c, double d, GeoList* out) {
  if (c->kind == kCurvePcurve) return OffsetPcurveCurveToList(c, d, out);
  if (c->kind != kCurveLine && c->kind != kCurveArc && c->kind != kCurvePoint) return 0;
  GeoCurve* r = OffsetCurve(c, d);
  if (!r) return 0;
  if (!ListAppend(out, r)) {
    FreeCurve(r);
    return 0;
  }
  return 1;
}

int OffsetPcurveCurveToList(const GeoCurve* c, double d, GeoList* out) {
  // A negligible distance gives one plain copy, with no trimming or splitting.
  if (std::fabs(d) <= GeoTolerance) {
    GeoCurve* copy = CopyCurve(c);
    if (!copy) return 0;
    if (!ListAppend(out, copy)) {
      FreeCurve(copy);
      return 0;
    }
    return 1;
  }
  // Offset the trimmed portion only.
  Pcurve* trimmed = SubPcurve(CurvePcurve(c), c->start.t, c->end.t);
  GeoList* stretches = OffsetPcurveToList(trimmed, d);
  FreePcurve(trimmed);
  if (!stretches) return 0;
  int count = 0;
  while (ListCount(stretches) > 0) {
    auto* pc = static_cast<Pcurve*>(ListFirstData(stretches));
    // Unlinking the stretch first gives it one owner: if wrapping or appending fails it is freed
    // here, and the final list cleanup frees only those not yet reached. Curves already appended
    // stay in out and are counted.
    ListRemoveFirst(stretches);
    GeoCurve* curve = NewCurveRecord();
    if (!curve) {
      FreePcurve(pc);
      break;
    }
    int m = PcurveVertexCount(pc);
    curve->kind = kCurvePcurve;
    curve->geometry = pc;
    curve->start = CurveParam{0, 0};
    // Parameters count vertices from 0, so 4 vertices give the range 0..3 with last segment index
    // 2.
    curve->end = CurveParam{static_cast<double>(m - 1), m - 2};
    UpdateCurveBox(curve);
    if (!ListAppend(out, curve)) {
      FreeCurve(curve);
      break;
    }
    ++count;
  }
  ListFreeWith(stretches, FreePcurveFn);
  return count;
}

// Only the geometry is rewritten, so the trim parameters keep their values; other kinds, corner
// points included, come back unmoved.
GeoCurve* TranslateCurve(GeoCurve* c, const GeoPoint& v) {
  switch (c->kind) {
    case kCurveLine: TranslateLine(*CurveLine(c), v, CurveLine(c)); break;
    case kCurveArc: TranslateArc(*CurveArc(c), v, CurveArc(c)); break;
    case kCurvePcurve: TranslatePcurve(CurvePcurve(c), v); break;
    default: return c;
  }
  UpdateCurveBox(c);
  return c;
}

GeoCurve* RotateCurveCS(GeoCurve* c, const GeoPoint& centre, double cs, double sn) {
  switch (c->kind) {
    case kCurveLine: RotateLine(*CurveLine(c), centre, cs, sn, CurveLine(c)); break;
    case kCurveArc: RotateArc(*CurveArc(c), centre, cs, sn, CurveArc(c)); break;
    case kCurvePcurve: RotatePcurve(CurvePcurve(c), centre, cs, sn); break;
    default: return c;
  }
  UpdateCurveBox(c);
  return c;
}

GeoCurve* MirrorCurve(GeoCurve* c, const GeoPoint& q, const GeoPoint& n) {
  switch (c->kind) {
    case kCurveLine: MirrorLine(*CurveLine(c), q, n, CurveLine(c)); break;
    case kCurveArc: MirrorArc(*CurveArc(c), q, n, CurveArc(c)); break;
    case kCurvePcurve: MirrorPcurve(CurvePcurve(c), q, n); break;
    default: return c;
  }
  UpdateCurveBox(c);
  return c;
}

}  // namespace orvel
