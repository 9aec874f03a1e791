// Per-kind geometry of the Move page's transforms.
#include "commands/ElementTransform.h"

#include <algorithm>
#include <cmath>

#include "commands/StepSupport.h"
#include "document/ChainRecords.h"
#include "document/DocumentTolerance.h"
#include "document/ElementCopy.h"
#include "platform/AngleTurns.h"

namespace orvel {

namespace {

/// Below this |x2 - x1| a mirror axis counts as vertical.
constexpr double kVerticalAxis = 0.00005;
/// A mirrored symbol's or ellipse's direction is taken through a point this far along it.
constexpr double kDirectionArm = 100.0;
/// An ellipse spanning a turn less than this is a partial one.
constexpr double kFullTurnTolerance = 1e-9;

Point2 DoublePoint(const EntityGeometry& g, int i) { return {g.D(i), g.D(i + 1)}; }
void SetDoublePoint(EntityGeometry& g, int i, Point2 p) {
  g.SetD(i, p.x);
  g.SetD(i + 1, p.y);
}

/// Applies t to the float point in words wx and wy.
void MoveFloatPoint(const ElementTransform& t, EntityGeometry& g, int wx, int wy) {
  const Point2 p = t.Apply({g.F(wx), g.F(wy)});
  g.SetF(wx, static_cast<float>(p.x));
  g.SetF(wy, static_cast<float>(p.y));
}

/// Every point of a curve or hatching record.
void MoveChainRecord(const ElementTransform& t, const EntityHeader& h, EntityGeometry& g) {
  if (h.Type() == kEntityCurve) {
    for (int i = 0; i < std::min(h.ChainCount(), kCurvePointsPerRecord); ++i)
      MoveFloatPoint(t, g, i, 8 + i);
  } else {
    for (int i = 0; i < std::min(h.ChainCount(), kHatchSegmentsPerRecord); ++i) {
      MoveFloatPoint(t, g, i, 4 + i);
      MoveFloatPoint(t, g, 8 + i, 12 + i);
    }
  }
}

/// A symbol angle or ellipse rotation kept within one turn either way.
double WrapTurn(double a) {
  if (a < -kTwoPi) return a + kTwoPi;
  if (a > kTwoPi) return a - kTwoPi;
  return a;
}

void Rotate(const ElementTransform& t, int kind, EntityGeometry& g) {
  SetDoublePoint(g, 0, t.Apply(DoublePoint(g, 0)));
  switch (kind) {
    case kEntityLine: SetDoublePoint(g, 2, t.Apply(DoublePoint(g, 2))); break;
    case kEntityArc: {
      double a1 = g.D(3) + t.angle, a2 = g.D(4) + t.angle;
      if (a1 < -kTwoPi) {
        a1 += kTwoPi;
        a2 += kTwoPi;
      } else if (a2 > kTwoPi) {
        a1 -= kTwoPi;
        a2 -= kTwoPi;
      }
      g.SetD(3, a1);
      g.SetD(4, a2);
      break;
    }
    case kEntitySymbol:
    case kEntityEllipse: g.SetD(2, WrapTurn(g.D(2) + t.angle)); break;
    default: break;
  }
}

void Mirror(const ElementTransform& t, int kind, EntityGeometry& g) {
  const Point2 p = DoublePoint(g, 0);
  const Point2 mp = t.Apply(p);
  switch (kind) {
    case kEntityLine: SetDoublePoint(g, 2, t.Apply(DoublePoint(g, 2))); break;
    case kEntityArc: {
      const ArcGeometry a = GetArc(g);
      const double span = std::fabs(a.start - a.end);
      const Point2 start = {a.cx + a.r * std::cos(a.start), a.cy + a.r * std::sin(a.start)};
      const double end = DirectionAngle(mp, t.Apply(start));
      g.SetD(3, end - span);
      g.SetD(4, end);
      break;
    }
    case kEntitySymbol:
    case kEntityEllipse: {
      const double theta = g.D(2);
      const Point2 arm = t.Apply({p.x + kDirectionArm * std::cos(theta), p.y + kDirectionArm * std::sin(theta)});
      g.SetD(2, DirectionAngle(arm, mp));
      if (kind == kEntityEllipse) {
        // The new rotation turns the outline half a turn past its mirror image, so a point at
        // parameter u lies at -u - π: a partial ellipse keeps its own part of the outline.
        const double start = g.D(5), end = g.D(6);
        if (end - start < kTwoPi - kFullTurnTolerance) {
          double s = -end - kPi, e = -start - kPi;
          const double turns = TurnsUpTo(s, 0, kTwoPi);
          s = WithTurns(s, turns, kTwoPi);
          e = WithTurns(e, turns, kTwoPi);
          g.SetD(5, s);
          g.SetD(6, e);
        }
      }
      break;
    }
    default: break;
  }
  SetDoublePoint(g, 0, mp);
}

void Scale(const ElementTransform& t, int kind, EntityGeometry& g) {
  if (kind == kEntityNote) {
    MoveFloatPoint(t, g, 0, 1);
    g.SetF(3, static_cast<float>(g.F(3) * t.factor));
    return;
  }
  SetDoublePoint(g, 0, t.Apply(DoublePoint(g, 0)));
  switch (kind) {
    case kEntityLine: SetDoublePoint(g, 2, t.Apply(DoublePoint(g, 2))); break;
    case kEntityCircle:
    case kEntityArc: g.SetD(2, g.D(2) * t.factor); break;
    case kEntitySymbol: g.SetD(3, g.D(3) * t.factor); break;
    case kEntityEllipse:
      g.SetD(3, g.D(3) * t.factor);
      g.SetD(4, g.D(4) * t.factor);
      break;
    default: break;
  }
}

}  // namespace

ElementTransform ElementTransform::Translation(Point2 v) {
  ElementTransform t;
  t.vector = v;
  return t;
}

ElementTransform ElementTransform::Rotation(Point2 centre, double radians) {
  ElementTransform t;
  t.kind = TransformKind::Rotate;
  t.centre = centre;
  t.angle = radians;
  return t;
}

ElementTransform ElementTransform::Mirroring(Point2 a, Point2 b) {
  ElementTransform t;
  t.kind = TransformKind::Mirror;
  t.axisA = a;
  t.axisB = b;
  return t;
}

ElementTransform ElementTransform::Scaling(Point2 base, double factor) {
  ElementTransform t;
  t.kind = TransformKind::Scale;
  t.centre = base;
  t.factor = factor;
  return t;
}

ElementTransform ElementTransform::Times(int k) const {
  ElementTransform t = *this;
  if (kind == TransformKind::Translate) t.vector = {vector.x * k, vector.y * k};
  if (kind == TransformKind::Rotate) t.angle = angle * k;
  return t;
}

Point2 ElementTransform::Apply(Point2 p) const {
  switch (kind) {
    case TransformKind::Translate: return {p.x + vector.x, p.y + vector.y};
    case TransformKind::Rotate: {
      const double c = std::cos(angle), s = std::sin(angle);
      const double dx = p.x - centre.x, dy = p.y - centre.y;
      return {centre.x + c * dx - s * dy, centre.y + s * dx + c * dy};
    }
    case TransformKind::Scale:
      return {centre.x + factor * (p.x - centre.x), centre.y + factor * (p.y - centre.y)};
    case TransformKind::Mirror: {
      if (std::fabs(axisB.x - axisA.x) < kVerticalAxis) return {2 * axisA.x - p.x, p.y};
      const double m = (axisB.y - axisA.y) / (axisB.x - axisA.x);
      const double k = axisA.y - m * axisA.x;
      const double d = 1 + m * m;
      return {((1 - m * m) * p.x + 2 * m * (p.y - k)) / d, k + (2 * m * p.x + (m * m - 1) * (p.y - k)) / d};
    }
  }
  return p;
}

bool ElementTransform::Transforms(int entityKind) const {
  switch (kind) {
    case TransformKind::Translate:
      return IsShapeKind(entityKind) || AnnotationPositionCount(entityKind) > 0;
    case TransformKind::Rotate:
    case TransformKind::Mirror: return IsShapeKind(entityKind);
    case TransformKind::Scale: return IsShapeKind(entityKind) || entityKind == kEntityNote;
  }
  return false;
}

void ElementTransform::ApplyTo(const EntityHeader& header, EntityGeometry& g) const {
  const int k = header.Type();
  if (!Transforms(k)) return;
  if (k > kEntityEllipse && IsShapeKind(k) && !IsChainKind(k)) return;  // kinds 8-15 carry no known geometry
  if (kind == TransformKind::Translate) return TranslateRecord(header, g, vector.x, vector.y);
  if (IsChainKind(k)) return MoveChainRecord(*this, header, g);
  if (kind == TransformKind::Rotate) return Rotate(*this, k, g);
  if (kind == TransformKind::Mirror) return Mirror(*this, k, g);
  Scale(*this, k, g);
}

}  // namespace orvel
