// Rules of the drawing information dialog ("図面情報"): how the title, author, dates and memo
// of a drawing's information block are shown as texts and stored back. Texts stay Shift-JIS
// (CP932) bytes here; the Qt dialog converts them for display. Dates are day counts since
// 1899-12-30 (the fraction is the time of day), shown as "yyyy/mm/dd".
#pragma once

#include <string>
#include <string_view>

#include "document/DrawingRecords.h"

namespace orvel {

/// The dialog's fields as texts: title, author and memo in CP932, dates as "yyyy/mm/dd" or "".
/// The memo separates its lines with CR LF.
struct DrawingInfoForm {
  std::string title;
  std::string author;
  std::string created;
  std::string updated;
  std::string memo;
};

/// "yyyy/mm/dd" of a date-time; "" for dates before the year 1900 (0, no date, among them)
/// and for values that are no date at all (NaN, beyond the year 9999).
std::string FormatInfoDate(double dateTime);

/// The date of a "yyyy/mm/dd" text at midnight; 0 (no date) unless the text is exactly four
/// digits, "/", two digits, "/", two digits naming a real calendar day of the years 1-9999.
double ParseInfoDate(std::string_view text);

/// Today's local date at midnight as a date-time.
double TodayDateTime();

/// Date-time of a calendar day (no range check).
double DateTimeOf(int year, int month, int day);

/// The dialog's texts of a drawing's information block (what showing the dialog fills in).
DrawingInfoForm ReadInfoForm(const DrawingInfo& info);

/// What "更新" stores: texts cut to their fields on a character boundary, dates read back
/// (0 when a date text is no valid date), the memo with CR LF line breaks.
void StoreInfoForm(const DrawingInfoForm& form, DrawingInfo& info);

/// Line breaks of an editor's text (LF, CR LF or CR) turned into CR LF, as the memo stores them.
std::string MemoWithCrLf(std::string_view text);

}  // namespace orvel
