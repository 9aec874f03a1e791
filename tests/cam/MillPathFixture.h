// A MILL run on a headless drawing window, set up by hand on the MILL run tests' window: the work
// file and the tool-path journal open, a post with one 10 mm end mill (tool 1), the run record in
// MILL mode with its origin at (0, 0), and the milling commands registered. Helpers start a command with tool and depth, feed picks and points, and
// read the work file, the journal and what rs274 makes of the operations written.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "MillRunFixture.h"
#include "MillWallCheck.h"
#include "NeedRs274.h"
#include "Rs274Check.h"
#include "cam/CamRun.h"
#include "cam/CamRunState.h"
#include "cam/MillPathCommands.h"
#include "cam/MillPostFile.h"
#include "cam/MillWriterCore.h"
#include "cam/NcWorkFile.h"
#include "cam/PostText.h"
#include "cam/ToolPathJournal.h"
#include "document/CommandFramework.h"
#include "platform/ProgramFolder.h"

namespace orvel::test {

class MillPathTest : public MillRunTest {
 protected:
  void SetUp() override {
    MillRunTest::SetUp();
    mill.camMode = kCamMill;
    // The run is set up by hand below, from the program's start values.
    ResetProgramRecords();
    RegisterMillPathCommands();
    ASSERT_TRUE(TheNcWorkFile().Create((folder / "WORK" / "NCDATA.OUT").string()));
    OpenToolPathFile();
    CamRunState& run = TheCamRunState();
    run.CamMode = kCamMill;
    TakeCamRunWindow(run, *w);
    run.OutputDigits = 3;
    run.DecimalPoint = true;
    MillPostFile& post = TheMillPost();
    ClearToolTable(post);
    ToolRecord& t = post.tools[0];
    t.ToolType = 0;
    t.diameter = 10;
    t.effectiveLength = 50;
    t.T = 1;
    t.H = 1;
    t.D = 1;
    t.S[0] = 1000;
    t.F[0] = 200;
    t.zOver = 50;
    t.xyStep = 4;
    t.zStep = 2;
    post.header.InitZ = 100;
    post.header.ApHight = 5;
    post.header.StndThick = 0;
    // The drawing shows everything the traces need.
    w->ZoomExtents();
  }

  /// Empty work file and journal, no operation yet, the tool at the origin.
  void FreshRun() {
    ASSERT_TRUE(TheNcWorkFile().Create((folder / "WORK" / "NCDATA.OUT").string()));
    OpenToolPathFile();
    CamRunState& run = TheCamRunState();
    run.ToolPathRecordCount = 0;
    run.OperationCount = 0;
    run.OperationActive.fill(0);
    run.CurrentX = run.OriginX;
    run.CurrentY = run.OriginY;
  }
  void Typed(double v) { DispatchCommandEvent(*w, TypedEvent(*w, kEventTyped, v)); }
  /// Starts code with the tool number and the depth typed; the dialog takes its proposals.
  void Begin(int code, double tool = 1, double depth = 5) {
    w->ZoomExtents();
    StartCommand(*w, code);
    Typed(tool);
    Typed(depth);
  }

  /// Runs the compensated contour command (or another contour command) on a fresh run with the
  /// turn, the compensation side, R words and the post's lead-out as given, the tool and depth 5
  /// typed, entity picked at pick and the approach point typed.
  void RunContourCase(int command, int tool, std::int32_t entity, Point2 pick, Point2 approach, bool turnLeft,
                      bool toolLeft, bool rOut, bool leadOut) {
    FreshRun();
    ui.messages.clear();
    w->backupCounter = 0;  // the automatic backup would save into the test's folder
    TheCamRunState().TurnLeft = turnLeft;
    TheCamRunState().CompensationLeft = toolLeft;
    TheCamRunState().ArcROutput = rOut;
    TheMillPost().header.ContROut = leadOut;
    Begin(command, tool, 5);
    Pick(entity, pick.x, pick.y);
    Point(approach.x, approach.y);
  }

