// Offsets that exist are found, and a failure is told apart from an offset that vanished: dense
// and noisy outlines whose raw offsets cross in crowds closer together than the tolerance, a
// polygon with slot holes at the kernel's own resolution, the area every offset result is
// checked against, and the null that leaves the caller's list as it was.
#include <gtest/gtest.h>

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "ClipperJudge.h"
#include "LoopTestSupport.h"
#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/loops/LoopChaining.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/loops/LoopRepairs.h"
#include "geomkernel/offsets/OffsetBounds.h"
#include "geomkernel/offsets/RegionOffset.h"
#include "geomkernel/offsets/RepeatOffset.h"

namespace orvel::test {
namespace offset_exists_test {

constexpr double kScale = 1e6;       // Clipper works on integers
constexpr double kChordError = 1e-3;  // Clipper's round joins
constexpr double kMillingResolution = 1e-6;

using ClipperLib::Path;
using ClipperLib::Paths;

Path ClipperPath(const std::vector<GeoPoint>& pts) {
  Path p;
  for (const GeoPoint& q : pts) p.push_back(ClipperLib::IntPoint(std::llround(q.x * kScale), std::llround(q.y * kScale)));
  return p;
}

double ClipperOffsetArea(const Paths& paths, double d) {
  ClipperLib::ClipperOffset off(2.0, kChordError * kScale);
  off.AddPaths(paths, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
  Paths sol;
  off.Execute(sol, d * kScale);
  double a = 0;
  for (const Path& p : sol) a += ClipperLib::Area(p);
  return a / (kScale * kScale);
}

double Perimeter(const std::vector<GeoPoint>& pts) {
  double len = 0;
  for (size_t i = 0; i < pts.size(); ++i) len += PointDistance2(pts[i], pts[(i + 1) % pts.size()]);
  return len;
}

// How far the polygon's points lie from the polygon through every stride-th of them: what
// offsetting that coarser polygon instead can change along the outline.
double CoarseningDeviation(const std::vector<GeoPoint>& pts, size_t stride) {
  double worst = 0;
  const size_t n = pts.size();
  for (size_t i = 0; i < n; i += stride) {
    const GeoPoint a = pts[i], b = pts[(i + stride) % n];
    const double len = PointDistance2(a, b);
    for (size_t k = 1; k < stride && len > 0; ++k) {
      const GeoPoint p = pts[(i + k) % n];
      worst = std::max(worst, std::fabs((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / len);
    }
  }
  return worst;
}

class OffsetExists : public KernelLeakTest {
 protected:
  // The inward offset of the dense polygon at the milling resolution: one region of Clipper's
  // area, within the chord error of its round joins along the outline. Clipper, whose offset of
  // a dense tangled outline costs far more than ours, may be handed every stride-th point; the
  // coarser outline's deviation widens the margin.
  void ExpectOneRegionOfClippersArea(const std::vector<GeoPoint>& pts, double d, size_t stride = 1) {
    const ResolutionGuard milling(kMillingResolution);
    const RegionPtr region(PolygonRegion(pts.data(), static_cast<int>(pts.size())));
    ASSERT_NE(region, nullptr);
    const RegionListPtr ours(OffsetRegion(region.get(), d, nullptr, nullptr));
    ASSERT_NE(ours, nullptr) << "a failure returned for an offset that exists";
    EXPECT_EQ(ListCount(ours.get()), 1);
    std::vector<GeoPoint> judged;
    for (size_t i = 0; i < pts.size(); i += stride) judged.push_back(pts[i]);
    const double theirs = ClipperOffsetArea({ClipperPath(judged)}, d);
    EXPECT_NEAR(RegionListArea(ours.get()), theirs,
                (2 * kChordError + CoarseningDeviation(pts, stride)) * Perimeter(pts));
  }
};

// A 25,000-point ellipse (100 x 60) with radial noise of 2e-5 of its radius, offset by -1 at the
// milling resolution: the noise puts a corner arc at nearly every vertex, and neighbouring arcs
// cross at shallow angles in clusters smaller than the tolerance. Classifying each span on its
// own broke the trace apart there and every loop was dropped: an empty list, as if the offset
// had vanished.
TEST_F(OffsetExists, NoisyDenseEllipseOffsetsInwardAtTheMillingResolution) {
  std::mt19937 rng(25000);
  std::uniform_real_distribution<double> noise(-2e-5, 2e-5);
  constexpr int kPoints = 25000;
  std::vector<GeoPoint> pts;
  for (int i = 0; i < kPoints; ++i) {
    const double t = 2 * M_PI * i / kPoints, k = 1 + noise(rng);
    pts.push_back({100 * k * std::cos(t), 60 * k * std::sin(t)});
  }
  ExpectOneRegionOfClippersArea(pts, -1);
}

// The wave r = 100 + 3 sin 37t + 2 sin 91t at 100,000 points, offset by -1 at the milling
// resolution: its troughs bend tighter than the distance, so the raw offset folds over itself
// in long tangles; a closed raw piece crossed only once (a crossing lost in a tangle) once held
// the trace, which then came apart. Clipper judges it from every fourth point (it takes a few
// seconds over all of them). The one slow case of these tests (a second or two).
TEST_F(OffsetExists, DenseDoubleWaveOffsetsInwardAtTheMillingResolution) {
  constexpr int kPoints = 100000;
  std::vector<GeoPoint> pts;
  for (int i = 0; i < kPoints; ++i) {
    const double t = 2 * M_PI * i / kPoints, r = 100 + 3 * std::sin(37 * t) + 2 * std::sin(91 * t);
    pts.push_back({r * std::cos(t), r * std::sin(t)});
  }
  ExpectOneRegionOfClippersArea(pts, -1, 4);
}

// A nine-sided plate with three slot holes and a seven-sided one at the kernel's own resolution:
// offset by -3 it was returned empty (Clipper: 1384.9). The holes' half-circle ends and the
// plate's corners put crossings within rounding of the raw pieces' ends.
TEST_F(OffsetExists, PolygonWithSlotHolesOffsetsInwardAtTheKernelsResolution) {
  struct V {
    double x, y, bulge;
  };
  const std::vector<std::vector<V>> loops = {
      {{34.300577363872293, 49.763107358842973, 0}, {20.151709671850032, 51.793409469229474, 0},
       {-0.11258362376519671, 43.065590699136607, 0}, {5.2065811180076444, 23.843048741111083, 0},
       {11.708268396636722, 3.6036170677575114, 0}, {29.217959604863424, 7.2958327378724945, 0},
       {47.312964660816462, 11.184712572567282, 0}, {64.627374299970398, 28.943238863890024, 0},
       {58.616341018537469, 46.299180802780114, 0}},
      {{29.229150454703682, 31.317693414312689, 0}, {26.784686681338368, 32.071184117404229, -1},
       {27.413236002703282, 34.110314845289565, 0}, {29.857699776068596, 33.356824142198022, -1}},
      {{37.170227844544016, 29.726316540111089, 0}, {35.182211650472169, 30.153566641065918, -1},
       {35.765230436048242, 32.866382353883886, 0}, {37.753246630120088, 32.439132252929056, -1}},
      {{27.670980117642632, 20.798703340727005, 0}, {26.10754892065594, 19.786755710030484, 0},
       {24.724702059782388, 20.417154301123155, 0}, {24.534353223488139, 22.29016128109339, 0},
       {25.307597656092252, 23.629376290102787, 0}, {27.280795459918608, 23.519366577177895, 0},
       {28.096468839515165, 22.152834293513905, 0}},
      {{34.766524903446587, 20.278207860655073, 0}, {32.007840797478472, 22.699328077876508, -1},
       {33.948626267714893, 24.910706922987941, 0}, {36.707310373683008, 22.489586705766506, -1}},
  };
  const CurveListPtr curves(ListNew());
  Paths paths;
  double perimeter = 0;
  for (const auto& l : loops) {
    Path path;
    for (size_t i = 0; i < l.size(); ++i) {
      const GeoPoint a{l[i].x, l[i].y}, b{l[(i + 1) % l.size()].x, l[(i + 1) % l.size()].y};
      ListAppend(curves.get(), l[i].bulge == 0 ? NewLineCurve(a, b) : NewArcCurveFromBulge(a, b, l[i].bulge));
      path.push_back(ClipperLib::IntPoint(std::llround(a.x * kScale), std::llround(a.y * kScale)));
      perimeter += PointDistance2(a, b) * (l[i].bulge == 0 ? 1 : M_PI / 2);
      if (l[i].bulge != 0) {
        // The half circle on the chord, clockwise (a hole's end), by chords within the error.
        const GeoPoint c{(a.x + b.x) / 2, (a.y + b.y) / 2};
        const double r = PointDistance2(a, b) / 2, a0 = std::atan2(a.y - c.y, a.x - c.x);
        const int n = static_cast<int>(std::ceil(M_PI / (2 * std::acos(1 - kChordError / r))));
        for (int k = 1; k < n; ++k) {
          const double t = a0 - M_PI * k / n;
          path.push_back(ClipperLib::IntPoint(std::llround((c.x + r * std::cos(t)) * kScale),
                                              std::llround((c.y + r * std::sin(t)) * kScale)));
        }
      }
    }
    paths.push_back(path);
  }
  const RegionPtr plate(RegionFromCurves(curves.get(), nullptr, GeoTolerance));
  ASSERT_NE(plate, nullptr);
  ASSERT_EQ(ListCount(plate->loops), 5);
  for (const double d : {-3.0, -0.5}) {
    SCOPED_TRACE(testing::Message() << "distance " << d);
    const RegionListPtr ours(OffsetRegion(plate.get(), d, nullptr, nullptr));
    ASSERT_NE(ours, nullptr) << "a failure returned for an offset that exists";
    EXPECT_NEAR(RegionListArea(ours.get()), ClipperOffsetArea(paths, d), 3 * kChordError * perimeter);
  }
}

// The area range every offset result is checked against holds the exact offsets of a square
// and a circle, the outward square's at its very top (its corners are exactly the fans the
// range allows), and says nothing for what it cannot bound.
TEST_F(OffsetExists, AreaRangeHoldsExactOffsets) {
  const LoopPtr square(PolyLoop(Square(0, 0, 10)));
  const LoopPtr circle(CircleLoop(GeoPoint{0, 0}, 5));
  struct Case {
    const char* name;
    const GeoLoop* loop;
    double d, area;
  } cases[] = {
      {"square out", square.get(), 1, 100 + 40 + M_PI},
      {"square in", square.get(), -1, 64},
      {"square vanishing", square.get(), -6, 0},
      {"circle out", circle.get(), 2, M_PI * 49},
      {"circle in", circle.get(), -2, M_PI * 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OffsetAreaRange range{};
    ASSERT_TRUE(LoopOffsetAreaRange(c.loop, c.d, nullptr, &range));
    EXPECT_LE(range.low, c.area + 1e-9);
    EXPECT_GE(range.high, c.area - 1e-9);
    EXPECT_TRUE(OffsetAreaWithin(range, c.area));
    if (std::string(c.name) == "square out") {
      EXPECT_NEAR(range.high, c.area, 1e-9);
    }
  }
  // A square's offset can neither grow when it must shrink, nor lose more than a band.
  OffsetAreaRange in{};
  ASSERT_TRUE(LoopOffsetAreaRange(square.get(), -1, nullptr, &in));
  EXPECT_FALSE(OffsetAreaWithin(in, 101));
  EXPECT_FALSE(OffsetAreaWithin(in, 59));
  // A region's range is the sum of its loops': the square with a circle of radius 2 as a hole,
  // offset inwards, holds the 8 x 8 square less the circle grown to radius 3.
  const LoopPtr hole(CircleLoop(GeoPoint{5, 5}, 2));
  ReverseLoop(hole.get());
  OffsetAreaRange region{0, 0, 0}, holeRange{};
  AddOffsetAreaRange(&region, in);
  ASSERT_TRUE(LoopOffsetAreaRange(hole.get(), -1, nullptr, &holeRange));
  AddOffsetAreaRange(&region, holeRange);
  EXPECT_TRUE(OffsetAreaWithin(region, 64 - M_PI * 9));
  // Nor more than the square with the hole as it was.
  EXPECT_FALSE(OffsetAreaWithin(region, 100 - M_PI * 4 + 1));
  // Sharp corners (style 1) cut their corner polygons round the arcs: a larger range, holding
  // the mitred square.
  OffsetParams* sharp = SetOffsetParamsFlag(nullptr, 1);
  OffsetAreaRange out{};
  ASSERT_TRUE(LoopOffsetAreaRange(square.get(), 1, sharp, &out));
  EXPECT_NEAR(out.high, 144, 1e-9);
  FreeOffsetParams(sharp);
  // An open loop has no area to bound.
  const LoopPtr open(PolyLoopOpen({{0, 0}, {10, 0}, {10, 10}}));
  EXPECT_FALSE(LoopOffsetAreaRange(open.get(), 1, nullptr, &out));
}

// A joint where the raw offset crosses itself a few rounding steps from the joint (a gap arc
// 3e-6 long at the milling resolution) closes a micro loop that the envelope walk passes over;
// the directions read at those crossings once barred every span of the piece from starting a
// walk, so this bulge polygon's small outward offset was returned as a failure.
TEST_F(OffsetExists, BulgePolygonWithAMicroLoopAtAJointOffsetsOutward) {
  const ResolutionGuard milling(kMillingResolution);
  const std::vector<GeoPoint> pts = {
      {-27.787974895579133, 6.8760717816386006}, {-22.20339713904211, 2.4671115821459462},
      {-10.766636137351465, 1.3845540700553913}, {-6.2300250130528134, 9.2222502151128207},
      {-7.6556689630252919, 17.619102808079099}, {-11.519553155617437, 23.311733161891617},
      {-19.227469930779236, 25.918232297539348}, {-28.232058315363506, 23.489938278656776},
      {-31.896710394881374, 15.733073347466565}};
  const std::vector<double> bulges = {0, 0.2204616715555715, 0.07849959772443986, 0, 0.21737646305743508,
                                      -0.18512231591858389, 0, 0, 0};
  const RegionPtr region(BulgePolygonRegion(pts, bulges));
  ASSERT_NE(region, nullptr);
  const Paths paths = RegionPaths(region.get());
  const double slack = JudgeAreaSlack(2 * RegionPerimeter(region.get()));
  constexpr double kDistance = 0.067422636681207057;
  const RegionListPtr ours(OffsetRegion(region.get(), kDistance, nullptr, nullptr));
  ASSERT_NE(ours, nullptr) << "a failure returned for an offset that exists";
  EXPECT_EQ(ListCount(ours.get()), 1);
  EXPECT_NEAR(RegionListArea(ours.get()), ClipperOffsetArea(paths, kDistance), slack);
}

// A corner whose two inward-bulging sides leave it 1.25 degrees short of a half turn the other
// way round cross each other again 1.3 from it: the corner is the tip of a fold, which turns
// left past a half turn. Read as a right turn by the sign of its tangents' cross product, it got
// no corner arc, its offset pieces passed each other by, and this three-sided polygon's
// outward offset was returned as a failure (an open raw piece). The fold is a lobe thinner than
// the distance, which Clipper's offset and ours each take in their own way: the area is judged
// as the differential test judges it (its slack over both outlines, three times over).
TEST_F(OffsetExists, BulgeTriangleWithAFoldAtACornerOffsetsOutward) {
  const ResolutionGuard milling(kMillingResolution);
  const std::vector<GeoPoint> pts = {{-20.556435741256877, 8.9848171294171166},
                                     {29.756262637444102, -0.4469367687696178},
                                     {17.368616751474761, 34.517970592371455}};
  const std::vector<double> bulges = {-0.1752492441914632, 0.29319047094752748, -0.23065834123519452};
  const RegionPtr region(BulgePolygonRegion(pts, bulges));
  ASSERT_NE(region, nullptr);
  const Paths paths = RegionPaths(region.get());
  constexpr double kDistance = 0.45874870421256436;
  const RegionListPtr ours(OffsetRegion(region.get(), kDistance, nullptr, nullptr));
  ASSERT_NE(ours, nullptr) << "a failure returned for an offset that exists";
  ASSERT_EQ(ListCount(ours.get()), 1);
  // Clipper's outline is taken as long as ours.
  const double outline = RegionPerimeter(NodeRegion(ListFirst(ours.get())));
  const double slack = 3 * JudgeAreaSlack(RegionPerimeter(region.get()) + 2 * outline);
  EXPECT_NEAR(RegionListArea(ours.get()), ClipperOffsetArea(paths, kDistance), slack);
}

// An offset that vanished is an empty list; one that cannot be computed is null, and the
// caller's list is left as it was. A bow-tie outline (its two lobes run opposite ways, their
// areas cancel) has no offset: it once came back as a region round one lobe.
TEST_F(OffsetExists, AVanishedOffsetIsEmptyAndAFailedOneIsNullLeavingTheListAsItWas) {
  const RegionPtr square(PolyRegion(Square(0, 0, 10)));
  const RegionListPtr vanished(OffsetRegion(square.get(), -6, nullptr, nullptr));
  ASSERT_NE(vanished, nullptr);
  EXPECT_EQ(ListCount(vanished.get()), 0);

  for (const double resolution : {GetResolution(), kMillingResolution}) {
    SCOPED_TRACE(testing::Message() << "resolution " << resolution);
    const ResolutionGuard guard(resolution);
    const CurveListPtr curves(ListNew());
    const GeoPoint p[4] = {{0, 0}, {100, 100}, {100, 0}, {0, 100}};
    for (int i = 0; i < 4; ++i) ListAppend(curves.get(), NewLineCurve(p[i], p[(i + 1) % 4]));
    const RegionPtr bowtie(RegionFromCurves(curves.get(), nullptr, GeoTolerance));
    ASSERT_NE(bowtie, nullptr);
    const RegionListPtr out(ListNew());
    ListAppend(out.get(), CopyRegion(square.get()));
    EXPECT_EQ(OffsetRegion(bowtie.get(), -5, nullptr, out.get()), nullptr);
    EXPECT_EQ(ListCount(out.get()), 1);
    GeoLoop* loop = NodeLoop(ListFirst(bowtie->loops));
    const LoopListPtr loops(ListNew());
    EXPECT_EQ(OffsetLoop(loop, -5, nullptr, loops.get()), nullptr);
    EXPECT_EQ(ListCount(loops.get()), 0);
    // Repeated offsets say which level failed, apart from a level that came out empty.
    GeoLoop* levels[3];
    EXPECT_EQ(RepeatOffset(loop, -5, 3, nullptr, levels), -1);
    EXPECT_EQ(levels[1], nullptr);
    FreeLoop(levels[0]);
    GeoList* lists[3];
    EXPECT_EQ(RepeatOffsetLists(loop, -5, 3, nullptr, lists), -1);
    EXPECT_EQ(lists[1], nullptr);
    FreeLoopList(lists[0]);
  }
}

}  // namespace offset_exists_test
}  // namespace orvel::test
