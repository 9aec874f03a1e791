// Polylines, circles, arcs, ellipses and splines derived into points: bulge arcs and their
// import-mode arcs, closed outlines and areas, thickness, filled widths, meshes, curve
// parameters and spline evaluation.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <stdexcept>

#include "DxfTestSupport.h"
#include "importmodel/DxfCurves.h"
#include "importmodel/HatchEdges.h"

namespace orvel {
namespace curve_test {

// Builds an open or closed polyline from (x, y, bulge) triples at one height z and puts it into
// the converter's entities. It does not load it: the caller sets widths or thickness first if it
// needs them, then calls Loads, which derives the points.
TzkDXFPolyline* Poly(TzkDXFConverter& c, const std::vector<std::tuple<double, double, double>>& vs,
                     bool closed = false, double z = 0) {
  auto* p = new TzkDXFPolyline;
  for (auto [x, y, bulge] : vs) {
    auto* v = new TzkDXFVertex;
    v->Point = {x, y, z};
    v->Bulge = bulge;
    p->AddEntity(v);
  }
  p->SetClosed(closed);
  c.Entities->AddEntity(p);
  return p;
}

// A bulge is the tangent of a quarter of the arc's angle, so ±1 is a half circle: from (1, 0) to
// (-1, 0), +1 runs counter-clockwise over (0, 1) and -1 clockwise under (0, -1). The arc entity
// runs counter-clockwise in both cases, so for -1 it goes from -180 to 0, against the direction of
// the polyline.
TEST(Polyline, BulgeSegmentsAndTheirImportArcs) {
  struct Case {
    double bulge;
    double midY, start, end;
  } cases[] = {{1, 1, 0, 180}, {-1, -1, -180, 0}};
  for (const Case& k : cases) {
    TzkDXFConverter c;
    TzkDXFPolyline* p = Poly(c, {{1, 0, k.bulge}, {-1, 0, 0}});
    c.Loads(p);
    // 47 pieces give 48 samples, at indices 0 to 47, and the end point follows twice more, which
    // makes 50.
    ASSERT_EQ(p->FlatPoints().size(), 50u);
    // An odd number of pieces has no sample at the very top. Sample 24 lies at 24 * 180 / 47 =
    // 91.9 degrees, where Y is 0.9994, hence the wide tolerance.
    EXPECT_NEAR(p->FlatPoints()[24].Y, k.midY, 0.01);  // through (0, ±1)
    for (std::size_t i = 47; i < 50; ++i) EXPECT_NEAR(p->FlatPoints()[i].X, -1, 1e-9) << i;
    EXPECT_TRUE(p->Entities.empty());  // view mode makes no segment entities
    c.ImportMode = imImport;
    std::vector<TzkDXFEntity*> created;
    c.OnCreate = [&](TzkDXFEntity* e) { created.push_back(e); };
    // The same polyline is loaded a second time, now in import mode. Its single segment must give
    // one entity, reported once through OnCreate.
    c.Loads(p);
    ASSERT_EQ(p->Entities.size(), 1u);
    auto* arc = dynamic_cast<TzkDXFArc*>(p->Entities[0]);
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(created.size(), 1u);
    EXPECT_NEAR(arc->Radius, 1, 1e-12);
    EXPECT_NEAR(arc->Point.X, 0, 1e-12);
    EXPECT_NEAR(arc->StartAngle, k.start, 1e-9);
    EXPECT_NEAR(arc->EndAngle, k.end, 1e-9);
  }
}

// Points made on demand are the points made at once (as import mode makes them), and the box
// measured before them is the box of those points, to the last bit.
TEST(Polyline, DeferredPointsAndBoxesAreThoseMadeAtOnce) {
  // The seed is fixed so that a failure comes back on the next run. The engine's numbers are set
  // by the standard, but how a distribution maps them is left to the library, so another standard
  // library may draw other shapes.
  std::mt19937 random(20240611);
  std::uniform_real_distribution<double> coord(-500, 500), bulge(-3, 3), angle(-720, 720),
      size(0.001, 300);
  auto sameBox = [](const TFRect& a, const TFRect& b) {
    EXPECT_EQ(a.Left, b.Left);
    EXPECT_EQ(a.Right, b.Right);
    EXPECT_EQ(a.Top, b.Top);
    EXPECT_EQ(a.Bottom, b.Bottom);
    EXPECT_EQ(a.Z1, b.Z1);
    EXPECT_EQ(a.Z2, b.Z2);
  };
  auto boxOf = [](const std::vector<TFPoint>& points) {
    // Starts from the bad (empty) box, so the result depends on the points alone; starting from a
    // zero box would draw the origin in.
    TFRect box = cnstBadRect;
    for (const TFPoint& p : points) ExpandFRect(box, p);
    return box;
  };
  // 47 is the converter's default; with 5 pieces the samples mostly miss the circle's true
  // extremes, so a box taken from the exact circle instead of its samples would differ.
  for (int parts : {47, 5, 360}) {
    TzkDXFConverter view, import;
    view.SetNumberOfPartsInCircle(parts);
    import.SetNumberOfPartsInCircle(parts);
    import.ImportMode = imImport;
    for (int round = 0; round < 40; ++round) {
      SCOPED_TRACE(testing::Message() << parts << " pieces, round " << round);
      std::vector<std::tuple<double, double, double>> vertices;
      // Two to seven vertices, the third and sixth with no bulge so that straight segments mix
      // with arcs. Since even rounds are closed, closed outlines here have 2, 4 or 6 vertices and
      // open ones 3, 5 or 7.
      for (int i = 0, n = 2 + round % 6; i < n; ++i)
        vertices.emplace_back(coord(random), coord(random), i % 3 == 2 ? 0.0 : bulge(random));
      auto make = [&](TzkDXFConverter& c) {
        TzkDXFPolyline* p = Poly(c, vertices, round % 2 == 0, 1.5);
        c.Loads(p);
        return p;
      };
      TzkDXFPolyline* deferred = make(view);
      TzkDXFPolyline* atOnce = make(import);
      EXPECT_TRUE(deferred->PointsDeferred());
      EXPECT_FALSE(atOnce->PointsDeferred());
      // The count and the box must be asked before FlatPoints, which makes the points. Asked
      // afterwards, they could be read off the finished points and the comparison would prove
      // nothing about the deferred path.
      const std::size_t count = deferred->FlatPointCount();
      const TFRect box = deferred->GetBox();
      const std::vector<TFPoint>& p = deferred->FlatPoints();
      const std::vector<TFPoint>& q = atOnce->FlatPoints();
      EXPECT_EQ(count, p.size());
      ASSERT_EQ(p.size(), q.size());
      for (std::size_t i = 0; i < p.size(); ++i) {
        EXPECT_EQ(p[i].X, q[i].X) << i;
        EXPECT_EQ(p[i].Y, q[i].Y) << i;
        EXPECT_EQ(p[i].Z, q[i].Z) << i;
      }
      sameBox(box, atOnce->GetBox());

      // Rounds take a circle, an arc and an ellipse in turn. The casts below fill in what the
      // chosen kind has; angles between -720 and 720 give reversed ends and sweeps of more than a
      // turn.
      TzkDXFCircle* e = round % 3 == 0 ? new TzkDXFCircle
                        : round % 3 == 1 ? new TzkDXFArc
                                         : new TzkDXFEllipse;
      e->Point = {coord(random), coord(random), 0};
      e->Radius = size(random);
      if (auto* a = dynamic_cast<TzkDXFArc*>(e)) {
        a->StartAngle = angle(random);
        a->EndAngle = angle(random);
      }
      if (auto* el = dynamic_cast<TzkDXFEllipse*>(e)) {
        el->MajorAxis = {coord(random), coord(random), 0};
        el->Ratio = 0.3;
      }
      view.Entities->AddEntity(e);
      view.Loads(e);
      EXPECT_TRUE(e->PointsDeferred());
      // Curves have no import-mode twin here: the box measured while the points are still deferred
      // is held against the box of the same curve's own points, so this call has to stay ahead of
      // FlatPoints.
      const TFRect curveBox = e->GetBox();
      EXPECT_EQ(e->FlatPointCount(), std::size_t(parts) + 1);
      sameBox(curveBox, boxOf(e->FlatPoints()));
    }
  }
}

// Arcs whose angles a damaged file puts far outside a turn: reading them ends, visiting no
// more samples than the arc has, and the box measured is still that of the points.
TEST(Polyline, ArcsOfHugeAnglesAreMeasuredPointByPoint) {
  // Near 1e20 doubles lie 16384 apart, so 1e20 + 1e5 is stored as 1e20 + 98304. From 0 to 1e7 each
  // of the 47 pieces spans about 591 turns. The last case is a plain quarter turn far out: 1e9 is
  // 280 degrees past whole turns, so the arc crosses the positive X axis.
  struct Case {
    double start, end;  // degrees
  } cases[] = {{0, 1e300}, {-1e300, 1e300}, {1e20, 1e20 + 1e5}, {0, 1e7}, {1e9, 1e9 + 90}};
  constexpr int kParts = 47;
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.start << " to " << k.end);
    TzkDXFArc probe;
    probe.StartAngle = k.start;
    probe.EndAngle = k.end;
    double rx, ry, start, end, sinRot, cosRot;
    // Params gives the angles in degrees, with the ends put in order; the step is worked out from
    // them in radians, as the visitor takes it.
    probe.Params(rx, ry, start, end, sinRot, cosRot);
    const double step = (Radian(end) - Radian(start)) / kParts;
    int visits = 0;
    // Asks for the samples that may be extreme in the four axis directions, among indices 0 to 47.
    VisitExtremeSamples(Radian(start), step, 0, kParts, {0, M_PI / 2, M_PI, 3 * M_PI / 2},
                        [&](int) {
                          // A visitor that never ended would hang the test run, so the callback
                          // throws after 192 visits to break out. The real bound, one visit for
                          // each of the 48 samples, is checked after the call.
                          if (++visits > 4 * (kParts + 1)) throw std::runtime_error("no end");
                        });
    EXPECT_LE(visits, kParts + 1);

