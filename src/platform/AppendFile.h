// AppendFile: a file that only grows at its end, written through a buffer of its own (the CAM
// run's work files and tool-path journal). Appended bytes gather in memory and go to the file
// in one system call once a block has gathered, when the caller flushes and when the file is
// closed, instead of a seek, a write and a flush for every line. Bytes the system refuses (a
// full disk, an I/O error) stay in the buffer and are offered again at the next flush, so what
// is read back — the file's part, then the buffer's — is always everything appended; the first
// refusal is kept with its reason for the caller to report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace orvel {

class AppendFile {
 public:
  /// Bytes gathered before they are written out by themselves.
  static constexpr std::size_t kBlockBytes = std::size_t{1} << 16;

  AppendFile() = default;
  ~AppendFile() { Close(); }
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  /// Creates path empty for reading and writing (a link is followed; a new file gets 0666 less
  /// the umask), closing the file open before; false when it cannot be created (CreateError
  /// then says why). Forgets the refusals of the file before.
  bool Create(const std::string& path);
  /// Writes the buffer out and closes the file; bytes the system refuses then are dropped (and
  /// reported as a refusal). Nothing when no file is open.
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

  /// Appends bytes (nothing when no file is open); a gathered block is written out.
  void Append(std::string_view bytes);
  /// Writes the buffer out; false when the system refused some of it (kept for the next flush).
  bool Flush();

  /// Bytes appended since Create, written out or not.
  std::uint64_t Size() const { return written_ + buffer_.size(); }
  /// Copies the appended bytes from offset into out (the file's part, then the buffer's): the
  /// count copied, less than out.size() only at the end; -1 when the file cannot be read or
  /// none is open.
  std::ptrdiff_t Read(std::uint64_t offset, std::span<char> out) const;

  /// "path: reason" of the first refusal since Create, once: later calls give the empty text
  /// until a refusal after the next Create.
  std::string TakeNewWriteError();
  /// Why the last Create failed ("path: reason").
  const std::string& CreateError() const { return createError_; }

 private:
  /// Notes a refusal with the system's error number (only the first one is kept).
  void Refused(int err);

  int fd_ = -1;
  std::string path_;
  std::string buffer_;
  /// Bytes in the file; the file position stays there.
  std::uint64_t written_ = 0;
  /// The buffer size at which Append writes out; raised past a refusal, so a full disk costs
  /// one system call a block, not one a line.
  std::size_t flushAt_ = kBlockBytes;
  std::string writeError_;
  bool writeErrorTaken_ = false;
  std::string createError_;
};

}  // namespace orvel
