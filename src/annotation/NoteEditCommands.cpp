// The Text page's commands that change annotations in the drawing: a balloon's diameter, the
// leader point of a leader note, arrow or balloon, the text of a note, leader note or balloon,
// the size and angle of notes, the position of any annotation, and the size of every note of
// the page. Each change is journalled before it is made, so undo brings the old words back;
// a new text goes into a new pool string for the same reason.
#include <algorithm>
#include <cmath>
#include <optional>

#include "annotation/NoteSteps.h"
#include "annotation/TextPageCommands.h"
#include "document/RunState.h"
#include "document/UndoJournal.h"
#include "document/ViewTransform.h"
#include "platform/Encoding.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {

namespace {

/// The note angle the angle change refuses from this magnitude on (degrees).
constexpr double kChangeAngleLimitDegrees = 360.0;

void DeclarePickStep(TChildForm& w, std::string_view prompt) {
  DeclareStep(w, prompt, kEditPickMask, 0);
  ShowDefaultValue(w, false, 0);
}

bool IsLeaderKind(int kind) { return kind >= kEntityLeaderNote && kind <= kEntityBalloon; }

/// Starts dragging annotation index: it leaves the screen, picks skip it and the rubber band
/// of kind shows it at the cursor point c.
void StartDrag(TChildForm& w, std::int32_t index, int rubberKind, Point2 c) {
  w.DrawEntity(index, kScreenPen);
  w.highlightedEntity = index;
  const int flags = kRubberStart | kRubberDraw;
  if (rubberKind == kRubberArrow) w.rubberBand().Arrow(w.context(), w.drawing(), flags, {c.x, c.y}, index);
  else w.rubberBand().Note(w.context(), w.drawing(), flags, {c.x, c.y}, index);
}

/// Ends a drag: the band goes, the annotation takes its new words and shows again.
void FinishDrag(TChildForm& w, std::int32_t index, int firstWord, Point2 p) {
  if (LogUndo(w, kUndoModified, index)) CloseUndoGroup(w);
  w.StopRubberBand();
  EntityGeometry& g = w.drawing().Geometry(index);
  g.SetF(firstWord, static_cast<float>(p.x));
  g.SetF(firstWord + 1, static_cast<float>(p.y));
  RedrawChanged(w, index);
  w.highlightedEntity = -1;
}

/// Puts the mouse pointer on the world point, kept inside the window's client area.
void PlacePointer(TChildForm& w, Point2 p) {
  const ScreenPoint s = WorldToScreen(w.transform(), p.x, p.y);
  const int x = std::clamp(TruncPixel(s.x), 0, std::max(0, w.input().ClientWidth()));
  const int y = std::clamp(TruncPixel(s.y), 0, std::max(0, w.input().ClientHeight()));
  w.screen().MovePointer(x, y);
}

Point2 WordPoint(const EntityGeometry& g, int word) { return {g.F(word), g.F(word + 1)}; }

/// The kind of the annotation a picking step was given when accepts takes it (every kind when
/// accepts is null); a pick of another kind shows refusal, another event beeps, and both give
/// nothing: the step stays.
std::optional<int> TakePickedKind(TChildForm& w, const CommandEvent& event, bool (*accepts)(int),
                                  const char* refusal) {
  if (event != kEventEntityPicked) {
    TheUi().Beep();
    return std::nullopt;
  }
  const int kind = pagesteps::PickedKind(w, event);
  if (accepts && !accepts(kind)) {
    ShowWarning(refusal);
    return std::nullopt;
  }
  return kind;
}

bool IsNoteKind(int kind) { return kind == kEntityNote; }

}  // namespace

void BalloonDiameterCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  NoteUnit& u = session.StepState<NoteUnit>();
  switch (session.step) {
    case 0:
      DeclarePickStep(w, "直径変更バルーンを選択してください。");
      session.step = 1;
      return;
    case 1:
      if (!TakePickedKind(
              w, event, [](int k) { return k == kEntityBalloon; }, "バルーンのみ対象です。"))
        return;
      u.edited = event.pickedEntity;
      pagesteps::DeclareBalloonDiameterStep(w);
      session.step = 2;
      return;
    case 2:
      if (!pagesteps::TakeBalloonDiameter(w, event)) return;
      pagesteps::ChangeInPlace(w, u.edited, [&](EntityGeometry& g) {
        g.SetF(4, static_cast<float>(RememberedNoteValuesOf(w).balloonDiameter * 0.5));
      });
      RestartCommand(w);
      return;
  }
}

void MoveArrowCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  NoteUnit& u = session.StepState<NoteUnit>();
  switch (session.step) {
    case 0:
      DeclarePickStep(w, "移動する矢印を選択してください。");
      session.step = 1;
      return;
    case 1: {
      if (!TakePickedKind(w, event, IsLeaderKind, "矢印ではありません。")) return;
      u.edited = event.pickedEntity;
      PlacePointer(w, WordPoint(w.drawing().Geometry(u.edited), 2));
      DeclareStep(w, "移動先を入力してください。", kPointPickMask, kPointInputFlags);
      StartDrag(w, u.edited, kRubberArrow, event.point);
      session.step = 2;
      return;
    }
    case 2: {
      const auto p = pagesteps::TakeLeaderPoint(w, event);
      if (!p) return;
      const Drawing& d = w.drawing();
      const int kind = d.Header(u.edited).Type();
      // The leader must not collapse onto the annotation's first point or first bend.
      const bool bent = kind == kEntityArrowOneBend || kind == kEntityArrowTwoBends;
      const Point2 fixed = WordPoint(d.Geometry(u.edited), bent ? 4 : 0);
      if (Distance(*p, fixed) < kLeaderPointTolerance) {
        TheUi().Beep();
        return;
      }
      FinishDrag(w, u.edited, 2, *p);
      RestartCommand(w);
      return;
    }
  }
}

void ChangeNoteTextCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  NoteUnit& u = session.StepState<NoteUnit>();
  switch (session.step) {
    case 0:
      DeclarePickStep(w, "文字変更注記を選択してください。");
      session.step = 1;
      return;
    case 1: {
      const auto kind = TakePickedKind(
          w, event,
          [](int k) { return k == kEntityNote || k == kEntityLeaderNote || k == kEntityBalloon; },
          "対象外の注記です。");
      if (!kind) return;
      u.edited = event.pickedEntity;
      const int textWord = *kind == kEntityBalloon ? 5 : 4;
      const Drawing& d = w.drawing();
      SetPrompt(w, "更新文字を入力してください。");
      SetInputFlags(w, kTextInputFlags);
      session.step = 2;
      // The new text comes as a typed text (event 0): at once, or when the value input the
      // main window shows with the note's text closes.
      const std::string current = d.GetPoolString(d.Geometry(u.edited).I(textWord));
      w.input().AskValueInput(Cp932ToUtf8(current));
      return;
    }
    case 2: {
      if (event != kEventTyped) {
        // The value input was cancelled: another note may be picked.
        session.step = 1;
        ChangeNoteTextCommand(w, event);
        return;
      }
      Drawing& d = w.drawing();
      if (!d.IsEntity(u.edited)) return RestartCommand(w);
      const bool balloon = d.Header(u.edited).Type() == kEntityBalloon;
      const int textWord = balloon ? 5 : 4;
      const std::string& text = event.text;
      const char* warning =
          balloon ? pagesteps::CheckedTextWarning(text, kMaxBalloonEditBytes, kBalloonEditTooLongText)
                  : pagesteps::CheckedTextWarning(text, kMaxNoteTextBytes, kNoteTooLongText);
      // A refused text leaves the note as it was; another may be picked.
      session.step = 1;
      if (warning != nullptr) {
        ShowWarning(warning);
        return;
      }
      if (!pagesteps::TextPoolCanTakeOne(w)) return;
      // The new text is a new string: the journal keeps the old index, so undo shows the old
      // text again (rewriting the string in place would leave undo nothing to restore).
      const std::int32_t index = d.AddPoolString(text);
      pagesteps::ChangeInPlace(w, u.edited, [&](EntityGeometry& g) { g.SetI(textWord, index); });
      RestartCommand(w);
      return;
    }
  }
}

void ChangeNoteSizeCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  switch (session.step) {
    case 0:
      DeclarePickStep(w, "文字サイズ変更注記を選択して下さい。");
      session.step = 1;
      return;
    case 1:
      if (!TakePickedKind(w, event, IsNoteKind, "文字サイズ変更できるのは注記のみです。")) return;
      pagesteps::ChangeInPlace(w, event.pickedEntity, [&](EntityGeometry& g) {
        g.SetF(3, static_cast<float>(TheRunState().textSize));
      });
      return;
  }
}

void ChangeNoteAngleCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  RememberedNoteValues& last = RememberedNoteValuesOf(w);
  switch (session.step) {
    case 0:
      DeclareStep(w, "注記変更角度を入力して下さい。", 0, kInputNumber);
      ShowDefaultValue(w, true, last.changeAngle);
      session.step = 1;
      return;
    case 1:
      if (event != kEventTyped) {
        TheUi().Beep();
        return;
      }
      // A refused angle stays remembered too.
      last.changeAngle = event.value;
      if (std::fabs(last.changeAngle) >= kChangeAngleLimitDegrees) {
        ShowWarning("設定角度が範囲外です。");
        return;
      }
      DeclarePickStep(w, "角度変更注記を選択してください。");
      session.step = 2;
      return;
    case 2:
      if (!TakePickedKind(w, event, IsNoteKind, "角度変更できるのは注記のみです。")) return;
      pagesteps::ChangeInPlace(w, event.pickedEntity, [&](EntityGeometry& g) {
        g.SetF(2, static_cast<float>(DegToRad(last.changeAngle)));
      });
      return;
  }
}

void RelocateNoteCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  NoteUnit& u = session.StepState<NoteUnit>();
  switch (session.step) {
    case 0:
      DeclarePickStep(w, "再配置注記を選択して下さい。");
      session.step = 1;
      return;
    case 1:
      if (!TakePickedKind(w, event, nullptr, nullptr)) return;
      u.edited = event.pickedEntity;
      DeclareStep(w, "再配置座標を入力して下さい。", kPointPickMask, kPointInputFlags);
      StartDrag(w, u.edited, kRubberNote, event.point);
      session.step = 2;
      return;
    case 2:
      if (const auto p = TakePoint(w, event)) {
        FinishDrag(w, u.edited, 0, *p);
        RestartCommand(w);
      }
      return;
  }
}

void ChangeAllNoteSizesCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  switch (session.step) {
    case 0:
      DeclareStep(w, "注記サイズすべて変更しますか ｙ/ｎ", 0, kInputYesNo);
      ShowDefaultValue(w, false, 0);
      session.step = 1;
      return;
    case 1: {
      if (event == kEventNo) {
        RestartCommand(w);
        return;
      }
      if (event != kEventYes) {
        TheUi().Beep();
        return;
      }
      Drawing& d = w.drawing();
      bool logged = false;
      for (std::int32_t i = 0; i < d.Count(); ++i) {
        const EntityHeader& h = d.Header(i);
        if (h.Type() != kEntityNote || h.Page() != d.CurrentPage() || d.State(i).Erased()) continue;
        pagesteps::ChangeInPlace(w, i, [&](EntityGeometry& g) {
          g.SetF(3, static_cast<float>(TheRunState().textSize));
        }, true);
        logged = true;
      }
      if (logged) CloseUndoGroup(w);
      RestartCommand(w);
      return;
    }
  }
}

}  // namespace orvel
