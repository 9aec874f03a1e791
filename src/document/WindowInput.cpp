// Drawing window input: the handlers of mouse, wheel, keys, activation and resize.
#include "document/WindowInput.h"

#include <cmath>

#include "document/ChildForm.h"
#include "document/QuestionTicket.h"
#include "document/UndoJournal.h"
#include "platform/Encoding.h"
#include "platform/Settings.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {

namespace {

/// A chosen symbol path the drawing cannot store.
constexpr const char* kSymbolPathRefusedText = "シンボルのパスに使用できない文字があります。";

}  // namespace

InputProgramState& TheInputProgramState() {
  static InputProgramState state;
  return state;
}

WindowInput::~WindowInput() {
  InputProgramState& shared = TheInputProgramState();
  if (shared.lastDeactivated == this) shared.lastDeactivated = nullptr;
}

void WindowInput::Resize(int width, int height) {
  clientWidth_ = width;
  clientHeight_ = height;
  // The top is -1 after a resize (the creation leaves it 0); visibility tests depend on it.
  w_.clip() = {0.0, -1.0, static_cast<double>(width), static_cast<double>(height)};
  w_.transform().halfWidth = static_cast<std::int32_t>(width * 0.5);
  w_.transform().halfHeight = static_cast<std::int32_t>(height * 0.5);
  w_.screen().Invalidate();
}

void WindowInput::SetCursor(CursorShape shape) {
  cursor_ = shape;
  w_.screen().SetCursorShape(shape);
}

bool WindowInput::SubModeRunning() const { return w_.session().subModeCode != kSubModeNone; }

void WindowInput::Route(CommandEventKind event) { Route(EventOf(w_, event)); }

void WindowInput::Route(const CommandEvent& event) {
  if (w_.link().ScriptRunning()) {
    w_.scriptEvent = event.kind;
    w_.WakeScript();  // a wait for it goes on now, before the next key or click is handed out
  } else if (SubModeRunning()) {
    RunSubMode(w_, event);
  } else {
    DispatchCommandEvent(w_, event);
  }
}

void WindowInput::MouseDown(MouseButton button, KeyModifiers mods, int x, int y) {
  if (x < 0 || y < 0 || x > clientWidth_ || y > clientHeight_) return;
  if (!w_.screen().IsActiveWindow()) {
    // A click that activates another drawing window only activates it.
    w_.screen().TakeFocus();
    return;
  }
  // In the active window every click is the step's, also when a dialog or a button of the
  // main window had the keyboard focus last (or a command clicks for itself right after a
  // dialog): the focus comes back with it, so that typing goes to the drawing again.
  if (!w_.screen().HasFocus()) w_.screen().TakeFocus();
  const std::int32_t flags = w_.inputFlags();
  switch (button) {
    case MouseButton::Middle:
      PushViewHistory();
      SetCursor(CursorShape::SizeAll);
      panStartX_ = x;
      panStartY_ = y;
      w_.highlightedEntity = -1;
      return;
    case MouseButton::Right:
      if (flags & kInputYesNo) {
        DispatchCommandEvent(w_, kEventNo);
      } else if (w_.picker().CandidatesPending()) {
        w_.picker().NextPickCandidate();
      } else if (!(flags & kInputRightClick)) {
        TheUi().Beep();
      } else {
        // The click places at the point the window shows for it: the last move's when it is
        // where the mouse moved last (a left click in between, picking the elements of a
        // dimension, left its own exact point behind, off the shown one), else the one a move
        // there would show. A view changed since the move shows another point there.
        RetakeMousePoint();
        if (x == shownX_ && y == shownY_) {
          if (!(w_.link().ScriptRunning() && w_.scriptEvent != kScriptEventNone))
            w_.SetCursorPoint(shown_.x, shown_.y);
        } else {
          TakeMousePoint(mods, x, y);
        }
        Route(kEventRightClick);
      }
      return;
    case MouseButton::Left: break;
  }

  const WorldPoint p = ScreenToWorld(w_.transform(), x, y);
  w_.SetCursorPoint(p.x, p.y);
  if (w_.ContourTraceActive()) {
    // A trace that a script's ContSeek started is the script's: the command is handed nothing.
    const bool ended = w_.PickContourDirection();
    if (w_.link().ScriptRunning()) w_.WakeScript();
    else if (ended) DispatchCommandEvent(w_, kEventContourDirection);
    return;
  }
  if (flags & kInputYesNo) {
    DispatchCommandEvent(w_, kEventYes);
    return;
  }
  if (w_.picker().CandidatesPending()) {
    w_.AcceptPickCandidate();
    Route(kEventEntity);
    return;
  }
  if (mods.ctrl && (flags & kInputIntersection)) {
    if (!w_.SnapToIntersection(p.x, p.y)) return;
    w_.DrawIntersectionMark();
    Route(kEventIntersection);
    return;
  }
  const std::int32_t mask = w_.pickMask();
  if (mask == 0) {
    TheUi().Beep();
    return;
  }
  if (mask & kPickFreeClick) {
    DispatchCommandEvent(w_, kEventFreeClick);
    return;
  }
  // None or several found: nothing now (several leave candidates on offer).
  if (w_.PickNearestEntity(p.x, p.y)) Route(kEventEntity);
}

