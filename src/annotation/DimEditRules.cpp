// The dimension text editor's rules.
#include "annotation/DimEditRules.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "annotation/DimensionSteps.h"
#include "annotation/DimensionText.h"
#include "annotation/DimensionWords.h"
#include "document/ShiftJisText.h"
#include "document/UndoJournal.h"
#include "platform/Encoding.h"
#include "platform/NumberFormat.h"
#include "platform/Ui.h"

namespace orvel {
namespace {

// Decimals of the measured value in the read-only field.
constexpr int kRealDataCode = 5;
constexpr double kEditInt64Limit = 9223372036854775808.0;

const std::string& PlusMinusMark() {
  static const std::string mark = Utf8ToCp932("±");
  return mark;
}

// Byte offsets of the characters of a Shift-JIS text (a lead byte and its trail byte are one).
std::vector<std::size_t> CharStarts(const std::string& s) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < s.size();) {
    starts.push_back(i);
    i += IsSjisLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
  }
  return starts;
}

// Byte offset of the first occurrence of mark starting on a character boundary, or npos.
std::size_t FindChar(const std::string& s, const std::string& mark) {
  for (std::size_t start : CharStarts(s))
    if (s.compare(start, mark.size(), mark) == 0) return start;
  return std::string::npos;
}

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

void Beep() { TheUi().Beep(); }

std::string Whole(double v) {
  const double t = std::trunc(v);
  if (!(std::fabs(t) < kEditInt64Limit)) return "0";
  return std::to_string(static_cast<std::int64_t>(t));
}

// What OK writes into one text word: the word's index, and the text to add when it changes.
struct TextChange {
  int word = -1;
  bool changed = false;
  std::string text;
};

}  // namespace

std::string Conv60Text(double v) {
  const double d = std::trunc(v);
  const double f = v - d;
  const double m = std::trunc(f * 60);
  const double g = f * 60 - m;
  const double s = std::trunc(g * 60 + 0.5);
  // The two-byte marks of degrees, minutes and seconds.
  static const std::string degree = Utf8ToCp932("°"), minute = Utf8ToCp932("′"),
                           second = Utf8ToCp932("″");
  return Whole(d) + degree + Whole(m) + minute + Whole(s) + second;
}

void DimEditRules::FormShow(const Drawing& drawing, std::int32_t index) {
  index_ = index;
  kind_ = drawing.IsEntity(index) ? drawing.Header(index).Type() : -1;
  record_ = drawing.IsEntity(index) ? drawing.Geometry(index) : EntityGeometry{};
  dimText.clear();
  dimExt.clear();
  dimExtEnabled = false;
  hiLimit.clear();
  loLimit.clear();
  hiLimitEnabled = loLimitEnabled = true;
  realData.clear();
  const DimensionTextWords w = TextWordsOf(kind_);
  if (w.text < 0) return;
  dimText = drawing.GetPoolString(record_.I(w.text));
  if (w.value >= 0) realData = FormatFixed(record_.DW(w.value), kRealDataCode);
  if (w.second >= 0) {
    dimExtEnabled = true;
    dimExt = drawing.GetPoolString(record_.I(w.second));
  }
  hiLimitEnabled = w.upper >= 0;
  loLimitEnabled = w.lower >= 0;
  if (hiLimitEnabled) hiLimit = drawing.GetPoolString(record_.I(w.upper));
  if (loLimitEnabled) loLimit = drawing.GetPoolString(record_.I(w.lower));
}

void DimEditRules::OutAddClick() {
  if (StartsWith(dimText, "(")) return Beep();
  dimText = "(" + dimText + ")";
}

void DimEditRules::OutDelClick() {
  if (!StartsWith(dimText, "(")) return Beep();
  dimText.erase(0, 1);
  // ')' is never the trail byte of a double-byte character.
  if (!dimText.empty() && dimText.back() == ')') dimText.pop_back();
}

