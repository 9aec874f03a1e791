// The NC program reader.
#include "cam/NcProgramReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cam/NcProgramFlow.h"
#include "document/ChildForm.h"
#include "document/DocumentTolerance.h"
#include "document/Drawing.h"
#include "document/PlaneGeometry.h"
#include "document/RunState.h"
#include "platform/AngleTurns.h"
#include "platform/FileBytes.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

/// S-E this near the diameter: the centre is their midpoint.
constexpr double kDiameterTolerance = 0.001;
constexpr double kMmPerInch = 25.4;
/// The least input increments a number without a decimal point counts in.
constexpr double kMetricIncrement = 0.001;
constexpr double kInchIncrement = 0.0001;
/// The longest piece of a helix's arc drawn as one chord of its projection (radians).
constexpr double kProjectionStep = kPi / 36;
/// A program larger than this is not an NC program this reader takes.
constexpr std::size_t kMaxProgramBytes = std::size_t{256} << 20;
/// Lines the reader may run, past the program's own, for each entity the drawing holds: loops
/// and calls run lines again, and one that never ends stops at this budget. A longer line
/// counts once for each kBlockBytes of it.
constexpr std::int64_t kFlowLinesPerEntity = 8;
constexpr std::int64_t kBlockBytes = 80;

/// The address letter of c in upper case, or 0 when c is no letter.
char WordLetter(char c) {
  if (c >= 'A' && c <= 'Z') return c;
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  return 0;
}

/// LinuxCNC's polar words: a distance and an angle.
constexpr char kPolarDistance = '@';
constexpr char kPolarAngle = '^';

/// The address that c opens a word with: a letter in upper case, or a polar word's sign; else 0.
char WordAddress(char c) {
  if (c == kPolarDistance || c == kPolarAngle) return c;
  return WordLetter(c);
}

/// Calls f with each block of the program text in file order: its lines, '%' lines left out,
/// comments taken out.
template <typename F>
void ForEachNcBlock(std::string_view text, F&& f) {
  for (std::size_t at = 0; at < text.size();) {
    const NcLine line = NcLineAt(text, at);
    at = line.next;
    if (line.text.find('%') != std::string_view::npos) continue;
    f(NcBlockWithoutComments(line.text));
  }
}

/// A coordinate word (X, Y, Z, I, J, K, R, and the polar distance and angle) as written: its
/// value and whether it counts in whole units (it had a point, or came from a parameter or an
/// expression).
struct CoordinateWord {
  char letter;
  double value;
  bool point;
};

bool IsCoordinateLetter(char letter) {
  switch (letter) {
    case 'X': case 'Y': case 'Z': case 'I': case 'J': case 'K': case 'R':
    case kPolarDistance: case kPolarAngle: return true;
    default: return false;
  }
}

/// The first character at or after at that is no blank.
char NextVisible(std::string_view line, std::size_t at) {
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  return at < line.size() ? line[at] : '\0';
}

/// True when the text at at is meant as a parameter, an expression or a function, so that a
/// value that does not come of it is one the reader cannot evaluate (not a missing number).
bool ExpressionAhead(std::string_view line, std::size_t at) {
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '-' || line[at] == '+')) ++at;
  if (at >= line.size()) return false;
  if (line[at] == '#' || line[at] == '[') return true;
  std::size_t end = at;
  while (end < line.size() && WordLetter(line[end]) != 0) ++end;
  return end > at + 1 && NextVisible(line, end) == '[';
}

/// An O-word that steers the program (a subroutine, a call, a loop or a condition) rather than
/// numbering it: the word after the O number is one of LinuxCNC's flow words.
bool FlowWordAhead(std::string_view line, std::size_t at) {
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  std::string word;
  while (at < line.size() && WordLetter(line[at]) != 0) word += WordLetter(line[at++]);
  return IsNcFlowKeyword(word);
}

