// The drawing file (.DG4): magic "QMDRAW V4", five stored views, DrawingInfo, then the page
// records of the used pages and the records of the live entities with their strings, all
// little-endian. EncodeDrawing/DecodeDrawing work on bytes (tests and the fuzz target use
// them directly); SaveDrawing/LoadDrawing add the file, the messages and the window. One
// decoder reads both a span and a file streamed through a bounded window (ByteReader).
// The reader treats the file as untrusted: every length and count is checked against what is
// left, and a damaged file keeps what was read whole.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <filesystem>
#include <span>
#include <vector>

#include "document/EntityRecords.h"

namespace orvel {

class ByteReader;
class ByteWriter;
class Drawing;
class TChildForm;

inline constexpr const char* kDrawingMagic = "QMDRAW V4";
inline constexpr int kDrawingHeaderBytes = 10 + 120 + 1024;
inline constexpr const char* kSaveFailedText = "保存に失敗しました！";
inline constexpr const char* kCannotOpenSuffix = " が開けません";
inline constexpr const char* kWrongFormatText = "ファイル形式が違います";
inline constexpr const char* kTooManyEntitiesText =
    "図面要素数が設定より多過ぎるので\n読み込みを途中で打切ります";
inline constexpr const char* kDamagedDrawingText =
    "図面ファイルが途中で切れているか壊れています。\n読み込めた部分までを読み込みました。";

/// The file image of the drawing; sets its format number to 6 first. Strings longer than
/// 126 bytes are cut on a character boundary.
std::vector<std::uint8_t> EncodeDrawing(Drawing& drawing);

enum class DrawingReadStatus {
  Ok,           // read whole
  WrongFormat,  // not a drawing file: the drawing stays emptied
  Damaged,      // cut short or broken: what was whole is kept
  LimitReached, // stopped at the entity limit: what was read is kept
};

/// Empties the drawing and reads the file image into it, with the system's beeps and
/// messages (wrong format, entity limit, damage).
DrawingReadStatus DecodeDrawing(Drawing& drawing, std::span<const std::uint8_t> bytes);
/// The same reader over any byte source (a span, or a file read through a window); a source
/// that fails before its end makes the file damaged, wherever it broke off.
DrawingReadStatus DecodeDrawing(Drawing& drawing, ByteReader& reader);

/// One entity record as the drawing file and the clipboard file store it: the 4 header
/// bytes, the kind's stored geometry bytes, then for each string slot not -1 its text (length
/// byte = text + NUL, at most 126 text bytes: longer texts are cut on a character boundary).
void WriteEntityRecord(ByteWriter& w, const Drawing& d, const EntityHeader& h, const EntityGeometry& g);
/// Reads what follows a record's header: the stored geometry bytes into g (the rest left as
/// g was) and the texts of its string slots; false when the bytes end or a length is not
/// 1-127 (a damaged file).
bool ReadEntityBody(ByteReader& r, const EntityHeader& h, EntityGeometry& g,
                    std::array<std::string, 3>& strings);

/// One stored string (length byte = text + NUL, at most 127, then that many bytes), cut at its
/// first NUL; false when the bytes end first or the length is larger (a damaged file).
bool ReadStoredString(ByteReader& r, std::string& text);

/// The whole content of a file; false when it cannot be opened or read, or is not a regular
/// file (a folder, a FIFO, a device).
bool ReadWholeFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes);

/// Stores the window's drawing at path through the atomic save; false after "保存に失敗しました！"
/// when it could not be written (the old file, if any, is left as it was). Modified mark and caption are untouched.
bool SaveDrawing(TChildForm& window, const std::filesystem::path& path);
/// How a drawing file went into a window.
enum class LoadResult {
  Whole,     // read to its end
  CutShort,  // damaged, or stopped at the entity limit: what was whole is kept and shown
  Refused,   // cannot be opened (window unchanged) or not a drawing file (window emptied)
};

/// Reads the file into the window, fits the view and refreshes the page list; the messages
/// of each outcome have been shown. A path that is not a regular file (a FIFO, a device, a
/// folder) is refused with the path and " が開けません" before it is opened. The file is read through a window of 1 MiB, never held
/// whole; a file that fails to read part way is treated as damaged. With setCaption the caption becomes the path (not for a
/// refused file).
LoadResult LoadDrawing(TChildForm& window, const std::filesystem::path& path, bool setCaption);
/// Reads the file into a drawing of its own and, only when it read whole, puts that drawing in
/// the window's place (caption, modified mark and local origin stay), fits the view and
/// refreshes the page list. False, after the message of the failure, with the window's drawing
/// untouched: a file that cannot be read, is no drawing file, is damaged or exceeds the limit.
bool LoadDrawingReplacing(TChildForm& window, const std::filesystem::path& path);

}  // namespace orvel
