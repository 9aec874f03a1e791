// Contour milling with and without cutter compensation.
#include "cam/MillContour.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "cam/CamRun.h"
#include "cam/CamRunState.h"
#include "cam/CutCommands.h"
#include "cam/MillCompEntry.h"
#include "cam/MillCompFollow.h"
#include "cam/MillInfoRules.h"
#include "cam/MillWriterCore.h"
#include "cam/PrintfText.h"
#include "cam/ToolClearance.h"
#include "cam/ToolPathJournal.h"
#include "commands/ContourOffset.h"
#include "commands/StepSupport.h"
#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/CommandSteps.h"
#include "document/ContourTrace.h"
#include "document/EntityRecords.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

/// A point this near a centre has no direction from it.
constexpr double kContourCentreTolerance = 0.00005;
/// The offset contour's approach point must lie this many tool diameters from its start.
constexpr double kMinApproachFactor = 0.2;
constexpr const char* kToolInterferesText = "工具が干渉します。";
constexpr const char* kApproachTooNearText = "アプローチ位置 が 近すぎます。";

/// What one operation keeps between its steps: the three contour commands share it in their
/// window's session.
struct MillOperation {
  std::int32_t entity = -1;
  Point2 approach;
};
MillOperation& ContourOperation(TChildForm& w) { return w.session().StepState<MillOperation>(); }

bool IsCircle(const TChildForm& w, std::int32_t entity) {
  return w.drawing().IsEntity(entity) && w.drawing().Header(entity).Type() == kEntityCircle;
}

/// The point of the circle towards a, or its top when a is at the centre.
Point2 CirclePointToward(Point2 c, double r, Point2 a) {
  const double d = Distance(a, c);
  if (d < kContourCentreTolerance) return {c.x, c.y + r};
  return {c.x + r * (a.x - c.x) / d, c.y + r * (a.y - c.y) / d};
}

std::string LeadArcWords(MillWriter& nc, const LeadArc& arc, Point2 from, Point2 to, bool ccw) {
  // An arc of more than half a turn (a hole's lead arc may be one) has a negative R.
  double a = std::atan2(from.y - arc.centre.y, from.x - arc.centre.x);
  double b = std::atan2(to.y - arc.centre.y, to.x - arc.centre.x);
  if (!ccw) std::swap(a, b);
  NormalizeArcSpan(a, b);
  return std::string(ccw ? "G03" : "G02") + nc.Xy(to) +
         (nc.run().ArcROutput ? "R" + nc.Num(SignedArcRadius(arc.radius, a, b)) : nc.Ij(arc.centre, from));
}

/// The lead-in arc P3 → S (the straight move to P3 is the caller's).
void LeadIn(MillWriter& nc, const LeadArc& arc, Point2 s) {
  const bool ccw = nc.run().TurnLeft;
  nc.Line(kMarkPlain, LeadArcWords(nc, arc, arc.leadIn, s, ccw));
  nc.RecordArc(ccw, arc.centre, arc.radius, arc.leadIn, s, kPathPen);
}

/// The lead-out arc S → Q3 and the feed back to a; dashed tool circle at Q3.
void LeadOut(MillWriter& nc, const LeadArc& arc, Point2 s, Point2 a, const char* g) {
  const bool ccw = nc.run().TurnLeft;
  nc.Line(kMarkPlain, LeadArcWords(nc, arc, s, arc.leadOut, ccw));
  nc.RecordArc(ccw, arc.centre, arc.radius, s, arc.leadOut, kPathPen);
  nc.Line(kMarkPlain, g + nc.Xy(a) + PrintfText("F%i", MillFeed(nc.job())));
  nc.RecordMove(kPathCut, kPathPen, arc.leadOut, a);
  nc.ToolCircle(arc.leadOut);
}

/// Whether the circle about c is cut counter-clockwise: from an approach point a inside it when
/// turning left, from outside when turning right.
bool CircleTurnsLeft(Point2 c, double r, Point2 a, bool turnLeft) { return (Distance(c, a) < r) == turnLeft; }

