// MainWindowLink: what a drawing window needs of the main window around it — its view tools,
// quick tools, page list, run states (CAM run, script), help and the dialogs its steps ask.
// The main window implements it; the defaults stand for a main window without those parts: no
// CAM run, no script, no dialogs (their questions are cancelled, typed input too).
//
// A step asks one of the program's dialogs as it asks any question (QuestionTicket.h): the
// program's main window shows it inside itself and the answer reaches the asker when the user
// closes it, so that the keys and clicks typed after it act on what the answer left, in their
// turn. A main window without the dialog (a test, a tool) answers at once, and the asker goes
// on as it would after the answer. Every answer, whoever shows the question, reaches the asker
// only while its window lives (Ask); a main window says only how it shows a question (Put).
#pragma once

#include <optional>
#include <string>

#include "platform/Ui.h"

namespace orvel {

class TChildForm;

class MainWindowLink {
 public:
  virtual ~MainWindowLink() = default;
  /// The view-centre (16) or zoom-window (17) tool: beeps while an operation runs, else
  /// enters it in form.
  virtual void StartViewTool(TChildForm& form, int subModeCode);
  /// The local-coordinates quick tool's picture (31 active, 9 off).
  virtual void ShowLocalOriginTool(bool active) {}
  virtual void ClearToolSelector() {}
  /// Shows the line-type button of CurrentAttributes' line type pressed (a command changed it).
  virtual void ShowLineTypeButton(int lineType) {}
  /// Presses the line-type, width and pen buttons of the current attributes.
  virtual void ShowAttributeButtons() {}
  virtual void RefreshPageList() {}
  /// The CUT or MILL run button is down.
  virtual bool CamRunButtonDown() const { return false; }
  /// 0 no CAM run, 1 CUT, 2 MILL.
  virtual int CamMode() const { return 0; }
  /// The turn-left switch of the CUT and MILL pages ("左折" down; "右折" gives false).
  virtual bool CamTurnLeft() const { return true; }
  /// A CAM run started (1 CUT, 2 MILL) or ended (0): the run buttons, the run switches and
  /// the file menus follow it.
  virtual void CamRunChanged(int camMode) {}
  virtual bool ScriptRunning() const { return false; }
  virtual void StopScript() {}
  virtual void OpenHelp() {}
  /// Whether the value input is open (the keys the drawing still gets are not typed input).
  virtual bool ValueInputActive() const { return false; }
  /// Puts question to the user for form's step or typed input (Put). The answer when it came
  /// at once (a main window without the dialog: Cancel), else nullopt, and then gets it when
  /// the user gives it, only while form's life holds.
  std::optional<QuestionAnswer> Ask(TChildForm& form, const Question& question, AnswerHandler then);
  /// Inserts a report (UTF-8, lines ended by CR LF) at the top of the information pane and
  /// rolls the pane out unless it is locked or showing.
  virtual void ShowInformation(const std::string& text) {}
  /// The Dim page's DimSetCenterBtn is down: linear dimension texts are placed centred.
  virtual bool DimSetCenterDown() const { return false; }

 protected:
  /// Shows question for form (Ask): the program's dialogs inside the main window, any other
  /// question through the program's Ui. The answer when it came at once, else nullopt, and
  /// answered gets it when the user gives it, whether or not form is still there (Ask checks).
  /// By default the program's dialogs are cancelled at once.
  virtual std::optional<QuestionAnswer> Put(TChildForm& form, const Question& question, AnswerHandler answered);
};

/// The main window a drawing window talks to until one is set.
MainWindowLink& NoMainWindowLink();

}  // namespace orvel
