// Shape builders shared by the loop and region tests.
#include "LoopTestSupport.h"

#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/loops/LoopRepairs.h"

namespace orvel::test {

// Regions that overlap are counted once each, so the sum equals the covered area only for disjoint
// regions; an empty list gives 0.
double RegionListArea(const GeoList* regions) {
  double a = 0;
  for (GeoListNode* n = ListFirst(regions); n; n = ListNext(n)) a += RegionArea(NodeRegion(n));
  return a;
}

GeoLoop* PolyLoop(const std::vector<GeoPoint>& pts) {
  return PolygonLoop(pts.data(), static_cast<int>(pts.size()));
}

// Points may run either way round: the outer loop is turned counter-clockwise and islands
// clockwise, so island areas count negative. Square(0, 0, 10) with island Square(4, 4, 2) gives
// 100 - 4 = 96.
GeoRegion* PolyRegion(const std::vector<GeoPoint>& outer,
                      const std::vector<std::vector<GeoPoint>>& islands) {
  GeoLoop* o = PolyLoop(outer);
  OrientLoop(o, true);
  GeoList* loops = ListNew();
  ListAppend(loops, o);
  for (const auto& isl : islands) {
    GeoLoop* l = PolyLoop(isl);
    OrientLoop(l, false);
    ListAppend(loops, l);
  }
  return NewRegion(loops);
}

GeoLoop* PolyLoopOpen(const std::vector<GeoPoint>& pts) {
  GeoLoop* l = NewLoop(nullptr, nullptr);
  // Writing i + 1 < size() rather than i < size() - 1 keeps an empty list from wrapping the
  // unsigned count.
  for (size_t i = 0; i + 1 < pts.size(); ++i)
    AddEdgeForCurve(l, NewLineCurve(pts[i], pts[i + 1]), 1, TurnUnknown, true);
  return l;
}

std::vector<GeoPoint> Square(double x, double y, double size) {
  return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
}

}  // namespace orvel::test
