// Segment-in-region test of the pocketing drivers: the segment is cut at every crossing with the
// region's edges and a point of each piece is classified.
#include "geomkernel/pocketing/PocketSupport.h"

#include <algorithm>
#include <vector>

#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/curves/CurveIntersect.h"
#include "geomkernel/curves/CurveIntersection.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/loops/RegionRayIndex.h"
#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

bool SegmentInsideRegion(const RegionRayIndex& region, const GeoPoint& a, const GeoPoint& b) {
  if (!region.region()) return false;
  if (region.Classify(a) == kPointOutside) return false;
  if (PointsCoincide(a, b)) return true;
  if (region.Classify(b) == kPointOutside) return false;
  GeoCurve* seg = NewLineCurve(a, b);
  if (!seg) return false;
  GeoBox box;
  BoxFromPoint(&box, a);
  BoxAddPoint(&box, b);
  std::vector<double> ts{0.0, 1.0};
  GeoList* hits = ListNew();
  // Only the edges whose boxes meet the segment's can cut it.
  std::vector<const GeoEdge*> near;
  region.EdgesMeeting(box, GeoTolerance, &near);
  for (const GeoEdge* e : near) {
    if (!hits) break;
    if (!e->curve || !BoxesOverlapTol(box, e->curve->box)) continue;
    IntersectCurves(seg, e->curve, hits);
    for (GeoListNode* n = ListFirst(hits); n; n = ListNext(n)) {
      auto* x = static_cast<CurveIntersection*>(ListData(n));
      ts.push_back(std::clamp(x->t1, 0.0, 1.0));
    }
    ListFreeWith(hits, FreeIntersection);
    hits = ListNew();
  }
  ListFree(hits);
  FreeCurve(seg);
  std::sort(ts.begin(), ts.end());
  for (size_t i = 1; i < ts.size(); ++i) {
    if (ts[i] - ts[i - 1] <= GeoResolution) continue;
    GeoPoint m;
    LerpPoints(a, b, 0.5 * (ts[i] + ts[i - 1]), &m);
    if (region.Classify(m) == kPointOutside) return false;
  }
  return true;
}

}  // namespace orvel
