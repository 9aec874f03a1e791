// Whole-file reading with a size limit and the safe save every writer of the program uses: the
// bytes go to a temporary file in the same folder, are flushed to disk, and the temporary file
// is renamed over the old one, so a failed save never destroys the previous file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvel {

struct FileReadResult {
  enum class Status { Ok, Missing, TooLarge, Error };
  Status status = Status::Error;
  std::string bytes;
  std::string error;  // why it failed (system text), empty when Ok
};

/// Reads the whole file; a file larger than maxBytes is refused with TooLarge.
FileReadResult ReadFileBytes(const std::string& path, std::size_t maxBytes);

/// Writes bytes to path through a temporary file and rename. An existing file keeps its
/// permission bits, a new one 0666 less the umask; a symbolic link is written through (the file it
/// names is replaced, the link stays). On failure returns false, says why in *error (when given) and leaves the
/// old file as it was.
bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                         std::string* error = nullptr);

}  // namespace orvel
