// A headless drawing window with the Dim page's commands entered, and the events a user gives
// them: picks of entities (with the cursor point and Shift), Ctrl+click points, typed pairs
// and right clicks, each carrying the cursor point it puts in the window's session. Dimension
// texts are read back as UTF-8.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../document/WindowFixture.h"
#include "annotation/DimPageCommands.h"
#include "document/CommandFramework.h"
#include "document/QuestionTicket.h"
#include "document/RunState.h"
#include "document/UndoJournal.h"
#include "platform/Encoding.h"

namespace orvel::test {

/// A main window whose DimSetCenterBtn the test presses, and whose dimension editor it plays:
/// answered at once, or, while later is set, with the question's handler kept for the test.
struct DimLink : ScriptedLink {
  bool DimSetCenterDown() const override { return centred; }
  std::optional<QuestionAnswer> Put(TChildForm& form, const Question& q, AnswerHandler then) override {
    if (q.kind != QuestionKind::DimensionEdit) return ScriptedLink::Put(form, q, std::move(then));
    ++editorShown;
    if (later) {
      question = std::move(then);
      return std::nullopt;
    }
    return AnswerOk(editor && editor(form, q.entity));
  }
  bool centred = false;
  int editorShown = 0;
  std::function<bool(TChildForm&, std::int32_t)> editor;
  bool later = false;
  AnswerHandler question;
};

class DimCommandTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    RegisterDimPageCommands();
    window->SetMainWindow(&link);
    RunState& rs = TheRunState();
    rs.dimPrecision = 0;
    rs.falseScale = 1.0;
  }
  void TearDown() override {
    TheRunState().dimPrecision = 0;
    TheRunState().falseScale = 1.0;
    WindowTest::TearDown();
  }

  void Start(std::int32_t code) { StartCommand(*window, code); }
  /// A left click that picked entity index at (x, y).
  void Pick(std::int32_t index, double x, double y, bool shift = false) {
    headless->screen.shift = shift;
    window->pickedEntity = index;
    window->session().cursorPoint = {x, y};
    DispatchCommandEvent(*window, kEventEntityPicked);
    headless->screen.shift = false;
  }
  /// A Ctrl+click that snapped to (x, y).
  void Snap(double x, double y) {
    window->session().cursorPoint = {x, y};
    DispatchCommandEvent(*window, kEventIntersection);
  }
  /// A right click (or a typed pair) at (x, y).
  void Place(double x, double y) {
    window->session().cursorPoint = {x, y};
    DispatchCommandEvent(*window, kEventRightClick);
  }

  int Step() const { return window->session().step; }
  std::int32_t Last() { return drawing().Count() - 1; }
  int Kind(std::int32_t i) { return drawing().Header(i).Type(); }
  const EntityGeometry& G(std::int32_t i) { return drawing().Geometry(i); }
  /// The pool text of word w of entity i, as UTF-8.
  std::string Text(std::int32_t i, int w) {
    return Cp932ToUtf8(drawing().GetPoolString(G(i).I(w)));
  }
  std::string LastMessage() const { return ui.messages.empty() ? "" : ui.messages.back().text; }
  const std::string& Prompt() const { return window->prompt(); }
  int UndoGroups() const { return TheUndoLog().undoGroups; }

  DimLink link;
};

}  // namespace orvel::test
