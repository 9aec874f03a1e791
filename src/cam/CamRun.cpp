// The CAM run's operation log, undo and the CUT run's start and end.
#include "cam/CamRun.h"

#include <numbers>

#include "cam/CamAnswers.h"
#include "cam/CamJob.h"
#include "cam/CutCodeBlocks.h"
#include "cam/CutPostFile.h"
#include "cam/NcWorkFile.h"
#include "cam/PostText.h"
#include "cam/ToolPathJournal.h"
#include "commands/StepSupport.h"
#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/QuestionTicket.h"
#include "platform/Encoding.h"
#include "platform/ProgramPath.h"
#include "platform/Settings.h"
#include "platform/StartProgram.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

constexpr const char* kOriginPrompt = "加工原点を入力して下さい。";
constexpr const char* kCompensationPrompt = "補正番号を入力して下さい。例 D70";
constexpr std::int32_t kOriginPickMask = kPickPoints | kPickLines | kPickCircles | kPickArcs |
                                         kPickSymbols | kPickEllipses;

/// Flushes one run file and warns of its first refused write.
template <class File>
void FlushAndReport(File& file, const char* text) {
  file.Flush();
  if (const std::string error = file.TakeNewWriteError(); !error.empty()) ShowWarning(std::string(text) + "\n" + error);
}

/// The last active operation at or below index from, or -1.
int LastActiveOperation(const CamRunState& run, int from) {
  for (int i = from; i >= 0; --i)
    if (run.OperationActive[static_cast<std::size_t>(i)]) return i;
  return -1;
}

}  // namespace

bool RefuseCamStepElsewhere(TChildForm& w) {
  if (!RefuseCamElsewhere(TheCamRunState(), w)) return false;
  StartCommand(w, kIdleCommand);
  return true;
}

void FlushCamRunFiles() {
  FlushAndReport(TheNcWorkFile(), kWorkFileWriteText);
  FlushAndReport(TheCutOffWorkFile(), kWorkFileWriteText);
  FlushAndReport(TheToolPathJournal(), kJournalWriteText);
}

bool LogCamOperation(CamRunState& run, double x, double y) {
  if (run.OperationCount >= kMaxCamOperations) {
    ShowWarning(kLogFullText);
    return false;
  }
  const auto i = static_cast<std::size_t>(run.OperationCount);
  run.OperationActive[i] = 1;
  run.OperationX[i] = x;
  run.OperationY[i] = y;
  ++run.OperationCount;
  return true;
}

namespace {

/// Takes back operation last, the last one still active, and ends the command.
void UndoOperation(TChildForm& w, CamRunState& run, int last) {
  run.OperationActive[static_cast<std::size_t>(last)] = 0;
  const int previous = LastActiveOperation(run, last - 1);
  if (previous >= 0) {
    run.CurrentX = run.OperationX[static_cast<std::size_t>(previous)];
    run.CurrentY = run.OperationY[static_cast<std::size_t>(previous)];
  } else {
    run.CurrentX = run.OriginX;
    run.CurrentY = run.OriginY;
  }
  w.Redraw(false);
  StartCommand(w, -1);
}

}  // namespace

void UndoCutOperation(TChildForm& w) {
  CamRunState& run = TheCamRunState();
  if (RefuseCamElsewhere(run, w)) return;
  const int last = LastActiveOperation(run, run.OperationCount - 1);
  if (last < 0) {
    TheUi().Beep();
    return;
  }
  // The answer may come later: it takes back the operation it was asked about, only while that
  // operation is still the last one.
  TChildForm* const window = &w;
  TheUi().Ask(MessageQuestion(kUndoQuestion, kSystemMessageCaption, MsgIcon::Question, MsgButtons::YesNo), w.Life(),
              [window, last](const QuestionAnswer& answer) {
                if (answer.result != MsgResult::Yes) return;
                CamRunState& run = TheCamRunState();
                if (RefuseCamElsewhere(run, *window) || LastActiveOperation(run, run.OperationCount - 1) != last)
                  return;
                UndoOperation(*window, run, last);
              });
}

