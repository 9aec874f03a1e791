// Where the command pages' tabs and buttons are on the screen, for the tests that drive the
// real program under an X server with a window manager (tests/xserver): a test clicks them as
// a person would, where the window manager and the fonts have put them. Only when the
// environment variable ORVEL_TEST_LAYOUT names a file; the program shows and does nothing else
// differently.
//
// The file is rewritten whole (written beside and renamed, so a reader never sees half of it)
// whenever the main window moves or changes size, the command page changes, a command button
// is enabled or disabled, another drawing window becomes the active one or a dialog opens or
// closes inside the main window. One line each, in screen pixels:
//   tab INDEX X Y WIDTH HEIGHT
//   button OBJECTNAME ENABLED X Y WIDTH HEIGHT      (the buttons of the page shown)
//   drawing X Y WIDTH HEIGHT                        (the active drawing window's drawing)
//   dialog OBJECTNAME X Y WIDTH HEIGHT              (the dialog open inside the window, if any)
#pragma once

class QTabWidget;
class QWidget;

namespace orvel {

/// Reports the layout of window's command pager into the file ORVEL_TEST_LAYOUT names, from
/// now on; does nothing when it names none.
void ReportLayoutForTests(QWidget& window, QTabWidget& pager);

}  // namespace orvel
