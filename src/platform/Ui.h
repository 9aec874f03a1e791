// Ui: what the program asks of the desktop besides drawing: beeps, notices, questions (message
// boxes with a choice, file dialogs, one-line text queries), status-bar panel texts and the
// busy cursor. The Qt build shows real widgets; the headless build records every text shown and
// answers questions from a queue a test fills (an unexpected question is an error). All texts
// here are UTF-8; callers that hold Shift-JIS drawing strings convert them first
// (platform/Encoding.h). Every question names its asker's life (platform/AskerLife.h): its
// answer reaches the asker only while that life holds.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/AskerLife.h"

namespace orvel {

enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
/// Results carry the Windows ID values, which some callers store or compare.
enum class MsgResult { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

/// What a file dialog shows beside its list of files for the file selected there.
enum class FilePreview {
  None,
  Drawing,  // drawings, symbols and DXF files drawn in a viewer panel at the side
  Text,     // the first 1024 bytes of the file in a read-only box underneath
};

/// The background the main window gives its drawing and symbol previews.
inline constexpr std::uint32_t kMainPreviewColor = 0xFAE6E6;

struct FileDialogRequest {
  std::string title;
  /// Windows-style filter: "図面ファイル (*.dg4)|*.dg4|すべて (*.*)|*.*".
  std::string filter;
  int filterIndex = 1;
  std::string defaultExtension;  // without the dot
  std::string initialFolder;
  std::string fileName;
  bool confirmOverwrite = true;  // save dialogs only
  FilePreview preview = FilePreview::None;
  /// Background of the drawing preview, a Windows colour value (0x00BBGGRR).
  std::uint32_t previewColor = 0x00FFFFFF;
};

/// A save dialog's answer with the filter the user left selected (1-based, as filterIndex).
struct FileChoice {
  std::string path;
  int filterIndex = 1;
};

/// A question put to the user: a message box with its buttons, a one-line text (its prompt in
/// text, its starting text in initialText), a file to open or save, or one of the program's
/// own dialogs, which its main window shows (a drawing window's steps ask them through it,
/// MainWindowLink::Ask) and a Ui without that main window cancels.
enum class QuestionKind {
  Message, Text, OpenFile, SaveFile,
  /// The value input, its starting text (UTF-8) in initialText: Ok with what was typed (the
  /// number, the text in CP932, the pair as point), Retry for its file button.
  ValueInput,
  /// The symbol-file dialog, its file name starting with initialText: Ok with the path.
  SymbolFile,
  /// The CUT and MILL start dialogs: on Ok the post is loaded and its condition (CUT), or the
  /// material and the work thickness (MILL), are in the run record.
  CutPost, MillPost,
  /// The process confirmation of the process named in text (CP932, as the post names it): Ok
  /// with the R of each of its steps, then the Z of each, in values.
  ProcessInfo,
  /// The tool conditions of tool (0-based), depth and mode: Ok with the confirmed rapid Z,
  /// finish allowance, end Z, XY step and Z step in values.
  MillInfo,
  /// The dimension text editor on entity: on Ok the texts are written back.
  DimensionEdit,
  /// The grid dialog on the asking window's grid: Ok with the pitch and whether the grid is
  /// shown (1 or 0) in values.
  Grid,
  /// The page manager over the asking window: Ok when it closes.
  PageManager,
  /// The print preview of the asking window in MultiPrintMode: Ok when it closes.
  PrintPreview,
};

/// Whether a question kind is one of the program's own dialogs.
bool IsProgramDialog(QuestionKind kind);

struct Question {
  QuestionKind kind = QuestionKind::Message;
  std::string text;  // the message, or the text query's prompt
  std::string caption;
  MsgIcon icon = MsgIcon::None;
  MsgButtons buttons = MsgButtons::Ok;
  std::string initialText;
  FileDialogRequest file;
  /// What a program dialog opens on: the entity edited, the tool, the depth and the mode.
  std::int32_t entity = -1;
  int tool = 0;
  double depth = 0;
  int mode = 0;
};

/// The user's answer: the button (a text or file question answers Ok or Cancel), the text typed
/// or the path chosen, the filter a save dialog left selected, and what a program dialog gives.
struct QuestionAnswer {
  MsgResult result = MsgResult::Cancel;
  std::string text;
  int filterIndex = 1;
  /// The value input's number (0 for a text or a pair) and its pair (mm, X and Y, the local
  /// origin added unless the step asks for absolute input).
  double value = 0;
  std::optional<std::array<double, 2>> point;
  /// The numbers a program dialog confirmed, in the order its question kind names them.
  std::vector<double> values;
  bool Accepted() const { return result == MsgResult::Ok || result == MsgResult::Yes; }
};

using AnswerHandler = std::function<void(const QuestionAnswer&)>;

/// A message box question.
inline Question MessageQuestion(const std::string& text, const std::string& caption, MsgIcon icon, MsgButtons buttons) {
  Question q;
  q.text = text;
  q.caption = caption;
  q.icon = icon;
  q.buttons = buttons;
  return q;
}

/// A file dialog question (open or save).
inline Question FileQuestion(const FileDialogRequest& request, bool save) {
  Question q;
  q.kind = save ? QuestionKind::SaveFile : QuestionKind::OpenFile;
  q.file = request;
  return q;
}

class Ui {
 public:
  virtual ~Ui() = default;

