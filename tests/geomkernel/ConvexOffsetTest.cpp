// The raw offset of a convex loop offset outwards crosses itself nowhere, so the offset trimming
// passes over its search for crossings: the loops it traces must be those that the search and
// the link cleaning give, edge for edge and bit for bit. The convexity test itself takes only
// loops that turn left all the way round once.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "KernelTest.h"
#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/loops/LinkClassify.h"
#include "geomkernel/loops/LinkGraph.h"
#include "geomkernel/loops/LoopChaining.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/loops/LoopRepairs.h"
#include "geomkernel/loops/LoopTracing.h"
#include "geomkernel/offsets/OffsetEnvelope.h"
#include "geomkernel/offsets/OffsetTrim.h"
#include "geomkernel/offsets/RawOffset.h"
#include "geomkernel/offsets/RegionBoolean.h"
#include "geomkernel/offsets/RegionOffset.h"

namespace orvel {
namespace convex_offset_test {

using ConvexOffset = KernelTest;

// The raw offset pieces of a loop by d > 0, as OffsetLoop makes them.
GeoList* RawPieces(GeoLoop* S, double d) {
  ConnectLoopEdges(S, GeoMergeFactor * GeoTolerance);
  GeoList* edges = CopyEdgesForOffset(S, d, nullptr, nullptr);
  GeoList* runOverrides = nullptr;
  GeoList* runs = SplitIntoOffsetRuns(S, edges, d, nullptr, &runOverrides);
  GeoList* pieces = RawOffsetLoop(runs, d, nullptr, runOverrides);
  for (GeoListNode* n = ListFirst(runs); n; n = ListNext(n))
    if (!ListFind(pieces, NodeLoop(n))) FreeLoop(NodeLoop(n));
  ListFree(runs);
  return pieces;
}

// Every field of every traced edge that an offset hands on.
void ExpectSameLoops(const GeoList* a, const GeoList* b) {
  ASSERT_EQ(ListCount(a), ListCount(b));
  for (GeoListNode *m = ListFirst(a), *n = ListFirst(b); m; m = ListNext(m), n = ListNext(n)) {
    const GeoLoop* p = NodeLoop(m);
    const GeoLoop* q = NodeLoop(n);
    EXPECT_EQ(p->closed, q->closed);
    ASSERT_EQ(ListCount(p->edges), ListCount(q->edges));
    for (GeoListNode *e = ListFirst(p->edges), *f = ListFirst(q->edges); e; e = ListNext(e), f = ListNext(f)) {
      const GeoEdge* x = NodeEdge(e);
      const GeoEdge* y = NodeEdge(f);
      EXPECT_EQ(x->sense, y->sense);
      EXPECT_EQ(x->flags, y->flags);
      EXPECT_EQ(x->transition, y->transition);
      const GeoCurve* c = x->curve;
      const GeoCurve* d = y->curve;
      ASSERT_EQ(c->kind, d->kind);
      EXPECT_EQ(c->start.t, d->start.t);
      EXPECT_EQ(c->start.j, d->start.j);
      EXPECT_EQ(c->end.t, d->end.t);
      EXPECT_EQ(c->end.j, d->end.j);
      if (c->kind == kCurveLine) {
        EXPECT_EQ(std::memcmp(c->geometry, d->geometry, sizeof(GeoLine)), 0);
      } else if (c->kind == kCurveArc) {
        EXPECT_EQ(std::memcmp(c->geometry, d->geometry, sizeof(BulgeArc)), 0);
      }
    }
  }
}

std::vector<GeoPoint> ConvexPolygon(std::mt19937& random, int n) {
  std::uniform_real_distribution<double> wobble(0, 2 * kPi / n), size(1, 200);
  const double r = size(random);
  std::vector<GeoPoint> pts;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * kPi * i / n + (n > 3 ? 0.5 * wobble(random) : 0);
    pts.push_back({r * std::cos(a), r * 0.6 * std::sin(a)});
  }
  return pts;
}

TEST_F(ConvexOffset, TracedLoopsAreThoseOfSearchingForCrossings) {
  std::mt19937 random(3);
  std::uniform_real_distribution<double> distance(0.001, 40);
  int skipped = 0, cases = 0;
  for (int n : {3, 4, 7, 64, 256, 1024}) {
    for (int trial = 0; trial < 4; ++trial, ++cases) {
      SCOPED_TRACE(std::to_string(n) + " " + std::to_string(trial));
      const std::vector<GeoPoint> pts = ConvexPolygon(random, n);
      const double d = trial == 0 ? 1 : distance(random);
      LoopPtr loop(PolygonLoop(pts.data(), n));
      ASSERT_TRUE(loop);
      if (LoopOrientation(loop.get()) == kLoopCw) ReverseLoop(loop.get());
      LoopListPtr searched(RawPieces(loop.get(), d)), trimmed(RawPieces(loop.get(), d));
      ASSERT_EQ(ListCount(trimmed.get()), 1);
      skipped += IsConvexLoop(NodeLoop(ListFirst(trimmed.get())));
      IntersectLoopList(searched.get(), true, loop->closed);
      TrimLinkedOffsetPieces(loop.get(), d, nullptr, searched.get());
      TrimRawOffsetLinks(loop.get(), d, nullptr, trimmed.get());
      LoopListPtr a(TraceLinkedLoops(searched.get(), nullptr)), b(TraceLinkedLoops(trimmed.get(), nullptr));
      ExpectSameLoops(a.get(), b.get());
    }
  }
  // Nearly every case must have gone the short way, or the comparison proved nothing.
  EXPECT_GE(skipped, cases - 2);
}

// A digest of every field of an offset's regions that its users read: loops, their boxes and
// closedness, and each edge's sense, flags, joint, curve kind, parameters, box and geometry.
class RegionDigest {
 public:
  void Add(uint64_t v) {
    for (int i = 0; i < 8; ++i) hash_ = (hash_ ^ ((v >> (8 * i)) & 0xff)) * 0x100000001b3ull;
  }
  void Add(double v) { Add(std::bit_cast<uint64_t>(v)); }
  void Add(const GeoBox& b) {
    for (double v : {b.xmin, b.ymin, b.xmax, b.ymax}) Add(v);
  }
  void AddRegions(const GeoList* regions) {
    Add(uint64_t(ListCount(regions)));
    for (GeoListNode* r = ListFirst(regions); r; r = ListNext(r)) {
      Add(uint64_t(ListCount(NodeRegion(r)->loops)));
      for (GeoListNode* l = ListFirst(NodeRegion(r)->loops); l; l = ListNext(l)) AddLoop(NodeLoop(l));
    }
  }
  uint64_t value() const { return hash_; }

