// What the side panel's two text panes share: the mouse wheel, one line per wheel turn, up when
// the wheel turns away from the user, and only while the pane has the keyboard focus (otherwise
// the turn does nothing there, as it belonged to the window with the focus); and their face.
#pragma once

class QPlainTextEdit;

namespace orvel {

/// Makes editor's wheel behave so (the filter lives as long as the editor).
void InstallPaneWheel(QPlainTextEdit* editor);
/// Sets editor's text in the fixed-pitch "ＭＳ ゴシック" (IPAGothic on Linux), so that the
/// columns of the tables written into the panes (hole and tool lists, page reports) line up.
void UsePaneFace(QPlainTextEdit* editor);

}  // namespace orvel
