// The script window's run control on a headless drawing window: the status texts of a normal
// end, a stop and an error with its caret offset; a run's entities as one undo step; a second
// run from a reset state; re-entrant runs refused; host functions registered afresh per run,
// found in any letter case, with the first registration of a name winning.
#include <gtest/gtest.h>

#include "../document/WindowFixture.h"
#include "document/WindowInput.h"
#include "platform/Encoding.h"
#include "script/ScriptRunControl.h"

namespace orvel {
namespace run_control_test {

struct EditorPane : ScriptHostSite {
  void AppendEditorLine(const std::string& line) override { lines.push_back(line); }
  void InitEditor(const std::string& caption) override {
    lines.clear();
    this->caption = caption;
  }
  std::vector<std::string> lines;
  std::string caption;
};

class RunControlTest : public test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    runner = std::make_unique<ScriptRunner>(
        ScriptRunHooks{[this] { return window; },
                       [this](const std::function<void()>&) {
                         if (pump) pump();
                         return false;
                       },
                       [this](bool running) { runningSeen.push_back(running); },
                       [this] { ++dialogResets; }},
        &pane);
  }
  std::int32_t LiveLines() const {
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < window->drawing().Count(); ++i) {
      if (!window->drawing().State(i).Erased()) ++n;
    }
    return n;
  }

  EditorPane pane;
  std::function<void()> pump;
  std::vector<bool> runningSeen;
  int dialogResets = 0;
  std::unique_ptr<ScriptRunner> runner;
};

TEST_F(RunControlTest, ANormalEndShowsItsTextAndTheLinesUndoAsOneStep) {
  window->drawing().AddLine(false, 0, 0, 0, 50);  // drawn before: stays after the undo
  EXPECT_TRUE(runner->ExecuteScript(
      "begin Line(0, 0, 10, 0); LINE(10, 0, 10, 10); line(10, 10, 0, 0); Writeln('drawn'); end."));
  EXPECT_EQ(runner->StatusText(), " 正常終了");
  EXPECT_EQ(LiveLines(), 4);
  EXPECT_EQ(pane.lines, std::vector<std::string>{"drawn"});
  EXPECT_EQ(runningSeen, (std::vector<bool>{true, false}));
  UndoLastGroup(*window);
  EXPECT_EQ(LiveLines(), 1);
  EXPECT_FALSE(window->drawing().State(0).Erased());
}

TEST_F(RunControlTest, AStopDuringALoopShowsTheUsersStopAndCountsAsSuccess) {
  pump = [this] { runner->StopScript(); };
  EXPECT_TRUE(runner->ExecuteScript("var i: Integer; begin while True do i := i + 1; end."));
  EXPECT_EQ(runner->StatusText(), " ユーザーによる停止");
  EXPECT_FALSE(runner->ErrorPos());
  EXPECT_FALSE(runner->ScriptRunning());
}

static_assert(kPumpIntervalMs <= 100, "the stop button acts within 0.1 s");

// The messages are processed at the first statement after the timer has said so, and not at
// the statements in between (reading the clock at every statement cost most of a tight loop's
// time), so a stop pressed then ends the run before another statement runs.
TEST_F(RunControlTest, TheStopButtonActsAtTheFirstStatementAfterTheTimer) {
  struct Ticking : EditorPane {
    void AppendEditorLine(const std::string& line) override {
      lines.push_back(line);
      if (lines.size() == 1000) runner->EndSlice();  // the timer's interval has passed
      if (lines.size() == 5000) runner->StopScript();   // a runner that never pumps ends too
    }
    ScriptRunner* runner = nullptr;
  } ticking;
  int pumps = 0;
  ScriptRunner manual(
      ScriptRunHooks{[this] { return window; },
                     [&](const std::function<void()>&) {
                       ++pumps;
                       ticking.runner->StopScript();
                       return false;
                     },
                     {}, {}, 0},
      &ticking);
  ticking.runner = &manual;
  EXPECT_TRUE(manual.ExecuteScript("var i: Integer; begin while True do begin Writeln('x'); i := i + 1; end; end."));
  EXPECT_EQ(manual.StatusText(), " ユーザーによる停止");
  EXPECT_EQ(pumps, 1);
  EXPECT_EQ(ticking.lines.size(), 1000u);
}

