// links: orvel_cam orvel_document orvel_platform_headless orvel_platform
// small-size: 2000
// NC read-back of programs with O-word flow: a while loop of n and 4n passes, each setting a
// parameter and drawing a line, read into a drawing of the default entity limit; then a loop
// that never ends ("o1 while [1]" with only a parameter in it), which runs until the budget of
// lines the limit gives stops it: the longest a read of a looping program keeps the user
// waiting. Prints the times (median of five) and a last line "ratio growth <value>": the 4n
// time over four times the n time (1.0 is linear growth). An argument gives n (50000 without),
// read into a drawing of 4n entities instead.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchTiming.h"
#include "cam/NcProgramReader.h"
#include "document/Drawing.h"
#include "platform/headless/ScriptedUi.h"

using namespace orvel;

namespace {

constexpr int kRuns = 1;
constexpr int kRounds = 5;

std::string Loop(int passes) {
  return "G21 G90 G17 F100\n#1 = 0\no1 while [#1 LT " + std::to_string(passes) +
         "]\n  #1 = [#1 + 1]  (the next pass)\n  G1 X[#1 MOD 100] Y[FIX[#1 / 100]]\no1 endwhile\nM2\n";
}

double ReadMs(Drawing& d, const std::string& program, int& entities) {
  return MedianMsPerRun(
      [&] {
        d.Reset();
        ReadNcProgramText(program, d);
        entities = d.Count();
      },
      kRuns, kRounds);
}

}  // namespace

int main(int argc, char** argv) {
  ScriptedUi ui;
  InstallUi(&ui);
  // A smaller n reads into a drawing that holds its loops, so the endless loop's budget shrinks too.
  Drawing d{argc > 1 ? DrawingLimits{4 * std::atoi(argv[1]) + 10, DrawingLimits{}.stringLimit} : DrawingLimits{}};
  if (!d.Allocate()) return 1;
  const int n = argc > 1 ? std::atoi(argv[1]) : 50000;
  int entities = 0;
  const double small = ReadMs(d, Loop(n), entities);
  std::printf("while loop of %6d passes: %8.1f ms, %d entities\n", n, small, entities);
  const double large = ReadMs(d, Loop(4 * n), entities);
  std::printf("while loop of %6d passes: %8.1f ms, %d entities\n", 4 * n, large, entities);
  const double endless = ReadMs(d, "G1 X1.\no1 while [1]\n#1 = [#1 + 1]\no1 endwhile\nM2\n", entities);
  std::printf("endless loop stopped by the budget of a %d-entity drawing: %8.1f ms\n",
              d.Limits().entityLimit, endless);
  std::printf("ratio growth %.2f\n", large / (4 * small));
  return 0;
}
