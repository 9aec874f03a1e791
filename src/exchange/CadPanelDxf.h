// The viewer panel's reader for ASCII DXF: "$EXTMIN", the layer table, block definitions and
// the common 2D entities, with block references and dimensions expanded, appended to the
// panel's store. One pass over the text, one line at a time; what it does not know it passes
// over. It never clears the panel: callers call Clear first.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvel {

class TCADPanel;

/// Larger files are not read (the same bound as the imported-drawing model's reader).
inline constexpr std::size_t kMaxPanelDxfBytes = std::size_t{1} << 30;
/// Block and dimension expansion stops adding records once the panel holds this many, so that a
/// small file of many references to a large block cannot exhaust memory.
inline constexpr int kMaxPanelDxfRecords = 4'000'000;

/// Reads DXF text into the panel. Returns "" on success, or "DXF Syntax Error Line is : N"
/// for the first line (1-based) that failed to convert; what was appended before stays. A number
/// that no double holds is no failure: its entity is left out, counted in DxfOmissions.notFinite,
/// and the reading goes on.
std::string ReadPanelDxfText(TCADPanel& panel, std::string_view text);

/// Maps a DXF line-type name to a panel pen style (0 solid .. 4 dash-dot-dot).
int DxfLineTypeToStyle(std::string_view name);
/// Maps a DXF colour number to a panel colour index (1 black .. 16; colour 7 gives
/// kPanelForeground and yellow kPanelDxfYellow, resolved by the background they are shown on).
int DxfColorToIndex(int aci);
/// Replaces the DXF codes for φ, ° and ± (and "%%%") by their Shift-JIS characters.
std::string ConvertDxfSpecialText(std::string_view text);

}  // namespace orvel
