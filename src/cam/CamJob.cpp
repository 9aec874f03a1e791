// The jobs of the program-wide CAM records, and their reset.
#include "cam/CamJob.h"

#include "cam/CamAnswers.h"
#include "cam/CamRunState.h"
#include "cam/CutCodeBlocks.h"
#include "cam/CutPostFile.h"
#include "cam/MillPostFile.h"
#include "cam/MillWriterCore.h"
#include "cam/NcWorkFile.h"
#include "cam/ToolPathJournal.h"
#include "document/ContourList.h"

namespace orvel {

CutJob ProgramCutJob(ContourList& contours, CamAnswers* answers) {
  return {{TheCamRunState(), TheNcWorkFile(), TheToolPathJournal()}, TheCutPost(), TheCutOffWorkFile(),
          CutHeaderComments(), contours, answers};
}

bool CutJob::Learning() const { return answers != nullptr && answers->IsLearning(); }

std::optional<std::string> CutJob::TakeAnswer(const std::string& caption, const std::string& prompt) const {
  if (answers == nullptr) return std::nullopt;
  return answers->Take(caption, prompt);
}

MillJob ProgramMillJob(ContourList& contours) {
  return {{TheCamRunState(), TheNcWorkFile(), TheToolPathJournal()}, TheMillPost(), TheMillToolCondition(),
          contours};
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
}

}  // namespace orvel
