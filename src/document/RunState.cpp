// The program-wide RunState and CurrentAttributes, and the string-limit rule.
#include "document/RunState.h"

namespace orvel {

RunState& TheRunState() {
  static RunState state;
  return state;
}

CurrentAttributes& TheCurrentAttributes() {
  static CurrentAttributes attributes;
  return attributes;
}

std::int32_t StringLimitForMemory(std::int32_t memory) {
  // 0.3 is not exact in binary and lies just below 0.3, so the product of a multiple of 10
  // lands just below the integer and truncates one lower; other values keep their floor.
  // (3·M − 1) div 10 gives exactly those results for every M ≥ 1.
  if (memory <= 0) return 0;
  return static_cast<std::int32_t>((3 * static_cast<std::int64_t>(memory) - 1) / 10);
}

}  // namespace orvel
