// The contour offset command.
#include "commands/ContourOffsetCommand.h"

#include <cmath>

#include "commands/ContourOffset.h"
#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/ContourTrace.h"
#include "document/UndoJournal.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {

namespace {

constexpr double kMaxContourOffset = 100.0;
constexpr std::int32_t kOffsetPickMask = kPickLines | kPickArcs;
enum OffsetStep : int { kPickStep = 1, kTraceStep = 2, kAmountStep = 5 };

constexpr const char* kOpenText = "輪郭が切れています";
constexpr const char* kCrossingText = "輪郭が交差しています";
constexpr const char* kOutOfRangeText = "オフセット量が範囲外です";

// The last offset distance, the next default.
struct RememberedContourOffset {
  double amount = 10.0;
};

/// Appends the offset list as lines and arcs in one group; nothing when the drawing has no
/// room for all of it (a half-appended offset would be no use).

void AppendOffset(TChildForm& w) {
  const ContourList& list = w.contourList();
  Drawing& d = w.drawing();
  if (d.Count() + list.Count() > d.Limits().entityLimit) {
    ReportCapacityExceeded();
    return;
  }
  bool logged = false;
  for (const ContourSegment& s : list.Segments()) {
    std::int32_t index = -1;
    if (s.IsLine()) index = d.AddLine(true, s.v[0], s.v[1], s.v[2], s.v[3]);
    else if (s.IsArc()) index = d.AddArc(true, s.v[0], s.v[1], s.v[2], s.v[3], s.v[4]);
    logged = LogUndo(w, kUndoGroupAdded, index) || logged;
  }
  if (logged) CloseUndoGroup(w);
}

void RunOffset(TChildForm& w, double value) {
  ContourOffsetAmount(w) = std::fabs(value);
  ContourList& list = w.contourList();
  TheUi().SetBusyCursor(true);
  if (SplitContourStart(list)) {
    if (!ContourHasNoCrossing(list)) {
      TheUi().SetBusyCursor(false);
      ShowWarning(kCrossingText);
    } else if (OffsetContourList(list, std::fabs(value)) && MergeContourStart(list) &&
               list.Count() > 1) {
      AppendOffset(w);
    }
  }
  TheUi().SetBusyCursor(false);
}

}  // namespace

double& ContourOffsetAmount(TChildForm& w) {
  return w.session().Remembered<RememberedContourOffset>().amount;
}

void ContourOffsetCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  switch (session.step) {
    case 0:
      SetPrompt(w, "輪郭オフセット要素を選択して下さい");
      SetPickMask(w, kOffsetPickMask);
      SetInputFlags(w, 0);
      ShowDefaultValue(w, false, 0);
      session.step = kPickStep;
      return;
    case kPickStep:
      if (event == kEventEntityPicked) TraceContourFromPick(w, event, kTraceStep);
      else TheUi().Beep();
      return;
    case kTraceStep:
      if (event == kEventTraceAbandoned) {
        StartCommand(w, -1);
      } else if (event != kEventContourDirection) {
        TheUi().Beep();
      } else if (w.contourTrace().result < kTraceClosed) {
        ShowWarning(kOpenText);
        StartCommand(w, -1);
      } else {
        SetPrompt(w, "オフセット量を入力して下さい");
        SetPickMask(w, 0);
        SetInputFlags(w, kInputNumber);
        ShowDefaultValue(w, true, ContourOffsetAmount(w));
        session.step = kAmountStep;
      }
      return;
    case kAmountStep:
      if (event != kEventTyped) {
        TheUi().Beep();
        return;
      }
      if (std::fabs(event.value) > kMaxContourOffset) {
        ShowWarning(kOutOfRangeText);
        return;
      }
      RunOffset(w, event.value);
      StartCommand(w, -1);
      return;
    default: return;
  }
}

}  // namespace orvel
