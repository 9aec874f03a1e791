// Benchmark of the kernel's region Booleans against Clipper on the same work, in one process:
//   - a square less N circles at constant density (a perforated plate, circles overlapping and
//     touching the edge at random), N = 200, 400, 800: SubtractRegions against one Clipper
//     difference of the polygonised circles;
//   - a finely divided contour, an N-gon less an N/4-gon whose corners stand out between the
//     N-gon's, N = 1000 and 4000: SubtractRegion of two regions, N/4 slivers left over;
//   - polygons of lines only at N = 256, 1024 and 4096 vertices: the union of two random star
//     polygons (radii drawn at random, the second turned by half a step and shifted), and a comb
//     of N/4 teeth less the same comb shifted by a third of a tooth sideways and a tenth of a
//     tooth's height down, each timed in this thread's processor time.
// Each side is timed as the median of a few runs; the regions are built outside the timer.
// Prints the times, the kernel's area against Clipper's (Clipper sees arcs as chords of 1e-3, so
// the two differ by up to that times the perimeter), each side's growth exponent over the
// fourfold step, the worst ratio of kernel time to Clipper time on the plate at N >= 400, and
// last the worst such ratio of the polygon Booleans (star and comb). Arguments "plate", "ngon",
// "star" or "comb" with an optional N run that row only, for a profiler.
// links: orvel_geomkernel polyclipping
// small-size:
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "geomkernel/KernelOwners.h"
#include "geomkernel/loops/GeoLoop.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/loops/LoopRepairs.h"
#include "geomkernel/offsets/RegionBoolean.h"

using namespace orvel;

