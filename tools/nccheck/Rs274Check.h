// The outside check of the CUT programs: LinuxCNC's stand-alone interpreter rs274 reads a
// saved program after a preprocessing that keeps its path (a feed word added, O lines, the
// compensation words G40/G41/G42 with their D numbers and the taper A words taken out, '%'
// lines and a MILL program's G30/M19 return lines dropped, X Y I J R words of the integer form turned from thousandths into millimetres) and its canonical moves are compared, one by one, with the moves the run
// recorded in its tool-path journal (WORK/CTPT.DAT).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvel::nccheck {

/// One move: 0 rapid, 1 feed, 2 clockwise arc, 3 counter-clockwise arc; the end point and,
/// for arcs, the centre (program coordinates for rs274, world millimetres for the journal).
struct Move {
  int kind = 0;
  double x = 0, y = 0;
  double cx = 0, cy = 0;
  /// The end's Z (rs274 moves only).
  double z = 0;
};

/// The program text rs274 is given.
std::string PrepareForRs274(const std::string& program);
/// rs274 found on PATH.
bool Rs274Available();
/// Runs rs274 on the prepared text (with the tool table's text when one is given); its moves,
/// or nullopt with the interpreter's complaint.
std::optional<std::vector<Move>> Rs274Moves(const std::string& prepared, std::string& error,
                                            const std::string& toolTable = {});
/// The moves of a journal file's records, shifted by -origin into program coordinates.
std::vector<Move> JournalMoves(const std::vector<std::uint8_t>& journal, double originX, double originY);
/// Empty when both lists hold the same moves within tolerance, else where they differ.
std::string CompareMoves(const std::vector<Move>& program, const std::vector<Move>& journal, double tolerance);

}  // namespace orvel::nccheck
