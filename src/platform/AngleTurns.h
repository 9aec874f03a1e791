// Bringing angles into a turn. An angle read from a file or made by a transform may lie any
// number of turns away (a damaged or hostile DXF holds 1e20 degrees); a loop that adds or
// takes one turn at a time until the angle is in range then runs for hours, and for ever once
// one turn no longer changes the value. These count the turns instead: the few turns an
// ordinary angle needs are still stepped one at a time, so that results stay bit for bit what
// the stepping loops gave, and beyond that the count is found at once.
#pragma once

#include <cmath>
#include <numbers>

namespace orvel {

namespace angle_turns {

/// Turns stepped one at a time before the count is estimated.
inline constexpr int kSteppedTurns = 64;
/// Corrections of the estimate by one turn, either way.
inline constexpr int kEstimateCorrections = 4;

// The least k >= 0 with stop(value + k·turn), as a loop adding turn until stop would reach it.
// stop is false up to some k and true from it on. A value that no count of turns settles (an
// infinity, or a value so large that a turn is lost in its rounding) gives the estimate.
template <class Stop>
double LeastTurns(double value, double limit, double turn, Stop stop) {
  if (!std::isfinite(value) || !std::isfinite(turn) || turn == 0) return 0;
  double v = value;
  for (int k = 0; k <= kSteppedTurns; ++k, v += turn)
    if (stop(v)) return k;
  double k = std::ceil((limit - value) / turn);
  if (!(k > kSteppedTurns)) k = kSteppedTurns + 1;
  for (int n = 0; n < kEstimateCorrections && k > kSteppedTurns + 1 && stop(value + (k - 1) * turn); ++n)
    k -= 1;
  for (int n = 0; n < kEstimateCorrections && !stop(value + k * turn); ++n) k += 1;
  return k;
}

}  // namespace angle_turns

/// value with k whole turns added (turn < 0: taken), stepped one at a time for the turns an
/// ordinary value needs, as the loops these helpers replace did.
inline double WithTurns(double value, double k, double turn) {
  if (k <= angle_turns::kSteppedTurns) {
    for (int n = 0; n < k; ++n) value += turn;
    return value;
  }
  return value + k * turn;
}

/// The turns `while (value > limit) value -= turn;` takes (turn > 0): the least k >= 0 with
/// value − k·turn <= limit. 0 for a NaN or an infinity.
inline double TurnsDownTo(double value, double limit, double turn) {
  return angle_turns::LeastTurns(value, limit, -turn, [limit](double v) { return !(v > limit); });
}

/// The turns `while (value >= limit) value -= turn;` takes: the least k >= 0 with
/// value − k·turn < limit.
inline double TurnsDownBelow(double value, double limit, double turn) {
  return angle_turns::LeastTurns(value, limit, -turn, [limit](double v) { return !(v >= limit); });
}

/// The turns `while (value < limit) value += turn;` adds: the least k >= 0 with
/// value + k·turn >= limit.
inline double TurnsUpTo(double value, double limit, double turn) {
  return angle_turns::LeastTurns(value, limit, turn, [limit](double v) { return !(v < limit); });
}

/// The turns `while (value <= limit) value += turn;` adds: the least k >= 0 with
/// value + k·turn > limit.
inline double TurnsUpPast(double value, double limit, double turn) {
  return angle_turns::LeastTurns(value, limit, turn, [limit](double v) { return !(v <= limit); });
}

/// The most steps a walk along an arc in steps of step radians (> 0) takes from its start while
/// below its end: a turn's worth and one more. A turn's samples cover the whole circle, so an
/// arc stored wider than a turn (a damaged file) is walked no further, nor one whose angles are
/// so large that a step is lost in their rounding.
inline int StepsInATurn(double step) { return static_cast<int>(2 * std::numbers::pi / step) + 2; }

}  // namespace orvel