/// The words of a block in order, its coordinate words and its parameter settings; false when
/// the block holds what cannot be evaluated (its words are then incomplete, and the named
/// parameters its assignments made are taken back).
bool ReadWords(std::string_view line, NcParameters& parameters, std::vector<NcWord>& words,
               std::vector<CoordinateWord>& coordinates, std::vector<NcAssignment>& assignments) {
  const auto refuse = [&] {
    for (const NcAssignment& a : assignments)
      if (a.created) parameters.Named(a.name).erase(a.name);
    return false;
  };
  for (std::size_t at = 0; at < line.size();) {
    if (line[at] == '#') {
      NcAssignment a;
      if (!ReadNcAssignment(line, at, parameters, a)) return refuse();
      assignments.push_back(a);
      continue;
    }
    const char letter = WordAddress(line[at++]);
    if (letter == 0) continue;
    if (letter == 'O' && NextVisible(line, at) == '<') return refuse();  // a named subroutine
    std::string number;
    std::size_t next = at;
    const std::optional<double> read = ReadNcValue(line, next, parameters, &number);
    if (!read && ExpressionAhead(line, at)) return refuse();
    // A letter without a number reads 0, as it always has.
    const double value = read ? *read : 0;
    if (read) at = next;
    if (letter == 'O' && FlowWordAhead(line, at)) return refuse();
    words.push_back({letter, value});
    if (IsCoordinateLetter(letter)) {
      const bool whole = read && (number.empty() || number.find('.') != std::string::npos);
      coordinates.push_back({letter, value, whole});
    }
  }
  return true;
}

/// A G word of the block with this number.
bool HasG(const std::vector<NcWord>& words, int number) {
  for (const NcWord& w : words)
    if (w.letter == 'G' && std::trunc(w.value) == number) return true;
  return false;
}

void AddMoveLine(Drawing& d, int lineType, Point2 s, Point2 e) {
  TheCurrentAttributes().lineType = lineType;
  d.AddLine(false, s.x, s.y, e.x, e.y);
}

/// The arc from s to e about c, clockwise or not: stored counter-clockwise.
void AddMoveArc(Drawing& d, bool clockwise, Point2 c, double r, Point2 s, Point2 e) {
  double a = std::atan2(s.y - c.y, s.x - c.x), b = std::atan2(e.y - c.y, e.x - c.x);
  if (clockwise) std::swap(a, b);
  b = WithTurns(b, TurnsUpPast(b, a, kTwoPi), kTwoPi);
  b = WithTurns(b, TurnsDownTo(b - a, kTwoPi, kTwoPi), -kTwoPi);
  TheCurrentAttributes().lineType = kNcCutLineType;
  d.AddArc(false, c.x, c.y, r, a, b);
}

/// A point of the arc plane: its first and second axis (G17 X Y, G18 Z X, G19 Y Z).
Point2 InPlane(int plane, double x, double y, double z) {
  if (plane == 18) return {z, x};
  if (plane == 19) return {y, z};
  return {x, y};
}

/// An arc in the XZ or YZ plane seen from above: the straight pieces its XY projection covers,
/// from its start over each turning point of the projected axis to its end. When the axis
/// across the plane moves too (a helix, evenly along the arc) the projection is a wave, drawn
/// as chords of at most kProjectionStep of the arc between those points.
void AddProjectedArc(Drawing& d, int plane, Point2 c, double r, double from, double sweep, Point2 s, Point2 e) {
  // G18 projects the plane's second axis (X), G19 its first (Y); their turning points lie at
  // the angles where the other one is extreme.
  const double firstTurn = plane == 18 ? kPi / 2 : 0;
  std::vector<double> at{0};
  for (int n = -8; n <= 8; ++n) {
    const double t = (firstTurn + n * kPi - from) / sweep;
    if (t > 1e-12 && t < 1 - 1e-12) at.push_back(t);
  }
  const bool helix = plane == 18 ? s.y != e.y : s.x != e.x;
  if (helix) {
    const int chords = static_cast<int>(std::ceil(std::fabs(sweep) / kProjectionStep));
    for (int k = 1; k < chords; ++k) at.push_back(double(k) / chords);
  }
  std::sort(at.begin(), at.end());
  at.push_back(1);
  TheCurrentAttributes().lineType = kNcCutLineType;
  Point2 last = s;
  for (std::size_t k = 1; k < at.size(); ++k) {
    const double a = from + sweep * at[k];
    const double onPlane = plane == 18 ? c.y + r * std::sin(a) : c.x + r * std::cos(a);
    const double across = plane == 18 ? s.y + (e.y - s.y) * at[k] : s.x + (e.x - s.x) * at[k];
    const Point2 p = k + 1 == at.size() ? e : plane == 18 ? Point2{onPlane, across} : Point2{across, onPlane};
    if (p != last) d.AddLine(false, last.x, last.y, p.x, p.y);
    last = p;
  }
}

