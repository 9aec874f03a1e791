// Keys typed just after a popup closed. A popup (a file name's completion list, a menu, a combo
// box's list) holds the keyboard by a grab of the window system's, and the grab ends only when
// the window system has handled the program's ungrab: the keys a fast typist pressed before
// that still come to the popup's window, though the popup has closed and another widget has the
// keyboard. Qt would hand them to the closed popup (a completion list hands them on to its field,
// which may be in a dialog that is gone), or drop them unseen once it had taken the popup's
// native window away (a menu's), and they would be lost. Routed as they arrive, each in its turn,
// to the window that has the keyboard, they act as if the grab had ended at once. The focus the
// grab gave the popup's window, reported once it has closed, leaves the keyboard where it was.
#pragma once

namespace orvel {

/// From now on, a key the window system hands to a closed popup's window goes to the active
/// window (the last one of the program's that had the keyboard when the closed popup is
/// active), which gives it to its focus widget (or to a popup open there now) as it gives its
/// own keys. Installed once on the application; a second call does nothing.
void RouteClosedPopupKeys();

}  // namespace orvel
