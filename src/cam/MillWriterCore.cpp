// The MILL writers' shared pieces.
#include "cam/MillWriterCore.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "cam/MillInfoRules.h"
#include "cam/MillPostFile.h"
#include "cam/NcWorkFile.h"
#include "cam/PrintfText.h"
#include "cam/ToolPathJournal.h"
#include "cam/ToolTableRules.h"
#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/CommandSteps.h"
#include "document/QuestionTicket.h"
#include "platform/NumberFormat.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

// The diameter limits are inclusive and the depth limit is not: a registered diameter of 300
// passes, a depth of 300 is refused.
constexpr double kMinToolDiameter = 0.1;
constexpr double kMaxToolDiameter = 300;
constexpr double kMaxDepth = 300;
constexpr int kMaxToolNumber = 256;
/// A tool-end code line shorter than this is left out.
constexpr std::size_t kMinToolEndCode = 3;

double AngleAbout(Point2 c, Point2 p) { return std::atan2(p.y - c.y, p.x - c.x); }

// Built once through ClearToolRecord and kept for the program's life, so CurrentMillTool can hand
// out a reference to it when the index lies outside the table.
const ToolRecord& FreeMillTool() {
  static const ToolRecord tool = [] {
    ToolRecord t;
    ClearToolRecord(t);
    return t;
  }();
  return tool;
}

void Warn(const char* text, bool withStop) {
  std::string s(text);
  if (withStop) s += "。";
  ShowWarning(s);
}

}  // namespace

MillToolCondition& TheMillToolCondition() {
  static MillToolCondition condition;
  return condition;
}

// The reference points into the job's own post table, so it shows later changes to that record and
// must not outlive the job's post.
const ToolRecord& CurrentMillTool(const MillJob& job) {
  const std::int32_t i = job.tool.toolIndex;
  if (i < 0 || i >= kToolCount) return FreeMillTool();
  return job.post.tools[static_cast<std::size_t>(i)];
}

namespace {
// A condition index outside the materials falls back to material 0, which keeps the F and S
// lookups below within their arrays.
std::size_t Material(const CamRunState& run) {
  const std::int32_t m = run.ConditionIndex;
  return static_cast<std::size_t>(m >= 0 && m < kMaterialCount ? m : 0);
}
}  // namespace

int MillFeed(const MillJob& job) { return CurrentMillTool(job).F[Material(job.run)]; }
int MillSpindle(const MillJob& job) { return CurrentMillTool(job).S[Material(job.run)]; }
// zOver is a percentage of the feed: 30 with a feed of 255 gives 76.5, written as 76.
int MillZFeed(const MillJob& job) { return static_cast<int>(CurrentMillTool(job).zOver * 0.01 * MillFeed(job)); }

// S lies on the circle, since the centre is a quarter of the way from A to S and the radius is the
// other three quarters. With A (0,0), S (4,0) and turnLeft, b is 4, the centre (1,0), the radius 3
// and the lead-in point about (3.60,-1.5).
LeadArc ComputeLeadArc(Point2 a, Point2 s, bool turnLeft) {
  const UnitVectorResult u = UnitVector(a, s);
  const double b = Distance(a, s);
  LeadArc arc;
  arc.centre = {a.x + 0.25 * b * u.ux, a.y + 0.25 * b * u.uy};
  arc.radius = 0.75 * b;
  // h is half the radius, the sine of 30 degrees times it, and sqrt(3) * h is the cosine part.
  // Stepping h to either side of p2 therefore lands on the circle again.
  const double h = 0.375 * b;
  const Point2 p2{arc.centre.x + std::sqrt(3.0) * h * u.ux, arc.centre.y + std::sqrt(3.0) * h * u.uy};
  const Point2 right{u.uy, -u.ux}, left{-u.uy, u.ux};
  // A counter-clockwise arc comes up from the right of the line A to S and leaves on its left; a
  // clockwise one does the reverse.
  const Point2 in = turnLeft ? right : left, out = turnLeft ? left : right;
  arc.leadIn = {p2.x + h * in.x, p2.y + h * in.y};
  arc.leadOut = {p2.x + h * out.x, p2.y + h * out.y};
  return arc;
}

