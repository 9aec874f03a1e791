// CamRunState: the program-wide record of a CAM run. The run mode (CamMode) tells the rest of
// the program that a CUT or MILL run goes on; the post dialogs fill the chosen post and
// condition; the run start copies the post's switches into it; the writers, handed it in their
// step's job (CamJob.h), keep the machining origin, where the wire or tool stands, the sequence
// counter and the operation log in it; the run switches (turn direction, compensation side) keep
// their values from run to run. The MILL run adds its Z reference, work thickness, last depth
// and confirmed tool diameter. A run belongs to the drawing window that began it: the record
// names that window, and the CUT and MILL commands of any other window are refused (CamRun.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace orvel {

/// CamMode values.
enum CamModeCode : std::int16_t { kCamNone = 0, kCamCut = 1, kCamMill = 2 };

/// Slots of the operation log, and the operations one run may log.
inline constexpr int kCamOperationSlots = 1000;
inline constexpr int kMaxCamOperations = 998;

/// The coreless command's start-hole diameter, step and finish allowance (mm).
struct CorelessValues {
  double holeDiameter = 0;
  double step = 0;
  double finish = 0;

  friend bool operator==(const CorelessValues&, const CorelessValues&) = default;
};

struct CamRunState {
  /// 0 no run, 1 CUT run, 2 MILL run.
  std::int16_t CamMode = kCamNone;
  /// The drawing window the run belongs to (its number, TakeCamRunWindow), 0 outside a run; and
  /// that window's caption, for the refusal in another window.
  std::uint64_t RunWindow = 0;
  std::string RunWindowCaption;
  /// The chosen post file's name without folder, upper case (set by the start dialogs).
  std::string PostFileName;
  /// Decimals of NC numbers: 2, 3 or 4.
  int OutputDigits = 3;
  /// The next operation of the main (cut-off) program does the first positioning.
  bool FirstPositioningPending = true;
  bool CutOffFirstPositioningPending = true;
  /// Run switches: G41 (else G42); turn left (else right). Both on at program start.
  bool CompensationLeft = true;
  bool TurnLeft = true;
  // Copies of the CUT post's switches, taken at run start.
  bool ArcApproach = false;
  bool AutoHolesDone = false;
  bool CompensationOutput = false;
  bool SequenceNumbers = false;
  bool G92Output = false;
  bool DecimalPoint = false;
  bool ArcROutput = false;
  /// The condition (CUT 0-9) or material (MILL 0-4) chosen in the start dialog.
  std::int32_t ConditionIndex = 0;
  /// The next N number.
  std::int32_t SequenceCounter = 10;
  /// The command that ran before the last CUT or MILL machining button was pressed.
  std::int32_t PreviousCommand = 0xFFFF;
  /// Records written to the tool-path journal in this run.
  std::int64_t ToolPathRecordCount = 0;
  /// Machining origin and where the wire or tool stands after the last operation (world mm).
  double OriginX = 0, OriginY = 0;
  double CurrentX = 0, CurrentY = 0;
  /// The operation log: which operations count, and where each left the wire.
  std::array<std::uint8_t, kCamOperationSlots> OperationActive{};
  std::array<double, kCamOperationSlots> OperationX{};
  std::array<double, kCamOperationSlots> OperationY{};
  std::int16_t OperationCount = 0;
  /// Sum of the CUT writers' cut lengths (mm); undo does not shorten it.
  double TotalCutLength = 0;
  double CutStopLength = 0;
  double AutoHoleMaxDiameter = 0;
  /// The round holes' entry direction (radians).
  double HoleStartAngle = 0;
  /// The circle handed to a circle writer.
  double CircleCentreX = 0, CircleCentreY = 0, CircleRadius = 0;
  CorelessValues Coreless;

  /// MILL: Z of the machining reference surface (mm, -1000..0; 0 at run start).
  double ZLevel = 0;
  /// MILL: thickness of the work (mm, 0.1-1000) from the start dialog.
  double WorkThickness = 0;
  /// MILL: the depth last typed in a MILL command.
  double MachiningDepth = 0;
  /// MILL: diameter of the current milling tool, set by the tool-condition dialog's OK.
  double ConfirmedToolDiameter = 0;

  friend bool operator==(const CamRunState&, const CamRunState&) = default;
};

CamRunState& TheCamRunState();

}  // namespace orvel
