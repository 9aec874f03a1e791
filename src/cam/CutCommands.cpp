// The CUT page's commands.
#include "cam/CutCommands.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "cam/CamJob.h"
#include "cam/CamRun.h"
#include "cam/CamRunState.h"
#include "cam/CutCodeBlocks.h"
#include "cam/CutCoreless.h"
#include "cam/CutPostFile.h"
#include "cam/CutWriters.h"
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

// Used in two ways by ValidateApproachPoint: how close to the circumference counts as lying on a
// circle, and how close to the centre counts as being at an arc's centre.
constexpr double kOnCircleTolerance = 0.00005;
/// A hole this far from the previous one or further is never taken.
constexpr double kFarHole = 9999999;
constexpr std::int32_t kElementMask = kPickLines | kPickCircles | kPickArcs;
constexpr std::int32_t kPointMask = kPickPoints | kPickLines | kPickCircles | kPickArcs | kPickSymbols | kPickEllipses;
constexpr const char* kStartPointPrompt = "開始点を入力して下さい。";

/// What one operation keeps between its steps, in its window's session.
struct CutOperation {
  std::int32_t entity = -1;
  // The point the operator gave; the writers start the wire here even when the contour is searched
  // from somewhere else.
  Point2 approach;
  // Where the contour search starts: the approach point itself, or the substitute point for an arc
  // approached from behind its centre.
  Point2 trace;
};

/// Adds the length, logs the operation where the wire now stands and restarts the command.
void CloseOperation(TChildForm& w, CamRunState& run, double length) {
  run.TotalCutLength += length;
  LogCamOperation(run, run.CurrentX, run.CurrentY);
  StartCommand(w, -1);
}

/// Writes the operation once its questions are answered (WriteAfterQuestions), then closes it.
void WriteOperation(TChildForm& w, CutWriting write) {
  // The writing may run in a later event than the one that handed it over, so writings capture
  // their values by copy, and the closing fetches the run state afresh.
  WriteAfterQuestions(w, std::move(write),
                      [](TChildForm& w, double length) { CloseOperation(w, TheCamRunState(), length); });
}

/// A step at which the command waits for the answers its writing asks.
bool AnsweringStep(TChildForm& w, const CommandEvent& event) {
  // True means the event is used up. Each command calls this first, so that an answer to a code
  // block question never reaches the command's own steps.
  if (w.session().step != kCamAnsweringStep) return false;
  ContinueQuestionTurns(w, event);
  return true;
}

void CutCircle(TChildForm& w, const CutJob& job, std::int32_t entity, Point2 q) {
  const ArcGeometry a = GetArc(w.drawing().Geometry(entity));
  // Checked before the writing is handed over, so a refused circle leaves nothing in the work
  // files and no log entry.
  if (CircleTooSmallForStop(job.run, a.r)) {
    ShowWarning(kHoleBelowStopText);
    return;
  }
  WriteOperation(w, [a, q](TChildForm& w, const CutJob& job) {
    const double length = WriteCutCircleNc(w, job, q, {a.cx, a.cy}, a.r);
    // The cut-off pass follows the main one, and its length is not added: the run's total counts
    // the main cut alone.
    if (job.post.ParmDivOut) WriteCutOffCircleNc(w, job, {a.cx, a.cy}, a.r, q);
    return length;
  });
}

