// The atomic save: a save killed at any moment leaves the old file or the whole new one and
// its temporary file goes with the next save; no failure leaves a temporary file; a symbolic
// link is written through; a new file follows the umask, an existing one keeps its mode, owner
// and group; what is not a regular file is refused; the folder is flushed after the rename; a
// large streamed save is flushed along the way and whole at the end, and a failed flush on the
// way fails it.
#include "platform/AtomicSave.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "../support/FileSizeLimit.h"
#include "platform/FileBytes.h"

namespace fsync_hook {

// Every fsync of the test program passes through here, so a test can see what was flushed
// and what the folder held at that moment.
std::function<void(int fd)> g_onFsync;

}  // namespace fsync_hook

extern "C" int fsync(int fd) {
  using Fsync = int (*)(int);
  static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
  if (fsync_hook::g_onFsync) fsync_hook::g_onFsync(fd);
  return real(fd);
}

namespace fdatasync_hook {

// Every fdatasync of the test program passes through here (from any thread); a result other
// than 0 is returned instead of flushing, as a failing disk would answer.
std::function<int(int fd)> g_onFdatasync;

}  // namespace fdatasync_hook

extern "C" int fdatasync(int fd) {
  using Fdatasync = int (*)(int);
  static const auto real = reinterpret_cast<Fdatasync>(::dlsym(RTLD_NEXT, "fdatasync"));
  if (fdatasync_hook::g_onFdatasync)
    if (const int result = fdatasync_hook::g_onFdatasync(fd); result != 0) return result;
  return real(fd);
}

namespace orvel {
namespace atomic_save_test {

namespace fs = std::filesystem;

class AtomicSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "orvel-save-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
  }
  void TearDown() override {
    ::fsync_hook::g_onFsync = nullptr;
    ::fdatasync_hook::g_onFdatasync = nullptr;
    fs::remove_all(dir_);
  }
  static std::string Read(const fs::path& p) { return ReadFileBytes(p.string(), 1u << 26).bytes; }
  static struct stat Stat(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st;
  }
  // Names in a folder, sorted.
  static std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
  }
  fs::path dir_;
};

TEST_F(AtomicSaveTest, NewFileFollowsTheUmaskAndAnOldFileKeepsItsModeOwnerAndGroup) {
  for (const mode_t mask : {077, 022, 002}) {
    const fs::path p = dir_ / ("new-" + std::to_string(mask));
    const mode_t old = ::umask(mask);
    const AtomicSaveResult saved = WriteFileAtomically(p, "abc");
    ::umask(old);
    ASSERT_TRUE(saved) << saved.error;
    EXPECT_EQ(Stat(p).st_mode & 07777, 0666 & ~mask) << "umask " << std::oct << mask;
  }
  // Root saving a user's file gives it back to the user; anyone keeps the file's own ids.
  const bool root = ::geteuid() == 0;
  const uid_t owner = root ? 4321 : ::geteuid();
  const gid_t group = root ? 4322 : ::getegid();
  for (const mode_t mode : {0640, 0604, 0755}) {
    const fs::path p = dir_ / ("kept-" + std::to_string(mode));
    ASSERT_TRUE(WriteFileAtomically(p, "one"));
    ASSERT_EQ(::chmod(p.c_str(), mode), 0);
    ASSERT_EQ(::chown(p.c_str(), owner, group), 0);
    const mode_t old = ::umask(077);
    const AtomicSaveResult saved = WriteFileAtomically(p, "two");
    ::umask(old);
    ASSERT_TRUE(saved) << saved.error;
    const struct stat st = Stat(p);
    EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(Read(p), "two");
  }
}

