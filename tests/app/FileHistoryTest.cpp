// The file history keeps ten exact paths, most recent first.
#include "app/FileHistory.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace orvel {
namespace file_history_test {

// Slots from the given number up are loaded as empty strings: HistoryOf(3) holds f0, f1 and f2,
// followed by seven empty slots.
FileHistory HistoryOf(int filled) {
  FileHistory history;
  history.Load([&](int i) { return i < filled ? "/d/f" + std::to_string(i) + ".DG4" : std::string(); });
  return history;
}

// Only entries 0 to 4 move down, into the gap that f5 leaves; f6 to f9 keep their places and
// nothing is lost.
TEST(FileHistory, EntryFiveMovesToTopAndEntriesAboveShiftDown) {
  FileHistory history = HistoryOf(10);
  history.Add("/d/f5.DG4");
  const char* expected[] = {"/d/f5.DG4", "/d/f0.DG4", "/d/f1.DG4", "/d/f2.DG4", "/d/f3.DG4",
                            "/d/f4.DG4", "/d/f6.DG4", "/d/f7.DG4", "/d/f8.DG4", "/d/f9.DG4"};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(history.Entry(i), expected[i]) << i;
}

TEST(FileHistory, FirstEntryStaysAndNewPathPushesTheLastOut) {
  FileHistory history = HistoryOf(10);
  history.Add("/d/f0.DG4");
  EXPECT_EQ(history.Entry(0), "/d/f0.DG4");
  EXPECT_EQ(history.Entry(9), "/d/f9.DG4");
  history.Add("/d/new.DG4");
  EXPECT_EQ(history.Entry(0), "/d/new.DG4");
  EXPECT_EQ(history.Entry(1), "/d/f0.DG4");
  // The new path moved all ten entries down by one, so f8 is now last and f9 has dropped out.
  EXPECT_EQ(history.Entry(9), "/d/f8.DG4");
}

TEST(FileHistory, PathsDifferingInCaseAreDifferentEntries) {
  FileHistory history = HistoryOf(2);
  // F1 does not match the stored f1, so it goes in as a new entry and both old ones move down.
  history.Add("/d/F1.DG4");
  EXPECT_EQ(history.Entry(0), "/d/F1.DG4");
  EXPECT_EQ(history.Entry(1), "/d/f0.DG4");
  EXPECT_EQ(history.Entry(2), "/d/f1.DG4");
}

TEST(FileHistory, RelativePathIsStoredAbsolute) {
  FileHistory history;
  // Add returns the path as it was stored, made absolute and with the "sub/.." step folded away.
  const std::string stored = history.Add("sub/../a.DG4");
  EXPECT_EQ(stored, (std::filesystem::current_path() / "a.DG4").string());
  EXPECT_EQ(history.Entry(0), stored);
}

TEST(FileHistory, MenuShowsOnlyFilledSlotsWithTheirNumber) {
  FileHistory empty;
  EXPECT_TRUE(empty.MenuItems().empty());
  FileHistory history;
  // Slots 1 and 2 stay empty, so the second menu item must carry slot number 3, not its position
  // in the list.
  history.Load([](int i) { return i == 0 ? "/a.DG4" : i == 3 ? "/b.DG4" : ""; });
  const auto items = history.MenuItems();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].index, 0);
  EXPECT_EQ(items[0].caption, "&0 /a.DG4");
  EXPECT_EQ(items[1].index, 3);
  EXPECT_EQ(items[1].caption, "&3 /b.DG4");
}

TEST(FileHistory, SaveWritesEveryslotIncludingEmptyOnes) {
  FileHistory history = HistoryOf(3);
  std::vector<std::pair<int, std::string>> written;
  history.Save([&](int i, const std::string& p) { written.emplace_back(i, p); });
  // Three slots are filled but ten are written, so an entry saved earlier in a slot that is now
  // empty gets overwritten.
  ASSERT_EQ(written.size(), 10u);
  EXPECT_EQ(written[2].second, "/d/f2.DG4");
  EXPECT_EQ(written[3].second, "");
}

}  // namespace file_history_test
}  // namespace orvel
