// Start preparation of the zigzag engine: where the first cell is entered.
#include "geomkernel/ZigzagEngine.h"

#include "geomkernel/GeoList.h"

namespace orvel {

bool FindOpenSideEntry(const GeoRegion*, GeoList*, const GeoPoint*, GeoPoint*) { return false; }

// Until the start cases are built: the first cell starts at its own start.
bool PrepareZigzagStart(GeoList* cells, const GeoPoint*, bool, const GeoPoint&, GeoList*) {
  GeoListNode* first = ListFirst(cells);
  if (!first) return false;
  GeoLoop* cell = NodeLoop(first);
  GeoListNode* a = ListFirst(cell->edges);
  GeoListNode* b = ListLast(cell->edges);
  if (!a || !b) return false;
  NodeEdge(a)->flags |= kZzStart | kZzMarkStart;
  NodeEdge(b)->flags |= kZzStart | kZzMarkEnd;
  cell->flags |= kZzStart;
  return true;
}

}  // namespace orvel
