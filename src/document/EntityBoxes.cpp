// Boxes of what the screen's entity renderers draw.
#include "document/EntityBoxes.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "document/AnnotationFigures.h"
#include "document/AnnotationRender.h"
#include "document/CurveSpline.h"
#include "document/EntityRender.h"
#include "document/PlaneGeometry.h"
#include "document/RenderBytes.h"
#include "document/SymbolSource.h"
#include "document/ViewPainter.h"
#include "document/WorldText.h"

namespace orvel {

namespace {

// Room for the rounding of a spline evaluated in single precision, relative to its coordinates
// and extent (far more than the few units in the last place it can lose).
constexpr double kSplineSlack = 1e-5;
// Beyond this a curve's single-precision arithmetic may overflow: its box is everywhere.
constexpr double kFloatSafeMagnitude = 1e37;
// A spline point lies at most this many extents of its points from them (see SplineBound).
constexpr double kSplineReach = 1.0;
// Relative room for the rounding of an ellipse's points.
constexpr double kEllipseSlack = 1e-9;
// Points and segments a curve or hatching record holds.
constexpr int kCurveRecordPoints = 8;
constexpr int kHatchRecordSegments = 4;

WorldBox Unbounded() {
  WorldBox b;
  b.unbounded = true;
  return b;
}

/// A figure's primitives as the box they draw in.
class BoxSink final : public FigureSink {
 public:
  explicit BoxSink(double ds) : ds_(ds) {}
  bool Line(double x1, double y1, double x2, double y2) override {
    box.Add(x1, y1);
    box.Add(x2, y2);
    return true;
  }
  bool Arc(double cx, double cy, double r, double start, double end) override {
    box.Add(ArcTestBox(cx, cy, r, start, end));
    return true;
  }
  bool Circle(double cx, double cy, double r) override {
    box.AddSquare(cx, cy, r);
    return true;
  }
  bool Text(std::string_view sjis, double x, double y, double angle, double height, bool) override {
    box.Add(WorldTextTestBox(sjis, x, y, angle, height * ds_));
    return true;
  }
  void InsertionMark(double x, double y) override { box.Add(x, y); }

  WorldBox box;

