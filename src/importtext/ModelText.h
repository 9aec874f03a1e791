// Text helpers of the imported-drawing model: locale-independent number reading, hexadecimal
// handles, name lookup, line reading from a DXF text with CR, LF or CR LF line ends, the
// substitution of the %% codes of DXF texts, and the few path helpers of the font search.
// Texts are bytes (code page of the drawing); letter case is folded for ASCII letters only, so
// the bytes of double-byte characters are never changed.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>


namespace orvel {

/// S as a decimal number with "." and an optional exponent; when S is not a number as a whole,
/// the part before the first character that stops the reading; Default when that gives nothing.
double ConvToFloatDef(std::string_view S, double Default);
/// True, with the value in V, when S as a whole is one plain finite decimal (a digit, "-" or
/// "." first): what ConvToFloatDef gives then, and such a text never names a number that is
/// none.
bool ReadPlainDecimal(std::string_view S, double& V);
/// True when S names a number no double holds: "nan", "inf" or "infinity" in any case (with
/// sign), a "1.#INF"-style form, or a decimal beyond the range of double. ConvToFloatDef
/// reads such a text as its Default.
bool NamesNonFiniteNumber(std::string_view S);
/// S as a hexadecimal integer of up to 32 bits (leading blanks allowed); Default otherwise.
std::int32_t StringHexToIntDef(std::string_view S, std::int32_t Default);
/// S as a decimal 32-bit integer with optional sign; Default otherwise.
std::int32_t StrToIntDef(std::string_view S, std::int32_t Default);
/// Index of the first of Names[0..High] equal to S (case-sensitive); High + 1 when none.
int StrIndex(std::string_view S, std::span<const std::string_view> Names, int High);
/// First occurrence of Sub in [Text, End); nullptr when absent, Sub empty or Text not before End.
const char* StrPos(const char* Text, std::string_view Sub, const char* End);
/// The characters from Cursor up to the next CR or LF (or End); Cursor moves past the line end,
/// a CR LF pair counting as one. At End the line is empty and Cursor stays.
inline std::string_view ReadSourceLine(const char*& Cursor, const char* End) {
  if (!Cursor || Cursor >= End) return {};
  const char* start = Cursor;
  const char* p = start;
  while (p < End && *p != '\r' && *p != '\n') ++p;
  const std::string_view line(start, std::size_t(p - start));
  if (p < End) {
    if (*p == '\r' && p + 1 < End && p[1] == '\n') p += 2;
    else ++p;
  }
  Cursor = p;
  return line;
}

/// S without leading and trailing blanks and control characters.
std::string_view TrimView(std::string_view S);
/// ASCII upper case.
std::string UpperCase(std::string_view S);
/// Equal without regard to ASCII letter case.
bool SameText(std::string_view A, std::string_view B);
/// Position of Sub in S without regard to ASCII letter case; npos when absent.
std::size_t FindNoCase(std::string_view S, std::string_view Sub, std::size_t From = 0);
/// Every occurrence of Old (any letter case) replaced by New, left to right.
std::string ReplaceAnsi(std::string_view S, std::string_view Old, std::string_view New);
/// The %% code substitutions applied to every TEXT value and MTEXT string.
std::string ReplaceTextCodes(std::string_view S);
/// S followed by a folder separator when S is not empty and does not end with one.
std::string MakeRightPath(const std::string& S);
/// The regular file Relative under Folder, each part of Relative matched without regard to
/// letter case when no exact match exists (as Windows would find it); empty when none.
std::string FindRegularFileNoCase(const std::string& Folder, const std::string& Relative);
/// Whether the file exists; network paths ("//", "\\\\") are never probed.
bool LocalFileExists(const std::string& Name);
/// Folders of an installed AutoCAD that hold SHX fonts. Such installations are found through
/// the Windows registry, which this system does not have: the list stays empty.
bool FindAutoCADSHXPaths(std::vector<std::string>& List);

}  // namespace orvel
