// The contour search: a chain of connected lines and arcs of one page traced into the
// window's ContourList from one picked line or arc, whether the window shows them or not. The
// clicked side of that element fixes the direction (it lies left of the travel); where several
// elements continue the chain the user clicks one; the trace ends closed, open, or at the
// list's limit.
//
// A command uses it in three moves: SeekContour with the picked element and the click point;
// on 1 it sets its waiting step and calls RunContourTrace, which sets ContourTraceState to 1
// and makes the window handle a left click at (0, 0), so the trace runs at once; the window
// runs PickContourDirection for every left click while a trace is pending and dispatches
// event 9 when it has ended (Esc during a branch choice gives event 10). The command then
// reads ContourTraceResult and the ContourList. A script calls SeekContour and then
// PickContourDirection itself. The trace state and the list are the window's own
// (TChildForm::contourTrace, contourList): a trace pending in one window never takes the clicks
// of another, and StartCommand in a window ends its pending trace.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "document/CommandFramework.h"
#include "document/ContourList.h"
#include "document/PlaneGeometry.h"

namespace orvel {

class TChildForm;

/// ContourTraceState values.
enum ContourTraceStateCode : std::int32_t {
  kTraceIdle = 0,
  kTraceRunning = 1,   // pending or running
  kTraceChoosing = 3,  // waiting for the user to choose a branch
};
/// ContourTraceResult values, set when a trace ends.
enum ContourTraceResultCode : std::int32_t {
  kTraceAtLimit = 0,
  kTraceOpen = 1,
  kTraceClosed = 2,
};

/// The table ends the search when it reaches this many entries (so it holds at most 19999).
inline constexpr int kMaxContourCandidates = 20000;
inline constexpr int kMaxBranchCandidates = 8;
/// |dx| + |dy| below which an element's end continues the chain (it is then taken).
inline constexpr double kBranchTolerance = 0.0005;
/// |dx| + |dy| below which a taken element connects to the chain's end.
inline constexpr double kConnectTolerance = 0.0001;
/// Euclidean distance below which the chain's end closes it on its start.
inline constexpr double kCloseTolerance = 0.0001;
/// A click this near an arc's circle cannot tell its side.
inline constexpr double kOnArcTolerance = 0.00005;
/// A leader note whose leader point lies this near a traced line belongs to it.
inline constexpr double kLeaderNoteTolerance = 0.01;

inline constexpr const char* kClickOnArcText =
    "アプローチ点が円弧の円周上にあるので、変更して下さい。";
inline constexpr const char* kTooManyCandidatesText = "輪郭 対象要素 が 多すぎます。";
inline constexpr const char* kTooManySegmentsText = "輪郭構成要素が多すぎます。";
inline constexpr const char* kChooseBranchPrompt = "進行要素を選択して下さい <中止=ESC>";

/// A line or arc that may continue the chain: kind 1 line, 2 arc, negated once taken; a
/// line's start and end are its stored first and second points, an arc's its angle1 and
/// angle2 points.
struct ContourCandidate {
  std::int8_t kind = 0;
  std::int32_t entity = -1;
  Point2 start;
  Point2 end;
};

/// The state of a window's trace.
struct ContourTrace {
  std::int32_t state = kTraceIdle;
  std::int32_t result = kTraceAtLimit;
  std::vector<ContourCandidate> candidates;
  ContourCandidate current;
  std::array<std::int32_t, kMaxBranchCandidates> branches{};
  int branchCount = 0;
  std::array<double, kMaxBranchCandidates> branchDistances{};
  Point2 startPoint;
  Point2 endPoint;
  bool noteFlag = false;

  /// Candidate ends by grid cell, so that a scan looks at the ends near the chain's end
  /// only; the candidates it yields are those a walk of the table in order would take.
  struct EndCell {
    std::int64_t cx = 0, cy = 0;
    std::int32_t candidate = 0;
  };
  std::vector<EndCell> endCells;
  /// Candidates with an end too far out for the grid; scanned every time.
  std::vector<std::int32_t> unindexed;
};

/// Starts a trace from a line or arc of the window's drawing and the click point (mm). -1 for
/// a circle or anything else that is not a line or an arc (nothing changed); 0 when refused
/// after a message; 1 when started (the command then calls RunContourTrace). With noteFlag,
/// traced lines look for a leader note lying on them.
int SeekContour(TChildForm& window, std::int32_t entity, double x, double y, bool noteFlag);
/// The command's side of a started trace: state 1 and a left click at client (0, 0), which
/// runs the trace inside the window's click handling (event 9 follows when it ends).
void RunContourTrace(TChildForm& window);
/// A contour command's pick step: SeekContour with the picked entity and the event's point;
/// when the trace starts, the step becomes waitStep and the trace runs (RunContourTrace), so
/// event 9 or 10 may reach the command before this returns. False when it did not start.
bool TraceContourFromPick(TChildForm& window, const CommandEvent& event, int waitStep,
                          bool noteFlag = false);
/// Runs the trace from its state (1, or 3 with the choosing click in the cursor point). True
/// when it has ended (state 0, result set, marks cleared); false when it waits for a branch
/// choice (state 3) or no trace is pending.
bool PickContourDirection(TChildForm& window);
/// Appends the current candidate: 2 the chain is closed, 1 go on, 0 the segment limit.
int AppendTracedSegment(TChildForm& window);
/// The first leader note of the current page whose leader point lies on the segment (drawn in
/// the trap colour), or -1; notes hidden by the notes switch take no part, notes out of the
/// view do.
std::int32_t FindLeaderNoteOnSegment(TChildForm& window, Point2 a, Point2 b);
/// Clears the contour mark of every entity of the window's drawing.
void ClearContourMarks(TChildForm& window);
/// Draws in world coordinates with the pen selected for (lineType, pen, thick): kind 0 a point
/// at v0,v1; 1 a line v0,v1 → v2,v3; 2 a circle (v0,v1) radius v2; 3 the counter-clockwise
/// arc of that circle from angle v3 to v4. Other kinds draw nothing.
void DrawPrimitive(TChildForm& window, int kind, int pen, const std::array<double, 5>& v,
                   int lineType, bool thick);

}  // namespace orvel
