// The tolerance globals and their setters.
#include "geomkernel/numerics/GeoTolerance.h"

#include <cmath>

namespace orvel {

// Holds the process-wide tolerances that kernel tests read; the setters overwrite them in place,
// with immediate effect on later comparisons.
double GeoTolerance = 1e-11;
double GeoResolution = 1e-12;
double GeoFineResolution = 1e-14;
double GeoMergeFactor = 100.0;

void SetResolution(double r) {
  // This must run before GeoResolution is overwritten, as it needs the old ratio: from the initial
  // values, r = 1e-6 gives a tolerance of 1e-5.
  GeoTolerance = (r / GeoResolution) * GeoTolerance;
  GeoResolution = r;
  GeoFineResolution = r * 0.01;
}

void SetToleranceFactor(double f) { GeoTolerance = f * GeoResolution; }
double GetResolution() { return GeoResolution; }
double GetToleranceFactor() { return GeoTolerance / GeoResolution; }
double GetMergeFactor() { return GeoMergeFactor; }
void SetMergeFactor(double f) { GeoMergeFactor = f; }

}  // namespace orvel
