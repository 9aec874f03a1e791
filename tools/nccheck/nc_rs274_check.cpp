// nc_rs274_check [--mill [--post POST.MIL]] PROGRAM JOURNAL ORIGIN_X ORIGIN_Y: the saved CUT (or
// with --mill, MILL) program interpreted by rs274 against the run's tool-path journal. With
// --post, rs274 first runs the MILL program as the machine does, its cutter compensation active
// with the post's tool diameters, and must accept it. Exit 0 the moves match, 1 they differ or
// rs274 refused the program, 2 bad arguments or files, 77 rs274 is not installed (1 under CI,
// the variable CI set, where the checker must be there: a test run then fails rather than skips).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "Rs274Check.h"
#include "cam/MillPostFile.h"

int main(int argc, char** argv) {
  using namespace orvel::nccheck;
  const bool mill = argc > 1 && std::string(argv[1]) == "--mill";
  if (mill) {
    --argc;
    ++argv;
  }
  const char* postPath = nullptr;
  if (mill && argc > 2 && std::string(argv[1]) == "--post") {
    postPath = argv[2];
    argc -= 2;
    argv += 2;
  }
  if (argc != 5) {
    std::fprintf(stderr, "usage: nc_rs274_check [--mill [--post POST.MIL]] PROGRAM JOURNAL ORIGIN_X ORIGIN_Y\n");
    return 2;
  }
  if (!Rs274Available()) {
    if (std::getenv("CI") != nullptr) {
      std::printf("rs274 (Debian package linuxcnc-uspace) is not installed (required under CI)\n");
      return 1;
    }
    std::printf("skipped: rs274 (Debian package linuxcnc-uspace) is not installed\n");
    return 77;
  }
  std::ifstream program(argv[1], std::ios::binary), journal(argv[2], std::ios::binary);
  if (!program || !journal) {
    std::fprintf(stderr, "cannot read %s or %s\n", argv[1], argv[2]);
    return 2;
  }
  std::stringstream text;
  text << program.rdbuf();
  const std::vector<std::uint8_t> records{std::istreambuf_iterator<char>(journal), std::istreambuf_iterator<char>()};
  std::string error;
  if (postPath != nullptr) {
    std::ifstream postFile(postPath, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(postFile), std::istreambuf_iterator<char>()};
    if (orvel::CheckMillPost(bytes) != orvel::PostCheck::Ok) {
      std::fprintf(stderr, "%s is not a MILL post\n", postPath);
      return 2;
    }
    const std::string table = MillToolTable(orvel::ParseMillPost(bytes));
    if (!Rs274Moves(PrepareMillForRs274(text.str(), MillRun::Machine), error, table)) {
      std::printf("as the machine runs it: %s\n", error.c_str());
      return 1;
    }
  }
  const double x = std::atof(argv[3]), y = std::atof(argv[4]);
  auto moves = mill ? Rs274Moves(PrepareMillForRs274(text.str()), error, MillToolTable())
                    : Rs274Moves(PrepareForRs274(text.str()), error);
  if (!moves) {
    std::printf("%s\n", error.c_str());
    return 1;
  }
  if (mill) moves = MillProgramMoves(*moves);
  const std::string diff =
      CompareMoves(*moves, mill ? MillJournalMoves(records, x, y) : JournalMoves(records, x, y), 0.001);
  if (!diff.empty()) {
    std::printf("%s\n", diff.c_str());
    return 1;
  }
  std::printf("%zu moves match\n", moves->size());
  return 0;
}
