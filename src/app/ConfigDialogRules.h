// Rules of the settings dialog ("環境設定"): its pages and the control of every setting (kind,
// caption, choices, which captions are green because the value takes effect at the next
// start), how the Settings record is shown in the controls, how the controls' texts are
// converted back (reals leniently or strictly, integers strictly) and what "更新" does: ask,
// check every field, write the whole settings file at once, read it back. The Qt dialog
// (TConfigDlg) builds its widgets from this table and only shows the values.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/AskerLife.h"
#include "platform/Canvas.h"
#include "platform/Settings.h"

namespace orvel {

/// The dialog's pages in tab order.
enum class ConfigPage { Display, Colors, System, Dimensions, Notes, Plotter, Printer, Folders, Scripts, Cam };
inline constexpr int kConfigPageCount = 10;
inline constexpr const char* kConfigPageCaptions[kConfigPageCount] = {
    "表示", "色", "システム", "寸法線", "注記", "プロッター", "プリンター", "フォルダ", "スクリプト", "CAM"};

enum class ConfigKind {
  RealLenient,  // edit: the leading number of the text, 0 without one
  RealStrict,   // edit: the whole text must be a real
  IntStrict,    // edit: the whole text must be an integer
  Text,         // edit taken as it stands
  Folder,       // text edit with a folder browse button
  File,         // text edit with a file browse button (filter, start folder)
  PlotterFile,  // drop-down with typing: the plotter definition files
  FontName,     // drop-down with typing: the screen's fonts
  Check,        // check box
  Radio,        // radio group: index ↔ value
  List,         // drop-down list: index ↔ value
  PenList,      // drop-down list of the 16 pens with their colours: index ↔ value
  Color,        // colour button with its "標準" button
};

/// The Settings field a control shows.
using SettingField =
    std::variant<double SettingsRecord::*, std::int32_t SettingsRecord::*, std::int16_t SettingsRecord::*,
                 bool SettingsRecord::*, ColorRef SettingsRecord::*, std::string SettingsRecord::*>;

struct ConfigControl {
  ConfigPage page;
  const char* name;     // the form's control name
  const char* caption;  // UTF-8
  ConfigKind kind;
  SettingField field;
  std::vector<const char*> choices = {};  // Radio and List captions
  std::vector<int> values = {};           // the value of each choice
  int unlistedIndex = 0;                  // the choice shown for a value not among values
  bool nextStart = false;                 // caption in green: takes effect at the next start
  const char* note = nullptr;             // text after the control
  ColorRef defaultColor = 0;              // Color: the "標準" button's colour
  const char* filter = nullptr;           // File: the dialog's filter
};

/// Every control that carries a setting, page by page in tab order.
const std::vector<ConfigControl>& ConfigControls();
/// The control of that name, nullptr when there is none.
const ConfigControl* FindConfigControl(std::string_view name);

/// One control's shown value: text of edits, index of choices, state of checks, colour.
struct ConfigValue {
  std::string text;  // UTF-8
  int index = 0;
  bool checked = false;
  ColorRef color = 0;
  friend bool operator==(const ConfigValue&, const ConfigValue&) = default;
};

/// The dialog's contents: one value per control of ConfigControls() (same order), and the two
/// line lists (UTF-8).
struct ConfigForm {
  std::vector<ConfigValue> values;
  std::vector<std::string> quickTexts;
  std::vector<std::string> scripts;
  /// The value of the named control (the name must be in the table).
  ConfigValue& operator[](std::string_view name);
  const ConfigValue& operator[](std::string_view name) const;
};

/// What showing puts into the controls: reals as their shortest text, integers in decimal,
/// choices by value (an unlisted value selects the control's unlistedIndex), colours.
ConfigForm ConfigFormOf(const SettingsRecord& settings);

struct ConfigConversion {
  SettingsRecord settings;
  /// Set when a strictly read edit holds no number: the message and the control's name.
  std::string error;
  std::string control;
  bool ok() const { return error.empty(); }
};
/// The record the controls give. Nothing is range-checked here: an out-of-range value is
/// written as typed and replaced by its fallback when it is read back.
ConfigConversion ConvertConfigForm(const ConfigForm& form);

/// The question before "更新" writes.
inline constexpr const char* kConfigConfirmText = "一部の変更内容は次の起動から有効になります";
/// The note under the pages, in green.
inline constexpr const char* kConfigNextStartNote = "※緑のラベルの項目は次回の起動時から有効です。";
/// The quick-text list and the script list captions; both take effect at the next start.
inline constexpr const char* kQuickTextCaption = "常用注記の登録";
inline constexpr const char* kScriptListCaption = "常用スクリプトの登録（登録数無制限）";

enum class ConfigOkResult { Cancelled, NotANumber, NotWritten, Written };

struct ConfigOkOutcome {
  ConfigOkResult result = ConfigOkResult::Cancelled;
  std::string control;  // NotANumber: the control to correct
};

/// "更新": asks first (OK/Cancel) and returns; the answer, when the user gives it, goes on: OK
/// converts every control, and only when all convert writes the settings and both lists into
/// the settings file (IniFilePath) in one atomic save and reads the program-wide Settings back
/// from it. A conversion or write failure is shown and nothing is written or read. The answer
/// is written whatever became of the dialog; then gets the outcome while dialog lives
/// (Cancelled on Cancel; NotANumber once its notice, asked for dialog, is closed).
void ConfigOkBtnClick(const ConfigForm& form, AskerWatch dialog, std::function<void(const ConfigOkOutcome&)> then);

/// The lines of a multi-line editor's text as a list control counts them: none for an empty
/// text, and a line break at the very end starts no further line.
std::vector<std::string> LinesOfText(std::string_view text);
/// The lines as the editor shows them: each followed by a line break.
std::string TextOfLines(const std::vector<std::string>& lines);

/// "追加" of the script page: asks for a script and returns; then gets the chosen script's path
/// (UTF-8) when the user chose a file that exists (for one that does not,
/// "ファイルが見つかりません。" is shown instead), nothing when the dialog was cancelled or asker
/// went.
void ChooseScriptToAdd(const std::string& startFolder, AskerWatch asker, std::function<void(const std::string&)> then);

/// The plotter definition files (*.plt, any case) of the program folder's PLOTTER folder
/// (found without regard to case), by name.
std::vector<std::string> PlotterFileNames(const std::string& programFolder);

}  // namespace orvel
