// The jobs of the program-wide CAM records, and their reset.
#include "cam/CamJob.h"

#include "cam/CamRunState.h"
#include "cam/CutCodeBlocks.h"
#include "cam/CutCommands.h"
#include "cam/CutCoreless.h"
#include "cam/CutPostFile.h"
#include "cam/MillContour.h"
#include "cam/MillHole.h"
#include "cam/MillPocket.h"
#include "cam/MillPostFile.h"
#include "cam/MillWriterCore.h"
#include "cam/NcWorkFile.h"
#include "cam/ToolPathJournal.h"

namespace orvel {

CutJob ProgramCutJob() {
  return {{TheCamRunState(), TheNcWorkFile(), TheToolPathJournal()}, TheCutPost(), TheCutOffWorkFile(),
          CutHeaderComments()};
}

MillJob ProgramMillJob() {
  return {{TheCamRunState(), TheNcWorkFile(), TheToolPathJournal()}, TheMillPost(), TheMillToolCondition()};
}

void ResetProgramRecords() {
  TheNcWorkFile().Close();
  TheCutOffWorkFile().Close();
  TheToolPathJournal().Close();
  TheCamRunState() = CamRunState{};
  TheCutPost() = CutPostRecord{};
  TheMillPost() = MillPostFile{};
  TheMillToolCondition() = MillToolCondition{};
  CutHeaderComments() = {};
  ResetCutCommandState();
  ResetCorelessState();
  ResetContourMillState();
  ResetHoleCommandState();
  PocketOutlineList().clear();
}

}  // namespace orvel
