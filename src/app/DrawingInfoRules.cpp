// Drawing information: date texts, fixed-field texts cut at Shift-JIS character boundaries.
#include "app/DrawingInfoRules.h"

#include <cmath>
#include <ctime>


namespace orvel {
namespace {

// Days from 1970-01-01 to the civil date (proleptic Gregorian), after H. Hinnant.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // January and February count as the end of the previous year, which puts the leap day last.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the year counted from 1 March. Adding -3 to an unsigned month wraps to the right
  // result; 30 December gives 275 + 30 - 1 = 304.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

struct CivilDate {
  long long year;
  unsigned month;
  unsigned day;
};

// The inverse of DaysFromCivil, using the same March-based years in eras of 146097 days.
CivilDate CivilFromDays(long long z) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<long long>(yoe) + era * 400 + (m <= 2), m, d};
}

// The day 0 of the date-time scale, 1899-12-30, counted from 1970-01-01.
const long long kDateTimeEpoch = DaysFromCivil(1899, 12, 30);
constexpr double kLastDateTime = 2958465.0;  // 9999-12-31

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Expects digits only; ParseInfoDate checks that first.
int DigitsValue(std::string_view text) {
  int value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  return value;
}

// month must be 1 to 12, as it indexes the table. February 1900 has 28 days, February 2000 has 29.
unsigned DaysInMonth(int year, int month) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29u : kDays[month - 1];
}

}  // namespace

// Does not validate the date. 1900-01-01 gives 2.0.
double DateTimeOf(int year, int month, int day) {
  return static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month),
                                           static_cast<unsigned>(day)) - kDateTimeEpoch);
}

std::string FormatInfoDate(double dateTime) {
  // Written as a negated range so that NaN also gives an empty text.
  if (!(dateTime >= -693593.0 && dateTime <= kLastDateTime)) return "";
  const CivilDate date = CivilFromDays(static_cast<long long>(std::floor(dateTime)) + kDateTimeEpoch);
  // Makes 0.0, the result of a failed ParseInfoDate, show as blank, since it falls in 1899.
  if (date.year < 1900) return "";
  char text[32];
  std::snprintf(text, sizeof text, "%04lld/%02u/%02u", date.year, date.month, date.day);
  return text;
}

// Accepts only YYYY/MM/DD with all digits, and returns 0.0 for anything else.
double ParseInfoDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '/' || text[7] != '/') return 0.0;
  for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
    if (!IsDigit(text[i])) return 0.0;
  const int year = DigitsValue(text.substr(0, 4));
  const int month = DigitsValue(text.substr(5, 2));
  const int day = DigitsValue(text.substr(8, 2));
  // The month is tested before DaysInMonth uses it.
  if (year < 1 || month < 1 || month > 12 || day < 1 ||
      static_cast<unsigned>(day) > DaysInMonth(year, month))
    return 0.0;
  return DateTimeOf(year, month, day);
}

double TodayDateTime() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return DateTimeOf(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// Turns "\r", "\n" and "\r\n" each into one "\r\n", so a second pass changes nothing.
std::string MemoWithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out += "\r\n";
      // Skips the "\n" of a pair, which would otherwise add a second break.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

DrawingInfoForm ReadInfoForm(const DrawingInfo& info) {
  return {info.title, info.author, FormatInfoDate(info.created), FormatInfoDate(info.updated),
          info.memo};
}

// A date that does not parse replaces the stored one with 0.0.
void StoreInfoForm(const DrawingInfoForm& form, DrawingInfo& info) {
  info.SetTitle(form.title);
  info.SetAuthor(form.author);
  info.created = ParseInfoDate(form.created);
  info.updated = ParseInfoDate(form.updated);
  info.SetMemo(MemoWithCrLf(form.memo));
}

}  // namespace orvel
