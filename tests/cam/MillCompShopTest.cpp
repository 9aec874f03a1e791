// The compensated contour commands (輪郭加工補正付, 開輪郭加工補正付) tried as a machinist tries
// them: shop shapes (rounded rectangles, slots, L-shapes with sharp and filleted inside corners,
// outlines with concave and convex arcs and a chamfer, keyholes, circles, open chains) cut with
// the sample post's end mills from approach points near and far, both turns, both compensation
// sides. Every program written is judged by LinuxCNC's rs274 with the cutter compensation on,
// under its own start-up and under the one that ends the entry square to the next block,
// against the wall drawn (MillWallCheck.h); every refusal must name its reason, and approaches
// with room are refused only where no entry of the kinds a CAM program uses exists.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "MillPathFixture.h"
#include "MillWallCheck.h"
#include "SamplePosts.h"
#include "cam/MillContour.h"
#include "document/ContourTrace.h"

namespace orvel {
namespace mill_comp_shop_test {

using test::WallPiece;
constexpr double kPi = std::numbers::pi;
constexpr const char* kInterferes = "工具が干渉します。";
constexpr const char* kChangeApproach = "アプローチ点 を 変更して下さい。";
constexpr const char* kTooNear = "アプローチ位置 が 近すぎます。";
/// The sample post's end mills: tools 32 to 40 are 3, 4, 5, 6, 8, 10, 12, 16 and 20 mm.
constexpr int kFirstEndMill = 32, kLastEndMill = 40;

Point2 Add(Point2 p, Point2 v, double k = 1) {
  return {p.x + k * v.x, p.y + k * v.y};
}
Point2 Sub(Point2 a, Point2 b) {
  return {a.x - b.x, a.y - b.y};
}
Point2 Unit(Point2 v) {
  const double d = std::hypot(v.x, v.y);
  return {v.x / d, v.y / d};
}
Point2 LeftOf(Point2 v) {
  return {-v.y, v.x};
}
Point2 Polar(double angle) {
  return {std::cos(angle), std::sin(angle)};
}
double Cross(Point2 a, Point2 b) {
  return a.x * b.y - a.y * b.x;
}
double Dot(Point2 a, Point2 b) {
  return a.x * b.x + a.y * b.y;
}

WallPiece LinePiece(Point2 a, Point2 b) {
  return {a, b, false, {}, 0};
}
WallPiece ArcPiece(Point2 c, double radius, double from, double sweep) {
  return {Add(c, Polar(from), radius), Add(c, Polar(from + sweep), radius), true, c, sweep};
}
double Radius(const WallPiece& p) {
  return Distance(p.c, p.a);
}
double PieceLength(const WallPiece& p) {
  return p.arc ? std::fabs(p.sweep) * Radius(p) : Distance(p.a, p.b);
}
/// The point at the fraction u of the piece, and (PieceTangent) its direction of travel there.
Point2 PieceAt(const WallPiece& p, double u) {
  if (!p.arc) return Add(p.a, Sub(p.b, p.a), u);
  return Add(p.c, Polar(std::atan2(p.a.y - p.c.y, p.a.x - p.c.x) + u * p.sweep), Radius(p));
}
Point2 PieceTangent(const WallPiece& p, double u) {
  if (!p.arc) return Unit(Sub(p.b, p.a));
  const Point2 radial = Unit(Sub(PieceAt(p, u), p.c));
  return p.sweep > 0 ? LeftOf(radial) : Point2{radial.y, -radial.x};
}
WallPiece Reversed(const WallPiece& p) {
  return {p.b, p.a, p.arc, p.c, -p.sweep};
}

/// The fraction of the piece at its point q.
double PieceFraction(const WallPiece& p, Point2 q) {
  if (!p.arc) return Dot(Sub(q, p.a), Sub(p.b, p.a)) / Dot(Sub(p.b, p.a), Sub(p.b, p.a));
  const double from = std::atan2(p.a.y - p.c.y, p.a.x - p.c.x),
               to = std::atan2(q.y - p.c.y, q.x - p.c.x);
  double turn = std::fmod((p.sweep > 0 ? to - from : from - to), 2 * kPi);
  if (turn < 0) turn += 2 * kPi;
  return turn / std::fabs(p.sweep);
}

/// A closed outline of lines through corners, each corner sharp, rounded by a fillet or cut by
/// a chamfer (the length of the chamfer's line), counter-clockwise.
struct Corner {
  Point2 at;
  double fillet = 0;
  double chamfer = 0;
};
std::vector<WallPiece> Outline(const std::vector<Corner>& corners) {
  const std::size_t n = corners.size();
  // Where each corner's treatment begins and ends along its two sides.
  std::vector<Point2> in(n), out(n);
  std::vector<std::optional<WallPiece>> round(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Corner& c = corners[i];
    const Point2 u1 = Unit(Sub(c.at, corners[(i + n - 1) % n].at)),
                 u2 = Unit(Sub(corners[(i + 1) % n].at, c.at));
    const double turn = std::atan2(Cross(u1, u2), Dot(u1, u2));
    if (c.fillet > 0) {
      const double back = c.fillet * std::tan(std::fabs(turn) / 2);
      in[i] = Add(c.at, u1, -back);
      out[i] = Add(c.at, u2, back);
      const Point2 centre = Add(in[i], turn > 0 ? LeftOf(u1) : Point2{u1.y, -u1.x}, c.fillet);
      round[i] =
          ArcPiece(centre, c.fillet, std::atan2(in[i].y - centre.y, in[i].x - centre.x), turn);
    } else if (c.chamfer > 0) {
      const double back = c.chamfer / (2 * std::sin(std::fabs(turn) / 2));
      in[i] = Add(c.at, u1, -back);
      out[i] = Add(c.at, u2, back);
      round[i] = LinePiece(in[i], out[i]);
    } else {
      in[i] = out[i] = c.at;
    }
  }
  std::vector<WallPiece> pieces;
  for (std::size_t i = 0; i < n; ++i) {
    if (round[i]) pieces.push_back(*round[i]);
    const Point2 to = in[(i + 1) % n];
    if (Distance(out[i], to) > 1e-9) pieces.push_back(LinePiece(out[i], to));
  }
  return pieces;
}

/// A shape in its own frame about (0, 0), scaled to the tool diameter d.
struct Shape {
  std::string name;
  std::vector<WallPiece> pieces;  // closed: counter-clockwise; open: a chain
  bool open = false;
  bool circle = false;
};

double Uniform(std::mt19937& random, double lo, double hi) {
  return std::uniform_real_distribution<double>(lo, hi)(random);
}

/// A fillet for a shape of tool diameter d: a third of the time the tool radius itself (or a
/// hair over it), else from half the radius up.
double ShopFillet(std::mt19937& random, double d, double most) {
  const int kind = static_cast<int>(random() % 9);
  double f = kind == 0   ? d / 2
             : kind == 1 ? d / 2 + 0.0005
             : kind == 2 ? d / 2 + 0.05
                         : Uniform(random, 0.25 * d, 1.5 * d);
  return std::min(f, most);
}

Shape RoundedRectangle(std::mt19937& random, double d) {
  const double w = Uniform(random, 2.5, 8) * d, h = Uniform(random, 2, 6) * d;
  const double f = random() % 5 == 0 ? 0 : ShopFillet(random, d, 0.45 * std::min(w, h));
  return {"rounded rectangle", Outline({{{-w / 2, -h / 2}, f},
                                        {{w / 2, -h / 2}, f},
                                        {{w / 2, h / 2}, f},
                                        {{-w / 2, h / 2}, f}})};
}

/// A slot: two half circles joined by lines of the given length.
Shape Slot(std::mt19937& random, double d) {
  const double f = Uniform(random, 0.4, 1.5) * d, length = Uniform(random, 0.5, 5) * d;
  return {
      "slot",
      {LinePiece({-length / 2, -f}, {length / 2, -f}), ArcPiece({length / 2, 0}, f, -kPi / 2, kPi),
       LinePiece({length / 2, f}, {-length / 2, f}), ArcPiece({-length / 2, 0}, f, kPi / 2, kPi)}};
}

/// An L: the outline w × h less its top right corner a × b, the inside corner sharp or filleted.
Shape LShape(std::mt19937& random, double d) {
  const double w = Uniform(random, 3, 8) * d, h = Uniform(random, 3, 7) * d;
  const double a = Uniform(random, 0.3, 0.7) * w, b = Uniform(random, 0.3, 0.7) * h;
  // The outer corners' fillets leave some of the arms' ends between them.
  const double outer =
      random() % 2 == 0 ? 0 : std::min(Uniform(random, 0.2, 0.8) * d, 0.4 * std::min(w - a, h - b));
  // The inside corner's fillet leaves some of the sides beside it.
  const double most = std::min(a, b) - outer - 0.2 * d;
  const double f = random() % 3 == 0 || most < 0.25 * d ? 0 : ShopFillet(random, d, most);
  return {"L-shape", Outline({{{-w / 2, -h / 2}, outer},
                              {{w / 2, -h / 2}, outer},
                              {{w / 2, h / 2 - b}, outer},
                              {{w / 2 - a, h / 2 - b}, f},
                              {{w / 2 - a, h / 2}, outer},
                              {{-w / 2, h / 2}, outer}})};
}

/// An outline whose top bulges out on an arc, whose right side bows in on an arc, with a
/// chamfer at its bottom left corner.
Shape ArcsAndChamfer(std::mt19937& random, double d) {
  const double w = Uniform(random, 3, 8) * d, h = Uniform(random, 3, 7) * d;
  const double chamfer = Uniform(random, 0.3, 1.5) * d;
  // Arcs of less than half a turn, the bow no deeper than a third of the width.
  const double bulge = Uniform(random, 0.05, 0.4) * w,
               bow = Uniform(random, 0.05, 0.4) * std::min(h, 0.8 * w);
  // The arc through the chord's ends rising s above its middle: radius (c² / 4 + s²) / (2 s).
  const auto arcOver = [](Point2 p, Point2 q, double rise) {
    const double chord = Distance(p, q), radius = (chord * chord / 4 + rise * rise) / (2 * rise);
    const Point2 mid{(p.x + q.x) / 2, (p.y + q.y) / 2}, u = Unit(Sub(q, p));
    // The bulge lies on the chord's right (outwards of a counter-clockwise outline).
    const Point2 c = Add(mid, LeftOf(u), radius - rise);
    const double from = std::atan2(p.y - c.y, p.x - c.x), to = std::atan2(q.y - c.y, q.x - c.x);
    double sweep = std::remainder(to - from, 2 * kPi);
    if (sweep < 0) sweep += 2 * kPi;
    return WallPiece{p, q, true, c, sweep};
  };
  std::vector<WallPiece> pieces = Outline(
      {{{-w / 2, -h / 2}, 0, chamfer}, {{w / 2, -h / 2}}, {{w / 2, h / 2}}, {{-w / 2, h / 2}}});
  // The right side (from bottom right to top right) bows in; the top (from top right to top
  // left) bulges out.
  std::vector<WallPiece> out;
  for (const WallPiece& p : pieces) {
    if (!p.arc && std::fabs(p.a.x - w / 2) < 1e-9 && std::fabs(p.b.x - w / 2) < 1e-9) {
      WallPiece bowIn = Reversed(arcOver(p.b, p.a, bow));
      out.push_back(bowIn);
    } else if (!p.arc && std::fabs(p.a.y - h / 2) < 1e-9 && std::fabs(p.b.y - h / 2) < 1e-9) {
      out.push_back(arcOver(p.a, p.b, bulge));
    } else {
      out.push_back(p);
    }
  }
  return {"arcs and chamfer", out};
}

/// A keyhole: a round hole of radius big with a slot of the given width running out to the right,
/// ended by a half circle.
Shape Keyhole(std::mt19937& random, double d) {
  const double big = Uniform(random, 1.2, 3) * d, width = Uniform(random, 0.6, 1.6) * big;
  const double length = big + Uniform(random, 1, 4) * d, half = width / 2;
  const double at = std::asin(half / big), x0 = big * std::cos(at);
  return {"keyhole",
          {ArcPiece({0, 0}, big, at, 2 * kPi - 2 * at), LinePiece({x0, -half}, {length, -half}),
           ArcPiece({length, 0}, half, -kPi / 2, kPi), LinePiece({length, half}, {x0, half})}};
}

/// A rectangle counter-clockwise through its corners whose corner arcs meet its sides bend
/// radians short of tangent: each runs between the ends of a fillet of radius f but turns a
/// quarter less twice bend, so a wider arc meets each side at a slight corner (concave for a
/// tool inside).
std::vector<WallPiece> KinkedRectangleOutline(const std::array<Point2, 4>& corner, double f, double bend) {
  std::vector<WallPiece> pieces;
  for (int i = 0; i < 4; ++i) {
    const Point2 c = corner[i], next = corner[(i + 1) % 4], before = corner[(i + 3) % 4];
    const Point2 p = Add(c, Unit(Sub(before, c)), f), q = Add(c, Unit(Sub(next, c)), f);
    const double sweep = kPi / 2 - 2 * bend, half = Distance(p, q) / 2;
    const double radius = half / std::sin(sweep / 2);
    const Point2 centre = Add(Add(p, Sub(q, p), 0.5), LeftOf(Unit(Sub(q, p))), radius * std::cos(sweep / 2));
    pieces.push_back({p, q, true, centre, sweep});
    pieces.push_back(LinePiece(q, Add(next, Unit(Sub(c, next)), f)));
  }
  return pieces;
}
/// A rounded rectangle whose corners meet its sides up to 0.045 rad short of tangent.
Shape KinkedRectangle(std::mt19937& random, double d) {
  const double w = Uniform(random, 2.5, 8) * d, h = Uniform(random, 2, 6) * d;
  const double f = std::min(Uniform(random, 0.55, 1.5) * d, 0.45 * std::min(w, h));
  return {"kinked rectangle",
          KinkedRectangleOutline({{{w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}, {-w / 2, -h / 2}}}, f,
                                 Uniform(random, 0, 0.045))};
}

/// A circle of 0.8 to 6 tool diameters.
Shape Round(std::mt19937& random, double d) {
  const double radius = Uniform(random, 0.4, 3) * d;
  return {"circle", {ArcPiece({0, 0}, radius, 0, 2 * kPi)}, false, true};
}

/// Open chains: an L turning towards the tool or away, a line into an arc into a line, a step.
Shape OpenChain(std::mt19937& random, double d) {
  const double a = Uniform(random, 2, 6) * d, b = Uniform(random, 2, 5) * d;
  switch (random() % 3) {
    case 0:
      return {
          "open L", {LinePiece({-a / 2, 0}, {a / 2, 0}), LinePiece({a / 2, 0}, {a / 2, b})}, true};
    case 1: {
      const double f = ShopFillet(random, d, 0.9 * std::min(a, b));
      return {"open line-arc-line",
              {LinePiece({-a / 2, 0}, {a / 2 - f, 0}),
               ArcPiece({a / 2 - f, f}, f, -kPi / 2, kPi / 2), LinePiece({a / 2, f}, {a / 2, b})},
              true};
    }
    default: {
      const double step = Uniform(random, 0.5, 2) * d;
      return {"open step",
              {LinePiece({-a / 2, 0}, {0, 0}), LinePiece({0, 0}, {0, step}),
               LinePiece({0, step}, {a / 2, step})},
              true};
    }
  }
}

/// The foot of q on the piece when it lies within it (not within 1% of a line's ends).
std::optional<Point2> FootWithin(const WallPiece& p, Point2 q) {
  if (!p.arc) {
    const Point2 d = Sub(p.b, p.a);
    const double u = Dot(Sub(q, p.a), d) / Dot(d, d);
    if (u <= 0.01 || u >= 0.99) return std::nullopt;
    return Add(p.a, d, u);
  }
  if (Distance(q, p.c) < 1e-6) return std::nullopt;
  const double from = std::atan2(p.a.y - p.c.y, p.a.x - p.c.x),
               to = std::atan2(q.y - p.c.y, q.x - p.c.x);
  double turn = std::fmod((p.sweep > 0 ? to - from : from - to), 2 * kPi);
  if (turn < 0) turn += 2 * kPi;
  if (turn >= std::fabs(p.sweep)) return std::nullopt;
  return Add(p.c, Polar(to), Radius(p));
}

/// The shape turned by angle about (0, 0) and moved to at.
std::vector<WallPiece> Placed(const std::vector<WallPiece>& pieces, double angle, Point2 at) {
  const auto place = [&](Point2 p) {
    return Point2{at.x + p.x * std::cos(angle) - p.y * std::sin(angle),
                  at.y + p.x * std::sin(angle) + p.y * std::cos(angle)};
  };
  std::vector<WallPiece> out;
  for (const WallPiece& p : pieces)
    out.push_back({place(p.a), place(p.b), p.arc, place(p.c), p.sweep});
  return out;
}

/// The chain an open trace takes from the picked piece k for approach point a: on to the
/// chain's end where a lies on the turn's side of the piece's travel (left when turning left),
/// else back to its start.
std::vector<WallPiece> TracedChain(const std::vector<WallPiece>& shape, std::size_t k, Point2 a,
                                   bool turnLeft) {
  const WallPiece& p = shape[k];
  const bool left = p.arc ? (Distance(a, p.c) < Distance(p.a, p.c)) == (p.sweep > 0)
                          : Cross(Sub(p.b, p.a), Sub(a, p.a)) > 0;
  if (left == turnLeft) return {shape.begin() + static_cast<std::ptrdiff_t>(k), shape.end()};
  std::vector<WallPiece> chain;
  for (std::size_t i = k + 1; i-- > 0;) chain.push_back(Reversed(shape[i]));
  return chain;
}

/// What the tool can be asked to cut: whether the control cannot follow some element of the
/// wall on the tool's side (tight), or may or may not by a hair (near), the tool on the left of
/// the pieces' direction when toolLeft. An element the ideal
/// tool (the free side shrunk by r) touches nowhere is one the corners at its ends leave nothing
/// of; an arc the tool runs inside must be larger than it.
struct Fit {
  bool tight = false;
  bool near = false;
  bool split = false;      // the ideal tool's centres fall apart
  bool splitNear = false;  // or may by a hair
};
Fit WallFit(const test::Wall& wall, double r, const test::wallcheck::SegmentGrid& ideal,
            bool toolLeft) {
  Fit fit;
  for (const WallPiece& p : wall.pieces) {
    if (!p.cut) continue;
    if (p.arc) {
      // The tool runs inside an arc that turns towards it (toolLeft: the tool on the left of the
      // pieces' direction).
      const bool toolInside = (p.sweep > 0) == toolLeft;
      const double radius = Radius(p);
      if (toolInside && radius < r - 0.002) fit.tight = true;
      if (toolInside && radius >= r - 0.002 && radius <= r + 0.01) fit.near = true;
    }
    // How near an ideal tool comes to the piece, and how much of it it touches.
    const int steps = std::max(4, static_cast<int>(PieceLength(p) / 0.1));
    int touched = 0;
    double nearest = r + 1;
    for (int i = 0; i <= steps; ++i) {
      const double d = ideal.Nearest(PieceAt(p, static_cast<double>(i) / steps), r + 1);
      nearest = std::min(nearest, d);
      if (d <= r + 0.002) ++touched;
    }
    if (nearest > r + 0.01)
      fit.tight = true;
    else if (PieceLength(p) * touched / (steps + 1) < 0.5)
      fit.near = true;
  }
  // The centres an ideal tool may take fall apart (a neck or the tips of a bow-tie narrower
  // than the tool): no one pass round the wall keeps off it.
  const std::vector<Point2> outline = wall.Outline(0.0002);
  // At a join that turns by less than LinuxCNC's tangent tolerance (0.05 rad), either way, the
  // control runs the next piece from where the last one's offset ended, that much nearer its
  // wall: a join it cuts by near 0.01 mm may be refused.
  for (std::size_t i = 0; i < wall.pieces.size(); ++i) {
    const WallPiece& e = wall.pieces[i];
    const WallPiece& f = wall.pieces[(i + 1) % wall.pieces.size()];
    if (!e.cut || !f.cut) continue;
    const Point2 t1 = PieceTangent(e, 1), t2 = PieceTangent(f, 0);
    const double turn = std::atan2(Cross(t1, t2), Dot(t1, t2));
    if (std::fabs(turn) >= 0.05) continue;
    double depth = r * (1 - std::cos(turn));
    if (f.arc) {
      const double radius = Radius(f), c = std::cos(turn);
      depth = (f.sweep > 0) == toolLeft ? std::sqrt(radius * radius - 2 * radius * r * c + r * r) - (radius - r)
                                        : (radius + r) - std::sqrt(radius * radius + 2 * radius * r * c + r * r);
    }
    if (depth > 0.006) fit.near = true;
  }
  fit.split = test::wallcheck::IdealLoops(wall, outline, r - 0.002).size() > 1;
  fit.splitNear = !fit.split && test::wallcheck::IdealLoops(wall, outline, r + 0.002).size() > 1;
  fit.tight = fit.tight || fit.split;
  fit.near = fit.near || fit.splitNear;
  return fit;
}

/// Whether an entry of the kinds a CAM program uses reaches the wall from the approach point a
/// with the tool's centre at least 0.02 mm more than r from every wall, but within 1 mm of where
/// it meets the wall: a straight move from a (or, into a hole or onto an open chain, a plain
/// feed first to where the straight move begins) tangent to a lead arc larger than the tool that
/// meets the wall tangentially at a start anywhere on it (an open chain at its start), then for
/// a closed wall a straight way back to a or a lead-out arc and then back. walls: the wall's
/// chords; starts: points of the wall with their travel direction; the tool keeps to the left
/// of the travel when toolLeft.
struct Start {
  Point2 at, travel;
};
bool EntryExists(const test::wallcheck::SegmentGrid& walls, const std::vector<Start>& starts,
                 Point2 a, double r, bool toolLeft, bool feedFirst, bool exitBack) {
  constexpr double kRoom = 0.02, kStep = 0.1;
  const auto clear = [&](Point2 p, Point2 meet) {
    return walls.Nearest(p, r + 1) >= (Distance(p, meet) < 1 ? r - 0.001 : r + kRoom);
  };
  const auto lineClear = [&](Point2 p, Point2 q, Point2 meet) {
    const int n = std::max(1, static_cast<int>(Distance(p, q) / kStep));
    for (int i = 0; i <= n; ++i)
      if (!clear(Add(p, Sub(q, p), static_cast<double>(i) / n), meet)) return false;
    return true;
  };
  const double turn = toolLeft ? 1 : -1;  // the lead turns towards the tool's side
  const auto arcClear = [&](Point2 o, double radius, double from, double sweep, Point2 meet) {
    const int n = std::max(2, static_cast<int>(sweep * radius / kStep));
    for (int i = 0; i <= n; ++i)
      if (!clear(Add(o, Polar(from + turn * sweep * i / n), radius), meet)) return false;
    return true;
  };
  for (const Start& s : starts) {
    const Point2 n = toolLeft ? LeftOf(s.travel) : Point2{s.travel.y, -s.travel.x};
    const Point2 meet = Add(s.at, n, r);
    for (const double k : {1.02, 1.05, 1.1, 1.2, 1.4, 1.7, 2.0, 2.5, 3.0, 4.0}) {
      const double rho = k * r;
      const Point2 o = Add(s.at, n, rho);
      const double end = std::atan2(s.at.y - o.y, s.at.x - o.x);
      // The tool's centre runs inside the lead, a radius off it.
      const auto inner = [&](double angle) { return Add(o, Polar(angle), rho - r); };
      const auto leadIn = [&](double at, Point2 from) {
        double sweep = std::fmod(turn * (end - at), 2 * kPi);
        if (sweep < 0) sweep += 2 * kPi;
        if (sweep > 1.75 * kPi) return false;
        const Point2 p3 = Add(o, Polar(at), rho);
        if (Distance(from, p3) <= 1.01 * r) return false;
        if (!clear(inner(at), meet) || !lineClear(from, inner(at), meet)) return false;
        return arcClear(o, rho - r, at, sweep, meet);
      };
      const auto back = [&]() {
        if (!exitBack) return true;
        if (lineClear(meet, a, meet)) return true;
        // The lead-in mirrored about the normal, then back to a.
        const double outAt = std::atan2(s.at.y - o.y, s.at.x - o.x);
        for (const double sweep : {kPi / 6, kPi / 2}) {
          const double at = outAt + turn * sweep;
          if (arcClear(o, rho - r, outAt, sweep, meet) && lineClear(inner(at), a, meet))
            return true;
        }
        return false;
      };
      // Straight from a along a tangent of the lead.
      const double d = Distance(a, o);
      if (d > rho) {
        const double toA = std::atan2(a.y - o.y, a.x - o.x), gamma = std::acos(rho / d);
        for (const double at : {toA + gamma, toA - gamma}) {
          const Point2 p3 = Add(o, Polar(at), rho);
          const Point2 travel{-turn * std::sin(at), turn * std::cos(at)};
          if (Dot(travel, Sub(p3, a)) <= 0) continue;
          if (leadIn(at, a) && back()) return true;
        }
      }
      if (!feedFirst) continue;
      // After a feed to where a straight entry along the lead's tangent begins.
      for (const double leadTurn : {kPi / 6, kPi / 3, kPi / 2, 2 * kPi / 3, 5 * kPi / 6}) {
        const double at = end - turn * leadTurn;
        const Point2 p3 = Add(o, Polar(at), rho);
        const Point2 travel{-turn * std::sin(at), turn * std::cos(at)};
        for (const double entry : {1.2, 1.5, 2.0, 3.0}) {
          const Point2 x = Add(p3, travel, -entry * r);
          if (clear(x, meet) && lineClear(a, x, meet) && leadIn(at, x) && back()) return true;
        }
      }
    }
  }
  return false;
}

/// Points of the pieces every step along them (not within 0.05 mm of their ends, but for a
/// circle), with their travel directions: that of the pieces when forward, else reversed.
std::vector<Start> StartsAlong(const std::vector<WallPiece>& pieces, bool forward, double step) {
  std::vector<Start> out;
  for (const WallPiece& p : pieces) {
    const double length = PieceLength(p);
    const int n = std::max(2, static_cast<int>(length / step));
    for (int i = 0; i <= n; ++i) {
      const double u = static_cast<double>(i) / n;
      if ((u * length < 0.05 || (1 - u) * length < 0.05) && std::fabs(p.sweep) < 2 * kPi - 1e-9)
        continue;
      const Point2 t = PieceTangent(p, u);
      out.push_back({PieceAt(p, u), forward ? t : Point2{-t.x, -t.y}});
    }
  }
  return out;
}

/// How a sweep went.
struct Tally {
  int cases = 0, written = 0;
  std::map<std::string, int> refused;
  int roomy = 0;              // right side, at least 1 mm of room, the wall followable
  int roomyRefused = 0;       // of those, refused
  int roomyRefusedEntry = 0;  // of those, refused though an entry exists
  int outsideElement = 0;  // of the roomy, those whose foot lies beyond the picked element's ends
  int outsideAcross = 0;   // of those, put on one side of the picked piece and lying on the other
                           // side of the contour
  int outsideRefused = 0;  // of those beyond the ends, refused
};

class MillCompShop : public test::MillPathTest {
 protected:
  void SetUp() override {
    MillPathTest::SetUp();
    // The sample post's end mills, at their own numbers.
    const MillPostFile post = TheMillPost();
    const MillPostFile sample = SampleMillPost();
    TheMillPost() = post;
    for (int t = kFirstEndMill; t <= kLastEndMill; ++t)
      TheMillPost().tools[static_cast<std::size_t>(t - 1)] =
          sample.tools[static_cast<std::size_t>(t - 1)];
  }
  static double ToolRadius(int tool) {
    return TheMillPost().tools[static_cast<std::size_t>(tool - 1)].diameter / 2;
  }

