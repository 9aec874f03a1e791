// Code pages of imported drawings: the Windows code page a DXF/DWG code-page name stands for,
// and the conversion of 8-bit drawing text to wide (UTF-16) text. Seven single-byte code pages
// have built-in tables; every other code page converts through iconv's "CP<n>". The system's
// own 8-bit code page (what the program keeps in drawings) is Shift-JIS, code page 932.
#pragma once

#include <string>
#include <string_view>

namespace orvel {

/// The 8-bit code page of the program's own texts.
inline constexpr int kSystemCodePage = 932;

/// Code pages whose bytes 0x00-0x7F convert to the same ASCII characters.
inline constexpr int kAsciiIdentityCodePages[] = {932, 936, 949, 950, 1250, 1251, 1252,
                                                   1253, 1254, 1255, 1256, 1257};

/// Code page of a name compared in upper case: "ANSI_n" → n, "DOSn" → n, "ISOa-b" → 28590 + b
/// for a = 8859, else a; anything else 0.
int GetDWGCodePageByName(std::string_view Name);
/// Text of code page 874 or 1250-1257 as wide text, one character per byte (0 for undefined
/// bytes); empty for other code pages.
std::u16string StrToUnicode(int CodePage, std::string_view Text);
/// The built-in table of a single-byte code page, nullptr when there is none.
const char16_t* SingleByteCodePageTable(int CodePage);
/// Text of any code page (0 meaning the system code page) as wide text, as the platform's
/// multi-byte conversion does: bytes that do not convert become '?'. Empty when the code page
/// is unknown.
std::u16string MultiByteToWide(int CodePage, std::string_view Text);
/// Wide text in the system code page; characters without a form there become '?'.
std::string WideToAnsi(std::u16string_view Text);

}  // namespace orvel
