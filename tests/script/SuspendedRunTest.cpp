// A run that waits for the user without an event loop of its own, on a headless drawing window
// whose site answers later: the run waits at the asking call and ExecuteScript returns; the
// answer, given afterwards, has it go on at once (three inputs one after the other draw their
// line), a box or the user dialog likewise; a pick wait goes on with the drawing window's
// event; a stop while it waits ends it with the call's stop result; a window or a runner that
// goes while it waits ends it without going on; a time slice waits for its goOn.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "../document/ContourFixture.h"
#include "../document/RecordingUi.h"
#include "document/EntityRecords.h"
#include "script/ScriptRunControl.h"

namespace orvel {
namespace suspended_run_test {

// The main window of a run whose user answers later: every question is kept for the test.
struct LaterSite final : ScriptHostSite {
  void AppendEditorLine(const std::string& line) override { lines.push_back(line); }
  Events AwaitEvents() override {
    ++waits;
    return Events::Later;
  }
  void AskInput(const std::string&, const std::string& prompt,
                std::function<void(std::optional<std::string>)> answer) override {
    prompts.push_back(prompt);
    text = std::move(answer);
  }
  void MessageBox(const std::string& message, const std::string&, MsgIcon, MsgButtons, AskerWatch,
                  std::function<void(MsgResult)> answer) override {
    prompts.push_back(message);
    box = std::move(answer);
  }
  void ShowUserDialog(const UserDialog& dialog,
                      std::function<void(bool ok, const UserDialog& entries)> answer) override {
    shown = dialog;
    userDialog = std::move(answer);
  }
  void CancelQuestion() override {
    ++cancels;
    if (closesQuestions && text) text(std::nullopt);
  }

  std::vector<std::string> lines;
  std::vector<std::string> prompts;
  std::function<void(std::optional<std::string>)> text;
  std::function<void(MsgResult)> box;
  std::function<void(bool, const UserDialog&)> userDialog;
  std::optional<UserDialog> shown;
  bool closesQuestions = true;
  int cancels = 0;
  int waits = 0;
};

class SuspendedRunTest : public test::ContourWindowTest {
 protected:
  void SetUp() override {
    ContourWindowTest::SetUp();
    runner = MakeRunner([this] { return window; });
  }
  void TearDown() override {
    runner.reset();
    ContourWindowTest::TearDown();
  }
  std::unique_ptr<ScriptRunner> MakeRunner(std::function<TChildForm*()> active) {
    ScriptRunHooks hooks{std::move(active),
                         [](const std::function<void()>&) { return false; },
                         [this](bool on) {
                           link.scriptRunning = on;
                           runningSeen.push_back(on);
                         },
                         {}};
    hooks.pumpIntervalMs = 0;  // slices end only where the test ends them
    hooks.runEnded = [this](bool ok) { ended.push_back(ok); };
    return std::make_unique<ScriptRunner>(std::move(hooks), &site);
  }
  // Hooks whose slices wait for their goOn, kept in goOns; slices end only where the test ends
  // them.
  ScriptRunHooks SlicingHooks() {
    return ScriptRunHooks{[this] { return window; },
                          [this](std::function<void()> goOn) {
                            goOns.push_back(std::move(goOn));
                            return true;
                          },
                          {}, {}, 0};
  }
  // Starts body between the usual declarations and end; the run then waits.
  void Start(const std::string& body) {
    ASSERT_TRUE(runner->ExecuteScript(
        "var x, y, d1, d2, d3, d4: Double; n, len: Integer; ok: Boolean;\nbegin x := -1; y := -1;\n" + body + "\nend."));
    ASSERT_TRUE(runner->ScriptRunning());
    ASSERT_TRUE(runner->Waiting());
  }

