// The main window's behaviour without its widgets: the file history, drawing-window creation,
// the File and Tools menu commands (new, open, overwrite save, save as, database pack, backup
// deletion), dropped and handed-over files, the command-line drawing and the close query.
// Questions, messages and file dialogs go through the program-wide Ui; windows through a
// DrawingWindowHost. The Qt main window (TOrvelForm) forwards its menus and events here.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/DrawingWindowHost.h"
#include "app/FileHistory.h"

namespace orvel {

/// The main window's caption (also the caption of some of its questions).
inline constexpr const char* kMainWindowCaption = "オルベル６Pro";

/// States that refuse closing the program or creating drawing windows.
struct BusyState {
  int plotState = 0;          // 1 while the plotter sends
  int camMode = 0;            // 1 CUT run, 2 MILL run, 0 none
  bool scriptRunning = false;
};

class MainWindowCore {
 public:
  /// programFolder ends with "/"; busy reports the current run states.
  MainWindowCore(DrawingWindowHost& host, std::string programFolder,
                 std::function<BusyState()> busy);

  FileHistory& History() { return history_; }
  const FileHistory& History() const { return history_; }

  /// The drawing folder of the settings (Dg4Folder, without a trailing "/"): where New
  /// drawings are named and the drawing dialogs start.
  void SetDrawingFolder(const std::string& folder);
  const std::string& OpenDialogFolder() const { return openFolder_; }
  const std::string& SaveDialogFolder() const { return saveFolder_; }

  /// Creates a drawing window captioned path; nullptr when refused (during a CAM run, with
  /// "ＣＡＭ実行中です。") or when the window could not be created.
  ShellWindow* CreateDrawingWindow(const std::string& path);

  /// Opens a drawing file in a new window and enters it in the history (a history item).
  void OpenDrawingFile(const std::string& path);
  /// History item i: activates the window already showing that path, else opens it.
  void History0Click(int slot);
  /// The command-line drawing at the first showing.
  void OpenCommandLineFile(const std::string& path);

  void FileNewItemClick();
  void FileOpenItemClick();
  void AcOverWriteExecute();
  void AcSaveAsExecute();
  void FileCloseItemClick();
  void DataBasePackClick();
  void BackUpDelClick();

  /// Files dropped onto the main window, in the order given.
  void WMDropFiles(const std::vector<std::string>& paths);
  /// A path handed over by a second start (identifier 1; others are ignored).
  void WMCopyData(int identifier, const std::string& path);

  /// Whether the drawing-information dialog may be shown now (beeps when not).
  bool SpecBtnClick(int subModeCode);

  /// The main window's close query: refusals while plotting, during a CAM run or a script,
  /// then "オルベル 終了しますか。" when drawings are open. True when closing may go on; nullopt
  /// when the question is answered later, to later.
  std::optional<bool> FormCloseQuery(std::function<void(bool)> later = {});
  /// A drawing window's own close query: refused during a CAM run or while a script runs; a
  /// modified drawing asks "<caption>\n編集されていますが、破棄しますか。". True when the window
  /// may close; nullopt when the question is answered later, to later. The prompt is cleared
  /// either way.
  std::optional<bool> DrawingWindowCloseQuery(const ShellWindow& window, std::function<void(bool)> later = {});
  /// Closes every drawing window through its own query; false when one stays open.
  bool CloseAllDrawingWindows();

  /// The name a new drawing gets: Dg4Folder + "/UNTITLE<n>.DG4" with n from the number of
  /// open windows + 1, counted up past files that exist and captions in use.
  std::string NewDrawingPath() const;

 private:
  bool Refused(const std::string& message);
  /// Loads path into a new window; a failed load closes the window again.
  ShellWindow* OpenInNewWindow(const std::string& path);
  /// Saves window to path, asking first when path is a generated name whose file exists.
  void SaveWindow(ShellWindow* window, const std::string& path);
  /// Packs window's drawing: stored to a scratch file and read back.
  void PackDrawing(ShellWindow* window);
  /// Deletes the files of the backup folder.
  void DeleteBackups();
  /// Opens the drawing the open dialog chose.
  void OpenChosen(const std::string& path);
  /// Saves window under the path the save dialog chose.
  void SaveAsChosen(ShellWindow* window, const std::string& path);
  void AddToHistory(const std::string& path);

  DrawingWindowHost& host_;
  std::string programFolder_;
  std::function<BusyState()> busy_;
  FileHistory history_;
  std::string drawingFolder_;
  std::string openFolder_;
  std::string saveFolder_;
  /// The asker of the main window's own questions; a drawing window's are asked for that window.
  AskerLife life_;
};

/// The question before overwriting: the path, a line break and "上書きしますか。".
std::string OverwriteQuestion(const std::string& path);

}  // namespace orvel
