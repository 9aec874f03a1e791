// The script library routines.
#include "script/ScriptLibrary.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <memory>

#include "platform/Encoding.h"
#include "script/ScriptErrors.h"
#include "script/ScriptFormat.h"
#include "script/ScriptParser.h"

namespace orvel::script {

namespace {

bool IsLibraryLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

const std::string& S(const Value& v) { return StrOf(v); }
std::int64_t I(const Value& v) { return v.i; }
double D(const Value& v) { return v.d; }
Value& Var(Value& v) { return *v.ref; }

void SetStr(Value& slot, std::string s) {
  Value n = MakeString(std::move(s));
  Release(slot);
  slot = n;
}

// Case mapping of single-byte letters; double-byte characters pass unchanged.
std::string MapCase(const std::string& s, bool upper) {
  std::string r = s;
  for (std::size_t i = 0; i < r.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(r[i]);
    if (IsLibraryLead(c) && i + 1 < r.size()) {
      ++i;
      continue;
    }
    if (upper && c >= 'a' && c <= 'z') r[i] = static_cast<char>(c - 32);
    if (!upper && c >= 'A' && c <= 'Z') r[i] = static_cast<char>(c + 32);
  }
  return r;
}

// The engine's Integer is 32 bits: a result it cannot hold (or no number at all) is a range
// error, never a wrapped value.
std::int64_t ScriptRoundToInt(double v, bool truncate) {
  const double r = truncate ? std::trunc(v) : std::nearbyint(v);  // halves to even
  if (!(r >= std::numeric_limits<std::int32_t>::min() && r <= std::numeric_limits<std::int32_t>::max()))
    throw RunError{kOutOfRange, {}};
  return static_cast<std::int64_t>(r);
}

void IntToStr(Value* a, Value& r) { r = MakeString(std::to_string(I(a[0]))); }
void IntToHex(Value* a, Value& r) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%X", static_cast<std::uint32_t>(I(a[0])));
  std::string s = buf;
  std::int64_t digits = std::min<std::int64_t>(I(a[1]), 32);
  if (digits > static_cast<std::int64_t>(s.size())) s.insert(s.begin(), static_cast<std::size_t>(digits) - s.size(), '0');
  r = MakeString(s);
}
void StrToInt(Value* a, Value& r) {
  std::int32_t v = 0;
  if (!ParseScriptInteger(S(a[0]), v)) RaiseLibraryError(LibraryError::NotAnInteger, S(a[0]));
  r = IntValue(v);
}
void ScriptStrToIntDef(Value* a, Value& r) {
  std::int32_t v = 0;
  r = IntValue(ParseScriptInteger(S(a[0]), v) ? v : I(a[1]));
}
void FloatToStr(Value* a, Value& r) { r = MakeString(FloatToText(D(a[0]))); }
void StrToFloat(Value* a, Value& r) {
  double v = 0;
  if (!ParseScriptFloat(S(a[0]), v)) RaiseLibraryError(LibraryError::NotAReal, S(a[0]));
  r = RealValue(v);
}
void Copy(Value* a, Value& r) {
  const std::string& s = S(a[0]);
  std::int64_t index = std::max<std::int64_t>(I(a[1]), 1);
  std::int64_t count = I(a[2]);
  if (count <= 0 || index > static_cast<std::int64_t>(s.size())) return;
  r = MakeString(s.substr(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count)));
}
void Pos(Value* a, Value& r) {
  const std::string& sub = S(a[0]);
  const std::string& s = S(a[1]);
  if (sub.empty()) return;
  std::size_t p = s.find(sub);
  r = IntValue(p == std::string::npos ? 0 : static_cast<std::int64_t>(p) + 1);
}
void Delete(Value* a, Value&) {
  Value& v = Var(a[0]);
  std::string s = StrOf(v);
  std::int64_t index = I(a[1]), count = I(a[2]);
  if (index < 1 || index > static_cast<std::int64_t>(s.size()) || count <= 0) return;
  s.erase(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count));
  SetStr(v, std::move(s));
}
void Insert(Value* a, Value&) {
  Value& v = Var(a[1]);
  std::string s = StrOf(v);
  std::int64_t index = std::clamp<std::int64_t>(I(a[2]), 1, static_cast<std::int64_t>(s.size()) + 1);
  if (s.size() + S(a[0]).size() > kMaxStringLength) throw RunError{kOutOfMemory, {}};
  s.insert(static_cast<std::size_t>(index - 1), S(a[0]));
  SetStr(v, std::move(s));
}
std::string TrimText(const std::string& s, bool left, bool right) {
  std::size_t b = 0, e = s.size();
  if (left) while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  if (right) while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}
