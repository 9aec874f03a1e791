// The rules of the grid dialog: what it shows when it opens (the window's grid pitch and grid
// switch), the pitches its list offers, and which typed pitch its OK button accepts. The Qt
// dialog (document/qt/GridDialog) only shows these; tests drive them headlessly.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Ui.h"

namespace orvel {

/// The accepted pitch range in mm. The dialog's label reads "Max 10000", but OK refuses
/// anything above 1000: the label is the system's own text and stays as it is.
inline constexpr double kGridPitchMin = 0.001;
inline constexpr double kGridPitchMax = 1000.0;

inline constexpr const char* kGridDialogCaption = "グリッド設定";
inline constexpr const char* kGridValueLabel = "グリッド値";
inline constexpr const char* kGridMinLabel = "Min  0.001";
inline constexpr const char* kGridMaxLabel = "Max 10000";
inline constexpr const char* kGridShowLabel = "表示スイッチ";
inline constexpr const char* kGridOkLabel = "OK";
inline constexpr const char* kGridCancelLabel = "ｷｬﾝｾﾙ";
inline constexpr std::array<const char*, 10> kGridPitchItems = {
    "1", "2", "5", "10", "20", "50", "100", "200", "500", "1000"};

/// The grid fields of a drawing window that the dialog edits.
struct GridSetting {
  double pitch = 1.0;  ///< mm
  bool shown = true;
};

class GridDialogRules {
 public:
  /// Opens on the window's current setting.
  explicit GridDialogRules(const GridSetting& current) : setting_(current) {}

  /// The pitch as the combo box shows it: general format, up to 15 significant digits, C locale.
  std::string PitchText() const;
  bool Shown() const { return setting_.shown; }

  /// OK with the combo's text and the check box's state: the new setting, or nullopt after a
  /// beep when the text is not a number in 0.001-1000 (the dialog then stays open).
  std::optional<GridSetting> Accept(std::string_view text, bool shown) const;

 private:
  GridSetting setting_;
};

/// The dialog's OK with setting as its answer (QuestionKind::Grid), and the setting an answer
/// gives (nullopt: cancelled).
QuestionAnswer GridAnswer(const GridSetting& setting);
std::optional<GridSetting> GridSettingOf(const QuestionAnswer& answer);

/// Formats a pitch the way the dialog shows it.
std::string FormatGridPitch(double pitch);
/// A number typed in the dialog (spaces around it allowed, C locale), or nullopt.
std::optional<double> ParseGridPitch(std::string_view text);

}  // namespace orvel
