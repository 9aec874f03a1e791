// The shared steps of the Text page's commands.
#include "annotation/NoteSteps.h"

#include "document/UndoJournal.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {

namespace pagesteps {

// A picked entity gives a point on or of that entity, with the unit's present leader point as the
// fallback; other events go to TakePoint. The result is returned and not stored, so the caller
// decides whether to keep it.
std::optional<Point2> TakeLeaderPoint(TChildForm& w, const CommandEvent& event) {
  if (event == kEventEntityPicked)
    return SnapPointToEntity(w.drawing(), event.pickedEntity, event.point,
                             w.session().StepState<NoteUnit>().leaderPoint);
  return TakePoint(w, event);
}

// r is the picked position that is moved onto the entity. An index that is no entity, or a kind
// not handled below, gives current back unchanged.
Point2 SnapPointToEntity(const Drawing& d, std::int32_t index, Point2 r, Point2 current) {
  if (!d.IsEntity(index)) return current;
  const EntityGeometry& g = d.Geometry(index);
  switch (d.Header(index).Type()) {
    case kEntityLine: {
      const LineGeometry l = GetLine(g);
      // A line too short to have a direction gives its first point.
      return FootOnLine({l.x1, l.y1}, {l.x2, l.y2}, r).value_or(Point2{l.x1, l.y1});
    }
    case kEntityCircle:
    case kEntityArc: {
      const ArcGeometry a = GetArc(g);
      const Point2 centre{a.cx, a.cy};
      // The point lies on the circle in the direction of r from the centre: with centre (0,0) and
      // radius 5, a pick at (6,8) gives (3,4).
      return PointAtPseudoAngle(centre, a.r, PseudoAngle(centre, r));
    }
    case kEntityPoint:
    case kEntitySymbol:
    // These kinds snap to the point stored at the start of their geometry, wherever r lies.
    case kEntityEllipse: return {g.D(0), g.D(1)};
    default: return current;
  }
}

// Returns null when the text can be used. The length is counted in bytes, so a multibyte character
// counts more than once; a text of exactly maxBytes passes.
const char* CheckedTextWarning(std::string_view text, std::size_t maxBytes, const char* tooLongText) {
  if (text.empty()) return kInvalidTextText;
  if (text.size() > maxBytes) return tooLongText;
  return nullptr;
}

// Gives the typed text, or the text of a picked note when the rule allows quoting. Every refusal
// warns or beeps and returns nothing, and the callers then stay on their step.
std::optional<std::string> TakeText(TChildForm& w, const CommandEvent& event,
                                    const TextRule& rule) {
  if (event == kEventTyped) {
    const std::string& text = event.text;
    if (const char* warning = CheckedTextWarning(text, rule.maxBytes, rule.tooLongText)) {
      ShowWarning(warning);
      return std::nullopt;
    }
    return text;
  }
  if (event == kEventEntityPicked && rule.quote) {
    const int kind = PickedKind(w, event);
    if (kind != kEntityNote && kind != kEntityLeaderNote) {
      ShowWarning(kQuoteNotesOnlyText);
      return std::nullopt;
    }
    const std::string& quoted =
        w.drawing().GetPoolString(w.drawing().Geometry(event.pickedEntity).I(4));
    // A note without a text (written by another program) has nothing to quote.
    if (quoted.empty()) {
      ShowWarning(kInvalidTextText);
      return std::nullopt;
    }
    // The string is copied into the result, so the new annotation gets its own pool string and
    // does not share the quoted one.
    return quoted;
  }
  TheUi().Beep();
  return std::nullopt;
}

void DeclareBalloonDiameterStep(TChildForm& w) {
  DeclareStep(w, kBalloonDiameterPrompt, 0, kInputNumber);
  // The default is the last accepted diameter, shared by the commands that append a balloon and
  // change one.
  ShowDefaultValue(w, true, RememberedNoteValuesOf(w).balloonDiameter);
}

bool TakeBalloonDiameter(TChildForm& w, const CommandEvent& event) {
  if (event != kEventTyped) {
    TheUi().Beep();
    return false;
  }
  const double diameter = event.value;
  // Both limits are accepted. A refused diameter does not replace the remembered one.
  if (diameter < kMinBalloonDiameter || diameter > kMaxBalloonDiameter) {
    ShowWarning(kBalloonDiameterRangeText);
    return false;
  }
  RememberedNoteValuesOf(w).balloonDiameter = diameter;
  return true;
}

bool TextPoolCanTakeOne(TChildForm& w) {
  const Drawing& d = w.drawing();
  // Refuses one string short of the limit: with a limit of 100, a pool of 98 strings still takes
  // one and a pool of 99 does not.
  if (d.PoolCount() < d.Limits().stringLimit - 1) return true;
  ReportCapacityExceeded();
  return false;
}

std::int32_t AppendAnnotation(TChildForm& w, int kind, EntityGeometry g, int textWord,
                              std::string_view text) {
  Drawing& d = w.drawing();
  // Both capacity checks come before anything is added, so a refusal returns -1 without leaving an
  // unused string in the pool.
  if (d.Count() >= d.Limits().entityLimit) {
    ReportCapacityExceeded();
    return -1;
  }
  if (textWord >= 0) {
    // A note must not lose its text to a full pool: it is refused instead.
    if (!TextPoolCanTakeOne(w)) return -1;
    g.SetI(textWord, d.AddPoolString(text));
  }
  const std::int32_t index = d.AddText(kind, true, g);
  if (LogUndo(w, kUndoAdded, index)) CloseUndoGroup(w);
  return index;
}

// With inGroup the caller must close the undo group after its last change, as
// ChangeAllNoteSizesCommand does, so that one undo covers them all. Otherwise each change is a
// group of its own.
void ChangeInPlace(TChildForm& w, std::int32_t index,
                      const std::function<void(EntityGeometry&)>& change, bool inGroup) {
  if (inGroup) {
    LogUndo(w, kUndoGroupModified, index);
  } else if (LogUndo(w, kUndoModified, index)) {
    CloseUndoGroup(w);
  }
  // This must run while the geometry still has its old words, since it takes the old shape off the
  // screen; RedrawChanged then shows the new one.
  w.DrawEntity(index, kScreenPen);
  change(w.drawing().Geometry(index));
  RedrawChanged(w, index);
}

// An index that is no entity gives -1, which matches no annotation kind.
int PickedKind(const TChildForm& w, const CommandEvent& event) {
  const Drawing& d = w.drawing();
  return d.IsEntity(event.pickedEntity) ? d.Header(event.pickedEntity).Type() : -1;
}

}  // namespace pagesteps
}  // namespace orvel
