// AxisExtreme records.
#include "geomkernel/curves/CurveParam.h"

#include "geomkernel/numerics/GeoAlloc.h"
#include "geomkernel/numerics/GeoList.h"

namespace orvel {

// Builds an extreme record on the heap and passes it to the list, freeing it again if the append
// fails, so a false return leaves nothing allocated.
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
