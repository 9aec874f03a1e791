// The job of one CAM run step: what a CUT or MILL writer reads and writes, as one value. A step
// function (and the run's start and end) builds it from the program-wide records that carry the
// run from step to step — the post the start dialog loaded, the run record, the MILL commands'
// tool condition, the work files and the tool-path journal — and from its window's contour list,
// and passes it down, so that no writer reaches for a record of its own and a test may hand a
// writer records of its own. ResetProgramRecords puts every program-wide record back as the
// program starts; what a command keeps between its steps is its window's.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace orvel {

class CamAnswers;
class ContourList;
struct CamRunState;
struct CutPostRecord;
struct MillPostFile;
struct MillToolCondition;
class NcWorkFile;
class ToolPathJournal;

/// What every CAM writer writes: the run record, the main work file (WORK/NCDATA.OUT) and the
/// tool-path journal (WORK/CTPT.DAT).
struct CamJob {
  CamRunState& run;
  NcWorkFile& work;
  ToolPathJournal& journal;
};

/// Slots 0-2: the "(FILE=...)", "(POST=...)" and "(LENG=...)" comments block A writes for its
/// header-comments marker; slot 3: the answer block B remembered (the taper word).
using CutHeaderSlots = std::array<std::string, 4>;

/// A CUT step: the CUT post, the cut-off work file (WORK/NCDATA2.OUT), the header slots, the
/// traced contour the coreless rings are offset from, and the questions and answers of the
/// writing the job is for (CamAnswers.h).
struct CutJob : CamJob {
  const CutPostRecord& post;
  NcWorkFile& cutOffWork;
  CutHeaderSlots& header;
  ContourList& contours;
  /// None outside a writing: every question then goes unanswered, as after Cancel.
  CamAnswers* answers = nullptr;

  /// Whether the writing learns its questions: its writers then write, record and draw nothing.
  bool Learning() const;
  /// The answer to the writing's next question (CamAnswers::Take); nullopt without answers.
  std::optional<std::string> TakeAnswer(const std::string& caption, const std::string& prompt) const;
};

/// A MILL step: the MILL post (the tool-condition dialog writes a tool's codes back into it),
/// the current tool with its confirmed conditions, and the traced contour that the contour and
/// line writers cut (the offset contour milling offsets it in place).
struct MillJob : CamJob {
  MillPostFile& post;
  MillToolCondition& tool;
  ContourList& contours;
};

/// The jobs of the program-wide records with a contour list: a step's is its window's
/// (TChildForm::contourList); a CUT writing's with its answers.
CutJob ProgramCutJob(ContourList& contours, CamAnswers* answers = nullptr);
MillJob ProgramMillJob(ContourList& contours);

/// Every CAM program-wide record as at program start: the run record, both posts, the tool
/// condition and the header slots; the work files and the journal closed.
void ResetProgramRecords();

}  // namespace orvel
