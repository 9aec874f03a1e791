// The hole commands of the MILL page.
#include "cam/MillHole.h"

#include <cmath>

#include "cam/CamJob.h"
#include "cam/CamRun.h"
#include "cam/HoleOrder.h"
#include "cam/MillDrill.h"
#include "cam/MillPostFile.h"
#include "cam/PostText.h"
#include "cam/PrintfText.h"
#include "cam/ProcessInfoRules.h"
#include "commands/StepSupport.h"
#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/EntityRecords.h"
#include "document/QuestionTicket.h"
#include "document/RenderSettings.h"
#include "platform/Encoding.h"
#include "platform/NameIndex.h"
#include "platform/NumberFormat.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

// Runs the two interactive drilling commands and the command that sets the hole search window,
// each as a step machine driven by one event per call. Both drilling commands share steps 0 to 2
// (process name, depth, confirmation), which leave the process index and the R and Z heights in
// the window's session. At step 3 positions go into the window's point input list, either one
// event at a time or all at once from a search for entities like the picked one. FormatDrillBlocks
// then turns list and heights into NC, and the command starts again. The search window set by the
// third command limits what the pick search finds.
constexpr const char* kProcessPrompt = "行程名を入力して下さい。";
constexpr const char* kDepthPrompt = "加工深さを入力して下さい。";
constexpr const char* kPickHolePrompt = "加工する穴を選択して下さい。（円かシンボル）";
constexpr std::int32_t kHolePointMask = kPickPoints | kPickCircles | kPickSymbols;
// No plain points here, unlike the mask above: HolesLikePicked can only compare circles and
// symbols and returns nothing for other types.
constexpr std::int32_t kHolePickMask = kPickCircles | kPickSymbols;
// Backspace and End come on top of the point inputs because step 3 of the coordinate command uses
// them to drop the last hole and to finish the list.
constexpr std::int32_t kHolePointInput = kInputPair | kInputRightClick | kInputIntersection | kInputBackspace | kInputEnd;
constexpr std::int32_t kCornerMask = kPickPoints | kPickLines | kPickCircles | kPickArcs | kPickSymbols | kPickEllipses;
constexpr std::int32_t kCornerInput = kInputPair | kInputRightClick | kInputIntersection;
/// Radii that differ by less than this are one hole size; positions closer are one hole.
constexpr double kSameHole = 0.00005;
/// The picking order starts this far up and right of the origin, so ties break the same way.
constexpr double kOrderStartOffset = 0.005;
// Search corners closer together than this count as the same point and are refused.
constexpr double kMinSearchCorners = 0.0001;

/// What the hole commands keep from step to step, in their window's session: the process, the
/// confirmed heights and the search window's first corner.
struct HoleCommandState {
  std::string processName;  // ProcessNameBuffer
  // Stays -1 until the confirmation is accepted; FormatDrillBlocks refuses a negative index.
  int processIndex = -1;
  DrillHeights heights;
  Point2 firstCorner;
};

HoleCommandState& HoleState(TChildForm& w) { return w.session().StepState<HoleCommandState>(); }

std::string HolePrompt(int number) { return PrintfText("加工座標[%i]を入力して下さい", number); }

/// The point events 0-3 give: the event's point, or for a pick the entity's snap point;
/// nullopt for any other event.
std::optional<Point2> HoleEventPoint(TChildForm& w, const CommandEvent& event) {
  if (!IsPointEvent(event)) return std::nullopt;
  return TakenPoint(w, event);
}

// Reads the position from the list by index, so hole i must be in the list when this is called:
// after Add for a new label, before RemoveLast for one being wiped.
void DrawHoleNumber(TChildForm& w, int i, int pen) {
  DrawPointInputLabel(w.context().painter, w.pointInputList(), i, pen);
}

/// Writes the operation over the list's holes and logs it; the command then starts again.
void DrillAndLog(TChildForm& w, MillJob& job) {
  // FormatDrillBlocks leaves CurrentX/CurrentY at the last hole, and that is the position logged.
  // When it refuses, nothing is logged, but the command restarts all the same.
  const HoleCommandState& s = HoleState(w);
  if (FormatDrillBlocks(w, job, s.processIndex, s.heights)) LogCamOperation(job.run, job.run.CurrentX, job.run.CurrentY);
  StartCommand(w, -1);
}