void DimEditRules::PieAddClick() {
  if (StartsWith(dimText, DiameterMark())) return Beep();
  dimText = DiameterMark() + dimText;
}

void DimEditRules::PieDelClick() {
  if (!StartsWith(dimText, DiameterMark())) return Beep();
  dimText.erase(0, DiameterMark().size());
}

void DimEditRules::PCDAddClick() {
  if (StartsWith(dimText, "PCD")) return Beep();
  dimText = "PCD" + dimText;
}

void DimEditRules::PcdDelClick() {
  if (!StartsWith(dimText, "PCD")) return Beep();
  dimText.erase(0, 3);
}

void DimEditRules::PulusMinusAddClick() {
  if (FindChar(dimText, PlusMinusMark()) != std::string::npos) return Beep();
  dimText += PlusMinusMark();
}

void DimEditRules::PulusMinusDelClick() {
  const std::size_t at = FindChar(dimText, PlusMinusMark());
  if (at == std::string::npos) return Beep();
  dimText.erase(at, PlusMinusMark().size());
}

void DimEditRules::Conv60Click() {
  if (kind_ != kEntityAngleDim) return Beep();
  dimText = Conv60Text(record_.DW(8));
}

void DimEditRules::ClearFit() {
  // Each symbol in turn is compared with what are then the last two characters.
  for (FitZone zone : kFitZones) {
    const std::vector<std::size_t> starts = CharStarts(dimText);
    if (starts.size() < 2) break;
    const std::size_t at = starts[starts.size() - 2];
    if (dimText.compare(at, std::string::npos, FitSymbol(zone)) == 0) dimText.erase(at);
  }
  hiLimit.clear();
  loLimit.clear();
}

double DimEditRules::DimensionValue() const { return DimensionValueOf(kind_, record_); }

void DimEditRules::FitClick(FitZone zone) {
  if (!hiLimitEnabled || !loLimitEnabled) return Beep();
  ClearFit();
  if (dimTextAdd) dimText += FitSymbol(zone);
  if (!kousaAdd) return;
  const FitDeviations d = FitTolerance(zone, FitRange(DimensionValue()));
  hiLimit = d.upper;
  loLimit = d.lower;
}

bool DimEditRules::OkBtnClick(TChildForm& w) {
  Drawing& d = w.drawing();
  if (!d.IsEntity(index_) || d.Header(index_).Type() != kind_) return true;
  const DimensionTextWords words = TextWordsOf(kind_);
  if (words.text < 0) return true;
  const EntityGeometry& now = d.Geometry(index_);
  auto change = [&](int word, bool enabled, const std::string& text) {
    TextChange c;
    c.word = word;
    if (word < 0 || !enabled) return c;
    c.text = CutShiftJis(text, kMaxStoredStringBytes);
    c.changed = c.text != d.GetPoolString(now.I(word));
    return c;
  };
  const std::array<TextChange, 4> changes{
      change(words.text, true, dimText), change(words.second, dimExtEnabled, dimExt),
      change(words.upper, hiLimitEnabled, hiLimit), change(words.lower, loLimitEnabled, loLimit)};
  std::int32_t needed = 0;
  bool any = false;
  for (const TextChange& c : changes) {
    any = any || c.changed;
    needed += c.changed && !c.text.empty() ? 1 : 0;
  }
  if (!any) return true;
  // All texts or none: a pool that cannot take them all changes nothing.
  if (d.PoolCount() + needed > d.Limits().stringLimit - 1) {
    ReportCapacityExceeded();
    return false;
  }
  RedrawDimension(w, index_, kScreenPen);
  // Changed texts go into new pool strings: the journalled record keeps pointing at the old
  // ones, so that undo brings them back.
  LogUndo(w, kUndoModified, index_);
  EntityGeometry& g = d.Geometry(index_);
  for (const TextChange& c : changes)
    if (c.changed) g.SetI(c.word, d.AddPoolString(c.text));
  record_ = g;
  CloseUndoGroup(w);
  w.modified = true;
  return true;
}

}  // namespace orvel
