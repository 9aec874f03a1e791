// Window selection shared by the range delete and the trap by window.
#include "commands/SelectionWindow.h"

#include <algorithm>
#include <cmath>

#include "document/DocumentTolerance.h"
#include "document/Drawing.h"
#include "document/ViewPainter.h"
#include "platform/AngleTurns.h"
#include "platform/RectOutcode.h"

namespace orvel {

namespace {

/// Circles and arcs are tested at points this far apart (radians).
constexpr double kSampleStep = 0.087;

// A turn at most: the arc of a damaged file may be stored far wider.
bool ArcSampleInside(const SelectionWindow& win, const ArcGeometry& a, double start, double end) {
  const int maxSamples = StepsInATurn(kSampleStep);
  int samples = 0;
  for (double t = start; t < end && samples < maxSamples; t += kSampleStep, ++samples)
    if (win.Inside(a.cx + a.r * std::cos(t), a.cy + a.r * std::sin(t))) return true;
  return false;
}

bool IsAnnotationKind(int kind) {
  return (kind >= kEntityLinearDim && kind <= kEntityProgressiveYDim) ||
         (kind >= kEntityNote && kind <= kEntityBalloon);
}

}  // namespace

SelectionWindow SelectionWindow::FromCorners(Point2 a, Point2 b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

bool SelectionWindow::Inside(double x, double y) const {
  return RectOutcode(left, top, right, bottom, x, y) == 0;
}

bool SelectionWindow::Crosses(double x1, double y1, double x2, double y2) const {
  return ClipSegment(left, top, right, bottom, x1, y1, x2, y2);
}

bool ElementInWindow(const Drawing& d, std::int32_t i, std::int32_t last,
                     const SelectionWindow& win) {
  const EntityGeometry& g = d.Geometry(i);
  const int kind = d.Header(i).Type();
  switch (kind) {
    case kEntityPoint:
    case kEntitySymbol:
    case kEntityEllipse: return win.Inside(g.D(0), g.D(1));
    case kEntityLine: {
      const LineGeometry l = GetLine(g);
      return win.Crosses(l.x1, l.y1, l.x2, l.y2);
    }
    case kEntityCircle: return ArcSampleInside(win, GetArc(g), 0, kTwoPi);
    case kEntityArc: {
      const ArcGeometry a = GetArc(g);
      return ArcSampleInside(win, a, a.start, a.end);
    }
    case kEntityCurve:
      for (std::int32_t r = i; r <= last; ++r)
        for (int k = 0; k < std::min(d.Header(r).ChainCount(), 8); ++k) {
          const FloatPoint p = GetCurvePoint(d.Geometry(r), k);
          if (win.Inside(p.x, p.y)) return true;
        }
      return false;
    case kEntityHatching:
      for (std::int32_t r = i; r <= last; ++r)
        for (int k = 0; k < std::min(d.Header(r).ChainCount(), 4); ++k) {
          const FloatSegment s = GetHatchSegment(d.Geometry(r), k);
          if (win.Crosses(s.x1, s.y1, s.x2, s.y2)) return true;
        }
      return false;
    default: return IsAnnotationKind(kind) && win.Inside(g.F(0), g.F(1));
  }
}

}  // namespace orvel
