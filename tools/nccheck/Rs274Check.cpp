// The rs274 check of CUT programs.
#include "Rs274Check.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <span>
#include <sstream>

#include "cam/MillDrill.h"
#include "cam/MillPostFile.h"
#include "cam/ToolPathJournal.h"
#include "platform/AngleTurns.h"

extern char** environ;

namespace orvel::nccheck {
namespace {

constexpr double kMmPerInch = 25.4;

std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

/// The move of a canonical call "NAME(a, b, c, ...)", if it is one.
std::optional<Move> CanonicalMove(const std::string& line) {
  static const std::regex call(R"((STRAIGHT_TRAVERSE|STRAIGHT_FEED|ARC_FEED)\(([^)]*)\))");
  std::smatch m;
  if (!std::regex_search(line, m, call)) return std::nullopt;
  std::vector<double> v;
  std::stringstream args(m[2].str());
  for (std::string a; std::getline(args, a, ',');) v.push_back(std::strtod(a.c_str(), nullptr));
  Move mv;
  if (m[1] == "ARC_FEED") {
    if (v.size() < 5) return std::nullopt;
    mv.kind = v[4] > 0 ? 3 : 2;
    mv.x = v[0];
    mv.y = v[1];
    mv.cx = v[2];
    mv.cy = v[3];
    if (v.size() > 5) mv.z = v[5];
  } else {
    if (v.size() < 2) return std::nullopt;
    mv.kind = m[1] == "STRAIGHT_TRAVERSE" ? 0 : 1;
    mv.x = v[0];
    mv.y = v[1];
    if (v.size() > 2) mv.z = v[2];
  }
  return mv;
}

/// X, Y, I, J and R words without a decimal point are thousandths of a millimetre (the
/// program's integer form); rs274 would read them as millimetres.
std::string Millimetres(const std::string& line) {
  static const std::regex word(R"(([XYIJR])(-?)([0-9]+)(?![0-9.]))");
  std::string out;
  auto from = line.cbegin();
  for (std::sregex_iterator it(line.begin(), line.end(), word), end; it != end; ++it) {
    const std::smatch& m = *it;
    out.append(from, m[0].first);
    char value[48];
    std::snprintf(value, sizeof value, "%s%s%.3f", m[1].str().c_str(), m[2].str().c_str(),
                  std::strtod(m[3].str().c_str(), nullptr) / 1000.0);
    out += value;
    from = m[0].second;
  }
  out.append(from, line.cend());
  return out;
}

std::vector<ToolPathRecord> JournalRecords(const std::vector<std::uint8_t>& journal) {
  std::vector<ToolPathRecord> records;
  for (std::size_t at = 0; at + ToolPathRecord::kBytes <= journal.size(); at += ToolPathRecord::kBytes)
    records.push_back(ToolPathRecord::Decode(
        std::span<const std::uint8_t, ToolPathRecord::kBytes>(journal.data() + at, ToolPathRecord::kBytes)));
  return records;
}

/// The move of a journal record in program coordinates; nullopt for drawn marks.
std::optional<Move> JournalMove(const ToolPathRecord& r, double originX, double originY) {
  Move m;
  m.kind = r.kind;
  if (r.kind == kPathRapid || r.kind == kPathCut) {
    m.x = r.v[2] - originX;
    m.y = r.v[3] - originY;
  } else if (r.kind == kPathCwArc || r.kind == kPathCcwArc) {
    const double end = r.kind == kPathCwArc ? r.v[3] : r.v[4];
    m.cx = r.v[0] - originX;
    m.cy = r.v[1] - originY;
    m.x = m.cx + r.v[2] * std::cos(end);
    m.y = m.cy + r.v[2] * std::sin(end);
  } else {
    return std::nullopt;
  }
  return m;
}

/// The start and end lines of every program rs274 is given: a feed word first, M2 at the end.
constexpr const char* kPreparedHead = "G21 G90 G17 F100\n";
constexpr const char* kPreparedEnd = "M2\n";

/// The lines of a program for rs274: '%' and O lines dropped, each other line as edit makes it
/// with its numbers in millimetres.
std::string PreparedLines(const std::string& program, const std::function<std::string(const std::string&)>& edit) {
  std::string out;
  std::stringstream in(program);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find('%') != std::string::npos) continue;
    if (!line.empty() && (line[0] == 'O' || line[0] == 'o')) continue;
    out += Millimetres(edit(line)) + "\n";
  }
  return out;
}

