// The bytes this test process has read so far, from any file (the "rchar" count of
// /proc/self/io): a test that a reader refuses a file before reading it counts what was read.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

namespace bytes_read {

/// Whether the count can be read (a kernel without /proc/self/io cannot give it).
inline bool Available() { return std::ifstream("/proc/self/io").good(); }

/// The bytes read() has handed this process so far; 0 without the count.
inline std::uint64_t BytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

}  // namespace bytes_read
