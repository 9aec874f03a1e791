// Creation of the core drawing window.
#include "document/ChildForm.h"

#include "document/CommandFramework.h"
#include "document/RunState.h"
#include "document/UndoJournal.h"
#include "platform/Warning.h"

namespace orvel {

WindowServices& NoWindowServices() {
  static WindowServices none;
  return none;
}

TChildForm::TChildForm(DrawingLimits limits, DrawingSettings drawingSettings, WindowSettings settings)
    : drawing_(limits, drawingSettings), settings_(std::move(settings)), services_(&NoWindowServices()) {}

bool TChildForm::FormCreate() {
  if (!drawing_.Allocate()) {
    ShowWarning(kAllocationFailedText);
    return false;
  }
  drawing_.Reset();
  const RunState& rs = TheRunState();
  ShowCursorPosition(*this, 0, 0);
  ShowGridPitch(*this, rs.grid);
  ShowScale(*this, rs.scale);
  services_->ForgetTemporaryMarkers();
  backupCounter = 0;
  ResetUndoLog(*this);
  highlightedEntity = -1;
  modified = false;
  scriptEvent = -1;
  services_->EmptyPointInputList();
  StartCommand(*this, rs.commandCode);
  return true;
}

}  // namespace orvel