bool HasPolarWord(const NcReaderState& st) { return st.hasPolarDistance || st.hasPolarAngle; }

/// Where the block's move ends in X-Y. Its X and Y words, or its polar words: under G90 the
/// distance and angle from the program zero, under G91 added to those of the tool; a word not
/// given keeps the tool's own.
Point2 MoveEnd(const NcReaderState& st) {
  const Point2 s{st.currentX, st.currentY};
  if (HasPolarWord(st)) {
    double distance = std::hypot(s.x, s.y), angle = std::atan2(s.y, s.x);
    const double given = st.polarAngle * kPi / 180;
    if (st.absolute) {
      if (st.hasPolarDistance) distance = st.polarDistance;
      if (st.hasPolarAngle) angle = given;
    } else {
      if (st.hasPolarDistance) distance += st.polarDistance;
      if (st.hasPolarAngle) angle += given;
    }
    return {distance * std::cos(angle), distance * std::sin(angle)};
  }
  return st.absolute ? Point2{st.hasX ? st.x : s.x, st.hasY ? st.y : s.y} : Point2{s.x + st.x, s.y + st.y};
}

void ArcMove(NcReaderState& st, Drawing& d, bool clockwise) {
  const Point2 s{st.currentX, st.currentY};
  const double sz = st.currentZ;
  const Point2 e = MoveEnd(st);
  const double ez = st.absolute ? (st.hasZ ? st.z : sz) : sz + st.z;
  const int plane = st.plane;
  const Point2 ps = InPlane(plane, s.x, s.y, sz), pe = InPlane(plane, e.x, e.y, ez);
  // The centre's words: from the start (G91.1), or the centre itself (G90.1).
  const Point2 offset = InPlane(plane, st.i, st.j, st.k);
  const auto centre = [&] {
    return st.absoluteCentre ? offset : Point2{ps.x + offset.x, ps.y + offset.y};
  };
  // Under G90.1 both centre words of the plane must be given: without one the centre is not known.
  const bool centreKnown = !st.absoluteCentre || (plane == 18   ? st.hasI && st.hasK
                                                  : plane == 19 ? st.hasJ && st.hasK
                                                                : st.hasI && st.hasJ);
  const bool given = HasPolarWord(st) || (plane == 18   ? st.hasZ || st.hasX
                                          : plane == 19 ? st.hasY || st.hasZ
                                                        : st.hasX || st.hasY);
  if (plane != 17) st.outsidePlane = true;
  const auto ends = [&] {
    st.currentX = e.x;
    st.currentY = e.y;
  };
  if (!st.hasR && !centreKnown) {
    // As an R arc without a centre: the block still ends at its end point.
    st.arcError = true;
    ends();
    return;
  }
  if (!given || pe == ps) {
    // A whole circle about the centre.
    const Point2 c = centre();
    const double r = Distance(ps, c);
    if (plane == 17) {
      TheCurrentAttributes().lineType = kNcCutLineType;
      d.AddCircle(false, c.x, c.y, r);
      return;
    }
    if (r > 0) AddProjectedArc(d, plane, c, r, std::atan2(ps.y - c.y, ps.x - c.x), clockwise ? -kTwoPi : kTwoPi, s, e);
    ends();
    return;
  }
  Point2 c;
  double r = 0;
  if (st.hasR) {
    r = std::fabs(st.r);
    const double chord = Distance(ps, pe);
    if (std::fabs(chord - 2 * r) < kDiameterTolerance) {
      c = {(ps.x + pe.x) / 2, (ps.y + pe.y) / 2};
    } else {
      const Intersections meet = CircleCircleIntersection(ps, r, pe, r);
      if (meet.count < 1) {
        // The block still ends at its end point: later moves start from there.
        st.arcError = true;
        ends();
        return;
      }
      // A positive R takes the arc of at most half a turn: the centre right of S→E for G02.
      const bool wantRight = clockwise ? st.r > 0 : st.r < 0;
      const Point2 p0 = meet.first, p1 = meet.count > 1 ? meet.second : meet.first;
      const bool p0Right = !IsLeftOfLine(ps, pe, p0);
      c = p0Right == wantRight ? p0 : p1;
    }
  } else {
    c = centre();
    r = Distance(ps, c);
  }
  if (plane == 17) {
    AddMoveArc(d, clockwise, c, r, s, e);
  } else {
    const double from = std::atan2(ps.y - c.y, ps.x - c.x);
    double sweep = std::atan2(pe.y - c.y, pe.x - c.x) - from;
    if (clockwise) {
      while (sweep >= 0) sweep -= kTwoPi;
    } else {
      while (sweep <= 0) sweep += kTwoPi;
    }
    AddProjectedArc(d, plane, c, r, from, sweep, s, e);
  }
  ends();
}