bool CompensatedLeadInFollows(const LeadArc& arc, Point2 a, Point2 s, double r, bool toolLeft, bool turnLeft) {
  // On the outer side of the arc the corner at P3 is an outside one and the arc only grows.
  if (toolLeft != turnLeft) return true;
  // An arc no larger than the tool radius has nothing left once shrunk by r. Returning here also
  // keeps a zero radius out of the division below.
  if (arc.radius <= r) return false;
  const UnitVectorResult d = UnitVector(a, arc.leadIn);
  // n is the unit normal of the approach line on the tool's side, so the dot product at the end is
  // a signed distance from that line.
  const Point2 n = toolLeft ? Point2{-d.uy, d.ux} : Point2{d.uy, -d.ux};
  const Point2 end{s.x + r * (arc.centre.x - s.x) / arc.radius, s.y + r * (arc.centre.y - s.y) / arc.radius};
  // For A (0,0), S (4,0), turnLeft and toolLeft, r = 1 moves the end to (3,0), about 1.15 from the
  // line, and passes. With r = 2 the end is (2,0), only 0.77 away, and fails.
  return n.x * (end.x - a.x) + n.y * (end.y - a.y) > r;
}

// The key and the start point are taken from the job here and not refreshed, so the tool must be
// accepted and the operation count set before a writer is built.
MillWriter::MillWriter(TChildForm& w, MillJob& job, std::vector<std::string>* lines)
    : w_(w), job_(job), lines_(lines), key_(MillSortKey(job.run.OperationCount, job.tool.toolIndex)),
      form_(NcNumberFormOf(job.run)), cur_{job.run.CurrentX, job.run.CurrentY} {}

const MillPostHeader& MillWriter::header() const { return job_.post.header; }

std::string MillWriter::Xy(Point2 p) const {
  return "X" + Num(p.x - job_.run.OriginX) + "Y" + Num(p.y - job_.run.OriginY);
}

// Both points are in the same coordinates, so the machining origin cancels out and is not
// subtracted as it is in Xy.
std::string MillWriter::Ij(Point2 c, Point2 from) const { return "I" + Num(c.x - from.x) + "J" + Num(c.y - from.y); }

void MillWriter::Line(char mark, const std::string& text) {
  // Collected lines carry the mark but not the sort key.
  if (lines_) lines_->push_back(mark + text);
  else job_.work.WriteLine(key_ + mark + text);
}

void MillWriter::Record(int kind, int pen, double a, double b, double c, double d, double e) {
  // RecordMove, ToolCircle and RecordArc all end here, so this one test keeps a collecting writer
  // out of the journal.
  if (!lines_) RecordToolPathSegment(w_, job_, kind, pen, a, b, c, d, e);
}

void MillWriter::RecordMove(int kind, int pen, Point2 from, Point2 to) { Record(kind, pen, from.x, from.y, to.x, to.y); }

void MillWriter::ToolCircle(Point2 p) {
  Record(kPathDashedCircle, kMillToolMarkPen, p.x, p.y, job_.run.ConfirmedToolDiameter / 2);
}

void MillWriter::RecordArc(bool ccw, Point2 c, double r, Point2 from, Point2 to, int pen) {
  // The journal keeps an arc as the counter-clockwise span from its first to its second angle.
  double lo = AngleAbout(c, ccw ? from : to), hi = AngleAbout(c, ccw ? to : from);
  // atan2 jumps from pi to -pi, so a counter-clockwise arc from 170 to 190 degrees arrives as 170
  // and -170 and needs its span put in order.
  NormalizeArcSpan(lo, hi);
  Record(ccw ? kPathCcwArc : kPathCwArc, pen, c.x, c.y, r, lo, hi);
}

