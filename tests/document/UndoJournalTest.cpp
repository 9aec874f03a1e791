// Tests of the undo and redo journal: record layout in the files, single and grouped
// operations, chained curves and hatching, modified entities, and the empty-group rule.
#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "document/UndoJournal.h"
#include "platform/ByteOrder.h"

namespace orvel {
namespace undo_journal_test {

using test::ReadBytes;
using test::WindowTest;

// Runs the journal against a real drawing window from WindowTest, whose setup opens the journal
// files in a fresh folder, so a test can check both the counters in memory and the bytes on disk.
class UndoJournalTest : public WindowTest {
 protected:
  // Gives each line a group of its own. A zero-length line comes back as -1, which LogUndo
  // refuses, and then no group is closed.
  std::int32_t DrawLine(double length) {
    std::int32_t i = drawing().AddLine(false, 0, 0, length, 0);
    if (LogUndo(*window, kUndoAdded, i)) CloseUndoGroup(*window);
    return i;
  }
  // A chain of `records` records of a curve or hatching, appended by hand.
  std::int32_t AppendChain(int kind, int records) {
    // Each record is filled in at index Count() before SetCount takes it into the drawing. For
    // three records the continues flag runs true, true, false, and the false one marks the end of
    // the chain.
    std::int32_t first = drawing().Count();
    for (int r = 0; r < records; ++r) {
      std::int32_t i = drawing().Count();
      drawing().Header(i).SetType(kind);
      drawing().Header(i).SetChainCount(2);
      drawing().Header(i).SetContinues(r + 1 < records);
      drawing().SetCount(i + 1);
    }
    return first;
  }
  bool Erased(std::int32_t i) { return drawing().State(i).Erased(); }
  // The journal is program-wide rather than the window's own, so this reference sees what every
  // LogUndo and undo call here changes.
  UndoLog& log = TheUndoLog();
};

TEST_F(UndoJournalTest, RecordsAre80BytesAtTheirPlaces) {
  DrawLine(2);
  std::int32_t second = drawing().AddLine(false, 0, 0, 3, 0);
  LogUndo(*window, kUndoGroupAdded, second);
  CloseUndoGroup(*window);  // a complete group is on disk
  std::vector<std::uint8_t> b = ReadBytes(folder / "WORK" / "UNDO.DAT");
  // Two records of 80 bytes. Within a record the group number is at 0, the operation at 4, the
  // index at 8, the header at 12 and the geometry at 16, so the second record's geometry starts at
  // 96 and its third double, x2, at 112.
  ASSERT_EQ(b.size(), 160u);
  EXPECT_EQ(LoadI32(&b[80]), 1);        // group
  EXPECT_EQ(b[84], kUndoGroupAdded);    // operation
  EXPECT_EQ(LoadI32(&b[88]), second);   // index
  EXPECT_EQ(b[92], kEntityLine);        // header
  EXPECT_EQ(LoadF64(&b[96 + 16]), 3.0); // geometry: x2
  EXPECT_EQ(LoadI32(&b[0]), 0);
  EXPECT_EQ(b[4], kUndoAdded);
}

TEST_F(UndoJournalTest, LogUndoOfMinusOneWritesNothing) {
  EXPECT_FALSE(LogUndo(*window, kUndoAdded, -1));
  // A line without length is refused with -1, the index that LogUndo has to turn away.
  EXPECT_EQ(drawing().AddLine(false, 0, 0, 0, 0), -1);
  EXPECT_EQ(log.undoCount, 0);
  EXPECT_TRUE(ReadBytes(folder / "WORK" / "UNDO.DAT").empty());
}

TEST_F(UndoJournalTest, DrawUndoRedoOfOneLine) {
  std::int32_t i = DrawLine(1);
  // Cleared so that the check after the undo shows that undoing itself marks the window as
  // modified.
  window->modified = false;
  EXPECT_EQ(log.undoGroups, 1);
  UndoLastGroup(*window);
  EXPECT_TRUE(Erased(i));
  EXPECT_EQ(log.undoGroups, 0);
  EXPECT_EQ(log.undoCount, 0);
  EXPECT_EQ(log.redoGroups, 1);
  EXPECT_TRUE(window->modified);
  RedoLastGroup(*window);
  EXPECT_FALSE(Erased(i));
  EXPECT_EQ(log.undoGroups, 1);
  EXPECT_EQ(log.redoGroups, 0);
  EXPECT_EQ(ui.beeps, 0);
  UndoLastGroup(*window);
  UndoLastGroup(*window);  // nothing left
  EXPECT_EQ(ui.beeps, 1);
}

// The first line is index 0 in group 0; the five others share group 1. One undo therefore takes
// the journal from 6 records to 1 and from 2 groups to 1.
TEST_F(UndoJournalTest, FiveEntitiesAddedInOneGroupUndoAsOneStep) {
  DrawLine(9);
  std::vector<std::int32_t> added;
  for (int k = 1; k <= 5; ++k) {
    added.push_back(drawing().AddLine(false, 0, 0, k, 0));
    LogUndo(*window, kUndoGroupAdded, added.back());
  }
  CloseUndoGroup(*window);
  UndoLastGroup(*window);
  for (std::int32_t i : added) EXPECT_TRUE(Erased(i));
  EXPECT_FALSE(Erased(0));
  EXPECT_EQ(log.undoGroups, 1);
  EXPECT_EQ(log.undoCount, 1);
  EXPECT_EQ(log.redoGroups, 1);
  ASSERT_EQ(log.redoCount, 5);
  std::vector<std::uint8_t> redo = ReadBytes(folder / "WORK" / "REDO.DAT");
  ASSERT_GE(redo.size(), 400u);
  for (int r = 0; r < 5; ++r) {
    // The redo file numbers its groups from 0 on its own, although these records were group 1 in
    // the undo file. Each holds the inverse operation, in the order the lines were added.
    EXPECT_EQ(LoadI32(&redo[r * 80]), 0) << r;
    EXPECT_EQ(redo[r * 80 + 4], kUndoGroupDeleted) << r;
    EXPECT_EQ(LoadI32(&redo[r * 80 + 8]), added[r]) << r;
  }
  RedoLastGroup(*window);
  for (std::int32_t i : added) EXPECT_FALSE(Erased(i));
  EXPECT_EQ(log.undoGroups, 2);
  EXPECT_EQ(log.undoCount, 6);
}

TEST_F(UndoJournalTest, UndoThenANewLineThenRedoLeavesBothLive) {
  std::int32_t a = DrawLine(1);
  UndoLastGroup(*window);
  std::int32_t b = DrawLine(2);
  // A new line does not empty the redo journal. The redo puts the record of a back on top of that
  // of b, which decides what the next undo takes.
  RedoLastGroup(*window);
  EXPECT_FALSE(Erased(a));
  EXPECT_FALSE(Erased(b));
  EXPECT_EQ(log.undoGroups, 2);
  UndoLastGroup(*window);  // the redone line goes first
  EXPECT_TRUE(Erased(a));
  EXPECT_FALSE(Erased(b));
}

TEST_F(UndoJournalTest, CurvesAndHatchingUndoAsAWholeChain) {
  for (int kind : {kEntityCurve, kEntityHatching}) {
    std::int32_t first = AppendChain(kind, 3);
    std::int32_t after = drawing().AddLine(false, 0, 0, 1, 0);  // not part of the chain
    // Only the first index is logged; undo and redo reach the other records by following the
    // chain, and must stop before the line added after it.
    ASSERT_TRUE(LogUndo(*window, kUndoAdded, first));
    CloseUndoGroup(*window);
    UndoLastGroup(*window);
    for (int r = 0; r < 3; ++r) EXPECT_TRUE(Erased(first + r)) << kind << " " << r;
    EXPECT_FALSE(Erased(after));
    RedoLastGroup(*window);
    for (int r = 0; r < 3; ++r) EXPECT_FALSE(Erased(first + r)) << kind << " " << r;
    // Deleted and undone: every record lives again.
    for (int r = 0; r < 3; ++r) drawing().State(first + r).Set(EntityState::kErased, true);
    // The records were marked erased by hand first, because logging a deletion does not erase
    // anything itself.
    ASSERT_TRUE(LogUndo(*window, kUndoDeleted, first));
    CloseUndoGroup(*window);
    UndoLastGroup(*window);
    for (int r = 0; r < 3; ++r) EXPECT_FALSE(Erased(first + r)) << kind << " " << r;
  }
}

TEST_F(UndoJournalTest, ModifiedEntityUndoesAndRedoesToItsStates) {
  std::int32_t i = DrawLine(1);
  // Logged before the change, since LogUndo takes the old state from the drawing as it stands.
  // Called after SetLine, it would record the new line as the old one.
  ASSERT_TRUE(LogUndo(*window, kUndoModified, i));
  SetLine(drawing().Geometry(i), {5, 5, 6, 6});
  drawing().Header(i).SetPen(2);
  CloseUndoGroup(*window);
  UndoLastGroup(*window);
  EXPECT_EQ(GetLine(drawing().Geometry(i)).x2, 1);
  EXPECT_EQ(drawing().Header(i).Pen(), 5);
  RedoLastGroup(*window);
  // The changed state was never logged by the test, so the undo must have saved it before putting
  // the old one back.
  EXPECT_EQ(GetLine(drawing().Geometry(i)).x2, 6);
  EXPECT_EQ(drawing().Header(i).Pen(), 2);
  // The same in a group, with the state given by the caller.
  EntityHeader oldHeader = drawing().Header(i);
  EntityGeometry oldGeometry = drawing().Geometry(i);
  SetLine(drawing().Geometry(i), {7, 7, 8, 8});
  // LogUndoRaw may come after the change because it is handed copies of the header and geometry
  // taken beforehand.
  ASSERT_TRUE(LogUndoRaw(*window, kUndoGroupModified, i, oldHeader, oldGeometry));
  CloseUndoGroup(*window);
  UndoLastGroup(*window);
  EXPECT_EQ(GetLine(drawing().Geometry(i)).x2, 6);
  RedoLastGroup(*window);
  EXPECT_EQ(GetLine(drawing().Geometry(i)).x2, 8);
}

// An empty closed group on top of the journal would make every later undo find nothing, so the
// counter advances only for a group that holds records.
TEST_F(UndoJournalTest, AnEmptyClosedGroupDoesNotBlockUndo) {
  std::int32_t i = DrawLine(1);
  CloseUndoGroup(*window);
  CloseUndoGroup(*window);
  EXPECT_EQ(log.undoGroups, 1);
  UndoLastGroup(*window);
  EXPECT_TRUE(Erased(i));
  EXPECT_EQ(ui.beeps, 0);
}

TEST_F(UndoJournalTest, ResetLeavesNothingToUndo) {
  DrawLine(1);
  ResetUndoLog(*window);
  UndoLastGroup(*window);
  EXPECT_EQ(ui.beeps, 1);
  // Resetting drops the records but leaves the drawing alone, so the line stays live.
  EXPECT_FALSE(Erased(0));
}

}  // namespace undo_journal_test
}  // namespace orvel
