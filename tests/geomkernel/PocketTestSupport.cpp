// Shapes and scaffolding for the pocketing tests.
#include "PocketTestSupport.h"

#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopRepairs.h"
#include "geomkernel/offsets/RegionOffset.h"

namespace orvel::test {

// Builds the pockets, tool-centre regions and options that the pocketing tests start from, and
// lists the kinds of a finished toolpath for comparison. The outer loop comes first in its region
// and the islands follow in the order given, which tests rely on when they pick an island by
// position. The lists and options returned belong to the caller.
GeoList* PocketOf(const Polygon& outer, const std::vector<Polygon>& islands) {
  GeoList* out = ListNew();
  GeoRegion* r = PolygonRegion(outer.data(), static_cast<int>(outer.size()));
  for (const Polygon& isl : islands) {
    GeoLoop* l = PolygonLoop(isl.data(), static_cast<int>(isl.size()));
    OrientLoop(l, false);
    l->owner = r;
    ListAppend(r->loops, l);
  }
  ListAppend(out, r);
  return out;
}

Polygon Rect(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

GeoList* ToolCentreRegions(const GeoList* pocket, double radius) {
  // A negative distance shrinks: a 20 x 10 pocket with radius 2 leaves 16 x 6 for the tool centre.
  return OffsetRegionList(pocket, -radius, nullptr, nullptr);
}

PocketOptions* MillingOptions(double step, double radius, double angle) {
  PocketOptions* o = NewPocketOptions();
  SetPocketStepOver(o, step);
  SetPocketAngle(o, 0);
  SetPocketToolRadius(o, radius);
  SetPocketLinkLevels(o, 1);
  SetPocketReservedFlag(o, 1);
  SetPocketCleanup(o, 0);
  // In radians; being set last, it replaces the 0 above.
  SetPocketAngle(o, angle);
  return o;
}

int CountKind(const Toolpath* t, ToolpathKind kind) {
  int n = 0;
  for (GeoListNode* e = ListFirst(t->elements); e; e = ListNext(e)) n += NodeElement(e)->kind == kind;
  return n;
}

std::vector<ToolpathKind> Kinds(const Toolpath* t) {
  std::vector<ToolpathKind> k;
  for (GeoListNode* e = ListFirst(t->elements); e; e = ListNext(e))
    k.push_back(static_cast<ToolpathKind>(NodeElement(e)->kind));
  return k;
}

}  // namespace orvel::test
