// What every MILL machining writer shares: the line key and marks of the MILL work file, the
// opening lines of an operation (tool call, positioning, length offset, spindle, R point), its
// closing lines, the writer of a traced contour's moves and the geometry of the 30-degree lead
// arcs. Also the pieces every MILL machining command shares before it writes: the current tool,
// the tool-number and depth checks, and the tool-condition dialog's confirmed values. Every
// piece works on the MillJob its step function built.
//
// X and Y words are relative to the run's machining origin, I and J to the start of the move,
// Z words absolute; every number passes through FormatNcCoordinate.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cam/CamJob.h"
#include "cam/CamRunState.h"
#include "cam/MillAssembly.h"
#include "cam/MillInfoRules.h"
#include "cam/MillRun.h"
#include "cam/MillPostFile.h"
#include "cam/NcNumber.h"
#include "document/CommandFramework.h"
#include "document/ContourList.h"
#include "document/MainWindowLink.h"
#include "document/PlaneGeometry.h"

namespace orvel {

class TChildForm;

/// The pen of the tool marks (tool circles) the milling writers draw into the journal.
inline constexpr int kMillToolMarkPen = 33;

/// The tool mark drawn where an opening positions the tool.
enum class MillToolMark { None, DashedCircle, SolidCircle };

/// The MILL run's current tool (0-based) and its conditions as the tool-condition dialog last
/// confirmed them: a record of the run, held program-wide as the run record and the post are,
/// not a memory of one window's command.
struct MillToolCondition {
  std::int32_t toolIndex = 0;
  MillInfoValues values;
};
MillToolCondition& TheMillToolCondition();

/// The ToolRecord of the job's current tool (a free record for an index outside the table).
const ToolRecord& CurrentMillTool(const MillJob& job);
/// The current tool's feed and spindle speed for the run's material, and the Z feed
/// (the plunge percentage of the feed, truncated).
int MillFeed(const MillJob& job);
int MillSpindle(const MillJob& job);
int MillZFeed(const MillJob& job);

/// The lead arcs from approach point A to start point S: centre P1 and radius 0.75 |S - A|;
/// lead-in point P3 and lead-out point Q3 lie 30 degrees before and after S on that circle.
struct LeadArc {
  Point2 centre;
  double radius = 0;
  Point2 leadIn;
  Point2 leadOut;
};
LeadArc ComputeLeadArc(Point2 approach, Point2 start, bool turnLeft);
/// True when a controller's cutter compensation (tool radius r, on the left of the path when
/// toolLeft) can follow the straight move A -> P3 and the lead-in arc P3 -> S (counter-clockwise
/// when turnLeft). With the tool on the arc's centre side the corner at P3 is an inside corner:
/// the compensated line meets the arc shrunk by r, and unless it does so before the arc's end
/// the controller runs round almost the whole circle (or alarms), so the arc must be larger
/// than r and S moved by r towards the centre must lie more than r from the line, on the tool's
/// side.
bool CompensatedLeadInFollows(const LeadArc& arc, Point2 approach, Point2 start, double r, bool toolLeft,
                              bool turnLeft);
/// One MILL operation being written into the job's work file: its key (MillSortKey of the run's
/// operation and the current tool), the number form, the current point. A writer given lines
/// only collects each line's mark and words there, writing neither the work file nor the
/// journal, so that the operation may be judged as written before it is.
class MillWriter {
 public:
  MillWriter(TChildForm& w, MillJob& job, std::vector<std::string>* lines = nullptr);

  TChildForm& window() { return w_; }
  MillJob& job() { return job_; }
  CamRunState& run() { return job_.run; }
  const MillPostHeader& header() const;
  const std::string& key() const { return key_; }
  Point2 cur() const { return cur_; }
  void SetCur(Point2 p) { cur_ = p; }

  std::string Num(double v) const { return FormatNcCoordinate(form_, v); }
  std::string Xy(Point2 p) const;
  std::string Ij(Point2 c, Point2 from) const;
  /// Writes key + mark + text.
  void Line(char mark, const std::string& text);
  void Record(int kind, int pen, double a, double b, double c, double d = 0, double e = 0);
  void RecordMove(int kind, int pen, Point2 from, Point2 to);
  /// A dashed circle of the tool radius at p.
  void ToolCircle(Point2 p);
  /// A journal arc from p to q about c, travelled counter-clockwise or clockwise.
  void RecordArc(bool ccw, Point2 c, double r, Point2 from, Point2 to, int pen);

 private:
  TChildForm& w_;
  MillJob& job_;
  std::vector<std::string>* lines_;
  std::string key_;
  NcNumberForm form_;
  Point2 cur_;
};

/// The opening lines at positioning point p (Algorithms of the contour milling: T line, tool
/// start codes, tool comment, positioning with its journal rapid and tool mark, length offset
/// or G92, spindle, auxiliary M, R point). The run's current position becomes p.
void WriteMillOpening(MillWriter& nc, Point2 p, MillToolMark mark);
/// The closing lines: back to the initial Z (unless toolEndOnly) and the tool end codes of at
/// least three characters.
void WriteMillClosing(MillWriter& nc, bool toolEndOnly = false);
/// The moves of list from start. feedOnFirst ends the first move with the feed word; record
/// writes the journal (the move and a dashed tool circle at its end). Returns the motion
/// state after the last move (1 line, 2 clockwise arc, 3 counter-clockwise arc, 0 none).
int WriteContourMoves(MillWriter& nc, const ContourList& list, Point2 start, bool feedOnFirst, bool record);
/// Halves the arcs of the list that RWordArcInHalves says an R word cannot place, for a list
/// written with R words, when the list has room for them.
void HalveNearHalfTurns(ContourList& list);

/// The tool number check of the MILL commands: 0 < v < 257 and a registered diameter of 0.1
/// to 300. Sets the job's tool index and ConfirmedToolDiameter; false after the warning (the
/// text ends in "。" when withStop).
bool AcceptMillToolNumber(MillJob& job, double v, bool withStop);
/// 0 <= depth < 300; sets MachiningDepth; false after the warning.
bool AcceptMillDepth(CamRunState& run, double depth, bool withStop);

/// The element masks and the point input of the milling commands' steps.
inline constexpr std::int32_t kMillElementMask = kPickLines | kPickCircles | kPickArcs;
inline constexpr std::int32_t kMillPointMask =
    kPickPoints | kPickLines | kPickCircles | kPickArcs | kPickSymbols | kPickEllipses;
inline constexpr std::int32_t kMillPointInput = kInputPair | kInputRightClick | kInputIntersection;

/// Steps 0 to 2 of a MILL machining command: the tool number, the depth and the
/// tool-condition dialog in infoMode (MillInfoQuestion; its Cancel restarts the command). The
/// step is 3 once the dialog was confirmed, its values the job's tool condition; the caller
/// then asks for its element.
void MillSetupSteps(TChildForm& w, MillJob& job, const CommandEvent& event, bool withStop, int infoMode);

/// The Z levels of a step-down, from ZLevel by the Z step to the end Z (the last one); with
/// rounded, a level within 4-decimal rounding of the end Z is the end Z. Empty when more than
/// kMaxMillPasses levels above the end Z would be needed.
inline constexpr int kMaxMillPasses = 101;
std::vector<double> MillStepDownLevels(double zLevel, double zStep, double endZ, bool rounded);
inline constexpr const char* kTooManyPassesText = "ステップ回数が多すぎます。";

}  // namespace orvel
