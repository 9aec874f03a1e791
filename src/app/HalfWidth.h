// Full-width to half-width conversion of Shift-JIS text, the inverse of the stroke font's width
// table (ToFullWidthChar), so that typed values may use full-width digits and signs.
#pragma once

#include <optional>
#include <string>

namespace orvel {

/// The half-width byte whose full-width code is code (ASCII searched first, so the full-width
/// blank gives 0x20), or nullopt when code has no half-width form.
std::optional<unsigned char> ToHalfWidthChar(unsigned code);

/// Replaces every double-byte character that has a half-width form by that byte; other
/// double-byte characters and all single bytes stay. A lead byte at the very end is kept.
void ToHalfWidth(std::string& cp932);

}  // namespace orvel