/// The full circle from s around c, in the direction CircleTurnsLeft gives.
void FullCircle(MillWriter& nc, Point2 c, double r, Point2 s, Point2 a) {
  nc.Line(kMarkPlain, std::string(CircleTurnsLeft(c, r, a, nc.run().TurnLeft) ? "G03" : "G02") + nc.Ij(c, s));
  nc.Record(kPathCircle, kPathPen, c.x, c.y, r);
}

/// The circle from s round to s as two half turns, each to its end point, in the direction
/// FullCircle takes (I and J words, as a whole circle has). After a lead arc the compensated
/// start of a whole circle and its end, offset from the circle's own centre, differ by the
/// rounding of the lead arc's words; a hair ahead of the start, the end made the controller cut
/// an arc of a hair instead of the circle.
void CircleInHalves(MillWriter& nc, Point2 c, double r, Point2 s, Point2 a) {
  const bool ccw = CircleTurnsLeft(c, r, a, nc.run().TurnLeft);
  const Point2 far{2 * c.x - s.x, 2 * c.y - s.y};
  for (const auto& [from, to] : {std::pair{s, far}, std::pair{far, s}}) {
    nc.Line(kMarkPlain, std::string(ccw ? "G03" : "G02") + nc.Xy(to) + nc.Ij(c, from));
    nc.RecordArc(ccw, c, r, from, to, kPathPen);
  }
}

void Plunge(MillWriter& nc) {
  nc.Line(kMarkPlain, "G01Z" + nc.Num(nc.job().tool.values.endZ) + PrintfText("F%i", MillZFeed(nc.job())));
}

std::string Compensation(MillWriter& nc) {
  return PrintfText("G%iG01", nc.run().CompensationLeft ? 41 : 42);
}
std::string ToolD(MillWriter& nc) { return PrintfText("D%2i", CurrentMillTool(nc.job()).D); }

/// The plunge and the compensated entry as planned: the feed to the pre-move point (or the
/// rapid there at the approach height before the plunge), the G41 or G42 line with the tool's D
/// number to the lead-in point, the lead-in arc to the start, and a dashed tool circle at the
/// lead-in point.
void CompensatedEntry(MillWriter& nc, const CompEntryPlan& plan, Point2 a) {
  const int feed = MillFeed(nc.job());
  Point2 from = a;
  if (plan.preMove && plan.preMoveAbove) {
    nc.Line(kMarkPlain, "G00" + nc.Xy(*plan.preMove));
    nc.RecordMove(kPathRapid, kPathPen, a, *plan.preMove);
    from = *plan.preMove;
  }
  Plunge(nc);
  if (plan.preMove && !plan.preMoveAbove) {
    nc.Line(kMarkPlain, "G01" + nc.Xy(*plan.preMove) + PrintfText("F%i", feed));
    nc.RecordMove(kPathCut, kPathPen, a, *plan.preMove);
    from = *plan.preMove;
  }
  nc.Line(kMarkPlain, Compensation(nc) + nc.Xy(plan.arc.leadIn) + ToolD(nc) + PrintfText("F%i", feed));
  nc.RecordMove(kPathCut, kApproachPen, from, plan.arc.leadIn);
  LeadIn(nc, plan.arc, plan.start);
  nc.ToolCircle(plan.arc.leadIn);
}

void Finish(MillWriter& nc, Point2 p) {
  nc.run().CurrentX = p.x;
  nc.run().CurrentY = p.y;
}

void LogOperation(CamRunState& run) { LogCamOperation(run, run.CurrentX, run.CurrentY); }

}  // namespace

bool CanApproachEntity(const TChildForm& w, std::int32_t entity, Point2 p) {
  return ValidateApproachPoint(w, entity, p).result == 1;
}

Point2 RestartContourListAt(ContourList& list, Point2 p) {
  SetContourListStart(list, p.x, p.y);
  return ContourListStartPoint(list);
}