TEST_F(RunControlTest, ASyntaxErrorShowsItsTextSelectsItsOffsetAndBeeps) {
  std::string text = "begin\r\n  Writeln('a')\r\n  Writeln('b');\r\nend.";
  EXPECT_FALSE(runner->ExecuteScript(text));
  EXPECT_EQ(runner->StatusText(), " ; が必要です");
  ASSERT_TRUE(runner->ErrorPos());
  EXPECT_EQ(*runner->ErrorPos(), text.find("Writeln('b')"));
  EXPECT_EQ(ui.beeps, 1);
}

TEST_F(RunControlTest, ErrorTextsOfTheStatusBar) {
  struct Case {
    const char* text;
    const char* status;
  };
  const Case cases[] = {
      {"uses Graphics; begin end.", " 読込不可プロパティ"},
      {"procedure R; begin R; end; begin R; end.", " メモリー不足"},
      {"begin Zork; end.", " 未定義の識別子: Zork"},
      {"var z: Integer; begin z := 0; z := 1 div z; end.", " 零での除算が発生します"},
      {"begin raise Exception.Create('中止'); end.", " 中止"},
      // The library's own run errors are in the program's words too: they stood in English
      // among the Japanese texts of the status bar.
      {"var i: Integer; begin i := StrToInt('12x'); end.", " '12x' は整数ではありません"},
      {"var r: Double; begin r := StrToFloat('図'); end.", " '図' は実数ではありません"},
      {"var r: Double; begin r := Sqrt(-1); end.", " 浮動小数点演算が不正です"},
      {"var s: String; begin s := FloatToStrF('%d', 1.5); end.", " 書式 '%d' が不正か、引数に合いません"},
      {"var d: Double; begin d := EncodeDate(2024, 13, 1); end.", " 日付の値が不正です"},
      {"var d: Double; begin d := EncodeTime(24, 0, 0, 0); end.", " 時刻の値が不正です"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(runner->ExecuteScript(Utf8ToCp932(c.text)));
    EXPECT_EQ(runner->StatusText(), c.status) << c.text;
  }
}

TEST_F(RunControlTest, ASecondRunStartsFromAResetState) {
  window->scriptEvent = kScriptEventStop;  // a stop request left from before
  ASSERT_TRUE(runner->ExecuteScript("begin Rotation(10, 10, 90); Line(20, 10, 30, 10); end."));
  EXPECT_EQ(runner->StatusText(), " 正常終了");
  const LineGeometry first = GetLine(window->drawing().Geometry(0));
  EXPECT_NEAR(first.x1, 10, 1e-9);
  EXPECT_NEAR(first.y1, 20, 1e-9);
  runner->HostState().trapIndex = 7;
  ASSERT_TRUE(runner->ExecuteScript("begin Line(20, 10, 30, 10); end."));
  const LineGeometry second = GetLine(window->drawing().Geometry(1));
  EXPECT_EQ(second.x1, 20);
  EXPECT_EQ(second.y1, 10);
  EXPECT_EQ(runner->HostState().trapIndex, -1);
  EXPECT_EQ(dialogResets, 2);
  EXPECT_EQ(window->pickMask(), 0);
  EXPECT_EQ(window->inputFlags(), 0);
}

TEST_F(RunControlTest, ARunStartedDuringARunIsRefused) {
  bool refused = false;
  pump = [&] {
    if (!refused) refused = runner->ExecuteScript("begin Line(0, 0, 5, 5); end.");
    runner->StopScript();
  };
  EXPECT_TRUE(runner->ExecuteScript("var i: Integer; begin while True do i := i + 1; end."));
  EXPECT_TRUE(refused);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(window->drawing().Count(), 0);
  EXPECT_EQ(runner->StatusText(), " ユーザーによる停止");
}

TEST_F(RunControlTest, HostFunctionsAreRegisteredAfreshAtEveryCompilation) {
  for (int run = 0; run < 2; ++run) {
    EXPECT_TRUE(runner->ExecuteScript("begin if not IsNumeric('5') then Writeln('no'); end."));
    EXPECT_EQ(runner->Engine().FunctionCount(), HostFunctionTable().size());
  }
  EXPECT_EQ(pane.lines, (std::vector<std::string>{"no", "no"}));
  EXPECT_EQ(HostFunctionTable().size(), 90u);
}

TEST_F(RunControlTest, TheLibrarysAbsAndStrToFloatAreReachedFirst) {
  // The host's StrToFloat gives 0 for an empty text; the library's refuses it.
  EXPECT_FALSE(runner->ExecuteScript("var d: Double; begin d := StrToFloat(''); end."));
  // The library's Abs keeps an Integer an Integer.
  EXPECT_TRUE(runner->ExecuteScript("var i: Integer; begin i := Abs(-3); Writeln(IntToStr(i)); end."));
  EXPECT_EQ(pane.lines.back(), "3");
}

TEST_F(RunControlTest, VarParametersReachTheHostAndBack) {
  EXPECT_TRUE(runner->ExecuteScript(
      "var n: Integer; begin n := 2147483647; Inc(n); Writeln(IntToStr(n)); Dec(n); Dec(n); Writeln(IntToStr(n)); end."));
  EXPECT_EQ(pane.lines, (std::vector<std::string>{"-2147483648", "2147483646"}));
}

TEST_F(RunControlTest, InitEditorClearsThePaneAndShowsTheCaption) {
  pane.lines = {"old"};
  EXPECT_TRUE(runner->ExecuteScript("begin InitEditor('表'); Writeln('x'); end."));
  EXPECT_EQ(pane.lines, std::vector<std::string>{"x"});
  EXPECT_EQ(pane.caption, "表");
}

// A run that fills the drawing stops there and says so, once, with how to go on: it ended with
// " ユーザーによる停止" though nobody had pressed stop, and said nothing of the full drawing.
TEST_F(RunControlTest, AFullDrawingEndsTheRunSayingSoOnce) {
  for (const bool fullBefore : {true, false}) {
    SCOPED_TRACE(fullBefore ? "full before the run" : "filled by the run");
    window->drawing().Reset();
    ui.messages.clear();
    ui.beeps = 0;
    pane.lines.clear();
    if (fullBefore)
      while (window->drawing().Count() < window->drawing().Limits().entityLimit)
        window->drawing().AddPoint(false, 0, 0);
    EXPECT_TRUE(runner->ExecuteScript(
        "var i: Integer; begin Writeln('before'); for i := 1 to 100000 do Line(0, 0, i, 1); "
        "Writeln('after'); end."));
    EXPECT_EQ(runner->StatusText(), kRunDrawingFullText);
    EXPECT_EQ(pane.lines, std::vector<std::string>{"before"});
    EXPECT_EQ(window->drawing().Count(), window->drawing().Limits().entityLimit);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kDrawingFullAdviceText);
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Warning);
    EXPECT_EQ(ui.beeps, 1);
  }
  // The next run that does not meet the limit ends normally.
  window->drawing().Reset();
  ui.messages.clear();
  EXPECT_TRUE(runner->ExecuteScript("begin Line(0, 0, 1, 1); end."));
  EXPECT_EQ(runner->StatusText(), " 正常終了");
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(RunControlTest, WithoutADrawingWindowNothingRuns) {
  window = nullptr;
  EXPECT_TRUE(runner->ExecuteScript("begin Writeln('x'); end."));
  EXPECT_TRUE(pane.lines.empty());
  EXPECT_EQ(ui.beeps, 1);
}

}  // namespace run_control_test
}  // namespace orvel
