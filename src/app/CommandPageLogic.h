// The behaviour of the command pages without their widgets: a command button stores its code
// as the page's last command and starts it, a page change restarts the new page's last command,
// the quick-tool selector and the keyboard actions run under the same refusals (a CAM run or a
// script; in another window than the run's, the run's message), and the page
// switches (copy mode, centred dimensions, text slant, trap attributes) keep their state.
#pragma once

#include <cstdint>

#include "app/CommandPages.h"
#include "app/MainWindowContext.h"
#include "document/CommandSession.h"

namespace orvel {

class TChildForm;

/// Program-wide switches of the page buttons that the commands read. The Move page's copy
/// switch is the commands' own CopyMode (commands/TransformCommands.h).
struct PageSwitchState {
  /// Dim page: dimension texts are placed centred.
  bool dimSetCenter = false;
};
PageSwitchState& ThePageSwitchState();

class CommandPageLogic {
 public:
  explicit CommandPageLogic(MainWindowContext& context) : ctx_(context) {}

  /// A command button of pages 0-8 (Point1Click .. Calc1Click): remembers code as its page's
  /// last command and, with a drawing window, ends a transparent operation and starts it.
  void CommandButtonClick(std::int32_t code);
  /// Whether the pager may change page now: not during a CAM run or a script (a beep), nor in a
  /// window other than the CAM run's (its refusal message, RefuseCamElsewhere).
  bool ToolPanelChanging();
  /// After the pager showed page: restarts its last command (idle on Script, CUT and MILL).
  void ToolPanelChange(int page);
  /// The first drawing window: Point page shown, its button pressed, current command restarted.
  void StartFirstCommand();
  /// The command a new drawing window starts with: the active window's command and page
  /// memories, else those of the window last left or chosen while no window was active (at
  /// start each page's first).
  CommandSession NewWindowSession() const;
  /// Another drawing window became the active one: the pages show its command as it chose it
  /// (its page, and on each page the button of its last command), starting nothing.
  void ShowActiveWindowCommand();
  /// Keeps the command and page memories of a window being left for the next new window,
  /// should none be active then (the last window closed).
  void LeavingWindow(const TChildForm& form);
  /// Quick tool index chosen.
  void ToolSelectorSelect(int index);
  /// The keyboard actions and their enabling.
  void KeyActionExecute(KeyAction action);
  bool KeyActionEnabled(KeyAction action);

  // Page switches. The toggles return their new down state.
  bool DimSetCenterBtnClick(bool downOnEntry);
  bool TextSlantBtnClick(bool downOnEntry);
  /// The Move page's copy switch: the transforms append copies instead of moving.
  void CopyOnClick();
  void CopyOffClick();
  /// The trapped elements of the active window's current page take the current line type
  /// or pen (nothing without a window).
  void TrapLineTypeClick();
  void TrapLineColorClick();

 private:
  /// Ends a running transparent operation of the active window.
  void LeaveRunningSubMode(TChildForm& form);
  bool RunBusy() const;
  /// A CAM run or a script refuses what the pages start: with the run's message in a window
  /// the run does not belong to, else a beep. True when refused.
  bool RefuseWhileBusy();

  /// The page memories of the window that runs the command pages' commands: the active
  /// window's, else the ones kept while no window is open.
  CommandSession& Selection();

  MainWindowContext& ctx_;
  CommandSession noWindow_;
};

}  // namespace orvel
