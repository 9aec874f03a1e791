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

namespace orvel {

MillDialogs::MillDialogs(QWidget* mainWindow,
                         std::function<void(const std::vector<std::string>&)> sendToEditor) {
  toolDlg = new TToolDlg(mainWindow, TheMillPost(), sendToEditor);
  procDlg = new TProcDlg(mainWindow, TheMillPost(), sendToEditor);
  postDlg = new TMillPostDlg(mainWindow, toolDlg, procDlg);
  procInfoDlg = new TProcInfoDlg(mainWindow, TheMillPost(), TheCamRunState());
  openDlg = new TMillOpenDlg(mainWindow, TheCamRunState());
  infoDlg = new TMillInfoDlg(mainWindow, TheMillPost(), TheCamRunState());
  // The milling commands confirm their tool conditions in this dialog.
  SetMillInfoAsk([dlg = infoDlg](int toolIndex, double depth, int mode, MillInfoValues& confirmed) {
    dlg->ShowMillInfo(toolIndex, depth, mode);
    if (!dlg->Execute()) return false;
    confirmed = dlg->Rules().Confirmed();
    return true;
  }, this);
}

MillDialogs::~MillDialogs() { ResetMillInfoAsk(this); }

}  // namespace orvel
