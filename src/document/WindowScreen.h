// WindowScreen: what the toolkit window under a drawing window provides — focus, the cursor
// shape and position, showing the window picture again, timers and the Shift key. The Qt
// drawing window implements it; the defaults stand for a window without a toolkit (tests,
// tools): it is the active window, always has the focus, shows nothing and runs timed work at
// once.
#pragma once

#include <functional>

#include "document/Picking.h"

namespace orvel {

class WindowScreen {
 public:
  virtual ~WindowScreen() = default;
  /// Whether this is the main window's active drawing window (whether or not the main window
  /// itself is in front); a click into any other only activates it.
  virtual bool IsActiveWindow() const { return true; }
  virtual bool HasFocus() const { return true; }
  /// Gives the window the keyboard focus, activating it among the drawing windows.
  virtual void TakeFocus() {}
  virtual void SetCursorShape(CursorShape shape) {}
  /// The window picture changed: show it again.
  virtual void Invalidate() {}
  /// Runs fn after the given milliseconds without blocking input (dropped with the window).
  virtual void ScheduleAfter(int milliseconds, std::function<void()> fn) { fn(); }
  /// Whether Shift is held at this moment.
  virtual bool ShiftHeld() const { return false; }
  /// Drops the key messages still queued for the window.
  virtual void DiscardQueuedKeys() {}
  /// Moves the mouse pointer to client pixel (x, y) of the window.
  virtual void MovePointer(int x, int y) {}
};

/// The screen a drawing window uses until one is set.
WindowScreen& NoWindowScreen();

}  // namespace orvel
