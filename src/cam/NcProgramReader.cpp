// The NC program reader.
#include "cam/NcProgramReader.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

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
/// A program larger than this is not an NC program this reader takes.
constexpr std::size_t kMaxProgramBytes = std::size_t{256} << 20;

// A '+' sign is taken too: programs of other systems write X+1.5.
bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '+'; }

double ReadNumber(std::string_view text) {
  double v = 0;
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  // A text that is no number (a lone '-', "1-2") reads as far as it goes, else 0.
  std::from_chars(text.data(), text.data() + text.size(), v);
  return std::isfinite(v) ? v : 0;
}

/// The address letter of c in upper case, or 0 when c is no letter.
char WordLetter(char c) {
  if (c >= 'A' && c <= 'Z') return c;
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  return 0;
}

/// The block's text without its comments: "(...)" (to the line's end when unclosed) and
/// everything from ';'.
std::string WithoutComments(std::string_view line) {
  std::string out;
  for (std::size_t at = 0; at < line.size(); ++at) {
    if (line[at] == ';') break;
    if (line[at] == '(') {
      const std::size_t close = line.find(')', at);
      if (close == std::string_view::npos) break;
      at = close;
      continue;
    }
    out += line[at];
  }
  return out;
}

/// Calls f with each block of the program text: its lines, '%' lines left out, comments
/// taken out.
template <typename F>
void ForEachNcBlock(std::string_view text, F&& f) {
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (line.find('%') != std::string_view::npos) continue;
    f(WithoutComments(line));
  }
}

/// A coordinate word (X, Y, I, J, R) as written: its value and whether it had a point.
struct CoordinateWord {
  char letter;
  double value;
  bool point;
};

/// The words of a block in order, and its coordinate words.
void ReadWords(std::string_view line, std::vector<NcWord>& words, std::vector<CoordinateWord>& coordinates) {
  for (std::size_t at = 0; at < line.size();) {
    const char letter = WordLetter(line[at++]);
    if (letter == 0) continue;
    const std::size_t from = at;
    while (at < line.size() && IsNumberChar(line[at])) ++at;
    const std::string_view number = line.substr(from, at - from);
    const double value = ReadNumber(number);
    words.push_back({letter, value});
    if (letter == 'X' || letter == 'Y' || letter == 'I' || letter == 'J' || letter == 'R')
      coordinates.push_back({letter, value, number.find('.') != std::string_view::npos});
  }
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

void ArcMove(NcReaderState& st, Drawing& d, bool clockwise) {
  const Point2 s{st.currentX, st.currentY};
  const Point2 e = st.absolute ? Point2{st.hasX ? st.x : s.x, st.hasY ? st.y : s.y}
                               : Point2{s.x + st.x, s.y + st.y};
  if ((!st.hasX && !st.hasY) || e == s) {
    // A whole circle about the start and the centre offset.
    TheCurrentAttributes().lineType = kNcCutLineType;
    d.AddCircle(false, s.x + st.i, s.y + st.j, std::hypot(st.i, st.j));
    return;
  }
  Point2 c;
  double r = 0;
  if (st.hasR) {
    r = std::fabs(st.r);
    const double chord = Distance(s, e);
    if (std::fabs(chord - 2 * r) < kDiameterTolerance) {
      c = {(s.x + e.x) / 2, (s.y + e.y) / 2};
    } else {
      const Intersections meet = CircleCircleIntersection(s, r, e, r);
      if (meet.count < 1) {
        // The block still ends at its end point: later moves start from there.
        st.arcError = true;
        st.currentX = e.x;
        st.currentY = e.y;
        return;
      }
      // A positive R takes the arc of at most half a turn: the centre right of S→E for G02.
      const bool wantRight = clockwise ? st.r > 0 : st.r < 0;
      const Point2 p0 = meet.first, p1 = meet.count > 1 ? meet.second : meet.first;
      const bool p0Right = !IsLeftOfLine(s, e, p0);
      c = p0Right == wantRight ? p0 : p1;
    }
  } else {
    c = {s.x + st.i, s.y + st.j};
    r = std::hypot(st.i, st.j);
  }
  AddMoveArc(d, clockwise, c, r, s, e);
  st.currentX = e.x;
  st.currentY = e.y;
}

void Move(NcReaderState& st, Drawing& d) {
  if (st.motion >= 2) {
    ++st.moves;
    ArcMove(st, d, st.motion == 2);
    return;
  }
  const Point2 s{st.currentX, st.currentY};
  const Point2 e = st.absolute ? Point2{st.hasX ? st.x : s.x, st.hasY ? st.y : s.y}
                               : Point2{s.x + st.x, s.y + st.y};
  // A move to where the tool stands (G92 X Y does one) is no move.
  if (e != s) ++st.moves;
  AddMoveLine(d, st.motion == 0 ? kNcRapidLineType : kNcCutLineType, s, e);
  st.currentX = e.x;
  st.currentY = e.y;
}

}  // namespace

