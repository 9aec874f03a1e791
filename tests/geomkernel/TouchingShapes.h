// Regions whose loops touch as drawings and imports make them: a plate with a hole tangent to
// a side, a keyhole (a hole reached by a slit of no width), a notch (a hole along the outer
// loop), a figure eight (two circles drawn as one loop through their touch) and long wavy
// outlines of lines and arcs. Those with a touch give the judge the same region drawn plainly.
#pragma once

#include <clipper.hpp>

#include <random>
#include <string>
#include <vector>

#include "geomkernel/KernelOwners.h"
#include "geomkernel/loops/GeoLoop.h"

namespace orvel::test {

/// The closed loop through the points in the order given, side i a line or an arc of
/// bulges[i]; unlike the judge's loops it is neither re-chained nor turned, so a loop may pass
/// through one point twice.
GeoLoop* LoopAsDrawn(const std::vector<GeoPoint>& pts, const std::vector<double>& bulges = {});
/// A region of the loops, the first its outer loop, each as it is.
GeoRegion* RegionOfLoops(const std::vector<GeoLoop*>& loops);
/// p turned by angle about the origin, then moved by shift.
GeoPoint Turned(const GeoPoint& p, double angle, const GeoPoint& shift = {0, 0});
std::vector<GeoPoint> TurnedAll(std::vector<GeoPoint> pts, double angle, const GeoPoint& shift = {0, 0});
/// A 60 x 40 plate at (10, -5) with a hole of radius rr tangent to side `side` (0 bottom, 1
/// right, 2 top, 3 left) from inside, `along` of the way along it; the hole as one full circle,
/// as two half circles meeting at the touch, or as two half circles meeting elsewhere.
GeoRegion* PlateWithTangentHole(int side, double along, double rr, int form, GeoPoint* centre);
/// A disc of radius R about c with a hole (a circle of radius r, or a square of half side r)
/// centred hx along the slit, reached by a slit of no width at angle a: one loop. *judge gets
/// the same region as an outer loop and a hole; *plain, when given, that region.
GeoRegion* Keyhole(const GeoPoint& c, double R, double hx, double r, bool square, double a, ClipperLib::Paths* judge,
                   std::vector<RegionPtr>* plain = nullptr);
/// A 100 x 50 plate turned by a about the origin with a hole lying along its bottom side from x0
/// to x0 + w: a rectangle h deep, or a half disc. *judge gets the notched outline; *plain, when
/// given, its region.
GeoRegion* NotchedPlate(double x0, double w, double h, bool round, double a, ClipperLib::Paths* judge,
                        std::vector<RegionPtr>* plain = nullptr);
/// Two circles of radii r1 (left) and r2 (right) touching at c, drawn as one loop through c
/// twice, turned by a. *judge gets the two circles as separate paths; *plain, when given, the
/// two discs.
GeoRegion* FigureEight(const GeoPoint& c, double r1, double r2, double a, ClipperLib::Paths* judge,
                       std::vector<RegionPtr>* plain = nullptr);
/// A region whose loops touch and a random shape (ClipperJudge.h) over the touch: `kind` 0 a
/// plate with a hole tangent to a side, 1 a keyhole about c of size up to s, 2 a notched plate,
/// 3 a figure eight about c. The same region drawn plainly goes to *judge (empty: the region
/// itself will do) and, as regions, to *plain (empty likewise).
struct TouchingPair {
  std::string category;
  RegionPtr a, b;
  ClipperLib::Paths judge;
  std::vector<RegionPtr> plain;
};
TouchingPair RandomTouchingPair(std::mt19937& rng, int kind, const GeoPoint& c, double s);
/// A strip L long and 2r wide turned by a about the origin, then moved by shift.
GeoRegion* StripRegion(double L, double r, double a, const GeoPoint& shift);
/// A triangle with sides L from its corner of angle alpha, turned by a, then moved by shift.
GeoRegion* SliverTriangle(double L, double alpha, double a, const GeoPoint& shift);
/// A 100 x 20 rectangle whose long sides wobble by +-eps through m points each.
GeoRegion* WobblingRectangle(double eps, int m);
/// A circle of radius R about c of m arcs whose ends lie eps inside and outside it in turn, the
/// first at angle a.
GeoRegion* WobblingCircle(double eps, int m, double R, double a, const GeoPoint& c);
/// n points on r = 100 (1 + 0.05 sin 7 theta) about c, each moved by up to a fifth of a chord,
/// every other side an arc of bulge up to 0.3 either way.
GeoRegion* WavyOutline(std::mt19937& rng, int n, const GeoPoint& c);

}  // namespace orvel::test
