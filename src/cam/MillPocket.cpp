// Pocket milling.
#include "cam/MillPocket.h"

#include <cmath>
#include <exception>
#include <numbers>

#include "cam/CamRun.h"
#include "cam/CamRunState.h"
#include "cam/CutCommands.h"
#include "cam/MillInfoRules.h"
#include "cam/MillWriterCore.h"
#include "cam/PrintfText.h"
#include "cam/ToolPathJournal.h"
#include "commands/StepSupport.h"
#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/CommandSteps.h"
#include "document/ContourTrace.h"
#include "document/DocumentTolerance.h"
#include "document/EntityRecords.h"
#include "geomkernel/KernelOwners.h"
#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopRepairs.h"
#include "geomkernel/numerics/ResolutionGuard.h"
#include "geomkernel/offsets/RegionBoolean.h"
#include "geomkernel/offsets/RegionOffset.h"
#include "geomkernel/pocketing/PocketContour.h"
#include "geomkernel/pocketing/PocketRegions.h"
#include "geomkernel/pocketing/ZigzagPasses.h"
#include "platform/AngleTurns.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

/// The kernel works at this resolution while a pocket is computed.
constexpr double kPocketResolution = 1e-6;
/// Ends of the outline closer than this are chained.
constexpr double kChainGap = 0.0001;
/// The zigzag hatch direction lies just off the X axis (degrees).
constexpr double kZigzagAngleDegrees = 0.012345;
constexpr int kCircleDrawPen = 23;
/// An arc edge whose sweep comes this near a full turn is a whole circle.
constexpr double kFullTurnTolerance = 1e-9;

constexpr const char* kPocketPrompt = "ポケット加工要素を選択して下さい";
constexpr const char* kIslandQuestion = "島残しをしますか ｙ/ｎ";
constexpr const char* kPocketOverflowText = "輪郭要素数超過";
constexpr const char* kDuplicateText = "重複要素があります";
constexpr const char* kNoRegionText = "輪郭の精度が低すぎます。";
constexpr const char* kPathFailedText = "パス計算に失敗しました。";
constexpr const char* kCrossingText = "輪郭が交差しています";
constexpr const char* kPathErrorText = "パス計算中にエラーが発生しました。";
constexpr const char* kPocketTooManyPassesText = "ステップ回数が多すぎます";


Point2 P(const GeoPoint& g) { return {g.x, g.y}; }

/// The shortest move a pass writes, by the run's decimals.
double MinimumMove(int digits) {
  switch (digits) {
    case 2: return 0.01;
    case 3: return 0.001;
    case 4: return 0.0001;
    default: return 0.001;
  }
}

/// The outline as kernel curves (lines and arcs in their travel direction).
CurveListPtr OutlineCurves(const std::vector<ContourSegment>& outline) {
  CurveListPtr curves(ListNew());
  for (const ContourSegment& s : outline) {
    GeoCurve* c = nullptr;
    if (s.IsLine()) {
      c = NewLineCurve({s.v[0], s.v[1]}, {s.v[2], s.v[3]});
    } else if (s.kind == kSegmentCwArc) {
      c = NewArcCurve({s.v[0], s.v[1]}, s.v[2], s.v[4], s.v[3] - s.v[4], 1);
    } else if (s.kind == kSegmentCcwArc) {
      c = NewArcCurve({s.v[0], s.v[1]}, s.v[2], s.v[3], s.v[4] - s.v[3], 1);
    }
    if (c) ListAppend(curves.get(), c);
  }
  return curves;
}

