// What a compensating control can follow.
#include "cam/MillCompFollow.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "document/DocumentTolerance.h"

namespace orvel {
// The helpers have a namespace of their own: the build may join this file with others.
namespace comp_follow {
namespace {

/// The offsets of elements meeting so nearly tangent barely cross.
constexpr double kTangentTurn = kCompTangentTurn;
/// Two points this near (mm) are one: an arc between them is a whole turn.
constexpr double kSamePoint = 1e-9;

Point2 Minus(Point2 a, Point2 b) {
  return {a.x - b.x, a.y - b.y};
}
Point2 Plus(Point2 p, Point2 v, double k) {
  return {p.x + k * v.x, p.y + k * v.y};
}
double Dot(Point2 a, Point2 b) {
  return a.x * b.x + a.y * b.y;
}
double Cross(Point2 a, Point2 b) {
  return a.x * b.y - a.y * b.x;
}
Point2 Left(Point2 v) {
  return {-v.y, v.x};
}
Point2 Right(Point2 v) {
  return {v.y, -v.x};
}
Point2 Unit(Point2 v) {
  const double d = std::hypot(v.x, v.y);
  return d > 0 ? Point2{v.x / d, v.y / d} : Point2{0, 0};
}
double AngleOf(Point2 c, Point2 p) {
  return std::atan2(p.y - c.y, p.x - c.x);
}
/// An angle in (-π, π].
double Signed(double angle) {
  angle = std::remainder(angle, kTwoPi);
  return angle <= -std::numbers::pi ? angle + kTwoPi : angle;
}

Point2 TangentAt(const CompElement& e, Point2 p) {
  if (!e.arc) return Unit(Minus(e.b, e.a));
  const Point2 radial = Unit(Minus(p, e.centre));
  return e.ccw ? Left(radial) : Right(radial);
}
Point2 NormalAt(const CompElement& e, Point2 p, bool toolLeft) {
  const Point2 t = TangentAt(e, p);
  return toolLeft ? Left(t) : Right(t);
}
bool ToolInside(const CompElement& e, bool toolLeft) {
  return e.arc && e.ccw == toolLeft;
}
double OffsetRadius(const CompElement& e, double r, bool toolLeft) {
  return ToolInside(e, toolLeft) ? e.radius - r : e.radius + r;
}
/// The length of the element's offset.
double OffsetLength(const CompElement& e, double r, bool toolLeft) {
  return e.arc ? e.sweep * std::max(OffsetRadius(e, r, toolLeft), 0.0) : Distance(e.a, e.b);
}

/// The points where the offsets of e and f cross: an offset line is the line through p along
/// the unit t, an offset arc the circle about its centre.
std::vector<Point2> OffsetsCross(const CompElement& e, const CompElement& f, double r,
                                 bool toolLeft) {
  struct Curve {
    bool circle;
    Point2 p, t;  // a line
    Point2 c;     // a circle
    double radius;
  };
  const auto curve = [&](const CompElement& g) {
    if (g.arc) return Curve{true, {}, {}, g.centre, OffsetRadius(g, r, toolLeft)};
    return Curve{false, Plus(g.a, NormalAt(g, g.a, toolLeft), r), TangentAt(g, g.a), {}, 0};
  };
  const Curve u = curve(e), v = curve(f);
  std::vector<Point2> out;
  const auto lineCircle = [&](const Curve& l, const Curve& c) {
    const Point2 w = Minus(l.p, c.c);
    const double b = Dot(l.t, w), q = Dot(w, w) - c.radius * c.radius, disc = b * b - q;
    if (disc < 0) return;
    const double root = std::sqrt(disc);
    out.push_back(Plus(l.p, l.t, -b - root));
    out.push_back(Plus(l.p, l.t, -b + root));
  };
  if (!u.circle && !v.circle) {
    const double den = Cross(u.t, v.t);
    if (std::fabs(den) < 1e-15) return out;
    out.push_back(Plus(u.p, u.t, Cross(Minus(v.p, u.p), v.t) / den));
  } else if (!u.circle) {
    lineCircle(u, v);
  } else if (!v.circle) {
    lineCircle(v, u);
  } else {
    const double d = Distance(u.c, v.c);
    if (d < 1e-12 || d > u.radius + v.radius || d < std::fabs(u.radius - v.radius)) return out;
    const double along = (d * d + u.radius * u.radius - v.radius * v.radius) / (2 * d);
    const double h = std::sqrt(std::max(0.0, u.radius * u.radius - along * along));
    const Point2 dir = Unit(Minus(v.c, u.c)), mid = Plus(u.c, dir, along);
    out.push_back(Plus(mid, Left(dir), h));
    out.push_back(Plus(mid, Left(dir), -h));
  }
  return out;
}

/// How much of e (a fraction of it) the control cuts off at its start (atStart) or end to reach
/// x, a point of its offset (negative when x lies beyond the offset's end there).
double CutAt(const CompElement& e, Point2 x, double r, bool toolLeft, bool atStart) {
  const Point2 p = atStart ? e.a : e.b;
  const Point2 end = Plus(p, NormalAt(e, p, toolLeft), r);
  // From the offset's end inwards: along the travel at the start, against it at the end.
  const Point2 from = atStart ? end : x, to = atStart ? x : end;
  if (!e.arc) {
    const double length = Distance(e.a, e.b);
    return length > 0 ? Dot(Minus(to, from), TangentAt(e, p)) / length : 1;
  }
  const double turn = Signed(e.ccw ? AngleOf(e.centre, to) - AngleOf(e.centre, from)
                                   : AngleOf(e.centre, from) - AngleOf(e.centre, to));
  return e.sweep > 0 ? turn / e.sweep : 1;
}

/// For every element whether the control can follow it, and the stretch it touches.
std::vector<bool> Follow(std::span<const CompElement> elements, bool closed, double r,
                         bool toolLeft, std::vector<std::pair<double, double>>& touched,
                         double tangentTurn = kTangentTurn) {
  const std::size_t n = elements.size();
  std::vector<bool> follows(n, true);
  touched.assign(n, {0.0, 1.0});
  for (std::size_t i = 0; i < n; ++i) {
    const CompElement& e = elements[i];
    if (ToolInside(e, toolLeft) && e.radius <= r + kCompFollowMargin) follows[i] = false;
  }
  for (std::size_t i = 0; i + (closed ? 0 : 1) < n; ++i) {
    const std::size_t j = (i + 1) % n;
    const CompElement &e = elements[i], &f = elements[j];
    if (!follows[i] || !follows[j] || (closed && n == 1)) continue;
    const Point2 p = e.b;
    const Point2 t1 = TangentAt(e, e.b), t2 = TangentAt(f, f.a);
    const double turn = std::atan2(Cross(t1, t2), Dot(t1, t2));
    // Where the wall turns back on itself the tool's side of the corner cannot be told: a spike
    // or slit no tool cuts.
    if (std::fabs(turn) > std::numbers::pi - kTangentTurn) {
      follows[j] = false;
      continue;
    }
    const bool towardsTool = toolLeft ? turn > 0 : turn < 0;
    if (!towardsTool || std::fabs(turn) < tangentTurn) continue;
    const std::vector<Point2> crossings = OffsetsCross(e, f, r, toolLeft);
    if (crossings.empty()) {
      follows[j] = false;
      continue;
    }
    const Point2 x = *std::min_element(crossings.begin(), crossings.end(), [&](Point2 u, Point2 v) {
      return Distance(u, p) < Distance(v, p);
    });
    touched[i].second =
        std::min(touched[i].second, 1 - std::max(0.0, CutAt(e, x, r, toolLeft, false)));
    touched[j].first = std::max(touched[j].first, std::max(0.0, CutAt(f, x, r, toolLeft, true)));
  }
  for (std::size_t i = 0; i < n; ++i) {
    const double left =
        (touched[i].second - touched[i].first) * OffsetLength(elements[i], r, toolLeft);
    if (left <= kCompFollowMargin) follows[i] = false;
  }
  return follows;
}

/// The words of one written line: a letter and its value; X, Y, I, J and R without a decimal
/// point are thousandths of a millimetre (the program's integer form). Comments are skipped.
struct Word {
  char letter;
  double value;
};
std::vector<Word> WordsOf(std::string_view text) {
  std::vector<Word> words;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '(') {
      const std::size_t close = text.find(')', i);
      i = close == std::string_view::npos ? text.size() : close + 1;
      continue;
    }
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    while (j < text.size() && text[j] == ' ') ++j;
    const std::size_t from = j;
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) ++j;
    bool point = false;
    while (j < text.size() &&
           (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == '.')) {
      point = point || text[j] == '.';
      ++j;
    }
    if (j > from) {
      double value = std::strtod(std::string(text.substr(from, j - from)).c_str(), nullptr);
      const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (!point && std::string_view("XYIJR").find(upper) != std::string_view::npos)
        value /= 1000.0;
      words.push_back({upper, value});
    }
    i = j;
  }
  return words;
}

}  // namespace
}  // namespace comp_follow