 private:
  void AddLoop(const GeoLoop* loop) {
    Add(uint64_t(loop->closed) | uint64_t(loop->flags) << 8 | uint64_t(loop->parent != nullptr) << 40);
    Add(loop->box);
    Add(uint64_t(ListCount(loop->edges)));
    for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
      const GeoEdge* e = NodeEdge(n);
      Add(uint64_t(uint32_t(e->sense)) | uint64_t(e->transition) << 32 | uint64_t(e->twin != nullptr) << 40);
      Add(uint64_t(e->flags));
      const GeoCurve* c = e->curve;
      Add(uint64_t(c->kind));
      Add(c->start.t);
      Add(uint64_t(uint32_t(c->start.j)));
      Add(c->end.t);
      Add(uint64_t(uint32_t(c->end.j)));
      Add(c->box);
      if (c->kind == kCurveLine) {
        const GeoLine& g = *CurveLine(c);
        for (double v : {g.x1, g.y1, g.x2, g.y2}) Add(v);
      } else if (c->kind == kCurveArc) {
        const GeoArc& g = *CurveArc(c);
        for (double v : {g.x1, g.y1, g.bulge, g.x2, g.y2}) Add(v);
        Add(uint64_t(g.collapsed));
      }
    }
  }
  uint64_t hash_ = 0xcbf29ce484222325ull;
};

