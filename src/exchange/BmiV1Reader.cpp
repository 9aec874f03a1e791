// Reading "BMI V1.21": one routine per record keyword, each given the record's first line and
// reading its continuation lines itself. Fields are converted as the format's scanf conversions
// define them; a record whose fields do not convert adds nothing and reading goes on.
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "document/DocumentTolerance.h"
#include "document/Drawing.h"
#include "document/RunState.h"
#include "document/ShiftJisText.h"
#include "exchange/BmiCommon.h"
#include "exchange/BmiNumbers.h"
#include "exchange/FormattedInput.h"
#include "platform/SjisWidth.h"

namespace orvel {
namespace {

// Reads a V1.21 file line by line and appends an entity for each record it can convert. Run
// matches the first four characters of a line against a table of keywords and hands the line to
// that record's routine, which pulls its continuation lines from the same TextLineReader, so the
// reading position is shared between the loop and the routines. The line type travels through the
// global CurrentAttributes, and the result's limitReached flag ends the loop. Both public entry
// points run the same parser and differ in where the bytes come from.
constexpr int kR = kBmiRealColumns;
// Most points a curve record of the file may give; the rest of its point lines are passed over.
constexpr int kBmiMaxCurvePoints = 200;
// A curve of 20 points is stored as records of 8, 8 and 4 points.
constexpr int kCurveRecordPoints = 8;
// Column of the line-type character, and where the numbers of each record start.
constexpr std::size_t kLineTypeColumn = 7;
constexpr std::size_t kPointColumn = 4;
constexpr std::size_t kShapeColumn = 16;
constexpr std::size_t kCircleKindColumn = 19;
constexpr std::size_t kCircleColumn = 20;
constexpr std::size_t kEllipseFlagColumn = 59;
constexpr std::size_t kCurveCountColumn = 25;
constexpr std::size_t kCurveBlankedColumn = 28;
constexpr std::size_t kDimTypeColumn = 6;
constexpr std::size_t kDimFlagColumn = 16;
constexpr std::size_t kDimValueColumn = 44;
constexpr std::size_t kTextColumn = 4;
// Text ends are byte columns of the whole line, not of the text: 20 leaves a dimension text at
// most 16 bytes after column 4, and 43 leaves a note at most 39.
constexpr std::size_t kDimTextEnd = 20;
constexpr std::size_t kNoteFlagColumn = 16;
constexpr std::size_t kNoteAngleColumn = 24;
constexpr std::size_t kNoteValueColumn = 30;
constexpr std::size_t kNoteTextEnd = 43;
constexpr std::size_t kNoteBlankPairEnd = 42;

// A line too short for the column gives NUL, which matches no circle kind and reads as line type
// 0, so callers need no length check.
char CharAt(const std::string& line, std::size_t column) {
  return column < line.size() ? line[column] : '\0';
}

/// Reads N numbers from a column: reals "%12lE" (double) or floats "%12E" (float); nullopt
/// when one does not convert.
template <class T, std::size_t N>
std::optional<std::array<T, N>> Fields(const std::string& line, std::size_t column) {
  // The one FormattedInput carries its position from number to number, so the loop takes N
  // consecutive fields starting at column.
  FormattedInput in(line, column);
  std::array<T, N> v{};
  for (T& x : v) {
    std::optional<T> r;
    if constexpr (std::is_same_v<T, float>) r = in.Float(kR);
    else r = in.Real(kR);
    if (!r) return std::nullopt;
    x = *r;
  }
  return v;
}
template <std::size_t N>
auto Reals(const std::string& line, std::size_t column) { return Fields<double, N>(line, column); }
template <std::size_t N>
auto Floats(const std::string& line, std::size_t column) { return Fields<float, N>(line, column); }

/// A text from column 4 cut at byte column end (never inside a character), at its first pair
/// of blanks and at its first control character.
std::string RecordText(const std::string& line, std::size_t end) {
  // The cut at end comes before the first four bytes are removed, because end counts from the
  // start of the line. Without a pair of blanks find gives npos and substr keeps the whole text; a
  // line of four bytes or fewer gives an empty text.
  std::string text = CutShiftJis(line, end);
  text.erase(0, std::min(text.size(), kTextColumn));
  text = text.substr(0, text.find("  "));
  CutAtControl(text);
  return text;
}

// Reads one file from start to end. It keeps references, so the drawing, the line reader and the
// result must outlive it.
class V1Reader {
 public:
  V1Reader(Drawing& drawing, TextLineReader& lines, BmiReadResult& result)
      : d_(drawing), lines_(lines), result_(result) {}

