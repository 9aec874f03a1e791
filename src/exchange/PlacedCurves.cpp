// Circles and arcs placed by an affine map.
#include "exchange/PlacedCurves.h"

#include <algorithm>
#include <cmath>

#include "document/DocumentTolerance.h"
#include "importmodel/DxfPolyline.h"

namespace orvel {

namespace {

/// Relative tolerance on which the image of a circle is still a circle.
constexpr double kRoundness = 1e-10;
/// Relative area below which the map flattens the circle to a segment.
constexpr double kFlat = 1e-12;

// Start into [0, 2π), end the span after it and never more than a turn past it.
void SetSpan(PlacedCurve& c, double start, double span) {
  start = std::fmod(start, kTwoPi);
  if (start < 0) start += kTwoPi;
  if (start >= kTwoPi) start = 0;
  double end = start + span;
  while (end - start > kTwoPi) end = std::nextafter(end, start);
  c.start = start;
  c.end = end;
}

}  // namespace

PlacedCurve PlaceCircle(const TFMatrix& Map, const TFPoint& Centre, double R, bool Full,
                        double Start, double End) {
  PlacedCurve out;
  PlacedCurve notFinite;
  notFinite.kind = PlacedCurve::Kind::NotFinite;
  if (!std::isfinite(R) || (!Full && !(std::isfinite(Start) && std::isfinite(End)))) return notFinite;
  if (!(R > 0)) return out;
  double t0 = 0, span = kTwoPi;
  if (!Full) {
    const double d = End - Start;
    if (!std::isfinite(d)) return notFinite;
    if (d == 0) return out;
    span = std::fmod(d, kTwoPi);
    if (span <= 0) span += kTwoPi;
    t0 = Start;
  }
  const TFPoint c = PtXMat(Centre, Map);
  // The images of the radius along the plane's two axes, seen from above.
  const double ux = R * Map.M[0][0], uy = R * Map.M[0][1];
  const double vx = R * Map.M[1][0], vy = R * Map.M[1][1];
  const double p = ux * ux + uy * uy, q = vx * vx + vy * vy, r = ux * vx + uy * vy;
  const double det = ux * vy - uy * vx;
  if (!std::isfinite(c.X) || !std::isfinite(c.Y) || !std::isfinite(p) || !std::isfinite(q) ||
      !std::isfinite(r) || !std::isfinite(det))
    return notFinite;
  if (!(std::fabs(det) > kFlat * std::max(p, q))) return out;
  out.cx = c.X;
  out.cy = c.Y;
  // A mirroring map (det < 0) runs the curve the other way round.
  const bool mirrored = det < 0;
  const double scale = std::max(p, q);
  if (std::fabs(p - q) <= kRoundness * scale && std::fabs(r) <= kRoundness * scale) {
    out.radius = std::sqrt((p + q) / 2);
    if (Full) {
      out.kind = PlacedCurve::Kind::Circle;
      return out;
    }
    out.kind = PlacedCurve::Kind::Arc;
    const double phi = std::atan2(uy, ux);
    SetSpan(out, mirrored ? phi - t0 - span : phi + t0, span);
    return out;
  }
  // The longest radius of the image lies at the parameter ts; its semi-axes are the images
  // there and a quarter turn on, and the parameter of the drawing's ellipse is t - ts (or
  // ts - t where the map mirrors).
  const double ts = 0.5 * std::atan2(2 * r, p - q);
  const double cs = std::cos(ts), sn = std::sin(ts);
  const double ax = ux * cs + vx * sn, ay = uy * cs + vy * sn;
  const double bx = -ux * sn + vx * cs, by = -uy * sn + vy * cs;
  out.kind = PlacedCurve::Kind::Ellipse;
  out.a = std::hypot(ax, ay);
  out.b = std::hypot(bx, by);
  out.rotation = std::atan2(ay, ax);
  if (Full) {
    out.start = 0;
    out.end = kTwoPi;
    return out;
  }
  SetSpan(out, mirrored ? ts - t0 - span : t0 - ts, span);
  return out;
}

bool BulgeLooksStraight(const TFMatrix& Map, const TFPoint& P1, const TFPoint& P2, double Bulge) {
  if (Bulge == 0 || !std::isfinite(Bulge)) return true;
  // An affine map takes the chord's middle to the placed chord's middle and the arc's middle
  // (Bulge × half the chord across it) to the placed arc's middle.
  const double mx = (P1.X + P2.X) / 2, my = (P1.Y + P2.Y) / 2;
  const TFPoint chord = PtXMat({mx, my, P1.Z}, Map);
  const TFPoint arc = PtXMat(BulgeArcMiddle(P1, P2, Bulge), Map);
  return !(std::hypot(arc.X - chord.X, arc.Y - chord.Y) >= kStraightBulgeSagitta);
}

TFMatrix EntityMap(const TFPoint& Extrusion, const TFMatrix& Outer) {
  if (!IsNonDefaultExtrusion(Extrusion)) return Outer;
  return MatXMat(MatFromExtr(Extrusion, 0), Outer);
}

bool IsIdentityMap(const TFMatrix& Map) {
  const TFMatrix identity;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j)
      if (Map.M[i][j] != identity.M[i][j]) return false;
  return true;
}

}  // namespace orvel
