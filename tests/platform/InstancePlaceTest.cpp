// The single instance's meeting place: the private folder is made 0700 and refused when someone
// else could have prepared it (another owner, rights for others, a link, a file); the key tells
// program folders apart but not two spellings of one; the lock is held by one holder at a time.
#include "platform/InstancePlace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace orvel {
namespace instance_place_test {

namespace fs = std::filesystem;

class InstancePlaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "orvel-place-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(InstancePlaceTest, APrivateFolderIsMadeOrRefusedWhenOthersCouldHavePreparedIt) {
  const uid_t me = ::geteuid();
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    uid_t owner;  // whom the folder must belong to
    bool ok;
  };
  auto folder = [](mode_t mode) {
    return [mode](const fs::path& p) {
      fs::create_directory(p);
      ::chmod(p.c_str(), mode);
    };
  };
  const Case cases[] = {
      {"missing", [](const fs::path&) {}, me, true},
      {"own 0700", folder(0700), me, true},
      {"own 0755", folder(0755), me, false},
      {"own 0701", folder(0701), me, false},
      {"own 0770", folder(0770), me, false},
      {"another user's", folder(0700), me + 1, false},
      {"link to a private folder",
       [&](const fs::path& p) {
         folder(0700)(p.string() + "-real");
         fs::create_directory_symlink(p.string() + "-real", p);
       },
       me, false},
      {"a file", [](const fs::path& p) { ::close(::creat(p.c_str(), 0600)); }, me, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const fs::path p = dir_ / ("f" + std::to_string(n++));
    c.make(p);
    const PrivateFolderCheck check = EnsurePrivateFolder(p.string(), c.owner);
    EXPECT_EQ(check.ok, c.ok) << c.name << ": " << check.error;
    EXPECT_EQ(check.error.empty(), c.ok) << c.name;
    if (c.ok) {
      struct stat st {};
      ASSERT_EQ(::lstat(p.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0700u) << c.name;
    }
    // A refused place gives no socket path at all.
    const InstancePlace place = InstancePlaceIn(p.string(), "/opt/orvel/", c.owner);
    EXPECT_EQ(place.ok, c.ok) << c.name;
    EXPECT_EQ(place.socket.empty(), !c.ok) << c.name;
  }
}

TEST_F(InstancePlaceTest, WithoutARuntimeFolderThePlaceIsTheUsersOwnInTheTemporaryFolder) {
  EXPECT_EQ(InstanceFolderFor("", "/tmp", 1000), "/tmp/orvel-1000");
  EXPECT_EQ(InstanceFolderFor((dir_ / "missing").string(), "/tmp", 1000), "/tmp/orvel-1000");
  EXPECT_EQ(InstanceFolderFor(dir_.string(), "/tmp", 1000), (dir_ / "orvel-1000").string());
  // Someone who made /tmp/orvel-<uid> first cannot receive the user's paths.
  const fs::path squatted = dir_ / "orvel-1000";
  fs::create_directory(squatted);
  ::chmod(squatted.c_str(), 0777);
  EXPECT_FALSE(InstancePlaceIn(InstanceFolderFor("", dir_.string(), 1000), "/opt/orvel/", ::geteuid()).ok);
}

TEST_F(InstancePlaceTest, TheKeyTellsProgramFoldersApartButNotTheirSpellings) {
  fs::create_directories(dir_ / "a");
  fs::create_directories(dir_ / "b");
  fs::create_directory_symlink(dir_ / "a", dir_ / "link");
  const std::string a = InstanceKey((dir_ / "a").string());
  for (const fs::path& same : {dir_ / "a/", dir_ / "./a", dir_ / "b/../a", dir_ / "link"})
    EXPECT_EQ(InstanceKey(same.string()), a) << same;
  EXPECT_NE(InstanceKey((dir_ / "b").string()), a);
  EXPECT_NE(InstanceKey((dir_ / "A").string()), a);
  EXPECT_EQ(a.rfind("ORVEL-", 0), 0u);
  EXPECT_EQ(a.size(), 6u + 16u);
}

TEST_F(InstancePlaceTest, OneHolderOfTheLockAtATime) {
  const std::string path = (dir_ / "ORVEL.lock").string();
  InstanceLock first, second;
  std::string error;
  ASSERT_TRUE(first.TryAcquire(path, &error)) << error;
  EXPECT_FALSE(second.TryAcquire(path, &error));
  EXPECT_EQ(error, "");  // held, not broken
  first.Release();
  EXPECT_TRUE(second.TryAcquire(path, &error)) << error;
  InstanceLock nowhere;
  EXPECT_FALSE(nowhere.TryAcquire((dir_ / "missing" / "ORVEL.lock").string(), &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace instance_place_test
}  // namespace orvel