namespace {

constexpr double kScale = 1e6;        // Clipper works on integers
constexpr double kChordError = 1e-3;  // polygonisation of arcs for Clipper
constexpr int kRounds = 5;
// Circles per unit area of the plate: 200 circles on a 200 x 200 square.
constexpr double kPlateDensity = 200.0 / (200.0 * 200.0);

// The median of kRounds timings of one run of f (seconds).
template <class F>
double MedianSeconds(F&& f) {
  return MedianMsPerRun(f, 1, kRounds) / 1000;
}

ClipperLib::IntPoint ClipperPoint(double x, double y) {
  return ClipperLib::IntPoint(std::llround(x * kScale), std::llround(y * kScale));
}

ClipperLib::Path PathOf(const std::vector<GeoPoint>& pts) {
  ClipperLib::Path p;
  for (const auto& q : pts) p.push_back(ClipperPoint(q.x, q.y));
  return p;
}

double PathsArea(const ClipperLib::Paths& p) {
  double a = 0;
  for (const auto& path : p) a += ClipperLib::Area(path);
  return a / (kScale * kScale);
}

// Clipper's difference of the subject and clip paths (non-zero filling); returns its area.
double ClipperDifference(const ClipperLib::Paths& subject, const ClipperLib::Paths& clips) {
  ClipperLib::Clipper clip;
  clip.AddPaths(subject, ClipperLib::ptSubject, true);
  clip.AddPaths(clips, ClipperLib::ptClip, true);
  ClipperLib::Paths sol;
  clip.Execute(ClipperLib::ctDifference, sol, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  return PathsArea(sol);
}

double ListArea(const GeoList* regions) {
  double a = 0;
  for (GeoListNode* n = ListFirst(regions); n; n = ListNext(n)) a += RegionArea(NodeRegion(n));
  return a;
}

struct Row {
  std::string what;
  int n;
  double ours, theirs;
};

std::vector<Row> rows;

void Report(const char* what, int n, double ours, double theirs, double ourArea, double theirArea,
            double areaSlack) {
  rows.push_back({what, n, ours, theirs});
  std::printf("%-26s N=%5d  kernel %9.4f s  clipper %9.4f s  ratio %6.2f  area %.6f vs %.6f (%s)\n",
              what, n, ours, theirs, theirs > 0 ? ours / theirs : 0, ourArea, theirArea,
              std::fabs(ourArea - theirArea) <= areaSlack ? "agree" : "DIFFER");
}

void PlateCase(int n) {
  const double side = std::sqrt(n / kPlateDensity);
  std::mt19937 rng(n);
  std::uniform_real_distribution<double> pos(5, side - 5), rad(1, 6);
  GeoPoint sq[4] = {{0, 0}, {side, 0}, {side, side}, {0, side}};
  const RegionPtr a(PolygonRegion(sq, 4));
  const RegionListPtr circles(ListNew());
  ClipperLib::Paths clips;
  double perimeter = 4 * side;
  for (int i = 0; i < n; ++i) {
    const GeoPoint c{pos(rng), pos(rng)};
    const double r = rad(rng);
    ListAppend(circles.get(), CircleRegion(c, r));
    perimeter += 2 * M_PI * r;
    const int segs =
        std::max(8, static_cast<int>(std::ceil(M_PI / std::acos(1 - kChordError / r))));
    ClipperLib::Path p;
    for (int j = 0; j < segs; ++j)
      p.push_back(ClipperPoint(c.x + r * std::cos(2 * M_PI * j / segs),
                               c.y + r * std::sin(2 * M_PI * j / segs)));
    clips.push_back(p);
  }
  double ourArea = 0;
  const double ours = MedianSeconds([&] {
    const RegionListPtr out(SubtractRegions(a.get(), circles.get(), nullptr));
    ourArea = ListArea(out.get());
  });
  const ClipperLib::Paths square{PathOf({sq[0], sq[1], sq[2], sq[3]})};
  double theirArea = 0;
  const double theirs = MedianSeconds([&] { theirArea = ClipperDifference(square, clips); });
  Report("square less N circles", n, ours, theirs, ourArea, theirArea, kChordError * perimeter);
}

std::vector<GeoPoint> Ngon(int n, double r, double turn) {
  std::vector<GeoPoint> pts;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * (i + turn) / n;
    pts.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return pts;
}

void NgonCase(int n) {
  const std::vector<GeoPoint> pa = Ngon(n, 100, 0), pb = Ngon(n / 4, 100, 0.125);
  const RegionPtr a(PolygonRegion(pa.data(), static_cast<int>(pa.size())));
  const RegionPtr b(PolygonRegion(pb.data(), static_cast<int>(pb.size())));
  double ourArea = 0;
  const double ours = MedianSeconds([&] {
    // The Boolean snaps its operands in place: each run works on fresh copies.
    const RegionPtr ca(CopyRegion(a.get())), cb(CopyRegion(b.get()));
    const RegionListPtr out(SubtractRegion(ca.get(), cb.get(), nullptr));
    ourArea = ListArea(out.get());
  });
  const ClipperLib::Paths ca{PathOf(pa)}, cb{PathOf(pb)};
  double theirArea = 0;
  const double theirs = MedianSeconds([&] { theirArea = ClipperDifference(ca, cb); });
  Report("N-gon less N/4-gon", n, ours, theirs, ourArea, theirArea, 1e-6 * n);
}

// Clipper's union or difference of two paths (non-zero filling); returns its area.
double ClipperPair(const ClipperLib::Path& a, const ClipperLib::Path& b, ClipperLib::ClipType op) {
  ClipperLib::Clipper clip;
  clip.AddPath(a, ClipperLib::ptSubject, true);
  clip.AddPath(b, ClipperLib::ptClip, true);
  ClipperLib::Paths sol;
  clip.Execute(op, sol, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  return PathsArea(sol);
}

// The Boolean of two polygons of lines by the kernel and by Clipper, each the median of rounds
// of processor time; the kernel works on fresh copies each run (a Boolean may clean its
// operands in place), Clipper builds its own edges from the paths each run too.
void PolygonPair(const char* what, int n, const std::vector<GeoPoint>& pa,
                 const std::vector<GeoPoint>& pb, bool unite) {
  const RegionPtr a(PolygonRegion(pa.data(), static_cast<int>(pa.size())));
  const RegionPtr b(PolygonRegion(pb.data(), static_cast<int>(pb.size())));
  double ourArea = 0;
  const double ours = CalibratedMedianCpuMs([&] {
                        const RegionPtr ca(CopyRegion(a.get())), cb(CopyRegion(b.get()));
                        const RegionListPtr out(unite ? UniteRegions(ca.get(), cb.get(), nullptr)
                                                      : SubtractRegion(ca.get(), cb.get(), nullptr));
                        ourArea = out ? ListArea(out.get()) : NAN;
                      }) /
                      1000;
  const ClipperLib::Path ca = PathOf(pa), cb = PathOf(pb);
  const ClipperLib::ClipType op = unite ? ClipperLib::ctUnion : ClipperLib::ctDifference;
  double theirArea = 0;
  const double theirs = CalibratedMedianCpuMs([&] { theirArea = ClipperPair(ca, cb, op); }) / 1000;
  // Clipper rounds every vertex to 1e-6: its area may differ by that times the perimeters.
  Report(what, n, ours, theirs, ourArea, theirArea, 1e-5 * (pa.size() + pb.size()) * 100);
}

// n vertices at even angles (turned by `turn` steps), radii drawn from [50, 100].
std::vector<GeoPoint> RandomStar(int n, unsigned seed, double turn, GeoPoint shift) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> radius(50, 100);
  std::vector<GeoPoint> pts;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * (i + turn) / n, r = radius(rng);
    pts.push_back({shift.x + r * std::cos(a), shift.y + r * std::sin(a)});
  }
  return pts;
}

void StarCase(int n) {
  PolygonPair("star union star", n, RandomStar(n, n, 0, {0, 0}),
              RandomStar(n, n + 1, 0.5, {3, 2}), true);
}

// A comb of n/4 teeth (n vertices), each 1 wide and 20 high, 1 apart, on a base 5 high, its
// lower left corner at o; counter-clockwise from that corner.
std::vector<GeoPoint> Comb(int n, GeoPoint o) {
  const int teeth = n / 4;
  std::vector<GeoPoint> pts{o, {o.x + 2 * teeth - 1, o.y}};
  for (int i = teeth - 1; i >= 0; --i) {
    if (i < teeth - 1) pts.push_back({o.x + 2 * i + 1, o.y + 5});
    pts.push_back({o.x + 2 * i + 1, o.y + 25});
    pts.push_back({o.x + 2 * i, o.y + 25});
    if (i > 0) pts.push_back({o.x + 2 * i, o.y + 5});
  }
  return pts;
}

void CombCase(int n) {
  PolygonPair("comb less shifted comb", n, Comb(n, {0, 0}), Comb(n, {1.0 / 3, -2}), false);
}

// log(t(4n) / t(n)) / log 4 of each fourfold step of a case.
void Growth(const char* what) {
  for (const Row& lo : rows) {
    if (lo.what != what) continue;
    for (const Row& hi : rows) {
      if (hi.what != what || hi.n != 4 * lo.n) continue;
      std::printf("%-26s growth N=%d..%d  kernel N^%.2f  clipper N^%.2f\n", what, lo.n, hi.n,
                  std::log(hi.ours / lo.ours) / std::log(4.0),
                  std::log(hi.theirs / lo.theirs) / std::log(4.0));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string only = argc > 1 ? argv[1] : "";
  const int onlyN = argc > 2 ? std::atoi(argv[2]) : 0;
  auto wanted = [&](const char* what, int n) {
    return (only.empty() || only == what) && (onlyN == 0 || onlyN == n);
  };
  for (int n : {200, 400, 800})
    if (wanted("plate", n)) PlateCase(n);
  for (int n : {1000, 4000})
    if (wanted("ngon", n)) NgonCase(n);
  for (int n : {256, 1024, 4096}) {
    if (wanted("star", n)) StarCase(n);
    if (wanted("comb", n)) CombCase(n);
  }
  Growth("square less N circles");
  Growth("N-gon less N/4-gon");
  Growth("star union star");
  Growth("comb less shifted comb");
  // The worst ratio of kernel time to Clipper time over the rows of the cases named, at N >= minN.
  auto worst = [&](std::initializer_list<const char*> whats, int minN) {
    double w = 0;
    for (const Row& r : rows)
      for (const char* what : whats)
        if (r.what == what && r.n >= minN && r.theirs > 0) w = std::max(w, r.ours / r.theirs);
    return w;
  };
  std::printf("plate worst ratio kernel/clipper %.2f\n", worst({"square less N circles"}, 400));
  std::printf("ratio polygon-kernel/clipper %.2f\n",
              worst({"star union star", "comb less shifted comb"}, 0));
  return 0;
}
