// The title-frame file (.WK4): an 11-byte header "QMTITLE V4" + NUL, then one record per
// element to the end of the file: the element's 4-byte entity header and a payload by kind
// (line 32 bytes, circle and arc 40 bytes of doubles, note 20 bytes of floats and a text slot,
// then a length byte and the text with its NUL when the slot is not -1; other kinds nothing).
// Coordinates are relative to the page's title-frame base point at drawing scale 1.
// ParseTitleFrame reads it from bytes; EncodeTitleFrame writes a page's elements.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/FolderFile.h"
#include "document/Drawing.h"

namespace orvel {

inline constexpr std::string_view kTitleFrameMagic = "QMTITLE V4";
inline constexpr std::size_t kTitleFrameHeaderBytes = 11;
/// A note text is written with a length byte of at most 127 (text + NUL), so that readers
/// that take the byte as signed read it too.
inline constexpr std::size_t kTitleFrameMaxTextBytes = 126;
/// The length byte is read unsigned: a text read back holds at most 254 bytes.
inline constexpr std::size_t kTitleFrameMaxReadTextBytes = 254;

struct TitleFrameRecord {
  std::array<std::uint8_t, 4> header{};
  int Kind() const { return header[0]; }
  int LineType() const { return header[2] & 0x07; }
  bool Slant() const { return (header[2] & 0x80) != 0; }
  bool Thick() const { return (header[3] & 0x80) != 0; }
  double d[5] = {0, 0, 0, 0, 0};  // line x1 y1 x2 y2; circle/arc cx cy r start end
  float note[4] = {0, 0, 0, 0};   // note x, y, angle, height
  std::int32_t textSlot = -1;
  std::string text;  // Shift-JIS, without the NUL
};

struct TitleFrameContent {
  bool valid = false;       // the magic matched
  bool truncated = false;   // the file ended inside a record (reading stopped there)
  std::vector<TitleFrameRecord> records;
};

/// Parses a title-frame file; records are kept up to the first incomplete or damaged one.
TitleFrameContent ParseTitleFrame(std::span<const std::uint8_t> bytes);

/// The file bytes of the current-page elements of doc: every live element of page in store
/// order, lines, circles and arcs of the construction line type left out. A note text longer
/// than 126 bytes is cut at a character boundary so that it fits the length byte.
std::vector<std::uint8_t> EncodeTitleFrame(const Drawing& doc, int page);

/// The parsed content of a valid title-frame file, or null for a foreign one.
std::shared_ptr<const TitleFrameContent> ParseValidTitleFrame(std::span<const std::uint8_t> bytes);

/// The extension 図枠保存 gives a title-frame file; a page may name its frame without it.
inline constexpr std::string_view kTitleFrameExtension = ".WK4";

/// The title-frame files below one folder, parsed and remembered by modification time; a
/// name without an extension is found with kTitleFrameExtension.
class TitleFrameFolder : public ParsedFolderFiles<TitleFrameContent> {
 public:
  explicit TitleFrameFolder(std::string folderUtf8, Parser parse = &ParseValidTitleFrame)
      : ParsedFolderFiles(std::move(folderUtf8), parse, kTitleFrameExtension) {}
};

/// The title-frame files of a folder for the page grid's drop-down: the names (CP932, as a page
/// stores them), with their extension, of the regular files whose extension is ".wk4" in any
/// letter case, in name order; empty when the folder cannot be read.
std::vector<std::string> TitleFrameFileNames(const std::string& folderUtf8);

}  // namespace orvel