void WindowInput::MouseMove(KeyModifiers mods, int x, int y, bool middleHeld) {
  if (middleHeld && cursor_ == CursorShape::SizeAll) {
    Pan(x - panStartX_, y - panStartY_);
    ViewMovesUnderMouse(x, y);
    w_.Redraw(false);
    panStartX_ = x;
    panStartY_ = y;
    return;
  }
  if (!TakeMousePoint(mods, x, y)) return;
  w_.MoveRubberBand();
}

bool WindowInput::TakeMousePoint(KeyModifiers mods, int x, int y) {
  // A script that has its event waits for it to be read: the cursor point must stay.
  if (w_.link().ScriptRunning() && w_.scriptEvent != kScriptEventNone) return false;
  const WorldPoint p = mods.shift ? ScreenToWorld(w_.transform(), x, y)
                                  : ScreenToWorldSnapped(w_.transform(), x, y);
  w_.SetCursorPoint(p.x, p.y);
  ShowCursorPosition(w_, p.x, p.y);
  shown_ = p;
  shownX_ = x;
  shownY_ = y;
  shownView_ = w_.transform();
  shownExact_ = mods.shift;
  shownStale_ = false;
  return true;
}

void WindowInput::ViewMovesUnderMouse(int x, int y) {
  shownX_ = x;
  shownY_ = y;
  shownStale_ = true;
}

void WindowInput::RetakeMousePoint() {
  if (shownX_ < 0 || (!shownStale_ && shownView_ == w_.transform())) return;
  // The status bar and the cursor point are the active window's; another window's mouse point
  // is taken again when it is clicked.
  if (!w_.screen().IsActiveWindow()) return;
  KeyModifiers mods;
  mods.shift = shownExact_;
  TakeMousePoint(mods, shownX_, shownY_);
}

void WindowInput::MouseUp(MouseButton) {
  if (cursor_ == CursorShape::SizeAll) SetCursor(CursorShape::Default);
}

void WindowInput::MouseLeave() {
  shownX_ = -1;
  shownY_ = -1;
}

void WindowInput::MouseWheel(int delta, int x, int y, bool windowActive) {
  if (!windowActive) {
    TheUi().Beep();
    return;
  }
  if (x < 0 || y < 0 || x > clientWidth_ || y > clientHeight_) return;
  ViewTransform& v = w_.transform();
  const bool zoomIn = delta > 0;
  if ((!zoomIn && v.zoom < kWheelZoomOutLimit) || (zoomIn && v.zoom > kWheelZoomInLimit)) {
    TheUi().Beep();
    return;
  }
  PushViewHistory();
  ViewMovesUnderMouse(x, y);
  // Bring the point under the mouse to the centre, zoom about the centre, and move it back.
  const int dx = v.halfWidth - x;
  const int dy = v.halfHeight - y;
  Pan(dx, dy);
  const double factor = Settings.ZoomFac;
  SetZoom(v, zoomIn ? v.zoom * factor : v.zoom / factor);
  w_.ShowScale();
  Pan(-dx, -dy);
  w_.Redraw(true);
}

void WindowInput::Pan(int dx, int dy) {
  ViewTransform& v = w_.transform();
  v.panX += dx;
  v.panY += dy;
}

void WindowInput::ZoomKey(bool in) {
  ViewTransform& v = w_.transform();
  const double factor = Settings.ZoomFac;
  if (!SetZoom(v, in ? v.zoom * factor : v.zoom / factor)) return;
  w_.ShowScale();
  w_.Redraw(true);
}

