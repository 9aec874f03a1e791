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

/// The answer to a '?' line (CP932; empty after Cancel).
std::string AskLine(const std::string& line) {
  const auto answer = TheUi().InputQuery(kInsertCaption, Cp932ToUtf8(line.substr(1)), "");
  return answer ? Utf8ToCp932(*answer) : std::string();
}

void ExpandBlockA(const CutJob& job, std::vector<std::string>& out) {
  const CodeBlock& b = BlockOf(job, kBlockA);
  for (std::size_t n = 0; n < kCodeBlockLines; ++n) {
    const std::string line = SlotText(b[n]);
    if (n == 0 && job.post.ParmONo) {
      const auto number = TheUi().InputQuery(kSystemMessageCaption, kONumberPrompt, "");
      if (!number) continue;
      if (!line.empty() && line[0] == '%') out.push_back(line);
      out.push_back("O" + Utf8ToCp932(*number));
      continue;
    }
    if (line.empty()) continue;
    if (HoldsHeaderCommentsMarker(line)) {
      for (int s = 0; s < 3; ++s) out.push_back(job.header[static_cast<std::size_t>(s)]);
    } else if (IsQuestion(line)) {
      const std::string answer = AskLine(line);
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

void OptionCode(TChildForm& w, const CutJob& job, const CodeBlock& option, const char* question) {
  const std::string key = OperationKey(job.run);
  TheUi().Beep();
  if (TheUi().MessageBox(question, kSystemMessageCaption, MsgIcon::Question, MsgButtons::OkCancel) ==
      MsgResult::Ok)
    for (const std::string& line : CodeBlockLines(option)) job.work.WriteLine(key + line);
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

bool HoldsHeaderCommentsMarker(const std::string& line) {
  return line.find(kHeaderCommentsMarker) != std::string::npos ||
         line.find(kInterimHeaderCommentsMarker) != std::string::npos;
}

std::string UpperAscii(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool WriteProgram(const std::string& path, const std::vector<std::string>& lines) {
  return WriteLinesAtomically(path, lines).ok;
}

std::string FilePart(const std::string& path) { return std::filesystem::path(path).filename().string(); }

std::optional<std::string> AskNcProgramPath(TChildForm& w, int parmExt) {
  const NcFileKind kind = NcFileKindOf(parmExt);
  FileDialogRequest request;
  request.title = kSavePrompt;
  request.filter = kind.filter;
  request.defaultExtension = kind.extension;
  request.initialFolder = Settings.NcFolder;
  request.confirmOverwrite = false;  // asked below with the program's own question
  SetPrompt(w, kSavePrompt);
  const auto chosen = TheUi().SaveFileDialog(request);
  if (!chosen) return std::nullopt;
  // The file name is upper-cased as the program's NC files are named; the folder is left as
  // chosen, since on this file system another case is another folder.
  std::filesystem::path chosenPath(*chosen);
  std::string path = (chosenPath.parent_path() / UpperAscii(chosenPath.filename().string())).string();
  // A program the user may not write is refused before the question, and the run goes on.
  if (!WarnUnlessReplaceable(path, kProgramFailedText)) return std::nullopt;
  if (std::filesystem::exists(path) &&
      TheUi().MessageBox(path, kOverwriteCaption, MsgIcon::Question, MsgButtons::OkCancel) != MsgResult::Ok)
    return std::nullopt;
  return path;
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
    const std::string text = question ? AskLine(line) : line;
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

void CutOptionCode1Command(TChildForm& w, const CommandEvent&) {
  const CutJob job = ProgramCutJob(w.contourList());
  OptionCode(w, job, job.post.Option1, "オプションコード１出力しますか");
}

void CutOptionCode2Command(TChildForm& w, const CommandEvent&) {
  const CutJob job = ProgramCutJob(w.contourList());
  OptionCode(w, job, job.post.Option2, "オプションコード２出力しますか");
}

void CutEndCommand(TChildForm& w, const CommandEvent&) {
  const CutJob job = ProgramCutJob(w.contourList());
  CamRunState& run = job.run;
  if (w.session().step != 0) return;
  // The run's end upper-cases the condition's name in the program-wide post.
  CutPostRecord& post = TheCutPost();
  const std::optional<std::string> chosen = AskNcProgramPath(w, post.ParmExt);
  if (!chosen) {
    StartCommand(w, run.PreviousCommand);
    return;
  }
  const std::string& path = *chosen;
  // The name is Shift-JIS: a double-byte character's second byte may lie in 'a'-'z' and stays.
  const std::string condition = UpperCp932(SlotText(post.conditionNames[static_cast<std::size_t>(
      std::clamp(run.ConditionIndex, 0, kCutConditions - 1))]));
  SetSlotText(post.conditionNames[static_cast<std::size_t>(std::clamp(run.ConditionIndex, 0, kCutConditions - 1))],
              condition);
  CutHeaderSlots& slots = job.header;
  slots[0] = "(FILE=" + FilePart(path) + ")";
  slots[1] = "(POST=" + FilePart(run.PostFileName) + " " + condition + ")";
  slots[2] = PrintfText("(LENG=%-7.3f)", run.TotalCutLength);
  if (!WriteProgram(path, AssembleProgram(job, job.work, post.ParmFirstM01Cancel != 0))) {
    ShowWarning(std::string(kProgramFailedText) + "\n" + path);
    StartCommand(w, run.PreviousCommand);
    return;
  }
  if (post.ParmDivOut) {
    const std::string offPath = CutOffProgramPath(path, post.ParmExt);
    slots[0] = "(FILE=" + FilePart(path) + ")";
    if (!WriteProgram(offPath, AssembleProgram(job, job.cutOffWork, false))) {
      ShowWarning(std::string(kProgramFailedText) + "\n" + offPath);
      StartCommand(w, run.PreviousCommand);
      return;
    }
  }
  EndCutRun(w, path);
}

}  // namespace orvel
