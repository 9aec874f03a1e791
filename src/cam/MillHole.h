// The MILL page's hole commands: holes by typed or clicked positions (HandHoleBtn), every hole
// like a picked circle or symbol inside the hole search window (AutoHoleBtn), and the setting
// of that window (AutoArearBtn). Both hole commands ask for a registered process and a depth,
// show the process confirmation, collect the positions in the window's point input list, write
// the drilling NC (MillDrill.h) and log the operation.
#pragma once

#include <string>
#include <vector>

#include "document/PlaneGeometry.h"
#include "platform/Ui.h"

namespace orvel {

class TChildForm;
struct CamRunState;
struct CommandEvent;
struct MillPostFile;

inline constexpr const char* kNameTooLongText = "入力文字列が長すぎます。";
inline constexpr const char* kDepthRangeText = "深さ設定範囲は 0～200mm です。";
/// Longest process name (bytes) and deepest hole (mm, either sign) a hole command takes.
inline constexpr std::size_t kMaxProcessNameBytes = 32;
inline constexpr double kMaxHoleDepth = 200;

/// The process confirmation of post and run without a screen, as if OK were pressed on the values
/// it shows: its answer (QuestionKind::ProcessInfo), Cancel after the unregistered-name warning.
QuestionAnswer ConfirmProcessAsShown(MillPostFile& post, CamRunState& run, const std::string& cp932Name);

/// The hole positions the picking command takes for picked entity P: circles of P's radius
/// (within 0.00005) or symbols of P's name (without regard to case), in P's pen, not erased,
/// on a shown page, centre or insertion point inside the hole search window; ordered from the
/// run's machining origin outward, each next the nearest (|dx| + |dy|) to the last; a position
/// within 0.00005 of the last is a double and left out (NearestFirstHoles, HoleOrder.h).
std::vector<Point2> HolesLikePicked(TChildForm& w, const CamRunState& run, std::int32_t picked);

void HoleByCoordinatesCommand(TChildForm& w, const CommandEvent& event);
void HoleByPickCommand(TChildForm& w, const CommandEvent& event);
void HoleSearchAreaCommand(TChildForm& w, const CommandEvent& event);

}  // namespace orvel
