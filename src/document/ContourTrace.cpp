// The contour search: candidate table, the scan at the chain's end, branch choice and the
// appending of traced segments.
#include "document/ContourTrace.h"

#include <algorithm>
#include <cmath>

#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/RenderSettings.h"
#include "platform/Warning.h"

namespace orvel {

namespace {

/// Primitive kinds of DrawPrimitive.
enum PrimitiveKind : int { kPrimitivePoint = 0, kPrimitiveLine = 1, kPrimitiveCircle = 2, kPrimitiveArc = 3 };

/// Grid cell of the end index: wider than twice the branch tolerance, so an end within the
/// tolerance of a point lies in that point's cell or a neighbouring one.
constexpr double kEndCellSize = 0.001;
/// Ends farther out than this (or not finite) stay out of the grid.
constexpr double kMaxIndexedCoordinate = 1e12;

double ManhattanDistance(Point2 a, Point2 b) { return std::fabs(a.x - b.x) + std::fabs(a.y - b.y); }

Point2 ArcPoint(const ArcGeometry& a, double angle) {
  return {a.cx + a.r * std::cos(angle), a.cy + a.r * std::sin(angle)};
}

bool Indexable(Point2 p) {
  return std::fabs(p.x) < kMaxIndexedCoordinate && std::fabs(p.y) < kMaxIndexedCoordinate;
}

std::int64_t CellOf(double v) { return static_cast<std::int64_t>(std::floor(v / kEndCellSize)); }

bool CellLess(const ContourTrace::EndCell& a, const ContourTrace::EndCell& b) {
  if (a.cx != b.cx) return a.cx < b.cx;
  if (a.cy != b.cy) return a.cy < b.cy;
  return a.candidate < b.candidate;
}

void BuildEndIndex(ContourTrace& t) {
  t.endCells.clear();
  t.unindexed.clear();
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(t.candidates.size()); ++i) {
    const ContourCandidate& c = t.candidates[static_cast<std::size_t>(i)];
    if (!Indexable(c.start) || !Indexable(c.end)) {
      t.unindexed.push_back(i);
      continue;
    }
    t.endCells.push_back({CellOf(c.start.x), CellOf(c.start.y), i});
    t.endCells.push_back({CellOf(c.end.x), CellOf(c.end.y), i});
  }
  std::sort(t.endCells.begin(), t.endCells.end(), CellLess);
}

bool EndsNear(const ContourCandidate& c, Point2 p) {
  return ManhattanDistance(p, c.start) < kBranchTolerance || ManhattanDistance(p, c.end) < kBranchTolerance;
}

/// Fills the branch candidates at the chain's end: the first eight untaken candidates in
/// table order with an end within the tolerance, each taken.
void FindBranches(ContourTrace& t) {
  t.branchCount = 0;
  const Point2 e = t.endPoint;
  std::vector<std::int32_t> near;
  if (Indexable(e)) {
    const std::int64_t cx = CellOf(e.x), cy = CellOf(e.y);
    for (std::int64_t dx = -1; dx <= 1; ++dx) {
      for (std::int64_t dy = -1; dy <= 1; ++dy) {
        const ContourTrace::EndCell lo{cx + dx, cy + dy, 0};
        auto it = std::lower_bound(t.endCells.begin(), t.endCells.end(), lo, CellLess);
        for (; it != t.endCells.end() && it->cx == lo.cx && it->cy == lo.cy; ++it)
          near.push_back(it->candidate);
      }
    }
  }
  near.insert(near.end(), t.unindexed.begin(), t.unindexed.end());
  std::sort(near.begin(), near.end());
  near.erase(std::unique(near.begin(), near.end()), near.end());
  for (std::int32_t i : near) {
    ContourCandidate& c = t.candidates[static_cast<std::size_t>(i)];
    if (c.kind <= 0 || !EndsNear(c, e)) continue;
    t.branches[static_cast<std::size_t>(t.branchCount++)] = i;
    c.kind = static_cast<std::int8_t>(-c.kind);
    if (t.branchCount == kMaxBranchCandidates) break;
  }
}

/// The values DrawPrimitive takes for a candidate's element: a line's points as stored, an
/// arc's centre, radius and angles.
std::array<double, 5> ElementValues(const Drawing& d, const ContourCandidate& c) {
  if (std::abs(c.kind) == kEntityLine) {
    const LineGeometry l = GetLine(d.Geometry(c.entity));
    return {l.x1, l.y1, l.x2, l.y2, 0.0};
  }
  const ArcGeometry a = GetArc(d.Geometry(c.entity));
  return {a.cx, a.cy, a.r, a.start, a.end};
}

int PrimitiveOf(const ContourSegment& s) { return s.IsLine() ? kPrimitiveLine : kPrimitiveArc; }

bool ThickOf(const Drawing& d, std::int32_t entity) { return d.Header(entity).Thick(); }

void DrawTracedSegment(TChildForm& w, const ContourSegment& s) {
  DrawPrimitive(w, PrimitiveOf(s), kPenSeek, s.v, kLineSolid, ThickOf(w.drawing(), s.entity));
}

bool EndTrace(TChildForm& w, std::int32_t result) {
  ContourTrace& t = w.contourTrace();
  t.state = kTraceIdle;
  t.result = result;
  ClearContourMarks(w);
  return true;
}

/// The choosing click (state 3): the nearest offered branch, the earlier one on equal distances.
int ChooseBranch(TChildForm& w) {
  ContourTrace& t = w.contourTrace();
  Drawing& d = w.drawing();
  const Point2 click = w.session().cursorPoint;
  int best = -1;
  for (int k = 0; k < t.branchCount; ++k) {
    const ContourCandidate& c = t.candidates[static_cast<std::size_t>(t.branches[static_cast<std::size_t>(k)])];
    d.State(c.entity).SetContourMark(0);
    w.DrawEntity(c.entity, kOwnPen);
    double dist;
    if (std::abs(c.kind) == kEntityLine) {
      dist = PointSegmentDistance(c.start, c.end, click);
    } else {
      const ArcGeometry a = GetArc(d.Geometry(c.entity));
      dist = PointArcDistance({a.cx, a.cy}, a.r, a.start, a.end, click);
    }
    t.branchDistances[static_cast<std::size_t>(k)] = dist;
    if (best < 0 || dist < t.branchDistances[static_cast<std::size_t>(best)]) best = k;
  }
  if (best < 0) return 1;
  t.current = t.candidates[static_cast<std::size_t>(t.branches[static_cast<std::size_t>(best)])];
  return AppendTracedSegment(w);
}

}  // namespace

