// Every subsystem's command registration, called once at start-up (program and replay tool).
#include "app/CommandRegistry.h"

#include "annotation/DimPageCommands.h"
#include "annotation/SymbolPageCommands.h"
#include "annotation/TextPageCommands.h"
#include "cam/CutCommands.h"
#include "cam/MillPathCommands.h"
#include "cam/MillRun.h"
#include "commands/CirclePageCommands.h"
#include "commands/LinePageCommands.h"
#include "commands/PointPageCommands.h"
#include "commands/CalcPageCommands.h"
#include "commands/EditPageCommands.h"
#include "commands/MovePageCommands.h"
#include "document/ElementClipboard.h"
#include "document/PageManager.h"
#include "output/PlotCommand.h"
#include "output/PrintPreview.h"

namespace orvel {

void RegisterAllCommandSteps() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  // The pages' step functions, each subsystem binding its own to their catalogue rows.
  RegisterPointPageCommands();
  RegisterLinePageCommands();
  RegisterCirclePageCommands();
  RegisterSymbolPageCommands();
  RegisterDimPageCommands();
  RegisterTextPageCommands();
  RegisterEditPageCommands();
  RegisterMovePageCommands();
  RegisterCalcPageCommands();
  RegisterCutCommands();
  RegisterMillCommands();
  RegisterMillPathCommands();
  // The transparent operations.
  RegisterPlotCommand();  // 6 (output/PlotCommand.h)
  RegisterPrintPreview();  // 5 (output/PrintPreview.h)
  RegisterClipboardOperations();  // 7, 8, 9 (document/ElementClipboard.h)
  RegisterPageManager();  // 1 (document/PageManager.h)
}

}  // namespace orvel