std::vector<GeoPoint> RegularPolygon(int n, double r) {
  std::vector<GeoPoint> pts;
  for (int i = 0; i < n; ++i) pts.push_back({r * std::cos(2 * kPi * i / n), r * std::sin(2 * kPi * i / n)});
  return pts;
}

std::vector<GeoPoint> StarPolygon(int n, double r) {
  std::vector<GeoPoint> pts;
  for (int i = 0; i < 2 * n; ++i) {
    const double rr = i % 2 ? r * 0.8 : r;
    pts.push_back({rr * std::cos(kPi * i / n), rr * std::sin(kPi * i / n)});
  }
  return pts;
}

GeoRegion* RegionOf(const std::vector<GeoPoint>& pts) { return PolygonRegion(pts.data(), int(pts.size())); }

// The first region of an offset (null when there is none), the rest freed.
GeoRegion* FirstOffsetRegion(const std::vector<GeoPoint>& pts, double d) {
  const RegionPtr r(RegionOf(pts));
  GeoList* out = OffsetRegion(r.get(), d, nullptr, nullptr);
  GeoRegion* first = static_cast<GeoRegion*>(ListFirstData(out));
  if (first) ListRemoveFirst(out);
  FreeRegionList(out);
  return first;
}

// Offsets of convex polygons (lines only, and lines with arcs), stars and a region with holes,
// outwards and inwards: whatever road an offset takes, its regions are those of this digest, bit
// for bit. A changed digest means a changed result; the failure names the case.
TEST_F(ConvexOffset, RegionOffsetsKeepTheirDigest) {
  std::mt19937 random(11);
  std::vector<std::pair<std::string, std::function<GeoRegion*()>>> shapes;
  for (int n : {3, 4, 7, 64, 1024, 4096})
    shapes.push_back({"regular " + std::to_string(n), [n] { return RegionOf(RegularPolygon(n, 100)); }});
  for (int n : {5, 40, 300}) {
    const std::vector<GeoPoint> pts = ConvexPolygon(random, n);
    shapes.push_back({"convex " + std::to_string(n), [pts] { return RegionOf(pts); }});
  }
  const std::vector<GeoPoint> box = {{0, 0}, {60, 0}, {60, 30}, {0, 30}};
  shapes.push_back({"rounded box", [box] { return FirstOffsetRegion(box, 4); }});
  shapes.push_back({"rounded hexagon", [] { return FirstOffsetRegion(RegularPolygon(6, 20), 0.5); }});
  shapes.push_back({"star 12", [] { return RegionOf(StarPolygon(12, 50)); }});
  shapes.push_back({"star 200", [] { return RegionOf(StarPolygon(200, 50)); }});
  shapes.push_back({"box with holes", [box] {
    const RegionPtr outer(RegionOf(box));
    const RegionListPtr holes(ListNew());
    ListAppend(holes.get(), CircleRegion({15, 15}, 6));
    ListAppend(holes.get(), RegionOf({{35, 10}, {50, 10}, {50, 20}, {35, 20}}));
    GeoList* out = SubtractRegions(outer.get(), holes.get(), nullptr);
    GeoRegion* r = static_cast<GeoRegion*>(ListFirstData(out));
    if (r) ListRemoveFirst(out);
    FreeRegionList(out);
    return r;
  }});
  const uint64_t expected[] = {
      0xd36e63b8b7c4cf72, 0xfe1347c99edf4b0e,
      0x4fd15a7441b2dbf3, 0x20d8f7f3d0ecc82f,
      0xf0b4cabb91d46b8a, 0x82087cc034ba795e,
      0x6521f49432f705e2, 0x6b02a3145faa43ed,
      0xe1bae26a40de1c68, 0x154c86b5d852313f,
      0x096070a54f15cfa4, 0xb1f7ea1bfdbb015e,
      0x16fd608819363195, 0x1b01cfb162aa5212,
  };
  const double distances[] = {1, -1, 0.001, -0.001, 3.5, -7, 250};
  std::vector<uint64_t> got;
  for (const auto& [name, make] : shapes) {
    RegionDigest digest;
    const RegionPtr source(make());
    ASSERT_NE(source, nullptr) << name;
    for (double d : distances) {
      const RegionListPtr out(OffsetRegion(source.get(), d, nullptr, nullptr));
      digest.AddRegions(out.get());
    }
    got.push_back(digest.value());
  }
  ASSERT_EQ(got.size(), std::size(expected)) << "digests now:" << [&] {
    std::string s;
    for (uint64_t v : got) {
      char hex[24];
      std::snprintf(hex, sizeof hex, " 0x%016llx,", static_cast<unsigned long long>(v));
      s += hex;
    }
    return s;
  }();
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_EQ(got[i], expected[i]) << shapes[i].first;
}