int SeekContour(TChildForm& w, std::int32_t entity, double x, double y, bool noteFlag) {
  Drawing& d = w.drawing();
  if (!d.IsEntity(entity)) return -1;
  const int kind = d.Header(entity).Type();
  if (kind != kEntityLine && kind != kEntityArc) return -1;
  ContourTrace& t = w.contourTrace();
  ContourList& list = w.contourList();
  const Point2 click{x, y};
  // During a CAM run with the right-turn switch the direction is the other way round.
  const bool reversed = w.link().CamMode() != 0 && !w.link().CamTurnLeft();

  ContourSegment first;
  if (kind == kEntityLine) {
    const LineGeometry l = GetLine(d.Geometry(entity));
    const Point2 p1{l.x1, l.y1}, p2{l.x2, l.y2};
    const LineEq eq = LineEquation(p1, p2);
    bool forward = eq.a * x + eq.b * y + eq.c >= 0;  // the click lies left of p1 -> p2
    if (reversed) forward = !forward;
    first = forward ? LineSegment(p1, p2, entity) : LineSegment(p2, p1, entity);
  } else {
    const ArcGeometry a = GetArc(d.Geometry(entity));
    const double dist = Distance({a.cx, a.cy}, click);
    if (std::fabs(dist - a.r) < kOnArcTolerance) {
      ShowWarning(kClickOnArcText);
      return 0;
    }
    bool clockwise = dist >= a.r;  // from outside the circle the arc runs clockwise
    if (reversed) clockwise = !clockwise;
    first = ArcSegment(clockwise ? kSegmentCwArc : kSegmentCcwArc, {a.cx, a.cy}, a.r, a.start,
                       a.end, entity);
  }
  t.noteFlag = noteFlag;
  first.reference = -1;
  list.Clear();
  list.Append(first);
  t.startPoint = TravelStart(first);
  t.endPoint = TravelEnd(first);
  DrawTracedSegment(w, first);
  d.State(entity).SetContourMark(1);

  // One pass over the entity arrays: the lines and arcs of the picked element's page, whether
  // the window shows them or not. (Taking only those the last draw showed made a contour that
  // reaches out of the view open at one zoom and closed at another.)
  const int page = d.Header(entity).Page();
  t.candidates.clear();
  const std::int32_t count = d.Count();
  for (std::int32_t i = 0; i < count; ++i) {
    const EntityHeader& h = d.Header(i);
    const int k = h.Type();
    if ((k != kEntityLine && k != kEntityArc) || h.Page() != page || i == entity) continue;
    if (d.State(i).Erased()) continue;
    ContourCandidate c;
    c.entity = i;
    if (k == kEntityLine) {
      const LineGeometry l = GetLine(d.Geometry(i));
      c.kind = kEntityLine;
      c.start = {l.x1, l.y1};
      c.end = {l.x2, l.y2};
    } else {
      const ArcGeometry a = GetArc(d.Geometry(i));
      c.kind = 2;
      c.start = ArcPoint(a, a.start);
      c.end = ArcPoint(a, a.end);
    }
    t.candidates.push_back(c);
    if (static_cast<int>(t.candidates.size()) == kMaxContourCandidates) {
      ShowWarning(kTooManyCandidatesText);
      // A refused trace leaves no element marked for the next redraw.
      ClearContourMarks(w);
      t.candidates.clear();
      return 0;
    }
  }
  BuildEndIndex(t);
  return 1;
}