void Move(NcReaderState& st, Drawing& d) {
  if (st.motion >= 2 && !st.cannedCycle) {
    ++st.moves;
    ArcMove(st, d, st.motion == 2);
    return;
  }
  const Point2 s{st.currentX, st.currentY};
  const Point2 e = MoveEnd(st);
  // A move to where the tool stands (G92 X Y does one) is no move.
  if (e != s) ++st.moves;
  AddMoveLine(d, st.motion == 0 || st.cannedCycle ? kNcRapidLineType : kNcCutLineType, s, e);
  st.currentX = e.x;
  st.currentY = e.y;
}

/// A drilling cycle's G code: LinuxCNC's and Fanuc's G73, G74 and G81-G89 (G76 is LinuxCNC's
/// threading, not a drilling cycle).
bool IsDrillingCycle(double g) { return g == 73 || g == 74 || (g >= 81 && g <= 89); }

/// How many times a drilling cycle's block moves: under G91 its L word's count (LinuxCNC takes a
/// whole number from 1), else once, as a repeat under G90 drills the same hole again. Each move
/// is one entity: one more than the drawing holds is enough for the read to stop at its limit
/// and say so.
std::int64_t CycleRepeats(const NcReaderState& s, const Drawing& d) {
  if (!s.cannedCycle || s.absolute) return 1;
  const double most = std::max<std::int32_t>(0, d.Limits().entityLimit) + 1.0;
  for (const NcWord& w : s.words)
    if (w.letter == 'L') return static_cast<std::int64_t>(std::min(w.value, most));
  return 1;
}

/// True when the block runs a drilling cycle (one is in force and the block names an axis)
/// with an L word that is no whole number from 1: LinuxCNC stops the program there, under G90
/// as under G91, rather than drill once or not at all.
bool RefusedCycleRepeat(const NcReaderState& s) {
  if (!s.cannedCycle || !(s.hasX || s.hasY || s.hasZ || HasPolarWord(s))) return false;
  for (const NcWord& w : s.words)
    if (w.letter == 'L' && !(w.value >= 1 && w.value == std::trunc(w.value))) return true;
  return false;
}

}  // namespace

int ParseNcBlock(std::string_view line, NcReaderState& s) {
  s.words.clear();
  s.hasX = s.hasY = s.hasZ = s.hasI = s.hasJ = s.hasK = s.hasR = false;
  s.x = s.y = s.z = s.i = s.j = s.k = s.r = 0;
  s.hasPolarDistance = s.hasPolarAngle = false;
  s.polarDistance = s.polarAngle = 0;
  std::vector<CoordinateWord> coordinates;
  std::vector<NcAssignment> assignments;
  s.unreadable = !ReadWords(line, s.parameters, s.words, coordinates, assignments);
  if (s.unreadable) return static_cast<int>(s.words.size()) + 1;
  ApplyNcAssignments(assignments, s.parameters);
  // The block's unit applies to its own coordinates.
  if (HasG(s.words, 20)) s.inches = true;
  if (HasG(s.words, 21)) s.inches = false;
  const double unit = s.inches ? kMmPerInch : 1.0;
  const double increment = s.inches ? kInchIncrement : kMetricIncrement;
  for (const CoordinateWord& c : coordinates) {
    const double mm = c.value * (c.point || s.wholeUnits ? 1.0 : increment) * unit;
    switch (c.letter) {
      // An angle is degrees, whatever the units of lengths.
      case kPolarAngle: s.polarAngle = c.value; s.hasPolarAngle = true; break;
      case kPolarDistance: s.polarDistance = mm; s.hasPolarDistance = true; break;
      case 'X': s.x = mm; s.hasX = true; break;
      case 'Y': s.y = mm; s.hasY = true; break;
      case 'Z': s.z = mm; s.hasZ = true; break;
      case 'I': s.i = mm; s.hasI = true; break;
      case 'J': s.j = mm; s.hasJ = true; break;
      case 'K': s.k = mm; s.hasK = true; break;
      default: s.r = mm; s.hasR = true; break;
    }
  }
  // LinuxCNC refuses a block that gives its end point both ways.
  if (HasPolarWord(s) && (s.hasX || s.hasY)) s.unreadable = true;
  return static_cast<int>(s.words.size() + assignments.size());
}

