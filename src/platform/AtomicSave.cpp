// POSIX implementation of the atomic save.
#include "platform/AtomicSave.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <random>
#include <system_error>
#include <thread>

namespace orvel {
namespace {

namespace fs = std::filesystem;

// Links followed before giving up, as the kernel does (ELOOP).
constexpr int kMaxLinkDepth = 40;
// Bytes of the target's name kept in a temporary name, so that the name stays within the
// file system's 255-byte limit.
constexpr std::size_t kMaxNameInTemp = 200;
constexpr int kTempNameAttempts = 64;
constexpr int kRandomChars = 8;
// Bytes written between two starts of their writing to disk.
constexpr std::uint64_t kWritebackStep = 1u << 20;
// Bytes written between two flushes made along the way (see EarlyFlusher): the last flush
// waits for up to about this much (on a virtual disk about a millisecond a megabyte), which in
// a save of a few megabytes was most of what the user waited for after its last byte.
constexpr std::uint64_t kEarlyFlushStep = std::uint64_t{1} << 20;
// A replaced file from this size on is released off the save's path (see HoldReplaced): freeing
// a few megabytes already takes milliseconds, a thread far less.
constexpr off_t kReleaseAsideBytes = off_t{1} << 20;

AtomicSaveResult Failed(const fs::path& path, int err) {
  return {false, path.string() + ": " + std::strerror(err)};
}

AtomicSaveResult Failed(const fs::path& path, const char* why) {
  return {false, path.string() + ": " + why};
}

// The file a write to path reaches: symbolic links followed to their last target, which may
// not exist yet (writing through a dangling link creates it). Nullopt with err set on failure.
std::optional<fs::path> FinalTarget(fs::path path, int& err) {
  for (int depth = 0; depth <= kMaxLinkDepth; ++depth) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno == ENOENT) return path;
      err = errno;
      return std::nullopt;
    }
    if (!S_ISLNK(st.st_mode)) return path;
    std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n < 0) {
      err = errno;
      return std::nullopt;
    }
    if (static_cast<std::size_t>(n) >= link.size()) {
      err = ENAMETOOLONG;  // the link changed under us; give up rather than guess
      return std::nullopt;
    }
    link.resize(static_cast<std::size_t>(n));
    const fs::path next(link);
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  err = ELOOP;
  return std::nullopt;
}

std::string TempPrefix(const fs::path& target) {
  const std::string name = target.filename().string();
  return "." + name.substr(0, kMaxNameInTemp) + std::string(kAtomicSaveTempMarker);
}

// The writer's process id of a temporary file of a save, or 0 when name is not one: ".",
// then a file name, the marker, the process id, "-" and kRandomChars letters or digits.
pid_t WriterOf(std::string_view name) {
  if (!name.starts_with('.')) return 0;
  const std::size_t marker = name.rfind(kAtomicSaveTempMarker);
  if (marker == std::string_view::npos || marker == 0) return 0;
  const std::string_view rest = name.substr(marker + kAtomicSaveTempMarker.size());
  long pid = 0;
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
  if (ec != std::errc() || end == rest.data() || pid <= 0) return 0;
  const std::string_view tail(end, static_cast<std::size_t>(rest.data() + rest.size() - end));
  if (tail.size() != 1 + kRandomChars || tail[0] != '-') return 0;
  for (char c : tail.substr(1))
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return 0;
  return static_cast<pid_t>(pid);
}

bool ProcessRuns(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

}  // namespace

void RemoveDeadSaveTemps(const fs::path& folder) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return;
  const pid_t self = ::getpid();
  const uid_t user = ::geteuid();
  while (const dirent* entry = ::readdir(dir)) {
    const pid_t writer = WriterOf(entry->d_name);
    if (writer == 0 || writer == self || ProcessRuns(writer)) continue;
    // Only our own plain files: never another user's, never what a link points at.
    struct stat st {};
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode) || st.st_uid != user)
      continue;
    ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

namespace {

std::string RandomChars() {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 generator{std::random_device{}() ^
                                         (static_cast<std::uint64_t>(::getpid()) << 32)};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
  std::string out;
  for (int i = 0; i < kRandomChars; ++i) out += kAlphabet[pick(generator)];
  return out;
}

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return true;
}

// Flushes the folder's entry for the renamed file. A file system that cannot sync a folder
// (EINVAL) has nothing more to flush.
int SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return 0;  // not readable: nothing we can flush, the rename itself stands
  int err = 0;
  if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP) err = errno;
  ::close(fd);
  return err;
}

