// ResolutionGuard: the one way to change the kernel's tolerances for a while. It keeps all
// four tolerance globals when it is made and puts them back exactly when it leaves its scope,
// on every way out; inside, the resolution is changed with SetResolution (NC pocket milling
// works at 1e-6, the region Booleans classify at a finer one). Guards nest.
#pragma once

namespace orvel {

class ResolutionGuard {
 public:
  /// Keeps the tolerances as they are; the scope may change them.
  ResolutionGuard();
  /// Keeps them and sets the resolution to r (SetResolution: the tolerance follows it).
  explicit ResolutionGuard(double r);
  ~ResolutionGuard();
  ResolutionGuard(const ResolutionGuard&) = delete;
  ResolutionGuard& operator=(const ResolutionGuard&) = delete;

 private:
  double tolerance_;
  double resolution_;
  double fineResolution_;
  double mergeFactor_;
};

}  // namespace orvel
