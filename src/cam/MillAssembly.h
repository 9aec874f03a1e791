// The MILL dialect of the NC work file and the assembly of the MILL program. Every work-file
// line is a sort key (operation, group, class, tool), one mark character and the NC words of one
// block: 'T' a tool change, '{' a tool-start block, '}' a tool-end block, '$' a plain block. At
// the end of a run the lines of active operations are kept, drilling steps are optionally
// regrouped by step and tool, and the body is written with the post's init and end code, tool
// blocks that repeat the same tool left out and the "TOOL" placeholder of the tool-start code
// turned into the tool call of the post's tool-changer mode. Lines are CP932 without line end.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvel {

struct CamRunState;
struct MillPostHeader;

/// MillLineMark values.
inline constexpr char kMarkToolChange = 'T';
inline constexpr char kMarkToolStart = '{';
inline constexpr char kMarkToolEnd = '}';
inline constexpr char kMarkPlain = '$';
/// Characters of the sort key; the mark follows it.
inline constexpr std::size_t kNcSortKeyChars = 8;
/// Drilling steps (group 0) may be regrouped; milling operations (group 1) keep their place.
inline constexpr int kGroupDrilling = 0;
inline constexpr int kGroupMilling = 1;
/// Classes the regrouping writes (the process steps 0-4).
inline constexpr int kRegroupedClasses = 5;

inline constexpr const char* kONumberQuestion = "Ｏナンバー入力して下さい。（'Ｏ'は不要です。）";
inline constexpr const char* kToolCodeWarningText = "重複するＴコードが存在します。\n確認後修正して下さい。";

/// NcSortKey of a milling operation's lines: "%03i10%03i" of the operation and the tool's
/// table index 0-255.
std::string MillSortKey(int operation, int toolIndex);
/// NcSortKey of a drilling step's lines: "%03i0%1i%03i" of the operation, the step 0-4 and the
/// tool number 1-256.
std::string DrillSortKey(int operation, int step, int toolNumber);

/// A line's sort key.
struct NcSortKey {
  int operation = -1;
  int group = 0;
  int cls = 0;
  int tool = 0;
  friend bool operator==(const NcSortKey&, const NcSortKey&) = default;
};
/// The key of a work-file line; nullopt when its first eight characters are not all digits.
std::optional<NcSortKey> ReadSortKey(std::string_view line);

/// The lines whose operation is active in the run's log, in order. A line whose key cannot be
/// read belongs to the operation of the line before it.
std::vector<std::string> KeepActiveMillLines(const std::vector<std::string>& lines, const CamRunState& run);

/// The lines in program order (MillWorkFile1). Without optimize they are unchanged. With it,
/// each run of consecutive drilling lines is written class by class (0-4) and within a class
/// tool by tool (tools in order of first appearance in all lines); milling lines keep their
/// place and end such a run.
std::vector<std::string> OrderMillLines(const std::vector<std::string>& lines, bool optimize);

/// What the assembly takes besides the post header and the ordered lines.
struct MillProgramNames {
  std::string postName;  // the post file name, without folder
  std::string fileName;  // the NC file name, without folder
  /// With the post's ONo: the program number typed (without 'O'), nullopt when the question
  /// was cancelled.
  std::optional<std::string> programNumber;
};

struct MillProgram {
  std::vector<std::string> lines;
  /// Two different tools were called with one T code; warning lines are in the program.
  bool toolCodeWarning = false;
};

/// The NC program of the ordered work lines: init code, "(POST=... FILE=...)", the first tool
/// pre-call (tool-changer mode 0), the body, an empty line, the end code.
MillProgram AssembleMillProgram(const std::vector<std::string>& ordered, const MillPostHeader& header,
                                const MillProgramNames& names);

/// The lines of MillWorkFile2: each line from its mark on.
std::vector<std::string> LinesFromMark(const std::vector<std::string>& ordered);

}  // namespace orvel
