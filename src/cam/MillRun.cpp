// The MILL run's start, end, undo and page buttons.
#include "cam/MillRun.h"

#include <filesystem>

#include "cam/CamJob.h"
#include "cam/CutCodeBlocks.h"
#include "cam/MillAssembly.h"
#include "cam/MillHole.h"
#include "cam/MillPostFile.h"
#include "cam/NcWorkFile.h"
#include "cam/PostText.h"
#include "cam/ToolPathJournal.h"
#include "commands/StepSupport.h"
#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/RenderContext.h"
#include "document/EntityRecords.h"
#include "platform/ChunkedOutput.h"
#include "platform/Encoding.h"
#include "platform/ProgramPath.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

/// Pen of the hole search window during a MILL run.
constexpr int kSearchWindowPen = 33;

/// The full redraw's part of a MILL run: the hole search window, then the tool paths.
void RedrawMillRun(TChildForm& w, const CamJob& job, RenderContext& ctx) {
  const HoleSearchArea& area = w.drawing().HoleArea();
  ctx.painter.canvas().SetPenMode(PenMode::NotXor);
  ctx.painter.SelectPen(kLineDotted, kSearchWindowPen, 0);
  ctx.painter.DrawRectangle(area.minX, area.minY, area.maxX, area.maxY);
  RedrawToolPath(w, job, ctx);
}

/// Writes an assembly file (text, CR LF); a file that cannot be written costs nothing but
/// itself, since the program is assembled from memory.
void WriteAssemblyFile(const char* name, const std::vector<std::string>& lines) {
  WriteLinesAtomically(ProgramPath("WORK/", name), lines);
}

}  // namespace

int MillOutputDigits(const MillPostHeader& header) {
  return header.FloatRound >= 2 && header.FloatRound <= 4 ? header.FloatRound : 3;
}

void MillStartCommand(TChildForm& w, const CommandEvent& event) {
  const MillJob job = ProgramMillJob(w.contourList());
  CamRunState& run = job.run;
  if (w.session().step == 0) {
    StartDialogStep(w, event, QuestionKind::MillPost);
    return;
  }
  // Any other event keeps the origin of the run before.
  const Point2 origin = IsPointEvent(event) ? TakenPoint(w, event) : Point2{run.OriginX, run.OriginY};
  TakeMachiningOrigin(w, run, origin);
  OpenToolPathFile();
  if (!job.work.Create(ProgramPath("WORK/", "NCDATA.OUT"))) {
    RefuseCamStart(w, kMillStart);
    return;
  }
  const MillPostHeader& post = job.post.header;
  ResetCamRun(run);
  run.DecimalPoint = post.FloatOut != 0;
  run.ArcROutput = post.ROut != 0;
  run.OutputDigits = MillOutputDigits(post);
  run.ZLevel = 0;
  w.EmptyPointInputList();
  w.drawing().HoleArea() = {-kMillSearchLimit, kMillSearchLimit, -kMillSearchLimit, kMillSearchLimit};
  run.CamMode = kCamMill;
  TakeCamRunWindow(run, w);
  w.view().camOverlay = [&w, paths = CamJob(job)](RenderContext& ctx) { RedrawMillRun(w, paths, ctx); };
  w.link().CamRunChanged(kCamMill);
  w.Redraw(false);
  StartCommand(w, kHoleByCoordinates);
}