/// The curves chained into regions and shrunk by |distance|; null when no region results, or
/// when the kernel could not compute an offset (then *failed is the warning: that is no answer,
/// where no region is one).
RegionListPtr OffsetPocketRegion(const GeoList* curves, double distance, const char** failed) {
  *failed = nullptr;
  if (ListCount(curves) == 0) return nullptr;
  const RegionListPtr chained(ListNew());
  if (BuildRegions(curves, nullptr, 0, kChainGap, chained.get()) <= 0 || ListCount(chained.get()) == 0) return nullptr;
  for (GeoListNode* n = ListFirst(chained.get()); n; n = ListNext(n)) MarkRegionEdges1(NodeRegion(n));
  RepairArcJoins(chained.get());
  RegionListPtr shrunk(ListNew());
  // An offset the kernel cannot compute is no region to pocket (the pocket is not cut short),
  // and is told apart from an outline too small for the tool and from one crossing itself.
  for (GeoListNode* n = ListFirst(chained.get()); n; n = ListNext(n))
    if (!OffsetRegion(NodeRegion(n), -std::fabs(distance), nullptr, shrunk.get())) {
      *failed = LastBooleanFault() == BooleanFault::LoopsCross ? kCrossingText : kPathFailedText;
      return nullptr;
    }
  if (ListCount(shrunk.get()) == 0) return nullptr;
  return shrunk;
}

/// One pass of the path at depth z, starting and ending at the entry point e.
class PocketPass {
 public:
  PocketPass(MillWriter& nc, bool last, double z, Point2 e, bool spiral)
      : nc_(nc), last_(last), z_(z), e_(e), spiral_(spiral), min_(MinimumMove(nc.run().OutputDigits)) {}

  void Write(const Toolpath* path) {
    nc_.SetCur(e_);
    for (GeoListNode* n = ListFirst(path->elements); n; n = ListNext(n)) Element(*NodeElement(n));
    nc_.Line(kMarkPlain, "G00" + nc_.Xy(e_));
    nc_.RecordMove(kPathRapid, kPathPen, nc_.cur(), e_);
    nc_.SetCur(e_);
  }

 private:
  void Plunge() {
    nc_.Line(kMarkPlain, "G01Z" + nc_.Num(z_) + PrintfText("F%i", MillZFeed(nc_.job())));
    feedPending_ = true;
    state_ = 1;
  }

  void Element(const ToolpathElement& e) {
    switch (e.kind) {
      case ToolpathPlunge: {
        const auto* d = static_cast<const ToolpathPointData*>(e.data);
        if (!d->hasPoint) return;
        Plunge();
        nc_.SetCur(P(d->point));
        return;
      }
      case ToolpathRetract: {
        const auto* d = static_cast<const ToolpathPointData*>(e.data);
        if (!d->hasPoint) return;
        nc_.Line(kMarkPlain, "G00Z" + nc_.Num(nc_.job().tool.values.rapidZ));
        nc_.SetCur(P(d->point));
        state_ = 0;
        return;
      }
      case ToolpathFeed: Feed(P(static_cast<const ToolpathPairData*>(e.data)->b)); return;
      case ToolpathRapid: {
        const auto* d = static_cast<const ToolpathPairData*>(e.data);
        if (!d->hasA || !d->hasB) return;
        const Point2 b = P(d->b);
        nc_.Line(kMarkPlain, nc_.Xy(b));
        if (last_) nc_.RecordMove(kPathRapid, kPathPen, nc_.cur(), b);
        nc_.SetCur(b);
        state_ = 1;
        if (spiral_) Plunge();
        return;
      }
      case ToolpathLoop: Loop(static_cast<const GeoLoop*>(e.data)); return;
      default: return;
    }
  }

  void Feed(Point2 b) {
    if (Distance(nc_.cur(), b) <= min_) return;
    std::string text = (state_ == 1 ? "" : "G01") + nc_.Xy(b);
    if (feedPending_) text += PrintfText("F%i", MillFeed(nc_.job()));
    feedPending_ = false;
    nc_.Line(kMarkPlain, text);
    if (last_) nc_.RecordMove(kPathCut, kPathPen, nc_.cur(), b);
    nc_.SetCur(b);
    state_ = 1;
  }

