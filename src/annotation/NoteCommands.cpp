// The Text page's commands that append annotations: notes (kind 32) at angle 0 or at a chosen
// angle, leader notes (33), leader arrows with no, one or two bends (34-36) and balloons (37).
// Each collects its points in the note unit (NoteSteps.h), takes its text, appends the record
// with the current text size and restarts, except the angled note, which goes back to its
// point step and keeps its angle.
#include <cmath>

#include "annotation/NoteSteps.h"
#include "annotation/TextPageCommands.h"
#include "document/RunState.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {

namespace {

// A point takes two consecutive words, x in word and y in word + 1, so the next free word is word
// + 2. The double coordinates are narrowed to float here.
void SetWordPoint(EntityGeometry& g, int word, Point2 p) {
  g.SetF(word, static_cast<float>(p.x));
  g.SetF(word + 1, static_cast<float>(p.y));
}

// Leaves the shown default as it is. A caller that follows a step with a default must withdraw it
// itself, as AngledNoteCommand does after its angle step.
void DeclarePointStep(TChildForm& w, std::string_view prompt) {
  DeclareStep(w, prompt, kPointPickMask, kPointInputFlags);
}

/// The first step of a command that shows no default: a default another command left shown
/// is withdrawn, or Space would hand it to this one as a typed value.
void DeclareFirstPointStep(TChildForm& w, std::string_view prompt) {
  DeclarePointStep(w, prompt);
  ShowDefaultValue(w, false, 0);
}

// Notes can be picked here as well as text typed, because kNoteText allows quoting: TakeText then
// uses the picked note's text. The default is withdrawn so that it cannot arrive as the typed
// text.
void DeclareNoteTextStep(TChildForm& w) {
  DeclareStep(w, kNoteTextPrompt, kPickNotes, kTextInputFlags);
  ShowDefaultValue(w, false, 0);
}

// The last member allows quoting a picked note. It has to agree with the pick mask of the step
// that uses the rule: note text steps declare kPickNotes, the balloon text step declares 0.
constexpr pagesteps::TextRule kNoteText{kNoteTooLongText, kMaxNoteTextBytes, true};
constexpr pagesteps::TextRule kBalloonText{kBalloonTooLongText, kMaxNoteTextBytes, false};

// Fills the words a plain note and an angled note share: 0-1 position, 2 angle in radians, 3 text
// size. Word 4 is left for AppendAnnotation, which puts the index of the text there. The text size
// is read when the note is appended, not when the command starts.
EntityGeometry NoteRecord(const NoteUnit& u, double angle) {
  EntityGeometry g;
  SetWordPoint(g, 0, u.notePoint);
  g.SetF(2, static_cast<float>(angle));
  g.SetF(3, static_cast<float>(TheRunState().textSize));
  return g;
}

// The leader arrows differ only in their number of bends: the steps between the leader point
// and the end point each take one bend.
void LeaderArrowStep(TChildForm& w, const CommandEvent& event, int bends) {
  CommandSession& session = w.session();
  NoteUnit& u = session.StepState<NoteUnit>();
  // Step 1 takes the leader point and each bend adds one step before the end point: with 0 bends
  // the end point is taken in step 2, with 1 in step 3, with 2 in step 4.
  const int endStep = bends + 2;
  if (session.step == 0) {
    DeclareFirstPointStep(w, kLeaderPointPrompt);
    session.step = 1;
    return;
  }
  if (session.step == 1) {
    const auto p = pagesteps::TakeLeaderPoint(w, event);
    if (!p) return;
    u.leaderPoint = *p;
    // Only the prompt changes, since the pick mask and input flags declared in step 0 also suit
    // the bend and end points.
    SetPrompt(w, bends == 0   ? kEndPointPrompt
                 : bends == 1 ? "折れ位置を入力して下さい。"
                              : "折れ位置１を入力して下さい。");
    session.step = 2;
    return;
  }
  const auto p = TakePoint(w, event);
  if (!p) return;
  if (session.step < endStep) {
    (session.step == 2 ? u.bend1 : u.bend2) = *p;
    // The prompt is for the step that follows. With two bends, step 2 stores bend1 and asks for
    // the second bend because 3 < 4; step 3 stores bend2 and asks for the end point because 4 < 4
    // fails. With one bend, step 2 goes straight to the end point.
    SetPrompt(w, session.step + 1 < endStep ? "折れ位置２を入力して下さい。" : kEndPointPrompt);
    ++session.step;
    return;
  }
  // The end point is kept as notePoint and written to words 0-1, with the leader point in 2-3, the
  // same places as in leader notes and balloons. MoveArrowCommand relies on this when it rewrites
  // words 2-3 for any of these kinds.
  u.notePoint = *p;
  EntityGeometry g;
  SetWordPoint(g, 0, u.notePoint);
  SetWordPoint(g, 2, u.leaderPoint);
  if (bends >= 1) SetWordPoint(g, 4, u.bend1);
  if (bends == 2) SetWordPoint(g, 6, u.bend2);
  // The three arrow kinds are consecutive, so two bends give 34 + 2 = 36. No text word is passed,
  // as arrows carry no text.
  pagesteps::AppendAnnotation(w, kEntityArrow + bends, g);
  RestartCommand(w);
}

}  // namespace

// Each call handles one event for the current step. The step advances only when the Take function
// returns a value, so refused input leaves the same step waiting.
void NoteCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  NoteUnit& u = session.StepState<NoteUnit>();
  switch (session.step) {
    case 0:
      DeclareFirstPointStep(w, kNotePointPrompt);
      session.step = 1;
      return;
    case 1:
      if (const auto p = TakePoint(w, event)) {
        u.notePoint = *p;
        DeclareNoteTextStep(w);
        session.step = 2;
      }
      return;
    case 2:
      if (const auto text = pagesteps::TakeText(w, event, kNoteText)) {
        pagesteps::AppendAnnotation(w, kEntityNote, NoteRecord(u, 0.0), 4, *text);
        RestartCommand(w);
      }
      return;
  }
}

void AngledNoteCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  NoteUnit& u = session.StepState<NoteUnit>();
  switch (session.step) {
    case 0:
      DeclareStep(w, "注記配置角度を入力して下さい。", 0, kInputNumber);
      // The remembered angle is kept in radians, while the user sees and types degrees.
      ShowDefaultValue(w, true, RadToDeg(RememberedNoteValuesOf(w).noteAngle));
      session.step = 1;
      return;
    case 1:
      if (event != kEventTyped) {
        TheUi().Beep();
        return;
      }
      // The limit itself is accepted in both directions. The check comes before the angle is
      // stored, so a refused value leaves the remembered angle untouched and the step waits for
      // another.
      if (std::fabs(event.value) > kMaxNoteAngleDegrees) {
        ShowWarning(kNoteAngleRangeText);
        return;
      }
      RememberedNoteValuesOf(w).noteAngle = DegToRad(event.value);
      DeclarePointStep(w, kNotePointPrompt);
      ShowDefaultValue(w, false, 0);
      session.step = 2;
      return;
    case 2:
      if (const auto p = TakePoint(w, event)) {
        u.notePoint = *p;
        DeclareNoteTextStep(w);
        session.step = 3;
      }
      return;
    case 3:
      if (const auto text = pagesteps::TakeText(w, event, kNoteText)) {
        pagesteps::AppendAnnotation(w, kEntityNote, NoteRecord(u, RememberedNoteValuesOf(w).noteAngle), 4, *text);
        // The next note at the same angle.
        DeclarePointStep(w, kNotePointPrompt);
        // Going back to step 2 instead of restarting skips the angle question. No default needs
        // withdrawing here, because DeclareNoteTextStep has already done that.
        session.step = 2;
      }
      return;
  }
}

void LeaderNoteCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  NoteUnit& u = session.StepState<NoteUnit>();
  switch (session.step) {
    case 0:
      DeclareFirstPointStep(w, kLeaderPointPrompt);
      session.step = 1;
      return;
    case 1:
      if (const auto p = pagesteps::TakeLeaderPoint(w, event)) {
        u.leaderPoint = *p;
        SetPrompt(w, kNotePointPrompt);
        session.step = 2;
      }
      return;
    case 2:
      if (const auto p = TakePoint(w, event)) {
        u.notePoint = *p;
        // No default has been shown since the first step withdrew it, so there is none to withdraw
        // here.
        DeclareStep(w, kNoteTextPrompt, kPickNotes, kTextInputFlags);
        session.step = 3;
      }
      return;
    case 3:
      if (const auto text = pagesteps::TakeText(w, event, kNoteText)) {
        EntityGeometry g;
        SetWordPoint(g, 0, u.notePoint);
        SetWordPoint(g, 2, u.leaderPoint);
        // The two points fill words 0-3 and the text index goes to word 4, where TakeText looks
        // when this note is quoted later.
        pagesteps::AppendAnnotation(w, kEntityLeaderNote, g, 4, *text);
        RestartCommand(w);
      }
      return;
  }
}

void ArrowCommand(TChildForm& w, const CommandEvent& event) { LeaderArrowStep(w, event, 0); }
void ArrowOneBendCommand(TChildForm& w, const CommandEvent& event) {
  LeaderArrowStep(w, event, 1);
}
void ArrowTwoBendsCommand(TChildForm& w, const CommandEvent& event) {
  LeaderArrowStep(w, event, 2);
}

void BalloonCommand(TChildForm& w, const CommandEvent& event) {
  CommandSession& session = w.session();
  NoteUnit& u = session.StepState<NoteUnit>();
  switch (session.step) {
    case 0:
      DeclareFirstPointStep(w, kLeaderPointPrompt);
      session.step = 1;
      return;
    case 1:
      if (const auto p = pagesteps::TakeLeaderPoint(w, event)) {
        u.leaderPoint = *p;
        SetPrompt(w, kEndPointPrompt);
        session.step = 2;
      }
      return;
    case 2:
      if (const auto p = TakePoint(w, event)) {
        u.notePoint = *p;
        // The diameter is asked before the text. TakeBalloonDiameter stores it in the remembered
        // values rather than in the note unit, and step 4 reads it from there.
        pagesteps::DeclareBalloonDiameterStep(w);
        session.step = 3;
      }
      return;
    case 3:
      if (!pagesteps::TakeBalloonDiameter(w, event)) return;
      DeclareStep(w, "バルーン文字を入力してください。", 0, kTextInputFlags);
      // The diameter step showed a default, which must not be handed to the text step as a typed
      // value.
      ShowDefaultValue(w, false, 0);
      session.step = 4;
      return;
    case 4:
      if (const auto text = pagesteps::TakeText(w, event, kBalloonText)) {
        EntityGeometry g;
        SetWordPoint(g, 0, u.notePoint);
        SetWordPoint(g, 2, u.leaderPoint);
        // The record holds the radius: a diameter of 10 is written as 5. BalloonDiameterCommand
        // halves its input in the same way.
        g.SetF(4, static_cast<float>(RememberedNoteValuesOf(w).balloonDiameter * 0.5));
        g.SetI(6, -1);
        // The text index goes to word 5, not 4 as in notes, because word 4 holds the radius.
        pagesteps::AppendAnnotation(w, kEntityBalloon, g, 5, *text);
        RestartCommand(w);
      }
      return;
  }
}

}  // namespace orvel
