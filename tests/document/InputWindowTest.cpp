// Drawing window input: which command event each click and key gives, where it is routed
// (command, transparent operation or script), and the pan, zoom and view history it drives.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "document/WindowInput.h"
#include "FakeInputWindow.h"
#include "RecordingUi.h"

namespace orvel {
namespace {

using testing::FakeInputWindow;
using test::RecordingUi;

// The first two fields are Shift and Ctrl, in that order. The Alt tests leave the modifiers empty
// and send Alt as a key of its own.
constexpr KeyModifiers kNone{};
constexpr KeyModifiers kShift{true, false, false};
constexpr KeyModifiers kCtrl{false, true, false};

// The program state is shared by the windows and outlives a test, so each test starts by clearing
// it. The 800 × 600 size puts the window centre at pixel (400, 300), from which the coordinates in
// the tests below are reckoned. The member order matters: ui is built first and destroyed last,
// and win must exist before input takes it.
struct InputFixture : ::testing::Test {
  InputFixture() {
    TheInputProgramState() = {};
    input.Resize(800, 600);
  }
  RecordingUi ui;
  FakeInputWindow win;
  WindowInput input{win};
};

using InputWindow = InputFixture;

// One Left key pans 20 pixels, so 40 of them give 800. The 32 stored views reach back to 160, the
// refused undo leaves that as it is, and one redo goes forward to 180.
TEST_F(InputWindow, FortyPansAllowThirtyTwoViewUndosThenABeep) {
  for (int i = 0; i < 40; ++i) input.KeyDown(InputKey::Left, kNone);
  EXPECT_EQ(win.view.panX, 40 * 20);
  for (int i = 0; i < 32; ++i) input.ViewUndo();
  EXPECT_EQ(ui.beeps, 0);
  EXPECT_EQ(win.view.panX, 8 * 20);  // the first eight views fell off the history
  input.ViewUndo();
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(win.view.panX, 8 * 20);
  input.ViewRedo();
  EXPECT_EQ(win.view.panX, 9 * 20);
}

// The world point under the mouse must stay under it: map the mouse pixel to the world before
// the wheel step and find the pixel it is drawn on after it.
TEST_F(InputWindow, WheelZoomKeepsThePointUnderTheMouseWithinOnePixel) {
  struct Case {
    int x, y, delta;
    double zoom;
    int panX, panY;
  };
  // In the first case, pixel x = 10 lies 390 left of the centre. At 1.5 times the zoom the point
  // would lie 585 left, so the pan has to make up 195. The other cases add a far corner, the
  // window centre, zooming out and very large pans. The pan is in whole pixels, hence the
  // tolerance of one pixel.
  for (const Case& c : {Case{10, 20, 120, 1.0, 0, 0}, Case{799, 599, 120, 3.7, -55, 31},
                        Case{400, 300, -120, 0.02, 1000, -1000}, Case{123, 457, -120, 250.0, 7, 9},
                        Case{0, 0, 120, 0.3, -123456, 654321}}) {
    win.view.zoom = c.zoom;
    win.view.panX = c.panX;
    win.view.panY = c.panY;
    const WorldPoint before = ScreenToWorld(win.view, c.x, c.y);
    // The window and its counters carry over from case to case, so redraws are compared with the
    // count before the step. For the same reason the history holds five entries at the end, one
    // for each wheel step.
    const int redraws = win.directRedraws;
    input.MouseWheel(c.delta, c.x, c.y, true);
    const double expected = c.delta > 0 ? c.zoom * 1.5 : c.zoom / 1.5;
    EXPECT_DOUBLE_EQ(win.view.zoom, expected);
    const ScreenPoint after = WorldToScreen(win.view, before.x, before.y);
    EXPECT_LE(std::abs(TruncPixel(after.x) - c.x), 1) << c.x << "," << c.y;
    EXPECT_LE(std::abs(TruncPixel(after.y) - c.y), 1) << c.x << "," << c.y;
    EXPECT_EQ(win.directRedraws, redraws + 1);
  }
  EXPECT_EQ(ui.beeps, 0);
  EXPECT_EQ(input.History().UndoCount(), 5);
}

// A refused step beeps and adds no view to the history. Going down from 0.000009 would give
// 0.000006, and 10000.5 is already above the upper limit of 10000. The last argument tells whether
// the window is active. A position outside the client area is dropped without a beep, even in an
// active window.
TEST_F(InputWindow, WheelBeyondTheZoomLimitsOrInAnInactiveWindowBeeps) {
  win.view.zoom = 0.000009;
  input.MouseWheel(-120, 10, 10, true);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(win.view.zoom, 0.000009);
  win.view.zoom = 10000.5;
  input.MouseWheel(120, 10, 10, true);
  EXPECT_EQ(ui.beeps, 2);
  win.view.zoom = 1.0;
  input.MouseWheel(120, 10, 10, false);
  EXPECT_EQ(ui.beeps, 3);
  input.MouseWheel(120, 900, 10, true);  // outside the client area: nothing
  EXPECT_EQ(ui.beeps, 3);
  EXPECT_EQ(win.view.zoom, 1.0);
  EXPECT_EQ(input.History().UndoCount(), 0);
}

// The zoom goes from 1 to 1.5, back to 1 and on to 1 / 1.5 without a history entry, so a view undo
// does not step through page keys. Plain Home adds an entry though it leaves the pan alone; with
// Shift it also sets the pan to zero.
TEST_F(InputWindow, PageKeysZoomWithoutHistoryHomeAddsOne) {
  input.KeyDown(InputKey::PageUp, kNone);
  EXPECT_DOUBLE_EQ(win.view.zoom, 1.5);
  input.KeyDown(InputKey::PageDown, kNone);
  input.KeyDown(InputKey::PageDown, kNone);
  EXPECT_DOUBLE_EQ(win.view.zoom, 1.0 / 1.5);
  EXPECT_EQ(input.History().UndoCount(), 0);
  win.view.panX = 30;
  win.view.panY = -40;
  input.KeyDown(InputKey::Home, kNone);
  EXPECT_EQ(input.History().UndoCount(), 1);
  EXPECT_EQ(win.view.panX, 30);
  input.KeyDown(InputKey::Home, kShift);
  EXPECT_EQ(input.History().UndoCount(), 2);
  EXPECT_EQ(win.view.panX, 0);
  EXPECT_EQ(win.view.panY, 0);
}

// The pan moves the drawing and not the viewer: Left adds to panX, which shifts the drawing to the
// right. Screen y grows downwards, so Up adds to panY. The pan is zeroed before each case so that
// the result is that key's own step.
TEST_F(InputWindow, ArrowKeysPanByTheScrollFactorDoubledWithShift) {
  struct Case {
    InputKey key;
    KeyModifiers mods;
    int dx, dy;
  };
  for (const Case& c : {Case{InputKey::Left, kNone, 20, 0}, Case{InputKey::Right, kNone, -20, 0},
                        Case{InputKey::Up, kNone, 0, 20}, Case{InputKey::Down, kShift, 0, -40},
                        Case{InputKey::Left, kShift, 40, 0}}) {
    win.view.panX = win.view.panY = 0;
    input.KeyDown(c.key, c.mods);
    EXPECT_EQ(win.view.panX, c.dx);
    EXPECT_EQ(win.view.panY, c.dy);
  }
}

// Alt sets a flag that the next key uses up, whatever that key is. With the flag, Left and Right
// undo and redo the drawing and leave the pan alone.
TEST_F(InputWindow, AltThenLeftUndoesLeftAlonePans) {
  input.KeyDown(InputKey::Alt, kNone);
  input.KeyDown(InputKey::Left, kNone);
  EXPECT_EQ(win.undos, 1);
  EXPECT_EQ(win.view.panX, 0);
  input.KeyDown(InputKey::Left, kNone);  // the flag went with the first key
  EXPECT_EQ(win.undos, 1);
  EXPECT_EQ(win.view.panX, 20);
  input.KeyDown(InputKey::Alt, kNone);
  input.KeyDown(InputKey::Right, kNone);
  EXPECT_EQ(win.redos, 1);
  input.KeyDown(InputKey::Alt, kNone);
  input.KeyDown(InputKey::Up, kNone);  // any other key clears it too
  // Up has used up the flag, so this Right is a plain pan and the redo count stays at 1.
  input.KeyDown(InputKey::Right, kNone);
  EXPECT_EQ(win.redos, 1);
}

// Odd sizes show that the halves are rounded down: 301 gives 150 and 201 gives 100.
TEST_F(InputWindow, ResizeSetsTheClipTopToMinusOneAndTheHalfSizes) {
  input.Resize(301, 201);
  EXPECT_EQ(win.clip.top, -1.0);
  EXPECT_EQ(win.clip.left, 0.0);
  EXPECT_EQ(win.clip.right, 301.0);
  EXPECT_EQ(win.clip.bottom, 201.0);
  EXPECT_EQ(win.view.halfWidth, 150);
  EXPECT_EQ(win.view.halfHeight, 100);
}

// With an empty pick mask an ordinary left click would beep, so the yes/no question has to be
// looked at before the mask. The right button answers No although kInputRightClick is not set.
TEST_F(InputWindow, LeftClickGivesYesBeforeAnyPickAndNoBeep) {
  win.pickMask = 0;
  win.inputFlags = kInputYesNo;
  input.MouseDown(MouseButton::Left, kNone, 100, 100);
  EXPECT_EQ(win.dispatched, std::vector<int>{kEventYes});
  EXPECT_EQ(ui.beeps, 0);
  input.MouseDown(MouseButton::Right, kNone, 100, 100);
  EXPECT_EQ(win.dispatched, (std::vector<int>{kEventYes, kEventNo}));
}

TEST_F(InputWindow, LeftClickConvertsToMillimetres) {
  win.pickMask = kPickFreeClick;
  win.view.zoom = 2.0;
  win.view.panX = 10;
  // The 10 pixels of pan are taken off first, which leaves 50 to the right of the centre and 20
  // above it. At 0.28 mm a pixel and zoom 2 that is about 7 mm and 2.8 mm; y is positive because
  // world y grows upwards.
  input.MouseDown(MouseButton::Left, kNone, 400 + 10 + 50, 300 - 20);
  EXPECT_EQ(win.dispatched, std::vector<int>{kEventFreeClick});
  EXPECT_NEAR(win.cursorX, 50 / (2.0 * kPixelsPerMm), 1e-12);
  EXPECT_NEAR(win.cursorY, 20 / (2.0 * kPixelsPerMm), 1e-12);
}

TEST_F(InputWindow, LeftClickWithEmptyPickMaskBeeps) {
  input.MouseDown(MouseButton::Left, kNone, 5, 5);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_TRUE(win.dispatched.empty());
}

// The click that brings the focus is used up by doing so. The same click repeated, now with focus,
// gives the event.
TEST_F(InputWindow, ClicksOutsideOrIntoAnUnfocusedWindowAreOnlyFocus) {
  win.pickMask = kPickFreeClick;
  input.MouseDown(MouseButton::Left, kNone, -1, 5);
  input.MouseDown(MouseButton::Left, kNone, 801, 5);
  win.focus = false;
  input.MouseDown(MouseButton::Left, kNone, 5, 5);
  EXPECT_TRUE(win.focus);
  EXPECT_TRUE(win.dispatched.empty());
  input.MouseDown(MouseButton::Left, kNone, 5, 5);
  EXPECT_EQ(win.dispatched.size(), 1u);
}

// Events 0-3 go to a script, else to a transparent operation, else to the command; free
// clicks, yes/no and Space's default always go to the command.
TEST_F(InputWindow, RoutesToScriptOperationOrCommand) {
  enum Target { Command, SubMode, Script };
  for (Target t : {Command, SubMode, Script}) {
    FakeInputWindow w;
    WindowInput in(w);
    in.Resize(800, 600);
    w.subMode = t == SubMode ? kSubModeZoomWindow : 0;
    w.scriptRunning = t == Script;
    // The flags and results are set so that each of the four inputs below succeeds: a right click,
    // a pick, an intersection found with Ctrl, and a typed character.
    w.inputFlags = kInputRightClick | kInputIntersection | kInputPair;
    w.pickMask = 0x3F;
    w.pickResult = true;
    w.snapResult = true;
    in.MouseDown(MouseButton::Right, kNone, 10, 10);
    // A script gets its event through one field that the next event overwrites, so the value is
    // copied after each input. The command and the operation keep lists instead.
    const int afterRight = w.scriptEvent;
    in.MouseDown(MouseButton::Left, kNone, 10, 10);
    const int afterPick = w.scriptEvent;
    in.MouseDown(MouseButton::Left, kCtrl, 10, 10);
    const int afterSnap = w.scriptEvent;
    in.KeyPress('5');
    std::vector<int> routed{kEventRightClick, kEventEntity, kEventIntersection, kEventTyped};
    switch (t) {
      case Command:
        EXPECT_EQ(w.dispatched, routed);
        EXPECT_TRUE(w.subModeEvents.empty());
        break;
      case SubMode:
        EXPECT_EQ(w.subModeEvents, routed);
        EXPECT_TRUE(w.dispatched.empty());
        break;
      case Script:
        EXPECT_EQ(afterRight, kEventRightClick);
        EXPECT_EQ(afterPick, kEventEntity);
        EXPECT_EQ(afterSnap, kEventIntersection);
        EXPECT_EQ(w.scriptEvent, kEventTyped);
        EXPECT_TRUE(w.dispatched.empty());
        EXPECT_TRUE(w.subModeEvents.empty());
        break;
    }
    // One mark for the four inputs: the intersection found with Ctrl draws it, whoever receives
    // the event.
    EXPECT_EQ(w.marks, 1);
    // Space accepting the default and a free click always reach the command.
    w.dispatched.clear();
    w.defaultSet = true;
    w.defaultValue = 2.5;
    in.KeyPress(' ');
    // The pick would still succeed here, so it is the mask that turns this left click into a free
    // click.
    w.pickMask = kPickFreeClick;
    in.MouseDown(MouseButton::Left, kNone, 10, 10);
    EXPECT_EQ(w.dispatched, (std::vector<int>{kEventTyped, kEventFreeClick})) << t;
    EXPECT_EQ(w.typedValue, 2.5);
  }
}

// While the step takes intersections, Ctrl decides what the click means. A miss does not fall back
// to an ordinary pick, though the mask would allow one, and it draws no mark.
TEST_F(InputWindow, CtrlClickThatFindsNoIntersectionDoesNothing) {
  win.inputFlags = kInputIntersection;
  win.pickMask = 0x3F;
  input.MouseDown(MouseButton::Left, kCtrl, 10, 10);
  EXPECT_TRUE(win.dispatched.empty());
  EXPECT_EQ(win.marks, 0);
  EXPECT_EQ(win.picks, 0);
  // Without the 0x08 flag Ctrl is an ordinary pick.
  win.inputFlags = 0;
  win.pickResult = true;
  input.MouseDown(MouseButton::Left, kCtrl, 10, 10);
  EXPECT_EQ(win.dispatched, std::vector<int>{kEventEntity});
}

// The flag and the mask would let both buttons give events of their own, but candidates on offer
// come first. Right moves to the next one without an event, and Left accepts and reports an
// entity. Esc ends the offer and sends nothing, so the event count stays at 1.
TEST_F(InputWindow, CandidatesPendingRightCyclesLeftAcceptsEscEnds) {
  win.pending = true;
  win.inputFlags = kInputRightClick;
  win.pickMask = 0x3F;
  input.MouseDown(MouseButton::Right, kNone, 10, 10);
  EXPECT_EQ(win.nextCandidates, 1);
  EXPECT_TRUE(win.dispatched.empty());
  input.KeyPress('7');  // typed input waits while candidates are on offer
  input.KeyDown(InputKey::Kanji, kNone);
  EXPECT_TRUE(win.valueTexts.empty());
  input.MouseDown(MouseButton::Left, kNone, 10, 10);
  EXPECT_EQ(win.accepted, 1);
  EXPECT_EQ(win.dispatched, std::vector<int>{kEventEntity});
  win.pending = true;
  input.KeyDown(InputKey::Escape, kNone);
  EXPECT_EQ(win.ended, 1);
  EXPECT_EQ(win.dispatched.size(), 1u);
}

TEST_F(InputWindow, RefusedRightClickBeeps) {
  input.MouseDown(MouseButton::Right, kNone, 10, 10);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_TRUE(win.dispatched.empty());
}

// The view goes into the history when the button is pressed, before the first move, so the entry
// holds the view the drag started from. The pan adds up the mouse movement: from (100, 100) to
// (130, 90) is 30 and -10. The release ends the drag and sends no event.
TEST_F(InputWindow, MiddleDragPansThroughTheImageAndRestoresTheCursor) {
  input.MouseDown(MouseButton::Middle, kNone, 100, 100);
  EXPECT_EQ(input.Cursor(), CursorShape::SizeAll);
  EXPECT_EQ(input.History().UndoCount(), 1);
  EXPECT_EQ(win.highlightCleared, 1);
  input.MouseMove(kNone, 110, 95, true);
  input.MouseMove(kNone, 130, 90, true);
  EXPECT_EQ(win.view.panX, 30);
  EXPECT_EQ(win.view.panY, -10);
  EXPECT_EQ(win.imageRedraws, 2);
  input.MouseUp(MouseButton::Middle);
  EXPECT_EQ(win.cursorShape, CursorShape::Default);
  EXPECT_TRUE(win.dispatched.empty());
}

TEST_F(InputWindow, MouseMoveSnapsToTheGridUnlessShiftIsHeld) {
  win.view.gridPitch = 10.0;
  // 20 pixels right of the centre is 5.6 mm at zoom 1.
  input.MouseMove(kNone, 420, 300, false);
  // 5.6 mm goes to the nearest multiple of the pitch of 10, which is 10.
  EXPECT_DOUBLE_EQ(win.cursorX, 10.0);
  EXPECT_EQ(win.shownX, 10.0);
  EXPECT_EQ(win.rubberMoves, 1);
  input.MouseMove(kShift, 420, 300, false);
  EXPECT_NEAR(win.cursorX, 5.6, 1e-9);
  // A script holding an event keeps the cursor point where it was.
  win.scriptRunning = true;
  win.scriptEvent = kEventRightClick;
  // Pixel 500 would be 28 mm from the centre. The point has to stay at 5.6 while the script holds
  // its event, and the rubber band is not moved either, so its count stays at 2.
  input.MouseMove(kNone, 500, 300, false);
  EXPECT_NEAR(win.cursorX, 5.6, 1e-9);
  EXPECT_EQ(win.rubberMoves, 2);
}

// A yes/no step takes both letter cases and swallows other characters, without opening value input
// for them.
TEST_F(InputWindow, YesNoKeysAndOtherKeys) {
  win.inputFlags = kInputYesNo;
  input.KeyPress('a');
  EXPECT_TRUE(win.dispatched.empty());
  input.KeyPress('y');
  input.KeyPress('N');
  EXPECT_EQ(win.dispatched, (std::vector<int>{kEventYes, kEventNo}));
  EXPECT_TRUE(win.valueTexts.empty());
}

// valueTexts records the text each dialog opened with, so its size counts the dialogs: two from
// the characters, then one each from Kanji and ImeProcess, which makes four. A cancelled dialog
// sends no event. Nothing opens when the step takes no typed input or while a value dialog is
// already up.
TEST_F(InputWindow, TypedCharacterOpensValueInputWithIt) {
  win.inputFlags = kInputNumber;
  input.KeyPress('3');
  input.KeyPress(' ');  // no default: Space opens the dialog empty
  input.KeyPress(0x07);  // not printable: ignored
  EXPECT_EQ(win.valueTexts, (std::vector<std::string>{"3", ""}));
  EXPECT_EQ(win.dispatched, (std::vector<int>{kEventTyped, kEventTyped}));
  win.valueAnswer = ValueInputResult::Cancel;
  input.KeyDown(InputKey::Kanji, kNone);
  EXPECT_EQ(win.dispatched.size(), 2u);
  input.KeyDown(InputKey::ImeProcess, kNone);
  EXPECT_EQ(win.discards, 1);
  EXPECT_EQ(win.valueTexts.size(), 4u);
  win.inputFlags = 0;
  input.KeyPress('3');
  input.KeyDown(InputKey::Kanji, kNone);
  EXPECT_EQ(win.valueTexts.size(), 4u);
  win.valueDialogActive = true;
  win.inputFlags = kInputNumber;
  input.KeyPress('4');
  EXPECT_EQ(win.valueTexts.size(), 4u);
}

TEST_F(InputWindow, SymbolFileStepsOpenTheFileDialog) {
  win.inputFlags = kInputSymbolFile;
  win.symbolChosen = true;
  input.KeyPress('x');
  EXPECT_EQ(win.symbolDialogs, 1);
  EXPECT_EQ(win.dispatched, std::vector<int>{kEventFileChosen});
  input.KeyDown(InputKey::Kanji, kNone);  // the Kanji key refuses symbol-file steps
  EXPECT_TRUE(win.valueTexts.empty());
  // With nonSymbolDialog set, the same flag leads to value input, which opens with the typed
  // character. A file chosen there gives the same event as the file dialog, so the command need
  // not tell the two ways apart.
  win.nonSymbolDialog = true;
  win.valueAnswer = ValueInputResult::FileChosen;
  input.KeyPress('x');
  EXPECT_EQ(win.valueTexts, std::vector<std::string>{"x"});
  EXPECT_EQ(win.dispatched, (std::vector<int>{kEventFileChosen, kEventFileChosen}));
}

// Activation is skipped only for the very window deactivated last: a new window that takes
// the memory of a closed one (the one deactivated last) still restarts the command.
TEST_F(InputWindow, ANewWindowInTheMemoryOfTheClosedOneIsActivated) {
  FakeInputWindow first, second;
  // The optional builds each WindowInput in its own storage, so the second one gets the address of
  // the first. The ASSERT_EQ below makes sure of that; otherwise the test would prove nothing.
  std::optional<WindowInput> slot;
  slot.emplace(first);
  const WindowInput* closed = &*slot;
  slot->Deactivate();
  // Closing comes after Deactivate, so the window remembered as deactivated last is the closed
  // one. If that memory went by the address alone, the Activate below would be skipped.
  slot.reset();
  slot.emplace(second);
  ASSERT_EQ(&*slot, closed);  // the same address
  slot->Activate();
  EXPECT_EQ(second.startedCommands, std::vector<int>{-1});
  EXPECT_EQ(second.undoResets, 1);
}

// End and Backspace need their flags, and without them nothing is sent. Esc leaves the running
// operation, Tab starts view centre, and Shift+Tab the zoom window. When a contour trace is
// waiting, Esc ends the wait and tells the command that the trace was abandoned.
TEST_F(InputWindow, EndBackspaceTabAndEsc) {
  input.KeyDown(InputKey::End, kNone);
  input.KeyDown(InputKey::Backspace, kNone);
  EXPECT_TRUE(win.dispatched.empty());
  win.inputFlags = kInputEnd | kInputBackspace;
  win.subMode = kSubModeViewCentre;  // they reach the command even during an operation
  input.KeyDown(InputKey::End, kNone);
  input.KeyDown(InputKey::Backspace, kNone);
  EXPECT_EQ(win.dispatched, (std::vector<int>{kEventEnd, kEventBackspace}));
  input.KeyDown(InputKey::Escape, kNone);
  EXPECT_EQ(win.leaves, 1);
  input.KeyDown(InputKey::Tab, kNone);
  input.KeyDown(InputKey::Tab, kShift);
  EXPECT_EQ(win.viewTools, (std::vector<int>{kSubModeViewCentre, kSubModeZoomWindow}));
  win.traceActive = win.traceWaits = true;
  input.KeyDown(InputKey::Escape, kNone);
  EXPECT_FALSE(win.traceWaits);
  EXPECT_EQ(win.dispatched.back(), kEventTraceAbandoned);
}

// A running trace uses up the left click whether or not it accepts the direction. The mask would
// allow a pick, but none is tried in either case.
TEST_F(InputWindow, ContourTraceTakesLeftClicks) {
  win.traceActive = true;
  win.pickMask = 0x3F;
  input.MouseDown(MouseButton::Left, kNone, 10, 10);
  EXPECT_TRUE(win.dispatched.empty());
  win.traceAccepts = true;
  input.MouseDown(MouseButton::Left, kNone, 10, 10);
  EXPECT_EQ(win.dispatched, std::vector<int>{kEventContourDirection});
  EXPECT_EQ(win.picks, 0);
}

TEST_F(InputWindow, ActivationRestartsTheCommandResetsTheJournalAndStopsAScript) {
  FakeInputWindow other;
  WindowInput otherInput(other);
  input.Deactivate();
  EXPECT_EQ(win.rubberStops, 1);
  input.Activate();  // the window deactivated last: nothing
  EXPECT_EQ(win.undoResets, 0);
  EXPECT_TRUE(win.startedCommands.empty());
  other.scriptRunning = true;
  otherInput.Activate();
  EXPECT_EQ(other.scriptStops, 1);
  EXPECT_EQ(other.undoResets, 1);
  EXPECT_EQ(other.startedCommands, std::vector<int>{-1});
  EXPECT_EQ(other.originShown, 1);
  EXPECT_EQ(other.pageListRefreshes, 1);
  // This makes the other window the one deactivated last. Without it, the next Activate would be
  // skipped like the first one, and the undo journal would not be reset.
  otherInput.Deactivate();
  win.camButton = true;
  input.Activate();
  EXPECT_EQ(win.undoResets, 1);
  EXPECT_TRUE(win.startedCommands.empty());  // a CUT or MILL run keeps its command
}

// Storing leaves the history alone, while recalling adds the view it replaces, hence a count of 1.
// A slot with zoom 0 is refused with a beep and the present view stays.
TEST_F(InputWindow, StoredViewsStoreAndRecallThroughTheHistory) {
  StoredView slot;
  win.view.panX = 12;
  win.view.zoom = 3.0;
  input.StoreRecallView(slot, true);
  win.view.panX = 0;
  win.view.zoom = 1.0;
  input.StoreRecallView(slot, false);
  EXPECT_EQ(win.view.panX, 12);
  EXPECT_EQ(win.view.zoom, 3.0);
  EXPECT_EQ(input.History().UndoCount(), 1);
  StoredView damaged{0, 0, 0.0};
  input.StoreRecallView(damaged, false);
  EXPECT_EQ(ui.beeps, 1);
  EXPECT_EQ(win.view.zoom, 3.0);
}

}  // namespace
}  // namespace orvel
