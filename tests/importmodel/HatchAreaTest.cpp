// Hatches and filled areas: boundary loops chained from edges in any order, pattern lines
// clipped by the even-odd rule with islands, lines through corners, dashed patterns, and
// patterns whose offset runs along their lines.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "importmodel/DxfConverter.h"
#include "importmodel/DxfHatch.h"

namespace orvel {
namespace hatch_area_test {

std::unique_ptr<Tzk2DBoundaryList> Square(double x0, double y0, double size, bool shuffled = false) {
  auto loop = std::make_unique<Tzk2DBoundaryList>();
  const TF2DPoint c[4] = {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
  const int order[4] = {0, 1, 2, 3}, mixed[4] = {2, 0, 3, 1};
  for (int k = 0; k < 4; ++k) {
    const int i = shuffled ? mixed[k] : order[k];
    auto e = std::make_unique<Tzk2DLine>();
    e->StartPoint = c[i];
    e->EndPoint = c[(i + 1) % 4];
    if (shuffled && k % 2) std::swap(e->StartPoint, e->EndPoint);  // some run backwards
    loop->Edges.push_back(std::move(e));
  }
  return loop;
}

TzkCADHatch* Hatch(TzkDXFConverter& c, double angle, TF2DPoint offset, std::vector<double> dashes = {}) {
  auto* h = new TzkCADHatch;
  auto p = std::make_unique<TzkHatchPatternData>();
  p->Angle = angle;
  p->Offset = {offset.X, offset.Y, 0};
  if (!dashes.empty()) {
    p->Lines = std::make_unique<TzkLines>();
    for (double d : dashes) p->Lines->AddTick(d);
    p->IsDash = true;
    p->DashCount = int(dashes.size());
  }
  h->PatternData.push_back(std::move(p));
  h->PatternLineCount = 1;
  c.Entities->AddEntity(h);
  return h;
}

TEST(Hatch, LoopsAreChainedWhateverTheOrderOfTheirEdges) {
  TzkDXFConverter c;
  auto* area = new TzkCADCurvePolygon;
  area->BoundaryData.push_back(Square(0, 0, 10, true));
  c.Entities->AddEntity(area);
  c.Loads(area);
  ASSERT_EQ(area->Boundaries.size(), 1u);
  const auto& b = area->Boundaries[0];
  ASSERT_EQ(b.size(), 8u);  // two points per edge
  for (std::size_t i = 1; i + 1 < b.size(); i += 2)
    EXPECT_LT(std::hypot(b[i].X - b[i + 1].X, b[i].Y - b[i + 1].Y), 0.0005) << i;
  EXPECT_DOUBLE_EQ(area->GetBox().Right, 10);
  EXPECT_DOUBLE_EQ(area->GetBox().Top, 10);
}

TEST(Hatch, EdgesThatDoNotMeetFormSeparateLoops) {
  TzkDXFConverter c;
  auto* area = new TzkCADCurvePolygon;
  auto loop = Square(0, 0, 4);
  auto far = Square(20, 20, 4);
  for (auto& e : far->Edges) loop->Edges.push_back(std::move(e));
  area->BoundaryData.push_back(std::move(loop));
  c.Entities->AddEntity(area);
  c.Loads(area);
  EXPECT_EQ(area->Boundaries.size(), 2u);
  EXPECT_EQ(area->BoundaryData.size(), 2u);
}

// Lengths of the pattern segments of a hatch.
std::vector<double> Segments(const TzkCADHatch& h) {
  std::vector<double> out;
  for (std::size_t i = 0; i + 1 < h.PatternLines.size(); i += 2)
    out.push_back(std::hypot(h.PatternLines[i + 1].X - h.PatternLines[i].X,
                             h.PatternLines[i + 1].Y - h.PatternLines[i].Y));
  return out;
}

TEST(Hatch, DiagonalLinesSpanTheSquareAndIslandsCutThem) {
  TzkDXFConverter c;
  TzkCADHatch* plain = Hatch(c, 45, {0, 1});
  plain->BoundaryData.push_back(Square(0, 0, 10));
  c.Loads(plain);
  EXPECT_EQ(plain->HatchStyle, hsFDiagonal);
  const auto plainSegments = Segments(*plain);
  ASSERT_GT(plainSegments.size(), 10u);
  for (std::size_t i = 0; i < plain->PatternLines.size(); ++i) {
    const TFPoint& p = plain->PatternLines[i];
    const bool onEdge = std::fabs(p.X) < 1e-6 || std::fabs(p.X - 10) < 1e-6 ||
                        std::fabs(p.Y) < 1e-6 || std::fabs(p.Y - 10) < 1e-6;
    EXPECT_TRUE(onEdge) << i;  // every segment runs from edge to edge
  }
  TzkCADHatch* island = Hatch(c, 45, {0, 1});
  island->BoundaryData.push_back(Square(0, 0, 10));
  island->BoundaryData.push_back(Square(4, 4, 2));
  c.Loads(island);
  const auto cut = Segments(*island);
  EXPECT_GT(cut.size(), plainSegments.size());
  for (std::size_t i = 0; i + 1 < island->PatternLines.size(); i += 2) {
    const TFPoint m{(island->PatternLines[i].X + island->PatternLines[i + 1].X) / 2,
                    (island->PatternLines[i].Y + island->PatternLines[i + 1].Y) / 2, 0};
    EXPECT_FALSE(m.X > 4 + 1e-6 && m.X < 6 - 1e-6 && m.Y > 4 + 1e-6 && m.Y < 6 - 1e-6)
        << "a segment inside the island at " << m.X << "," << m.Y;
  }
}

TEST(Hatch, ALineThroughCornersCrossesOnceAndATouchAddsNothing) {
  TzkDXFConverter c;
  // Lines y = x + 10k: the diagonal crosses at two corners, its neighbours only touch one.
  TzkCADHatch* h = Hatch(c, 45, {0, 10});
  h->BoundaryData.push_back(Square(0, 0, 10));
  c.Loads(h);
  ASSERT_EQ(h->PatternLines.size(), 2u);
  EXPECT_NEAR(std::fabs(h->PatternLines[1].X - h->PatternLines[0].X), 10, 1e-9);
}

TEST(Hatch, ALineTouchingANotchKeepsTheInsideOnBothSides) {
  // A square with a notch reaching down to (5,5): the line y = 5 only touches its tip.
  TzkDXFConverter c;
  TzkCADHatch* h = Hatch(c, 0, {0, 2.5});
  auto loop = std::make_unique<Tzk2DBoundaryList>();
  auto edges = std::make_unique<Tzk2DPolyline>();
  for (TF2DPoint p : {TF2DPoint{0, 0}, {10, 0}, {10, 10}, {5, 5}, {0, 10}}) edges->AddVertex(p);
  edges->SetClosed(true);
  loop->Flags = 2;
  loop->Edges.push_back(std::move(edges));
  h->BoundaryData.push_back(std::move(loop));
  c.Loads(h);
  double inked = 0;
  for (std::size_t i = 0; i + 1 < h->PatternLines.size(); i += 2)
    if (std::fabs(h->PatternLines[i].Y - 5) < 1e-9)
      inked += std::fabs(h->PatternLines[i + 1].X - h->PatternLines[i].X);
  EXPECT_NEAR(inked, 10, 1e-9);
}

TEST(Hatch, AnOffsetAlongTheLinesMakesNoPattern) {
  TzkDXFConverter c;
  TzkCADHatch* h = Hatch(c, 45, {1, 1});
  h->BoundaryData.push_back(Square(0, 0, 10));
  c.Loads(h);
  EXPECT_TRUE(h->PatternLines.empty());
  TzkCADHatch* vertical = Hatch(c, 90, {0, 2});
  vertical->BoundaryData.push_back(Square(0, 0, 10));
  c.Loads(vertical);
  EXPECT_TRUE(vertical->PatternLines.empty());
}

TEST(Hatch, DashedPatternsCutTheSegments) {
  TzkDXFConverter c;
  TzkCADHatch* h = Hatch(c, 0, {0, 1}, {1, -1});
  h->BoundaryData.push_back(Square(0, 0, 10));
  c.Loads(h);
  EXPECT_EQ(h->HatchStyle, hsHorizontal);
  const auto dashes = Segments(*h);
  ASSERT_GT(dashes.size(), 20u);
  for (double d : dashes) EXPECT_LE(d, 1 + 1e-6);
}

TEST(Hatch, TooDenseAPatternIsCut) {
  TzkDXFConverter c;
  TzkCADHatch* h = Hatch(c, 0, {0, 1e-9});
  h->BoundaryData.push_back(Square(0, 0, 10));
  c.Loads(h);
  EXPECT_LE(h->PatternLines.size(), 2u * kMaxHatchLinesPerFamily);
}

// A hatch keeps at most kMaxHatchLines pattern lines of all its families together, and the
// hatches of a read share its budget of records; what a limit leaves out the read says
// (CapacityExceeded). A hatch of 1,100 dense families made 110 million segments, past 3 GB.
TEST(Hatch, ManyDenseFamiliesAndManyHatchesStopAtTheirBudgets) {
  {
    TzkDXFConverter c;
    TzkCADHatch* h = Hatch(c, 0, {0, 1e-4});  // 100,001 lines a family cross the square
    for (int f = 1; f < 4; ++f) {
      auto p = std::make_unique<TzkHatchPatternData>();
      p->Angle = 15 * f;
      p->Offset = {-1e-4 * std::sin(p->Angle * M_PI / 180), 1e-4 * std::cos(p->Angle * M_PI / 180), 0};
      h->PatternData.push_back(std::move(p));
    }
    h->PatternLineCount = 4;
    h->BoundaryData.push_back(Square(0, 0, 10));
    c.Loads(h);
    // A line or two of a family may only touch the square's corner.
    EXPECT_LE(Segments(*h).size(), std::size_t(kMaxHatchLines));
    EXPECT_GE(Segments(*h).size(), std::size_t(kMaxHatchLines) - 4);
    EXPECT_TRUE(c.CapacityExceeded);
    EXPECT_EQ(c.HatchLines, kMaxHatchLines);
  }
  TzkDXFConverter c;
  c.RecordBudget = 75000;
  std::size_t kept[2];
  for (int k = 0; k < 2; ++k) {
    TzkCADHatch* h = Hatch(c, 0, {0, 2e-4});  // 50,001 lines
    h->BoundaryData.push_back(Square(0, 0, 10));
    c.Loads(h);
    kept[k] = Segments(*h).size();
    EXPECT_EQ(c.CapacityExceeded, k == 1);
  }
  EXPECT_EQ(kept[0], 50001u);
  EXPECT_EQ(kept[1], 75000u - 50001u);
}

// A polygon of n corners about (0, 0) of radius r, one polyline edge: a pattern line crosses
// it twice, whatever n is.
std::unique_ptr<Tzk2DBoundaryList> Round(int n, double r) {
  auto loop = std::make_unique<Tzk2DBoundaryList>();
  auto poly = std::make_unique<Tzk2DPolyline>();
  for (int k = 0; k < n; ++k)
    poly->AddVertex({r * std::cos(2 * M_PI * k / n), r * std::sin(2 * M_PI * k / n)});
  poly->SetClosed(true);
  loop->Edges.push_back(std::move(poly));
  return loop;
}

// The clipping of pattern lines is bounded by the read's budget of records (each line meets
// every boundary edge): a fine pattern over a boundary of many corners is cut there and the
// read says so; 100 lines over a boundary of 20,000 corners once took all the steps asked.
TEST(Hatch, ClippingStopsAtTheReadsBudgetOfSteps) {
  for (const long budget : {kMaxImportRecords, 1000L}) {
    SCOPED_TRACE(budget);
    TzkDXFConverter c;
    c.RecordBudget = budget;
    TzkCADHatch* h = Hatch(c, 0, {0, 0.2});  // 100 lines over the round's 20 mm
    h->BoundaryData.push_back(Round(20000, 10));
    c.Loads(h);
    const bool enough = budget == kMaxImportRecords;
    EXPECT_EQ(c.CapacityExceeded, !enough);
    // A segment for each line across the round (the outermost ones may only touch it).
    if (enough) EXPECT_GE(Segments(*h).size(), 97u);
    else EXPECT_LE(Segments(*h).size(), std::size_t(kHatchWorkPerRecord * budget / 20000));
    EXPECT_LE(c.HatchWork, kHatchWorkPerRecord * budget + 20000);
  }
}

// A read whose hatches nothing draws (an import, which takes no hatch) clips no pattern line,
// and what it takes of the read's budgets is nothing.
TEST(Hatch, AReadThatDrawsNoPatternClipsNone) {
  for (const bool drawn : {true, false}) {
    SCOPED_TRACE(drawn);
    TzkDXFConverter c;
    c.DrawsHatchPatterns = drawn;
    TzkCADHatch* h = Hatch(c, 45, {-0.5, 0.5});
    h->BoundaryData.push_back(Square(0, 0, 10));
    c.Loads(h);
    EXPECT_EQ(h->PatternLines.empty(), !drawn);
    EXPECT_EQ(c.HatchLines == 0, !drawn);
    EXPECT_EQ(h->Boundaries.size(), 1u);  // the outline is there for its box either way
    EXPECT_DOUBLE_EQ(h->GetBox().Right, 10);
  }
}

// A boundary of many edges given in no order is chained into its loops by looking near each
// end, not through all edges: 20,000 edges of two squares' sides, each starting a little past
// where the one before it ends (within the join gap), shuffled and some reversed, come back as
// the two closed outlines, each edge once, in about as many steps as edges.
TEST(Hatch, ABoundaryOfManyShuffledEdgesChainsIntoItsLoops) {
  constexpr int kPerSide = 2500;
  std::vector<std::unique_ptr<Tzk2DCurve>> edges;
  for (const double x0 : {0.0, 100.0}) {
    const TF2DPoint c[4] = {{x0, 0}, {x0 + 50, 0}, {x0 + 50, 50}, {x0, 50}};
    for (int side = 0; side < 4; ++side)
      for (int k = 0; k < kPerSide; ++k) {
        const TF2DPoint& a = c[side];
        const TF2DPoint& b = c[(side + 1) % 4];
        auto e = std::make_unique<Tzk2DLine>();
        const double gap = 0.0003 / 50;  // of a side's length
        const double t0 = double(k) / kPerSide + gap, t1 = double(k + 1) / kPerSide;
        e->StartPoint = {a.X + (b.X - a.X) * t0, a.Y + (b.Y - a.Y) * t0};
        e->EndPoint = {a.X + (b.X - a.X) * t1, a.Y + (b.Y - a.Y) * t1};
        if (k % 3 == 0) std::swap(e->StartPoint, e->EndPoint);
        edges.push_back(std::move(e));
      }
  }
  // A fixed shuffle: a stride prime to the count.
  auto loop = std::make_unique<Tzk2DBoundaryList>();
  const std::size_t n = edges.size();
  for (std::size_t i = 0; i < n; ++i) loop->Edges.push_back(std::move(edges[(i * 7919) % n]));
  TzkDXFConverter c;
  auto* area = new TzkCADCurvePolygon;
  area->BoundaryData.push_back(std::move(loop));
  c.Entities->AddEntity(area);
  c.Loads(area);
  ASSERT_EQ(area->Boundaries.size(), 2u);
  ASSERT_EQ(area->BoundaryData.size(), 2u);
  for (std::size_t l = 0; l < 2; ++l) {
    const auto& b = area->Boundaries[l];
    ASSERT_EQ(b.size(), 2u * 4 * kPerSide);
    EXPECT_EQ(area->BoundaryData[l]->Edges.size(), std::size_t(4 * kPerSide));
    // Consecutive edges meet, and the outline closes.
    for (std::size_t i = 1; i + 1 < b.size(); i += 2)
      ASSERT_LT(std::hypot(b[i].X - b[i + 1].X, b[i].Y - b[i + 1].Y), 0.0005) << i;
    EXPECT_LT(std::hypot(b.front().X - b.back().X, b.front().Y - b.back().Y), 0.0005);
  }
  EXPECT_FALSE(c.CapacityExceeded);
}

// Ends that crowd together past the steps a loop may take (every edge a point-sized one at
// one place) are cut there and the read says so; such a boundary once took steps as the
// square of its edges.
TEST(Hatch, EdgesWhoseEndsCrowdTogetherAreCutAndSaid) {
  auto loop = std::make_unique<Tzk2DBoundaryList>();
  for (int k = 0; k < 5000; ++k) {
    auto e = std::make_unique<Tzk2DLine>();
    e->StartPoint = {1e-7 * k, 0};
    e->EndPoint = {1e-7 * k, 1e-7};
    loop->Edges.push_back(std::move(e));
  }
  TzkDXFConverter c;
  auto* area = new TzkCADCurvePolygon;
  area->BoundaryData.push_back(std::move(loop));
  c.Entities->AddEntity(area);
  c.Loads(area);
  EXPECT_TRUE(c.CapacityExceeded);
  std::size_t kept = 0;
  for (const auto& l : area->BoundaryData) kept += l->Edges.size();
  EXPECT_LT(kept, 5000u);
  EXPECT_GT(kept, 0u);
}

}  // namespace hatch_area_test
}  // namespace orvel
