// The main window as the drawing windows see it.
#include "app/qt/ShellWindowLink.h"

#include "app/RunFlags.h"
#include "app/qt/TOrvelForm.h"

namespace orvel {

void ShellWindowLink::RefreshPageList() { form_.RefreshPageList(); }

// The run buttons are down exactly while a CUT or MILL run goes on.
bool ShellWindowLink::CamRunButtonDown() const { return TheRunFlags().camMode != 0; }

int ShellWindowLink::CamMode() const { return TheRunFlags().camMode; }

bool ShellWindowLink::ScriptRunning() const { return TheRunFlags().scriptRunning; }

}  // namespace orvel
