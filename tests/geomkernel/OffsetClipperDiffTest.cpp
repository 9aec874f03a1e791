// Seeded differential test of the region offset against Clipper: polygons with holes, slots,
// circles, polygons with bulge arcs, discs joined by a neck that an inward offset splits, and
// open rings that an outward offset closes into a ring with a hole, each offset inward or
// outward (some far enough to vanish) at the kernel's own resolution and at the milling
// resolution 1e-6. Clipper offsets the same shapes polygonised within a chord error; the areas
// must agree within what that polygonisation can explain, an offset Clipper gives area must not
// come back empty, and a returned failure counts as a wrong answer too.
//
// ORVEL_OFFSET_DIFF_SEED and ORVEL_OFFSET_DIFF_CASES override the seed and the number of cases;
// every case draws from its own generator seeded by seed + index x kCaseSeedStep, so a failing
// case is run alone with the seed the failure report prints and one case.
#include <gtest/gtest.h>

#include <clipper.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "LoopTestSupport.h"
#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/curves/CurveMeasures.h"
#include "geomkernel/loops/LoopChaining.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/loops/LinkGraph.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopTracing.h"
#include "geomkernel/offsets/OffsetEnvelope.h"
#include "geomkernel/offsets/OffsetTrim.h"
#include "geomkernel/offsets/RawOffset.h"
#include "geomkernel/offsets/RegionOffset.h"

