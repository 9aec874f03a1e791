// A real drawing window for the tests: TChildForm on recording canvases, with a scripted
// screen (focus, cursor, repaints, timers) and a scripted main window (value-input,
// symbol-dialog and grid-dialog answers, run states, quick tools), each recording what it was
// asked. A
// recording step function stands in for a command: it declares the pick mask and input flags
// the test sets and records every event with the point and value it carries.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/QuestionTicket.h"
#include "document/RunState.h"
#include "platform/headless/RecordingCanvas.h"

namespace orvel::test {

struct ScriptedScreen : WindowScreen {
  bool IsActiveWindow() const override { return active; }
  bool HasFocus() const override { return focus; }
  /// Focusing a drawing window activates it among the drawing windows.
  void TakeFocus() override { focus = active = true; }
  void SetCursorShape(CursorShape shape) override { cursor = shape; }
  void Invalidate() override { ++invalidations; }
  void ScheduleAfter(int ms, std::function<void()> fn) override {
    delays.push_back(ms);
    scheduled.push_back(std::move(fn));
  }
  bool ShiftHeld() const override { return shift; }
  void DiscardQueuedKeys() override { ++discards; }
  void MovePointer(int x, int y) override { pointer = {x, y}; }
  /// Runs the timed work due, as the timers would.
  void RunScheduled() {
    auto due = std::move(scheduled);
    scheduled.clear();
    for (auto& fn : due) fn();
  }

  bool active = true;
  bool focus = true;
  bool shift = false;
  int invalidations = 0;
  int discards = 0;
  CursorShape cursor = CursorShape::Default;
  std::vector<int> delays;
  std::vector<std::function<void()>> scheduled;
  std::optional<std::pair<int, int>> pointer;
};

struct ScriptedLink : MainWindowLink {
  void StartViewTool(TChildForm& form, int code) override {
    viewTools.push_back(code);
    MainWindowLink::StartViewTool(form, code);
  }
  void ShowLocalOriginTool(bool active) override { originTool.push_back(active); }
  void ClearToolSelector() override { ++toolSelectorClears; }
  void RefreshPageList() override { ++pageLists; }
  bool CamRunButtonDown() const override { return camButton; }
  bool ScriptRunning() const override { return scriptRunning; }
  void StopScript() override { ++scriptStops; }
  void OpenHelp() override { ++helps; }
  bool ValueInputActive() const override { return valueDialogActive; }
  /// How the value input answers: OK with typedValue, typedText and typedPoint, Cancel, its
  /// file button (Retry), or later, by the test through CloseValueInput.
  enum class ValueAnswer { Ok, Cancel, FileButton, Later };
  /// The value input answers with the front of valueAnswers (Cancel when empty); the
  /// symbol-file dialog with symbolPath when symbolChosen, else Cancel. Other questions go to
  /// the program's Ui.
  std::optional<QuestionAnswer> Put(TChildForm& form, const Question& q, AnswerHandler then) override {
    if (q.kind == QuestionKind::Grid) {
      shownGrid = form.Grid();
      const auto answer = [](const std::optional<GridSetting>& chosen) {
        return chosen ? GridAnswer(*chosen) : AnswerOk(false);
      };
      if (!gridLater) return answer(gridAnswer);
      gridPending = [then = std::move(then), answer](std::optional<GridSetting> chosen) { then(answer(chosen)); };
      return std::nullopt;
    }
    if (q.kind == QuestionKind::SymbolFile) {
      ++symbolDialogs;
      symbolNames.push_back(q.initialText);
      QuestionAnswer a;
      if (symbolChosen) {
        a.result = MsgResult::Ok;
        a.text = symbolPath;
      }
      return a;
    }
    if (q.kind != QuestionKind::ValueInput) return MainWindowLink::Put(form, q, std::move(then));
    valueTexts.push_back(q.initialText);
    if (valueAnswers.empty()) return QuestionAnswer{};
    const ValueAnswer r = valueAnswers.front();
    valueAnswers.pop_front();
    if (r == ValueAnswer::Later) {
      valueLater = std::move(then);
      return std::nullopt;
    }
    QuestionAnswer a;
    if (r == ValueAnswer::FileButton) a.result = MsgResult::Retry;
    if (r == ValueAnswer::Ok) {
      a.result = MsgResult::Ok;
      a.value = typedValue;
      a.text = typedText.value_or(std::string());
      a.point = typedPoint;
    }
    return a;
  }
  /// The value input answered later: its answer as the user closes it.
  void CloseValueInput(const QuestionAnswer& answer) {
    AnswerHandler then = std::move(valueLater);
    valueLater = nullptr;
    if (then) then(answer);
  }

