// Fixed cases of the inputs the region Booleans and offsets must answer though their loops touch
// or nearly do: holes tangent to the outer loop, keyholes (a hole reached by a slit of no
// width), notches (a hole lying along the outer loop), figure-eight loops, strips offset to
// almost nothing, grids of kissing circles, long wavy outlines of lines and arcs, offsets exactly
// at a tangency, features of 1e-3 at the milling resolution and slivers. Each family is a table
// judged by Clipper's area (arcs as chords within the chord error) or by a closed-form area; a
// failure returned counts as a wrong answer. Each family prints how many of its cases went wrong.
#include <gtest/gtest.h>

#include <clipper.hpp>

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ClipperJudge.h"
#include "LoopTestSupport.h"
#include "TouchingShapes.h"
#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/loops/LoopRepairs.h"
#include "geomkernel/offsets/RegionBoolean.h"
#include "geomkernel/offsets/RegionOffset.h"

namespace orvel::test {
namespace touching_loops_test {

using ClipperLib::Paths;

double ListPerimeter(const GeoList* regions) {
  double len = 0;
  for (GeoListNode* n = ListFirst(regions); n; n = ListNext(n)) len += RegionPerimeter(NodeRegion(n));
  return len;
}

// Every region the way regions run: its outer loop enclosing area counter-clockwise, its
// islands clockwise (by the sign of the area, which tells the tiniest loop's way).
bool Oriented(const GeoList* regions) {
  for (GeoListNode* r = ListFirst(regions); r; r = ListNext(r))
    for (GeoListNode* l = ListFirst(NodeRegion(r)->loops); l; l = ListNext(l))
      if (!NodeLoop(l)->closed || (LoopSignedArea(NodeLoop(l)) > 0) != (l == ListFirst(NodeRegion(r)->loops)))
        return false;
  return true;
}

/// What a result is checked against: an area within a tolerance, and whether an empty result
/// may stand for it.
struct Expected {
  double area;
  double tolerance;
  bool mayVanish = false;
};

/// The fault of a result (empty when it is right): a failure, a wrong area, loops running the
/// wrong way, or nothing where something must remain.
std::string Fault(const GeoList* ours, const Expected& want) {
  if (!ours) return "returned a failure";
  const double area = RegionListArea(ours);
  std::ostringstream s;
  s.precision(12);
  if (!Oriented(ours)) s << "loops run the wrong way, ";
  if (ListCount(ours) == 0 && !want.mayVanish && want.area > want.tolerance) s << "empty, ";
  if (std::fabs(area - want.area) > want.tolerance) s << "area differs, ";
  if (s.str().empty()) return "";
  s << "area " << area << " where " << want.area << " (tolerance " << want.tolerance << ")";
  return s.str();
}

/// One family's tally: every case run, the wrong ones reported (the first few in full).
class Family {
 public:
  explicit Family(const char* name) : name_(name) {}
  ~Family() {
    std::printf("%-44s %4d cases %4d wrong (%d of them failures returned)\n", name_, cases_, wrong_, failed_);
    EXPECT_EQ(wrong_, 0) << name_;
    EXPECT_GT(cases_, 0) << name_;
  }
  void Record(const std::string& what, const std::string& fault) {
    ++cases_;
    if (fault.empty()) return;
    ++wrong_;
    failed_ += fault == "returned a failure";
    if (wrong_ <= 6) ADD_FAILURE() << name_ << ": " << what << ": " << fault;
  }