    TzkDXFConverter c;
    c.SetNumberOfPartsInCircle(kParts);
    auto* arc = new TzkDXFArc;
    arc->Point = {3, -2, 0};
    arc->Radius = 5;
    arc->StartAngle = k.start;
    arc->EndAngle = k.end;
    c.Entities->AddEntity(arc);
    c.Loads(arc);
    // Measured before FlatPoints is called, so that it is the box of the deferred arc.
    const TFRect box = arc->GetBox();
    TFRect points = cnstBadRect;
    for (const TFPoint& p : arc->FlatPoints()) ExpandFRect(points, p);
    EXPECT_EQ(arc->FlatPoints().size(), std::size_t(kParts) + 1);
    EXPECT_EQ(box.Left, points.Left);
    EXPECT_EQ(box.Right, points.Right);
    EXPECT_EQ(box.Top, points.Top);
    EXPECT_EQ(box.Bottom, points.Bottom);
  }
}

// Arcs whose circles stand out of the vertices' box on one axis, on both or on none (the edge
// of a cloud, its corners, loops inside): the box measured without making the points is the
// box of the points made at once, to the last bit.
TEST(Polyline, CloudBoxesAreThoseOfTheirPoints) {
  std::mt19937 random(20261214);
  std::uniform_real_distribution<double> jitter(-1e-3, 1e-3), offset(-3000, 3000);
  for (int parts : {47, 5}) {
    // 0.52056705 is the tangent of 27.5 degrees, an arc of 110 degrees; 0.05 gives about 11
    // degrees and -1.5 about 225, more than a half circle. The outline runs counter-clockwise, so
    // positive bulges bow out of the rectangle and negative ones into it.
    for (double bulge : {0.52056705, -0.52056705, 0.05, -1.5}) {
      SCOPED_TRACE(testing::Message() << parts << " pieces, bulge " << bulge);
      const double x0 = offset(random), y0 = offset(random), step = 0.5;
      std::vector<std::tuple<double, double, double>> vertices;
      // Adds n vertices from the start of an edge but not its far corner, which the next edge
      // begins with. The jitter keeps neighbouring arcs from having equal extremes.
      auto edge = [&](double x, double y, double dx, double dy, int n) {
        for (int i = 0; i < n; ++i)
          vertices.emplace_back(x + i * dx + jitter(random), y + i * dy + jitter(random), bulge);
      };
      edge(x0, y0, step, 0, 40);
      edge(x0 + 40 * step, y0, 0, step, 25);
      // A few small loops well inside.
      for (int i = 0; i < 12; ++i)
        vertices.emplace_back(x0 + 10 + i * 0.3, y0 + 6 + (i % 2) * 0.2, i % 3 == 0 ? 0.0 : bulge);
      // The top edge starts at its own corner, so the path to the loops and the path back are long
      // segments across the rectangle, with bulges of their own.
      edge(x0 + 40 * step, y0 + 25 * step, -step, 0, 40);
      edge(x0, y0 + 25 * step, 0, -step, 25);
      TzkDXFConverter view, import;
      view.SetNumberOfPartsInCircle(parts);
      import.SetNumberOfPartsInCircle(parts);
      import.ImportMode = imImport;
      TzkDXFPolyline* deferred = Poly(view, vertices, true, -2);
      view.Loads(deferred);
      TzkDXFPolyline* atOnce = Poly(import, vertices, true, -2);
      import.Loads(atOnce);
      ASSERT_TRUE(deferred->PointsDeferred());
      const TFRect a = deferred->GetBox(), b = atOnce->GetBox();
      // Comparing the bits is stricter than ==: it also tells 0.0 from -0.0.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(a.Left), std::bit_cast<std::uint64_t>(b.Left));
      EXPECT_EQ(std::bit_cast<std::uint64_t>(a.Right), std::bit_cast<std::uint64_t>(b.Right));
      EXPECT_EQ(std::bit_cast<std::uint64_t>(a.Top), std::bit_cast<std::uint64_t>(b.Top));
      EXPECT_EQ(std::bit_cast<std::uint64_t>(a.Bottom), std::bit_cast<std::uint64_t>(b.Bottom));
      EXPECT_EQ(a.Z1, b.Z1);
      EXPECT_EQ(a.Z2, b.Z2);
    }
  }
}

