// Rules of the process confirmation dialog ("行程情報") a hole command shows before it writes:
// for each step of the process the tool with its T, H and M codes, the R point and the hole
// bottom Z the cycle will use, computed from the process, the tool, the typed depth and the run's
// Z reference and work thickness. The user may edit all five values; OK writes T, H and M back
// into the tool table (the drilling writer reads R and Z from the dialog itself).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "cam/CamRunState.h"
#include "cam/MillPostFile.h"

namespace orvel {

/// The first process whose name equals name with the ASCII letters of both upper-cased (the
/// CP932 way, UpperCp932); -1 after the warning "行程名「name」は未登録です".
int FindProcess(const MillPostFile& post, const std::string& cp932Name);

/// Z of the R point: ZLevel + rapidZ, not below the work's underside.
double RPointZ(const CamRunState& run, double rapidZ);
/// Z of the hole bottom for a step's depth factor, its tool's tip length and tip flag.
double HoleBottomZ(const CamRunState& run, double depthFactor, double tipLength, bool tipFlag);
/// " " + the tool's display name + " ".
std::string ToolCaption(const MillPostFile& post, int toolIndex);

struct ProcessInfoStep {
  bool enabled = false;  // a step with a tool; a disabled one shows greyed and empty
  std::string caption;   // the group's caption
  std::string t, h, m, r, z;
  bool zBeyondTool = false;  // Z deeper than the tool's effective length: shown yellow

  friend bool operator==(const ProcessInfoStep&, const ProcessInfoStep&) = default;
};

struct ProcessInfoForm {
  std::string depth;  // the machining depth as its shortest decimal text
  std::array<ProcessInfoStep, kProcessSteps> steps;

  friend bool operator==(const ProcessInfoForm&, const ProcessInfoForm&) = default;
};

/// The R and Z of each step as the form shows them: a confirmation's answer (the R of each step,
/// then the Z of each; a step without a tool gives 0).
std::vector<double> ConfirmedHeights(const ProcessInfoForm& form);

class ProcessInfoEditor {
 public:
  ProcessInfoEditor(MillPostFile& post, CamRunState& run) : post_(post), run_(run) {}

  /// Fills the form for the process of that name (CP932): the process index, or -1 after the
  /// unregistered-name warning (the steps then stay empty).
  int ShowProcInfo(const std::string& cp932Name);
  /// OK: T, H and M of each step with a tool are read as limited integers into its tool. False
  /// (the dialog stays open, nothing written) after a warning when one does not fit 16 bits.
  bool OkBtnClick();

  ProcessInfoForm form;
  /// The process shown, -1 for none.
  int processIndex = -1;

 private:
  MillPostFile& post_;
  CamRunState& run_;
};

}  // namespace orvel
