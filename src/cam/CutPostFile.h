// The CUT post file (.CUT): what adapts the CUT writers to one contour-cutting machine. For each
// of ten cutting conditions it holds a name and the seven code blocks A-G written at fixed points
// of every cut; two option texts common to all conditions; and the switches and limits that shape
// the NC text. The file is the image of one record, 25132 bytes little-endian, magic
// "QMCUT POST V4.0". Every byte is a field here, unused bytes included, so a post read and written
// again is the same file. The program holds one CUT post (TheCutPost); the CUT post editor and
// the CUT start dialog load into it and a CUT step hands it to the writers in its CutJob.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "cam/PostImage.h"
#include "cam/PostText.h"

namespace orvel {

inline constexpr std::size_t kCutPostFileBytes = 25132;
inline constexpr std::string_view kCutPostMagic = "QMCUT POST V4.0";
inline constexpr int kCutConditions = 10;
inline constexpr int kCutCodeBlocks = 7;  // A-G

/// One code block of all ten conditions: line n of condition c.
using CutCodeBlock = std::array<CodeBlock, kCutConditions>;

/// The switches, in the order of their bytes 25041-25048.
struct CutPostRecord {
  TextSlot<16> magic{};
  std::array<TextSlot<kCodeSlotBytes>, kCutConditions> conditionNames{};
  std::array<CutCodeBlock, kCutCodeBlocks> blocks{};  // A-G
  CodeBlock Option1{};
  CodeBlock Option2{};
  std::array<std::uint8_t, 975> unused24066{};
  std::uint8_t ParmArcIn = 0;       // round holes entered along a 30° arc
  std::uint8_t ParmOfset = 0;       // G41/G42 with the compensation number, G40 at the exit
  std::uint8_t ParmSeqence = 0;     // N lines 10, 20, ... per operation
  std::uint8_t ParmG92 = 0;         // the first positioning writes G92
  std::uint8_t ParmFloat = 0;       // numbers with a decimal point
  std::uint8_t ParmEsc = 0;         // stop before the bridge (cut by the cut-off program)
  std::uint8_t ParmONo = 0;         // block A's first line asks for the program number
  std::uint8_t ParmCenterOnly = 0;  // automatic holes entered from their centre
  std::uint8_t unused25049 = 0;
  std::uint8_t ParmOfstNoIn = 0;    // the compensation number is asked at every approach
  std::uint8_t unused25051 = 0;
  double ParmStopLength = 0;    // mm
  double ParmStartAngl = 0;     // degrees
  double ParmAutoMaxDia = 0;    // mm
  double ParmApDlt = 0;         // mm
  double ParmOverCut = 0;       // mm
  double ParmCoreHoleSize = 0;  // mm
  double ParmCoreStep = 0;      // mm
  double ParmCoreThick = 0;     // mm
  std::array<std::uint8_t, 8> unused25116{};
  std::uint8_t ParmCanLocate = 0;       // no first positioning
  std::uint8_t ParmDivOut = 0;          // the cut-off program is written as a second file
  std::uint8_t ParmROut = 0;            // arcs with R
  std::uint8_t ParmFloatRound = 0;      // decimals 2-4 (0 is read as 3 by the editor)
  std::uint8_t ParmRetCancel = 0;       // no return from the end of the cut to the approach
  std::uint8_t ParmExt = 0;             // 0 .NC, 1 .NCD, 2 .DAT, 3 none
  std::uint8_t ParmFirstM01Cancel = 0;  // the first line holding M01 is left out
  std::uint8_t unused25131 = 0;
};

/// The CUT post the program holds.
CutPostRecord& TheCutPost();

/// Checks the magic (a zero-terminated text) and then the exact size.
PostCheck CheckCutPost(std::span<const std::uint8_t> bytes);
/// Reads a checked image field by field (bytes of exactly kCutPostFileBytes).
CutPostRecord ParseCutPost(std::span<const std::uint8_t> bytes);
std::vector<std::uint8_t> EncodeCutPost(const CutPostRecord& post);

}  // namespace orvel
