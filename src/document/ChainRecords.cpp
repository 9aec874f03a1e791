// Reading curve and hatching chains.
#include "document/ChainRecords.h"

#include <algorithm>

namespace orvel {

std::vector<FloatPoint> CurveChainPoints(const Drawing& doc, std::int32_t first) {
  std::vector<FloatPoint> points;
  const std::int32_t last = doc.ChainEnd(first);
  for (std::int32_t r = first; r <= last; ++r) {
    // Capped at the points a record holds, whatever its count says: a count of 11 would still read
    // only points 0 to 7.
    const int n = std::min(doc.Header(r).ChainCount(), kCurvePointsPerRecord);
    for (int k = 0; k < n; ++k) points.push_back(GetCurvePoint(doc.Geometry(r), k));
  }
  return points;
}

// Reads the header of first before the bound is tested, so first must be a valid entity index.
std::int32_t HatchChainEnd(const Drawing& doc, std::int32_t first) {
  std::int32_t last = first;
  while (doc.Header(last).Continues() && last + 1 < doc.Count()) ++last;
  return last;
}

std::int32_t ElementEnd(const Drawing& doc, std::int32_t first) {
  switch (doc.Header(first).Type()) {
    case kEntityCurve: return doc.ChainEnd(first);
    case kEntityHatching: return HatchChainEnd(doc, first);
    default: return first;
  }
}

void ForEachHatchSegment(const Drawing& doc, int& index,
                         const std::function<void(const FloatSegment&)>& visit) {
  const std::int32_t last = HatchChainEnd(doc, index);
  // The caller's own index advances here, so during visit it names the record being read.
  for (; index <= last; ++index) {
    const int count = std::min(doc.Header(index).ChainCount(), kHatchSegmentsPerRecord);
    for (int j = 0; j < count; ++j) visit(GetHatchSegment(doc.Geometry(index), j));
  }
  // The loop ends one past the chain, at 8 for records 5 to 7; back at 7, a caller's ++index
  // reaches the next element.
  index = last;
}

}  // namespace orvel
