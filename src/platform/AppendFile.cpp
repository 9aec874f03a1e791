// POSIX implementation of the buffered append-only file.
#include "platform/AppendFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace orvel {

bool AppendFile::Create(const std::string& path) {
  Close();
  buffer_.clear();
  written_ = 0;
  flushAt_ = kBlockBytes;
  writeError_.clear();
  writeErrorTaken_ = false;
  createError_.clear();
  path_ = path;
  // Without O_NONBLOCK a FIFO in the file's place would hold the program at its first full
  // pipe; a regular file or a device is written as ever.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd_ < 0) {
    createError_ = path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

void AppendFile::Close() {
  if (fd_ < 0) return;
  Flush();
  buffer_.clear();
  if (::close(fd_) != 0 && errno != EINTR) Refused(errno);
  fd_ = -1;
}

void AppendFile::Append(std::string_view bytes) {
  if (fd_ < 0) return;
  buffer_.append(bytes);
  if (buffer_.size() < flushAt_) return;
  flushAt_ = Flush() ? kBlockBytes : buffer_.size() + kBlockBytes;
}

bool AppendFile::Flush() {
  if (fd_ < 0) return buffer_.empty();
  std::size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Refused(n < 0 ? errno : EIO);
      break;
    }
    done += static_cast<std::size_t>(n);
    written_ += static_cast<std::uint64_t>(n);
  }
  buffer_.erase(0, done);
  return buffer_.empty();
}

std::ptrdiff_t AppendFile::Read(std::uint64_t offset, std::span<char> out) const {
  if (fd_ < 0) return -1;
  std::size_t copied = 0;
  // The file's part: what was written out lies in the file from its start.
  while (copied < out.size() && offset + copied < written_) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(out.size() - copied, written_ - (offset + copied)));
    const ssize_t n = ::pread(fd_, out.data() + copied, want, static_cast<off_t>(offset + copied));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;  // shorter than written: the file was cut behind our back
    copied += static_cast<std::size_t>(n);
  }
  // The buffer's part.
  const std::uint64_t at = offset + copied;
  if (copied < out.size() && at >= written_ && at - written_ < buffer_.size()) {
    const std::size_t from = static_cast<std::size_t>(at - written_);
    const std::size_t n = std::min(out.size() - copied, buffer_.size() - from);
    std::memcpy(out.data() + copied, buffer_.data() + from, n);
    copied += n;
  }
  return static_cast<std::ptrdiff_t>(copied);
}

std::string AppendFile::TakeNewWriteError() {
  if (writeError_.empty() || writeErrorTaken_) return {};
  writeErrorTaken_ = true;
  return writeError_;
}

void AppendFile::Refused(int err) {
  if (writeError_.empty()) writeError_ = path_ + ": " + std::strerror(err);
}

}  // namespace orvel
