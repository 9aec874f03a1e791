// MillDialogs: the MILL dialogs the program creates once and keeps until it ends — the post
// editor with its tool and process dialogs, the process confirmation, the MILL start dialog and
// the tool-condition dialog — all on the program's post tables and CAM run record. The main
// window owns one and hands it where tool and process lists go (its editor pane).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Ui.h"

class QWidget;

namespace orvel {

class TMillInfoDlg;
class TMillOpenDlg;
class TMillPostDlg;
class TProcDlg;
class TProcInfoDlg;
class TToolDlg;

class MillDialogs {
 public:
  /// mainWindow parents the dialogs; sendToEditor receives list lines (CP932).
  MillDialogs(QWidget* mainWindow, std::function<void(const std::vector<std::string>&)> sendToEditor);
  ~MillDialogs();
  MillDialogs(const MillDialogs&) = delete;
  MillDialogs& operator=(const MillDialogs&) = delete;

  /// The process confirmation (QuestionKind::ProcessInfo) and the tool conditions
  /// (QuestionKind::MillInfo) a step asks, shown inside the main window beside its left edge
  /// (AskInWindow, StepDialog.h): nullopt, then gets the answer with what OK confirmed. An
  /// unregistered process is warned about and cancelled at once.
  std::optional<QuestionAnswer> AskProcess(const Question& question, AnswerHandler then, QWidget* keyboardAfter);
  std::optional<QuestionAnswer> AskInfo(const Question& question, AnswerHandler then, QWidget* keyboardAfter);

  TMillPostDlg* postDlg = nullptr;
  TToolDlg* toolDlg = nullptr;
  TProcDlg* procDlg = nullptr;
  TProcInfoDlg* procInfoDlg = nullptr;
  TMillOpenDlg* openDlg = nullptr;
  TMillInfoDlg* infoDlg = nullptr;

 private:
  QWidget* mainWindow_;
};

}  // namespace orvel
