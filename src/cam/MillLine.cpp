// Line and point milling.
#include "cam/MillLine.h"

#include "cam/CamRun.h"
#include "cam/CamRunState.h"
#include "cam/MillInfoRules.h"
#include "cam/MillWriterCore.h"
#include "cam/PrintfText.h"
#include "cam/ToolPathJournal.h"
#include "commands/StepSupport.h"
#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/CommandSteps.h"
#include "document/ContourList.h"
#include "document/ContourTrace.h"
#include "document/PointInputList.h"
#include "document/RubberBand.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

constexpr const char* kLinePrompt = "線加工要素を選択して下さい。";

/// The step-down of a line or point operation; empty after the warning when refused.
std::vector<double> StepDownLevels(const MillJob& job) {
  const MillInfoValues& info = job.tool.values;
  std::vector<double> levels = MillStepDownLevels(job.run.ZLevel, info.zStep, info.endZ, true);
  if (levels.empty()) ShowWarning(kTooManyPassesText);
  return levels;
}

void PlungeTo(MillWriter& nc, double z) {
  nc.Line(kMarkPlain, "G01Z" + nc.Num(z) + PrintfText("F%i", MillZFeed(nc.job())));
}

/// Up to the initial Z, over to p and down to the R point.
void ReturnTo(MillWriter& nc, Point2 p) {
  nc.Line(kMarkPlain, "G00Z" + nc.Num(nc.header().InitZ));
  nc.Line(kMarkPlain, nc.Xy(p));
  nc.Line(kMarkPlain, "Z" + nc.Num(nc.job().tool.values.rapidZ));
}

}  // namespace

bool WriteLineMillNc(TChildForm& w, MillJob& job, bool closed) {
  const std::vector<double> levels = StepDownLevels(job);
  if (levels.empty()) return false;
  CamRunState& run = job.run;
  if (run.ArcROutput) HalveNearHalfTurns(job.contours);
  const ContourList& list = job.contours;
  const Point2 s = TravelStart(list[0]), e = TravelEnd(list[list.Count() - 1]);
  MillWriter nc(w, job);
  WriteMillOpening(nc, s, MillToolMark::SolidCircle);
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const bool last = i + 1 == levels.size();
    PlungeTo(nc, levels[i]);
    WriteContourMoves(nc, list, s, true, last);
    if (last || closed) continue;
    ReturnTo(nc, s);
    if (i == 0) nc.RecordMove(kPathRapid, kPathPen, e, s);
  }
  WriteMillClosing(nc);
  run.CurrentX = e.x;
  run.CurrentY = e.y;
  return true;
}

bool WriteMouseMillNc(TChildForm& w, MillJob& job, const std::vector<Point2>& points) {
  if (points.empty()) return false;
  const std::vector<double> levels = StepDownLevels(job);
  if (levels.empty()) return false;
  CamRunState& run = job.run;
  MillWriter nc(w, job);
  WriteMillOpening(nc, points[0], MillToolMark::None);
  const double r = run.ConfirmedToolDiameter / 2;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const bool last = i + 1 == levels.size();
    PlungeTo(nc, levels[i]);
    // G01 is modal from the plunge line.
    for (std::size_t k = 1; k < points.size(); ++k) {
      nc.Line(kMarkPlain, nc.Xy(points[k]) + (k == 1 ? PrintfText("F%i", MillFeed(job)) : std::string()));
      if (!last) continue;
      nc.RecordMove(kPathCut, kPathPen, points[k - 1], points[k]);
      nc.Record(kPathToolSlot, kPathPen, points[k - 1].x, points[k - 1].y, points[k].x, points[k].y, r);
    }
    if (!last) ReturnTo(nc, points[0]);
  }
  WriteMillClosing(nc);
  run.CurrentX = points.back().x;
  run.CurrentY = points.back().y;
  return true;
}

void LineMillCommand(TChildForm& w, const CommandEvent& event) {
  const CommandSession& s = w.session();
  MillJob job = ProgramMillJob(w.contourList());
  const auto askElement = [&w] { DeclareStepAt(w, kLinePrompt, kPickLines | kPickArcs, 0, 3); };
  if (s.step < 3) {
    MillSetupSteps(w, job, event, true, kMillInfoLineSteps);
    if (s.step == 3) askElement();
    return;
  }
  if (s.step == 3) {
    if (event != kEventEntityPicked) {
      TheUi().Beep();
      return;
    }
    TraceContourFromPick(w, event, 4);
    return;
  }
  if (event == kEventTraceAbandoned) {
    askElement();
    return;
  }
  if (event != kEventContourDirection) return;
  const int result = w.contourTrace().result;
  if (result == kTraceAtLimit || job.contours.Count() == 0) return;
  if (WriteLineMillNc(w, job, result == kTraceClosed)) LogCamOperation(job.run, job.run.CurrentX, job.run.CurrentY);
  askElement();
}