bool NcProgramUsesDecimalPoint(std::string_view text) {
  bool found = false;
  ForEachNcBlock(text, [&](const std::string& block) {
    // Parameters and expressions are LinuxCNC's, whose numbers all count in whole units.
    if (block.find('#') != std::string::npos || block.find('[') != std::string::npos) {
      found = true;
      return;
    }
    std::vector<NcWord> words;
    std::vector<CoordinateWord> coordinates;
    std::vector<NcAssignment> assignments;
    NcParameters none;
    ReadWords(block, none, words, coordinates, assignments);
    if (HasG(words, 4)) return;
    for (const CoordinateWord& c : coordinates) found = found || (c.point && c.letter != kPolarAngle);
  });
  return found;
}

namespace {

/// Puts offset in place of the G92 offset in force; the tool does not move.
void ShiftProgramOrigin(NcReaderState& s, NcOffset offset) {
  s.currentX += s.g92Offset.x - offset.x;
  s.currentY += s.g92Offset.y - offset.y;
  s.currentZ += s.g92Offset.z - offset.z;
  s.g92Offset = offset;
}

}  // namespace

void ExecuteNcBlock(NcReaderState& s, Drawing& d) {
  if (s.unreadable) {
    // What the block means is not known: drawing it with a guess would draw a wrong path.
    s.leftOut = true;
    return;
  }
  bool setsPosition = false;
  // G92's axis words say where the tool stands, under G90 and G91 alike: the block moves nothing.
  bool axesTaken = false;
  for (const NcWord& w : s.words) {
    if (w.letter != 'G') continue;
    // G90.1 and G91.1 set the arc centre mode, not the distance mode their whole part names.
    const long tenths = std::lround(w.value * 10);
    if (tenths == 901 || tenths == 911) {
      s.absoluteCentre = tenths == 901;
      continue;
    }
    // G92.1 and G92.2 drop the G92 offset (G92.2 keeps it for G92.3, which takes it back): the
    // tool stays where it is, so where the program says it stands moves by the offset.
    if (tenths == 921 || tenths == 922 || tenths == 923) {
      if (tenths != 923) {
        if (tenths == 922) s.g92Stored = s.g92Offset;
        else s.g92Stored = {};
        ShiftProgramOrigin(s, NcOffset{});
      } else {
        ShiftProgramOrigin(s, s.g92Stored);
      }
      setsPosition = true;
      continue;
    }
    const double g = std::trunc(w.value);
    if (g >= 0 && g <= 3) {
      s.motion = static_cast<int>(g);
      s.cannedCycle = false;
    } else if (g == 4) return;  // a dwell: nothing more of the block
    else if (IsDrillingCycle(g)) s.cannedCycle = true;
    else if (g == 80) s.cannedCycle = false;
    else if (g == 17 || g == 18 || g == 19) s.plane = static_cast<int>(g);
    else if (g == 90) s.absolute = true;
    else if (g == 91) s.absolute = false;
    else if (g == 92) {
      // The axes the block names are where the tool now stands; the others keep their offset.
      if (s.hasX) {
        s.g92Offset.x += s.currentX - s.x;
        s.currentX = s.x;
      }
      if (s.hasY) {
        s.g92Offset.y += s.currentY - s.y;
        s.currentY = s.y;
      }
      if (s.hasZ) {
        s.g92Offset.z += s.currentZ - s.z;
        s.currentZ = s.z;
      }
      setsPosition = axesTaken = true;
    }
  }
  if (!axesTaken && RefusedCycleRepeat(s)) {
    s.cycleRepeatRefused = s.programEnded = true;
    return;
  }
  // Polar words under G91 turn the tool's own angle, which the program zero does not have.
  if (HasPolarWord(s) && !s.absolute && s.currentX == 0 && s.currentY == 0) {
    s.leftOut = true;
    return;
  }
  // Arcs outside the XY plane move by their Z and K words as well; a drilling cycle moves by X,
  // Y and the polar words only (its I and J, where it has them, are no position).
  const bool planeArc = s.motion >= 2 && s.plane != 17 && !s.cannedCycle;
  for (const NcWord& w : axesTaken ? std::span<const NcWord>{} : std::span<const NcWord>(s.words))
    if (w.letter == 'X' || w.letter == 'Y' || w.letter == kPolarDistance || w.letter == kPolarAngle ||
        (!s.cannedCycle && (w.letter == 'I' || w.letter == 'J')) ||
        (planeArc && (w.letter == 'Z' || w.letter == 'K'))) {
      for (std::int64_t n = CycleRepeats(s, d); n > 0; --n) Move(s, d);
      break;
    }
  if (!setsPosition && s.hasZ) s.currentZ = s.absolute ? s.z : s.currentZ + s.z;
  // M2 and M30 end the program after the block's move: what follows never runs.
  for (const NcWord& w : s.words)
    if (w.letter == 'M' && (w.value == 2 || w.value == 30)) s.programEnded = true;
}

