// A CUT run on a headless drawing window: the contour tests' window in a program folder of its
// own (WORK for the work files and the journal), a main window whose start dialog is answered
// by the test, the CUT commands registered, and the CAM records reset around each test
// (ResetProgramRecords). Helpers start a run at an origin, cut, end the run into a file and read the work files,
// the journal and the saved program back.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ContourFixture.h"
#include "cam/CamJob.h"
#include "cam/CamRun.h"
#include "cam/CamRunState.h"
#include "cam/CutCodeBlocks.h"
#include "cam/CutCommands.h"
#include "cam/CutPostFile.h"
#include "cam/NcWorkFile.h"
#include "cam/PostText.h"
#include "cam/ToolPathJournal.h"
#include "document/QuestionTicket.h"
#include "platform/ProgramFolder.h"

namespace orvel::test {

struct CutLink : ReportLink {
  std::optional<QuestionAnswer> Put(TChildForm& form, const Question& q, AnswerHandler then) override {
    if (q.kind != QuestionKind::CutPost) return ReportLink::Put(form, q, std::move(then));
    ++startDialogs;
    return Answer(AnswerOk(chosen), std::move(then));
  }
  /// A dialog's answer: at once, or, while later is set, kept with the question's handler in
  /// question for the test to give as the main window does when the dialog closes (Close).
  std::optional<QuestionAnswer> Answer(QuestionAnswer answer, AnswerHandler then) {
    if (!later) return answer;
    question = std::move(then);
    held = std::move(answer);
    return std::nullopt;
  }
  /// The dialog kept closes: OK gives the answer it would have given at once, else Cancel.
  void Close(bool ok) { question(ok ? held : AnswerOk(false)); }
  bool later = false;
  AnswerHandler question;
  QuestionAnswer held;
  void CamRunChanged(int mode) override {
    camMode = mode;
    modes.push_back(mode);
  }
  bool CamTurnLeft() const override { return TheCamRunState().TurnLeft; }
  bool chosen = true;
  int startDialogs = 0;
  std::vector<int> modes;
};

class CutRunTest : public ContourWindowTest {
 protected:
  void SetUp() override {
    ContourWindowTest::SetUp();
    savedFolder = ProgramFolder();
    SetProgramFolder(folder.string());
    std::filesystem::create_directories(folder / "WORK");
    w->SetMainWindow(&cut);
    ResetProgramRecords();
    RegisterCutCommands();
    // Decimal numbers with three decimals unless a test says otherwise.
    TheCutPost().ParmFloat = 1;
    TheCutPost().ParmFloatRound = 3;
  }
  void TearDown() override {
    ResetProgramRecords();
    SetProgramFolder(savedFolder);
    ContourWindowTest::TearDown();
  }

  /// Block b expanded with key as a writing expands it: its questions put to the user first
  /// (WriteAfterQuestions), then answered.
  std::vector<std::string> ExpandAsked(int block, const std::string& key) {
    std::vector<std::string> out;
    WriteAfterQuestions(
        *w,
        [&out, block, key](TChildForm&, const CutJob& job) {
          out = ExpandCutCodeBlock(job, block, key);
          return 0.0;
        },
        [](TChildForm&, double) {});
    return out;
  }

  /// Block line n of block b of condition 0.
  static void SetBlockLine(int b, int n, const std::string& text) {
    SetSlotText(TheCutPost().blocks[static_cast<std::size_t>(b)][0][static_cast<std::size_t>(n)], text);
  }

  /// Starts a run with the machining origin typed at (x, y); the closed-contour command runs.
  void StartRun(double x = 0, double y = 0) {
    StartCommand(*w, kCutStart);
    w->session().cursorPoint = {x, y};
    DispatchCommandEvent(*w, kEventTyped);
  }
  void Point(double x, double y, CommandEventKind event = kEventTyped) {
    w->session().cursorPoint = {x, y};
    DispatchCommandEvent(*w, event);
  }
  void Pick(std::int32_t entity, double x, double y) {
    w->pickedEntity = entity;
    Point(x, y, kEventEntityPicked);
  }

  /// The work file's lines without their keys.
  static std::vector<std::string> WorkText(const NcWorkFile& file = TheNcWorkFile()) {
    std::vector<std::string> out;
    for (const std::string& line : file.Lines()) out.push_back(line.size() >= 3 ? line.substr(3) : line);
    return out;
  }
  static std::vector<ToolPathRecord> Journal() {
    std::vector<ToolPathRecord> records;
    TheToolPathJournal().ForEach([&](const ToolPathRecord& r) { records.push_back(r); });
    return records;
  }
  /// Ends the run into name (in the test folder); the saved program's lines.
  std::vector<std::string> EndRun(const std::string& name = "part.nc") {
    ui.fileAnswers.push_back((folder / name).string());
    StartCommand(*w, kCutEnd);
    return ReadLines(folder / UpperName(name));
  }
  static std::string UpperName(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
  }
  static std::vector<std::string> ReadLines(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::vector<std::string> lines;
    std::string text = all.str(), line;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find("\r\n", at);
      if (end == std::string::npos) {
        lines.push_back(text.substr(at));
        break;
      }
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }

  CutLink cut;
  std::string savedFolder;
};

}  // namespace orvel::test