// A file the user may not write is refused before anything is written, as cp refuses it; the
// permission bits decide even for root, who could write it anyway.
TEST_F(AtomicSaveTest, AFileTheUserMayNotWriteIsRefusedAndKept) {
  for (const mode_t mode : {0444, 0400, 0000, 0555}) {
    const fs::path p = dir_ / ("kept-" + std::to_string(mode));
    ASSERT_TRUE(WriteFileAtomically(p, "old"));
    ASSERT_EQ(::chmod(p.c_str(), mode), 0);
    fs::create_symlink(p.filename(), dir_ / ("link-" + std::to_string(mode)));
    for (const fs::path& named : {p, dir_ / ("link-" + std::to_string(mode))}) {
      const AtomicSaveResult checked = CheckReplaceable(named);
      EXPECT_FALSE(checked) << std::oct << mode;
      EXPECT_NE(checked.error.find(named.string() + ": " + std::strerror(EACCES)), std::string::npos)
          << checked.error;
      const AtomicSaveResult saved = WriteFileAtomically(named, "new");
      EXPECT_FALSE(saved) << std::oct << mode;
      EXPECT_EQ(saved.error, checked.error);
      AtomicFileWriter streamed;
      EXPECT_FALSE(streamed.Open(named)) << std::oct << mode;
      EXPECT_FALSE(streamed.IsOpen());
    }
    EXPECT_EQ(Stat(p).st_mode & 07777, mode);
    ::chmod(p.c_str(), 0600);
    EXPECT_EQ(Read(p), "old") << std::oct << mode;
  }
  // One write bit is enough for root; an ordinary user needs the one of their class.
  const fs::path p = dir_ / "group-writable";
  ASSERT_TRUE(WriteFileAtomically(p, "old"));
  ASSERT_EQ(::chmod(p.c_str(), 0464), 0);
  EXPECT_EQ(static_cast<bool>(CheckReplaceable(p)), ::geteuid() == 0);
  ::chmod(p.c_str(), 0644);
  // A missing file and a writable one may be written; nothing was left behind.
  EXPECT_TRUE(CheckReplaceable(dir_ / "missing"));
  EXPECT_TRUE(CheckReplaceable(p));
  EXPECT_FALSE(CheckReplaceable(dir_ / "no-folder" / "file"));
  for (const auto& e : fs::directory_iterator(dir_))
    EXPECT_EQ(e.path().filename().string().find(std::string(kAtomicSaveTempMarker)), std::string::npos)
        << e.path();
}

TEST_F(AtomicSaveTest, AStreamedSaveIsTheOldFileUntilCommittedAndNothingWhenAbandoned) {
  const fs::path p = dir_ / "T.DXF";
  ASSERT_TRUE(WriteFileAtomically(p, "old"));
  {
    AtomicFileWriter file;
    ASSERT_TRUE(file.Open(p));
    // Blocks larger than the step at which writing to disk starts.
    const std::string block(5 << 20, 'n');
    for (int k = 0; k < 4; ++k) ASSERT_TRUE(file.Write(block));
    EXPECT_EQ(Read(p), "old");
    EXPECT_TRUE(fs::exists(file.TempPath()));
    // A header completed at the end, over bytes long handed on.
    ASSERT_TRUE(file.WriteAt(2, "HEAD"));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(Read(p), "nnHEAD" + std::string((20 << 20) - 6, 'n'));
  }
  {
    AtomicFileWriter file;
    ASSERT_TRUE(file.Open(p));
    ASSERT_TRUE(file.Write(std::string_view("lost")));
  }  // destroyed uncommitted
  EXPECT_EQ(Names(dir_), std::set<std::string>{"T.DXF"});
  EXPECT_EQ(Read(p).substr(0, 8), "nnHEADnn");
}

