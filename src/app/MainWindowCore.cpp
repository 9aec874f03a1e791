// File commands of the main window, run against a DrawingWindowHost and the program-wide Ui.
#include "app/MainWindowCore.h"
#include "app/FilePaths.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "document/DrawingFile.h"
#include "platform/FileBytes.h"
#include "platform/ProgramFolder.h"
#include "platform/ScratchFile.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {
namespace fs = std::filesystem;
namespace {

constexpr const char* kDrawingFilter = "ORVEL V4 ﾌｧｲﾙ形式(*.DG4)|*.DG4";
constexpr const char* kDrawingExtension = "DG4";

/// Asks the system's question for asker; then gets the button (at once, or when the user
/// answers while asker lives).
void Ask(const std::string& text, MsgButtons buttons, AskerWatch asker, std::function<void(MsgResult)> then) {
  TheUi().Ask(MessageQuestion(text, kSystemMessageCaption, MsgIcon::Question, buttons), std::move(asker),
              [then = std::move(then)](const QuestionAnswer& a) { then(a.result); });
}

void ShowError(const std::string& text) {
  TheUi().Notice(text, kSystemMessageCaption, MsgIcon::Error);
}

// Whether the drawing at path can be opened; if not, says why: a folder, FIFO or device named
// like a drawing is there, but is no file, and "not found" would send the user looking.
bool ShowIfNotOpenable(const std::string& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (fs::is_regular_file(status)) return true;
  if (fs::exists(status)) {
    ShowError(path + "\n" + kNotRegularFileText);
  } else {
    ShowError("ファイルが見つかりません。");
  }
  return false;
}

}  // namespace

std::string OverwriteQuestion(const std::string& path) { return path + "\n上書きしますか。"; }

MainWindowCore::MainWindowCore(DrawingWindowHost& host, std::string programFolder,
                               std::function<BusyState()> busy)
    : host_(host), programFolder_(std::move(programFolder)), busy_(std::move(busy)) {}

void MainWindowCore::SetDrawingFolder(const std::string& folder) {
  drawingFolder_ = folder;
  openFolder_ = folder;
  saveFolder_ = folder;
}

bool MainWindowCore::Refused(const std::string& message) {
  TheUi().Beep();
  ShowError(message);
  return false;
}

ShellWindow* MainWindowCore::CreateDrawingWindow(const std::string& path) {
  if (busy_().camMode != 0) {
    Refused("ＣＡＭ実行中です。");
    return nullptr;
  }
  ShellWindow* window = host_.NewWindow();
  if (window == nullptr) return nullptr;
  window->SetCaption(path);
  if (host_.Windows().size() == 1) host_.StartFirstCommand(window);
  return window;
}

void MainWindowCore::AddToHistory(const std::string& path) {
  history_.Add(path);
  host_.UpdateHistoryMenu();
}

ShellWindow* MainWindowCore::OpenInNewWindow(const std::string& path) {
  ShellWindow* before = host_.ActiveWindow();
  ShellWindow* window = CreateDrawingWindow(path);
  if (window == nullptr) return nullptr;
  window->InitFirstPage();
  // A window left open after a failed load would carry the path as its caption, and a later
  // save would overwrite the very file that could not be read.
  const LoadOutcome outcome = window->Load(path, true);
  if (outcome == LoadOutcome::Failed) {
    host_.DiscardWindow(window);
    // The drawing the user was working on is the active one again, not whichever the window
    // list names next.
    const std::vector<ShellWindow*> left = host_.Windows();
    if (std::find(left.begin(), left.end(), before) != left.end()) host_.Activate(before);
    return nullptr;
  }
  // What was whole of a damaged file stays on screen, but saving it back over the file asks
  // first: the rest of the drawing is still only in the file.
  window->SetPathConfirmed(outcome == LoadOutcome::Loaded);
  return window;
}

void MainWindowCore::OpenDrawingFile(const std::string& path) {
  if (!ShowIfNotOpenable(path)) return;
  if (OpenInNewWindow(path) != nullptr) AddToHistory(path);
  host_.UpdateFileMenus();
}

void MainWindowCore::History0Click(int slot) {
  if (slot < 0 || slot >= kFileHistorySize) return;
  const std::string path = history_.Entry(slot);
  if (path.empty()) return;
  for (ShellWindow* window : host_.Windows()) {
    if (window->Caption() == path) {
      host_.Activate(window);
      return;
    }
  }
  OpenDrawingFile(path);
}