// Renaming over a file frees the old file's blocks inside rename() when that was its last
// name, which for a file of hundreds of megabytes takes a good part of a second. Holding the
// old file open across the rename and closing it on a thread of its own (ReleaseAside) leaves
// that work off the save the user waits for. -1 when there is nothing worth holding.
int HoldReplaced(const fs::path& target) {
  const int fd = ::open(target.c_str(), O_PATH | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_size < kReleaseAsideBytes) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void ReleaseAside(int fd) {
  if (fd < 0) return;
  try {
    std::thread([fd] { ::close(fd); }).detach();
  } catch (const std::system_error&) {
    ::close(fd);  // no thread to be had: let it go here
  }
}

// Whether the user may write the existing file st describes at target: the system's answer for
// this user, and at least one write bit, which a privileged process's answer does not look at.
int ReplaceRefusal(const fs::path& target, const struct stat& st) {
  if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return errno;
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return EACCES;
  return 0;
}

// The folder a new file or a replacement is renamed into must take it.
int FolderRefusal(const fs::path& folder) {
  const char* name = folder.empty() ? "." : folder.c_str();
  return ::faccessat(AT_FDCWD, name, W_OK | X_OK, AT_EACCESS) != 0 ? errno : 0;
}

}  // namespace

/// Flushes a file being written to disk on a thread of its own each time kEarlyFlushStep more
/// bytes have been written. Started writing is not yet kept: a disk (a virtual one above all)
/// holds what it was given in a cache until told to flush, and a save's last flush would wait
/// for all of it; flushed along the way, the last flush waits only for the tail. A failed
/// flush is kept for the save to report, since the system reports a failed write-back once.
class EarlyFlusher {
 public:
  explicit EarlyFlusher(int fd) : fd_(fd), thread_([this] { Run(); }) {}
  ~EarlyFlusher() {
    Stop();
    Join();
  }
  /// The file now holds total bytes.
  void Written(std::uint64_t total) {
    bool due;
    {
      std::lock_guard lock(mutex_);
      written_ = total;
      due = written_ - flushed_ >= kEarlyFlushStep;
    }
    if (due) wake_.notify_one();
  }
  /// Starts no further flush; one under way goes on.
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
  }
  /// Waits for a flush under way to end; the errno of a failed flush, or 0.
  int Join() {
    if (thread_.joinable()) thread_.join();
    return error_;
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || written_ - flushed_ >= kEarlyFlushStep; });
      if (stop_) return;
      const std::uint64_t upTo = written_;
      lock.unlock();
      const int err = ::fdatasync(fd_) == 0 ? 0 : errno;
      lock.lock();
      if (err != 0 && error_ == 0) error_ = err;
      flushed_ = upTo;
    }
  }

  int fd_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::uint64_t written_ = 0, flushed_ = 0;
  bool stop_ = false;
  int error_ = 0;
  std::thread thread_;  // last: it starts once the rest is set up
};

AtomicFileWriter::AtomicFileWriter() = default;

AtomicFileWriter::~AtomicFileWriter() { Abandon(); }

AtomicSaveResult CheckReplaceable(const fs::path& given) {
  int err = 0;
  const std::optional<fs::path> found = FinalTarget(given, err);
  if (!found) return Failed(given, err);
  struct stat st {};
  if (::stat(found->c_str(), &st) != 0) {
    if (errno != ENOENT) return Failed(given, errno);
  } else if (!S_ISREG(st.st_mode)) {
    return Failed(given, "not a regular file");
  } else if (const int why = ReplaceRefusal(*found, st); why != 0) {
    return Failed(given, why);
  }
  if (const int why = FolderRefusal(found->parent_path()); why != 0) return Failed(given, why);
  return {true, {}};
}

