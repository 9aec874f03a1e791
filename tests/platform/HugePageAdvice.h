// What the tests of memory kept in huge pages ask of the kernel: whether it has transparent
// huge pages and whether an address lies in memory advised for them.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace orvel::huge_page_advice {

// Whether the kernel knows transparent huge pages at all.
inline bool KernelHasHugePages() {
  return std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled").good();
}

// Whether the mapping that holds Address carries the huge-page advice ("hg" in its flags).
inline bool AdvisedForHugePages(const void* Address) {
  std::ifstream smaps("/proc/self/smaps");
  const auto a = std::uintptr_t(Address);
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    std::uintptr_t from = 0, to = 0;
    char dash = 0;
    std::istringstream head(line);
    if (head >> std::hex >> from >> dash >> to && dash == '-' && line.find(':') > line.find(' ')) {
      inside = a >= from && a < to;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line.find(" hg") != std::string::npos;
    }
  }
  return false;
}

}  // namespace orvel::huge_page_advice