  virtual void Beep() = 0;
  /// Shows text with its OK button alone and goes on at once: a notice, nothing to choose.
  /// A choice between buttons is a question, put with Ask.
  virtual void Notice(const std::string& text, const std::string& caption, MsgIcon icon) = 0;
  /// Status-bar panel texts, panel 0 is the prompt.
  virtual void SetStatusText(int panel, const std::string& text) = 0;
  virtual std::string StatusText(int panel) const = 0;
  /// The picture a status-bar panel shows beside its text (panel 0: 0 a command's prompt,
  /// 1 a transparent operation's, 2 a script's message). A Ui without pictures ignores it.
  virtual void SetStatusImage(int panel, int image) {}
  virtual void SetBusyCursor(bool busy) = 0;
  /// Puts question to the user for asker and returns at once; then runs with the answer when
  /// the user gives it, only while asker's life holds: an answer that comes after the asker
  /// went (or renewed its life) reaches nobody.
  void Ask(const Question& question, AskerWatch asker, AnswerHandler then);

 protected:
  /// How this Ui puts a question; answered runs with the answer, whoever is still there. The
  /// program's Ui asks inside the main window and answers later, so that the keys typed after
  /// the answer reach what the answer left; a Ui without windows answers at once, before Put
  /// returns, from its own answers (MessageAnswer, the file dialogs). A text question has no
  /// such answer here: it is cancelled unless the Ui overrides Put for it.
  virtual void Put(const Question& question, AnswerHandler answered);

  /// How a Ui without windows answers a message question at once (Ask): the button chosen.
  /// A Ui with windows asks in its Put and never here; by default the box is closed unanswered.
  virtual MsgResult MessageAnswer(const Question& question) { return MsgResult::Cancel; }
  /// How a Ui without windows answers a file question at once (Ask): the chosen path, or
  /// nullopt when cancelled. A Ui with windows asks in its Put and never here.
  virtual std::optional<std::string> OpenFileDialog(const FileDialogRequest& request) { return std::nullopt; }
  virtual std::optional<std::string> SaveFileDialog(const FileDialogRequest& request) { return std::nullopt; }
  /// The save dialog for callers whose path depends on the filter chosen; a Ui that cannot
  /// tell answers with the filter it offered.
  virtual std::optional<FileChoice> SaveFileDialogWithFilter(const FileDialogRequest& request) {
    std::optional<std::string> path = SaveFileDialog(request);
    if (!path) return std::nullopt;
    return FileChoice{*path, request.filterIndex};
  }
};

/// Puts question to the program-wide Ui for asker: the answer when it gave one at once (a Ui
/// without windows), else nullopt, and later gets the answer when the user gives it while
/// asker's life holds.
std::optional<QuestionAnswer> AskNowOrLater(const Question& question, AskerWatch asker, AnswerHandler later);
/// The one guard every answer passes (Ui::Ask, MainWindowLink::Ask): a handler that hands the
/// answer on to then only while asker's life holds.
AnswerHandler WhileAskerHolds(AskerWatch asker, AnswerHandler then);

/// The program-wide Ui. The program installs the Qt one at start; tests install a headless one.
/// Before anything is installed a silent headless Ui answers (every question gets its first
/// button's answer), so that core code never dereferences null.
Ui& TheUi();
/// Installs ui (not owned) as the program-wide Ui; nullptr restores the silent one.
void InstallUi(Ui* ui);

}  // namespace orvel
