// Bulge formulas.
#include "geomkernel/numerics/BulgeFormulas.h"

#include <cmath>
#include <numbers>

#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

// Converts between bulge, parameter and swept angle without finding the arc's centre or radius.
// BulgeAngleAtParam builds the sine and cosine rationally and leaves the quadrant to PolarAngle.
double BulgeSweep(double b) { return 4.0 * std::atan(b); }

double SubArcBulge(double b, double t1, double t2) {
  // Measured from the arc's middle, -1 to 1: b = 1 from 0 to 0.5 gives 1 / (sqrt(2) + 1), a
  // quarter circle.
  double g = b * b, e = 2 * t1 - 1, h = 2 * t2 - 1;
  return b * (h - e) / (std::sqrt((e * e * g + 1) * (h * h * g + 1)) + (e * g * h + 1));
}

double BulgeAngleAtParam(double t, double b) {
  double g = b * b, e = 1 - 2 * t;
  double H = (g * e * e + 1) * (g + 1);
  double y = 4 * b * t * (g * e + 1) / H;
  double x = 1 - 8 * g * t * t / H;
  return PolarAngle(y, x);
}

double BulgeParamAtAngle(double phi, double b) {
  double h = phi / 2;
  return (b * b + 1) * 0.5 * std::sin(h) / (b * (b * std::sin(h) + std::cos(h)));
}

double ParentParamOfSubArc(double b, double x, double t1, double t2) {
  // x = 0 leaves only w1 and returns t1; x = 1 returns t2.
  double w1 = (1 - x) / std::sqrt(1 + b * b * (2 * t1 - 1) * (2 * t1 - 1));
  double w2 = x / std::sqrt(1 + b * b * (2 * t2 - 1) * (2 * t2 - 1));
  return (t1 * w1 + t2 * w2) / (w1 + w2);
}

double PolarAngle(double y, double x) {
  constexpr double pi = std::numbers::pi;
  // Near an axis the angle snaps to an exact quarter turn.
  if (std::fabs(x) <= GeoTolerance) {
    if (std::fabs(y) <= GeoTolerance) return 0;
    return y > 0 ? pi / 2 : 3 * pi / 2;
  }
  if (std::fabs(y) <= GeoTolerance) return x > 0 ? 0 : pi;
  double a = std::atan2(y, x);
  if (a < -GeoResolution) a += 2 * pi;
  return a;
}

}  // namespace orvel
