// The text of NC numbers. Every coordinate, centre offset and radius an NC writer puts into a
// program goes through FormatNcCoordinate: with the decimal point, the value with the post's
// 2, 3 or 4 decimals and its trailing zeros dropped down to one ("1.5", "2.0", "-0.25");
// without it, an integer count of thousandths of a millimetre ("1500"), which is also how the
// NC reader takes a number without a point. SignedArcRadius gives the R word of an arc, and
// RWordArcInHalves says which arcs an R word cannot place.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace orvel {

struct CamRunState;

/// How a run writes numbers: with a decimal point, and how many decimals (2-4; any other
/// count is taken as 3).
struct NcNumberForm {
  bool decimalPoint = true;
  int digits = 3;
};
/// The form the run's post chose.
NcNumberForm NcNumberFormOf(const CamRunState& run);

/// The NC text of a value in millimetres. Decimal form: the value rounded to the decimals,
/// trailing zeros removed but one after the point. Integer form: the value rounded to the
/// decimals (halves away from zero) and written in thousandths of a millimetre, so 4 decimals
/// give the nearest thousandth.
std::string FormatNcCoordinate(NcNumberForm form, double value);

/// The R word's radius of an arc from angle a to angle b: negative when the arc spans more
/// than π (|a − b| > π).
double SignedArcRadius(double radius, double a, double b);

/// An arc written with an R word turning this near half a turn (radians) is written as two
/// halves: near half a turn the centre a control finds from the rounded end points and the
/// radius moves far off the drawn one (a tenth of a millimetre for a slot's end of 20 mm
/// written with three decimals), and the tool with it.
inline constexpr double kRWordHalfTurnMargin = 0.35;
/// Whether an arc turning sweep (radians, either sign) is written as two halves with R words.
bool RWordArcInHalves(double sweep);
/// The spans (each counter-clockwise, from its first to its second angle) an arc over the span
/// lo..hi is written as, in travel order (clockwise when cw): itself, or with rWords, when
/// RWordArcInHalves, its two halves.
std::vector<std::pair<double, double>> WrittenArcSpans(double lo, double hi, bool cw, bool rWords);

}  // namespace orvel
