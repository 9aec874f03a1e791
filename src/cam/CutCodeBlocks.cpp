// CUT code blocks, option codes and the saving of the NC program.
#include "cam/CutCodeBlocks.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "cam/CamRun.h"
#include "cam/CamRunState.h"
#include "cam/CutPostFile.h"
#include "cam/NcWorkFile.h"
#include "cam/PostText.h"
#include "cam/PrintfText.h"
#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "platform/ChunkedOutput.h"
#include "platform/Encoding.h"
#include "platform/FileBytes.h"
#include "platform/Settings.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

const CodeBlock& BlockOf(const CutJob& job, int block) {
  const int condition = std::clamp(job.run.ConditionIndex, 0, kCutConditions - 1);
  return job.post.blocks[static_cast<std::size_t>(block)][static_cast<std::size_t>(condition)];
}

bool IsQuestion(const std::string& line) { return line.find('?') != std::string::npos; }

/// The answer the job's writing is given to a '?' line (CP932; empty after Cancel).
std::string AskLine(const CutJob& job, const std::string& line) {
  const std::optional<std::string> answer = job.TakeAnswer(kInsertCaption, Cp932ToUtf8(line.substr(1)));
  return answer ? Utf8ToCp932(*answer) : std::string();
}

void ExpandBlockA(const CutJob& job, std::vector<std::string>& out) {
  const CodeBlock& b = BlockOf(job, kBlockA);
  for (std::size_t n = 0; n < kCodeBlockLines; ++n) {
    const std::string line = SlotText(b[n]);
    if (n == 0 && job.post.ParmONo) {
      const std::optional<std::string> number = job.TakeAnswer(kSystemMessageCaption, kONumberPrompt);
      if (!number) continue;
      if (!line.empty() && line[0] == '%') out.push_back(line);
      out.push_back("O" + Utf8ToCp932(*number));
      continue;
    }
    if (line.empty()) continue;
    if (line.find(kHeaderCommentsMarker) != std::string::npos) {
      for (int s = 0; s < 3; ++s) out.push_back(job.header[static_cast<std::size_t>(s)]);
    } else if (IsQuestion(line)) {
      const std::string answer = AskLine(job, line);
      if (!answer.empty()) out.push_back(answer);
    } else {
      out.push_back(line);
    }
  }
}

/// Splits a line of the NC program at its '\' marks.
std::vector<std::string> SplitAtBackslash(const std::string& text) {
  std::vector<std::string> pieces;
  std::size_t from = 0;
  for (std::size_t at; (at = text.find('\\', from)) != std::string::npos; from = at + 1)
    pieces.push_back(text.substr(from, at - from));
  pieces.push_back(text.substr(from));
  return pieces;
}

/// The option code's step: asks whether to write the option block (one of the post's), writes
/// it on OK and goes back to the command before.
void OptionCode(TChildForm& w, const CommandEvent& event, CodeBlock CutPostRecord::*option, const char* question) {
  std::optional<QuestionAnswer> answer;
  if (w.session().step == kCamAnsweringStep) {
    answer = AnswerOf(event);
    if (!answer) {
      TheUi().Beep();  // the question is still open
      return;
    }
  } else {
    TheUi().Beep();
    w.session().step = kCamAnsweringStep;
    answer = AskStep(w, MessageQuestion(question, kSystemMessageCaption, MsgIcon::Question, MsgButtons::OkCancel));
    if (!answer) return;  // the answer comes back as this step's event
  }
  const CutJob job = ProgramCutJob(w.contourList());
  const std::string key = OperationKey(job.run);
  if (answer->result == MsgResult::Ok)
    for (const std::string& line : CodeBlockLines(job.post.*option)) job.work.WriteLine(key + line);
  StartCommand(w, job.run.PreviousCommand);
}

/// Block A, an empty line, the active lines of a work file, block G.
std::vector<std::string> AssembleProgram(const CutJob& job, const NcWorkFile& work, bool dropFirstM01) {
  std::vector<std::string> program = ExpandCutCodeBlock(job, kBlockA, {});
  program.emplace_back();
  bool dropped = false;
  AppendActiveCutLines(work.Lines(), job.run, dropFirstM01, dropped, program);
  for (std::string& line : ExpandCutCodeBlock(job, kBlockG, {})) program.push_back(std::move(line));
  return program;
}

}  // namespace

std::string UpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool WriteProgram(const std::string& path, const std::vector<std::string>& lines) {
  return WriteLinesAtomically(path, lines).ok;
}

std::string FilePart(const std::string& path) { return std::filesystem::path(path).filename().string(); }

