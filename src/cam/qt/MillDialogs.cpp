// The program's MILL dialogs.
#include "cam/qt/MillDialogs.h"

#include "cam/CamRunState.h"
#include "cam/MillPostFile.h"
#include "cam/MillWriterCore.h"
#include "cam/qt/TMillInfoDlg.h"
#include "cam/qt/TMillOpenDlg.h"
#include "cam/qt/TMillPostDlg.h"
#include "cam/qt/TProcDlg.h"
#include "cam/qt/TProcInfoDlg.h"
#include "cam/qt/TToolDlg.h"
#include "document/qt/StepDialog.h"

namespace orvel {

MillDialogs::MillDialogs(QWidget* mainWindow,
                         std::function<void(const std::vector<std::string>&)> sendToEditor) {
  toolDlg = new TToolDlg(mainWindow, TheMillPost(), sendToEditor);
  procDlg = new TProcDlg(mainWindow, TheMillPost(), sendToEditor);
  postDlg = new TMillPostDlg(mainWindow, toolDlg, procDlg);
  procInfoDlg = new TProcInfoDlg(mainWindow, TheMillPost(), TheCamRunState());
  openDlg = new TMillOpenDlg(mainWindow, TheCamRunState());
  infoDlg = new TMillInfoDlg(mainWindow, TheMillPost(), TheCamRunState());
  // The milling commands confirm their tool conditions in this dialog, shown inside the main
  // window; the confirmed values go where the command keeps them (the program's tool record).
  SetMillInfoAsk([dlg = infoDlg, mainWindow](TChildForm& w, int toolIndex, double depth, int mode,
                                             MillInfoValues& confirmed) {
    dlg->ShowMillInfo(toolIndex, depth, mode);
    return AskInWindow(w, *dlg, *mainWindow, kBesideMainWindow, [dlg, &confirmed] { confirmed = dlg->Rules().Confirmed(); });
  }, this);
}

MillDialogs::~MillDialogs() { ResetMillInfoAsk(this); }

}  // namespace orvel
