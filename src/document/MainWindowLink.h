// MainWindowLink: what a drawing window needs of the main window around it — its view tools,
// quick tools, page list, run states (CAM run, script), help and the dialogs its steps open.
// The main window implements it; the defaults stand for a main window without those parts: no
// CAM run, no script, no dialogs (typed input is cancelled).
//
// The program's main window shows those dialogs inside itself and answers Later: the step or
// the input logic that asked returns, and the answer reaches it when the user closes the
// dialog (WindowInput::ValueInputAnswered, QuestionTicket::Answer), so that the keys and clicks
// typed after it act on what the answer left, in their turn. A main window without the dialog
// (a test, a tool) answers at once, and the asker goes on as it would after the answer.
#pragma once

#include <cstdint>
#include <string>

namespace orvel {

class TChildForm;
struct ProcessInfoForm;

/// The result of the value-input dialog, or of the symbol-file dialog (FileChosen, Cancel).
enum class ValueInputResult { Cancel, Ok, FileChosen, Later };

/// The value-input or symbol-file dialog's answer with what its event carries: on Ok the
/// number typed (value; 0 for a pair or a text) and the text typed (CP932, half-width for a
/// number or a pair), on FileChosen the chosen path (CP932) in text. A typed pair is the
/// window's cursor point, where the dialog put it.
struct ValueInputAnswer {
  ValueInputResult result = ValueInputResult::Cancel;
  double value = 0;
  std::string text;
};

/// The answer to a question a step puts to the main window in a dialog: OK or cancelled at
/// once, or Later, as the step's event kEventAnswer (QuestionTicket.h).
enum class DialogAnswer { Ok, Cancel, Later };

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
  /// The CUT start dialog for form's step: on OK the post and its cutting condition are in
  /// TheCutPost and the run record. Without a main window nothing is chosen.
  virtual DialogAnswer ChooseCutPost(TChildForm& form) { return DialogAnswer::Cancel; }
  /// The MILL start dialog for form's step: on OK the post is in TheMillPost, the material and
  /// work thickness in the run record. Without a main window nothing is chosen.
  virtual DialogAnswer ChooseMillPost(TChildForm& form) { return DialogAnswer::Cancel; }
  /// The process confirmation dialog ("行程情報") of the named process (CP932) for form's
  /// step: on OK the process index and the form as confirmed (the R and Z of its steps) are in
  /// processIndex and confirmed, which must stay while form's step waits (its step memory). An
  /// unregistered name is warned about and cancelled at once.
  virtual DialogAnswer ConfirmProcess(TChildForm& form, const std::string& cp932Name, int& processIndex,
                                      ProcessInfoForm& confirmed) {
    return DialogAnswer::Cancel;
  }
  /// A CAM run started (1 CUT, 2 MILL) or ended (0): the run buttons, the run switches and
  /// the file menus follow it.
  virtual void CamRunChanged(int camMode) {}
  virtual bool ScriptRunning() const { return false; }
  virtual void StopScript() {}
  virtual void OpenHelp() {}
  virtual bool ValueInputActive() const { return false; }
  /// The value-input dialog for form with a starting text (UTF-8: a typed character the
  /// drawing's code page lacks is shown, and refused as typing it in the dialog is): Ok with
  /// the value or text typed (a typed point is form's cursor point), FileChosen with the path
  /// of the symbol-file dialog its file button opened, Cancel or Later.
  virtual ValueInputAnswer ShowValueInput(TChildForm& form, const std::string& utf8Text) { return {}; }
  /// The symbol-file dialog for form, its file name starting with utf8Name (the key that
  /// opened it): FileChosen with the path, Cancel or Later.
  virtual ValueInputAnswer ChooseSymbolFile(TChildForm& form, const std::string& utf8Name) { return {}; }
  /// Inserts a report (UTF-8, lines ended by CR LF) at the top of the information pane and
  /// rolls the pane out unless it is locked or showing.
  virtual void ShowInformation(const std::string& text) {}
  /// The Dim page's DimSetCenterBtn is down: linear dimension texts are placed centred.
  virtual bool DimSetCenterDown() const { return false; }
  /// The dimension text editor on entity of form for its step: on OK the texts are written
  /// back. Without the dialog nothing is edited.
  virtual DialogAnswer EditDimension(TChildForm& form, std::int32_t entity) { return DialogAnswer::Cancel; }
};

/// The main window a drawing window talks to until one is set.
MainWindowLink& NoMainWindowLink();

}  // namespace orvel
