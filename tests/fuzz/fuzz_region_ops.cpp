// Fuzz target of the geometry kernel's region Booleans and offsets, judged by Clipper: the input
// draws two regions of lines and arcs on a coarse grid (so that their loops touch, share sides
// and meet at vertices often) and either unites, subtracts and intersects them or offsets the
// first. Every result must have Clipper's area within what polygonising the arcs allows, the
// Booleans' results must lie within that of Clipper's (symmetric difference) and keep the
// identities U + I = A + B and A - B = A - I, and a valid input (every loop simple, holes
// inside their outer loop and apart, by Clipper's reading) must get a result, not a failure.
//
// Input: byte 0 the operation (bit 0: offset instead of the Booleans; bit 1: at the milling
// resolution 1e-6; bits 2-3: the second region drawn on its own, or as the first moved, turned
// a quarter or mirrored), byte 1 the offset distance in eighths (signed), byte 2 the move in
// halves (low and high nibble, less 8), then the regions. A region: a count byte (low four
// bits: 3 + corners of the outer loop; bit 4: a hole; bit 5: a circle instead; bits 6-7: the
// centre's place), then per corner an angle weight, a radius in quarters and a bulge byte
// (every third byte a bulge of up to a half circle either way, else a line); a hole follows as
// a loop of its own corners at a third of the size.
#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "ClipperJudge.h"
#include "geomkernel/KernelOwners.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/loops/LoopRepairs.h"
#include "geomkernel/numerics/GeoTolerance.h"
#include "geomkernel/numerics/ResolutionGuard.h"
#include "geomkernel/offsets/OffsetBounds.h"
#include "geomkernel/offsets/RegionBoolean.h"
#include "geomkernel/offsets/RegionOffset.h"

using namespace orvel;
using namespace orvel::test;

namespace {

class Bytes {
 public:
  Bytes(const std::uint8_t* d, std::size_t n) : d_(d), n_(n) {}
  std::uint8_t Next() { return at_ < n_ ? d_[at_++] : 0; }
  bool Done() const { return at_ >= n_; }