// The closing point is not repeated, so a closed triangle has three points, and its area is 4 * 3
// / 2 = 6. A polyline without vertices must load too, with a bad box and no area.
TEST(Polyline, ClosedTriangleAreaAndEmptyPolyline) {
  TzkDXFConverter c;
  TzkDXFPolyline* t = Poly(c, {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}}, true);
  c.Loads(t);
  EXPECT_EQ(t->FlatPoints().size(), 3u);
  EXPECT_DOUBLE_EQ(t->GetArea(), 6);
  TzkDXFPolyline* empty = Poly(c, {});
  c.Loads(empty);
  EXPECT_TRUE(empty->FlatPoints().empty());
  EXPECT_TRUE(IsBadRect(empty->GetBox()));
  EXPECT_EQ(empty->GetArea(), 0);
}

// The outline's three points come first and the same three raised by the thickness follow: point 3
// is the first vertex at Z 2, point 5 the third vertex with its Y of 3.
TEST(Polyline, ThicknessRaisesACopyOfTheOutline) {
  TzkDXFConverter c;
  TzkDXFPolyline* p = Poly(c, {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}}, true);
  p->ZThick = 2;
  c.Loads(p);
  EXPECT_EQ(p->Flags, 32);
  ASSERT_EQ(p->FlatPoints().size(), 6u);
  EXPECT_EQ(p->FlatPoints()[3].Z, 2);
  EXPECT_EQ(p->FlatPoints()[5].Y, 3);
}