namespace {

/// Assembles the program from the run's lines and writes it to path (the program number the
/// user gave, if any), then ends the run; a program that cannot be written is warned about and
/// the run goes on.
void WriteMillProgram(TChildForm& w, const std::string& path, std::optional<std::string> programNumber) {
  const MillJob job = ProgramMillJob(w.contourList());
  CamRunState& run = job.run;
  const MillPostHeader& post = job.post.header;
  const std::vector<std::string> ordered =
      OrderMillLines(KeepActiveMillLines(job.work.Lines(), run), post.ToolOptimize != 0);
  WriteAssemblyFile("NCDATA.$$1", ordered);
  WriteAssemblyFile("NCDATA.$$2", LinesFromMark(ordered));
  MillProgramNames names{FilePart(run.PostFileName), FilePart(path), std::nullopt};
  if (programNumber) names.programNumber = Utf8ToCp932(*programNumber);
  const MillProgram program = AssembleMillProgram(ordered, post, names);
  if (!WriteProgram(path, program.lines)) {
    // The work file stays open and the run goes on, so nothing machined so far is lost.
    ShowWarning(std::string(kProgramFailedText) + "\n" + path);
    StartCommand(w, run.PreviousCommand);
    return;
  }
  if (program.toolCodeWarning) ShowWarning(kToolCodeWarningText);
  EndCutRun(w, path);
}

/// The path of the program MillEnd writes, kept while it asks for the program number.
struct MillProgramPath {
  std::string path;
};

/// The step at which MillEnd waits for the program number.
constexpr std::int32_t kProgramNumberStep = 1;

/// Writes the program of the path kept with the number answered (none when cancelled).
void WriteWithNumber(TChildForm& w, const QuestionAnswer& number) {
  std::optional<std::string> typed;
  if (number.Accepted()) typed = number.text;
  WriteMillProgram(w, w.session().StepState<MillProgramPath>().path, typed);
}

/// The MILL run's end once its program's file is settled: the program number, when the post
/// asks for one, is asked at kProgramNumberStep before the program is written.
void MillProgramPathSettled(TChildForm& w, const std::optional<std::string>& path) {
  if (!path) {
    StartCommand(w, TheCamRunState().PreviousCommand);
    return;
  }
  if (TheMillPost().header.ONo == 0) {
    WriteMillProgram(w, *path, std::nullopt);
    return;
  }
  w.session().StepState<MillProgramPath>().path = *path;
  w.session().step = kProgramNumberStep;
  Question number;
  number.kind = QuestionKind::Text;
  number.caption = kSystemMessageCaption;
  number.text = kONumberQuestion;
  if (const std::optional<QuestionAnswer> now = AskStep(w, number)) WriteWithNumber(w, *now);
}

}  // namespace

void MillEndCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& s = w.session();
  if (s.step == kProgramFileStep || s.step == kProgramOverwriteStep) {
    NcProgramPathAnswered(w, event, &MillProgramPathSettled);
    return;
  }
  if (s.step == kProgramNumberStep) {
    const std::optional<QuestionAnswer> number = AnswerOf(event);
    if (number) WriteWithNumber(w, *number);
    else TheUi().Beep();  // the question is still open
    return;
  }
  if (s.step != 0) return;
  // The file first; the program number is a step of its own once the file is settled.
  AskNcProgramPath(w, TheMillPost().header.Ext, &MillProgramPathSettled);
}

void UndoMillOperation(TChildForm& w) { UndoCutOperation(w); }

bool PressMillButton(TChildForm& w, std::int32_t code) {
  if (RefuseCamElsewhere(TheCamRunState(), w)) return false;
  const std::int32_t running = w.session().commandCode;
  // The zigzag pocket collects no points; the mouse mill does, and would lose them as well.
  if ((running == kHoleByCoordinates || running == kZigzagPocket || running == kMouseMill) &&
      !w.pointInputList().Empty()) {
    TheUi().Notice(kPointsPendingText, kSystemMessageCaption, MsgIcon::Error);
    return false;
  }
  TheCamRunState().PreviousCommand = running;
  StartCommand(w, code);
  return true;
}

void RegisterMillCommands() {
  BindCommandSteps({
      ORVEL_CAM_STEP(MillStartCommand), ORVEL_CAM_STEP(MillEndCommand),
      ORVEL_CAM_STEP(HoleByCoordinatesCommand), ORVEL_CAM_STEP(HoleByPickCommand),
      ORVEL_CAM_STEP(HoleSearchAreaCommand),
  });
}

}  // namespace orvel
