// Band regions of curves and loops.
#include "geomkernel/offsets/BandRegions.h"

#include <initializer_list>

#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/curves/CurveOffset.h"
#include "geomkernel/curves/CurveOps.h"
#include "geomkernel/loops/LoopChaining.h"
#include "geomkernel/numerics/GeoTolerance.h"
#include "geomkernel/offsets/RegionBoolean.h"

namespace orvel {

// Builds strips beside curves by offsetting them and joining the offsets to closing pieces, either
// directly as a loop or through region chaining. A loop's bands are made edge by edge, then can be
// merged as a test of whether their union succeeds. Curves, lists and regions are passed by raw
// pointer, so whatever a container does not take is freed on the spot.
GeoLoop* SegmentBandLoop(const GeoPoint& p0, const GeoPoint& p1, double d) {
  GeoCurve* line = NewLineCurve(p0, p1);
  if (!line) return nullptr;
  GeoCurve* plus = nullptr;
  GeoCurve* minus = nullptr;
  GeoCurve* startCap = nullptr;
  GeoCurve* endCap = nullptr;
  OffsetCurveBothSides(line, d, &plus, &minus, &startCap, &endCap);
  FreeCurve(line);
  // All four pieces are needed; if one is absent, or the loop cannot be made, those that exist are
  // freed below.
  GeoLoop* loop = plus && minus && startCap && endCap ? NewLoop(nullptr, nullptr) : nullptr;
  if (!loop) {
    for (GeoCurve* c : {plus, minus, startCap, endCap}) FreeCurve(c);
    return nullptr;
  }
  // The -d side runs backward so that the four pieces chain end to start.
  const struct {
    GeoCurve* curve;
    int sense;
  } parts[] = {{plus, 1}, {endCap, 1}, {minus, -1}, {startCap, 1}};
  for (const auto& p : parts) {
    if (!AddEdgeForCurve(loop, p.curve, p.sense, TurnUnknown, true)) FreeCurve(p.curve);
  }
  UpdateLoopClosed(loop);
  return loop;
}

GeoRegion* EdgeBandRegion(const GeoEdge* edge, double d) {
  if (!edge || !edge->curve) return nullptr;
  // The edge's sense is not consulted: the side d falls on follows the curve's own direction.
  const GeoCurve* c = edge->curve;
  GeoPoint s, ts, e, te, us, ue;
  // Unit tangents make the closing normals exactly d long, so that they reach the offset curve's
  // ends.
  if (!CurveStartPointTangent(c, &s, &ts) || !CurveEndPointTangent(c, &e, &te) ||
      !NormaliseVector(ts, &ts) || !NormaliseVector(te, &te))
    return nullptr;
  GeoList* curves = ListNew();
  if (!curves) return nullptr;
  GeoCurve* parts[] = {CopyCurve(c), NewLineCurve(s, *PointRightOf(s, ts, d, &us)),
                       NewLineCurve(e, *PointRightOf(e, te, d, &ue)), OffsetCurve(c, d)};
  for (GeoCurve* p : parts)
    if (p && !ListAppend(curves, p)) FreeCurve(p);
  // The gap allowed between ends is ten resolutions, as the offset's ends and the normals' ends
  // are computed separately.
  GeoRegion* r = RegionFromCurves(curves, nullptr, 10 * GeoResolution);
  ListFreeWith(curves, FreeCurve);  // pieces the chaining did not take
  return r;
}

GeoList* LoopBandRegions(const GeoLoop* loop, double d) {
  GeoList* out = ListNew();
  if (!out || !loop) return out;
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
    GeoRegion* r = EdgeBandRegion(NodeEdge(n), d);
    // The list owns the regions it accepts, and the caller frees them with it.
    if (r && !ListAppend(out, r)) FreeRegion(r);
  }
  return out;
}

GeoList* UniteLoopBands(const GeoLoop* loop, double d, GeoList* out) {
  GeoList* bands = LoopBandRegions(loop, d);
  // The merged regions serve only to show that the union can be made; both lists are freed
  // whatever the outcome.
  GeoList* merged = bands ? MergeOverlappingRegions(bands, nullptr) : nullptr;
  FreeRegionList(merged);
  FreeRegionList(bands);
  // A union that could not be made is a failure of this routine too.
  return bands && merged ? out : nullptr;
}

}  // namespace orvel
