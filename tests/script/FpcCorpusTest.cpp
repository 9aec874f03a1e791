// The pure-language corpus (tests/script/corpus) runs under our engine and, compiled by Free
// Pascal in Delphi mode, natively: both must print the same lines. The corpus covers division
// and remainder signs, 32-bit wrap-around, string indexing and copying, FloatToStr, sets,
// records and arrays, recursion, exceptions and evaluation order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../support/MissingTool.h"
#include "EngineHost.h"
#include "ProcessRun.h"

namespace orvel {
namespace fpc_corpus_test {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Free Pascal needs SysUtils and Classes for the library routines our engine has built in.
std::string ForFpc(const std::string& source) {
  std::size_t header = source.find(';');
  return source.substr(0, header + 1) + "\nuses SysUtils, Classes;" + source.substr(header + 1);
}

std::string WithoutCarriageReturns(std::string s) {
  std::erase(s, '\r');
  return s;
}

TEST(FpcCorpus, EveryScriptPrintsWhatFreePascalPrints) {
  std::string fpc = test::FindInPath("fpc");
  if (fpc.empty()) ORVEL_SKIP_OR_FAIL("Free Pascal (fpc) is not installed");
  fs::path corpus = fs::path(ORVEL_SOURCE_DIR) / "tests/script/corpus";
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(corpus)) {
    if (entry.path().extension() == ".pas") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 8u) << "corpus missing in " << corpus;
  fs::path work = fs::temp_directory_path() / ("orvel_fpc_" + std::to_string(getpid()));
  fs::create_directories(work);
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    std::string source = ReadText(file);
    test::EngineRun ours = test::RunWithTestHost(source);
    ASSERT_TRUE(ours.compiled) << "compile error " << ours.code << " at " << ours.pos << " " << ours.param;
    ASSERT_TRUE(ours.ok) << "run error " << std::hex << ours.code << " at " << std::dec << ours.pos;

    fs::path src = work / file.filename();
    std::ofstream(src, std::ios::binary) << ForFpc(source);
    fs::path exe = work / file.stem();
    test::ProcessResult built = test::RunProcess(
        {fpc, "-Mdelphi", "-O1", "-v0", "-FE" + work.string(), "-o" + exe.string(), src.string()});
    ASSERT_TRUE(built.started && built.exitCode == 0) << built.output;
    test::ProcessResult theirs = test::RunProcess({exe.string()});
    ASSERT_TRUE(theirs.started);
    EXPECT_EQ(ours.output, WithoutCarriageReturns(theirs.output));
  }
  fs::remove_all(work);
}

}  // namespace fpc_corpus_test
}  // namespace orvel
