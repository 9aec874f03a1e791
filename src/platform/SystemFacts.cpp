// The machine's facts from the kernel: uname, sysinfo and /proc/meminfo.
#include "platform/SystemFacts.h"

#include <sched.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <thread>

namespace orvel {

SystemFacts ReadSystemFacts() {
  SystemFacts f;
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) == 0) f.computerName = host;
  utsname u{};
  if (uname(&u) == 0) {
    f.osName = u.sysname;
    std::sscanf(u.release, "%ld.%ld.%ld", &f.majorVersion, &f.minorVersion, &f.build);
  }
  struct sysinfo si {};
  if (sysinfo(&si) == 0) f.totalMemory = static_cast<unsigned long long>(si.totalram) * si.mem_unit;
  // MemAvailable counts the reclaimable cache too, which is what "remaining" means to a user.
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  unsigned long long kb = 0;
  std::string unit;
  while (meminfo >> key >> kb >> unit) {
    if (key == "MemAvailable:") {
      f.availableMemory = kb * 1024;
      break;
    }
  }
  if (f.totalMemory > 0)
    f.memoryLoad = static_cast<int>(100 - f.availableMemory * 100 / f.totalMemory);
  return f;
}

unsigned UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return static_cast<unsigned>(CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace orvel
