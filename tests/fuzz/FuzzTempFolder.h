// A private temporary folder for fuzz targets whose reader takes its input from a file (title
// frames through their folder, the undo journals); removed when the fuzzer ends.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

namespace orvel::fuzz {

inline const std::filesystem::path& TempFolder() {
  // Never destroyed: the exit handler that removes the folder must still find its path, and a
  // static registered for destruction after the handler would be gone before it runs.
  static const std::filesystem::path* const folder = [] {
    // In memory where the system has a place for it: the targets write and reopen their files
    // for every input, and a disk file system flushes each one truncated and closed again.
    std::error_code ec;
    const std::filesystem::path shm = "/dev/shm";
    const bool inMemory = std::filesystem::is_directory(shm, ec) && ::access(shm.c_str(), W_OK) == 0;
    std::string pattern = ((inMemory ? shm : std::filesystem::temp_directory_path()) / "orvel_fuzz_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    auto* made = new std::filesystem::path(pattern);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(TempFolder(), ec);
    });
    return made;
  }();
  return *folder;
}

/// Replaces the file's content with bytes; aborts when it cannot (the run would mean nothing).
inline void WriteFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::abort();
}

}  // namespace orvel::fuzz
