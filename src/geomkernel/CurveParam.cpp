// AxisExtreme records.
#include "geomkernel/CurveParam.h"

#include "geomkernel/GeoAlloc.h"
#include "geomkernel/GeoList.h"

namespace orvel {

bool AppendAxisExtreme(GeoList* list, double t, int j, double value, int sign) {
  auto* r = static_cast<AxisExtreme*>(GeoAlloc(sizeof(AxisExtreme)));
  if (!r) return false;
  *r = AxisExtreme{CurveParam{t, j}, value, sign};
  if (!ListAppend(list, r)) {
    GeoFree(r);
    return false;
  }
  return true;
}

void FreeAxisExtreme(void* record) { GeoFree(record); }

}  // namespace orvel
