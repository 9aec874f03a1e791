// The plot page writer: turns the drawing of a window, laid out on its current page, into a
// plot file of plotter commands in the language of the plotter definition file (HP-GL, GP-GL
// or IP-M), clipped to the plot area of the page's paper and sorted into seventeen pen passes
// so that the plotter changes pens as seldom as possible. PlotWriter holds the PlotterState
// of one plot and writes the primitives; PlotPage runs the whole page. The plot file is text
// with CR LF line ends, as the system's plot files are.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/Drawing.h"
#include "document/PlaneGeometry.h"
#include "output/OutputShapes.h"
#include "output/PlotterDefinition.h"
#include "platform/ChunkedOutput.h"

namespace orvel {

/// Program-wide: the language and unit of the last definition file read; GP-GL and 0.025 mm
/// after start-up. A file that does not name them keeps these.
struct PlotterGlobals {
  PlotterLanguage language = kGpGl;
  double gdu = 0.025;
};
PlotterGlobals& ThePlotterGlobals();

/// Line-type memory value that forces the next selection to be written.
inline constexpr std::uint8_t kForcedLineType = 77;
inline constexpr std::uint8_t kNoSelection = 255;
inline constexpr int kPlotPassCount = 17;

/// The plot area in paper millimetres (5 mm inside the sheet edge).
struct PlotArea {
  double xMin = 5, xMax = 0, yMin = 5, yMax = 0;
};
/// The area of a paper code (0-4 A0-A4) and orientation byte (0 landscape); other codes have
/// no paper block and an open area.
PlotArea PlotAreaFor(int paper, int orientation);

/// What the plot written so far leaves for the next element: the pen selected, the line-type
/// memories and where the pen stands.
struct PlotPenState {
  int pen = kNoSelection;
  std::uint8_t lineMemory = kNoSelection;
  std::uint8_t circleMemory = kNoSelection;
  std::uint8_t symbolMemory = kNoSelection;
  Point2 last{};
  /// Equal when the next element writes the same commands after either: every use of the
  /// position compares it, so an unknown one (NaN) equals another unknown one.
  bool operator==(const PlotPenState& o) const {
    auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    return pen == o.pen && lineMemory == o.lineMemory && circleMemory == o.circleMemory &&
           symbolMemory == o.symbolMemory && same(last.x, o.last.x) && same(last.y, o.last.y);
  }
};

class PlotWriter {
 public:
  /// Resets the state for a page of doc (OpenPlotterDefinition's first step) and takes the
  /// language and unit from the globals; the plot goes into out.
  PlotWriter(const Drawing& doc, const PlotterDefinition& def, ChunkedOutput& out);
  /// The same with an output of its own (kept whole).
  PlotWriter(const Drawing& doc, const PlotterDefinition& def);
  PlotWriter(const PlotWriter&) = delete;
  PlotWriter& operator=(const PlotWriter&) = delete;

  /// Appends text as a text-mode stream stores it: each line feed becomes CR LF.
  void Write(std::string_view text);

  /// Around the commands of one element (element -1: a title frame): an element with a
  /// coordinate the plotter cannot take (outside a plotter unit's 32 bits, or no number) is
  /// taken out again whole, the writer's state as it was before it; EndElement is then false
  /// and the element is listed in Skipped().
  void BeginElement(std::int32_t element);
  bool EndElement();
  /// The elements taken out, in the order met (an element of several passes once per pass).
  const std::vector<std::int32_t>& Skipped() const { return skipped_; }
  void AddSkipped(std::int32_t element) { skipped_.push_back(element); }

  void SetPassPen(int pen) { passPen_ = pen; }
  PlotPenState State() const { return {currentPen_, lineMemory_, circleMemory_, symbolMemory_, last_}; }
  void SetState(const PlotPenState& s) {
    currentPen_ = s.pen, lineMemory_ = s.lineMemory, circleMemory_ = s.circleMemory;
    symbolMemory_ = s.symbolMemory, last_ = s.last;
  }
  int PassPen() const { return passPen_; }
  PlotterLanguage Language() const { return language_; }

