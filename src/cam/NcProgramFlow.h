// The O-word program flow of LinuxCNC programs, for the NC program reader: subroutines (sub,
// endsub, return, call with up to 30 arguments), conditions (if, elseif, else, endif) and loops
// (while/endwhile, do/while, repeat/endrepeat, break, continue). The reader steps through the
// program's lines as LinuxCNC's interpreter does: a flow word that does not run its block skips
// forward to the next O-word of the same label, a loop goes back to the line where its label was
// seen, labels inside a subroutine are its own, and a call keeps #1-#30 and the caller's named
// parameters (those without a leading '_') for its return. Its rules are followed as they are,
// the odd ones with them (a break or a continue leaves a mark that the next loop end reads), so
// that what is drawn is what LinuxCNC runs.
//
// What the reader cannot follow is left out: a condition, count or argument it cannot evaluate
// leaves out the if, loop or call it belongs to, and a call of a subroutine the program does not
// hold (LinuxCNC would look for it in a file of its own) is left out. Where LinuxCNC stops the
// program with an error (a label without its partner or used twice, calls nested too deep, a
// subroutine defined twice), the read stops.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cam/NcExpression.h"

namespace orvel {

enum class NcFlowKind {
  None, Sub, EndSub, Call, Return, If, ElseIf, Else, EndIf,
  While, EndWhile, Do, Repeat, EndRepeat, Break, Continue
};

/// The flow word of a block (comments taken out) such as "N10 o100 call [2]" or "O<name> SUB":
/// its kind, its label (the number without leading zeros, or the name in lower case without
/// blanks) and where the text after the keyword begins. Kind None for any other block; a bare
/// "O1000" is a program number.
struct NcFlowWord {
  NcFlowKind kind = NcFlowKind::None;
  std::string label;
  std::size_t rest = 0;
};
NcFlowWord ReadNcFlowWord(std::string_view block);
/// True when word (upper case) is one of the keywords that make an O-word a flow word.
bool IsNcFlowKeyword(std::string_view word);

/// One line of the program text: the line from at to its end, and where the next one begins.
struct NcLine {
  std::string_view text;
  std::size_t next = 0;
};
NcLine NcLineAt(std::string_view program, std::size_t at);
/// The block of a line without its comments: "(...)" (to the line's end when unclosed) and
/// everything from ';'.
std::string NcBlockWithoutComments(std::string_view line);

/// Calls nested deeper than this LinuxCNC refuses.
inline constexpr std::size_t kNcMaxCallDepth = 9;
/// The parameters a call passes and keeps for its return: #1 .. #30.
inline constexpr int kNcCallParameters = 30;

/// What to do with one line, and where the next begins.
struct NcFlowStep {
  bool run = false;      // block is an ordinary block to parse and execute
  bool leftOut = false;  // the reader could not follow something here
  std::string block;     // the line without its comments, when run
  std::size_t length = 0;  // the line's length
  std::size_t next = 0;  // the program's size: the read ends
};

/// The flow through one program text. Lines holding '%' are passed over.
class NcProgramFlow {
 public:
  /// parameters is the program's parameter table: conditions read it, calls and returns change
  /// it. It must outlive the flow.
  NcProgramFlow(std::string_view program, NcParameters& parameters);
  /// The program's lines.
  std::int64_t LineCount() const { return lines_; }
  /// Steps over the line that begins at at (below the program's size).
  NcFlowStep Step(std::size_t at);

 private:
  struct Label {
    NcFlowKind kind;
    std::size_t line;       // where the line with the label begins
    long repeatsLeft = -1;  // a repeat's count, not yet taken when -1
  };
  struct Frame {
    std::string sub;
    std::size_t returnTo;
    std::array<double, kNcCallParameters> saved;
    std::map<std::string, double> savedLocal;  // the caller's named parameters of its own
  };

  std::string Name(const NcFlowWord& w) const;
  Label* Find(const std::string& name, NcFlowKind kind, NcFlowKind orKind = NcFlowKind::None);
  void SkipTo(const std::string& name);
  /// The value after w's keyword; none, with what the word governs left out to its end word,
  /// when it cannot be evaluated.
  std::optional<double> Test(const std::string& block, const NcFlowWord& w, const std::string& name,
                             NcFlowKind end, NcFlowStep& step);
  void LeaveOut(const std::string& name, NcFlowKind end, NcFlowStep& step);
  void Call(const std::string& block, const NcFlowWord& w, NcFlowStep& step);
  void Return(const std::string& block, const NcFlowWord& w, NcFlowStep& step);

  std::string_view program_;
  NcParameters& p_;
  std::int64_t lines_ = 0;
  std::unordered_map<std::string, std::vector<std::size_t>> subLines_;  // where each is defined
  std::unordered_map<std::string, Label> labels_;  // every label run so far, as LinuxCNC keeps them
  std::vector<Frame> frames_;
  bool skipping_ = false;  // skipping to the next O-word of skipTo_
  std::string skipTo_;
  bool defining_ = false;  // passing over the definition of subroutine defined_
  std::string defined_;
  bool leavingOut_ = false;  // leaving out what the reader cannot follow, to its end word
  std::string leaveOutTo_;
  NcFlowKind leaveOutEnd_ = NcFlowKind::None;
  bool executedIf_ = false, doingBreak_ = false, doingContinue_ = false;
};

}  // namespace orvel