std::string Prepare(const std::string& program, const std::function<std::string(const std::string&)>& edit) {
  return kPreparedHead + PreparedLines(program, edit) + kPreparedEnd;
}

}  // namespace

/// The compensation words G40/G41/G42 with their D numbers ("D 1" as the MILL writers give a
/// one-digit number) and the taper A words: rs274 is to follow the programmed path itself.
std::string WithoutCompensation(const std::string& line) {
  static const std::regex dropped(R"(G4[012]|D ?\d+|A-?[0-9.]+)");
  return std::regex_replace(line, dropped, "");
}

std::string PrepareForRs274(const std::string& program) { return Prepare(program, WithoutCompensation); }

bool Rs274Available() {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (!dir.empty() && ::access((std::filesystem::path(dir) / "rs274").c_str(), X_OK) == 0) return true;
  return false;
}

namespace {

/// How a MILL program's line is given to rs274 (PrepareMillForRs274).
std::function<std::string(const std::string&)> MillLineEdit(MillRun run) {
  return [run](const std::string& line) -> std::string {
    static const std::regex rigid(R"(M29(?![0-9])|M135)");
    static const std::regex syncTap(R"(G84\.2|G284)");
    std::string kept = line;
    if (run == MillRun::ProgrammedPath) {
      if (line.find("G30") != std::string::npos || line.find("M19") != std::string::npos) return {};
      kept = WithoutCompensation(line);
    }
    return std::regex_replace(std::regex_replace(kept, rigid, ""), syncTap, "G84");
  };
}

}  // namespace

std::string PrepareMillForRs274(const std::string& program, MillRun run) { return Prepare(program, MillLineEdit(run)); }

std::string MillToolTable() {
  std::string table;
  for (int t = 1; t <= 256; ++t) table += "T" + std::to_string(t) + " P" + std::to_string(t) + " Z0 D1 ;\n";
  return table;
}

std::string MillToolTable(const MillPostFile& post) {
  // LinuxCNC takes a G41/G42 D word as the number of the tool whose diameter applies: every
  // tool's D number gets its diameter, every T number its tool (for the tool changes).
  std::map<int, double> diameters;
  for (const ToolRecord& tool : post.tools)
    if (tool.Registered() && tool.D > 0) diameters.emplace(tool.D, tool.diameter);
  for (const ToolRecord& tool : post.tools)
    if (tool.Registered() && tool.T > 0) diameters.emplace(tool.T, tool.diameter);
  std::string table;
  char line[96];
  for (const auto& [number, diameter] : diameters) {
    std::snprintf(line, sizeof line, "T%d P%d Z0 D%.6f ;\n", number, number, diameter / kMmPerInch);
    table += line;
  }
  return table;
}

std::vector<Move> MillProgramMoves(const std::vector<Move>& canonical) {
  constexpr double kSame = 1e-4;
  std::vector<Move> moves;
  double x = 0, y = 0, z = 0;  // rs274 starts at the program zero
  for (const Move& m : canonical) {
    const bool movesXY = std::fabs(m.x - x) > kSame || std::fabs(m.y - y) > kSame;
    if (m.kind >= 2 || movesXY) {
      moves.push_back(m);
    } else if (m.kind == 1 && m.z < z) {
      // A feed straight down: a hole, once for its pecks and its way back.
      const bool again = !moves.empty() && moves.back().kind == kHoleMove;
      if (!again) moves.push_back({kHoleMove, m.x, m.y, 0, 0, 0});
    }
    x = m.x;
    y = m.y;
    z = m.z;
  }
  return moves;
}

bool DrilledHole(const ToolPathRecord& r) {
  return r.kind == kPathDashedCircle && (r.pen == kDrillPen || r.pen == kDrillPenRaised || r.pen == kThroughHolePen);
}