namespace orvel::test {
namespace offset_clipper_diff_test {

constexpr double kScale = 1e6;        // Clipper works on integers
constexpr double kChordError = 1e-3;  // polygonisation of arcs, ours and Clipper's round joins
constexpr uint64_t kDefaultSeed = 20250611;
constexpr int kDefaultCases = 1200;
constexpr uint64_t kCaseSeedStep = 7919;
constexpr double kMillingResolution = 1e-6;
constexpr int kMaxReported = 12;

using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

/// One vertex of a closed bulge polygon: the point and the bulge of the segment to the next.
struct Vertex {
  GeoPoint p;
  double bulge;
};
using BulgeLoop = std::vector<Vertex>;

/// A shape: its outer loop counter-clockwise, its holes clockwise; what it is, for reports.
struct Shape {
  const char* kind;
  std::vector<BulgeLoop> loops;
  double size;  // a length the distances are drawn against
};

uint64_t EnvNumber(const char* name, uint64_t fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  return std::strtoull(v, nullptr, 10);
}

// ---- shapes ---------------------------------------------------------------------------------

BulgeLoop Reversed(const BulgeLoop& l) {
  BulgeLoop r;
  const size_t n = l.size();
  for (size_t i = 0; i < n; ++i) {
    // The segment into vertex k, run backwards, leaves from it with the opposite bulge.
    const size_t k = n - 1 - i;
    r.push_back({l[k].p, -l[(k + n - 1) % n].bulge});
  }
  return r;
}

BulgeLoop Circle(GeoPoint c, double r) { return {{{c.x + r, c.y}, 1.0}, {{c.x - r, c.y}, 1.0}}; }

// A star-shaped polygon: n vertices at angles spaced about evenly, radii within [lo, 1] x r.
BulgeLoop StarPolygon(std::mt19937_64& rng, GeoPoint c, double r, int n, double lo) {
  std::uniform_real_distribution<double> unit(0, 1);
  const double phase = unit(rng) * 2 * M_PI;
  BulgeLoop l;
  for (int i = 0; i < n; ++i) {
    const double a = phase + 2 * M_PI * (i + 0.35 * (unit(rng) - 0.5)) / n;
    const double rr = r * (lo + (1 - lo) * unit(rng));
    l.push_back({{c.x + rr * std::cos(a), c.y + rr * std::sin(a)}, 0.0});
  }
  return l;
}

BulgeLoop Slot(GeoPoint c, double length, double width, double angle) {
  const double cs = std::cos(angle), sn = std::sin(angle), h = width / 2, a = length / 2;
  auto at = [&](double x, double y) { return GeoPoint{c.x + x * cs - y * sn, c.y + x * sn + y * cs}; };
  return {{at(-a, -h), 0.0}, {at(a, -h), 1.0}, {at(a, h), 0.0}, {at(-a, h), 1.0}};
}

// Holes of a few kinds placed inside a disc of radius room around c, apart from one another.
void AddHoles(std::mt19937_64& rng, Shape* s, GeoPoint c, double room, int count) {
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<std::pair<GeoPoint, double>> placed;
  for (int tries = 0; static_cast<int>(placed.size()) < count && tries < 40; ++tries) {
    const double r = room * (0.12 + 0.2 * unit(rng));
    const double at = (room - r) * std::sqrt(unit(rng)), a = unit(rng) * 2 * M_PI;
    const GeoPoint h{c.x + at * std::cos(a), c.y + at * std::sin(a)};
    bool apart = true;
    for (const auto& [q, qr] : placed) apart = apart && std::hypot(q.x - h.x, q.y - h.y) > r + qr + 0.05 * room;
    if (!apart) continue;
    placed.push_back({h, r});
    const int kind = static_cast<int>(unit(rng) * 3);
    BulgeLoop l = kind == 0   ? Circle(h, r)
                  : kind == 1 ? Slot(h, r * (0.2 + unit(rng)), r * 0.8, unit(rng) * M_PI)
                              : StarPolygon(rng, h, r, 3 + static_cast<int>(unit(rng) * 6), 0.6);
    s->loops.push_back(Reversed(l));
  }
}

Shape PolygonWithHoles(std::mt19937_64& rng) {
  std::uniform_real_distribution<double> unit(0, 1);
  const double R = 10 + 30 * unit(rng);
  const GeoPoint c{60 * unit(rng) - 30, 60 * unit(rng) - 30};
  Shape s{"polygon with holes", {StarPolygon(rng, c, R, 5 + static_cast<int>(unit(rng) * 20), 0.55)}, 0.3 * R};
  // The star's edges keep out of the disc of radius 0.37 R (its closest vertex at 0.55 R, its
  // widest gap between vertices under 95 degrees).
  AddHoles(rng, &s, c, 0.33 * R, 1 + static_cast<int>(unit(rng) * 4));
  return s;
}

Shape SlotShape(std::mt19937_64& rng) {
  std::uniform_real_distribution<double> unit(0, 1);
  const double w = 1 + 7 * unit(rng);
  return {"slot", {Slot({20 * unit(rng), 20 * unit(rng)}, 2 + 28 * unit(rng), w, unit(rng) * M_PI)}, w / 2};
}

Shape CircleShape(std::mt19937_64& rng) {
  std::uniform_real_distribution<double> unit(0, 1);
  const double r = 1 + 29 * unit(rng);
  const GeoPoint c{40 * unit(rng) - 20, 40 * unit(rng) - 20};
  Shape s{"circle", {Circle(c, r)}, r};
  if (unit(rng) < 0.4) {
    // A hole off the centre, leaving a wall of uneven width.
    const double hr = r * (0.2 + 0.5 * unit(rng)), off = (r - hr) * 0.6 * unit(rng), a = unit(rng) * 2 * M_PI;
    s.loops.push_back(Reversed(Circle({c.x + off * std::cos(a), c.y + off * std::sin(a)}, hr)));
    s.kind = "circle with hole";
    s.size = (r - hr - off) / 2;
  }
  return s;
}

Shape BulgePolygon(std::mt19937_64& rng) {
  std::uniform_real_distribution<double> unit(0, 1);
  const double R = 3 + 30 * unit(rng);
  BulgeLoop l = StarPolygon(rng, {20 * unit(rng), 20 * unit(rng)}, R, 3 + static_cast<int>(unit(rng) * 8), 0.8);
  // Outward bulges up to a half circle; inward ones shallow enough to keep clear of the others.
  for (Vertex& v : l) {
    const double u = unit(rng);
    v.bulge = u < 0.3 ? 0.0 : u < 0.75 ? 0.9 * unit(rng) : -0.25 * unit(rng);
  }
  return {"bulge polygon", {l}, 0.4 * R};
}

// Two discs joined by a neck narrower than either: an inward offset by more than half the neck
// and less than the smaller radius splits the shape in two.
Shape Dumbbell(std::mt19937_64& rng) {
  std::uniform_real_distribution<double> unit(0, 1);
  const double r1 = 2 + 10 * unit(rng), r2 = 2 + 10 * unit(rng);
  const double h = 0.5 * std::min(r1, r2) * (0.1 + 0.8 * unit(rng));  // half the neck
  const double gap = 1 + 10 * unit(rng);
  const double c1 = -r1 - gap / 2, c2 = r2 + gap / 2;
  const double x1 = c1 + std::sqrt(r1 * r1 - h * h), x2 = c2 - std::sqrt(r2 * r2 - h * h);
  const double b1 = std::tan((2 * M_PI - 2 * std::asin(h / r1)) / 4);
  const double b2 = std::tan((2 * M_PI - 2 * std::asin(h / r2)) / 4);
  BulgeLoop l = {{{x1, -h}, 0.0}, {{x2, -h}, b2}, {{x2, h}, 0.0}, {{x1, h}, b1}};
  const double a = unit(rng) * 2 * M_PI, cs = std::cos(a), sn = std::sin(a);
  for (Vertex& v : l) v.p = {v.p.x * cs - v.p.y * sn, v.p.x * sn + v.p.y * cs};
  return {"dumbbell", {l}, h};
}

// A ring cut open by a slit: an outward offset by more than half the slit closes it into a
// ring with a hole.
Shape OpenRing(std::mt19937_64& rng) {
  std::uniform_real_distribution<double> unit(0, 1);
  const double R = 5 + 20 * unit(rng), r = R * (0.3 + 0.5 * unit(rng));
  const double slit = (R - r) * (0.05 + 0.6 * unit(rng));
  const double ga = std::asin(slit / 2 / R), gi = std::asin(slit / 2 / r);
  const double start = unit(rng) * 2 * M_PI;
  auto polar = [](double rr, double a) { return GeoPoint{rr * std::cos(a), rr * std::sin(a)}; };
  const double outer = 2 * M_PI - 2 * ga, inner = 2 * M_PI - 2 * gi;
  BulgeLoop l = {{polar(R, start + ga), std::tan(outer / 4)},
                 {polar(R, start - ga), 0.0},
                 {polar(r, start - gi), -std::tan(inner / 4)},
                 {polar(r, start + gi), 0.0}};
  return {"open ring", {l}, (R - r) / 2};
}

Shape RandomShape(std::mt19937_64& rng) {
  std::uniform_int_distribution<int> kind(0, 5);
  switch (kind(rng)) {
    case 0: return PolygonWithHoles(rng);
    case 1: return SlotShape(rng);
    case 2: return CircleShape(rng);
    case 3: return BulgePolygon(rng);
    case 4: return Dumbbell(rng);
    default: return OpenRing(rng);
  }
}

GeoCurve* SegmentCurve(const Vertex& a, const GeoPoint& b) {
  return a.bulge == 0 ? NewLineCurve(a.p, b) : NewArcCurveFromBulge(a.p, b, a.bulge);
}

/// The shape as one kernel region; null when its curves do not make exactly one.
GeoRegion* ShapeRegion(const Shape& s) {
  const CurveListPtr curves(ListNew());
  for (const BulgeLoop& l : s.loops)
    for (size_t i = 0; i < l.size(); ++i) ListAppend(curves.get(), SegmentCurve(l[i], l[(i + 1) % l.size()].p));
  RegionListPtr regions(ChainCurvesIntoRegions(curves.get(), nullptr, GeoTolerance, nullptr));
  if (ListCount(regions.get()) != 1) return nullptr;
  GeoRegion* r = NodeRegion(ListFirst(regions.get()));
  ListRemoveNode(regions.get(), ListFirst(regions.get()));
  return r;
}

// ---- Clipper's side -------------------------------------------------------------------------

IntPoint Scaled(const GeoPoint& p) { return IntPoint(std::llround(p.x * kScale), std::llround(p.y * kScale)); }

/// The shape's loops as Clipper paths, each arc by chords within the chord error.
Paths ShapePaths(const Shape& s, double* perimeter) {
  Paths out;
  *perimeter = 0;
  for (const BulgeLoop& l : s.loops) {
    Path path;
    for (size_t i = 0; i < l.size(); ++i) {
      const GeoPoint a = l[i].p, b = l[(i + 1) % l.size()].p;
      const double chord = std::hypot(b.x - a.x, b.y - a.y);
      path.push_back(Scaled(a));
      if (l[i].bulge == 0) {
        *perimeter += chord;
        continue;
      }
      const double sweep = 4 * std::atan(l[i].bulge), r = chord / (2 * std::fabs(std::sin(sweep / 2)));
      // The centre lies left of the chord for a counter-clockwise arc.
      const double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2, ux = (b.x - a.x) / chord, uy = (b.y - a.y) / chord;
      const double h = r * std::cos(sweep / 2) * (sweep > 0 ? 1 : -1);
      const GeoPoint c{mx - uy * h, my + ux * h};
      const double step = 2 * std::acos(std::max(-1.0, 1 - kChordError / r));
      const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / step)));
      const double a0 = std::atan2(a.y - c.y, a.x - c.x);
      for (int k = 1; k < n; ++k) {
        const double t = a0 + sweep * k / n;
        path.push_back(Scaled({c.x + r * std::cos(t), c.y + r * std::sin(t)}));
      }
      *perimeter += std::fabs(sweep) * r;
    }
    out.push_back(path);
  }
  return out;
}

