// Rules of the tool-condition dialog ("ミーリング情報") the milling writers show before an
// operation: the tool's T, H, D and M codes and, by the operation's mode, the R point, finish
// allowance, XY and Z steps and end Z computed for it. The user may change them; OK checks them
// against the tool's diameter, writes the codes back into the tool table and hands the values
// back in the Result members.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cam/CamRunState.h"
#include "cam/MillPostFile.h"
#include "platform/Ui.h"

namespace orvel {

/// What the operation asks: 0 contour (allowance), 1 line, 2 line with Z steps, 3 pocket.
enum MillInfoMode : int { kMillInfoContour = 0, kMillInfoLine = 1, kMillInfoLineSteps = 2, kMillInfoPocket = 3 };

/// The dialog's values as confirmed with OK (mm).
struct MillInfoValues {
  double rapidZ = 0;
  double finishAllowance = 0;
  double endZ = 0;
  double xyStep = 0;
  double zStep = 0;
};

struct MillInfoEdit {
  std::string text;
  bool enabled = true;  // a disabled edit is empty and greyed

  friend bool operator==(const MillInfoEdit&, const MillInfoEdit&) = default;
};

struct MillInfoForm {
  std::string caption;  // the tool group's caption
  std::string t, h, d, m;
  MillInfoEdit rapidZ, thick, xyStep, zStep, endZ;
  bool endZBeyondTool = false;  // shown yellow

  friend bool operator==(const MillInfoForm&, const MillInfoForm&) = default;
};

/// The question of the dialog for a tool (0-based), the operation's depth and mode.
Question MillInfoQuestion(int toolIndex, double depth, int mode);
/// The values an answer to it confirmed; nullopt when it carries none.
std::optional<MillInfoValues> MillInfoValuesOf(const QuestionAnswer& answer);
/// The dialog of question on post and run without a screen, as if OK were pressed on the
/// values it proposes: its answer, Cancel after a failed check's warning.
QuestionAnswer MillInfoAsShown(MillPostFile& post, CamRunState& run, const Question& question);

class MillInfoEditor {
 public:
  MillInfoEditor(MillPostFile& post, CamRunState& run) : post_(post), run_(run) {}

  /// Empty caption and edits, all enabled.
  void ClearMillInfo();
  /// Fills the form for tool index 0-255, the operation's depth and mode 0-3 (any other mode
  /// is taken as 0). An index outside the table shows an empty free tool.
  void ShowMillInfo(int toolIndex, double depth, int mode);
  /// The end Z edit changed: yellow when its value lies deeper than the tool's effective length.
  void EditEndZChange();
  /// OK: true when every enabled value passed its check (the codes are then written back);
  /// false after the first failed check's warning.
  bool OkBtnClick();
  /// The Result members after OK, as the milling writers take them.
  MillInfoValues Confirmed() const {
    return {MillInfoRapidZ, MillInfoFinishAllowance, MillInfoEndZ, MillInfoXYStep, MillInfoZStep};
  }
  /// The same as the dialog's answer (QuestionKind::MillInfo): Ok with them in values.
  QuestionAnswer ConfirmedAnswer() const;

  MillInfoForm form;
  std::int32_t MillInfoToolIndex = 0;
  double MillInfoRapidZ = 0;
  double MillInfoFinishAllowance = 0;
  double MillInfoEndZ = 0;
  double MillInfoXYStep = 0;
  double MillInfoZStep = 0;

 private:
  const ToolRecord& Tool() const;

  MillPostFile& post_;
  CamRunState& run_;
};

}  // namespace orvel
