// A headless drawing window for the command tests: the document tests' window (open journals
// in a temporary program folder) with a distinct colour for every pen, so a pixel tells its
// pen, the Point, Line and Circle pages registered, and helpers that feed the events the
// window would dispatch.
#pragma once

#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "commands/CirclePageCommands.h"
#include "commands/LinePageCommands.h"
#include "commands/PointPageCommands.h"
#include "document/UndoJournal.h"

namespace orvel::test {

class CommandTest : public WindowTest {
 protected:
  CommandTest() { renderSettings = DistinctPenColours(); }
  void SetUp() override {
    RegisterPointPageCommands();
    RegisterLinePageCommands();
    RegisterCirclePageCommands();
    WindowTest::SetUp();
    w = window;
  }

  Drawing& d() { return w->drawing(); }
  void Start(std::int32_t code) { StartCommand(*w, code); }
  /// A typed pair (or a right click there), as the window's input takes it and dispatches it.
  void Pair(double x, double y, CommandEventKind kind = kEventTyped) {
    w->session().cursorPoint = {x, y};
    DispatchCommandEvent(*w, kind);
  }
  void Number(double v) {
    DispatchCommandEvent(*w, TypedEvent(*w, kEventTyped, v));
  }
  /// An entity click at (x, y) that picked entity i.
  void Pick(std::int32_t i, double x, double y) {
    w->pickedEntity = i;
    w->session().cursorPoint = {x, y};
    DispatchCommandEvent(*w, kEventEntityPicked);
  }
  void Event(CommandEventKind kind) { DispatchCommandEvent(*w, kind); }
  std::int32_t Line(double x1, double y1, double x2, double y2) {
    return d().AddLine(true, x1, y1, x2, y2);
  }
  std::int32_t UndoGroups() const { return TheUndoLog().undoGroups; }

  /// The entity limit of the window.
  std::int32_t Limit() { return d().Limits().entityLimit; }
  TChildForm* w = nullptr;
};

}  // namespace orvel::test