/// The circles the automatic holes cut, in cutting order.
std::vector<std::int32_t> AutoHoleOrder(const TChildForm& w, const CamRunState& run) {
  // Works in two passes: it collects the drawn circles on shown pages up to the largest diameter,
  // then repeatedly takes the hole nearest to the last one, starting from the origin. Holes at x =
  // 10, 3 and 5 on the X axis come out as 3, 5, 10.
  const Drawing& d = w.drawing();
  const double maxRadius = run.AutoHoleMaxDiameter / 2;
  std::vector<std::int32_t> holes;
  // The limit applies while collecting in drawing order, so circles after the 2000th match are
  // ignored however near they lie.
  for (std::int32_t i = 0; i < d.Count() && static_cast<int>(holes.size()) < kMaxAutoHoles; ++i) {
    if (d.Header(i).Type() != kEntityCircle || !d.PageShown(d.Header(i).Page())) continue;
    if (!d.State(i).Has(EntityState::kDrawn) || d.State(i).Has(EntityState::kErased)) continue;
    if (GetArc(d.Geometry(i)).r <= maxRadius) holes.push_back(i);
  }
  std::vector<std::int32_t> order;
  std::vector<bool> taken(holes.size(), false);
  Point2 from{0, 0};
  for (std::size_t n = 0; n < holes.size(); ++n) {
    double best = kFarHole;
    std::size_t pick = holes.size();
    for (std::size_t i = 0; i < holes.size(); ++i) {
      if (taken[i]) continue;
      const ArcGeometry a = GetArc(d.Geometry(holes[i]));
      const double dist = Distance(from, {a.cx, a.cy});
      // The strict comparison lets the circle that comes first in the drawing win between two
      // equally distant ones, which keeps the order repeatable.
      if (dist < best) {
        best = dist;
        pick = i;
      }
    }
    // No remaining hole was nearer than kFarHole, so pick still holds its "none" value; it must
    // not be used as an index.
    if (pick == holes.size()) break;
    taken[pick] = true;
    order.push_back(holes[pick]);
    const ArcGeometry a = GetArc(d.Geometry(holes[pick]));
    from = {a.cx, a.cy};
  }
  return order;
}

// The wire starts ParmApDlt inside the circumference, in the direction of HoleStartAngle
// (radians), or at the centre if the post asks for that, the distance is 0, or it is more than
// half the radius. With r = 5 and a distance of 1 at angle 0 the start is 4 to the right of the
// centre; a distance of 3 gives the centre, since 6 > 5.
Point2 AutoHoleApproach(const CutJob& job, const ArcGeometry& a) {
  const CutPostRecord& post = job.post;
  const double delta = post.ParmApDlt;
  if (post.ParmCenterOnly || delta == 0 || 2 * delta > a.r) return {a.cx, a.cy};
  const double angle = job.run.HoleStartAngle;
  return {a.cx + (a.r - delta) * std::cos(angle), a.cy + (a.r - delta) * std::sin(angle)};
}

}  // namespace

// Each element type has its own test: for a line the foot of the perpendicular must fall inside
// the segment, for a circle the point must not lie on the circumference, and for an arc it must
// lie in the arc's angular span or at its centre. An invalid index or another type gives 0.
ApproachCheck ValidateApproachPoint(const TChildForm& w, std::int32_t entity, Point2 q) {
  const Drawing& d = w.drawing();
  if (!d.IsEntity(entity)) return {};
  const int type = d.Header(entity).Type();
  if (type == kEntityLine) {
    const LineGeometry l = GetLine(d.Geometry(entity));
    return {IsFootInsideSegment({l.x1, l.y1}, {l.x2, l.y2}, q) ? 1 : 0, {}};
  }
  const ArcGeometry a = GetArc(d.Geometry(entity));
  const Point2 c{a.cx, a.cy};
  if (type == kEntityCircle) return {std::fabs(Distance(q, c) - a.r) > kOnCircleTolerance ? 1 : 0, {}};
  if (type != kEntityArc) return {};
  if (Distance(q, c) < kOnCircleTolerance || IsInArcSpan(c, a.start, a.end, q)) return {1, {}};
  // Turning the span by half a turn tests the sector opposite the arc. The substitute then lies on
  // the line from q through the centre, half a radius beyond it. For an arc of radius 10 about the
  // origin spanning -45° to 45°, q = (-4, 0) gives t = 0 and the substitute (5, 0).
  if (IsInArcSpan(c, a.start + std::numbers::pi, a.end + std::numbers::pi, q)) {
    const double t = std::atan2(c.y - q.y, c.x - q.x);
    return {-1, {c.x + a.r / 2 * std::cos(t), c.y + a.r / 2 * std::sin(t)}};
  }
  return {};
}