  /// The pieces drawn as lines, arcs and circles, each piece's entity.
  std::vector<std::int32_t> Draw(const std::vector<WallPiece>& pieces) {
    // Points far round the shape, so that the whole of every arc lies in the view the trace
    // takes its elements from.
    d().AddPoint(true, -300, -300);
    d().AddPoint(true, 800, 700);
    std::vector<std::int32_t> entities;
    for (const WallPiece& p : pieces) {
      if (!p.arc) {
        entities.push_back(Line(p.a.x, p.a.y, p.b.x, p.b.y));
        continue;
      }
      const double radius = Radius(p);
      if (std::fabs(p.sweep) >= 2 * kPi - 1e-9) {
        entities.push_back(Circle(p.c.x, p.c.y, radius));
        continue;
      }
      const Point2 from = p.sweep > 0 ? p.a : p.b;
      const double start = std::atan2(from.y - p.c.y, from.x - p.c.x);
      entities.push_back(Arc(p.c.x, p.c.y, radius, start, start + std::fabs(p.sweep)));
    }
    // The trace takes the elements the window shows.
    w->ZoomExtents();
    w->Redraw(false);
    return entities;
  }

  /// Runs command on a fresh run with its switches, tool 1-based; the trace of the case.
  std::string Run(int command, int tool, std::int32_t entity, Point2 pick, Point2 approach,
                  bool turnLeft, bool toolLeft, bool rOut, bool leadOut) {
    RunContourCase(command, tool, entity, pick, approach, turnLeft, toolLeft, rOut, leadOut);
    char text[200];
    std::snprintf(text, sizeof text,
                  "tool %d, pick (%.4f, %.4f), approach (%.4f, %.4f), %s, %s, %s%s", tool, pick.x,
                  pick.y, approach.x, approach.y, turnLeft ? "turning left" : "turning right",
                  toolLeft ? "G41" : "G42", rOut ? "R" : "I J", leadOut ? ", lead-out" : "");
    return text;
  }

