// The MILL post file (.MIL): everything that turns the steps of a MILL run into one machine's NC
// program. It is the image of three tables one after the other, 111288 bytes little-endian with
// no other framing: the header (magic "QMMIL POST V4.0", the init, end, tool-start and tool-end
// code blocks, five material names and the options), 256 tool records of 128 bytes and 256
// process records of 300 bytes. Every byte of the image is a field here, reserved bytes and
// the bytes behind a text's terminator included, so a post read and written again is the same
// file. The program holds one post at a time (TheMillPost); the post editor, its tool and
// process dialogs and the MILL start dialog read and change that one, and a MILL step hands it
// to the writers in its MillJob.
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

inline constexpr std::size_t kMillPostFileBytes = 111288;
inline constexpr std::size_t kMillPostHeaderBytes = 1720;
inline constexpr std::size_t kToolRecordBytes = 128;
inline constexpr std::size_t kProcessRecordBytes = 300;
inline constexpr int kToolCount = 256;
inline constexpr int kProcessCount = 256;
inline constexpr std::size_t kToolTableOffset = kMillPostHeaderBytes;
inline constexpr std::size_t kProcessTableOffset = kToolTableOffset + kToolCount * kToolRecordBytes;
inline constexpr std::string_view kMillPostMagic = "QMMIL POST V4.0";
inline constexpr int kMaterialCount = 5;
inline constexpr int kProcessSteps = 5;
/// Process names and macro names: 32 bytes in a 33-byte slot.
inline constexpr std::size_t kProcessNameSlotBytes = 33;

/// ToolType of a free tool slot; registered tools are 0-13.
inline constexpr std::int8_t kFreeTool = -1;

/// Extension of the saved NC program (Ext).
enum class NcExtension : std::uint8_t { Nc = 0, Ncd = 1, Dat = 2, None = 3 };

struct MillPostHeader {
  TextSlot<16> magic{};
  CodeBlock initCode{};       // ParmA: lines at the start of the NC program
  CodeBlock endCode{};        // ParmB: lines at its end
  CodeBlock toolStartCode{};  // ParmC: at every tool change; a line with "TOOL" is the change
  CodeBlock toolEndCode{};    // ParmD: after a tool's blocks
  CodeBlock materials{};      // names of materials 1-5
  std::array<std::uint8_t, 3> reserved1641{};
  double InitZ = 0;      // mm, the initial point of the G43, G92 and G80 blocks
  double ApHight = 0;    // mm, the approach height above ZLevel
  double StndThick = 0;  // mm, the standard finish allowance
  std::array<std::uint8_t, 32> reserved1668{};
  std::uint8_t Ext = 0;  // NcExtension
  std::array<std::uint8_t, 7> reserved1701{};
  std::uint8_t FloatOut = 0;      // 1: numbers with a decimal point
  std::uint8_t ToolOptimize = 0;  // 1: drilling steps regrouped by step and tool
  std::uint8_t SeqnNo = 0;        // 1: sequence numbers before tool blocks
  std::uint8_t AtcMode = 0;       // 0 standard, 1 T and M06 together, 2 no tool changer
  std::uint8_t ONo = 0;           // 1: the program number is asked for at saving
  std::uint8_t G43M01 = 0;        // 1: the tool-length block ends in M01
  std::uint8_t ROut = 0;          // 1: arcs with R
  std::uint8_t FloatRound = 0;    // decimals 2-4 (0 is read as 3)
  std::uint8_t ContROut = 0;      // 1: arc escape in contour milling
  std::array<std::uint8_t, 3> reserved1717{};
};

struct ToolRecord {
  std::int8_t ToolType = kFreeTool;  // 0-13, -1 free
  std::array<std::uint8_t, 3> reserved1{};
  double diameter = 0;         // mm
  double effectiveLength = 0;  // mm; deeper Z is shown in yellow
  double tipLength = 0;        // mm, added to hole depths
  double switchDepth = 0;      // mm, the deep cycle from this hole depth on
  std::array<std::uint8_t, 2> reserved36{};
  std::int16_t T = 0;  // tool number in the NC program
  std::int16_t H = 0;  // length offset number
  std::int16_t D = 0;  // radius offset number
  std::int16_t M = 0;  // auxiliary M code after the spindle start (0 none)
  std::int16_t shallowG = 0;
  std::int16_t deepG = 0;
  std::array<std::uint8_t, 2> reserved50{};
  double shallowQ = 0;  // peck depth, 0 none
  double deepQ = 0;
  std::array<std::uint16_t, kMaterialCount> S{};  // spindle speed per material
  std::array<std::uint16_t, kMaterialCount> F{};  // feed per material
  double xyStep = 0;        // pocketing XY step
  double zStep = 0;         // pocketing Z step
  std::int16_t xyOver = 0;  // percent
  std::int16_t zOver = 0;   // percent
  std::uint8_t TapSyncMode = 0;
  std::array<std::uint8_t, 19> reserved109{};

  bool Registered() const { return ToolType != kFreeTool; }
};

struct ProcessRecord {
  TextSlot<kProcessNameSlotBytes> name{};
  std::uint8_t reserved33 = 0;
  std::array<std::int16_t, kProcessSteps> toolNumber{};  // 1-256; 0 ends the steps
  std::array<double, kProcessSteps> rapidZ{};            // above ZLevel
  std::array<double, kProcessSteps> depthFactor{};       // negative: an absolute depth
  std::array<std::uint8_t, kProcessSteps> G99{};         // 1 G99, 0 G98
  std::array<std::uint8_t, kProcessSteps> tipFlag{};     // 1: tip length not considered
  std::array<TextSlot<kProcessNameSlotBytes>, kProcessSteps> macro{};
  std::uint8_t reserved299 = 0;
};

struct MillPostFile {
  MillPostHeader header;
  std::array<ToolRecord, kToolCount> tools{};
  std::array<ProcessRecord, kProcessCount> processes{};
};

/// The post the program holds (MillPostHeader, ToolTable and ProcessTable).
MillPostFile& TheMillPost();

/// Checks magic (as a zero-terminated text, so a shorter file fails it too) and then the exact
/// size; Ok means ParseMillPost may be used.
PostCheck CheckMillPost(std::span<const std::uint8_t> bytes);
/// Reads a checked image field by field (bytes of exactly kMillPostFileBytes).
MillPostFile ParseMillPost(std::span<const std::uint8_t> bytes);
/// The file image of post.
std::vector<std::uint8_t> EncodeMillPost(const MillPostFile& post);

/// A free slot: ToolType -1, XY over and Z over 100, every other field 0; reserved bytes stay.
void ClearToolRecord(ToolRecord& tool);
/// The name and all macro names zero, every step field 0; reserved bytes stay.
void ClearProcessRecord(ProcessRecord& process);
void ClearToolTable(MillPostFile& post);
void ClearProcessTable(MillPostFile& post);

}  // namespace orvel
