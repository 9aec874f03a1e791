// Fixed cases of boundaries that all but coincide, judged by closed-form areas: a shape and its
// copy turned by 1e-12 .. 1e-8 rad about a point of its own (arcs of nearly one circle, their
// ends apart by more than the tolerance), whose union and intersection are the shape and whose
// difference is nothing; and offsets of outlines whose sides lie nearly on one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "ClipperJudge.h"
#include "LoopTestSupport.h"
#include "geomkernel/loops/LoopEdits.h"
#include "geomkernel/loops/LoopQueries.h"
#include "geomkernel/numerics/GeoTolerance.h"
#include "geomkernel/numerics/ResolutionGuard.h"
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

// Polygons with nearly straight sides of arc (radii up to 1.6e6, their centres far off) and
// copies of them turned by 1e-12 or 1e-11 about their middle: the arcs of the copy cross the
// originals', or the sides next to them, where only numbers of the arcs' own size place the
// crossing within the tolerance, and the slivers between them have areas only such numbers
// tell.
TEST_F(NearlyCoincident, CopyWithNearlyStraightArcsTurned) {
  const struct {
    GeoPoint about;
    double turn;
    std::vector<GeoPoint> pts;
    std::vector<double> bulges;
  } shapes[] = {
      {{-16.472164256375848, -68.457120714389674}, 1e-12,
       {{-40.647920299213652, -74.612104132653357}, {-23.542305849234211, -86.591204392175499}, {-2.9833789789844598, -84.497030434783355}, {4.0517369761897726, -61.878741829377937}, {-12.534463784804789, -43.831176137826098}, {-29.64711126388109, -52.876248120567595}},
       {0, 0, -0.22289629701354449, -0.12120845699160565, 0.0071010396729536684, 0}},
      {{79.392838227154584, 46.747887174291492}, -1e-12,
       {{104.82160393899233, 63.64800563916679}, {68.019021431910247, 77.904261695866211}, {46.951233260409182, 55.485805738878007}, {58.205931157207075, 28.239791994671553}, {84.468297112318339, 18.07105274088007}, {109.22928893578782, 40.404159441158434}},
       {-0.19471518085635509, 0.0030304427779760945, -0.05501555158007429, -0.12497255192871295, 0.23896716118022887, 0}},
      {{14.693592144917986, -58.187237004474838}, 1e-12,
       {{36.159390885573899, -72.561887254190864}, {38.938443961025015, -51.806738074991614}, {26.823604133218893, -36.048076614921719}, {8.6737026711504548, -31.646468603895368}, {-10.24744071809388, -43.603866493517337}, {-13.883136069307071, -61.702187939029471}, {0.91648586221809047, -83.625604047199644}, {22.228774012834123, -81.353306791697747}},
       {-0.019905102401119951, 0, 0, 0, -0.1542167901518412, 0.0019989158218760017, 0, -0.14676302373061773}},
      {{-8.1136973658816061, -60.459027402448136}, 1e-11,
       {{1.7805349838900444, -51.588712731541747}, {-14.491627073519657, -47.513473863728329}, {-24.142005174588256, -63.515461897139183}, {-9.0787656383438424, -77.129625718359449}, {3.7795680542449865, -64.748115264749217}},
       {0, -0.19129504535449626, -3.1136001221454546e-06, 0, -0.24846293287836799}},
      {{-68.48668928311838, -34.301231214018145}, 1e-11,
       {{-83.104323161146041, -27.839642619951803}, {-83.583317239669938, -36.673320699526627}, {-76.837440482607278, -45.335599967666383}, {-67.050928711543847, -50.850479502737784}, {-59.424394235818156, -44.19115219003853}, {-52.666159900170427, -37.707982962479953}, {-54.419967695930239, -25.716613352572391}, {-62.393358960928374, -20.085017239710481}, {-73.025915014904569, -19.958284163585176}},
       {0.17503207809240601, 0, 0.0033478267268937101, 0, -0.15758247205376957, -0.24093184256574865, 1.5410671248550223e-06, 0, 0}},
  };
  int cases = 0, wrong = 0;
  for (const auto& s : shapes) {
    const RegionPtr a(BulgePolygonRegion(s.pts, s.bulges));
    const RegionPtr b(CopyRegion(a.get()));
    RotateRegion(b.get(), s.about, s.turn);
    // The boundary moves by its farthest point's distance from the centre of the turn times the
    // turn; the arcs bulge out by less than 5 beyond their ends.
    double reach = 0;
    for (const GeoPoint& p : s.pts) reach = std::max(reach, std::hypot(p.x - s.about.x, p.y - s.about.y) + 5);
    std::ostringstream what;
    what << "shape of " << s.pts.size() << " sides turned by " << s.turn << " about (" << s.about.x << ", " << s.about.y << ")";
    wrong += WrongCopyBooleans(a.get(), b.get(), reach * std::fabs(s.turn), what.str(), &cases);
  }
  std::printf("copies with nearly straight arcs turned: %d Booleans, %d wrong\n", cases, wrong);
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

// An outline whose long flat arc runs into a half circle at a corner turning about a thousandth
// of a radian, shrunk by nearly the half circle's radius: the two offsets overlap past the corner
// and cross within a few micrometres of it, their circles within the milling tolerance of
// touching inside. Taken for one touch, the meeting point lay on the half circle's circle just
// past its offset's end, and the crossing was lost (the offset was refused; mirrored, where the
// arcs meet the other way round, it was not). Judged by Clipper at both resolutions, turned by
// quarters and mirrored, the half circle's far end moved by a hundredth (the corner's turn
// changing with it), shrunk by distances up to the half circle's radius.
TEST_F(NearlyCoincident, ArcIntoAHalfCircleShrunkNearlyToItsRadius) {
  int cases = 0, wrong = 0;
  for (double resolution : {1e-6, 1e-12})
    for (double shift : {-0.01, 0.0, 0.01})
      for (int turn = 0; turn < 5; ++turn)
        for (double d : {-5.5, -7.0, -8.125}) {
          const ResolutionGuard guard;
          SetResolution(resolution);
          const RegionPtr r(BulgePolygonRegion({{2.75, 0}, {6.25, 24.25}, {-2, 7.25}, {-20.25, 13.5},
                                                {-24.75 + shift, -3}, {-12.5, -40.75}, {0, -0.25}, {0.25, 0}},
                                               {1, 1, 0.03125, 1, 1, 1, 0, 0}));
          if (turn < 4) {
            RotateRegion(r.get(), {0, 0}, turn * M_PI / 2);
          } else {
            GeoLoop* loop = NodeLoop(ListFirst(r->loops));
            MirrorLoopInLine(loop, {0, 0}, {0, 1});
            OrientLoop(loop, true);
          }
          double perimeter = 0;
          const double theirs = ClipperOffsetArea(RegionPaths(r.get()), d, &perimeter);
          const RegionListPtr out(OffsetRegion(r.get(), d, nullptr, nullptr));
          ++cases;
          if (out && std::fabs(RegionListArea(out.get()) - theirs) <=
                         3 * JudgeAreaSlack(RegionPerimeter(r.get()) + 2 * perimeter))
            continue;
          ++wrong;
          ADD_FAILURE() << "resolution " << resolution << " corner moved by " << shift << " turn " << turn
                        << " shrunk by " << -d << ": "
                        << (out ? "area " + std::to_string(RegionListArea(out.get())) : std::string("refused"))
                        << " where Clipper has " << theirs;
        }
  std::printf("arc into a half circle shrunk: %d offsets, %d wrong\n", cases, wrong);
}

}  // namespace nearly_coincident_test
}  // namespace orvel::test
