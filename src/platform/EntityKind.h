// Classification of EntityType codes into shapes (0-15), dimensions (16-31) and texts (32-47:
// notes, leader notes, leader arrows, balloons).
#pragma once

namespace orvel {

constexpr bool IsShapeKind(int code) { return code < 16; }
constexpr bool IsDimensionKind(int code) { return code >= 16 && code < 32; }
constexpr bool IsTextKind(int code) { return code >= 32 && code < 48; }

}  // namespace orvel
