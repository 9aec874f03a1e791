// QtUi: the program's Ui on Qt widgets: QMessageBox for notices and message questions,
// QInputDialog for text queries (shown inside the main window, InWindowDialog.h), QFileDialog
// for the file dialogs (Windows-style "text|pattern|..." filters are turned into Qt's name
// filters), QApplication::beep and the override cursor. The status bar belongs to the main
// window, which installs a callback here; until then status texts are only remembered.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

#include "platform/Ui.h"

class QFileDialog;
class QMessageBox;
class QWidget;

namespace orvel {

class QtUi final : public Ui {
 public:
  /// Called with (panel, UTF-8 text) whenever a status text changes.
  using StatusSink = std::function<void(int, const std::string&)>;
  /// Called with (panel, picture) whenever a panel's picture is set.
  using StatusImageSink = std::function<void(int, int)>;

  /// parent: the window message boxes and dialogs are centred on (may be null, not owned).
  explicit QtUi(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }
  void SetStatusSink(StatusSink sink) { statusSink_ = std::move(sink); }
  void SetStatusImageSink(StatusImageSink sink) { statusImageSink_ = std::move(sink); }
  /// Makes the dialog of a request that asks for a preview (null: a plain dialog is used);
  /// QtUi then sets its title, folder, filters and name as for any other and runs it.
  using PreviewDialogs =
      std::function<std::unique_ptr<QFileDialog>(const FileDialogRequest&, bool save, QWidget* parent)>;
  void SetPreviewDialogs(PreviewDialogs make) { previewDialogs_ = std::move(make); }

  void Beep() override;
  void Notice(const std::string& text, const std::string& caption, MsgIcon icon) override;
  void SetStatusText(int panel, const std::string& text) override;
  std::string StatusText(int panel) const override;
  void SetStatusImage(int panel, int image) override;
  void SetBusyCursor(bool busy) override;
  /// The open dialog of request shown inside window, returning at once: whenDone gets the
  /// chosen path (nullopt when cancelled) after the keyboard went to keyboardAfter.
  void OpenFileDialogInWindow(const FileDialogRequest& request, QWidget& window,
                              std::function<void(std::optional<std::string>)> whenDone, QWidget* keyboardAfter);

 protected:
  /// Asks inside the main window (on its own, window-modal, before there is one).
  void Put(const Question& question, AnswerHandler then) override;

 private:
  std::unique_ptr<QFileDialog> MakeFileDialog(const FileDialogRequest& request, bool save);

  QWidget* parent_;
  StatusSink statusSink_;
  StatusImageSink statusImageSink_;
  PreviewDialogs previewDialogs_;
  std::array<std::string, 16> panels_;
  int busyDepth_ = 0;
};

/// The titles of a save and an open dialog the program gives none, as the system's own file
/// dialogs name themselves.
inline constexpr const char* kUntitledSaveCaption = "名前を付けて保存";
inline constexpr const char* kUntitledOpenCaption = "開く";

/// Sets a file dialog up from a request: title, starting folder, open or save mode, the name
/// filters with the one selected, default extension, file name and overwrite question. It is
/// Qt's own dialog, its boxes, columns and side bar wide enough for their texts, its dates
/// Japanese and its type column naming the program's files as the filters name them.
void ConfigureFileDialog(QFileDialog& dialog, const FileDialogRequest& request, bool save);

/// Asks for an existing folder (folder) or file (filter in the "text|pattern" form) in the
/// program's file dialog, starting at start (a folder, or a file to select), shown inside
/// parent's window; returns at once, then gets the path chosen (nothing when cancelled).
void ChooseExistingPath(QWidget* parent, bool folder, const std::string& filter, const QString& start,
                        std::function<void(const QString&)> then);

/// The program's message box as QtUi shows its notices and questions (no larger than its caption
/// needs), made for the caller to show (inside a window: OpenInWindow).
std::unique_ptr<QMessageBox> MakeMessageBox(const std::string& text, const std::string& caption, MsgIcon icon,
                                            MsgButtons buttons, QWidget* parent);
/// The answer of such a box from the standard button chosen (NoButton: closed without one),
/// Cancel where there is one for a box closed otherwise, as on Windows.
MsgResult MessageBoxResult(int button, MsgButtons buttons);

/// A one-line text query (caption, prompt, starting text) shown inside parent's window (the
/// active window without a parent); returns at once, then gets the text on OK, nullopt when
/// cancelled.
void AskText(QWidget* parent, const QString& caption, const QString& prompt, const QString& text,
             std::function<void(std::optional<QString>)> then);

/// "図面 (*.dg4)|*.dg4|すべて|*.*" → {"図面 (*.dg4)", "すべて (*.*)"}: each description keeps
/// its text and gets its patterns in parentheses unless it already shows them as Qt reads
/// them ("ＮＣ(*.nc;*.ncd)" → "ＮＣ(*.nc;*.ncd) (*.nc *.ncd)"); "*.*" is every file, as on
/// Windows ("全て(*.*)" → "全て(*.*) (*)").
QStringList QtNameFilters(const std::string& windowsFilter);

}  // namespace orvel