/// Steps 0-2 of both hole commands: the process name, the depth, the confirmation. True when
/// the event was theirs (the step then decides); false at step 3.
bool ProcessAndDepthSteps(TChildForm& w, const MillJob& job, const CommandEvent& event, const char* holePrompt,
                          std::int32_t mask, std::int32_t flags) {
  CommandSession& session = w.session();
  HoleCommandState& s = HoleState(w);
  CamRunState& run = job.run;
  switch (session.step) {
    case 0:
      // Holes left from an earlier run of the command must go first, or they would be drilled
      // again with the new ones.
      w.EmptyPointInputList();
      SetPrompt(w, kProcessPrompt);
      SetPickMask(w, 0);
      SetInputFlags(w, kInputText | kInputProcesses);
      ShowDefaultValue(w, false, 0);
      session.step = 1;
      return true;
    case 1: {
      if (event != kEventTyped) {
        TheUi().Beep();
        return true;
      }
      // The limit is in bytes of the text as typed, so double-byte characters count twice in
      // CP932.
      if (event.text.size() > kMaxProcessNameBytes) {
        ShowWarning(kNameTooLongText);
        return true;
      }
      const std::string name = UpperCp932(event.text);
      // An unregistered name keeps the command at step 1, waiting for another name.
      if (FindProcess(job.post, name) < 0) return true;
      s.processName = name;
      // The index is looked up again only after the confirmation, so a cancelled one leaves no
      // usable process behind.
      s.processIndex = -1;
      SetPrompt(w, kDepthPrompt);
      SetPickMask(w, 0);
      SetInputFlags(w, kInputNumber);
      ShowDefaultValue(w, true, run.MachiningDepth);
      session.step = 2;
      return true;
    }
    case 2: {
      // The confirmation's answer comes as the step's event when it closed later.
      std::optional<QuestionAnswer> answer = AnswerOf(event);
      // No answer in the event means it is ordinary input for the depth prompt. A typed number
      // replaces the depth, the three events below are refused, and anything else goes on to the
      // confirmation with the depth the run already holds.
      if (!answer) {
        if (event == kEventRightClick || event == kEventEntityPicked || event == kEventIntersection) {
          TheUi().Beep();
          return true;
        }
        if (event == kEventTyped) {
          // Either sign is taken: -200 and 200 pass, 200.5 brings the warning and the step stays.
          if (std::fabs(event.value) > kMaxHoleDepth) {
            ShowWarning(kDepthRangeText);
            return true;
          }
          // Kept in the run rather than the session, so it is also the default offered at the next
          // depth prompt.
          run.MachiningDepth = event.value;
        }
        Question confirm = DialogQuestion(QuestionKind::ProcessInfo);
        confirm.text = s.processName;
        answer = AskStep(w, confirm);
      }
      constexpr std::size_t n = kProcessSteps;
      // With no answer yet, a cancelled one or one of the wrong length, the command stays at step
      // 2, where a later answer or a new depth is still accepted.
      if (!answer || !answer->Accepted() || answer->values.size() != 2 * n) return true;
      // The confirmation showed the process of that name: it is registered.
      s.processIndex = FindProcess(job.post, s.processName);
      for (std::size_t i = 0; i < n; ++i) {
        // The answer holds all R heights first and then all Z heights: step 0 takes values[0] and
        // values[n], step 1 takes values[1] and values[n + 1].
        s.heights.r[i] = answer->values[i];
        s.heights.z[i] = answer->values[n + i];
      }
      SetPrompt(w, holePrompt);
      SetPickMask(w, mask);
      SetInputFlags(w, flags);
      ShowDefaultValue(w, false, 0);
      session.step = 3;
      return true;
    }
    default: return false;
  }
}

}  // namespace

QuestionAnswer ConfirmProcessAsShown(MillPostFile& post, CamRunState& run, const std::string& cp932Name) {
  ProcessInfoEditor editor(post, run);
  // The order matters: a negative result means the name was not found, and OK is then never
  // pressed on an unfilled form.
  if (editor.ShowProcInfo(cp932Name) < 0 || !editor.OkBtnClick()) return AnswerOk(false);
  QuestionAnswer a = AnswerOk(true);
  // Must keep the layout that step 2 of the hole commands unpacks, R heights followed by Z
  // heights.
  a.values = ConfirmedHeights(editor.form);
  return a;
}

