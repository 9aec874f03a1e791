// The contour window of the drawing tests with the page registrations of the commands under
// test, and what the command tests read back: the live entities, the journal's group count.
#pragma once

#include <vector>

#include "../document/ContourFixture.h"
#include "commands/CalcPageCommands.h"
#include "commands/EditPageCommands.h"
#include "commands/MovePageCommands.h"
#include "document/CommandFramework.h"

namespace orvel::test {

class EditingCommandTest : public ContourWindowTest {
 public:
  void SetUp() override {
    ContourWindowTest::SetUp();
    RegisterCalcPageCommands();
    RegisterEditPageCommands();
    RegisterMovePageCommands();
  }
  void Start(std::int32_t code) { StartCommand(*w, code); }
  /// The events of a pick of entity at the click (x, y), of a Ctrl+click intersection, and of
  /// any other event at a cursor point.
  void Pick(std::int32_t entity, double x, double y) {
    w->pickedEntity = entity;
    Event(kEventEntityPicked, x, y);
  }
  void Snap(double x, double y) { Event(kEventIntersection, x, y); }
  void Event(CommandEventKind kind, double x, double y) {
    w->session().cursorPoint = {x, y};
    DispatchCommandEvent(*w, kind);
  }
  /// A typed number as the value input delivers it.
  void Number(double v) {
    DispatchCommandEvent(*w, TypedEvent(*w, kEventTyped, v));
  }
  /// Indices of the entities that are not erased, from `from` on.
  std::vector<std::int32_t> Live(std::int32_t from = 0) {
    std::vector<std::int32_t> out;
    for (std::int32_t i = from; i < d().Count(); ++i)
      if (!d().State(i).Erased()) out.push_back(i);
    return out;
  }
  std::int32_t UndoGroups() const { return TheUndoLog().undoGroups; }
  std::vector<std::string> Messages() const { return ui.Texts(); }
};

}  // namespace orvel::test
