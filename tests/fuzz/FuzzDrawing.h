// The drawings of the fuzz targets: small limits, so that a run is quick.
#pragma once

#include "document/Drawing.h"

namespace orvel::fuzz {

inline constexpr DrawingLimits kFuzzLimits{64, 40};

/// An allocated, reset drawing of kFuzzLimits (kept for the fuzzer's life).
inline Drawing* NewFuzzDrawing() {
  auto* d = new Drawing(kFuzzLimits);
  d->Allocate();
  d->Reset();
  return d;
}

}  // namespace orvel::fuzz