namespace {

/// A typed or clicked point this near the last one is taken for a double entry.
constexpr double kMinPointSpacing = 0.01;
constexpr std::int32_t kMouseMillMask = kPickPoints | kPickCircles | kPickSymbols;
constexpr std::int32_t kMouseMillInput = kInputPair | kInputRightClick | kInputIntersection | kInputBackspace | kInputEnd;

void PointPrompt(TChildForm& w, int number) { SetPrompt(w, PrintfText("加工座標[%i]を入力して下さい。", number)); }

WorldPoint World(Point2 p) { return {p.x, p.y}; }

double ToolRadius(const CamRunState& run) { return run.ConfirmedToolDiameter / 2; }

/// The tool circle that follows the cursor until the first point is entered.
void FollowWithToolCircle(TChildForm& w, const CamRunState& run) {
  w.rubberBand().toolDiameter = run.ConfirmedToolDiameter;
  w.rubberBand().ToolCircle(w.context(), kRubberStart | kRubberDraw, w.CursorPoint(), ToolRadius(run));
}

/// The slot of the leg a → b, drawn (pen of the paths) or erased (the screen's pen).
void DrawLegSlot(TChildForm& w, const CamRunState& run, Point2 a, Point2 b, int pen) {
  ViewPainter& painter = w.context().painter;
  painter.canvas().SetPenMode(PenMode::Copy);
  painter.SelectPen(kLineSolid, pen, 0);
  DrawToolSlot(painter, a.x, a.y, b.x, b.y, ToolRadius(run));
  w.screen().Invalidate();
}

void AddMousePoint(TChildForm& w, const CamRunState& run, const CommandEvent& event) {
  PointInputList& list = w.pointInputList();
  const int n = list.Count();
  const Point2 p = TakenPoint(w, event);
  if (event != kEventEntityPicked && n > 0 && Distance(p, list.At(n - 1)) < kMinPointSpacing) {
    TheUi().Beep();
    return;
  }
  list.Add(p);
  w.StopRubberBand();
  if (n > 0) DrawLegSlot(w, run, list.At(n - 1), p, kPathPen);
  w.rubberBand().toolDiameter = run.ConfirmedToolDiameter;
  w.rubberBand().ToolPath(w.context(), kRubberStart | kRubberDraw, World(p));
  DrawPointInputLabel(w.context().painter, list, n, kPointLabelPen);
  w.screen().Invalidate();
  PointPrompt(w, n + 2);
}

void RemoveMousePoint(TChildForm& w, const CamRunState& run) {
  PointInputList& list = w.pointInputList();
  const int n = list.Count();
  if (n == 0) {
    TheUi().Beep();
    return;
  }
  w.StopRubberBand();
  DrawPointInputLabel(w.context().painter, list, n - 1, kPenScreen);
  if (n >= 2) DrawLegSlot(w, run, list.At(n - 2), list.At(n - 1), kPenScreen);
  list.RemoveLast();
  if (n >= 2) w.rubberBand().ToolPath(w.context(), kRubberStart | kRubberDraw, World(list.At(n - 2)));
  else FollowWithToolCircle(w, run);
  w.screen().Invalidate();
  PointPrompt(w, n);
}

}  // namespace

void MouseMillCommand(TChildForm& w, const CommandEvent& event) {
  const CommandSession& s = w.session();
  MillJob job = ProgramMillJob(w.contourList());
  PointInputList& list = w.pointInputList();
  if (s.step == 0) list.Clear();
  if (s.step < 3) {
    MillSetupSteps(w, job, event, true, kMillInfoLineSteps);
    if (s.step != 3) return;
    list.mouseMillPath = true;
    DeclareStepAt(w, "加工座標[1]を入力 して下さい。", kMouseMillMask, kMouseMillInput, 3);
    FollowWithToolCircle(w, job.run);
    return;
  }
  switch (event.kind) {
    case kEventTyped:
    case kEventRightClick:
    case kEventEntityPicked:
    case kEventIntersection: AddMousePoint(w, job.run, event); return;
    case kEventBackspace: RemoveMousePoint(w, job.run); return;
    case kEventEnd: {
      if (list.Empty()) {
        TheUi().Beep();
        return;
      }
      std::vector<Point2> points;
      for (int i = 0; i < list.Count(); ++i) points.push_back(list.At(i));
      // Refused (too many passes): the points stay for another try after a new depth.
      if (!WriteMouseMillNc(w, job, points)) return;
      w.StopRubberBand();
      LogCamOperation(job.run, job.run.CurrentX, job.run.CurrentY);
      StartCommand(w, -1);
      return;
    }
    default: return;
  }
}

}  // namespace orvel