double ClipperOffsetArea(const Paths& paths, double d, double* perimeter) {
  ClipperLib::ClipperOffset off(2.0, kChordError * kScale);
  off.AddPaths(paths, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
  Paths sol;
  off.Execute(sol, d * kScale);
  double a = 0;
  *perimeter = 0;
  for (const Path& p : sol) {
    a += ClipperLib::Area(p);
    for (size_t i = 0; i < p.size(); ++i) {
      const IntPoint &u = p[i], &v = p[(i + 1) % p.size()];
      *perimeter += std::hypot(double(u.X - v.X), double(u.Y - v.Y)) / kScale;
    }
  }
  return a / (kScale * kScale);
}

double LoopLengthForTest(const GeoLoop* loop) {
  double len = 0;
  for (GeoListNode* e = ListFirst(loop->edges); e; e = ListNext(e)) len += CurveLength(NodeEdge(e)->curve);
  return len;
}

double RegionListPerimeter(const GeoList* regions) {
  double len = 0;
  for (GeoListNode* r = ListFirst(regions); r; r = ListNext(r))
    for (GeoListNode* l = ListFirst(NodeRegion(r)->loops); l; l = ListNext(l))
      for (GeoListNode* e = ListFirst(NodeLoop(l)->edges); e; e = ListNext(e)) len += CurveLength(NodeEdge(e)->curve);
  return len;
}

// Every region the way regions run: its outer loop counter-clockwise, its islands clockwise.
bool RegionsOriented(const GeoList* regions) {
  for (GeoListNode* r = ListFirst(regions); r; r = ListNext(r))
    for (GeoListNode* l = ListFirst(NodeRegion(r)->loops); l; l = ListNext(l))
      if (!NodeLoop(l)->closed ||
          LoopOrientation(NodeLoop(l)) != (l == ListFirst(NodeRegion(r)->loops) ? kLoopCcw : kLoopCw))
        return false;
  return true;
}

// ---- the run --------------------------------------------------------------------------------

struct Outcome {
  enum Kind { Agrees, Failed, Empty, AreaOff, Misoriented, BadInput } kind;
  double ours, theirs, tolerance;
};

struct Case {
  Shape shape;
  double distance;
  double resolution;
};

Case DrawCase(uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  Case c{RandomShape(rng), 0, 0};
  // Distances log-uniform over a range around the shape's size: small ones, ones that split or
  // close a gap, and inward ones past the inradius that vanish.
  const double magnitude = c.shape.size * std::exp(std::log(0.01) + unit(rng) * std::log(2.5 / 0.01));
  c.distance = unit(rng) < 0.5 ? -magnitude : magnitude;
  c.resolution = unit(rng) < 0.5 ? kMillingResolution : GetResolution();
  return c;
}

Outcome RunCase(const Case& c) {
  const ResolutionGuard resolution(c.resolution);
  const RegionPtr region(ShapeRegion(c.shape));
  if (!region) return {Outcome::BadInput, 0, 0, 0};
  double inPerimeter = 0, theirPerimeter = 0;
  const Paths paths = ShapePaths(c.shape, &inPerimeter);
  const double theirs = ClipperOffsetArea(paths, c.distance, &theirPerimeter);
  const RegionListPtr ours(OffsetRegion(region.get(), c.distance, nullptr, nullptr));
  if (!ours) return {Outcome::Failed, 0, theirs, 0};
  const double area = RegionListArea(ours.get());
  // Ours and Clipper's boundaries each lie within the chord error of the exact offset.
  const double tolerance =
      3 * kChordError * (inPerimeter + theirPerimeter + RegionListPerimeter(ours.get())) + 1e-6;
  if (ListCount(ours.get()) == 0 && theirs > tolerance) return {Outcome::Empty, area, theirs, tolerance};
  if (std::fabs(area - theirs) > tolerance) return {Outcome::AreaOff, area, theirs, tolerance};
  if (!RegionsOriented(ours.get())) return {Outcome::Misoriented, area, theirs, tolerance};
  return {Outcome::Agrees, area, theirs, tolerance};
}

const char* OutcomeName(Outcome::Kind k) {
  switch (k) {
    case Outcome::Agrees: return "agrees";
    case Outcome::Failed: return "failure returned";
    case Outcome::Empty: return "empty where Clipper has area";
    case Outcome::AreaOff: return "area differs";
    case Outcome::Misoriented: return "loops run the wrong way";
    default: return "shape not built";
  }
}

class OffsetClipperDiff : public KernelLeakTest {};

TEST_F(OffsetClipperDiff, OffsetAreasAgreeWithClipperOnSeededShapes) {
  const uint64_t seed = EnvNumber("ORVEL_OFFSET_DIFF_SEED", kDefaultSeed);
  const int cases = static_cast<int>(EnvNumber("ORVEL_OFFSET_DIFF_CASES", kDefaultCases));
  std::printf("offset differential test: seed %llu, %d cases (ORVEL_OFFSET_DIFF_SEED, ORVEL_OFFSET_DIFF_CASES)\n",
              static_cast<unsigned long long>(seed), cases);
  const auto t0 = std::chrono::steady_clock::now();
  int counts[6] = {0, 0, 0, 0, 0, 0};
  int inward = 0, vanished = 0, milling = 0;
  for (int i = 0; i < cases; ++i) {
    const uint64_t caseSeed = seed + static_cast<uint64_t>(i) * kCaseSeedStep;
    const Case c = DrawCase(caseSeed);
    const Outcome o = RunCase(c);
    ++counts[o.kind];
    inward += c.distance < 0;
    milling += c.resolution == kMillingResolution;
    vanished += o.kind == Outcome::Agrees && o.ours == 0;
    if (o.kind != Outcome::Agrees && counts[o.kind] <= kMaxReported)
      ADD_FAILURE() << OutcomeName(o.kind) << ": " << c.shape.kind << " offset by " << c.distance
                    << " at resolution " << c.resolution << ": area " << o.ours << ", Clipper "
                    << o.theirs << " (tolerance " << o.tolerance << "); rerun with ORVEL_OFFSET_DIFF_SEED="
                    << caseSeed << " ORVEL_OFFSET_DIFF_CASES=1";
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("%d cases in %.1f s (%d inward, %d vanished, %d at resolution 1e-6): %d agree, %d failures returned, "
              "%d empty, %d areas off, %d misoriented, %d shapes not built\n",
              cases, secs, inward, vanished, milling, counts[Outcome::Agrees], counts[Outcome::Failed],
              counts[Outcome::Empty], counts[Outcome::AreaOff], counts[Outcome::Misoriented], counts[Outcome::BadInput]);
  EXPECT_EQ(counts[Outcome::Agrees], cases);
}

// The raw offset pieces of a loop by d > 0, as OffsetLoop makes them.
GeoList* RawPieces(GeoLoop* S, double d) {
  GeoList* runs = SplitIntoOffsetRuns(S, CopyEdgesForOffset(S, d, nullptr, nullptr), d, nullptr, nullptr);
  GeoList* pieces = RawOffsetLoop(runs, d, nullptr, nullptr);
  for (GeoListNode* n = ListFirst(runs); n; n = ListNext(n))
    if (!ListFind(pieces, NodeLoop(n))) FreeLoop(NodeLoop(n));
  ListFree(runs);
  return pieces;
}

// The two ways a loop's raw offset is trimmed, walking the envelope through its crossings and
// classifying each span by a sample, give loops of the same area on the seeded shapes (each
// loop of a shape on its own): the second serves where a walk breaks off, so it must be as
// right as the first wherever both give an answer.
TEST_F(OffsetClipperDiff, EnvelopeAndClassifiedTrimmingAgreeOnSeededShapes) {
  const uint64_t seed = EnvNumber("ORVEL_OFFSET_DIFF_SEED", kDefaultSeed);
  const int cases = static_cast<int>(EnvNumber("ORVEL_OFFSET_DIFF_CASES", kDefaultCases)) / 4;
  std::printf("trimming agreement test: seed %llu, %d cases\n", static_cast<unsigned long long>(seed), cases);
  int compared = 0, disagreed = 0;
  for (int i = 0; i < cases; ++i) {
    const uint64_t caseSeed = seed + static_cast<uint64_t>(i) * kCaseSeedStep;
    const Case c = DrawCase(caseSeed);
    const ResolutionGuard resolution(c.resolution);
    const RegionPtr region(ShapeRegion(c.shape));
    ASSERT_NE(region, nullptr);
    for (GeoListNode* n = ListFirst(region->loops); n; n = ListNext(n)) {
      GeoLoop* S = NodeLoop(n);
      ConnectLoopEdges(S, GeoMergeFactor * GeoTolerance);
      // Both ways offset to the right of the loop as it runs, turned for a negative distance.
      if (c.distance < 0) ReverseLoop(S);
      const double d = std::fabs(c.distance);
      double areas[2];
      int loops[2] = {0, 0};
      bool closed = true, dropped = false;
      for (int way = 0; way < 2; ++way) {
        const LoopListPtr pieces(RawPieces(S, d));
        const LoopListPtr traced(ListNew());
        if (way == 0) {
          IntersectLoopList(pieces.get(), true, true);
          ASSERT_TRUE(TraceOffsetEnvelope(S, d, nullptr, pieces.get(), traced.get())) << "rerun with ORVEL_OFFSET_DIFF_SEED=" << caseSeed;
        } else {
          TrimRawOffsetLinks(S, d, nullptr, pieces.get());
          TraceLinkedLoops(pieces.get(), traced.get());
        }
        areas[way] = 0;
        loops[way] = ListCount(traced.get());
        for (GeoListNode* m = ListFirst(traced.get()); m; m = ListNext(m)) {
          closed = closed && NodeLoop(m)->closed;
          // The classified trace keeps a loop only where it starts at the offset distance.
          GeoPoint start{};
          LoopStartPoint(NodeLoop(m), &start);
          if (way == 0 || IsAtOffsetDistance(S, d, nullptr, start)) areas[way] += LoopSignedArea(NodeLoop(m));
          else dropped = true;
        }
      }
      if (c.distance < 0) ReverseLoop(S);
      // Where the classified trace fell apart, lost a loop to its start test or traced nothing
      // where the walk found loops, it is the one to be wrong (the faults the walk mends):
      // nothing to compare.
      if (!closed || dropped || (loops[1] == 0 && loops[0] > 0)) continue;
      ++compared;
      const double tolerance = 10 * GeoMergeFactor * GeoTolerance * (LoopLengthForTest(S) + std::fabs(c.distance) * 10) + 1e-9;
      if (std::fabs(areas[0] - areas[1]) > tolerance && ++disagreed <= kMaxReported)
        ADD_FAILURE() << c.shape.kind << " offset by " << c.distance << " at resolution " << c.resolution
                      << ": envelope " << areas[0] << ", classified " << areas[1]
                      << "; rerun with ORVEL_OFFSET_DIFF_SEED=" << caseSeed << " ORVEL_OFFSET_DIFF_CASES=4";
    }
  }
  std::printf("%d loops compared, %d disagreed\n", compared, disagreed);
  EXPECT_GT(compared, cases);
}

}  // namespace offset_clipper_diff_test
}  // namespace orvel::test
