// The program's MILL dialogs.
#include "cam/qt/MillDialogs.h"

#include "cam/CamRunState.h"
#include "cam/MillPostFile.h"
#include "cam/MillInfoRules.h"
#include "cam/ProcessInfoRules.h"
#include "cam/qt/TMillInfoDlg.h"
#include "cam/qt/TMillOpenDlg.h"
#include "cam/qt/TMillPostDlg.h"
#include "cam/qt/TProcDlg.h"
#include "cam/qt/TProcInfoDlg.h"
#include "cam/qt/TToolDlg.h"
#include "document/QuestionTicket.h"
#include "document/qt/StepDialog.h"

namespace orvel {

MillDialogs::MillDialogs(QWidget* mainWindow,
                         std::function<void(const std::vector<std::string>&)> sendToEditor)
    : mainWindow_(mainWindow) {
  toolDlg = new TToolDlg(mainWindow, TheMillPost(), sendToEditor);
  procDlg = new TProcDlg(mainWindow, TheMillPost(), sendToEditor);
  postDlg = new TMillPostDlg(mainWindow, toolDlg, procDlg);
  procInfoDlg = new TProcInfoDlg(mainWindow, TheMillPost(), TheCamRunState());
  openDlg = new TMillOpenDlg(mainWindow, TheCamRunState());
  infoDlg = new TMillInfoDlg(mainWindow, TheMillPost(), TheCamRunState());
}

MillDialogs::~MillDialogs() = default;

std::optional<QuestionAnswer> MillDialogs::AskProcess(const Question& question, AnswerHandler then,
                                                      QWidget* keyboardAfter) {
  TProcInfoDlg* dlg = procInfoDlg;
  dlg->SetProcName(question.text);
  if (dlg->ShowProcInfo(question.text) < 0) return AnswerOk(false);
  return AskInWindow(*dlg, *mainWindow_, kBesideMainWindow, std::move(then), [dlg](bool ok) {
    QuestionAnswer a = AnswerOk(ok);
    if (ok) a.values = ConfirmedHeights(dlg->Form());
    return a;
  }, keyboardAfter);
}

std::optional<QuestionAnswer> MillDialogs::AskInfo(const Question& question, AnswerHandler then,
                                                   QWidget* keyboardAfter) {
  TMillInfoDlg* dlg = infoDlg;
  dlg->ShowMillInfo(question.tool, question.depth, question.mode);
  return AskInWindow(*dlg, *mainWindow_, kBesideMainWindow, std::move(then), [dlg](bool ok) {
    return ok ? dlg->Rules().ConfirmedAnswer() : AnswerOk(false);
  }, keyboardAfter);
}

}  // namespace orvel
