// What the preview file dialogs show for the file selected in their list: the drawing dialog
// reads a drawing (page 0 only), a symbol or a DXF file into its viewer panel, chosen by the
// extension without regard to case, and fits the view; the text dialog shows the start of any
// file. The Qt dialogs (exchange/qt/PreviewFileDialogs.h) only call these and repaint.
#pragma once

#include <cstddef>
#include <string>

namespace orvel {

class TCADPanel;

/// The text preview shows at most this many bytes of the start of a file.
inline constexpr std::size_t kTextPreviewBytes = 1024;

enum class PanelPreviewKind { None, Drawing, Symbol, Dxf };

/// ".dg4", ".qms" or ".dxf" in any letter case; None for any other name.
PanelPreviewKind PanelPreviewKindOf(const std::string& path);

/// For a regular file of a kind the panel shows: clears the panel, reads the file (a drawing
/// with page 0 only; the readers' messages are dropped) and fits the view; true then, and the
/// panel must be repainted. A folder, a missing file or another kind leave the panel as it was.
bool PreviewFileInPanel(TCADPanel& panel, const std::string& path);

/// The start of a regular file as the text preview shows it: at most kTextPreviewBytes
/// Shift-JIS bytes, ended at the first NUL and on a character boundary, line breaks (CR LF,
/// CR, LF) as LF. Empty for a folder, a missing or unreadable file, or an empty one.
std::string TextPreviewOf(const std::string& path);

}  // namespace orvel