  void Run() {
    using Handler = void (V1Reader::*)(std::string&);
    struct Record {
      std::string_view keyword;
      Handler read;
    };
    static constexpr Record kRecords[] = {
        {"PONT", &V1Reader::Point},     {"LINE", &V1Reader::Line},
        {"CIRC", &V1Reader::Circle},    {"ELPS", &V1Reader::Ellipse},
        {"SPLN", &V1Reader::Curve},     {"DIMI", &V1Reader::Dimension},
        {"SUPT", &V1Reader::Note},
    };
    std::string line;
    // limitReached is tested before Next because a curve can hit the limit inside its own routine,
    // after the check made below.
    while (!result_.limitReached && lines_.Next(line)) {
      // The marker is looked for anywhere in a line, but not in continuation lines, which the
      // record routines consume. Entities appended before it was met stay in the drawing.
      if (line.find(kBmiDoubleMarker) != std::string::npos) {
        ShowBmiDialectError(kBmiDoubleFormatText, result_);
        return;
      }
      // A line with an unknown keyword is passed over. That is also how reading recovers after a
      // routine gives up early: the lines it left unread come through here and are skipped unless
      // they begin with a keyword.
      const std::string_view key = std::string_view(line).substr(0, 4);
      for (const Record& r : kRecords) {
        if (key != r.keyword) continue;
        // This makes sure of room for one entity, which is enough for the routines that append
        // one; Curve checks again for its further records.
        if (!RoomForBmiRecord(d_, result_)) return;
        (this->*r.read)(line);
        break;
      }
    }
  }

 private:
  void SetLineType(const std::string& line) {
    // Set before the numbers are converted, so a damaged record changes the line type too. Points,
    // dimensions and notes do not call this and leave the value of an earlier record in place;
    // RunBmiParser restores the user's own afterwards.
    TheCurrentAttributes().lineType = BmiLineTypeFromChar(CharAt(line, kLineTypeColumn));
  }

  void Point(std::string& line) {
    if (const auto v = Reals<2>(line, kPointColumn)) d_.AddPoint(false, (*v)[0], (*v)[1]);
  }

  void Line(std::string& line) {
    SetLineType(line);
    if (const auto v = Reals<4>(line, kShapeColumn))
      d_.AddLine(false, (*v)[0], (*v)[1], (*v)[2], (*v)[3]);
  }

  void Circle(std::string& line) {
    SetLineType(line);
    // Kind '1' is a full circle with centre and radius; kind '2' has two more numbers, the start
    // and end angles in degrees. Other kinds add nothing.
    const char kind = CharAt(line, kCircleKindColumn);
    if (kind == '1') {
      if (const auto v = Reals<3>(line, kCircleColumn)) d_.AddCircle(false, (*v)[0], (*v)[1], (*v)[2]);
    } else if (kind == '2') {
      if (const auto v = Reals<5>(line, kCircleColumn))
        AddBmiArc(d_, (*v)[0], (*v)[1], (*v)[2], (*v)[3], (*v)[4]);
    }
  }

  void Ellipse(std::string& line) {
    SetLineType(line);
    const auto axes = Reals<3>(line, kShapeColumn);
    FormattedInput flagField(line, kEllipseFlagColumn);
    const auto flag = flagField.Int(1);
    std::string second;
    // The second line is taken only when the first converted; otherwise it is left to Run.
    if (!axes || !flag || !lines_.Next(second)) return;
    const auto p = Reals<6>(second, kPointColumn);
    // The flag is tested after the second line was read, so an ellipse with another flag is
    // consumed whole but adds nothing.
    if (!p || *flag != 0) return;
    const double cx = (*p)[0], cy = (*p)[1];
    auto direction = [&](double x, double y) {
      // atan2 gives -π to π; negative angles are raised by a full turn so that start and end can
      // be compared.
      const double a = std::atan2(y - cy, x - cx);
      return a < 0 ? a + kTwoPi : a;
    };
    // The file gives full axis lengths, halved here, and the rotation in degrees. The span starts
    // as a full turn and stays so when the start and end points lie in the same direction from the
    // centre.
    EllipseGeometry e{cx, cy, DegToRad((*axes)[2]), (*axes)[0] / 2, (*axes)[1] / 2, 0, kTwoPi};
    const double start = direction((*p)[2], (*p)[3]);
    const double end = direction((*p)[4], (*p)[5]);
    if (std::fabs(end - start) >= kGeometryEpsilon) {
      // Start is moved back a turn when it lies above end, so the span runs counter-clockwise. The
      // directions are measured in the drawing, the stored angles from the ellipse's rotated axis:
      // start 270°, end 90° and rotation 30° become -90° to 90°, then -120° to 60°.
      e.start = end < start ? start - kTwoPi : start;
      e.start -= e.rotation;
      e.end = end - e.rotation;
    }
    d_.AddEllipse(false, e);
  }

