// The hatching command: boundaries picked one by one (a circle, or a closed chain traced by the
// contour search), then the angle and the pitch; the hatch segments are appended as one
// hatching entity of chained records, four segments a record.
#include <cmath>
#include <vector>

#include "commands/EditPageCommands.h"
#include "commands/EditSupport.h"
#include "commands/Hatching.h"
#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/ContourTrace.h"
#include "document/RunState.h"
#include "document/UndoJournal.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {

namespace {

constexpr std::int32_t kHatchShapes = 0x0E;
enum HatchStep : int { kHatchPickStep = 1, kHatchTraceStep = 2, kMoreStep = 3, kAngleStep = 4, kPitchStep = 5 };
constexpr double kMaxHatchAngle = 90;
constexpr double kMinHatchPitch = 0.1;
constexpr double kMaxHatchPitch = 100;
constexpr int kSegmentsPerRecord = 4;

constexpr const char* kMorePrompt = "中抜きをしますか ｙ/ｎ";

// The last angle (degrees) and pitch, each the next default.
struct RememberedHatching {
  double angle = 45.0;
  double pitch = 10.0;
};

RememberedHatching& HatchingOf(TChildForm& w) { return w.session().Remembered<RememberedHatching>(); }

void AskForBoundary(TChildForm& w) {
  DeclareEditStep(w, "ハッチング要素を選択して下さい。", kHatchShapes, 0);
  w.session().step = kHatchPickStep;
}

void AskForMore(TChildForm& w) {
  DeclareEditStep(w, kMorePrompt, 0, kInputYesNo);
  w.session().step = kMoreStep;
}

void AskForNumber(TChildForm& w, const char* prompt, double defaultValue, int step) {
  DeclareEditStep(w, prompt, 0, kInputNumber);
  ShowDefaultValue(w, true, defaultValue);
  w.session().step = step;
}

/// Appends the segments as chained hatching records; false after the warning when the drawing
/// has no room for them (nothing is appended then).
bool AppendHatching(TChildForm& w, const std::vector<HatchSegment>& segments) {
  Drawing& d = w.drawing();
  const auto m = static_cast<std::int32_t>(segments.size());
  if (m == 0) return true;
  if (d.Count() + m / kSegmentsPerRecord + 1 >= d.Limits().entityLimit) {
    ShowWarning("総要素量を超過します。");
    return false;
  }
  const CurrentAttributes& attrs = TheCurrentAttributes();
  const int pen = attrs.pen >= 0 ? attrs.pen : d.Settings().autoPenLine;
  ViewPainter& painter = w.context().painter;
  painter.canvas().SetPenMode(PenMode::Copy);
  painter.SelectPen(kLineSolid, pen, attrs.width);
  const std::int32_t first = d.Count();
  std::int32_t record = first;
  int inRecord = 0;
  for (std::int32_t k = 0; k < m; ++k) {
    const HatchSegment& s = segments[static_cast<std::size_t>(k)];
    painter.DrawLine(s.x1, s.y1, s.x2, s.y2);
    if (inRecord == 0) d.Geometry(record) = EntityGeometry{};
    SetHatchSegment(d.Geometry(record), inRecord, {s.x1, s.y1, s.x2, s.y2});
    ++inRecord;
    const bool last = k + 1 == m;
    if (inRecord == kSegmentsPerRecord || last) {
      EntityHeader h;
      h.SetType(kEntityHatching);
      h.SetPage(d.CurrentPage());
      h.SetLineType(attrs.lineType);
      h.SetPen(pen);
      h.SetChainCount(inRecord);
      h.SetContinues(!last);
      h.SetThick(attrs.width == 1);
      d.Header(record) = h;
      d.State(record) = EntityState{};
      d.State(record).Set(EntityState::kDrawn, true);
      d.SetCount(++record);
      inRecord = 0;
    }
  }
  w.screen().Invalidate();
  // One record for the whole chain: undo erases all of it.
  if (LogUndo(w, kUndoAdded, first)) CloseUndoGroup(w);
  return true;
}

void Generate(TChildForm& w) {
  CurrentAttributes& attrs = TheCurrentAttributes();
  if (attrs.lineType == kLineConstruction) {
    TheUi().Notice("線種が作図線になっているので点線に変更します。", TheRunState().messageCaption,
                   MsgIcon::None);
    attrs.lineType = kLineDotted;
    w.link().ShowLineTypeButton(kLineDotted);
  }
  TheUi().SetBusyCursor(true);
  std::vector<HatchSegment> segments;
  const HatchOutcome outcome = GenerateHatching(w.drawing(), HatchingOf(w).angle, HatchingOf(w).pitch, segments);
  TheUi().SetBusyCursor(false);
  switch (outcome) {
    case HatchOutcome::TooManyCrossings: ShowWarning("交差要素超過"); break;
    case HatchOutcome::TooManySegments: ShowWarning("ハッチング生成数超過"); break;
    case HatchOutcome::Done: AppendHatching(w, segments); break;
  }
}

}  // namespace

void HatchCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  RememberedHatching& st = HatchingOf(w);
  Drawing& d = w.drawing();
  switch (session.step) {
    case 0:
      for (std::int32_t i = 0; i < d.Count(); ++i) d.State(i).Set(EntityState::kTempMark, false);
      ShowDefaultValue(w, false, 0);
      AskForBoundary(w);
      return;
    case kHatchPickStep: {
      if (!IsEntityPick(event.kind)) return;
      const std::int32_t n = event.pickedEntity;
      if (d.Header(n).Type() == kEntityCircle) {
        w.DrawEntity(n, kPenTrap);
        d.State(n).Set(EntityState::kTempMark, true);
        AskForMore(w);
        return;
      }
      TraceContourFromPick(w, event, kHatchTraceStep);
      return;
    }
    case kHatchTraceStep:
      if (event == kEventTraceAbandoned) {
        AskForBoundary(w);
      } else if (event != kEventContourDirection) {
        TheUi().Beep();
      } else if (w.contourTrace().result == kTraceClosed) {
        for (const ContourSegment& s : w.contourList().Segments())
          if (d.IsEntity(s.entity)) d.State(s.entity).Set(EntityState::kTempMark, true);
        AskForMore(w);
      } else {
        // The marks made so far stay; the user picks another boundary.
        ShowWarning("輪郭が切れています。");
        AskForBoundary(w);
      }
      return;
    case kMoreStep:
      if (event == kEventYes) AskForBoundary(w);
      else if (event == kEventNo) AskForNumber(w, "ハッチング角度を入力して下さい。", st.angle, kAngleStep);
      else TheUi().Beep();
      return;
    case kAngleStep:
      if (event != kEventTyped) {
        TheUi().Beep();
        return;
      }
      if (!(std::fabs(event.value) <= kMaxHatchAngle)) {
        ShowWarning("角度が範囲外です。");
        return;
      }
      st.angle = event.value;
      AskForNumber(w, "ハッチングピッチを入力して下さい。", st.pitch, kPitchStep);
      return;
    case kPitchStep: {
      if (event != kEventTyped) {
        TheUi().Beep();
        return;
      }
      const double pitch = std::fabs(event.value);
      if (!(pitch >= kMinHatchPitch && pitch <= kMaxHatchPitch)) {
        ShowWarning("ピッチが範囲外です(0.1～100.0)");
        return;
      }
      st.pitch = pitch;
      Generate(w);
      StartCommand(w, -1);
      return;
    }
    default: return;
  }
}

}  // namespace orvel