// Each segment gives four corners, half the width to either side. With a start width of 2 and no
// end width, the near corners are at Y -1 and 1 and the far two meet at (10, 0), an arrowhead.
TEST(Polyline, WidthsMakeFilledOutlines) {
  TzkDXFConverter c;
  TzkDXFPolyline* arrow = Poly(c, {{0, 0, 0}, {10, 0, 0}});
  arrow->Vertexes[0]->StartWidth = 2;
  c.Loads(arrow);
  ASSERT_EQ(arrow->Arrows.size(), 4u);
  EXPECT_NEAR(arrow->Arrows[0].Y, -1, 1e-12);
  EXPECT_NEAR(arrow->Arrows[1].Y, 1, 1e-12);
  for (int k : {2, 3}) {
    EXPECT_NEAR(arrow->Arrows[std::size_t(k)].X, 10, 1e-12);
    EXPECT_NEAR(arrow->Arrows[std::size_t(k)].Y, 0, 1e-12);
  }
  TzkDXFPolyline* even = Poly(c, {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}});
  for (TzkDXFVertex* v : even->Vertexes) v->StartWidth = v->EndWidth = 0.5;
  c.Loads(even);
  // Equal widths on all vertices become one global width, and the box grows by half of it: left 0
  // - 0.25, top 5 + 0.25.
  EXPECT_EQ(even->GlobalWidth, 0.5f);
  EXPECT_DOUBLE_EQ(even->GetBox().Left, -0.25);
  EXPECT_DOUBLE_EQ(even->GetBox().Top, 5.25);
}

