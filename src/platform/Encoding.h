// Conversion between the Shift-JIS (code page 932) bytes that drawings and files keep and the
// UTF-8 the desktop shows. Uses iconv's "CP932", which differs from "SHIFT_JIS" on ～ － ￢ and
// the NEC rows. Bytes that do not convert become '?' (never dropped silently, never a crash).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvel {

/// The byte-order mark some writers put before the first line of a UTF-8 file.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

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

/// A block or table name of a DXF or DWG file as those formats compare names: its ASCII letters
/// made upper case, nothing else (full-width letters stay as they are). A name that is valid
/// UTF-8 (a newer file's) is changed byte by byte, no byte of its other characters being ASCII;
/// any other is taken as Shift-JIS (UpperCp932), whose second bytes may lie in 'a'-'z'.
std::string UpperExchangeName(std::string_view name);

}  // namespace orvel
