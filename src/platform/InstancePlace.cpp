// POSIX implementation of the single instance's meeting place.
#include "platform/InstancePlace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace orvel {
namespace {

namespace fs = std::filesystem;

constexpr mode_t kPrivateMode = 0700;
constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

std::string PlaceError(const std::string& what, int err) { return what + ": " + std::strerror(err); }

std::string PlaceEnv(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

}  // namespace

std::string InstanceFolderFor(const std::string& xdgRuntimeDir, const std::string& tempFolder,
                              uid_t uid) {
  std::error_code ec;
  const bool runtime = !xdgRuntimeDir.empty() && fs::is_directory(xdgRuntimeDir, ec);
  const fs::path base = runtime ? fs::path(xdgRuntimeDir) : fs::path(tempFolder);
  return (base / ("orvel-" + std::to_string(uid))).string();
}

PrivateFolderCheck EnsurePrivateFolder(const std::string& folder, uid_t owner) {
  if (::mkdir(folder.c_str(), kPrivateMode) != 0 && errno != EEXIST)
    return {false, PlaceError(folder, errno)};
  // Looked at without following a link: a link planted in a shared folder could lead anywhere.
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) return {false, PlaceError(folder, errno)};
  if (!S_ISDIR(st.st_mode)) return {false, folder + ": not a folder of its own"};
  if (st.st_uid != owner)
    return {false, folder + ": belongs to user " + std::to_string(st.st_uid) + ", not to " +
                       std::to_string(owner)};
  if ((st.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return {false, folder + ": open to others (mode " + mode + ")"};
  }
  return {true, {}};
}

std::string InstanceKey(const std::string& programFolder) {
  std::error_code ec;
  fs::path folder = fs::weakly_canonical(fs::path(programFolder), ec);
  if (ec) folder = fs::path(programFolder).lexically_normal();
  std::string text = folder.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  std::uint64_t hash = kFnvOffset;
  for (unsigned char c : text) hash = (hash ^ c) * kFnvPrime;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return std::string("ORVEL-") + hex;
}

InstancePlace InstancePlaceIn(const std::string& privateFolder, const std::string& programFolder,
                              uid_t owner) {
  InstancePlace place;
  const PrivateFolderCheck check = EnsurePrivateFolder(privateFolder, owner);
  if (!check.ok) {
    place.error = check.error;
    return place;
  }
  place.ok = true;
  place.socket = (fs::path(privateFolder) / InstanceKey(programFolder)).string();
  place.lock = place.socket + ".lock";
  return place;
}

InstancePlace PrepareInstancePlace(const std::string& programFolder) {
  std::error_code ec;
  const fs::path temp = fs::temp_directory_path(ec);
  const uid_t uid = ::getuid();
  return InstancePlaceIn(InstanceFolderFor(PlaceEnv("XDG_RUNTIME_DIR"), ec ? "/tmp" : temp.string(), uid),
                         programFolder, uid);
}

InstanceLock::~InstanceLock() { Release(); }

void InstanceLock::Release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool InstanceLock::TryAcquire(const std::string& path, std::string* error) {
  if (fd_ >= 0) return true;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    if (error) *error = PlaceError(path, errno);
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    if (error) *error = err == EWOULDBLOCK ? std::string() : PlaceError(path, err);
    return false;
  }
  fd_ = fd;
  return true;
}

std::optional<uid_t> PeerUid(int socketFd) {
  ucred cred{};
  socklen_t size = sizeof cred;
  if (::getsockopt(socketFd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0 || size != sizeof cred)
    return std::nullopt;
  return cred.uid;
}

}  // namespace orvel