// The vertices come row by row, X changing fastest: 3 rows of 4.
TEST(Polyline, MeshesKeepTheirPointsAndCountsNeverExceedThem) {
  TzkDXFConverter c;
  auto* mesh = new TzkDXFPolyline;
  for (int i = 0; i < 12; ++i) {
    auto* v = new TzkDXFVertex;
    v->Point = {double(i % 4), double(i / 4), 0};
    mesh->AddEntity(v);
  }
  mesh->MeshM = 3;
  mesh->MeshN = 4;
  c.Entities->AddEntity(mesh);
  c.Loads(mesh);
  EXPECT_EQ(mesh->FlatPoints().size(), 12u);
  EXPECT_TRUE(mesh->GetIsPolygonMesh());
  // Compares addresses: a mesh hands out its own point list, not a copy of equal points.
  EXPECT_EQ(&mesh->DottedPoints(), &mesh->FlatPoints());
  // Counts from a damaged file far beyond the vertices present.
  mesh->MeshM = 100000;
  // The product of these counts is 10^10, beyond 32 bits, so they cannot simply be multiplied to
  // test them against the vertices. After the reload they are cut down and the polyline no longer
  // passes for a mesh.
  mesh->MeshN = 100000;
  c.Loads(mesh);
  EXPECT_LE(mesh->MeshM, 12);
  EXPECT_LE(mesh->MeshN, 12);
  EXPECT_FALSE(mesh->GetIsPolygonMesh());
}