  /// The fixed case just run: refused with the one message and nothing written, or (message
  /// null) written and kept for rs274's judgement against the wall with the tool of radius r.
  void ExpectRefusedOrKeep(const char* message, const std::string& trace, const test::Wall& wall,
                           double r, bool rOut) {
    if (message) {
      EXPECT_EQ(Messages(), std::vector<std::string>{message});
      EXPECT_TRUE(WorkLines().empty());
      return;
    }
    if (TheCamRunState().OperationCount != 1) {
      ADD_FAILURE() << "not written: " << ::testing::PrintToString(Messages());
      return;
    }
    Keep(trace, std::make_shared<const test::WallJudge>(wall, r), rOut);
  }

  /// Settles the sweep's case just run. Written: it must be on the tool's side (rightSide), put
  /// down off the wall (clearance from it) and on a wall the control follows, and it is kept for
  /// rs274's judgement; nothing is returned. Refused: nothing written and one message, counted
  /// and returned (a failure, and nothing returned, for any other count).
  std::optional<std::string> Settle(Tally& tally, const std::string& trace, bool rightSide,
                                    double clearance, double r, const Fit& fit,
                                    std::shared_ptr<const test::WallJudge> judge, bool rOut) {
    if (TheCamRunState().OperationCount == 1) {
      ++tally.written;
      EXPECT_TRUE(rightSide) << "written with the tool on the far side or in the part";
      EXPECT_GT(clearance, r) << "written with the tool put down on the wall";
      EXPECT_FALSE(fit.tight) << "written though the control cannot follow the wall";
      Keep(trace, judge, rOut);
      return std::nullopt;
    }
    const std::vector<std::string> m = Messages();
    EXPECT_TRUE(WorkLines().empty());
    if (m.size() != 1) {
      ADD_FAILURE() << "refused with " << ::testing::PrintToString(m);
      return std::nullopt;
    }
    ++tally.refused[m.front()];
    return m.front();
  }

