// TScriptDlg: the script window — a Pascal editor with line numbers and colouring, its File,
// Edit, Search and Help menus and a status bar with the last run's outcome. It owns the run
// control (ScriptRunner) and the file rules; the main window gives it the active drawing
// window, the editor pane and the help through the hooks. Shown inside the main window, whose
// rest takes no input meanwhile; its questions are asked there too and answered later. A run's
// outcome reaches the status bar and the caret when the run ends, before the hooks' runEnded.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "script/ScriptFileRules.h"
#include "script/ScriptRunControl.h"

class QPlainTextEdit;
class QStatusBar;

namespace orvel {

class TScriptDlg final : public QDialog {
  Q_OBJECT
 public:
  TScriptDlg(ScriptRunHooks hooks, ScriptHostSite* site, std::string scriptFolder,
             std::function<void()> openHelp, QWidget* parent = nullptr);
  ~TScriptDlg() override;

  /// Starts a run of the editor's text (ScriptRunner::ExecuteScript, with its result); when
  /// the run ends its outcome is shown, the caret at an error.
  bool ExecuteScript();
  void StopScript() { runner_.StopScript(); }
  bool ScriptRunning() const { return runner_.ScriptRunning(); }
  /// OpenScriptFile of the File menu and the Script page's load button.
  void OpenScriptFile();
  /// Loads a script file into the editor (the Script page's buttons).
  bool LoadScript(const std::string& path);
  bool EditorModified() const;
  bool EditorEmpty() const;

  QPlainTextEdit* Editor() const { return edit_; }
  QString StatusText() const;
  ScriptRunner& Runner() { return runner_; }
  ScriptFileRules& Files() { return files_; }
  /// The window's size, within the main window it is shown in.
  QSize sizeHint() const override;

 private:
  /// hooks with runEnded showing the run's outcome first.
  ScriptRunHooks ShowingOutcome(ScriptRunHooks hooks);
  void ShowOutcome();
  void BuildMenus();
  void UpdateCaption();
  bool FindNextInScript();
  void FindClick();
  void FindNextClick();
  void ReplaceClick();
  /// Goes on replacing from the caret: asks at each find while confirm, else replaces all.
  void ReplaceFound(bool confirm);
  /// Asks whether to replace the text found (Yes, No, Cancel, Yes to all), answered later.
  void AskReplace();
  void DeleteLine();
  void DeleteToLineStart();
  void DeleteToLineEnd();

  class Buffer;
  QPlainTextEdit* edit_ = nullptr;
  QStatusBar* status_ = nullptr;
  std::unique_ptr<Buffer> buffer_;
  ScriptRunner runner_;
  ScriptFileRules files_;
  std::function<void()> openHelp_;
  std::string runText_;  // the text of the run, for the caret at its error
  QString findText_;
  QString replaceText_;
  AskerLife life_;  // the asker of the find and replace questions
};

}  // namespace orvel