TEST(Curves, CirclesArcsAndEllipsesGetTheConvertersPieces) {
  TzkDXFConverter c;
  auto* circle = new TzkDXFCircle;
  circle->Radius = 2;
  c.Entities->AddEntity(circle);
  c.Loads(circle);
  ASSERT_EQ(circle->FlatPoints().size(), 48u);
  EXPECT_NEAR(circle->FlatPoints().front().X, 2, 1e-12);
  EXPECT_NEAR(circle->FlatPoints().back().X, 2, 1e-9);
  // Sample 12 is at 12 * 360 / 47 = 91.9 degrees, close to the top; a clockwise circle would have
  // it near -2.
  EXPECT_NEAR(circle->FlatPoints()[12].Y, 2, 0.1);  // counter-clockwise
  EXPECT_TRUE(circle->GetClosed());

  // Where the start is greater than the end, one of them is moved by a whole turn so that the arc
  // runs counter-clockwise: 350 becomes -10, 50 becomes 410, 200 becomes -160.
  struct Case {
    double s, e, start, end;
  } arcs[] = {{350, 10, -10, 10}, {100, 50, 100, 410}, {200, 100, -160, 100}};
  for (const Case& k : arcs) {
    TzkDXFArc arc;
    arc.StartAngle = k.s;
    arc.EndAngle = k.e;
    double rx, ry, s, e, sn, cs;
    arc.Params(rx, ry, s, e, sn, cs);
    EXPECT_DOUBLE_EQ(s, k.start) << k.s;
    EXPECT_DOUBLE_EQ(e, k.end) << k.s;
  }
  auto* arc = new TzkDXFArc;
  arc->Radius = 1;
  arc->StartAngle = 350;
  arc->EndAngle = 10;
  c.Entities->AddEntity(arc);
  c.Loads(arc);
  // The number of pieces does not depend on the sweep: these 20 degrees get as many points as a
  // full circle.
  EXPECT_EQ(arc->FlatPoints().size(), 48u);
  EXPECT_FALSE(arc->GetClosed());
  EXPECT_NEAR(arc->GetEndingPoint().Y, std::sin(10 * M_PI / 180), 1e-12);

  auto* ellipse = new TzkDXFEllipse;
  ellipse->MajorAxis = {3, 0, 0};
  ellipse->Ratio = 0.5;
  ellipse->StartAngle = 0;
  ellipse->EndAngle = 360;
  c.Entities->AddEntity(ellipse);
  c.Loads(ellipse);
  ASSERT_EQ(ellipse->FlatPoints().size(), 48u);
  for (const TFPoint& p : ellipse->FlatPoints())
    EXPECT_NEAR(p.X * p.X / 9 + p.Y * p.Y / 2.25, 1, 1e-9);
  // An ellipse does not count as closed even when it runs the full 360 degrees, unlike a circle.
  EXPECT_FALSE(ellipse->GetClosed());
}

TEST(Curves, SplinesByControlPointsAndByFitPoints) {
  TzkDXFConverter c;
  auto* bezier = new TzkDXFSpline;
  bezier->Controls = {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}};
  // Four equal knots at each end make one cubic span, a Bezier curve. Its 26 points are a leading
  // one and the 25 samples of 24 pieces, so index 13 is t = 12/24, where Y = (3 * 2 + 3 * 2) / 8 =
  // 1.5.
  for (double k : {0, 0, 0, 0, 1, 1, 1, 1}) bezier->AddKnot(k);
  c.Entities->AddEntity(bezier);
  c.Loads(bezier);
  ASSERT_EQ(bezier->FlatPoints().size(), 26u);
  EXPECT_EQ(bezier->FlatPoints()[0].X, 0);
  EXPECT_EQ(bezier->FlatPoints()[1].X, 0);  // t = 0
  EXPECT_NEAR(bezier->FlatPoints()[13].Y, 1.5, 1e-6);  // t = 1/2
  EXPECT_EQ(bezier->FlatPoints()[25].X, 4);

  // Without knots there is no curve to evaluate, and the control points themselves become the
  // points.
  auto* polygon = new TzkDXFSpline;
  polygon->Controls = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}};
  c.Entities->AddEntity(polygon);
  c.Loads(polygon);
  EXPECT_EQ(polygon->FlatPoints().size(), 3u);

  auto* fit = new TzkDXFSpline;
  // The repeated point makes a chord of length zero, which must not lead to a division by zero:
  // all points are checked to be finite. The total length is that of the chords, twice the root of
  // 50.
  fit->Fits = {{0, 0, 0}, {5, 5, 0}, {5, 5, 0}, {10, 0, 0}};  // a repeated fit point
  c.Entities->AddEntity(fit);
  c.Loads(fit);
  ASSERT_EQ(fit->FlatPoints().size(), 48u);
  EXPECT_EQ(fit->FlatPoints().front().X, 0);
  EXPECT_EQ(fit->FlatPoints().back().X, 10);
  for (const TFPoint& p : fit->FlatPoints()) EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y));
  EXPECT_NEAR(fit->TotalLength, 2 * std::hypot(5, 5), 1e-9);
}

