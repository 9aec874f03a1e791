// What the two BMI dialects share: opening the file, keeping the user's line type around the
// read, the one-time report of the entity limit, the messages of a wrong dialect, the
// conversion of values into the 32-bit words of dimensions and notes, and the entities both
// dialects build the same way (arcs given in degrees, angle dimensions from two legs).
#pragma once

#include <cstddef>
#include <cstring>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "document/EntityRecords.h"
#include "document/PlaneGeometry.h"
#include "exchange/BmiFile.h"
#include "exchange/BmiNumbers.h"
#include "exchange/PageElements.h"
#include "exchange/TextLineReader.h"
#include "platform/ChunkedOutput.h"

namespace orvel {

/// One line of a BMI file built in place in the output: texts and number fields, blanks to a
/// column, then CR LF. room is the most characters the line can have.
class BmiLine {
 public:
  /// A number that the field cannot hold as itself sets *unfit (when given).
  BmiLine(ChunkedOutput& out, std::size_t room, bool* unfit = nullptr)
      : out_(out), start_(out.Space(room + 2)), p_(start_), unfit_(unfit) {}
  BmiLine& Text(std::string_view text) {
    std::memcpy(p_, text.data(), text.size());
    p_ += text.size();
    return *this;
  }
  BmiLine& Char(char c) {
    *p_++ = c;
    return *this;
  }
  BmiLine& Real(double v) {
    if (unfit_ != nullptr && !FitsBmiReal(v)) *unfit_ = true;
    p_ = WriteBmiReal(p_, v);
    return *this;
  }
  BmiLine& Double(double v) {
    if (unfit_ != nullptr && !FitsBmiDouble(v)) *unfit_ = true;
    p_ = WriteBmiDouble(p_, v);
    return *this;
  }
  /// Blanks up to columns characters, CR LF; the line is written.
  void End(std::size_t columns = 0) {
    while (static_cast<std::size_t>(p_ - start_) < columns) *p_++ = ' ';
    *p_++ = '\r';
    *p_++ = '\n';
    out_.Advance(p_);
  }

 private:
  ChunkedOutput& out_;
  char* start_;
  char* p_;
  bool* unfit_;
};

/// The text of a pool string as the BMI files carry it: a TAB as a blank, and ended at its
/// first other control character, which would otherwise break the file's lines (*cut, when
/// given, tells whether it was).
std::string BmiText(const Drawing& drawing, std::int32_t index, bool* cut = nullptr);

/// What both writers share: lines ended with CR LF into the output, and the page's elements
/// between the lines of the file's head and tail frames. An element with a number its field
/// cannot hold as itself (NaN, an infinity, 1e100 in a field of two exponent digits) is taken
/// out whole and counted, since the saturated field would put it somewhere else.
class BmiTextWriter {
 public:
  /// Elements taken out for a number their fields cannot hold.
  int Skipped() const { return skipped_; }
  /// Elements of kinds the dialect does not carry, counted by EntityType.
  const std::map<int, int>& LeftOut() const { return leftOut_; }
  /// Elements written with a text cut at a control character the file cannot carry.
  int TextsCut() const { return textsCut_; }

 protected:
  BmiTextWriter(const Drawing& drawing, ChunkedOutput& out) : d_(drawing), out_(out) {}

  void Emit(std::string_view line) {
    char* p = out_.Space(line.size() + 2);
    std::memcpy(p, line.data(), line.size());
    p[line.size()] = '\r';
    p[line.size() + 1] = '\n';
    out_.Advance(p + line.size() + 2);
  }
  /// The whole file: head, visit(first) for each live element of page, tail.
  template <class Visit>
  void Frame(std::span<const char* const> head, int page, std::span<const char* const> tail,
             Visit&& visit) {
    for (const char* line : head) Emit(line);
    ForEachPageElement(d_, page, [&](std::int32_t first) {
      const std::size_t mark = out_.Mark();
      unfit_ = false;
      textCut_ = false;
      visit(first);
      if (unfit_) {
        out_.Rewind(mark);
        ++skipped_;
      } else if (textCut_) {
        ++textsCut_;
      }
      out_.Boundary();
    });
    for (const char* line : tail) Emit(line);
  }
  /// A line whose numbers are checked against their fields.
  BmiLine Line(std::size_t room) { return BmiLine(out_, room, &unfit_); }
  /// Notes a number formatted apart (into a text) that its field cannot hold.
  void Check(bool fits) { unfit_ = unfit_ || !fits; }
  /// Notes an element of a kind the dialect does not carry.
  void LeaveOut(int kind) { ++leftOut_[kind]; }
  /// The text of a pool string as the file carries it (BmiText), noting a text that was cut.
  std::string PoolText(std::int32_t index) {
    bool cut = false;
    std::string text = BmiText(d_, index, &cut);
    textCut_ = textCut_ || cut;
    return text;
  }

