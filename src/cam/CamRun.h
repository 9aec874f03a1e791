// The CAM run's shared operations: the operation log with its one-step undo, the
// compensation-number query, the questions of a CUT writing put to the user before it, and the
// start and end of a CUT run. Every machining command logs its operation with LogCamOperation
// once its lines are written; the undo only clears the operation's active flag, so its
// work-file lines and tool-path records stay but are left out of the assembled program and of
// every redraw.
//
// A run belongs to the drawing window that began it. Every CUT and MILL step is bound through
// CamStep (ORVEL_CAM_STEP), which refuses the step in any other window while the run goes on,
// so that no other drawing's geometry reaches the run's program, and which writes the run's
// files out after each step, reporting the first write the system refuses.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cam/CamRunState.h"
#include "cam/CamRunWindow.h"
#include "document/CommandCatalogue.h"
#include "document/CommandFramework.h"
#include "document/MainWindowLink.h"
#include "document/PlaneGeometry.h"
#include "platform/StartProgram.h"
#include "platform/Ui.h"

namespace orvel {

class TChildForm;
struct CommandEvent;
struct CutJob;
struct CutPostRecord;

/// Command codes of the CUT page, as the command catalogue names them.
enum CutCommandCode : int {
  kCutClosedContour = CommandCode("CutClosedContour"),
  kCutOpenContour = CommandCode("CutOpenContour"),
  kCutSingleElement = CommandCode("CutSingleElement"),
  kCutAutoHole = CommandCode("CutAutoHole"),
  kCutCoreless = CommandCode("CutCoreless"),
  kCutOptionCode1 = CommandCode("CutOptionCode1"),
  kCutOptionCode2 = CommandCode("CutOptionCode2"),
  kCutEnd = CommandCode("CutEnd"),
  kCutStart = CommandCode("CutStart"),
};

inline constexpr const char* kLogFullText = "操作回数がオーバーしましたＣＡＭ終了して下さい。";
inline constexpr const char* kUndoQuestion = "１操作戻しますか？";
inline constexpr const char* kWorkFileFailedText = "ＮＣ用一時ファイルが作成できません。";
inline constexpr const char* kWorkFileWriteText = "ＮＣ用一時ファイルに書き込めません。";
inline constexpr const char* kJournalWriteText = "軌跡用一時ファイルに書き込めません。";
/// Writes out what the program's run files buffer (the two work files and the tool-path
/// journal), and warns of the first write the system refused to each since it was created
/// (kWorkFileWriteText or kJournalWriteText, then the path and the reason). What was refused
/// stays buffered, so the lines the run's end reads are complete all the same.
void FlushCamRunFiles();
/// CamStep's refusal: RefuseCamElsewhere on the program's run, and the idle command in w then.
bool RefuseCamStepElsewhere(TChildForm& w);

/// What every CUT and MILL step runs through: refused in a window the running job does not
/// belong to, the run's files written out after it. ORVEL_CAM_STEP binds a step so.
template <StepFunction Step>
void CamStep(TChildForm& w, const CommandEvent& event) {
  if (RefuseCamStepElsewhere(w)) return;
  Step(w, event);
  FlushCamRunFiles();
}
/// ORVEL_STEP for the CUT and MILL pages' steps: bound under their own name through CamStep.
#define ORVEL_CAM_STEP(function) ::orvel::StepBinding{#function, &::orvel::CamStep<&function>}

/// Logs in run an operation that left the wire at (x, y); refused with the warning when the run
/// holds kMaxCamOperations already. True when logged.
bool LogCamOperation(CamRunState& run, double x, double y);
/// The CUT and MILL page's "戻る": refused in a window the run does not belong to
/// (RefuseCamElsewhere); beeps when no active operation is left; else asks, clears
/// the last active operation's flag, moves the current point back, redraws and restarts the
/// window's command.
void UndoCutOperation(TChildForm& w);
/// With the post's ParmOfstNoIn, the answer the job's writing is given to the compensation-number
/// query (empty after Cancel and while learning); without it the empty text. CP932.
std::string AskCompensationNumber(const CutJob& job);

/// The step at which a CAM command waits for the answers to the questions its writing asks.
inline constexpr std::int32_t kCamAnsweringStep = 90;
/// A CUT writing: writes into the records of job, taking the answers to its questions (a
/// compensation number, a '?' line of a code block, the program number) from job's; what it
/// returns goes to the caller's continuation.
using CutWriting = std::function<double(TChildForm&, const CutJob&)>;
/// What a writing too costly or too talkative to run twice runs instead on a learning job: it
/// asks what the writing will ask, in the same order.
using CutLearning = std::function<void(TChildForm&, const CutJob&)>;
/// The questions write asks in w, in order, as text queries: write (or learn, when given) runs
/// on a learning job with copies of its own of the program's run record and header slots, and
/// writes nothing, so that the program's records and files stay as they were. None, without
/// running either, for a CUT post that can ask nothing (no compensation-number input, no program
/// number, no '?' line).
std::vector<Question> CamQuestionsOf(TChildForm& w, const CutWriting& write, const CutLearning& learn = {});
/// Writes what write writes after asking the user what it asks (CamQuestionsOf): the questions
/// are put to the user one after the other as the step's questions (the window's step is
/// kCamAnsweringStep meanwhile; the step hands its events to ContinueQuestionTurns), then write
/// runs on the program's job with the answers and done gets what it returned. Without questions
/// write and done run at once.
void WriteAfterQuestions(TChildForm& w, CutWriting write, std::function<void(TChildForm&, double)> done,
                         const CutLearning& learn = {});

/// Copies the post's switches into the run record at run start.
void TakeCutPostSwitches(CamRunState& run, const CutPostRecord& post);
/// Resets the run record's counters, log and switches for a new run (CUT or MILL).
void ResetCamRun(CamRunState& run);

/// Starts a program from its argument vector (StartProgram, or a test's stand-in).
using NcToolStarter = std::function<StartResult(const std::vector<std::string>& argv)>;
inline constexpr const char* kNoNcViewToolText = "ＮＣ編集ツールが設定されていません。";
/// Starts the NC view tool of the setting NcViewTool with file as its one argument (none when
/// empty); no shell is involved. An empty setting or a program that cannot be started is
/// reported; false then.
bool StartNcViewTool(const std::string& file, const NcToolStarter& start = StartProgram);

/// The run start's origin step: its prompt, pick mask and input flags; the step becomes 1.
void AskMachiningOrigin(TChildForm& w);
/// Step 0 of a run start: asks the start dialog (CutPost or MillPost); on its OK (at once, or
/// as the step's kEventAnswer when it closed later) the origin is asked, cancelled the run does
/// not start.
void StartDialogStep(TChildForm& w, const CommandEvent& event, QuestionKind startDialog);
/// The machining origin: the window's active local origin (typed pairs are then relative to
/// it), the run's origin and its current point.
void TakeMachiningOrigin(TChildForm& w, CamRunState& run, Point2 origin);
/// A run start whose work files cannot be created: the files closed, the local origin off, the
/// warning kWorkFileFailedText, the run buttons released and startCode begun again.
void RefuseCamStart(TChildForm& w, int startCode);

/// Step function of the CUT run start (0x90F).
void CutStartCommand(TChildForm& w, const CommandEvent& event);
/// Ends the CUT run after its program was saved as path: the local origin off, the journal
/// closed, the buttons and menus back, a redraw, the idle command; then the NC view tool,
/// when so configured, opens path.
void EndCutRun(TChildForm& w, const std::string& path);

}  // namespace orvel
