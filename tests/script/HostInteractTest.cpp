// The interaction and user-dialog host functions on a headless drawing window: the pick waits
// take clicks fed through the window's input while the script waits (a stop request ends them
// with their "nothing" answer), the contour pick, the input boxes, entity inspection and change
// by index, the trap walk, and the user dialog's model.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>

#include "../document/ContourFixture.h"
#include "platform/Encoding.h"
#include "script/ScriptRunControl.h"

namespace orvel {
namespace host_interact_test {

// The main window of a run: the queued actions are what the user does while a wait is on.
struct TestSite final : ScriptHostSite {
  void AppendEditorLine(const std::string& line) override { lines.push_back(line); }
  Events AwaitEvents() override {
    ++waits;
    if (actions.empty()) return Events::None;
    std::function<void()> next = std::move(actions.front());
    actions.pop_front();
    next();
    return Events::Delivered;
  }
  void AskInput(const std::string& caption, const std::string& prompt,
                std::function<void(std::optional<std::string>)> answer) override {
    prompts.push_back(prompt);
    if (inputs.empty()) return answer(std::nullopt);
    std::optional<std::string> r = inputs.front();
    inputs.pop_front();
    answer(r);
  }
  void ShowUserDialog(const UserDialog& dialog,
                      std::function<void(bool ok, const UserDialog& entries)> answer) override {
    shown = dialog;
    UserDialog entries = dialog;
    const bool ok = dialogAnswer ? dialogAnswer(entries) : false;
    answer(ok, entries);
  }
  std::string ScriptFolder() const override { return folder; }

  std::vector<std::string> lines;
  std::deque<std::function<void()>> actions;
  std::deque<std::optional<std::string>> inputs;
  std::vector<std::string> prompts;
  std::function<bool(UserDialog&)> dialogAnswer;
  std::optional<UserDialog> shown;
  std::string folder;
  int waits = 0;
};

class HostInteractTest : public test::ContourWindowTest {
 protected:
  void SetUp() override {
    ContourWindowTest::SetUp();
    TheCurrentAttributes() = CurrentAttributes{};
    runner = std::make_unique<ScriptRunner>(
        ScriptRunHooks{[this] { return window; }, {}, [this](bool on) { link.scriptRunning = on; }, {}}, &site);
  }
  void TearDown() override {
    runner.reset();
    TheCurrentAttributes() = CurrentAttributes{};
    ContourWindowTest::TearDown();
  }
  // Runs body between a declaration of the usual variables and end.
  std::vector<std::string> Run(const std::string& body) {
    site.lines.clear();
    EXPECT_TRUE(runner->ExecuteScript(
        "var x, y, d1, d2, d3, d4, d5: Double; n, t, len, a, b, c: Integer; ok: Boolean; s: String;\n"
        "begin x := -1; y := -1; t := -7; len := -7;\n" + body + "\nend."))
        << runner->StatusText();
    return site.lines;
  }
  void Then(std::function<void()> action) { site.actions.push_back(std::move(action)); }
  void Stop() { Then([this] { runner->StopScript(); }); }
  std::unique_ptr<ScriptRunner> runner;
  TestSite site;
};

constexpr const char* kPrintXY = "Writeln(FloatToStrF('%.4f', x) + ' ' + FloatToStrF('%.4f', y));";

TEST_F(HostInteractTest, GetPosAnswersEachAcceptedInput) {
  Line(10, 10, 50, 10);
  struct Case {
    const char* name;
    std::function<void()> act;
    std::string expected;
  };
  const Case cases[] = {
      {"right click: the cursor point", [this] { RightClick(30, 40); }, "TRUE 30.0000 40.0000"},
      {"click on a line near its end: the end", [this] { Click(47, 10.2); }, "TRUE 50.0000 10.0000"},
      {"shift-click on a line: its midpoint",
       [this] { headless->screen.shift = true; Click(47, 10.2, {true, false, false}); },
       "TRUE 30.0000 10.0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Then(c.act);
    const auto out = Run(std::string("ok := GetPos(x, y); if ok then s := 'TRUE' else s := 'FALSE';"
                                     " Writeln(s + ' ' + FloatToStrF('%.4f', x) + ' ' + FloatToStrF('%.4f', y));"));
    headless->screen.shift = false;
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], c.expected);
    EXPECT_EQ(window->pickMask(), 0) << "the run's end clears the mask";
  }
}

TEST_F(HostInteractTest, HitGivesKindAndGeometryWithArcAnglesInDegrees) {
  const std::int32_t arc = Arc(0, 0, 10, 0, 1.5707963267948966);
  const std::int32_t point = d().AddPoint(true, 40, 40);
  Then([this] { Click(10 * 0.7071067811865476, 10 * 0.7071067811865476); });
  auto out = Run("n := Hit(t, d1, d2, d3, d4, d5); Writeln(IntToStrF('%d', n) + ' ' + IntToStrF('%d', t) + ' ' +"
                 " FloatToStrF('%.3f ', d3) + FloatToStrF('%.3f ', d4) + FloatToStrF('%.3f', d5));");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], std::to_string(arc) + " 3 10.000 0.000 90.000");
  Then([this] { Click(40, 40); });
  out = Run("n := Hit(t, d1, d2, d3, d4, d5); Writeln(IntToStrF('%d', n) + ' ' + IntToStrF('%d', t) + ' ' +"
            " FloatToStrF('%.1f ', d1) + FloatToStrF('%.1f ', d2) + FloatToStrF('%.1f', d3));");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], std::to_string(point) + " 0 40.0 40.0 0.0");
}

