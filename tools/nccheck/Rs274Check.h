// The outside check of the CUT and MILL programs: LinuxCNC's stand-alone interpreter rs274 reads a
// saved program after a preprocessing that keeps its path (a feed word added, O lines, the
// compensation words G40/G41/G42 with their D numbers and the taper A words taken out, '%'
// lines dropped, X Y I J R words of the integer form turned from thousandths into millimetres) and its canonical moves are compared, one by one, with the moves the run
// recorded in its tool-path journal (WORK/CTPT.DAT).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cam/ToolPathJournal.h"

namespace orvel {
struct MillPostFile;
}

namespace orvel::nccheck {

/// One move: 0 rapid, 1 feed, 2 clockwise arc, 3 counter-clockwise arc; the end point and,
/// for arcs, the centre (program coordinates for rs274, world millimetres for the journal).
struct Move {
  int kind = 0;
  double x = 0, y = 0;
  double cx = 0, cy = 0;
  double z = 0;  // rs274's Z at the end of a move
  bool compensated = false;  // rs274 moved it with cutter compensation on
  /// rs274's G5x and G92 offsets in force, added (mm): the program's coordinates are the
  /// machine's less these, so a change between two moves moves the program zero.
  double originX = 0, originY = 0;
};

/// MILL moves: a rapid or feed that changes X or Y (kinds 0, 1), an arc (2, 3), and a hole
/// (kind 100 at its X Y): a feed straight down, as a canned cycle or a macro drills.
inline constexpr int kHoleMove = 100;

/// The program text rs274 is given.
std::string PrepareForRs274(const std::string& program);
/// How rs274 is to run a MILL program. ProgrammedPath: the compensation words and the G30
/// return and M19 spindle-orient lines taken out, so that rs274 moves along the path the
/// journal recorded. Machine: the program as a machine runs it, compensation active with the
/// diameters of a tool table; only what rs274 cannot know of a Fanuc control is changed.
enum class MillRun { ProgrammedPath, Machine };
/// The MILL program text rs274 is given: '%' and O lines dropped, rigid-tap words (M29, M135)
/// dropped and the synchronous tap cycles G84.2 and G284 read as G84; for the programmed path
/// also the G30 and M19 lines and the compensation words (as for CUT) taken out.
std::string PrepareMillForRs274(const std::string& program, MillRun run = MillRun::ProgrammedPath);
/// A tool table in which tools 1-256 exist (length 0, diameter 1), as rs274's -t file wants it.
std::string MillToolTable();
/// The tool table of a post: its tools' T and D numbers with their diameters (length 0), in
/// inches, the unit the stand-alone rs274 reads its tool table in.
std::string MillToolTable(const MillPostFile& post);
/// How a control starts the cutter compensation with the first move after G41/G42.
/// Rs274: LinuxCNC's way; the entry block ends with the tool a radius beside its programmed
/// end, square to the entry move, and a next block that turns towards the tool is cut from where
/// the two compensated paths meet. NextBlock: the other common start-up; the entry block ends
/// with the tool a radius off the next block's start, square to that block, which is then cut
/// whole.
enum class CompStartUp { Rs274, NextBlock };
/// rs274's moves of a MILL program as the machine runs it (MillRun::Machine, the tools of
/// toolTable), its compensation started as startUp says; nullopt with the interpreter's
/// complaint. rs274 plays NextBlock with a move put before each entry block, from a point
/// behind the entry's end along the next block's tangent there, so that its own start-up ends
/// the entry square to that block; the put move is taken out of the moves again, so that the
/// entry runs straight from where the tool stood.
std::optional<std::vector<Move>> MillMachineMoves(const std::string& program, const std::string& toolTable,
                                                  CompStartUp startUp, std::string& error);
/// One program's moves of a run of several, and rs274's complaint when it refused the program.
struct ProgramMoves {
  std::vector<Move> moves;
  std::string error;
};
/// rs274's moves of several MILL programs, each as PrepareMillForRs274 gives it (with Machine,
/// its compensation started as startUp says), run one after another in one interpreter run,
/// every program's moves apart. A program rs274 refuses gets the complaint, and the programs
/// after it are run again. The tool stands where the program before left it, so each program
/// must go to its start itself.
std::vector<ProgramMoves> MillMovesOfEach(const std::vector<std::string>& programs, const std::string& toolTable,
                                          MillRun run, CompStartUp startUp = CompStartUp::Rs274);
/// The MILL moves of rs274's canonical moves.
std::vector<Move> MillProgramMoves(const std::vector<Move>& canonical);
/// A hole the drilling writer marked: a dashed circle in one of its pens. The milling writers'
/// dashed circles (tool marks, pen 33) are not holes.
bool DrilledHole(const ToolPathRecord& r);
/// The MILL moves of a journal: rapid and cutting lines that move (as program coordinates, by
/// -origin), arcs, and the drilled holes (kind 100) as holes; tool marks are left out.
std::vector<Move> MillJournalMoves(const std::vector<std::uint8_t>& journal, double originX, double originY);

/// rs274 found on PATH.
bool Rs274Available();
/// Runs rs274 on the prepared text; its moves in millimetres (an inch program's converted), or
/// nullopt with the interpreter's complaint. With toolTable, rs274 reads it as its tool table
/// (-t).
std::optional<std::vector<Move>> Rs274Moves(const std::string& prepared, std::string& error,
                                            const std::string& toolTable = {});
/// The moves of a journal file's records, shifted by -origin into program coordinates.
std::vector<Move> JournalMoves(const std::vector<std::uint8_t>& journal, double originX, double originY);
/// The angle (radians, above 0, at most 2π) an arc move turns through from (fromX, fromY);
/// an arc back to its start is a whole turn.
double ArcSweep(double fromX, double fromY, const Move& arc);
/// The largest turn (radians) of an arc rs274 moved along with the compensation on, moves
/// starting at the program zero: a lead arc the compensation cannot follow becomes a loop of
/// nearly a whole turn.
double LargestCompensatedTurn(const std::vector<Move>& moves);
/// Empty when both lists hold the same moves within tolerance, else where they differ.
std::string CompareMoves(const std::vector<Move>& program, const std::vector<Move>& journal, double tolerance);

}  // namespace orvel::nccheck