// Steps: 0 asks for the element, 1 stores it, 2 takes and checks the start point, 3 receives the
// result of the contour trace. The picks survive between events in CutOperation, while the job is
// built anew for each event.
void CutClosedContourCommand(TChildForm& w, const CommandEvent& event) {
  if (AnsweringStep(w, event)) return;
  CommandSession& s = w.session();
  const CutJob job = ProgramCutJob(w.contourList());
  CutOperation& op = s.StepState<CutOperation>();
  switch (s.step) {
    case 0: DeclareStepAt(w, "輪郭加工要素を選択して下さい。", kElementMask, 0, 1); return;
    case 1:
      if (event != kEventEntityPicked) {
        TheUi().Beep();
        return;
      }
      op.entity = event.pickedEntity;
      DeclareStepAt(w, kStartPointPrompt, kPointMask, kInputPoint, 2);
      return;
    case 2: {
      if (!IsPointEvent(event)) return;
      op.approach = TakenPoint(w, event);
      const ApproachCheck check = ValidateApproachPoint(w, op.entity, op.approach);
      // The step stays at 2 after the warning, so another point can be given for the same element.
      if (check.result == 0) {
        ShowWarning(kChangeApproachText);
        return;
      }
      op.trace = check.result == 1 ? op.approach : check.substitute;
      // A circle is a closed contour by itself, so it skips the trace and is written from its
      // centre and radius.
      if (w.drawing().Header(op.entity).Type() == kEntityCircle) {
        CutCircle(w, job, op.entity, op.approach);
        return;
      }
      if (SeekContour(w, op.entity, op.trace.x, op.trace.y, true) != 1) return;
      // The step must be set before the trace runs, because the trace's events are handled at step
      // 3.
      s.step = 3;
      RunContourTrace(w);
      return;
    }
    case 3: {
      if (event == kEventTraceAbandoned) {
        StartCommand(w, -1);
        return;
      }
      if (event != kEventContourDirection) {
        TheUi().Beep();
        return;
      }
      if (w.contourTrace().result < kTraceClosed) {
        ShowWarning(kContourBrokenText);
        StartCommand(w, -1);
        return;
      }
      // The start on the contour is found from the trace point, whereas the writers get the
      // operator's approach point as q; the two differ when a substitute was used.
      const Point2 start = SplitCutContourStart(job, job.contours, op.trace);
      WriteOperation(w, [q = op.approach, start](TChildForm& w, const CutJob& job) {
        const double length = WriteCutContourNc(w, job, job.contours, q, start);
        if (job.post.ParmDivOut) WriteCutOffContourNc(w, job, job.contours, q, start);
        return length;
      });
      return;
    }
    default: return;
  }
}

void CutOpenContourCommand(TChildForm& w, const CommandEvent& event) {
  if (AnsweringStep(w, event)) return;
  const CutJob job = ProgramCutJob(w.contourList());
  switch (w.session().step) {
    case 0: DeclareStepAt(w, "開輪郭加工開始直線を選択して下さい。", kPickLines, 0, 1); return;
    case 1:
      if (event != kEventEntityPicked) TheUi().Beep();
      else TraceContourFromPick(w, event, 2, true);
      return;
    case 2: {
      if (event != kEventContourDirection && event != kEventTraceAbandoned) {
        TheUi().Beep();
        return;
      }
      const ContourList& list = job.contours;
      // An abandoned trace is treated like one that hit its limit: it matches none of the branches
      // below and restarts the command without a warning.
      const int result = event == kEventContourDirection ? w.contourTrace().result : kTraceAtLimit;
      if (result == kTraceClosed) {
        ShowWarning(kContourClosedText);
      } else if (result == kTraceOpen && list.Count() < 4) {
        ShowWarning(kTooFewSegmentsText);
      } else if (result == kTraceOpen && !list[list.Count() - 1].IsLine()) {
        ShowWarning(kNotEndingInLineText);
      } else if (result == kTraceOpen) {
        WriteOperation(w, [](TChildForm& w, const CutJob& job) {
          return WriteCutOpenContourNc(w, job, job.contours, TravelStart(job.contours[0]));
        });
        // Returns without a restart, because WriteOperation restarts the command itself when the
        // writing is closed, and questions may still be open until then.
        return;
      }
      StartCommand(w, -1);
      return;
    }
    default: return;
  }
}

void CutSingleElementCommand(TChildForm& w, const CommandEvent& event) {
  if (AnsweringStep(w, event)) return;
  if (w.session().step == 0) {
    DeclareStepAt(w, "加工する単要素（直線＆円＆円弧）を選択して下さい。", kElementMask, 0, 1);
    return;
  }
  if (event != kEventEntityPicked) {
    TheUi().Beep();
    return;
  }
  // The pick point goes along with the element to the writer. Both are copied from the event,
  // which may be gone when the questions have been answered.
  WriteOperation(w, [entity = event.pickedEntity, k = event.point](TChildForm& w, const CutJob& job) {
    return WriteCutSingleElementNc(w, job, entity, k);
  });
}

