// Byte limits on Shift-JIS (CP932) text: cutting a text to a number of bytes without
// splitting a double-byte character, and ending it at an embedded NUL.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvel {

/// The longest prefix of text of at most maxBytes bytes that ends on a character boundary
/// and holds no NUL (a NUL ends the text).
std::string CutShiftJis(std::string_view text, std::size_t maxBytes);

}  // namespace orvel
