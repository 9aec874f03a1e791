// A headless drawing window for the Text and Symbol page commands: the document tests' window
// with the pages' step functions registered and event helpers that feed a step as the input
// logic would (typed pairs, numbers and texts, right clicks, picks, yes/no answers): the input
// goes into the window's session and the event carries it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "WindowFixture.h"
#include "annotation/NoteSteps.h"
#include "annotation/TextPageCommands.h"
#include "document/CommandFramework.h"
#include "document/DocumentTolerance.h"
#include "document/RunState.h"
#include "document/UndoJournal.h"

namespace orvel::test {

class AnnotationTest : public WindowTest {
 public:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterTextPageCommands();
    TheRunState().textSize = 3.5;
  }

  RunState& rs() { return TheRunState(); }
  CommandSession& session() { return window->session(); }
  NoteUnit& noteUnit() { return session().StepState<NoteUnit>(); }
  void Start(std::int32_t code) { StartCommand(*window, code); }
  void Event(CommandEventKind kind) { DispatchCommandEvent(*window, kind); }
  /// A typed X,Y pair (event 0 at that cursor point).
  void Point(double x, double y) {
    session().cursorPoint = {x, y};
    Event(kEventTyped);
  }
  void RightClick(double x, double y) {
    session().cursorPoint = {x, y};
    Event(kEventRightClick);
  }
  void Number(double v) { DispatchCommandEvent(*window, TypedEvent(*window, kEventTyped, v)); }
  /// A confirmed text (CP932 bytes).
  void Text(const std::string& text) { DispatchCommandEvent(*window, TypedEvent(*window, kEventTyped, 0, text)); }
  /// A click that picked entity index with the cursor at (x, y).
  void Pick(std::int32_t index, double x = 0, double y = 0) {
    session().cursorPoint = {x, y};
    window->pickedEntity = index;
    Event(kEventEntityPicked);
  }

  /// The annotation's words as floats, from word first on.
  float W(std::int32_t index, int word) { return drawing().Geometry(index).F(word); }
  std::int32_t I(std::int32_t index, int word) { return drawing().Geometry(index).I(word); }
  const std::string& PoolText(std::int32_t index, int word) {
    return drawing().GetPoolString(I(index, word));
  }
  std::string LastMessage() const { return ui.messages.empty() ? "" : ui.messages.back().text; }
  int UndoGroups() const { return TheUndoLog().undoGroups; }
};

}  // namespace orvel::test
