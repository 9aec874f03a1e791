// A MILL run on a headless drawing window: the CUT run's window, folder and helpers (points,
// picks, the journal, the saved program read back) with a main window whose MILL start dialog
// and process confirmation are answered by the test and the MILL commands registered; the CUT
// run's fixture resets the CAM records around each test.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CutRunFixture.h"
#include "cam/CamRun.h"
#include "cam/CamRunState.h"
#include "cam/MillHole.h"
#include "cam/MillInfoRules.h"
#include "cam/MillPostFile.h"
#include "cam/ProcessInfoRules.h"
#include "cam/MillRun.h"
#include "cam/NcWorkFile.h"
#include "cam/PostText.h"
#include "cam/ToolPathJournal.h"
#include "platform/ProgramFolder.h"

namespace orvel::test {

struct MillLink : CutLink {
  /// The MILL start dialog answers chosen; the process confirmation and the tool conditions
  /// are taken with the values they show, as OK would (the confirmation cancelled unless
  /// confirm).
  std::optional<QuestionAnswer> Put(TChildForm& form, const Question& q, AnswerHandler then) override {
    switch (q.kind) {
      case QuestionKind::MillPost:
        ++startDialogs;
        return Answer(AnswerOk(chosen), std::move(then));
      case QuestionKind::ProcessInfo:
        ++confirmations;
        return Answer(confirm ? ConfirmProcessAsShown(TheMillPost(), TheCamRunState(), q.text) : AnswerOk(false),
                      std::move(then));
      case QuestionKind::MillInfo: return Answer(MillInfoAsShown(TheMillPost(), TheCamRunState(), q), std::move(then));
      default: return CutLink::Put(form, q, std::move(then));
    }
  }
  bool confirm = true;
  int confirmations = 0;
};

class MillRunTest : public CutRunTest {
 protected:
  void SetUp() override {
    CutRunTest::SetUp();
    w->SetMainWindow(&mill);
    RegisterMillCommands();
    TheMillPost().header.FloatOut = 1;
    TheMillPost().header.FloatRound = 3;
    TheCamRunState().PostFileName = "TEST.MIL";
    TheCamRunState().WorkThickness = 20;
  }
  /// Tool 1 a 5 mm drill (G81, deep from 50 mm) and process 0, "DR5", drilling with it.
  static void SetUpDrill() {
    ToolRecord& t = TheMillPost().tools[0];
    t.ToolType = 1;
    t.diameter = 5;
    t.T = t.H = 1;
    t.shallowG = 81;
    t.switchDepth = 50;
    SetProcess(0, "DR5");
  }
  /// Process i, named cp932Name, drilling with tool 1 in its first step.
  static void SetProcess(int i, const std::string& cp932Name) {
    ProcessRecord& p = TheMillPost().processes[static_cast<std::size_t>(i)];
    SetSlotText(p.name, cp932Name);
    p.toolNumber[0] = 1;
    p.depthFactor[0] = 1;
  }
  /// Starts a run with the machining origin typed at (x, y); the hole command runs.
  void StartRun(double x = 0, double y = 0) {
    StartCommand(*w, kMillStart);
    Point(x, y);
  }
  /// Ends the run into name (in the test folder); the saved program's lines.
  std::vector<std::string> EndRun(const std::string& name = "part.nc") {
    ui.fileAnswers.push_back((folder / name).string());
    StartCommand(*w, kMillEnd);
    return ReadLines(folder / UpperName(name));
  }

  MillLink mill;
};

}  // namespace orvel::test
