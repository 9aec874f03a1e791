// The step helpers every command shares.
#include "document/CommandSteps.h"

#include "document/EntityRecords.h"
#include "platform/Ui.h"

namespace orvel {

void DeclareStep(TChildForm& w, std::string_view prompt, std::int32_t pickMask,
                 std::int32_t inputFlags) {
  SetPrompt(w, prompt);
  SetPickMask(w, pickMask);
  SetInputFlags(w, inputFlags);
}

void DeclareFirstStep(TChildForm& w, std::string_view prompt, std::int32_t pickMask,
                      std::int32_t inputFlags) {
  DeclareStep(w, prompt, pickMask, inputFlags);
  ShowDefaultValue(w, false, 0);
}

void DeclareStepAt(TChildForm& w, std::string_view prompt, std::int32_t pickMask, std::int32_t inputFlags,
                   std::int32_t step) {
  DeclareFirstStep(w, prompt, pickMask, inputFlags);
  // Only the step number moves on, with no StartCommand, so the records the run keeps through
  // StepState are still there at the next step.
  w.session().step = step;
}

bool IsPointEvent(const CommandEvent& event) {
  return event == kEventTyped || event == kEventRightClick || event == kEventEntityPicked ||
         event == kEventIntersection;
}

// The event kind is not checked here: any event other than an entity pick yields event.point as it
// stands, so callers test IsPointEvent first, as TakePoint does.
Point2 TakenPoint(TChildForm& w, const CommandEvent& event) {
  return event == kEventEntityPicked ? w.PointOnPickedEntity(event.pickedEntity, event.point)
                                     : event.point;
}

std::optional<Point2> TakePoint(TChildForm& w, const CommandEvent& event) {
  if (IsPointEvent(event)) return TakenPoint(w, event);
  TheUi().Beep();
  return std::nullopt;
}

void RedrawChanged(TChildForm& w, std::int32_t i) {
  // Drawing comes first because its result is the new drawn bit, which the changed geometry may
  // have turned either way.
  const bool shown = w.DrawEntity(i, kOwnPen);
  w.drawing().State(i).Set(EntityState::kDrawn, shown);
}

// References a step got from StepState outlive this call: BeginRun parks the old records until the
// outermost StepCall ends.
void RestartCommand(TChildForm& w) { StartCommand(w, -1); }

}  // namespace orvel
