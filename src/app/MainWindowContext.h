// MainWindowContext: what the command pages, the page list, the status bar and the main
// window's actions need of the window system around them — the active drawing window's core,
// the few things its screen adds (redraw, view history, focus) and the main window's own
// widgets they change. The Qt main window implements it; tests implement it with plain objects.
#pragma once

namespace orvel {

class TChildForm;

class MainWindowContext {
 public:
  virtual ~MainWindowContext() = default;

  /// The active drawing window's core, nullptr when no drawing window is open.
  virtual TChildForm* ActiveForm() = 0;

  // The active drawing window's screen (called only while one exists).
  virtual void ZoomExtents() = 0;
  virtual void RedrawDrawing() = 0;
  virtual void ViewUndo() = 0;
  virtual void ViewRedo() = 0;
  /// Stores the current view into stored view slot 0-4, or recalls it.
  virtual void StoreRecallView(int slot, bool store) = 0;
  /// Gives the keyboard focus to the active drawing window.
  virtual void FocusDrawing() = 0;
  /// Draws (or, drawn again, erases) the local-origin mark.
  virtual void DrawLocalOriginMark() = 0;

  // The main window's widgets.
  /// Whether the editor pane has the keyboard focus.
  virtual bool EditorHasFocus() const = 0;
  /// Shows pager page 0-11 and runs its page-change handling, as a click on its tab does,
  /// even when the page is already shown.
  virtual void ShowCommandPage(int page) = 0;
  /// Shows pager page 0-11 without its page-change handling: the active window's command goes
  /// on where it is.
  virtual void ShowWindowPage(int page) = 0;
  /// Puts a command button down (the radio group of its page follows).
  virtual void PressCommandButton(int page, int index) = 0;
  /// Releases the CUT or MILL page's run button.
  virtual void ReleaseCamGoButton(int page) = 0;
  /// Clears the quick-tool selector's selection.
  virtual void ClearToolSelector() = 0;
  /// The local-coordinates quick tool's picture: active or off.
  virtual void ShowLocalOriginTool(bool active) = 0;
  /// Runs the menu command of quick tool 0-22 (its own checks included).
  virtual void RunQuickTool(int index) = 0;
};

}  // namespace orvel