// A spline of very many spans is flattened into fewer pieces a span (a point a span past 2^18
// spans), each on the curve, not into 24 (100 for a hatch edge whose fourth and fifth control
// points meet): at 24 a span, a spline of a million control points takes 24 million points,
// 860 MB and 20 s to read.
TEST(Curves, SplinesOfVeryManySpansGetFewerPiecesEachOnTheCurve) {
  constexpr std::size_t kSpans = 20000;  // 24 pieces each would make 480,000 points
  TzkDXFConverter c;
  // Controls (k, k²) on knots 0, 1, 2, ...: at the knot that starts span s the curve stands at
  // (s − 2, (s − 2)² + 1/3), a sixth, four sixths and a sixth of three control points.
  auto* spline = new TzkDXFSpline;
  for (std::size_t k = 0; k < kSpans + 3; ++k) {
    spline->Controls.push_back({double(k), double(k) * double(k), 0});
    spline->AddKnot(double(k));
  }
  // A cubic needs four knots more than control points: 20,003 controls, 20,007 knots.
  for (std::size_t k = kSpans + 3; k < kSpans + 7; ++k) spline->AddKnot(double(k));
  c.Entities->AddEntity(spline);
  c.Loads(spline);
  const std::vector<TFPoint>& p = spline->FlatPoints();
  ASSERT_LE(p.size(), kMaxSplinePoints + 2);
  // The 2 are the leading point and the end of the last span.
  ASSERT_EQ((p.size() - 2) % kSpans, 0u);  // as many pieces for every span
  const std::size_t pieces = (p.size() - 2) / kSpans;
  for (std::size_t s = 0; s < kSpans; ++s) {
    const TFPoint& q = p[1 + s * pieces];
    // Here s counts from 0 and span s starts at knot s + 3, which puts the curve at X = s + 1. For
    // s = 0, Y is (0 + 4 * 1 + 4) / 6 = 1 + 1/3.
    const double x = double(s + 1);
    ASSERT_NEAR(q.X, x, 1e-9 * (1 + x)) << s;
    ASSERT_NEAR(q.Y, x * x + 1.0 / 3, 1e-9 * (1 + x * x)) << s;
  }

  auto* fit = new TzkDXFSpline;
  for (std::size_t k = 0; k <= kSpans; ++k) fit->Fits.push_back({double(k), double(k % 3), 0});
  c.Entities->AddEntity(fit);
  c.Loads(fit);
  // A curve through fit points has no extra points at its ends, so the limit holds without the +
  // 2.
  EXPECT_LE(fit->FlatPoints().size(), kMaxSplinePoints);
  EXPECT_EQ(fit->FlatPoints().back().X, double(kSpans));

  Tzk2DSpline edge;
  for (int k = 0; k < 10000; ++k) {
    // Integer division pairs the controls: k = 4 and k = 5 both give 4, which selects the finer
    // division of hatch edges.
    edge.AddControl({double(k / 2 * 2), 1});  // the 4th and 5th alike
    edge.AddKnot(k);
  }
  edge.Loaded();
  EXPECT_LE(std::size_t(edge.GetCount()), kMaxSplinePoints + 2);
  // The lower bound catches a reduction that goes too far and leaves the edge coarser than the
  // limit calls for.
  EXPECT_GE(std::size_t(edge.GetCount()), kMaxSplinePoints / 2);
}

}  // namespace curve_test
}  // namespace orvel
