// What the step functions of the Dim page share: the picked element with its pick point and
// Shift state, the placement prompt, appending a dimension with its texts (entity limit, text
// pool, drawing, journal) and drawing an existing dimension again in a pen. Each command's
// own state is a record of its file that the window's command session keeps, so a dimension
// begun in one window never takes the elements picked in another.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/CommandSteps.h"
#include "document/EntityRecords.h"
#include "document/PlaneGeometry.h"

namespace orvel {

/// One element a dimension measures: the picked entity's kind and a copy of its geometry, or
/// kind 0 with the point in its first two doubles for a Ctrl+click intersection.
struct DimElement {
  int kind = kEntityPoint;
  EntityGeometry geometry;
  Point2 pick;           // the cursor point when it was picked
  bool shift = false;    // Shift was held at the pick
  std::int32_t index = -1;  // the entity, -1 for a snapped point
};

/// The window's picked entity as an element, picked at the event's point (Shift read now).
DimElement PickedElement(TChildForm& w, const CommandEvent& event);
/// A point element (Ctrl+click intersection, or a line end taken as a point).
DimElement PointElement(Point2 p);

/// The first coordinate pair of the element's geometry (point, insertion point, centre).
Point2 FirstPair(const DimElement& e);
LineGeometry LineOf(const DimElement& e);
ArcGeometry ArcOf(const DimElement& e);

/// The same without lines (0x3D): what an origin is taken from.
inline constexpr std::int32_t kPickPointSources = kPickShapes & ~kPickLines;

/// Step texts shared by several commands.
inline constexpr const char* kPlacementPrompt = "寸法配置位置を指示して下さい。";
inline constexpr const char* kDifferentElementText = "違う要素を選択して下さい。";
inline constexpr const char* kNoDistanceText = "二つの要素に距離はありません。";
inline constexpr const char* kRadiusOnlyText = "対象は半径寸法のみです。";

/// Placement step: the prompt, no pick, a typed X,Y pair or a right click.
void PromptPlacement(TChildForm& w);

/// Pick steps that ignore a typed value and a right click: true for a pick; beeps at any
/// other event.
bool TakePick(CommandEventKind event);
/// Placement steps: the point of a typed pair or a right click; beeps at any other event.
std::optional<Point2> TakePlacement(const CommandEvent& event);
/// Steps that take the point of an element: the picked entity's snap point or a Ctrl+click
/// point; beeps at any other event.
std::optional<Point2> TakeElementPoint(TChildForm& w, const CommandEvent& event);

/// The steps of the commands that pick one entity and then take a placement: step 0 asks
/// for the pick with prompt and pickMask, step 1 remembers the entity in picked and asks for
/// the placement, step 2 hands the placement to place and restarts the command.
void PickThenPlaceStep(TChildForm& w, const CommandEvent& event, const char* prompt,
                       std::int32_t pickMask, std::int32_t& picked,
                       const std::function<void(Point2)>& place);
/// Steps 2 and 3 of the commands that dimension one point after another: step 2 takes an
/// element's point into point and asks for the placement, step 3 hands the placement to
/// place and goes back to step 2 with askPoint.
void PointThenPlaceStep(TChildForm& w, const CommandEvent& event, Point2& point,
                        const std::function<void(Point2)>& place,
                        const std::function<void()>& askPoint);

/// A text of a record being appended: the word that takes its pool index.
struct DimTextSlot {
  int word;
  std::string text;  // Shift-JIS; empty stores -1
};

/// Appends a dimension: refuses at the entity limit (capacity message, -1); otherwise adds
/// the texts to the pool, centres a linear dimension's text when centre is set, appends and
/// draws it, logs it as added and closes the undo group. Returns the new index or -1.
std::int32_t AppendDimension(TChildForm& w, int kind, EntityGeometry g,
                             std::initializer_list<DimTextSlot> texts, bool centre = false);

/// Draws dimension index in pen (kScreenPen wipes it, kOwnPen its own) and keeps whether it
/// appeared in its drawn bit.
void RedrawDimension(TChildForm& w, std::int32_t index, int pen);

/// Changes dimension index in place as one undo group: journals it as it is, wipes its
/// drawing (unless it is off the screen already), lets change rewrite it and draws it again.
void ChangeDimension(TChildForm& w, std::int32_t index,
                     const std::function<void(EntityHeader&, EntityGeometry&)>& change,
                     bool wipe = true);

/// Steps that pick a dimension of one kind: true for a pick of that kind; a pick of anything
/// else shows warning, any other event beeps.
bool TakeDimensionOfKind(TChildForm& w, const CommandEvent& event, int kind, const char* warning);

}  // namespace orvel