  void Loop(const GeoLoop* loop) {
    for (GeoListNode* k = ListFirst(loop->edges); k; k = ListNext(k)) {
      const GeoEdge* edge = NodeEdge(k);
      GeoPoint end;
      if (edge->curve == nullptr || !EdgeEndPoint(edge, &end)) continue;
      GeoPoint c;
      double r = 0, theta = 0, phi = 0;
      int dir = 0;
      if (!GetArcData(edge->curve, &c, &r, &theta, &phi, &dir) || dir == 0) {
        if (Distance(nc_.cur(), P(end)) <= min_) continue;
        Feed(P(end));
        if (last_) nc_.ToolCircle(P(end));
        continue;
      }
      // The edge's travel: along the arc's direction, or against it for a reversed edge.
      const bool ccw = (edge->sense >= 0) == (dir > 0);
      if (phi >= 2 * kPi - kFullTurnTolerance) {
        // A whole circle ends where it starts: two half arcs keep it in the program.
        GeoPoint from;
        const Point2 start = EdgeStartPoint(edge, &from) ? P(from) : nc_.cur();
        const Point2 centre = P(c);
        const Point2 half{2 * centre.x - start.x, 2 * centre.y - start.y};
        Arc(ccw, centre, r, half, kPi);
        Arc(ccw, centre, r, start, kPi);
        continue;
      }
      if (Distance(nc_.cur(), P(end)) <= min_) continue;
      // The R word's sign follows the sweep the edge itself travels (an edge may run over a
      // part of its curve only).
      GeoPoint from;
      const Point2 start = EdgeStartPoint(edge, &from) ? P(from) : nc_.cur();
      double sweep = std::atan2(end.y - c.y, end.x - c.x) - std::atan2(start.y - c.y, start.x - c.x);
      if (!ccw) sweep = -sweep;
      sweep = WithTurns(sweep, TurnsUpPast(sweep, 0, 2 * kPi), 2 * kPi);
      Arc(ccw, P(c), r, P(end), sweep);
    }
  }

  /// The arc from the current point to end about c, turning sweep (0 to 2π) in its direction;
  /// two halves when R words cannot place it (RWordArcInHalves).
  void Arc(bool ccw, Point2 c, double r, Point2 end, double sweep) {
    if (nc_.run().ArcROutput && RWordArcInHalves(sweep)) {
      const Point2 from = nc_.cur();
      const double mid = std::atan2(from.y - c.y, from.x - c.x) + (ccw ? sweep / 2 : -sweep / 2);
      ArcBlock(ccw, c, r, {c.x + r * std::cos(mid), c.y + r * std::sin(mid)}, sweep / 2);
      ArcBlock(ccw, c, r, end, sweep / 2);
      return;
    }
    ArcBlock(ccw, c, r, end, sweep);
  }

  void ArcBlock(bool ccw, Point2 c, double r, Point2 end, double sweep) {
    const int want = ccw ? 3 : 2;
    std::string text = (state_ == want ? "" : (ccw ? "G03" : "G02")) + nc_.Xy(end);
    text += nc_.run().ArcROutput ? "R" + nc_.Num(SignedArcRadius(r, sweep, 0)) : nc_.Ij(c, nc_.cur());
    nc_.Line(kMarkPlain, text);
    if (last_) {
      nc_.RecordArc(ccw, c, r, nc_.cur(), end, kPathPen);
      nc_.ToolCircle(end);
    }
    nc_.SetCur(end);
    state_ = want;
  }

  MillWriter& nc_;
  bool last_;
  double z_;
  Point2 e_;
  bool spiral_;
  double min_;
  int state_ = 0;
  bool feedPending_ = false;
};

