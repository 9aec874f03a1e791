// The tangent circle of a typed radius touching two elements (points, lines, circles, arcs,
// symbol insertion points, free intersection points): the pair's solver gives the centres;
// one is appended at once, several are offered as markers and the one nearest the click wins.
#include "commands/CirclePageCommands.h"
#include "commands/StepSupport.h"
#include "commands/TangentCircleSolvers.h"
#include "document/DocumentTolerance.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

constexpr std::int32_t kPickTangentElements =
    kPickPoints | kPickLines | kPickCircles | kPickArcs | kPickSymbols;  // 0x1F

// The two elements and the centres found for them, kept from step to step in the window's
// session.
struct TangentCircleState {
  PickedElement element[2];
  TangentCenters centers;
};

bool TakeCircleElement(TChildForm& w, const CommandEvent& event, PickedElement& element) {
  if (event != kEventEntityPicked && event != kEventIntersection) return false;
  element = ElementOfEvent(w, event);
  return ShapeOf(w.drawing(), element) != ElementShape::Other;
}

// The centres for the two elements, the point-like element, the line or the first circle
// first.
void SolveCenters(const Drawing& d, TangentCircleState& st, double R) {
  TangentCenters& centers = st.centers;
  centers.count = 0;
  PickedElement e1 = st.element[0], e2 = st.element[1];
  ElementShape s1 = ShapeOf(d, e1), s2 = ShapeOf(d, e2);
  const bool swap = (s2 == ElementShape::PointLike && s1 != ElementShape::PointLike) ||
                    (s2 == ElementShape::Line && s1 == ElementShape::Circular);
  if (swap) {
    std::swap(e1, e2);
    std::swap(s1, s2);
  }
  using S = ElementShape;
  if (s1 == S::PointLike) {
    const Point2 p = PointOf(d, e1);
    if (s2 == S::PointLike) return TangentCentersPointPoint(centers, p, PointOf(d, e2), R);
    if (s2 == S::Line) {
      const Segment l = LineOf(d, e2.index);
      return TangentCentersPointLine(centers, p, l.a, l.b, R);
    }
    const CircleShape c = *FullCircleOf(d, e2.index);
    return TangentCentersPointCircle(centers, p, c.centre, c.r, R);
  }
  if (s1 == S::Line) {
    const Segment l = LineOf(d, e1.index);
    if (s2 == S::Line) {
      const Segment m = LineOf(d, e2.index);
      return TangentCentersLineLine(centers, l.a, l.b, m.a, m.b, R);
    }
    const CircleShape c = *FullCircleOf(d, e2.index);
    return TangentCentersLineCircle(centers, l.a, l.b, c.centre, c.r, R);
  }
  const CircleShape c1 = *FullCircleOf(d, e1.index), c2 = *FullCircleOf(d, e2.index);
  TangentCentersCircleCircle(centers, c1.centre, c1.r, c2.centre, c2.r, R);
}

void AppendCenter(TChildForm& w, const TangentCenter& c) {
  // A radius below the smallest a circle may have is refused by AddCircle: nothing is kept.
  LogAdded(w, w.drawing().AddCircle(true, c.x, c.y, RememberedRadius(w)));
}

}  // namespace

void TangentCircleCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  TangentCircleState& st = session.StepState<TangentCircleState>();
  TangentCenters& centers = st.centers;
  switch (session.step) {
    case 0:
      DeclareFirstStep(w, "接円対象要素１を選択して下さい。", kPickTangentElements,
                       kInputIntersection);
      session.step = 1;
      return;
    case 1:
      if (!TakeCircleElement(w, event, st.element[0])) return Refuse();
      SetPrompt(w, "接円対象要素２を選択して下さい。");
      session.step = 2;
      return;
    case 2:
      if (!TakeCircleElement(w, event, st.element[1])) return Refuse();
      DeclareStep(w, "半径を入力して下さい。", 0, kInputNumber);
      ShowDefaultValue(w, true, RememberedRadius(w));
      session.step = 3;
      return;
    case 3: {
      if (event != kEventTyped) return Refuse();
      // No range test: a radius too small for a circle simply gives none.
      const double R = RememberedRadius(w) = event.value;
      ShowDefaultValue(w, false, 0);
      SolveCenters(w.drawing(), st, R);
      if (centers.count == 0) {
        ShowWarning("接円 は 存在しません。");
        return RestartCommand(w);
      }
      if (centers.count == 1) {
        AppendCenter(w, centers.items[0]);
        return RestartCommand(w);
      }
      TempMarker markers[TangentCenters::kMax];
      for (int i = 0; i < centers.count; ++i) {
        const TangentCenter& c = centers.items[static_cast<std::size_t>(i)];
        markers[i] = {TempMarkerKind::Circle, {c.x, c.y, R, 0}};
      }
      OfferTempMarkers(w, markers, centers.count, "接円を選択して下さい。");
      session.step = 4;
      return;
    }
    default: {
      if (event != kEventFreeClick) return Refuse();
      const double R = RememberedRadius(w);
      for (int i = 0; i < centers.count; ++i) {
        TangentCenter& c = centers.items[static_cast<std::size_t>(i)];
        c.distance = PointArcDistance({c.x, c.y}, R, 0, kTwoPi, event.point);
      }
      SortNearestFirst(centers.items.data(), centers.count);
      w.ForgetTemporaryMarkers();
      AppendCenter(w, centers.items[0]);
      RestartCommand(w);
      return;
    }
  }
}

}  // namespace orvel
