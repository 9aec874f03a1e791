// Keys typed just after a popup closed. A popup (a file name's completion list, a menu, a combo
// box's list) holds the keyboard by a grab of the window system's, and the grab ends only when
// the window system has handled the program's ungrab: the keys a fast typist pressed before
// that still come to the popup's window, though the popup has closed and another widget has the
// keyboard. Qt would hand them to the closed popup (a completion list hands them on to its field,
// which may be in a dialog that is gone), or drop them unseen once it had taken the popup's
// native window away (a menu's), and they would be lost. Routed as they arrive, each in its turn,
// to the window that has the keyboard, they act as if the grab had ended at once.
//
// The window system also reports a grab as the focus moving to the popup's window and back,
// though the focus stays (a grab only lends the keys for its time), and such a report may come
// once the popup has closed: Qt would make the closed popup the active window, move the main
// window's keyboard to the popup's field (a completion list's, in a dialog that may be gone)
// and, as the main window came back, to the first widget in Tab order (the command pages' tabs),
// where the keys typed on would be lost. These reports never reach Qt.
#pragma once

namespace orvel {

/// From now on, a key the window system hands to a closed popup's window goes to the active
/// window (the last one of the program's that had the keyboard when there is none), which gives
/// it to its focus widget (or to a popup open there now) as it gives its own keys; the focus
/// changes the window system reports for a keyboard grab and its end are dropped. Installed
/// once on the application; a second call does nothing.
void RouteClosedPopupKeys();

}  // namespace orvel
