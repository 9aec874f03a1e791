// ToFullWidth: the viewer panel's full-width form of a text, used by its drawing-file reader
// for dimension texts. Shift-JIS (CP932) bytes in and out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvel {

/// The room of the converted text, bytes (the terminating zero not counted).
inline constexpr std::size_t kFullWidthMaxBytes = 255;

/// Printable ASCII and half-width katakana made full-width, double-byte characters kept; the
/// text ends at a control character, and after the last whole character within kFullWidthMaxBytes.
std::string ToFullWidth(std::string_view text);

}  // namespace orvel