CompElement CompElementOf(const ContourSegment& s) {
  if (s.IsLine()) return CompElement{false, {s.v[0], s.v[1]}, {s.v[2], s.v[3]}, {}, 0, false, 0};
  CompElement e;
  e.arc = true;
  e.centre = s.Centre();
  e.radius = s.Radius();
  e.ccw = s.kind == kSegmentCcwArc;
  e.a = TravelStart(s);
  e.b = TravelEnd(s);
  e.sweep = std::clamp(s.v[4] - s.v[3], 0.0, kTwoPi);
  return e;
}

CompElement CompArc(Point2 centre, Point2 a, Point2 b, bool ccw) {
  CompElement e;
  e.arc = true;
  e.centre = centre;
  e.a = a;
  e.b = b;
  e.ccw = ccw;
  e.radius = Distance(centre, b);
  const double from = std::atan2(a.y - centre.y, a.x - centre.x),
               to = std::atan2(b.y - centre.y, b.x - centre.x);
  double sweep = std::fmod(ccw ? to - from : from - to, kTwoPi);
  if (sweep < 0) sweep += kTwoPi;
  e.sweep = Distance(a, b) < comp_follow::kSamePoint || sweep == 0 ? kTwoPi : sweep;
  return e;
}

CompFollow FollowCompensated(std::span<const CompElement> elements, bool closed, double r,
                             bool toolLeft, double tangentTurn) {
  CompFollow result;
  const std::vector<bool> follows =
      comp_follow::Follow(elements, closed, r, toolLeft, result.touched, tangentTurn);
  for (std::size_t i = 0; i < follows.size() && !result.unfollowed; ++i)
    if (!follows[i]) result.unfollowed = i;
  return result;
}