 private:
  double ds_;
};

/// A text index past the pool's end reads as no text now, but names the next string added.
bool RefersPastPool(const Drawing& doc, int index) {
  const EntityGeometry& g = doc.Geometry(index);
  for (int w : LayoutOfKind(doc.Header(index).Type()).StringWords())
    if (g.I(w) >= doc.PoolCount()) return true;
  return false;
}

WorldBox SymbolBox(const Drawing& doc, const EntityRecordView& r, const BoxContext& ctx) {
  const double x = r.D(0), y = r.D(1), angle = r.D(2), scale = r.D(3);
  const std::string& name = doc.GetPoolString(r.I(8));
  const std::shared_ptr<const SymbolPrimitives> prims =
      ctx.symbols ? ctx.symbols->Load(name) : nullptr;
  WorldBox box;
  box.Add(x, y);
  if (!prims) {
    box.Add(WorldTextTestBox(name, x, y, 0.0, kSymbolNameHeight * ctx.sizes.ds));
    return box;
  }
  if (!std::isfinite(angle) || !std::isfinite(scale)) return Unbounded();
  // Placed as DrawSymbol places them; arcs get their whole circle's box.
  const bool turn = angle != 0.0;
  const double c = std::cos(angle), s = std::sin(angle);
  auto place = [&](double px, double py) {
    if (turn) {
      const double rx = px * c - py * s;
      py = px * s + py * c;
      px = rx;
    }
    return Point2{x + scale * px, y + scale * py};
  };
  for (const SymbolPrimitive& p : *prims) {
    switch (p.kind) {
      case 1: {
        const Point2 a = place(p.v[0], p.v[1]), b = place(p.v[2], p.v[3]);
        box.Add(a.x, a.y);
        box.Add(b.x, b.y);
        break;
      }
      case 2:
      case 3: {
        if (p.kind == 3 && !(std::isfinite(p.v[3]) && std::isfinite(p.v[4]))) return Unbounded();
        const Point2 centre = place(p.v[0], p.v[1]);
        box.AddSquare(centre.x, centre.y, scale * p.v[2]);
        break;
      }
      default:
        break;
    }
  }
  return box;
}

WorldBox EllipseBox(const EntityRecordView& r) {
  for (int i = 0; i < 7; ++i)
    if (!std::isfinite(r.D(i))) return Unbounded();
  const double cx = r.D(0), cy = r.D(1), rot = r.D(2), a = std::fabs(r.D(3)), b = std::fabs(r.D(4));
  const double c = std::cos(rot), s = std::sin(rot);
  // The whole turned ellipse: its points reach hypot(a·cos, b·sin) along x from the centre.
  const double ex = rot == 0 ? a : std::hypot(a * c, b * s);
  const double ey = rot == 0 ? b : std::hypot(a * s, b * c);
  WorldBox box;
  box.Add(cx - ex - kEllipseSlack * (std::fabs(cx) + ex),
          cy - ey - kEllipseSlack * (std::fabs(cy) + ey));
  box.Add(cx + ex + kEllipseSlack * (std::fabs(cx) + ex),
          cy + ey + kEllipseSlack * (std::fabs(cy) + ey));
  return box;
}

/// The polyline DrawCurve strokes from index and the points it marks.
WorldBox CurveBox(const Drawing& doc, int index) {
  float px[kMaxCurvePoints], py[kMaxCurvePoints];
  const int n = CurveChainPoints(doc, index, px, py);
  std::vector<FloatPoint> points(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) points[static_cast<std::size_t>(i)] = {px[i], py[i]};
  WorldBox box;
  for (const FloatPoint& p : CurveSplinePoints(points, kCurveStepsPerSpan)) box.Add(p.x, p.y);
  for (const FloatPoint& p : points) box.Add(p.x, p.y);
  return box;
}

/// A box holding the natural spline through any of the points: the derivatives solve a
/// diagonally dominant system whose right side is at most 3 × the points' extent, so they are
/// at most that large, and each span lies within its Bézier points, a third of a derivative
/// from its ends: within one extent of the points' box on each axis.
WorldBox SplineBound(const WorldBox& points) {
  if (points.unbounded || points.Empty()) return points;
  const double w = points.maxX - points.minX, h = points.maxY - points.minY;
  const double mx = std::max(std::fabs(points.minX), std::fabs(points.maxX)) + 40 * w;
  const double my = std::max(std::fabs(points.minY), std::fabs(points.maxY)) + 40 * h;
  if (!(mx < kFloatSafeMagnitude && my < kFloatSafeMagnitude)) return Unbounded();
  const double gx = kSplineReach * w + kSplineSlack * mx, gy = kSplineReach * h + kSplineSlack * my;
  WorldBox box;
  box.Add(points.minX - gx, points.minY - gy);
  box.Add(points.maxX + gx, points.maxY + gy);
  return box;
}

void AddCurveRecord(const EntityRecordView& r, WorldBox& box) {
  const int k = std::min(r.ChainCount(), kCurveRecordPoints);
  for (int i = 0; i < k; ++i) box.Add(r.F(i), r.F(kCurveRecordPoints + i));
}

void AddHatchRecord(const EntityRecordView& r, WorldBox& box) {
  const int k = std::min(r.ChainCount(), kHatchRecordSegments);
  for (int i = 0; i < k; ++i) {
    box.Add(r.F(i), r.F(4 + i));
    box.Add(r.F(8 + i), r.F(12 + i));
  }
}

}  // namespace

WorldBox RecordBox(const Drawing& doc, int index, const BoxContext& ctx) {
  const EntityRecordView r = RecordOf(doc, index);
  const int kind = r.Kind();
  if (!KindHasRenderer(kind)) return {};
  WorldBox box;
  switch (kind) {
    case kEntityPoint:
      box.Add(r.D(0), r.D(1));
      break;
    case kEntityLine:
      box.Add(r.D(0), r.D(1));
      box.Add(r.D(2), r.D(3));
      break;
    case kEntityCircle:
      box.AddSquare(r.D(0), r.D(1), r.D(2));
      break;
    case kEntityArc:
      box = ArcTestBox(r.D(0), r.D(1), r.D(2), r.D(3), r.D(4));
      break;
    case kEntitySymbol:
      box = RefersPastPool(doc, index) ? Unbounded() : SymbolBox(doc, r, ctx);
      break;
    case kEntityEllipse:
      box = EllipseBox(r);
      break;
    case kEntityCurve:
      box = CurveBox(doc, index);
      break;
    case kEntityHatching:
      for (int i = index, last = ChainWalkEnd(doc, index); i <= last; ++i)
        AddHatchRecord(RecordOf(doc, i), box);
      break;
    default: {
      if (RefersPastPool(doc, index)) return Unbounded();
      const AnnotationFlags f = AnnotationFlagsOf(doc.Header(index));
      BoxSink sink(ctx.sizes.ds);
      BuildScreenAnnotation(doc, kind, r.geometry, f, ctx.sizes, sink);
      box = sink.box;
      break;
    }
  }
  return box;
}

void RunBoxes(const Drawing& doc, int first, int last, const BoxContext& ctx,
              const std::function<void(int, const WorldBox&)>& each) {
  // What the chain renderers take from a record on is all the run holds from there to its end.
  WorldBox curvePoints, hatchSegments;
  for (int i = ChainWalkEnd(doc, last); i > last; --i) {
    const EntityRecordView r = RecordOf(doc, i);
    AddCurveRecord(r, curvePoints);
    AddHatchRecord(r, hatchSegments);
  }
  for (int i = last; i >= first; --i) {
    const EntityRecordView r = RecordOf(doc, i);
    AddCurveRecord(r, curvePoints);
    AddHatchRecord(r, hatchSegments);
    switch (r.Kind()) {
      case kEntityCurve:
        each(i, i == first ? CurveBox(doc, i) : SplineBound(curvePoints));
        break;
      case kEntityHatching:
        each(i, hatchSegments);
        break;
      default:
        each(i, RecordBox(doc, i, ctx));
        break;
    }
  }
}

}  // namespace orvel
