// Grid dialog rules: formatting the pitch, parsing the typed pitch and the OK range check.
#include "document/GridDialogRules.h"

#include <charconv>
#include <cmath>

#include "platform/Ui.h"

namespace orvel {

std::string FormatGridPitch(double pitch) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, pitch, std::chars_format::general, 15);
  return std::string(buf, res.ptr);
}

std::optional<double> ParseGridPitch(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  // from_chars refuses a leading '+', which the original conversion accepted.
  if (text.front() == '+') text.remove_prefix(1);
  double value = 0.0;
  auto res = std::from_chars(text.data(), text.data() + text.size(), value);
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

std::string GridDialogRules::PitchText() const { return FormatGridPitch(setting_.pitch); }

std::optional<GridSetting> GridDialogRules::Accept(std::string_view text, bool shown) const {
  auto value = ParseGridPitch(text);
  if (!value || *value < kGridPitchMin || *value > kGridPitchMax) {
    TheUi().Beep();
    return std::nullopt;
  }
  return GridSetting{*value, shown};
}

QuestionAnswer GridAnswer(const GridSetting& setting) {
  QuestionAnswer a;
  a.result = MsgResult::Ok;
  a.values = {setting.pitch, setting.shown ? 1.0 : 0.0};
  return a;
}

std::optional<GridSetting> GridSettingOf(const QuestionAnswer& answer) {
  constexpr std::size_t kValues = 2;  // the pitch and whether the grid is shown
  if (!answer.Accepted() || answer.values.size() != kValues) return std::nullopt;
  return GridSetting{answer.values[0], answer.values[1] != 0};
}

}  // namespace orvel