  // Plotter state operations.
  // Inline: every segment asks, and the pen or line type seldom changes.
  void SelectPen(int pen) {
    if (pen != currentPen_) WritePen(pen);
  }
  void SelectLineType(int lineType) {
    if (PlottedLineType(lineType) != lineMemory_ || lineMemory_ == kForcedLineType) WriteLineType(lineType);
  }
  void SelectCircleLineType(int lineType);
  /// Millimetres to plotter units, rounded half up; far-off values saturate.
  std::int32_t MmToUnits(double mm) const {
    // Through the reciprocal (40 or 10 exactly): a length on a unit's half, such as 10.0125 mm
    // at 0.025, then rounds up as its decimal value says rather than down by a binary hair.
    const double v = mm * unitsPerMm_ + 0.5;
    // Clipped coordinates always fit; a label origin far off the sheet saturates.
    if (!(v > std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
    if (v >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v);
  }
  /// MmToUnits of a coordinate written: one that saturates (or is no number) takes the
  /// element it belongs to out.
  std::int32_t Units(double mm) {
    const double v = mm * unitsPerMm_;
    if (!(std::fabs(v) < kLargestUnits)) overflow_ = true;
    return MmToUnits(mm);
  }
  /// A coordinate of IP-M in millimetres with two decimals, checked as Units checks it.
  std::string Mm(double mm);
  static std::int32_t ToTenths(double degrees);
  Point2 PageToPlotMm(double wx, double wy) const;
  int Outcode(double x, double y) const {
    int code = x < area_.xMin ? 1 : x > area_.xMax ? 2 : 0;
    code += y < area_.yMin ? 4 : y > area_.yMax ? 8 : 0;
    return code;
  }
  const PlotArea& Area() const { return area_; }

  // Primitives in paper millimetres; a line type of 255 leaves the line type as it is.
  void Segment(int pen, int lineType, double x1, double y1, double x2, double y2);
  void CircleOut(int pen, int lineType, double cx, double cy, double r);
  void ArcOut(int pen, int lineType, double cx, double cy, double r, double start, double end);
  /// 0 ≤ start ≤ end ≤ 2π: the pieces of the arc inside the plot area.
  void ArcClipped(int pen, int lineType, double cx, double cy, double r, double start, double end);

  // Primitives in drawing coordinates, mapped through the current page.
  void Line(int pen, int lineType, double x1, double y1, double x2, double y2);
  void Circle(int pen, int lineType, double cx, double cy, double r);
  void Arc(int pen, int lineType, double cx, double cy, double r, double start, double end);
  void Text(bool slanted, int pen, double x, double y, double angle, double height,
            std::string_view sjis);

  /// Whole elements; curve and hatching leave index on their chain's last record.
  void Symbol(OutputFiles& files, std::string_view name, double x, double y, double angle,
              double scale);
  void Ellipse(int pen, int lineType, const EllipseGeometry& e);
  void Curve(int& index, int pen, int lineType);
  void Hatch(int& index, int pen, int lineType);
  void TitleFrame(const TitleFrameContent& frame);
  void Annotation(int index);

  /// Selects pen 0 and copies the "#EXIT" block.
  void WriteExit();

 private:
  /// Line types 6 and above come only from symbol records; they plot as solid lines.
  static int PlottedLineType(int lineType) { return lineType >= 5 ? 0 : lineType; }
  void WritePen(int pen);
  void WriteLineType(int lineType);
  /// Cuts the segment to the plot area; false when none of it is inside or it is not finite.
  bool ClipSegment(double& x1, double& y1, double& x2, double& y2) const;
  void ArcCommand(double cx, double cy, double r, double start, double end);
  void MoveTo(double x, double y);
  /// Parts written straight into the output, one after another: literals (their lengths
  /// constants), integers and numbers with two decimals (PlotFixed2); line ends are CR LF.
  template <class... Parts>
  void Put(const Parts&... parts);
  /// "<a>x,y<b>" with x, y in plotter units.
  template <std::size_t A, std::size_t B>
  void AppendPair(const char (&a)[A], std::int32_t x, std::int32_t y, const char (&b)[B]) {
    Put(a, x, ",", y, b);
  }

  const Drawing& doc_;
  /// Plotter units a coordinate stays below (what 32 bits hold, less the half a rounding adds).
  static constexpr double kLargestUnits = 2147483647.0 - 1;

  const PlotterDefinition& def_;
  PlotterLanguage language_;
  double gdu_;
  double unitsPerMm_;
  const PageRecord& page_;
  ChunkedOutput ownOutput_;
  ChunkedOutput& out_;
  // Where the pen stands (LastPlotPoint). A label leaves it at the label's end, which the
  // writer does not compute: NaN then, so the next element's start differs and gets its
  // pen-up move.
  Point2 last_;
  PlotArea area_;
  std::uint8_t lineMemory_ = kNoSelection;
  std::uint8_t circleMemory_ = kNoSelection;
  std::uint8_t symbolMemory_ = kNoSelection;
  int passPen_ = 0;
  int currentPen_ = kNoSelection;
  // The element being written: where its commands start, the state before it, whether a
  // coordinate of it overflowed.
  bool inElement_ = false;
  bool overflow_ = false;
  std::int32_t element_ = 0;
  std::size_t elementMark_ = 0;
  PlotPenState elementState_;
  std::vector<std::int32_t> skipped_;
};

/// Elements (and title frames) one thread plots at a time when a page has more than that: the
/// chunks are plotted on the cores the process may use (with this default, only where it
/// may use more than one) and joined into the same plot as one thread makes.
inline constexpr std::size_t kPlotChunkSteps = 4096;

struct PlotOptions {
  OutputFilter filter;
  /// Chunk length; 0 plots every element on this thread.
  std::size_t chunkSteps = kPlotChunkSteps;
  /// Path of the definition file; empty: PLOTTER/ + the PlotterFile setting below the program
  /// folder.
  std::string definitionPath;
};

/// Writes the plot of the current page into out: the "ES" line, the "#INIT" and paper blocks,
/// the seventeen pen passes and the "#EXIT" block. false after the message when the definition
/// file is missing or damaged, or is not HP-GL while hpglOnly is set. Elements with a
/// coordinate the plotter cannot take are left out and counted (kOutOfRangeSkippedFormat, shown
/// once the plot is written).
bool WritePlotPage(ChunkedOutput& out, const Drawing& doc, bool hpglOnly, const PlotOptions& options);
/// The plot of the current page as bytes: the "ES" line, the "#INIT" and paper blocks, the
/// seventeen pen passes and the "#EXIT" block. nullopt after the message when the definition
/// file is missing or damaged, or is not HP-GL while hpglOnly is set.
std::optional<std::string> PlotPageBytes(const Drawing& doc, bool hpglOnly, const PlotOptions& options);

/// Writes the plot of the current page to path (into a temporary file as it is made, then
/// renamed, so a failed plot never leaves a half-written file); a file the user may not write
/// is refused before the plot is made. True when the file was written completely.
bool PlotPage(const Drawing& doc, const std::string& path, bool hpglOnly, const PlotOptions& options);

/// Warning texts of the plot.
inline constexpr const char* kPlotFileNotCreatedText = "テンポラリーフアイルが作れません";
inline constexpr const char* kDefinitionMissingFormat = "[%s] が見つかりません";
inline constexpr const char* kNotHpglText = "プロッター定義ファイルがＨＰ－ＧＬと違います\n出力を中止します。";
inline constexpr const char* kDefinitionDamagedFormat = "[%s] はプロッター定義ファイルとして読めません";

}  // namespace orvel