void RunContourTrace(TChildForm& w) {
  w.contourTrace().state = kTraceRunning;
  w.input().MouseDown(MouseButton::Left, {}, 0, 0);
  w.input().MouseUp(MouseButton::Left);
}

bool TraceContourFromPick(TChildForm& w, const CommandEvent& event, int waitStep, bool noteFlag) {
  const Point2 click = event.point;
  if (SeekContour(w, event.pickedEntity, click.x, click.y, noteFlag) != 1) return false;
  w.session().step = waitStep;
  RunContourTrace(w);
  return true;
}

bool PickContourDirection(TChildForm& w) {
  ContourTrace& t = w.contourTrace();
  Drawing& d = w.drawing();
  if (t.state == kTraceChoosing) {
    const int r = ChooseBranch(w);
    if (r != 1) return EndTrace(w, r == 2 ? kTraceClosed : kTraceAtLimit);
    t.state = kTraceRunning;
  } else if (t.state != kTraceRunning) {
    return false;
  }
  // Every scan that finds anything takes at least one candidate, so the walk ends within as
  // many scans as the table has entries.
  for (std::size_t scans = 0; scans <= t.candidates.size(); ++scans) {
    FindBranches(t);
    if (t.branchCount == 0) return EndTrace(w, kTraceOpen);
    if (t.branchCount == 1) {
      t.current = t.candidates[static_cast<std::size_t>(t.branches[0])];
      d.State(t.current.entity).SetContourMark(1);
      const int r = AppendTracedSegment(w);
      if (r == 0) return EndTrace(w, kTraceAtLimit);
      if (r == 2) return EndTrace(w, kTraceClosed);
      continue;
    }
    for (int k = 0; k < t.branchCount; ++k) {
      const ContourCandidate& c = t.candidates[static_cast<std::size_t>(t.branches[static_cast<std::size_t>(k)])];
      d.State(c.entity).SetContourMark(2);
      const int primitive = std::abs(c.kind) == kEntityLine ? kPrimitiveLine : kPrimitiveArc;
      DrawPrimitive(w, primitive, kPenHit, ElementValues(d, c), kLineSolid, false);
    }
    SetPrompt(w, kChooseBranchPrompt);
    t.state = kTraceChoosing;
    return false;
  }
  return EndTrace(w, kTraceOpen);
}