  std::vector<int> viewTools;
  std::vector<bool> originTool;
  int toolSelectorClears = 0, pageLists = 0, scriptStops = 0, helps = 0, symbolDialogs = 0;
  bool camButton = false, scriptRunning = false, valueDialogActive = false, symbolChosen = false;
  std::string symbolPath;  // the path a chosen symbol file answers with (UTF-8)
  std::deque<ValueAnswer> valueAnswers;
  AnswerHandler valueLater;
  double typedValue = 0;
  std::optional<std::string> typedText;
  std::optional<std::array<double, 2>> typedPoint;
  std::vector<std::string> valueTexts;
  std::vector<std::string> symbolNames;
  /// The grid dialog answers gridAnswer (nullopt: Cancel) at once, or with gridLater keeps
  /// its answer in gridPending for the test to give; shownGrid is the grid it opened on.
  std::optional<GridSetting> gridAnswer;
  std::optional<GridSetting> shownGrid;
  bool gridLater = false;
  std::function<void(std::optional<GridSetting>)> gridPending;
};

/// The parts of one headless window; the window is created (FormCreate) by the caller.
struct HeadlessWindow {
  static constexpr int kWidth = 800, kHeight = 600;
  explicit HeadlessWindow(DrawingLimits limits = {1000, 299}, DrawingSettings drawing = {},
                          WindowSettings settings = {},
                          RenderSettings renderSettings = DefaultRenderSettings())
      : render(std::move(renderSettings)),
        canvas(kWidth, kHeight, render.penColors[kPenScreen]),
        offscreen(kWidth, kHeight, render.penColors[kPenScreen]),
        form(canvas, render, limits, drawing, std::move(settings)) {
    form.SetScreen(&screen);
    form.SetMainWindow(&link);
    form.SetOffscreen(&offscreen);
  }
  /// Creates the window at the full client size and draws it once.
  bool Create() {
    if (!form.FormCreate()) return false;
    form.Resize(kWidth, kHeight);
    form.Redraw(false);
    return true;
  }
  /// The pen whose colour the window shows at the world point (mm), or -1.
  int PenAt(double x, double y) const {
    const ScreenPoint p = WorldToScreen(form.transform(), x, y);
    const ColorRef c = canvas.Image().Pixel(TruncPixel(p.x), TruncPixel(p.y));
    for (int i = 0; i < kPenCount; ++i)
      if (render.penColors[static_cast<std::size_t>(i)] == c) return i;
    return -1;
  }

  /// Full redraws so far straight on the window, and through the off-screen picture.
  int DirectRedraws() const { return Count(canvas, "FillRect("); }
  int ImageRedraws() const { return Count(offscreen, "FillRect("); }
  static int Count(const RecordingCanvas& c, const std::string& prefix) {
    int n = 0;
    for (const std::string& call : c.Calls()) n += call.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }

  RenderSettings render;
  RecordingCanvas canvas;
  RecordingCanvas offscreen;
  ScriptedScreen screen;
  ScriptedLink link;
  TChildForm form;
};

/// A colour table with a different colour for every pen, so a pixel tells its pen.
inline RenderSettings DistinctPenColours() {
  RenderSettings r = DefaultRenderSettings();
  for (int i = 0; i < kPenCount; ++i)
    r.penColors[static_cast<std::size_t>(i)] = MakeColorRef(10 + i * 6, 200 - i * 5, 40 + i * 3);
  return r;
}

/// A command that records what it is handed: it declares pickMask and inputFlags at step 0.
struct RecordingCommand {
  static constexpr std::int32_t kCode = 0x100;
  std::int32_t pickMask = kPickFreeClick;
  std::int32_t inputFlags = kInputRightClick;
  std::string prompt = "始点を入力して下さい。";
  std::vector<int> events;
  std::vector<Point2> cursors;
  std::vector<double> typed;
  std::vector<std::string> texts;
  /// What each kEventAnswer brought.
  std::vector<QuestionAnswer> answers;

  static RecordingCommand*& Current() {
    static RecordingCommand* current = nullptr;
    return current;
  }
  static void Step(TChildForm& w, const CommandEvent& event) {
    RecordingCommand& c = *Current();
    CommandSession& s = w.session();
    if (s.step == 0) {
      SetPrompt(w, c.prompt);
      SetPickMask(w, c.pickMask);
      SetInputFlags(w, c.inputFlags);
      s.step = 1;
      return;
    }
    c.events.push_back(event.kind);
    c.cursors.push_back(event.point);
    c.typed.push_back(event.value);
    c.texts.push_back(event.text);
    if (const std::optional<QuestionAnswer> a = AnswerOf(event)) c.answers.push_back(*a);
  }
  RecordingCommand() {
    Current() = this;
    EXPECT_TRUE(step_.Placed());
  }
  ~RecordingCommand() { Current() = nullptr; }

 private:
  ScopedStepFunction step_{kCode, &Step};
};

}  // namespace orvel::test
