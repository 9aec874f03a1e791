// A drawing window for the contour search and the commands built on it: the window of the
// drawing tests (recording canvases, open journals, every pen its own colour), a main window that
// records the information-pane reports and answers the CAM switches, entities appended and
// drawn as a command would, clicks fed through the window's input at world points, and the
// program-wide records (run state, input) put back around each test; the trace and its list
// are the window's and start empty with it.
#pragma once

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "WindowFixture.h"
#include "document/ContourTrace.h"
#include "document/DocumentTolerance.h"
#include "document/RunState.h"
#include "document/UndoJournal.h"
#include "document/WindowInput.h"

namespace orvel::test {

/// The main window as the contour commands see it.
struct ReportLink : ScriptedLink {
  int CamMode() const override { return camMode; }
  bool CamTurnLeft() const override { return turnLeft; }
  void ShowInformation(const std::string& text) override { reports.push_back(text); }
  int camMode = 0;
  bool turnLeft = true;
  std::vector<std::string> reports;
};

class ContourWindowTest : public WindowTest {
 public:
  explicit ContourWindowTest(DrawingLimits windowLimits = {30000, 8999}) {
    limits = windowLimits;
    drawingSettings = {};
    renderSettings = DistinctPenColours();
  }
  void SetUp() override {
    ResetContourRecords();
    WindowTest::SetUp();
    w = window;
    w->SetMainWindow(&link);
    // Events a trace dispatches go to the idle command, which takes them silently.
    StartCommand(*w, kIdleCommand);
  }
  void TearDown() override {
    w = nullptr;
    WindowTest::TearDown();
    ResetContourRecords();
  }
  static void ResetContourRecords() {
    RunState& rs = TheRunState();
    rs.scale = 1.0;
    rs.grid = 1.0;
    TheInputProgramState() = {};
  }

  Drawing& d() { return w->drawing(); }
  /// Entities appended as a command appends them: drawn at once (the drawn bit says whether
  /// they showed in the window).
  std::int32_t Line(double x1, double y1, double x2, double y2) { return d().AddLine(true, x1, y1, x2, y2); }
  std::int32_t Arc(double cx, double cy, double r, double start, double end) {
    return d().AddArc(true, cx, cy, r, start, end);
  }
  std::int32_t Circle(double cx, double cy, double r) { return d().AddCircle(true, cx, cy, r); }
  /// A closed rectangle of four lines, counter-clockwise from (x1, y1); the first index.
  std::int32_t Rectangle(double x1, double y1, double x2, double y2) {
    const std::int32_t first = Line(x1, y1, x2, y1);
    Line(x2, y1, x2, y2);
    Line(x2, y2, x1, y2);
    Line(x1, y2, x1, y1);
    return first;
  }

  /// The client pixel of a world point.
  std::pair<int, int> Pixel(double x, double y) const {
    const ScreenPoint p = WorldToScreen(w->transform(), x, y);
    return {TruncPixel(p.x), TruncPixel(p.y)};
  }
  /// A left click at the world point, as the mouse gives it: picks, snaps and trace choices.
  void Click(double x, double y, KeyModifiers mods = {}) {
    const auto [px, py] = Pixel(x, y);
    w->input().MouseMove(mods, px, py, false);
    w->input().MouseDown(MouseButton::Left, mods, px, py);
    w->input().MouseUp(MouseButton::Left);
  }
  void RightClick(double x, double y) {
    const auto [px, py] = Pixel(x, y);
    w->input().MouseMove({}, px, py, false);
    w->input().MouseDown(MouseButton::Right, {}, px, py);
  }
  void Key(InputKey key) { w->input().KeyDown(key, {}); }
  /// A typed number confirmed in the value input.
  void Type(double value) {
    link.valueAnswers.push_back(ScriptedLink::ValueAnswer::Ok);
    link.typedValue = value;
    w->input().KeyDown(InputKey::Kanji, {});
  }
  /// A trace started from entity at the exact click point and run as a command runs it.
  int Trace(std::int32_t entity, double x, double y) {
    const int started = SeekContour(*w, entity, x, y, false);
    if (started == 1) RunContourTrace(*w);
    return started;
  }
  const ContourList& List() const { return w->contourList(); }
  const ContourTrace& Tracing() const { return w->contourTrace(); }
  std::string LastReport() const { return link.reports.empty() ? std::string() : link.reports.back(); }

  ReportLink link;
  TChildForm* w = nullptr;
};

}  // namespace orvel::test
