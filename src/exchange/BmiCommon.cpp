// Shared parts of the BMI readers and writers.
#include "exchange/BmiCommon.h"

#include <cfloat>
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "document/Drawing.h"
#include "document/RunState.h"
#include "platform/FileBytes.h"
#include "platform/SjisWidth.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

// Distance of the second point that gives a leg its direction.
constexpr double kLegProbe = 100.0;

// unique_ptr does not call its deleter for a null pointer, so a failed open closes nothing.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

// The frame around each parser, for files and for bytes in memory. The current line type is shared
// by the whole program and a parser may change it, so it is put back afterwards. The added count
// comes from the drawing: 120 elements before and 135 after give 15.
BmiReadResult RunBmiParser(Drawing& drawing, TextLineReader& lines, BmiLineParser parse) {
  CurrentAttributes& attrs = TheCurrentAttributes();
  const int lineType = attrs.lineType;
  const std::int32_t before = drawing.Count();
  BmiReadResult result;
  result.opened = true;
  parse(drawing, lines, result);
  attrs.lineType = lineType;
  result.added = drawing.Count() - before;
  return result;
}

BmiReadResult DecodeBmiWith(Drawing& drawing, std::span<const std::uint8_t> bytes,
                            std::size_t maxChars, BmiLineParser parse) {
  TextLineReader lines(bytes, maxChars);
  return RunBmiParser(drawing, lines, parse);
}

BmiReadResult ReadBmiFileWith(Drawing& drawing, const std::string& path, std::size_t maxChars,
                              BmiLineParser parse) {
  // Only a regular file is opened: a FIFO would block here, a device might never end.
  std::string why;
  std::unique_ptr<std::FILE, FileCloser> file(OpenRegularFileStream(path, &why));
  // The result returned here lacks the opened mark, which RunBmiParser sets; that tells this case
  // from a file that was read but added nothing.
  if (!file) {
    ShowWarning(std::string(kBmiCannotOpenText) + "\n" + why);  // and why
    return {};
  }
  // The reader works on the stream that file owns. Being declared after it, the reader is
  // destroyed first.
  TextLineReader lines(file.get(), maxChars);
  TheUi().SetBusyCursor(true);
  BmiReadResult result = RunBmiParser(drawing, lines, parse);
  TheUi().SetBusyCursor(false);
  return result;
}

// Asked before an element is added. With a limit of 1000, a count of 999 passes; at 1000 the user
// is told and limitReached is set for the caller.
bool RoomForBmiRecord(const Drawing& drawing, BmiReadResult& result) {
  if (drawing.Count() < drawing.Limits().entityLimit) return true;
  ReportCapacityExceeded();
  result.limitReached = true;
  return false;
}

void ShowBmiDialectError(const char* text, BmiReadResult& result) {
  TheUi().Notice(text, TheRunState().messageCaption, MsgIcon::Error);
  result.wrongDialect = true;
}

std::optional<float> BmiFloatWord(double value) {
  // The range is checked before the cast, because converting a double beyond float's range is
  // undefined. 1e39 is refused, as are NaN and the infinities.
  if (!std::isfinite(value) || std::fabs(value) > FLT_MAX) return std::nullopt;
  return static_cast<float>(value);
}

std::int32_t AddBmiArc(Drawing& drawing, double cx, double cy, double r, double startDegrees,
                       double endDegrees) {
  double start = DegToRad(startDegrees);
  double end = DegToRad(endDegrees);
  // Adjusts both angles in place, so it belongs between the conversion to radians and AddArc.
  NormalizeArcSpan(start, end);
  return drawing.AddArc(false, cx, cy, r, start, end);
}

// The vertex is not given, so it is found where the two legs meet. For p1 (10, 0) at 180 degrees
// and p2 (0, 5) at 270 degrees it is (0, 0), and the stored distances are 10 and 5. The angles are
// stored in radians.
std::optional<EntityGeometry> BmiAngleDimension(Point2 text, Point2 p1, Point2 p2,
                                                double alpha1Degrees, double alpha2Degrees) {
  const double a1 = DegToRad(alpha1Degrees);
  const double a2 = DegToRad(alpha2Degrees);
  const auto vertex =
      LineLineIntersection(p1, {p1.x + kLegProbe * std::cos(a1), p1.y + kLegProbe * std::sin(a1)},
                           p2, {p2.x + kLegProbe * std::cos(a2), p2.y + kLegProbe * std::sin(a2)});
  // Parallel legs have no vertex, so there is no dimension to make.
  if (!vertex) return std::nullopt;
  const double values[8] = {text.x, text.y, vertex->x, vertex->y, a1, a2,
                            Distance(*vertex, p1), Distance(*vertex, p2)};
  EntityGeometry g;
  for (int w = 0; w < 8; ++w) {
    const auto word = BmiFloatWord(values[w]);
    // One value that does not fit a float drops the whole dimension, not just that word.
    if (!word) return std::nullopt;
    g.SetF(w, *word);
  }
  for (int w = 10; w <= 12; ++w) g.SetI(w, -1);
  return g;
}

