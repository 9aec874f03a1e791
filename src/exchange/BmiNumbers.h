// The number fields and the line-type character of the two BMI exchange dialects. A "BMI V1.21"
// number is 12 columns, ±.dddddd×10^exp with a two-digit exponent; a "BMI V4.0" number is 23
// characters, ±d.ddddddddddddddd×10^exp with a three-digit exponent. Both are written in the C
// locale whatever the desktop's locale, and a value whose exponent would need more digits than
// the field has (|value| ≥ 1e99 resp. 1e100, or infinite) is written as the largest value the
// field holds, a value too small for it as zero, NaN as zero: the field never overflows.
#pragma once

#include <string>

namespace orvel {

/// Columns of a "BMI V1.21" number and characters of a "BMI V4.0" number.
inline constexpr int kBmiRealColumns = 12;
inline constexpr int kBmiDoubleChars = 23;

/// The 12-column field: a blank or "-", ".", six digits, "E", the exponent's sign and two
/// digits (25.4 → " .254000E+02", 0.5 → " .500000E-00", -0.0 → "-.000000E+00").
std::string FormatBmiReal(double value);
/// The same written at p (kBmiRealColumns characters); returns the end.
char* WriteBmiReal(char* p, double value);
/// The 23-character field: sign, one digit, ".", fifteen digits, "E", sign and three exponent
/// digits (25.4 → "+2.540000000000000E+001").
std::string FormatBmiDouble(double value);
/// The same written at p (kBmiDoubleChars characters); returns the end.
char* WriteBmiDouble(char* p, double value);

/// Whether a value is written as itself in the field: false for NaN, an infinity and a value
/// whose exponent needs more digits than the field has (a value too small is written as zero,
/// which is where it lies).
bool FitsBmiReal(double value);
bool FitsBmiDouble(double value);

/// Line types 1-4 as '3'-'6'; every other line type '0'.
char BmiLineTypeChar(int lineType);
/// '3'-'6' as line types 1-4; any other character 0 (solid).
int BmiLineTypeFromChar(char c);

}  // namespace orvel
