// Pick and snap in a drawing window: the entity nearest a left click within a fixed aperture,
// several candidates under the cursor offered one after another (right click cycles, left
// click accepts), the point a command takes from a picked entity, the intersection of the two
// elements nearest a Ctrl+click, the temporary markers commands show, and the in-place trims
// of a line or an arc used by corner, chamfer and fillet. Entities are drawn through the
// drawing's window (Drawing::DrawEntity); the window supplies the cursor shape and a timer for the flash.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "document/CommandFramework.h"
#include "document/Drawing.h"
#include "document/PlaneGeometry.h"

namespace orvel {

/// The pick aperture in pixels; in millimetres it is 16 / zoom × 0.28.
inline constexpr int kPickAperturePixels = 16;
inline constexpr double kMmPerPixel = 0.28;
inline constexpr int kMaxPickCandidates = 128;
/// How long a single pick is shown in the highlight colour.
inline constexpr int kPickFlashMilliseconds = 350;
inline constexpr int kMaxTempMarkers = 8;
/// PenColorTable entries used by pick.
inline constexpr int kTrapPen = 23;
inline constexpr int kHighlightPen = 24;
inline constexpr int kXorPen = 25;
inline constexpr int kOtherPagePen = 26;
/// A trimmed line or arc span shorter than this is not written.
inline constexpr double kMinTrimmedLength = 0.00005;
/// The span a trimmed arc is widened to when it would vanish (degrees).
inline constexpr double kMinTrimmedArcDegrees = 0.01;

enum class CursorShape { Default, SizeAll, Help };

/// The square around a click that picks and snaps test against; a point on an edge is inside.
struct PickWindow {
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  /// 1 x < x min, 2 x > x max, 4 y < y min, 8 y > y max.
  int Outcode(Point2 p) const;
};

enum class TempMarkerKind : std::uint8_t { Line = 1, Circle = 2 };
/// Line: x1, y1, x2, y2. Circle: cx, cy, r (the fourth value has no meaning).
struct TempMarker {
  TempMarkerKind kind = TempMarkerKind::Line;
  std::array<double, 4> v{};
};

class Picker {
 public:
  explicit Picker(Drawing& drawing) : d_(drawing) {}

  // What the window supplies. All may stay empty (headless): no cursor, the flash ends at once.
  std::function<void(CursorShape)> setCursor;
  /// Runs the callback after the given milliseconds without blocking input.
  std::function<void(int, std::function<void()>)> scheduleAfter;
  /// The main window's own-colours button is up: other pages' entities show in pen 26.
  std::function<bool()> otherPagesInOwnColour;

  /// Picks at (x, y) mm with the view's zoom and the step's PickMask. True when exactly one
  /// entity was found (now PickedEntity, flashed); false after a beep when none was found,
  /// or with the candidates on offer when several were.
  bool PickNearestEntity(double x, double y, double zoom, std::int32_t pickMask);
  bool CandidatesPending() const { return pending_; }
  /// Right click while pending: the next candidate, or after the last a beep and the first.
  void NextPickCandidate();
  /// Left click while pending: the current candidate becomes the picked entity.
  void AcceptPickCandidate();
  /// Esc while pending: as AcceptPickCandidate, no event follows.
  void EndPickCandidates() { AcceptPickCandidate(); }
  /// Any dispatched event ends the offer: the current candidate is redrawn normally.
  void DropPickCandidates();
  int CandidateCount() const { return candidateCount_; }
  int CurrentCandidate() const { return pending_ ? candidates_[current_].index : -1; }

  /// The intersection nearest a Ctrl+click at (x, y) mm, or nullopt after a beep.
  std::optional<Point2> SnapToIntersection(double x, double y, double zoom);

  /// The point a command takes from the picked entity: a line's nearer end (Shift: its
  /// midpoint), an arc's nearer end (Shift: its centre), the point, centre or insertion point
  /// of the others; `current` unchanged for curves, hatching and annotations.
  Point2 PointOnPickedEntity(Point2 current, Point2 cursorPoint, bool shift) const;

  int ClipOutcode(double x, double y) const { return window_.Outcode({x, y}); }
  const PickWindow& Window() const { return window_; }

  /// The pen an entity shows in when not highlighted (kOwnPen for its own).
  int NormalPen(std::int32_t index) const;

  void AddTempMarker(TempMarkerKind kind, double a, double b, double c, double e);
  void ClearTempMarkers() { markerCount_ = 0; }
  int TempMarkerCount() const { return markerCount_; }
  const TempMarker& TempMarkerAt(int i) const { return markers_[i]; }

  /// Replaces line `index` (geometry: its current record) by its part towards pick point p
  /// when n lies inside it, or lengthens/shortens its nearer end to n; erases and redraws it.
  /// Returns whether the redrawn line appeared in the window.
  bool TrimLineInPlace(std::int32_t index, const EntityGeometry& geometry, Point2 n, Point2 p);
  /// The same for a circle or arc, which always becomes an arc; r is the reference point that
  /// decides which end moves when n lies outside the span.
  bool TrimArcInPlace(std::int32_t index, const EntityGeometry& geometry, Point2 n, Point2 r,
                      Point2 p);

  std::int32_t pickedEntity = -1;
  std::int32_t highlightedEntity = -1;

 private:
  struct Candidate {
    std::int32_t index;
    double distance;
  };
  void SetWindow(double x, double y, double aperture);
  void Sort();
  void Draw(std::int32_t index, int pen) const;
  bool Redraw(std::int32_t index);
  void SetCursor(CursorShape shape) const;
  void Flash(std::int32_t index);
  /// Distance of a line, circle or arc from the click, or nullopt when it is rejected.
  std::optional<double> CurveDistance(std::int32_t index, Point2 click, double aperture) const;

  /// The drawing for reading: a mutable access would be noted as a change of the entity.
  const Drawing& doc() const { return d_; }

  Drawing& d_;
  PickWindow window_;
  std::array<Candidate, kMaxPickCandidates> candidates_{};
  int candidateCount_ = 0;
  int current_ = 0;
  bool pending_ = false;
  std::array<TempMarker, kMaxTempMarkers> markers_{};
  int markerCount_ = 0;
};

}  // namespace orvel
