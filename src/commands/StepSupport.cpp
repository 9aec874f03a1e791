// Helpers of the drawing commands' step functions.
#include "commands/StepSupport.h"

#include <cmath>

#include "document/ChainRecords.h"
#include "document/EntityRender.h"
#include "document/UndoJournal.h"
#include "platform/Ui.h"
#include "platform/Warning.h"

namespace orvel {

void StartRubberBand(TChildForm& w, int kind, Point2 p) {
  RubberBand& band = w.rubberBand();
  RenderContext& ctx = w.context();
  const WorldPoint at{p.x, p.y};
  const int flags = kRubberStart | kRubberDraw;
  switch (kind) {
    case kRubberLine: band.Line(ctx, flags, at); break;
    case kRubberOrthoLine: band.OrthoLine(ctx, flags, at); break;
    case kRubberRectangle: band.Rectangle(ctx, flags, at); break;
    case kRubberAngleLine: band.AngleLine(ctx, flags, at); break;
    case kRubberCircle: band.Circle(ctx, flags, at); break;
    default: return;
  }
  w.screen().Invalidate();
}

void OfferTempMarkers(TChildForm& w, const TempMarker* markers, int count,
                      std::string_view prompt) {
  w.ForgetTemporaryMarkers();
  for (int i = 0; i < count; ++i) {
    const TempMarker& m = markers[i];
    w.picker().AddTempMarker(m.kind, m.v[0], m.v[1], m.v[2], m.v[3]);
  }
  w.DrawTempMarkers();
  w.screen().Invalidate();
  DeclareStep(w, prompt, kPickFreeClick, 0);
}

std::optional<double> TypedMagnitude(const CommandEvent& event, double min, double max,
                                     const char* warning) {
  const double v = std::fabs(event.value);
  if (v > max || v < min) {
    ShowWarning(warning);
    return std::nullopt;
  }
  return v;
}

void Refuse() { TheUi().Beep(); }

bool LogAdded(TChildForm& w, std::int32_t index) {
  if (!LogUndo(w, kUndoAdded, index)) return false;
  CloseUndoGroup(w);
  return true;
}

bool UndoGroup::Log(int operation, std::int32_t index) {
  const bool written = LogUndo(w_, operation, index);
  logged_ = logged_ || written;
  return written;
}

void UndoGroup::Close() {
  if (!logged_) return;
  CloseUndoGroup(w_);
  logged_ = false;
}

bool IsKind(const Drawing& d, std::int32_t i, int kind) {
  return d.IsEntity(i) && d.Header(i).Type() == kind;
}

std::optional<CircleShape> FullCircleOf(const Drawing& d, std::int32_t i) {
  if (!IsKind(d, i, kEntityCircle) && !IsKind(d, i, kEntityArc)) return std::nullopt;
  const ArcGeometry a = GetArc(d.Geometry(i));
  return CircleShape{{a.cx, a.cy}, a.r};
}

Segment LineOf(const Drawing& d, std::int32_t i) {
  const LineGeometry l = GetLine(d.Geometry(i));
  return {{l.x1, l.y1}, {l.x2, l.y2}};
}

Point2 AnchorOf(const Drawing& d, std::int32_t i) {
  const EntityGeometry& g = d.Geometry(i);
  return {g.D(0), g.D(1)};
}

std::vector<FloatPoint> CurvePointsOf(const Drawing& d, std::int32_t first) {
  std::vector<FloatPoint> points = CurveChainPoints(d, first);
  if (points.size() > static_cast<std::size_t>(kMaxCurvePoints)) points.resize(kMaxCurvePoints);
  return points;
}

double DirectionAngle(Point2 p, Point2 q) { return PseudoAngleToAngle(PseudoAngle(p, q)); }

PickedElement ElementOfEvent(const TChildForm& w, const CommandEvent& event) {
  if (event == kEventEntityPicked) return {event.pickedEntity, {}};
  return {-1, event.point};
}

ElementShape ShapeOf(const Drawing& d, const PickedElement& e) {
  if (e.index < 0) return ElementShape::PointLike;
  if (!d.IsEntity(e.index)) return ElementShape::Other;
  switch (d.Header(e.index).Type()) {
    case kEntityPoint:
    case kEntitySymbol: return ElementShape::PointLike;
    case kEntityLine: return ElementShape::Line;
    case kEntityCircle:
    case kEntityArc: return ElementShape::Circular;
    default: return ElementShape::Other;
  }
}

Point2 PointOf(const Drawing& d, const PickedElement& e) {
  return e.index < 0 ? e.point : AnchorOf(d, e.index);
}

}  // namespace orvel
