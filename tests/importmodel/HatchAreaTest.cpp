// Hatches and filled areas: boundary loops chained from edges in any order, pattern lines
// clipped by the even-odd rule with islands, lines through corners, dashed patterns, and
// patterns whose offset runs along their lines.
#include <gtest/gtest.h>

#include <cmath>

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

}  // namespace hatch_area_test
}  // namespace orvel
