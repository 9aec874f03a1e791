// Drawing window input: the handlers of mouse, wheel, keys, activation and resize.
#include "document/WindowInput.h"

#include <cmath>

#include "platform/Ui.h"

namespace orvel {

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
  w_.ClipRect() = {0.0, -1.0, static_cast<double>(width), static_cast<double>(height)};
  w_.View().halfWidth = static_cast<std::int32_t>(width * 0.5);
  w_.View().halfHeight = static_cast<std::int32_t>(height * 0.5);
  w_.Invalidate();
}

void WindowInput::SetCursor(CursorShape shape) {
  cursor_ = shape;
  w_.SetCursorShape(shape);
}

void WindowInput::Route(int event) {
  if (w_.ScriptRunning()) {
    w_.SetScriptEvent(event);
  } else if (w_.SubModeRunning()) {
    w_.RunSubMode(event);
  } else {
    w_.DispatchCommandEvent(event);
  }
}

void WindowInput::MouseDown(MouseButton button, KeyModifiers mods, int x, int y) {
  if (x < 0 || y < 0 || x > clientWidth_ || y > clientHeight_) return;
  if (!w_.HasFocus()) {
    // The first click into an unfocused window only gives it the focus.
    w_.TakeFocus();
    return;
  }
  const std::int32_t flags = w_.InputFlags();
  switch (button) {
    case MouseButton::Middle:
      PushViewHistory();
      SetCursor(CursorShape::SizeAll);
      panStartX_ = x;
      panStartY_ = y;
      w_.ClearHighlightedEntity();
      return;
    case MouseButton::Right:
      if (flags & kInputYesNo) {
        w_.DispatchCommandEvent(kEventNo);
      } else if (w_.CandidatesPending()) {
        w_.NextPickCandidate();
      } else if (!(flags & kInputRightClick)) {
        TheUi().Beep();
      } else {
        // The cursor point still holds the position of the last mouse move.
        Route(kEventRightClick);
      }
      return;
    case MouseButton::Left: break;
  }

  const WorldPoint p = ScreenToWorld(w_.View(), x, y);
  w_.SetCursorPoint(p.x, p.y);
  if (w_.ContourTraceActive()) {
    if (w_.PickContourDirection(x, y)) w_.DispatchCommandEvent(kEventContourDirection);
    return;
  }
  if (flags & kInputYesNo) {
    w_.DispatchCommandEvent(kEventYes);
    return;
  }
  if (w_.CandidatesPending()) {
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
  const std::int32_t mask = w_.PickMask();
  if (mask == 0) {
    TheUi().Beep();
    return;
  }
  if (mask & kPickFreeClick) {
    w_.DispatchCommandEvent(kEventFreeClick);
    return;
  }
  // None or several found: nothing now (several leave candidates on offer).
  if (w_.PickNearestEntity(p.x, p.y)) Route(kEventEntity);
}

void WindowInput::MouseMove(KeyModifiers mods, int x, int y, bool middleHeld) {
  if (middleHeld && cursor_ == CursorShape::SizeAll) {
    Pan(x - panStartX_, y - panStartY_);
    w_.RedrawThroughImage();
    panStartX_ = x;
    panStartY_ = y;
    return;
  }
  // A script that has its event waits for it to be read: the cursor point must stay.
  if (w_.ScriptRunning() && w_.ScriptEvent() != kScriptEventNone) return;
  const WorldPoint p = mods.shift ? ScreenToWorld(w_.View(), x, y)
                                  : ScreenToWorldSnapped(w_.View(), x, y);
  w_.SetCursorPoint(p.x, p.y);
  w_.ShowCursorPosition(p.x, p.y);
  w_.MoveRubberBand();
}

void WindowInput::MouseUp(MouseButton) {
  if (cursor_ == CursorShape::SizeAll) SetCursor(CursorShape::Default);
}

void WindowInput::MouseWheel(int delta, int x, int y, bool windowActive) {
  if (!windowActive) {
    TheUi().Beep();
    return;
  }
  if (x < 0 || y < 0 || x > clientWidth_ || y > clientHeight_) return;
  ViewTransform& v = w_.View();
  const bool zoomIn = delta > 0;
  if ((!zoomIn && v.zoom < kWheelZoomOutLimit) || (zoomIn && v.zoom > kWheelZoomInLimit)) {
    TheUi().Beep();
    return;
  }
  PushViewHistory();
  // Bring the point under the mouse to the centre, zoom about the centre, and move it back.
  const int dx = v.halfWidth - x;
  const int dy = v.halfHeight - y;
  Pan(dx, dy);
  const double factor = w_.ZoomFactor();
  SetZoom(v, zoomIn ? v.zoom * factor : v.zoom / factor);
  w_.ShowScale();
  Pan(-dx, -dy);
  w_.RedrawDirect();
}

void WindowInput::Pan(int dx, int dy) {
  ViewTransform& v = w_.View();
  v.panX += dx;
  v.panY += dy;
}

void WindowInput::ZoomKey(bool in) {
  ViewTransform& v = w_.View();
  const double factor = w_.ZoomFactor();
  if (!SetZoom(v, in ? v.zoom * factor : v.zoom / factor)) return;
  w_.ShowScale();
  w_.RedrawDirect();
}

void WindowInput::KeyDown(InputKey key, KeyModifiers mods) {
  InputProgramState& shared = TheInputProgramState();
  if (key == InputKey::Alt) {
    shared.altHeld = true;
    return;
  }
  const bool alt = shared.altHeld;
  shared.altHeld = false;
  const std::int32_t flags = w_.InputFlags();
  const int scroll = w_.ScrollFactor() * (mods.shift ? 2 : 1);
  switch (key) {
    case InputKey::Backspace:
      if (flags & kInputBackspace) w_.DispatchCommandEvent(kEventBackspace);
      break;
    case InputKey::Tab:
      w_.StartViewTool(mods.shift ? kSubModeZoomWindow : kSubModeViewCentre);
      break;
    case InputKey::Escape:
      if (w_.ContourTraceWaitsForBranch()) {
        w_.AbandonContourTrace();
        w_.DispatchCommandEvent(kEventTraceAbandoned);
      } else if (w_.CandidatesPending()) {
        w_.EndPickCandidates();
      } else if (w_.SubModeRunning()) {
        w_.LeaveSubMode();
      }
      break;
    case InputKey::PageUp: ZoomKey(true); break;
    case InputKey::PageDown: ZoomKey(false); break;
    case InputKey::End:
      if (flags & kInputEnd) w_.DispatchCommandEvent(kEventEnd);
      break;
    case InputKey::Home:
      PushViewHistory();
      if (mods.shift) {
        w_.View().panX = 0;
        w_.View().panY = 0;
      }
      w_.RedrawDirect();
      break;
    case InputKey::Left:
      if (alt) {
        w_.UndoLastGroup();
        break;
      }
      PushViewHistory();
      Pan(scroll, 0);  // the drawing moves right
      w_.RedrawDirect();
      break;
    case InputKey::Right:
      if (alt) {
        w_.RedoLastGroup();
        break;
      }
      PushViewHistory();
      Pan(-scroll, 0);
      w_.RedrawDirect();
      break;
    case InputKey::Up:
      PushViewHistory();
      Pan(0, scroll);
      w_.RedrawDirect();
      break;
    case InputKey::Down:
      PushViewHistory();
      Pan(0, -scroll);
      w_.RedrawDirect();
      break;
    case InputKey::F1: w_.OpenHelp(); break;
    case InputKey::ImeProcess:
      w_.DiscardQueuedKeys();
      ValueInput("");
      break;
    case InputKey::Kanji: ValueInput(""); break;
    case InputKey::Alt:
    case InputKey::Other: break;
  }
}

void WindowInput::ValueInput(const std::string& text) {
  const std::int32_t flags = w_.InputFlags();
  if (w_.CandidatesPending() || flags == 0 || (flags & kInputSymbolFile)) return;
  if (w_.ShowValueInput(text) == ValueInputResult::Ok) Route(kEventTyped);
}

void WindowInput::KeyPress(unsigned char ch) {
  if (w_.ValueInputActive()) return;
  // Printable single-byte characters: ASCII and the half-width katakana of CP932.
  const bool printable = (ch >= 0x20 && ch <= 0x7E) || (ch >= 0xA1 && ch <= 0xDF);
  if (!printable) return;
  if (ch == ' ' && w_.DefaultSet()) {
    // Accepting the default always goes to the command, even during an operation.
    w_.SetTypedValue(w_.DefaultValue());
    w_.DispatchCommandEvent(kEventTyped);
    return;
  }
  if (w_.CandidatesPending()) return;
  const std::int32_t flags = w_.InputFlags();
  if (flags & kInputYesNo) {
    if (ch == 'y' || ch == 'Y') w_.DispatchCommandEvent(kEventYes);
    if (ch == 'n' || ch == 'N') w_.DispatchCommandEvent(kEventNo);
    return;
  }
  if ((flags & kInputSymbolFile) && !w_.NonSymbolDialog()) {
    if (w_.ChooseSymbolFile()) w_.DispatchCommandEvent(kEventFileChosen);
    return;
  }
  if (flags == 0) return;
  const std::string text = ch == ' ' ? std::string() : std::string(1, static_cast<char>(ch));
  switch (w_.ShowValueInput(text)) {
    case ValueInputResult::Ok: Route(kEventTyped); break;
    case ValueInputResult::FileChosen: w_.DispatchCommandEvent(kEventFileChosen); break;
    case ValueInputResult::Cancel: break;
  }
}

void WindowInput::Activate() {
  InputProgramState& shared = TheInputProgramState();
  if (shared.lastDeactivated == this) return;
  if (w_.ScriptRunning()) w_.StopScript();
  w_.ShowGridPitch();
  w_.ShowScale();
  w_.ShowPageNumber();
  w_.ResetUndoLog();
  if (!w_.CamRunButtonDown()) w_.StartCommand(-1);
  w_.ShowLocalOriginState();
  w_.RefreshPageList();
}

void WindowInput::Deactivate() {
  TheInputProgramState().lastDeactivated = this;
  w_.StopRubberBand();
}

ViewState WindowInput::CurrentView() {
  const ViewTransform& v = w_.View();
  return {v.panX, v.panY, v.zoom};
}

void WindowInput::ApplyView(const ViewState& view) {
  ViewTransform& v = w_.View();
  v.panX = view.panX;
  v.panY = view.panY;
  v.zoom = view.zoom;
}

void WindowInput::PushViewHistory() { history_.Push(CurrentView()); }

void WindowInput::ViewUndo() {
  ViewState view = CurrentView();
  if (history_.Undo(view) == ViewStepResult::Empty) return;
  ApplyView(view);
  w_.RedrawDirect();
}

void WindowInput::ViewRedo() {
  ViewState view = CurrentView();
  if (history_.Redo(view) == ViewStepResult::Empty) return;
  ApplyView(view);
  w_.RedrawDirect();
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
  w_.RedrawDirect();
}

}  // namespace orvel
