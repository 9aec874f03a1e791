// What platform/ asks of the operating system for the shell: the machine's facts for the
// system information box and the scratch files of the pack.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "platform/ScratchFile.h"
#include "platform/SystemFacts.h"

namespace orvel {
namespace system_services_test {

TEST(SystemFacts, TheMachineTellsItsNameSystemAndMemory) {
  const SystemFacts f = ReadSystemFacts();
  EXPECT_FALSE(f.computerName.empty());
  EXPECT_EQ(f.osName, "Linux");
  EXPECT_GT(f.majorVersion, 0);
  EXPECT_GT(f.totalMemory, 0u);
  EXPECT_GT(f.availableMemory, 0u);
  EXPECT_LE(f.availableMemory, f.totalMemory);
  EXPECT_GE(f.memoryLoad, 0);
  EXPECT_LE(f.memoryLoad, 100);
}

// Two packs at once must never share a scratch file, and nobody else may read the drawing
// stored in it.
// Work split over the cores is split over those the process may run on, not all the machine has.
TEST(SystemFacts, UsableCoresAreThoseTheProcessMayRunOn) {
  cpu_set_t all;
  ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(UsableCores(), static_cast<unsigned>(CPU_COUNT(&all)));
  int first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
  const unsigned restricted = UsableCores();
  ASSERT_EQ(::sched_setaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(restricted, 1u);
}

TEST(ScratchFile, EachCallMakesANewPrivateEmptyFile) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("orvel_scratch_" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string prefix = (folder / "PACK_").string();
  std::set<std::string> made;
  for (int i = 0; i < 3; ++i) {
    const std::optional<std::string> path = CreateScratchFile(prefix, ".DG4");
    ASSERT_TRUE(path.has_value());
    EXPECT_TRUE(path->starts_with(prefix)) << *path;
    EXPECT_TRUE(path->ends_with(".DG4")) << *path;
    EXPECT_EQ(path->size(), prefix.size() + 6 + 4) << *path;
    EXPECT_EQ(std::filesystem::file_size(*path), 0u) << *path;
    struct stat st {};
    ASSERT_EQ(::stat(path->c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << *path;
    made.insert(*path);
  }
  EXPECT_EQ(made.size(), 3u);
  EXPECT_FALSE(CreateScratchFile((folder / "missing" / "PACK_").string(), ".DG4").has_value());
  std::filesystem::remove_all(folder);
}

}  // namespace system_services_test
}  // namespace orvel