std::vector<Move> MillJournalMoves(const std::vector<std::uint8_t>& journal, double originX, double originY) {
  std::vector<Move> moves;
  for (const ToolPathRecord& r : JournalRecords(journal)) {
    if (r.kind == kPathDashedCircle) {
      if (DrilledHole(r)) moves.push_back({kHoleMove, r.v[0] - originX, r.v[1] - originY, 0, 0, 0});
    } else if ((r.kind == kPathRapid || r.kind == kPathCut) && r.v[0] == r.v[2] && r.v[1] == r.v[3]) {
      continue;  // a move that stays where it is
    } else if (const auto m = JournalMove(r, originX, originY)) {
      moves.push_back(*m);
    }
  }
  return moves;
}

namespace {

/// What one run of rs274 printed, and whether it read the program to its end.
struct Rs274Output {
  bool started = false;
  bool accepted = false;
  std::string out, err;
};

Rs274Output RunRs274(const std::string& prepared, const std::string& toolTable) {
  Rs274Output result;
  char pattern[] = "/tmp/orvel_rs274_XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return result;
  const std::filesystem::path dir(pattern);
  const std::filesystem::path input = dir / "program.ngc", output = dir / "out.txt", errors = dir / "err.txt";
  std::ofstream(input, std::ios::binary) << prepared;
  const std::filesystem::path table = dir / "tools.tbl";
  if (!toolTable.empty()) std::ofstream(table, std::ios::binary) << toolTable;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::string program = "rs274", go = "-g", file = input.string(), t = "-t", tableFile = table.string();
  std::vector<char*> argv{program.data()};
  if (!toolTable.empty()) argv.insert(argv.end(), {t.data(), tableFile.data()});
  argv.insert(argv.end(), {go.data(), file.data(), nullptr});
  pid_t pid = 0;
  // rs274 keeps its tool table in $HOME/.tool.mmap: runs side by side (ctest -j) each get a
  // home of their own, or they break each other's table.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "HOME=", 5) != 0) env.emplace_back(*e);
  env.push_back("HOME=" + dir.string());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const int spawned = posix_spawnp(&pid, "rs274", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (spawned == 0) ::waitpid(pid, &status, 0);
  result.out = ReadText(output);
  result.err = ReadText(errors);
  std::filesystem::remove_all(dir);
  result.started = spawned == 0;
  result.accepted = result.started && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return result;
}

/// The comment that marks where the next program of a batch begins, and its canonical form.
constexpr const char* kProgramMark = "NCCHECK PROGRAM ";

/// rs274's moves in millimetres (an inch program's converted), each handed to the program the
/// last batch mark named (program before any).
void ReadCanonical(const std::string& out, std::size_t program,
                   const std::function<void(std::size_t, const Move&)>& add) {
  std::stringstream lines(out);
  double unit = 1;  // millimetres per canonical length unit
  bool compensated = false;
  // The G5x and G92 offsets in force (mm); each call gives its own in the unit then in use.
  double g5x[2] = {0, 0}, g92[2] = {0, 0};
  static const std::regex offsetCall(R"((SET_G5X_OFFSET|SET_G92_OFFSET)\(([^)]*)\))");
  const std::string mark = std::string("COMMENT(\"") + kProgramMark;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("USE_LENGTH_UNITS(CANON_UNITS_INCHES)") != std::string::npos) unit = kMmPerInch;
    if (line.find("USE_LENGTH_UNITS(CANON_UNITS_MM)") != std::string::npos) unit = 1;
    if (line.find("interpreter: cutter radius compensation on") != std::string::npos) compensated = true;
    if (line.find("interpreter: cutter radius compensation off") != std::string::npos) compensated = false;
    if (std::smatch m; std::regex_search(line, m, offsetCall)) {
      std::vector<double> v;
      std::stringstream args(m[2].str());
      for (std::string a; std::getline(args, a, ',');) v.push_back(std::strtod(a.c_str(), nullptr));
      // SET_G5X_OFFSET names its coordinate system first.
      const std::size_t first = m[1] == "SET_G5X_OFFSET" ? 1 : 0;
      double* offset = m[1] == "SET_G5X_OFFSET" ? g5x : g92;
      if (v.size() >= first + 2) {
        offset[0] = v[first] * unit;
        offset[1] = v[first + 1] * unit;
      }
    }
    if (const std::size_t at = line.find(mark); at != std::string::npos)
      program = static_cast<std::size_t>(std::strtoul(line.c_str() + at + mark.size(), nullptr, 10));
    if (auto m = CanonicalMove(line)) {
      for (double* v : {&m->x, &m->y, &m->cx, &m->cy, &m->z}) *v *= unit;
      m->compensated = compensated;
      m->originX = g5x[0] + g92[0];
      m->originY = g5x[1] + g92[1];
      add(program, *m);
    }
  }
}

}  // namespace

