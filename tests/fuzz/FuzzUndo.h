// The undo-journal fuzz input and the window it is replayed in, shared by the fuzz target and
// the seed maker. An input is a 3-byte script and then the journal: byte 0 holds the number of
// closed undo groups (low nibble) and of steps to take (high nibble); bytes 1-2 (little-endian)
// say per step whether it is an undo (bit clear) or a redo (bit set); the rest is UNDO.DAT,
// whole 80-byte records only.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "FuzzDrawing.h"
#include "document/ChildForm.h"
#include "document/Drawing.h"
#include "document/EntityRecords.h"
#include "document/UndoJournal.h"

namespace orvel::fuzz {

inline constexpr std::size_t kUndoScriptBytes = 3;

struct UndoScript {
  int undoGroups = 0;
  int steps = 0;
  std::uint16_t redoBits = 0;
};

inline std::vector<std::uint8_t> EncodeUndoScript(const UndoScript& s) {
  return {static_cast<std::uint8_t>((s.undoGroups & 0x0F) | ((s.steps & 0x0F) << 4)),
          static_cast<std::uint8_t>(s.redoBits & 0xFF), static_cast<std::uint8_t>(s.redoBits >> 8)};
}

inline UndoScript DecodeUndoScript(std::span<const std::uint8_t, kUndoScriptBytes> b) {
  return {b[0] & 0x0F, b[0] >> 4, static_cast<std::uint16_t>(b[1] | (b[2] << 8))};
}

/// The entities every replay starts from: one of each shape kind, a curve and a hatching of
/// several records, a note with its string and a symbol reference, on two pages.
inline void BuildUndoDrawing(Drawing& d) {
  d.AddLine(false, 0, 0, 30, 10);
  d.AddCircle(false, 5, 5, 4);
  d.AddArc(false, 0, 0, 8, 0.5, 2.5);
  d.AddPoint(false, 3, 3);
  d.AddEllipse(false, {10, 10, 0, 6, 3, 0, 6});
  for (int kind : {kEntityCurve, kEntityHatching}) {
    for (int r = 0; r < 3; ++r) {
      const std::int32_t i = d.Count();
      d.Header(i).SetType(kind);
      d.Header(i).SetChainCount(2);
      d.Header(i).SetContinues(r < 2);
      for (int k = 0; k < 8; ++k) d.Geometry(i).SetD(k, 2.0 * k + r);
      d.SetCount(i + 1);
    }
  }
  EntityGeometry note;
  note.SetF(0, 4);
  note.SetF(1, 6);
  note.SetF(3, 3.2f);
  note.SetI(4, d.AddPoolString("\x90\x7d\x96\xca"));  // 図面
  d.AddText(kEntityNote, false, note);
  d.AddSymbol("S.SYM", false, 1, 2, 0.3, 2);
  d.InitPage(2);
  d.AddLine(false, -5, -5, 5, 5);
  d.SetCurrentPage(0);
}

/// Window creation as the program does it; the journals must be open.
inline bool CreateUndoWindow(TChildForm& w) {
  if (!w.FormCreate()) return false;
  BuildUndoDrawing(w.drawing());
  return true;
}

}  // namespace orvel::fuzz
