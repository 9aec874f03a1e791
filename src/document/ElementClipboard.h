// The element clipboard: cut, copy and paste of elements of the current page between drawing
// windows (and program runs) through the file WORK/WORP.QM4. The file is a plain sequence of
// entity records as the drawing file stores them (header, the kind's stored geometry bytes,
// its texts), every position taken relative to a base point the user gives; no magic, no
// count, it ends where the file ends. The three operations are transparent (sub-modes 7, 8, 9).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "document/CommandFramework.h"
#include "document/EntityRecords.h"
#include "document/PlaneGeometry.h"

namespace orvel {

class Drawing;
class TChildForm;

inline constexpr const char* kClipboardFile = "WORP.QM4";
inline constexpr const char* kClipboardDamagedText = "保管要素のファイルが壊れています。貼り付けできません。";

/// The clipboard bytes of the live elements of the current page (only the trapped ones with
/// trappedOnly), chains whole, positions relative to base. The indices of every record
/// written go to *written when given.
std::vector<std::uint8_t> EncodeClipboard(const Drawing& d, bool trappedOnly, Point2 base,
                                          std::vector<std::int32_t>* written = nullptr);

/// One record read back: positions still relative to the base point of the cut or copy.
struct ClipboardRecord {
  EntityHeader header;
  EntityGeometry geometry;
  std::array<std::string, 3> texts;
};
/// Reads the whole file's records (headers of kinds the file has no layout for are skipped);
/// false, with out empty, when a record is cut short or a text length is not 1-127.
bool DecodeClipboard(std::span<const std::uint8_t> bytes, std::vector<ClipboardRecord>& out);

/// Appends the records to the current page at point p (positions + p), not trapped, each
/// logged as added in one undo group; stops at the entity limit with its message, ending a
/// chain cut there. The number appended.
std::int32_t PasteRecords(TChildForm& w, const std::vector<ClipboardRecord>& records, Point2 p);

void CutToClipboard(TChildForm& window, const CommandEvent& event);      // sub-mode 7
void CopyToClipboard(TChildForm& window, const CommandEvent& event);     // sub-mode 8
void PasteFromClipboard(TChildForm& window, const CommandEvent& event);  // sub-mode 9
/// Registers the three transparent operations.
void RegisterClipboardOperations();

}  // namespace orvel
