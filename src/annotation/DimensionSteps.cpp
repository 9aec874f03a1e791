// Shared pieces of the Dim page's step functions.
#include "annotation/DimensionSteps.h"

#include "annotation/DimensionText.h"
#include "document/CommandFramework.h"
#include "document/UndoJournal.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {

DimElement PickedElement(TChildForm& w, const CommandEvent& event) {
  DimElement e;
  const Drawing& d = w.drawing();
  e.index = event.pickedEntity;
  if (d.IsEntity(e.index)) {
    e.kind = d.Header(e.index).Type();
    e.geometry = d.Geometry(e.index);
  }
  e.pick = event.point;
  e.shift = w.screen().ShiftHeld();
  return e;
}

DimElement PointElement(Point2 p) {
  DimElement e;
  SetPoint(e.geometry, {p.x, p.y});
  e.pick = p;
  return e;
}

Point2 FirstPair(const DimElement& e) { return {e.geometry.D(0), e.geometry.D(1)}; }
LineGeometry LineOf(const DimElement& e) { return GetLine(e.geometry); }
ArcGeometry ArcOf(const DimElement& e) { return GetArc(e.geometry); }

void PromptPlacement(TChildForm& w) { DeclareStep(w, kPlacementPrompt, 0, kInputPair | kInputRightClick); }

bool TakePick(CommandEventKind event) {
  if (event == kEventEntityPicked) return true;
  if (event != kEventTyped && event != kEventRightClick) TheUi().Beep();
  return false;
}

std::optional<Point2> TakePlacement(const CommandEvent& event) {
  if (event == kEventTyped || event == kEventRightClick) return event.point;
  TheUi().Beep();
  return std::nullopt;
}

std::optional<Point2> TakeElementPoint(TChildForm& w, const CommandEvent& event) {
  if (event == kEventIntersection || event == kEventEntityPicked) return TakenPoint(w, event);
  TheUi().Beep();
  return std::nullopt;
}

void PickThenPlaceStep(TChildForm& w, const CommandEvent& event, const char* prompt,
                       std::int32_t pickMask, std::int32_t& picked,
                       const std::function<void(Point2)>& place) {
  CommandSession& s = w.session();
  switch (s.step) {
    case 0:
      DeclareStep(w, prompt, pickMask, 0);
      s.step = 1;
      return;
    case 1:
      if (!TakePick(event.kind)) return;
      picked = event.pickedEntity;
      PromptPlacement(w);
      s.step = 2;
      return;
    case 2:
      if (const std::optional<Point2> placement = TakePlacement(event)) {
        // The entity is read now: it is the one the pick remembered.
        if (w.drawing().IsEntity(picked)) place(*placement);
        StartCommand(w, -1);
      }
      return;
  }
}

void PointThenPlaceStep(TChildForm& w, const CommandEvent& event, Point2& point,
                        const std::function<void(Point2)>& place,
                        const std::function<void()>& askPoint) {
  CommandSession& s = w.session();
  if (s.step == 2) {
    const std::optional<Point2> p = TakeElementPoint(w, event);
    if (!p) return;
    point = *p;
    PromptPlacement(w);
    s.step = 3;
  } else if (const std::optional<Point2> placement = TakePlacement(event)) {
    place(*placement);
    askPoint();
    s.step = 2;
  }
}

std::int32_t AppendDimension(TChildForm& w, int kind, EntityGeometry g,
                             std::initializer_list<DimTextSlot> texts, bool centre) {
  Drawing& d = w.drawing();
  // The limit is tested before anything goes into the pool.
  if (d.Count() >= d.Limits().entityLimit) {
    ReportCapacityExceeded();
    return -1;
  }
  for (const DimTextSlot& t : texts) g.SetI(t.word, d.AddPoolString(t.text));
  if (centre) CentreDimensionText(g, d);
  const std::int32_t index = d.AddDimension(kind, true, g);
  if (LogUndo(w, kUndoAdded, index)) CloseUndoGroup(w);
  return index;
}

void RedrawDimension(TChildForm& w, std::int32_t index, int pen) {
  Drawing& d = w.drawing();
  if (!d.IsEntity(index)) return;
  d.State(index).Set(EntityState::kDrawn, w.DrawEntity(index, pen));
}

void ChangeDimension(TChildForm& w, std::int32_t index,
                     const std::function<void(EntityHeader&, EntityGeometry&)>& change,
                     bool wipe) {
  Drawing& d = w.drawing();
  if (!d.IsEntity(index)) return;
  if (LogUndo(w, kUndoModified, index)) CloseUndoGroup(w);
  if (wipe) RedrawDimension(w, index, kScreenPen);
  change(d.Header(index), d.Geometry(index));
  RedrawDimension(w, index, kOwnPen);
}

bool TakeDimensionOfKind(TChildForm& w, const CommandEvent& event, int kind, const char* warning) {
  const Drawing& d = w.drawing();
  if (event != kEventEntityPicked || !d.IsEntity(event.pickedEntity)) {
    TheUi().Beep();
    return false;
  }
  if (d.Header(event.pickedEntity).Type() != kind) {
    ShowWarning(warning);
    return false;
  }
  return true;
}

}  // namespace orvel