namespace {

/// The path the overwrite question names, kept while it is open.
struct NamedProgramPath {
  std::string path;
};

/// The save dialog's answer: a path that may be written and does not exist is settled, one
/// that exists is asked about at kProgramOverwriteStep.
void ProgramFileAnswered(TChildForm& w, const QuestionAnswer& file, ProgramPathSettled settled) {
  if (!file.Accepted()) return settled(w, std::nullopt);
  // The file name is upper-cased as the program's NC files are named; the folder is left as
  // chosen, since on this file system another case is another folder.
  const std::filesystem::path chosenPath(file.text);
  std::string path = (chosenPath.parent_path() / UpperAscii(chosenPath.filename().string())).string();
  // A program the user may not write is refused before the question, and the run goes on.
  if (!WarnUnlessReplaceable(path, kProgramFailedText)) return settled(w, std::nullopt);
  if (!std::filesystem::exists(path)) return settled(w, path);
  w.session().StepState<NamedProgramPath>().path = path;
  w.session().step = kProgramOverwriteStep;
  const std::optional<QuestionAnswer> now =
      AskStep(w, MessageQuestion(path, kOverwriteCaption, MsgIcon::Question, MsgButtons::OkCancel));
  if (now) settled(w, now->result == MsgResult::Ok ? std::optional<std::string>(path) : std::nullopt);
}

}  // namespace

void AskNcProgramPath(TChildForm& w, int parmExt, ProgramPathSettled settled) {
  const NcFileKind kind = NcFileKindOf(parmExt);
  Question q;
  q.kind = QuestionKind::SaveFile;
  q.file.title = kSavePrompt;
  q.file.filter = kind.filter;
  q.file.defaultExtension = kind.extension;
  q.file.initialFolder = Settings.NcFolder;
  q.file.confirmOverwrite = false;  // asked next with the program's own question
  SetPrompt(w, kSavePrompt);
  w.session().step = kProgramFileStep;
  if (const std::optional<QuestionAnswer> now = AskStep(w, q)) ProgramFileAnswered(w, *now, settled);
}

void NcProgramPathAnswered(TChildForm& w, const CommandEvent& event, ProgramPathSettled settled) {
  const std::optional<QuestionAnswer> answer = AnswerOf(event);
  if (!answer) {
    TheUi().Beep();  // the question is still open
  } else if (w.session().step == kProgramFileStep) {
    ProgramFileAnswered(w, *answer, settled);
  } else {
    const std::string& path = w.session().StepState<NamedProgramPath>().path;
    settled(w, answer->result == MsgResult::Ok ? std::optional<std::string>(path) : std::nullopt);
  }
}

CutHeaderSlots& CutHeaderComments() {
  static CutHeaderSlots slots;
  return slots;
}

std::vector<std::string> ExpandCutCodeBlock(const CutJob& job, int block, const std::string& key) {
  std::vector<std::string> out;
  if (block == kBlockA) {
    ExpandBlockA(job, out);
    return out;
  }
  const CodeBlock& b = BlockOf(job, block);
  const std::string prefix = block == kBlockG ? std::string() : key;
  for (std::size_t n = 0; n < kCodeBlockLines; ++n) {
    const std::string line = SlotText(b[n]);
    if (line.empty()) continue;
    const bool question = IsQuestion(line);
    const std::string text = question ? AskLine(job, line) : line;
    if (block == kBlockB) job.header[3] = question ? text : std::string();
    if (block == kBlockC && question && !text.empty()) job.header[3] = text;
    if (!text.empty()) out.push_back(prefix + text);
  }
  return out;
}

std::vector<std::string> ExpandCutOffCodeBlock(const CutJob& job, int block, const std::string& key) {
  std::vector<std::string> out;
  const std::string& taper = job.header[3];
  for (const std::string& line : CodeBlockLines(BlockOf(job, block))) {
    if (block != kBlockB || !IsQuestion(line)) {
      out.push_back(key + line);
    } else if (!taper.empty() && taper[0] == 'A') {
      // The cut-off program cuts from the other side: the taper word with the opposite sign.
      if (taper.size() > 1 && taper[1] == '-') out.push_back(key + "A" + taper.substr(2));
      else out.push_back(key + "A-" + taper.substr(1));
    }
  }
  return out;
}

void WriteCutCodeBlock(const CutJob& job, int block, NcWorkFile& file, const std::string& key) {
  for (const std::string& line : ExpandCutCodeBlock(job, block, key)) file.WriteLine(line);
}

void WriteCutOffCodeBlock(const CutJob& job, int block, NcWorkFile& file, const std::string& key) {
  for (const std::string& line : ExpandCutOffCodeBlock(job, block, key)) file.WriteLine(line);
}