  /// op of copies of a and b at the resolution (0: the kernel's own), judged against Clipper's
  /// op of the judge's paths of the two.
  void Boolean(const std::string& what, JudgeOp op, const GeoRegion* a, const GeoRegion* b, const Paths& judgeA,
               const Paths& judgeB, double resolution = 0) {
    const ClipperAnswer theirs = ClipperBoolean(op, judgeA, judgeB);
    const ResolutionGuard guard;
    if (resolution > 0) SetResolution(resolution);
    const RegionPtr ca(CopyRegion(a)), cb(CopyRegion(b));
    GeoList* (*ours)(GeoRegion*, GeoRegion*, GeoList*) = op == JudgeOp::Unite      ? UniteRegions
                                                        : op == JudgeOp::Subtract ? SubtractRegion
                                                                                   : IntersectRegions;
    const RegionListPtr result(ours(ca.get(), cb.get(), nullptr));
    const double slack = JudgeAreaSlack(RegionPerimeter(a) + RegionPerimeter(b));
    Record(what + " " + JudgeOpName(op), Fault(result.get(), {theirs.area, slack}));
  }
  /// The three Booleans of a and b.
  void Booleans(const std::string& what, const GeoRegion* a, const GeoRegion* b, const Paths& judgeA,
                const Paths& judgeB, double resolution = 0) {
    for (JudgeOp op : {JudgeOp::Unite, JudgeOp::Subtract, JudgeOp::Intersect})
      Boolean(what, op, a, b, judgeA, judgeB, resolution);
  }
  /// The region offset by d, judged against Clipper's offset of the judge's paths.
  void Offset(const std::string& what, const GeoRegion* r, double d, const Paths& judge, double resolution = 0) {
    double theirPerimeter = 0;
    const double theirs = ClipperOffsetArea(judge, d, &theirPerimeter);
    const ResolutionGuard guard;
    if (resolution > 0) SetResolution(resolution);
    const RegionPtr c(CopyRegion(r));
    const RegionListPtr result(OffsetRegion(c.get(), d, nullptr, nullptr));
    const double tolerance =
        3 * JudgeAreaSlack(RegionPerimeter(r) + theirPerimeter + (result ? ListPerimeter(result.get()) : 0));
    std::ostringstream name;
    name << what << " offset by " << d;
    Record(name.str(), Fault(result.get(), {theirs, tolerance}));
  }
  /// The region offset by d, judged against a known area.
  void OffsetTo(const std::string& what, const GeoRegion* r, double d, const Expected& want, double resolution = 0) {
    const ResolutionGuard guard;
    if (resolution > 0) SetResolution(resolution);
    const RegionPtr c(CopyRegion(r));
    const RegionListPtr result(OffsetRegion(c.get(), d, nullptr, nullptr));
    std::ostringstream name;
    name << what << " offset by " << d;
    Record(name.str(), Fault(result.get(), want));
  }

