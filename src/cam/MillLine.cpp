// Line and point milling.
#include "cam/MillLine.h"

#include "cam/CamRun.h"
#include "cam/CamRunState.h"
#include "cam/MillInfoRules.h"
#include "cam/MillWriterCore.h"
#include "cam/PrintfText.h"
#include "cam/ToolPathJournal.h"
#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/ContourList.h"
#include "document/ContourTrace.h"
#include "document/RunState.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

constexpr const char* kLinePrompt = "線加工要素を選択して下さい。";

/// The step-down of a line or point operation; empty after the warning when refused.
std::vector<double> StepDownLevels() {
  const MillInfoValues& info = TheMillInfoValues();
  std::vector<double> levels = MillStepDownLevels(TheCamRunState().ZLevel, info.zStep, info.endZ, true);
  if (levels.empty()) ShowWarning(kTooManyPassesText);
  return levels;
}

void PlungeTo(MillWriter& nc, double z) {
  nc.Line(kMarkMove, "G01Z" + nc.Num(z) + PrintfText("F%i", MillZFeed()));
}

/// Up to the initial Z, over to p and down to the R point.
void ReturnTo(MillWriter& nc, Point2 p) {
  nc.Line(kMarkMove, "G00Z" + nc.Num(nc.header().InitZ));
  nc.Line(kMarkMove, nc.Xy(p));
  nc.Line(kMarkMove, "Z" + nc.Num(TheMillInfoValues().rapidZ));
}

}  // namespace

bool WriteLineMillNc(TChildForm& w, bool closed) {
  const std::vector<double> levels = StepDownLevels();
  if (levels.empty()) return false;
  CamRunState& run = TheCamRunState();
  const ContourList& list = TheContourList();
  const Point2 s = TravelStart(list[0]), e = TravelEnd(list[list.Count() - 1]);
  MillWriter nc(w, MillLineKey(run.OperationCount, MillToolIndex()));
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

bool WriteMouseMillNc(TChildForm& w, const std::vector<Point2>& points) {
  if (points.empty()) return false;
  const std::vector<double> levels = StepDownLevels();
  if (levels.empty()) return false;
  CamRunState& run = TheCamRunState();
  MillWriter nc(w, MillLineKey(run.OperationCount, MillToolIndex()));
  WriteMillOpening(nc, points[0], MillToolMark::None);
  const double r = run.ConfirmedToolDiameter / 2;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const bool last = i + 1 == levels.size();
    PlungeTo(nc, levels[i]);
    // G01 is modal from the plunge line.
    for (std::size_t k = 1; k < points.size(); ++k) {
      nc.Line(kMarkMove, nc.Xy(points[k]) + (k == 1 ? PrintfText("F%i", MillFeed()) : std::string()));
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

void LineMillCommand(TChildForm& w, int event) {
  RunState& rs = TheRunState();
  const auto askElement = [&w] {
    SetPrompt(w, kLinePrompt);
    SetPickMask(w, kPickLines | kPickArcs);
    SetInputFlags(w, 0);
    ShowDefaultValue(w, false, 0);
    TheRunState().step = 3;
  };
  if (rs.step < 3) {
    MillSetupSteps(w, event, true, kMillInfoLineSteps);
    if (rs.step == 3) askElement();
    return;
  }
  if (rs.step == 3) {
    if (event != kEventEntityPicked) {
      TheUi().Beep();
      return;
    }
    if (SeekContour(w, w.pickedEntity, rs.cursorPoint.x, rs.cursorPoint.y, false) != 1) return;
    rs.step = 4;
    RunContourTrace(w);
    return;
  }
  if (event == kEventTraceAbandoned) {
    askElement();
    return;
  }
  if (event != kEventContourDirection) return;
  const int result = TheContourTrace().result;
  if (result == kTraceAtLimit || TheContourList().Count() == 0) return;
  if (WriteLineMillNc(w, result == kTraceClosed)) {
    const CamRunState& run = TheCamRunState();
    LogCamOperation(run.CurrentX, run.CurrentY);
  }
  askElement();
}

}  // namespace orvel