/// The kernel's path for the outline; null after the warning.
ToolpathPtr PocketPath(const MillJob& job, const std::vector<ContourSegment>& outline, Point2 p, bool zigzag) {
  const CamRunState& run = job.run;
  const MillInfoValues& info = job.tool.values;
  RegionListPtr regions;
  const char* offsetFailed = nullptr;
  {
    const CurveListPtr curves = OutlineCurves(outline);
    regions = OffsetPocketRegion(curves.get(), run.ConfirmedToolDiameter / 2 + info.finishAllowance, &offsetFailed);
  }
  if (!regions) {
    // An offset the kernel could not compute is a failed path computation, not an outline
    // too small for the tool.
    ShowWarning(offsetFailed ? offsetFailed : kNoRegionText);
    return nullptr;
  }
  ToolpathPtr path(NewToolpath());
  int result = 0;
  try {
    const PocketOptionsPtr options(NewPocketOptions());
    SetPocketStartPoint(options.get(), {p.x, p.y});
    SetPocketStepOver(options.get(), info.xyStep);
    SetPocketAngle(options.get(), 0);
    SetPocketToolRadius(options.get(), run.ConfirmedToolDiameter / 2);
    SetPocketLinkLevels(options.get(), 1);
    SetPocketReservedFlag(options.get(), 1);
    SetPocketCleanup(options.get(), 0);
    if (zigzag) {
      SetPocketAngle(options.get(), kZigzagAngleDegrees * kPi / 180);
      result = PocketZigzag(regions.get(), options.get(), path.get());
    } else {
      result = PocketContourParallel(regions.get(), options.get(), path.get());
    }
  } catch (const std::exception&) {
    ShowWarning(kPathErrorText);
    return nullptr;
  }
  if (result != 1) {
    ShowWarning(kPathFailedText);
    return nullptr;
  }
  // The contour-parallel levels are cut in the opposite sense to the kernel's; an open piece
  // (a clean-up pass along a wall) is cut as it comes, from where the tool was brought to it.
  if (!zigzag)
    for (GeoListNode* n = ListFirst(path->elements); n; n = ListNext(n))
      if (NodeElement(n)->kind == ToolpathLoop) {
        auto* loop = static_cast<GeoLoop*>(NodeElement(n)->data);
        if (loop->closed) ReverseLoop(loop);
      }
  return path;
}

/// The outline the pocket command collects between its steps, in its window's session.
struct PocketOutline {
  std::vector<ContourSegment> segments;
};

}  // namespace

std::vector<ContourSegment>& PocketOutlineList(TChildForm& w) {
  return w.session().StepState<PocketOutline>().segments;
}

bool AppendPocketCircle(std::vector<ContourSegment>& list, Point2 centre, double r) {
  if (static_cast<int>(list.size()) + 2 > kMaxPocketSegments) return false;
  list.push_back(ArcSegment(kSegmentCcwArc, centre, r, 0, kPi));
  list.push_back(ArcSegment(kSegmentCcwArc, centre, r, kPi, 2 * kPi));
  return true;
}

bool PocketOutlineHasDuplicate(const std::vector<ContourSegment>& list) {
  for (std::size_t i = 0; i < list.size(); ++i)
    for (std::size_t j = 0; j < list.size(); ++j) {
      if (i == j) continue;
      const ContourSegment &a = list[i], &b = list[j];
      if (a.IsLine() && b.IsLine() && a.v[0] == b.v[0] && a.v[1] == b.v[1] && a.v[2] == b.v[2] && a.v[3] == b.v[3])
        return true;
      if (a.IsArc() && b.IsArc() && a.v == b.v) return true;
    }
  return false;
}

bool PocketEntryPoint(const Toolpath* path, Point2& out) {
  for (GeoListNode* n = ListFirst(path->elements); n; n = ListNext(n)) {
    const ToolpathElement* e = NodeElement(n);
    if (e->kind != ToolpathPlunge) continue;
    const auto* d = static_cast<const ToolpathPointData*>(e->data);
    if (!d->hasPoint) continue;
    out = P(d->point);
    return true;
  }
  return false;
}