 private:
  const char* name_;
  int cases_ = 0, wrong_ = 0, failed_ = 0;
};

class TouchingLoops : public KernelLeakTest {};

// ---- holes touching the outer loop ----------------------------------------------------------

TEST_F(TouchingLoops, HoleTangentToTheOuterLoop) {
  Family f("hole tangent to the outer loop");
  for (int side = 0; side < 4; ++side)
    for (int form = 0; form < 3; ++form) {
      GeoPoint c;
      const RegionPtr plate(PlateWithTangentHole(side, 0.37, 7.3, form, &c));
      const Paths judge = RegionPaths(plate.get());
      std::ostringstream what;
      what << "plate with a hole tangent to side " << side << " (form " << form << ")";
      // Another plate across it, a disc over the hole, and a copy moved along the side.
      const RegionPtr cross(PolyRegion({{30, -20}, {52.3, -20}, {52.3, 50}, {30, 50}}));
      const RegionPtr disc(CircleRegion({c.x + 3.1, c.y + 2.2}, 6.4));
      const RegionPtr moved(ShiftedCopy(plate.get(), {4.7, 3.3}));
      f.Booleans(what.str() + " x plate", plate.get(), cross.get(), judge, RegionPaths(cross.get()));
      f.Booleans(what.str() + " x disc", plate.get(), disc.get(), judge, RegionPaths(disc.get()));
      f.Booleans(what.str() + " x moved copy", plate.get(), moved.get(), judge, RegionPaths(moved.get()));
      for (double d : {-1.3, 0.8, 3.1}) f.Offset(what.str(), plate.get(), d, judge);
      // The plate less a disc drawn to its edge, then cut by another plate.
      const RegionPtr bare(PolyRegion({{10, -5}, {70, -5}, {70, 35}, {10, 35}}));
      const RegionPtr holeDisc(CircleRegion(c, 7.3));
      f.Boolean(what.str() + " drawn as plate less disc", JudgeOp::Subtract, bare.get(), holeDisc.get(),
                RegionPaths(bare.get()), RegionPaths(holeDisc.get()));
    }
}

// ---- keyholes ---------------------------------------------------------------------------------

TEST_F(TouchingLoops, KeyholeKeepsItsHole) {
  Family f("keyhole");
  const struct {
    GeoPoint c;
    double R, hx, r, a;
  } shapes[] = {{{0, 0}, 48, 20, 6.2, 0}, {{13.1, -7.7}, 40.3, 9.5, 11.1, 2.1}, {{-50, 20}, 30, -4, 7.4, 4.4}};
  for (const auto& s : shapes)
    for (bool square : {false, true}) {
      Paths judge;
      const RegionPtr key(Keyhole(s.c, s.R, s.hx, s.r, square, s.a, &judge));
      const std::string what = square ? "keyhole with a square hole" : "keyhole with a round hole";
      for (double d : {0.5, 3.0, 7.11, s.r - 0.01, -0.7, -2.5}) f.Offset(what, key.get(), d, judge);
      const RegionPtr bar(PolyRegion({{s.c.x - 5, s.c.y - 60}, {s.c.x + 3.3, s.c.y - 60}, {s.c.x + 3.3, s.c.y + 60},
                                      {s.c.x - 5, s.c.y + 60}}));
      f.Booleans(what + " x bar", key.get(), bar.get(), judge, RegionPaths(bar.get()));
    }
}

// ---- notches ----------------------------------------------------------------------------------

TEST_F(TouchingLoops, NotchAlongTheOuterLoop) {
  Family f("notch: hole along the outer loop");
  for (bool round : {false, true})
    for (double a : {0.0, 0.61, 2.9}) {
      Paths judge;
      const RegionPtr plate(NotchedPlate(37.3, 21.4, 9.1, round, a, &judge));
      const std::string what = round ? "plate with a round notch" : "plate with a square notch";
      for (double d : {1.39, 0.4, 4.2, 12.0, -0.9, -3.3}) f.Offset(what, plate.get(), d, judge);
      const RegionPtr disc(CircleRegion(Turned({48, 3}, a), 8.3));
      const RegionPtr bar(PolyRegion(TurnedAll({{20, -10}, {41, -10}, {41, 30}, {20, 30}}, a)));
      f.Booleans(what + " x disc", plate.get(), disc.get(), judge, RegionPaths(disc.get()));
      f.Booleans(what + " x bar", plate.get(), bar.get(), judge, RegionPaths(bar.get()));
    }
}

// ---- figure-eight loops -----------------------------------------------------------------------

TEST_F(TouchingLoops, FigureEightLoop) {
  Family f("figure-eight loop");
  const struct {
    GeoPoint c;
    double r1, r2, a;
  } shapes[] = {{{0, 0}, 10, 12.378, 0}, {{3.3, 1.7}, 5, 5, 1.1}, {{-20, 8}, 2.2, 9.1, 3.9}};
  for (const auto& s : shapes) {
    Paths judge;
    const RegionPtr eight(FigureEight(s.c, s.r1, s.r2, s.a, &judge));
    for (double d : {-0.5, -1.9, -0.99 * s.r1, -7.428, 0.6, 2.4}) f.Offset("figure eight", eight.get(), d, judge);
    const RegionPtr bar(PolyRegion({{s.c.x - 1.2, s.c.y - 30}, {s.c.x + 2.9, s.c.y - 30}, {s.c.x + 2.9, s.c.y + 30},
                                    {s.c.x - 1.2, s.c.y + 30}}));
    f.Booleans("figure eight x bar", eight.get(), bar.get(), judge, RegionPaths(bar.get()));
  }
}

// ---- kissing circles --------------------------------------------------------------------------

TEST_F(TouchingLoops, KissingCircleGridsUnited) {
  Family f("kissing circle grid united");
  for (int k = 2; k <= 8; ++k)
    for (double r : {1.0, 3.7})
      for (int form = 0; form < 2; ++form) {
        auto grid = [&]() {
          GeoList* list = ListNew();
          for (int i = 0; i < k; ++i)
            for (int j = 0; j < k; ++j) {
              const GeoPoint c{-7.3 + 2 * r * i, 11.9 + 2 * r * j};
              ListAppend(list, form == 0 ? CircleRegion(c, r)
                                         : BulgePolygonRegion({{c.x + r * std::cos(0.4), c.y + r * std::sin(0.4)},
                                                               {c.x - r * std::cos(0.4), c.y - r * std::sin(0.4)}},
                                                              {1, 1}));
            }
          return list;
        };
        const Expected want{k * k * M_PI * r * r, 1e-9 * k * k * r};
        std::ostringstream what;
        what << k << " x " << k << " grid of r " << r << " (form " << form << ")";
        {
          const RegionListPtr list(grid());
          const RegionListPtr merged(MergeOverlappingRegions(list.get(), nullptr));
          f.Record(what.str() + " merged", Fault(merged.get(), want));
        }
        {
          const RegionListPtr list(grid());
          const RegionPtr first(CopyRegion(NodeRegion(ListFirst(list.get()))));
          FreeRegion(NodeRegion(ListFirst(list.get())));
          ListRemoveFirst(list.get());
          const RegionListPtr united(UniteRegionList(first.get(), list.get(), nullptr));
          f.Record(what.str() + " united as a list", Fault(united.get(), want));
        }
      }
}

// ---- wavy outlines ----------------------------------------------------------------------------

TEST_F(TouchingLoops, UnionOfWavyOutlines) {
  Family f("union of wavy outlines of lines and arcs");
  const uint32_t seed = JudgeSeed("ORVEL_WAVY_SEED", 20261216);
  std::mt19937 rng(seed);
  for (int n : {256, 512, 1024})
    for (int k = 0; k < 4; ++k) {
      const RegionPtr a(WavyOutline(rng, n, {0, 0})), b(WavyOutline(rng, n, {3, 0}));
      std::ostringstream what;
      what << n << " points, pair " << k << " (seed " << seed << ")";
      f.Boolean(what.str(), JudgeOp::Unite, a.get(), b.get(), RegionPaths(a.get()), RegionPaths(b.get()));
    }
}

// ---- features of 1e-3 at the milling resolution ---------------------------------------------

TEST_F(TouchingLoops, MillimetreThousandthFeaturesAtMillingResolution) {
  Family f("1e-3 features at resolution 1e-6");
  const double s = 1e-3;
  for (const GeoPoint o : {GeoPoint{0, 0}, GeoPoint{1e5, 1e5}}) {
    const RegionPtr plate(PolyRegion({{o.x, o.y}, {o.x + 10, o.y}, {o.x + 10, o.y + 10}, {o.x, o.y + 10}}));
    // Each feature inside the plate (whole) and on its right side (half in).
    for (double across : {4.3, 10.0}) {
      const double share = across == 10.0 ? 0.5 : 1.0;
      const GeoPoint c{o.x + across, o.y + 5.7};
      const struct {
        const char* name;
        GeoRegion* region;
        double area;
      } features[] = {{"circle", CircleRegion(c, s), M_PI * s * s},
                      {"square", PolyRegion({{c.x - s / 2, c.y - s / 2}, {c.x + s / 2, c.y - s / 2},
                                             {c.x + s / 2, c.y + s / 2}, {c.x - s / 2, c.y + s / 2}}),
                       s * s},
                      {"slot", SlotRegion({c.x - 0.3, c.y}, {c.x + 0.3, c.y}, s / 2), 0.6 * s + M_PI * s * s / 4}};
      for (const auto& ft : features) {
        const RegionPtr feature(ft.region);
        const double area = ft.area;
        // The slot crosses the side along its length: half of it lies in the plate.
        const double in = area * share;
        const Expected wants[] = {{100 + area - in, 0.05 * area}, {100 - in, 0.05 * area}, {in, 0.05 * area}};
        int k = 0;
        for (JudgeOp op : {JudgeOp::Unite, JudgeOp::Subtract, JudgeOp::Intersect}) {
          const ResolutionGuard guard(1e-6);
          const RegionPtr a(CopyRegion(plate.get())), b(CopyRegion(feature.get()));
          GeoList* (*ours)(GeoRegion*, GeoRegion*, GeoList*) = op == JudgeOp::Unite      ? UniteRegions
                                                              : op == JudgeOp::Subtract ? SubtractRegion
                                                                                         : IntersectRegions;
          const RegionListPtr result(ours(a.get(), b.get(), nullptr));
          std::ostringstream what;
          what << "plate at " << o.x << " " << JudgeOpName(op) << " " << ft.name << (share < 1 ? " on its side" : "");
          f.Record(what.str(), Fault(result.get(), wants[k++]));
        }
      }
    }
    // A plain plate far out shrunk by a quarter of a thousandth at the kernel's resolution.
    for (double d : {2.5e-4, 1e-3, 3.7e-5})
      f.OffsetTo("plate at 1e5", plate.get(), -d, {(10 - 2 * d) * (10 - 2 * d), 1e-6});
  }
}

// ---- strips -----------------------------------------------------------------------------------

TEST_F(TouchingLoops, StripOffsetToAlmostNothing) {
  Family f("strip 2r wide offset by almost -r");
  for (double r : {5.0, 0.37})
    for (double a : {0.0, 0.3})
      for (double left : {1e-9, 1e-6, 1e-4}) {
        const double L = 100;
        const RegionPtr strip(StripRegion(L, r, a, {3, 4}));
        const double exact = (L - 2 * (r - left)) * 2 * left;
        std::ostringstream what;
        what << "strip " << L << " x " << 2 * r << " at " << a;
        // A strip narrower than the tolerance may vanish; a wider one must remain.
        f.OffsetTo(what.str(), strip.get(), -(r - left), {exact, 4e-9 * L, left < 1e-8});
      }
}

// ---- offsets exactly at a tangency -----------------------------------------------------------

TEST_F(TouchingLoops, OffsetExactlyAtTangency) {
  Family f("offset exactly at a tangency");
  const struct {
    double R, r, slit, start;
  } rings[] = {{20, 11, 3.1, 0.3}, {7.7, 3.9, 0.71, 2.2}, {25, 9.5, 8.2, 4.1}, {13, 10, 0.4, 5.5}};
  const struct {
    double r1, r2, h, gap, angle;
  } bells[] = {{5, 7, 1.3, 4.4, 0.2}, {11, 3, 2.1, 1.7, 1.9}, {8.8, 8.8, 3.7, 9.5, 3.3}, {2.5, 6, 0.4, 2.2, 5.1}};
  for (double res : {0.0, 1e-6}) {
    const double nudges[] = {0, 1e-9, -1e-9, -1e-6};
    for (double nudge : nudges) {
      if (res == 0 && nudge != 0) continue;
      for (const auto& g : rings) {
        const RegionPtr ring(OpenRingRegion(g.R, g.r, g.slit, g.start));
        f.Offset("open ring", ring.get(), g.slit / 2 + nudge, RegionPaths(ring.get()), res);
      }
      for (const auto& b : bells) {
        const RegionPtr bell(DumbbellRegion(b.r1, b.r2, b.h, b.gap, b.angle));
        f.Offset("dumbbell", bell.get(), -b.h + nudge, RegionPaths(bell.get()), res);
      }
    }
  }
}

// ---- slivers ----------------------------------------------------------------------------------

TEST_F(TouchingLoops, SliversAndNearlyStraightSides) {
  Family f("slivers and wobbling sides down to 1e-9");
  // Triangles with one angle of alpha shrunk by 5 alpha: the similar triangle about the incentre.
  for (double alpha : {1e-7, 8e-7, 1e-6, 1e-5, 1e-4})
    for (double turn : {0.0, 1.3}) {
      const double L = 100;
      const RegionPtr tri(SliverTriangle(L, alpha, turn, {5, -2}));
      const double area = 0.5 * L * L * std::sin(alpha), perimeter = 2 * L + 2 * L * std::sin(alpha / 2);
      const double inradius = 2 * area / perimeter;
      for (double d : {5 * alpha, 4e-6}) {
        if (d >= inradius) continue;
        const double k = (inradius - d) / inradius;
        std::ostringstream what;
        what << "triangle of angle " << alpha;
        f.OffsetTo(what.str(), tri.get(), -d, {area * k * k, 1e-3 * area});
      }
    }
  // A 100 x 20 rectangle whose long sides wobble by +-eps through m points, grown by 1.
  for (double eps : {1e-6, 1e-7, 1e-8, 1e-9})
    for (int m : {3, 7, 15, 40}) {
      const RegionPtr rect(WobblingRectangle(eps, m));
      std::ostringstream what;
      what << "rectangle wobbling by " << eps << " through " << m << " points";
      // The wobble moves the sides by eps at most, and the area by that along the perimeter.
      f.OffsetTo(what.str(), rect.get(), 1, {2000 + 240 + M_PI, 1e-6 + 500 * eps});
    }
}

// ---- loops of two edges ------------------------------------------------------------------

// A lens of a line and an arc (or of two arcs) meets itself only at its two corners, and an arc
// turning sharply back beside a line crosses it nowhere: offsets either way must take those
// corners as corners, not as the tips of folds.
TEST_F(TouchingLoops, LensOfTwoEdgesOffset) {
  Family f("lens of two edges offset");
  for (double bulge : {0.05, 0.125, 0.3, 0.7})
    for (double second : {0.0, 0.2})
      for (double turn : {0.0, 2.2}) {
        const RegionPtr lens(BulgePolygonRegion(TurnedAll({{0.25, 0}, {11.25, 1.5}}, turn, {3, -1}), {second, -bulge}));
        std::ostringstream what;
        what << "lens of bulges " << second << ", " << bulge;
        for (double d : {0.1, 1.0, 5.875, 30.0, -0.1}) f.Offset(what.str(), lens.get(), d, RegionPaths(lens.get()));
      }
  // An arc turning sharply into a line that runs back beside its chord, at both resolutions,
  // and the same outline with a spike of no width along one side (which the offset drops).
  const std::vector<GeoPoint> beside = {{0.25, 0}, {-16, 18.25}, {-31.75, 35.25}, {-3.5, 3.75}, {0, -0.25}};
  const RegionPtr folded(BulgePolygonRegion(beside, {0, 0.5, 0, 0, 0}));
  std::vector<GeoPoint> spiked = beside;
  spiked.insert(spiked.begin(), GeoPoint{64, 0});
  spiked.push_back({0.25, 0});
  const RegionPtr spike(BulgePolygonRegion(spiked, {0, 0, 0.5, 0, 0, 0, 0}));
  for (double res : {0.0, 1e-6})
    for (double d : {0.5, 6.25, -1.0}) {
      f.Offset("arc back beside its chord", folded.get(), d, RegionPaths(folded.get()), res);
      f.Offset("arc back beside its chord with a spike", spike.get(), d, RegionPaths(folded.get()), res);
    }
}

}  // namespace touching_loops_test
}  // namespace orvel::test