int AppendTracedSegment(TChildForm& w) {
  ContourTrace& t = w.contourTrace();
  ContourList& list = w.contourList();
  Drawing& d = w.drawing();
  const ContourCandidate& c = t.current;
  const double toStart = ManhattanDistance(t.endPoint, c.start);
  const double toEnd = ManhattanDistance(t.endPoint, c.end);
  if (toStart < kConnectTolerance || toEnd < kConnectTolerance) {
    const bool startNear = toStart <= toEnd;
    ContourSegment s;
    if (std::abs(c.kind) == kEntityLine) {
      s = startNear ? LineSegment(c.start, c.end, c.entity) : LineSegment(c.end, c.start, c.entity);
      t.endPoint = startNear ? c.end : c.start;
      s.reference = t.noteFlag ? FindLeaderNoteOnSegment(w, TravelStart(s), TravelEnd(s)) : -1;
    } else {
      const ArcGeometry a = GetArc(d.Geometry(c.entity));
      s = ArcSegment(startNear ? kSegmentCcwArc : kSegmentCwArc, {a.cx, a.cy}, a.r, a.start,
                     a.end, c.entity);
      t.endPoint = startNear ? c.end : c.start;
      s.reference = -1;
    }
    d.State(c.entity).SetContourMark(1);
    DrawTracedSegment(w, s);
    list.Append(s);
  }
  if (Distance(t.endPoint, t.startPoint) < kCloseTolerance) return 2;
  if (list.Count() >= kMaxTracedSegments) {
    ShowWarning(kTooManySegmentsText);
    return 0;
  }
  return 1;
}

std::int32_t FindLeaderNoteOnSegment(TChildForm& w, Point2 a, Point2 b) {
  const Drawing& d = w.drawing();
  const int page = d.CurrentPage();
  // The notes the drawing shows, in the view or out of it: hidden notes take no part.
  if (!w.context().painter.settings().notesShown || !d.PageShown(page)) return -1;
  for (std::int32_t i = 0; i < d.Count(); ++i) {
    const EntityHeader& h = d.Header(i);
    if (h.Type() != kEntityLeaderNote || h.Page() != page) continue;
    if (d.State(i).Erased()) continue;
    const EntityGeometry& g = d.Geometry(i);
    const Point2 leader{g.F(2), g.F(3)};
    if (PointSegmentDistance(a, b, leader) > kLeaderNoteTolerance) continue;
    w.DrawEntity(i, kPenTrap);
    return i;
  }
  return -1;
}

void ClearContourMarks(TChildForm& w) {
  Drawing& d = w.drawing();
  const std::int32_t count = d.Count();
  for (std::int32_t i = 0; i < count; ++i) d.State(i).SetContourMark(0);
}

void DrawPrimitive(TChildForm& w, int kind, int pen, const std::array<double, 5>& v,
                   int lineType, bool thick) {
  ViewPainter& p = w.context().painter;
  p.canvas().SetPenMode(PenMode::Copy);
  p.SelectPen(lineType, pen, thick ? 1 : 0);
  switch (kind) {
    case kPrimitivePoint: p.DrawPoint(v[0], v[1]); break;
    case kPrimitiveLine: p.DrawLine(v[0], v[1], v[2], v[3]); break;
    case kPrimitiveCircle: p.DrawCircle(v[0], v[1], v[2]); break;
    case kPrimitiveArc: p.DrawArc(v[0], v[1], v[2], v[3], v[4]); break;
    default: return;
  }
  w.screen().Invalidate();
}

}  // namespace orvel
