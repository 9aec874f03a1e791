// What the Text page's step functions share: the values the note unit keeps (points collected
// so far, the note angle, the balloon diameter, the annotation being edited), the point and
// text input of a step, the leader point snapped onto a picked entity, appending an annotation
// with its text, and changing one in place (journal, wipe, change, draw again). Each drawing
// window's command session keeps its own note unit, so a note begun in one window never takes
// the points given in another.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/CommandSteps.h"
#include "document/Drawing.h"
#include "document/EntityRecords.h"
#include "document/PlaneGeometry.h"

namespace orvel {

/// What a run of a Text page command keeps between its steps: a window's
/// `session().StepState<NoteUnit>()`.
struct NoteUnit {
  Point2 notePoint;    // note point, arrow end point or balloon centre
  Point2 leaderPoint;
  Point2 bend1;
  Point2 bend2;
  std::int32_t edited = -1;        // the annotation an editing command works on
};

/// The values the Text page's commands remember from run to run, each shown as its step's
/// default the next time.
struct RememberedNoteValues {
  double noteAngle = 0.0;          // radians, the angled-note command's angle
  double balloonDiameter = 10.0;   // mm
  double changeAngle = 0.0;        // degrees, the angle-change command's angle
};
inline RememberedNoteValues& RememberedNoteValuesOf(TChildForm& w) {
  return w.session().Remembered<RememberedNoteValues>();
}

// Pick masks and input flags of the Text page's steps.
inline constexpr std::int32_t kPointPickMask = 0x3F;  // points .. ellipses
inline constexpr std::int32_t kPointInputFlags = kInputPair | kInputRightClick | kInputIntersection;
inline constexpr std::int32_t kTextInputFlags = kInputText | kInputAbsolutePair;  // with quick texts
inline constexpr std::int32_t kEditPickMask = kPickNotes | kPickCurrentPageOnly;

/// Longest note or balloon text the drawing file can store (bytes).
inline constexpr std::size_t kMaxNoteTextBytes = kMaxStoredStringBytes;
/// Longest balloon text the text change accepts (bytes).
inline constexpr std::size_t kMaxBalloonEditBytes = 10;
/// Largest note angle typed for a new note (degrees, either sign).
inline constexpr double kMaxNoteAngleDegrees = 360.0;
/// Balloon diameters accepted (mm).
inline constexpr double kMinBalloonDiameter = 0.05;
inline constexpr double kMaxBalloonDiameter = 300.0;
/// A new leader point closer than this to the annotation's first point or bend is refused.
inline constexpr double kLeaderPointTolerance = 0.00005;

// Texts of the Text page (UTF-8).
inline constexpr const char* kNotePointPrompt = "注記配置座標を入力して下さい。";
inline constexpr const char* kNoteTextPrompt = "注記文字を入力してください。";
inline constexpr const char* kLeaderPointPrompt = "引き出し位置を入力して下さい。";
inline constexpr const char* kEndPointPrompt = "終了位置を入力して下さい。";
inline constexpr const char* kBalloonDiameterPrompt = "バルーン直径を入力して下さい。";
inline constexpr const char* kInvalidTextText = "無効な文字列です。";
inline constexpr const char* kNoteTooLongText = "注記文字数は１２６文字までです。";
inline constexpr const char* kBalloonTooLongText = "バルーン文字数は１２６文字までです。";
inline constexpr const char* kBalloonEditTooLongText = "バルーン文字数は１０文字までです。";
inline constexpr const char* kQuoteNotesOnlyText = "引用出来るのは注記のみです。";
inline constexpr const char* kNoteAngleRangeText = "角度設定範囲は ±360.0度です。";
inline constexpr const char* kBalloonDiameterRangeText = "バルーン直径が範囲外\n（３００以内）";

// The step helpers, which the Symbol page uses too, live in a namespace of their own: other
// pages have helpers of the same names.
namespace pagesteps {

/// The point of a leader step: the point rule (TakePoint), except that a picked entity gives
/// SnapPointToEntity with the event's point, falling back on the note unit's leader point.
std::optional<Point2> TakeLeaderPoint(TChildForm& w, const CommandEvent& event);

/// The leader point on entity index for the reference point r: the foot of the perpendicular
/// on a line's infinite line, the point of a circle's or an arc's full circle towards r, the
/// first coordinate pair of a point, symbol reference or ellipse; other kinds give current.
Point2 SnapPointToEntity(const Drawing& d, std::int32_t index, Point2 r, Point2 current);

/// How a text step takes its text.
struct TextRule {
  const char* tooLongText;  // shown for a text longer than maxBytes
  std::size_t maxBytes = kMaxNoteTextBytes;
  bool quote = false;       // a picked note or leader note gives its text
};
/// The text of a text step: the typed text (event 0) when it is neither empty nor too long, or
/// the quoted text of a picked note (event 2, where allowed). A refused text gives its warning,
/// another event a beep; both give nothing and the step stays.
std::optional<std::string> TakeText(TChildForm& w, const CommandEvent& event,
                                    const TextRule& rule);
/// The checks of a typed text alone: its warning, or nullptr when it is accepted.
const char* CheckedTextWarning(std::string_view text, std::size_t maxBytes, const char* tooLongText);

/// Asks for the balloon diameter with the window's remembered one as the default.
void DeclareBalloonDiameterStep(TChildForm& w);
/// The balloon diameter step: a typed diameter within range becomes the window's remembered
/// one (true); one out of range shows its warning, another event beeps, and both leave the
/// step (false).
bool TakeBalloonDiameter(TChildForm& w, const CommandEvent& event);

/// Whether the text pool can take one more string; a full one shows the capacity message.
bool TextPoolCanTakeOne(TChildForm& w);

/// Appends an annotation of kind with geometry g, its text (when textWord ≥ 0) in word
/// textWord; drawn at once, logged as added, the undo group closed. At the entity or string
/// limit the capacity message is shown and nothing is appended. The new index or -1.
std::int32_t AppendAnnotation(TChildForm& w, int kind, EntityGeometry g, int textWord = -1,
                              std::string_view text = {});

/// Changes entity index in place: logs it (operation 2 and a closed group, or operation 12
/// inside a group the caller closes), wipes it in the screen colour, lets change rewrite its
/// geometry and draws it again.
void ChangeInPlace(TChildForm& w, std::int32_t index,
                      const std::function<void(EntityGeometry&)>& change, bool inGroup = false);

/// The kind of the entity the event picked, or -1 when it picked nothing valid.
int PickedKind(const TChildForm& w, const CommandEvent& event);

}  // namespace pagesteps
}  // namespace orvel