namespace {

/// Turns the closed list round, its first segment kept first.
void ReverseClosedList(ContourList& list) {
  ReverseContourList(list);
  std::vector<ContourSegment> segments(list.Segments().begin(), list.Segments().end());
  std::rotate(segments.rbegin(), segments.rbegin() + 1, segments.rend());
  for (std::size_t i = 0; i < segments.size(); ++i) list[static_cast<int>(i)] = segments[i];
}

/// Restarts the closed list at p on its segment k: the segments before k go to its end first.
void RestartClosedListAt(ContourList& list, int k, Point2 p) {
  std::vector<ContourSegment> segments(list.Segments().begin(), list.Segments().end());
  std::rotate(segments.begin(), segments.begin() + k, segments.end());
  for (std::size_t i = 0; i < segments.size(); ++i) list[static_cast<int>(i)] = segments[i];
  RestartContourListAt(list, p);
}

}  // namespace

void WriteContourMillNc(TChildForm& w, MillJob& job, bool circle, Point2 s, Point2 a,
                        std::vector<std::string>* lines) {
  CamRunState& run = job.run;
  MillWriter nc(w, job, lines);
  WriteMillOpening(nc, a, MillToolMark::DashedCircle);
  Plunge(nc);
  const LeadArc arc = ComputeLeadArc(a, s, run.TurnLeft);
  nc.Line(kMarkPlain, "G01" + nc.Xy(arc.leadIn) + PrintfText("F%i", MillFeed(job)));
  nc.RecordMove(kPathCut, kPathPen, a, arc.leadIn);
  LeadIn(nc, arc, s);
  nc.ToolCircle(arc.leadIn);
  int state = 0;
  if (circle) {
    FullCircle(nc, {run.CircleCentreX, run.CircleCentreY}, run.CircleRadius, s, a);
  } else {
    state = WriteContourMoves(nc, job.contours, s, false, true);
  }
  if (job.post.header.ContROut) {
    LeadOut(nc, arc, s, a, "G01");
  } else {
    nc.Line(kMarkPlain, (state == 1 ? "" : "G01") + nc.Xy(a));
    nc.RecordMove(kPathCut, kPathPen, s, a);
  }
  WriteMillClosing(nc);
  Finish(nc, a);
}

void WriteCompContourMillNc(TChildForm& w, MillJob& job, bool circle, const CompEntryPlan& plan, Point2 a,
                            std::vector<std::string>* lines) {
  CamRunState& run = job.run;
  const Point2 s = plan.start;
  const LeadArc& arc = plan.arc;
  MillWriter nc(w, job, lines);
  WriteMillOpening(nc, a, MillToolMark::DashedCircle);
  CompensatedEntry(nc, plan, a);
  int state = 0;
  if (circle) {
    CircleInHalves(nc, {run.CircleCentreX, run.CircleCentreY}, run.CircleRadius, s, a);
  } else {
    state = WriteContourMoves(nc, job.contours, s, false, true);
  }
  if (plan.leadOut) {
    LeadOut(nc, arc, s, a, "G40G01");
  } else {
    nc.Line(kMarkPlain, (state == 1 ? "G40" : "G40G01") + nc.Xy(a));
    nc.RecordMove(kPathCut, kExitPen, s, a);
  }
  WriteMillClosing(nc);
  Finish(nc, a);
}

void WriteCompOpenContourMillNc(TChildForm& w, MillJob& job, const CompEntryPlan& plan, Point2 a,
                                std::vector<std::string>* lines) {
  const ContourList& list = job.contours;
  MillWriter nc(w, job, lines);
  const Point2 e = TravelEnd(list[list.Count() - 1]);
  WriteMillOpening(nc, a, MillToolMark::DashedCircle);
  CompensatedEntry(nc, plan, a);
  WriteContourMoves(nc, list, plan.start, true, true);
  // The retract comes before the compensation is cancelled, so the return is a rapid move.
  nc.Line(kMarkPlain, "G00Z" + nc.Num(nc.header().InitZ));
  nc.Line(kMarkPlain, "G40" + nc.Xy(a));
  nc.RecordMove(kPathRapid, kExitPen, e, a);
  WriteMillClosing(nc, true);
  Finish(nc, a);
}

