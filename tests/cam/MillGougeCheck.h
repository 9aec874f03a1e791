// The no-gouge check of pocket programs: the tool disc swept along the moves rs274 interprets
// below the work's surface, by the Clipper library, must stay inside the pocket (the outline
// less its islands, as polygons).
#pragma once

#include <clipper.hpp>

#include <cmath>
#include <numbers>
#include <vector>

#include "Rs274Check.h"

namespace orvel::test {

using ClipperLib::Path;
using ClipperLib::Paths;

/// Clipper works on integers: one unit is 1e-6 mm.
inline constexpr double kClipperScale = 1e6;

inline ClipperLib::IntPoint ClipperPoint(double x, double y) {
  return {static_cast<ClipperLib::cInt>(std::llround(x * kClipperScale)),
          static_cast<ClipperLib::cInt>(std::llround(y * kClipperScale))};
}

inline Path RectanglePath(double x1, double y1, double x2, double y2) {
  return {ClipperPoint(x1, y1), ClipperPoint(x2, y1), ClipperPoint(x2, y2), ClipperPoint(x1, y2)};
}

/// A circle as a polygon; circumscribed (outside) or inscribed.
inline Path CirclePath(double cx, double cy, double r, bool circumscribed) {
  constexpr int kSides = 720;
  const double rr = circumscribed ? r / std::cos(std::numbers::pi / kSides) : r;
  Path p;
  for (int i = 0; i < kSides; ++i) {
    const double a = 2 * std::numbers::pi * i / kSides;
    p.push_back(ClipperPoint(cx + rr * std::cos(a), cy + rr * std::sin(a)));
  }
  return p;
}

/// The area (mm²) the tool of radius r swept outside pocket (outline paths less island paths)
/// along the moves whose start and end lie below surfaceZ.
inline double GougeArea(const std::vector<nccheck::Move>& moves, const Paths& outline, const Paths& islands,
                        double r, double surfaceZ) {
  Paths swept;
  double x = 0, y = 0, z = 1e9;
  for (const nccheck::Move& m : moves) {
    if (z < surfaceZ && m.z < surfaceZ) {
      Path path{ClipperPoint(x, y)};
      if (m.kind >= 2) {
        const double a0 = std::atan2(y - m.cy, x - m.cx);
        double a1 = std::atan2(m.y - m.cy, m.x - m.cx);
        const double rr = std::hypot(x - m.cx, y - m.cy);
        if (m.kind == 3 && a1 <= a0 + 1e-12) a1 += 2 * std::numbers::pi;
        if (m.kind == 2 && a1 >= a0 - 1e-12) a1 -= 2 * std::numbers::pi;
        const int n = 2 + static_cast<int>(std::fabs(a1 - a0) * 180);
        for (int i = 1; i <= n; ++i) {
          const double a = a0 + (a1 - a0) * i / n;
          path.push_back(ClipperPoint(m.cx + rr * std::cos(a), m.cy + rr * std::sin(a)));
        }
      }
      path.push_back(ClipperPoint(m.x, m.y));
      ClipperLib::ClipperOffset offset;
      offset.ArcTolerance = 0.0005 * kClipperScale;
      offset.AddPath(path, ClipperLib::jtRound, ClipperLib::etOpenRound);
      Paths disc;
      offset.Execute(disc, r * kClipperScale);
      swept.insert(swept.end(), disc.begin(), disc.end());
    }
    x = m.x;
    y = m.y;
    z = m.z;
  }
  ClipperLib::Clipper pocket;
  pocket.AddPaths(outline, ClipperLib::ptSubject, true);
  pocket.AddPaths(islands, ClipperLib::ptClip, true);
  Paths inside;
  pocket.Execute(ClipperLib::ctDifference, inside, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  ClipperLib::Clipper out;
  out.AddPaths(swept, ClipperLib::ptSubject, true);
  out.AddPaths(inside, ClipperLib::ptClip, true);
  Paths outside;
  out.Execute(ClipperLib::ctDifference, outside, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  double area = 0;
  for (const Path& p : outside) area += std::fabs(ClipperLib::Area(p));
  return area / (kClipperScale * kClipperScale);
}

}  // namespace orvel::test