void ReadNcProgramText(std::string_view text, Drawing& d) {
  NcReaderState s;
  s.wholeUnits = NcProgramUsesDecimalPoint(text);
  NcProgramFlow flow(text, s.parameters);
  const int lineType = TheCurrentAttributes().lineType;
  bool arcErrorShown = false;
  // A program with more moves than the drawing holds stops at the limit with one message and
  // keeps what was drawn; so does one whose loops and calls run longer than the drawing's
  // budget of lines.
  const CapacityReportOnce once;
  std::int64_t budget = flow.LineCount() + static_cast<std::int64_t>(text.size()) / kBlockBytes +
                        kFlowLinesPerEntity * d.Limits().entityLimit;
  for (std::size_t at = 0; at < text.size() && !once.Reported();) {
    if (budget <= 0) {
      ReportCapacityExceeded();
      break;
    }
    const NcFlowStep step = flow.Step(at);
    budget -= 1 + static_cast<std::int64_t>(step.length) / kBlockBytes;
    at = step.next;
    s.leftOut = s.leftOut || step.leftOut;
    if (!step.run) continue;
    if (ParseNcBlock(step.block, s) > 0) ExecuteNcBlock(s, d);
    if (s.programEnded) break;
    if (s.arcError && !arcErrorShown) {
      TheUi().Notice(kNcArcErrorText, kSystemMessageCaption, MsgIcon::Warning);
      arcErrorShown = true;
    }
    s.arcError = false;
  }
  TheCurrentAttributes().lineType = lineType;
  // A program stopped at a refused cycle says that, not that it has no move.
  if (s.moves == 0 && !s.cycleRepeatRefused)
    TheUi().Notice(kNcNoMoveText, kSystemMessageCaption, MsgIcon::Warning);
  if (s.outsidePlane) TheUi().Notice(kNcOutsidePlaneText, kSystemMessageCaption, MsgIcon::Warning);
  if (s.leftOut) TheUi().Notice(kNcUnreadableText, kSystemMessageCaption, MsgIcon::Warning);
  if (s.cycleRepeatRefused)
    TheUi().Notice(kNcCycleRepeatText, kSystemMessageCaption, MsgIcon::Warning);
}

bool ReadNcProgram(TChildForm& w, const std::string& path) {
  const FileReadResult file = ReadFileBytes(path, kMaxProgramBytes);
  if (file.status != FileReadResult::Status::Ok) {
    ShowWarning(std::string(kNcOpenFailedText) + "\n" + file.error);  // and why
    return false;
  }
  TheUi().SetBusyCursor(true);
  ReadNcProgramText(file.bytes, w.drawing());
  TheUi().SetBusyCursor(false);
  return true;
}

}  // namespace orvel
