// Shapes with arcs that turn half a turn, a little less or a little more: there an arc's R
// word leaves its centre ill-defined, and a hair of rounding in the end points moves it far.
// Each is placed off the number grid and turned, so that its end points do round. The pieces
// run counter-clockwise round the shape, as MillWallCheck.h's walls do.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "MillWallCheck.h"
#include "document/Drawing.h"

namespace orvel::test {

inline Point2 OnCircle(Point2 c, double r, double angle) {
  return {c.x + r * std::cos(angle), c.y + r * std::sin(angle)};
}

/// A slot of radius rho about the centres c and c + length (cos phi, sin phi): its ends are
/// half turns. From the start of its right side.
inline std::vector<WallPiece> SlotPieces(Point2 c, double length, double rho, double phi) {
  constexpr double pi = std::numbers::pi;
  const Point2 d{c.x + length * std::cos(phi), c.y + length * std::sin(phi)};
  const Point2 a = OnCircle(c, rho, phi - pi / 2), b = OnCircle(d, rho, phi - pi / 2);
  const Point2 e = OnCircle(d, rho, phi + pi / 2), f = OnCircle(c, rho, phi + pi / 2);
  return {{a, b, false, {}, 0}, {b, e, true, d, pi}, {e, f, false, {}, 0}, {f, a, true, c, pi}};
}

/// The arc of radius rho about c turning sweep, its middle in the direction phi, closed by its
/// chord. From the start of the chord.
inline std::vector<WallPiece> ArcAndChordPieces(Point2 c, double rho, double sweep, double phi) {
  const Point2 a = OnCircle(c, rho, phi - sweep / 2), b = OnCircle(c, rho, phi + sweep / 2);
  return {{b, a, false, {}, 0}, {a, b, true, c, sweep}};
}

/// A triangle on a base of width from p in the direction phi, its tip turning tip radians:
/// the tool going round it outside turns a half turn less tip there.
inline std::vector<WallPiece> SpikePieces(Point2 p, double width, double tip, double phi) {
  const Point2 u{std::cos(phi), std::sin(phi)}, n{-u.y, u.x};
  const double height = width / 2 / std::tan(tip / 2);
  const Point2 q{p.x + width * u.x, p.y + width * u.y};
  const Point2 t{p.x + width / 2 * u.x + height * n.x, p.y + width / 2 * u.y + height * n.y};
  return {{p, q, false, {}, 0}, {q, t, false, {}, 0}, {t, p, false, {}, 0}};
}

/// Draws the pieces: a line from a to b, an arc over its span counter-clockwise whichever way
/// the piece turns. The first piece's index.
inline std::int32_t DrawPieces(Drawing& d, const std::vector<WallPiece>& pieces) {
  std::int32_t first = -1;
  for (const WallPiece& p : pieces) {
    std::int32_t e;
    if (p.arc) {
      const double from = std::atan2(p.a.y - p.c.y, p.a.x - p.c.x), r = Distance(p.c, p.a);
      const double start = p.sweep > 0 ? from : from + p.sweep;
      e = d.AddArc(true, p.c.x, p.c.y, r, start, start + std::fabs(p.sweep));
    } else {
      e = d.AddLine(true, p.a.x, p.a.y, p.b.x, p.b.y);
    }
    if (first < 0) first = e;
  }
  return first;
}

/// The point beside the middle of line piece p, off it by distance on its right (outside a
/// shape whose pieces run counter-clockwise) or, with a negative distance, on its left.
inline Point2 BesideLine(const WallPiece& p, double distance) {
  const double length = Distance(p.a, p.b);
  const Point2 u{(p.b.x - p.a.x) / length, (p.b.y - p.a.y) / length};
  return {(p.a.x + p.b.x) / 2 + distance * u.y, (p.a.y + p.b.y) / 2 - distance * u.x};
}

}  // namespace orvel::test
