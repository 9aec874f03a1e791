// The area an offset result may have.
#include "geomkernel/offsets/OffsetBounds.h"

#include <cmath>
#include <numbers>

#include "geomkernel/curves/CurveQueries.h"
#include "geomkernel/curves/CurveSupport.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/numerics/GeoTolerance.h"
#include "geomkernel/offsets/RawOffset.h"

namespace orvel {

namespace {

// Merge distances, per unit of length, that closed joints and merged ends move a boundary by.
constexpr double kBoundaryShiftMerges = 4;

// The area, per square of the distance, that fills the gap at a corner turning by theta
// towards the gap: the round corner's sector, or the polygon the corner style cuts round it
// (PolygoniseCorner: three points for style 1 but past a half turn, four otherwise).
double CornerFan(double theta, const OffsetParams* params) {
  const int style = params ? params->cornerStyle : 0;
  if (style == 0) return theta / 2;
  if (style == 1 && theta < std::numbers::pi * (1 - kRelativeSlack)) return std::tan(theta / 2);
  return 2 * std::tan(theta / 4);
}

struct LoopMeasure {
  double length = 0;
  double fans = 0;     // the gap fans, per square of the distance
  double gapTurn = 0;  // the turning towards the gap, corners and arcs
};

// The length of a closed loop and its gap fans for an offset towards `side` (+1 right, -1
// left); false where a curve's turning is not known.
bool MeasureLoop(const GeoLoop* loop, int side, const OffsetParams* params, LoopMeasure* out) {
  if (!loop || !loop->closed || ListCount(loop->edges) == 0) return false;
  // Each edge's start tangent is taken once: as the next edge's at one joint, and kept for the
  // joint after (a line's end tangent is its start tangent).
  GeoPoint firstStart, start;
  if (!EdgeStartTangent(LoopFirstEdge(loop), &firstStart)) return false;
  start = firstStart;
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
      if (turn * side > 0) {
        out->fans += std::fabs(turn) / 2;
        out->gapTurn += std::fabs(turn);
      }
    }
    GeoPoint te = start, tf = firstStart;
    if (IsArcCurve(c) && !EdgeEndTangent(e, &te)) return false;
    if (ListNext(n) && !EdgeStartTangent(NodeEdge(ListNext(n)), &tf)) return false;
    start = tf;
    // The turn the raw offset takes: past the reversal at a fold's tip, where its corner fans
    // the long way round.
    double turn = std::atan2(te.x * tf.y - te.y * tf.x, te.x * tf.x + te.y * tf.y);
    GeoPoint ue, uf;
    if ((turn < -std::numbers::pi / 2 || turn > std::numbers::pi / 2) && NormaliseVector(te, &ue) &&
        NormaliseVector(tf, &uf)) {
      const uint8_t way =
          OffsetTurn(e, ListNext(n) ? NodeEdge(ListNext(n)) : LoopFirstEdge(loop), ue, uf);
      if (way != TurnSmooth && (way == TurnLeft) != (turn > 0))
        turn -= std::copysign(2 * std::numbers::pi, turn);
    }
    if (turn * side > 0) {
      out->fans += CornerFan(std::fabs(turn), params);
      out->gapTurn += std::fabs(turn);
    }
  }
  return out->length > 0;
}

}  // namespace

bool LoopOffsetAreaRange(const GeoLoop* loop, double d, const OffsetParams* params, OffsetAreaRange* out) {
  if (params && ListCount(params->overrides) > 0) return false;
  LoopMeasure m;
  if (!MeasureLoop(loop, d > 0 ? 1 : -1, params, &m)) return false;
  const double area = LoopSignedArea(loop);
  const double change = m.length * std::fabs(d) + d * d * m.fans;
  // The result's boundary runs along the source and round the gaps (a corner polygon is at
  // most twice its arc): within the source's length plus twice the gaps' arcs.
  const double lengths = 2 * m.length + 2 * std::fabs(d) * m.gapTurn;
  *out = d > 0 ? OffsetAreaRange{area, area + change, lengths} : OffsetAreaRange{area - change, area, lengths};
  return true;
}

void AddOffsetAreaRange(OffsetAreaRange* sum, const OffsetAreaRange& loop) {
  sum->low += loop.low;
  sum->high += loop.high;
  sum->lengths += loop.lengths;
}

bool OffsetAreaWithin(const OffsetAreaRange& range, double area) {
  const double slack =
      kBoundaryShiftMerges * GeoMergeFactor * GeoTolerance * range.lengths +
      kRelativeSlack * (std::fabs(range.low) + std::fabs(range.high) + std::fabs(area));
  return area >= range.low - slack && area <= range.high + slack;
}

double SummedRegionArea(const GeoList* regions) {
  double a = 0;
  for (GeoListNode* n = ListFirst(regions); n; n = ListNext(n)) a += RegionArea(NodeRegion(n));
  return a;
}

}  // namespace orvel
