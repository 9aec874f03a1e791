// PointInputList: the points a command collects one by one before it acts on them all — the
// curve command's points, the holes and the mouse-mill path of machining. Each drawing window
// holds one; starting a command and creating the window empty it. While it holds points the
// full redraw numbers them on screen (and, for a mouse-mill path, draws the tool slots between
// them), so the user sees what has been entered so far.
#pragma once

#include <vector>

#include "document/PlaneGeometry.h"
#include "document/RenderSettings.h"

namespace orvel {

class ViewPainter;

/// Pixel height and pen of a point's number label.
inline constexpr int kPointLabelPixels = 12;
inline constexpr int kPointLabelPen = kPenToolPath;

class PointInputList {
 public:
  int Count() const { return static_cast<int>(points_.size()); }
  bool Empty() const { return points_.empty(); }
  /// Point i, 0 <= i < Count().
  Point2 At(int i) const { return points_[static_cast<std::size_t>(i)]; }
  /// Appends a point. The list grows as needed: a job may drill any number of holes.
  void Add(Point2 p) { points_.push_back(p); }
  /// Drops the last point; false when there is none.
  bool RemoveLast();
  /// No points, and not a mouse-mill path.
  void Clear() {
    points_.clear();
    mouseMillPath = false;
  }

  /// The points form a mouse-mill path: the redraw shows tool slots between them.
  bool mouseMillPath = false;

 private:
  std::vector<Point2> points_;
};

/// Draws the number label of point i (its number i + 1) in pen; drawn in the screen colour it
/// disappears again.
void DrawPointInputLabel(ViewPainter& painter, const PointInputList& list, int i, int pen);
/// What the full redraw shows of the list: tool slots of radius slotRadius between
/// consecutive points of a mouse-mill path, then every point's number.
void DrawPointInputList(ViewPainter& painter, const PointInputList& list, double slotRadius);

}  // namespace orvel
