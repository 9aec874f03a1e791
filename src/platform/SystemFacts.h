// SystemFacts: what the system information box tells of the machine — its name, the operating
// system and its version, and the physical memory in all and still available; and the cores a
// process may use.
#pragma once

#include <string>

namespace orvel {

struct SystemFacts {
  std::string computerName;
  std::string osName;  // "" when unknown
  long majorVersion = 0;
  long minorVersion = 0;
  long build = 0;
  unsigned long long totalMemory = 0;      // bytes
  unsigned long long availableMemory = 0;  // bytes, reclaimable cache included
  int memoryLoad = 0;                      // percent in use
};

/// The facts of this machine; a fact the system does not tell stays at its default.
SystemFacts ReadSystemFacts();

/// The cores this process may run on (its affinity, which may be fewer than the machine has),
/// at least 1: work split over the cores is split over these.
unsigned UsableCores();

}  // namespace orvel
