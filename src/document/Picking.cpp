// Pick, candidate cycling, intersection snap, temporary markers and in-place trims.
#include "document/Picking.h"

#include <algorithm>
#include <cmath>

#include "document/DocumentTolerance.h"
#include "platform/Ui.h"

namespace orvel {

namespace {

// Larger than any aperture: a curve with none of its points in the pick window.
constexpr double kNoDistance = 9999999.0;

// Turns the aperture from screen pixels into drawing units, so the reach looks the same at any
// zoom: at zoom 2 it covers half the drawing distance it does at zoom 1.
double Aperture(double zoom) { return kPickAperturePixels / zoom * kMmPerPixel; }

Point2 FloatPointAt(const EntityGeometry& g, int wx, int wy) { return {g.F(wx), g.F(wy)}; }

}  // namespace

// Each bit stands for one side of the window the point lies beyond; 0 means inside, edges
// included. A point left of and below the window gives 1 | 4 = 5. When the codes of a segment's
// two ends share a bit, both lie beyond the same side and the segment cannot touch the window.
// Without a shared bit it may still miss, so callers measure the distance as well.
int PickWindow::Outcode(Point2 p) const {
  int code = 0;
  if (p.x < xMin) code |= 1;
  if (p.x > xMax) code |= 2;
  if (p.y < yMin) code |= 4;
  if (p.y > yMax) code |= 8;
  return code;
}

// Must run before CurveDistance and the window tests of a pick, which read window_. It is a square
// around the click, so its corners reach further than the aperture; the distance check of each
// search cuts them off.
void Picker::SetWindow(double x, double y, double aperture) {
  window_ = {x - aperture, y - aperture, x + aperture, y + aperture};
}

void Picker::SetCursor(CursorShape shape) const {
  if (setCursor) setCursor(shape);
}

void Picker::Draw(std::int32_t index, int pen) const { d_.DrawEntity(index, pen); }

int Picker::NormalPen(std::int32_t index) const {
  // The page comes before the trap: a trapped entity on another page is drawn with kOtherPagePen
  // while the callback is set and returns true, and with kTrapPen otherwise.
  if (doc().Header(index).Page() != d_.CurrentPage() && otherPagesInOwnColour &&
      otherPagesInOwnColour()) {
    return kOtherPagePen;
  }
  if (d_.State(index).Has(EntityState::kTrapped)) return kTrapPen;
  return kOwnPen;
}

void Picker::Flash(std::int32_t index) {
  Draw(index, kHighlightPen);
  // The index is captured by value, since another pick may have changed pickedEntity by the time
  // this runs. Without a scheduler it runs at once.
  auto end = [this, index] {
    // The command may have erased or highlighted the entity meanwhile: leave it as it is.
    if (!d_.IsEntity(index) || d_.State(index).Erased() || index == highlightedEntity) return;
    Draw(index, NormalPen(index));
  };
  if (scheduleAfter) {
    scheduleAfter(kPickFlashMilliseconds, end);
  } else {
    end();
  }
}

std::optional<double> Picker::CurveDistance(std::int32_t index, Point2 click,
                                            double aperture) const {
  // A result does not yet mean a hit: a circle always returns its distance, and a line does so
  // whenever the window test cannot rule it out, so callers compare with the aperture again. For
  // circles the distance is to the rim: with radius 10, a click 12 from the centre is 2 away.
  const EntityGeometry& g = doc().Geometry(index);
  switch (doc().Header(index).Type()) {
    case kEntityLine: {
      const LineGeometry l = GetLine(g);
      if (window_.Outcode({l.x1, l.y1}) & window_.Outcode({l.x2, l.y2})) return std::nullopt;
      return PointSegmentDistance({l.x1, l.y1}, {l.x2, l.y2}, click);
    }
    case kEntityCircle: {
      const ArcGeometry a = GetArc(g);
      return std::abs(Distance({a.cx, a.cy}, click) - a.r);
    }
    case kEntityArc: {
      const ArcGeometry a = GetArc(g);
      // The rim test is the cheap one: whatever is too far from the full circle is too far from
      // each part of it. Only then is the arc's own span taken into account.
      if (std::abs(Distance({a.cx, a.cy}, click) - a.r) > aperture) return std::nullopt;
      return PointArcDistance({a.cx, a.cy}, a.r, a.start, a.end, click);
    }
    default: return std::nullopt;
  }
}

// Returns true only when exactly one entity is in reach. False means either nothing, after a beep,
// or several: then pending_ is set, the nearest is highlighted, and the choice goes on through
// NextPickCandidate and ends with AcceptPickCandidate or DropPickCandidates.
bool Picker::PickNearestEntity(double x, double y, double zoom, std::int32_t pickMask) {
  const double aperture = Aperture(zoom);
  const Point2 click{x, y};
  SetWindow(x, y, aperture);
  candidateCount_ = 0;
  const std::int32_t count = d_.Count();
  for (std::int32_t i = 0; i < count && candidateCount_ < kMaxPickCandidates; ++i) {
    const EntityHeader& h = doc().Header(i);
    const int kind = h.Type();
    // A curve or hatching is one element: its continuation records go with its first one.
    const std::int32_t last = IsChainKind(kind) ? d_.ChainEnd(i) : i;
    const std::int32_t first = i;
    // Moves the loop past the whole chain before any test can skip it, so that a continuation
    // record is never taken for an element of its own. From here on first stands for the element.
    i = last;
    const EntityState& s = d_.State(first);
    if (!d_.PageShown(h.Page())) continue;
    if ((pickMask & kPickCurrentPageOnly) && h.Page() != d_.CurrentPage()) continue;
    if (!s.Has(EntityState::kDrawn) || s.Erased() || first == highlightedEntity) continue;

    // The low eight bits of the mask select kinds 0 to 7 directly. Higher kinds must not be
    // shifted in, as they would meet unrelated bits; they are selected by the flags in the default
    // case.
    const bool kindBit = kind < 8 && (pickMask & (1 << kind));
    const EntityGeometry& g = doc().Geometry(first);
    std::optional<double> dist;
    switch (kind) {
      case kEntityPoint:
      case kEntitySymbol:
      case kEntityEllipse: {
        if (!kindBit) break;
        const Point2 p{g.D(0), g.D(1)};
        if (window_.Outcode(p) == 0) dist = Distance(p, click);
        break;
      }
      case kEntityLine:
      case kEntityCircle:
      case kEntityArc:
        if (kindBit) dist = CurveDistance(first, click, aperture);
        break;
      case kEntityCurve: {
        if (!kindBit) break;
        // Stays at this value when no point lies in the window, and the aperture check after the
        // switch then drops the curve.
        double best = kNoDistance;
        for (std::int32_t r = first; r <= last; ++r) {
          const EntityGeometry& rg = doc().Geometry(r);
          // A record holds up to eight points, the x values in words 0 to 7 and the y values in 8
          // to 15. The limit keeps a larger count from reading y values as x. Only these points
          // can be hit, not the stretches between them.
          const int n = std::min(doc().Header(r).ChainCount(), 8);
          for (int k = 0; k < n; ++k) {
            const Point2 p = FloatPointAt(rg, k, 8 + k);
            if (window_.Outcode(p) == 0) best = std::min(best, Distance(p, click));
          }
        }
        dist = best;
        break;
      }
      case kEntityHatching: {
        if (!kindBit) break;
        double best = kNoDistance;
        for (std::int32_t r = first; r <= last; ++r) {
          const EntityGeometry& rg = doc().Geometry(r);
          const int n = std::min(doc().Header(r).ChainCount(), 4);
          for (int k = 0; k < n; ++k) {
            // Hatch lines are measured along their whole length, so a click midway between the
            // ends hits, unlike with the points of a curve.
            const FloatSegment sg = GetHatchSegment(rg, k);
            const Point2 a{sg.x1, sg.y1}, b{sg.x2, sg.y2};
            if (window_.Outcode(a) & window_.Outcode(b)) continue;
            best = std::min(best, PointSegmentDistance(a, b, click));
          }
        }
        dist = best;
        break;
      }
      default:
        if ((kind >= kEntityLinearDim && kind <= kEntityProgressiveYDim &&
             (pickMask & kPickDimensions)) ||
            (kind >= kEntityNote && kind <= kEntityBalloon && (pickMask & kPickNotes))) {
          dist = Distance(FloatPointAt(g, 0, 1), click);
        }
        break;
    }
    // Decides for all kinds alike. With an aperture of 1, a point 0.9 away in both x and y lies in
    // the square window but 1.27 from the click, and is dropped here.
    if (!dist || *dist > aperture) continue;
    candidates_[candidateCount_++] = {first, *dist};
  }

  if (candidateCount_ == 0) {
    TheUi().Beep();
    return false;
  }
  if (candidateCount_ == 1) {
    pickedEntity = candidates_[0].index;
    Flash(pickedEntity);
    return true;
  }
  Sort();
  current_ = 0;
  pending_ = true;
  Draw(candidates_[0].index, kHighlightPen);
  SetCursor(CursorShape::Help);
  return false;
}

void Picker::Sort() {
  // Stable: entity order decides among equal distances.
  std::stable_sort(candidates_.begin(), candidates_.begin() + candidateCount_,
                   [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
}

void Picker::NextPickCandidate() {
  if (!pending_) return;
  // The old candidate gets its normal pen before the next is highlighted, so only one stands out.
  // After the last one a beep marks the return to the nearest.
  Draw(candidates_[current_].index, NormalPen(candidates_[current_].index));
  if (++current_ >= candidateCount_) {
    TheUi().Beep();
    current_ = 0;
  }
  Draw(candidates_[current_].index, kHighlightPen);
}

void Picker::AcceptPickCandidate() {
  if (!pending_) return;
  // Set before the candidates are dropped, while current_ still names the choice.
  // DropPickCandidates leaves pickedEntity alone, so accepting and cancelling share the same
  // restoring of pen and cursor.
  pickedEntity = candidates_[current_].index;
  DropPickCandidates();
}

void Picker::DropPickCandidates() {
  if (!pending_) return;
  Draw(candidates_[current_].index, NormalPen(candidates_[current_].index));
  SetCursor(CursorShape::Default);
  pending_ = false;
}

std::optional<Point2> Picker::SnapToIntersection(double x, double y, double zoom) {
  const double aperture = Aperture(zoom);
  const Point2 click{x, y};
  SetWindow(x, y, aperture);
  candidateCount_ = 0;
  const std::int32_t count = d_.Count();
  for (std::int32_t i = 0; i < count && candidateCount_ < kMaxPickCandidates; ++i) {
    const EntityHeader& h = doc().Header(i);
    const int kind = h.Type();
    if (IsChainKind(kind)) {
      i = d_.ChainEnd(i);
      continue;
    }
    if (kind != kEntityLine && kind != kEntityCircle && kind != kEntityArc) continue;
    const EntityState& s = d_.State(i);
    if (!d_.PageShown(h.Page()) || !s.Has(EntityState::kDrawn) || s.Erased()) continue;
    const auto dist = CurveDistance(i, click, aperture);
    if (!dist || *dist > aperture) continue;
    candidates_[candidateCount_++] = {i, *dist};
  }
  // The candidate table is scratch here: snapping offers no choice.
  const int found = candidateCount_;
  candidateCount_ = 0;
  if (found < 2) {
    TheUi().Beep();
    return std::nullopt;
  }
  std::stable_sort(candidates_.begin(), candidates_.begin() + found,
                   [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });

  // Only pairs that include the nearest curve are tried, with partners in order of distance, and
  // the first pair that intersects gives the point. Curves further away that cross only each other
  // are not considered.
  const std::int32_t nearest = candidates_[0].index;
  for (int k = 1; k < found; ++k) {
    std::int32_t a = nearest;
    std::int32_t b = candidates_[k].index;
    // Put a line first so each pair of kinds has one case.
    if (doc().Header(a).Type() != kEntityLine && doc().Header(b).Type() == kEntityLine) std::swap(a, b);
    const bool aLine = doc().Header(a).Type() == kEntityLine;
    const bool bLine = doc().Header(b).Type() == kEntityLine;
    Intersections hits;
    if (aLine && bLine) {
      const LineGeometry l1 = GetLine(doc().Geometry(a));
      const LineGeometry l2 = GetLine(doc().Geometry(b));
      if (auto p = LineLineIntersection({l1.x1, l1.y1}, {l1.x2, l1.y2}, {l2.x1, l2.y1},
                                        {l2.x2, l2.y2})) {
        // A single crossing is stored in the form the circle functions return, so that all three
        // cases share the checks below. A pair without a crossing goes on to the next partner.
        hits = {1, *p, *p};
      }
    } else if (aLine) {
      const LineGeometry l = GetLine(doc().Geometry(a));
      const ArcGeometry c = GetArc(doc().Geometry(b));  // arcs count as full circles
      hits = LineCircleIntersection({l.x1, l.y1}, {l.x2, l.y2}, {c.cx, c.cy}, c.r);
    } else {
      const ArcGeometry c1 = GetArc(doc().Geometry(a));
      const ArcGeometry c2 = GetArc(doc().Geometry(b));
      hits = CircleCircleIntersection({c1.cx, c1.cy}, c1.r, {c2.cx, c2.cy}, c2.r);
    }
    if (hits.count == 1) return hits.first;
    if (hits.count == 2) return NearerPoint(hits.first, hits.second, click);
  }
  TheUi().Beep();
  return std::nullopt;
}

Point2 Picker::PointOnPickedEntity(Point2 current, Point2 cursorPoint, bool shift) const {
  // Without a valid picked entity, or for a kind with no such point, the current point comes back
  // unchanged, so callers can use the result directly.
  if (!d_.IsEntity(pickedEntity)) return current;
  const EntityGeometry& g = doc().Geometry(pickedEntity);
  switch (doc().Header(pickedEntity).Type()) {
    case kEntityLine: {
      const LineGeometry l = GetLine(g);
      if (shift) return {(l.x1 + l.x2) * 0.5, (l.y1 + l.y2) * 0.5};
      return NearerPoint({l.x1, l.y1}, {l.x2, l.y2}, cursorPoint);
    }
    case kEntityArc: {
      const ArcGeometry a = GetArc(g);
      if (shift) return {a.cx, a.cy};
      const Point2 start{a.cx + a.r * std::cos(a.start), a.cy + a.r * std::sin(a.start)};
      const Point2 end{a.cx + a.r * std::cos(a.end), a.cy + a.r * std::sin(a.end)};
      return NearerPoint(end, start, cursorPoint);
    }
    case kEntityPoint:
    case kEntityCircle:
    case kEntitySymbol:
    case kEntityEllipse: return {g.D(0), g.D(1)};
    default: return current;
  }
}

void Picker::AddTempMarker(TempMarkerKind kind, double a, double b, double c, double e) {
  // Once the table is full, further markers are ignored without a message.
  if (markerCount_ >= kMaxTempMarkers) return;
  markers_[markerCount_++] = {kind, {a, b, c, e}};
}

bool Picker::TrimLineInPlace(std::int32_t index, const EntityGeometry& geometry, Point2 n,
                             Point2 p) {
  // The old shape is drawn over in the screen pen before the geometry changes, because DrawEntity
  // works from the stored record and could no longer find it afterwards.
  Draw(index, kScreenPen);
  const LineGeometry old = GetLine(geometry);
  const Point2 a{old.x1, old.y1}, b{old.x2, old.y2};
  Point2 from = a, to = b;
  // With a line from (0,0) to (10,0), n at (4,0) and the pick at (1,3), the pick is 3 from the
  // left part and 4.24 from the right, so 0 to 4 remains. An n outside the line instead extends
  // it: at (13,0) the nearer end b moves out to 13.
  if (IsFootInsideSegment(a, b, n)) {
    // Keep the part the pick point is nearer to.
    if (PointSegmentDistance(a, n, p) >= PointSegmentDistance(n, b, p)) {
      from = n;
    } else {
      to = n;
    }
  } else if (Distance(a, n) >= Distance(b, n)) {
    to = n;  // n lies beyond b: b moves
  } else {
    from = n;
  }
  // A result that is too short is not stored and the line keeps its old geometry. The redraw below
  // is still needed, since the line was drawn over at the start.
  if (Distance(from, to) >= kMinTrimmedLength) {
    EntityGeometry g = geometry;
    SetLine(g, {from.x, from.y, to.x, to.y});
    d_.Geometry(index) = g;
  }
  return Redraw(index);
}

bool Picker::TrimArcInPlace(std::int32_t index, const EntityGeometry& geometry, Point2 n,
                            Point2 r, Point2 p) {
  Draw(index, kScreenPen);
  ArcGeometry a = GetArc(geometry);
  const Point2 c{a.cx, a.cy};
  double s = a.start, e = a.end;
  // A full circle has no ends of its own, so it is treated as an arc over one whole turn and can
  // be cut like one.
  if (d_.Header(index).Type() == kEntityCircle) {
    s = 0.0;
    e = kTwoPi;
  }
  double theta = PseudoAngleToAngle(PseudoAngle(c, n));
  if (IsInArcSpan(c, s, e, n)) {
    // A span may begin below zero, so the angle is brought into the same turn: for a span from -1
    // to 1, an angle of 6.0 becomes -0.28. Without this the two parts compared next would not add
    // up to the span.
    if (theta > e) theta -= kTwoPi;
    if (PointArcDistance(c, a.r, s, theta, p) >= PointArcDistance(c, a.r, theta, e, p)) {
      s = theta;
    } else {
      e = theta;
    }
  } else {
    const Point2 ps{a.cx + a.r * std::cos(s), a.cy + a.r * std::sin(s)};
    const Point2 pe{a.cx + a.r * std::cos(e), a.cy + a.r * std::sin(e)};
    // Here n is outside the span and the end nearer to r moves to it. The start must stay below
    // the end: with a span from 1 to 2 and theta 0.5, the end becomes 0.5 and the start 1 - 6.28 =
    // -5.28, the same direction one turn earlier.
    if (Distance(r, ps) >= Distance(r, pe)) {
      e = theta;
      if (theta < s) s -= kTwoPi;
    } else {
      s = theta;
      if (theta > e) s -= kTwoPi;
    }
  }
  // Ends that fall together would leave an arc without length, so it is opened to a small minimum.
  // At a full turn the start moves back instead, so that the end is not pushed further beyond it.
  if (std::abs(s - e) < kMinTrimmedLength) {
    if (e >= kTwoPi) {
      s = e - DegToRad(kMinTrimmedArcDegrees);
    } else {
      e = s + DegToRad(kMinTrimmedArcDegrees);
    }
  }
  NormalizeArcSpan(s, e);
  EntityGeometry g = geometry;
  a.start = s;
  a.end = e;
  SetArc(g, a);
  d_.Geometry(index) = g;
  // A cut circle is an arc from now on, and the type must change with the geometry: picking reads
  // the start and end angles only for arcs. It is set before the redraw, so that the new shape is
  // drawn as an arc.
  d_.Header(index).SetType(kEntityArc);
  return Redraw(index);
}

bool Picker::Redraw(std::int32_t index) {
  // Only what reached the window can be picked again.
  const bool drawn = d_.DrawEntity(index, kOwnPen);
  d_.State(index).Set(EntityState::kDrawn, drawn);
  return drawn;
}

}  // namespace orvel
