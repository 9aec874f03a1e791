// The process table dialog's rules.
#include "cam/ProcessTableRules.h"

#include "cam/PrintfText.h"
#include "cam/ToolTableRules.h"
#include "platform/Encoding.h"
#include "platform/NumberFormat.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

constexpr std::size_t kProcessListRule = 71;
const char* const kToolNoCaptions[kProcessSteps] = {"工具番号１", "工具番号２", "工具番号３",
                                                    "工具番号４", "工具番号５"};

void CopyProcessFields(const ProcessRecord& from, ProcessRecord& to) {
  ProcessRecord p = from;
  p.reserved33 = to.reserved33;
  p.reserved299 = to.reserved299;
  to = p;
}

}  // namespace

ProcessForm ProcessFormOf(const ProcessRecord& p) {
  ProcessForm f;
  f.name = SlotText(p.name);
  for (int i = 0; i < kProcessSteps; ++i) {
    ProcessStepForm& s = f.steps[i];
    s.toolNo = std::to_string(p.toolNumber[i]);
    s.rapid = FormatRealShortest(p.rapidZ[i]);
    s.depth = FormatRealShortest(p.depthFactor[i]);
    s.g99 = p.G99[i] != 0;
    s.topOn = p.tipFlag[i] != 0;
    s.macro = SlotText(p.macro[i]);
  }
  return f;
}

std::optional<std::string> StoreProcessForm(const ProcessForm& f, ProcessRecord& process) {
  ProcessRecord p = process;
  FieldReader read;
  SetSlotText(p.name, f.name);
  for (int i = 0; i < kProcessSteps; ++i) {
    const ProcessStepForm& s = f.steps[i];
    p.toolNumber[i] = static_cast<std::int16_t>(read.IntIn(s.toolNo, 0, kToolCount, kToolNoCaptions[i]));
    p.rapidZ[i] = ParseDoubleLimited(s.rapid);
    p.depthFactor[i] = ParseDoubleLimited(s.depth);
    p.G99[i] = s.g99 ? 1 : 0;
    p.tipFlag[i] = s.topOn ? 1 : 0;
    SetSlotText(p.macro[i], s.macro);
  }
  if (read.Error()) return read.Error();
  process = p;
  return std::nullopt;
}

void ProcessTableEditor::FormShow() {
  currentProcess = 0;
  ShowProcess();
}

bool ProcessTableEditor::StoreProcess() {
  const std::optional<std::string> error = StoreProcessForm(form, post_.processes[currentProcess]);
  if (!error) return true;
  ShowWarning(*error);
  return false;
}

void ProcessTableEditor::ShowProcess() { form = ProcessFormOf(post_.processes[currentProcess]); }

bool ProcessTableEditor::StringGridSelectCell(int row) {
  if (row < 1 || row > kProcessCount) return false;
  if (!StoreProcess()) return false;
  currentProcess = row - 1;
  ShowProcess();
  return true;
}

void ProcessTableEditor::DelBtnClick(std::function<void(int index)> whenDeleted) {
  TheUi().Ask(MessageQuestion("行程削除しますか", kSystemMessageCaption, MsgIcon::Question, MsgButtons::OkCancel),
              life_, [this, asked = currentProcess, whenDeleted = std::move(whenDeleted)](const QuestionAnswer& a) {
                if (a.result != MsgResult::Ok) return;
                // The one the question named, whatever is shown by the time the answer comes.
                ClearProcessRecord(post_.processes[asked]);
                ShowProcess();
                if (whenDeleted) whenDeleted(asked);
              });
}

GridDrop ProcessTableEditor::StringGridDragDrop(int startRow, int dropRow, bool ctrl) {
  if (startRow < 1 || startRow > kProcessCount || dropRow < 1 || dropRow > kProcessCount)
    return GridDrop::Nothing;
  const GridDrop drop = DecideGridDrop(startRow, dropRow, GridName(dropRow).empty());
  if (drop == GridDrop::Refused) TheUi().Beep();
  if (drop != GridDrop::Copy) return drop;
  ProcessRecord& from = post_.processes[startRow - 1];
  CopyProcessFields(from, post_.processes[dropRow - 1]);
  currentProcess = dropRow - 1;
  ShowProcess();
  if (!ctrl) ClearProcessRecord(from);
  return drop;
}

std::string ProcessTableEditor::GridName(int row) const {
  if (row < 1 || row > kProcessCount) return {};
  return SlotText(post_.processes[row - 1].name);
}

std::vector<std::string> ProcessTableEditor::ToolNumberItems() const {
  std::vector<std::string> items;
  for (int i = 0; i < kToolCount; ++i)
    if (post_.tools[i].Registered()) items.push_back(std::to_string(i + 1));
  return items;
}

std::string ProcessTableEditor::StepToolName(const std::string& toolNoText) const {
  const std::int32_t number = ParseInteger32(toolNoText).value_or(1);
  return ToolDisplayName(post_, number - 1);
}

std::vector<std::string> ProcessTableEditor::ProcessListLines(const std::string& postCaption) const {
  std::vector<std::string> lines;
  lines.push_back(PrintfText("    ORVEL32 POST PROCESSOR PROCESS LIST (%s)",
                             Utf8ToCp932(postCaption).c_str()));
  lines.emplace_back();  // the title format ends in a line break of its own
  lines.push_back(Utf8ToCp932(" NO  NAME SEQ   T     SPEC        R     FAC  G99 ∇ MACRO"));
  const std::string rule(kProcessListRule, '-');
  lines.push_back(rule);
  for (int i = 0; i < kProcessCount; ++i) {
    const ProcessRecord& p = post_.processes[i];
    const std::string name = SlotText(p.name);
    if (name.empty()) continue;
    lines.push_back(PrintfText("%03i %s", i + 1, name.c_str()));
    for (int k = 0; k < kProcessSteps && p.toolNumber[k] != 0; ++k) {
      lines.push_back(PrintfText("           %02i  %03i  %-10s  %5.2f  %5.2f  %1i  %1i  %s", k + 1,
                                 p.toolNumber[k], ToolDisplayName(post_, p.toolNumber[k] - 1).c_str(),
                                 p.rapidZ[k], p.depthFactor[k], p.G99[k], p.tipFlag[k],
                                 SlotText(p.macro[k]).c_str()));
    }
    lines.push_back(rule);
  }
  return lines;
}

}  // namespace orvel
