// The jobs of the program-wide CAM records.
#include "cam/CamJob.h"

#include "cam/CamRunState.h"
#include "cam/CutCodeBlocks.h"
#include "cam/CutPostFile.h"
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

}  // namespace orvel
