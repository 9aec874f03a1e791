// Small pieces the Edit page's step functions share: step declarations, drawing an entity
// again after an in-place change, reading line and circle geometry, and the choice of one of
// two intersection points by a click.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "document/CommandFramework.h"
#include "document/EntityRecords.h"
#include "document/PlaneGeometry.h"
#include "document/WorldBox.h"

namespace orvel {

class TChildForm;

/// A step's prompt, PickMask and InputFlags.
void DeclareEditStep(TChildForm& w, std::string_view prompt, std::int32_t pickMask,
                     std::int32_t inputFlags);
/// Whether the event is an entity click; any other event beeps.
bool IsEntityPick(CommandEventKind kind);
/// Erases entity i on screen (drawn in the screen colour).
void EraseOnScreen(TChildForm& w, std::int32_t i);

/// Where elements draw in the window, gathered while a command moves or deletes them, and
/// drawn again from the drawing there once it is done (TChildForm::RedrawArea): what lay under
/// them (the paper border, the title frame, other elements) shows again, and the elements
/// take their places among the others as a full redraw draws them.
class RedrawRegion {
 public:
  explicit RedrawRegion(TChildForm& w) : w_(w) {}
  /// Adds where the element of record i (a chain whole) draws as the drawing holds it now.
  void Add(std::int32_t i);
  /// Draws the window again within the region's pixels, widened by what pens and marks add,
  /// when any of them lies in the window.
  void Redraw();

 private:
  TChildForm& w_;
  WorldBox box_;
};

Point2 GeometryPoint(const EntityGeometry& g, int first = 0);
/// A line's first and second point.
Point2 LineStartOf(const EntityGeometry& g);
Point2 LineEndOf(const EntityGeometry& g);
/// A circle's or arc's centre and radius.
Point2 CentreOf(const EntityGeometry& g);
double RadiusOf(const EntityGeometry& g);

/// The only point, or of two the one nearer the click (the second on a tie); none for none.
std::optional<Point2> NearestIntersection(const Intersections& x, Point2 click);
/// The direction of p from c in radians, 0 to 2π.
double AngleFrom(Point2 c, Point2 p);

}  // namespace orvel