  /// The texts of the warnings shown so far.
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& m : ui.messages) out.push_back(m.text);
    return out;
  }
  static std::vector<std::string> WorkLines() { return TheNcWorkFile().Lines(); }
  /// The work file's lines without key, as mark and words.
  static std::vector<std::string> Bodies() {
    std::vector<std::string> out;
    for (const std::string& line : WorkLines()) out.push_back(line.size() > 8 ? line.substr(8) : line);
    return out;
  }
  /// The work file as a program rs274 reads: the tool calls (the program assembly's part)
  /// left out, every other line without key and mark.
  static std::string ProgramText() {
    std::string text;
    for (const std::string& b : Bodies())
      if (!b.empty() && b[0] != kMarkToolChange) text += b.substr(1) + "\n";
    return text;
  }
  /// What rs274 moves along (an empty list with a failure when it refuses the program); every
  /// tool number is in its tool table.
  static std::vector<nccheck::Move> Interpreted() {
    std::string error;
    const auto moves = nccheck::Rs274Moves(nccheck::PrepareForRs274(ProgramText()), error, nccheck::MillToolTable());
    EXPECT_TRUE(moves) << error << "\n" << ProgramText();
    return moves ? *moves : std::vector<nccheck::Move>{};
  }
  /// What rs274 moves along with the cutter compensation active, as the machine runs the
  /// operations with the post's tool diameters (a failure when rs274 refuses them).
  static std::vector<nccheck::Move> MachineRun() {
    std::string error;
    const auto moves = nccheck::Rs274Moves(nccheck::PrepareMillForRs274(ProgramText(), nccheck::MillRun::Machine),
                                           error, nccheck::MillToolTable(TheMillPost()));
    EXPECT_TRUE(moves) << error << "\n" << ProgramText();
    return moves ? *moves : std::vector<nccheck::Move>{};
  }
  /// The same, the compensation started as startUp says (rs274's own start-up, or one ending
  /// the entry square to the next block).
  static std::vector<nccheck::Move> MachineRun(nccheck::CompStartUp startUp) {
    std::string error;
    const auto moves = nccheck::MillMachineMoves(ProgramText(), nccheck::MillToolTable(TheMillPost()), startUp, error);
    EXPECT_TRUE(moves) << error << "\n" << ProgramText();
    return moves ? *moves : std::vector<nccheck::Move>{};
  }
  /// The interpreted moves that go somewhere in the plane (pure Z moves left out; a full
  /// circle stays).
  static std::vector<nccheck::Move> PlaneMoves(const std::vector<nccheck::Move>& all) {
    std::vector<nccheck::Move> out;
    double x = 0, y = 0;
    for (const nccheck::Move& m : all) {
      const bool moved = std::fabs(m.x - x) > 1e-9 || std::fabs(m.y - y) > 1e-9;
      if (moved || m.kind >= 2) out.push_back(m);
      x = m.x;
      y = m.y;
    }
    return out;
  }
  /// Empty when the plane moves rs274 interprets are the moves the journal recorded (a full
  /// circle recorded as a circle matches an arc back to its start about its centre). The
  /// centres of arcs written with R words are found by the interpreter from rounded end points,
  /// which near a half circle moves them far more than the end points; they get their own
  /// tolerance.
  static std::string CompareWithJournal(double centreTolerance = 0.001) {
    return ComparePlaneMoves(PlaneMoves(Interpreted()), JournalPlaneMoves(), centreTolerance);
  }
  /// The plane moves the journal recorded, as CompareWithJournal compares them.
  static std::vector<nccheck::Move> JournalPlaneMoves() {
    std::vector<nccheck::Move> journal;
    const CamRunState& run = TheCamRunState();
    for (const ToolPathRecord& r : Journal()) {
      if (r.pen == kMillToolMarkPen) continue;  // tool marks
      nccheck::Move m;
      m.kind = r.kind;
      if (r.kind == kPathRapid || r.kind == kPathCut) {
        m.x = r.v[2] - run.OriginX;
        m.y = r.v[3] - run.OriginY;
      } else if (r.kind == kPathCwArc || r.kind == kPathCcwArc) {
        const double end = r.kind == kPathCwArc ? r.v[3] : r.v[4];
        m.cx = r.v[0] - run.OriginX;
        m.cy = r.v[1] - run.OriginY;
        m.x = m.cx + r.v[2] * std::cos(end);
        m.y = m.cy + r.v[2] * std::sin(end);
      } else if (r.kind == kPathCircle) {
        m.kind = -1;
        m.cx = r.v[0] - run.OriginX;
        m.cy = r.v[1] - run.OriginY;
        if (!journal.empty()) {
          m.x = journal.back().x;
          m.y = journal.back().y;
        }
      } else {
        continue;
      }
      journal.push_back(m);
    }
    return journal;
  }
  /// Empty when the program's plane moves are the journal's (CompareWithJournal).
  static std::string ComparePlaneMoves(const std::vector<nccheck::Move>& program,
                                       const std::vector<nccheck::Move>& journal, double centreTolerance) {
    const auto near = [](double a, double b) { return std::fabs(a - b) <= 0.001; };
    for (std::size_t i = 0; i < std::min(program.size(), journal.size()); ++i) {
      const nccheck::Move &p = program[i], &j = journal[i];
      bool same = (p.kind == j.kind || (j.kind == -1 && p.kind >= 2)) && near(p.x, j.x) && near(p.y, j.y);
      if (same && p.kind >= 2)
        same = std::fabs(p.cx - j.cx) <= centreTolerance && std::fabs(p.cy - j.cy) <= centreTolerance;
      if (!same)
        return "move " + std::to_string(i) + ": program kind " + std::to_string(p.kind) + " (" + std::to_string(p.x) +
               ", " + std::to_string(p.y) + ") centre (" + std::to_string(p.cx) + ", " + std::to_string(p.cy) +
               "), journal kind " + std::to_string(j.kind) + " (" + std::to_string(j.x) + ", " +
               std::to_string(j.y) + ") centre (" + std::to_string(j.cx) + ", " + std::to_string(j.cy) + ")";
    }
    if (program.size() != journal.size())
      return "program " + std::to_string(program.size()) + " moves, journal " + std::to_string(journal.size());
    return {};
  }
  static bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  /// Keeps the compensated operation just written for rs274's judgement against the wall judge
  /// holds (JudgeKept), arcs' centres within centreTolerance of the journal's; the trace names
  /// the case when it fails. Kept programs are judged many to a run of rs274, in batches, so
  /// that the walls made ready wait in small numbers.
  void KeepForJudgement(std::string trace, std::shared_ptr<const WallJudge> judge, double centreTolerance) {
    kept.push_back({std::move(trace), ProgramText(), JournalPlaneMoves(), std::move(judge), centreTolerance});
    if (kept.size() >= kKeptBatch) JudgeKept();
  }
  /// rs274's judgement of every program kept: read as the journal recorded it, and with the
  /// compensation on under both start-ups (CompStartUp) the whole wall cut, no stock over
  /// 0.01 mm beyond what the tool's size leaves, and nothing cut past it (0.01 mm).
  void JudgeKept() {
    std::vector<std::string> programs;
    for (const Kept& k : kept) programs.push_back(k.program);
    const auto path = nccheck::MillMovesOfEach(programs, nccheck::MillToolTable(), nccheck::MillRun::ProgrammedPath);
    const std::string table = nccheck::MillToolTable(TheMillPost());
    std::vector<std::vector<nccheck::ProgramMoves>> machine;
    for (const nccheck::CompStartUp s : {nccheck::CompStartUp::Rs274, nccheck::CompStartUp::NextBlock})
      machine.push_back(nccheck::MillMovesOfEach(programs, table, nccheck::MillRun::Machine, s));
    for (std::size_t i = 0; i < kept.size(); ++i) {
      const Kept& k = kept[i];
      std::string faults;
      if (!path[i].error.empty()) faults += " programmed path: " + path[i].error;
      else faults += ComparePlaneMoves(PlaneMoves(path[i].moves), k.journal, k.centreTolerance);
      for (std::size_t s = 0; s < machine.size(); ++s) {
        const char* name = s == 0 ? " rs274 start-up: " : " next-block start-up: ";
        if (!machine[s][i].error.empty()) {
          faults += name + machine[s][i].error;
          continue;
        }
        const WallCut cut = k.judge->Judge(machine[s][i].moves);
        if (cut.stock > 0.01) faults += name + std::string("stock ") + std::to_string(cut.stock);
        if (cut.past > 0.01) faults += name + std::string("cut past the wall ") + std::to_string(cut.past);
      }
      EXPECT_EQ(faults, "") << k.trace << "\n" << k.program;
    }
    kept.clear();
  }

 private:
  /// A compensated program written, waiting for rs274's judgement.
  struct Kept {
    std::string trace;
    std::string program;
    std::vector<nccheck::Move> journal;
    std::shared_ptr<const WallJudge> judge;
    double centreTolerance = 0.001;
  };
  static constexpr std::size_t kKeptBatch = 60;
  std::vector<Kept> kept;
};

}  // namespace orvel::test
