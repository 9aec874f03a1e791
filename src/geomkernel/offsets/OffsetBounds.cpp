// The area an offset result may have.
#include "geomkernel/offsets/OffsetBounds.h"

#include <cmath>

#include "geomkernel/curves/CurveQueries.h"
#include "geomkernel/curves/CurveSupport.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

namespace {

constexpr double kPi = 3.141592653589793;
// Relative rounding of summed areas, far above that of the sums themselves.
constexpr double kAreaRounding = 1e-9;

// The area, per square of the distance, that fills the gap at a corner turning by theta
// towards the gap: the round corner's sector, or the polygon the corner style cuts round it
// (PolygoniseCorner: three points for style 1 but past a half turn, four otherwise).
double CornerFan(double theta, const OffsetParams* params) {
  const int style = params ? params->cornerStyle : 0;
  if (style == 0) return theta / 2;
  if (style == 1 && theta < kPi * (1 - 1e-9)) return std::tan(theta / 2);
  return 2 * std::tan(theta / 4);
}

struct LoopMeasure {
  double length = 0;
  double fans = 0;  // the gap fans, per square of the distance
};

// The length of a closed loop and its gap fans for an offset towards `side` (+1 right, -1
// left); false where a curve's turning is not known.
bool MeasureLoop(const GeoLoop* loop, int side, const OffsetParams* params, LoopMeasure* out) {
  if (!loop || !loop->closed || ListCount(loop->edges) == 0) return false;
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
    const GeoEdge* e = NodeEdge(n);
    const GeoCurve* c = e->curve;
    if (!IsLineCurve(c) && !IsArcCurve(c)) return false;
    const double len = CurveLength(c);
    if (!std::isfinite(len)) return false;
    out->length += len;
    if (IsArcCurve(c)) {
      double k = 0;
      CurveParam mid;
      if (!EdgeMidParam(e, &mid) || !CurveCurvature(c, mid, &k)) return false;
      // A left turn (counter-clockwise along the travel) opens a gap for an offset to the right.
      const double turn = k * len * (e->sense < 0 ? -1 : 1);
      if (turn * side > 0) out->fans += std::fabs(turn) / 2;
    }
    const GeoEdge* f = NextEdge(e);
    GeoPoint te, tf;
    if (!f || !EdgeEndTangent(e, &te) || !EdgeStartTangent(f, &tf)) return false;
    const double turn = std::atan2(te.x * tf.y - te.y * tf.x, te.x * tf.x + te.y * tf.y);
    if (turn * side > 0) out->fans += CornerFan(std::fabs(turn), params);
  }
  return out->length > 0;
}

OffsetAreaRange RangeFor(double area, double d, const LoopMeasure& m) {
  const double change = m.length * std::fabs(d) + d * d * m.fans;
  return d > 0 ? OffsetAreaRange{area, area + change} : OffsetAreaRange{area - change, area};
}

}  // namespace

bool LoopOffsetAreaRange(const GeoLoop* loop, double d, const OffsetParams* params, OffsetAreaRange* out) {
  if (params && ListCount(params->overrides) > 0) return false;
  LoopMeasure m;
  if (!MeasureLoop(loop, d > 0 ? 1 : -1, params, &m)) return false;
  *out = RangeFor(LoopSignedArea(loop), d, m);
  return true;
}

bool RegionOffsetAreaRange(const GeoRegion* region, double d, const OffsetParams* params, OffsetAreaRange* out) {
  if (!region || ListCount(region->loops) == 0 || (params && ListCount(params->overrides) > 0)) return false;
  LoopMeasure m;
  for (GeoListNode* n = ListFirst(region->loops); n; n = ListNext(n))
    if (!MeasureLoop(NodeLoop(n), d > 0 ? 1 : -1, params, &m)) return false;
  *out = RangeFor(RegionArea(region), d, m);
  return true;
}

bool OffsetAreaWithin(const OffsetAreaRange& range, double area, double sourceLength, double resultLength) {
  const double slack = 4 * GeoMergeFactor * GeoTolerance * (sourceLength + resultLength) +
                       kAreaRounding * (std::fabs(range.low) + std::fabs(range.high) + std::fabs(area));
  return area >= range.low - slack && area <= range.high + slack;
}

double LoopLength(const GeoLoop* loop) {
  double len = 0;
  for (GeoListNode* e = ListFirst(loop ? loop->edges : nullptr); e; e = ListNext(e)) len += CurveLength(NodeEdge(e)->curve);
  return len;
}

double LoopListLength(const GeoList* loops) {
  double len = 0;
  for (GeoListNode* n = ListFirst(loops); n; n = ListNext(n)) len += LoopLength(NodeLoop(n));
  return len;
}

double SummedRegionArea(const GeoList* regions) {
  double a = 0;
  for (GeoListNode* n = ListFirst(regions); n; n = ListNext(n)) a += RegionArea(NodeRegion(n));
  return a;
}

double RegionListLength(const GeoList* regions) {
  double len = 0;
  for (GeoListNode* n = ListFirst(regions); n; n = ListNext(n)) len += LoopListLength(NodeRegion(n)->loops);
  return len;
}

}  // namespace orvel
