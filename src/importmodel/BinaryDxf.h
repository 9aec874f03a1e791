// Binary DXF: the same group pairs as the text form, with 1-byte (R12 and before) or 2-byte
// group codes and typed values. The reader turns a binary file into the equivalent text once,
// so everything downstream (header variables, entity names, line numbers of errors) works on
// text. A file that ends inside a group ends the text there, as a truncated text file does.
#pragma once

#include <cstdint>
#include <memory>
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

/// One group of the text form: its code and where its value line starts and how long it is
/// (without its line end). The code line starts where the group before ends, the first at 0.
struct BinaryDxfGroup {
  std::size_t ValueOffset;
  std::uint32_t ValueLength;
  std::int32_t Code;
};

/// The text form of a binary DXF file; nullopt when the bytes are not one. With Doubles, its
/// normal (and zero) real numbers are listed there in text order, so that a reader need not
/// read their text back; with Groups, every group (none when a value is too long to list), so
/// that a reader need not scan the lines.
std::optional<std::string> BinaryDxfToText(std::span<const char> Bytes,
                                           std::vector<BinaryDxfDouble>* Doubles = nullptr,
                                           std::vector<BinaryDxfGroup>* Groups = nullptr);

/// The same text in a buffer of its own that nothing filled first (the reader's source), its
/// first Size bytes.
struct BinaryDxfText {
  std::unique_ptr<char[]> Bytes;
  std::size_t Size = 0;
};
std::optional<BinaryDxfText> BinaryDxfToTextBuffer(std::span<const char> Bytes,
                                                   std::vector<BinaryDxfDouble>* Doubles = nullptr,
                                                   std::vector<BinaryDxfGroup>* Groups = nullptr);

}  // namespace orvel