void WindowInput::KeyDown(InputKey key, KeyModifiers mods) {
  InputProgramState& shared = TheInputProgramState();
  if (key == InputKey::Alt) {
    shared.altHeld = true;
    return;
  }
  const bool alt = shared.altHeld;
  shared.altHeld = false;
  const std::int32_t flags = w_.inputFlags();
  const int scroll = Settings.ScrollFac * (mods.shift ? 2 : 1);
  switch (key) {
    case InputKey::Backspace:
      if (flags & kInputBackspace) DispatchCommandEvent(w_, kEventBackspace);
      break;
    case InputKey::Tab:
      w_.link().StartViewTool(w_, mods.shift ? kSubModeZoomWindow : kSubModeViewCentre);
      break;
    case InputKey::Escape:
      if (w_.ContourTraceWaitsForBranch()) {
        w_.EndContourTrace();
        if (w_.link().ScriptRunning()) w_.WakeScript();
        else DispatchCommandEvent(w_, kEventTraceAbandoned);
      } else if (w_.picker().CandidatesPending()) {
        w_.EndPickCandidates();
      } else if (SubModeRunning()) {
        LeaveSubMode(w_);
      }
      break;
    case InputKey::PageUp: ZoomKey(true); break;
    case InputKey::PageDown: ZoomKey(false); break;
    case InputKey::End:
      if (flags & kInputEnd) DispatchCommandEvent(w_, kEventEnd);
      break;
    case InputKey::Home:
      PushViewHistory();
      if (mods.shift) {
        w_.transform().panX = 0;
        w_.transform().panY = 0;
      }
      w_.Redraw(true);
      break;
    case InputKey::Left:
      if (alt) {
        UndoLastGroup(w_);
        break;
      }
      PushViewHistory();
      Pan(scroll, 0);  // the drawing moves right
      w_.Redraw(true);
      break;
    case InputKey::Right:
      if (alt) {
        RedoLastGroup(w_);
        break;
      }
      PushViewHistory();
      Pan(-scroll, 0);
      w_.Redraw(true);
      break;
    case InputKey::Up:
      PushViewHistory();
      Pan(0, scroll);
      w_.Redraw(true);
      break;
    case InputKey::Down:
      PushViewHistory();
      Pan(0, -scroll);
      w_.Redraw(true);
      break;
    case InputKey::F1: w_.link().OpenHelp(); break;
    case InputKey::ImeProcess:
      w_.screen().DiscardQueuedKeys();
      ValueInput("");
      break;
    case InputKey::Kanji: ValueInput(""); break;
    case InputKey::Alt:
    case InputKey::Other: break;
  }
}

void WindowInput::ValueInput(const std::string& utf8Text) {
  const std::int32_t flags = w_.inputFlags();
  // A yes/no question takes y and n only: any other key, in any script, does nothing there.
  if (w_.picker().CandidatesPending() || flags == 0 || (flags & (kInputSymbolFile | kInputYesNo))) return;
  AskValueInput(utf8Text);
}

void WindowInput::AskValueInput(const std::string& utf8Text) {
  Question q;
  q.kind = QuestionKind::ValueInput;
  q.initialText = utf8Text;
  AskTyped(q);
}

void WindowInput::AskTyped(const Question& question) {
  // The answer goes where its event goes: a value to the transparent operation while one runs
  // (Route), a chosen symbol file to the command.
  const QuestionKind kind = question.kind;
  const bool toOperation = kind == QuestionKind::ValueInput && SubModeRunning();
  const QuestionAsker asker = toOperation ? QuestionAsker::SubMode : QuestionAsker::CommandStep;
  const std::optional<QuestionAnswer> now =
      AskFor(w_, asker, question, [kind](TChildForm& w, const QuestionAnswer& a) { w.input().TypedAnswer(kind, a); });
  if (now) TypedAnswer(kind, *now);
}

