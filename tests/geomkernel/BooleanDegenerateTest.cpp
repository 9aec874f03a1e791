// Region Booleans on the meetings that once came back silently wrong: a region with an identical
// copy of itself, copies shifted by less than the tolerance or a little more, circles and slots
// that touch a rectangle's side from outside or inside at ordinary (not round) sizes, and a
// circle tangent inside one side that crosses the next, a line across a thin wedge near its
// foot, a half-circle corner on a side of its turned copy, a region in front of a tip whose
// arcs cross again beside it, an arc across a cusp near its tip, a stretch beside a half circle
// or a spike of lines run both ways. Exact areas where geometry gives them, Clipper's where it
// does not; and a Boolean that cannot be made returns null with `out` as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ClipperJudge.h"
#include "LoopTestSupport.h"
#include "TouchingShapes.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/loops/LoopRepairs.h"
#include "geomkernel/offsets/RegionBoolean.h"

namespace orvel::test {
namespace boolean_degenerate_test {

using BooleanFn = GeoList* (*)(GeoRegion*, GeoRegion*, GeoList*);

// The Boolean of copies of a and b (the two-region Booleans clean their operands in place).
RegionListPtr Apply(BooleanFn fn, const GeoRegion* a, const GeoRegion* b) {
  const RegionPtr ca(CopyRegion(a)), cb(CopyRegion(b));
  return RegionListPtr(fn(ca.get(), cb.get(), nullptr));
}

// Clipper's area of a op b, and the slack the polygonisation of arcs allows.
double ClipperArea(JudgeOp op, const GeoRegion* a, const GeoRegion* b, double* slack) {
  *slack = JudgeAreaSlack(RegionPerimeter(a) + RegionPerimeter(b));
  return ClipperBoolean(op, RegionPaths(a), RegionPaths(b)).area;
}

// Every Boolean of a and b is made and has Clipper's area.
void ExpectClipperAreas(const GeoRegion* a, const GeoRegion* b) {
  for (const auto& [op, fn] : {std::pair{JudgeOp::Unite, &UniteRegions}, std::pair{JudgeOp::Intersect, &IntersectRegions},
                               std::pair{JudgeOp::Subtract, &SubtractRegion}}) {
    SCOPED_TRACE(JudgeOpName(op));
    double slack = 0;
    const double theirs = ClipperArea(op, a, b, &slack);
    const RegionListPtr out(Apply(fn, a, b));
    EXPECT_NE(out, nullptr);
    if (out) {
      EXPECT_NEAR(RegionListArea(out.get()), theirs, slack);
    }
  }
}

// The region mirrored in the line through the origin with unit normal n, each loop turned back
// to run as a region's loops run.
void Mirror(GeoRegion* r, const GeoPoint& n) {
  for (GeoListNode* l = ListFirst(r->loops); l; l = ListNext(l)) {
    MirrorLoopInLine(NodeLoop(l), {0, 0}, n);
    OrientLoop(NodeLoop(l), l == ListFirst(r->loops));
  }
}

GeoRegion* Rectangle(double x, double y, double w, double h) {
  return PolyRegion({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

class BooleanDegenerate : public KernelLeakTest {};

// A region and an identical copy of itself (paste in place, stacked contours): the union and the
// intersection are the region, islands and all, the difference is empty. These polygons once
// gave a union of a sliver or nothing and an intersection that lost an island or was empty.
TEST_F(BooleanDegenerate, IdenticalCopiesGiveTheRegionItself) {
  struct Case {
    const char* name;
    std::vector<GeoPoint> outer;
    std::vector<std::vector<GeoPoint>> islands;
  };
  const Case cases[] = {
      {"12 corners, one island",
       {{115.38667616438623, 93.255736136816552}, {114.54191954670414, 101.81405247424772},
        {108.23767386822595, 108.01141133058934}, {99.718480823026553, 112.83768456630034},
        {88.728116137335192, 112.29160616614476}, {81.380006934202271, 103.84345897305617},
        {83.353695378119426, 93.255736136816552}, {83.894864553290617, 84.119967023931167},
        {90.948653932650345, 78.065950389101189}, {99.718480823026553, 77.646309365028486},
        {108.8987690855074, 77.355010438071517}, {118.5857073159725, 82.362737842252557}},
       {{{108.27656032683338, 96.08172630514207}, {107.51167184688956, 97.724331074318115},
         {105.86906707771351, 98.522208080808426}, {104.82298859837718, 97.1278047844784},
         {103.81386907136387, 96.08172630514207}, {104.08378514530584, 94.296444372734399},
         {105.86906707771351, 93.605519886637992}, {107.6204463661373, 94.330347016718278}}}},
      {"12 corners, two islands",
       {{111.62213352879417, 53.393433336778969}, {113.05740625875308, 67.438402945513502},
        {103.27480974274927, 78.584387967317682}, {88.730805305664092, 78.378333797628372},
        {76.190964477555355, 75.113074769889892}, {63.144549167793286, 68.165665205533386},
        {62.793674613104429, 53.393433336778969}, {69.390051291686646, 42.227043800478768},
        {76.196211518747361, 31.68288004560203}, {88.730805305664092, 30.985391431427043},
        {99.616497046856864, 34.538862165500177}, {112.18991501240666, 39.849310032642173}},
       {{{100.77933089538178, 55.277978864448215}, {100.31359958860432, 57.5866335937869},
         {98.004944859265635, 57.743969452084229}, {96.012108127120996, 57.270815596592861},
         {95.726707924615084, 55.277978864448215}, {96.547977880467229, 53.82101188564981},
         {98.004944859265635, 53.071636891212314}, {100.01650430318331, 53.266419420530532}},
        {{81.892507093706584, 55.822853443877555}, {81.910526133081746, 58.149108819896661},
         {79.58427075706264, 58.203541425892887}, {77.490786969431241, 57.916337231508962},
         {77.440881172943818, 55.822853443877555}, {77.747915277575004, 53.986497964389919},
         {79.58427075706264, 53.773294647428038}, {81.599483522924828, 53.807640678015368}}}},
      {"7 corners",
       {{68.83413690150384, 81.285524546953354}, {58.562170423912278, 97.276121113982285},
        {41.926891928493973, 98.298949667798752}, {32.217445650903677, 87.83139956701612},
        {30.092779021956687, 73.716464004962361}, {41.921685260764356, 64.249287524284597},
        {58.983314226565334, 64.766830354945029}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RegionPtr a(PolyRegion(c.outer, c.islands));
    const double area = RegionArea(a.get());
    for (BooleanFn fn : {UniteRegions, IntersectRegions}) {
      const RegionListPtr out(Apply(fn, a.get(), a.get()));
      ASSERT_NE(out, nullptr);
      ASSERT_EQ(ListCount(out.get()), 1);
      EXPECT_NEAR(RegionListArea(out.get()), area, 1e-9 * area);
      EXPECT_EQ(HoleCount(out.get()), static_cast<int>(c.islands.size()));
    }
    const RegionListPtr none(Apply(SubtractRegion, a.get(), a.get()));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(ListCount(none.get()), 0);
  }
}

// A 40 x 30 rectangle and its copy moved by (1e-4, 7e-5) at the milling resolution, where the
// move is ten times the tolerance: the union is one region of the exact area; it once came back
// empty.
TEST_F(BooleanDegenerate, RectangleAndCopyShiftedTenTolerancesAtMillingResolution) {
  const ResolutionGuard milling(1e-6);
  const double dx = 1e-4, dy = 7e-5;
  const RegionPtr a(Rectangle(0, 0, 40, 30));
  const RegionPtr b(Rectangle(dx, dy, 40, 30));
  const double common = (40 - dx) * (30 - dy);
  const struct {
    BooleanFn fn;
    double area;
    int regions;
  } ops[] = {{UniteRegions, 2 * 1200 - common, 1},
             {IntersectRegions, common, 1},
             {SubtractRegion, 1200 - common, 1}};
  for (const auto& op : ops) {
    const RegionListPtr out(Apply(op.fn, a.get(), b.get()));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(ListCount(out.get()), op.regions);
    EXPECT_NEAR(RegionListArea(out.get()), op.area, 1e-9);
  }
}

// A nine-cornered polygon (radii 30 + 5 sin 3i) with bulge 0.1 on every other side, united and
// intersected with its copy moved by (e, 0.7 e) from far below to ten times the tolerance, at
// the kernel's resolution and at the milling resolution: Clipper's areas. Several of these came
// back empty.
TEST_F(BooleanDegenerate, NineGonWithBulgesAndItsShiftedCopy) {
  std::vector<GeoPoint> pts;
  std::vector<double> bulges;
  for (int i = 0; i < 9; ++i) {
    const double r = 30 + 5 * std::sin(3.0 * i), a = 2 * M_PI * i / 9;
    pts.push_back({r * std::cos(a), r * std::sin(a)});
    bulges.push_back(i % 2 ? 0.1 : 0);
  }
  const RegionPtr a(BulgePolygonRegion(pts, bulges));
  ASSERT_NE(a, nullptr);
  for (double resolution : {0.0, 1e-6}) {
    for (double e : {1e-9, 1e-7, 1e-6, 1e-5, 1e-4}) {
      SCOPED_TRACE(testing::Message() << "shift " << e << " resolution " << resolution);
      const RegionPtr b(ShiftedCopy(a.get(), {e, 0.7 * e}));
      for (const auto& [fn, op] : {std::pair<BooleanFn, JudgeOp>{UniteRegions, JudgeOp::Unite},
                                   std::pair<BooleanFn, JudgeOp>{IntersectRegions, JudgeOp::Intersect}}) {
        double slack = 0;
        const double theirs = ClipperArea(op, a.get(), b.get(), &slack);
        const ResolutionGuard guard;
        if (resolution > 0) SetResolution(resolution);
        const RegionListPtr out(Apply(fn, a.get(), b.get()));
        ASSERT_NE(out, nullptr) << JudgeOpName(op);
        EXPECT_EQ(ListCount(out.get()), 1) << JudgeOpName(op);
        EXPECT_NEAR(RegionListArea(out.get()), theirs, slack) << JudgeOpName(op);
      }
    }
  }
}

// A rectangle and a circle tangent to its top from outside, at sizes that are not round
// numbers: the union is both areas, the intersection nothing, either difference the operand.
// The union once came out as the rectangle less the circle; a circle of one edge and one of two
// half circles alike.
TEST_F(BooleanDegenerate, RectangleAndCircleTangentFromOutside) {
  const double w = 38.808377825331242, h = 59.977390589858082, r = 12.88580966356391,
               cx = 33.561856276236753;
  const GeoPoint c{cx, 10 + h + r};
  const RegionPtr rect(Rectangle(10, 10, w, h));
  const RegionPtr circles[] = {
      RegionPtr(CircleRegion(c, r)),
      RegionPtr(BulgePolygonRegion({{c.x + r, c.y}, {c.x - r, c.y}}, {1, 1}))};
  const double rectArea = w * h, circleArea = M_PI * r * r;
  for (const RegionPtr& circle : circles) {
    SCOPED_TRACE(ListCount(NodeLoop(ListFirst(circle->loops))->edges) == 1 ? "one edge" : "two halves");
    const struct {
      BooleanFn fn;
      const GeoRegion *a, *b;
      double area;
    } ops[] = {{UniteRegions, rect.get(), circle.get(), rectArea + circleArea},
               {IntersectRegions, rect.get(), circle.get(), 0},
               {SubtractRegion, rect.get(), circle.get(), rectArea},
               {SubtractRegion, circle.get(), rect.get(), circleArea}};
    for (const auto& op : ops) {
      const RegionListPtr out(Apply(op.fn, op.a, op.b));
      ASSERT_NE(out, nullptr);
      EXPECT_NEAR(RegionListArea(out.get()), op.area, 1e-8 * (rectArea + circleArea));
      if (op.area == 0) {
        EXPECT_EQ(ListCount(out.get()), 0);
      }
    }
  }
}

// A slot lying inside a rectangle along its top side (its straight side on the rectangle's): the
// union is the rectangle, the intersection the slot. Both once came back empty.
TEST_F(BooleanDegenerate, SlotInsideAlongARectangleSide) {
  const double x = 48.018176149532366, y = -63.678235122116192, w = 9.284581320966776,
               h = 32.469196725236579, rho = 1.8569162641933552;
  const GeoPoint from{51.5400383367583, y + h - rho}, to{53.207138422212317, y + h - rho};
  const RegionPtr rect(Rectangle(x, y, w, h));
  const RegionPtr slot(SlotRegion(from, to, rho));
  const double slotArea = 2 * rho * (to.x - from.x) + M_PI * rho * rho;
  const struct {
    BooleanFn fn;
    double area;
  } ops[] = {{UniteRegions, w * h}, {IntersectRegions, slotArea}, {SubtractRegion, w * h - slotArea}};
  for (const auto& op : ops) {
    const RegionListPtr out(Apply(op.fn, rect.get(), slot.get()));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(ListCount(out.get()), 1);
    EXPECT_NEAR(RegionListArea(out.get()), op.area, 1e-8 * w * h);
  }
}

// A circle tangent to a rectangle's top from inside that also crosses its left side: the
// difference is the rectangle less the part of the circle within it (the circle less the
// segment beyond the side). It once kept a sliver of the rectangle.
TEST_F(BooleanDegenerate, InsideTangentCircleCrossingASide) {
  const double w = 38.808377825331242, h = 27.514426381797611, r = 9.6143826580162723;
  const double d = 0.6184027811 * r;  // from the centre to the left side
  const GeoPoint c{10 + d, 10 + h - r};
  const RegionPtr rect(Rectangle(10, 10, w, h));
  const RegionPtr circle(CircleRegion(c, r));
  const double beyond = r * r * std::acos(d / r) - d * std::sqrt(r * r - d * d);
  const double inside = M_PI * r * r - beyond;
  // The difference is two regions that meet at the point of contact: the corner the circle cuts
  // off and the rest.
  const struct {
    BooleanFn fn;
    double area;
    int regions;
  } ops[] = {{SubtractRegion, w * h - inside, 2}, {IntersectRegions, inside, 1},
             {UniteRegions, w * h + beyond, 1}};
  for (const auto& op : ops) {
    const RegionListPtr out(Apply(op.fn, rect.get(), circle.get()));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(ListCount(out.get()), op.regions);
    EXPECT_NEAR(RegionListArea(out.get()), op.area, 1e-8 * w * h);
  }
}

// A bulge polygon whose concave side crosses a circle (two half arcs) 0.005 before the end of
// its upper half, where projecting onto the half circle is good to its parameter's resolution
// only (5e-11 along it, more than the tolerance): a crossing missed there stops the boundary
// and fails every Boolean of the pair. Clipper's areas judge them.
TEST_F(BooleanDegenerate, ACrossingNearTheEndOfAHalfCircleIsFound) {
  const RegionPtr polygon(BulgePolygonRegion(
      {{-66.184354075757511, 73.399347907264428}, {-70.622101950123863, 104.42419090352352},
       {-82.938557595515078, 126.26215232145188}, {-119.56567817053836, 122.85821165089258},
       {-133.0311951506406, 95.39509880756691}, {-122.33344901166538, 70.100920894906977},
       {-96.9447848222282, 57.241834356494479}},
      {0, 0.14409206257801135, 0.13943990703165374, 0, 0, -0.22762030496066801, 0}));
  const RegionPtr circle(BulgePolygonRegion({{-69.0299510168133, 70.015643416080735}, {-120.63374630508537, 70.015643416080735}}, {1, 1}));
  ASSERT_TRUE(polygon && circle);
  const struct {
    BooleanFn fn;
    JudgeOp op;
  } ops[] = {{UniteRegions, JudgeOp::Unite}, {SubtractRegion, JudgeOp::Subtract}, {IntersectRegions, JudgeOp::Intersect}};
  for (const auto& op : ops) {
    SCOPED_TRACE(JudgeOpName(op.op));
    double slack = 0;
    const double theirs = ClipperArea(op.op, polygon.get(), circle.get(), &slack);
    const RegionListPtr out(Apply(op.fn, polygon.get(), circle.get()));
    ASSERT_NE(out, nullptr);
    EXPECT_NEAR(RegionListArea(out.get()), theirs, slack);
  }
}

// A Boolean that cannot be made (here an operand whose boundary does not close, its open ends
// where the result would need them) returns null and leaves `out` as it was, nothing appended
// and, when none was given, no list made; the merge of a list leaves the list as it was.
TEST_F(BooleanDegenerate, AFailedBooleanLeavesOutAsItWas) {
  const RegionPtr square(Rectangle(5, 5, 10, 10));
  // Open ends outside the square (the union and the difference run into them) and inside it
  // (the intersection does).
  const RegionPtr endsOut(RegionFromLoop(PolyLoopOpen({{0, 0}, {10, 0}, {10, 10}, {0, 10}})));
  const RegionPtr endsIn(RegionFromLoop(PolyLoopOpen({{7, 7}, {20, 7}, {20, 12}, {7, 12}})));
  ASSERT_TRUE(endsOut && endsIn);
  const struct {
    BooleanFn fn;
    const GeoRegion* open;
  } cases[] = {{UniteRegions, endsOut.get()},
               {SubtractRegion, endsOut.get()},
               {IntersectRegions, endsIn.get()}};
  for (const auto& c : cases) {
    const RegionListPtr out(ListNew());
    ListAppend(out.get(), Rectangle(100, 100, 1, 1));
    const RegionPtr a(CopyRegion(c.open)), b(CopyRegion(square.get()));
    EXPECT_EQ(c.fn(a.get(), b.get(), out.get()), nullptr);
    EXPECT_EQ(ListCount(out.get()), 1);
    const RegionPtr a2(CopyRegion(c.open)), b2(CopyRegion(square.get()));
    const RegionListPtr made(c.fn(a2.get(), b2.get(), nullptr));
    EXPECT_EQ(made, nullptr);
  }
  const RegionListPtr subs(ListNew());
  ListAppend(subs.get(), CopyRegion(endsIn.get()));
  const RegionListPtr out(ListNew());
  EXPECT_EQ(SubtractRegions(square.get(), subs.get(), out.get()), nullptr);
  EXPECT_EQ(ListCount(out.get()), 0);
  const RegionListPtr list(ListNew());
  ListAppend(list.get(), CopyRegion(endsOut.get()));
  ListAppend(list.get(), CopyRegion(square.get()));
  const RegionListPtr merged(MergeOverlappingRegions(list.get(), nullptr));
  EXPECT_EQ(merged, nullptr);
  EXPECT_EQ(ListCount(list.get()), 2);
}

// Straight boundaries that meet at a vertex of one of them: a corner resting on the other's side,
// a side passing straight through the other's corner, corners meeting corner to corner, and an
// ordinary crossing of two sides. Whether a stretch beyond such a vertex lies in the other
// region changes only where the boundaries cross there; each Boolean has its exact area.
TEST_F(BooleanDegenerate, StraightBoundariesMeetingAtAVertex) {
  const RegionPtr square(Rectangle(0, 0, 10, 10));
  const struct {
    const char* what;
    std::vector<GeoPoint> b;
    double unite, intersect, aLessB, bLessA;
  } cases[] = {
      {"a corner resting on a side from outside", {{3, 15}, {5, 10}, {7, 15}}, 110, 0, 100, 10},
      {"a corner resting on a side from inside", {{3, 5}, {7, 5}, {5, 10}}, 100, 10, 90, 0},
      {"a side crossing through a corner", {{5, 5}, {15, 5}, {15, 15}}, 137.5, 12.5, 87.5, 37.5},
      {"a side touching a corner", {{5, 15}, {15, 5}, {15, 15}}, 150, 0, 100, 50},
      {"corner to corner", {{10, 10}, {20, 10}, {20, 20}, {10, 20}}, 200, 0, 100, 100},
      {"two sides crossing", {{5, 5}, {15, 5}, {15, 15}, {5, 15}}, 175, 25, 75, 75},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const RegionPtr b(PolyRegion(c.b));
    const struct {
      BooleanFn fn;
      const GeoRegion *x, *y;
      double area;
    } ops[] = {{UniteRegions, square.get(), b.get(), c.unite},
               {IntersectRegions, square.get(), b.get(), c.intersect},
               {SubtractRegion, square.get(), b.get(), c.aLessB},
               {SubtractRegion, b.get(), square.get(), c.bLessA},
               {UniteRegions, b.get(), square.get(), c.unite}};
    for (const auto& op : ops) {
      const RegionListPtr out(Apply(op.fn, op.x, op.y));
      ASSERT_NE(out, nullptr);
      EXPECT_NEAR(RegionListArea(out.get()), op.area, 1e-9);
    }
  }
}

// A long line crossing both sides of a thin wedge (0.012 rad) a thousandth from its foot, at the
// milling resolution: the two crossings lie just farther apart than the tolerance, each within
// it of the other side. Every Boolean has Clipper's area; the union once failed there, a side of
// the wedge ending at a crossing nothing left.
TEST_F(BooleanDegenerate, LineCrossingAThinWedgeNearItsFoot) {
  const ResolutionGuard milling(1e-6);
  const struct {
    const char* what;
    std::vector<GeoPoint> a, b;
  } cases[] = {
      {"a wedge against a plate",
       {{64, -10}, {64, 0}, {0.25, 0}, {41.25, -0.5}},
       {{0.5, 63.5}, {0.25, -0.25}, {0.5, -0.25}}},
      {"a star with a wedge against its quarter-turned copy",
       {{64, 0}, {0.25, 0.25}, {38.5, 51}, {2.25, 41.25}, {-21.25, 35.25}, {-37.5, 17.5},
        {-40.75, -6.5}, {-30, -28.25}, {-9.25, -40.25}, {14.75, -38.5}, {33.75, -23.5},
        {41.25, -0.5}, {0.25, 0}},
       {{0.5, 63.5}, {0.25, -0.25}, {-50.5, 38}, {-40.75, 1.75}, {-34.75, -21.75}, {-17, -38},
        {7, -41.25}, {28.75, -30.5}, {40.75, -9.75}, {39, 14.25}, {24, 33.25}, {1, 40.75},
        {0.5, -0.25}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const RegionPtr a(PolyRegion(c.a)), b(PolyRegion(c.b));
    ExpectClipperAreas(a.get(), b.get());
  }
}


// A star with a half circle drawn there and back and a long arc across its foot, and its copy
// turned a quarter and moved down, at the milling resolution: the long arc crosses the copy's
// cusp (a side and an arc leaving back along it) where its two strands lie 17 micrometres
// apart, so the two crossings along the arc lie farther apart than the merge distance and each
// strand, passing the other's crossing within the cut distance, carries both. Every Boolean
// has Clipper's area; they once failed, each edge ordering the two crossings its own way.
TEST_F(BooleanDegenerate, ArcAcrossACuspNearItsTipAtMillingResolution) {
  const ResolutionGuard milling(1e-6);
  const std::vector<GeoPoint> pts{{3.25, 0},   {11.5, 6.75},   {1.75, 13.25}, {-1.5, 13.25}, {-4.5, 12.5},
                                  {-4.5, 6.75}, {-37.25, 34},   {-0.25, 0},    {-22.75, -10.25}, {-0.25, 0},
                                  {-30.25, -54}, {-25, -45.25}, {26.5, -57},   {0.25, 0}};
  const std::vector<double> bulges{0, 0, 0, 0, 0, 0.46875, 0, -1, 1, 0.125, 0, 0, 0, 0};
  const RegionPtr a(BulgePolygonRegion(pts, bulges)), b(BulgePolygonRegion(pts, bulges));
  RotateRegion(b.get(), {0, 0}, M_PI / 2);
  TranslateRegion(b.get(), {0, -3});
  ExpectClipperAreas(a.get(), b.get());
}

// Two half circles under a star meet at a tip whose sides cross again 3 micrometres below it,
// leaving a lobe no drawing shows; a small region in front of the tip lies inside the star.
// Every Boolean has Clipper's area: the tip's turn, read the lobe's way round, once put the
// small region outside, and the union counted it twice.
TEST_F(BooleanDegenerate, RegionInFrontOfATipWhoseArcsCrossBesideIt) {
  const RegionPtr a(BulgePolygonRegion({{32.75, 0}, {32.75, 0.5}, {-8.5, 23.5}, {-24.25, -5.75}, {0.5, -3.25}},
                                       {-1, 0, 0, 1, 1}));
  const RegionPtr b(BulgePolygonRegion({{0.25, 0}, {0, 0.5}, {-0.25, 0}}, {0, 0.375, 0}));
  ExpectClipperAreas(a.get(), b.get());
}

// A star with a half-circle corner at (0, -0.25) and its copy turned a quarter and moved down,
// whose side passes that corner: the meeting points there lie a few hundred-billionths apart and
// join into one vertex farther than the cut distance from some of them. Every Boolean has
// Clipper's area; the union once failed there, keeping a stretch of the half circle between two
// of those points as a loop of no size.
TEST_F(BooleanDegenerate, HalfCircleCornerOnASideOfItsTurnedCopy) {
  const RegionPtr a(BulgePolygonRegion({{19.75, 0}, {10.25, 63}, {-20.75, 37}, {-8.5, -1.25}, {-1.5, -64},
                                        {0, -0.25}, {0.75, 0}, {0.25, 0}},
                                       {0.125, 0, 0, 0, 0.09375, 1, 0, 0}));
  ASSERT_NE(a, nullptr);
  const RegionPtr b(CopyRegion(a.get()));
  RotateRegion(b.get(), {0, 0}, M_PI / 2);
  TranslateRegion(b.get(), {0, -3.5});
  ExpectClipperAreas(a.get(), b.get());
}

// A star with spikes out and back along y = 2.5, one of whose arcs ends at a spike's tip two
// hundred-billionths off that line, and its copy mirrored left for right (each loop turned back)
// and moved right: the copy's long side along the line is cut at the tip (within the cut
// distance, beyond the merge distance), and the stretch running there both ways, fitted to the
// tip, was asked its sides just where the copy's own side lies. Every Boolean has Clipper's area;
// they once all failed there.
TEST_F(BooleanDegenerate, SpikeTipAnArcEndsOffTheLineItRunsAlong) {
  const RegionPtr a(BulgePolygonRegion({{12.75, 2.5}, {0.5, 2.5}, {0.25, 2.5}, {19.5, 7.75}, {33.75, 12.5},
                                        {12.25, 6.25}, {3, 18.25}, {-0.25, 2.5}, {-0.75, 1.5}, {0.25, 1.5},
                                        {55.25, -20.25}, {0.25, 2.5}, {42, -12.75}, {0.25, 2.5}},
                                       {0, 0, 0, 0, 0, 0, 0.03125, -0.1875, 0, 0.21875, 0, 0, 0, 0}));
  ASSERT_NE(a, nullptr);
  const RegionPtr b(CopyRegion(a.get()));
  Mirror(b.get(), {1, 0});
  TranslateRegion(b.get(), {2, 0});
  ExpectClipperAreas(a.get(), b.get());
}

// A star at the milling resolution whose spikes run out and back along the axes from points a
// quarter off the centre, and its copy turned a quarter and moved: where a stretch runs both
// ways, points asked just past it tell its sides, where points asked twice the cut distance out
// do not. Every Boolean has Clipper's area; the union failed when those sides were asked only
// that far out.
TEST_F(BooleanDegenerate, PinchedStretchesBesideOtherSpikesAtMillingResolution) {
  const ResolutionGuard milling(1e-6);
  const RegionPtr a(BulgePolygonRegion({{64, 0}, {0, 0.25}, {21, 60.5}, {0, 0.25}, {0, 0.25}, {-50.75, 39.25},
                                        {-0.25, -0.25}, {5.25, -22.5}, {15, -62.25}, {6, -19.75}, {0.25, 0},
                                        {0.25, 0}, {24.25, -0.25}, {0.25, 0}, {0.25, 0}},
                                       {0, 0, 0, 0, 0.125, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  ASSERT_NE(a, nullptr);
  const RegionPtr b(CopyRegion(a.get()));
  RotateRegion(b.get(), {0, 0}, M_PI / 2);
  TranslateRegion(b.get(), {0.5, -0.5});
  ExpectClipperAreas(a.get(), b.get());
}

// A star with a half circle run out and back from a point a quarter below its centre, and its
// copy turned a quarter or mirrored and moved: the copy's half circle passes a corner of the
// star and crosses the star's small corner arc 9 micrometres before it, so a stretch of that
// arc lies 45 nanometres beside the half circle run both ways. The two arcs of the half circle,
// measured from their own centres, put it that far off within rounding of the half circle's
// size, not the point's. Every Boolean has Clipper's area at both resolutions; they once all
// failed, the nearer of the two arcs alone telling the stretch inside the copy.
TEST_F(BooleanDegenerate, StretchBesideAHalfCircleRunBothWays) {
  const RegionPtr a(BulgePolygonRegion({{3.25, 0}, {9.5, 6.25}, {-0.25, 8.25}, {-21.5, 12.75}, {-0.25, -0.25},
                                        {-11, -59.75}, {-0.75, -3.75}, {0, -2.75}, {4, -42}, {0, -0.25},
                                        {3, -24.75}, {0, -0.25}, {44.5, -41.5}, {0.25, -0.25}, {26.75, -16.5},
                                        {0.5, -0.25}, {0.25, 0}},
                                       {0, 0, 0.46875, 1, 0.125, 0, 0, 0, 0.03125, -1, 1, 0.125, 0, 0, 0, -0.5, 0}));
  ASSERT_NE(a, nullptr);
  struct Copy {
    bool mirrored;
    GeoPoint move;
  };
  for (const Copy& copy : {Copy{false, {0, -3}}, Copy{false, {3, -0.5}}, Copy{true, {3.5, 0}}})
    for (const double resolution : {1e-12, 1e-6}) {
      SCOPED_TRACE(testing::Message() << (copy.mirrored ? "mirrored" : "turned") << " moved by " << copy.move.x << ", "
                                      << copy.move.y << " at resolution " << resolution);
      const ResolutionGuard guard(resolution);
      const RegionPtr b(CopyRegion(a.get()));
      if (copy.mirrored) {
        Mirror(b.get(), {1, 0});
      } else {
        RotateRegion(b.get(), {0, 0}, M_PI / 2);
      }
      TranslateRegion(b.get(), copy.move);
      ExpectClipperAreas(a.get(), b.get());
    }
}

// A small box at (-half, -half) with a spike of lines run out to (half, half + lift) and back,
// and a quadrilateral below the spike whose top side, of slope `top` (the spike's when 0), lies
// `gap` below the spike at x = 0: every Boolean of the two has Clipper's area.
void ExpectSpikeAndQuadrilateral(double half, double lift, double top, double gap) {
  SCOPED_TRACE(testing::Message() << "spike of half length " << half << ", tip lifted by " << lift
                                  << ", top side's slope " << top << " and gap " << gap);
  const GeoPoint root{-half, -half + 1}, tip{half, half + lift};
  const RegionPtr b(BulgePolygonRegion({{-half - 2, -half - 2}, {-half + 2, -half - 2}, {-half + 2, -half + 1}, root,
                                        tip, root, {-half - 2, -half + 1}},
                                       std::vector<double>(7, 0)));
  const double slope = (tip.y - root.y) / (tip.x - root.x), y = root.y - root.x * slope - gap;
  const double rise = 0.3 * (top == 0 ? slope : top);
  const RegionPtr a(BulgePolygonRegion({{-0.5, -3}, {0.7, -3}, {0.3, y + rise}, {-0.3, y - rise}}, std::vector<double>(4, 0)));
  ExpectClipperAreas(a.get(), b.get());
}

// A small box with a spike of lines run 600 mm out and back, and a quadrilateral whose top side
// lies a nanometre below the spike, along it, by its middle: the spike's two lines, measured
// across from their own ends 300 mm off, put the side that far off within the rounding of the
// spike's length, not the side's. Every Boolean has Clipper's area; the nearer line alone once
// told the side inside the box, the intersection the whole quadrilateral and the union without it.
TEST_F(BooleanDegenerate, StretchBesideALineSpikeRunBothWays) {
  for (const int tenThousandths : {8, 11, 15, 18, 23, 26}) ExpectSpikeAndQuadrilateral(300, tenThousandths * 1e-4, 0, 1e-6);
}

// The quadrilateral's top side crosses the spike a thousandth of a radian off its course: each of
// the spike's two lines, from its own end 300 or 3,000 mm off, rounds the crossing to a place tens
// of picometres along from the other's. The crossings lie along both lines in one order, so that
// the spike's lines run back over each other between them; each line ordered them by the
// parameter its own crossing gave it, both the same way, and every Boolean failed.
TEST_F(BooleanDegenerate, EdgeCrossingALineSpikeRunBothWaysAtAShallowAngle) {
  struct Case {
    double half, lift, gap;
  };
  for (const Case& c : {Case{300, 7e-4, 1.8e-5}, Case{300, 3e-4, 3.7e-5}, Case{300, 2.3e-3, 6e-6},
                        Case{300, 1.4e-3, 3.5e-5}, Case{3000, 1e-4, 2e-6}, Case{3000, 6e-4, 1.2e-5},
                        Case{3000, 1.3e-3, 5e-6}})
    for (const double resolution : {1e-12, 1e-6}) {
      const ResolutionGuard guard(resolution);
      SCOPED_TRACE(testing::Message() << "at resolution " << resolution);
      ExpectSpikeAndQuadrilateral(c.half, c.lift, 1, c.gap);
    }
}

// A square turned on its corner whose side is a half circle bent in, touching the two sides next
// to it at its ends (two horn tips), and a triangle on that side's chord. The chord's middle is
// the half circle's centre: as near to the two sides' carriers as to the arc, whose feet are the
// horn tips, it was read inside the square from the sides' carriers and the chord was kept (every
// Boolean failed). Judged by Clipper at both resolutions, scaled and turned by quarters.
TEST_F(BooleanDegenerate, ChordOfAHalfCircleBentInBetweenTwoHornTips) {
  for (double resolution : {1e-6, 1e-12})
    for (double scale : {1.0, 40.0})
      for (int turn = 0; turn < 4; ++turn) {
        SCOPED_TRACE(testing::Message() << "resolution " << resolution << " scale " << scale << " turn " << turn);
        const ResolutionGuard guard;
        SetResolution(resolution);
        const double q = 0.25 * scale;
        const RegionPtr a(BulgePolygonRegion({{q, 0}, {0, q}, {-q, 0}, {0, -q}}, {-1, 0, 0, 0}));
        const RegionPtr b(BulgePolygonRegion({{q, 0}, {0, q}, {-q, -q}}, {0, 0, 0}));
        RotateRegion(a.get(), {0, 0}, turn * M_PI / 2);
        RotateRegion(b.get(), {0, 0}, turn * M_PI / 2);
        ExpectClipperAreas(a.get(), b.get());
      }
}

// A spike of no width leaving a side at 0.6 degrees, outside the region, and the other operand's
// side crossing it 2e-3 from its foot, at the milling resolution. The spike's stretch up to that
// crossing lies 1e-5 from the side at its middle: asked a merge distance off, its sides were on the
// boundary, and two cut distances off the one towards the side lay past it, inside the region;
// the spike was kept as a boundary and every loop through it stopped there (union and difference
// failed). Judged by Clipper, beside a plate and beside a sliver, turned by quarters and mirrored.
TEST_F(BooleanDegenerate, SpikeLeavingASideAtAHairsAngleCrossedNearItsFoot) {
  const ResolutionGuard milling(1e-6);
  for (const double tip : {24.0, 24.5, 25.0})
    for (const bool plate : {true, false})
      for (int turn = 0; turn < 4; ++turn)
        for (const bool mirrored : {false, true}) {
          SCOPED_TRACE(testing::Message() << "tip " << tip << (plate ? " plate" : " sliver") << " turn " << turn
                                          << (mirrored ? " mirrored" : ""));
          std::vector<GeoPoint> outline{{0.25, 0}, {tip, -0.25}, {0.25, 0}, {64, 0}};
          if (plate) {
            outline.push_back({64, 10});
            outline.push_back({0.25, 10});
          } else {
            outline.push_back({0.25, 0.25});
          }
          const RegionPtr a(RegionOfLoops({LoopAsDrawn(outline)}));
          const RegionPtr b(PolyRegion({{0.25, -0.5}, {5, -0.5}, {5, 63.5}, {0.5, 63.5}}));
          for (GeoRegion* region : {a.get(), b.get()}) {
            if (mirrored) Mirror(region, {1, 0});
            RotateRegion(region, {0, 0}, turn * M_PI / 2);
          }
          ExpectClipperAreas(a.get(), b.get());
        }
}

// A notch 0.6 degrees wide between two spikes, and the other operand (the outline turned a
// quarter) crossing it with a side 1.7e-3 from its tip, where the notch is 1.7e-5 wide, at the
// milling resolution. Both sides of the notch are cut at both crossings and run across it there;
// the notch's tip beyond was judged a spike of nothing, yet the side asked beside the crossing
// stretch still landed in the notch: the boundary stopped at the crossings and all three
// Booleans failed. Judged by Clipper, the crossing side moved by a cut distance either way,
// turned by quarters and mirrored.
TEST_F(BooleanDegenerate, SideCrossingANotchNearItsTipNarrowerThanTheReachItsSidesAreAskedAt) {
  const ResolutionGuard milling(1e-6);
  const std::vector<GeoPoint> outline{{64, 0}, {0, 0.25}, {-0.25, -0.25}, {10.75, -15}, {0.25, -0.25}, {6.25, -8.5}};
  for (const double shift : {0.0, 2e-5, -2e-5})
    for (int turn = 0; turn < 4; ++turn)
      for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(testing::Message() << "shift " << shift << " turn " << turn << (mirrored ? " mirrored" : ""));
        const RegionPtr a(PolyRegion(outline));
        const RegionPtr b(PolyRegion(outline));
        RotateRegion(b.get(), {0, 0}, M_PI / 2);
        TranslateRegion(b.get(), {0.5 + shift, -0.5});
        for (GeoRegion* region : {a.get(), b.get()}) {
          if (mirrored) Mirror(region, {1, 0});
          RotateRegion(region, {0, 0}, turn * M_PI / 2);
        }
        ExpectClipperAreas(a.get(), b.get());
      }
}

// Three circles tangent at one vertex: a disc inside the hollow of a half ring whose two arcs
// meet at that vertex, tangent to both there (the disc's joint at the touch or opposite it). The
// disc's loop arriving at the vertex went on along the half ring's outer arc, the one of the two
// leaving straight on that bends less to the left, and the union failed at both resolutions.
// Judged by Clipper, turned by quarters and mirrored.
TEST_F(BooleanDegenerate, DiscInsideAHalfRingTangentToBothArcsAtTheirJoint) {
  for (const double resolution : {1e-6, 1e-12})
    for (const double r : {0.25, 0.5, 0.75})
      for (const double base : {0.25, -0.25})
        for (int turn = 0; turn < 4; ++turn)
          for (const bool mirrored : {false, true}) {
            SCOPED_TRACE(testing::Message() << "resolution " << resolution << " r " << r << " base " << base
                                            << " turn " << turn << (mirrored ? " mirrored" : ""));
            const ResolutionGuard guard(resolution);
            const RegionPtr disc(BulgePolygonRegion({{4, 0}, {4 - 2 * r, 0}}, {1, 1}));
            const RegionPtr ring(BulgePolygonRegion({{4, 0}, {base, 0}, {2, 0}}, {1, 0, -1}));
            for (GeoRegion* region : {disc.get(), ring.get()}) {
              if (mirrored) Mirror(region, {0, 1});
              RotateRegion(region, {0, 0}, turn * M_PI / 2);
            }
            ExpectClipperAreas(disc.get(), ring.get());
          }
}

}  // namespace boolean_degenerate_test
}  // namespace orvel::test
