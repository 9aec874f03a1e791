// Automatic dimensions of the points and symbol references in a window.
#include "annotation/AutoDimensions.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "annotation/AnnotationTolerance.h"
#include "annotation/DimensionSteps.h"
#include "annotation/DimensionText.h"
#include "document/CommandFramework.h"
#include "document/UndoJournal.h"
#include "platform/Ui.h"

namespace orvel {
namespace {

// The texts stand this far outside the window's edges (mm).
constexpr double kEdgeMargin = 10;
// Staggering of neighbouring texts along an edge, times the page's dimension scale (mm).
constexpr double kStaggerStep = 5;

// The origin and first corner of the command in progress in a window.
struct AutoState {
  Point2 origin, cornerA;
};

// One run of dimensions along an edge: the quadrant's x or y list, the signs of its points,
// where the staggering starts and which way it goes, and the edge.
struct AutoRun {
  bool xList;
  int signX, signY;
  double start;
  bool increasing;
  int side;
};
// Per quadrant 1-4, the x run first.
constexpr std::array<std::array<AutoRun, 2>, 4> kRuns{{
    {{{true, 1, 1, 0, true, kAutoTop}, {false, 1, 1, 0, true, kAutoRight}}},
    {{{true, -1, 1, -5, false, kAutoTop}, {false, -1, 1, 0, true, kAutoLeft}}},
    {{{true, -1, -1, 0, false, kAutoBottom}, {false, -1, -1, -5, false, kAutoLeft}}},
    {{{true, 1, -1, 5, true, kAutoBottom}, {false, 1, -1, -5, false, kAutoRight}}},
}};

std::vector<AutoPoint> Collapse(std::vector<AutoPoint> v, bool byX) {
  auto key = [byX](const AutoPoint& p) { return static_cast<double>(byX ? p.x : p.y); };
  // Equal keys keep their order, as the bubble sort of the original lists did.
  std::stable_sort(v.begin(), v.end(), [&](const AutoPoint& a, const AutoPoint& b) {
    return key(a) < key(b);
  });
  std::vector<AutoPoint> out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i + 1 == v.size() || std::fabs(key(v[i + 1]) - key(v[i])) >= kGeometryEpsilon) {
      out.push_back(v[i]);
      continue;
    }
    // One coordinate: the group carries the other coordinate nearest its axis.
    AutoPoint& next = v[i + 1];
    if (byX) next.y = std::min(next.y, v[i].y);
    else next.x = std::min(next.x, v[i].x);
  }
  return out;
}

int QuadrantOf(double dx, double dy) {
  if (dx >= 0 && dy >= 0) return 0;
  if (dx < 0 && dy >= 0) return 1;
  if (dx <= 0 && dy < 0) return 2;
  return 3;
}

Point2 Plus(Point2 a, Point2 b) { return {a.x + b.x, a.y + b.y}; }

}  // namespace

AutoPointLists SplitAutoPoints(std::span<const AutoPoint> points) {
  std::vector<AutoPoint> abs;
  abs.reserve(points.size());
  for (const AutoPoint& p : points) abs.push_back({std::fabs(p.x), std::fabs(p.y)});
  if (abs.size() == 1) return {abs, abs};
  return {Collapse(abs, true), Collapse(abs, false)};
}

std::size_t UpdateAutoTextWidth(std::size_t longest, double dx, double dy) {
  return std::max({longest, FormatDimensionValue(dx, false).size(),
                   FormatDimensionValue(dy, false).size()});
}

std::string PadAutoDimensionText(double value, std::size_t longest) {
  return PadLeft(FormatDimensionValue(value, false), longest);
}

std::int32_t AddAutoDimension(TChildForm& w, int side, const std::string& text, double value,
                              Point2 point, Point2 extensionEnd, Point2 textPoint, Point2 origin) {
  Drawing& d = w.drawing();
  if (d.Count() >= d.Limits().entityLimit) {
    ReportCapacityExceeded();
    return -1;
  }
  const Point2 t = Plus(textPoint, origin), p = Plus(point, origin), e = Plus(extensionEnd, origin);
  EntityGeometry g;
  g.SetF(0, static_cast<float>(t.x)), g.SetF(1, static_cast<float>(t.y));
  g.SetF(2, static_cast<float>(p.x)), g.SetF(3, static_cast<float>(p.y));
  g.SetF(4, static_cast<float>(e.x)), g.SetF(5, static_cast<float>(e.y));
  g.SetF(6, static_cast<float>(static_cast<double>(text.size()) * kDimensionTextHeight));
  g.SetDW(7, value);
  g.SetI(9, d.AddPoolString(text));
  g.SetI(10, -1), g.SetI(11, -1);
  const std::int32_t index = d.AddDimension(kEntityAutoDim, false, g);
  if (index < 0) return -1;
  // The side rides in the line-type bits, which the renderer reads, so it is set first.
  d.Header(index).SetLineType(side);
  RedrawDimension(w, index, kOwnPen);
  return index;
}