TEST_F(HostInteractTest, AStopDuringGetLineInfoGivesMinusOneAndStopsTheRun) {
  Circle(0, 0, 10);
  Then([this] { Click(10, 0); });  // a circle: refused by the mask, the wait goes on
  Stop();
  site.lines.clear();
  ASSERT_TRUE(runner->ExecuteScript(
      "var x1, y1, x2, y2: Double; begin Writeln(IntToStrF('%d', GetLineInfo(x1, y1, x2, y2)));"
      " Writeln('after'); end."));
  EXPECT_EQ(site.lines, std::vector<std::string>{"-1"}) << "the run stops before the next statement";
  EXPECT_EQ(runner->StatusText(), " ユーザーによる停止");
  EXPECT_EQ(site.waits, 2);
}

TEST_F(HostInteractTest, GetLineInfoAndGetArcInfoOfTheirKinds) {
  const std::int32_t line = Line(0, 0, 30, 40);
  const std::int32_t circle = Circle(100, 0, 10);
  Then([this] { Click(15, 20); });
  auto out = Run("n := GetLineInfo(d1, d2, d3, d4); Writeln(IntToStrF('%d ', n) + FloatToStrF('%.1f ', d1) +"
                 " FloatToStrF('%.1f ', d2) + FloatToStrF('%.1f ', d3) + FloatToStrF('%.1f', d4));");
  EXPECT_EQ(out, std::vector<std::string>{std::to_string(line) + " 0.0 0.0 30.0 40.0"});
  Then([this] { Click(110, 0); });
  out = Run("n := GetArcInfo(d1, d2, d3, d4, d5); Writeln(IntToStrF('%d ', n) + FloatToStrF('%.1f ', d3) +"
            " FloatToStrF('%.1f ', d4) + FloatToStrF('%.1f', d5));");
  EXPECT_EQ(out, std::vector<std::string>{std::to_string(circle) + " 10.0 0.0 360.0"});
}

// A script works on the drawing window it runs in: the cursor point it reads and the contour
// list it fills are that window's, whatever another window's mouse or contour does meanwhile
// (with one program-wide cursor and list, the other window's mouse answered GetMousePos and a
// ContSeek replaced the other window's contour).
TEST_F(HostInteractTest, AScriptReadsItsOwnWindowsCursorAndFillsItsOwnContourList) {
  test::HeadlessWindow other;
  ASSERT_TRUE(other.Create());
  ContourSegment kept;
  kept.kind = kSegmentLine;
  kept.entity = 7;
  other.form.contourList().Append(kept);
  const std::int32_t circle = Circle(100, 0, 10);

  const auto [px, py] = Pixel(30, 40);
  w->input().MouseMove({}, px, py, false);
  const Point2 own = w->session().cursorPoint;
  const ScreenPoint elsewhere = WorldToScreen(other.form.transform(), -50, -60);
  other.form.input().MouseMove({}, TruncPixel(elsewhere.x), TruncPixel(elsewhere.y), false);
  ASSERT_NE(other.form.session().cursorPoint, own);
  auto out = Run(std::string("GetMousePos(x, y); ") + kPrintXY);
  char expected[64];
  std::snprintf(expected, sizeof expected, "%.4f %.4f", own.x, own.y);
  EXPECT_EQ(out, std::vector<std::string>{expected});

  Then([this] { Click(110, 0); });
  out = Run("n := ContSeek(len); Writeln(IntToStrF('%d ', n) + IntToStrF('%d', len));");
  EXPECT_EQ(out, std::vector<std::string>{"3 1"});
  ASSERT_EQ(w->contourList().Count(), 1);
  EXPECT_EQ(w->contourList()[0].entity, circle);
  ASSERT_EQ(other.form.contourList().Count(), 1);
  EXPECT_EQ(other.form.contourList()[0].entity, 7);
}

