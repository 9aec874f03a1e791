// ScriptPage: the Script command page (window, load, stop and run buttons and the script
// button selector), the F8 and F9 actions, and the script window they drive. A run locks the
// file, compatibility, edit, tool and view menus and the page's own controls until it ends,
// since the event loop goes on while it waits; the stop button stays live. Writeln and
// InitEditor of a script reach the side panel's editor pane through this object, and its
// questions are asked inside the main window: the input box (a QInputDialog named
// "ScriptInputDlg"), its message boxes (QMessageBox "ScriptMessageBox") and the user dialog
// (TUserDlg "UserDlg"), each answering the run when it closes; a pick wait waits for the
// drawing window's event.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

#include "app/StartupLogic.h"
#include "script/ScriptHost.h"

class QBoxLayout;
class QDialog;
class QListWidget;
class QMainWindow;
class QPlainTextEdit;
class QToolButton;
class QWidget;

namespace orvel {

class TChildForm;
class TScriptDlg;

struct ScriptPageHooks {
  std::function<TChildForm*()> activeForm;
  /// True while the Script page is the shown command page.
  std::function<bool()> scriptPageShown;
  /// The side panel's editor (null when there is none) and bringing it to the front.
  std::function<QPlainTextEdit*()> editorPane;
  std::function<void()> showEditorPane;
  std::function<void()> openHelp;
};

/// True when a script button's path may be run: it holds ".pas" or ".PAS" somewhere.
bool ScriptButtonPathAccepted(const std::string& path);

class ScriptPage : public QObject, public ScriptHostSite {
  Q_OBJECT
 public:
  ScriptPage(QMainWindow* window, ScriptPageHooks hooks, const std::string& scriptFolder);
  ~ScriptPage() override;

  /// Adds the page's buttons and selector to row.
  void AddPageButtons(QWidget* parent, QBoxLayout* row);
  /// The selector's items: one per script slot whose file exists.
  void SetButtons(const std::vector<ScriptButton>& buttons);

  TScriptDlg* Dialog() const { return dlg_; }
  QListWidget* Selector() const { return selector_; }
  bool ScriptRunning() const;

  // Handlers.
  void AcScriptRunExecute();
  void AcScriptWindowExecute();
  void ScriptStopBtnClick();
  void ScriptLoadBtnClick();
  void ScriptSelectorSelect(int index);
  /// Stops a running script at its next statement (another drawing window was activated).
  void StopScript();

  // ScriptHostSite: the editor pane.
  void AppendEditorLine(const std::string& line) override;
  void InitEditor(const std::string& caption) override;
  // ScriptHostSite: the waits, the boxes and the user dialog, inside the main window.
  Events AwaitEvents() override { return Events::Later; }
  void AskInput(const std::string& caption, const std::string& prompt,
                std::function<void(std::optional<std::string>)> answer) override;
  void MessageBox(const std::string& text, const std::string& caption, MsgIcon icon, MsgButtons buttons,
                  AskerWatch asker, std::function<void(MsgResult)> answer) override;
  void ShowUserDialog(const UserDialog& dialog,
                      std::function<void(bool ok, const UserDialog& entries)> answer) override;
  void CancelQuestion() override;
  std::string ScriptFolder() const override { return scriptFolder_; }

 private:
  void Lock(bool locked);
  /// Shows the script window inside the main window (nothing when it is open already).
  void OpenScriptWindow();
  /// A script button's file loaded into the script window and run.
  void LoadAndRun(const std::string& path);
  /// The run's end: the controls unlocked, the current command restarted, and after a failure
  /// the script window with the caret at the error.
  void RunEnded(bool ok);
  /// Opens dialog (made for this question, gone after it) inside the main window; whenDone
  /// gets its result.
  void Ask(QDialog& dialog, std::function<void(int result)> whenDone);

  QMainWindow* window_;
  ScriptPageHooks hooks_;
  std::string scriptFolder_;
  TScriptDlg* dlg_ = nullptr;
  QListWidget* selector_ = nullptr;
  std::vector<QToolButton*> lockedButtons_;
  QPointer<QDialog> question_;  // the run's question shown now
  AskerLife life_;              // the asker of the page's own questions
};

}  // namespace orvel