namespace {

/// Cuts every automatic hole in one operation once the questions its writing asks are answered.
void CutAutoHoles(TChildForm& w) {
  const CutJob job = ProgramCutJob(w.contourList());
  CamRunState& run = job.run;
  const std::vector<std::int32_t> order = AutoHoleOrder(w, run);
  if (order.empty()) {
    ShowWarning(kNoHoleText);
    // The caller may stand at its second-run step, so the step is put back to 1, where the next
    // yes is accepted.
    w.session().step = 1;
    return;
  }
  const Drawing& d = w.drawing();
  // All holes are checked before any is written: a single circle that is too small refuses the
  // whole operation instead of leaving it half written.
  for (std::int32_t i : order)
    if (CircleTooSmallForStop(run, GetArc(d.Geometry(i)).r)) {
      ShowWarning(kHoleBelowStopText);
      w.session().step = 1;
      return;
    }
  WriteAfterQuestions(
      w,
      [order](TChildForm& w, const CutJob& job) {
        const Drawing& d = w.drawing();
        double length = 0;
        for (std::int32_t i : order) {
          const ArcGeometry a = GetArc(d.Geometry(i));
          length += WriteCutCircleNc(w, job, AutoHoleApproach(job, a), {a.cx, a.cy}, a.r);
        }
        return length;
      },
      [](TChildForm& w, double length) {
        CamRunState& run = TheCamRunState();
        // Set only after the writing, so the refusals above do not make the next run ask whether
        // to cut again.
        run.AutoHolesDone = true;
        CloseOperation(w, run, length);
      });
}

}  // namespace

void CutAutoHoleCommand(TChildForm& w, const CommandEvent& event) {
  if (AnsweringStep(w, event)) return;
  // The step at which a second run waits for the answer whether to cut the holes again.
  constexpr std::int32_t kAgainStep = 2;
  CommandSession& s = w.session();
  if (s.step == 0) {
    DeclareStepAt(w, "自動穴加工実行してよいですか？ ｙ/ｎ", 0, kInputYesNo, 1);
    return;
  }
  // The answer can arrive in two ways: as a later event at kAgainStep, or directly from AskStep
  // below. Both end at the same test at the bottom.
  std::optional<QuestionAnswer> again;
  if (s.step == kAgainStep) {
    again = AnswerOf(event);
    if (!again) {
      TheUi().Beep();  // the question is still open
      return;
    }
  } else {
    if (event == kEventNo) {
      StartCommand(w, -1);
      return;
    }
    if (event != kEventYes) {
      TheUi().Beep();
      return;
    }
    if (!ProgramCutJob(w.contourList()).run.AutoHolesDone) {
      CutAutoHoles(w);
      return;
    }
    // Must precede AskStep, since an answer that comes later is recognised by this step.
    s.step = kAgainStep;
    again = AskStep(w, MessageQuestion("自動穴加工すでに実行済みです再度実行しますか？", kSystemMessageCaption,
                                       MsgIcon::Question, MsgButtons::OkCancel));
    if (!again) return;  // the answer comes back as this step's event
  }
  if (again->result == MsgResult::Ok) CutAutoHoles(w);
  else s.step = 1;  // the question is asked again at the next yes
}

bool PressCutButton(TChildForm& w, std::int32_t code) {
  if (RefuseCamElsewhere(TheCamRunState(), w)) return false;
  // Stored before StartCommand, which puts the new command in the session. A refused press returns
  // earlier and leaves the remembered command as it was.
  TheCamRunState().PreviousCommand = w.session().commandCode;
  StartCommand(w, code);
  return true;
}

void RegisterCutCommands() {
  BindCommandSteps({
      ORVEL_CAM_STEP(CutClosedContourCommand), ORVEL_CAM_STEP(CutOpenContourCommand),
      ORVEL_CAM_STEP(CutSingleElementCommand), ORVEL_CAM_STEP(CutAutoHoleCommand),
      ORVEL_CAM_STEP(CutCorelessCommand), ORVEL_CAM_STEP(CutOptionCode1Command),
      ORVEL_CAM_STEP(CutOptionCode2Command), ORVEL_CAM_STEP(CutEndCommand), ORVEL_CAM_STEP(CutStartCommand),
  });
}

}  // namespace orvel