// A convex piece taken whole meets at every joint as it is made, so its joints are left as
// they are instead of being joined again: the loops must be those the full join gives, loop for
// loop and edge for edge, on lines alone and on lines with arcs, at small and large distances:
// ends and arc heights within 1e-6, a thousandth of the NC program's least step. The full join
// leaves a line and an arc that already meet, to the resolution, at the line's end: every arc
// bit for bit.
TEST_F(ConvexOffset, LeavingMetJointsOfAWholePieceKeepsItsLoop) {
  std::mt19937 random(5);
  std::vector<std::pair<std::string, RegionPtr>> shapes;
  for (int n : {3, 4, 7, 64, 1024})
    shapes.emplace_back("regular " + std::to_string(n), RegionPtr(RegionOf(RegularPolygon(n, 100))));
  for (int n : {5, 40, 300}) shapes.emplace_back("convex " + std::to_string(n), RegionPtr(RegionOf(ConvexPolygon(random, n))));
  shapes.emplace_back("rounded box", RegionPtr(FirstOffsetRegion({{0, 0}, {60, 0}, {60, 30}, {0, 30}}, 4)));
  int wholes = 0, moved = 0;
  for (const auto& [name, region] : shapes) {
    ASSERT_NE(region, nullptr) << name;
    GeoLoop* S = NodeLoop(ListFirst(region->loops));
    for (double d : {1.0, 0.001, 3.5, 250.0}) {
      SCOPED_TRACE(name + " by " + std::to_string(d));
      LoopPtr joined, apart;
      for (LoopPtr* road : {&joined, &apart}) {
        LoopListPtr pieces(RawPieces(S, d));
        road->reset(TraceConvexOffsetPiece(S, d, nullptr, pieces.get()));
      }
      if (!joined) continue;
      ASSERT_TRUE(apart);
      ++wholes;
      JoinLoopEdges(joined.get(), GeoMergeFactor * GeoTolerance);
      JoinLoopEdgesApart(apart.get(), GeoMergeFactor * GeoTolerance);
      EXPECT_EQ(joined->closed, apart->closed);
      ASSERT_EQ(ListCount(joined->edges), ListCount(apart->edges));
      for (GeoListNode *m = ListFirst(joined->edges), *n = ListFirst(apart->edges); m; m = ListNext(m), n = ListNext(n)) {
        const GeoEdge* x = NodeEdge(m);
        const GeoEdge* y = NodeEdge(n);
        ASSERT_EQ(x->curve->kind, y->curve->kind);
        EXPECT_EQ(x->sense, y->sense);
        GeoPoint xs, xe, ys, ye;
        ASSERT_TRUE(EdgeStartPoint(x, &xs) && EdgeEndPoint(x, &xe) && EdgeStartPoint(y, &ys) && EdgeEndPoint(y, &ye));
        EXPECT_LE(PointDistance2(xs, ys), 1e-6);
        EXPECT_LE(PointDistance2(xe, ye), 1e-6);
        if (x->curve->kind == kCurveArc) {
          // The arc's height over its chord (bulge x half the chord).
          EXPECT_NEAR(CurveArc(x->curve)->bulge * PointDistance2(xs, xe) / 2,
                      CurveArc(y->curve)->bulge * PointDistance2(ys, ye) / 2, 1e-6);
          moved += std::memcmp(x->curve->geometry, y->curve->geometry, sizeof(BulgeArc)) != 0;
        }
      }
    }
  }
  // The comparison proves something only where the pieces were taken whole.
  EXPECT_GE(wholes, 30);
  EXPECT_EQ(moved, 0);
}

