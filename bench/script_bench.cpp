// Script engine benchmark: compute-bound scripts (integer and real loops, a float loop with
// Sqrt, string building, a string loop with the text routines, array sorting, recursion) run
// as the user runs them: through the script window's run control (ScriptRunner) on a headless
// drawing window, with its stop check before every statement and its event pump, from the
// text to the status " 正常終了". Each is then compiled by Free Pascal (-O2, Delphi mode) and
// run natively; both must print the same. Each time is the median of kRuns runs. Prints each
// pair of times, the float-heavy ratio as "float-heavy ratio VALUE", and, last, the geometric
// mean of the ratios as "ratio ours/fpc VALUE". An argument gives the number of runs instead.
// links: orvel_script orvel_document orvel_platform_headless orvel_platform
// small-size: 1
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/script/ProcessRun.h"
#include "BenchWindow.h"
#include "platform/ProgramFolder.h"
#include "script/ScriptRunControl.h"

using namespace orvel;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;
constexpr const char* kFloatHeavy = "float_sqrt";

struct BenchScript {
  const char* name;
  const char* source;
};

const BenchScript kScripts[] = {
    {"integer_loops",
     "program B; var i, j, s: Integer;\n"
     "begin s := 0; for i := 1 to 3000 do for j := 1 to 3000 do s := s + (i * j) mod 7;\n"
     "Writeln(IntToStr(s)); end."},
    {"real_loops",
     "program B; var i, j: Integer; x, y: Double;\n"
     "begin x := 0; for i := 1 to 2000 do begin y := i * 0.5; for j := 1 to 2000 do x := x + y * 0.001 - j * 0.0001; end;\n"
     "Writeln(FloatToStr(Round(x))); end."},
    {kFloatHeavy,
     "program B; var i: Integer; x, y, s: Double;\n"
     "begin s := 0; for i := 1 to 5000000 do begin x := i * 0.001; y := Sqrt(x); s := s + y * 0.5; end;\n"
     "Writeln(IntToStr(Round(s))); end."},
    {"string_building",
     "program B; var i: Integer; s: String;\n"
     "begin s := ''; for i := 1 to 400000 do s := s + IntToStr(i mod 10);\n"
     "Writeln(IntToStr(Length(s)) + Copy(s, 1000, 5)); end."},
    {"string_routines",
     "program B; var i, n: Integer; s, t: String;\n"
     "begin n := 0; for i := 1 to 300000 do begin s := 'item' + IntToStr(i) + ';';\n"
     "  t := UpperCase(s); if Pos('M1', t) > 0 then n := n + Length(Copy(t, 2, 3));\n"
     "  if CompareText(s, t) = 0 then n := n + 1; Delete(t, 1, 4); n := n + Length(Trim(t)); end;\n"
     "Writeln(IntToStr(n)); end."},
    {"array_sort",
     "program B; var a: array of Integer; i, j, k, t, seed: Integer;\n"
     "begin SetLength(a, 3000); seed := 12345;\n"
     "for i := 0 to High(a) do begin seed := (seed * 1103 + 12345) mod 65536; a[i] := seed; end;\n"
     "for i := 1 to High(a) do begin t := a[i]; j := i - 1;\n"
     "  while (j >= 0) and (a[j] > t) do begin a[j + 1] := a[j]; j := j - 1; end; a[j + 1] := t; end;\n"
     "k := 0; for i := 1 to High(a) do if a[i - 1] > a[i] then k := k + 1;\n"
     "Writeln(IntToStr(k) + ' ' + IntToStr(a[0]) + ' ' + IntToStr(a[High(a)])); end."},
    {"recursive_fibonacci",
     "program B;\nfunction Fib(n: Integer): Integer; begin if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2); end;\n"
     "begin Writeln(IntToStr(Fib(27))); end."},
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The main window's editor pane: the lines Writeln appends.
struct EditorPane : ScriptHostSite {
  void AppendEditorLine(const std::string& line) override { text += line + "\n"; }
  std::string text;
};

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : kRuns;
  std::string fpc = orvel::test::FindInPath("fpc");
  if (fpc.empty()) {
    std::fprintf(stderr, "Free Pascal (fpc) is not installed: no native comparison\n");
    return 1;
  }
  fs::path work = fs::temp_directory_path() / ("orvel_script_bench_" + std::to_string(getpid()));
  fs::create_directories(work);
  SetProgramFolder(work.string());
  MainWindowLink link;
  BenchWindow bench(link);
  if (!bench.Create()) return 1;
  EditorPane pane;
  long pumps = 0;
  ScriptRunner runner(ScriptRunHooks{[&bench] { return &bench.form; }, [&pumps] { ++pumps; }, {}, {}}, &pane);

  double logSum = 0, floatRatio = 0;
  int count = 0;
  for (const BenchScript& b : kScripts) {
    std::vector<double> oursTimes;
    for (int run = 0; run < runs; ++run) {
      pane.text.clear();
      auto t0 = Clock::now();
      bool ok = runner.ExecuteScript(b.source);
      oursTimes.push_back(Seconds(Clock::now() - t0));
      if (!ok || runner.StatusText() != kRunEndedText) {
        std::fprintf(stderr, "%s: the run ended with \"%s\"\n", b.name, runner.StatusText().c_str());
        return 1;
      }
    }
    const std::string ours = pane.text;

    std::string source = b.source;
    source.insert(source.find(';') + 1, "\nuses SysUtils;");
    fs::path src = work / (std::string(b.name) + ".pas");
    std::ofstream(src) << source;
    fs::path exe = work / b.name;
    auto built = orvel::test::RunProcess({fpc, "-Mdelphi", "-O2", "-v0", "-FE" + work.string(),
                                          "-o" + exe.string(), src.string()});
    if (!built.started || built.exitCode != 0) {
      std::fprintf(stderr, "%s: fpc failed\n%s", b.name, built.output.c_str());
      return 1;
    }
    std::vector<double> nativeTimes;
    std::string native;
    for (int run = 0; run < runs; ++run) {
      auto t1 = Clock::now();
      native = orvel::test::RunProcess({exe.string()}).output;
      nativeTimes.push_back(Seconds(Clock::now() - t1));
    }
    if (native != ours) {
      std::fprintf(stderr, "%s: outputs differ: ours %s native %s\n", b.name, ours.c_str(), native.c_str());
      return 1;
    }
    const double oursTime = Median(oursTimes), nativeTime = Median(nativeTimes);
    const double ratio = oursTime / nativeTime;
    std::printf("%-22s ours %8.3f s   fpc %8.3f s   ratio %6.1f\n", b.name, oursTime, nativeTime, ratio);
    if (std::string(b.name) == kFloatHeavy) floatRatio = ratio;
    logSum += std::log(ratio);
    ++count;
  }
  fs::remove_all(work);
  std::printf("event pumps %ld\n", pumps);
  std::printf("float-heavy ratio %.1f\n", floatRatio);
  std::printf("ratio ours/fpc %.2f\n", std::exp(logSum / count));
  return 0;
}