int RunAutoDimension(TChildForm& w, Point2 origin, Point2 a, Point2 b) {
  const Drawing& d = w.drawing();
  const double xmin = std::min(a.x, b.x), xmax = std::max(a.x, b.x);
  const double ymin = std::min(a.y, b.y), ymax = std::max(a.y, b.y);
  std::size_t longest = 0;
  std::array<std::vector<AutoPoint>, 4> quadrants;
  for (std::int32_t i = 0; i < d.Count(); ++i) {
    const EntityState& st = d.State(i);
    const int kind = d.Header(i).Type();
    if (!st.Has(EntityState::kDrawn) || st.Erased() || d.Header(i).Page() != d.CurrentPage() ||
        (kind != kEntityPoint && kind != kEntitySymbol))
      continue;
    const double x = d.Geometry(i).D(0), y = d.Geometry(i).D(1);
    if (x < xmin || x > xmax || y < ymin || y > ymax) continue;
    const double dx = x - origin.x, dy = y - origin.y;
    longest = UpdateAutoTextWidth(longest, dx, dy);
    std::vector<AutoPoint>& q = quadrants[static_cast<std::size_t>(QuadrantOf(dx, dy))];
    if (q.size() < kMaxAutoPointsPerQuadrant)
      q.push_back({static_cast<float>(dx), static_cast<float>(dy)});
  }
  const double left = xmin - origin.x - kEdgeMargin, right = xmax - origin.x + kEdgeMargin;
  const double bottom = ymin - origin.y - kEdgeMargin, top = ymax - origin.y + kEdgeMargin;
  const double step = kStaggerStep * d.Page(d.CurrentPage()).dimensionScale;

  int appended = 0;
  bool logged = false;
  for (std::size_t q = 0; q < quadrants.size(); ++q) {
    if (quadrants[q].empty()) continue;
    const AutoPointLists lists = SplitAutoPoints(quadrants[q]);
    for (const AutoRun& run : kRuns[q]) {
      double t = run.start;
      for (const AutoPoint& e : run.xList ? lists.xs : lists.ys) {
        const Point2 point{run.signX * static_cast<double>(e.x), run.signY * static_cast<double>(e.y)};
        const double v = run.xList ? point.x : point.y;
        const double p = run.increasing ? std::max(t, v) : std::min(t, v);
        t = run.increasing ? p + step : p - step;
        Point2 end, text;
        switch (run.side) {
          case kAutoTop: end = {point.x, top - kEdgeMargin}, text = {p, top}; break;
          case kAutoRight: end = {right - kEdgeMargin, point.y}, text = {right, p}; break;
          case kAutoLeft: end = {left + kEdgeMargin, point.y}, text = {left, p}; break;
          default: end = {point.x, bottom + kEdgeMargin}, text = {p, bottom}; break;
        }
        const std::int32_t index = AddAutoDimension(w, run.side, PadAutoDimensionText(v, longest),
                                                     v, point, end, text, origin);
        // Every further one would meet the same limit: one message says it.
        if (index < 0) {
          if (logged) CloseUndoGroup(w);
          return appended;
        }
        ++appended;
        logged = LogUndo(w, kUndoGroupAdded, index) || logged;
      }
    }
  }
  if (logged) CloseUndoGroup(w);
  return appended;
}

void AutoDimensionCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  AutoState& s = session.StepState<AutoState>();
  if (session.step == 0) {
    DeclareStep(w, "自動寸法原点を入力して下さい。", kPickPointSources, kInputPoint);
    session.step = 1;
    return;
  }
  const std::optional<Point2> p = TakePoint(w, event);
  if (!p) return;
  switch (session.step) {
    case 1:
      s.origin = *p;
      DeclareStep(w, "自動寸法範囲１を入力して下さい。", kPickShapes, kInputPoint);
      session.step = 2;
      return;
    case 2:
      s.cornerA = *p;
      SetPrompt(w, "自動寸法範囲２を入力して下さい。");
      w.rubberBand().Rectangle(w.context(), kRubberStart | kRubberDraw, {p->x, p->y});
      w.screen().Invalidate();
      session.step = 3;
      return;
    case 3:
      if (Distance(s.cornerA, *p) < kMinWindowCorners) {
        TheUi().Beep();
        return;
      }
      w.StopRubberBand();
      RunAutoDimension(w, s.origin, s.cornerA, *p);
      StartCommand(w, -1);
      return;
  }
}

}  // namespace orvel
