// Every number a host function stores in the drawing or in the run's state is finite: each of
// the 90 host functions is a row of one table, and every number parameter of a row is given
// NaN, +infinity and -infinity in turn (the script makes them by overflow). A row that stores
// refuses the call with the answer its function gives for other bad values (-1, False, 0 or
// the run error of an invalid operation) and leaves the drawing and the rotation as they were;
// the same call with finite numbers is not refused, so the refusal is the number's doing.
// Pinned fault: Circle(NaN, 0, 5), Point(inf, NaN) and SetEntitie(..., NaN, inf, ...) stored
// their values, which the drawing then saved and exported.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "../document/WindowFixture.h"
#include "platform/Encoding.h"
#include "script/ScriptRunControl.h"

namespace orvel {
namespace host_numbers_test {

enum class Answer {
  NoNumbers,  // no number parameter to check
  Refused,    // an appending function: -1 and no entity
  False,      // a Boolean function: False
  Zero,       // a counting function: 0
  RunError,   // a procedure that keeps its value in the run's state: the invalid-operation error
  Computes,   // stores nothing; gives what it computes of the number (or its run error)
};

// call: the statement that calls the function; each '#' before a number marks a parameter the
// table checks. The variables are those of the script below.
struct Row {
  const char* name;
  Answer answer;
  const char* call;
};

// In registration order.
const Row kRows[] = {
    {"Beep", Answer::NoNumbers, ""},
    {"Random", Answer::NoNumbers, ""},
    {"Randomize", Answer::NoNumbers, ""},
    {"InitEditor", Answer::NoNumbers, ""},
    {"Writeln", Answer::NoNumbers, ""},
    {"Inc", Answer::NoNumbers, ""},
    {"Dec", Answer::NoNumbers, ""},
    {"IsNumeric", Answer::NoNumbers, ""},
    {"IntToStrF", Answer::NoNumbers, ""},
    {"StrToFloat", Answer::NoNumbers, ""},
    {"FloatToStrF", Answer::Computes, "s := FloatToStrF('%.3f', #2.5)"},
    {"Abs", Answer::Computes, "x := Abs(#-2.5)"},
    {"Distance", Answer::Computes, "x := Distance(#0, #0, #3, #4)"},
    {"PosToAngl", Answer::Computes, "x := PosToAngl(#0, #0, #1, #1)"},
    {"AnglCheck", Answer::Computes, "d1 := #350; d2 := #10; AnglCheck(d1, d2)"},
    {"DegToRad", Answer::Computes, "x := DegToRad(#90)"},
    {"RadToDeg", Answer::Computes, "x := RadToDeg(#1)"},
    {"sin", Answer::Computes, "x := sin(#30)"},
    {"cos", Answer::Computes, "x := cos(#30)"},
    {"tan", Answer::Computes, "x := tan(#30)"},
    {"ArcSin", Answer::Computes, "x := ArcSin(#0.5)"},
    {"ArcCos", Answer::Computes, "x := ArcCos(#0.5)"},
    {"ArcTan", Answer::Computes, "x := ArcTan(#1)"},
    {"Log", Answer::Computes, "x := Log(#2)"},
    {"LineLineCross", Answer::False, "ok := LineLineCross(#-1, #0, #1, #0, #0, #-1, #0, #1, d1, d2)"},
    {"LineArcCross", Answer::Zero, "n := LineArcCross(#-10, #0, #10, #0, #0, #0, #5, d1, d2, d3, d4)"},
    {"ArcArcCross", Answer::Zero, "n := ArcArcCross(#0, #0, #5, #8, #0, #5, d1, d2, d3, d4)"},
    {"ActivePage", Answer::NoNumbers, ""},
    {"GetActivePage", Answer::NoNumbers, ""},
    {"LineType", Answer::NoNumbers, ""},
    {"LineWidth", Answer::NoNumbers, ""},
    {"PenNo", Answer::NoNumbers, ""},
    {"Point", Answer::Refused, "n := Point(#3, #4)"},
    {"Line", Answer::Refused, "n := Line(#0, #0, #10, #5)"},
    {"Circle", Answer::Refused, "n := Circle(#0, #0, #5)"},
    {"Arc", Answer::Refused, "n := Arc(#0, #0, #5, #10, #80)"},
    {"DimHorizon", Answer::Refused, "n := DimHorizon(#0, #0, #10, #0, #5, #8, '10')"},
    {"DimVertical", Answer::Refused, "n := DimVertical(#0, #0, #0, #10, #5, #8, '10')"},
    {"DimDistance", Answer::Refused, "n := DimDistance(#0, #0, #10, #10, #2, #8, '14')"},
    {"Symbol", Answer::Refused, "n := Symbol(#1, #2, #30, #2, 'MARK')"},
    {"Text", Answer::Refused, "n := Text(#1, #2, #30, #5, 'note')"},
    {"ArrowText", Answer::Refused, "n := ArrowText(#1, #2, #20, #10, 'leader')"},
    {"Rotation", Answer::RunError, "Rotation(#10, #10, #90)"},
    {"GetScale", Answer::NoNumbers, ""},
    {"GetDimScale", Answer::NoNumbers, ""},
    {"GetDimParmA", Answer::NoNumbers, ""},
    {"GetDimParmB", Answer::NoNumbers, ""},
    {"GetDimParmC", Answer::NoNumbers, ""},
    {"GetDimParmD", Answer::NoNumbers, ""},
    {"GetDimParmE", Answer::NoNumbers, ""},
    {"GetDimParmF", Answer::NoNumbers, ""},
    {"Erase", Answer::NoNumbers, ""},
    {"Message", Answer::NoNumbers, ""},
    {"MsgBox", Answer::NoNumbers, ""},
    {"OkMsgBox", Answer::NoNumbers, ""},
    {"InputInt", Answer::NoNumbers, ""},
    {"InputFloat", Answer::NoNumbers, ""},  // a typed text: InputFloatRefusesTextsThatAreNoNumber
    {"InputStr", Answer::NoNumbers, ""},
    {"DebInt", Answer::NoNumbers, ""},
    {"DebFloat", Answer::Computes, "DebFloat(#1.5)"},
    {"DebStr", Answer::NoNumbers, ""},
    {"GetPos", Answer::NoNumbers, ""},
    {"GetMousePos", Answer::NoNumbers, ""},
    {"Hit", Answer::NoNumbers, ""},
    {"GetLineInfo", Answer::NoNumbers, ""},
    {"GetArcInfo", Answer::NoNumbers, ""},
    {"ContSeek", Answer::NoNumbers, ""},
    {"ContInfo", Answer::NoNumbers, ""},
    {"GetSysLineType", Answer::NoNumbers, ""},
    {"GetSysLineWidth", Answer::NoNumbers, ""},
    {"GetSysPenNo", Answer::NoNumbers, ""},
    {"GetLineType", Answer::NoNumbers, ""},
    {"GetLineWidth", Answer::NoNumbers, ""},
    {"GetPenNo", Answer::NoNumbers, ""},
    {"SetLineType", Answer::NoNumbers, ""},
    {"SetLineWidth", Answer::NoNumbers, ""},
    {"SetPenNo", Answer::NoNumbers, ""},
    {"FindTrapFirst", Answer::NoNumbers, ""},
    {"FindTrapNext", Answer::NoNumbers, ""},
    {"GetEntitie", Answer::NoNumbers, ""},
    {"SetEntitie", Answer::False, "ok := SetEntitie(1, 1, 2, 1, #5, #6, #7, #0, #90)"},
    {"SetAttrib", Answer::NoNumbers, ""},
    {"InitDlg", Answer::NoNumbers, ""},
    {"ShowDlg", Answer::NoNumbers, ""},
    {"AddLabel", Answer::NoNumbers, ""},
    {"AddEdit", Answer::NoNumbers, ""},
    {"GetDlgText", Answer::NoNumbers, ""},
    {"AddCheckBox", Answer::NoNumbers, ""},
    {"CheckBoxChecked", Answer::NoNumbers, ""},
    {"AddImage", Answer::NoNumbers, ""},
};

constexpr const char* kInvalidOperation = " 浮動小数点演算が不正です";

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string NameOf(const char* declaration) {
  std::string d = declaration;
  const std::size_t start = d.find(' ') + 1;
  const std::size_t end = d.find_first_of("(:", start);
  return d.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The number parameters a function reads: its double value parameters, and AnglCheck's
// var parameters, which it reads before it writes them.
int NumbersRead(const char* declaration) {
  const std::string d = Lower(declaration);
  const std::size_t open = d.find('('), close = d.find(')');
  if (open == std::string::npos) return 0;
  int n = 0;
  std::size_t at = open + 1;
  while (at < close) {
    std::size_t end = d.find_first_of(",;", at);
    if (end == std::string::npos || end > close) end = close;
    std::string p = d.substr(at, end - at);
    const bool var = p.find("var ") != std::string::npos;
    if (p.find("double") != std::string::npos && (!var || NameOf(declaration) == "AnglCheck")) ++n;
    at = end + 1;
  }
  return n;
}

// The call with the marked number k replaced by value (a variable of the script); every
// other mark dropped.
std::string WithNumber(const std::string& call, int k, const std::string& value) {
  std::string out;
  int mark = 0;
  for (std::size_t i = 0; i < call.size(); ++i) {
    if (call[i] != '#') {
      out += call[i];
      continue;
    }
    if (mark++ != k) continue;
    std::size_t end = i + 1;
    while (end < call.size() && (std::isdigit(static_cast<unsigned char>(call[end])) || call[end] == '.' ||
                                 call[end] == '-'))
      ++end;
    out += value;
    i = end - 1;
  }
  return out;
}

int Marks(const std::string& call) { return static_cast<int>(std::count(call.begin(), call.end(), '#')); }

struct Pane : ScriptHostSite {
  void AppendEditorLine(const std::string& line) override { lines.push_back(line); }
  std::vector<std::string> lines;
};

class HostNumbersTest : public test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    TheCurrentAttributes() = CurrentAttributes{};
    runner = std::make_unique<ScriptRunner>(ScriptRunHooks{[this] { return window; }, {}, {}, {}}, &pane);
    window->drawing().AddLine(false, 0, 0, 20, 0);
    window->drawing().AddCircle(false, 10, 10, 4);
  }
  void TearDown() override {
    runner.reset();
    TheCurrentAttributes() = CurrentAttributes{};
    WindowTest::TearDown();
  }
  // Runs the call and prints n, ok and the count of entities; the status text is the run's.
  std::string Run(const std::string& call) {
    pane.lines.clear();
    runner->ExecuteScript(
        "var x, d1, d2, d3, d4, pinf, ninf, qnan: Double; n: Integer; ok: Boolean; s: String;\n"
        "begin pinf := 1e308 * 10; ninf := -pinf; qnan := pinf - pinf; n := -7; ok := True;\n" +
        call + ";\nWriteln(IntToStr(n)); if ok then Writeln('True') else Writeln('False'); end.");
    return runner->StatusText();
  }
  struct Snapshot {
    std::vector<EntityHeader> headers;
    std::vector<EntityGeometry> geometry;
    std::int32_t pool = 0;
    double rotationX = 0, rotationY = 0;
    bool operator==(const Snapshot&) const = default;
  };
  Snapshot Take() {
    Snapshot s;
    const Drawing& d = window->drawing();
    for (std::int32_t i = 0; i < d.Count(); ++i) {
      s.headers.push_back(d.Header(i));
      s.geometry.push_back(d.Geometry(i));
    }
    s.pool = d.PoolCount();
    s.rotationX = runner->HostState().rotationX;
    s.rotationY = runner->HostState().rotationY;
    return s;
  }