// A convex polygon shrunk is traced whole once its sides are trimmed at their corners: the loop
// must be the one the envelope walk through the raw pieces' crossings gives, side for side, and
// where a side vanishes (or the whole polygon) the pieces must be left to that walk untouched.
TEST_F(ConvexOffset, AShrunkPolygonIsTheEnvelopeOfItsSides) {
  std::mt19937 random(7);
  std::vector<std::pair<std::string, LoopPtr>> shapes;
  for (int n : {3, 4, 7, 64, 1024}) {
    const std::vector<GeoPoint> pts = RegularPolygon(n, 100);
    shapes.emplace_back("regular " + std::to_string(n), LoopPtr(PolygonLoop(pts.data(), n)));
  }
  for (int n : {5, 40, 300}) {
    const std::vector<GeoPoint> pts = ConvexPolygon(random, n);
    shapes.emplace_back("convex " + std::to_string(n), LoopPtr(PolygonLoop(pts.data(), n)));
  }
  const GeoPoint chamfered[] = {{0, 0}, {10, 0}, {10, 9.99}, {9.99, 10}, {0, 10}};
  shapes.emplace_back("square with a chamfer of 0.01", LoopPtr(PolygonLoop(chamfered, 5)));
  int taken = 0, refused = 0;
  for (auto& [name, S] : shapes) {
    ASSERT_TRUE(S) << name;
    // Turned clockwise, as an inward offset turns it.
    if (LoopOrientation(S.get()) == kLoopCcw) ReverseLoop(S.get());
    for (double d : {0.001, 1.0, 3.5, 20.0, 60.0}) {
      SCOPED_TRACE(name + " by " + std::to_string(d));
      LoopListPtr pieces(RawPieces(S.get(), d)), crossed(RawPieces(S.get(), d));
      const int count = ListCount(pieces.get());
      LoopPtr whole(TraceConvexOffsetPiece(S.get(), d, nullptr, pieces.get()));
      IntersectLoopList(crossed.get(), true, true);
      LoopListPtr walked(ListNew());
      ASSERT_TRUE(TraceOffsetEnvelope(S.get(), d, nullptr, crossed.get(), walked.get(), false));
      if (!whole) {
        EXPECT_EQ(ListCount(pieces.get()), count);
        ++refused;
        continue;
      }
      ++taken;
      ASSERT_EQ(ListCount(walked.get()), 1);
      GeoLoop* w = NodeLoop(ListFirst(walked.get()));
      JoinLoopEdgesApart(whole.get(), GeoMergeFactor * GeoTolerance);
      JoinLoopEdges(w, GeoMergeFactor * GeoTolerance);
      EXPECT_TRUE(whole->closed);
      ASSERT_EQ(ListCount(whole->edges), ListCount(w->edges));
      for (GeoListNode *m = ListFirst(whole->edges), *n = ListFirst(w->edges); m; m = ListNext(m), n = ListNext(n)) {
        const GeoEdge* x = NodeEdge(m);
        const GeoEdge* y = NodeEdge(n);
        ASSERT_EQ(x->curve->kind, kCurveLine);
        ASSERT_EQ(y->curve->kind, kCurveLine);
        EXPECT_EQ(x->source, y->source);
        GeoPoint xs, xe, ys, ye;
        ASSERT_TRUE(EdgeStartPoint(x, &xs) && EdgeEndPoint(x, &xe) && EdgeStartPoint(y, &ys) && EdgeEndPoint(y, &ye));
        EXPECT_LE(PointDistance2(xs, ys), 1e-9);
        EXPECT_LE(PointDistance2(xe, ye), 1e-9);
      }
    }
  }
  // Both roads must have been met: sides kept, and sides or polygons lost.
  EXPECT_GE(taken, 20);
  EXPECT_GE(refused, 5);
}