void MainWindowCore::OpenCommandLineFile(const std::string& path) {
  if (OpenInNewWindow(path) != nullptr) AddToHistory(path);
  host_.UpdateFileMenus();
}

std::string MainWindowCore::NewDrawingPath() const {
  const auto windows = host_.Windows();
  for (std::size_t n = windows.size() + 1;; ++n) {
    std::string path = drawingFolder_ + "/UNTITLE" + std::to_string(n) + ".DG4";
    const bool inUse = std::any_of(windows.begin(), windows.end(),
                                   [&](ShellWindow* w) { return w->Caption() == path; });
    if (!inUse && !FileExists(path)) return path;
  }
}

void MainWindowCore::FileNewItemClick() {
  ShellWindow* window = CreateDrawingWindow(NewDrawingPath());
  if (window == nullptr) return;
  window->SetPathConfirmed(false);
  window->InitFirstPage();
  // The fit comes after the window has its size; the picture shown so far is of the view before.
  window->ZoomExtents();
  window->Redraw();
  host_.UpdateFileMenus();
  host_.RefreshPageList();
}

void MainWindowCore::FileOpenItemClick() {
  FileDialogRequest request;
  request.filter = kDrawingFilter;
  request.defaultExtension = kDrawingExtension;
  request.initialFolder = openFolder_;
  request.preview = FilePreview::Drawing;
  request.previewColor = kMainPreviewColor;
  TheUi().Ask(FileQuestion(request, false), life_, [this](const QuestionAnswer& a) {
    if (a.Accepted()) OpenChosen(a.text);
  });
}

void MainWindowCore::OpenChosen(const std::string& path) {
  if (!ShowIfNotOpenable(path)) return;
  // The save dialog follows the drawing that was opened; a refused or failed open leaves it.
  if (OpenInNewWindow(path) != nullptr) {
    AddToHistory(path);
    saveFolder_ = FolderOf(path);
  }
  host_.UpdateFileMenus();
}

void MainWindowCore::SaveWindow(ShellWindow* window, const std::string& path) {
  // A file the user may not write is refused before anything is asked or written.
  if (!WarnUnlessReplaceable(path, kSaveFailedText)) return;
  const auto save = [window, path] {
    // A failed save keeps the modified mark: the changes are still only in memory.
    if (!window->Save(path)) return;
    window->SetModified(false);
    window->SetPathConfirmed(true);
  };
  if (window->PathConfirmed() || !FileExists(path)) {
    save();
    return;
  }
  Ask(OverwriteQuestion(path), MsgButtons::YesNo, window->Life(), [save](MsgResult r) {
    if (r == MsgResult::Yes) save();
  });
}

void MainWindowCore::AcOverWriteExecute() {
  ShellWindow* window = host_.ActiveWindow();
  if (window == nullptr) {
    TheUi().Beep();
    return;
  }
  SaveWindow(window, window->Caption());
}

void MainWindowCore::AcSaveAsExecute() {
  ShellWindow* window = host_.ActiveWindow();
  if (window == nullptr) {
    TheUi().Beep();
    return;
  }
  FileDialogRequest request;
  request.filter = kDrawingFilter;
  request.defaultExtension = kDrawingExtension;
  request.initialFolder = saveFolder_;
  request.confirmOverwrite = false;  // asked below, in the program's own words
  TheUi().Ask(FileQuestion(request, true), window->Life(), [this, window](const QuestionAnswer& a) {
    // The chosen path is used exactly as chosen: on a case-sensitive file system another
    // spelling would be another file.
    if (a.Accepted()) SaveAsChosen(window, a.text);
  });
}

void MainWindowCore::SaveAsChosen(ShellWindow* window, const std::string& path) {
  if (!WarnUnlessReplaceable(path, kSaveFailedText)) return;
  const auto save = [this, window, path] {
    if (!window->Save(path)) return;
    window->SetCaption(path);
    window->SetModified(false);
    window->SetPathConfirmed(true);
    AddToHistory(path);
    openFolder_ = FolderOf(path);
  };
  if (!FileExists(path)) {
    save();
    return;
  }
  Ask(OverwriteQuestion(path), MsgButtons::YesNo, window->Life(), [save](MsgResult r) {
    if (r == MsgResult::Yes) save();
  });
}

void MainWindowCore::FileCloseItemClick() {
  if (ShellWindow* window = host_.ActiveWindow()) host_.RequestClose(window);
  host_.UpdateFileMenus();
}

