// Rules of the tool table dialog ("　工具登録"): one tool of the post's 256 at a time, chosen in a
// grid; its fields as the dialog shows and reads them (ToolForm), deleting, copying to another
// number, moving or copying by drag and drop, and the tool list sent to the editor pane. It also
// holds the tool's display name ("DRIL-10") every MILL dialog and writer uses. The dialog edits
// TheMillPost()'s tool table directly; a file changes only when the post is saved.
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

/// ToolType 0-13: the items of the dialog's 種別 group in this order.
inline constexpr int kToolTypeCount = 14;
/// Items of the synchronous tapping group (TapSyncMode 0-4).
inline constexpr int kTapSyncItems = 5;

/// The display prefix of a tool type ("SPOT-" .. "EXT-"), empty outside 0-13.
const char* ToolTypePrefix(int toolType);
/// The item caption of a tool type (UTF-8), empty outside 0-13.
const char* ToolTypeCaption(int toolType);

/// Empty for index -1, an index outside the table or a free slot; otherwise the type's prefix
/// and the diameter as its shortest decimal text ("DRIL-10", "DRIL-8.5"); a type outside 0-13
/// gives the diameter alone.
std::string ToolDisplayName(const MillPostFile& post, int index);

/// The dialog's fields of one tool: texts as typed, item indexes of the two radio groups.
struct ToolForm {
  int toolType = -1;  // -1: no item chosen
  std::string dia, l1, l2;
  std::string tCode, hCode, dCode, mCode;
  std::string g1, q1, change, g2, q2;
  std::array<std::string, kMaterialCount> s, f;
  std::string xyStep, zStep, xyOver, zOver;
  int sync = 0;

  friend bool operator==(const ToolForm&, const ToolForm&) = default;
};

/// The fields a record shows (doubles as shortest decimal texts, 16-bit values as integers).
ToolForm ToolFormOf(const ToolRecord& tool);
/// Reads the fields into tool. A value that does not fit its 16-bit field refuses the whole
/// store: the message comes back and tool is unchanged.
std::optional<std::string> StoreToolForm(const ToolForm& form, ToolRecord& tool);

/// Copies every field of from into to except the reserved bytes.
void CopyToolFields(const ToolRecord& from, ToolRecord& to);

class ToolTableEditor {
 public:
  explicit ToolTableEditor(MillPostFile& post) : post_(post) {}

  /// The dialog shown: tool 1 current and shown.
  void FormShow();
  /// Another grid row (1-256) chosen: the shown tool is stored and the row's tool shown. False
  /// (the row does not change) when the shown fields cannot be stored; the warning is shown.
  bool StringGridSelectCell(int row);
  /// The form into the current tool; false after a warning when a value does not fit.
  bool StoreTool();
  /// The current tool into the form.
  void ShowTool();
  /// "閉じる(&C)": store; false keeps the dialog open.
  bool CloseBtnClick() { return StoreTool(); }
  /// "削除": asks "工具削除しますか"; on OK the tool current when asked is cleared, the current
  /// tool shown, and whenDeleted runs with the cleared tool's index.
  void DelBtnClick(std::function<void(int index)> whenDeleted);
  /// "複写", first half: the initial text of the copy question (the first free tool's number),
  /// or nullopt after "空きの番号が検索できませんでした" when no tool is free.
  std::optional<std::string> CopyBtnClick();
  /// "複写", second half: the answer to "コピー先の番号は？". The current tool as last stored is
  /// copied over that tool; the target's index, or nullopt after "入力された番号が範囲外です".
  std::optional<int> CopyToAnswer(const std::string& answer);
  /// A drop in the grid from startRow onto dropRow (1-256); ctrl held copies, else the tool
  /// moves. On a copy the dropped-on tool becomes current and is shown. An occupied drop row
  /// beeps.
  GridDrop StringGridDragDrop(int startRow, int dropRow, bool ctrl);

  /// Column 1 of grid row 1-256: the display name of that tool.
  std::string GridName(int row) const { return ToolDisplayName(post_, row - 1); }
  /// "一覧転送": the tool list lines (CP932) for the editor pane, titled with the post's path.
  std::vector<std::string> ToolListLines(const std::string& postCaption) const;

  int currentTool = 0;
  ToolForm form;

 private:
  MillPostFile& post_;
  AskerLife life_;  // the asker of the editor's questions
};

/// The grid's title cell of column 1.
inline constexpr const char* kToolGridTitle = "　  工具名";
/// What the dialog tells after the list reached the editor pane.
inline constexpr const char* kListSentText = "エディタへの転送が終了しました。";

}  // namespace orvel