TEST_F(HostInteractTest, ContSeekOnACircleAndOnARectangle) {
  const std::int32_t circle = Circle(100, 0, 10);
  Rectangle(0, 0, 40, 20);
  Then([this] { Click(110, 0); });
  auto out = Run("n := ContSeek(len); a := ContInfo(0, t, d1, d2, d3, d4, d5);"
                 " Writeln(IntToStrF('%d ', n) + IntToStrF('%d ', len) + IntToStrF('%d ', t) + IntToStrF('%d ', a) +"
                 " FloatToStrF('%.1f ', d4) + FloatToStrF('%.1f', d5));");
  EXPECT_EQ(out, std::vector<std::string>{"3 1 4 " + std::to_string(circle) + " 0.0 360.0"});
  Then([this] { Click(20, 0.5); });  // inside the rectangle, on its bottom side
  out = Run("n := ContSeek(len); a := ContInfo(len, t, d1, d2, d3, d4, d5);"
            " Writeln(IntToStrF('%d ', n) + IntToStrF('%d ', len) + IntToStrF('%d', a));");
  EXPECT_EQ(out, std::vector<std::string>{"2 4 -1"});
  Stop();
  out = Run("Writeln(IntToStrF('%d', ContSeek(len))); Writeln(IntToStrF('%d', len));");
  EXPECT_EQ(out, std::vector<std::string>{"0"}) << "a stop answers 0 and ends the run";
}

// A branch choice during ContSeek (a click, or Esc) belongs to the waiting script: the current
// command, which a script run leaves in its step, is handed nothing. Pinned fault: the click
// continued the trace and was also dispatched to the command as a contour-direction event.
TEST_F(HostInteractTest, ABranchChoiceDuringContSeekReachesOnlyTheScript) {
  w->transform().zoom = 2.0;
  Line(0, 0, 20, 0);
  Line(20, 0, 20, 15);
  Line(20, 0, 20, -15);
  Line(20, 15, 0, 0);  // closes the upper branch back to the start
  test::RecordingCommand command;
  StartCommand(*w, test::RecordingCommand::kCode);
  struct Case {
    const char* name;
    std::function<void()> choose;
    const char* expected;
  };
  const Case cases[] = {
      {"a click on the upper branch closes the contour", [this] { Click(21, 10); }, "2 3"},
      {"Esc abandons the choice", [this] { Key(InputKey::Escape); }, "0 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    command.events.clear();
    Then([this] { Click(10, 0.5); });
    Then([this, &c] {
      ASSERT_EQ(w->contourTrace().state, kTraceChoosing);
      c.choose();
    });
    const auto out = Run("n := ContSeek(len); Writeln(IntToStrF('%d ', n) + IntToStrF('%d', len));");
    EXPECT_EQ(out, std::vector<std::string>{c.expected});
    EXPECT_TRUE(command.events.empty()) << "the command was handed event " << command.events.front();
  }
}

TEST_F(HostInteractTest, InputBoxesConvertOrRefuse) {
  struct Case {
    std::optional<std::string> answer;
    std::string expected;
  };
  const Case cases[] = {{"12", "TRUE 12"}, {"abc", "TRUE 0"}, {"70000", "TRUE 0"}, {std::nullopt, "FALSE -7"}};
  for (const Case& c : cases) {
    site.inputs.push_back(c.answer);
    const auto out = Run("n := -7; ok := InputInt('width', n); if ok then s := 'TRUE' else s := 'FALSE';"
                         " Writeln(s + ' ' + IntToStrF('%d', n));");
    EXPECT_EQ(out, std::vector<std::string>{c.expected}) << c.answer.value_or("cancel");
  }
  EXPECT_EQ(site.prompts.back(), "width");
  site.inputs = {"2.5", "x1", "文字"};
  const auto out = Run("d1 := 7; ok := InputFloat('', d1); Writeln(FloatToStrF('%.1f', d1));"
                       " ok := InputFloat('', d1); if not ok then Writeln(FloatToStrF('%.1f', d1));"
                       " ok := InputStr('', s); Writeln(s);");
  EXPECT_EQ(out, (std::vector<std::string>{"2.5", "2.5", Utf8ToCp932("文字")}));
}

TEST_F(HostInteractTest, AttributeGettersRefuseWhatIsNoShape) {
  const std::int32_t line = Line(0, 0, 10, 0);
  d().Header(line).SetPen(4);
  d().Header(line).SetThick(true);
  d().Header(line).SetLineType(2);
  const std::int32_t point = d().AddPoint(true, 5, 5);
  const std::int32_t ids[] = {line, point, d().Count(), -1};
  const std::string expected[] = {"2 2 5", "0 0 0", "0 0 0", "0 0 0"};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string id = std::to_string(ids[i]);
    const auto out = Run("Writeln(IntToStrF('%d ', GetLineType(" + id + ")) + IntToStrF('%d ', GetLineWidth(" + id +
                         ")) + IntToStrF('%d', GetPenNo(" + id + ")));");
    EXPECT_EQ(out, std::vector<std::string>{expected[i]}) << id;
  }
}

