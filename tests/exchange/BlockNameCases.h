// Block names a reference names and the blocks it finds, for both DXF import roads: DXF and
// DWG compare names without regard to the case of ASCII letters, and a double-byte character
// stays itself (full-width "ＤＯＯＲ" is not "DOOR"; katakana whose Shift-JIS second bytes are
// the letters 'a' and 'A' are two characters).
#pragma once

namespace orvel::test {

struct BlockNameCase {
  const char* block;
  const char* reference;
  bool found;
};

inline constexpr BlockNameCase kBlockNameCases[] = {
    {"Door", "DOOR", true},
    {"door", "DoOr", true},
    {"DOOR", "DOOR", true},
    {"\x82\x63\x82\x6E\x82\x6E\x82\x71", "DOOR", false},  // ＤＯＯＲ
    {"\x82\x84\x82\x8F", "\x82\x63\x82\x6E", false},        // ｄｏ, ＤＯ
    {"\x83\x61", "\x83\x41", false},                            // ヂ, ア
    {"\x83\x61", "\x83\x61", true}};

}  // namespace orvel::test
