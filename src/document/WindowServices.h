// WindowServices: what the command framework, the drawing file and the journal ask of the
// parts of a drawing window built elsewhere — rubber bands, pick candidates, temporary
// markers, the contour trace, the view, the page list, the quick-tool selector and the point
// input list. Each has a do-nothing default, so a window without a screen (tests, tools)
// runs every command; the Qt window and the later layers override what they provide.
#pragma once

namespace orvel {

class WindowServices {
 public:
  virtual ~WindowServices() = default;

  /// Stops the command's rubber band when one is shown.
  virtual void StopRubberBand() {}
  /// Puts the command's rubber band aside while a transparent operation runs, and back.
  virtual void SuspendRubberBand() {}
  virtual void ResumeRubberBand() {}
  /// Erases a transparent operation's own rectangle rubber band when it shows one.
  virtual void EraseSubModeRubberBand() {}
  /// Ends a pending choice among pick candidates (redraws the current one in its own pen,
  /// sets the default cursor); nothing when none are pending.
  virtual void DropPickCandidates() {}
  /// Erases and forgets the temporary markers when they are shown.
  virtual void ForgetTemporaryMarkers() {}
  /// Sets an active contour trace idle and clears all contour marks.
  virtual void EndContourTrace() {}
  /// Empties the point input list of machining and clears its mouse-mill flag.
  virtual void EmptyPointInputList() {}
  /// Fits the view to the drawing.
  virtual void ZoomExtents() {}
  /// Refreshes the main window's page list.
  virtual void RefreshPageList() {}
  /// Clears the selection of the main window's quick-tool selector.
  virtual void ClearToolSelector() {}
};

/// The do-nothing services a window uses until others are installed.
WindowServices& NoWindowServices();

}  // namespace orvel
