// Fixed cases of boundaries that all but coincide, judged by closed-form areas: a shape and its
// copy turned by 1e-12 .. 1e-8 rad about a point of its own (arcs of nearly one circle, their
// ends apart by more than the tolerance), whose union and intersection are the shape and whose
// difference is nothing; and offsets of outlines whose sides lie nearly on one line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "ClipperJudge.h"
#include "LoopTestSupport.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/numerics/GeoTolerance.h"
#include "geomkernel/offsets/RegionBoolean.h"
#include "geomkernel/offsets/RegionOffset.h"
#include "TouchingShapes.h"

namespace orvel::test {
namespace nearly_coincident_test {

class NearlyCoincident : public KernelLeakTest {};

// A circle drawn as two half circles, its halves meeting at angle a.
GeoRegion* HalvedCircle(const GeoPoint& c, double r, double a) {
  const GeoPoint d{r * std::cos(a), r * std::sin(a)};
  return BulgePolygonRegion({{c.x + d.x, c.y + d.y}, {c.x - d.x, c.y - d.y}}, {1, 1});
}

// The union, difference and intersection of a with b, a copy of it whose boundary lies within
// `moved` of a's: a's area, nothing and a's area, within the kernel's tolerance along the
// perimeter and `moved` along it. Counts the Booleans in *cases; returns those wrong, each told
// with `what`.
int WrongCopyBooleans(const GeoRegion* a, const GeoRegion* b, double moved, const std::string& what, int* cases) {
  const double area = RegionArea(a), perimeter = RegionPerimeter(a);
  const double allow = 1e-9 * area + 4 * GeoTolerance * perimeter + perimeter * moved;
  const struct {
    const char* op;
    GeoList* (*run)(GeoRegion*, GeoRegion*, GeoList*);
    double want;
  } ops[] = {{"union", UniteRegions, area}, {"difference", SubtractRegion, 0}, {"intersection", IntersectRegions, area}};
  int wrong = 0;
  for (const auto& op : ops) {
    const RegionPtr ca(CopyRegion(a)), cb(CopyRegion(b));
    const RegionListPtr ours(op.run(ca.get(), cb.get(), nullptr));
    ++*cases;
    if (ours && std::fabs(RegionListArea(ours.get()) - op.want) <= allow) continue;
    ++wrong;
    ADD_FAILURE() << what << " " << op.op << ": "
                  << (ours ? "area " + std::to_string(RegionListArea(ours.get())) : std::string("a failure"))
                  << " where " << op.want;
  }
  return wrong;
}

TEST_F(NearlyCoincident, CopyTurnedAboutAPointOfItsOwn) {
  const struct {
    const char* name;
    GeoPoint c;
    double r;     // a circle's radius, or a slot's
    double a;     // where the halves meet, or the slot's direction
    double len;   // 0: a circle; else a slot this long between its centres
  } shapes[] = {
      {"circle", {-59.8250, 81.6299}, 9.769, 0.4, 0},
      {"circle", {-28.1018, 99.9113}, 6.3433, 0, 0},
      {"circle", {32.0342, 95.7522}, 27.7367, 0, 0},
      {"circle", {1e3, -2e3}, 0.5, 2.1, 0},
      {"slot", {-81.7387, 1.8019}, 9.8134, -0.7295, 42.27},
      // Sides long enough that, turned by 1e-12 about the middle, they cross there while parallel
      // within the resolution.
      {"slot", {63.1, -17.4}, 4.2, 2.5, 80},
      {"slot", {-47.53, 29.71}, 13.35, 0.0244, 57.09},
  };
  int cases = 0, wrong = 0;
  for (const auto& s : shapes)
    for (double turn : {1e-12, -1e-11, 1e-10, -1e-9, 1e-8})
      for (bool aboutCentre : {true, false}) {
        const GeoPoint d{0.5 * s.len * std::cos(s.a), 0.5 * s.len * std::sin(s.a)};
        const RegionPtr a(s.len == 0 ? HalvedCircle(s.c, s.r, s.a)
                                     : SlotRegion({s.c.x - d.x, s.c.y - d.y}, {s.c.x + d.x, s.c.y + d.y}, s.r));
        const RegionPtr b(CopyRegion(a.get()));
        // About the centre, or about a point on the boundary.
        const GeoPoint about = aboutCentre ? s.c : GeoPoint{s.c.x + s.r * std::cos(s.a + 1), s.c.y + s.r * std::sin(s.a + 1)};
        RotateRegion(b.get(), about, turn);
        // A circle turned about its centre stays itself; else the boundary moves by up to its
        // farthest point's distance from the centre of the turn times the turn.
        const double reach = s.len == 0 && aboutCentre ? 0 : std::hypot(about.x - s.c.x, about.y - s.c.y) + s.r + s.len / 2;
        std::ostringstream what;
        what << s.name << " at (" << s.c.x << ", " << s.c.y << ") turned by " << turn
             << (aboutCentre ? " about its centre" : " about a boundary point");
        wrong += WrongCopyBooleans(a.get(), b.get(), reach * std::fabs(turn), what.str(), &cases);
      }
  std::printf("copies turned by 1e-12 .. 1e-8: %d Booleans, %d wrong\n", cases, wrong);
}

// A slot and its copy shifted by a little over the merge distance (1e-11): some of their corners
// are one vertex and some lie just apart, the end of a side they share found on the other copy's
// side a hair from its end.
TEST_F(NearlyCoincident, CopyShiftedByTheMergeDistance) {
  const RegionPtr a(BulgePolygonRegion({{6.5593094609539477, 59.886506367756276},
                                        {18.578331008160831, 41.232232388210384},
                                        {40.443171405061328, 55.319834411464463},
                                        {28.424149857854442, 73.974108391010361}},
                                       {1, 0, 1, 0}));
  const GeoPoint shifts[] = {{5.4219e-12, -8.4057e-12}, {-5.4219e-12, 8.4057e-12}, {8.4057e-12, 5.4219e-12},
                             {1.02e-11, 0}, {0, -1.05e-11}, {7.2e-12, 7.2e-12}};
  int cases = 0, wrong = 0;
  for (const GeoPoint& shift : shifts) {
    const RegionPtr b(CopyRegion(a.get()));
    TranslateRegion(b.get(), shift);
    std::ostringstream what;
    what << "shifted by (" << shift.x << ", " << shift.y << ")";
    wrong += WrongCopyBooleans(a.get(), b.get(), std::hypot(shift.x, shift.y), what.str(), &cases);
  }
  std::printf("copies shifted by the merge distance: %d Booleans, %d wrong\n", cases, wrong);
}

// Sides nearly on one line, turned off the axes at the kernel's own resolution: rectangles
// whose long sides wobble by +-eps grown by 1 (the wobble moves the area by eps along the
// perimeter at most), triangles with an angle of alpha shrunk by 5 alpha (the similar
// triangle about the incentre), and arcs nearly on one circle.
TEST_F(NearlyCoincident, NearlyCollinearSidesTurnedOffset) {
  int cases = 0, wrong = 0;
  auto judge = [&](const std::string& what, const GeoRegion* r, double d, double want, double tolerance) {
    const RegionPtr c(CopyRegion(r));
    const RegionListPtr ours(OffsetRegion(c.get(), d, nullptr, nullptr));
    ++cases;
    if (ours && std::fabs(RegionListArea(ours.get()) - want) <= tolerance) return;
    ++wrong;
    ADD_FAILURE() << what << " offset by " << d << ": "
                  << (ours ? "area " + std::to_string(RegionListArea(ours.get())) : std::string("a failure")) << " where "
                  << want;
  };
  const struct {
    double eps;
    int m;
    double turn;
  } wobbles[] = {
      {2.9005955776284478e-08, 21, 0.78678849774024751}, {1e-8, 7, 0.3}, {1e-9, 15, 2.0}, {3e-9, 40, 4.1},
      {1e-7, 3, 1.1}, {5e-10, 11, 5.5}, {2e-8, 30, 0.05},
      // Corner arcs a nanometre long, whose tangent against the next side reads as a crossing.
      {9.1098644237569409e-10, 37, 5.6150939133494466}, {2.5007464704177339e-10, 34, 2.5349109803729792},
      {6.8395966553681836e-11, 38, 4.1390183408289687}, {5.1827714405272289e-10, 40, 5.7534850944888349},
      {4.7993528727679663e-10, 16, 5.3729453127060287}, {6.418596782836109e-10, 36, 5.1199138854786082},
  };
  for (const auto& w : wobbles) {
    const RegionPtr rect(WobblingRectangle(w.eps, w.m));
    RotateRegion(rect.get(), {0, 0}, w.turn);
    std::ostringstream what;
    what.precision(17);
    what << "rectangle wobbling by " << w.eps << " through " << w.m << " points turned by " << w.turn;
    judge(what.str(), rect.get(), 1, 2000 + 240 + M_PI, 1e-6 + 500 * w.eps);
  }
  const struct {
    double alpha, turn;
    GeoPoint shift;
  } slivers[] = {
      {1.0953871206945214e-07, 0.80562034617196021, {-15.3987, -7.0012}}, {3e-7, 2.5, {4, 9}}, {2e-6, 0.7, {-3, 1}},
      {5e-5, 3.9, {12, -8}},
  };
  for (const auto& v : slivers) {
    const double L = 100;
    const RegionPtr tri(SliverTriangle(L, v.alpha, v.turn, v.shift));
    const double area = 0.5 * L * L * std::sin(v.alpha), perimeter = 2 * L + 2 * L * std::sin(v.alpha / 2);
    const double inradius = 2 * area / perimeter, k = (inradius - 5 * v.alpha) / inradius;
    std::ostringstream what;
    what.precision(17);
    what << "triangle of angle " << v.alpha << " turned by " << v.turn;
    judge(what.str(), tri.get(), -5 * v.alpha, area * k * k, 1e-3 * area);
  }
  // Circles of arcs whose ends wobble by +-eps grown or shrunk by d: the offset keeps within
  // 2 eps of the circle's. Offset circles crossing at a right turn almost tangentially.
  const struct {
    double eps;
    int m;
    double R, d, turn;
  } circles[] = {
      {4.1486670744359528e-09, 20, 18.05180890138206, 1.8088730570058693, 4.0501321257095748},
      {8.88677454158936e-10, 36, 24.225718826417928, 4.1861148591651576, 0.59857156704289149},
      {5.1318434975885475e-09, 42, 6.6154160292266591, -0.40687809676532655, 2.7667273441777733},
      {2.9899259204968264e-09, 23, 9.2440874661364951, -2.7429276536282194, 1.1343901654515061},
      {5.5413814504185856e-10, 32, 21.560873020557068, -3.9669338659697857, 5.13113433181198},
      {3.4030227838324056e-09, 32, 18.349755991449058, 0.87724695784386264, 3.5568613311755795},
  };
  for (const auto& w : circles) {
    const RegionPtr circle(WobblingCircle(w.eps, w.m, w.R, w.turn, {0, 0}));
    std::ostringstream what;
    what.precision(17);
    what << "circle of radius " << w.R << " of " << w.m << " arcs wobbling by " << w.eps;
    const double r = w.R + w.d;
    judge(what.str(), circle.get(), w.d, M_PI * r * r, 1e-6 + 8 * M_PI * (w.R + std::fabs(w.d)) * w.eps);
  }
  std::printf("nearly collinear sides turned: %d offsets, %d wrong\n", cases, wrong);
}

}  // namespace nearly_coincident_test
}  // namespace orvel::test