namespace {

void AskElement(TChildForm& w, const char* prompt, std::int32_t mask) { DeclareStepAt(w, prompt, mask, 0, 3); }

using MillStep = void (*)(TChildForm&, const CommandEvent&);
using ApproachCheck = bool (*)(const TChildForm&, std::int32_t, Point2);

/// The compensated contour's approach check: besides the points CanApproachEntity takes, a point
/// beside a line or an arc whose foot lies beyond the element's ends, off an arc's circle (where
/// the trace cannot tell its side); the entry is planned onto the nearest point of the element
/// or along the contour from there, or refused.
bool CanApproachCompEntity(const TChildForm& w, std::int32_t entity, Point2 p) {
  if (CanApproachEntity(w, entity, p)) return true;
  const Drawing& d = w.drawing();
  if (!d.IsEntity(entity)) return false;
  const int type = d.Header(entity).Type();
  if (type == kEntityLine) return true;
  if (type != kEntityArc) return false;
  const ArcGeometry g = GetArc(d.Geometry(entity));
  return std::fabs(Distance(p, {g.cx, g.cy}) - g.r) >= kOnArcTolerance;
}

/// Step 4 of the contour commands: the approach point; a traced element starts the trace
/// (step 5 follows with its end), a circle goes on at once with step 5 of the command.
void TakeApproachPoint(TChildForm& w, const CommandEvent& event, ApproachCheck check, const char* elementPrompt,
                       std::int32_t mask, MillStep command) {
  MillOperation& op = ContourOperation(w);
  if (!IsPointEvent(event)) return;
  op.approach = TakenPoint(w, event);
  if (check && !check(w, op.entity, op.approach)) {
    ShowWarning(kChangeApproachText);
    AskElement(w, elementPrompt, mask);
    return;
  }
  if (IsCircle(w, op.entity)) {
    w.session().step = 5;
    command(w, EventOf(w, kEventTyped));
    return;
  }
  if (SeekContour(w, op.entity, op.approach.x, op.approach.y, false) != 1) return;
  w.session().step = 5;
  RunContourTrace(w);
}

constexpr const char* kContourPrompt = "輪郭加工要素を選択して下さい。";

/// The step of the numbers the run writes (mm): its decimals, and no finer than thousandths in
/// the integer form.
double WrittenStep(const CamRunState& run) {
  const NcNumberForm form = NcNumberFormOf(run);
  const double step = std::pow(10.0, -(form.digits == 2 || form.digits == 4 ? form.digits : 3));
  return form.decimalPoint ? step : std::max(step, 0.001);
}

/// The lines write writes for the job, only collected: the run record a copy, neither work file
/// nor journal touched.
std::vector<std::string> DryRunLines(MillJob& job, const std::function<void(MillJob&, std::vector<std::string>&)>& write) {
  CamRunState run = job.run;
  MillJob dry{{run, job.work, job.journal}, job.post, job.tool, job.contours};
  std::vector<std::string> lines;
  write(dry, lines);
  return lines;
}

std::vector<CompElement> ElementsOf(const ContourList& list) {
  std::vector<CompElement> elements;
  for (const ContourSegment& segment : list.Segments()) elements.push_back(CompElementOf(segment));
  return elements;
}

/// The tool path as the closed list in travel order; false when it is too long for a list or
/// too short for a contour.
bool ListOfPath(std::span<const ToolPiece> path, ContourList& list) {
  list.Clear();
  for (const ToolPiece& piece : path) {
    const CompElement& e = piece.path;
    if (Distance(e.a, e.b) < kOffsetTolerance && (!e.arc || e.sweep < std::numbers::pi)) continue;
    ContourSegment segment = LineSegment(e.a, e.b);
    if (e.arc) {
      const double from = std::atan2((e.ccw ? e.a : e.b).y - e.centre.y, (e.ccw ? e.a : e.b).x - e.centre.x);
      segment = ArcSegment(e.ccw ? kSegmentCcwArc : kSegmentCwArc, e.centre, e.radius, from, from + e.sweep);
    }
    if (!list.Append(segment)) return false;
  }
  return list.Count() >= 2;
}

/// Where the feeds of the written operation (lines), as their rounded words give them, come
/// within d of an element of wall: None, on the way from the approach point to the contour or
/// back (ChangeApproach: the approach point puts them there) or on the contour
/// (ToolInterferes). The way in is the feed to the lead-in arc and the arc, the way back the
/// lead-out arc, when there is one, and the feed back to the approach point.
CompEntryRefusal OffsetWrittenRefusal(std::span<const std::string> lines, std::span<const CompElement> wall,
                                      bool leadOut, double d) {
  const std::vector<CompElement> feeds = ReadWrittenFeeds(lines);
  const std::optional<std::size_t> k = FirstInterference(PlainToolPath(feeds), wall, 0, true, d);
  if (!k) return CompEntryRefusal::None;
  const bool way = *k < 2 || *k + (leadOut ? 2 : 1) >= feeds.size();
  return way ? CompEntryRefusal::ChangeApproach : CompEntryRefusal::ToolInterferes;
}

/// Step 5 of ContourMillCommand: the offset contour or machining circle, its checks and the
/// operation.
void MillOffsetContour(TChildForm& w, MillJob& job) {
  const MillOperation& op = ContourOperation(w);
  CamRunState& run = job.run;
  const Point2 a = op.approach;
  const double d = run.ConfirmedToolDiameter / 2 + job.tool.values.finishAllowance;
  if (IsCircle(w, op.entity)) {
    const ArcGeometry g = GetArc(w.drawing().Geometry(op.entity));
    const Point2 c{g.cx, g.cy};
    const double r = Distance(c, a) >= g.r ? g.r + d : g.r - d;
    if (r <= 0) {
      ShowWarning(kToolInterferesText);
      return;
    }
    run.CircleCentreX = c.x;
    run.CircleCentreY = c.y;
    run.CircleRadius = r;
    const Point2 s = CirclePointToward(c, r, a);
    if (Distance(a, s) < kMinApproachFactor * run.ConfirmedToolDiameter) {
      ShowWarning(kApproachTooNearText);
      return;
    }
    WriteContourMillNc(w, job, true, s, a);
    LogOperation(run);
    return;
  }
  ContourList& list = job.contours;
  SetContourListStart(list, a.x, a.y);
  if (!run.TurnLeft) ReverseContourList(list);
  const std::vector<CompElement> wall = ElementsOf(list);
  // The elements' own offsets, met at their corners (those the tool cannot touch left out):
  // where they come within d of the wall (a neck narrower than the tool) no one pass keeps off
  // it, whatever the offset engine makes.
  const std::optional<std::vector<ToolPiece>> ideal = ClosedOffsetToolPath(wall, d, true, kExactTangentTurn);
  // Where it left elements out, their neighbours' offsets are met where they cross, which may
  // not be where the tool can go: only the written path is judged then.
  std::vector<bool> kept(wall.size(), false);
  if (ideal)
    for (const ToolPiece& piece : *ideal) kept[piece.element] = true;
  const bool whole = std::all_of(kept.begin(), kept.end(), [](bool k) { return k; });
  if (ideal && whole && FirstInterference(*ideal, wall, 0, true, d)) {
    ShowWarning(kToolInterferesText);
    return;
  }
  if (!OffsetContourList(list, d)) {
    // The offset said why; the operation is logged without lines.
    LogOperation(run);
    return;
  }
  // The engine's offset as written, or where that comes within d of the wall (a piece lost or
  // left apart) the elements' own offsets.
  CompEntryRefusal refusal = CompEntryRefusal::ToolInterferes;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt == 1 && (!ideal || !ListOfPath(*ideal, list))) break;
    if (!run.TurnLeft) ReverseContourList(list);
    // A fillet of the tool's radius leaves the tool centre a point to turn about, and a corner
    // the wall turns back at one to turn round: no arc of its own (the control refuses an arc of
    // no radius, or one whose rounded ends are one point).
    for (int i = list.Count() - 1; i >= 0 && list.Count() > 2; --i)
      if (list[i].IsArc() && (list[i].Radius() < kToolClearanceMargin ||
                              Distance(TravelStart(list[i]), TravelEnd(list[i])) < kToolClearanceMargin))
        list.Remove(i);
    const Point2 s = ContourListStartPoint(list);
    if (run.ArcROutput) {
      HalveNearHalfTurns(list);
      // An arc that rises from its chord by less than the written step (a corner turned by a
      // hair) is its chord: an R word would put its centre far off.
      for (int i = 0; i < list.Count(); ++i) {
        const ContourSegment& arc = list[i];
        if (arc.IsArc() && arc.Radius() * (1 - std::cos((arc.v[4] - arc.v[3]) / 2)) < WrittenStep(run) / 2)
          list[i] = LineSegment(TravelStart(arc), TravelEnd(arc));
      }
    }
    if (Distance(a, s) < kMinApproachFactor * run.ConfirmedToolDiameter) {
      ShowWarning(kApproachTooNearText);
      return;
    }
    const std::vector<std::string> lines = DryRunLines(job, [&](MillJob& dry, std::vector<std::string>& out) {
      WriteContourMillNc(w, dry, false, s, a, &out);
    });
    refusal = OffsetWrittenRefusal(lines, wall, job.post.header.ContROut != 0, d);
    if (refusal == CompEntryRefusal::None) {
      WriteContourMillNc(w, job, false, s, a);
      LogOperation(run);
      return;
    }
  }
  ShowWarning(refusal == CompEntryRefusal::ChangeApproach ? kChangeApproachText : kToolInterferesText);
}

