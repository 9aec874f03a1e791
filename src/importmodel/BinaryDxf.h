// Binary DXF: the same group pairs as the text form, with 1-byte (R12 and before) or 2-byte
// group codes and typed values. The reader turns a binary file into the equivalent text once,
// so everything downstream (header variables, entity names, line numbers of errors) works on
// text. A file that ends inside a group ends the text there, as a truncated text file does.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orvel {

/// The sentinel a binary DXF file starts with (22 bytes).
inline constexpr char kBinaryDxfSentinel[] = "AutoCAD Binary DXF\r\n\x1a";
inline constexpr std::size_t kBinaryDxfSentinelBytes = 22;

bool IsBinaryDxf(std::span<const char> Bytes);
/// A real number of a binary file: where its value line starts in the text form, and the
/// double that line reads back as (its shortest form, so the same double).
struct BinaryDxfDouble {
  std::size_t Offset;
  double Value;
};

/// The text form of a binary DXF file; nullopt when the bytes are not one. With Doubles, its
/// normal (and zero) real numbers are listed there in text order, so that a reader need not
/// read their text back.
std::optional<std::string> BinaryDxfToText(std::span<const char> Bytes,
                                           std::vector<BinaryDxfDouble>* Doubles = nullptr);

}  // namespace orvel