TEST_F(HostInteractTest, SetEntitieAndSetAttribChangeWithinTheirBounds) {
  const std::int32_t arc = Arc(0, 0, 10, 0.5, 2.0);
  const EntityGeometry before = d().Geometry(arc);
  const std::string id = std::to_string(arc);
  Run("ok := GetEntitie(" + id + ", t, a, b, c, d1, d2, d3, d4, d5); Writeln(FloatToStrF('%.4f', d4));"
      " ok := SetEntitie(" + id + ", a, b, c, d1, d2, d3, d4, d5);");
  EXPECT_EQ(site.lines, std::vector<std::string>{"28.6479"});
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(d().Geometry(arc).D(i), before.D(i), 1e-12) << i;
  EXPECT_TRUE(window->modified) << "a changed entity makes the drawing unsaved";

  struct Case {
    std::string call;
    bool result, thick;
    int pen, lineType;
    double radius;
  };
  const Case cases[] = {
      {"SetAttrib(" + id + ", 1, 3, 2)", true, true, 2, 1, 10},
      {"SetAttrib(" + id + ", 1, -3, 1)", true, false, 2, 1, 10},
      {"SetAttrib(" + id + ", 1, 3, 3)", true, false, 0, 0, 10},   // width 3: no change
      {"SetAttrib(" + id + ", 6, 3, 1)", true, false, 0, 0, 10},   // line type 6 only by SetLineType
      {"SetEntitie(" + id + ", 0, 0, 2, 1, 2, 5, 0, 360)", true, true, 15, 0, 5},
      {"SetEntitie(" + id + ", 0, 1, 1, 1, 2, 0, 0, 90)", false, false, 0, 0, 10},  // no radius: unchanged
      {"SetAttrib(" + std::to_string(d().Count()) + ", 0, 1, 1)", false, false, 0, 0, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    d().Header(arc).SetPen(0), d().Header(arc).SetThick(false), d().Header(arc).SetLineType(0);
    d().Geometry(arc) = before;
    const auto out = Run("ok := " + c.call + "; if ok then Writeln('T') else Writeln('F');");
    EXPECT_EQ(out, std::vector<std::string>{c.result ? "T" : "F"});
    EXPECT_EQ(d().Header(arc).Thick(), c.thick);
    EXPECT_EQ(d().Header(arc).Pen(), c.pen);
    EXPECT_EQ(d().Header(arc).LineType(), c.lineType);
    EXPECT_DOUBLE_EQ(d().Geometry(arc).D(2), c.radius);
  }
  Run("ok := SetEntitie(" + id + ", 0, 1, 1, 1, 2, 5, 0, 360);");
  EXPECT_NEAR(d().Geometry(arc).D(4), 6.283185307179586, 1e-12) << "360 degrees stays a full turn";
}

TEST_F(HostInteractTest, PerAttributeSettersAndTheirRanges) {
  const std::int32_t line = Line(0, 0, 10, 0);
  const std::string id = std::to_string(line);
  Run("SetLineType(" + id + ", 6); SetPenNo(" + id + ", 16); SetLineWidth(" + id + ", 2);");
  EXPECT_EQ(d().Header(line).LineType(), kLineConstruction);
  EXPECT_EQ(d().Header(line).Pen(), 15);
  EXPECT_TRUE(d().Header(line).Thick());
  Run("SetLineType(" + id + ", 7); SetPenNo(" + id + ", 17); SetPenNo(" + id + ", 0); SetLineWidth(" + id + ", 3);");
  EXPECT_EQ(d().Header(line).LineType(), kLineConstruction);
  EXPECT_EQ(d().Header(line).Pen(), 15);
  EXPECT_TRUE(d().Header(line).Thick());
  Run("SetPenNo(" + id + ", 3);");
  UndoLastGroup(*window);
  EXPECT_EQ(d().Header(line).Pen(), 2) << "the change is not in the journal";
}

TEST_F(HostInteractTest, TheTrapWalkStaysOnTheCurrentPage) {
  enum Kind { Walked, Untrapped, OtherPage, Erased };
  const Kind kinds[] = {Walked, Untrapped, OtherPage, Walked, Erased, Walked};
  std::vector<std::string> expected;
  for (int i = 0; i < 6; ++i) {
    const std::int32_t id = Line(0, i, 10, i);
    d().State(id).Set(EntityState::kTrapped, kinds[i] != Untrapped);
    if (kinds[i] == OtherPage) d().Header(id).SetPage(3);
    if (kinds[i] == Erased) d().State(id).Set(EntityState::kErased, true);
    if (kinds[i] == Walked) expected.push_back(std::to_string(id));
  }
  expected.push_back("-1");
  expected.push_back("-1");
  const auto out = Run("n := FindTrapFirst; while n >= 0 do begin Writeln(IntToStrF('%d', n)); n := FindTrapNext; end;"
                       " Writeln(IntToStrF('%d', n)); Writeln(IntToStrF('%d', FindTrapNext));");
  EXPECT_EQ(out, expected);
}

TEST_F(HostInteractTest, UserDialogControlsAndLayout) {
  UserDialog seen;
  site.dialogAnswer = [&seen](UserDialog& dlg) {
    seen = dlg;
    dlg.edits[2].text = "12";
    dlg.checkBoxes[0].checked = true;
    return true;
  };
  const auto out = Run(
      "InitDlg; AddLabel(10, 10, 80, 20, 'a'); AddLabel(10, 40, 80, 20, 'b'); AddLabel(10, 70, 80, 20, 'c');"
      " AddEdit(5, 100, 40, 60, 20, 'x'); AddEdit(3, 100, 10, 60, 20, ''); AddEdit(21, 0, 0, 1, 1, 'no');"
      " AddCheckBox(1, 10, 100, False, 'abc'); AddCheckBox(11, 10, 100, True, 'no');"
      " ok := ShowDlg(300, 200, 'T');"
      " if ok then Writeln(GetDlgText(3) + '|' + GetDlgText(5) + '|' + GetDlgText(0) + '|' + GetDlgText(21));"
      " if CheckBoxChecked(1) and not CheckBoxChecked(11) then Writeln('checked');"
      " AddEdit(3, 100, 10, 60, 20, ''); Writeln(GetDlgText(3));");
  EXPECT_EQ(out, (std::vector<std::string>{"12|x||", "checked", "12"}));
  EXPECT_EQ(seen.caption, std::string(kUserDialogCaptionPrefix) + "T");
  EXPECT_EQ(seen.OkButton().left, 100);
  EXPECT_EQ(seen.OkButton().top, 168);
  EXPECT_EQ(seen.CancelButton().left, 200);
  EXPECT_EQ(seen.Bevel().width, 284);
  EXPECT_EQ(seen.Bevel().height, 150);
  EXPECT_EQ(seen.FocusedEdit(), 2) << "edit box 3 is the lowest shown";
  EXPECT_EQ(seen.checkBoxes[0].width, 7 * 3 + 17);
  int shownLabels = 0;
  for (const UserDialogControl& l : seen.labels) shownLabels += l.visible ? 1 : 0;
  EXPECT_EQ(shownLabels, 3);
  EXPECT_EQ(seen.labels[2].text, "c");
  EXPECT_EQ(ui.beeps, 1) << "edit box 21";
}

TEST_F(HostInteractTest, TheTwentyFirstLabelBeepsAndInitDlgStartsAgain) {
  Run("for n := 1 to 22 do AddLabel(0, n, 10, 10, 'L'); InitDlg; AddLabel(0, 0, 10, 10, 'again');");
  EXPECT_EQ(ui.beeps, 2);
  EXPECT_EQ(runner->HostState().dialog.labels[0].text, "again");
  EXPECT_FALSE(runner->HostState().dialog.labels[1].visible);
}

TEST_F(HostInteractTest, AMissingPictureIsReportedAndUsesNoSlot) {
  site.folder = folder.string();
  std::ofstream(folder / "pic.bmp") << "BM";
  Run("AddImage(1, 2, 'none.bmp'); AddImage(5, 6, 'pic.bmp');");
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "ファイル " + (folder / "none.bmp").string() + " が見つかりません。");
  EXPECT_EQ(runner->HostState().imageCount, 1);
  EXPECT_EQ(runner->HostState().dialog.images[0].left, 5);
  EXPECT_EQ(runner->HostState().dialog.images[0].text, (folder / "pic.bmp").string());
}

}  // namespace host_interact_test
}  // namespace orvel
