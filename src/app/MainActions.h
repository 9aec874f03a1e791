// The main window's actions besides the command pages, without their widgets: the attribute
// toolbars (line type, width, pen), the value buttons of the Dim and Text pages (decimal
// places, false scale, text size), the show switches of dimensions and notes, undo and redo,
// the clipboard operations, the view tools, the stored views, the two information boxes and
// the Help menu's files.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/MainWindowContext.h"
#include "platform/StartProgram.h"
#include "platform/SystemFacts.h"

namespace orvel {

struct RenderSettings;

/// The construction line type ("作図線"): drawn thin in the TempColor setting's colour.
inline constexpr int kConstructionLineType = 6;

/// The attribute toolbars: line types 0-4 and 6 (construction), widths 0-1, pens 0-15 and -1.
struct LineTypeButton {
  const char* name;
  const char* hint;
  int lineType;
};
inline constexpr std::array<LineTypeButton, 6> kLineTypeButtons{{
    {"Solid", "実線", 0}, {"Dash", "破線", 1}, {"Dot", "点線", 2},
    {"DashDot", "一点鎖線", 3}, {"DashDotDot", "二点鎖線", 4}, {"TempLine", "作図線", kConstructionLineType},
}};
inline constexpr std::array<const char*, 2> kLineWidthHints{"細線", "太線"};
/// Hints of the sixteen pen buttons, by pen.
inline constexpr std::array<const char*, 16> kPenHints{
    "1:黒", "2:赤", "3:緑", "4:青", "5:黄色", "6:マジェンタ", "7:シアン", "8:白",
    "9:牡丹", "10:茶", "11:橙", "12:薄緑", "13:明青", "14:赤紫", "15:明灰", "16:暗灰"};
inline constexpr int kAutoPen = -1;

/// Items of the decimal-places menu, by dimension precision 0-3.
inline constexpr std::array<const char*, 4> kDimPrecisionItems{"&1 1/1", "&2 1/10", "&3 1/100",
                                                                "&4 1/1000"};

/// A value button's dialog: TInputMinMaxDlg's caption, range texts, start text and list.
struct MinMaxRequest {
  std::string caption;
  std::string minText;
  std::string maxText;
  double min = 0;
  double max = 0;
  std::string text;
  std::vector<std::string> list;
};
/// A value button's caption after a value was set.
struct ValueButtonCaption {
  std::string text;
  bool red = false;
};

MinMaxRequest FalseScaleRequest(double current);
/// The MILL page's Z reference (-1000..0 mm) and its button's caption "Z " + the value.
MinMaxRequest ZLevelRequest(double current);
std::string ZLevelCaption(double value);
MinMaxRequest TextSizeRequest(double current);
/// The text confirmed in the dialog: its leading number when within the range (else nullopt,
/// after a beep).
std::optional<double> ReadMinMaxValue(const MinMaxRequest& request, const std::string& text);
/// "2/1" or "1.5/1", red unless the value is 1.
ValueButtonCaption FalseScaleCaption(double value);
/// The value with one decimal: "6.4".
std::string TextSizeCaption(double value);

/// The show switches of the "表示" menu and the Show toolbar.
enum class ShowSwitch { Dimensions, Notes };
/// Picture index of the Show toolbar button: 0/1 dimensions shown/hidden, 2/3 notes.
int ShowSwitchPicture(ShowSwitch which, bool shown);

class MainActions {
 public:
  explicit MainActions(MainWindowContext& context) : ctx_(context) {}

  // Attribute toolbars and the popup menu.
  void SetLineType(int lineType);
  void SetLineWidth(int width);
  void SetPen(int pen);
  /// Decimal places item 0-3 chosen: RunState dimension precision.
  void Exp1Click(int precision);
  /// Applies a confirmed false scale or text size (true when it was in range).
  bool SetOutScale(const std::string& text, ValueButtonCaption& caption);
  bool SetTextSize(const std::string& text, std::string& caption);

  /// Flips a show switch (menu item or toolbar button); returns whether the kind is now shown.
  bool ShowSwitchClick(ShowSwitch which, RenderSettings& render);

  // Edit actions.
  void AcUndoExecute();
  void AcRedoExecute();
  bool AcUndoEnabled();
  bool AcRedoEnabled();
  /// Transparent operation 7, 8 or 9.
  void ClipboardExecute(std::int32_t subModeCode);
  bool ClipboardEnabled();

  // View tools.
  void AllZoomExecute();
  void ViewUndoExecute();
  void ViewRedoExecute();
  /// Transparent operations 16 (view centre), 17 (zoom window) and 1 (page manager).
  void StartViewOperation(std::int32_t subModeCode);
  void LocalPosBtnClick();
  /// A stored-view button 0-4: store with the right button or Shift, else recall.
  void ViewButtonDown(int slot, bool store);
  void ViewMoveClick(int slot);
  void ViewSaveClick(int slot);

 private:
  bool Busy() const;
  MainWindowContext& ctx_;
};

/// The Help menu's files in the program folder: the help file of "目次(&C)" and the what's-new
/// text of "最新情報(&N)".
inline constexpr const char* kHelpFileName = "Orvel6.chm";
inline constexpr const char* kWhatsNewFileName = "Orvel6.txt";
/// Starts a program from its argument vector (StartProgram, or a test's stand-in).
using ProgramStarter = std::function<StartResult(const std::vector<std::string>& argv)>;
/// Opens the file with the desktop's own viewer ("xdg-open", path). A missing file is reported
/// with "<path>\nファイルが見つかりません。", a viewer that cannot be started with its reason;
/// false then.
bool OpenWithDesktop(const std::string& path, const ProgramStarter& start = StartProgram);

/// The system information box's text (UTF-8).
std::string SystemInfoText(const SystemFacts& facts);
/// The run-state box's text; activeForm nullptr lists "Non Active Window".
std::string RunStateText(const TChildForm* activeForm);

}  // namespace orvel
