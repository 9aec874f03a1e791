// ContourSegment's byte layout and travel points, and the ContourList.
#include "document/ContourList.h"

#include <algorithm>
#include <cmath>

#include "platform/ByteOrder.h"

namespace orvel {

namespace {
constexpr int kEntityOffset = 4;
constexpr int kReferenceOffset = 8;
// Five doubles from here end at 12 + 5 * 8 = 52, exactly kBytes.
constexpr int kValuesOffset = 12;
}  // namespace

void ContourSegment::Encode(std::span<std::uint8_t, kBytes> out) const {
  // Clears the padding bytes 1-3, which no later store touches, so equal segments encode to equal
  // bytes.
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  out[0] = kind;
  StoreI32(&out[kEntityOffset], entity);
  StoreI32(&out[kReferenceOffset], reference);
  for (std::size_t i = 0; i < v.size(); ++i) StoreF64(&out[kValuesOffset + 8 * i], v[i]);
}

ContourSegment ContourSegment::Decode(std::span<const std::uint8_t, kBytes> in) {
  ContourSegment s;
  // The kind is taken unchecked; TravelStart and TravelEnd treat an unknown one as a
  // counter-clockwise arc.
  s.kind = in[0];
  s.entity = LoadI32(&in[kEntityOffset]);
  s.reference = LoadI32(&in[kReferenceOffset]);
  for (std::size_t i = 0; i < s.v.size(); ++i) s.v[i] = LoadF64(&in[kValuesOffset + 8 * i]);
  return s;
}

ContourSegment LineSegment(Point2 a, Point2 b, std::int32_t entity) {
  ContourSegment s;
  s.kind = kSegmentLine;
  s.entity = entity;
  s.v = {a.x, a.y, b.x, b.y, 0.0};
  return s;
}

ContourSegment ArcSegment(int kind, Point2 centre, double r, double angle1, double angle2,
                          std::int32_t entity) {
  ContourSegment s;
  s.kind = static_cast<std::uint8_t>(kind);
  s.entity = entity;
  // The angles keep their order for both directions; only the kind tells which way the arc is
  // travelled.
  s.v = {centre.x, centre.y, r, angle1, angle2};
  return s;
}

Point2 SegmentArcPoint(const ContourSegment& s, double angle) {
  return {s.v[0] + s.v[2] * std::cos(angle), s.v[1] + s.v[2] * std::sin(angle)};
}

Point2 TravelStart(const ContourSegment& s) {
  switch (s.kind) {
    case kSegmentLine: return {s.v[0], s.v[1]};
    // With centre (0, 0), radius 1 and angles 0 and pi/2, a clockwise arc starts at (0, 1) and
    // ends at (1, 0).
    case kSegmentCwArc: return SegmentArcPoint(s, s.v[4]);
    default: return SegmentArcPoint(s, s.v[3]);
  }
}

Point2 TravelEnd(const ContourSegment& s) {
  switch (s.kind) {
    case kSegmentLine: return {s.v[2], s.v[3]};
    case kSegmentCwArc: return SegmentArcPoint(s, s.v[3]);
    default: return SegmentArcPoint(s, s.v[4]);
  }
}

void ContourList::SetCount(int count) {
  count_ = std::clamp(count, 0, kContourListCapacity);
  // A raised count exposes slots as they are, including values left from before a Clear.
  if (count_ > 0) Slots();
}

bool ContourList::Append(const ContourSegment& s) {
  if (Full()) return false;
  Slots()[static_cast<std::size_t>(count_++)] = s;
  return true;
}

void ContourList::Remove(int i) { RemoveRange(i, i + 1); }

void ContourList::RemoveRange(int first, int last) {
  first = std::clamp(first, 0, count_);
  // Using first as the lower bound turns a reversed range into an empty one.
  last = std::clamp(last, first, count_);
  if (first == last) return;
  // With five segments, removing 1 .. 2 moves slots 3 and 4 to 1 and 2 and leaves a count of 3.
  std::move(segments_.begin() + last, segments_.begin() + count_, segments_.begin() + first);
  count_ -= last - first;
}


}  // namespace orvel
