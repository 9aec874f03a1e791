// Dialogs shown inside a window of the program instead of in windows of their own: the value
// input, the text query, the CAM start and confirmation dialogs and the other dialogs a command
// step opens. A dialog window of its own gets the keyboard only once the window manager has
// mapped and focused it, and the keys and clicks of a fast typist meanwhile went to the main
// window; inside the main window the keyboard moves into the dialog at once, so that Qt hands
// every key and click to the dialog, and after it to the drawing, in the order the window
// system received them.
//
// The dialog keeps its class, its fields and its keys (Enter presses its default button, Esc
// cancels, Tab goes round its own fields); it is laid into a frame under a bar with its
// caption, raised above the rest of the window where the dialog would stand. While it is open
// the rest of the program takes no click, wheel turn, drop, key, shortcut or close request, as
// under a modal dialog: a press elsewhere beeps. Should the window give the keyboard to another
// of its widgets meanwhile (the MDI area does as the desktop restores the minimised window),
// the next key brings it back into the dialog. Every dialog shown this way closes through
// QDialog::done (accept, reject, done).
#pragma once

#include <functional>
#include <optional>

#include <QPoint>
#include <QSize>

class QDialog;
class QWidget;

namespace orvel {

/// Opens dialog inside the top-level widget window, the frame's top-left corner at `at` in the
/// window's coordinates (nullopt: centred on the window; a frame that would leave the window is
/// moved back into it), the keyboard on the dialog's first field; returns at once. When the
/// dialog closes, the keyboard goes to focusAfter (nullptr: the widget that had it when the
/// dialog opened), and then whenDone runs with the dialog's result. false, with nothing done,
/// for a dialog that is open already.
bool OpenInWindow(QDialog& dialog, QWidget& window, std::optional<QPoint> at,
                  std::function<void(int result)> whenDone, QWidget* focusAfter = nullptr);


/// Runs then at once when no dialog is open inside a window, else once the last one open has
/// closed and its answer has been handled (an answer that opens another dialog waits for that
/// one too). The keys typed after that answer come after then.
void WhenNoDialogOpen(std::function<void()> then);

/// The dialog most lately opened inside a window that is still open, or nullptr.
QDialog* InWindowDialogShown();

/// The largest dialog that window shows whole inside its frame (the window's size less the
/// frame's lines and caption bar). A dialog larger than a small window bounds itself to it
/// (its maximum size) and scrolls what does not fit.
QSize RoomInWindow(const QWidget& window);

}  // namespace orvel