void ScriptTrim(Value* a, Value& r) { r = MakeString(TrimText(S(a[0]), true, true)); }
void TrimLeft(Value* a, Value& r) { r = MakeString(TrimText(S(a[0]), true, false)); }
void TrimRight(Value* a, Value& r) { r = MakeString(TrimText(S(a[0]), false, true)); }
void ScriptUpperCase(Value* a, Value& r) { r = MakeString(MapCase(S(a[0]), true)); }
void LowerCase(Value* a, Value& r) { r = MakeString(MapCase(S(a[0]), false)); }
void CompareStr(Value* a, Value& r) {
  int c = S(a[0]).compare(S(a[1]));
  r = IntValue(c < 0 ? -1 : c > 0 ? 1 : 0);
}
void CompareText(Value* a, Value& r) {
  int c = MapCase(S(a[0]), true).compare(MapCase(S(a[1]), true));
  r = IntValue(c < 0 ? -1 : c > 0 ? 1 : 0);
}
void StringOfChar(Value* a, Value& r) {
  std::int64_t n = I(a[1]);
  if (n <= 0) return;
  if (n > static_cast<std::int64_t>(kMaxStringLength)) throw RunError{kOutOfMemory, {}};
  r = MakeString(std::string(static_cast<std::size_t>(n), static_cast<char>(I(a[0]))));
}
void UpCase(Value* a, Value& r) {
  std::int64_t c = I(a[0]);
  r = IntValue(c >= 'a' && c <= 'z' ? c - 32 : c);
}
void Round(Value* a, Value& r) { r = IntValue(ScriptRoundToInt(D(a[0]), false)); }
void Trunc(Value* a, Value& r) { r = IntValue(ScriptRoundToInt(D(a[0]), true)); }
void ScriptInt(Value* a, Value& r) { r = RealValue(std::trunc(D(a[0]))); }
void Frac(Value* a, Value& r) { r = RealValue(D(a[0]) - std::trunc(D(a[0]))); }
void Sqrt(Value* a, Value& r) {
  if (D(a[0]) < 0) RaiseLibraryError(LibraryError::InvalidOperation);
  r = RealValue(std::sqrt(D(a[0])));
}
void Exp(Value* a, Value& r) { r = RealValue(std::exp(D(a[0]))); }
void Ln(Value* a, Value& r) {
  if (D(a[0]) <= 0) RaiseLibraryError(LibraryError::InvalidOperation);
  r = RealValue(std::log(D(a[0])));
}
void Pi(Value*, Value& r) { r = RealValue(3.14159265358979323846); }
void Power(Value* a, Value& r) { r = RealValue(std::pow(D(a[0]), D(a[1]))); }

