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
  // One line per subsystem that registers its page's commands, e.g.
  //   RegisterLinePageCommands();   (commands/LinePageCommands.h)
  RegisterPointPageCommands();
  RegisterLinePageCommands();
  RegisterCirclePageCommands();
  RegisterEditPageCommands();
  RegisterMovePageCommands();
  RegisterCalcPageCommands();
  RegisterPlotCommand();  // transparent operation 6 (output/PlotCommand.h)
  RegisterPrintPreview();  // transparent operation 5 (output/PrintPreview.h)
  RegisterDimPageCommands();  // 0x400-0x40F (annotation/DimPageCommands.h)
  RegisterClipboardOperations();  // transparent operations 7, 8, 9 (document/ElementClipboard.h)
  RegisterPageManager();  // transparent operation 1 (document/PageManager.h)
  RegisterTextPageCommands();  // 0x500-0x50D (annotation/TextPageCommands.h)
  RegisterSymbolPageCommands();  // 0x300-0x308 (annotation/SymbolPageCommands.h)
  RegisterCutCommands();  // 0x900-0x907, 0x90F (cam/CutCommands.h)
  RegisterMillCommands();  // 0xA00-0xA0A, 0xA0F (cam/MillRun.h)
  RegisterMillPathCommands();  // milling 0xA03-0xA09 (cam/MillPathCommands.h)
}

}  // namespace orvel