namespace comp_follow {
namespace {

/// The written feeds: from the line that turns the compensation on to the one that turns it
/// off, or (all) every feed of the operation.
WrittenCompPath ReadWritten(std::span<const std::string> lines, bool all) {
  WrittenCompPath path;
  int motion = -1;
  bool on = false;
  std::optional<Point2> at;
  for (const std::string& line : lines) {
    if (line.empty() || line[0] == 'T') continue;  // a tool change carries its number only
    std::optional<double> x, y, i, j, radius;
    int compensation = -1;
    for (const comp_follow::Word& w : comp_follow::WordsOf(std::string_view(line).substr(1))) {
      switch (w.letter) {
        case 'G': {
          const int g = static_cast<int>(std::lround(w.value));
          if (g >= 0 && g <= 3) motion = g;
          if (g == 40 || g == 41 || g == 42) compensation = g;
          break;
        }
        case 'X':
          x = w.value;
          break;
        case 'Y':
          y = w.value;
          break;
        case 'I':
          i = w.value;
          break;
        case 'J':
          j = w.value;
          break;
        case 'R':
          radius = w.value;
          break;
        default:
          break;
      }
    }
    const bool arcWords = (motion == 2 || motion == 3) && (i || j || radius);
    if (!x && !y && !arcWords) {
      if (compensation == 40 && on && !all) return path;
      continue;
    }
    if (!at) {
      at = Point2{x.value_or(0), y.value_or(0)};
      continue;
    }
    const Point2 from = *at, to{x.value_or(from.x), y.value_or(from.y)};
    if (compensation == 40) {
      if (on && !all) return path;
    } else if (compensation >= 41 && !on) {
      on = true;
      path.toolLeft = compensation == 41;
    }
    if (all ? motion >= 1 : on) {
      if (motion == 2 || motion == 3) {
        Point2 centre{from.x + i.value_or(0), from.y + j.value_or(0)};
        if (radius) {
          // The centre on the chord's left for a counter-clockwise arc of at most half a turn (a
          // negative R asks for more), as RS274 puts it.
          const double chord = Distance(from, to), half = chord / 2;
          const double h = std::sqrt(std::max(0.0, *radius * *radius - half * half));
          const double side = ((motion == 3) == (*radius > 0)) ? 1 : -1;
          const Point2 mid{(from.x + to.x) / 2, (from.y + to.y) / 2};
          centre = chord > 0 ? Point2{mid.x - side * h * (to.y - from.y) / chord,
                                      mid.y + side * h * (to.x - from.x) / chord}
                             : mid;
        }
        path.elements.push_back(CompArc(centre, from, to, motion == 3));
      } else {
        path.elements.push_back(CompElement{false, from, to, {}, 0, false, 0});
      }
    }
    at = to;
  }
  return path;
}

}  // namespace
}  // namespace comp_follow

WrittenCompPath ReadWrittenCompPath(std::span<const std::string> lines) {
  return comp_follow::ReadWritten(lines, false);
}

std::vector<CompElement> ReadWrittenFeeds(std::span<const std::string> lines) {
  return comp_follow::ReadWritten(lines, true).elements;
}

std::optional<std::size_t> UnfollowedWrittenElement(const WrittenCompPath& path, double r) {
  std::vector<std::pair<double, double>> touched;
  const std::vector<bool> follows =
      comp_follow::Follow(path.elements, false, r, path.toolLeft, touched);
  // The entry move is the control's to take up: it ends square to the move (or to the next
  // element), not on the move's offset; only what its corner leaves of the next element counts.
  for (std::size_t k = 1; k < follows.size(); ++k)
    if (!follows[k]) return k;
  return std::nullopt;
}

}  // namespace orvel
