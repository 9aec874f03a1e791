// Entity dispatch and the renderers of symbols, ellipses, curves and hatchings.
#include "document/EntityRender.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "document/AnnotationRender.h"
#include "document/CurveSpline.h"
#include "document/DocumentTolerance.h"
#include "document/RenderBytes.h"
#include "document/SymbolSource.h"
#include "document/WorldText.h"

namespace orvel {

namespace {

// Draws entity records through the context's ViewPainter. DrawEntity checks the index, sets the
// pen and hands over to DrawEntityShape, which picks the renderer by kind. Curves and hatchings
// follow the continuation bits from the given record and leave the caller's index on the chain's
// last one. Symbols, ellipses and curves report what their insertion marks return, not their
// lines. RecordBox mirrors this geometry, so a change to what is drawn here needs the same change
// there.
constexpr double kEllipseStep = 0.08726646259971647;  // 5°
constexpr double kEllipseEndSlack = 0.00005;
// A full turn takes 72 steps of 5°; the two more leave room for the cast rounding down.
constexpr int kEllipseMaxSteps = static_cast<int>(kTwoPi / kEllipseStep) + 2;

bool IsShape(int kind) { return kind < 16; }

}  // namespace

bool DrawSymbol(RenderContext& ctx, std::string_view name, int pen, double x, double y,
                double angle, double scale) {
  ViewPainter& p = ctx.painter;
  std::shared_ptr<const SymbolPrimitives> prims =
      ctx.symbols ? ctx.symbols->Load(name) : nullptr;
  // Without primitives the symbol shows its name, unturned whatever its angle. A list that is
  // present but empty draws just the insertion mark.
  if (!prims) {
    p.SelectPen(kLineSolid, pen, 0);
    DrawWorldText(ctx, false, name, x, y, 0.0, kSymbolNameHeight);
  } else {
    const bool turn = angle != 0.0;
    const double c = std::cos(angle), s = std::sin(angle);
    // Turns, then scales, then moves. At (10, 5) with scale 2 and a quarter turn, (3, 0) becomes
    // (0, 3) and lands on (10, 11). rx holds the new x until py has been computed from the old
    // one.
    auto at = [&](double px, double py, double& ox, double& oy) {
      if (turn) {
        const double rx = px * c - py * s;
        py = px * s + py * c;
        px = rx;
      }
      ox = x + scale * px;
      oy = y + scale * py;
    };
    for (const SymbolPrimitive& r : *prims) {
      p.SelectPen(r.lineType, pen, r.width);
      double ax, ay, bx, by;
      switch (r.kind) {
        case 1:
          at(r.v[0], r.v[1], ax, ay);
          at(r.v[2], r.v[3], bx, by);
          p.DrawLine(ax, ay, bx, by);
          break;
        case 2:
          at(r.v[0], r.v[1], ax, ay);
          p.DrawCircle(ax, ay, scale * r.v[2]);
          break;
        case 3: {
          double start = r.v[3], end = r.v[4];
          // The symbol's turn is added to both angles, and both shift by the same full turn, so
          // the sweep is kept: 5.5 to 6.0 turned by 1 gives 6.5 to 7.0, drawn as about 0.22 to
          // 0.72.
          if (turn) {
            start += angle;
            end += angle;
            if (start < -kTwoPi) {
              start += kTwoPi;
              end += kTwoPi;
            } else if (end > kTwoPi) {
              start -= kTwoPi;
              end -= kTwoPi;
            }
          }
          at(r.v[0], r.v[1], ax, ay);
          p.DrawArc(ax, ay, scale * r.v[2], start, end);
          break;
        }
        default: break;
      }
    }
  }
  return p.DrawForcedInsertionMark(x, y);
}

bool DrawEllipse(RenderContext& ctx, const double e[7]) {
  ViewPainter& p = ctx.painter;
  const double cx = e[0], cy = e[1], rot = e[2], ra = e[3], rb = e[4], start = e[5], end = e[6];
  const double c = std::cos(rot), s = std::sin(rot);
  auto stroke = [&](bool first, double a) {
    const double lx = ra * std::cos(a), ly = rb * std::sin(a);
    const double wx = rot == 0 ? cx + lx : cx + lx * c - ly * s;
    const double wy = rot == 0 ? cy + ly : cy + lx * s + ly * c;
    const ScreenPoint q = p.Map(wx, wy);
    p.StrokeTo(first, q.x, q.y);
  };
  const double limit = end + kEllipseEndSlack;
  stroke(true, start);
  double a = start + kEllipseStep;
  // Each pass draws one point; the bound only guards against a span made huge by bad data:
  // one turn is drawn at most.
  for (int guard = 0; guard < kEllipseMaxSteps; ++guard) {
    // When less than a step would remain after this point, the point moves to the end itself, so
    // no tiny last chord arises: 0° to 12° draws 0, 5, 12. The slack in limit keeps rounding from
    // dropping a point when the span is a whole number of steps.
    const bool last = a + kEllipseStep > limit;
    if (last) a = end;
    stroke(false, a);
    if (last) break;
    a += kEllipseStep;
  }
  return p.DrawInsertionMark(cx, cy);
}

// outX and outY must have room for the whole polyline, as no size is passed to check against. A
// count of zero or less is taken as no points.
int CurvePolyline(const float* px, const float* py, int n, float* outX, float* outY,
                  int stepsPerSpan) {
  std::vector<FloatPoint> points(static_cast<std::size_t>(n > 0 ? n : 0));
  for (std::size_t i = 0; i < points.size(); ++i) points[i] = {px[i], py[i]};
  const std::vector<FloatPoint> line = CurveSplinePoints(points, stepsPerSpan);
  for (std::size_t i = 0; i < line.size(); ++i) outX[i] = line[i].x, outY[i] = line[i].y;
  return static_cast<int>(line.size());
}

// index must be a valid record. The count check ends the walk at the drawing's last record even if
// its continuation bit is set.
int ChainWalkEnd(const Drawing& doc, int index) {
  const int count = doc.Count();
  while (doc.Header(index).Continues() && index + 1 < count) ++index;
  return index;
}

int CurveChainPoints(const Drawing& doc, int index, float* px, float* py) {
  const int last = ChainWalkEnd(doc, index);
  int n = 0;
  for (int i = index; i <= last && n < kMaxCurvePoints; ++i) {
    const EntityRecordView r = RecordOf(doc, i);
    // The count field can say up to 15, but a record holds eight points; a ninth x would be read
    // from the first y.
    const int k = r.ChainCount() > 8 ? 8 : r.ChainCount();
    for (int j = 0; j < k && n < kMaxCurvePoints; ++j) {
      px[n] = r.F(j);
      py[n] = r.F(8 + j);
      ++n;
    }
  }
  return n;
}

bool DrawCurve(RenderContext& ctx, const Drawing& doc, int& index) {
  float px[kMaxCurvePoints], py[kMaxCurvePoints];
  const int n = CurveChainPoints(doc, index, px, py);
  // Walks the chain again because CurveChainPoints stops at kMaxCurvePoints; the index must pass
  // the records left out too, or they would be drawn as a curve of their own.
  index = ChainWalkEnd(doc, index);
  // One point for the start and kCurveStepsPerSpan for each of the spans between the points: with
  // 4 steps, 3 points need 4·3 − 3 = 9.
  constexpr int kMaxPolyline = kCurveStepsPerSpan * kMaxCurvePoints - (kCurveStepsPerSpan - 1);
  float qx[kMaxPolyline], qy[kMaxPolyline];
  const int m = CurvePolyline(px, py, n, qx, qy);
  ViewPainter& p = ctx.painter;
  for (int i = 0; i < m; ++i) {
    const ScreenPoint s = p.Map(qx[i], qy[i]);
    p.StrokeTo(i == 0, s.x, s.y);
  }
  bool drawn = false;
  // The |= calls DrawInsertionMark for every point, where || would stop at the first mark that
  // appeared.
  for (int i = 0; i < n; ++i) drawn |= p.DrawInsertionMark(px[i], py[i]);
  return drawn;
}

bool DrawHatch(RenderContext& ctx, const Drawing& doc, int& index) {
  bool drawn = false;
  const int last = ChainWalkEnd(doc, index);
  for (; index <= last; ++index) {
    const EntityRecordView r = RecordOf(doc, index);
    const int k = r.ChainCount() > 4 ? 4 : r.ChainCount();
    for (int i = 0; i < k; ++i)
      drawn |= ctx.painter.DrawLine(r.F(i), r.F(4 + i), r.F(8 + i), r.F(12 + i));
  }
  // The loop ends one past the chain; stepping back leaves the index where DrawCurve does.
  index = last;
  return drawn;
}

// Expects n in range and the pen already selected. symbolPen is passed on because DrawSymbol
// selects a pen anew for its primitives or its name.
bool DrawEntityShape(RenderContext& ctx, const Drawing& doc, int& n, int symbolPen) {
  const EntityRecordView r = RecordOf(doc, n);
  ViewPainter& p = ctx.painter;
  const int kind = r.Kind();
  switch (kind) {
    case 0: return p.DrawPoint(r.D(0), r.D(1));
    case 1: return p.DrawLine(r.D(0), r.D(1), r.D(2), r.D(3));
    case 2: return p.DrawCircle(r.D(0), r.D(1), r.D(2));
    case 3: return p.DrawArc(r.D(0), r.D(1), r.D(2), r.D(3), r.D(4));
    case 4:
      return DrawSymbol(ctx, doc.GetPoolString(r.I(8)), symbolPen, r.D(0), r.D(1), r.D(2), r.D(3));
    case 5: {
      double e[7];
      for (int i = 0; i < 7; ++i) e[i] = r.D(i);
      return DrawEllipse(ctx, e);
    }
    case 6: return DrawCurve(ctx, doc, n);
    case 7: return DrawHatch(ctx, doc, n);
    default: {
      const AnnotationFlags f = AnnotationFlagsOf(doc.Header(n));
      return DrawAnnotation(ctx, doc, kind, r.geometry, f.slant, f.inside, f.orientation);
    }
  }
}

bool DrawEntity(RenderContext& ctx, const Drawing& doc, int n, int pen) {
  if (n < 0 || n >= doc.Count()) return false;
  const EntityRecordView r = RecordOf(doc, n);
  ctx.painter.canvas().SetPenMode(PenMode::Copy);
  // Shapes take line type and thickness from their header. In annotations the thick bit has no
  // such meaning, so they get a solid thin pen.
  if (IsShape(r.Kind())) ctx.painter.SelectPen(r.LineType(), pen, r.Thick() ? 1 : 0);
  else ctx.painter.SelectPen(kLineSolid, pen, 0);
  // The chain renderers advance this copy. Starting within a chain draws it from that record on.
  int index = n;
  return DrawEntityShape(ctx, doc, index, pen);
}

}  // namespace orvel