void WindowInput::TypedAnswer(QuestionKind kind, const QuestionAnswer& answer) {
  if (kind == QuestionKind::SymbolFile) {
    if (!answer.Accepted()) return;
    // The drawing stores the path in Shift-JIS: a path without that form is refused.
    const std::optional<std::string> path = Utf8ToCp932Exact(answer.text);
    if (!path) {
      ShowWarning(kSymbolPathRefusedText);
      return;
    }
    DispatchCommandEvent(w_, TypedEvent(w_, kEventFileChosen, 0, *path));
    return;
  }
  if (answer.result == MsgResult::Retry) {
    // The value input's file button: the symbol-file dialog chooses, and only a chosen file is
    // an event.
    Question q;
    q.kind = QuestionKind::SymbolFile;
    AskTyped(q);
    return;
  }
  if (!answer.Accepted()) return;
  if (answer.point) w_.session().cursorPoint = {(*answer.point)[0], (*answer.point)[1]};
  Route(TypedEvent(w_, kEventTyped, answer.value, answer.text));
}

void WindowInput::InputMethodCommit(const std::string& utf8Text) {
  if (w_.link().ValueInputActive()) return;
  ValueInput(utf8Text);
}

bool WindowInput::TakesTypedInput() const {
  const std::int32_t flags = w_.inputFlags();
  return (flags & (kInputNumber | kInputPair | kInputText)) && !(flags & (kInputYesNo | kInputSymbolFile)) &&
         !w_.picker().CandidatesPending();
}

void WindowInput::KeyPress(unsigned char ch) {
  if (w_.link().ValueInputActive()) return;
  // Printable single-byte characters: ASCII and the half-width katakana of CP932.
  const bool printable = (ch >= 0x20 && ch <= 0x7E) || (ch >= 0xA1 && ch <= 0xDF);
  if (!printable) return;
  if (ch == ' ' && w_.defaultSet) {
    // Accepting the default always goes to the command, even during an operation.
    DispatchCommandEvent(w_, TypedEvent(w_, kEventTyped, w_.defaultValue()));
    return;
  }
  if (w_.picker().CandidatesPending()) return;
  const std::int32_t flags = w_.inputFlags();
  if (flags & kInputYesNo) {
    if (ch == 'y' || ch == 'Y') DispatchCommandEvent(w_, kEventYes);
    if (ch == 'n' || ch == 'N') DispatchCommandEvent(w_, kEventNo);
    return;
  }
  const std::string typed = ch == ' ' ? std::string() : Cp932ToUtf8(std::string(1, static_cast<char>(ch)));
  // The key that opened a dialog is the start of what is typed into it.
  if ((flags & kInputSymbolFile) && !Settings.NonSymbolDialog) {
    Question q;
    q.kind = QuestionKind::SymbolFile;
    q.initialText = typed;
    AskTyped(q);
    return;
  }
  if (flags == 0) return;
  AskValueInput(typed);
}

void WindowInput::Activate() {
  InputProgramState& shared = TheInputProgramState();
  if (shared.lastDeactivated == this) return;
  if (w_.link().ScriptRunning()) w_.link().StopScript();
  w_.ShowGridPitch();
  w_.ShowScale();
  ShowPageNumber(w_);
  ResetUndoLog(w_);
  // The window's command goes on where it was left: the one status bar shows its prompt again.
  ShowWindowPrompt(w_);
  w_.ShowLocalOriginState();
  w_.link().RefreshPageList();
}

void WindowInput::Deactivate() {
  // The rubber band stays: the window's command is still at its step when it comes back.
  TheInputProgramState().lastDeactivated = this;
}

ViewState WindowInput::CurrentView() {
  const ViewTransform& v = w_.transform();
  return {v.panX, v.panY, v.zoom};
}

void WindowInput::ApplyView(const ViewState& view) {
  ViewTransform& v = w_.transform();
  v.panX = view.panX;
  v.panY = view.panY;
  v.zoom = view.zoom;
}

void WindowInput::PushViewHistory() { history_.Push(CurrentView()); }

void WindowInput::ViewUndo() {
  ViewState view = CurrentView();
  if (history_.Undo(view) == ViewStepResult::Empty) return;
  ApplyView(view);
  w_.ShowScale();
  w_.Redraw(true);
}

void WindowInput::ViewRedo() {
  ViewState view = CurrentView();
  if (history_.Redo(view) == ViewStepResult::Empty) return;
  ApplyView(view);
  w_.ShowScale();
  w_.Redraw(true);
}

void WindowInput::StoreRecallView(StoredView& slot, bool store) {
  if (store) {
    slot = StoreView(CurrentView());
    return;
  }
  const auto view = RecallView(slot);
  if (!view) {
    TheUi().Beep();
    return;
  }
  PushViewHistory();
  ApplyView(*view);
  w_.ShowScale();
  w_.Redraw(true);
}

}  // namespace orvel
