// The CUT post's code blocks A-G as the writers expand them, and the assembly of the saved
// NC program. Blocks B-F go into the work files with the operation's key in front; blocks A
// and G head and end the saved program. A block line holding '?' is a question: its text
// after the first character is the prompt and the typed answer is written in its place
// (nothing for an empty answer). Block B remembers its answer (the taper word) so that the
// cut-off program can write it with the opposite sign. Lines here are CP932 without line end.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cam/CamJob.h"
#include "document/QuestionTicket.h"

namespace orvel {

class NcWorkFile;
class TChildForm;
struct CamRunState;
struct CommandEvent;

enum CutBlock : int { kBlockA = 0, kBlockB, kBlockC, kBlockD, kBlockE, kBlockF, kBlockG };

/// The marker a line of block A holds where the header comments go; post files store it as
/// these bytes, so it is kept exactly.
inline constexpr const char* kHeaderCommentsMarker = "<SPEC>";

/// The CUT run's header slots, kept from operation to operation.
CutHeaderSlots& CutHeaderComments();

inline constexpr const char* kONumberPrompt = "Ｏナンバー入力して下さい、先頭の'Ｏ'は不要です。";
inline constexpr const char* kInsertCaption = "ＮＣ文挿入しますか？";

/// The lines of the job's block (A-G) of the run's condition for the main program: A and G
/// without key, B-F each with key in front. May ask (O number, '?' lines).
std::vector<std::string> ExpandCutCodeBlock(const CutJob& job, int block, const std::string& key);
/// The lines of block B-F for the cut-off program (nothing is asked).
std::vector<std::string> ExpandCutOffCodeBlock(const CutJob& job, int block, const std::string& key);
/// Writes the expansion into a work file.
void WriteCutCodeBlock(const CutJob& job, int block, NcWorkFile& file, const std::string& key);
void WriteCutOffCodeBlock(const CutJob& job, int block, NcWorkFile& file, const std::string& key);

/// The program lines of the active operations' work-file lines: the key dropped, every '\'
/// a line break. With dropFirstM01, the first piece holding "M01" after the last '\' of a
/// line is left out (m01Dropped tells whether that has happened in this program).
void AppendActiveCutLines(const std::vector<std::string>& workLines, const CamRunState& run,
                          bool dropFirstM01, bool& m01Dropped, std::vector<std::string>& out);

/// The save dialog's filter and extension of ParmExt 0-3 (other values as 3).
struct NcFileKind {
  const char* filter;
  const char* extension;  // "" for none
};
NcFileKind NcFileKindOf(int parmExt);
/// The cut-off program's path: the path without its extension, then "2" and the post's
/// extension (A.NC → A2.NC).
std::string CutOffProgramPath(const std::string& path, int parmExt);

/// Step functions of the option codes (0x905, 0x906) and of the run's end (0x907).
void CutOptionCode1Command(TChildForm& w, const CommandEvent& event);
void CutOptionCode2Command(TChildForm& w, const CommandEvent& event);
void CutEndCommand(TChildForm& w, const CommandEvent& event);

// Saving an NC program, shared by the CUT and MILL run ends.
inline constexpr const char* kSavePrompt = "保存ＮＣファイル名を入力して下さい。";
inline constexpr const char* kOverwriteCaption = "ＮＣﾃﾞｰﾀ更新しますか！";
inline constexpr const char* kProgramFailedText = "ＮＣファイルが作成できません。";
/// The steps at which a run's end waits for the NC program's file and for the answer whether
/// to replace it.
inline constexpr std::int32_t kProgramFileStep = 91;
inline constexpr std::int32_t kProgramOverwriteStep = 92;
/// What a run's end does once its NC program's file is settled: path holds the path with its
/// file name upper-cased, or nothing after Cancel, a path that cannot be written (warned) or a
/// refused overwrite.
using ProgramPathSettled = void (*)(TChildForm& w, const std::optional<std::string>& path);
/// Asks for the NC program's file at kProgramFileStep: the save dialog for the post's extension
/// code 0-3 (folder NcFolder) and, for a file that exists, whether to replace it at
/// kProgramOverwriteStep; then settled runs.
void AskNcProgramPath(TChildForm& w, int parmExt, ProgramPathSettled settled);
/// The event of a run's end at kProgramFileStep or kProgramOverwriteStep: an answer goes on as
/// AskNcProgramPath says; any other event is refused with a beep (the question is still open).
void NcProgramPathAnswered(TChildForm& w, const CommandEvent& event, ProgramPathSettled settled);
/// Writes a program's lines with CR LF through an atomic save; false when the file cannot be
/// written (an older file of that name is then left as it was).
bool WriteProgram(const std::string& path, const std::vector<std::string>& lines);
/// The ASCII letters upper-cased (the NC file name, a UTF-8 path, whose other bytes are all
/// above 0x7F).
std::string UpperAscii(std::string s);
/// The file-name part of a path.
std::string FilePart(const std::string& path);

}  // namespace orvel