double LocalNow() {
  using namespace std::chrono;
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  double date = 0;
  EncodeDateValue(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, date);
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  return date + (tm.tm_hour * 3600000.0 + tm.tm_min * 60000.0 + tm.tm_sec * 1000.0 + static_cast<double>(ms)) / 86400000.0;
}
void Now(Value*, Value& r) { r = RealValue(LocalNow()); }
void Date(Value*, Value& r) { r = RealValue(std::floor(LocalNow())); }
void Time(Value*, Value& r) {
  double n = LocalNow();
  r = RealValue(n - std::floor(n));
}
void EncodeDate(Value* a, Value& r) {
  double d = 0;
  if (!EncodeDateValue(static_cast<int>(std::clamp<std::int64_t>(I(a[0]), -1, 10000)),
                       static_cast<int>(std::clamp<std::int64_t>(I(a[1]), -1, 13)),
                       static_cast<int>(std::clamp<std::int64_t>(I(a[2]), -1, 32)), d)) {
    RaiseLibraryError(LibraryError::BadDate);
  }
  r = RealValue(d);
}
void EncodeTime(Value* a, Value& r) {
  std::int64_t h = I(a[0]), m = I(a[1]), s = I(a[2]), ms = I(a[3]);
  if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59 || ms < 0 || ms > 999) {
    RaiseLibraryError(LibraryError::BadTime);
  }
  r = RealValue((h * 3600000.0 + m * 60000.0 + s * 1000.0 + static_cast<double>(ms)) / 86400000.0);
}
void DecodeDate(Value* a, Value&) {
  DateParts p;
  if (!SplitDateTime(D(a[0]), p)) throw RunError{kOutOfRange, {}};
  Var(a[1]) = IntValue(p.year);
  Var(a[2]) = IntValue(p.month);
  Var(a[3]) = IntValue(p.day);
}
void DecodeTime(Value* a, Value&) {
  DateParts p;
  if (!SplitDateTime(D(a[0]), p)) throw RunError{kOutOfRange, {}};
  Var(a[1]) = IntValue(p.hour);
  Var(a[2]) = IntValue(p.minute);
  Var(a[3]) = IntValue(p.second);
  Var(a[4]) = IntValue(p.msec);
}
void FormatDateTime(Value* a, Value& r) { r = MakeString(FormatDateTimeText(S(a[0]), D(a[1]))); }
void TimeToStr(Value* a, Value& r) { r = MakeString(FormatDateTimeText("hh:nn:ss", D(a[0]))); }
void DateToStr(Value* a, Value& r) { r = MakeString(FormatDateTimeText("yyyy/mm/dd", D(a[0]))); }
void DayOfWeek(Value* a, Value& r) {
  DateParts p;
  if (!SplitDateTime(D(a[0]), p)) throw RunError{kOutOfRange, {}};
  r = IntValue(p.dayOfWeek);
}
void IncMonth(Value* a, Value& r) {
  DateParts p;
  if (!SplitDateTime(D(a[0]), p)) throw RunError{kOutOfRange, {}};
  std::int64_t months = p.year * 12LL + (p.month - 1) + std::clamp<std::int64_t>(I(a[1]), -200000, 200000);
  int year = static_cast<int>(months / 12), month = static_cast<int>(months % 12) + 1;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  int dim = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  double d = 0;
  if (!EncodeDateValue(year, month, std::min(p.day, dim), d)) throw RunError{kOutOfRange, {}};
  double frac = D(a[0]) - std::trunc(D(a[0]));
  r = RealValue(d + std::fabs(frac));
}

constexpr LibraryRoutine kRoutines[] = {
    {"function IntToStr(i: Integer): String", IntToStr},
    {"function IntToHex(v: Integer; digits: Integer): String", IntToHex},
    {"function StrToInt(s: String): Integer", StrToInt},
    {"function StrToIntDef(s: String; def: Integer): Integer", ScriptStrToIntDef},
    {"function FloatToStr(v: Double): String", FloatToStr},
    {"function StrToFloat(s: String): Double", StrToFloat},
    {"function Copy(s: String; index, count: Integer): String", Copy},
    {"function Pos(sub, s: String): Integer", Pos},
    {"procedure Delete(var s: String; index, count: Integer)", Delete},
    {"procedure Insert(sub: String; var s: String; index: Integer)", Insert},
    {"function Trim(s: String): String", ScriptTrim},
    {"function TrimLeft(s: String): String", TrimLeft},
    {"function TrimRight(s: String): String", TrimRight},
    {"function UpperCase(s: String): String", ScriptUpperCase},
    {"function LowerCase(s: String): String", LowerCase},
    {"function AnsiUpperCase(s: String): String", ScriptUpperCase},
    {"function AnsiLowerCase(s: String): String", LowerCase},
    {"function CompareStr(a, b: String): Integer", CompareStr},
    {"function CompareText(a, b: String): Integer", CompareText},
    {"function StringOfChar(c: Char; n: Integer): String", StringOfChar},
    {"function UpCase(c: Char): Char", UpCase},
    {"function Round(v: Double): Integer", Round},
    {"function Trunc(v: Double): Integer", Trunc},
    {"function Int(v: Double): Double", ScriptInt},
    {"function Frac(v: Double): Double", Frac},
    {"function Sqrt(v: Double): Double", Sqrt},
    {"function Exp(v: Double): Double", Exp},
    {"function Ln(v: Double): Double", Ln},
    {"function Pi: Double", Pi},
    {"function Power(base, exponent: Double): Double", Power},
    {"function Now: Double", Now},
    {"function Date: Double", Date},
    {"function Time: Double", Time},
    {"function EncodeDate(year, month, day: Integer): Double", EncodeDate},
    {"function EncodeTime(hour, min, sec, msec: Integer): Double", EncodeTime},
    {"procedure DecodeDate(dt: Double; var year, month, day: Integer)", DecodeDate},
    {"procedure DecodeTime(dt: Double; var hour, min, sec, msec: Integer)", DecodeTime},
    {"function FormatDateTime(fmt: String; dt: Double): String", FormatDateTime},
    {"function TimeToStr(dt: Double): String", TimeToStr},
    {"function DateToStr(dt: Double): String", DateToStr},
    {"function DayOfWeek(dt: Double): Integer", DayOfWeek},
    {"function IncMonth(dt: Double; months: Integer): Double", IncMonth},
};

}  // namespace

