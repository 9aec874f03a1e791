// The one way the program replaces a file it writes whole (drawings, settings, and every later
// writer: title frames, symbols, post files, exports, the clipboard file). The bytes go to a
// temporary file beside the target, are flushed to disk, and the temporary file is renamed
// over the target; the folder is then flushed too, so a file reported saved survives a power
// loss. A save killed at any moment leaves the old file or the whole new one, never a mix.
//
// A writer whose output is large streams it: AtomicFileWriter takes the bytes in blocks, so
// the whole file never has to be held in memory, starts the disk writing of each large block
// at once, and flushes what is written every few megabytes on a thread of its own, so that the
// last flush waits only for the tail.
//
// A file the user may not write (no write permission, read-only in every class, or on a
// read-only file system) is refused before anything is written, as cp would refuse it; the
// test is made on the file's permission bits too, so that it holds for a process that may
// write anything (root) as the user meets it.
//
// Temporary files are named ".<file name>.orvel-tmp-<process id>-<random>" beside the file
// that is written. Every failure removes its own; those left by killed saves (as large as the
// drawing) are removed by the next save into the same folder, and at the program's start from
// the folders it saves into, once the process named in them no longer runs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace orvel {

/// What marks a temporary file of a save: it follows the target's file name (after a dot),
/// and the writer's process id follows it.
inline constexpr std::string_view kAtomicSaveTempMarker = ".orvel-tmp-";

struct AtomicSaveResult {
  bool ok = false;
  std::string error;  // the path and the system's reason; empty when ok
  explicit operator bool() const { return ok; }
};

/// Removes from folder the temporary files of saves whose process no longer runs (killed while
/// saving): only names of exactly our pattern, only plain files of this user. A running
/// process's file stays (it may still be renamed into place), and so does every other file.
void RemoveDeadSaveTemps(const std::filesystem::path& folder);

/// Whether path may be replaced: ok for a missing file in a folder the user may write, and for
/// an existing regular file the user may write that has at least one write permission bit.
/// Otherwise the path and the system's reason ("Permission denied", "Read-only file system",
/// "not a regular file"). Symbolic links are followed as the save follows them.
AtomicSaveResult CheckReplaceable(const std::filesystem::path& path);

/// Writes bytes as the whole content of path.
/// - A symbolic link is written through: the file it finally names gets the bytes (and is
///   created when missing); the link stays.
/// - A new file gets 0666 less the umask (and the folder's default ACL, as open() gives it);
///   an existing file keeps its permission bits, and its owner and group where the process
///   may set them.
/// - A path that names something other than a regular file (a folder, a FIFO, a device) is
///   refused and left alone.
/// - A path CheckReplaceable refuses is refused and left alone.
/// On failure the old file is as it was and no temporary file is left.
AtomicSaveResult WriteFileAtomically(const std::filesystem::path& path,
                                     std::span<const std::uint8_t> bytes);
AtomicSaveResult WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

/// The same save taken in blocks: Open, Write as often as needed, Commit. Until Commit has
/// renamed the temporary file the old file is untouched; a writer destroyed or abandoned
/// before that removes its temporary file.
class AtomicFileWriter {
 public:
  AtomicFileWriter();
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  /// Creates the temporary file for path, with the rules of WriteFileAtomically.
  AtomicSaveResult Open(const std::filesystem::path& path);
  /// Appends bytes; false once a write has failed (Commit then reports why).
  bool Write(std::span<const std::uint8_t> bytes);
  bool Write(std::string_view bytes);
  /// Writes bytes over what was written at offset (a header completed at the end); false
  /// once a write has failed.
  bool WriteAt(std::uint64_t offset, std::string_view bytes);
  bool IsOpen() const { return fd_ >= 0; }
  /// The temporary file, for a library that writes a file by name instead of through Write.
  const std::filesystem::path& TempPath() const { return temp_; }
  /// Flushes the file to disk, renames it over the target and flushes the folder.
  AtomicSaveResult Commit();
  /// Removes the temporary file; the target stays as it was.
  void Abandon();

 private:
  std::filesystem::path given_;
  std::filesystem::path target_;
  std::filesystem::path temp_;
  int fd_ = -1;
  int error_ = 0;               // errno of the first failed write
  std::uint64_t written_ = 0;   // bytes written through Write
  std::uint64_t flushing_ = 0;  // bytes whose writing to disk was started
  std::unique_ptr<class EarlyFlusher> flusher_;  // once the file is large
};

}  // namespace orvel
