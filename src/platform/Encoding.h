// Conversion between the Shift-JIS (code page 932) bytes that drawings and files keep and the
// UTF-8 the desktop shows. Uses iconv's "CP932", which differs from "SHIFT_JIS" on ～ － ￢ and
// the NEC rows. Bytes that do not convert become '?' (never dropped silently, never a crash).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvel {

/// CP932 bytes → UTF-8 text.
std::string Cp932ToUtf8(std::string_view cp932);
/// UTF-8 text → CP932 bytes.
std::string Utf8ToCp932(std::string_view utf8);
/// UTF-8 text → CP932 bytes, or nullopt when a character has no CP932 form or the UTF-8 is
/// damaged: for text the user typed, which must never be stored with '?' in its place.
std::optional<std::string> Utf8ToCp932Exact(std::string_view utf8);

/// UTF-16 text (as text controls hold it) → UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);
/// UTF-8 → UTF-16; a damaged sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);

/// True for a Shift-JIS lead byte (0x81-0x9F, 0xE0-0xFC).
constexpr bool IsSjisLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

/// Shift-JIS text with its single-byte letters a-z made A-Z, as names are compared; the trail
/// byte of a double-byte character stays as it is (it may lie in 'a'-'z').
std::string UpperCp932(std::string_view text);

}  // namespace orvel
