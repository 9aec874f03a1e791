// The two constant tables of the built-in stroke font, defined in the generated
// StrokeFontData.cpp (written by tools/strokefont/generate, never edited by hand).
#pragma once

#include <cstddef>
#include <cstdint>

#include "annotation/StrokeFont.h"

namespace orvel {

/// Byte offset into kStrokeFontData of the glyph of lowered code 0x813F + i.
extern const std::uint32_t kStrokeFontIndex[kStrokeFontIndexSize];
/// The stroke points of all glyphs, 2 bytes each; kStrokeFontDataSize bytes.
extern const std::uint8_t kStrokeFontData[];
extern const std::size_t kStrokeFontDataSize;

}  // namespace orvel