TEST_F(AtomicSaveTest, SymbolicLinksAreWrittenThroughAndStay) {
  fs::create_directories(dir_ / "real");
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link name -> what it names
    fs::path target;
    bool targetExists;
  };
  const Case cases[] = {
      {"absolute", {{"a.DG4", (dir_ / "real" / "a.DG4").string()}}, dir_ / "real" / "a.DG4", true},
      {"relative", {{"b.DG4", "real/b.DG4"}}, dir_ / "real" / "b.DG4", true},
      {"chain", {{"c.DG4", "c2.DG4"}, {"c2.DG4", "real/c.DG4"}}, dir_ / "real" / "c.DG4", true},
      {"dangling", {{"d.DG4", "real/d.DG4"}}, dir_ / "real" / "d.DG4", false},
  };
  for (const Case& c : cases) {
    if (c.targetExists) {
      ASSERT_TRUE(WriteFileAtomically(c.target, "old"));
    }
    for (const auto& [link, to] : c.links) fs::create_symlink(to, dir_ / link);
    const fs::path first = dir_ / c.links.front().first;
    const AtomicSaveResult saved = WriteFileAtomically(first, "new");
    ASSERT_TRUE(saved) << c.name << ": " << saved.error;
    for (const auto& [link, to] : c.links) {
      EXPECT_TRUE(fs::is_symlink(dir_ / link)) << c.name << " " << link;
      EXPECT_EQ(fs::read_symlink(dir_ / link).string(), to) << c.name;
    }
    EXPECT_EQ(Read(c.target), "new") << c.name;
  }
  // The temporary files went beside the targets and are gone.
  EXPECT_EQ(Names(dir_ / "real"), (std::set<std::string>{"a.DG4", "b.DG4", "c.DG4", "d.DG4"}));
  EXPECT_EQ(Names(dir_), (std::set<std::string>{"real", "a.DG4", "b.DG4", "c.DG4", "c2.DG4", "d.DG4"}));
}

TEST_F(AtomicSaveTest, WhatIsNotARegularFileIsRefusedAndLeftAlone) {
  // Only files of the test's own folder: a device outside it would be replaced should the
  // refusal ever break.
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  fs::create_directories(dir_ / "folder");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", (dir_ / "socket").c_str());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(sock);
  fs::create_symlink("fifo", dir_ / "link");
  for (const char* name : {"fifo", "folder", "socket", "link"}) {
    const AtomicSaveResult saved = WriteFileAtomically(dir_ / name, "bytes");
    EXPECT_FALSE(saved) << name;
    EXPECT_NE(saved.error.find(name), std::string::npos) << saved.error;
  }
  EXPECT_TRUE(fs::is_fifo(dir_ / "fifo"));
  EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
  EXPECT_TRUE(fs::is_socket(dir_ / "socket"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "link"));
  EXPECT_EQ(Names(dir_), (std::set<std::string>{"fifo", "folder", "socket", "link"}));
}

TEST_F(AtomicSaveTest, AFailedSaveKeepsTheOldFileAndLeavesNoTemporaryFile) {
  const fs::path p = dir_ / "T.DG4";
  ASSERT_TRUE(WriteFileAtomically(p, "old"));
  // A write the file-size limit cuts short.
  AtomicSaveResult result;
  {
    const file_size_limit::FileSizeLimit limit(1000);
    ASSERT_TRUE(limit.Set());
    result = WriteFileAtomically(p, std::string(5000, 'n'));
  }
  EXPECT_FALSE(result);
  EXPECT_NE(result.error.find(p.string()), std::string::npos) << result.error;
  EXPECT_EQ(Read(p), "old");
  EXPECT_EQ(Names(dir_), std::set<std::string>{"T.DG4"});
  // A folder that does not exist: nothing is created anywhere.
  EXPECT_FALSE(WriteFileAtomically(dir_ / "missing" / "T.DG4", "new"));
  EXPECT_EQ(Names(dir_), std::set<std::string>{"T.DG4"});
}

