// The MILL work-file keys and the assembly of the MILL program.
#include "cam/MillAssembly.h"

#include <algorithm>
#include <cstddef>

#include "cam/CamRunState.h"
#include "cam/MillPostFile.h"
#include "cam/PostText.h"
#include "cam/PrintfText.h"

namespace orvel {
namespace {

// Turns work-file lines, each led by an eight-digit key, into the finished MILL program. Lines can
// first be filtered by active operation and have their drilling regrouped by class and tool; both
// steps leave the keys on. AssembleMillProgram needs them, because it reads the tool fields before
// the keys are cut off. After that the mark, the first character left, decides how a line is
// treated, and the word TOOL in a line is where tool-change text goes.
constexpr std::string_view kToolPlaceholder = "TOOL";

/// The leading digits of text as a number (0 for none), as the key fields are read.
int LeadingNumber(std::string_view text) {
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    // The cap keeps a long run of digits from overflowing int.
    value = std::min(value * 10 + (c - '0'), 1000000);
  }
  return value;
}

/// The key of every line, a line without a readable key taking the one before it.
std::vector<NcSortKey> KeysOf(const std::vector<std::string>& lines) {
  std::vector<NcSortKey> keys;
  keys.reserve(lines.size());
  NcSortKey last;
  for (const std::string& line : lines) {
    // Continuation lines thus stay with their operation when lines are filtered or regrouped.
    if (const auto key = ReadSortKey(line)) last = *key;
    keys.push_back(last);
  }
  return keys;
}

/// One tool change of the program: its T code and its tool field.
struct ToolChange {
  int code = 0;
  int tool = 0;
};

/// Entry 0 and the entry behind the last change are zero, as the body rules expect.
std::vector<ToolChange> ToolChangeList(const std::vector<std::string>& ordered) {
  std::vector<ToolChange> list(1);
  for (const std::string& line : ordered) {
    if (line.size() <= kNcSortKeyChars || line[kNcSortKeyChars] != kMarkToolChange) continue;
    const std::string_view view(line);
    // The T code stands in the three characters behind the mark, the tool in the last three digits
    // of the key. "12 " reads as 12.
    list.push_back({LeadingNumber(view.substr(kNcSortKeyChars + 1, 3)), LeadingNumber(view.substr(5, 3))});
  }
  list.emplace_back();
  return list;
}

/// Appends text to lines, each '\n' in it starting a new line.
void AppendText(std::vector<std::string>& lines, std::string_view text) {
  std::size_t from = 0;
  for (std::size_t at; (at = text.find('\n', from)) != std::string_view::npos; from = at + 1)
    lines.emplace_back(text.substr(from, at - from));
  // Text ending in a line break therefore adds an empty line, and empty text adds one too.
  lines.emplace_back(text.substr(from));
}

}  // namespace

// Operation 3 with tool index 7 gives "00310007". Both numbers must stay within 0 to 999, since a
// wider one would shift the fields behind it.
std::string MillSortKey(int operation, int toolIndex) { return PrintfText("%03i10%03i", operation, toolIndex); }

// The 0 in fourth place marks drilling, and the step takes the place of the class: operation 3,
// step 2, tool 7 gives "00302007".
std::string DrillSortKey(int operation, int step, int toolNumber) {
  return PrintfText("%03i0%1i%03i", operation, step, toolNumber);
}

std::optional<NcSortKey> ReadSortKey(std::string_view line) {
  if (line.size() < kNcSortKeyChars) return std::nullopt;
  for (std::size_t i = 0; i < kNcSortKeyChars; ++i)
    if (line[i] < '0' || line[i] > '9') return std::nullopt;
  return NcSortKey{LeadingNumber(line.substr(0, 3)), line[3] - '0', line[4] - '0', LeadingNumber(line.substr(5, 3))};
}

std::vector<std::string> KeepActiveMillLines(const std::vector<std::string>& lines, const CamRunState& run) {
  const std::vector<NcSortKey> keys = KeysOf(lines);
  std::vector<std::string> kept;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int op = keys[i].operation;
    // The range test comes first because the operation read from a key can be any number up to
    // 999, more than the slots may hold.
    if (op >= 0 && op < kCamOperationSlots && run.OperationActive[static_cast<std::size_t>(op)])
      kept.push_back(lines[i]);
  }
  return kept;
}

std::vector<std::string> OrderMillLines(const std::vector<std::string>& lines, bool optimize) {
  if (!optimize) return lines;
  const std::vector<NcSortKey> keys = KeysOf(lines);
  std::vector<int> toolOrder;
  // Tools rank by first appearance among all lines, milling included.
  for (const NcSortKey& key : keys)
    if (std::find(toolOrder.begin(), toolOrder.end(), key.tool) == toolOrder.end()) toolOrder.push_back(key.tool);
  std::vector<std::string> out;
  std::vector<std::size_t> pending;
  const auto flush = [&] {
    // Lines of equal class and tool keep their order. Class/tool pairs 0/5, 1/5, 0/7, 1/7 come out
    // as 0/5, 0/7, 1/5, 1/7.
    for (int cls = 0; cls < kRegroupedClasses; ++cls)
      for (int tool : toolOrder)
        for (std::size_t i : pending)
          if (keys[i].cls == cls && keys[i].tool == tool) out.push_back(lines[i]);
    pending.clear();
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (keys[i].group == kGroupDrilling) {
      pending.push_back(i);
      continue;
    }
    // Any other line is a barrier: drilling collected before it is written first and never moves
    // across it.
    if (!pending.empty()) flush();
    out.push_back(lines[i]);
  }
  // Writes the drilling lines that end the list, which no later line would flush.
  flush();
  return out;
}

