// Coreless cutting.
#include "cam/CutCoreless.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <vector>

#include "cam/CamJob.h"
#include "cam/CamRun.h"
#include "cam/CamRunState.h"
#include "cam/CutCodeBlocks.h"
#include "cam/CutCommands.h"
#include "cam/CutPostFile.h"
#include "cam/CutWriterCore.h"
#include "commands/ContourOffset.h"
#include "commands/StepSupport.h"
#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/ContourTrace.h"
#include "document/EntityRecords.h"
#include "platform/ProgramPath.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

// Nearer to the centre than this, the direction from the centre to the approach point means
// nothing, and HoleStartAngle is used instead.
constexpr double kCorelessCentreTolerance = 0.00005;
enum CorelessStep : int { kHoleStep = 1, kStepStep, kFinishStep, kElementStep, kPointStep, kCutStep };

/// The ring file of one contour: segment records appended, read back in order.
class RingFile {
 public:
  ~RingFile() { Close(); }
  bool Create() {
    // This mode empties a file left by an earlier contour and allows both appending and reading
    // back through the same stream.
    file_ = std::fopen(ProgramPath("WORK/", "NCDATA.BIN").c_str(), "w+b");
    return file_ != nullptr;
  }
  void Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
  }
  // The segment is taken by value because its entity field is overwritten with the ring number,
  // the key by which Ring finds it again; the caller's segment keeps its own entity.
  void Append(ContourSegment s, int ring) {
    if (!file_) return;
    s.entity = ring;
    std::array<std::uint8_t, ContourSegment::kBytes> bytes{};
    s.Encode(bytes);
    // Besides appending, the seek is needed because C requires a repositioning when a stream
    // opened for update changes from reading to writing.
    std::fseek(file_, 0, SEEK_END);
    std::fwrite(bytes.data(), 1, bytes.size(), file_);
  }
  /// The records of one ring, in file order.
  std::vector<ContourSegment> Ring(int ring) const {
    std::vector<ContourSegment> out;
    if (!file_ || std::fseek(file_, 0, SEEK_SET) != 0) return out;
    std::array<std::uint8_t, ContourSegment::kBytes> bytes{};
    while (std::fread(bytes.data(), 1, bytes.size(), file_) == bytes.size()) {
      const ContourSegment s = ContourSegment::Decode(bytes);
      if (s.entity == ring) out.push_back(s);
      else if (!out.empty()) break;
    }
    return out;
  }

 private:
  std::FILE* file_ = nullptr;
};

double SegmentDistance(const ContourSegment& s, Point2 q) {
  if (s.IsLine()) return PointSegmentDistance({s.v[0], s.v[1]}, {s.v[2], s.v[3]}, q);
  return PointArcDistance(s.Centre(), s.Radius(), s.v[3], s.v[4], q);
}

/// Offsets the list by d to the cutting side (the other side when turning right).
bool OffsetRing(ContourList& list, double d, bool turnLeft) {
  // The offset goes to one fixed side of the travel direction, so for a right turn the list is
  // reversed, offset and reversed back. The second reversal runs even after a failure, which keeps
  // the direction of travel.
  if (!turnLeft) ReverseContourList(list);
  const bool done = OffsetContourList(list, d);
  if (!turnLeft) ReverseContourList(list);
  return done && list.Count() > 0;
}

/// The rings of the job's contour list into the file (the list is offset in place); the number
/// of the last one, or 0 after a warning.
int BuildRings(const CutJob& job, RingFile& file, Point2 q) {
  // Ring 1 lies the finish allowance away from the contour and each further ring one step beyond
  // the last, until one comes near enough to the start hole. A finish of 0.1 and a step of 0.5
  // give offsets of 0.1, 0.6, 1.1 and so on.
  const CamRunState& run = job.run;
  const CorelessValues& v = run.Coreless;
  ContourList& list = job.contours;
  if (Distance(q, ContourListStartPoint(list)) <= v.step + v.finish) {
    ShowWarning(kApproachTooNearText);
    return 0;
  }
  for (int k = 1; k <= kMaxCorelessRings; ++k) {
    const double d = k == 1 ? v.finish : v.step;
    if (!OffsetRing(list, d, run.TurnLeft)) break;
    bool reached = false;
    // A ring reaches the hole when it passes closer to q than the hole radius less one step, but
    // never less than the current offset. A 3 mm hole with a step of 0.5 gives 1.0; a 1 mm hole
    // gives 0, so the offset itself is used.
    const double t = v.holeDiameter / 2 - v.step >= d ? v.holeDiameter / 2 - v.step : d;
    for (const ContourSegment& s : list.Segments()) {
      // Every segment is stored even after the hole has been reached, because the last ring must
      // be complete to be cut.
      file.Append(s, k);
      reached = reached || SegmentDistance(s, q) < t;
    }
    if (reached) return k;
  }
  ShowWarning(kRingsFailedText);
  return 0;
}

