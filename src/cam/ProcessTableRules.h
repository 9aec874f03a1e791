// Rules of the process table dialog ("　行程登録ダイアログ"): one of the post's 256 drilling
// processes at a time, chosen in a grid; its name and five steps (tool, rapid height, depth
// factor, G99, tip switch, macro) as the dialog shows and reads them, deleting, drag and drop,
// the tool lists of the step combo boxes and the process list sent to the editor pane. The
// dialog edits TheMillPost()'s process table directly. A tool number outside 0-256 is refused
// when the process is stored: no tool record lies behind it.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cam/MillPostFile.h"
#include "cam/PostTableGrid.h"
#include "platform/AskerLife.h"

namespace orvel {

struct ProcessStepForm {
  std::string toolNo;  // the combo box's text
  std::string rapid;
  std::string depth;
  bool g99 = false;
  bool topOn = false;  // ∇: the tip length is not considered
  std::string macro;   // CP932

  friend bool operator==(const ProcessStepForm&, const ProcessStepForm&) = default;
};

struct ProcessForm {
  std::string name;  // CP932, as typed
  std::array<ProcessStepForm, kProcessSteps> steps;

  friend bool operator==(const ProcessForm&, const ProcessForm&) = default;
};

ProcessForm ProcessFormOf(const ProcessRecord& process);
/// Reads the fields into process (names cut to 32 bytes); a tool number outside 0-256 refuses
/// the whole store with its message and leaves process unchanged.
std::optional<std::string> StoreProcessForm(const ProcessForm& form, ProcessRecord& process);

class ProcessTableEditor {
 public:
  explicit ProcessTableEditor(MillPostFile& post) : post_(post) {}

  /// The dialog shown: process 1 current and shown.
  void FormShow();
  /// Another grid row (1-256) chosen: the shown process is stored and the row's shown. False
  /// (the row stays) when the shown fields cannot be stored; the warning is shown.
  bool StringGridSelectCell(int row);
  bool StoreProcess();
  void ShowProcess();
  /// "閉じる(&C)": store; false keeps the dialog open.
  bool CloseBtnClick() { return StoreProcess(); }
  /// "行程削除": asks "行程削除しますか"; on OK the process current when asked is cleared, the
  /// current process shown, and whenDeleted runs with the cleared process's index.
  void DelBtnClick(std::function<void(int index)> whenDeleted);
  /// A drop in the grid, as in the tool dialog.
  GridDrop StringGridDragDrop(int startRow, int dropRow, bool ctrl);

  /// Column 1 of grid row 1-256: the process's name (CP932).
  std::string GridName(int row) const;
  /// The numbers of the registered tools, ascending, for the step combo boxes.
  std::vector<std::string> ToolNumberItems() const;
  /// The display name beside a step's tool number text (a non-number counts as tool 1).
  std::string StepToolName(const std::string& toolNoText) const;
  /// "一覧転送": the process list lines (CP932), titled with the post's path.
  std::vector<std::string> ProcessListLines(const std::string& postCaption) const;

  int currentProcess = 0;
  ProcessForm form;

 private:
  MillPostFile& post_;
  AskerLife life_;  // the asker of the editor's questions
};

inline constexpr const char* kProcessGridTitle = "　  行程名";

}  // namespace orvel