std::vector<std::string> LinesFromMark(const std::vector<std::string>& ordered) {
  std::vector<std::string> out;
  out.reserve(ordered.size());
  for (const std::string& line : ordered)
    out.push_back(line.size() > kNcSortKeyChars ? line.substr(kNcSortKeyChars) : std::string());
  return out;
}

MillProgram AssembleMillProgram(const std::vector<std::string>& ordered, const MillPostHeader& header,
                                const MillProgramNames& names) {
  MillProgram program;
  std::vector<std::string>& out = program.lines;
  for (std::size_t k = 0; k < kCodeBlockLines; ++k) {
    const std::string slot = SlotText(header.initCode[k]);
    // The program number takes the place of the first slot, but a slot starting with '%' is kept
    // in front of it.
    if (k == 0 && header.ONo) {
      if (names.programNumber) {
        if (!slot.empty() && slot[0] == '%') out.push_back(slot);
        out.push_back("O" + *names.programNumber);
      } else {
        out.push_back(slot);
      }
      continue;
    }
    if (!slot.empty()) out.push_back(slot);
  }
  out.push_back("(POST=" + names.postName + " FILE=" + names.fileName + ")");

  const std::vector<ToolChange> changes = ToolChangeList(ordered);
  // Leaves out the two zero entries, so the real changes are 1 to n and both neighbours of each
  // can be read without a range check.
  const int n = static_cast<int>(changes.size()) - 2;
  const auto at = [&](int c) { return changes[static_cast<std::size_t>(c)]; };
  if (header.AtcMode == 0) out.push_back(PrintfText("T%02i", at(1).code));

  int c = 0;
  int sequence = 10;
  bool samePrevious = false, sameNext = false;
  for (const std::string& line : LinesFromMark(ordered)) {
    const char mark = line.empty() ? '\0' : line[0];
    const std::string_view text = line.empty() ? std::string_view() : std::string_view(line).substr(1);
    if (mark == kMarkToolChange) {
      ++c;
      // Consecutive changes to the same code and tool count as one: the end lines of the first and
      // the start lines of the second are dropped.
      samePrevious = at(c).code == at(c - 1).code && at(c).tool == at(c - 1).tool;
      sameNext = at(c).code == at(c + 1).code && at(c).tool == at(c + 1).tool;
      // One T code standing for two different tools earns a warning, at most one per change.
      for (int j = c + 1; j <= n; ++j)
        if (at(j).code == at(c).code && at(j).tool != at(c).tool) {
          out.push_back(PrintfText("(WARNING T%i THE SAME)", at(c).code));
          program.toolCodeWarning = true;
          break;
        }
      continue;
    }
    const std::size_t tool = text.find(kToolPlaceholder);
    if (tool != std::string_view::npos) {
      if ((mark == kMarkToolStart && samePrevious) || (mark == kMarkToolEnd && sameNext)) continue;
      std::string replaced(text.substr(0, tool));
      const std::string_view rest = text.substr(tool + kToolPlaceholder.size());
      if (header.AtcMode == 0) {
        int next = 0;
        // Mode 0 calls the next different tool ahead of time: with codes 3, 3, 8 the first change
        // writes T08. The zero entry at the end means that none follows. Text behind the
        // placeholder is not used in this mode.
        for (int j = c + 1; j <= n + 1; ++j)
          if (at(j).code != at(c).code) {
            next = at(j).code;
            break;
          }
        if (c < n && next != 0) replaced += PrintfText("T%02i", next) + "\n";
      } else if (header.AtcMode == 1) {
        // Mode 1 puts the current tool's own code on a new line, followed by the rest of the text.
        replaced += "\n" + PrintfText("T%02i", at(c).code) + std::string(rest);
      } else {
        replaced += "\n" + std::string(rest);
      }
      AppendText(out, replaced);
      continue;
    }
    if (mark == kMarkToolStart) {
      if (samePrevious) continue;
      // Only tool start lines beginning with "(T" are numbered, in tens: N0010, N0020.
      if (header.SeqnNo && text.starts_with("(T")) {
        out.push_back(PrintfText("N%04i", sequence) + std::string(text));
        sequence += 10;
      } else {
        out.emplace_back(text);
      }
      continue;
    }
    if (mark == kMarkToolEnd && sameNext) continue;
    out.emplace_back(text);
  }
  out.emplace_back();
  for (std::size_t k = 0; k < kCodeBlockLines; ++k) {
    const std::string slot = SlotText(header.endCode[k]);
    if (!slot.empty()) out.push_back(slot);
  }
  return program;
}

}  // namespace orvel
