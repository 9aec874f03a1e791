// The curve command collects 3 to 200 points in the window's point input list (numbered on
// screen as they come, Backspace takes the last one back, End finishes) and writes them as
// chained curve records; the curve-to-lines command replaces a curve by lines that follow its
// spline.
#include <algorithm>
#include <cmath>
#include <string>

#include "commands/LinePageCommands.h"
#include "commands/StepSupport.h"
#include "document/ChainRecords.h"
#include "document/CurveSpline.h"
#include "document/DocumentTolerance.h"
#include "document/EntityRender.h"
#include "document/RunState.h"
#include "document/UndoJournal.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

constexpr std::int32_t kInputCurvePoint =
    kInputPair | kInputRightClick | kInputIntersection | kInputBackspace | kInputEnd;  // 0x180E
constexpr int kMinCurvePoints = 3;
constexpr int kMinResolution = 3, kMaxResolution = 20;

// The curve the curve-to-lines run picked.
struct CurveToLinesState {
  std::int32_t curve = -1;
};

// The last curve-to-lines resolution, the next default.
struct RememberedResolution {
  int resolution = 10;
};

std::string PointPrompt(int number) {
  return "曲線座標[" + std::to_string(number) + "]を入力して下さい。";
}

void ShowLabel(TChildForm& w, int i, int pen) {
  DrawPointInputLabel(w.view().painter(), w.pointInputList(), i, pen);
  w.screen().Invalidate();
}

// The construction line type cannot draw a curve: it becomes dotted, and the button shows it.
void LeaveConstructionLineType(TChildForm& w) {
  CurrentAttributes& a = TheCurrentAttributes();
  if (a.lineType != kLineConstruction) return;
  TheUi().Notice("線種が作図線になっているので点線に変更します。", TheRunState().messageCaption,
                 MsgIcon::None);
  a.lineType = kLineDotted;
  w.link().ShowLineTypeButton(kLineDotted);
}

// Writes the listed points as curve records from the next free slot on; the first record, or
// -1 (after the capacity message, nothing kept) when the entity limit comes first.
std::int32_t WriteCurveRecords(TChildForm& w) {
  Drawing& d = w.drawing();
  const PointInputList& list = w.pointInputList();
  const CurrentAttributes& a = TheCurrentAttributes();
  const int pen = (a.pen < 0 ? d.Settings().autoPenLine : a.pen) & 0x0F;
  const std::int32_t first = d.Count();
  const int n = list.Count();
  for (int done = 0; done < n; done += kCurvePointsPerRecord) {
    if (d.Count() >= d.Limits().entityLimit) {
      d.SetCount(first);
      ReportCapacityExceeded();
      return -1;
    }
    const std::int32_t slot = d.Count();
    const int k = std::min(kCurvePointsPerRecord, n - done);
    EntityHeader& h = d.Header(slot);
    h = EntityHeader{};
    h.SetType(kEntityCurve);
    h.SetPage(d.CurrentPage());
    h.SetLineType(a.lineType);
    h.SetPen(pen);
    h.SetThick(a.width == 1);
    h.SetChainCount(k);
    h.SetContinues(done + k < n);
    EntityGeometry& g = d.Geometry(slot);
    g = EntityGeometry{};
    for (int i = 0; i < k; ++i) {
      const Point2 p = list.At(done + i);
      SetCurvePoint(g, i, {static_cast<float>(p.x), static_cast<float>(p.y)});
    }
    d.State(slot) = EntityState{};
    d.State(slot).Set(EntityState::kDrawn, true);
    d.SetCount(slot + 1);
  }
  return first;
}

void FinishCurve(TChildForm& w) {
  if (w.pointInputList().Count() < kMinCurvePoints) {
    ShowWarning("曲線の生成には３点以上必要です。");
    return;
  }
  LeaveConstructionLineType(w);
  const std::int32_t first = WriteCurveRecords(w);
  if (first < 0) return;  // the points stay for another try
  LogAdded(w, first);
  w.DrawEntity(first, kOwnPen);
  RestartCommand(w);
}

}  // namespace

void CurveCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  PointInputList& list = w.pointInputList();
  if (session.step == 0) {
    list.Clear();
    DeclareFirstStep(w, PointPrompt(1), kPickShapes, kInputCurvePoint);
    session.step = 1;
    return;
  }
  if (event == kEventEnd) return FinishCurve(w);
  if (event == kEventBackspace) {
    if (list.Empty()) return Refuse();
    ShowLabel(w, list.Count() - 1, kScreenPen);
    list.RemoveLast();
    SetPrompt(w, PointPrompt(list.Count() + 1));
    return;
  }
  if (!IsPointEvent(event)) return Refuse();
  const Point2 p = TakenPoint(w, event);
  if (list.Count() >= kMaxCurvePoints) {
    ShowWarning("曲線構成点は最大２００個です。");
    return;
  }
  if (!list.Empty() && list.At(list.Count() - 1) == p) return Refuse();
  list.Add(p);
  ShowLabel(w, list.Count() - 1, kPointLabelPen);
  SetPrompt(w, PointPrompt(list.Count() + 1));
}

int CurveToLines(TChildForm& w, std::int32_t first, int resolution) {
  Drawing& d = w.drawing();
  if (resolution < 1) return 1;
  // The spline the display draws, with resolution points a span and the last point itself.
  const std::vector<FloatPoint> line = CurveSplinePoints(CurvePointsOf(d, first), resolution);
  UndoGroup group(w);
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    // A line too short to be kept is skipped; the next one starts at its end.
    group.Log(kUndoGroupAdded, d.AddLine(true, line[i].x, line[i].y, line[i + 1].x, line[i + 1].y));
    if (d.Count() >= d.Limits().entityLimit) {
      group.Close();
      return 0;
    }
  }
  group.Close();
  return 1;
}

void CurveToLinesCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  CurveToLinesState& st = session.StepState<CurveToLinesState>();
  int& resolution = session.Remembered<RememberedResolution>().resolution;
  Drawing& d = w.drawing();
  switch (session.step) {
    case 0:
      DeclareFirstStep(w, "直線化する曲線を選択して下さい。", kPickCurves | kPickCurrentPageOnly, 0);
      session.step = 1;
      return;
    case 1:
      if (event != kEventEntityPicked || !IsKind(d, event.pickedEntity, kEntityCurve))
        return Refuse();
      st.curve = event.pickedEntity;
      DeclareStep(w, "分解能を入力して下さい(3～20)", 0, kInputNumber);
      ShowDefaultValue(w, true, resolution);
      session.step = 2;
      return;
    default: {
      if (event != kEventTyped) return Refuse();
      const auto v = TypedMagnitude(event, kMinResolution, kMaxResolution, "分解能の値が範囲外です。");
      if (!v) return;
      resolution = static_cast<int>(*v);
      if (IsKind(d, st.curve, kEntityCurve) && CurveToLines(w, st.curve, resolution) == 1) {
        if (LogUndo(w, kUndoDeleted, st.curve)) CloseUndoGroup(w);
        const std::int32_t last = d.ChainEnd(st.curve);
        for (std::int32_t r = st.curve; r <= last; ++r) d.State(r).Set(EntityState::kErased, true);
      }
      RestartCommand(w);
      return;
    }
  }
}

}  // namespace orvel