 private:
  const std::uint8_t* d_;
  std::size_t n_, at_ = 0;
};

double Grid(double v) { return std::round(v * 4) / 4; }

// A star of corners about c on the quarter grid: angles by the weights, radii in quarters.
void Star(Bytes& in, int corners, const GeoPoint& c, double scale, std::vector<GeoPoint>* pts,
          std::vector<double>* bulges) {
  std::vector<double> weight, radius, bulge;
  double total = 0;
  for (int i = 0; i < corners; ++i) {
    weight.push_back(1 + in.Next());
    total += weight.back();
    radius.push_back(scale * (1 + in.Next()) / 4);
    const int b = static_cast<std::int8_t>(in.Next());
    bulge.push_back(b % 3 == 0 ? std::clamp(b / 3, -32, 32) / 32.0 : 0);
  }
  double at = 0;
  for (int i = 0; i < corners; ++i) {
    const double a = 2 * M_PI * at / total;
    at += weight[static_cast<std::size_t>(i)];
    pts->push_back({Grid(c.x + radius[static_cast<std::size_t>(i)] * std::cos(a)),
                    Grid(c.y + radius[static_cast<std::size_t>(i)] * std::sin(a))});
    bulges->push_back(bulge[static_cast<std::size_t>(i)]);
  }
}

GeoRegion* DrawRegion(Bytes& in) {
  const std::uint8_t head = in.Next();
  const GeoPoint c{Grid((head >> 6 & 1) * 3.5), Grid((head >> 7 & 1) * 2.5)};
  if (head & 0x20) {
    const double r = Grid(0.5 + (in.Next() % 64) / 4.0);
    if (head & 1) return CircleRegion(c, r);
    return BulgePolygonRegion({{c.x + r, c.y}, {c.x - r, c.y}}, {1, 1});
  }
  std::vector<GeoPoint> outer;
  std::vector<double> outerBulges;
  Star(in, 3 + (head & 15), c, 1, &outer, &outerBulges);
  std::vector<std::vector<GeoPoint>> holes;
  std::vector<std::vector<double>> holeBulges;
  if (head & 0x10) {
    holes.emplace_back();
    holeBulges.emplace_back();
    const std::uint8_t h = in.Next();
    Star(in, 3 + (h & 7), {Grid(c.x + (h >> 3 & 3) - 1.5), Grid(c.y + (h >> 5 & 3) - 1.5)}, 1.0 / 3, &holes[0],
         &holeBulges[0]);
  }
  return BulgePolygonRegion(outer, outerBulges, holes, holeBulges);
}

// Whether a loop turns right round at a corner between two lines: a spike of no width.
bool HasSpike(const GeoLoop* loop) {
  for (GeoListNode* n = ListFirst(loop->edges); n; n = ListNext(n)) {
    GeoListNode* next = ListNext(n) ? ListNext(n) : ListFirst(loop->edges);
    GeoPoint a, b, c, d;
    if (next == n || !EdgeStartPoint(NodeEdge(n), &a) || !EdgeEndPoint(NodeEdge(n), &b) ||
        !EdgeStartPoint(NodeEdge(next), &c) || !EdgeEndPoint(NodeEdge(next), &d))
      continue;
    const GeoPoint u{b.x - a.x, b.y - a.y}, v{d.x - c.x, d.y - c.y};
    if (std::fabs(u.x * v.y - u.y * v.x) <= 1e-12 * (std::hypot(u.x, u.y) * std::hypot(v.x, v.y)) && u.x * v.x + u.y * v.y < 0)
      return true;
  }
  return false;
}

// A region Clipper reads as valid: each loop simple (simplifying leaves it one path of its own
// area, a spike of no width dropped), and the loops nested as a region's are (their union has
// the summed area).
bool Valid(const GeoRegion* r) {
  if (!r || ListCount(r->loops) == 0) return false;
  // Arcs as chords far finer than the judge's: an arc turning sharply off a line may cross it
  // within a hundredth of a millimetre of their corner, which the judge's chords pass over.
  ClipperLib::Paths paths;
  for (GeoListNode* n = ListFirst(r->loops); n; n = ListNext(n))
    paths.push_back(LoopPath(NodeLoop(n), 1e-5));
  double sum = 0;
  for (const ClipperLib::Path& p : paths) {
    ClipperLib::Paths simple;
    ClipperLib::SimplifyPolygon(p, simple, ClipperLib::pftNonZero);
    const double a = ClipperLib::Area(p) / (kJudgeScale * kJudgeScale);
    if (simple.size() != 1 || std::fabs(std::fabs(PathsArea(simple)) - std::fabs(a)) > 1e-6 || std::fabs(a) < 0.01)
      return false;
    sum += a;
  }
  ClipperLib::Clipper c;
  c.AddPaths(paths, ClipperLib::ptSubject, true);
  ClipperLib::Paths united;
  c.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  return sum > 0.01 && std::fabs(PathsArea(united) - sum) <= 1e-6;
}

// The region at the judge's chords as one union, the form an offset takes it in.
ClipperLib::Paths Plain(const GeoRegion* r) {
  ClipperLib::Clipper judge;
  judge.AddPaths(RegionPaths(r), ClipperLib::ptSubject, true);
  ClipperLib::Paths plain;
  judge.Execute(ClipperLib::ctUnion, plain, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  return plain;
}

// The regions a case works on. Their validity is the costliest part of the judging (simplifying
// at fine chords), so it is asked only where the kernel and Clipper disagree: an answer that
// agrees is right whatever the input, and a disagreement on an input Clipper reads as invalid
// is no fault.
const GeoRegion* gInputs[2] = {nullptr, nullptr};
struct InvalidInput {};

// Leaves the case unless both inputs are valid.
void RequireValidInputs() {
  for (const GeoRegion* r : gInputs)
    if (r && !Valid(r)) throw InvalidInput{};
}

[[noreturn]] void Fault(const char* what, double ours, double theirs, double slack) {
  RequireValidInputs();
  std::fprintf(stderr, "%s: %.9g where %.9g (slack %.3g)\n", what, ours, theirs, slack);
  std::abort();
}

double Perimeter(const GeoList* regions) {
  double len = 0;
  for (GeoListNode* n = ListFirst(regions); n; n = ListNext(n)) len += RegionPerimeter(NodeRegion(n));
  return len;
}

void CheckBooleans(const GeoRegion* a, const GeoRegion* b) {
  const ClipperLib::Paths pa = RegionPaths(a), pb = RegionPaths(b);
  const double slack = JudgeAreaSlack(RegionPerimeter(a) + RegionPerimeter(b));
  double areas[3];
  int k = 0;
  for (JudgeOp op : {JudgeOp::Unite, JudgeOp::Subtract, JudgeOp::Intersect}) {
    const RegionPtr ca(CopyRegion(a)), cb(CopyRegion(b));
    GeoList* (*ours)(GeoRegion*, GeoRegion*, GeoList*) = op == JudgeOp::Unite      ? UniteRegions
                                                        : op == JudgeOp::Subtract ? SubtractRegion
                                                                                   : IntersectRegions;
    const RegionListPtr result(ours(ca.get(), cb.get(), nullptr));
    const ClipperAnswer theirs = ClipperBoolean(op, pa, pb);
    // A loop that crosses itself must be said to, and only that (told first: it costs less
    // than reading the inputs' validity).
    if (!result && LastBooleanFault() == BooleanFault::LoopsCross &&
        (CrossesFinely(a) || CrossesFinely(b)))
      return;
    if (!result) Fault(JudgeOpName(op), NAN, theirs.area, slack);
    const double area = SummedRegionArea(result.get());
    if (std::fabs(area - theirs.area) > slack) Fault(JudgeOpName(op), area, theirs.area, slack);
    // What lies in one and not the other: no more than the polygonising of both boundaries.
    ClipperLib::Paths mine = RegionListPaths(result.get()), clipped;
    ClipperLib::Clipper c;
    c.AddPaths(pa, ClipperLib::ptSubject, true);
    c.AddPaths(pb, ClipperLib::ptClip, true);
    c.Execute(op == JudgeOp::Unite ? ClipperLib::ctUnion : op == JudgeOp::Subtract ? ClipperLib::ctDifference
                                                                                   : ClipperLib::ctIntersection,
              clipped, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    ClipperLib::Clipper x;
    x.AddPaths(mine, ClipperLib::ptSubject, true);
    x.AddPaths(clipped, ClipperLib::ptClip, true);
    ClipperLib::Paths apart;
    x.Execute(ClipperLib::ctXor, apart, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    const double both = slack + JudgeAreaSlack(Perimeter(result.get()));
    if (PathsArea(apart) > both) Fault("symmetric difference", PathsArea(apart), 0, both);
    areas[k++] = area;
  }
  const double sum = RegionArea(a) + RegionArea(b);
  if (std::fabs(areas[0] + areas[2] - sum) > slack) Fault("U + I = A + B", areas[0] + areas[2], sum, slack);
  if (std::fabs(areas[1] - (RegionArea(a) - areas[2])) > slack)
    Fault("A - B = A - I", areas[1], RegionArea(a) - areas[2], slack);
}

void CheckOffset(const GeoRegion* r, const ClipperLib::Paths& paths, double d) {
  double theirPerimeter = 0;
  const double theirs = ClipperOffsetArea(paths, d, &theirPerimeter);
  const RegionPtr c(CopyRegion(r));
  const RegionListPtr result(OffsetRegion(c.get(), d, nullptr, nullptr));
  // A loop crossing itself bounds no region to offset.
  if (!result && CrossesFinely(r)) return;
  const double tolerance = 3 * JudgeAreaSlack(RegionPerimeter(r) + theirPerimeter + (result ? Perimeter(result.get()) : 0));
  if (!result) Fault("offset", NAN, theirs, tolerance);
  const double area = SummedRegionArea(result.get());
  if (std::fabs(area - theirs) > tolerance) Fault("offset", area, theirs, tolerance);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  const std::uint8_t mode = in.Next();
  const double distance = static_cast<std::int8_t>(in.Next()) / 8.0;
  const std::uint8_t move = in.Next();
  const ResolutionGuard guard;
  if (mode & 2) SetResolution(1e-6);
  const RegionPtr a(DrawRegion(in));
  if (!a || ListCount(a->loops) == 0) return 0;
  gInputs[0] = a.get();
  gInputs[1] = nullptr;
  try {
    if (mode & 1) {
      // Loops with a spike of no width (running out along a line and back) are left out of the
      // offsets for now.
      for (GeoListNode* n = ListFirst(a->loops); n; n = ListNext(n))
        if (HasSpike(NodeLoop(n))) return 0;
      CheckOffset(a.get(), Plain(a.get()), distance == 0 ? 0.0625 : distance);
      return 0;
    }
    RegionPtr b;
    const int second = mode >> 2 & 3;
    if (second == 0) {
      b.reset(DrawRegion(in));
    } else {
      b.reset(CopyRegion(a.get()));
      if (second == 2) RotateRegion(b.get(), {0, 0}, M_PI / 2);
      // Mirrored, each loop is turned back to run as a region's loops run.
      if (second == 3)
        for (GeoListNode* n = ListFirst(b->loops); n; n = ListNext(n)) {
          MirrorLoopInLine(NodeLoop(n), {0, 0}, {1, 0});
          OrientLoop(NodeLoop(n), n == ListFirst(b->loops));
        }
      TranslateRegion(b.get(), {((move & 15) - 8) / 2.0, ((move >> 4) - 8) / 2.0});
    }
    if (!b || ListCount(b->loops) == 0) return 0;
    gInputs[1] = b.get();
    CheckBooleans(a.get(), b.get());
  } catch (const InvalidInput&) {
  }
  return 0;
}