std::optional<std::vector<Move>> Rs274Moves(const std::string& prepared, std::string& error,
                                            const std::string& toolTable) {
  const Rs274Output run = RunRs274(prepared, toolTable);
  if (!run.accepted) {
    error = !run.started ? "rs274 could not be started" : "rs274 refused the program: " + run.err + run.out;
    return std::nullopt;
  }
  std::vector<Move> moves;
  ReadCanonical(run.out, 0, [&](std::size_t, const Move& m) { moves.push_back(m); });
  return moves;
}

namespace {

/// The words of a prepared line (comments left out): letter and value, in order.
std::vector<std::pair<char, double>> Words(const std::string& line) {
  static const std::regex comment(R"(\([^)]*\))");
  static const std::regex word(R"(([A-Z])\s*([-+]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)))");
  const std::string bare = std::regex_replace(line, comment, "");
  std::vector<std::pair<char, double>> words;
  for (std::sregex_iterator it(bare.begin(), bare.end(), word), end; it != end; ++it)
    words.emplace_back((*it)[1].str()[0], std::strtod((*it)[2].str().c_str(), nullptr));
  return words;
}

/// What one line of a program in absolute millimetres does in the plane.
struct PlaneBlock {
  int motion = -1;  // 0-3 when the line names a motion code
  bool compensation = false;  // G41 or G42
  bool relative = false;  // G91
  std::optional<double> x, y, i, j, r;
  bool moves() const { return x || y || i || j || r; }
};

PlaneBlock ReadBlock(const std::string& line) {
  PlaneBlock b;
  for (const auto& [letter, value] : Words(line)) {
    if (letter == 'G') {
      if (value == 0 || value == 1 || value == 2 || value == 3) b.motion = static_cast<int>(value);
      if (value == 41 || value == 42) b.compensation = true;
      if (value == 91) b.relative = true;
    } else if (letter == 'X') {
      b.x = value;
    } else if (letter == 'Y') {
      b.y = value;
    } else if (letter == 'I') {
      b.i = value;
    } else if (letter == 'J') {
      b.j = value;
    } else if (letter == 'R') {
      b.r = value;
    }
  }
  return b;
}

/// The unit tangent at its start p of the move b makes from p in motion mode motion; nullopt
/// for a move that does not leave p.
std::optional<std::pair<double, double>> StartTangent(const PlaneBlock& b, int motion, double px, double py) {
  const double qx = b.x.value_or(px), qy = b.y.value_or(py);
  double tx = 0, ty = 0;
  if (motion == 0 || motion == 1) {
    tx = qx - px;
    ty = qy - py;
  } else if (motion == 2 || motion == 3) {
    double cx = px + b.i.value_or(0), cy = py + b.j.value_or(0);
    if (b.r) {
      // The centre left of p -> q for a counter-clockwise arc of at most half a turn (a negative
      // R asks for more), as RS274 puts it.
      const double dx = qx - px, dy = qy - py, chord = std::hypot(dx, dy);
      if (chord == 0 || std::fabs(*b.r) < chord / 2) return std::nullopt;
      const double h = std::sqrt(b.r.value() * b.r.value() - chord * chord / 4);
      const double side = ((motion == 3) == (*b.r > 0)) ? 1 : -1;
      cx = (px + qx) / 2 - side * h * dy / chord;
      cy = (py + qy) / 2 + side * h * dx / chord;
    }
    const double rx = px - cx, ry = py - cy;
    tx = motion == 3 ? -ry : ry;
    ty = motion == 3 ? rx : -rx;
  } else {
    return std::nullopt;
  }
  const double length = std::hypot(tx, ty);
  if (length < 1e-9) return std::nullopt;
  return std::pair{tx / length, ty / length};
}

/// How far behind the entry's end the put move starts (mm): more than any tool radius.
constexpr double kNextBlockLead = 100;

/// The prepared program with the put move of CompStartUp::NextBlock before each entry block;
/// the points the put moves go to in puts. Empty, with why in error, when the program is not
/// one this model reads (incremental moves, an entry with no next move in the plane).
std::string WithNextBlockStartUps(const std::string& prepared, std::vector<std::pair<double, double>>& puts,
                                  std::string& error) {
  std::vector<std::string> lines;
  std::stringstream in(prepared);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::string out;
  int motion = -1;
  double x = 0, y = 0;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const PlaneBlock b = ReadBlock(lines[n]);
    if (b.relative) {
      error = "the start-up model reads absolute programs only";
      return {};
    }
    if (b.motion >= 0) motion = b.motion;
    if (b.compensation && b.moves()) {
      const double px = b.x.value_or(x), py = b.y.value_or(y);
      std::optional<std::pair<double, double>> t;
      int nextMotion = motion;
      for (std::size_t k = n + 1; k < lines.size() && !t; ++k) {
        const PlaneBlock next = ReadBlock(lines[k]);
        if (next.motion >= 0) nextMotion = next.motion;
        if (next.moves()) {
          t = StartTangent(next, nextMotion, px, py);
          if (!t) break;
        }
      }
      if (!t) {
        error = "no move in the plane follows the entry block: " + lines[n];
        return {};
      }
      const double sx = px - kNextBlockLead * t->first, sy = py - kNextBlockLead * t->second;
      char put[96];
      std::snprintf(put, sizeof put, "G01 X%.6f Y%.6f\n", sx, sy);
      out += put;
      puts.emplace_back(sx, sy);
    }
    out += lines[n] + "\n";
    x = b.x.value_or(x);
    y = b.y.value_or(y);
  }
  return out;
}

}  // namespace

