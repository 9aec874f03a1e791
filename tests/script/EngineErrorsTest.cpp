// Compile errors with their codes and byte offsets, run errors with the statement where they
// happened, and the limits of the engine (nesting, recursion, parser depth, memory), each at
// the limit and one past it.
#include <gtest/gtest.h>

#include <string>

#include "EngineHost.h"
#include "script/ScriptErrors.h"
#include "script/ScriptParser.h"
#include "script/ScriptValue.h"

namespace orvel {
namespace engine_errors_test {

using script::ErrorCode;
using test::RunWithTestHost;

struct CompileCase {
  const char* name;
  const char* source;
  std::uint16_t code;
  const char* at;  // the error lies at the first occurrence of this text ("" = end of text)
};

const CompileCase kCompileCases[] = {
    {"MissingSemicolon", "begin Writeln('a') Writeln('b') end.", script::kSemicolonExpected, "Writeln('b')"},
    {"UnknownIdentifier", "begin zork := 1; end.", script::kUnknownIdentifier, "zork"},
    {"TypeMismatch", "var i: Integer; begin i := 'ab'; end.", script::kTypeMismatch, "'ab'"},
    {"ThenMissing", "begin if True Writeln('x'); end.", script::kThenExpected, "Writeln"},
    {"DoMissing", "begin while True Writeln('x'); end.", script::kDoExpected, "Writeln"},
    {"ToMissing", "var i: Integer; begin for i := 1 til 3 do ; end.", script::kToExpected, "til"},
    {"OfMissing", "var i: Integer; begin case i 1: ; end; end.", script::kOfExpected, "1:"},
    {"UntilMissing", "begin repeat Writeln('x') end.", script::kUntilExpected, "end."},
    {"ColonMissing", "var i Integer; begin end.", script::kColonExpected, "Integer"},
    {"CloseRoundMissing", "var i: Integer; begin i := (1 + 2; end.", script::kCloseRoundExpected, "; end"},
    {"TooManyCloseRound", "begin Writeln('x')); end.", script::kTooManyCloseRound, "); end"},
    {"EndOfFile", "begin Writeln('x');", script::kUnexpectedEndOfFile, ""},
    {"BeginMissing", "procedure P; Writeln('x'); end; begin end.", script::kBeginExpected, "Writeln"},
    {"UnclosedComment", "begin { never closed end.", script::kInvalidComment, "{"},
    {"UnclosedString", "begin Writeln('open); end.", script::kStringError, "'open"},
    {"StrayCharacter", "begin ? end.", script::kInvalidCharacter, "?"},
    {"DuplicateIdentifier", "var a: Integer; a: Double; begin end.", script::kDuplicateIdentifier, "a: Double"},
    {"AssignToConstant", "const K = 3; begin K := 4; end.", script::kAssignToConstant, "K :="},
    {"AssignToForVariable", "var i: Integer; begin for i := 1 to 2 do i := 5; end.", script::kAssignToConstant, "i := 5"},
    {"WrongArgumentCount", "begin Writeln('a', 'b'); end.", script::kInvalidParameter, "Writeln("},
    {"VarArgumentNotVariable", "begin Inc(3); end.", script::kInvalidParameter, "3)"},
    {"ForwardNeverDefined", "procedure P; forward; begin end.", script::kInvalidForward, "P;"},
    {"BreakOutsideLoop", "begin Break; end.", script::kOutOfScope, "Break"},
    {"UsesClause", "uses Windows; begin end.", script::kUnreadableProperty, "Windows"},
    {"EqualsForAssignment", "var i: Integer; begin i = 1; end.", script::kInvalidAssignment, "= 1"},
};

class CompileErrors : public ::testing::TestWithParam<CompileCase> {};

TEST_P(CompileErrors, GiveTheirCodeAtTheirOffset) {
  const CompileCase& c = GetParam();
  std::string source = c.source;
  test::EngineRun r = RunWithTestHost(source);
  EXPECT_FALSE(r.compiled);
  EXPECT_EQ(r.code, c.code) << script::ErrorToString(r.code, r.param);
  std::size_t at = *c.at ? source.find(c.at) : source.size();
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(r.pos, at);
}

INSTANTIATE_TEST_SUITE_P(Table, CompileErrors, ::testing::ValuesIn(kCompileCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CompileErrorTexts, CarryTheirParameter) {
  test::EngineRun r = RunWithTestHost("begin Zork; end.");
  EXPECT_EQ(script::ErrorToString(r.code, r.param), "未定義の識別子: Zork");
  r = RunWithTestHost("procedure Late; forward; begin end.");
  EXPECT_EQ(script::ErrorToString(r.code, r.param), "フォワード宣言が不正です" + std::string("Late"));
  EXPECT_EQ(script::ErrorToString(script::kSemicolonExpected, ""), "; が必要です");
  EXPECT_EQ(script::ErrorToString(script::kVariantError, ""), "");
  EXPECT_EQ(script::ErrorToString(script::kStopRequested, ""), "");
}

struct RunCase {
  const char* name;
  const char* source;
  std::uint16_t code;
  const char* at;      // the statement that failed
  const char* output;  // what was printed before
};

const RunCase kRunCases[] = {
    {"DivisionByZero", "var z: Integer; begin z := 0; Writeln('a'); z := 5 div z; Writeln('b'); end.",
     script::kDivisionByZero, "z := 5", "a\n"},
    {"RealDivisionByZero", "var d: Double; begin d := 0; d := 1 / d; end.", script::kDivisionByZero, "d := 1", ""},
    {"ArrayIndexOutOfRange", "var a: array[1..3] of Integer; begin a[4] := 1; end.", script::kOutOfRange, "a[4]", ""},
    {"StringIndexOutOfRange", "var s: String; c: Char; begin s := 'ab'; c := s[3]; end.", script::kOutOfRange, "c :=", ""},
    {"EmptyDynamicArray", "var a: array of Integer; begin Writeln(IntToStr(a[0])); end.", script::kOutOfRange, "Writeln", ""},
    {"UncaughtRaise", "begin raise Exception.Create('mine'); end.", script::kCustomError, "raise", ""},
    {"NilObject", "var l: TStringList; begin l.Add('x'); end.", script::kClassNotCreated, "l.Add", ""},
    {"FreedObject", "var l: TStringList; begin l := TStringList.Create; l.Free; l.Add('x'); end.",
     script::kClassFreed, "l.Add", ""},
    {"ListIndex", "var l: TStringList; begin l := TStringList.Create; Writeln(l[0]); end.", script::kOutOfRange, "Writeln", ""},
    {"FormatMismatch", "begin Writeln(Format('%d', ['text'])); end.", script::kCustomError, "Writeln", ""},
    {"FormatMissingArgument", "begin Writeln(Format('%d %d', [1])); end.", script::kCustomError, "Writeln", ""},
    {"NotAnInteger", "begin Writeln(IntToStr(StrToInt('12x'))); end.", script::kCustomError, "Writeln", ""},
    {"SuccBeyondEnumeration", "type TAb = (A, B); var t: TAb; begin t := B; t := Succ(t); end.", script::kOutOfRange, "t := Succ", ""},
    // A real that an Integer cannot hold is a run error, never a wrapped number.
    {"RoundPastTheIntegerRange", "var i: Integer; begin i := Round(-30966615131.4); end.", script::kOutOfRange, "i :=", ""},
    {"RoundOfHalfPastTheTop", "var i: Integer; begin i := Round(2147483647.5); end.", script::kOutOfRange, "i :=", ""},
    {"TruncPastTheIntegerRange", "var i: Integer; begin i := Trunc(2147483648.0); end.", script::kOutOfRange, "i :=", ""},
    {"TruncOfNotANumber", "var d: Double; i: Integer; begin d := 1e308 * 10; i := Trunc(d - d); end.",
     script::kOutOfRange, "i :=", ""},
    {"TruncOfInfinity", "var d: Double; i: Integer; begin d := 1e308; i := Trunc(d * 10); end.", script::kOutOfRange, "i :=", ""},
};

class RunErrors : public ::testing::TestWithParam<RunCase> {};

TEST_P(RunErrors, EndTheRunAtTheFailingStatement) {
  const RunCase& c = GetParam();
  std::string source = c.source;
  test::EngineRun r = RunWithTestHost(source);
  ASSERT_TRUE(r.compiled) << r.code << " at " << r.pos;
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.code, c.code);
  EXPECT_EQ(r.pos, source.find(c.at));
  EXPECT_EQ(r.output, c.output);
}

INSTANTIATE_TEST_SUITE_P(Table, RunErrors, ::testing::ValuesIn(kRunCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RealToInteger, TheEndsOfTheIntegerRangeConvert) {
  test::EngineRun r = RunWithTestHost(
      "begin Writeln(IntToStr(Round(2147483647.4))); Writeln(IntToStr(Round(-2147483648.5))); "
      "Writeln(IntToStr(Trunc(-2147483648.9))); Writeln(IntToStr(Trunc(2147483647.9))); "
      "Writeln(IntToStr(Round(2.5))); Writeln(IntToStr(Round(-3.5))); end.");
  EXPECT_TRUE(r.ok) << std::hex << r.code;
  EXPECT_EQ(r.output, "2147483647\n-2147483648\n-2147483648\n2147483647\n2\n-4\n");
}

TEST(RunErrorTexts, RaisedTextIsTheParameter) {
  test::EngineRun r = RunWithTestHost("begin raise Exception.Create('my text'); end.");
  EXPECT_EQ(script::ErrorToString(r.code, r.param), "my text");
}

TEST(RunErrorsCaught, ARunErrorIsAnExceptionWithTheErrorText) {
  test::EngineRun r = RunWithTestHost(
      "var z: Integer; begin z := 0; try z := 1 div z; except on E: Exception do Writeln(E.Message); end; end.");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.output, "零での除算が発生します\n");
}

// Nesting of begin-blocks counts the blocks of every active call: a recursion of depth n in a
// routine with one block uses n + 1 levels with the main body.
std::string Recursion(int depth) {
  return "procedure R(n: Integer); begin if n > 1 then R(n - 1); end; begin R(" + std::to_string(depth) +
         "); Writeln('done'); end.";
}

std::string NestedBlocks(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "begin ";
  s += "Writeln('deep');";
  for (int i = 0; i < depth; ++i) s += " end";
  return s + ".";
}

TEST(NestingLimit, RecursionUpToTheLimitRunsAndOnePastItIsOutOfMemory) {
  test::EngineRun ok = RunWithTestHost(Recursion(script::kDefaultMaxNesting - 1));
  EXPECT_TRUE(ok.ok) << std::hex << ok.code;
  EXPECT_EQ(ok.output, "done\n");
  test::EngineRun past = RunWithTestHost(Recursion(script::kDefaultMaxNesting));
  EXPECT_EQ(past.code, script::kOutOfMemory);
  EXPECT_EQ(past.output, "");
}

TEST(NestingLimit, BlocksUpToTheLimitRunAndOnePastItIsOutOfMemory) {
  test::EngineRun ok = RunWithTestHost(NestedBlocks(script::kDefaultMaxNesting));
  EXPECT_TRUE(ok.ok) << std::hex << ok.code;
  EXPECT_EQ(ok.output, "deep\n");
  test::EngineRun past = RunWithTestHost(NestedBlocks(script::kDefaultMaxNesting + 1));
  EXPECT_TRUE(past.compiled);
  EXPECT_EQ(past.code, script::kOutOfMemory);
}

TEST(NestingLimit, EndlessRecursionEndsWithOutOfMemory) {
  test::EngineRun r = RunWithTestHost("function F(n: Integer): Integer; begin Result := F(n + 1); end; begin F(0); end.");
  EXPECT_EQ(r.code, script::kOutOfMemory);
}

TEST(SyntaxDepth, ParenthesesUpToTheLimitParseAndPastItAreRefused) {
  auto nested = [](int n) {
    return "var i: Integer; begin i := " + std::string(static_cast<std::size_t>(n), '(') + "1" +
           std::string(static_cast<std::size_t>(n), ')') + "; end.";
  };
  // Each parenthesis takes an expression and a factor level below the statement's.
  int fits = script::kMaxSyntaxDepth / 2 - 4;
  EXPECT_TRUE(RunWithTestHost(nested(fits)).ok);
  test::EngineRun past = RunWithTestHost(nested(script::kMaxSyntaxDepth));
  EXPECT_FALSE(past.compiled);
  EXPECT_EQ(past.code, script::kOutOfMemory);
}

TEST(MemoryLimits, HugeArraysAndStringsAreOutOfMemoryNotACrash) {
  const char* cases[] = {
      "var a: array of Integer; begin SetLength(a, 2000000000); end.",
      "var a: array of Integer; begin SetLength(a, 4000001); end.",
      "var s: String; i: Integer; begin s := 'x'; for i := 1 to 40 do s := s + s; end.",
      "var s: String; begin s := StringOfChar('x', 2000000000); end.",
      "var s: String; begin SetLength(s, 2000000000); end.",
      "var a: array of array of Integer; i: Integer; begin SetLength(a, 1000); "
      "for i := 0 to 999 do SetLength(a[i], 4000000); end.",
  };
  for (const char* source : cases) {
    SCOPED_TRACE(source);
    test::EngineRun r = RunWithTestHost(source);
    EXPECT_TRUE(r.compiled);
    EXPECT_EQ(r.code, script::kOutOfMemory);
  }
  EXPECT_TRUE(RunWithTestHost("var a: array of Integer; begin SetLength(a, 4000000); end.").ok);
  test::EngineRun big = RunWithTestHost("var a: array[0..4000000] of Integer; begin end.");
  EXPECT_EQ(big.code, script::kOutOfMemory);
}

TEST(StopRequest, TakesEffectBeforeTheNextStatement) {
  int statements = 0;
  test::EngineRun r = RunWithTestHost(
      "var i: Integer; begin for i := 1 to 1000 do Writeln(IntToStr(i)); end.",
      [&](script::ScriptEngine&, std::uint32_t) -> std::uint16_t {
        // Statements: the for itself, then one Writeln and one loop step per turn.
        return ++statements > 6 ? script::kStopRequested : 0;
      });
  EXPECT_EQ(r.code, script::kStopRequested);
  EXPECT_EQ(r.output, "1\n2\n3\n");
}

TEST(StopRequest, AnEmptyEndlessLoopStillStops) {
  for (const char* source : {"begin while True do ; end.", "begin repeat until False; end.",
                             "begin while True do begin end; end."}) {
    int statements = 0;
    test::EngineRun r = RunWithTestHost(source, [&](script::ScriptEngine&, std::uint32_t) -> std::uint16_t {
      return ++statements > 1000 ? script::kStopRequested : 0;
    });
    EXPECT_EQ(r.code, script::kStopRequested) << source;
  }
}

TEST(StopRequest, ATryBlockDoesNotCatchIt) {
  int statements = 0;
  test::EngineRun r = RunWithTestHost(
      "begin try while True do ; except Writeln('caught'); end; Writeln('after'); end.",
      [&](script::ScriptEngine&, std::uint32_t) -> std::uint16_t {
        return ++statements > 50 ? script::kStopRequested : 0;
      });
  EXPECT_EQ(r.code, script::kStopRequested);
  EXPECT_EQ(r.output, "");
}

}  // namespace engine_errors_test
}  // namespace orvel