/// MillOffsetContour under the hourglass cursor.
void MillOffsetContourBusy(TChildForm& w, MillJob& job) {
  TheUi().SetBusyCursor(true);
  MillOffsetContour(w, job);
  TheUi().SetBusyCursor(false);
}

}  // namespace

namespace {

/// Where the contour commands differ: their texts, the dialog's mode, what may be picked, the
/// approach check, and what step 5 does with the circle or traced contour (the command then
/// asks for its next element with its own prompt).
struct ContourCommand {
  bool withStop;
  int infoMode;
  const char* elementPrompt;
  std::int32_t mask;
  ApproachCheck checkApproach;  // none: every point serves
  MillStep self;
  void (*finish)(TChildForm& w, MillJob& job);
};

void RunContourCommand(TChildForm& w, const CommandEvent& event, const ContourCommand& c) {
  CommandSession& s = w.session();
  MillJob job = ProgramMillJob(w.contourList());
  if (s.step < 3) {
    MillSetupSteps(w, job, event, c.withStop, c.infoMode);
    if (s.step == 3) AskElement(w, c.elementPrompt, c.mask);
    return;
  }
  switch (s.step) {
    case 3:
      if (event != kEventEntityPicked) {
        TheUi().Beep();
        return;
      }
      ContourOperation(w).entity = event.pickedEntity;
      DeclareStepAt(w, std::string("開始点を入力して下さい") + (c.withStop ? "。" : ""), kMillPointMask, kMillPointInput, 4);
      return;
    case 4: TakeApproachPoint(w, event, c.checkApproach, c.elementPrompt, c.mask, c.self); return;
    case 5: {
      if (event == kEventTraceAbandoned) {
        StartCommand(w, -1);
        return;
      }
      // A circle comes on at once from step 4; a contour with the end of its trace.
      if (!IsCircle(w, ContourOperation(w).entity) && event != kEventContourDirection) {
        TheUi().Beep();
        return;
      }
      c.finish(w, job);
      AskElement(w, c.elementPrompt, c.mask);
      return;
    }
    default: return;
  }
}

void FinishOffsetContour(TChildForm& w, MillJob& job) {
  if (!IsCircle(w, ContourOperation(w).entity) && w.contourTrace().result < kTraceClosed)
    ShowWarning(kContourBrokenText);
  else MillOffsetContourBusy(w, job);
}

/// Whether no entry was planned; the warning that says why is shown.
bool Refused(const CompEntryPlan& plan) {
  switch (plan.refusal) {
    case CompEntryRefusal::None: return false;
    case CompEntryRefusal::ToolInterferes: ShowWarning(kToolInterferesText); return true;
    case CompEntryRefusal::TooNear: ShowWarning(kApproachTooNearText); return true;
    case CompEntryRefusal::ChangeApproach: ShowWarning(kChangeApproachText); return true;
  }
  return true;
}


/// The element of the written path (the entry move, the lead-in arc, wallMoves elements of the
/// wall, then what leaves it) after whose stretch the tool comes nearer than its radius r to an
/// element of the wall anywhere along it, or nothing.
std::optional<std::size_t> WrittenInterference(const WrittenCompPath& written, std::size_t wallMoves, bool closed,
                                               double r) {
  const std::span<const CompElement> elements = written.elements;
  if (elements.size() < 2 + wallMoves) return std::nullopt;
  const std::optional<std::vector<ToolPiece>> path = CompensatedToolPath(elements, false, r, written.toolLeft);
  if (!path) return std::nullopt;
  // The ways on and off are planned clear of the wall (PlanCompEntry); the wall's own stretch is
  // judged here.
  std::vector<ToolPiece> followed;
  for (const ToolPiece& piece : *path)
    if (piece.element >= 2 && piece.element < 2 + wallMoves) followed.push_back(piece);
  const std::optional<std::size_t> k = FirstInterference(followed, elements.subspan(2, wallMoves), 2, closed, r);
  if (!k) return std::nullopt;
  return followed[*k].element;
}

/// Why the operation planned, as write writes it, is not one the control follows, or None: it is
/// written first into lines only (the run record a copy, neither work file nor journal touched)
/// and read back word by word, so that arcs and corners are judged as the rounded words give
/// them. An element of the wall, wallMoves of them after the entry line and the lead-in arc,
/// that the control cannot follow is the tool's interference; one of the entry or exit is the
/// approach's fault.
CompEntryRefusal WrittenRefusal(MillJob& job, std::size_t wallMoves, bool closed,
                                const std::function<void(MillJob&, std::vector<std::string>&)>& write) {
  const WrittenCompPath path = ReadWrittenCompPath(DryRunLines(job, write));
  const double r = job.run.ConfirmedToolDiameter / 2;
  std::optional<std::size_t> unfollowed = UnfollowedWrittenElement(path, r);
  if (!unfollowed) unfollowed = WrittenInterference(path, wallMoves, closed, r);
  if (!unfollowed) return CompEntryRefusal::None;
  const bool wall = *unfollowed >= 2 && *unfollowed < 2 + wallMoves;
  return wall ? CompEntryRefusal::ToolInterferes : CompEntryRefusal::ChangeApproach;
}

void FinishCompContour(TChildForm& w, MillJob& job) {
  const MillOperation& op = ContourOperation(w);
  CamRunState& run = job.run;
  const Point2 a = op.approach;
  const bool circle = IsCircle(w, op.entity);
  const double r = run.ConfirmedToolDiameter / 2;
  Point2 s;
  CompWall wall;
  if (circle) {
    const ArcGeometry g = GetArc(w.drawing().Geometry(op.entity));
    const Point2 c{g.cx, g.cy};
    run.CircleCentreX = g.cx;
    run.CircleCentreY = g.cy;
    run.CircleRadius = g.r;
    s = CirclePointToward(c, g.r, a);
    wall = CircleCompWall(c, g.r, CircleTurnsLeft(c, g.r, a, run.TurnLeft), run.CompensationLeft);
  } else if (w.contourTrace().result < kTraceClosed) {
    // The command goes on asking for its own elements.
    ShowWarning(kContourBrokenText);
    return;
  } else {
    // The trace runs with the point on the turn's side of the picked element's line or circle;
    // beyond the element's ends that may be the other side of the contour.
    if (!CanApproachEntity(w, op.entity, a) && LeftOfClosedContour(job.contours.Segments(), a) != run.TurnLeft)
      ReverseClosedList(job.contours);
    const auto segments = job.contours.Segments();
    wall = CompWall{{segments.begin(), segments.end()}, run.CompensationLeft};
    s = ContourFootOf(job.contours[0], a);
  }
  CompEntryPlan plan = PlanCompEntry(wall, a, s, r, {job.post.header.ContROut != 0, run.ArcROutput, WrittenStep(run)});
  if (Refused(plan)) return;
  if (!circle) RestartClosedListAt(job.contours, plan.startSegment, plan.start);
  if (!circle && run.ArcROutput) HalveNearHalfTurns(job.contours);
  const std::size_t wallMoves = circle ? 2 : static_cast<std::size_t>(job.contours.Count());
  plan.refusal = WrittenRefusal(job, wallMoves, true, [&](MillJob& dry, std::vector<std::string>& lines) {
    WriteCompContourMillNc(w, dry, circle, plan, a, &lines);
  });
  if (Refused(plan)) return;
  WriteCompContourMillNc(w, job, circle, plan, a);
  LogOperation(run);
}

void FinishCompOpenContour(TChildForm& w, MillJob& job) {
  const int result = w.contourTrace().result;
  if (result == kTraceClosed) {
    ShowWarning(kContourClosedText);
  } else if (result != kTraceOpen || job.contours.Count() == 0) {
    // A trace that stopped short of the chain's end would mill only part of it.
    ShowWarning(kContourBrokenText);
  } else {
    const Point2 a = ContourOperation(w).approach;
    const auto segments = job.contours.Segments();
    const CompWall wall{{segments.begin(), segments.end()}, job.run.CompensationLeft, true};
    CompEntryPlan plan = PlanCompEntry(wall, a, TravelStart(job.contours[0]), job.run.ConfirmedToolDiameter / 2,
                                       {false, job.run.ArcROutput, WrittenStep(job.run)});
    if (Refused(plan)) return;
    if (job.run.ArcROutput) HalveNearHalfTurns(job.contours);
    plan.refusal = WrittenRefusal(job, static_cast<std::size_t>(job.contours.Count()), false,
                                  [&](MillJob& dry, std::vector<std::string>& lines) {
                                    WriteCompOpenContourMillNc(w, dry, plan, a, &lines);
                                  });
    if (Refused(plan)) return;
    WriteCompOpenContourMillNc(w, job, plan, a);
    LogOperation(job.run);
  }
}

}  // namespace

void ContourMillCommand(TChildForm& w, const CommandEvent& event) {
  static const ContourCommand command{true, kMillInfoContour, kContourPrompt, kMillElementMask, &CanApproachEntity,
                                      &ContourMillCommand, &FinishOffsetContour};
  RunContourCommand(w, event, command);
}

void CompContourMillCommand(TChildForm& w, const CommandEvent& event) {
  static const ContourCommand command{false, kMillInfoLine, "輪郭補正付き加工要素を選択して下さい", kMillElementMask,
                                      &CanApproachCompEntity, &CompContourMillCommand, &FinishCompContour};
  RunContourCommand(w, event, command);
}

void CompOpenContourMillCommand(TChildForm& w, const CommandEvent& event) {
  static const ContourCommand command{false, kMillInfoLine, "開輪郭補正付き加工要素を選択して下さい",
                                      kPickLines | kPickArcs, nullptr, &CompOpenContourMillCommand,
                                      &FinishCompOpenContour};
  RunContourCommand(w, event, command);
}

}  // namespace orvel
