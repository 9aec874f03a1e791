// Fixed cases of the inputs the region Booleans and offsets must answer though their loops touch
// or nearly do: holes tangent to the outer loop, keyholes (a hole reached by a slit of no
// width), notches (a hole lying along the outer loop), figure-eight loops, strips offset to
// almost nothing, grids of kissing circles, long wavy outlines of lines and arcs, offsets exactly
// at a tangency, features of 1e-3 at the milling resolution, circles tangent to a side or to
// circles, slivers, and loops through one point twice (seeded too). Each family is a table
// judged by Clipper's area (arcs as chords within the chord error) or by a closed-form area; a
// failure returned counts as a wrong answer. Each family prints how many of its cases went
// wrong. The judge itself must tell a loop crossing itself far below its grid from a touch.
#include <gtest/gtest.h>

#include <algorithm>
#include <clipper.hpp>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../support/SanitizedSlice.h"
#include "ClipperJudge.h"
#include "LoopTestSupport.h"
#include "TouchingShapes.h"
#include "geomkernel/curves/CurveConstruct.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/loops/LoopRepairs.h"
#include "geomkernel/numerics/GeoTolerance.h"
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
    BooleanTo(what, op, a, b,
              {theirs.area, JudgeAreaSlack(RegionPerimeter(a) + RegionPerimeter(b))}, resolution);
  }
  /// The three Booleans of a and b.
  void Booleans(const std::string& what, const GeoRegion* a, const GeoRegion* b,
                const Paths& judgeA, const Paths& judgeB, double resolution = 0) {
    for (JudgeOp op : {JudgeOp::Unite, JudgeOp::Subtract, JudgeOp::Intersect})
      Boolean(what, op, a, b, judgeA, judgeB, resolution);
  }
  /// op of copies of a and b at the resolution (0: the kernel's own), judged against a known area.
  void BooleanTo(const std::string& what, JudgeOp op, const GeoRegion* a, const GeoRegion* b,
                 const Expected& want, double resolution = 0) {
    const ResolutionGuard guard;
    if (resolution > 0) SetResolution(resolution);
    const RegionPtr ca(CopyRegion(a)), cb(CopyRegion(b));
    GeoList* (*ours)(GeoRegion*, GeoRegion*, GeoList*) = op == JudgeOp::Unite      ? UniteRegions
                                                        : op == JudgeOp::Subtract ? SubtractRegion
                                                                                   : IntersectRegions;
    const RegionListPtr result(ours(ca.get(), cb.get(), nullptr));
    Record(what + " " + JudgeOpName(op), Fault(result.get(), want));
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

// ---- spikes and slits -------------------------------------------------------------------------

// An outline with a spike of no width (out along a line or an arc and back the same way) or a
// slit (in and back out) is the outline without it: the Booleans drop what has no area.
TEST_F(TouchingLoops, SpikeOrSlitOfNoWidth) {
  Family f("spike or slit of no width");
  const struct {
    const char* name;
    std::vector<GeoPoint> pts;
    std::vector<double> bulges;
  } shapes[] = {
      {"spike out of a side",
       {{0, 0}, {40, 0}, {40, 20}, {25, 20}, {25, 35}, {25, 20}, {0, 20}},
       {}},
      {"slit into a side", {{0, 0}, {40, 0}, {40, 20}, {25, 20}, {25, 8}, {25, 20}, {0, 20}}, {}},
      {"spike on from a corner", {{0, 0}, {40, 0}, {55, 0}, {40, 0}, {40, 20}, {0, 20}}, {}},
      {"slit back along a side", {{0, 0}, {40, 0}, {40, 20}, {12, 20}, {31, 20}, {0, 20}}, {}},
      {"spike out in two steps, back in one",
       {{0, 0}, {40, 0}, {40, 20}, {25, 20}, {25, 27}, {25, 35}, {25, 20}, {0, 20}},
       {}},
      {"slit in one step, back in two",
       {{0, 0}, {40, 0}, {40, 20}, {25, 20}, {25, 8}, {25, 13}, {25, 20}, {0, 20}},
       {}},
      {"slit at a slant",
       {{0, 0}, {40, 0}, {40, 20}, {25, 20}, {17.3, 6.1}, {25, 20}, {0, 20}},
       {}},
      {"spike along an arc",
       {{0, 0}, {40, 0}, {40, 20}, {25, 20}, {35, 30}, {25, 20}, {0, 20}},
       {0, 0, 0, 0.3, -0.3, 0, 0}},
      {"slit along an arc",
       {{0, 0}, {40, 0}, {40, 20}, {25, 20}, {15, 10}, {25, 20}, {0, 20}},
       {0, 0, 0, 0.4, -0.4, 0, 0}},
      {"slit of two spikes at one point",
       {{0, 0}, {40, 0}, {40, 20}, {25, 20}, {25, 8}, {25, 20}, {25, 30}, {25, 20}, {0, 20}},
       {}},
  };
  for (const auto& s : shapes)
    for (double a : {0.0, 0.7, 2.3})
      for (double res : {0.0, 1e-6}) {
        const RegionPtr spiked(
            RegionOfLoops({LoopAsDrawn(TurnedAll(s.pts, a, {3, -2}), s.bulges)}));
        const RegionPtr plain(
            PolyRegion(TurnedAll({{0, 0}, {40, 0}, {40, 20}, {0, 20}}, a, {3, -2})));
        const Paths judge = RegionPaths(plain.get());
        std::ostringstream what;
        what << s.name << " at " << a << " (resolution " << res << ")";
        const RegionPtr bar(
            PolyRegion(TurnedAll({{21, -10}, {29, -10}, {29, 45}, {21, 45}}, a, {3, -2})));
        const RegionPtr disc(CircleRegion(Turned({25, 20}, a, {3, -2}), 6.3));
        const RegionPtr moved(ShiftedCopy(spiked.get(), {4.5, 3.5})),
            movedPlain(ShiftedCopy(plain.get(), {4.5, 3.5}));
        f.Booleans(what.str() + " x bar", spiked.get(), bar.get(), judge, RegionPaths(bar.get()),
                   res);
        f.Booleans(what.str() + " x disc", spiked.get(), disc.get(), judge, RegionPaths(disc.get()),
                   res);
        f.Booleans(what.str() + " x moved copy", spiked.get(), moved.get(), judge,
                   RegionPaths(movedPlain.get()), res);
        f.Booleans(what.str() + " x itself", spiked.get(), spiked.get(), judge, judge, res);
      }
  // Spikes from one point, some crossing a side of their own loop (which a spike of no width
  // may), against the same drawn moved: Clipper reads the loops as drawn.
  const std::vector<GeoPoint> stars[] = {
      {{60.5, 0}, {0.25, 0}, {4, -1.5}, {0.25, 0}, {59.25, -24.25}, {0.25, 0}, {-2.25, -0.25}},
      {{3.75, 0},
       {2.5, 0.5},
       {2, 0.75},
       {0.25, 0},
       {51.75, 20.75},
       {0.25, 0},
       {-0.25, 0},
       {0.25, 0}},
  };
  for (const auto& pts : stars) {
    const RegionPtr a(RegionOfLoops({LoopAsDrawn(pts)})), b(ShiftedCopy(a.get(), {-4, -4}));
    f.Booleans("spikes from one point x moved copy", a.get(), b.get(), RegionPaths(a.get()),
               RegionPaths(b.get()));
  }
}

// ---- loops through one point twice ------------------------------------------------------------

// Loops on the quarter grid that pass one point twice, as the fuzz target drew them, with the
// second operand: an arc curling back from a corner to a point the next side runs through, the
// arc before it meeting it again micrometres from the corner; a petal of a side and an arc over
// the loop's last edge and first, the arc meeting the next side again micrometres off; spikes
// over the loop's last edge and first, crossed by the arc into their foot tens of micrometres
// out.
struct TwiceCase {
  const char* name;
  std::vector<GeoPoint> pts;
  std::vector<double> bulges;
  int second;  // 0: the shape below, 1: moved, 2: turned a quarter, 3: mirrored, then moved
  GeoPoint move;
  std::vector<GeoPoint> otherPts = {};
  std::vector<double> otherBulges = {};
};
const TwiceCase kTwiceCases[] = {
    {"arc curling back to the next side's line",
     {{1.5, 0}, {1, 1.75}, {0, 0.75}, {0, 0.25}, {-0.75, 0.25}, {-1.25, 0.5}, {-0.25, 0}, {-0.25, -0.5}, {-0.75, -1.25}, {-0.5, -1.75}, {0.5, -0.75}},
     {0, -0.15625, -0.5, 0.84375, 0.75, 0, 0, 0, -0.375, 0.40625, -0.75},
     1,
     {-0.5, -3.5}},
    {"petal over the loop's start",
     {{4, 2.5}, {3.75, 2.5}, {4, 4.25}, {3.25, 3.5}, {2, 3.75}, {2.25, 2.5}, {2.5, 1.75}, {2.75, 1.5}, {2.5, 1}, {3.75, 1.5}, {3.75, 2.5}},
     {0.875, 0, 0, 0.40625, 0.15625, 0, -0.96875, 0.25, -0.25, 0.8125, 0},
     1,
     {2, 3.5}},
    {"spike over the loop's start crossed near its foot",
     {{3, 0}, {0.25, 0}, {0.25, 0.25}, {0.25, 0.5}, {-0.5, 1.25}, {-0.5, 0}, {-2.25, -1}, {-0.5, -1.25}, {0.75, -1.25}, {0.25, 0}},
     {0, 0, -0.5625, 0, -0.09375, -0.28125, 0, 0.8125, 0.6875, 0},
     2,
     {-3, 0.5}},
    {"spike over the loop's start after an arc",
     {{6.75, 2.5}, {3.75, 2.5}, {3.5, 3}, {3.5, 3}, {3.25, 3.75}, {2.5, 4.25}, {3, 2.25}, {2.5, 1}, {3, -1.5}, {4, 1.75}, {3.75, 2.5}},
     {0, 0.03125, 0, 0, 0, 0, 0.125, 0, 0, 0.71875, 0},
     0,
     {0, 0},
     {{4.5, 0}, {4.25, 1.25}, {2.75, 3.75}, {2.5, 3}, {1.5, 0}, {2.5, -1.5}, {3.5, -1.5}, {3.5, -1.75}, {6, -2}, {4.5, -0.25}},
     {0, 0.15625, 0.09375, 0, 0.09375, 0, 0.84375, 0, -0.25, 0.34375}},
    // An arc leaving a point of the side after it and turned back along the side before it, its
    // tangent a hair off that side's: the two cross within far less than the tolerance.
    {"arc from the next side's line leaving along the side before",
     {{1, 0}, {1.25, 0}, {0.25, 0}, {0.5, 0.75}, {0, 1.25}, {-1.5, 1.25}, {-0.25, 0}, {-0.5, -0.75}, {0, -1}, {0.5, -0.5}, {1.25, -1}},
     {0.78125, 0, 0, 0, 0, -0.40625, 0.75, 0.6875, 0, 0, 0},
     3,
     {3.5, 1}},
    {"arc back onto the side before, the next arc leaving along it",
     {{4.5, 2.5}, {4, 4.5}, {3.5, 3}, {3, 4}, {3.25, 3.5}, {3, 2.5}, {2.5, 1.75}, {2.75, 1.25}, {3.5, 0.5}, {3.75, 1.75}},
     {0, 0, 0, 0.5, 0.9375, 0, 0, 1, 0, 0.6875},
     3,
     {-1, -2}},
    // The arcs either side of a spike cross a hundredth from its foot, farther apart than the
    // tolerance there: the loops cross.
    {"arcs crossing beside a spike's foot",
     {{1, 0}, {0.25, 0}, {3, 1.75}, {2.5, 3.25}, {0.25, 1.75}, {-2, 3}, {-3.5, 1.25}, {-1.25, -0.5}, {-0.25, -0.25}, {0.25, -4}, {0.25, -0.25}, {0.25, 0}},
     {0, 0.40625, 0, -0.03125, -0.03125, 0.5, -0.03125, -0.25, 0.625, 0.75, 0.84375, 0},
     3,
     {0.5, -3}},
};

// The three Booleans of a and b at the milling resolution: each must give Clipper's area, or
// fail saying the loops cross where a loop does at nanometre chords; where all three give a
// result, U + I = A + B and A - B = A - I.
void JudgeAtMilling(Family* f, const std::string& what, const GeoRegion* a, const GeoRegion* b) {
  const ResolutionGuard guard;
  SetResolution(1e-6);
  const bool crosses = CrossesFinely(a) || CrossesFinely(b);
  const double slack = JudgeAreaSlack(RegionPerimeter(a) + RegionPerimeter(b));
  double area[3];
  int k = 0;
  for (const JudgeOp op : {JudgeOp::Unite, JudgeOp::Subtract, JudgeOp::Intersect}) {
    const RegionPtr ca(CopyRegion(a)), cb(CopyRegion(b));
    GeoList* (*ours)(GeoRegion*, GeoRegion*, GeoList*) = op == JudgeOp::Unite      ? UniteRegions
                                                        : op == JudgeOp::Subtract ? SubtractRegion
                                                                                   : IntersectRegions;
    const RegionListPtr result(ours(ca.get(), cb.get(), nullptr));
    area[k++] = result ? RegionListArea(result.get()) : NAN;
    const std::string name = what + " " + JudgeOpName(op);
    if (!result && crosses) {
      f->Record(name, LastBooleanFault() == BooleanFault::LoopsCross ? "" : "failed without saying the loops cross");
      continue;
    }
    f->Record(name, Fault(result.get(), {ClipperBoolean(op, RegionPaths(a), RegionPaths(b)).area, slack}));
  }
  if (std::isnan(area[0] + area[1] + area[2])) return;
  std::ostringstream s;
  if (std::fabs(area[0] + area[2] - RegionArea(a) - RegionArea(b)) > slack) s << "U + I = A + B broken";
  if (std::fabs(area[1] - (RegionArea(a) - area[2])) > slack) s << "A - B = A - I broken";
  f->Record(what + " identities", s.str());
}

// The loop of case c, mirrored in the x axis when asked.
RegionPtr TwiceOperand(const TwiceCase& c, bool mirrored) {
  RegionPtr r(BulgePolygonRegion(c.pts, c.bulges));
  if (mirrored)
    for (GeoListNode* n = ListFirst(r->loops); n; n = ListNext(n)) {
      MirrorLoopInLine(NodeLoop(n), {0, 0}, {1, 0});
      OrientLoop(NodeLoop(n), n == ListFirst(r->loops));
    }
  return r;
}

TEST_F(TouchingLoops, LoopThroughAPointTwiceFixedCases) {
  Family f("loop through a point twice");
  for (const TwiceCase& c : kTwiceCases) {
    const RegionPtr a(TwiceOperand(c, false));
    const RegionPtr b(c.second == 0   ? BulgePolygonRegion(c.otherPts, c.otherBulges)
                      : c.second == 3 ? TwiceOperand(c, true).release()
                                      : CopyRegion(a.get()));
    if (c.second == 2) RotateRegion(b.get(), {0, 0}, M_PI / 2);
    TranslateRegion(b.get(), c.move);
    JudgeAtMilling(&f, c.name, a.get(), b.get());
  }
}

// The same loops, mirrored or not and moved on the quarter grid, against copies of themselves
// moved, turned or mirrored, or against the cases' other shapes, seeded.
TEST_F(TouchingLoops, LoopThroughAPointTwiceSeeded) {
  Family f("loop through a point twice, seeded");
  const uint32_t seed = JudgeSeed("ORVEL_TWICE_SEED", 20261217);
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> step(-12, 12), pick(0, static_cast<int>(std::size(kTwiceCases)) - 1), form(0, 3);
  for (int i = 0; i < SweepSlice(60, 8); ++i) {
    const TwiceCase& c = kTwiceCases[static_cast<size_t>(pick(rng))];
    const RegionPtr a(TwiceOperand(c, form(rng) < 2));
    TranslateRegion(a.get(), {step(rng) / 4.0, step(rng) / 4.0});
    const int second = form(rng);
    RegionPtr b(second == 0 ? TwiceOperand(kTwiceCases[static_cast<size_t>(pick(rng))], false).release()
                            : CopyRegion(a.get()));
    if (second == 2) RotateRegion(b.get(), {0, 0}, M_PI / 2);
    if (second == 3)
      for (GeoListNode* n = ListFirst(b->loops); n; n = ListNext(n)) {
        MirrorLoopInLine(NodeLoop(n), {0, 0}, {1, 0});
        OrientLoop(NodeLoop(n), n == ListFirst(b->loops));
      }
    TranslateRegion(b.get(), {step(rng) / 2.0, step(rng) / 2.0});
    std::ostringstream what;
    what << c.name << ", case " << i << " (seed " << seed << ")";
    JudgeAtMilling(&f, what.str(), a.get(), b.get());
  }
}

// ---- lobes joined by a neck over a pocket -----------------------------------------------------

// Two lobes joined by a neck half a millimetre wide; the lower lobe's last arc ends on the line
// closing the loop, a few resolutions off it, and a small arc under that line turns back to the
// neck: a pocket touching the outside at one point, which the offset takes for a hole touching
// the outer loop. Shrunk, the upper lobe's offset and the pocket's grown one meet tangentially
// where the line's offset leaves a corner round: the upper lobe must stay. As found, turned,
// started a corner later, the lobe's end a resolution below the line, and at the milling
// resolution with that end a fraction of the tolerance above it, where the corner round and the
// pocket's meet along less than the tolerance.
TEST_F(TouchingLoops, LobesJoinedByANeckOverAPocketOffset) {
  Family f("lobes joined by a neck over a pocket");
  const struct {
    const char* name;
    double resolution, lobeEndOff, turn;
    int start;
  } variants[] = {{"as found", 1e-12, 0, 0, 0},
                  {"turned", 1e-12, 0, M_PI / 6, 0},
                  {"started a corner later", 1e-12, 0, 0, 1},
                  {"lobe's end a resolution below the line", 1e-12, -1e-12, 0, 0},
                  {"at the milling resolution", 1e-6, 2e-6, 0, 0},
                  {"at the milling resolution, started a corner later", 1e-6, 5e-7, 0, 1},
                  {"at the milling resolution, the lobe's end a hair above the line", 1e-6, 1e-7, 0, 0},
                  {"at the milling resolution, the lobe's end a hair above, turned", 1e-6, 3e-7, M_PI / 6, 1}};
  for (const auto& v : variants) {
    std::vector<GeoPoint> pts = {{67.5, 2.5}, {12.25, 13.75}, {-27, 58.75}, {-11.5, 15.5}, {3.25, 2.5},
                                 {-41.25, -43.25}, {27.5, -56.75}, {4.25, 2.5 + v.lobeEndOff}, {3.75, 2.5}};
    std::vector<double> bulges = {0, -0.0625, 0, 0.8125, 0, 0, -0.09375, -0.625, 0};
    std::rotate(pts.begin(), pts.begin() + v.start, pts.end());
    std::rotate(bulges.begin(), bulges.begin() + v.start, bulges.end());
    const RegionPtr r(BulgePolygonRegion(pts, bulges));
    RotateRegion(r.get(), {0, 0}, v.turn);
    for (double d : {-7.75, -7.25, -6.5, -6.125, -6.0, -5.5}) f.Offset(v.name, r.get(), d, RegionPaths(r.get()), v.resolution);
  }
  // Lobes over a pocket whose corner round, shrunk, dips under the pocket's grown offset by a
  // few resolutions: the upper lobe's offset crosses the pocket's line offset near the round's
  // start and meets it again at its end, or runs along it there. As found, turned, mirrored,
  // started a corner later, and at the finest resolution.
  const struct {
    const char* name;
    double resolution, turn;
    int start;
    bool mirrored;
  } pocketVariants[] = {{"round under a pocket's offset", 1e-6, 0, 0, false},
                        {"round under a pocket's offset, turned", 1e-6, M_PI / 5, 0, false},
                        {"round under a pocket's offset, mirrored", 1e-6, 0, 0, true},
                        {"round under a pocket's offset, started a corner later", 1e-6, 0, 1, false},
                        {"round under a pocket's offset, at the finest resolution", 1e-12, 0, 0, false}};
  for (const auto& v : pocketVariants) {
    std::vector<GeoPoint> pts = {{10.5, 0},       {22, 56.75},  {-50.5, 39.5}, {-5.5, 4},  {-54.25, -34},
                                 {6.25, -32.25}, {20.5, -44.5}, {0.75, 0},     {0.25, 0}};
    std::vector<double> bulges = {0, 0.3125, 0, 0, 0.6875, 0, 0.0625, -0.625, 0};
    if (v.mirrored) {
      for (GeoPoint& p : pts) p.x = -p.x;
      for (double& b : bulges) b = -b;
    }
    std::rotate(pts.begin(), pts.begin() + v.start, pts.end());
    std::rotate(bulges.begin(), bulges.begin() + v.start, bulges.end());
    const RegionPtr r(BulgePolygonRegion(pts, bulges));
    RotateRegion(r.get(), {0, 0}, v.turn);
    for (double d : {-6.75, -6.8, -6.84, -6.87, -6.875, -6.88, -6.9}) f.Offset(v.name, r.get(), d, RegionPaths(r.get()), v.resolution);
  }
}

// ---- loops that cross ---------------------------------------------------------------------------

// A loop crossing itself bounds no region: every Boolean and the offset fail and say the loops
// cross. Loops that only touch themselves are no such fault.
TEST_F(TouchingLoops, CrossingLoopsAreSaidToCross) {
  // crosses: 0 not at all, 1 where the engine meets it, 2 between two edges that follow each
  // other, which the engine only asks once a Boolean could not be made (a result, or the
  // crossing said).
  const struct {
    const char* name;
    GeoRegion* region;
    int crosses;
  } cases[] = {
      {"bow tie", RegionOfLoops({LoopAsDrawn({{0, 0}, {20, 10}, {20, 0}, {0, 10}})}), 1},
      {"bow tie through a vertex at the crossing",
       RegionOfLoops({LoopAsDrawn({{0, 0}, {10, 5}, {20, 10}, {20, 0}, {10, 5}, {0, 10}})}), 1},
      // Half circles from one point, each curling back across the line it leaves within a
      // hundredth of their joint.
      {"arcs curling back across their lines",
       RegionOfLoops({LoopAsDrawn(
           {{9.25, 2.5}, {0.25, 2.5}, {-0.75, 19.25}, {-58, -16}, {0.25, 1.75}, {0.25, 2.5}},
           {0.03125, 1, 0, 0, 1, 0})}),
       2},
      {"bow tie of arcs",
       RegionOfLoops({LoopAsDrawn({{0, 0}, {20, 10}, {20, 0}, {0, 10}}, {0.2, 0, -0.3, 0})}), 1},
      {"loop running round twice",
       RegionOfLoops(
           {LoopAsDrawn({{0, 0}, {20, 0}, {20, 10}, {0, 10}, {1, 1}, {19, 1}, {19, 9}, {1, 9}})}),
       1},
      {"bow tie touching at its waist",
       RegionOfLoops({LoopAsDrawn({{10, 5}, {0, 10}, {0, 0}, {10, 5}, {20, 0}, {20, 10}})}), 0},
      {"spike",
       RegionOfLoops(
           {LoopAsDrawn({{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 15}, {10, 10}, {0, 10}})}),
       0},
      {"hole touching the outer loop",
       RegionOfLoops({LoopAsDrawn({{0, 0}, {20, 0}, {20, 10}, {0, 10}}),
                      LoopAsDrawn({{20, 5}, {15, 3}, {15, 7}})}),
       0},
  };
  for (const auto& c : cases) {
    const RegionPtr r(c.region);
    const RegionPtr bar(PolyRegion({{5, -5}, {8, -5}, {8, 15}, {5, 15}}));
    for (auto* op : {UniteRegions, SubtractRegion, IntersectRegions}) {
      const RegionPtr a(CopyRegion(r.get())), b(CopyRegion(bar.get()));
      const RegionListPtr result(op(a.get(), b.get(), nullptr));
      const bool said = !result && LastBooleanFault() == BooleanFault::LoopsCross;
      if (c.crosses == 2)
        EXPECT_TRUE(result || said) << c.name;
      else
        EXPECT_EQ(said, c.crosses == 1) << c.name;
      if (c.crosses == 0) EXPECT_TRUE(result) << c.name;
    }
    const RegionPtr copy(CopyRegion(r.get()));
    const RegionListPtr shrunk(OffsetRegion(copy.get(), -0.5, nullptr, nullptr));
    if (c.crosses == 1)
      EXPECT_TRUE(!shrunk && LastBooleanFault() == BooleanFault::LoopsCross) << c.name << " offset";
    if (c.crosses == 0) EXPECT_TRUE(shrunk) << c.name << " offset";
  }
}

// An arc coming back to a line after a spike of no width along it, ending on the line, and
// crossing it 0.035 from its end where it lies no more than 3e-5 off (at the milling resolution,
// within the cut of touching at its end): every Boolean that cannot be made and the offset say
// that the loop crosses itself, whether or not the other operand's side runs through the spike.
TEST_F(TouchingLoops, CrossingWithinTheCutOfASpikesEndIsSaidToCross) {
  const ResolutionGuard guard;
  SetResolution(1e-6);
  const RegionPtr lens(RegionOfLoops(
      {LoopAsDrawn({{5.5, -6}, {0.5, 0}, {0.25, 0}, {28, 0}, {28, -20}, {5.5, -20}}, {0.46875, 0, 0, 0, 0, 0})}));
  ASSERT_TRUE(CrossesFinely(lens.get()));
  const std::vector<GeoPoint> bars[] = {{{0.5, -10}, {3, -10}, {3, 25}, {0.5, 25}},
                                        {{-3, 0}, {0.5, 0}, {0.5, 25}, {-3, 25}},
                                        {{5, -25}, {8, -25}, {8, 15}, {5, 15}}};
  for (const auto& bar : bars) {
    const RegionPtr other(PolyRegion(bar));
    for (auto* op : {UniteRegions, SubtractRegion, IntersectRegions}) {
      const RegionPtr a(CopyRegion(lens.get())), b(CopyRegion(other.get()));
      const RegionListPtr result(op(a.get(), b.get(), nullptr));
      EXPECT_TRUE(!result && LastBooleanFault() == BooleanFault::LoopsCross) << "bar at x " << bar[0].x;
    }
  }
  const RegionPtr copy(CopyRegion(lens.get()));
  const RegionListPtr shrunk(OffsetRegion(copy.get(), -0.5, nullptr, nullptr));
  EXPECT_TRUE(!shrunk && LastBooleanFault() == BooleanFault::LoopsCross);
}

// The judge must tell a loop crossing itself far below Clipper's grid from one touching itself:
// a line's end where an arc leaves turning back along it, 6.7e-4 off, and curls back across it
// 3e-4 from their joint after a sliver 5e-8 deep, crosses; the same arc leaving exactly along
// the line, or ending on the line after the sliver and the loop leaving on the sliver's side,
// or a half circle tangent to a side, only touches; a side through a spike of no width crosses
// both its strands at once and bounds what it would without the spike.
TEST_F(TouchingLoops, JudgeTellsAFineCrossingFromATouch) {
  const double depth = 5e-8, r = 0.225;
  // The arc of radius r leaving (0, 0) clockwise at `off` above the +x axis, swept by `sweep`.
  auto curl = [&](double off, double sweep) {
    const GeoPoint c{r * std::sin(off), -r * std::cos(off)};
    const GeoPoint end{c.x - r * std::sin(off - sweep), c.y + r * std::cos(off - sweep)};
    return std::make_pair(end, -std::tan(sweep / 4));
  };
  const double off = 2 * std::asin(std::sqrt(depth / (2 * r)));
  const auto [crossingEnd, crossingBulge] = curl(off, M_PI / 2);
  const auto [tangentEnd, tangentBulge] = curl(0, M_PI / 2);
  const struct {
    const char* name;
    std::vector<GeoPoint> pts;
    std::vector<double> bulges;
    bool crosses;
  } cases[] = {
      {"arc curling back across the line it leaves", {{1, 0}, {0, 0}, crossingEnd}, {0, crossingBulge, 0}, true},
      {"arc leaving exactly along the line", {{1, 0}, {0, 0}, tangentEnd}, {0, tangentBulge, 0}, false},
      {"arc curling back onto the line, the loop leaving on its side",
       {{1, 0}, {0, 0}, {2 * r * std::sin(off), 0}, {0.5, 0.3}},
       {0, -std::tan(off / 2), 0, 0},
       false},
      {"half circle tangent to a side", {{0, 0}, {4, 0}, {4, 2}, {3, 1}, {1, 1}, {0, 2}}, {0, 0, 0, -1, 0, 0}, false},
      {"side through a spike", {{0, 0}, {4, 0}, {4, 2}, {1, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 1}, {0, 1}}, {}, false},
  };
  for (const auto& c : cases) {
    const RegionPtr region(BulgePolygonRegion(c.pts, c.bulges));
    ASSERT_TRUE(region) << c.name;
    EXPECT_EQ(CrossesFinely(region.get()), c.crosses) << c.name;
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
        const RegionListPtr list(grid());
        const RegionListPtr merged(MergeOverlappingRegions(list.get(), nullptr));
        f.Record(what.str() + " merged", Fault(merged.get(), want));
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

// ---- tangent circles --------------------------------------------------------------------------

// A circle drawn as two half circles from p to q and back.
GeoRegion* TwoHalves(const GeoPoint& p, const GeoPoint& q) {
  return BulgePolygonRegion({p, q}, {1, 1});
}

// How far the area of a Boolean may lie from the exact one: the tolerance along the smaller
// operand's perimeter (where the operands meet the kernel may place the boundary that far off)
// with a margin of four, and 1e-9 of the areas for the rounding of the operands.
double TangentSlack(double areas, double perimeter, double tolerance = GeoTolerance) {
  return 1e-9 * areas + 4 * tolerance * perimeter;
}

// A circle of radius 1e-3 or 5e-4 touching a 10 mm plate's side from outside or inside, near the
// origin or far out, at the milling resolution, as one whole-circle edge or as two halves meeting
// at the touch, a little off it or far from it: the circle's joint near the touch must not tilt
// the side, nor the rounding of so small an arc's ends part the side and the circle at the touch.
TEST_F(TouchingLoops, SmallCircleTouchingAPlateSideAtMillingResolution) {
  Family f("small circle touching a plate side at 1e-6");
  // The plate of side 10 at o and the circle, each first.
  auto check = [&](const std::string& what, const GeoPoint& o, const GeoRegion* circle, double r,
                   bool outside) {
    const RegionPtr plate(
        PolyRegion({{o.x, o.y}, {o.x + 10, o.y}, {o.x + 10, o.y + 10}, {o.x, o.y + 10}}));
    const double disc = M_PI * r * r, in = outside ? 0 : disc;
    const double tol = TangentSlack(100 + disc, 2 * M_PI * r, 1e-5);  // the tolerance at 1e-6
    for (bool plateFirst : {true, false}) {
      const GeoRegion* a = plateFirst ? plate.get() : circle;
      const GeoRegion* b = plateFirst ? circle : plate.get();
      const double first = plateFirst ? 100 : disc;
      f.BooleanTo(what, JudgeOp::Unite, a, b, {100 + disc - in, tol}, 1e-6);
      f.BooleanTo(what, JudgeOp::Subtract, a, b, {first - in, tol, first - in <= tol}, 1e-6);
      f.BooleanTo(what, JudgeOp::Intersect, a, b, {in, tol, !(in > 0)}, 1e-6);
    }
  };
  for (const GeoPoint o : {GeoPoint{0, 0}, GeoPoint{1e5, 1e5}})
    for (int side = 0; side < 4; ++side)
      for (double r : {1e-3, 5e-4})
        for (bool outside : {true, false})
          for (double joint : {-1.0, 0.0, 0.01, 0.0247, 0.15, M_PI / 2, 2.0}) {
            const double along = 0.13 + 0.19 * side;
            static const GeoPoint kNormals[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
            const GeoPoint normal = kNormals[side], across{-normal.y, normal.x};
            // The plate's middle moved out to the side, and `along` of the way along it.
            const double from = 10 * along - 5;
            const GeoPoint touch{o.x + 5 + 5 * normal.x + from * across.x,
                                 o.y + 5 + 5 * normal.y + from * across.y};
            const double s = outside ? r : -r;
            const GeoPoint c{touch.x + s * normal.x, touch.y + s * normal.y};
            // The joint `joint` radians round from the touch (negative: one edge).
            const double a = std::atan2(-s * normal.y, -s * normal.x) + joint;
            const GeoPoint p{c.x + r * std::cos(a), c.y + r * std::sin(a)};
            const RegionPtr circle(joint < 0 ? CircleRegion(c, r)
                                             : TwoHalves(p, {2 * c.x - p.x, 2 * c.y - p.y}));
            std::ostringstream what;
            what << "circle of r " << r << (outside ? " outside" : " inside") << " side " << side
                 << " of the plate at " << o.x << ", joint " << joint << " from the touch";
            check(what.str(), o, circle.get(), r, outside);
          }
  // Circles through two points of the plate at 1e5 as the exact judge drew them: joints a few
  // tolerances off the side, halves a rounding over half a turn.
  const struct {
    GeoPoint p, q;
  } drawn[] = {{{100010.00000030459, 100005.60421145392}, {100010.00199969542, 100005.60426081262}},
               {{100003.23478709727, 100000.00053883172}, {100003.23301247189, 100000.00146116829}},
               {{100003.22184797202, 99999.998000000429}, {100003.22184612643, 99999.999999999563}},
               {{100000.00068057343, 100004.9872387084}, {100000.00131942658, 100004.98913393046}}};
  for (const auto& d : drawn) {
    const RegionPtr circle(TwoHalves(d.p, d.q));
    const GeoPoint c{(d.p.x + d.q.x) / 2, (d.p.y + d.q.y) / 2};
    const bool outside = c.x < 1e5 || c.x > 1e5 + 10 || c.y < 1e5 || c.y > 1e5 + 10;
    std::ostringstream what;
    what.precision(17);
    what << "circle through " << d.p.x << ", " << d.p.y << (outside ? " outside" : " inside")
         << " the plate at 1e5";
    check(what.str(), {1e5, 1e5}, circle.get(), std::hypot(d.q.x - d.p.x, d.q.y - d.p.y) / 2,
          outside);
  }
}

// The area of the disc (c, r) within the rectangle, the disc reaching past its sides but not its
// corners: the disc less the segment past each side.
double DiscInRectangle(const GeoPoint& c, double r, double x0, double y0, double x1, double y1) {
  double area = M_PI * r * r;
  for (double d : {c.x - x0, x1 - c.x, c.y - y0, y1 - c.y})
    if (d < r) area -= r * r * std::acos(d / r) - d * std::sqrt(r * r - d * d);
  return area;
}

// Circles tangent to circles, from inside (the joints of one at the touch or not) and outside,
// and a plate with a hole tangent to its side against a circle tangent to that hole, inside it
// or holding it: cases the Booleans returned a failure for, where the touch was found
// as two crossings a rounding apart and a joint of one circle lay between them.
TEST_F(TouchingLoops, TangentCirclesFixedCases) {
  Family f("tangent circles, fixed cases");
  const struct {
    GeoPoint a0, a1, b0, b1;
  } circles[] = {
      {{6.1048794604347378, 59.5890267183633},
       {-33.910063271410671, 59.5890267183633},
       {6.0563508336710576, 58.196361937022083},
       {-11.820589065763432, 59.443751887555358}},
      {{15.953835572659244, 24.904410856511014},
       {50.364598025067977, 28.101639259759686},
       {15.953835572659248, 24.904410856511014},
       {24.770190413367903, 25.72357027353403}},
      {{-42.429564347030272, 46.910854077035204},
       {-5.2796993222870228, 50.90719363991041},
       {-14.398823782563289, 48.414199281637018},
       {-42.51019178528869, 48.414199281637018}},
      {{-6.1769877492238781, -14.37295301704137},
       {-16.578334103761456, 14.177751579358871},
       {-6.8581051957929073, -35.965164429658138},
       {2.4697870466819269, -14.645711978942025}},
  };
  auto centre = [](const GeoPoint& p, const GeoPoint& q) {
    return GeoPoint{(p.x + q.x) / 2, (p.y + q.y) / 2};
  };
  auto radius = [](const GeoPoint& p, const GeoPoint& q) {
    return std::hypot(q.x - p.x, q.y - p.y) / 2;
  };
  for (const auto& k : circles) {
    const RegionPtr a(TwoHalves(k.a0, k.a1)), b(TwoHalves(k.b0, k.b1));
    const double ra = radius(k.a0, k.a1), rb = radius(k.b0, k.b1);
    const GeoPoint ca = centre(k.a0, k.a1), cb = centre(k.b0, k.b1);
    const bool inside = std::hypot(cb.x - ca.x, cb.y - ca.y) < ra;
    const double A = M_PI * ra * ra, B = M_PI * rb * rb, I = inside ? B : 0;
    const double tol = TangentSlack(A + B, 2 * M_PI * rb);
    const std::string what =
        inside ? "circle touching a circle inside" : "circle touching a circle outside";
    f.BooleanTo(what, JudgeOp::Unite, a.get(), b.get(), {A + B - I, tol});
    f.BooleanTo(what, JudgeOp::Subtract, a.get(), b.get(), {A - I, tol});
    f.BooleanTo(what, JudgeOp::Intersect, a.get(), b.get(), {I, tol, !inside});
  }
  // The plate (10, -5) - (70, 35) with a hole through h0 and h1, and a circle through c0 and c1.
  const struct {
    GeoPoint h0, h1, c0, c1;
  } holed[] = {
      {{35.105533636719258, 35},
       {35.105533636719258, 7.0992329586194884},
       {49.051185790227116, 21.412915788017962},
       {36.354648108836976, 21.082157261140708}},
      {{26.750580948335234, -5},
       {26.750580948335234, 10.055328480069555},
       {24.120160183342499, -4.5254638255679875},
       {29.756822292109739, 10.588505865047543}},
  };
  for (const auto& k : holed) {
    const RegionPtr plate(
        BulgePolygonRegion({{10, -5}, {70, -5}, {70, 35}, {10, 35}}, {}, {{k.h0, k.h1}}, {{1, 1}}));
    const RegionPtr circle(TwoHalves(k.c0, k.c1));
    const double rh = radius(k.h0, k.h1), rc = radius(k.c0, k.c1);
    const double A = 2400 - M_PI * rh * rh, B = M_PI * rc * rc;
    // The circle inside the hole meets nothing of the plate; holding it, it meets the plate less
    // the hole.
    const double I = DiscInRectangle(centre(k.c0, k.c1), rc, 10, -5, 70, 35) -
                     M_PI * std::min(rc, rh) * std::min(rc, rh);
    const double tol = TangentSlack(A + B, 2 * M_PI * rc);
    const std::string what = rc < rh ? "plate x circle tangent inside its tangent hole"
                                     : "plate x circle holding its tangent hole";
    f.BooleanTo(what, JudgeOp::Unite, plate.get(), circle.get(), {A + B - I, tol});
    f.BooleanTo(what, JudgeOp::Subtract, plate.get(), circle.get(), {A - I, tol});
    f.BooleanTo(what, JudgeOp::Intersect, plate.get(), circle.get(), {I, tol, !(I > tol)});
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
  } rings[] = {{20, 11, 3.1, 0.3},
               {7.7, 3.9, 0.71, 2.2},
               {25, 9.5, 8.2, 4.1},
               {13, 10, 0.4, 5.5},
               // From a seeded sweep: a slit shut at the milling resolution kept open.
               {16.484037169699967, 5.8518787674525132, 8.1772135887583541, 3.1269319951178463},
               {7.275846341552997, 2.6544820955877375, 3.0576660121528465, 2.8234717227744786}};
  const struct {
    double r1, r2, h, gap, angle;
  } bells[] = {{5, 7, 1.3, 4.4, 0.2},
               {11, 3, 2.1, 1.7, 1.9},
               {8.8, 8.8, 3.7, 9.5, 3.3},
               {2.5, 6, 0.4, 2.2, 5.1},
               // From a seeded sweep: necks shrunk to nothing that lost one side or both.
               {9.0032193031866221, 10.293337095880924, 6.6781344845912844, 8.1472511167177508,
                1.3383390005662661},
               {5.0557748457654252, 4.4316044970365542, 2.8476457556050438, 8.7046729263812797,
                3.5772211648202421},
               {9.3998715222200406, 9.2145705910904994, 4.4454148313228963, 1.9712153520838172,
                3.4843864397387216}};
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

// ---- thin shapes with arcs --------------------------------------------------------------------

// Thin outlines of lines and arcs on the quarter grid, as drawings make them, offset at the
// kernel's resolution and at the milling one: a tip where two arcs meet turning past a
// reversal (they cross again next to it), a small arc beside a far larger one, necks shrunk
// to nothing and a little past it, sides shrunk to cross where another side is split.
TEST_F(TouchingLoops, ThinShapesWithArcsOffset) {
  Family f("thin shapes with arcs offset");
  const struct {
    std::vector<GeoPoint> pts;
    std::vector<double> bulges;
    std::vector<double> distances;
  } shapes[] = {
      {{{4, 0}, {9.75, 3.5}, {3.75, -1.25}},
       {0.15625, -0.09375, 0.15625},
       {0.5, 0.125, 2, -0.0625}},
      {{{0.25, 0}, {-15.75, 27.25}, {-0.25, -0.25}}, {0.28125, 0, 1}, {0.0625, 0.5, -0.0625}},
      {{{0.25, 0}, {14.25, 16.5}, {-3, -6.25}, {0.25, -0.25}, {36, -27.5}},
       {0, 0.53125, 0, 0, 0.34375},
       {-0.125, -0.127, -0.5, 0.25}},
      {{{5.75, 0},
        {7, 58.5},
        {-59, -3.75},
        {0, -0.25},
        {-8.5, -30.75},
        {0, -0.5},
        {0.25, -0.25},
        {0.25, 0}},
       {0.5625, 0, 0.65625, 0, 0.3125, -0.5, 0, 0},
       {0.0625, -0.125}},
      {{{5.75, 0},
        {0, 0.25},
        {-0.25, 0},
        {-23.25, 3.75},
        {-0.25, -0.25},
        {0.25, -0.25},
        {34, -25.75},
        {11.5, -8.5},
        {0.25, 0}},
       {0.5625, 0, 0, 0.09375, 0, 0, 0, 0, 0},
       {-0.125, 0.0625}},
      // A crossing of the shrunk sides exactly where a side is split in two.
      {{{0.25, 0}, {0.25, 0.25}, {-0.25, 0.5}, {-1.5, -0.25}, {0.25, -0.25}},
       {0, 0, 0, 0, 0},
       {-0.25}},
      {{{0.25, 0}, {0.25, 0.25}, {-0.25, 0.5}, {-46, -5.25}, {-1.5, -0.25}, {0.25, -0.25}},
       {0, 0, 0, 0, 0, 0},
       {-0.25}},
  };
  for (const auto& s : shapes) {
    const RegionPtr r(BulgePolygonRegion(s.pts, s.bulges));
    std::ostringstream what;
    what << "thin shape from " << s.pts[0].x << " " << s.pts[0].y << " to " << s.pts[1].x << " "
         << s.pts[1].y;
    for (double res : {0.0, 1e-6})
      for (double d : s.distances)
        f.Offset(what.str() + (res > 0 ? " at 1e-6" : ""), r.get(), d, RegionPaths(r.get()), res);
  }
}

}  // namespace touching_loops_test
}  // namespace orvel::test