namespace {

/// The moves without the put moves of CompStartUp::NextBlock: a put move is the uncompensated
/// feed to one of the puts just before the compensation is on.
std::vector<Move> WithoutPutMoves(const std::vector<Move>& moves, const std::vector<std::pair<double, double>>& puts) {
  std::vector<Move> kept;
  for (std::size_t i = 0; i < moves.size(); ++i) {
    const Move& m = moves[i];
    const bool beforeEntry = !m.compensated && i + 1 < moves.size() && moves[i + 1].compensated;
    const bool put = beforeEntry && std::any_of(puts.begin(), puts.end(), [&](const auto& p) {
      return std::fabs(m.x - p.first) < 0.001 && std::fabs(m.y - p.second) < 0.001;
    });
    if (!put) kept.push_back(m);
  }
  return kept;
}

}  // namespace

std::optional<std::vector<Move>> MillMachineMoves(const std::string& program, const std::string& toolTable,
                                                  CompStartUp startUp, std::string& error) {
  const std::string prepared = PrepareMillForRs274(program, MillRun::Machine);
  if (startUp == CompStartUp::Rs274) return Rs274Moves(prepared, error, toolTable);
  std::vector<std::pair<double, double>> puts;
  const std::string played = WithNextBlockStartUps(prepared, puts, error);
  if (played.empty()) return std::nullopt;
  auto moves = Rs274Moves(played, error, toolTable);
  if (!moves) return moves;
  return WithoutPutMoves(*moves, puts);
}