void AskCoreless(TChildForm& w, const char* prompt, std::int32_t mask, std::int32_t flags, bool withDefault,
         double value, int step) {
  SetPrompt(w, prompt);
  SetPickMask(w, mask);
  SetInputFlags(w, flags);
  ShowDefaultValue(w, withDefault, value);
  w.session().step = step;
}

// Operations return here instead of to step 0, so further elements can be cut without typing hole
// diameter, step and finish again.
void ElementPrompt(TChildForm& w) {
  AskCoreless(w, "コアレス加工要素を選択して下さい。", kPickLines | kPickCircles | kPickArcs, 0, false, 0, kElementStep);
}

/// The element and approach point the command keeps between its steps, in its window's session.
struct CorelessOperation {
  std::int32_t entity = -1;
  Point2 approach;
};

void Logged(TChildForm& w, CamRunState& run) {
  LogCamOperation(run, run.CurrentX, run.CurrentY);
  ElementPrompt(w);
}

/// Writes a coreless operation once the questions of its code blocks (B and F, the only ones
/// its writers write) are answered, and logs it. The rings are not built twice to learn them.
void WriteCorelessAfterQuestions(TChildForm& w, std::function<void(TChildForm&, const CutJob&)> write) {
  // The last function only expands blocks B and F so that their questions come up; the ring
  // building and writing run once, afterwards. The 0.0 is a placeholder length that the closing
  // ignores.
  WriteAfterQuestions(
      w,
      [write = std::move(write)](TChildForm& w, const CutJob& job) {
        write(w, job);
        return 0.0;
      },
      [](TChildForm& w, double) { Logged(w, TheCamRunState()); },
      [](TChildForm&, const CutJob& job) {
        ExpandCutCodeBlock(job, kBlockB, {});
        ExpandCutCodeBlock(job, kBlockF, {});
      });
}

void CutCorelessCircle(TChildForm& w, const CutJob& job, const CorelessOperation& op) {
  const ArcGeometry a = GetArc(w.drawing().Geometry(op.entity));
  CamRunState& run = job.run;
  // The start hole must be smaller than the circle: a 3 mm hole in a circle of radius 1.5 is
  // refused, since nothing would be left to cut.
  if (2 * a.r <= run.Coreless.holeDiameter) {
    ShowWarning(kStartHoleTooBigText);
    ElementPrompt(w);
    return;
  }
  // The writer reads the circle from the run state and replaces the radius there with the
  // finishing radius, so these values must be set again before each writing.
  run.CircleCentreX = a.cx;
  run.CircleCentreY = a.cy;
  run.CircleRadius = a.r;
  WriteCorelessAfterQuestions(w, [q = op.approach](TChildForm& w, const CutJob& job) { WriteCorelessCircleNc(w, job, q); });
}

/// The wire back to the start hole, block F and the operation's end.
void ReturnToHole(CutWriter& nc, Point2 q) {
  nc.Feed(q);
  nc.Block(kBlockF);
  nc.EndLine();
  nc.Finish();
}

}  // namespace

bool WriteCorelessNc(TChildForm& w, const CutJob& job, Point2 q) {
  RingFile file;
  if (!file.Create()) {
    ShowWarning(kWorkFileFailedText);
    return false;
  }
  TheUi().SetBusyCursor(true);
  // The rings are built before the writer is created, so a failure here ends the operation without
  // a line written. The job's contour list is offset in the process and no longer holds the
  // original contour.
  const int last = BuildRings(job, file, q);
  TheUi().SetBusyCursor(false);
  if (last == 0) return false;
  CutWriter nc(w, job, false);
  nc.Head(q);
  // Cutting runs from the ring nearest the start hole back to ring 1, so the finishing pass along
  // the contour comes last.
  for (int p = last; p >= 1; --p) {
    const std::vector<ContourSegment> ring = file.Ring(p);
    if (ring.empty()) continue;
    nc.Feed(TravelStart(ring.front()));
    for (const ContourSegment& s : ring) nc.Segment(s);
  }
  ReturnToHole(nc, q);
  return true;
}

