// The drilling NC of one hole operation: for every step of the chosen process the tool change,
// the tool-start blocks, the positioning, the spindle start and then one canned cycle over all
// holes of the window's point input list, or the lines of the step's macro file at every hole;
// written into the NC work file in the MILL dialect and recorded in the tool-path journal. The
// macro files are MAC/<name>.MAC below the program folder, each line one NC block.
#pragma once

#include <cstddef>

#include <array>
#include <string>

#include "cam/MillPostFile.h"

namespace orvel {

class NcWorkFile;
class TChildForm;
struct MillJob;

inline constexpr const char* kInvalidCycleText =
    "固定サイクル中に無効なコードが検出されました\n危険です工具ファイルを確認して下さい。";
/// Pens of drilling moves: at Z level 0, at another Z level, and a hole through the work.
inline constexpr int kDrillPen = 30;
inline constexpr int kDrillPenRaised = 31;
inline constexpr int kThroughHolePen = 255;

/// The R point and hole bottom Z of each process step, as the process confirmation gave them.
struct DrillHeights {
  std::array<double, kProcessSteps> r{};
  std::array<double, kProcessSteps> z{};
};

/// Writes the drilling NC for the process of that index over the holes of w's point input list
/// (at least one) and leaves CurrentX/CurrentY at the last hole; the caller logs the operation.
/// A step whose canned cycle would have G number 0 (a rapid move into the work) is refused with
/// kInvalidCycleText before anything is written or recorded: false then.
bool FormatDrillBlocks(TChildForm& w, MillJob& job, int processIndex, const DrillHeights& heights);

/// A macro name is a bare file name: not empty, no folder separator, not "." or "..".
bool IsMacroFileName(const std::string& name);
/// A macro file larger than this is not read (a macro is a few lines of NC).
inline constexpr std::size_t kMaxMacroFileBytes = std::size_t{16} << 20;
/// Copies MAC/<name>.MAC (found without regard to case) into the work file, each line behind
/// key and '$'; a file that cannot be opened (or is no regular file, or is past the size
/// above), or a name that is no bare file name, writes the error comment
/// "(ERROR MACRO NAME NOT FOUND)" in its place.
void ExpandMacro(NcWorkFile& work, const std::string& name, const std::string& key);

}  // namespace orvel
