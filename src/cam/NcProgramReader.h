// The NC program reader: the X-Y tool path of an NC program (G00-G03 with X, Y, I, J, R and
// LinuxCNC's polar words @ and ^, absolute and incremental mode, G92, G20/G21 units) added to a
// drawing as lines, arcs and circles; rapid moves get line type 2, the rest line type 0, and a
// drilling cycle's moves from hole to hole are rapid moves (repeated by its L word). Each
// line of the program is one block, read whole; a line holding '%' is skipped, "(...)" is a
// comment and so is the rest of a line from ';'. A word is a letter, in either case (lower-case
// words are plain G-code), or '@' or '^', and the digits, signs and '.' after it. X, Y, I, J, R
// and @ without a decimal point count in the least input increment (0.001 mm, 0.0001 inch), as
// this program's integer posts write them, unless the program writes such words with a decimal
// point elsewhere: a program written with points (LinuxCNC's and most hand-written ones) means
// whole units by a number without one. Inch values are converted to millimetres. Z moves,
// feeds and other words are read but not drawn. Arcs in the XZ and YZ planes (G18, G19) are
// drawn as what they are seen as from above, the straight pieces their XY projection covers;
// under G90.1 their centre words give the centre itself. Numbered and named parameters and
// bracketed expressions are evaluated as LinuxCNC does (NcExpression.h), and the O-word flow
// (subroutines, loops, conditions) is followed as LinuxCNC runs it (NcProgramFlow.h), within a
// budget of lines tied to the drawing's limit. A block holding what the reader cannot evaluate
// is not drawn, nor an O-word block it cannot follow, and the read says so once; so is a block
// that mixes polar words with X or Y, or moves by polar words under G91 from the program zero,
// where no angle is known (LinuxCNC refuses both). G92 says where the tool stands, its words
// absolute under G91 too, and never moves it. A drilling cycle whose L is no whole number from 1
// stops the read there with its own message, as LinuxCNC stops the program.
#pragma once

#include <cstdint>
#include <string>

#include "cam/NcExpression.h"
#include <string_view>
#include <vector>

namespace orvel {

class Drawing;
class TChildForm;

struct NcWord {
  char letter = '*';
  double value = 0;
};

/// What the reader carries from block to block, and the current block's words.
/// An offset of the three axes (mm).
struct NcOffset {
  double x = 0, y = 0, z = 0;
};

struct NcReaderState {
  std::vector<NcWord> words;
  bool hasX = false, hasY = false, hasZ = false, hasI = false, hasJ = false, hasK = false, hasR = false;
  double x = 0, y = 0, z = 0, i = 0, j = 0, k = 0, r = 0;  // mm
  /// The polar words: @ a distance (mm) and ^ an angle (degrees, counter-clockwise from +X),
  /// from the program zero under G90 and added to the tool's own under G91.
  bool hasPolarDistance = false, hasPolarAngle = false;
  double polarDistance = 0, polarAngle = 0;
  int motion = 0;  // 0 rapid, 1 linear, 2 clockwise, 3 counter-clockwise
  /// A drilling cycle (G73, G74, G81-G89) is in force until G80 or G00-G03: the tool goes from
  /// hole to hole at rapid, once more for each repeat an L word asks for under G91.
  bool cannedCycle = false;
  int plane = 17;  // the arc plane: 17 XY, 18 XZ, 19 YZ
  bool absolute = true;
  bool absoluteCentre = false;  // G90.1: I, J and K give the arc centre itself (G91.1 ends it)
  bool inches = false;     // G20 in force (G21 ends it)
  bool wholeUnits = false; // a number without a point counts in mm or inches, not increments
  double currentX = 0, currentY = 0, currentZ = 0;
  /// The G92 offset in force (where the tool stands less where the program says it stands) and
  /// the one G92.2 put aside for G92.3.
  NcOffset g92Offset, g92Stored;
  bool programEnded = false;  // an M2 or M30 ended the program
  bool arcError = false;
  int moves = 0;  // blocks that moved the tool in X or Y (or cut a whole circle)
  NcParameters parameters;
  bool unreadable = false;     // the current block holds what the reader cannot evaluate
  bool leftOut = false;        // a block of the program was left out for that
  bool outsidePlane = false;   // an arc of the program lies in the XZ or YZ plane
  bool cycleRepeatRefused = false;  // a drilling cycle's L was no whole number from 1: the read stopped
};

inline constexpr const char* kNcOpenFailedText = "ＮＣファイルオープンできません";
inline constexpr const char* kNcArcErrorText = "円弧半径異常";
/// Shown when a program holds no X-Y move at all, so the drawing stays empty.
inline constexpr const char* kNcNoMoveText = "ＮＣファイルに移動指令がありません";
/// Shown once when arcs of the program lie in the XZ or YZ plane.
inline constexpr const char* kNcOutsidePlaneText = "ＸＹ平面以外の円弧指令があります\nＸＹ平面への投影で描きます";
/// Shown once when blocks hold parameters, expressions or program flow the reader cannot
/// evaluate; those blocks are not drawn.
inline constexpr const char* kNcUnreadableText = "ＮＣファイルに解釈できないパラメータ・式・Ｏコードがあります\nその指令は描きません";
/// Shown when a drilling cycle's L word is no whole number from 1 (LinuxCNC refuses the program
/// there): the read stops at that block.
inline constexpr const char* kNcCycleRepeatText =
    "固定サイクルの繰返し回数Ｌが１以上の整数ではありません\nそのブロックから先は描きません";
/// Line types of rapid and of cutting moves.
inline constexpr int kNcRapidLineType = 2;
inline constexpr int kNcCutLineType = 0;

/// Fills the block's words and registers (mm) from one line (its comments already taken out);
/// a G20 or G21 of the block changes the units first, and the block's parameter settings take
/// effect after it is read. The number of words; unreadable is set when the block holds what
/// cannot be evaluated.
int ParseNcBlock(std::string_view line, NcReaderState& s);
/// True when the program writes an X, Y, I, J or R word with a decimal point outside a dwell
/// block (G04's X is a time): its numbers without a point then count in whole units.
bool NcProgramUsesDecimalPoint(std::string_view text);
/// Applies the parsed block: modal G codes, then the motion, adding to d.
void ExecuteNcBlock(NcReaderState& s, Drawing& d);
/// Reads a whole program text into d. An arc with an R that has no centre, or under G90.1
/// without both centre words, moves the tool to its end point without drawing; the first such
/// arc shows "円弧半径異常", the program's later ones nothing more. A program without any X-Y
/// move shows kNcNoMoveText; one with arcs outside the XY plane kNcOutsidePlaneText, and one
/// with blocks left out kNcUnreadableText, once each; one stopped at a drilling cycle's L
/// kNcCycleRepeatText. A program whose loops and calls run more
/// lines than the budget the drawing's entity limit gives stops there with the capacity
/// message, as one with more moves than the drawing holds.
void ReadNcProgramText(std::string_view text, Drawing& d);
/// Reads the program file into the window's drawing; false after "ＮＣファイルオープンできません"
/// when it cannot be read.
bool ReadNcProgram(TChildForm& w, const std::string& path);

}  // namespace orvel