// Kill -9 at random moments of a save (seeded): the file is always the old or the new one
// whole, and whatever temporary file a killed save left is removed by the next save.
TEST_F(AtomicSaveTest, ASaveKilledAtAnyMomentLeavesTheOldOrTheNewFileAndTheNextSaveClearsUp) {
  const fs::path p = dir_ / "T.DG4";
  const std::string oldBytes(2 << 20, 'o');
  const std::string newBytes(2 << 20, 'n');
  // The kill moments spread over about two save times.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(WriteFileAtomically(p, oldBytes));
  const auto saveMicros = std::max<long>(
      1000, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
  std::mt19937 random(16);
  std::uniform_int_distribution<long> moment(0, 2 * saveMicros);
  for (int trial = 0; trial < 24; ++trial) {
    ASSERT_TRUE(WriteFileAtomically(p, oldBytes));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      WriteFileAtomically(p, newBytes);
      ::_exit(0);
    }
    ::usleep(static_cast<useconds_t>(moment(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::string now = Read(p);
    EXPECT_TRUE(now == oldBytes || now == newBytes) << "trial " << trial << ": " << now.size() << " bytes";
    ASSERT_TRUE(WriteFileAtomically(p, "next"));
    EXPECT_EQ(Names(dir_), std::set<std::string>{"T.DG4"}) << "trial " << trial;
  }
}

// The next save into a folder removes what saves killed there left, whatever file they were
// saving: a killed save's hidden file (as large as the drawing) stayed until that same file was
// saved again. Only files of exactly our pattern, of this user and of a writer that no longer
// runs go; a running writer's file may still be renamed into place.
TEST_F(AtomicSaveTest, TheNextSaveIntoAFolderRemovesTheTemporaryFilesOfEndedWriters) {
  const pid_t running = ::fork();
  ASSERT_GE(running, 0);
  if (running == 0) {
    ::pause();
    ::_exit(0);
  }
  const pid_t ended = ::fork();
  ASSERT_GE(ended, 0);
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  auto temp = [](const std::string& file, pid_t pid, const std::string& random = "abcdefgh") {
    return "." + file + std::string(kAtomicSaveTempMarker) + std::to_string(pid) + "-" + random;
  };
  std::set<std::string> kept = {
      temp("T.DG4", running), temp("T.DG4", ::getpid()), ".T.DG4.orvel-tmp-x",
      temp("V.DG4", ended, "abcdefg"), temp("V.DG4", ended, "abcdefghi"),
      temp("V.DG4", ended, "ABCDEFGH"), temp("V.DG4", ended).substr(1),  // not hidden
      temp("V.DG4", ended) + ".bak"};
  for (const std::string& name : kept) ASSERT_TRUE(WriteFileAtomically(dir_ / name, "part"));
  // What our pattern names but is no plain file of ours stays: a folder, a link (and what it
  // points at) and, when the test may give a file away, another user's file.
  const std::string folder = temp("W.DG4", ended), link = temp("X.DG4", ended);
  fs::create_directory(dir_ / folder);
  fs::create_symlink("T.DG4", dir_ / link);
  kept.insert(folder);
  kept.insert(link);
  if (::geteuid() == 0) {
    const std::string foreign = temp("Y.DG4", ended);
    ASSERT_TRUE(WriteFileAtomically(dir_ / foreign, "theirs"));
    ASSERT_EQ(::chown((dir_ / foreign).c_str(), 65534, 65534), 0);
    kept.insert(foreign);
  }
  const std::set<std::string> removed = {temp("T.DG4", ended), temp("U.DG4", ended),
                                         temp("a long name.dxf", ended, "0a1b2c3d")};
  for (const std::string& name : removed) ASSERT_TRUE(WriteFileAtomically(dir_ / name, "part"));
  ASSERT_TRUE(WriteFileAtomically(dir_ / "T.DG4", "whole"));
  std::set<std::string> want = kept;
  want.insert("T.DG4");
  EXPECT_EQ(Names(dir_), want);
  // The same sweep, at the program's start, without a save.
  const int fd = ::open((dir_ / temp("Z.DG4", ended)).c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ::close(fd);
  RemoveDeadSaveTemps(dir_);
  EXPECT_EQ(Names(dir_), want);
  ::kill(running, SIGKILL);
  ::waitpid(running, nullptr, 0);
}

TEST_F(AtomicSaveTest, TheFolderIsFlushedAfterTheNewFileIsInPlace) {
  const fs::path p = dir_ / "T.DG4";
  ASSERT_TRUE(WriteFileAtomically(p, "old"));
  const struct stat folder = Stat(dir_);
  std::vector<std::string> flushed;  // what the file held when its folder was flushed
  ::fsync_hook::g_onFsync = [&](int fd) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_ino == folder.st_ino &&
        st.st_dev == folder.st_dev)
      flushed.push_back(Read(p));
  };
  ASSERT_TRUE(WriteFileAtomically(p, "new"));
  ::fsync_hook::g_onFsync = nullptr;
  EXPECT_EQ(flushed, std::vector<std::string>{"new"});
}

// A large file replaced is released after the save: the new bytes are in place at once, and the
// old file is not kept open for good.
TEST_F(AtomicSaveTest, ALargeReplacedFileIsLetGoAfterTheSave) {
  const fs::path p = dir_ / "T.DXF";
  ASSERT_TRUE(WriteFileAtomically(p, std::string(20 << 20, 'o')));
  const struct stat old = Stat(p);
  auto oldStillOpen = [&] {
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
      struct stat st {};
      if (::stat(e.path().c_str(), &st) == 0 && st.st_ino == old.st_ino && st.st_dev == old.st_dev) return true;
    }
    return false;
  };
  ASSERT_TRUE(WriteFileAtomically(p, "new"));
  EXPECT_EQ(Read(p), "new");
  for (int k = 0; k < 500 && oldStillOpen(); ++k) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(oldStillOpen());
}

// The size of the regular file fd names, or -1 for anything else (the folder).
long long FileSize(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : -1;
}

// Waits up to a few seconds for seen() to hold; the early flush runs on a thread of its own.
bool WaitFor(const std::function<bool()>& seen) {
  for (int k = 0; k < 500 && !seen(); ++k) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return seen();
}

// A streamed save of a few megabytes is flushed while it is still being written, so that the
// last flush waits only for the tail; the last flush still comes, with every byte written,
// before the rename.
TEST_F(AtomicSaveTest, ALargeStreamedSaveIsFlushedAlongTheWayAndWholeBeforeTheRename) {
  const fs::path p = dir_ / "T.DXF";
  ASSERT_TRUE(WriteFileAtomically(p, "old"));
  std::mutex mutex;
  std::vector<long long> early, last;  // the file's size at each flush
  ::fdatasync_hook::g_onFdatasync = [&](int fd) {
    std::lock_guard lock(mutex);
    early.push_back(FileSize(fd));
    return 0;
  };
  ::fsync_hook::g_onFsync = [&](int fd) {
    if (const long long size = FileSize(fd); size >= 0) last.push_back(size);
  };
  constexpr std::size_t kPiece = 1 << 20;
  constexpr int kPieces = 3;
  std::string whole;
  AtomicFileWriter file;
  ASSERT_TRUE(file.Open(p));
  for (int k = 0; k < kPieces; ++k) {
    const std::string piece(kPiece, static_cast<char>('a' + k));
    ASSERT_TRUE(file.Write(piece));
    whole += piece;
  }
  EXPECT_TRUE(WaitFor([&] {
    std::lock_guard lock(mutex);
    return !early.empty();
  })) << "no flush while the file was written";
  EXPECT_EQ(Read(p), "old");
  ASSERT_TRUE(file.Commit());
  ::fdatasync_hook::g_onFdatasync = nullptr;
  ::fsync_hook::g_onFsync = nullptr;
  for (long long size : early) EXPECT_GE(size, 1 << 20);
  EXPECT_EQ(last, std::vector<long long>{static_cast<long long>(whole.size())});
  EXPECT_TRUE(Read(p) == whole);
}

// The system reports a failed write-back to one flush only: a flush on the way that fails
// fails the save even when the last flush then succeeds, and the old file stays.
TEST_F(AtomicSaveTest, AFailedFlushAlongTheWayFailsTheSaveAndKeepsTheOldFile) {
  const fs::path p = dir_ / "T.DXF";
  ASSERT_TRUE(WriteFileAtomically(p, "old"));
  std::atomic<int> failed{0};
  ::fdatasync_hook::g_onFdatasync = [&](int) {
    ++failed;
    errno = EIO;
    return -1;
  };
  AtomicFileWriter file;
  ASSERT_TRUE(file.Open(p));
  for (int k = 0; k < 8; ++k) ASSERT_TRUE(file.Write(std::string(1 << 20, 'n')));
  ASSERT_TRUE(WaitFor([&] { return failed > 0; })) << "no flush while the file was written";
  const AtomicSaveResult saved = file.Commit();
  ::fdatasync_hook::g_onFdatasync = nullptr;
  EXPECT_FALSE(saved.ok);
  EXPECT_NE(saved.error.find(std::strerror(EIO)), std::string::npos) << saved.error;
  EXPECT_EQ(Read(p), "old");
  EXPECT_EQ(Names(dir_), std::set<std::string>{"T.DXF"});
}

}  // namespace atomic_save_test
}  // namespace orvel