std::span<const LibraryRoutine> LibraryRoutines() { return kRoutines; }

const std::vector<const RoutineDecl*>& LibraryDeclarations() {
  static const std::vector<std::unique_ptr<RoutineDecl>> owned = [] {
    std::vector<std::unique_ptr<RoutineDecl>> v;
    for (const LibraryRoutine& r : kRoutines) v.push_back(ParseDeclaration(r.declaration).routine);
    return v;
  }();
  static const std::vector<const RoutineDecl*> decls = [] {
    std::vector<const RoutineDecl*> v;
    for (const auto& d : owned) v.push_back(d.get());
    return v;
  }();
  return decls;
}

void RaiseLibraryError(const std::string& message) { throw RunError{kCustomError, message}; }

void RaiseLibraryError(LibraryError error, const std::string& value) {
  const char* text = "";
  switch (error) {
    case LibraryError::NotAnInteger: text = "'%' は整数ではありません"; break;
    case LibraryError::NotAReal: text = "'%' は実数ではありません"; break;
    case LibraryError::InvalidOperation: text = "浮動小数点演算が不正です"; break;
    case LibraryError::BadFormat: text = "書式 '%' が不正か、引数に合いません"; break;
    case LibraryError::BadDate: text = "日付の値が不正です"; break;
    case LibraryError::BadTime: text = "時刻の値が不正です"; break;
  }
  std::string message = Utf8ToCp932(text);
  if (const std::size_t at = message.find('%'); at != std::string::npos) message.replace(at, 1, value);
  RaiseLibraryError(message);
}

bool ParseScriptInteger(std::string_view text, std::int32_t& out) {
  std::string_view t = text;
  while (!t.empty() && static_cast<unsigned char>(t.front()) <= ' ') t.remove_prefix(1);
  while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ') t.remove_suffix(1);
  bool neg = false;
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
    neg = t.front() == '-';
    t.remove_prefix(1);
  }
  int base = 10;
  if (!t.empty() && t.front() == '$') {
    base = 16;
    t.remove_prefix(1);
  }
  if (t.empty()) return false;
  std::uint64_t v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v, base);
  if (ec != std::errc() || p != t.data() + t.size()) return false;
  std::int64_t s = neg ? -static_cast<std::int64_t>(v) : static_cast<std::int64_t>(v);
  if (base == 16 && v <= 0xFFFFFFFFull) s = neg ? -Wrap32(static_cast<std::int64_t>(v)) : Wrap32(static_cast<std::int64_t>(v));
  if (v > 0xFFFFFFFFull || s < std::numeric_limits<std::int32_t>::min() || s > std::numeric_limits<std::int32_t>::max()) {
    return false;
  }
  out = static_cast<std::int32_t>(s);
  return true;
}

bool ParseScriptFloat(std::string_view text, double& out) {
  std::string_view t = text;
  while (!t.empty() && static_cast<unsigned char>(t.front()) <= ' ') t.remove_prefix(1);
  while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ') t.remove_suffix(1);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return false;
  double v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
  // "nan" and "inf" are no numbers a script may be given.
  if (ec != std::errc() || p != t.data() + t.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

}  // namespace orvel::script