  const Drawing& d_;
  ChunkedOutput& out_;
  bool unfit_ = false;
  bool textCut_ = false;
  int skipped_ = 0;
  int textsCut_ = 0;
  std::map<int, int> leftOut_;
};

/// Said after a BMI file was written without the elements that held a number its fields cannot
/// hold (%d: how many).
inline constexpr const char* kBmiSkippedFormat =
    "ファイルに書けない値を持つ要素 %d 個は書き出しませんでした。";

/// Said after a BMI file was written without the elements of kinds its dialect does not carry
/// (%d: how many); a line naming each kind with its count follows.
inline constexpr const char* kBmiLeftOutKindsFormat =
    "この形式で書けない種類の要素 %d 個は書き出しませんでした。";

/// The line that names the kinds left out with their counts ("ハッチング 2 個、風船 1 個").
std::string BmiLeftOutKindsText(const std::map<int, int>& leftOut);

/// Said after a BMI file was written with elements whose text was cut at a control character
/// the file cannot carry (%d: how many).
inline constexpr const char* kBmiTextsCutFormat =
    "ファイルに書けない制御文字の所で文字列を切った要素 %d 個を書き出しました。";

/// After a write: when the file was written without elements, says once how many, those with
/// numbers their fields cannot hold and those of kinds the dialect does not carry; and, in the
/// same message, how many were written with their text cut.
void ReportBmiSkipped(ExportOutcome outcome, int skipped, const std::map<int, int>& leftOut,
                      int textsCut);

/// Characters of a line each dialect looks at.
inline constexpr std::size_t kBmiV1LineChars = 82;
inline constexpr std::size_t kBmiV4LineChars = 255;

/// A dialect's reading loop over the lines of a file.
using BmiLineParser = void (*)(Drawing& drawing, TextLineReader& lines, BmiReadResult& result);

/// Runs parse with the CurrentAttributes line type restored afterwards; counts what was added.
BmiReadResult RunBmiParser(Drawing& drawing, TextLineReader& lines, BmiLineParser parse);
/// Runs parse over the lines of bytes of at most maxChars characters.
BmiReadResult DecodeBmiWith(Drawing& drawing, std::span<const std::uint8_t> bytes,
                            std::size_t maxChars, BmiLineParser parse);
/// Opens path and runs parse over its lines of at most maxChars characters.
BmiReadResult ReadBmiFileWith(Drawing& drawing, const std::string& path, std::size_t maxChars,
                              BmiLineParser parse);

/// Whether another record may be appended: when the drawing is full, shows the capacity message
/// (once: the reading then ends) and marks the result.
bool RoomForBmiRecord(const Drawing& drawing, BmiReadResult& result);
/// The error box of a wrong dialect (error icon, the RunState caption).
void ShowBmiDialectError(const char* text, BmiReadResult& result);

/// A value as a 32-bit float word; nullopt when it does not fit a float.
std::optional<float> BmiFloatWord(double value);

/// Appends an arc given in degrees: the span is normalised first, so that an arc crossing 0°
/// (start above end) is kept as the counter-clockwise arc it describes.
std::int32_t AddBmiArc(Drawing& drawing, double cx, double cy, double r, double startDegrees,
                       double endDegrees);
/// The words 0-7 of an angle dimension (kind 20) whose legs run from p1 at α1 and from p2 at α2
/// (degrees): text point, the legs' intersection, the angles in radians and the leg lengths;
/// string words 10-12 are -1. nullopt when the legs are parallel or a value does not fit.
std::optional<EntityGeometry> BmiAngleDimension(Point2 text, Point2 p1, Point2 p2,
                                                double alpha1Degrees, double alpha2Degrees);

}  // namespace orvel