// The corners of an offset and its convexity test take an edge's end points and tangents: a
// line's, taken straight from its ends and direction, and an arc's, must be bit for bit those its
// curve gives at the end's parameter, in either sense, trimmed or not.
TEST_F(ConvexOffset, EdgeEndsAreTheCurveEnds) {
  struct Case {
    const char* name;
    GeoCurve* curve;
    int sense;
  };
  GeoCurve* trimmed = NewLineCurve({0.1, 7.3}, {-3.7, 1e-9});
  trimmed->start = CurveParam{0.25, 0};
  trimmed->end = CurveParam{0.5, 0};
  const Case cases[] = {
      {"line", NewLineCurve({1.5, -2.25}, {7.125, 3.3}), 1},
      {"reversed line", NewLineCurve({1.5, -2.25}, {7.125, 3.3}), -1},
      {"trimmed reversed line", trimmed, -1},
      {"zero line", NewLineCurve({2, 2}, {2, 2}), -1},
      {"arc", NewArcCurveFromBulge({0, 0}, {4, 1}, 0.3), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<GeoEdge, KernelFree<&FreeEdge>> e(NewEdge(nullptr, c.curve, c.sense));
    ASSERT_TRUE(e);
    const GeoEdge* g = e.get();
    using Ask = std::function<bool(GeoPoint*)>;
    const std::pair<Ask, Ask> asks[] = {
        {[g](GeoPoint* p) { return EdgeStartTangent(g, p); },
         [g](GeoPoint* p) { return EdgeTangentAt(g, EdgeStartParam(g), p); }},
        {[g](GeoPoint* p) { return EdgeEndTangent(g, p); },
         [g](GeoPoint* p) { return EdgeTangentAt(g, EdgeEndParam(g), p); }},
        {[g](GeoPoint* p) { return EdgeStartPoint(g, p); },
         [g](GeoPoint* p) { return EdgePointAt(g, EdgeStartParam(g), p); }},
        {[g](GeoPoint* p) { return EdgeEndPoint(g, p); },
         [g](GeoPoint* p) { return EdgePointAt(g, EdgeEndParam(g), p); }},
    };
    for (const auto& [fast, slow] : asks) {
      GeoPoint a, b;
      ASSERT_TRUE(fast(&a));
      ASSERT_TRUE(slow(&b));
      EXPECT_EQ(std::bit_cast<uint64_t>(a.x), std::bit_cast<uint64_t>(b.x));
      EXPECT_EQ(std::bit_cast<uint64_t>(a.y), std::bit_cast<uint64_t>(b.y));
    }
  }
}

TEST_F(ConvexOffset, OnlyLoopsTurningLeftOnceRoundAreConvex) {
  const GeoPoint square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const GeoPoint notch[] = {{0, 0}, {10, 0}, {10, 10}, {5, 4}, {0, 10}};
  const GeoPoint bow[] = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
  struct Case {
    const char* name;
    const GeoPoint* pts;
    int n;
    bool reversed, convex;
  };
  const Case cases[] = {{"counter-clockwise square", square, 4, false, true},
                        {"clockwise square", square, 4, true, false},
                        {"square with a notch", notch, 5, false, false},
                        {"bow tie", bow, 4, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopPtr loop(PolygonLoop(c.pts, c.n));
    ASSERT_TRUE(loop);
    if (c.reversed) ReverseLoop(loop.get());
    EXPECT_EQ(IsConvexLoop(loop.get()), c.convex);
  }
  EXPECT_FALSE(IsConvexLoop(nullptr));
}

}  // namespace convex_offset_test
}  // namespace orvel