void AppendActiveCutLines(const std::vector<std::string>& workLines, const CamRunState& run,
                          bool dropFirstM01, bool& m01Dropped, std::vector<std::string>& out) {
  for (const std::string& line : workLines) {
    const int op = LineOperation(line);
    if (op < 0 || op >= kCamOperationSlots || !run.OperationActive[static_cast<std::size_t>(op)]) continue;
    std::vector<std::string> pieces = SplitAtBackslash(line.substr(std::min<std::size_t>(3, line.size())));
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      const bool last = i + 1 == pieces.size();
      if (last && dropFirstM01 && !m01Dropped && pieces[i].find("M01") != std::string::npos) {
        m01Dropped = true;
        continue;
      }
      out.push_back(std::move(pieces[i]));
    }
  }
}

NcFileKind NcFileKindOf(int parmExt) {
  switch (parmExt) {
    case 0: return {"ＮＣコードファイル(*.NC)|*.NC|全てのファイル(*.*)|*.*", "NC"};
    case 1: return {"ＮＣコードファイル(*.NCD)|*.NCD|全てのファイル(*.*)|*.*", "NCD"};
    case 2: return {"ＮＣコードファイル(*.DAT)|*.DAT|全てのファイル(*.*)|*.*", "DAT"};
    default: return {"全てのファイル(*.*)|*.*", ""};
  }
}

std::string CutOffProgramPath(const std::string& path, int parmExt) {
  std::filesystem::path p(path);
  p.replace_extension();
  const std::string ext = NcFileKindOf(parmExt).extension;
  return p.string() + "2" + (ext.empty() ? std::string() : "." + ext);
}

void CutOptionCode1Command(TChildForm& w, const CommandEvent& event) {
  OptionCode(w, event, &CutPostRecord::Option1, "オプションコード１出力しますか");
}

void CutOptionCode2Command(TChildForm& w, const CommandEvent& event) {
  OptionCode(w, event, &CutPostRecord::Option2, "オプションコード２出力しますか");
}

namespace {

/// Writes the program (and the cut-off program) to path once the questions its code blocks
/// ask are answered, and ends the run; a program that cannot be written is warned about and
/// the run goes on.
void WriteCutProgram(TChildForm& w, const std::string& path) {
  CamRunState& run = TheCamRunState();
  // The run's end upper-cases the condition's name in the program-wide post.
  CutPostRecord& post = TheCutPost();
  // The name is Shift-JIS: a double-byte character's second byte may lie in 'a'-'z' and stays.
  const auto condition = static_cast<std::size_t>(std::clamp(run.ConditionIndex, 0, kCutConditions - 1));
  const std::string name = UpperCp932(SlotText(post.conditionNames[condition]));
  SetSlotText(post.conditionNames[condition], name);
  CutHeaderSlots& slots = CutHeaderComments();
  slots[0] = "(FILE=" + FilePart(path) + ")";
  slots[1] = "(POST=" + FilePart(run.PostFileName) + " " + name + ")";
  slots[2] = PrintfText("(LENG=%-7.3f)", run.TotalCutLength);
  WriteAfterQuestions(
      w,
      [path](TChildForm&, const CutJob& job) -> double {
        const std::vector<std::string> program = AssembleProgram(job, job.work, job.post.ParmFirstM01Cancel != 0);
        std::vector<std::string> cutOff;
        if (job.post.ParmDivOut) cutOff = AssembleProgram(job, job.cutOffWork, false);
        if (job.Learning()) return 0;
        if (!WriteProgram(path, program)) {
          ShowWarning(std::string(kProgramFailedText) + "\n" + path);
          return 0;
        }
        if (job.post.ParmDivOut) {
          const std::string offPath = CutOffProgramPath(path, job.post.ParmExt);
          if (!WriteProgram(offPath, cutOff)) {
            ShowWarning(std::string(kProgramFailedText) + "\n" + offPath);
            return 0;
          }
        }
        return 1;
      },
      [path](TChildForm& w, double written) {
        if (written != 0) EndCutRun(w, path);
        else StartCommand(w, TheCamRunState().PreviousCommand);
      });
}

/// The CUT run's end once its program's file is settled.
void CutProgramPathSettled(TChildForm& w, const std::optional<std::string>& path) {
  if (path) WriteCutProgram(w, *path);
  else StartCommand(w, TheCamRunState().PreviousCommand);
}

}  // namespace

void CutEndCommand(TChildForm& w, const CommandEvent& event) {
  const std::int32_t step = w.session().step;
  if (step == kCamAnsweringStep) {
    ContinueQuestionTurns(w, event);
    return;
  }
  if (step == kProgramFileStep || step == kProgramOverwriteStep) {
    NcProgramPathAnswered(w, event, &CutProgramPathSettled);
    return;
  }
  if (step != 0) return;
  AskNcProgramPath(w, TheCutPost().ParmExt, &CutProgramPathSettled);
}

}  // namespace orvel
