// The tangent line: between two picked elements (points, circles, arcs, symbol insertion
// points, free intersection points) every tangent segment is computed; one is appended at
// once, several are shown as markers and the one nearest the next click is appended.
#include <cmath>

#include "commands/LinePageCommands.h"
#include "commands/StepSupport.h"
#include "commands/TangentLines.h"
#include "platform/Warning.h"

namespace orvel {
namespace {

constexpr std::int32_t kPickLineTangents =
    kPickPoints | kPickCircles | kPickArcs | kPickSymbols;  // 0x1D

// The two elements and the tangents between them, kept from step to step in the window's
// session.
struct TangentLineState {
  PickedElement element1;
  PickedElement element2;
  TangentCandidates candidates;
};

void AppendCandidate(TChildForm& w, const TangentCandidate& c) {
  // Two identical points give a zero-length segment, which AddLine refuses.
  LogAdded(w, w.drawing().AddLine(true, c.x1, c.y1, c.x2, c.y2));
}

// The element of an entity click or an intersection click; false for other events.
bool TakeLineElement(TChildForm& w, const CommandEvent& event, PickedElement& element) {
  if (event != kEventEntityPicked && event != kEventIntersection) return false;
  element = ElementOfEvent(w, event);
  const ElementShape shape = ShapeOf(w.drawing(), element);
  return shape == ElementShape::PointLike || shape == ElementShape::Circular;
}

void GenerateCandidates(const Drawing& d, TangentLineState& st) {
  TangentCandidates& out = st.candidates;
  out.count = 0;
  const bool point1 = ShapeOf(d, st.element1) == ElementShape::PointLike;
  const bool point2 = ShapeOf(d, st.element2) == ElementShape::PointLike;
  if (point1 && point2) {
    const Point2 a = PointOf(d, st.element1), b = PointOf(d, st.element2);
    out.Add({a.x, a.y, b.x, b.y});
  } else if (point1 || point2) {
    const Point2 p = PointOf(d, point1 ? st.element1 : st.element2);
    const CircleShape c = *FullCircleOf(d, (point1 ? st.element2 : st.element1).index);
    PointCircleTangents(out, p, c.centre, c.r);
  } else {
    const CircleShape c1 = *FullCircleOf(d, st.element1.index);
    const CircleShape c2 = *FullCircleOf(d, st.element2.index);
    // The outer tangents come from the first and last sign pair, the crossing ones between.
    CircleCircleTangent(out, c1.centre, c1.r, c2.centre, c2.r);
    CircleCircleTangent(out, c1.centre, -c1.r, c2.centre, c2.r);
    CircleCircleTangent(out, c1.centre, c1.r, c2.centre, -c2.r);
    CircleCircleTangent(out, c1.centre, -c1.r, c2.centre, -c2.r);
  }
}

}  // namespace

void TangentLineCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  TangentLineState& st = session.StepState<TangentLineState>();
  TangentCandidates& candidates = st.candidates;
  switch (session.step) {
    case 0:
      DeclareFirstStep(w, "接線対象要素１を選択して下さい。", kPickLineTangents,
                       kInputIntersection);
      session.step = 1;
      return;
    case 1:
      if (!TakeLineElement(w, event, st.element1)) return Refuse();
      SetPrompt(w, "接線対象要素２を選択して下さい。");
      session.step = 2;
      return;
    case 2: {
      if (!TakeLineElement(w, event, st.element2)) return Refuse();
      GenerateCandidates(w.drawing(), st);
      if (candidates.count == 0) {
        ShowWarning("接線 は 存在しません。");
        return RestartCommand(w);
      }
      if (candidates.count == 1) {
        AppendCandidate(w, candidates.items[0]);
        return RestartCommand(w);
      }
      TempMarker markers[TangentCandidates::kMax];
      for (int i = 0; i < candidates.count; ++i) {
        const TangentCandidate& c = candidates.items[static_cast<std::size_t>(i)];
        markers[i] = {TempMarkerKind::Line, {c.x1, c.y1, c.x2, c.y2}};
      }
      OfferTempMarkers(w, markers, candidates.count, "接線を選択して下さい。");
      session.step = 3;
      return;
    }
    default: {
      if (event != kEventFreeClick) return Refuse();
      for (int i = 0; i < candidates.count; ++i) {
        TangentCandidate& c = candidates.items[static_cast<std::size_t>(i)];
        c.distance = PointSegmentDistance({c.x1, c.y1}, {c.x2, c.y2}, event.point);
      }
      SortNearestFirst(candidates.items.data(), candidates.count);
      w.ForgetTemporaryMarkers();
      AppendCandidate(w, candidates.items[0]);
      RestartCommand(w);
      return;
    }
  }
}

}  // namespace orvel
