// POSIX implementation of the regular-file reader and whole-file reads.
#include "platform/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace orvel {
namespace {

std::string SystemError(const std::string& what, int err) {
  return what + ": " + std::strerror(err);
}

std::string TooLargeError(const std::string& path, std::uint64_t maxBytes) {
  return path + ": " + kFileTooLargeText + std::to_string(maxBytes);
}

}  // namespace

RegularFileReader::RegularFileReader(const std::string& path) {
  // Looked at before it is opened: opening a FIFO blocks until a writer comes, and a device
  // may never end. The check is repeated on the open file against a swap in between.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    RefuseForErrno(path, errno);
    return;
  }
  if (!S_ISREG(st.st_mode)) {
    Refuse(path, Status::NotRegular, kNotRegularFileText);
    return;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    RefuseForErrno(path, errno);
    return;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    Refuse(path, Status::NotRegular, kNotRegularFileText);
    return;
  }
  fd_ = fd;
  size_ = static_cast<std::uint64_t>(st.st_size);
  status_ = Status::Ok;
}

void RegularFileReader::Refuse(const std::string& path, Status status, std::string reason) {
  status_ = status;
  reason_ = std::move(reason);
  error_ = path + ": " + reason_;
}

void RegularFileReader::RefuseForErrno(const std::string& path, int err) {
  if (err == ENOENT) Refuse(path, Status::Missing, kFileMissingText);
  else Refuse(path, Status::Error, std::strerror(err));
}

RegularFileReader::~RegularFileReader() {
  if (fd_ >= 0) ::close(fd_);
}

std::ptrdiff_t RegularFileReader::Read(std::span<std::uint8_t> into) {
  if (fd_ < 0) return -1;
  for (;;) {
    const ssize_t n = ::read(fd_, into.data(), into.size());
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

int RegularFileReader::ReleaseDescriptor() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

std::FILE* OpenRegularFileStream(const std::string& path, std::string* error) {
  RegularFileReader file(path);
  const int fd = file.ReleaseDescriptor();
  if (fd < 0) {
    if (error != nullptr) *error = file.error();
    return nullptr;
  }
  std::FILE* stream = ::fdopen(fd, "rb");
  if (stream == nullptr) {
    if (error != nullptr) *error = SystemError(path, errno);
    ::close(fd);
  }
  return stream;
}

std::string UnreadableReason(const std::string& path, std::uint64_t maxBytes) {
  const RegularFileReader file(path);
  if (!file.IsOpen()) return file.reason();
  if (file.Size() > maxBytes) return kFileTooLargeText + std::to_string(maxBytes);
  return {};
}

namespace {

// The whole file, or with cut its first maxBytes bytes; without cut a longer file is TooLarge.
FileReadResult ReadBytes(const std::string& path, std::size_t maxBytes, bool cut) {
  FileReadResult r;
  RegularFileReader file(path);
  if (!file.IsOpen()) {
    switch (file.status()) {
      case RegularFileReader::Status::Missing: r.status = FileReadResult::Status::Missing; break;
      case RegularFileReader::Status::NotRegular: r.status = FileReadResult::Status::NotRegular; break;
      default: r.status = FileReadResult::Status::Error; break;
    }
    r.error = file.error();
    return r;
  }
  // A file over the limit is refused as it stands, not after reading it (a gigabyte takes a
  // while); the limit still holds for one that grows while it is read.
  if (!cut && file.Size() > maxBytes) {
    r.status = FileReadResult::Status::TooLarge;
    r.error = TooLargeError(path, maxBytes);
    return r;
  }
  // The size is known: the buffer is made once, not grown by copying as the chunks come.
  r.bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(file.Size(), maxBytes)));
  std::uint8_t chunk[65536];
  for (;;) {
    const std::size_t room = cut ? std::min(sizeof chunk, maxBytes - r.bytes.size()) : sizeof chunk;
    if (room == 0) break;
    const std::ptrdiff_t n = file.Read(std::span(chunk, room));
    if (n < 0) {
      r.bytes.clear();
      r.error = SystemError(path, errno);
      return r;
    }
    if (n == 0) break;
    if (r.bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
      r.bytes.clear();
      r.status = FileReadResult::Status::TooLarge;
      r.error = TooLargeError(path, maxBytes);
      return r;
    }
    r.bytes.append(reinterpret_cast<const char*>(chunk), static_cast<std::size_t>(n));
  }
  r.status = FileReadResult::Status::Ok;
  return r;
}

}  // namespace

FileReadResult ReadFileBytes(const std::string& path, std::size_t maxBytes) {
  return ReadBytes(path, maxBytes, false);
}

FileReadResult ReadFileStart(const std::string& path, std::size_t maxBytes) {
  return ReadBytes(path, maxBytes, true);
}

}  // namespace orvel