  void Curve(std::string& line) {
    SetLineType(line);
    // The count takes columns 25 to 27, but a scanf width does not include leading blanks: "  8"
    // followed by a "1" in column 28 would read as 81. Blanking that column ends the number.
    if (line.size() > kCurveBlankedColumn) line[kCurveBlankedColumn] = ' ';
    FormattedInput countField(line, kCurveCountColumn);
    const auto n = countField.Int(3);
    if (!n) return;
    // A count of zero or less runs no loop below and adds nothing.
    const int count = std::min(*n, kBmiMaxCurvePoints);
    std::string pointLine;
    // A curve of two points is stored as a plain line.
    if (count == 2) {
      std::optional<std::array<double, 2>> a, b;
      if (lines_.Next(pointLine)) a = Reals<2>(pointLine, kPointColumn);
      if (a && lines_.Next(pointLine)) b = Reals<2>(pointLine, kPointColumn);
      if (a && b) d_.AddLine(false, (*a)[0], (*a)[1], (*b)[0], (*b)[1]);
      return;
    }
    // The count before the curve, to which a failure further on returns, dropping the records
    // already stored.
    const std::int32_t first = d_.Count();
    std::vector<FloatPoint> record;
    for (int k = 0; k < count; ++k) {
      std::optional<std::array<double, 2>> p;
      if (lines_.Next(pointLine)) p = Reals<2>(pointLine, kPointColumn);
      std::optional<float> x, y;
      // A missing line, a number that does not convert and a value too large for a float all leave
      // x or y empty and lead to the same undoing.
      if (p) x = BmiFloatWord((*p)[0]), y = BmiFloatWord((*p)[1]);
      if (!x || !y) {
        d_.SetCount(first);  // a curve is whole or not at all
        return;
      }
      record.push_back({*x, *y});
      const bool last = k == count - 1;
      // A record is stored when it holds eight points or the curve ends, so the last one may be
      // shorter; all but the last are marked as continuing.
      if (record.size() < kCurveRecordPoints && !last) continue;
      if (!RoomForBmiRecord(d_, result_)) {
        d_.SetCount(first);
        return;
      }
      StoreCurveRecord(record, !last);
      record.clear();
    }
  }

  // Curve records are written straight into the entity arrays, as the curve command does.
  void StoreCurveRecord(const std::vector<FloatPoint>& points, bool continues) {
    const CurrentAttributes& attrs = TheCurrentAttributes();
    const std::int32_t i = d_.Count();
    EntityHeader h;
    h.SetType(kEntityCurve);
    h.SetPage(d_.CurrentPage());
    h.SetLineType(attrs.lineType);
    // A pen of -1 stands for the automatic pen, replaced here by the drawing's setting for lines.
    h.SetPen(attrs.pen == -1 ? d_.Settings().autoPenLine : attrs.pen);
    h.SetChainCount(static_cast<int>(points.size()));
    h.SetContinues(continues);
    EntityGeometry g;
    for (std::size_t k = 0; k < points.size(); ++k) SetCurvePoint(g, static_cast<int>(k), points[k]);
    // The slot just past the end is filled before SetCount makes it part of the drawing. The
    // caller must have checked for room.
    d_.Header(i) = h;
    d_.Geometry(i) = g;
    d_.State(i) = EntityState{};
    d_.SetCount(i + 1);
  }