void WriteMillOpening(MillWriter& nc, Point2 p, MillToolMark mark) {
  const MillJob& job = nc.job();
  const ToolRecord& tool = CurrentMillTool(job);
  const MillPostHeader& h = nc.header();
  nc.Line(kMarkToolChange, PrintfText("%03i", tool.T));
  // An empty slot of the start code table writes no line.
  for (const auto& line : h.toolStartCode)
    if (line[0] != 0) nc.Line(kMarkToolStart, SlotText(line));
  nc.Line(kMarkToolStart,
          PrintfText("(T%02i ", tool.T) + ToolDisplayName(job.post, job.tool.toolIndex) + PrintfText(" H%02i)", tool.H));
  nc.Line(kMarkPlain, "G90G00" + nc.Xy(p));
  // The rapid starts at the writer's old point, so it has to be recorded before SetCur moves that
  // point to p.
  nc.RecordMove(kPathRapid, kPathPen, nc.cur(), p);
  if (mark == MillToolMark::DashedCircle) nc.ToolCircle(p);
  else if (mark == MillToolMark::SolidCircle)
    nc.Record(kPathCircle, kMillToolMarkPen, p.x, p.y, nc.run().ConfirmedToolDiameter / 2);
  nc.SetCur(p);
  // The run's position is moved as well, even by a collecting writer, and the next writer built on
  // this job starts from it.
  nc.run().CurrentX = p.x;
  nc.run().CurrentY = p.y;
  // Modes 0 and 1 use the length offset with the tool's H number and mode 2 sets the Z coordinate
  // by G92; another mode writes neither line.
  if (h.AtcMode == 0 || h.AtcMode == 1) {
    nc.Line(kMarkToolStart, "G43Z" + nc.Num(h.InitZ) + PrintfText("H%02i", tool.H) + (h.G43M01 ? "M01" : ""));
  } else if (h.AtcMode == 2) {
    nc.Line(kMarkToolEnd, "G92Z" + nc.Num(h.InitZ));
  }
  nc.Line(kMarkPlain, PrintfText("S%i", MillSpindle(job)));
  nc.Line(kMarkToolStart, "M03");
  if (tool.M != 0) nc.Line(kMarkToolStart, PrintfText("M%02i", tool.M));
  nc.Line(kMarkPlain, "Z" + nc.Num(job.tool.values.rapidZ));
}

void WriteMillClosing(MillWriter& nc, bool toolEndOnly) {
  const MillPostHeader& h = nc.header();
  if (!toolEndOnly) nc.Line(kMarkPlain, "G00Z" + nc.Num(h.InitZ));
  for (const auto& line : h.toolEndCode) {
    const std::string text = SlotText(line);
    if (text.size() >= kMinToolEndCode) nc.Line(kMarkToolEnd, text);
  }
}

int WriteContourMoves(MillWriter& nc, const ContourList& list, Point2 start, bool feedOnFirst, bool record) {
  const bool rOut = nc.run().ArcROutput;
  // state is the motion word in force. A move repeats no word already active: two lines and a
  // clockwise arc give G01, no word, then G02. Starting at 0 makes the first move name its word.
  int state = 0;
  bool first = true;
  nc.SetCur(start);
  for (const ContourSegment& s : list.Segments()) {
    std::string text;
    Point2 end;
    if (s.IsLine()) {
      end = {s.v[2], s.v[3]};
      text = (state == 1 ? "" : "G01") + nc.Xy(end);
      if (record) nc.RecordMove(kPathCut, kPathPen, nc.cur(), end);
      state = 1;
    } else if (s.IsArc()) {
      const bool cw = s.kind == kSegmentCwArc;
      const int want = cw ? 2 : 3;
      // Arcs are stored as counter-clockwise spans, so a clockwise one ends at its first angle: a
      // span of 0 to 90 degrees travelled clockwise ends at 0.
      end = SegmentArcPoint(s, cw ? s.v[3] : s.v[4]);
      text = (state == want ? "" : (cw ? "G02" : "G03")) + nc.Xy(end) +
             (rOut ? "R" + nc.Num(SignedArcRadius(s.v[2], s.v[4], s.v[3])) : nc.Ij(s.Centre(), nc.cur()));
      if (record) nc.Record(cw ? kPathCwArc : kPathCcwArc, kPathPen, s.v[0], s.v[1], s.v[2], s.v[3], s.v[4]);
      state = want;
    } else {
      // Other segment kinds write nothing and leave first set, so the feed word waits for the
      // first move really written.
      continue;
    }
    if (feedOnFirst && first) text += PrintfText("F%i", MillFeed(nc.job()));
    first = false;
    nc.Line(kMarkPlain, text);
    if (record) nc.ToolCircle(end);
    nc.SetCur(end);
  }
  return state;
}

