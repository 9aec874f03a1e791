// MainWindowLink: what a drawing window needs of the main window around it — its view tools,
// quick tools, page list, run states (CAM run, script), help and the value-input and
// symbol-file dialogs. The main window implements it; the defaults stand for a main window
// without those parts: no CAM run, no script, no dialogs (typed input is cancelled).
#pragma once

#include <cstdint>
#include <string>

namespace orvel {

class TChildForm;
struct ProcessInfoForm;

/// The result of the value-input dialog.
enum class ValueInputResult { Cancel, Ok, FileChosen };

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
  /// The CUT start dialog: the post and its cutting condition into TheCutPost and the run
  /// record; true after OK. Without a main window nothing is chosen.
  virtual bool ChooseCutPost() { return false; }
  /// The MILL start dialog: the post into TheMillPost, the material and work thickness into
  /// the run record; true after OK. Without a main window nothing is chosen.
  virtual bool ChooseMillPost() { return false; }
  /// The process confirmation dialog ("行程情報") of the named process (CP932), shown modally:
  /// true after OK with the process index and the form as confirmed (the R and Z of its steps).
  /// An unregistered name is warned about and not confirmed.
  virtual bool ConfirmProcess(const std::string& cp932Name, int& processIndex, ProcessInfoForm& confirmed) {
    return false;
  }
  /// A CAM run started (1 CUT, 2 MILL) or ended (0): the run buttons, the run switches and
  /// the file menus follow it.
  virtual void CamRunChanged(int camMode) {}
  virtual bool ScriptRunning() const { return false; }
  virtual void StopScript() {}
  virtual void OpenHelp() {}
  virtual bool ValueInputActive() const { return false; }
  /// The value-input dialog with a starting text (CP932); on Ok the typed value, point or
  /// text is stored in RunState (a typed pair through TypedPairToCursorPoint), on FileChosen
  /// the chosen path is in InputTextBuffer.
  virtual ValueInputResult ShowValueInput(TChildForm& form, const std::string& text) {
    return ValueInputResult::Cancel;
  }
  /// The symbol-file dialog; true when a file was chosen (its path is in InputTextBuffer).
  virtual bool ChooseSymbolFile(TChildForm& form) { return false; }
  /// Inserts a report (UTF-8, lines ended by CR LF) at the top of the information pane and
  /// rolls the pane out unless it is locked or showing.
  virtual void ShowInformation(const std::string& text) {}
  /// The Dim page's DimSetCenterBtn is down: linear dimension texts are placed centred.
  virtual bool DimSetCenterDown() const { return false; }
  /// The dimension text editor on entity of form, modal; true when it closed with OK (the
  /// texts are then written back), false after Cancel or without the dialog.
  virtual bool EditDimension(TChildForm& form, std::int32_t entity) { return false; }
};

/// The main window a drawing window talks to until one is set.
MainWindowLink& NoMainWindowLink();

}  // namespace orvel
