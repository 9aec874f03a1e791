// A curve or hatching element read whole from the chain of records it occupies: its points or
// segments in record order, each record contributing as many as its count says (at most 8
// points or 4 segments), the chain followed while the continuation bits are set and within the
// entity count. Every output and writer of these kinds reads them so.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "document/Drawing.h"

namespace orvel {

inline constexpr int kCurvePointsPerRecord = 8;
inline constexpr int kHatchSegmentsPerRecord = 4;

/// Every point of the curve chain that starts at first.
std::vector<FloatPoint> CurveChainPoints(const Drawing& doc, std::int32_t first);

/// The last record of the hatching chain that starts at first: the first record from there
/// whose continuation bit is clear, or the last entity.
std::int32_t HatchChainEnd(const Drawing& doc, std::int32_t first);

/// The last record of the element drawn from first: a curve's or hatching's chain end, else
/// first itself.
std::int32_t ElementEnd(const Drawing& doc, std::int32_t first);

/// Each segment of the hatching chain that starts at index; index is left on the chain's last
/// record.
void ForEachHatchSegment(const Drawing& doc, int& index,
                         const std::function<void(const FloatSegment&)>& visit);

}  // namespace orvel
