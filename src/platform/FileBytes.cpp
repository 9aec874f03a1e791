// POSIX implementation of whole-file reads and atomic saves.
#include "platform/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace orvel {
namespace {

std::string SystemError(const std::string& what, int err) {
  return what + ": " + std::strerror(err);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

FileReadResult ReadFileBytes(const std::string& path, std::size_t maxBytes) {
  FileReadResult r;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    r.status = errno == ENOENT ? FileReadResult::Status::Missing : FileReadResult::Status::Error;
    r.error = SystemError(path, errno);
    return r;
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    r.error = SystemError(path, EISDIR);
    return r;
  }
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      r.error = SystemError(path, errno);
      ::close(fd);
      return r;
    }
    if (n == 0) break;
    if (r.bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
      ::close(fd);
      r.bytes.clear();
      r.status = FileReadResult::Status::TooLarge;
      r.error = path + ": larger than " + std::to_string(maxBytes) + " bytes";
      return r;
    }
    r.bytes.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  r.status = FileReadResult::Status::Ok;
  return r;
}

bool WriteFileAtomically(const std::string& given, std::string_view bytes, std::string* error) {
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return false;
  };
  // A symbolic link is written through: the file it names is replaced and the link stays.
  std::string path = given;
  struct stat lst {};
  if (::lstat(given.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(given.c_str(), resolved)) path = resolved;
  }
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string tmpl = (slash == std::string::npos ? std::string() : folder) + "." + base + ".XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return fail(SystemError(path, errno));
  const std::string tmpPath(name.data());
  struct stat st {};
  mode_t mode = 0;
  if (::stat(path.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    // A new file gets what open() would have given it: 0666 less the user's umask.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(fd, mode);
  if (!WriteAll(fd, bytes) || ::fsync(fd) != 0) {
    const int err = errno;
    ::close(fd);
    ::unlink(tmpPath.c_str());
    return fail(SystemError(path, err));
  }
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(tmpPath.c_str());
    return fail(SystemError(path, err));
  }
  if (::rename(tmpPath.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmpPath.c_str());
    return fail(SystemError(path, err));
  }
  return true;
}

}  // namespace orvel
