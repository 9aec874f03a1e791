// The CUT writers.
#include "cam/CutWriters.h"

#include <cmath>
#include <numbers>
#include <string>

#include "cam/CamRun.h"
#include "cam/CamRunState.h"
#include "cam/CutCodeBlocks.h"
#include "cam/CutPostFile.h"
#include "cam/CutWriterCore.h"
#include "cam/NcNumber.h"
#include "cam/NcWorkFile.h"
#include "cam/PrintfText.h"
#include "cam/ToolPathJournal.h"
#include "document/ChildForm.h"
#include "document/DocumentTolerance.h"
#include "document/EntityRecords.h"

namespace orvel {
namespace {

/// An approach point this near a centre has no direction.
constexpr double kCentreTolerance = 0.00005;

// Angles are in radians, counter-clockwise from the +X axis, so At(c, 10, 0) is the point 10 to
// the right of c.
Point2 At(Point2 c, double r, double a) { return {c.x + r * std::cos(a), c.y + r * std::sin(a)}; }
// atan2 answers between -π and π, so a result has to be shifted by 2π where a stored arc span lies
// outside that range.
double AngleOf(Point2 from, Point2 to) { return std::atan2(to.y - from.y, to.x - from.x); }

// The cut-off writers pass the run's flag negated: they follow the edge in the opposite direction,
// and only the other code keeps the offset on the same side of it.
int CompensationCode(bool left) { return left ? 41 : 42; }

/// The round hole's entry: the circle point nearest q and its direction.
struct HoleEntry {
  Point2 p0;
  double theta = 0;
  bool inside = false;
  bool ccw = false;
  // Angle of the bridge on the circle: a stop length of 2 on a radius of 10 gives 0.2 rad.
  double sigma = 0;
  // Angle by which the last piece runs on past p0; the cut-off program does not use it.
  double omega = 0;
};

// The cut and the cut-off writer both take their entry from here, so with the same q, c and r
// their bridge ends coincide. r is a divisor and must be above zero.
HoleEntry EntryOf(const CamRunState& run, const CutPostRecord& post, Point2 q, Point2 c, double r) {
  HoleEntry e;
  const double d = Distance(q, c);
  e.inside = r > d;
  e.theta = d >= kCentreTolerance ? AngleOf(c, q) : run.HoleStartAngle;
  e.p0 = At(c, r, e.theta);
  // This choice lets the approach arc run into the circle without a reversal: turning left from
  // inside goes on counter-clockwise, turning left from outside goes on clockwise.
  e.ccw = e.inside == run.TurnLeft;
  e.sigma = run.CutStopLength / r;
  e.omega = post.ParmOverCut / r;
  return e;
}

}  // namespace

// What lies before the new start goes to the end of the list, so the contour still runs one way
// round: from s to the old end, through the untouched segments, then up to the bridge and over it.
// The list must not be empty.
Point2 SplitCutContourStart(const CutJob& job, ContourList& list, Point2 p) {
  const double stop = job.run.CutStopLength;
  const double overcut = job.post.ParmOverCut;
  // A copy, because list[0] is overwritten and the list grows while the old values are still
  // needed.
  ContourSegment first = list[0];
  if (first.IsLine()) {
    const Point2 a{first.v[0], first.v[1]}, b{first.v[2], first.v[3]};
    // With a = (0,0), b = (100,0), p = (40,15), stop 3 and overcut 0.5, s is (40,0). The first
    // segment becomes (40,0) to (100,0), and the pieces (0,0) to (37,0) and (37,0) to (40.5,0) are
    // appended. Without a foot the start stays at a.
    const Point2 s = FootOnLine(a, b, p).value_or(a);
    list[0] = LineSegment(s, b, first.entity);
    list[0].reference = first.reference;
    const UnitVectorResult u = UnitVector(a, b);
    const Point2 t{s.x - u.ux * stop, s.y - u.uy * stop};
    const Point2 sEnd = overcut > 0 ? Point2{s.x + u.ux * overcut, s.y + u.uy * overcut} : s;
    // If s lies closer to a than the stop length, there is no room for a separate piece before the
    // bridge, and all of a to sEnd becomes the last piece.
    if (IsFootInsideSegment(a, s, t) && Distance(a, s) > 0) {
      list.Append(LineSegment(a, t, first.entity));
      list.Append(LineSegment(t, sEnd, first.entity));
    } else {
      list.Append(LineSegment(a, sEnd, first.entity));
    }
    return s;
  }
  const Point2 c = first.Centre();
  const double r = first.Radius();
  const double a1 = first.v[3], a2 = first.v[4];
  double theta;
  // A point at the centre has no direction, so the start goes to the middle of the arc.
  if (Distance(p, c) < kCentreTolerance) {
    theta = a1 + std::fabs(a2 - a1) / 2;
  } else {
    theta = AngleOf(c, p);
    // Brings the angle into the arc's own range. On an arc from -0.5 to 1, a direction of -0.3
    // first becomes 5.98, which is above 1, and so returns to -0.3.
    if (theta < 0) theta += kTwoPi;
    if (theta > a2) theta -= kTwoPi;
  }
  const Point2 s = At(c, r, theta);
  const double sigma = stop / r;
  const double omega = overcut > 0 ? overcut / r : 0;
  const int kind = first.kind;
  // A counter-clockwise arc is cut from a1 up to a2, so the part kept first starts at theta, the
  // bridge lies below theta and the overcut reaches above it.
  if (kind == kSegmentCcwArc) {
    list[0].v[3] = theta;
    const double tau = theta - sigma;
    if (IsInArcSpan(c, a1, a2, At(c, r, tau))) {
      list.Append(ArcSegment(kind, c, r, a1, tau, first.entity));
      list.Append(ArcSegment(kind, c, r, tau, theta + omega, first.entity));
    } else {
      list.Append(ArcSegment(kind, c, r, a1, theta + omega, first.entity));
    }
  } else {
    // A clockwise arc is cut from a2 down to a1, so everything is mirrored: the bridge lies above
    // theta and the overcut reaches below it.
    list[0].v[4] = theta;
    const double tau = theta + sigma;
    if (IsInArcSpan(c, a1, a2, At(c, r, tau))) {
      list.Append(ArcSegment(kind, c, r, tau, a2, first.entity));
      list.Append(ArcSegment(kind, c, r, theta - omega, tau, first.entity));
    } else {
      list.Append(ArcSegment(kind, c, r, theta - omega, a2, first.entity));
    }
  }
  return s;
}

// Relies on SplitCutContourStart having made the bridge the last piece of the list and s the start
// of the first.
double WriteCutContourNc(TChildForm& w, const CutJob& job, const ContourList& list, Point2 q, Point2 s) {
  CutWriter nc(w, job, false);
  const CamRunState& run = nc.run();
  nc.Head(q);
  if (run.CompensationOutput) {
    const std::string number = AskCompensationNumber(nc.job());
    nc.Line(PrintfText("G%iG01", CompensationCode(run.CompensationLeft)) + nc.Xy(s) + number);
    nc.RecordMove(kPathCut, kApproachPen, nc.cur(), s);
  } else {
    nc.Line("G01" + nc.Xy(s));
    nc.RecordMove(kPathCut, kPathPen, nc.cur(), s);
  }
  nc.SetCur(s);
  nc.Block(kBlockC);
  const int n = list.Count();
  for (int i = 0; i < n; ++i) {
    // Block D comes between the last full piece and the bridge. With ParmEsc the program ends
    // here, and blocks E and F are not written.
    if (i == n - 1) {
      nc.Block(kBlockD);
      if (nc.post().ParmEsc) {
        // The bridge is left to the cut-off program.
        if (!nc.post().ParmRetCancel) {
          nc.Line("G00G40" + nc.Xy(q));
          nc.RecordMove(kPathRapid, kExitPen, nc.cur(), q);
          nc.SetCur(q);
        }
        nc.EndLine();
        nc.Finish();
        return nc.length;
      }
    }
    nc.Segment(list[i]);
  }
  nc.Block(kBlockE);
  if (run.CompensationOutput) {
    nc.Line("G40G01" + nc.Xy(q));
    nc.RecordMove(kPathCut, kExitPen, nc.cur(), q);
  } else {
    nc.Line("G01" + nc.Xy(q));
    nc.RecordMove(kPathCut, kPathPen, nc.cur(), q);
  }
  nc.SetCur(q);
  nc.Block(kBlockF);
  nc.EndLine();
  nc.Finish();
  return nc.length;
}

// Starts at s, where the contour began, and runs back over the bridge to its near end. The overcut
// beyond s is not repeated.
void WriteCutOffContourNc(TChildForm& w, const CutJob& job, const ContourList& list, Point2 q, Point2 s) {
  CutWriter nc(w, job, true);
  const CamRunState& run = nc.run();
  nc.Head(q);
  if (run.CompensationOutput) {
    const std::string number = AskCompensationNumber(nc.job());
    nc.Line(PrintfText("G%iG01", CompensationCode(!run.CompensationLeft)) + nc.Xy(s) + number);
  } else {
    nc.Line("G01" + nc.Xy(s));
  }
  nc.Block(kBlockC);
  const ContourSegment& last = list[list.Count() - 1];
  if (last.IsLine()) {
    nc.Line("G01" + nc.Xy({last.v[0], last.v[1]}));
  } else if (last.IsArc()) {
    // Backwards: a clockwise piece runs counter-clockwise to its angle2 point and so on.
    const bool cw = last.kind == kSegmentCwArc;
    nc.ArcMove(cw ? "G03" : "G02", !cw, last.Centre(), last.v[2], last.v[3], last.v[4], s, false);
  }
  nc.Block(kBlockE);
  nc.Line((run.CompensationOutput ? "G40G01" : "G01") + nc.Xy(q));
  nc.Block(kBlockF);
  nc.EndLine();
}

// Blocks D and E go in front of the last two segments, block C behind the lead-in line. A contour
// of a single line counts as lead-in, never as lead-out.
double WriteCutOpenContourNc(TChildForm& w, const CutJob& job, const ContourList& list, Point2 q) {
  CutWriter nc(w, job, false);
  const CamRunState& run = nc.run();
  nc.Head(q);
  const int n = list.Count();
  for (int i = 0; i < n; ++i) {
    const ContourSegment& s = list[i];
    if (i == n - 2) nc.Block(kBlockD);
    if (i == n - 1) nc.Block(kBlockE);
    const bool leadIn = s.IsLine() && i == 0;
    const bool leadOut = s.IsLine() && i == n - 1 && i > 0;
    if (!leadIn && !leadOut) {
      nc.Segment(s);
      continue;
    }
    const Point2 end{s.v[2], s.v[3]};
    const std::string note = nc.AppendedNote(s);
    std::string before, after, unused;
    // The reference's own notes are fetched only when no appended note exists, so one segment
    // never carries both.
    if (s.reference >= 0 && note.empty()) nc.Note(s.reference, before, after, unused);
    if (!before.empty()) nc.Line(before);
    int pen = kPathPen;
    if (!note.empty()) {
      // G01 is modal and is left out when already in force. A line with an appended note gets no
      // compensation words here.
      nc.Line((nc.mode == kModeG01 ? "" : "G01") + nc.Xy(end) + note);
      pen = leadIn ? kApproachPen : kPathPen;
    } else if (leadIn) {
      nc.Line(run.CompensationOutput
                  ? PrintfText("G%iG01", CompensationCode(run.CompensationLeft)) + nc.Xy(end) + AskCompensationNumber(nc.job())
                  : "G01" + nc.Xy(end));
      pen = kApproachPen;
    } else {
      nc.Line((run.CompensationOutput ? "G40G01" : "G01") + nc.Xy(end));
      pen = run.CompensationOutput ? kExitPen : kPathPen;
    }
    // Tells the next segment that G01 is in force; this branch writes its lines itself, so it must
    // also keep mode, length and position up to date.
    nc.mode = kModeG01;
    nc.RecordMove(kPathCut, pen, nc.cur(), end);
    nc.length += Distance({s.v[0], s.v[1]}, end);
    nc.SetCur(end);
    if (!after.empty()) nc.Line(after);
    if (i == 0) nc.Block(kBlockC);
  }
  if (!nc.post().ParmEsc) nc.Block(kBlockF);
  nc.EndLine();
  nc.Finish();
  return nc.length;
}

// At r equal to the stop length the bridge spans exactly 1 rad; a larger radius makes it narrower.
bool CircleTooSmallForStop(const CamRunState& run, double r) { return r < run.CutStopLength; }

double WriteCutCircleNc(TChildForm& w, const CutJob& job, Point2 q, Point2 c, double r) {
  CutWriter nc(w, job, false);
  const CamRunState& run = nc.run();
  const CutPostRecord& post = nc.post();
  const HoleEntry e = EntryOf(run, post, q, c, r);
  nc.Head(q);
  const std::string comp = PrintfText("G%02iG01", CompensationCode(run.CompensationLeft));
  const auto straight = [&](Point2 to) {
    if (run.CompensationOutput) {
      const std::string number = AskCompensationNumber(nc.job());
      nc.Line(comp + nc.Xy(to) + number);
      nc.RecordMove(kPathCut, kApproachPen, nc.cur(), to);
    } else {
      nc.Line("G01" + nc.Xy(to));
      nc.RecordMove(kPathCut, kPathPen, nc.cur(), to);
    }
    nc.SetCur(to);
  };
  if (run.ArcApproach) {
    // The approach arc has q to p0 as its diameter line and m as its centre, and covers the last
    // 30° before p0. With q = (0,0), p0 = (8,0) and a left turn, m is (4,0), a1 is (7.464,-2) and
    // the radius is 4. Both centres lie on the line through p0, so the arc meets the hole
    // tangentially.
    const double dd = Distance(q, e.p0);
    const UnitVectorResult v = UnitVector(q, e.p0);
    const Point2 m{q.x + v.ux * dd / 2, q.y + v.uy * dd / 2};
    const Point2 k{m.x + v.ux * std::sqrt(3.0) * dd / 4, m.y + v.uy * std::sqrt(3.0) * dd / 4};
    // A left turn comes from the right of the line q to p0, a right turn from its left.
    const Point2 n = run.TurnLeft ? Point2{v.uy, -v.ux} : Point2{-v.uy, v.ux};
    const Point2 a1{k.x + n.x * dd / 4, k.y + n.y * dd / 4};
    straight(a1);
    double from = AngleOf(m, a1), to = AngleOf(m, e.p0);
    // Angles on either side of ±π would give the long way round: 170° and -160° become -190° and
    // -160°, a span of 30°.
    if (std::fabs(from - to) > std::numbers::pi) (from > to ? from : to) -= kTwoPi;
    const bool ccw = run.TurnLeft;
    double lo = ccw ? from : to, hi = ccw ? to : from;
    NormalizeArcSpan(lo, hi);
    nc.Line(std::string(ccw ? "G03" : "G02") + nc.Xy(e.p0) +
            (run.ArcROutput ? nc.R(dd / 2, lo, hi) : nc.Ij(m, a1)));
    nc.Record(ccw ? kPathCcwArc : kPathCwArc, kPathPen, m.x, m.y, dd / 2, lo, hi);
    nc.SetCur(e.p0);
  } else {
    straight(e.p0);
  }
  nc.Block(kBlockC);
  // The first cut leaves p0 and stops short of it by the bridge: for theta 0 and sigma 0.2,
  // counter-clockwise, it ends at -0.2 rad. The journal gets the same arc as a rising span, -2π to
  // -0.2.
  const double stopAngle = e.ccw ? e.theta - e.sigma : e.theta + e.sigma;
  const Point2 ps = At(c, r, stopAngle);
  nc.Line(std::string(e.ccw ? "G03" : "G02") + nc.Xy(ps) + nc.Ij(c, e.p0));
  if (e.ccw) nc.Record(kPathCcwArc, kPathPen, c.x, c.y, r, e.theta - kTwoPi, e.theta - e.sigma);
  else nc.Record(kPathCwArc, kPathPen, c.x, c.y, r, e.theta + e.sigma - kTwoPi, e.theta);
  nc.SetCur(ps);
  nc.Block(kBlockD);
  // Counts the straight way between q and the circle twice and the whole circumference; neither
  // the overcut nor the detour of an arc approach is included.
  const double length = 2 * Distance(q, e.p0) + kTwoPi * r;
  if (post.ParmEsc) {
    if (post.ParmRetCancel) {
      nc.SetCur(e.p0);
    } else {
      nc.Line("G00G40" + nc.Xy(q));
      nc.RecordMove(kPathRapid, kExitPen, ps, q);
      nc.SetCur(q);
    }
    nc.EndLine();
    nc.Finish();
    return length;
  }
  const bool over = post.ParmOverCut > 0;
  const Point2 end = over ? At(c, r, e.ccw ? e.theta + e.omega : e.theta - e.omega) : e.p0;
  // No G word is written: the G02 or G03 of the first cut must still be in force after block D.
  nc.Line(nc.Xy(end) + nc.Ij(c, ps));
  const double reach = over ? e.omega : 0;
  if (e.ccw) nc.Record(kPathCcwArc, kPathPen, c.x, c.y, r, e.theta - e.sigma, e.theta + reach);
  else nc.Record(kPathCwArc, kPathPen, c.x, c.y, r, e.theta - reach, e.theta + e.sigma);
  // The position is still ps at this point, so the move's start is given as end explicitly.
  if (!post.ParmRetCancel)
    nc.RecordMove(kPathCut, run.CompensationOutput ? kExitPen : kPathPen, end, q);
  nc.Block(kBlockE);
  if (post.ParmRetCancel) {
    if (run.CompensationOutput) nc.Line("G40");
    nc.SetCur(e.p0);
  } else {
    nc.Line((run.CompensationOutput ? "G40G01" : "G01") + nc.Xy(q));
    nc.SetCur(q);
  }
  nc.Block(kBlockF);
  nc.EndLine();
  nc.Finish();
  return length;
}

// Runs from p0 back to ps, against the direction of the main cut, which is why both the arc code
// and the compensation side are swapped.
void WriteCutOffCircleNc(TChildForm& w, const CutJob& job, Point2 c, double r, Point2 q) {
  CutWriter nc(w, job, true);
  const CamRunState& run = nc.run();
  const HoleEntry e = EntryOf(run, nc.post(), q, c, r);
  const Point2 ps = At(c, r, e.ccw ? e.theta - e.sigma : e.theta + e.sigma);
  nc.Head(q, true);
  if (run.CompensationOutput) {
    const std::string number = AskCompensationNumber(nc.job());
    nc.Line(PrintfText("G%02iG01", CompensationCode(!run.CompensationLeft)) + nc.Xy(e.p0) + number);
  } else {
    nc.Line("G01" + nc.Xy(e.p0));
  }
  nc.Block(kBlockC);
  nc.Line(std::string(e.ccw ? "G02" : "G03") + nc.Xy(ps) + nc.Ij(c, e.p0));
  nc.Block(kBlockE);
  nc.Line((run.CompensationOutput ? "G40G01" : "G01") + nc.Xy(q));
  nc.Block(kBlockF);
  nc.EndLine();
}

double WriteCutSingleElementNc(TChildForm& w, const CutJob& job, std::int32_t entity, Point2 k) {
  CutWriter nc(w, job, false);
  const Drawing& d = w.drawing();
  const int type = d.Header(entity).Type();
  if (type == kEntityLine) {
    const LineGeometry l = GetLine(d.Geometry(entity));
    const Point2 p1{l.x1, l.y1}, p2{l.x2, l.y2};
    // The cut starts at the end nearer k; at equal distance it starts at the second point.
    const bool fromSecond = Distance(k, p1) >= Distance(k, p2);
    const Point2 s = fromSecond ? p2 : p1, t = fromSecond ? p1 : p2;
    nc.Head(s);
    nc.Line("G01" + nc.Xy(t));
    nc.RecordMove(kPathCut, kPathPen, s, t);
    nc.length = Distance(s, t);
    nc.SetCur(t);
  } else if (type == kEntityCircle) {
    const ArcGeometry a = GetArc(d.Geometry(entity));
    const Point2 c{a.cx, a.cy}, s{a.cx + a.r, a.cy};
    nc.Head(s);
    const bool outside = Distance(k, c) >= a.r;
    nc.Line(std::string(outside ? "G02" : "G03") + "I" + nc.Num(-a.r));
    nc.Record(outside ? kPathCwArc : kPathCcwArc, kPathPen, c.x, c.y, a.r, 0, kTwoPi);
    nc.length = kTwoPi * a.r;
    nc.SetCur(s);
  } else if (type == kEntityArc) {
    const ArcGeometry a = GetArc(d.Geometry(entity));
    const Point2 c{a.cx, a.cy};
    const Point2 p1 = At(c, a.r, a.start), p2 = At(c, a.r, a.end);
    // Starting at the arc's end point means running it backwards, hence clockwise; a tie also goes
    // this way.
    const bool cw = Distance(k, p2) <= Distance(k, p1);
    const Point2 s = cw ? p2 : p1, t = cw ? p1 : p2;
    nc.Head(s);
    nc.ArcMove(cw ? "G02" : "G03", cw, c, a.r, a.start, a.end, s, true);
    nc.length = a.r * std::fabs(a.end - a.start);
    nc.SetCur(t);
  }
  // An entity of another type reaches this point without a head or a move.
  nc.Block(kBlockF);
  nc.EndLine();
  nc.Finish();
  return nc.length;
}

}  // namespace orvel
