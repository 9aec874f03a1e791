// The five transform commands and their common run.
#include "commands/TransformCommands.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "commands/EditSupport.h"
#include "commands/ElementTransform.h"
#include "commands/StepSupport.h"
#include "commands/TrapCommands.h"
#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/ElementCopy.h"
#include "document/RenderSettings.h"
#include "document/UndoJournal.h"
#include "platform/Warning.h"

namespace orvel {

namespace {

/// A vector whose components are both smaller than this moves nothing.
constexpr double kMinMove = 0.00005;
constexpr int kMaxCopies = 256;
constexpr double kFullTurnDegrees = 360.0;
constexpr double kMinFactor = 0.01;
constexpr double kMaxFactor = 100.0;

constexpr const char* kCountPrompt = "移動回数を入力して下さい。";
constexpr const char* kTooSmallText = "移動量が少なすぎます。";
constexpr const char* kCountRangeText = "移動回数が範囲外";
constexpr const char* kAngleText = "回転角度が異常です。";
constexpr const char* kFactorText = "倍率が異常です。";
constexpr const char* kNothingTrappedText = "トラップ要素がありません。";
constexpr const char* kTooManyText = "総要素量を超過します。";

/// The inputs a command keeps between its steps, in the window's session.
struct TransformState {
  ElementTransform transform;
  Point2 from;
};

TransformState& TransformStateOf(TChildForm& w) { return w.session().StepState<TransformState>(); }

bool IsSelected(const Drawing& d, std::int32_t i, const ElementTransform& t) {
  return IsTrappedOnCurrentPage(d, i) && t.Transforms(d.Header(i).Type());
}

/// The records of the selection (a chain counted record by record).
std::int64_t SelectedRecords(const Drawing& d, const ElementTransform& t) {
  std::int64_t records = 0;
  for (std::int32_t i = 0; i < d.Count(); ++i) {
    const std::int32_t last = d.ChainEnd(i);
    if (IsSelected(d, i, t)) records += last - i + 1;
    i = last;
  }
  return records;
}

void TransformInPlace(TChildForm& w, const ElementTransform& t) {
  Drawing& d = w.drawing();
  // Where the selection was and where it goes is drawn again from the drawing: drawn over in
  // the screen colour, the paper border and what else lay under it stayed erased.
  RedrawRegion region(w);
  for (std::int32_t i = 0; i < d.Count(); i = d.ChainEnd(i) + 1)
    if (IsSelected(d, i, t)) region.Add(i);
  UndoGroup group(w);
  for (std::int32_t i = 0; i < d.Count(); ++i) {
    const std::int32_t last = d.ChainEnd(i);
    if (IsSelected(d, i, t)) {
      for (std::int32_t r = i; r <= last; ++r) {
        group.Log(kUndoGroupModified, r);
        t.ApplyTo(d.Header(r), d.Geometry(r));
      }
      region.Add(i);
    }
    i = last;
  }
  group.Close();
  // Also renews the drawn bits, the moved elements' among them.
  region.Redraw();
}

void AppendCopies(TChildForm& w, const ElementTransform& t, int copies) {
  Drawing& d = w.drawing();
  const std::int32_t sources = d.Count();
  // A source chain ends before the copies even when its last record claims a continuation.
  auto lastOf = [&d, sources](std::int32_t i) { return std::min(d.ChainEnd(i), sources - 1); };
  for (std::int32_t i = 0; i < sources; ++i) d.State(i).Set(EntityState::kTempMark, false);
  for (std::int32_t i = 0; i < sources; i = lastOf(i) + 1) {
    if (!IsSelected(d, i, t)) continue;
    d.State(i).Set(EntityState::kTrapped, false);
    w.DrawEntity(i, kOwnPen);
    d.State(i).Set(EntityState::kTempMark, true);
  }
  UndoGroup group(w);
  for (int k = 1; k <= copies; ++k) {
    const ElementTransform step = t.Times(k);
    const bool trapped = k == copies;
    for (std::int32_t i = 0; i < sources; i = lastOf(i) + 1) {
      if (!d.State(i).Has(EntityState::kTempMark)) continue;
      std::int32_t first = -1;
      for (std::int32_t r = i; r <= lastOf(i); ++r) {
        EntityHeader h = d.Header(r);
        if (r == lastOf(i)) h.SetContinues(false);
        EntityGeometry g = d.Geometry(r);
        step.ApplyTo(h, g);
        if (!IsChainKind(h.Type())) g = CopyElementTexts(d, h.Type(), g);
        EntityState s;
        s.Set(EntityState::kTrapped, trapped && r == i);
        const std::int32_t n = AppendRecord(d, h, g, s);
        if (first == -1) first = n;
        group.Log(kUndoGroupAdded, n);
      }
      if (first != -1) {
        const bool shown = w.DrawEntity(first, trapped ? kPenTrap : kOwnPen);
        d.State(first).Set(EntityState::kDrawn, shown);
      }
    }
  }
  group.Close();
}

/// The number of copies typed: truncated, 1 to 256; nullopt after the warning.
std::optional<int> TypedCount(const CommandEvent& event) {
  const double v = std::trunc(event.value);
  if (v < 1 || v > kMaxCopies) {
    ShowWarning(kCountRangeText);
    return std::nullopt;
  }
  return static_cast<int>(v);
}

void AskCount(TChildForm& w, int nextStep) {
  DeclareStep(w, kCountPrompt, 0, kInputNumber);
  w.session().step = nextStep;
}

/// The step of the repeat count: the kept transform runs with that many copies.
void CountStep(TChildForm& w, const CommandEvent& event) {
  if (event != kEventTyped) return Refuse();
  if (const std::optional<int> n = TypedCount(event)) {
    TransformTrapped(w, TransformStateOf(w).transform, *n);
    RestartCommand(w);
  }
}

/// Runs the kept transform once, with one copy in CopyMode, and restarts.
void RunOnce(TChildForm& w) {
  TransformTrapped(w, TransformStateOf(w).transform, 1);
  RestartCommand(w);
}

bool TooSmall(Point2 v) { return std::fabs(v.x) < kMinMove && std::fabs(v.y) < kMinMove; }

}  // namespace

bool& CopyMode() {
  static bool copyMode = false;
  return copyMode;
}

void TransformTrapped(TChildForm& w, const ElementTransform& t, int copies) {
  Drawing& d = w.drawing();
  const std::int64_t records = SelectedRecords(d, t);
  if (records == 0) {
    ShowWarning(kNothingTrappedText);
    return;
  }
  if (!CopyMode()) return TransformInPlace(w, t);
  if (d.Count() + records * copies >= d.Limits().entityLimit) {
    ShowWarning(kTooManyText);
    return;
  }
  AppendCopies(w, t, copies);
}

void TranslateCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  TransformState& st = TransformStateOf(w);
  switch (session.step) {
    case 0:
      w.StopRubberBand();
      DeclareFirstStep(w, "平行移動量を入力して下さい。", 0, kInputPair | kInputAbsolutePair);
      session.step = 1;
      return;
    case 1:
      if (event != kEventTyped) return Refuse();
      st.transform = ElementTransform::Translation(event.point);
      if (TooSmall(st.transform.vector)) {
        ShowWarning(kTooSmallText);
        return RestartCommand(w);
      }
      if (CopyMode()) return AskCount(w, 2);
      return RunOnce(w);
    case 2: return CountStep(w, event);
    default: return;
  }
}

void MoveByPointsCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  TransformState& st = TransformStateOf(w);
  switch (session.step) {
    case 0:
      DeclareStep(w, "移動元基準座標を入力して下さい。", kPickShapes, kInputPoint);
      session.step = 1;
      return;
    case 1:
      if (!IsPointEvent(event)) return Refuse();
      st.from = TakenPoint(w, event);
      DeclareStep(w, "移動先基準座標を入力して下さい。", kPickShapes, kInputPoint);
      session.step = 2;
      return;
    case 2: {
      if (!IsPointEvent(event)) return Refuse();
      const Point2 to = TakenPoint(w, event);
      st.transform = ElementTransform::Translation({to.x - st.from.x, to.y - st.from.y});
      if (TooSmall(st.transform.vector)) {
        ShowWarning(kTooSmallText);
        return RestartCommand(w);
      }
      return RunOnce(w);
    }
    default: return;
  }
}

void RotateCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  TransformState& st = TransformStateOf(w);
  switch (session.step) {
    case 0:
      DeclareStep(w, "回転中心座標を入力して下さい。", kPickShapes, kInputPoint);
      session.step = 1;
      return;
    case 1:
      if (!IsPointEvent(event)) return Refuse();
      st.transform = ElementTransform::Rotation(TakenPoint(w, event), 0);
      DeclareStep(w, "回転角度を入力して下さい。", 0, kInputNumber);
      session.step = 2;
      return;
    case 2:
      if (event != kEventTyped) return Refuse();
      if (std::fabs(event.value) >= kFullTurnDegrees) {
        ShowWarning(kAngleText);
        return;
      }
      st.transform.angle = DegToRad(event.value);
      if (CopyMode()) return AskCount(w, 3);
      return RunOnce(w);
    case 3: return CountStep(w, event);
    default: return;
  }
}

void MirrorCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  TransformState& st = TransformStateOf(w);
  if (session.step == 0) {
    DeclareStep(w, "反転基準直線を選択して下さい。", kPickLines, 0);
    session.step = 1;
    return;
  }
  const Drawing& d = w.drawing();
  if (event != kEventEntityPicked || !IsKind(d, event.pickedEntity, kEntityLine)) return Refuse();
  const LineGeometry axis = GetLine(d.Geometry(event.pickedEntity));
  st.transform = ElementTransform::Mirroring({axis.x1, axis.y1}, {axis.x2, axis.y2});
  RunOnce(w);
}

void ScaleCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  TransformState& st = TransformStateOf(w);
  switch (session.step) {
    case 0:
      DeclareFirstStep(w, "スケーリング基準点を入力して下さい。", kPickShapes, kInputPoint);
      session.step = 1;
      return;
    case 1:
      if (!IsPointEvent(event)) return Refuse();
      st.transform = ElementTransform::Scaling(TakenPoint(w, event), 1);
      DeclareStep(w, "倍率を入力して下さい。", 0, kInputNumber);
      session.step = 2;
      return;
    case 2: {
      if (event != kEventTyped) return Refuse();
      const double f = std::fabs(event.value);
      if (f < kMinFactor || f > kMaxFactor || f == 1.0) {
        ShowWarning(kFactorText);
        return;
      }
      st.transform.factor = f;
      return RunOnce(w);
    }
    default: return;
  }
}

}  // namespace orvel