AtomicSaveResult AtomicFileWriter::Open(const fs::path& given) {
  Abandon();
  given_ = given;
  int err = 0;
  const std::optional<fs::path> found = FinalTarget(given, err);
  if (!found) return Failed(given, err);
  target_ = *found;
  struct stat old {};
  const bool exists = ::stat(target_.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return Failed(given, errno);
  if (exists && !S_ISREG(old.st_mode)) return Failed(given, "not a regular file");
  if (exists)
    if (const int why = ReplaceRefusal(target_, old); why != 0) return Failed(given, why);

  const fs::path folder = target_.parent_path();
  const std::string prefix = TempPrefix(target_);
  RemoveDeadSaveTemps(folder);

  // A new file is created with 0666 so that the kernel applies the umask (and the folder's
  // default ACL) exactly as for any new file; a replacement starts private until it has the
  // old file's owner and mode.
  const std::string stem = prefix + std::to_string(::getpid()) + "-";
  for (int attempt = 0; attempt < kTempNameAttempts && fd_ < 0; ++attempt) {
    temp_ = folder / (stem + RandomChars());
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                 exists ? 0600 : 0666);
    if (fd_ < 0 && errno != EEXIST) return Failed(given, errno);
  }
  if (fd_ < 0) return Failed(given, EEXIST);
  error_ = 0;
  written_ = flushing_ = 0;
  if (exists) {
    // Owner first: a change of owner clears the set-id bits the mode then restores. Only a
    // privileged process may give the file away; anyone may keep a group they belong to.
    if (::fchown(fd_, old.st_uid, old.st_gid) != 0) (void)::fchown(fd_, static_cast<uid_t>(-1), old.st_gid);
    if (::fchmod(fd_, old.st_mode & 07777) != 0) {
      const int why = errno;
      Abandon();
      return Failed(given, why);
    }
  }
  return {true, {}};
}

bool AtomicFileWriter::Write(std::span<const std::uint8_t> bytes) {
  if (fd_ < 0 || error_ != 0) return false;
  if (!WriteAll(fd_, bytes)) {
    error_ = errno != 0 ? errno : EIO;
    return false;
  }
  written_ += bytes.size();
  // The disk writing of what is written so far starts now, while the caller makes the rest.
  if (written_ - flushing_ >= kWritebackStep) {
    (void)::sync_file_range(fd_, static_cast<off_t>(flushing_), static_cast<off_t>(written_ - flushing_),
                            SYNC_FILE_RANGE_WRITE);
    flushing_ = written_;
  }
  if (!flusher_ && written_ >= kEarlyFlushStep) {
    try {
      flusher_ = std::make_unique<EarlyFlusher>(fd_);
    } catch (const std::system_error&) {
      // No thread to be had: the last flush does all.
    }
  }
  if (flusher_) flusher_->Written(written_);
  return true;
}

bool AtomicFileWriter::Write(std::string_view bytes) {
  return Write(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

bool AtomicFileWriter::WriteAt(std::uint64_t offset, std::string_view bytes) {
  if (fd_ < 0 || error_ != 0) return false;
  while (!bytes.empty()) {
    const ssize_t n = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_ = n < 0 ? errno : EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

void AtomicFileWriter::Abandon() {
  flusher_.reset();  // it flushes the file: it ends before the file is closed
  if (fd_ < 0) return;
  ::close(fd_);
  ::unlink(temp_.c_str());
  fd_ = -1;
}

AtomicSaveResult AtomicFileWriter::Commit() {
  if (fd_ < 0) return Failed(given_, EBADF);
  // The last flush runs beside one the early flusher may have under way; the file is closed
  // only once that has ended too, and a failure of either fails the save.
  if (flusher_) flusher_->Stop();
  if (error_ == 0 && ::fsync(fd_) != 0) error_ = errno;
  if (flusher_) {
    const int early = flusher_->Join();
    if (error_ == 0) error_ = early;
    flusher_.reset();
  }
  if (error_ != 0) {
    const int why = error_;
    Abandon();
    return Failed(given_, why);
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    const int why = errno;
    ::unlink(temp_.c_str());
    return Failed(given_, why);
  }
  const int replaced = HoldReplaced(target_);
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    const int why = errno;
    if (replaced >= 0) ::close(replaced);
    ::unlink(temp_.c_str());
    return Failed(given_, why);
  }
  // The replaced file is released only once the folder is synced: freeing it then falls in a
  // later commit of the file system's journal, not in the one the folder's sync waits for
  // (which would wait for the whole freeing, and on a disk mounted with discard for that too).
  const int why = SyncFolder(target_.parent_path());
  ReleaseAside(replaced);
  if (why != 0) return Failed(given_, why);
  return {true, {}};
}

AtomicSaveResult WriteFileAtomically(const fs::path& given, std::span<const std::uint8_t> bytes) {
  AtomicFileWriter file;
  if (AtomicSaveResult opened = file.Open(given); !opened) return opened;
  file.Write(bytes);
  return file.Commit();
}

AtomicSaveResult WriteFileAtomically(const fs::path& path, std::string_view bytes) {
  return WriteFileAtomically(
      path, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace orvel