void MainWindowCore::DataBasePackClick() {
  ShellWindow* window = host_.ActiveWindow();
  if (window == nullptr) {
    TheUi().Beep();
    return;
  }
  Ask("データベース圧縮しますか。", MsgButtons::OkCancel, window->Life(), [this, window](MsgResult r) {
    if (r == MsgResult::Ok) PackDrawing(window);
  });
}

void MainWindowCore::PackDrawing(ShellWindow* window) {
  // Stored to a file of its own and read back only when that store succeeded, so the
  // window can never end up holding another drawing or an emptied one.
  const std::optional<std::string> scratch = CreateScratchFile(programFolder_ + "WORK/PACK_", ".DG4");
  if (!scratch) {
    ShowWarning("保存に失敗しました！");
    return;
  }
  const bool packed = window->Save(*scratch) && window->LoadReplacing(*scratch);
  std::error_code ec;
  fs::remove(*scratch, ec);
  if (!packed) return;
  // The drawing's content is what it was, so its modified mark stays as it was: a drawing
  // with unsaved changes must still ask before it is closed.
  host_.ResetUndoLog();
  window->Redraw();
  host_.RefreshPageList();
}

void MainWindowCore::BackUpDelClick() {
  Ask("バックアップファイル削除しますか。", MsgButtons::OkCancel, life_, [this](MsgResult r) {
    if (r == MsgResult::Ok) DeleteBackups();
  });
}

void MainWindowCore::DeleteBackups() {
  // Deleted directly, file by file: no command interpreter sees the folder name.
  std::error_code ec;
  const fs::path folder = PathNoCase(programFolder_, kBackupFolder);
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code entryError;
    if (it->is_regular_file(entryError) || it->is_symlink(entryError))
      fs::remove(it->path(), entryError);
  }
}

void MainWindowCore::WMDropFiles(const std::vector<std::string>& paths) {
  for (const std::string& path : paths)
    if (OpenInNewWindow(path) != nullptr) AddToHistory(path);
  host_.UpdateFileMenus();
}

void MainWindowCore::WMCopyData(int identifier, const std::string& path) {
  if (identifier == 1 && !path.empty()) OpenInNewWindow(path);
  host_.UpdateFileMenus();
}

bool MainWindowCore::SpecBtnClick(int subModeCode) {
  if (host_.ActiveWindow() == nullptr || subModeCode != 0) {
    TheUi().Beep();
    return false;
  }
  return true;
}

std::optional<bool> MainWindowCore::FormCloseQuery(std::function<void(bool)> later) {
  const BusyState busy = busy_();
  if (busy.plotState == 1) return Refused("プロッター出力中です。");
  if (busy.camMode != 0) return Refused("ＣＡＭ実行中です。");
  if (busy.scriptRunning) return Refused("スクリプト実行中です。");
  if (host_.Windows().empty()) return true;
  const std::optional<QuestionAnswer> now =
      AskNowOrLater(MessageQuestion("オルベル 終了しますか。", kSystemMessageCaption, MsgIcon::Question, MsgButtons::OkCancel),
                    life_, [later = std::move(later)](const QuestionAnswer& a) {
                      if (later) later(a.result == MsgResult::Ok);
                    });
  if (!now) return std::nullopt;
  return now->result == MsgResult::Ok;
}

std::optional<bool> MainWindowCore::DrawingWindowCloseQuery(const ShellWindow& window, std::function<void(bool)> later) {
  const BusyState busy = busy_();
  if (busy.camMode != 0) return Refused("ＣＡＭ実行中です。");
  if (busy.scriptRunning) return Refused("スクリプト実行中です。");
  if (!window.Modified()) {
    TheUi().SetStatusText(0, "");
    return true;
  }
  TheUi().Beep();
  const std::optional<QuestionAnswer> now = AskNowOrLater(
      MessageQuestion(window.Caption() + "\n編集されていますが、破棄しますか。", kSystemMessageCaption, MsgIcon::Question,
                      MsgButtons::OkCancel),
      window.Life(), [later = std::move(later)](const QuestionAnswer& a) {
        TheUi().SetStatusText(0, "");
        if (later) later(a.result == MsgResult::Ok);
      });
  if (!now) return std::nullopt;
  TheUi().SetStatusText(0, "");
  return now->result == MsgResult::Ok;
}

bool MainWindowCore::CloseAllDrawingWindows() {
  for (ShellWindow* window : host_.Windows())
    if (!host_.RequestClose(window)) return false;
  return true;
}

}  // namespace orvel
