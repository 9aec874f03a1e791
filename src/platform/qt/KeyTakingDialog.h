// Dialogs that take every key typed from the moment they are asked for until they close, and
// the keys typed after them, in their order.
//
// A dialog shown with QDialog::exec blocks its main window at once, but the window system
// moves the keyboard to the new dialog only a moment later (on X, once the window manager has
// mapped and focused it): every key typed meanwhile is sent to the main window, and Qt drops
// the keys of a blocked window. When the dialog closes, the keys typed before the keyboard is
// back still go to the closed dialog, where nothing takes them. Typing a value quickly into a
// step (a coordinate pair, a tool number) lost keys both ways.
//
// ExecTakingKeys shows the dialog with a modality of its own instead: the other windows stay
// unblocked, so the keys sent to them arrive, and clicks, wheel turns, drops and close requests
// meant for them are refused as Qt's modality refuses them. The keys meant for the dialog are
// handed to its editor in their order, wherever the window system sent them. Keys typed after
// a dialog closed wait in one queue until its run has ended and the window that had the keys
// before takes them again (where a key may open the next dialog, which then takes the rest).
// On X the keyboard goes back to that window before the dialog unmaps, and keys the server
// still sends to a closed window go to a window that lives.
#pragma once

class QDialog;

namespace orvel {

/// Shows dialog, runs until it closes and returns its result, as QDialog::exec does; every
/// key typed anywhere in the program meanwhile reaches the dialog, in order. An already
/// visible dialog is not shown again (Rejected).
int ExecTakingKeys(QDialog& dialog);

/// The innermost dialog ExecTakingKeys is running, or nullptr.
QDialog* DialogTakingKeys();

}  // namespace orvel