namespace {

/// Whether a writing with post may ask the user anything: a compensation number, the program
/// number or a '?' line of a code block (of any condition: any of them may be the run's).
bool CutPostMayAsk(const CutPostRecord& post) {
  if (post.ParmOfstNoIn || post.ParmONo) return true;
  for (const CutCodeBlock& block : post.blocks)
    for (const CodeBlock& lines : block)
      for (const auto& line : lines)
        if (SlotText(line).find('?') != std::string::npos) return true;
  return false;
}

/// What write returns writing on the program's job with given as its answers.
double WriteAnswered(TChildForm& w, const CutWriting& write, std::vector<std::optional<std::string>> given) {
  CamAnswers answers = CamAnswers::Answering(std::move(given));
  return write(w, ProgramCutJob(w.contourList(), &answers));
}

}  // namespace

std::vector<Question> CamQuestionsOf(TChildForm& w, const CutWriting& write, const CutLearning& learn) {
  const CutJob program = ProgramCutJob(w.contourList());
  // A post that asks nothing needs no learning run.
  if (!CutPostMayAsk(program.post)) return {};
  // What the learning writing changes of the run and the header is its own copy; it writes no
  // file, so it may name the program's.
  CamRunState run = program.run;
  CutHeaderSlots header = program.header;
  CamAnswers learning = CamAnswers::Learning();
  const CutJob job{{run, program.work, program.journal}, program.post, program.cutOffWork, header, program.contours,
                   &learning};
  if (learn) learn(w, job);
  else write(w, job);
  return learning.Questions();
}

void WriteAfterQuestions(TChildForm& w, CutWriting write, std::function<void(TChildForm&, double)> done,
                         const CutLearning& learn) {
  std::vector<Question> questions = CamQuestionsOf(w, write, learn);
  if (questions.empty()) {
    const double result = WriteAnswered(w, write, {});
    done(w, result);
    return;
  }
  BeginQuestionTurns(
      w, kCamAnsweringStep, std::move(questions),
      [write = std::move(write), done = std::move(done)](TChildForm& w, const std::vector<QuestionAnswer>& answers) {
        std::vector<std::optional<std::string>> given;
        for (const QuestionAnswer& answer : answers)
          given.push_back(answer.Accepted() ? std::optional<std::string>(answer.text) : std::nullopt);
        const double result = WriteAnswered(w, write, std::move(given));
        done(w, result);
      });
}

std::string AskCompensationNumber(const CutJob& job) {
  if (!job.post.ParmOfstNoIn) return {};
  const std::optional<std::string> text = job.TakeAnswer(kSystemMessageCaption, kCompensationPrompt);
  return text ? Utf8ToCp932(*text) : std::string();
}

void TakeCutPostSwitches(CamRunState& run, const CutPostRecord& post) {
  run.ArcApproach = post.ParmArcIn != 0;
  run.CompensationOutput = post.ParmOfset != 0;
  run.SequenceNumbers = post.ParmSeqence != 0;
  run.G92Output = post.ParmG92 != 0;
  run.DecimalPoint = post.ParmFloat != 0;
  run.ArcROutput = post.ParmROut != 0;
  run.OutputDigits = post.ParmFloatRound;
  run.CutStopLength = post.ParmStopLength;
  run.HoleStartAngle = post.ParmStartAngl * std::numbers::pi / 180.0;
  run.AutoHoleMaxDiameter = post.ParmAutoMaxDia;
  run.Coreless = {post.ParmCoreHoleSize, post.ParmCoreStep, post.ParmCoreThick};
}

void ResetCamRun(CamRunState& run) {
  run.FirstPositioningPending = true;
  run.CutOffFirstPositioningPending = true;
  run.AutoHolesDone = false;
  run.TurnLeft = true;
  run.CompensationLeft = true;
  run.SequenceCounter = 10;
  run.ToolPathRecordCount = 0;
  run.TotalCutLength = 0;
  run.OperationCount = 0;
  run.OperationActive.fill(0);
  run.OperationX.fill(0);
  run.OperationY.fill(0);
}