namespace {

/// An element kind as the commands that make it name it.
const char* KindName(int kind) {
  // Kinds that share a name here are added up in BmiLeftOutKindsText, and that includes all kinds
  // without a case, which read その他.
  switch (kind) {
    case kEntityPoint: return "点";
    case kEntityLine: return "直線";
    case kEntityCircle: return "円";
    case kEntityArc: return "円弧";
    case kEntitySymbol: return "シンボル";
    case kEntityEllipse: return "楕円";
    case kEntityCurve: return "曲線";
    case kEntityHatching: return "ハッチング";
    case kEntityLinearDim: return "長さ寸法";
    case kEntityChamferDim: return "面取寸法";
    case kEntityRadiusDim: return "半径寸法";
    case kEntityDiameterDim: return "直径寸法";
    case kEntityAngleDim: return "角度寸法";
    case kEntityCoordinateDim: return "座標寸法";
    case kEntityAutoDim: return "自動寸法";
    case kEntityProgressiveXDim:
    case kEntityProgressiveYDim: return "基準寸法";
    case kEntityNote: return "注記";
    case kEntityLeaderNote: return "引出し注記";
    case kEntityArrow: return "矢";
    case kEntityArrowOneBend: return "2線矢";
    case kEntityArrowTwoBends: return "3線矢";
    case kEntityBalloon: return "風船";
    default: return "その他";
  }
}

}  // namespace

std::string BmiLeftOutKindsText(const std::map<int, int>& leftOut) {
  // Kinds of one name (the two progressive dimensions) are counted together.
  std::vector<std::pair<std::string, int>> named;
  // Names keep the order in which their first kind comes in the map. With 2 and 3 of the two
  // progressive kinds, the text reads 基準寸法 5 個.
  for (const auto& [kind, count] : leftOut) {
    const std::string name = KindName(kind);
    auto same = std::find_if(named.begin(), named.end(), [&](const auto& n) { return n.first == name; });
    if (same != named.end()) same->second += count;
    else named.emplace_back(name, count);
  }
  std::string text;
  for (const auto& [name, count] : named)
    text += (text.empty() ? "" : "、") + name + " " + std::to_string(count) + " 個";
  return text;
}

void ReportBmiSkipped(ExportOutcome outcome, int skipped, const std::map<int, int>& leftOut,
                      int textsCut) {
  // Counts of what was skipped or cut matter only for a file that was written.
  if (outcome != ExportOutcome::Written) return;
  // The sum is wider than the single counts, so adding many of them does not overflow an int.
  long long kinds = 0;
  for (const auto& entry : leftOut) kinds += entry.second;
  const std::string values = skipped > 0 ? CountedText(kBmiSkippedFormat, skipped) : "";
  const std::string notCarried =
      kinds > 0 ? CountedText(kBmiLeftOutKindsFormat, kinds) + "\n" + BmiLeftOutKindsText(leftOut) : "";
  const std::string cut = textsCut > 0 ? CountedText(kBmiTextsCutFormat, textsCut) : "";
  // Up to three findings share one warning, and with none of them no box opens.
  if (!values.empty() || !notCarried.empty() || !cut.empty())
    ShowWarning(JoinLines({values, notCarried, cut}));
}

std::string BmiText(const Drawing& drawing, std::int32_t index, bool* cut) {
  std::string text = drawing.GetPoolString(index);
  // The records' columns are blanks, and a TAB among them would end the text for the readers:
  // it goes as the blank it shows. No byte of a double-byte character is a TAB.
  std::replace(text.begin(), text.end(), '\t', ' ');
  // Measured after the TABs were replaced, which keeps the length, so cut reports only what
  // CutAtControl removed. A text whose only control characters are TABs comes back whole with cut
  // false.
  const std::size_t whole = text.size();
  CutAtControl(text);
  if (cut != nullptr) *cut = text.size() != whole;
  return text;
}

}  // namespace orvel