  LaterSite site;
  std::unique_ptr<ScriptRunner> runner;
  std::vector<std::function<void()>> goOns;
  std::vector<bool> runningSeen;
  std::vector<bool> ended;
};

TEST_F(SuspendedRunTest, ThreeInputsAnsweredAfterTheRunReturnedDrawTheirLine) {
  Start("InputFloat('a', x); InputFloat('b', y); InputFloat('c', d1); Line(x, y, d1, 0); Writeln('drawn');");
  EXPECT_EQ(site.prompts, std::vector<std::string>{"a"});
  EXPECT_TRUE(ended.empty()) << "the run has not ended";
  EXPECT_EQ(runningSeen, std::vector<bool>{true});
  const char* answers[] = {"111", "222", "333"};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(site.text);
    const auto answer = std::exchange(site.text, nullptr);
    answer(answers[i]);
    EXPECT_EQ(site.prompts.size(), static_cast<std::size_t>(i < 2 ? i + 2 : 3)) << "the next box opened at once";
  }
  EXPECT_FALSE(runner->ScriptRunning());
  EXPECT_EQ(ended, std::vector<bool>{true});
  EXPECT_EQ(runningSeen, (std::vector<bool>{true, false}));
  EXPECT_EQ(runner->StatusText(), " 正常終了");
  EXPECT_EQ(site.lines, std::vector<std::string>{"drawn"});
  ASSERT_EQ(d().Count(), 1);
  const LineGeometry line = GetLine(d().Geometry(0));
  EXPECT_EQ(line.x1, 111);
  EXPECT_EQ(line.y1, 222);
  EXPECT_EQ(line.x2, 333);
  EXPECT_EQ(line.y2, 0);
  UndoLastGroup(*w);
  EXPECT_TRUE(d().State(0).Erased()) << "the run's entities are one undo step";
}

// A stop while a box is open closes it as its Cancel does, whether the site closes it (and
// answers) or not (the run control answers), and the run stops before its next statement; the
// box's answer that comes afterwards is dropped.
TEST_F(SuspendedRunTest, AStopWhileAnInputWaitsCancelsItAndEndsTheRun) {
  for (const bool siteCloses : {true, false}) {
    SCOPED_TRACE(siteCloses ? "the site closes its box" : "the site cannot close its box");
    site.closesQuestions = siteCloses;
    site.lines.clear();
    ended.clear();
    Start("Writeln('before'); ok := InputFloat('a', x); Writeln('after');");
    const auto late = site.text;
    runner->StopScript();
    EXPECT_FALSE(runner->ScriptRunning());
    EXPECT_EQ(runner->StatusText(), " ユーザーによる停止");
    EXPECT_EQ(site.lines, std::vector<std::string>{"before"}) << "stopped before the next statement";
    EXPECT_EQ(ended, std::vector<bool>{true});
    late("5");
    EXPECT_EQ(ended.size(), 1u);
    EXPECT_EQ(site.lines.size(), 1u);
    EXPECT_FALSE(static_cast<bool>(w->scriptWake)) << "the run's end lets the window go";
  }
  EXPECT_EQ(site.cancels, 2);
}

TEST_F(SuspendedRunTest, BoxesAndTheUserDialogWaitForTheirAnswers) {
  Start("if MsgBox('go?') then Writeln('ok') else Writeln('cancel'); DebInt(42); Writeln('seen');"
        " InitDlg; AddEdit(1, 10, 10, 50, 20, 'x'); if ShowDlg(200, 100, 'T') then Writeln(GetDlgText(1));");
  EXPECT_EQ(site.prompts, std::vector<std::string>{"go?"});
  std::exchange(site.box, nullptr)(MsgResult::Cancel);
  EXPECT_EQ(site.lines, std::vector<std::string>{"cancel"});
  ASSERT_EQ(site.prompts.size(), 2u);
  EXPECT_EQ(site.prompts[1], "42");
  EXPECT_TRUE(runner->Waiting()) << "the value box waits for its OK";
  std::exchange(site.box, nullptr)(MsgResult::Ok);
  ASSERT_TRUE(site.shown.has_value());
  EXPECT_TRUE(runner->Waiting());
  UserDialog entries = *site.shown;
  entries.edits[0].text = "typed";
  std::exchange(site.userDialog, nullptr)(true, entries);
  EXPECT_EQ(site.lines, (std::vector<std::string>{"cancel", "seen", "typed"}));
  EXPECT_EQ(runner->StatusText(), " 正常終了");
}

// A site without boxes of its own asks the run's box as the program's question: the answer,
// at once or given after other events, reaches the script as the box's button would, and the
// program is not held while the question is open.
TEST_F(SuspendedRunTest, TheDefaultSitesBoxIsAQuestionAnsweredAtOnceOrLater) {
  struct BoxlessSite final : ScriptHostSite {
    void AppendEditorLine(const std::string& line) override { lines.push_back(line); }
    std::vector<std::string> lines;
  };
  struct Case {
    const char* name;
    bool later;
    MsgResult answer;
    const char* line;
  };
  const Case cases[] = {
      {"OK at once", false, MsgResult::Ok, "ok"},
      {"Cancel at once", false, MsgResult::Cancel, "cancel"},
      {"OK later", true, MsgResult::Ok, "ok"},
      {"Cancel later", true, MsgResult::Cancel, "cancel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::RecordingUi ui;
    ui.answerLater = c.later;
    if (!c.later) ui.answers.push_back(c.answer);
    BoxlessSite boxless;
    ScriptRunHooks hooks{[this] { return window; }, [](const std::function<void()>&) { return false; }, {}, {}};
    hooks.pumpIntervalMs = 0;
    ScriptRunner run(std::move(hooks), &boxless);
    ASSERT_TRUE(run.ExecuteScript("begin if MsgBox('go?') then Writeln('ok') else Writeln('cancel'); end."));
    if (c.later) {
      ASSERT_EQ(ui.pending.size(), 1u);
      EXPECT_EQ(ui.pending.front().first.text, "go?");
      EXPECT_EQ(ui.pending.front().first.buttons, MsgButtons::OkCancel);
      EXPECT_TRUE(run.Waiting());
      EXPECT_TRUE(boxless.lines.empty());
      Click(10, 10);  // the drawing takes its click meanwhile; the run still waits
      EXPECT_TRUE(run.Waiting());
      ui.AnswerPending(c.answer);
    } else {
      ASSERT_EQ(ui.messages.size(), 1u);
      EXPECT_EQ(ui.messages[0].text, "go?");
    }
    EXPECT_EQ(boxless.lines, std::vector<std::string>{c.line});
    EXPECT_FALSE(run.ScriptRunning());
    EXPECT_EQ(run.StatusText(), " 正常終了");
  }
}

TEST_F(SuspendedRunTest, APickWaitGoesOnWithTheDrawingWindowsEvent) {
  Circle(100, 0, 10);
  const std::int32_t line = Line(0, 0, 30, 40);
  Start("n := GetLineInfo(d1, d2, d3, d4); Writeln(IntToStr(n) + FloatToStrF(' %.1f', d3));"
        " ok := GetPos(x, y); Writeln(FloatToStrF('%.1f ', x) + FloatToStrF('%.1f', y));");
  Click(110, 0);  // a circle: refused by the mask, the wait goes on
  EXPECT_TRUE(runner->Waiting());
  EXPECT_TRUE(site.lines.empty());
  Click(15, 20);
  EXPECT_EQ(site.lines, std::vector<std::string>{std::to_string(line) + " 30.0"});
  EXPECT_TRUE(runner->Waiting()) << "GetPos waits";
  RightClick(25, 35);
  ASSERT_EQ(site.lines.size(), 2u);
  EXPECT_EQ(site.lines[1], "25.0 35.0");
  EXPECT_EQ(runner->StatusText(), " 正常終了");
  EXPECT_EQ(w->pickMask(), 0);
}

TEST_F(SuspendedRunTest, AStopWhileAPickWaitsGivesTheStopResult) {
  Start("Writeln(IntToStr(GetLineInfo(d1, d2, d3, d4))); Writeln('after');");
  runner->StopScript();
  EXPECT_EQ(site.lines, std::vector<std::string>{"-1"});
  EXPECT_EQ(runner->StatusText(), " ユーザーによる停止");
  EXPECT_FALSE(runner->ScriptRunning());
}

// A branch choice of ContSeek's trace, clicked in the drawing, has the run go on.
TEST_F(SuspendedRunTest, ABranchChoiceInTheDrawingEndsContSeeksWait) {
  w->transform().zoom = 2.0;
  Line(0, 0, 20, 0);
  Line(20, 0, 20, 15);
  Line(20, 0, 20, -15);
  Line(20, 15, 0, 0);
  Start("n := ContSeek(len); Writeln(IntToStr(n) + ' ' + IntToStr(len));");
  Click(10, 0.5);
  ASSERT_EQ(w->contourTrace().state, kTraceChoosing);
  EXPECT_TRUE(runner->Waiting());
  Click(21, 10);
  EXPECT_EQ(site.lines, std::vector<std::string>{"2 3"});
  EXPECT_FALSE(runner->ScriptRunning());
}

// The drawing window a run waits for goes away: the run ends as stopped and never goes on into
// the window (a pick, the end of the run's undo group, its prompt and masks).
TEST_F(SuspendedRunTest, AWindowClosedWhileTheRunWaitsEndsIt) {
  auto own = std::make_unique<test::HeadlessWindow>();
  ASSERT_TRUE(own->Create());
  own->form.SetMainWindow(&link);
  runner = MakeRunner([&own]() -> TChildForm* { return own ? &own->form : nullptr; });
  Start("Line(0, 0, 1, 1); ok := GetPos(x, y); Writeln('after');");
  EXPECT_EQ(own->form.drawing().Count(), 1);
  own.reset();
  EXPECT_FALSE(runner->ScriptRunning());
  EXPECT_EQ(runner->StatusText(), " ユーザーによる停止");
  EXPECT_EQ(ended, std::vector<bool>{true});
  EXPECT_EQ(runningSeen, (std::vector<bool>{true, false}));
  EXPECT_TRUE(site.lines.empty());
  runner->StopScript();  // nothing waits any more
  EXPECT_EQ(ended.size(), 1u);
}

// The runner goes (the program closes) while its run waits: the window forgets it and a late
// answer reaches nothing.
TEST_F(SuspendedRunTest, ARunnerGoneWhileItsRunWaitsLeavesNothingBehind) {
  Start("ok := InputFloat('a', x); Writeln('after');");
  EXPECT_TRUE(static_cast<bool>(w->scriptWake));
  const auto late = site.text;
  runner.reset();
  EXPECT_FALSE(static_cast<bool>(w->scriptWake));
  EXPECT_EQ(runningSeen, (std::vector<bool>{true, false}));
  late("1");
  Click(0, 0);
  EXPECT_TRUE(site.lines.empty());
  EXPECT_TRUE(ended.empty());
}

// The end of a time slice has the run wait for the events that came meanwhile: a stop pressed
// then ends it when it goes on, before another statement runs.
TEST_F(SuspendedRunTest, ATimeSliceWaitsForItsGoOn) {
  struct Ticking final : ScriptHostSite {
    void AppendEditorLine(const std::string& line) override {
      if (++lines == 100) runner->EndSlice();
    }
    ScriptRunner* runner = nullptr;
    int lines = 0;
  } ticking;
  ScriptRunner slicing(SlicingHooks(), &ticking);
  ticking.runner = &slicing;
  EXPECT_TRUE(slicing.ExecuteScript("var i: Integer; begin while True do begin Writeln('x'); i := i + 1; end; end."));
  EXPECT_TRUE(slicing.Waiting());
  EXPECT_EQ(ticking.lines, 100);
  ASSERT_EQ(goOns.size(), 1u);
  slicing.StopScript();
  EXPECT_TRUE(slicing.Waiting()) << "the slice's goOn has the run go on";
  goOns[0]();
  EXPECT_FALSE(slicing.ScriptRunning());
  EXPECT_EQ(slicing.StatusText(), " ユーザーによる停止");
  EXPECT_EQ(ticking.lines, 100);
}

// A run that goes on from an answer starts a whole time slice: the time its box waited for the
// answer once ended the slice at the next statement, and the next box opened only after the
// event loop had handed the keys typed on ("222⏎" after "111⏎") to the drawing.
TEST_F(SuspendedRunTest, TheTimeABoxWaitedEndsNoSliceBeforeTheNextBox) {
  ScriptRunner slicing(SlicingHooks(), &site);
  ASSERT_TRUE(slicing.ExecuteScript("var a, b, c: Double; begin if not InputFloat('a', a) then Exit;"
                                    " if not InputFloat('b', b) then Exit; if not InputFloat('c', c) then Exit;"
                                    " Line(a, b, c, 0); end."));
  const char* answers[] = {"111", "222", "333"};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(site.prompts.size(), static_cast<std::size_t>(i + 1)) << "the box opened at once";
    ASSERT_TRUE(site.text);
    slicing.EndSlice();  // the slice's time passed while the box was open
    std::exchange(site.text, nullptr)(answers[i]);
  }
  EXPECT_TRUE(goOns.empty()) << "no slice ended between an answer and the next box";
  EXPECT_FALSE(slicing.ScriptRunning());
  ASSERT_EQ(d().Count(), 1);
  const LineGeometry line = GetLine(d().Geometry(0));
  EXPECT_EQ(line.x1, 111);
  EXPECT_EQ(line.y1, 222);
  EXPECT_EQ(line.x2, 333);
}

// A run's message box put through the program's Ui (the site's own MessageBox) is asked for the
// run's open question: an answer that comes after that question closed (a stop, the run's end)
// or gave way to another reaches nobody; one while it is open reaches the run.
TEST(ScriptSiteQuestion, TheProgramsBoxAnswersOnlyTheQuestionStillOpen) {
  test::RecordingUi later;
  later.answerLater = true;
  ScriptHostSite site;
  ScriptHostState state;
  struct Case {
    const char* name;
    std::function<void()> between;
    bool answered;
  };
  const Case cases[] = {
      {"still open", [] {}, true},
      {"closed", [&] { CloseQuestion(state); }, false},
      {"another opened", [&] { OpenQuestion(state, ScriptQuestion::Kind::Text); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenQuestion(state, ScriptQuestion::Kind::Message);
    std::optional<MsgResult> got;
    site.MessageBox("t", "c", MsgIcon::Question, MsgButtons::YesNo, state.questionLife,
                    [&got](MsgResult r) { got = r; });
    ASSERT_EQ(later.pending.size(), 1u);
    c.between();
    later.AnswerPending(MsgResult::Yes);
    EXPECT_EQ(got.has_value(), c.answered);
  }
}

}  // namespace suspended_run_test
}  // namespace orvel
