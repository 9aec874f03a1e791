// The traced contour: ContourSegment, one line or arc of a chain in travel order, and the
// program-wide ContourList that the contour search fills and the contour offset, the
// measuring, hatching, trap and copy commands, NC machining and the script functions read.
// A segment is also the 52-byte record NC machining writes to its work files, so it encodes
// to exactly that layout (little-endian).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "document/PlaneGeometry.h"

namespace orvel {

/// Segment kinds: a line, an arc travelled clockwise (angle2 point → angle1 point) or
/// counter-clockwise (angle1 → angle2), and a whole circle (written only for a script's pick).
enum ContourSegmentKind : std::uint8_t {
  kSegmentLine = 1,
  kSegmentCwArc = 2,
  kSegmentCcwArc = 3,
  kSegmentCircle = 4,
};

/// Segments a list holds; a trace leaves at most kMaxTracedSegments of them.
inline constexpr int kContourListCapacity = 10000;
inline constexpr int kMaxTracedSegments = 9999;

struct ContourSegment {
  static constexpr int kBytes = 52;
  std::uint8_t kind = 0;
  /// The line or arc entity the segment was traced from (a ring number in coreless work files).
  std::int32_t entity = -1;
  /// The leader note found on the segment, or -1.
  std::int32_t reference = -1;
  /// Line: start x, start y, end x, end y (travel order), unused. Arc: centre x, centre y,
  /// radius, angle1, angle2 (radians; the arc spans counter-clockwise from angle1 to angle2).
  std::array<double, 5> v{};

  bool IsLine() const { return kind == kSegmentLine; }
  bool IsArc() const { return kind == kSegmentCwArc || kind == kSegmentCcwArc; }
  Point2 Centre() const { return {v[0], v[1]}; }
  double Radius() const { return v[2]; }

  /// Bytes 0 kind, 1-3 zero, 4 entity, 8 reference, 12.. the five doubles.
  void Encode(std::span<std::uint8_t, kBytes> out) const;
  static ContourSegment Decode(std::span<const std::uint8_t, kBytes> in);

  friend bool operator==(const ContourSegment&, const ContourSegment&) = default;
};

/// A line segment from a to b.
ContourSegment LineSegment(Point2 a, Point2 b, std::int32_t entity = -1);
/// An arc segment of kind kSegmentCwArc or kSegmentCcwArc.
ContourSegment ArcSegment(int kind, Point2 centre, double r, double angle1, double angle2,
                          std::int32_t entity = -1);
/// The point of an arc segment's circle at an angle (radians).
Point2 SegmentArcPoint(const ContourSegment& s, double angle);
/// Where the travel starts and ends: a line's start and end; a clockwise arc's angle2 and
/// angle1 points; a counter-clockwise arc's angle1 and angle2 points.
Point2 TravelStart(const ContourSegment& s);
Point2 TravelEnd(const ContourSegment& s);

/// A list of at most kContourListCapacity segments in travel order.
class ContourList {
 public:

  int Count() const { return count_; }
  /// Kept within 0 .. capacity.
  void SetCount(int count);
  void Clear() { count_ = 0; }
  bool Full() const { return count_ >= kContourListCapacity; }
  /// Appends a segment; false, and nothing changed, when the list is full.
  bool Append(const ContourSegment& s);
  /// Removes segment i, moving the later ones down.
  void Remove(int i);
  /// Removes segments first .. last-1.
  void RemoveRange(int first, int last);
  /// Slot access, valid for 0 .. capacity - 1.
  ContourSegment& operator[](int i) { return Slots()[static_cast<std::size_t>(i)]; }
  const ContourSegment& operator[](int i) const {
    return segments_.empty() ? kUnusedSlot : segments_[static_cast<std::size_t>(i)];
  }
  std::span<const ContourSegment> Segments() const { return {segments_.data(), static_cast<std::size_t>(count_)}; }

 private:
  /// What every slot holds before it is written.
  static inline const ContourSegment kUnusedSlot{};
  /// The slots, made when the list is first written: a window that never traces a contour
  /// keeps no room for one (each holds the whole capacity, over half a megabyte).
  std::vector<ContourSegment>& Slots() {
    if (segments_.empty()) segments_.resize(kContourListCapacity);
    return segments_;
  }

  std::vector<ContourSegment> segments_;
  int count_ = 0;
};


}  // namespace orvel