std::vector<Point2> HolesLikePicked(TChildForm& w, const CamRunState& run, std::int32_t picked) {
  Drawing& d = w.drawing();
  std::vector<Point2> candidates;
  if (!d.IsEntity(picked)) return candidates;
  const EntityHeader& p = d.Header(picked);
  const bool circle = p.Type() == kEntityCircle;
  if (!circle && p.Type() != kEntitySymbol) return candidates;
  const double radius = circle ? GetArc(d.Geometry(picked)).r : 0;
  const std::string name = circle ? std::string() : d.GetPoolString(GetSymbol(d.Geometry(picked)).name);
  const HoleSearchArea& area = d.HoleArea();
  for (std::int32_t i = 0; i < d.Count(); ++i) {
    const EntityHeader& h = d.Header(i);
    // The picked entity is not skipped, so it passes these tests like its copies and still has to
    // lie inside the search window to be drilled.
    if (h.Type() != p.Type() || h.Pen() != p.Pen() || !d.PageShown(h.Page()) || d.State(i).Erased()) continue;
    Point2 at;
    if (circle) {
      const ArcGeometry a = GetArc(d.Geometry(i));
      // For a picked radius of 5, a circle of 5.00004 is the same size and one of 5.0001 is not.
      if (std::fabs(a.r - radius) >= kSameHole) continue;
      at = {a.cx, a.cy};
    } else {
      const SymbolGeometry s = GetSymbol(d.Geometry(i));
      if (!NameIndex::SameNoCase(d.GetPoolString(s.name), name)) continue;
      at = {s.x, s.y};
    }
    // The window's edges belong to it: a hole exactly on minX or maxY is kept.
    if (at.x < area.minX || at.x > area.maxX || at.y < area.minY || at.y > area.maxY) continue;
    candidates.push_back(at);
  }
  // The small offset settles symmetric cases. With the origin at 0,0, a hole at (10, 0) measures
  // 9.995 + 0.005 = 10 and one at (-10, 0) measures 10.005 + 0.005 = 10.01, so the right one comes
  // first.
  return NearestFirstHoles(candidates, {run.OriginX + kOrderStartOffset, run.OriginY + kOrderStartOffset}, kSameHole);
}

void HoleByCoordinatesCommand(TChildForm& w, const CommandEvent& event) {
  MillJob job = ProgramMillJob(w.contourList());
  // True covers every event of steps 0 to 2; the code below therefore sees step 3 only, once per
  // event until End.
  if (ProcessAndDepthSteps(w, job, event, "加工座標[1]を入力して下さい。", kHolePointMask, kHolePointInput)) return;
  PointInputList& list = w.pointInputList();
  if (event == kEventBackspace) {
    if (list.Empty()) {
      TheUi().Beep();
      return;
    }
    // Painted over in the screen pen while the entry still exists, since the label's place comes
    // from the list.
    DrawHoleNumber(w, list.Count() - 1, kPenScreen);
    list.RemoveLast();
    // The prompt names the hole to come: with two holes left it asks for number 3.
    SetPrompt(w, HolePrompt(list.Count() + 1));
    return;
  }
  if (event == kEventEnd) {
    if (list.Empty()) {
      TheUi().Beep();
      return;
    }
    DrillAndLog(w, job);
    return;
  }
  const std::optional<Point2> p = HoleEventPoint(w, event);
  if (!p) return;
  list.Add(*p);
  DrawHoleNumber(w, list.Count() - 1, kPenToolPath);
  SetPrompt(w, HolePrompt(list.Count() + 1));
}

void HoleByPickCommand(TChildForm& w, const CommandEvent& event) {
  MillJob job = ProgramMillJob(w.contourList());
  if (ProcessAndDepthSteps(w, job, event, kPickHolePrompt, kHolePickMask, 0)) return;
  if (event != kEventEntityPicked) {
    TheUi().Beep();
    return;
  }
  PointInputList& list = w.pointInputList();
  // The list is rebuilt from the search alone, in the drilling order HolesLikePicked returns.
  list.Clear();
  for (const Point2& p : HolesLikePicked(w, job.run, event.pickedEntity)) list.Add(p);
  // Happens for instance when the picked hole itself lies outside the search window and nothing
  // like it lies inside.
  if (list.Empty()) {
    TheUi().Beep();
    StartCommand(w, -1);
    return;
  }
  for (int i = 0; i < list.Count(); ++i) DrawHoleNumber(w, i, kPenToolPath);
  DrillAndLog(w, job);
}

void HoleSearchAreaCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  HoleCommandState& s = HoleState(w);
  switch (session.step) {
    case 0:
      SetPrompt(w, "検索範囲１を入力して下さい。");
      SetPickMask(w, kCornerMask);
      SetInputFlags(w, kCornerInput);
      ShowDefaultValue(w, false, 0);
      session.step = 1;
      return;
    case 1:
      if (const auto p = HoleEventPoint(w, event)) s.firstCorner = *p;
      SetPrompt(w, "検索範囲２を入力して下さい。");
      w.rubberBand().Rectangle(w.context(), kRubberStart | kRubberDraw, {s.firstCorner.x, s.firstCorner.y});
      session.step = 2;
      return;
    default: {
      const Point2 b = HoleEventPoint(w, event).value_or(event.point);
      const Point2 a = s.firstCorner;
      // The step and the rubber band stay as they are, so another second corner can be given.
      if (std::hypot(b.x - a.x, b.y - a.y) < kMinSearchCorners) {
        TheUi().Beep();
        return;
      }
      w.StopRubberBand();
      // Sorted so that the corners may come in any order: (50, 10) and (20, 40) give X 20 to 50
      // and Y 10 to 40. HolesLikePicked relies on min not exceeding max.
      w.drawing().HoleArea() = {std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)};
      // The full redraw shows the new window in place of the old one.
      w.Redraw(false);
      StartCommand(w, -1);
      return;
    }
  }
}

}  // namespace orvel
