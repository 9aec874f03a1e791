// A drawing window stand-in for the input tests: it holds the view and the framework's
// per-step state, and records every event it is handed and every service asked of it.
#pragma once

#include <string>
#include <vector>

#include "document/WindowInput.h"

namespace orvel::testing {

// Test double driven through public fields: a test sets the ones the query methods return, then
// reads the counters, lists and last values the other calls leave behind. No drawing, dialog or
// script runs behind a call. Some calls also change what a later query answers: TakeFocus,
// SetScriptEvent, LeaveSubMode, AbandonContourTrace and the accept and end calls for pick
// candidates. Nothing is reset between calls, so counts and lists grow over the object's life and
// a test that reuses one has to compare against earlier values.
class FakeInputWindow : public InputWindow {
 public:
  // Only zoom and grid pitch are set here; the rest of view keeps the initial values its own type
  // gives it.
  FakeInputWindow() {
    view.zoom = 1.0;
    view.gridPitch = 1.0;
  }

  bool HasFocus() const override { return focus; }
  void TakeFocus() override { focus = true; }
  void SetCursorShape(CursorShape s) override { cursorShape = s; }
  // Hands out the member itself, so changes made through the reference show up directly in view,
  // and a test can preset it the same way.
  ViewTransform& View() override { return view; }
  ViewClipRect& ClipRect() override { return clip; }
  void Invalidate() override { ++invalidations; }
  void RedrawDirect() override { ++directRedraws; }
  void RedrawThroughImage() override { ++imageRedraws; }

  std::int32_t PickMask() const override { return pickMask; }
  std::int32_t InputFlags() const override { return inputFlags; }
  bool DefaultSet() const override { return defaultSet; }
  double DefaultValue() const override { return defaultValue; }
  // Derived from subMode: a test that sets it to 5, or to any other nonzero code, gets true here
  // until LeaveSubMode puts it back to 0.
  bool SubModeRunning() const override { return subMode != 0; }
  void SetCursorPoint(double x, double y) override {
    cursorX = x;
    cursorY = y;
  }
  void SetTypedValue(double v) override { typedValue = v; }
  void DispatchCommandEvent(int e) override { dispatched.push_back(e); }
  // Logs the event and leaves subMode alone, so handling an event here does not end the sub mode.
  void RunSubMode(int e) override { subModeEvents.push_back(e); }
  void LeaveSubMode() override {
    ++leaves;
    subMode = 0;
  }
  // Logs the code only; subMode, prompt and pickMask stay as the test set them.
  void StartCommand(int code) override { startedCommands.push_back(code); }
  void ShowCursorPosition(double x, double y) override {
    shownX = x;
    shownY = y;
  }
  void ShowScale() override { ++scaleShown; }
  void ShowGridPitch() override { ++gridShown; }
  void ShowPageNumber() override { ++pageShown; }
  void SetPrompt(const std::string& t) override { prompt = t; }

  bool ScriptRunning() const override { return scriptRunning; }
  std::int32_t ScriptEvent() const override { return scriptEvent; }
  void SetScriptEvent(std::int32_t e) override { scriptEvent = e; }
  // Counts the request but leaves scriptRunning set, so ScriptRunning goes on answering true until
  // the test clears it.
  void StopScript() override { ++scriptStops; }

  bool CandidatesPending() const override { return pending; }
  // Unlike accepting or ending, stepping to the next candidate keeps pending set, so further steps
  // can follow.
  void NextPickCandidate() override { ++nextCandidates; }
  void AcceptPickCandidate() override {
    ++accepted;
    pending = false;
  }
  void EndPickCandidates() override {
    ++ended;
    pending = false;
  }
  // The point is ignored and pending is untouched: a test that wants candidates after a successful
  // pick sets pending itself.
  bool PickNearestEntity(double, double) override {
    ++picks;
    return pickResult;
  }
  // The cursor moves only on success: with snapResult true and snapX, snapY at 3, 4 it lands on 3,
  // 4, whatever point was passed. On failure it keeps its earlier position.
  bool SnapToIntersection(double, double) override {
    if (snapResult) SetCursorPoint(snapX, snapY);
    return snapResult;
  }
  void DrawIntersectionMark() override { ++marks; }
  void ClearHighlightedEntity() override { ++highlightCleared; }

  bool ContourTraceActive() const override { return traceActive; }
  bool ContourTraceWaitsForBranch() const override { return traceWaits; }
  bool PickContourDirection(int, int) override { return traceAccepts; }
  // Clears both flags, since a trace that is no longer active cannot wait for a branch.
  void AbandonContourTrace() override { traceWaits = traceActive = false; }

  void MoveRubberBand() override { ++rubberMoves; }
  void StopRubberBand() override { ++rubberStops; }

  void UndoLastGroup() override { ++undos; }
  void RedoLastGroup() override { ++redos; }
  void ResetUndoLog() override { ++undoResets; }

  double ZoomFactor() const override { return zoomFactor; }
  int ScrollFactor() const override { return scrollFactor; }
  bool NonSymbolDialog() const override { return nonSymbolDialog; }
  bool CamRunButtonDown() const override { return camButton; }
  void ShowLocalOriginState() override { ++originShown; }
  void RefreshPageList() override { ++pageListRefreshes; }
  void StartViewTool(int code) override { viewTools.push_back(code); }
  void OpenHelp() override { ++helps; }
  void DiscardQueuedKeys() override { ++discards; }
  bool ValueInputActive() const override { return valueDialogActive; }
  // Keeps the text the input would open with and answers at once with valueAnswer, the same on
  // each call until the test changes it.
  ValueInputResult ShowValueInput(const std::string& text) override {
    valueTexts.push_back(text);
    return valueAnswer;
  }
  bool ChooseSymbolFile() override {
    ++symbolDialogs;
    return symbolChosen;
  }

  ViewTransform view;
  ViewClipRect clip;
  bool focus = true;
  CursorShape cursorShape = CursorShape::Default;
  int invalidations = 0, directRedraws = 0, imageRedraws = 0;
  std::int32_t pickMask = 0, inputFlags = 0;
  bool defaultSet = false;
  double defaultValue = 0;
  int subMode = 0;
  double cursorX = 0, cursorY = 0, shownX = 0, shownY = 0, typedValue = 0;
  std::vector<int> dispatched, subModeEvents, startedCommands, viewTools;
  int leaves = 0, scaleShown = 0, gridShown = 0, pageShown = 0;
  // A marker rather than an empty string, so a test can tell a prompt set to empty from one never
  // set.
  std::string prompt = "unchanged";
  bool scriptRunning = false;
  std::int32_t scriptEvent = kScriptEventNone;
  int scriptStops = 0;
  bool pending = false;
  int nextCandidates = 0, accepted = 0, ended = 0, picks = 0, marks = 0, highlightCleared = 0;
  bool pickResult = false, snapResult = false;
  double snapX = 0, snapY = 0;
  bool traceActive = false, traceWaits = false, traceAccepts = false;
  int rubberMoves = 0, rubberStops = 0, undos = 0, redos = 0, undoResets = 0;
  double zoomFactor = 1.5;
  int scrollFactor = 20;
  bool nonSymbolDialog = false, camButton = false;
  int originShown = 0, pageListRefreshes = 0, helps = 0, discards = 0;
  bool valueDialogActive = false;
  ValueInputResult valueAnswer = ValueInputResult::Ok;
  std::vector<std::string> valueTexts;
  int symbolDialogs = 0;
  bool symbolChosen = false;
};

}  // namespace orvel::testing
