// Fixed cases of operands whose boundaries all but coincide: a shape and its copy turned by
// 1e-12 .. 1e-8 rad about a point of its own (arcs of nearly one circle, sides nearly on one
// line, their ends apart by more than the tolerance), judged by closed-form areas: the union and
// the intersection are the shape, the difference nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "ClipperJudge.h"
#include "LoopTestSupport.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/numerics/GeoTolerance.h"
#include "geomkernel/offsets/RegionBoolean.h"

namespace orvel::test {
namespace nearly_coincident_test {

class NearlyCoincident : public KernelLeakTest {};

// A circle drawn as two half circles, its halves meeting at angle a.
GeoRegion* HalvedCircle(const GeoPoint& c, double r, double a) {
  const GeoPoint d{r * std::cos(a), r * std::sin(a)};
  return BulgePolygonRegion({{c.x + d.x, c.y + d.y}, {c.x - d.x, c.y - d.y}}, {1, 1});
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
        const double area = RegionArea(a.get()), slack = 1e-9 * area + 4 * GeoTolerance * RegionPerimeter(a.get());
        const struct {
          const char* op;
          GeoList* (*run)(GeoRegion*, GeoRegion*, GeoList*);
          double want;
        } ops[] = {{"union", UniteRegions, area}, {"difference", SubtractRegion, 0}, {"intersection", IntersectRegions, area}};
        for (const auto& op : ops) {
          const RegionPtr ca(CopyRegion(a.get())), cb(CopyRegion(b.get()));
          const RegionListPtr ours(op.run(ca.get(), cb.get(), nullptr));
          ++cases;
          // A circle turned about its centre stays itself; else the boundary moves by up to its
          // farthest point's distance from the centre of the turn times the turn.
          const double reach = s.len == 0 && aboutCentre ? 0 : std::hypot(about.x - s.c.x, about.y - s.c.y) + s.r + s.len / 2;
          const double allow = slack + RegionPerimeter(a.get()) * reach * std::fabs(turn);
          if (ours && std::fabs(RegionListArea(ours.get()) - op.want) <= allow) continue;
          ++wrong;
          ADD_FAILURE() << s.name << " at (" << s.c.x << ", " << s.c.y << ") turned by " << turn
                        << (aboutCentre ? " about its centre " : " about a boundary point ") << op.op << ": "
                        << (ours ? "area " + std::to_string(RegionListArea(ours.get())) : std::string("a failure"))
                        << " where " << op.want;
        }
      }
  std::printf("copies turned by 1e-12 .. 1e-8: %d Booleans, %d wrong\n", cases, wrong);
}

}  // namespace nearly_coincident_test
}  // namespace orvel::test