PocketResult ComputePocket(TChildForm& w, MillJob& job, const std::vector<ContourSegment>& outline, Point2 p,
                           bool zigzag) {
  CamRunState& run = job.run;
  const MillInfoValues& info = job.tool.values;
  // Counted before anything is written, so a refused operation leaves no partial program.
  const std::vector<double> levels = MillStepDownLevels(run.ZLevel, info.zStep, info.endZ, false);
  if (levels.empty()) {
    ShowWarning(kPocketTooManyPassesText);
    return PocketResult::Refused;
  }
  const ResolutionGuard resolution(kPocketResolution);
  const ToolpathPtr path = PocketPath(job, outline, p, zigzag);
  if (!path) return PocketResult::Failed;
  Point2 e = p;
  PocketEntryPoint(path.get(), e);
  MillWriter nc(w, job);
  WriteMillOpening(nc, e, MillToolMark::DashedCircle);
  for (std::size_t i = 0; i < levels.size(); ++i)
    PocketPass(nc, i + 1 == levels.size(), levels[i], e, !zigzag).Write(path.get());
  WriteMillClosing(nc);
  run.CurrentX = e.x;
  run.CurrentY = e.y;
  return PocketResult::Written;
}

namespace {

void AskPocketElement(TChildForm& w) { DeclareStepAt(w, kPocketPrompt, kMillElementMask, 0, 3); }

void EmptyList(TChildForm& w, const char* warning) {
  if (warning) ShowWarning(warning);
  PocketOutlineList(w).clear();
  AskPocketElement(w);
}

}  // namespace

void PocketCommand(TChildForm& w, const CommandEvent& event) {
  const CommandSession& s = w.session();
  MillJob job = ProgramMillJob(w.contourList());
  std::vector<ContourSegment>& list = PocketOutlineList(w);
  if (s.step < 3) {
    MillSetupSteps(w, job, event, false, kMillInfoPocket);
    if (s.step == 3) {
      list.clear();
      AskPocketElement(w);
    }
    return;
  }
  switch (s.step) {
    case 3: {
      if (event != kEventEntityPicked) {
        TheUi().Beep();
        return;
      }
      const std::int32_t entity = event.pickedEntity;
      const Drawing& d = w.drawing();
      if (d.IsEntity(entity) && d.Header(entity).Type() == kEntityCircle) {
        const ArcGeometry g = GetArc(d.Geometry(entity));
        w.DrawEntity(entity, kCircleDrawPen);
        if (!AppendPocketCircle(list, {g.cx, g.cy}, g.r)) {
          EmptyList(w, kPocketOverflowText);
          return;
        }
        DeclareStepAt(w, kIslandQuestion, 0, kInputYesNo, 5);
        return;
      }
      TraceContourFromPick(w, event, 4);
      return;
    }
    case 4: {
      if (event == kEventTraceAbandoned) {
        AskPocketElement(w);
        return;
      }
      if (event != kEventContourDirection) {
        TheUi().Beep();
        return;
      }
      if (w.contourTrace().result < kTraceClosed) {
        ShowWarning(kContourBrokenText);
        AskPocketElement(w);
        return;
      }
      const ContourList& traced = job.contours;
      if (static_cast<int>(list.size()) + traced.Count() > kMaxPocketSegments) {
        EmptyList(w, kPocketOverflowText);
        return;
      }
      for (const ContourSegment& s : traced.Segments()) list.push_back(s);
      DeclareStepAt(w, kIslandQuestion, 0, kInputYesNo, 5);
      return;
    }
    case 5:
      if (event == kEventYes) {
        DeclareStepAt(w, "島要素を選択して下さい", kMillElementMask, 0, 3);
      } else if (event == kEventNo) {
        if (PocketOutlineHasDuplicate(list)) EmptyList(w, kDuplicateText);
        else DeclareStepAt(w, "開始点を入力して下さい", kMillPointMask, kMillPointInput, 6);
      } else {
        TheUi().Beep();
      }
      return;
    case 6: {
      if (!IsPointEvent(event)) return;
      const Point2 p = TakenPoint(w, event);
      const bool zigzag = s.commandCode == kZigzagPocket;
      TheUi().SetBusyCursor(true);
      const PocketResult result = ComputePocket(w, job, list, p, zigzag);
      TheUi().SetBusyCursor(false);
      if (result != PocketResult::Refused) LogCamOperation(job.run, job.run.CurrentX, job.run.CurrentY);
      EmptyList(w, nullptr);
      return;
    }
    default: return;
  }
}

}  // namespace orvel
