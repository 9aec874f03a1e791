// What the main window's file commands need of a drawing window and of the window system that
// holds them. The program implements these with its MDI drawing windows; tests implement them
// with plain objects, so every file command runs without a display.
#pragma once

#include <string>
#include <vector>

#include "platform/AskerLife.h"

namespace orvel {

/// How reading a drawing file into a window went.
enum class LoadOutcome {
  Loaded,   // read whole
  Damaged,  // cut short or broken: what was whole is shown, the loader has said so
  Failed,   // not read (missing, unreadable, not a drawing file)
};

/// One open drawing window as the file commands see it.
class ShellWindow {
 public:
  virtual ~ShellWindow() = default;

  /// The caption is the drawing's file path; overwrite save writes there.
  virtual std::string Caption() const = 0;
  virtual void SetCaption(const std::string& caption) = 0;

  virtual bool Modified() const = 0;
  virtual void SetModified(bool modified) = 0;

  /// Whether this window loaded its caption's file or saved to it: a generated name (a new
  /// drawing) is not confirmed, so saving over an existing file of that name asks first.
  virtual bool PathConfirmed() const = 0;
  virtual void SetPathConfirmed(bool confirmed) = 0;

  /// Makes page 0 a fresh used, shown, current page.
  virtual void InitFirstPage() = 0;
  /// Reads a drawing file into the window (the loader reports failures); setCaption makes the
  /// path the caption.
  virtual LoadOutcome Load(const std::string& path, bool setCaption) = 0;
  /// Reads a drawing file into a fresh drawing and, only when that succeeded, replaces the
  /// window's drawing with it; the caption stays. False (window untouched) on failure.
  virtual bool LoadReplacing(const std::string& path) = 0;
  /// Writes the drawing (the writer reports failures); false when nothing was stored.
  virtual bool Save(const std::string& path) = 0;

  virtual void ZoomExtents() = 0;
  virtual void Redraw() = 0;

  /// The window as the asker of its questions: ends when the window has accepted closing.
  virtual AskerWatch Life() const = 0;
};

/// A window held by what answers it other than through a question (a dialog of the main
/// window): null once the window closed (its address alone might by then name a window opened
/// later).
class HeldWindow {
 public:
  explicit HeldWindow(ShellWindow* window) : window_(window), life_(window ? window->Life() : AskerWatch()) {}
  ShellWindow* Get() const { return life_.Holds() ? window_ : nullptr; }

 private:
  ShellWindow* window_;
  AskerWatch life_;
};

/// The window system of the main window: creation, order, activation and closing of drawing
/// windows, and the main window's reactions to them.
class DrawingWindowHost {
 public:
  virtual ~DrawingWindowHost() = default;

  /// Creates, shows and activates a new drawing window; nullptr when the window could not be
  /// created (it has reported why).
  virtual ShellWindow* NewWindow() = 0;
  /// Closes a window at once, without its close query (a window whose load failed).
  virtual void DiscardWindow(ShellWindow* window) = 0;
  /// Asks a window to close through its own close query; false when it stays open.
  virtual bool RequestClose(ShellWindow* window) = 0;
  /// The open drawing windows in the MDI order.
  virtual std::vector<ShellWindow*> Windows() const = 0;
  virtual ShellWindow* ActiveWindow() const = 0;
  virtual void Activate(ShellWindow* window) = 0;

  /// The first drawing window starts on the Point page with the current command.
  virtual void StartFirstCommand(ShellWindow* window) = 0;
  /// Enables or disables the menu items that need a drawing window.
  virtual void UpdateFileMenus() = 0;
  /// Rebuilds the ten history menu items.
  virtual void UpdateHistoryMenu() = 0;
  virtual void RefreshPageList() = 0;
  /// Empties the undo and redo journals (their indices no longer match the drawing).
  virtual void ResetUndoLog() = 0;
};

}  // namespace orvel