  Pane pane;
  std::unique_ptr<ScriptRunner> runner;
};

TEST_F(HostNumbersTest, TheTableHoldsEveryHostFunctionAndMarksEveryNumberItReads) {
  const auto table = HostFunctionTable();
  ASSERT_EQ(table.size(), std::size(kRows));
  for (std::size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(table[i].declaration);
    EXPECT_EQ(NameOf(table[i].declaration), kRows[i].name);
    EXPECT_EQ(Marks(kRows[i].call), NumbersRead(table[i].declaration));
    EXPECT_EQ(kRows[i].answer == Answer::NoNumbers, NumbersRead(table[i].declaration) == 0);
  }
}

TEST_F(HostNumbersTest, NoNumberThatIsNotFiniteIsStored) {
  for (const Row& row : kRows) {
    if (row.answer == Answer::NoNumbers) continue;
    SCOPED_TRACE(row.call);
    // The finite call is accepted.
    const Snapshot before = Take();
    EXPECT_EQ(Run(WithNumber(row.call, -1, "")), " 正常終了");
    ASSERT_EQ(pane.lines.size(), 2u);
    switch (row.answer) {
      case Answer::Refused:
        EXPECT_EQ(pane.lines[0], std::to_string(before.headers.size()));
        break;
      case Answer::False: EXPECT_EQ(pane.lines[1], "True"); break;
      case Answer::Zero: EXPECT_NE(pane.lines[0], "0"); break;
      default: break;
    }
    for (int k = 0; k < Marks(row.call); ++k) {
      for (const char* bad : {"qnan", "pinf", "ninf"}) {
        SCOPED_TRACE(std::to_string(k) + " " + bad);
        // A fresh rotation centre, to see that a refused Rotation keeps it.
        runner->HostState().rotationX = 1.5;
        runner->HostState().rotationY = 2.5;
        const Snapshot start = Take();
        const std::string status = Run(WithNumber(row.call, k, bad));
        EXPECT_EQ(Take(), start) << "something was stored";
        switch (row.answer) {
          case Answer::Refused:
            EXPECT_EQ(status, " 正常終了");
            EXPECT_EQ(pane.lines.at(0), "-1");
            break;
          case Answer::False:
            EXPECT_EQ(status, " 正常終了");
            EXPECT_EQ(pane.lines.at(1), "False");
            break;
          case Answer::Zero:
            EXPECT_EQ(status, " 正常終了");
            EXPECT_EQ(pane.lines.at(0), "0");
            break;
          case Answer::RunError: EXPECT_EQ(status, kInvalidOperation); break;
          case Answer::Computes:
            EXPECT_TRUE(status == " 正常終了" || status == kInvalidOperation) << status;
            break;
          case Answer::NoNumbers: break;
        }
      }
    }
  }
}

TEST_F(HostNumbersTest, ARotationTooLargeForTheDrawingIsRefusedWhereItWouldStore) {
  // Finite arguments whose rotated point overflows: the entity is refused, not stored.
  EXPECT_EQ(Run("Rotation(0, 0, 45); n := Point(1.7e308, 1.7e308)"), " 正常終了");
  EXPECT_EQ(pane.lines.at(0), "-1");
  EXPECT_EQ(Run("n := Text(1e39, 0, 0, 5, 'far')"), " 正常終了");
  EXPECT_EQ(pane.lines.at(0), "-1") << "a float word cannot hold 1e39";
  EXPECT_EQ(window->drawing().Count(), 2);
}

TEST_F(HostNumbersTest, InputFloatRefusesTextsThatAreNoNumber) {
  struct Site : Pane {
    void AskInput(const std::string&, const std::string&,
                  std::function<void(std::optional<std::string>)> answer) override {
      answer(text);
    }
    std::string text;
  } site;
  runner = std::make_unique<ScriptRunner>(ScriptRunHooks{[this] { return window; }, {}, {}, {}}, &site);
  for (const char* text : {"nan", "inf", "-Infinity", "1e999", "2.5"}) {
    SCOPED_TRACE(text);
    site.text = text;
    site.lines.clear();
    runner->ExecuteScript(
        "var v: Double; begin v := 7; if InputFloat('v', v) then Writeln('True') else Writeln('False');"
        " Writeln(FloatToStr(v)); end.");
    const bool number = std::string(text) == "2.5";
    EXPECT_EQ(site.lines, (std::vector<std::string>{number ? "True" : "False", number ? "2.5" : "7"}));
  }
}

}  // namespace host_numbers_test
}  // namespace orvel
