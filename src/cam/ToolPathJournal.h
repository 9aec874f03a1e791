// The tool-path journal (WORK/CTPT.DAT): every move an NC writer puts into a work file is also
// drawn in the drawing window as a path with a direction arrow and recorded here, 52 bytes a
// move, so that every full redraw during a run can draw the path again. Records carry the
// number of the operation that wrote them; the replay leaves out those of operations the undo
// took back. The file has no header: its length is always the record count × 52. Records go to
// the file through a buffer (AppendFile), flushed after every step of the run's commands.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/AppendFile.h"

namespace orvel {

class TChildForm;
struct CamJob;
struct RenderContext;

/// Record kinds: how a move is drawn.
enum ToolPathKind : std::uint8_t {
  kPathRapid = 0,       // dashed line with arrow, (v0, v1) → (v2, v3)
  kPathCut = 1,         // solid line with arrow
  kPathCwArc = 2,       // centre (v0, v1), radius v2, angles v3..v4; runs v4 → v3, arrow at v3
  kPathCcwArc = 3,      // runs v3 → v4, arrow at v4
  kPathCircle = 20,     // solid circle, centre (v0, v1), radius v2
  kPathCircle30 = 30,   // solid circle
  kPathDashedCircle = 100,
  kPathToolSlot = 101,  // tool-width slot (v0, v1) – (v2, v3) of radius v4, and its centre line
};

/// Pens of the CUT writers' moves: rapid and cutting moves, the approach with compensation
/// (and an open contour's lead-in), the exit with compensation (and the escape return).
inline constexpr int kPathPen = 30;
inline constexpr int kApproachPen = 34;
inline constexpr int kExitPen = 35;

struct ToolPathRecord {
  static constexpr int kBytes = 52;
  std::uint8_t kind = kPathRapid;
  std::int32_t pen = kPathPen;
  std::int16_t operation = 0;
  std::array<double, 5> v{};

  /// Bytes 0 kind, 1-3 zero, 4 pen, 8 operation, 10-11 zero, 12.. the five doubles.
  void Encode(std::span<std::uint8_t, kBytes> out) const;
  static ToolPathRecord Decode(std::span<const std::uint8_t, kBytes> in);
  friend bool operator==(const ToolPathRecord&, const ToolPathRecord&) = default;
};

/// The journal file of the run (one at a time in the program).
class ToolPathJournal {
 public:
  ToolPathJournal() = default;
  ~ToolPathJournal() { Close(); }
  ToolPathJournal(const ToolPathJournal&) = delete;
  ToolPathJournal& operator=(const ToolPathJournal&) = delete;

  /// Creates the file empty; false when it cannot be created.
  bool Open(const std::string& path) { return file_.Create(path); }
  /// Writes out what is buffered and closes the file.
  void Close() { file_.Close(); }
  bool IsOpen() const { return file_.IsOpen(); }
  /// Appends a record (into the buffer).
  void Append(const ToolPathRecord& r);
  /// Writes out what is buffered; false when the system refused some of it.
  bool Flush() { return file_.Flush(); }
  /// Calls fn for every record appended since Open, in order; none when the file is closed.
  void ForEach(const std::function<void(const ToolPathRecord&)>& fn) const;
  /// "path: reason" of the first write the system refused since Open, once (else empty).
  std::string TakeNewWriteError() { return file_.TakeNewWriteError(); }

 private:
  AppendFile file_;
};

ToolPathJournal& TheToolPathJournal();

/// Creates WORK/CTPT.DAT empty; on failure warns "軌跡用一時ファイルが作成できません。" and the run
/// goes on without it.
void OpenToolPathFile();
void CloseToolPathFile();
/// Draws the move now and records it in the job's journal with the run's current operation
/// number.
void RecordToolPathSegment(TChildForm& w, const CamJob& job, int kind, int pen, double v1, double v2,
                           double v3, double v4, double v5);
/// Draws the machining origin's mark and every move the job's journal holds of an operation
/// active in its run, opaque, through ctx (the full redraw's context).
void RedrawToolPath(TChildForm& w, const CamJob& job, RenderContext& ctx);
/// One record as the journal draws it.
void DrawToolPathRecord(RenderContext& ctx, const ToolPathRecord& r);
/// A line with an arrowhead at its end, and an arc (counter-clockwise from angle1 to angle2)
/// with the arrowhead at the end of its travel, in world millimetres with the current pen.
void DrawPathLine(RenderContext& ctx, double x1, double y1, double x2, double y2);
void DrawPathArc(RenderContext& ctx, bool clockwise, double cx, double cy, double r,
                 double angle1, double angle2);

}  // namespace orvel
