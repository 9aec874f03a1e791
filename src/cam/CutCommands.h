// The CUT page's commands: the step functions of the machining buttons (closed and open
// contour, single element, automatic holes), the option codes, the start and the end of a
// run. Each machining command checks its element and point before anything is written,
// writes one operation, adds its cut length to the run, logs it and restarts itself.
#pragma once

#include <cstdint>

#include "document/PlaneGeometry.h"

namespace orvel {

class TChildForm;
struct CommandEvent;

inline constexpr const char* kChangeApproachText = "アプローチ点 を 変更して下さい。";
inline constexpr const char* kContourBrokenText = "輪郭が切れています。";
inline constexpr const char* kContourClosedText = "輪郭が閉じています。";
inline constexpr const char* kTooFewSegmentsText = "輪郭構成要素が少なすぎます。";
inline constexpr const char* kNotEndingInLineText = "輪郭が直線で終っていません。";
inline constexpr const char* kNoHoleText = "対象穴が検索できません。";
inline constexpr const char* kHoleBelowStopText = "停止長さより半径の小さい円は加工できません。";
/// The automatic hole command collects at most this many circles.
inline constexpr int kMaxAutoHoles = 2000;

/// ValidateApproachPoint's answer: 1 the point serves, 0 it does not, -1 trace from the
/// substitute point instead (an arc approached from behind its centre).
struct ApproachCheck {
  int result = 0;
  Point2 substitute;
};
ApproachCheck ValidateApproachPoint(const TChildForm& w, std::int32_t entity, Point2 q);

void CutClosedContourCommand(TChildForm& w, const CommandEvent& event);
void CutOpenContourCommand(TChildForm& w, const CommandEvent& event);
void CutSingleElementCommand(TChildForm& w, const CommandEvent& event);
void CutAutoHoleCommand(TChildForm& w, const CommandEvent& event);

/// A CUT page machining or end button: refused in a window the run does not belong to
/// (RefuseCamElsewhere, false); otherwise remembers the running command (the option codes
/// return to it) and starts code.
bool PressCutButton(TChildForm& w, std::int32_t code);

/// Registers the CUT page's step functions (0x900-0x907, 0x90F).
void RegisterCutCommands();

}  // namespace orvel
