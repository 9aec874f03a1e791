// The undo and redo journal files and the revert of a group.
#include "document/UndoJournal.h"

#include <algorithm>
#include <system_error>

#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "platform/ByteOrder.h"
#include "platform/Ui.h"

namespace orvel {

void UndoRecord::Encode(std::span<std::uint8_t, kBytes> out) const {
  std::uint8_t* p = out.data();
  StoreI32(p, group);
  p[4] = operation;
  std::copy(reserved.begin(), reserved.end(), p + 5);
  StoreI32(p + 8, index);
  std::copy(header.bytes.begin(), header.bytes.end(), p + 12);
  std::copy(geometry.bytes.begin(), geometry.bytes.end(), p + 16);
}

UndoRecord UndoRecord::Decode(std::span<const std::uint8_t, kBytes> in) {
  const std::uint8_t* p = in.data();
  UndoRecord r;
  r.group = LoadI32(p);
  r.operation = p[4];
  std::copy(p + 5, p + 8, r.reserved.begin());
  r.index = LoadI32(p + 8);
  std::copy(p + 12, p + 16, r.header.bytes.begin());
  std::copy(p + 16, p + 80, r.geometry.bytes.begin());
  return r;
}

bool JournalFile::Open(const std::filesystem::path& path) {
  Close();
  file_ = std::fopen(path.c_str(), "w+b");
  if (file_ == nullptr) return false;
  // Records go out in runs (a transform of a million elements logs a million): a large
  // buffer and no flush per record keep that to a few writes. The journals are emptied at
  // every start, so nothing relies on a record reaching the disk before the next read.
  std::setvbuf(file_, nullptr, _IOFBF, kJournalBuffer);
  position_ = -1;
  return true;
}

void JournalFile::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

bool JournalFile::Write(std::int32_t n, const UndoRecord& record) {
  if (file_ == nullptr || n < 0) return false;
  std::uint8_t b[UndoRecord::kBytes];
  record.Encode(b);
  if (!SeekTo(n, true)) return false;
  if (std::fwrite(b, 1, sizeof b, file_) != sizeof b) {
    position_ = -1;
    return false;
  }
  position_ += UndoRecord::kBytes;
  return true;
}

void JournalFile::Flush() {
  if (file_ != nullptr) std::fflush(file_);
}

bool JournalFile::SeekTo(std::int32_t n, bool writing) {
  const long offset = static_cast<long>(n) * UndoRecord::kBytes;
  // C streams need a seek between a write and a read; a run in one direction goes on from
  // where the last record ended without one (a seek would flush the buffer).
  if (offset == position_ && writing == writing_) return true;
  if (std::fseek(file_, offset, SEEK_SET) != 0) {
    position_ = -1;
    return false;
  }
  position_ = offset;
  writing_ = writing;
  return true;
}

std::optional<UndoRecord> JournalFile::Read(std::int32_t n) {
  if (file_ == nullptr || n < 0) return std::nullopt;
  std::uint8_t b[UndoRecord::kBytes];
  if (!SeekTo(n, false)) return std::nullopt;
  if (std::fread(b, 1, sizeof b, file_) != sizeof b) {
    position_ = -1;
    return std::nullopt;
  }
  position_ += UndoRecord::kBytes;
  return UndoRecord::Decode(b);
}

UndoLog& TheUndoLog() {
  static UndoLog log;
  return log;
}

bool OpenUndoJournals(const std::filesystem::path& programFolder) {
  std::error_code ec;
  std::filesystem::create_directories(programFolder / "WORK", ec);
  UndoLog& log = TheUndoLog();
  const bool undo = log.undoFile.Open(programFolder / "WORK" / "UNDO.DAT");
  const bool redo = log.redoFile.Open(programFolder / "WORK" / "REDO.DAT");
  return undo && redo;
}

void CloseUndoJournals() {
  TheUndoLog().undoFile.Close();
  TheUndoLog().redoFile.Close();
}

void ResetUndoLog(TChildForm&) {
  UndoLog& log = TheUndoLog();
  log.undoGroups = log.redoGroups = log.undoCount = log.redoCount = 0;
  log.openGroupHasRecords = false;
}

namespace {

bool Append(JournalFile& file, std::int32_t group, std::int32_t& count, int operation,
            std::int32_t index, const EntityHeader& header, const EntityGeometry& geometry) {
  UndoRecord r;
  r.group = group;
  r.operation = static_cast<std::uint8_t>(operation);
  r.index = index;
  r.header = header;
  r.geometry = geometry;
  // Write errors of the journal are not reported; the record still counts.
  file.Write(count, r);
  ++count;
  return true;
}

// Marks the entity (with the rest of its chain) erased or live and draws it accordingly.
void SetErased(Drawing& d, std::int32_t index, bool erased) {
  if (!d.IsEntity(index)) return;
  const std::int32_t end = d.ChainEnd(index);
  for (std::int32_t i = index; i <= end; ++i) d.State(i).Set(EntityState::kErased, erased);
  d.DrawEntity(index, erased ? kScreenPen : kOwnPen);
}

void RestoreRecorded(Drawing& d, const UndoRecord& r) {
  // A damaged record must not give an entity the page-marker kind: the drawing file could not
  // store it (its record would read back as a page record).
  if (!d.IsEntity(r.index) || r.header.Type() == kPageMarker) return;
  d.DrawEntity(r.index, kScreenPen);
  d.Header(r.index) = r.header;
  d.Geometry(r.index) = r.geometry;
  d.DrawEntity(r.index, kOwnPen);
}

using InverseLogger = bool (*)(TChildForm&, int, std::int32_t);

bool LogUndoForRedo(TChildForm& w, int op, std::int32_t index) {
  UndoLog& log = TheUndoLog();
  if (!w.drawing().IsEntity(index)) return false;
  return Append(log.undoFile, log.undoGroups, log.undoCount, op, index, w.drawing().Header(index),
                w.drawing().Geometry(index));
}

// Reverts the last group of one journal and writes its inverse into the other one.
void RevertLastGroup(TChildForm& w, bool undo) {
  UndoLog& log = TheUndoLog();
  JournalFile& from = undo ? log.undoFile : log.redoFile;
  std::int32_t& fromGroups = undo ? log.undoGroups : log.redoGroups;
  std::int32_t& fromCount = undo ? log.undoCount : log.redoCount;
  std::int32_t& toGroups = undo ? log.redoGroups : log.undoGroups;
  InverseLogger logInverse = undo ? &LogRedo : &LogUndoForRedo;
  if (fromGroups == 0) {
    TheUi().Beep();
    return;
  }
  std::int32_t first = -1;
  std::optional<UndoRecord> head;
  for (std::int32_t i = 0; i < fromCount; ++i) {
    head = from.Read(i);
    if (head && head->group == fromGroups - 1) {
      first = i;
      break;
    }
  }
  if (first < 0) return;
  Drawing& d = w.drawing();
  const std::int32_t index = head->index;
  switch (head->operation) {
    case kUndoAdded:
    case kUndoDeleted: {
      const bool added = head->operation == kUndoAdded;
      SetErased(d, index, added);
      --fromCount;
      --fromGroups;
      if (logInverse(w, added ? kUndoDeleted : kUndoAdded, index)) ++toGroups;
      break;
    }
    case kUndoModified:
      if (logInverse(w, kUndoModified, index)) ++toGroups;
      RestoreRecorded(d, *head);
      --fromCount;
      --fromGroups;
      break;
    case kUndoGroupAdded:
    case kUndoGroupDeleted:
    case kUndoGroupModified: {
      const int op = head->operation;
      bool logged = false;
      for (std::int32_t i = first; i < fromCount; ++i) {
        std::optional<UndoRecord> r = from.Read(i);
        if (!r) continue;
        if (op == kUndoGroupModified) {
          logged |= logInverse(w, kUndoGroupModified, r->index);
          RestoreRecorded(d, *r);
        } else {
          const bool added = op == kUndoGroupAdded;
          SetErased(d, r->index, added);
          logged |= logInverse(w, added ? kUndoGroupDeleted : kUndoGroupAdded, r->index);
        }
      }
      fromCount = first;
      --fromGroups;
      if (logged) ++toGroups;
      break;
    }
    default:
      return;  // not a record this journal writes
  }
  log.undoFile.Flush();
  log.redoFile.Flush();
  // Inverse records written into the undo journal form a closed group of their own.
  if (!undo) log.openGroupHasRecords = false;
  w.modified = true;
  StartCommand(w, -1);
}

}  // namespace

bool LogUndo(TChildForm& window, int operation, std::int32_t index) {
  if (!window.drawing().IsEntity(index)) return false;
  return LogUndoRaw(window, operation, index, window.drawing().Header(index),
                    window.drawing().Geometry(index));
}

bool LogUndoRaw(TChildForm& window, int operation, std::int32_t index, const EntityHeader& header,
                const EntityGeometry& geometry) {
  if (index < 0) return false;
  UndoLog& log = TheUndoLog();
  Append(log.undoFile, log.undoGroups, log.undoCount, operation, index, header, geometry);
  log.openGroupHasRecords = true;
  return true;
}

bool LogRedo(TChildForm& window, int operation, std::int32_t index) {
  if (!window.drawing().IsEntity(index)) return false;
  UndoLog& log = TheUndoLog();
  return Append(log.redoFile, log.redoGroups, log.redoCount, operation, index,
                window.drawing().Header(index), window.drawing().Geometry(index));
}

void CloseUndoGroup(TChildForm& window) {
  UndoLog& log = TheUndoLog();
  // A group closed without a record would sit on top of the journal and block every undo.
  if (log.openGroupHasRecords) ++log.undoGroups;
  log.openGroupHasRecords = false;
  log.undoFile.Flush();
  window.modified = true;
}

void UndoLastGroup(TChildForm& window) { RevertLastGroup(window, true); }

void RedoLastGroup(TChildForm& window) { RevertLastGroup(window, false); }

}  // namespace orvel