bool WriteCorelessCircleNc(TChildForm& w, const CutJob& job, Point2 q) {
  CamRunState& run = job.run;
  const CorelessValues& v = run.Coreless;
  const Point2 c{run.CircleCentreX, run.CircleCentreY};
  const double r = run.CircleRadius;
  const double d = Distance(q, c);
  // An approach point inside the circle makes the rings grow outward towards it; one outside makes
  // them shrink inward. The finish allowance is left on the side the wire comes from.
  const bool inside = r > d;
  const double finishRadius = inside ? r - v.finish : r + v.finish;
  run.CircleRadius = finishRadius;
  if (finishRadius <= 0) {
    ShowWarning(kToolInterferesText);
    return false;
  }
  const double theta = d >= kCorelessCentreTolerance ? std::atan2(q.y - c.y, q.x - c.x) : run.HoleStartAngle;
  const auto at = [&](double radius) { return Point2{c.x + radius * std::cos(theta), c.y + radius * std::sin(theta)}; };
  const Point2 p = at(finishRadius);
  if (Distance(q, p) <= v.step + v.finish) {
    ShowWarning(kApproachTooNearText);
    return false;
  }
  CutWriter nc(w, job, false);
  nc.Head(q);
  // Counts the step-wide rings that fit between the finishing circle and the start hole. From the
  // centre of a circle with r = 10, finish 0.1, step 0.4 and a 3 mm hole: (9.9 - 1.5 + 0.1) / 0.4
  // = 21.25, so n = 21 and the first ring has radius 9.9 - 8.4 = 1.5.
  const int n = static_cast<int>(std::floor((Distance(q, p) - v.holeDiameter / 2 + v.finish) / v.step));
  // Left turn inside and right turn outside both give G03; the other two cases give G02.
  const bool ccw = inside == run.TurnLeft;
  // A negative n is raised to 0, so the finishing circle, k = 0, is cut even when no step fits.
  for (int k = std::max(n, 0); k >= 0; --k) {
    const double rho = inside ? finishRadius - k * v.step : finishRadius + k * v.step;
    if (rho <= 0) continue;
    const Point2 pk = at(rho);
    nc.Feed(pk);
    nc.Line(std::string(ccw ? "G03" : "G02") + "I" + nc.Num(c.x - pk.x) + "J" + nc.Num(c.y - pk.y));
    nc.Record(ccw ? kPathCcwArc : kPathCwArc, kPathPen, c.x, c.y, rho, theta, theta + 2 * std::numbers::pi);
  }
  ReturnToHole(nc, q);
  return true;
}

void CutCorelessCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& s = w.session();
  const CutJob job = ProgramCutJob(w.contourList());
  // A reference into the run state, so the typed values stay there and are offered as defaults the
  // next time.
  CorelessValues& v = job.run.Coreless;
  CorelessOperation& op = s.StepState<CorelessOperation>();
  const bool typed = event == kEventTyped;
  switch (s.step) {
    case kCamAnsweringStep: ContinueQuestionTurns(w, event); return;
    case 0: AskCoreless(w, "開始穴径を入力してください。", 0, kInputNumber, true, v.holeDiameter, kHoleStep); return;
    case kHoleStep:
      if (!typed) return TheUi().Beep();
      // Written as a negated range so that a value that is not a number is refused too. After the
      // warning the step is unchanged and the value can be typed again; 0.1 itself is refused, 30
      // is accepted.
      if (!(event.value > 0.1 && event.value <= 30)) {
        ShowWarning("開始穴径がおかしい。");
        return;
      }
      v.holeDiameter = event.value;
      AskCoreless(w, "ステップ量を入力してください。", 0, kInputNumber, true, v.step, kStepStep);
      return;
    case kStepStep:
      if (!typed) return TheUi().Beep();
      if (!(event.value > 0.1 && event.value <= 1)) {
        ShowWarning("ステップ量がおかしい。");
        return;
      }
      v.step = event.value;
      AskCoreless(w, "仕上げ代を入力してください。", 0, kInputNumber, true, v.finish, kFinishStep);
      return;
    case kFinishStep:
      if (!typed) return TheUi().Beep();
      if (!(event.value >= 0 && event.value <= 1)) {
        ShowWarning("仕上げ代がおかしい。");
        return;
      }
      v.finish = event.value;
      ElementPrompt(w);
      return;
    case kElementStep:
      if (event != kEventEntityPicked) return TheUi().Beep();
      op.entity = event.pickedEntity;
      AskCoreless(w, "開始点を入力して下さい。", kPickPoints | kPickLines | kPickCircles | kPickArcs | kPickSymbols | kPickEllipses,
          kInputPair | kInputRightClick | kInputIntersection, false, 0, kPointStep);
      return;
    case kPointStep: {
      if (!IsPointEvent(event)) return;
      op.approach = TakenPoint(w, event);
      // Only a directly usable point is accepted; the substitute that the closed contour command
      // would trace from is refused here as well.
      if (ValidateApproachPoint(w, op.entity, op.approach).result != 1) {
        ShowWarning(kChangeApproachText);
        ElementPrompt(w);
        return;
      }
      if (w.drawing().Header(op.entity).Type() == kEntityCircle) {
        s.step = kCutStep;
        CutCorelessCircle(w, job, op);
        return;
      }
      if (SeekContour(w, op.entity, op.approach.x, op.approach.y, false) != 1) return;
      s.step = kCutStep;
      RunContourTrace(w);
      return;
    }
    case kCutStep:
      if (event == kEventTraceAbandoned) {
        StartCommand(w, -1);
        return;
      }
      if (event != kEventContourDirection) return TheUi().Beep();
      if (w.contourTrace().result < kTraceClosed) {
        ShowWarning(kContourBrokenText);
        ElementPrompt(w);
        return;
      }
      // The start has to be moved before the rings are built, because BuildRings measures its
      // smallest approach distance from the list's start point.
      SetContourListStart(job.contours, op.approach.x, op.approach.y);
      WriteCorelessAfterQuestions(w, [q = op.approach](TChildForm& w, const CutJob& job) { WriteCorelessNc(w, job, q); });
      return;
    default: return;
  }
}

}  // namespace orvel