void HalveNearHalfTurns(ContourList& list) {
  std::vector<ContourSegment> out;
  for (const ContourSegment& s : list.Segments()) {
    const auto spans = s.IsArc() ? WrittenArcSpans(s.v[3], s.v[4], s.kind == kSegmentCwArc, true)
                                 : std::vector<std::pair<double, double>>{};
    if (spans.size() < 2) {
      out.push_back(s);
      continue;
    }
    // Each piece keeps the entity and reference of its arc, and the pieces follow in the order
    // WrittenArcSpans returns them.
    for (const auto& [lo, hi] : spans) {
      ContourSegment piece = ArcSegment(s.kind, s.Centre(), s.Radius(), lo, hi, s.entity);
      piece.reference = s.reference;
      out.push_back(piece);
    }
  }
  // All or nothing: when the halves do not fit, the list stays as it was, with no arc split.
  if (out.size() > static_cast<std::size_t>(kContourListCapacity)) return;
  list.Clear();
  for (const ContourSegment& s : out) list.Append(s);
}

bool AcceptMillToolNumber(MillJob& job, double v, bool withStop) {
  // The negated range test also refuses NaN. 0.5 passes the range but truncates to 0 and is caught
  // by the second test, while 256.9 counts as tool 256.
  if (!(v > 0 && v < kMaxToolNumber + 1) || static_cast<int>(v) < 1) {
    Warn("工具番号がおかしい", withStop);
    return false;
  }
  const int index = static_cast<int>(v) - 1;
  const double dia = job.post.tools[static_cast<std::size_t>(index)].diameter;
  if (!(dia >= kMinToolDiameter && dia <= kMaxToolDiameter)) {
    Warn("工具径登録値がおかしい", withStop);
    return false;
  }
  // The job changes only after both checks, so a refused number leaves the previous tool and
  // diameter in place.
  job.tool.toolIndex = index;
  job.run.ConfirmedToolDiameter = dia;
  return true;
}

bool AcceptMillDepth(CamRunState& run, double depth, bool withStop) {
  if (!(depth >= 0 && depth < kMaxDepth)) {
    Warn("深さの値がおかしい", withStop);
    return false;
  }
  run.MachiningDepth = depth;
  return true;
}

void MillSetupSteps(TChildForm& w, MillJob& job, const CommandEvent& event, bool withStop, int infoMode) {
  CommandSession& s = w.session();
  const std::string stop = withStop ? "。" : "";
  if (s.step == 0) {
    DeclareStepAt(w, "工具番号を入力して下さい" + stop, 0, kInputTools | kInputNumber, 1);
    return;
  }
  // At step 2 the tool-condition dialog's answer comes as the step's event when it closed later.
  std::optional<QuestionAnswer> answer = s.step == 2 ? AnswerOf(event) : std::nullopt;
  if (!answer) {
    if (event != kEventTyped) {
      TheUi().Beep();
      return;
    }
    if (s.step == 1) {
      // A refused entry returns without declaring a step, so the command stays at this step and
      // the next typed value is checked again.
      if (!AcceptMillToolNumber(job, event.value, withStop)) return;
      DeclareStepAt(w, "加工深さを入力してください" + stop, 0, kInputNumber, 2);
      return;
    }
    if (!AcceptMillDepth(job.run, event.value, withStop)) return;
    // The question may be answered at once or later. In the later case the depth is already stored
    // in the run, and the next call enters through AnswerOf with only the values left to take.
    answer = AskStep(w, MillInfoQuestion(job.tool.toolIndex, event.value, infoMode));
    if (!answer) return;  // the answer comes as the step's event
  }
  const std::optional<MillInfoValues> confirmed = answer->Accepted() ? MillInfoValuesOf(*answer) : std::nullopt;
  if (!confirmed) {
    StartCommand(w, -1);
    return;
  }
  job.tool.values = *confirmed;
  s.step = 3;
}

// From 0 by 3 to -7 the levels are -3, -6 and -7. With a step of 3.33333 and an end of -10, the
// third level -9.99999 counts as -10 when rounded is set; otherwise a fourth pass would follow.
std::vector<double> MillStepDownLevels(double zLevel, double zStep, double endZ, bool rounded) {
  std::vector<double> levels;
  double z = zLevel;
  for (;;) {
    z -= zStep;
    const bool atEnd = rounded ? RoundTo4Places(z) <= RoundTo4Places(endZ) : z < endZ;
    // Copying endZ exactly is what makes the equality test below end the loop.
    if (atEnd) z = endZ;
    levels.push_back(z);
    if (z == endZ) return levels;
    // The 101st level must be the end Z, or the result is empty. This also ends the loop for a
    // zero step, which would never get there.
    if (static_cast<int>(levels.size()) > kMaxMillPasses - 1) return {};
  }
}

}  // namespace orvel