std::vector<ProgramMoves> MillMovesOfEach(const std::vector<std::string>& programs, const std::string& toolTable,
                                          MillRun run, CompStartUp startUp) {
  std::vector<ProgramMoves> result(programs.size());
  // Each program's lines as rs274 is given them; one the start-up model cannot read is left out.
  std::vector<std::string> bodies(programs.size());
  std::vector<bool> left(programs.size(), false);
  std::vector<std::pair<double, double>> puts;
  for (std::size_t k = 0; k < programs.size(); ++k) {
    bodies[k] = PreparedLines(programs[k], MillLineEdit(run));
    if (run != MillRun::Machine || startUp != CompStartUp::NextBlock) continue;
    std::string error;
    bodies[k] = WithNextBlockStartUps(bodies[k], puts, error);
    if (bodies[k].empty()) {
      result[k].error = error;
      left[k] = true;
    }
  }
  // One run for all; where rs274 refuses a program, the programs after it run again.
  for (std::size_t first = 0; first < programs.size();) {
    std::string text = kPreparedHead;
    for (std::size_t k = first; k < programs.size(); ++k)
      if (!left[k]) text += "(" + std::string(kProgramMark) + std::to_string(k) + ")\n" + bodies[k];
    text += kPreparedEnd;
    const Rs274Output out = RunRs274(text, toolTable);
    std::size_t last = first;
    ReadCanonical(out.out, first, [&](std::size_t k, const Move& m) {
      if (k >= first && k < programs.size()) {
        result[k].moves.push_back(m);
        last = std::max(last, k);
      }
    });
    if (!out.started) {
      for (std::size_t k = first; k < programs.size(); ++k) result[k].error = "rs274 could not be started";
      break;
    }
    if (out.accepted) break;
    // The mark of the refused program came out before rs274 stopped in it.
    result[last].error = "rs274 refused the program: " + out.err;
    first = last + 1;
  }
  if (run == MillRun::Machine && startUp == CompStartUp::NextBlock)
    for (ProgramMoves& p : result) p.moves = WithoutPutMoves(p.moves, puts);
  return result;
}

std::vector<Move> JournalMoves(const std::vector<std::uint8_t>& journal, double originX, double originY) {
  std::vector<Move> moves;
  for (const ToolPathRecord& r : JournalRecords(journal))
    if (const auto m = JournalMove(r, originX, originY)) moves.push_back(*m);
  return moves;
}

double ArcSweep(double fromX, double fromY, const Move& arc) {
  constexpr double kTurn = 2 * 3.141592653589793;
  const double a0 = std::atan2(fromY - arc.cy, fromX - arc.cx), a1 = std::atan2(arc.y - arc.cy, arc.x - arc.cx);
  double sweep = arc.kind == 3 ? a1 - a0 : a0 - a1;
  sweep = WithTurns(sweep, TurnsUpPast(sweep, 1e-9, kTurn), kTurn);
  sweep = WithTurns(sweep, TurnsDownTo(sweep, kTurn + 1e-9, kTurn), -kTurn);
  return sweep;
}

double LargestCompensatedTurn(const std::vector<Move>& moves) {
  double largest = 0, x = 0, y = 0;
  for (const Move& m : moves) {
    if (m.compensated && m.kind >= 2) largest = std::max(largest, ArcSweep(x, y, m));
    x = m.x;
    y = m.y;
  }
  return largest;
}

std::string CompareMoves(const std::vector<Move>& program, const std::vector<Move>& journal, double tolerance) {
  const auto near = [&](double a, double b) { return std::fabs(a - b) <= tolerance; };
  for (std::size_t i = 0; i < std::min(program.size(), journal.size()); ++i) {
    const Move& p = program[i];
    const Move& j = journal[i];
    bool same = p.kind == j.kind && near(p.x, j.x) && near(p.y, j.y);
    if (same && p.kind >= 2) same = near(p.cx, j.cx) && near(p.cy, j.cy);
    if (!same) {
      char text[256];
      std::snprintf(text, sizeof text, "move %zu: program kind %d (%.4f, %.4f) centre (%.4f, %.4f), journal kind %d (%.4f, %.4f) centre (%.4f, %.4f)",
                    i, p.kind, p.x, p.y, p.cx, p.cy, j.kind, j.x, j.y, j.cx, j.cy);
      return text;
    }
  }
  if (program.size() != journal.size())
    return "the program has " + std::to_string(program.size()) + " moves, the journal " + std::to_string(journal.size());
  return {};
}

}  // namespace orvel::nccheck