  /// The operation just run, kept for rs274's judgement (JudgeKept) when it was written.
  void Keep(const std::string& trace, std::shared_ptr<const test::WallJudge> judge, bool rOut) {
    // The centre an R word gives moves with the rounding of the arc's ends, the more the larger
    // the arc.
    double largest = 0;
    for (const WallPiece& p : judge->wall().pieces)
      if (p.arc) largest = std::max(largest, Radius(p));
    KeepForJudgement(trace, std::move(judge), rOut ? 0.05 + 0.001 * largest : 0.001);
  }

  /// The sweep's seed: ORVEL_COMP_SWEEP_SEED when set, else the given one; printed.
  static unsigned Seed(unsigned fallback) {
    const char* text = std::getenv("ORVEL_COMP_SWEEP_SEED");
    const unsigned seed = text ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : fallback;
    std::cout << "seed " << seed << "\n";
    return seed;
  }
  /// The sweep's number of cases: ORVEL_COMP_SWEEP_CASES when set (a longer run by hand).
  static int Cases(int fallback) {
    const char* text = std::getenv("ORVEL_COMP_SWEEP_CASES");
    return text ? std::atoi(text) : fallback;
  }

  static void Print(const char* what, const Tally& t) {
    std::cout << what << ": cases " << t.cases << ", written " << t.written;
    for (const auto& [m, c] : t.refused) std::cout << ", " << m << " " << c;
    std::cout << "; right side with room " << t.roomy << ", refused " << t.roomyRefused
              << ", of them with an entry " << t.roomyRefusedEntry << " ("
              << (t.roomy ? 100.0 * t.roomyRefusedEntry / t.roomy : 0.0) << "%)"
              << "; beyond the picked element's ends " << t.outsideElement << " (across "
              << t.outsideAcross << "), refused " << t.outsideRefused << "\n";
  }
};

std::string Describe(const std::vector<WallPiece>& pieces) {
  std::string out;
  char text[200];
  for (const WallPiece& p : pieces) {
    std::snprintf(text, sizeof text, "[%s (%.10f, %.10f) -> (%.10f, %.10f)", p.arc ? "arc" : "line",
                  p.a.x, p.a.y, p.b.x, p.b.y);
    out += text;
    if (p.arc) {
      std::snprintf(text, sizeof text, " about (%.10f, %.10f) sweep %.12f", p.c.x, p.c.y, p.sweep);
      out += text;
    }
    out += "] ";
  }
  return out;
}

/// An approach is drawn this much (mm) farther than a tool radius from the wall at least to count
/// as one with room.
constexpr double kRoom = 1;

/// The pocket 80 × 60 about (0, 0) with its corners rounded by fillet.
std::vector<WallPiece> RoundedPocket(double fillet) {
  return Outline(
      {{{-40, -30}, fillet}, {{40, -30}, fillet}, {{40, 30}, fillet}, {{-40, 30}, fillet}});
}

// An arc the tool runs inside is cut only when the program's own rounded words make it larger
// than the tool, by a margin the control's rounding cannot take away: a pocket 80 × 60 whose
// corner fillets are the tool's radius is refused with "工具が干渉します。" however it is turned,
// and so is one a hair larger than the tool that three decimals round down to it; one larger by
// more is written and cut whole. Judged on the radius as drawn, such a pocket would be written
// at some turns (rs274 then stops with "Tool radius not less than arc radius with comp") and
// refused at others: the decision would hang on the last bit of the fillet's radius.
TEST_F(MillCompShop, AFilletNoLargerThanTheToolIsRefusedHoweverTurnedOrRounded) {
  ORVEL_NEED_RS274();
  struct Case {
    int tool;
    double fillet, degrees;
    bool written;
  };
  const Case cases[] = {
      {39, 8, 0, false},      {39, 8, 17, false},   {39, 8, 33.3, false}, {39, 8, 45, false},
      {36, 4, 0, false},      {36, 4, 45, false},   {36, 4, 61, false},   {38, 6, 61, false},
      {36, 4.0005, 0, false}, {39, 8.01, 17, true}, {36, 4.01, 61, true}, {38, 6.005, 33.3, true},
  };
  for (const Case& c : cases) {
    const std::vector<WallPiece> pieces =
        Placed(RoundedPocket(c.fillet), c.degrees * kPi / 180, {250, 180});
    d().SetCount(0);
    const std::vector<std::int32_t> entities = Draw(pieces);
    // From the pocket's centre, its bottom side picked.
    const bool rOut = c.tool == 36;
    const std::string trace = Run(kCompContourMill, c.tool, entities[1], PieceAt(pieces[1], 0.5),
                                  {250, 180}, true, true, rOut, false);
    SCOPED_TRACE(trace);
    ExpectRefusedOrKeep(c.written ? nullptr : kInterferes, trace, {pieces, false},
                        ToolRadius(c.tool), rOut);
  }
  JudgeKept();
}

// A line the compensated tool cannot follow, because the inside corners at its ends take all
// of it, is refused with "工具が干渉します。" before anything is written: a pocket's 45° chamfer
// of 6.2 mm for a 16 mm tool (the corners take 6.63 mm), and in an L-pocket with an inner
// fillet R13.88 a line of 9.46 mm between the outer corner and the fillet for a 20 mm tool (the
// corner takes 10 mm). A little longer, each is written and cut whole. Written, the short ones
// would stop rs274 with "Straight feed in concave corner cannot be reached by the tool without
// gouging".
TEST_F(MillCompShop, ALineTheInsideCornersTakeWholeIsRefused) {
  ORVEL_NEED_RS274();
  const auto chamfered = [](double chamfer) {
    return Outline({{{-40, -30}, 0, chamfer}, {{40, -30}}, {{40, 30}}, {{-40, 30}}});
  };
  // The L 120 × 100 less its top right corner, the line before the inner fillet `line` long.
  const auto ell = [](double line) {
    const double fillet = 13.88, a = line + fillet, b = 40;
    return Outline({{{-60, -50}},
                    {{60, -50}},
                    {{60, 50 - b}},
                    {{60 - a, 50 - b}, fillet},
                    {{60 - a, 50}},
                    {{-60, 50}}});
  };
  struct Case {
    const char* name;
    std::vector<WallPiece> shape;
    int tool;
    bool written;
  };
  const Case cases[] = {
      {"chamfer 6.2, 16 mm tool", chamfered(6.2), 39, false},
      {"chamfer 7, 16 mm tool", chamfered(7), 39, true},
      {"line 9.46 before the fillet, 20 mm tool", ell(9.46), 40, false},
      {"line 10.5 before the fillet, 20 mm tool", ell(10.5), 40, true},
  };
  for (const Case& c : cases) {
    for (const double degrees : {0.0, 28.0}) {
      const std::vector<WallPiece> pieces = Placed(c.shape, degrees * kPi / 180, {250, 180});
      d().SetCount(0);
      const std::vector<std::int32_t> entities = Draw(pieces);
      // From inside, the longest side picked.
      const std::size_t k =
          static_cast<std::size_t>(std::max_element(pieces.begin(), pieces.end(),
                                                    [](const WallPiece& u, const WallPiece& v) {
                                                      return PieceLength(u) < PieceLength(v);
                                                    }) -
                                   pieces.begin());
      const Point2 pick = PieceAt(pieces[k], 0.5);
      const Point2 approach = Add(pick, LeftOf(PieceTangent(pieces[k], 0.5)), 25);
      const std::string trace =
          std::string(c.name) + ": " +
          Run(kCompContourMill, c.tool, entities[k], pick, approach, true, true, false, true);
      SCOPED_TRACE(trace);
      ExpectRefusedOrKeep(c.written ? nullptr : kInterferes, trace, {pieces, false},
                          ToolRadius(c.tool), false);
    }
  }
  JudgeKept();
}

// A hole of under two tool diameters is cut wherever an entry exists: a plain feed to the far
// side of the hole, then the compensated line onto a lead arc just over the tool radius, the
// hole whole under rs274, from its centre and off it, either turn. Only a hole too small for
// any such entry is refused, with "工具が干渉します。": here holes of 1.75 to 1.9 tool
// diameters are cut and one of 1.6 is refused.
TEST_F(MillCompShop, AHoleOfUnderTwoToolDiametersIsEnteredWhereAnEntryExists) {
  ORVEL_NEED_RS274();
  constexpr int kTool = 37;  // a 10 mm end mill
  struct Case {
    double diameters;  // the hole's, in tool diameters
    bool written;
  };
  const Case cases[] = {{1.6, false}, {1.75, true}, {1.8, true}, {1.9, true}};
  for (const Case& c : cases) {
    const double radius = c.diameters * 5;
    for (const Point2 off : {Point2{0, 0}, Point2{1.2, -0.7}}) {
      for (const bool turnLeft : {true, false}) {
        d().SetCount(0);
        const std::vector<WallPiece> pieces{ArcPiece({250, 180}, radius, 0, 2 * kPi)};
        const std::vector<std::int32_t> entities = Draw(pieces);
        const Point2 approach = Add({250, 180}, off);
        const std::string trace = Run(kCompContourMill, kTool, entities[0], {250 + radius, 180},
                                      approach, turnLeft, turnLeft, !turnLeft, turnLeft);
        SCOPED_TRACE(std::to_string(c.diameters) + " tool diameters, " + trace);
        ExpectRefusedOrKeep(c.written ? nullptr : kInterferes, trace, {pieces, false}, 5,
                            !turnLeft);
        if (!c.written) continue;
        // The feed to the far side comes before the compensation.
        const std::vector<std::string> b = Bodies();
        const auto entry = std::find_if(b.begin(), b.end(), [](const std::string& l) {
          return l.rfind("$G41", 0) == 0 || l.rfind("$G42", 0) == 0;
        });
        ASSERT_NE(entry, b.end());
        EXPECT_EQ((entry - 1)->rfind("$G01X", 0), 0u) << *(entry - 1);
      }
    }
  }
  JudgeKept();
}

// An arc of about half a turn written with an R word leaves its centre to the rounding of its
// ends: a slot's half-circle ends are written as two quarter turns each, and the slot is cut
// whole under rs274. Written as one R-word arc, an end gets a centre the controller puts 0.1 mm
// off the drawn one, and the tool cuts that far past the wall.
TEST_F(MillCompShop, ASlotWrittenWithRWordsHasItsEndsInQuarterTurns) {
  ORVEL_NEED_RS274();
  const std::vector<WallPiece> slot{
      LinePiece({220, 170}, {280, 170}), ArcPiece({280, 179.8765}, 9.8765, -kPi / 2, kPi),
      LinePiece({280, 189.753}, {220, 189.753}), ArcPiece({220, 179.8765}, 9.8765, kPi / 2, kPi)};
  for (const bool inside : {true, false}) {
    d().SetCount(0);
    const std::vector<std::int32_t> entities = Draw(slot);
    const Point2 approach = inside ? Point2{250, 179.8765} : Point2{250, 150};
    const std::string trace =
        Run(kCompContourMill, 37, entities[0], {250, 170}, approach, true, true, true, false);
    SCOPED_TRACE(trace);
    const std::vector<std::string> b = Bodies();
    EXPECT_EQ(
        std::count_if(b.begin(), b.end(),
                      [](const std::string& l) { return l.find("R9.87") != std::string::npos; }),
        4)
        << ::testing::PrintToString(b);
    ExpectRefusedOrKeep(nullptr, trace, {slot, !inside}, 5, true);
  }
  JudgeKept();
}

// An open chain (100,80) -> (160,80) -> (160,130), the part below it and to its right, going on
// beyond its ends, is entered from points beside its start with room: the tool feeds first to
// where a compensated line along a lead arc's tangent begins, clear of the chain's line, and
// cuts the chain whole under rs274. A point on the chain's line behind its start is refused:
// the tool put down there would cut a radius deep into the part beyond the start.
TEST_F(MillCompShop, AnOpenChainIsEnteredFromBesideItsStart) {
  ORVEL_NEED_RS274();
  const std::vector<WallPiece> chain{LinePiece({100, 80}, {160, 80}),
                                     LinePiece({160, 80}, {160, 130})};
  struct Case {
    int tool;
    Point2 approach;
    const char* message;  // nullptr: written
  };
  const Case cases[] = {
      {37, {100, 90}, nullptr},
      {37, {95, 86}, nullptr},
      {35, {100, 88}, nullptr},
      {37, {90, 80}, kChangeApproach},
  };
  for (const Case& c : cases) {
    d().SetCount(0);
    const std::vector<std::int32_t> entities = Draw(chain);
    const std::string trace = Run(kCompOpenContourMill, c.tool, entities[0], {110, 80}, c.approach,
                                  true, true, false, false);
    SCOPED_TRACE(trace);
    ExpectRefusedOrKeep(c.message, trace, test::Wall::OpenChain(chain, true, 150),
                        ToolRadius(c.tool), false);
  }
  JudgeKept();
}

/// The pocket 80 x 60 about (250, 180) whose R10 corners meet its sides bend radians short of
/// tangent.
std::vector<WallPiece> KinkedPocket(double bend) {
  return KinkedRectangleOutline({{{290, 150}, {290, 210}, {210, 210}, {210, 150}}}, 10, bend);
}

// At a corner that turns towards the tool by less than the control's tangent tolerance, the
// control runs the next element from where the last one's offset ended: into an arc the tool runs
// inside, that start lies nearer the wall the more the tool fills the arc. Such a join is judged
// as the control cuts it: a pocket whose R10.3 corners meet the sides 0.03 radians short of
// tangent is refused with "工具が干渉します。" for a 16 mm tool (0.016 mm into the wall), and
// written for a 10 mm tool and at 0.01 radians, and cut within 0.01 mm of the wall under rs274.
// Written, the 16 mm tool would cut 0.016 mm past the wall at every corner.
TEST_F(MillCompShop, ANearTangentConcaveJoinIsJudgedAsTheControlCutsIt) {
  ORVEL_NEED_RS274();
  struct Case {
    double bend;
    int tool;
    bool refused;
  };
  const Case cases[] = {{0.03, 39, true}, {0.03, 37, false}, {0.01, 39, false}, {0, 39, false}};
  for (const Case& c : cases) {
    for (const bool turnLeft : {true, false}) {
      d().SetCount(0);
      const std::vector<WallPiece> pieces = KinkedPocket(c.bend);
      const std::vector<std::int32_t> entities = Draw(pieces);
      const std::string trace = Run(kCompContourMill, c.tool, entities[1], {250, 150}, {250, 175}, turnLeft, turnLeft,
                                    false, false);
      SCOPED_TRACE(std::to_string(c.bend) + " rad: " + trace);
      ExpectRefusedOrKeep(c.refused ? kInterferes : nullptr, trace, {pieces, false}, ToolRadius(c.tool), false);
    }
  }
  JudgeKept();
}

// A compensated start is not put so near a joint that a piece of an element shorter than
// 0.1 mm is left between them: a pocket of four R3.2 corners meeting its sides 0.007 rad short of
// tangent, a 4 mm tool turning right with G42, approached where the start would be moved to
// 0.027 mm past a corner, is cut whole and rs274 follows it with the compensation on. A wall
// ending with an arc of 0.027 mm would stop rs274 at the exit with "Arc move in concave corner
// cannot be reached by the tool without gouging".
TEST_F(MillCompShop, AStartNearAJointLeavesNoPieceTooShortForTheControl) {
  ORVEL_NEED_RS274();
  const std::vector<WallPiece> pieces{
      {{254.8266150798, 199.9344390184}, {252.3289720276, 203.6107497091}, true, {251.7147370125, 200.5068552526}, 1.557340831191},
      LinePiece({252.3289720276, 203.6107497091}, {243.8405682526, 205.2312683020}),
      {{243.8405682526, 205.2312683020}, {240.1642575619, 202.7336252498}, true, {243.2681520184, 202.1193902347}, 1.557340831191},
      LinePiece({240.1642575619, 202.7336252498}, {236.7423859029, 184.8095925144}),
      {{236.7423859029, 184.8095925144}, {239.2400289551, 181.1332818237}, true, {239.8542639702, 184.2371762802}, 1.557340831191},
      LinePiece({239.2400289551, 181.1332818237}, {247.7284327301, 179.5127632308}),
      {{247.7284327301, 179.5127632308}, {251.4047434208, 182.0104062830}, true, {248.3008489643, 182.6246412981}, 1.557340831191},
      LinePiece({251.4047434208, 182.0104062830}, {254.8266150798, 199.9344390184})};
  for (const bool leadOut : {false, true}) {
    d().SetCount(0);
    const std::vector<std::int32_t> entities = Draw(pieces);
    const std::string trace =
        Run(kCompContourMill, 33, entities[2], {242.1818, 205.0911}, {244.3006, 199.2949}, false, false, false, leadOut);
    SCOPED_TRACE(trace);
    ExpectRefusedOrKeep(nullptr, trace, {pieces, false}, ToolRadius(33), false);
  }
  JudgeKept();
}

// Where the way onto the wall begins away from the approach point, the tool goes there at the
// approach height and down there: the program knows nothing of what lies between, and a feed at
// the cutting depth may run through the part (a boss inside a pocket, the wall of the pocket).
// Every move below the surface before the compensation starts stays within 1.2 tool radii of the
// approach point: the tool never feeds at depth from the approach point to where the entry line
// begins.
TEST_F(MillCompShop, TheToolFeedsAtDepthBeforeTheCompensationOnlyBesideTheApproachPoint) {
  ORVEL_NEED_RS274();
  const std::vector<WallPiece> chain{LinePiece({100, 80}, {160, 80}), LinePiece({160, 80}, {160, 130})};
  struct Case {
    int tool;
    Point2 approach;
  };
  const Case cases[] = {{37, {100, 90}}, {37, {95, 86}}, {35, {100, 88}}};
  for (const Case& c : cases) {
    d().SetCount(0);
    const std::vector<std::int32_t> entities = Draw(chain);
    const std::string trace = Run(kCompOpenContourMill, c.tool, entities[0], {110, 80}, c.approach, true, true, false, false);
    SCOPED_TRACE(trace);
    ASSERT_EQ(TheCamRunState().OperationCount, 1) << ::testing::PrintToString(Messages());
    const double r = ToolRadius(c.tool);
    // The program as rs274 reads it with the compensation words taken out: up to the move
    // that turns it on, the tool centre where the program puts it.
    const std::vector<std::string> b = Bodies();
    const auto entry = std::find_if(b.begin(), b.end(), [](const std::string& l) {
      return l.rfind("$G41", 0) == 0 || l.rfind("$G42", 0) == 0;
    });
    ASSERT_NE(entry, b.end());
    std::string before;
    for (auto it = b.begin(); it != entry; ++it)
      if (!it->empty() && (*it)[0] != kMarkToolChange) before += it->substr(1) + "\n";
    std::string error;
    const auto moves = nccheck::Rs274Moves(nccheck::PrepareForRs274(before), error, nccheck::MillToolTable());
    ASSERT_TRUE(moves) << error;
    double x = c.approach.x, y = c.approach.y, z = 1e9;
    for (const nccheck::Move& m : *moves) {
      if (z < 0 && m.z < 0) {
        EXPECT_LE(Distance({m.x, m.y}, c.approach), 1.2 * r) << "fed at depth to (" << m.x << ", " << m.y << ")";
        EXPECT_LE(Distance({x, y}, c.approach), 1.2 * r);
      }
      x = m.x;
      y = m.y;
      z = m.z;
    }
    ExpectRefusedOrKeep(nullptr, trace, test::Wall::OpenChain(chain, true, 150), r, false);
  }
  JudgeKept();
}

// A point whose foot lies beyond the picked element's ends is entered onto the nearest point of
// that element (an end) or along the contour from there, on the side of the contour the point
// lies on, and the wall is cut whole under rs274: a boss 50 x 42 whose right side bows in on an
// arc R41.5, approached beside the arc's span from above right, from beyond the arc's centre and
// beside the bottom line beyond its end (above that line's continuation, so the trace first
// runs the contour the wrong way round), and a pocket's corner fillet approached from the
// pocket's middle. A point with the tool on the other side of the contour, or within a tool
// radius of the element's end, is refused with "アプローチ点 を 変更して下さい。".
TEST_F(MillCompShop, APointBesideThePickedElementsEndsIsEnteredOntoItsNearestPoint) {
  ORVEL_NEED_RS274();
  constexpr int kTool = 36;  // an 8 mm end mill
  const double bow = 41.5, half = std::asin(21 / bow);
  const Point2 bowCentre{25 + bow * std::cos(half), 0};
  const std::vector<WallPiece> boss{
      LinePiece({-25, -21}, {25, -21}),
      ArcPiece(bowCentre, bow, std::atan2(-21.0, 25 - bowCentre.x), -2 * half),
      LinePiece({25, 21}, {-25, 21}), LinePiece({-25, 21}, {-25, -21})};
  struct Case {
    const char* name;
    bool pocket;
    std::size_t picked;
    Point2 approach;  // in the shape's own frame
    bool turnLeft;
    bool farSide;         // the compensation keeps the tool on the other side than the turn
    const char* message;  // nullptr: written
  };
  const Case cases[] = {
      {"boss, the bowed side from above right", false, 1, {55, 35}, false, false, nullptr},
      {"boss, the bowed side from above right", false, 1, {55, 35}, true, false, nullptr},
      {"boss, the bowed side from beyond its centre", false, 1, {64, 0}, false, false, nullptr},
      {"boss, the bottom side from below right", false, 0, {40, -35}, true, false, nullptr},
      {"boss, the bottom side from the right", false, 0, {45, -10}, false, false, nullptr},
      {"pocket, a corner fillet from the middle", true, 4, {20, 10}, true, false, nullptr},
      {"pocket, a corner fillet from the middle", true, 4, {20, 10}, false, false, nullptr},
      {"boss, the tool on the far side", false, 1, {55, 35}, false, true, kChangeApproach},
      {"boss, within a tool radius of the corner", false, 1, {26.5, 23}, false, false, kTooNear},
  };
  int n = 0;
  for (const Case& c : cases) {
    for (const double degrees : {0.0, 28.0}) {
      // R words and I J, with and without the lead-out, in turn.
      const bool rOut = n % 2 == 0, leadOut = n % 3 == 0;
      ++n;
      const double angle = degrees * kPi / 180;
      const Point2 at{250, 180};
      const std::vector<WallPiece> pieces = Placed(c.pocket ? RoundedPocket(6) : boss, angle, at);
      d().SetCount(0);
      const std::vector<std::int32_t> entities = Draw(pieces);
      const Point2 approach = Placed({LinePiece(c.approach, c.approach)}, angle, at).front().a;
      const std::string trace =
          std::string(c.name) + ", turned " + std::to_string(degrees) + ": " +
          Run(kCompContourMill, kTool, entities[c.picked], PieceAt(pieces[c.picked], 0.5), approach,
              c.turnLeft, c.turnLeft != c.farSide, rOut, leadOut);
      SCOPED_TRACE(trace);
      ASSERT_FALSE(CanApproachEntity(*w, entities[c.picked], approach))
          << "the foot lies within the element";
      ExpectRefusedOrKeep(c.message, trace, {pieces, !c.pocket}, ToolRadius(kTool), rOut);
    }
  }
  JudgeKept();
}

// After "輪郭が切れています。" the compensated contour command asks again for its own element,
// with its own prompt, lines, circles and arcs, not the plain contour command's prompt. A hole
// smaller than the tool is the tool's interference wherever the approach point lies in it,
// never "アプローチ位置 が 近すぎます。", which would send the user moving the point in vain.
TEST_F(MillCompShop, TheCompensatedCommandKeepsItsPromptAndNamesTheToolForATooSmallHole) {
  d().SetCount(0);
  const std::vector<std::int32_t> open =
      Draw({LinePiece({200, 100}, {260, 100}), LinePiece({260, 100}, {260, 140})});
  Run(kCompContourMill, 37, open[0], {230, 100}, {230, 120}, true, true, false, false);
  EXPECT_EQ(Messages(), std::vector<std::string>{"輪郭が切れています。"});
  EXPECT_EQ(w->prompt(), "輪郭補正付き加工要素を選択して下さい");
  EXPECT_EQ(w->pickMask(), kMillElementMask);
  EXPECT_EQ(w->inputFlags(), 0);
  EXPECT_EQ(w->session().step, 3);

  for (const Point2 approach : {Point2{250, 180}, Point2{251.5, 179}}) {
    d().SetCount(0);
    const std::vector<std::int32_t> hole = Draw({ArcPiece({250, 180}, 3, 0, 2 * kPi)});
    Run(kCompContourMill, 37, hole[0], {253, 180}, approach, true, true, false, false);
    EXPECT_EQ(Messages(), std::vector<std::string>{kInterferes});
    EXPECT_TRUE(WorkLines().empty());
  }
}

/// A dumbbell pocket: two round ends of radius end about left and right joined by a straight
/// neck of the given width, counter-clockwise from the left end's top.
std::vector<WallPiece> Dumbbell(Point2 left, Point2 right, double end, double neck) {
  const double at = std::asin(neck / 2 / end), x = end * std::cos(at);
  return {ArcPiece(left, end, at, 2 * kPi - 2 * at), LinePiece({left.x + x, left.y - neck / 2}, {right.x - x, right.y - neck / 2}),
          ArcPiece(right, end, kPi + at, 2 * kPi - 2 * at),
          LinePiece({right.x - x, right.y + neck / 2}, {left.x + x, left.y + neck / 2})};
}

// Where no lead from the approach point reaches the picked element without crossing the part,
// the contour is entered by the nearest element one does reach, and cut whole from there.
TEST_F(MillCompShop, AnApproachWithNoEntryOntoThePickedElementEntersByAnotherElement) {
  ORVEL_NEED_RS274();
  constexpr int kTool = 37;
  // A dumbbell pocket, the point in the middle of its neck, its lower side picked.
  const std::vector<WallPiece> pocket =
      Dumbbell({220.0276414171, 198.4957880844}, {269.9259990318, 198.4957880844}, 13.2895743694, 10.0120323351);
  const Point2 approach{244.9768, 198.4958};
  d().SetCount(0);
  const std::vector<std::int32_t> entities = Draw(pocket);
  const std::string trace = "dumbbell from its neck: " + Run(kCompContourMill, kTool, entities[1],
                                                              PieceAt(pocket[1], 0.5), approach, false,
                                                              false, false, true);
  SCOPED_TRACE(trace);
  ExpectRefusedOrKeep(nullptr, trace, {pocket, false}, ToolRadius(kTool), false);
  JudgeKept();
}

/// A bow-tie pocket: two triangles 80 wide and 60 high about (140, 100) whose tips meet in a
/// neck of the given width.
std::vector<WallPiece> BowTie(double neck) {
  const Point2 p[6] = {{100, 70}, {140, 100 - neck / 2}, {180, 70}, {180, 130}, {140, 100 + neck / 2}, {100, 130}};
  std::vector<WallPiece> pieces;
  for (int i = 0; i < 6; ++i) pieces.push_back(LinePiece(p[i], p[(i + 1) % 6]));
  return pieces;
}

/// The pieces turned by angle about c.
std::vector<WallPiece> TurnedAbout(const std::vector<WallPiece>& pieces, double angle, Point2 c) {
  std::vector<WallPiece> out = Placed(pieces, angle, {0, 0});
  const Point2 moved{c.x - (c.x * std::cos(angle) - c.y * std::sin(angle)),
                     c.y - (c.x * std::sin(angle) + c.y * std::cos(angle))};
  for (WallPiece& p : out) {
    p.a = Add(p.a, moved);
    p.b = Add(p.b, moved);
    p.c = Add(p.c, moved);
  }
  return out;
}

/// A dumbbell: two round ends joined by a neck from 2 mm narrower than the tool to 2 mm wider.
Shape DumbbellShape(std::mt19937& random, double d) {
  const double end = Uniform(random, 1.2, 3) * d;
  const double neck = std::clamp(d + Uniform(random, -2, 2), 0.2, 1.6 * end);
  const double half = end + Uniform(random, 0.5, 3) * d;
  return {"dumbbell", Dumbbell({-half, 0}, {half, 0}, end, neck)};
}

/// A bow-tie: two triangles whose tips meet in a neck from 2 mm narrower than the tool to 2 mm
/// wider.
Shape BowTieShape(std::mt19937& random, double d) {
  const double w = Uniform(random, 3, 8) * d, h = Uniform(random, 3, 6) * d;
  const double neck = std::max(0.2, d + Uniform(random, -2, 2));
  const Point2 p[6] = {{-w, -h / 2}, {0, -neck / 2}, {w, -h / 2}, {w, h / 2}, {0, neck / 2}, {-w, h / 2}};
  std::vector<WallPiece> pieces;
  for (int i = 0; i < 6; ++i) pieces.push_back(LinePiece(p[i], p[(i + 1) % 6]));
  return {"bow-tie", pieces};
}

/// A blob of arcs: lobes of radius a on a ring, each joined to the next by a concave arc of
/// radius b tangent to both, counter-clockwise; the pinch between two lobes may be narrower than
/// the tool.
Shape Blob(std::mt19937& random, double d) {
  const int lobes = 3 + static_cast<int>(random() % 6);
  const double ring = Uniform(random, 1.5, 4) * d, half = std::numbers::pi / lobes;
  const double a = std::max(Uniform(random, 0.3, 1.2) * ring * std::sin(half), 0.3 * d);
  // The concave arcs' centres lie outside between the lobes.
  const double b = std::max(Uniform(random, 0.3, 2) * d, ring * std::sin(half) - a + 0.2 * d);
  const double out = ring * std::cos(half) + std::sqrt((a + b) * (a + b) - ring * ring * std::sin(half) * std::sin(half));
  std::vector<WallPiece> pieces;
  for (int i = 0; i < lobes; ++i) {
    const Point2 c = Add({0, 0}, Polar(2 * half * i), ring);
    const Point2 before = Add({0, 0}, Polar(2 * half * i - half), out), after = Add({0, 0}, Polar(2 * half * i + half), out);
    const double from = std::atan2(before.y - c.y, before.x - c.x), to = std::atan2(after.y - c.y, after.x - c.x);
    double sweep = std::fmod(to - from, 2 * kPi);
    if (sweep <= 0) sweep += 2 * kPi;
    pieces.push_back(ArcPiece(c, a, from, sweep));
    // The concave arc about after, clockwise from this lobe to the next.
    const Point2 next = Add({0, 0}, Polar(2 * half * (i + 1)), ring);
    const double s0 = std::atan2(c.y - after.y, c.x - after.x), s1 = std::atan2(next.y - after.y, next.x - after.x);
    double turn = std::fmod(s0 - s1, 2 * kPi);
    if (turn <= 0) turn += 2 * kPi;
    pieces.push_back(ArcPiece(after, b, s0, -turn));
  }
  return {"blob", pieces};
}

// A pocket whose neck is narrower than the tool is refused with "工具が干渉します。" by every
// command that runs the tool along it: the tool following one wall of the neck would cut into
// the other, though every corner it meets on the way is one it can cut. A neck wider than the
// tool by a hair is cut whole. Dumbbells of two R15 ends 60 apart and bow-ties of two triangles,
// turned, cut with the offset contour and with compensation on either side from inside one end.
// Written, such a pocket would have the tool cut 2r less the neck into the far wall.
TEST_F(MillCompShop, ANeckNarrowerThanTheToolIsRefusedByEveryContourCommand) {
  ORVEL_NEED_RS274();
  struct Case {
    const char* shape;
    int tool;  // 37: a 10 mm end mill, 36: 8 mm
    double neck;
    double degrees;
    int command;
    bool turnLeft;
    bool toolLeft;
    bool refused;
  };
  const Case cases[] = {
      {"dumbbell", 37, 8, 0, kCompContourMill, true, true, true},
      {"dumbbell", 37, 9.5, 29.999, kCompContourMill, false, false, true},
      {"dumbbell", 37, 9.95, 89.9, kCompContourMill, true, true, true},
      {"dumbbell", 37, 9.95, 7.3, kCompContourMill, false, false, true},
      {"dumbbell", 37, 10.05, 0, kCompContourMill, true, true, false},
      {"dumbbell", 37, 10.05, 29.999, kCompContourMill, false, false, false},
      {"dumbbell", 37, 12, 89.9, kCompContourMill, true, true, false},
      {"dumbbell", 36, 6, 7.3, kCompContourMill, false, false, true},
      {"dumbbell", 36, 7.9, 0, kCompContourMill, true, true, true},
      {"dumbbell", 36, 8.1, 0, kCompContourMill, true, true, false},
      {"dumbbell", 37, 8, 0, kContourMill, true, true, true},
      {"dumbbell", 37, 9.95, 29.999, kContourMill, false, false, true},
      {"dumbbell", 37, 9.5, 89.9, kContourMill, true, true, true},
      {"dumbbell", 37, 10.05, 7.3, kContourMill, false, false, false},
      {"dumbbell", 37, 12, 0, kContourMill, true, true, false},
      {"bow-tie", 37, 0.5, 0, kCompContourMill, true, true, true},
      {"bow-tie", 37, 3, 29.999, kCompContourMill, false, false, true},
      {"bow-tie", 37, 3, 0, kContourMill, true, true, true},
      {"bow-tie", 37, 0.5, 89.9, kContourMill, false, false, true},
      {"bow-tie", 37, 12, 7.3, kCompContourMill, true, true, false},
      {"bow-tie", 37, 12, 0, kContourMill, false, false, false},
  };
  for (const Case& c : cases) {
    const bool dumbbell = std::string(c.shape) == "dumbbell";
    const Point2 middle = dumbbell ? Point2{150, 100} : Point2{140, 100};
    const double angle = c.degrees * kPi / 180;
    const std::vector<WallPiece> pieces =
        TurnedAbout(dumbbell ? Dumbbell({120, 100}, {180, 100}, 15, c.neck) : BowTie(c.neck), angle, middle);
    d().SetCount(0);
    const std::vector<std::int32_t> entities = Draw(pieces);
    // From inside the left end: beside its round end, or the triangle's left side.
    const Point2 turn{std::cos(angle), std::sin(angle)};
    const auto placed = [&](Point2 p) {
      const Point2 v = Sub(p, middle);
      return Add(middle, {v.x * turn.x - v.y * turn.y, v.x * turn.y + v.y * turn.x});
    };
    const std::size_t k = dumbbell ? 0 : 5;
    const Point2 pick = dumbbell ? placed({105, 100}) : placed({100, 110});
    const Point2 approach = dumbbell ? placed({118, 100}) : placed({112, 100});
    const std::string trace = std::string(c.shape) + " neck " + std::to_string(c.neck) + " turned " +
                              std::to_string(c.degrees) + ": " +
                              Run(c.command, c.tool, entities[k], pick, approach, c.turnLeft, c.toolLeft, false, false);
    SCOPED_TRACE(trace);
    ExpectRefusedOrKeep(c.refused ? kInterferes : nullptr, trace, {pieces, false}, ToolRadius(c.tool), false);
  }
  JudgeKept();
}

// Closed shop shapes. Every written program cuts the whole wall and nothing past it under rs274;
// a refusal says why: "工具が干渉します。" only where the control cannot follow the wall on the
// tool's side or no entry fits a hole, "アプローチ位置 が 近すぎます。" only within a tool radius
// of the start, "アプローチ点 を 変更して下さい。" only where the tool would go down in the part,
// on the far side of the contour or too near the wall, or where no entry exists; of the approaches
// on the tool's side with room and a wall the tool can follow, at most 2% are refused where an
// entry exists.
TEST_F(MillCompShop, ClosedShapesAreCutWholeOrRefusedForTheirReason) {
  ORVEL_NEED_RS274();
  std::mt19937 random(Seed(2611));
  const int count = Cases(240);
  Tally tally;
  using Maker = Shape (*)(std::mt19937&, double);
  const Maker makers[] = {RoundedRectangle, Slot,        LShape, ArcsAndChamfer,  Keyhole,
                          Round,            DumbbellShape, BowTieShape, Blob, KinkedRectangle};
  for (int n = 0; n < count; ++n) {
    const int tool =
        kFirstEndMill + static_cast<int>(random() % (kLastEndMill - kFirstEndMill + 1));
    const double r = ToolRadius(tool);
    const Shape shape = makers[random() % std::size(makers)](random, 2 * r);
    const double angle = random() % 2 == 0 ? 0 : Uniform(random, 0, 2 * kPi);
    const Point2 at{250 + Uniform(random, -20, 20), 180 + Uniform(random, -20, 20)};
    const std::vector<WallPiece> pieces = Placed(shape.pieces, angle, at);
    d().SetCount(0);
    const std::vector<std::int32_t> entities = Draw(pieces);
    // Beside a piece, inside or outside, mostly near the wall; now and then a hole or pocket from
    // its middle, the piece picked one whose foot of it lies within it.
    std::size_t k = random() % pieces.size();
    const double u = Uniform(random, 0.05, 0.95);
    Point2 pick = PieceAt(pieces[k], u);
    const bool inside = random() % 2 == 0;
    const double roll = Uniform(random, 0, 1);
    const double room = roll < 0.25   ? Uniform(random, -0.5, kRoom)
                        : roll < 0.75 ? Uniform(random, kRoom, kRoom + r)
                                      : Uniform(random, kRoom + r, kRoom + 4 * r);
    Point2 approach =
        Add(pick, LeftOf(PieceTangent(pieces[k], u)), inside ? r + room : -(r + room));
    if (inside && random() % 8 == 0) {
      std::optional<std::size_t> nearest;
      Point2 nearestFoot;
      for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::optional<Point2> foot = FootWithin(pieces[i], at);
        if (foot && (!nearest || Distance(at, *foot) < Distance(at, nearestFoot))) {
          nearest = i;
          nearestFoot = *foot;
        }
      }
      if (nearest) {
        k = *nearest;
        pick = nearestFoot;
        approach = at;
      }
    }
    const WallPiece& p = pieces[k];
    const bool turnLeft = random() % 2 == 0, farSide = random() % 7 == 0;
    const bool toolLeft = farSide ? !turnLeft : turnLeft;
    const bool rOut = random() % 2 == 0, leadOut = random() % 2 == 0;
    ++tally.cases;
    const std::string trace =
        shape.name + " " + Describe(pieces) + ": " +
        Run(kCompContourMill, tool, entities[k], pick, approach, turnLeft, toolLeft, rOut, leadOut);
    SCOPED_TRACE(trace);

    test::Wall wall{pieces, true};
    const std::vector<Point2> outline = wall.Points(0.05);
    const test::wallcheck::SegmentGrid grid(test::wallcheck::Closed(outline), std::max(1.0, r / 2));
    const bool within = grid.Inside(approach);
    wall.partInside = !within;
    const double clearance = grid.Nearest(approach, 1000);
    // An approach meant for one side may have gone through the opposite wall: it then lies on
    // the other side of the wall than its side of the picked piece (of its circle: a point put
    // inside a lobe may have gone out through the lobe's far side, and the trace takes the
    // lobe the other way round).
    const bool leftOfPiece = p.arc ? (Distance(approach, p.c) < Radius(p)) == (p.sweep > 0)
                                   : Cross(Sub(p.b, p.a), Sub(approach, p.a)) > 0;
    const bool across = !shape.circle && leftOfPiece != within;
    // Beside the picked piece but beyond its ends, the point has no side of the piece: its side
    // of the contour is the side it was put on.
    const bool footInside = CanApproachEntity(*w, entities[k], approach);
    const bool rightSide = !farSide && (!across || !footInside);
    const auto judge = std::make_shared<const test::WallJudge>(wall, r);
    // The outline runs counter-clockwise: its inside lies on the left.
    const Fit fit = WallFit(wall, r, judge->Ideal(), within);
    const bool roomy = rightSide && clearance >= r + kRoom && !fit.tight && !fit.near;
    if (roomy) ++tally.roomy;
    if (roomy && !footInside) ++tally.outsideElement;
    if (roomy && !footInside && across) ++tally.outsideAcross;

    const std::optional<std::string> m =
        Settle(tally, trace, rightSide, clearance, r, fit, judge, rOut);
    if (!m) continue;
    // Starts on the whole wall, in the direction the tool travels with the tool on a's side.
    const auto entryExists = [&] {
      const bool forward = within == toolLeft;
      return EntryExists(grid, StartsAlong(pieces, forward, std::max(0.2, r / 4)), approach, r,
                         toolLeft, shape.circle, true);
    };
    if (roomy) {
      ++tally.roomyRefused;
      if (!footInside) ++tally.outsideRefused;
      if (entryExists()) {
        ++tally.roomyRefusedEntry;
        std::cout << "refused with an entry: " << trace << " (" << *m << ")\n";
      }
    }
    if (*m == kTooNear) {
      EXPECT_LE(clearance, r + 1e-6) << "too near refused from afar";
    } else if (*m == kInterferes) {
      EXPECT_TRUE(rightSide) << "the far side is the approach's fault";
      EXPECT_TRUE(fit.tight || fit.near || (shape.circle && within && !entryExists()))
          << "the tool fits and enters";
    } else {
      EXPECT_EQ(*m, kChangeApproach);
      EXPECT_TRUE(!rightSide || clearance < r + kRoom || !entryExists())
          << "refused with room, clearance " << clearance;
    }
  }
  JudgeKept();
  Print("closed shapes", tally);
  EXPECT_GT(tally.written, count / 3);
  EXPECT_LE(tally.roomyRefusedEntry, 0.02 * tally.roomy);
}

// The same shapes with the offset contour (輪郭加工), the tool centre written on the wall's
// offset, from approaches beside a piece with room: every written program cuts the whole wall
// and nothing past it under rs274, and "工具が干渉します。" (or the offset's own failure) only
// where the centres an ideal tool may take fall apart, so that no one pass round the wall keeps
// off it; "アプローチ点 を 変更して下さい。" where the lead arc from the approach point would
// cut the wall, in at most one case of ten, or "アプローチ位置 が 近すぎます。".
TEST_F(MillCompShop, OffsetContoursAreCutWholeOrRefusedWhereTheToolCannotPass) {
  ORVEL_NEED_RS274();
  std::mt19937 random(Seed(5303));
  const int count = Cases(120);
  Tally tally;
  using Maker = Shape (*)(std::mt19937&, double);
  const Maker makers[] = {RoundedRectangle, Slot,        LShape, ArcsAndChamfer, Keyhole,
                          DumbbellShape,    BowTieShape, Blob,   KinkedRectangle};
  for (int n = 0; n < count; ++n) {
    const int tool = kFirstEndMill + static_cast<int>(random() % (kLastEndMill - kFirstEndMill + 1));
    const double r = ToolRadius(tool);
    const Shape shape = makers[random() % std::size(makers)](random, 2 * r);
    const double angle = random() % 2 == 0 ? 0 : Uniform(random, 0, 2 * kPi);
    const std::vector<WallPiece> pieces =
        Placed(shape.pieces, angle, {250 + Uniform(random, -20, 20), 180 + Uniform(random, -20, 20)});
    d().SetCount(0);
    const std::vector<std::int32_t> entities = Draw(pieces);
    const std::size_t k = random() % pieces.size();
    const double u = Uniform(random, 0.1, 0.9);
    const Point2 pick = PieceAt(pieces[k], u);
    const bool inside = random() % 2 == 0;
    // Farther than a fifth of the tool diameter from the start on the offset, with room.
    const double room = Uniform(random, kRoom + 0.4 * r, kRoom + 3 * r);
    const Point2 approach = Add(pick, LeftOf(PieceTangent(pieces[k], u)), inside ? r + room : -(r + room));
    test::Wall wall{pieces, true};
    const test::wallcheck::SegmentGrid grid(test::wallcheck::Closed(wall.Points(0.05)), std::max(1.0, r / 2));
    const bool within = grid.Inside(approach);
    const WallPiece& p = pieces[k];
    const bool leftOfPiece = p.arc ? (Distance(approach, p.c) < Radius(p)) == (p.sweep > 0)
                                   : Cross(Sub(p.b, p.a), Sub(approach, p.a)) > 0;
    // Only approaches on their own side of the contour, beside the picked piece, with room.
    if (leftOfPiece != within || grid.Nearest(approach, 1000) < r + kRoom || !CanApproachEntity(*w, entities[k], approach))
      continue;
    wall.partInside = !within;
    const bool turnLeft = random() % 2 == 0, rOut = random() % 2 == 0;
    ++tally.cases;
    const std::string trace = shape.name + " " + Describe(pieces) + ": " +
                              Run(kContourMill, tool, entities[k], pick, approach, turnLeft, turnLeft, rOut, false);
    SCOPED_TRACE(trace);
    const auto judge = std::make_shared<const test::WallJudge>(wall, r);
    const Fit fit = WallFit(wall, r, judge->Ideal(), within);
    if (TheCamRunState().OperationCount == 1) {
      ++tally.written;
      EXPECT_FALSE(fit.split) << "written though no one pass keeps off the wall";
      Keep(trace, judge, rOut);
      continue;
    }
    const std::vector<std::string> m = Messages();
    EXPECT_TRUE(WorkLines().empty());
    ASSERT_EQ(m.size(), 1u) << ::testing::PrintToString(m);
    ++tally.refused[m.front()];
    // The 30-degree lead arc runs where it runs: where it would cut the wall, the approach
    // point is to be moved; and it may start nearer than a fifth of the tool from the offset's
    // start, which the offset engine may move off the foot.
    if (m.front() == kChangeApproach || m.front() == kTooNear) continue;
    EXPECT_TRUE(m.front() == kInterferes || m.front() == "輪郭オフセットに失敗しました") << m.front();
    EXPECT_TRUE(fit.split || fit.splitNear) << "refused though the tool passes: " << m.front();
  }
  JudgeKept();
  Print("offset contours", tally);
  EXPECT_GT(tally.written, tally.cases / 3);
  EXPECT_LE(tally.refused[kChangeApproach], tally.cases / 10);
}

// Open chains (開輪郭加工補正付): an L, a line into a fillet into a line, a step, cut from their
// start. The part lies beside the chain on the side away from the tool and goes on beyond its
// ends along their tangents. Every written program cuts the whole chain and nothing past it
// under rs274; a refusal says why, and of the approaches off the part with room at most 2% are
// refused where an entry exists (a lead arc onto the start, entered from the approach point or
// after a plain feed).
TEST_F(MillCompShop, OpenChainsAreCutWholeOrRefusedForTheirReason) {
  ORVEL_NEED_RS274();
  std::mt19937 random(Seed(7411));
  const int count = Cases(120);
  Tally tally;
  for (int n = 0; n < count; ++n) {
    const int tool =
        kFirstEndMill + static_cast<int>(random() % (kLastEndMill - kFirstEndMill + 1));
    const double r = ToolRadius(tool);
    const Shape shape = OpenChain(random, 2 * r);
    const double angle = random() % 2 == 0 ? 0 : Uniform(random, 0, 2 * kPi);
    const std::vector<WallPiece> pieces = Placed(
        shape.pieces, angle, {250 + Uniform(random, -20, 20), 180 + Uniform(random, -20, 20)});
    d().SetCount(0);
    const std::vector<std::int32_t> entities = Draw(pieces);
    // Beside a piece, on either side, mostly near it, a third of the time beside its
    // continuation beyond one of its ends.
    const std::size_t k = random() % pieces.size();
    const WallPiece& p = pieces[k];
    const double u = Uniform(random, 0.05, 0.95);
    const double beyond =
        random() % 3 == 0 ? (random() % 2 == 0 ? Uniform(random, -0.6, 0) : Uniform(random, 1, 1.6))
                          : u;
    const double roll = Uniform(random, 0, 1);
    const double off = r + (roll < 0.25   ? Uniform(random, -0.5, kRoom)
                            : roll < 0.75 ? Uniform(random, kRoom, kRoom + r)
                                          : Uniform(random, kRoom + r, kRoom + 4 * r));
    const bool left = random() % 2 == 0;
    const Point2 pick = PieceAt(p, u);
    Point2 foot;
    if (p.arc) {
      foot =
          Add(p.c, Polar(std::atan2(p.a.y - p.c.y, p.a.x - p.c.x) + beyond * p.sweep), Radius(p));
    } else {
      foot = Add(p.a, Sub(p.b, p.a), beyond);
    }
    const Point2 t = PieceTangent(p, std::clamp(beyond, 0.0, 1.0));
    const Point2 side = p.arc ? Unit(Sub(foot, p.c)) : LeftOf(t);
    // Left of an arc's travel lies towards its centre when it turns counter-clockwise.
    const double sign = p.arc ? (left == (p.sweep > 0) ? -1 : 1) : (left ? 1 : -1);
    const Point2 approach = Add(foot, side, sign * off);
    const bool turnLeft = random() % 2 == 0, farSide = random() % 7 == 0;
    const bool toolLeft = farSide ? !turnLeft : turnLeft;
    const bool rOut = random() % 2 == 0;
    ++tally.cases;
    const std::string trace = shape.name + " " + Describe(pieces) + ": " +
                              Run(kCompOpenContourMill, tool, entities[k], pick, approach, turnLeft,
                                  toolLeft, rOut, false);
    SCOPED_TRACE(trace);

    // The part beside the chain the trace takes, on the side away from the tool.
    const std::vector<WallPiece> chain = TracedChain(pieces, k, approach, turnLeft);
    const test::Wall wall = test::Wall::OpenChain(chain, toolLeft, 400);
    const test::wallcheck::SegmentGrid grid(test::wallcheck::Closed(wall.Points(0.05)),
                                            std::max(1.0, r / 2));
    const bool inPart = grid.Inside(approach);
    const double clearance = grid.Nearest(approach, 1000);
    const bool rightSide = !farSide && !inPart;
    const auto judge = std::make_shared<const test::WallJudge>(wall, r);
    const Fit fit = WallFit(wall, r, judge->Ideal(), toolLeft);
    const bool roomy = rightSide && clearance >= r + kRoom && !fit.tight && !fit.near;
    if (roomy) ++tally.roomy;

    const std::optional<std::string> m =
        Settle(tally, trace, rightSide, clearance, r, fit, judge, rOut);
    if (!m) continue;
    const auto entryExists = [&] {
      const WallPiece& first = chain.front();
      return EntryExists(grid, {{first.a, PieceTangent(first, 0)}}, approach, r, toolLeft, true,
                         false);
    };
    if (roomy) {
      ++tally.roomyRefused;
      if (entryExists()) {
        ++tally.roomyRefusedEntry;
        std::cout << "refused with an entry: " << trace << " (" << *m << ")\n";
      }
    }
    if (*m == kInterferes) {
      EXPECT_TRUE(fit.tight || fit.near) << "the tool fits the chain";
    } else {
      EXPECT_EQ(*m, kChangeApproach);
      EXPECT_TRUE(!rightSide || clearance < r + kRoom || !entryExists())
          << "refused with room, clearance " << clearance;
    }
  }
  JudgeKept();
  Print("open chains", tally);
  EXPECT_GT(tally.written, count / 3);
  EXPECT_LE(tally.roomyRefusedEntry, 0.02 * tally.roomy);
}

}  // namespace mill_comp_shop_test
}  // namespace orvel
