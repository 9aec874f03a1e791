// The tolerance guard over the kernel's globals.
#include "geomkernel/numerics/ResolutionGuard.h"

#include "geomkernel/numerics/GeoTolerance.h"

namespace orvel {

ResolutionGuard::ResolutionGuard()
    : tolerance_(GeoTolerance),
      resolution_(GeoResolution),
      fineResolution_(GeoFineResolution),
      mergeFactor_(GeoMergeFactor) {}

ResolutionGuard::ResolutionGuard(double r) : ResolutionGuard() { SetResolution(r); }

ResolutionGuard::~ResolutionGuard() {
  // The saved values themselves, not SetResolution(saved): rescaling the tolerance back could
  // leave it a rounding away from where it was.
  GeoTolerance = tolerance_;
  GeoResolution = resolution_;
  GeoFineResolution = fineResolution_;
  GeoMergeFactor = mergeFactor_;
}

}  // namespace orvel
