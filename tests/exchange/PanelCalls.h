// Reading the viewer panel's drawing back from the recording canvas: the pen's MoveTo/LineTo
// calls as segments, in pixels or in drawing units of the panel that drew them.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "exchange/CadPanel.h"
#include "platform/Canvas.h"

namespace orvel::test {

struct PixelSegment {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

/// Every LineTo as a segment from the pen position before it.
inline std::vector<PixelSegment> PixelSegments(const std::vector<std::string>& calls) {
  std::vector<PixelSegment> out;
  int px = 0, py = 0;
  for (const std::string& c : calls) {
    int x, y;
    if (std::sscanf(c.c_str(), "MoveTo(%d,%d)", &x, &y) == 2) {
      px = x, py = y;
    } else if (std::sscanf(c.c_str(), "LineTo(%d,%d)", &x, &y) == 2) {
      out.push_back({px, py, x, y});
      px = x, py = y;
    }
  }
  return out;
}

inline std::string HexColor(ColorRef c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%06X", static_cast<unsigned>(c));
  return buf;
}

/// A segment in drawing units, ends rounded to 0.1.
struct UnitSegment {
  double x1, y1, x2, y2;
};

inline std::vector<UnitSegment> UnitSegments(const TCADPanel& p,
                                             const std::vector<std::string>& calls) {
  std::vector<UnitSegment> out;
  for (const PixelSegment& s : PixelSegments(calls)) {
    UnitSegment u;
    p.RealPos(s.x1, s.y1, u.x1, u.y1);
    p.RealPos(s.x2, s.y2, u.x2, u.y2);
    for (double* v : {&u.x1, &u.y1, &u.x2, &u.y2}) *v = std::round(*v * 10) / 10;
    out.push_back(u);
  }
  return out;
}

/// Whether a segment joins the two points (either way round), within 0.1.
inline bool HasSegment(const std::vector<UnitSegment>& segs, double x1, double y1, double x2,
                       double y2) {
  auto near = [](double a, double b) { return std::fabs(a - b) <= 0.1 + 1e-9; };
  for (const UnitSegment& s : segs) {
    if (near(s.x1, x1) && near(s.y1, y1) && near(s.x2, x2) && near(s.y2, y2)) return true;
    if (near(s.x1, x2) && near(s.y1, y2) && near(s.x2, x1) && near(s.y2, y1)) return true;
  }
  return false;
}

}  // namespace orvel::test