int ParseNcBlock(std::string_view line, NcReaderState& s) {
  s.words.clear();
  s.hasX = s.hasY = s.hasI = s.hasJ = s.hasR = false;
  s.x = s.y = s.i = s.j = s.r = 0;
  std::vector<CoordinateWord> coordinates;
  ReadWords(line, s.words, coordinates);
  // The block's unit applies to its own coordinates.
  if (HasG(s.words, 20)) s.inches = true;
  if (HasG(s.words, 21)) s.inches = false;
  const double unit = s.inches ? kMmPerInch : 1.0;
  const double increment = s.inches ? kInchIncrement : kMetricIncrement;
  for (const CoordinateWord& c : coordinates) {
    const double mm = c.value * (c.point || s.wholeUnits ? 1.0 : increment) * unit;
    switch (c.letter) {
      case 'X': s.x = mm; s.hasX = true; break;
      case 'Y': s.y = mm; s.hasY = true; break;
      case 'I': s.i = mm; s.hasI = true; break;
      case 'J': s.j = mm; s.hasJ = true; break;
      default: s.r = mm; s.hasR = true; break;
    }
  }
  return static_cast<int>(s.words.size());
}

bool NcProgramUsesDecimalPoint(std::string_view text) {
  bool found = false;
  ForEachNcBlock(text, [&](const std::string& block) {
    std::vector<NcWord> words;
    std::vector<CoordinateWord> coordinates;
    ReadWords(block, words, coordinates);
    if (HasG(words, 4)) return;
    for (const CoordinateWord& c : coordinates) found = found || c.point;
  });
  return found;
}

void ExecuteNcBlock(NcReaderState& s, Drawing& d) {
  for (const NcWord& w : s.words) {
    if (w.letter != 'G') continue;
    const double g = std::trunc(w.value);
    if (g >= 0 && g <= 3) s.motion = static_cast<int>(g);
    else if (g == 4) return;  // a dwell: nothing more of the block
    else if (g == 90) s.absolute = true;
    else if (g == 91) s.absolute = false;
    else if (g == 92) {
      s.currentX = s.hasX ? s.x : 0;
      s.currentY = s.hasY ? s.y : 0;
    }
  }
  for (const NcWord& w : s.words)
    if (w.letter == 'I' || w.letter == 'J' || w.letter == 'X' || w.letter == 'Y') {
      Move(s, d);
      return;
    }
}

void ReadNcProgramText(std::string_view text, Drawing& d) {
  NcReaderState s;
  s.wholeUnits = NcProgramUsesDecimalPoint(text);
  const int lineType = TheCurrentAttributes().lineType;
  bool arcErrorShown = false;
  // A program with more moves than the drawing holds stops at the limit with one message and
  // keeps what was drawn.
  const CapacityReportOnce once;
  ForEachNcBlock(text, [&](const std::string& block) {
    if (once.Reported()) return;
    if (ParseNcBlock(block, s) > 0) ExecuteNcBlock(s, d);
    if (s.arcError && !arcErrorShown) {
      TheUi().MessageBox(kNcArcErrorText, kSystemMessageCaption, MsgIcon::Warning, MsgButtons::Ok);
      arcErrorShown = true;
    }
    s.arcError = false;
  });
  TheCurrentAttributes().lineType = lineType;
  if (s.moves == 0) TheUi().MessageBox(kNcNoMoveText, kSystemMessageCaption, MsgIcon::Warning, MsgButtons::Ok);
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