  void Dimension(std::string& line) {
    FormattedInput typeField(line, kDimTypeColumn);
    FormattedInput flagField(line, kDimFlagColumn);
    const auto type = typeField.Int(2);
    const auto flag = flagField.Int(2);
    const auto head = Floats<3>(line, kDimValueColumn);
    if (!type || !flag || !head) return;
    const int t = *type;
    const bool known = (t >= 1 && t <= 3) || t == 5 || t == 6 || t == 7 || t == 9 || t == 10 || t == 11;
    std::string second;
    // An unknown type returns before the second line is read.
    if (!known || !lines_.Next(second)) return;

    EntityGeometry g;
    g.SetF(0, (*head)[0]);
    g.SetF(1, (*head)[1]);
    int kind = 0;
    // Index of the geometry word that takes the text's pool index. The branches change it where
    // their kind keeps the text elsewhere, and list in noStrings the string words that get -1, for
    // no string.
    int textWord = 10;
    std::vector<int> noStrings;
    if (t <= 3) {
      const auto v = Floats<6>(second, kPointColumn);
      if (!v) return;
      for (int w = 0; w < 6; ++w) g.SetF(2 + w, (*v)[w]);
      kind = kEntityLinearDim;
      noStrings = {11, 12};
    } else if (t == 5 || t == 6) {
      const auto v = Floats<3>(second, kPointColumn);
      if (!v) return;
      for (int w = 0; w < 3; ++w) g.SetF(2 + w, (*v)[w]);
      // Type 5 becomes kind 18 and type 6 kind 19.
      kind = t + 13;
      textWord = 8;
      noStrings = {9, 10};
    } else if (t == 7) {
      const auto v = Reals<6>(second, kPointColumn);
      if (!v) return;
      const auto angle = BmiAngleDimension({(*head)[0], (*head)[1]}, {(*v)[0], (*v)[1]},
                                           {(*v)[2], (*v)[3]}, (*v)[4], (*v)[5]);
      if (!angle) return;
      // Replaces the whole geometry, including the text point set above. Words 10 to 12 arrive as
      // -1, so noStrings stays empty and word 10 receives the text below.
      g = *angle;
      kind = kEntityAngleDim;
    } else if (t == 9 || t == 10) {
      const auto v = Floats<4>(second, kPointColumn);
      if (!v) return;
      // The file's first pair goes to words 4 and 5, its second to words 2 and 3.
      const int words[4] = {4, 5, 2, 3};
      for (int w = 0; w < 4; ++w) g.SetF(words[w], (*v)[w]);
      g.SetF(6, (*head)[2]);
      kind = t == 9 ? kEntityProgressiveXDim : kEntityProgressiveYDim;
      textWord = 9;
      noStrings = {10, 11};
    } else {  // 11: chamfer
      const auto v = Floats<4>(second, kPointColumn);
      if (!v) return;
      const int words[4] = {2, 3, 6, 7};
      for (int w = 0; w < 4; ++w) g.SetF(words[w], (*v)[w]);
      // Words 4 and 5 are the first pair plus the second: 10, 20 and 5, 5 give 15, 25.
      g.SetF(4, g.F(2) + g.F(6));
      g.SetF(5, g.F(3) + g.F(7));
      kind = kEntityChamferDim;
      noStrings = {11, 12};
    }
    std::string textLine;
    // A nonzero flag means one more line before the text; it is read and overwritten by the next
    // read.
    if (*flag != 0 && !lines_.Next(textLine)) return;  // line 3
    if (!lines_.Next(textLine)) return;
    std::string text = RecordText(textLine, kDimTextEnd);
    if (kind == kEntityAngleDim) {
      // The file writes the degree sign as "!".
      if (const auto bang = text.find('!'); bang != std::string::npos) text[bang] = '\xDF';
    }
    for (int w : noStrings) g.SetI(w, -1);
    // The text is pooled after every check has passed, so a refused dimension leaves no string
    // behind.
    g.SetI(textWord, d_.AddPoolString(text));
    d_.AddDimension(kind, false, g);
  }

  void Note(std::string& line) {
    FormattedInput flagField(line, kNoteFlagColumn);
    FormattedInput angleField(line, kNoteAngleColumn);
    const auto flag = flagField.Int(4);
    const auto angle = angleField.Int(6);
    const auto v = Floats<3>(line, kNoteValueColumn);
    if (!flag || !angle || !v) return;
    std::string textLine;
    // Here a flag of zero announces the extra line, the reverse of a dimension.
    if (*flag == 0 && !lines_.Next(textLine)) return;
    if (!lines_.Next(textLine)) return;
    // A NUL before a blank stands for the full-width blank.
    for (std::size_t i = 0; i < kNoteBlankPairEnd && i + 1 < textLine.size(); ++i) {
      if (textLine[i] == '\0' && textLine[i + 1] == ' ') {
        textLine[i] = '\x81';
        textLine[i + 1] = '\x40';
      }
    }
    EntityGeometry g;
    g.SetF(0, (*v)[1]);
    g.SetF(1, (*v)[2]);
    // The angle is an integer in tenths of a degree: 455 is 45.5°, stored in radians.
    g.SetF(2, static_cast<float>(DegToRad(*angle / 10.0)));
    // The first of the three numbers goes to word 3; the other two are words 0 and 1.
    g.SetF(3, (*v)[0]);
    g.SetI(4, d_.AddPoolString(RecordText(textLine, kNoteTextEnd)));
    d_.AddText(kEntityNote, false, g);
  }

  Drawing& d_;
  TextLineReader& lines_;
  BmiReadResult& result_;
};

// Has the signature of BmiLineParser, so the shared code can open the lines and restore the line
// type around it.
void ParseBmiV1(Drawing& drawing, TextLineReader& lines, BmiReadResult& result) {
  V1Reader(drawing, lines, result).Run();
}

}  // namespace

BmiReadResult DecodeBmiV1(Drawing& drawing, std::span<const std::uint8_t> bytes) {
  return DecodeBmiWith(drawing, bytes, kBmiV1LineChars, ParseBmiV1);
}

BmiReadResult ReadBmiV1(Drawing& drawing, const std::string& path) {
  return ReadBmiFileWith(drawing, path, kBmiV1LineChars, ParseBmiV1);
}

}  // namespace orvel