void AskMachiningOrigin(TChildForm& w) {
  SetPrompt(w, kOriginPrompt);
  SetPickMask(w, kOriginPickMask);
  SetInputFlags(w, kInputPoint);
  ShowDefaultValue(w, false, 0);
  w.session().step = 1;
}

void StartDialogStep(TChildForm& w, const CommandEvent& event, QuestionKind startDialog) {
  std::optional<QuestionAnswer> answer = AnswerOf(event);
  if (!answer) answer = AskStep(w, DialogQuestion(startDialog));
  if (!answer) return;  // the answer comes as the step's event
  if (answer->Accepted()) {
    AskMachiningOrigin(w);
    return;
  }
  w.link().CamRunChanged(kCamNone);
  StartCommand(w, kIdleCommand);
}

void TakeMachiningOrigin(TChildForm& w, CamRunState& run, Point2 origin) {
  w.drawing().Origin() = {true, origin.x, origin.y};
  w.ShowLocalOriginState();
  run.OriginX = run.CurrentX = origin.x;
  run.OriginY = run.CurrentY = origin.y;
}

void RefuseCamStart(TChildForm& w, int startCode) {
  TheNcWorkFile().Close();
  TheCutOffWorkFile().Close();
  CloseToolPathFile();
  w.drawing().Origin() = {};
  w.ShowLocalOriginState();
  ShowWarning(kWorkFileFailedText);
  w.link().CamRunChanged(kCamNone);
  StartCommand(w, startCode);
}

void CutStartCommand(TChildForm& w, const CommandEvent& event) {
  const CutJob job = ProgramCutJob(w.contourList());
  CamRunState& run = job.run;
  if (w.session().step == 0) {
    StartDialogStep(w, event, QuestionKind::CutPost);
    return;
  }
  if (!IsPointEvent(event)) return;
  TakeMachiningOrigin(w, run, TakenPoint(w, event));
  if (!job.work.Create(ProgramPath("WORK/", "NCDATA.OUT")) ||
      (job.post.ParmDivOut && !job.cutOffWork.Create(ProgramPath("WORK/", "NCDATA2.OUT")))) {
    RefuseCamStart(w, kCutStart);
    return;
  }
  OpenToolPathFile();
  TakeCutPostSwitches(run, job.post);
  ResetCamRun(run);
  run.CamMode = kCamCut;
  TakeCamRunWindow(run, w);
  w.view().camOverlay = [&w, paths = CamJob(job)](RenderContext& ctx) { RedrawToolPath(w, paths, ctx); };
  w.link().CamRunChanged(kCamCut);
  w.Redraw(false);
  StartCommand(w, kCutClosedContour);
}

void EndCutRun(TChildForm& w, const std::string& path) {
  CamRunState& run = TheCamRunState();
  w.drawing().Origin() = {};
  w.ShowLocalOriginState();
  run.CamMode = kCamNone;
  run.RunWindow = 0;
  run.RunWindowCaption.clear();
  run.ToolPathRecordCount = 0;
  run.FirstPositioningPending = true;
  CloseToolPathFile();
  TheNcWorkFile().Close();
  TheCutOffWorkFile().Close();
  w.view().camOverlay = nullptr;
  w.link().CamRunChanged(kCamNone);
  w.Redraw(false);
  StartCommand(w, kIdleCommand);
  if (Settings.NcViewToolExec) StartNcViewTool(path);
}

bool StartNcViewTool(const std::string& file, const NcToolStarter& start) {
  if (Settings.NcViewTool.empty()) {
    ShowWarning(kNoNcViewToolText);
    return false;
  }
  std::vector<std::string> argv{Settings.NcViewTool};
  if (!file.empty()) argv.push_back(file);
  const StartResult started = start(argv);
  if (!started.started) {
    ShowWarning(Settings.NcViewTool + "\nを起動できません。\n" + started.error);
    return false;
  }
  return true;
}

}  // namespace orvel
