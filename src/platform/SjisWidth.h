// Half-width ⇄ full-width conversion of Shift-JIS (CP932) texts and their control-character
// clean-up. One width table pairs every printable ASCII character and every half-width
// katakana/punctuation byte (0xA0-0xDF) with its full-width double-byte code; both directions
// use it, the ASCII part first. Texts are CP932 bytes; a lead byte and the byte after it are
// always one character (a trail byte may be 0x5C or look like a control character).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvel {

/// True for a byte that starts a double-byte character when reading text (0x81-0x9F, 0xE0-0xFF).
constexpr bool IsTextLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || b >= 0xE0; }

/// Reads the character at pos (a double-byte code, or a single byte as it is) and moves pos past
/// it. Nothing at the end of the text: the end of the view, a NUL byte, or a lead byte with
/// nothing after it (the text stops there rather than read past its end).
std::optional<unsigned> NextSjisChar(std::string_view text, std::size_t& pos);

/// The full-width code (lead byte × 256 + trail byte) of 0x20-0x7E and 0xA0-0xDF; any other
/// code is returned unchanged.
std::uint16_t ToFullWidthChar(std::uint8_t code);
/// Double-byte characters copied, single bytes made full-width; the text ends before the
/// first single byte that has no full-width form (control characters, 0x7F, 0x80, 0xFD-0xFF).
std::string StringToFullWidth(std::string_view text);
/// As StringToFullWidth, but a single byte that has no full-width form becomes the full-width
/// blank: one cell, as the stroke texts leave for it, so a text drawn in a font keeps its tail.
/// The text still ends at a NUL byte or at a lead byte with nothing after it.
std::string StringToFullWidthWhole(std::string_view text);
/// The half-width byte whose full-width code is code (ASCII first, so 0x8140 gives a blank);
/// nullopt when the code has no half-width form.
std::optional<std::uint8_t> ToHalfWidthChar(std::uint16_t code);
/// Replaces every double-byte character that has a half-width form by that byte.
void ToHalfWidth(std::string& text);
/// Ends the text at its first single-byte control character (below 0x20, or 0x7F).
void CutAtControl(std::string& text);
/// The text up to, not including, the first single-byte control character or byte that is
/// neither printable ASCII nor half-width katakana (0x80, 0xA0, 0xFD-0xFF). A lead byte with
/// no byte after it also ends the copy.
std::string ReplaceControlChars(std::string_view source);
/// count blanks, at most 255; a count below 1 gives the empty text.
std::string SpaceString(int count);

}  // namespace orvel
