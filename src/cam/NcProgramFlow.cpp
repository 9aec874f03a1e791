// The O-word program flow of LinuxCNC programs: a step over one line at a time, with LinuxCNC's
// table of labels, its skipping to a label and its call frames.
#include "cam/NcProgramFlow.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

namespace orvel {
namespace {

/// A repeat count past this is as good as endless: the reader's budget ends it.
constexpr double kMostRepeats = 1e9;

// The carriage return counts as a blank because NcLineAt cuts at the line feed only, so lines
// ending in CR LF read like those ending in LF.
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::size_t SkipBlanks(std::string_view text, std::size_t at) {
  while (at < text.size() && Blank(text[at])) ++at;
  return at;
}

bool Digit(char c) { return c >= '0' && c <= '9'; }

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool Letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

struct Keyword {
  const char* word;
  NcFlowKind kind;
};
constexpr Keyword kKeywords[] = {
    {"SUB", NcFlowKind::Sub},       {"ENDSUB", NcFlowKind::EndSub},       {"CALL", NcFlowKind::Call},
    {"RETURN", NcFlowKind::Return}, {"IF", NcFlowKind::If},               {"ELSEIF", NcFlowKind::ElseIf},
    {"ELSE", NcFlowKind::Else},     {"ENDIF", NcFlowKind::EndIf},         {"WHILE", NcFlowKind::While},
    {"ENDWHILE", NcFlowKind::EndWhile}, {"DO", NcFlowKind::Do},           {"REPEAT", NcFlowKind::Repeat},
    {"ENDREPEAT", NcFlowKind::EndRepeat}, {"BREAK", NcFlowKind::Break},   {"CONTINUE", NcFlowKind::Continue},
};

// Compares the whole word in upper case, so callers fold the case first; a keyword with letters
// run on to it is no keyword.
NcFlowKind KeywordKind(std::string_view word) {
  for (const Keyword& k : kKeywords)
    if (word == k.word) return k.kind;
  return NcFlowKind::None;
}

/// The one bracketed value after a flow keyword, alone on its line; none when there is none
/// or it cannot be evaluated.
std::optional<double> BracketedValue(std::string_view block, std::size_t at, const NcParameters& p) {
  at = SkipBlanks(block, at);
  if (at >= block.size() || block[at] != '[') return std::nullopt;
  const std::optional<double> v = ReadNcValue(block, at, p);
  // Anything after the value makes the whole text unusable: "[#1] X5" gives no value, not that of
  // #1.
  if (!v || SkipBlanks(block, at) != block.size()) return std::nullopt;
  return v;
}

}  // namespace

bool IsNcFlowKeyword(std::string_view word) { return KeywordKind(word) != NcFlowKind::None; }

// Reads an optional N number, the O with its label, then the keyword. Failing at any of these
// gives kind None, which Step treats as an ordinary block.
NcFlowWord ReadNcFlowWord(std::string_view block) {
  std::size_t at = SkipBlanks(block, 0);
  if (at < block.size() && Upper(block[at]) == 'N') {
    at = SkipBlanks(block, at + 1);
    while (at < block.size() && (Digit(block[at]) || block[at] == '.' || Blank(block[at]))) ++at;
  }
  if (at >= block.size() || Upper(block[at]) != 'O') return {};
  at = SkipBlanks(block, at + 1);
  NcFlowWord w;
  if (at < block.size() && block[at] == '<') {
    const std::size_t close = block.find('>', at);
    if (close == std::string_view::npos) return {};
    // Blanks are dropped and letters lowered so that different spellings meet in one label: "O<My
    // Sub>" and "o<mysub>" both give "mysub".
    for (std::size_t i = at + 1; i < close; ++i)
      if (!Blank(block[i])) w.label += static_cast<char>(std::tolower(static_cast<unsigned char>(block[i])));
    if (w.label.empty()) return {};
    at = close + 1;
  } else {
    // LinuxCNC reads the line without its blanks: "o 1 00" is o100, and o0100 is o100 too.
    bool number = false;
    for (; at < block.size() && (Digit(block[at]) || Blank(block[at])); ++at) {
      if (!Digit(block[at])) continue;
      number = true;
      // A zero is dropped only while the label is still empty: "0100" gives "100", whose later
      // zeros stay. A number of nothing but zeros leaves the label empty and becomes "0" below.
      if (!(w.label.empty() && block[at] == '0')) w.label += block[at];
    }
    if (!number) return {};
    if (w.label.empty()) w.label = "0";
  }
  std::string word;
  // Blanks inside the keyword are passed over too, so "end if" is ENDIF. The loop halts at the
  // first other character, which is how rest comes to stand on the '[' of "o1 if [#1]".
  for (at = SkipBlanks(block, at); at < block.size() && (Letter(block[at]) || Blank(block[at])); ++at)
    if (Letter(block[at])) word += Upper(block[at]);
  w.kind = KeywordKind(word);
  if (w.kind == NcFlowKind::None) return {};
  w.rest = at;
  return w;
}

// The text leaves out the line feed. A last line without one gives the program's size as next,
// which ends loops over the lines.
NcLine NcLineAt(std::string_view program, std::size_t at) {
  std::size_t end = program.find('\n', at);
  if (end == std::string_view::npos) return {program.substr(at), program.size()};
  return {program.substr(at, end - at), end + 1};
}

std::string NcBlockWithoutComments(std::string_view line) {
  std::string out;
  for (std::size_t at = 0; at < line.size(); ++at) {
    if (line[at] == ';') break;
    if (line[at] == '(') {
      // A comment ends at the first ')', and the jump there passes over any ';' inside it:
      // "X1(a;b)Y2" gives "X1Y2".
      const std::size_t close = line.find(')', at);
      if (close == std::string_view::npos) break;
      at = close;
      continue;
    }
    out += line[at];
  }
  return out;
}

NcProgramFlow::NcProgramFlow(std::string_view program, NcParameters& parameters)
    : program_(program), p_(parameters) {
  // What a call sets; LinuxCNC has them from the start.
  p_.global["_value"] = 0;
  p_.global["_value_returned"] = 0;
  // Where each subroutine is defined, for calls of those defined further on.
  for (std::size_t at = 0; at < program.size();) {
    const NcLine line = NcLineAt(program, at);
    ++lines_;
    if (line.text.find_first_of("oO") != std::string_view::npos &&
        line.text.find('%') == std::string_view::npos) {
      const NcFlowWord w = ReadNcFlowWord(NcBlockWithoutComments(line.text));
      // The scan runs forward, so each label's positions are in ascending order; the binary search
      // in Call relies on that.
      if (w.kind == NcFlowKind::Sub) subLines_[w.label].push_back(at);
    }
    at = line.next;
  }
}

// Makes the key into labels_. Subroutine labels are used bare, the others carry the running
// subroutine and a '#': label 5 is "#5" in the main program and "100#5" inside o100. So o100 and
// o200 can both use label 5, while nested calls of one subroutine share its labels.
std::string NcProgramFlow::Name(const NcFlowWord& w) const {
  switch (w.kind) {
    case NcFlowKind::Sub: case NcFlowKind::EndSub: case NcFlowKind::Call: case NcFlowKind::Return:
      return w.label;
    default:
      // The other labels are the subroutine's own.
      return (frames_.empty() ? std::string() : frames_.back().sub) + "#" + w.label;
  }
}

// Gives null both for a label not run yet and for one of another kind. The default orKind matches
// nothing, as no label is stored with kind None.
NcProgramFlow::Label* NcProgramFlow::Find(const std::string& name, NcFlowKind kind, NcFlowKind orKind) {
  const auto it = labels_.find(name);
  if (it == labels_.end() || (it->second.kind != kind && it->second.kind != orKind)) return nullptr;
  return &it->second;
}

void NcProgramFlow::SkipTo(const std::string& name) {
  skipping_ = true;
  skipTo_ = name;
}

std::optional<double> NcProgramFlow::Test(const std::string& block, const NcFlowWord& w, const std::string& name,
                                          NcFlowKind end, NcFlowStep& step) {
  const std::optional<double> v = BracketedValue(block, w.rest, p_);
  if (!v) LeaveOut(name, end, step);
  return v;
}

// Ends a skip in progress, since from here Step looks only for the end word with this name; once
// that is passed, lines run again.
void NcProgramFlow::LeaveOut(const std::string& name, NcFlowKind end, NcFlowStep& step) {
  skipping_ = false;
  leavingOut_ = true;
  leaveOutTo_ = name;
  leaveOutEnd_ = end;
  step.leftOut = true;
}

// The order of the checks matters: leaving out comes before passing over a definition, and both
// come before ordinary blocks and skipping. Each state thus sees the lines it must swallow before
// any flow word can act on them.
NcFlowStep NcProgramFlow::Step(std::size_t at) {
  const NcLine line = NcLineAt(program_, at);
  NcFlowStep step;
  step.length = line.text.size();
  step.next = line.next;
  if (line.text.find('%') != std::string_view::npos) return step;
  std::string block = NcBlockWithoutComments(line.text);
  const NcFlowWord w = ReadNcFlowWord(block);
  // A next at the program's size is what ends the reader's loop.
  const auto stop = [&] {
    step.leftOut = true;
    step.next = program_.size();
    return step;
  };
  if (leavingOut_) {
    if (w.kind == leaveOutEnd_ && Name(w) == leaveOutTo_) {
      leavingOut_ = false;
      // Leaves the same mark as an ENDIF that was run, for the sake of an enclosing if.
      if (w.kind == NcFlowKind::EndIf) executedIf_ = true;
    }
    return step;
  }
  // The body is passed over here and runs only when Call jumps to the line after its SUB.
  if (defining_) {
    if (w.kind == NcFlowKind::Sub) return stop();  // a definition inside a definition
    if (w.kind == NcFlowKind::EndSub && w.label == defined_) defining_ = false;
    return step;
  }
  if (w.kind == NcFlowKind::None) {
    step.run = !skipping_;
    if (step.run) step.block = std::move(block);
    return step;
  }
  const std::string name = Name(w);
  // Words of other labels have no effect during a skip, so inner ifs and loops are passed whole. A
  // word with the right label goes on to its case, which decides whether the skip ends.
  if (skipping_ && name != skipTo_) return step;
  switch (w.kind) {
    case NcFlowKind::Sub: {
      // Inside a call the program runs on into it, as LinuxCNC does.
      if (!frames_.empty()) return step;
      const auto it = labels_.find(name);
      // The same line is no second definition: a loop may come by again, or an earlier call may
      // have entered this label already.
      if (it != labels_.end() && it->second.line != at) return stop();  // defined twice
      labels_.insert_or_assign(name, Label{NcFlowKind::Sub, at});
      defining_ = true;
      defined_ = name;
      return step;
    }
    case NcFlowKind::EndSub:
    case NcFlowKind::Return:
      if (frames_.empty()) return stop();  // not in a subroutine
      Return(block, w, step);
      return step;
    case NcFlowKind::Call:
      if (frames_.size() >= kNcMaxCallDepth) return stop();
      Call(block, w, step);
      return step;
    case NcFlowKind::Do:
      skipping_ = false;
      // Keeps the entry when the loop comes round again; its line is where the closing WHILE jumps
      // back to.
      labels_.try_emplace(name, Label{NcFlowKind::Do, at});
      return step;
    case NcFlowKind::Repeat: {
      auto it = labels_.find(name);
      if (it != labels_.end() && it->second.line != at) return stop();  // the label used twice
      if (it == labels_.end()) it = labels_.emplace(name, Label{NcFlowKind::Repeat, at}).first;
      skipping_ = false;
      Label& l = it->second;
      if (l.repeatsLeft == -1) {
        // The count is taken when the loop starts, rounded half to even as LinuxCNC does.
        const std::optional<double> count = Test(block, w, name, NcFlowKind::EndRepeat, step);
        if (!count) return step;
        // The clamp keeps the count within what a long holds, even one of 32 bits.
        l.repeatsLeft = static_cast<long>(std::nearbyint(std::clamp(*count, -kMostRepeats, kMostRepeats)));
      }
      // With [2] the count goes 2 to 1 and the body runs, then 1 to 0 and it runs again; the third
      // visit finds 0 and skips to ENDREPEAT. The count is then set back to -1 so that entering
      // the loop anew evaluates it afresh. Zero or a negative count skips at once.
      if (l.repeatsLeft > 0) {
        --l.repeatsLeft;
      } else {
        SkipTo(name);
        l.repeatsLeft = -1;
      }
      return step;
    }
    // One keyword has two roles, told apart by the kind stored under the label: after a DO it
    // closes that loop, otherwise it heads a loop that ENDWHILE closes.
    case NcFlowKind::While: {
      auto it = labels_.find(name);
      if (it != labels_.end() && it->second.kind != NcFlowKind::Do && it->second.line != at) return stop();
      if (it == labels_.end()) it = labels_.emplace(name, Label{NcFlowKind::While, at}).first;
      skipping_ = false;
      if (it->second.kind == NcFlowKind::While) {
        const std::optional<double> test = Test(block, w, name, NcFlowKind::EndWhile, step);
        if (test && *test == 0) SkipTo(name);
        return step;
      }
      const std::optional<double> test = BracketedValue(block, w.rest, p_);
      // The end of a do loop: a break before it ends the loop however the test comes out.
      step.leftOut = !test;
      if (test && *test != 0 && !doingBreak_) step.next = it->second.line;
      else doingBreak_ = false;
      return step;
    }
    case NcFlowKind::If: {
      const auto it = labels_.find(name);
      if (it != labels_.end() && it->second.line != at) return stop();
      labels_.try_emplace(name, Label{NcFlowKind::If, at});
      if (const std::optional<double> test = Test(block, w, name, NcFlowKind::EndIf, step)) {
        // Records whether a branch of this if has been taken; ELSEIF and ELSE read it to choose
        // between running and skipping.
        executedIf_ = *test != 0;
        if (executedIf_) skipping_ = false;
        else SkipTo(name);
      }
      return step;
    }
    case NcFlowKind::ElseIf: {
      if (!Find(name, NcFlowKind::If)) return stop();
      // A branch has already run, so this condition is not even evaluated.
      if (executedIf_) {
        SkipTo(name);
        return step;
      }
      // A false one goes on as it was, skipping or not.
      const std::optional<double> test = Test(block, w, name, NcFlowKind::EndIf, step);
      if (test && *test != 0) {
        skipping_ = false;
        executedIf_ = true;
      }
      return step;
    }
    case NcFlowKind::Else:
      if (!Find(name, NcFlowKind::If)) return stop();
      if (executedIf_) {
        SkipTo(name);
      } else if (skipping_) {
        skipping_ = false;
        executedIf_ = true;
      }
      return step;
    case NcFlowKind::EndIf:
      if (!Find(name, NcFlowKind::If)) return stop();
      skipping_ = false;
      // There is one flag for all nesting levels. An inner if whose test was false leaves it
      // false, and the outer ELSE would then run after its own IF branch had; setting it here
      // makes that ELSE skip.
      executedIf_ = true;
      return step;
    case NcFlowKind::Break:
      if (!Find(name, NcFlowKind::While, NcFlowKind::Do)) return stop();
      SkipTo(name);
      // A do loop needs this mark, because its closing WHILE would otherwise test its condition
      // and might go round again.
      doingBreak_ = true;
      return step;
    case NcFlowKind::Continue:
      if (!Find(name, NcFlowKind::While, NcFlowKind::Do)) return stop();
      // A loop whose test failed is skipping to this same label. Were the continue to count then,
      // ENDWHILE would go back to the head instead of leaving the loop.
      if (!skipping_) {
        SkipTo(name);
        doingContinue_ = true;
      }
      return step;
    case NcFlowKind::EndWhile:
    case NcFlowKind::EndRepeat: {
      const Label* loop = Find(name, w.kind == NcFlowKind::EndWhile ? NcFlowKind::While : NcFlowKind::Repeat);
      if (!loop) return stop();
      if (skipping_) {
        // Skipped to here: by a break or a loop that ends, out; by a continue, round again.
        skipping_ = false;
        if (!doingContinue_) return step;
        doingContinue_ = false;
      }
      // Back to the head line, where the condition is tested or the count lowered again.
      step.next = loop->line;
      return step;
    }
    case NcFlowKind::None:
      break;
  }
  return step;
}

// Evaluates the arguments, finds the subroutine, and only then changes parameters and frames. Each
// early return therefore leaves the caller's state as it was and goes on with the line after the
// call.
void NcProgramFlow::Call(const std::string& block, const NcFlowWord& w, NcFlowStep& step) {
  // Arguments not given are 0: "call [5]" sets #1 to 5 and #2 to #30 to 0.
  std::array<double, kNcCallParameters> args{};
  int count = 0;
  for (std::size_t at = SkipBlanks(block, w.rest); at < block.size(); at = SkipBlanks(block, at)) {
    std::optional<double> v;
    // An argument beyond the thirtieth, or text that does not open with '[', leaves v empty, and
    // the call is left out.
    if (block[at] == '[' && count < kNcCallParameters) v = ReadNcValue(block, at, p_);
    if (!v) {
      step.leftOut = true;
      return;
    }
    args[count++] = *v;
  }
  // The subroutine: run before, or defined further on, where LinuxCNC looks for it.
  std::size_t line = 0;
  if (const Label* known = Find(w.label, NcFlowKind::Sub)) {
    line = known->line;
  } else {
    const auto defined = subLines_.find(w.label);
    if (defined == subLines_.end()) {
      step.leftOut = true;
      return;
    }
    // Finds the first definition that starts at or after the next line. The bound is one less
    // because upper_bound wants strictly greater, and a SUB right below the call must count.
    const auto after = std::upper_bound(defined->second.begin(), defined->second.end(), step.next - 1);
    if (after == defined->second.end()) {
      step.leftOut = true;
      return;
    }
    line = *after;
    labels_.insert_or_assign(w.label, Label{NcFlowKind::Sub, line});
  }
  Frame f{w.label, step.next, {}, {}};
  for (int i = 0; i < kNcCallParameters; ++i) {
    double& slot = p_.numbered[i + 1];
    f.saved[i] = slot;
    slot = args[i];
  }
  // The frame's map is empty, so the swap both keeps the caller's named parameters and starts the
  // subroutine with none.
  f.savedLocal.swap(p_.local);
  frames_.push_back(std::move(f));
  skipping_ = false;
  step.next = NcLineAt(program_, line).next;
}

void NcProgramFlow::Return(const std::string& block, const NcFlowWord& w, NcFlowStep& step) {
  // The value is evaluated among the subroutine's own parameters.
  std::optional<double> value;
  bool known = true;
  if (SkipBlanks(block, w.rest) < block.size()) {
    value = BracketedValue(block, w.rest, p_);
    known = value.has_value();
    step.leftOut = !known;
  }
  // Must follow the evaluation above, since restoring overwrites #1 to #30. What the subroutine
  // wrote to them is lost to the caller.
  Frame& f = frames_.back();
  for (int i = 0; i < kNcCallParameters; ++i) p_.numbered[i + 1] = f.saved[i];
  p_.local.swap(f.savedLocal);
  step.next = f.returnTo;
  // Ends the life of f, so everything needed from it is taken before.
  frames_.pop_back();
  if (known) {
    p_.global["_value"] = value.value_or(0);
    // Tells a returned 0 from no value: "endsub [0]" sets this to 1, a bare "endsub" to 0, and
    // _value is 0 in both cases.
    p_.global["_value_returned"] = value ? 1 : 0;
  } else {
    // What the call gave back is not known: what reads it is left out in turn.
    p_.global.erase("_value");
    p_.global.erase("_value_returned");
  }
}

}  // namespace orvel
