// What the step functions of the drawing commands share beyond the step helpers of every
// command (document/CommandSteps.h): rubber bands, typed magnitudes, undo groups that close only when they hold a record, the geometry of picked
// elements read from the drawing, and the choice among solutions shown as markers (the one
// nearest the choosing click wins, equal distances keep the order of generation).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "document/ChildForm.h"
#include "document/CommandFramework.h"
#include "document/CommandSteps.h"
#include "document/PlaneGeometry.h"
#include "document/RubberBand.h"

namespace orvel {

/// Starts the window's rubber band of kind (line, orthogonal line, rectangle, angle line,
/// circle) anchored at p and shows it.
void StartRubberBand(TChildForm& w, int kind, Point2 p);
/// Offers solutions to choose from: the markers replace any shown, are drawn, and the step
/// asks with prompt for the free click (event 4) that chooses.
void OfferTempMarkers(TChildForm& w, const TempMarker* markers, int count,
                      std::string_view prompt);
/// The event's typed number, whose magnitude must lie in [min, max]: that magnitude, or
/// nullopt after the warning (the step then stays).
std::optional<double> TypedMagnitude(const CommandEvent& event, double min, double max,
                                     const char* warning);
/// An event the step does not take: a beep, nothing else.
void Refuse();

/// Logs an appended entity as added (operation 0) and closes that group; false, with nothing
/// written, for index -1.
bool LogAdded(TChildForm& w, std::int32_t index);

/// The records of one undo group: Close() ends the group only when a record was written, so
/// a command that appended nothing leaves no empty group behind. While it lives the capacity
/// message is shown at most once: an operation that appends many entities (points dividing an
/// arc, a curve's points) says once that the drawing is full.
class UndoGroup {
 public:
  explicit UndoGroup(TChildForm& w) : w_(w) {}
  /// Logs the entity with the operation; false for an index that is no entity.
  bool Log(int operation, std::int32_t index);
  bool Logged() const { return logged_; }
  void Close();

 private:
  TChildForm& w_;
  bool logged_ = false;
  CapacityReportOnce capacity_;
};

/// Whether i is an entity of kind.
bool IsKind(const Drawing& d, std::int32_t i, int kind);
/// The full circle of a circle or an arc; nullopt for other kinds.
struct CircleShape {
  Point2 centre;
  double r = 0;
};
std::optional<CircleShape> FullCircleOf(const Drawing& d, std::int32_t i);
/// The ends of a line entity.
struct Segment {
  Point2 a, b;
};
Segment LineOf(const Drawing& d, std::int32_t i);
/// The position of a point, the insertion point of a symbol reference, the centre of an
/// ellipse (the first two doubles of their geometry).
Point2 AnchorOf(const Drawing& d, std::int32_t i);

/// The points of the curve whose chain starts at first: no more than a curve can hold, as the
/// display draws it, however long a damaged chain is.
std::vector<FloatPoint> CurvePointsOf(const Drawing& d, std::int32_t first);

/// The direction of p → q in [0, 2π), on the PseudoAngle scale (equal points give π/2).
double DirectionAngle(Point2 p, Point2 q);

/// An element of a construction: a picked entity, or a free point from a Ctrl+click
/// intersection (index -1).
struct PickedElement {
  std::int32_t index = -1;
  Point2 point;
};
/// The element an entity click (event 2) or an intersection click (event 3) gives.
PickedElement ElementOfEvent(const TChildForm& w, const CommandEvent& event);
enum class ElementShape { PointLike, Line, Circular, Other };
/// A free point, a point entity or a symbol reference is point-like; circles and arcs count
/// as their full circles.
ElementShape ShapeOf(const Drawing& d, const PickedElement& e);
/// The point of a point-like element.
Point2 PointOf(const Drawing& d, const PickedElement& e);

/// Sorts candidates (each with a `distance`) by ascending distance as a bubble sort does: an
/// item moves behind its successor only when strictly farther, so the nearest comes first and
/// equal distances keep their order.
template <class T>
void SortNearestFirst(T* items, int count) {
  for (int pass = 0; pass + 1 < count; ++pass)
    for (int i = 0; i + 1 < count - pass; ++i)
      if (items[i].distance > items[i + 1].distance) {
        T t = items[i];
        items[i] = items[i + 1];
        items[i + 1] = t;
      }
}

}  // namespace orvel
