// The viewer panel's store: what each append keeps or refuses, the layer positions, reading back
// in append order, growth in fixed steps and Clear.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "exchange/CadPanel.h"

namespace orvel::test {
namespace cad_panel_store_test {

// Appends records to a new panel, then checks them through the read calls, the raw records and the
// size counters. The index a read takes is the record's position in append order, counted from 0,
// and a refused append shows up as a record count that stays put. Layers are named in the append
// calls and stored in the record as a position in the panel's layer list. No test shares a panel
// with another, so each one starts from an empty store.
TEST(CadPanelStore, LayersGetThePositionOfTheirFirstUse) {
  TCADPanel p;
  p.AddPoint(0, 0, 1, "A");
  p.AddPoint(1, 0, 1, "B");
  p.AddPoint(2, 0, 1, "A");
  p.AddPoint(3, 0, 1, "a");  // case counts
  const char* expected[] = {"A", "B", "A", "a"};
  for (int i = 0; i < 4; ++i) {
    TPanelHeader h;
    ASSERT_TRUE(p.ReadHeader(i, h));
    EXPECT_EQ(h.layer, expected[i]) << i;
    // AddLayer on a name already in the list returns its existing position, so this call adds
    // nothing; the size check after the loop would fail if it did.
    EXPECT_EQ(p.Record(i).Layer, p.AddLayer(expected[i]));
  }
  EXPECT_EQ(p.GetLayerList().size(), 3u);
  // Three names take positions 0 to 2, so 3 is the first position past the end, and asking for it
  // gives an empty name.
  EXPECT_EQ(p.QueryLayer(3), "");
}

TEST(CadPanelStore, DegenerateGeometryIsRefused) {
  struct Case {
    const char* name;
    // The lambdas below capture nothing, which lets them convert to this plain function pointer.
    void (*add)(TCADPanel&);
    bool kept;
  };
  // The length limit lies between 0.00004 and 0.0001. A start angle past the end gets one turn
  // taken off at most: 10 − 6.283 = 3.717 is still above 1, so that arc is refused. Solids may
  // repeat corner 3 as corner 4, which makes a triangle, and a hatch may end on its first point
  // though neighbouring points must differ.
  const Case cases[] = {
      {"line of equal ends", [](TCADPanel& p) { p.AddLine(1, 1, 1, 1, 0, 0, 1, ""); }, false},
      {"line 0.00004 long", [](TCADPanel& p) { p.AddLine(0, 0, 0.00004, 0, 0, 0, 1, ""); }, false},
      {"line 0.0001 long", [](TCADPanel& p) { p.AddLine(0, 0, 0.0001, 0, 0, 0, 1, ""); }, true},
      {"circle r 0.00004", [](TCADPanel& p) { p.AddCircle(0, 0, 0.00004, 0, 0, 1, ""); }, false},
      {"arc start 10 end 1", [](TCADPanel& p) { p.AddArc(0, 0, 1, 10, 1, 0, 0, 1, ""); }, false},
      {"ellipse ry 0", [](TCADPanel& p) { p.AddElps(0, 0, 0, 1, 0, 0, 1, 0, 0, 1, ""); }, false},
      {"ellipse start > end", [](TCADPanel& p) { p.AddElps(0, 0, 0, 1, 1, 2, 1, 0, 0, 1, ""); }, false},
      {"solid 1=2", [](TCADPanel& p) { p.AddSolid(0, 0, 0, 0, 1, 1, 0, 1, 1, ""); }, false},
      {"solid 2=3", [](TCADPanel& p) { p.AddSolid(0, 0, 1, 0, 1, 0, 0, 1, 1, ""); }, false},
      {"solid 3=4", [](TCADPanel& p) { p.AddSolid(0, 0, 1, 0, 1, 1, 1, 1, 1, ""); }, true},
      {"hatch repeating a point",
       [](TCADPanel& p) { p.AddHatch({{0, 0}, {1, 0}, {1, 0}, {0, 1}}, 1, ""); }, false},
      {"hatch closing on its first point",
       [](TCADPanel& p) { p.AddHatch({{0, 0}, {1, 0}, {0, 1}, {0, 0}}, 1, ""); }, true},
      {"spline repeating a point",
       [](TCADPanel& p) { p.AddSpline({{0, 0}, {0, 0}, {1, 1}}, false, 0, 0, 1, ""); }, false},
  };
  for (const Case& c : cases) {
    // A panel of its own for each case keeps the count at 0 or 1, whatever the earlier cases
    // stored.
    TCADPanel p;
    c.add(p);
    EXPECT_EQ(p.RecordLength(), c.kept ? 1 : 0) << c.name;
  }
}

TEST(CadPanelStore, AnArcStartingAfterItsEndStartsOneTurnEarlier) {
  TCADPanel p;
  p.AddArc(5, 6, 2, 6.0, 1.0, 1, 0, 3, "");
  double cx, cy, r, s, e;
  ASSERT_TRUE(p.ReadArc(0, cx, cy, r, s, e));
  // 6.0 − 6.283 = −0.283, which lies below the end angle 1.0; the end is stored unchanged and the
  // arc spans 1.283 radians.
  EXPECT_DOUBLE_EQ(s, 6.0 - 2 * std::numbers::pi);
  EXPECT_DOUBLE_EQ(e, 1.0);
  EXPECT_DOUBLE_EQ(cx, 5);
  EXPECT_DOUBLE_EQ(r, 2);
}

TEST(CadPanelStore, RecordsReadBackInTheOrderOfTheirAppends) {
  TCADPanel p;
  p.AddLine(1, 2, 3, 4, 2, 1, 5, "L");
  p.AddHatch({{0, 0}, {1, 0}, {0, 1}, {0, 0}}, 2, "H");
  p.AddSpline({{0, 0}, {1, 1}, {2, 0}}, true, 3, 7, 4, "S");
  p.AddDimCf(1, 1, 2, 2, 3, 3, 4, 6, "C1", "D");
  p.AddSecAr1(0, 0, 5, 5, 2, 7, "D");
  p.AddDimRin(1, 2, 3, 4, 5, 6, 1, 8, "R", "D");
  ASSERT_EQ(p.RecordLength(), 6);

  TPanelHeader h;
  ASSERT_TRUE(p.ReadHeader(0, h));
  EXPECT_EQ(h.kind, etLine);
  EXPECT_EQ(h.lineType, 2);
  EXPECT_EQ(h.width, 1);
  EXPECT_EQ(h.color, 5);
  double x1, y1, x2, y2;
  ASSERT_TRUE(p.ReadLine(0, x1, y1, x2, y2));
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ((TDPoint{x1, y1}), (TDPoint{1, 2}));
  EXPECT_EQ((TDPoint{x2, y2}), (TDPoint{3, 4}));

  TArrayDPoint pts;
  ASSERT_TRUE(p.ReadHatch(1, pts));
  ASSERT_EQ(pts.size(), 4u);
  // The closing point is stored as a point of its own, so the triangle reads back as four points.
  EXPECT_EQ(pts.back(), pts.front());

  bool closed = false;
  ASSERT_TRUE(p.ReadSpline(2, pts, closed));
  // The same list still held the four hatch points, so a size of 3 shows that ReadSpline replaces
  // the contents instead of appending.
  EXPECT_EQ(pts.size(), 3u);
  EXPECT_TRUE(closed);
  ASSERT_TRUE(p.ReadHeader(2, h));
  EXPECT_EQ(h.width, 0);  // a spline keeps no width
  EXPECT_EQ(h.lineType, 3);

  ASSERT_TRUE(p.ReadHeader(3, h));
  EXPECT_EQ(h.kind, etDimCf);
  EXPECT_EQ(h.lineType, 0);
  // AddDimCf takes one arrow and no angle or line type; the fields it has no value for read as 0.
  EXPECT_EQ(p.Record(3).Angle, 0);
  EXPECT_EQ(p.Record(3).Arrow2, 0);
  EXPECT_EQ(p.Record(3).Arrow1, 4);

  TDPoint a, b;
  int arrow = 0;
  // A preset value proves that the read overwrites the text even for a kind that is stored without
  // one.
  std::string text = "stale";
  ASSERT_TRUE(p.ReadSecAr1(4, a, b, arrow, text));
  EXPECT_EQ(text, "");
  EXPECT_EQ(b, (TDPoint{5, 5}));
  EXPECT_EQ(arrow, 2);

  ASSERT_TRUE(p.ReadHeader(5, h));
  EXPECT_EQ(h.kind, etDimRin);
  double r, leader;
  ASSERT_TRUE(p.ReadDimRin(5, a, b, r, leader, arrow, text));
  EXPECT_EQ(r, 5);
  EXPECT_EQ(leader, 6);
  EXPECT_EQ(text, "R");

  // A read that does not match the kind still reads its own fields.
  ASSERT_TRUE(p.ReadText(0, x1, y1, r, leader, text));
  // ReadText on the line's record succeeds and yields the line's first point, so callers have to
  // check the kind themselves.
  EXPECT_EQ(x1, 1);
  // Six records occupy 0 to 5, so index 6 is the first one refused.
  EXPECT_FALSE(p.ReadLine(6, x1, y1, x2, y2));
}

// A hatch without points is still kept as a record and its read reports success, so a caller that
// reuses a list must clear it first.
TEST(CadPanelStore, AnEmptyHatchListLeavesTheOutputAsItWas) {
  TCADPanel p;
  p.AddHatch({}, 1, "");
  TArrayDPoint out{{7, 7}};
  ASSERT_TRUE(p.ReadHatch(0, out));
  EXPECT_EQ(out, (TArrayDPoint{{7, 7}}));
}

TEST(CadPanelStore, ThePoolGrowsInStepsAndKeepsItsIndices) {
  TCADPanel p;
  EXPECT_EQ(p.CreatePoint(0.5, 0.25), 0);
  EXPECT_EQ(p.PointCapacity(), kPanelGrowth);
  // Starts at 1 because one point is already in; the loop fills the first block exactly, without
  // growing it.
  for (std::size_t i = 1; i < kPanelGrowth; ++i) p.CreatePoint(static_cast<double>(i), 0);
  EXPECT_EQ(p.PointCapacity(), kPanelGrowth);
  EXPECT_EQ(p.CreatePoint(-1, -1), static_cast<int>(kPanelGrowth));
  EXPECT_EQ(p.PointCapacity(), 2 * kPanelGrowth);
  EXPECT_EQ(p.GetPoint(0), (TDPoint{0.5, 0.25}));
  EXPECT_EQ(p.GetPoint(static_cast<int>(kPanelGrowth)), (TDPoint{-1, -1}));
}

// The room doubles, so that reading n entities copies the store a logarithmic number of times;
// a fixed step made a large DXF read grow with the square of the file.
TEST(CadPanelStore, RecordsAndPointsDoubleTheirRoomWhenFull) {
  TCADPanel p;
  std::vector<std::size_t> records, points;
  for (std::size_t i = 0; i < 8 * kPanelGrowth; ++i) {
    // The ends differ by 1 in x for every i, so no line is refused as degenerate, not even the
    // first with i = 0.
    p.AddLine(0, 0, 1, static_cast<double>(i), 0, 0, 1, "");
    // A capacity is noted when it differs from the last one, which leaves the sequence of growth
    // steps.
    if (records.empty() || records.back() != p.RecordCapacity()) records.push_back(p.RecordCapacity());
    if (points.empty() || points.back() != p.PointCapacity()) points.push_back(p.PointCapacity());
  }
  // The last step is exactly full after 8 · kPanelGrowth lines, so no further doubling follows.
  const std::vector<std::size_t> doubling = {kPanelGrowth, 2 * kPanelGrowth, 4 * kPanelGrowth,
                                             8 * kPanelGrowth};
  EXPECT_EQ(records, doubling);
  // Two points a line: one more doubling.
  EXPECT_EQ(points, (std::vector<std::size_t>{kPanelGrowth, 2 * kPanelGrowth, 4 * kPanelGrowth,
                                              8 * kPanelGrowth, 16 * kPanelGrowth}));
  EXPECT_EQ(p.RecordLength(), static_cast<int>(8 * kPanelGrowth));
}

TEST(CadPanelStore, ClearEmptiesEverything) {
  TCADPanel p;
  p.AddLine(0, 0, 1, 1, 0, 0, 1, "X");
  p.AddHatch({{0, 0}, {1, 1}}, 1, "Y");
  p.Clear();
  EXPECT_EQ(p.RecordLength(), 0);
  EXPECT_TRUE(p.GetLayerList().empty());
  EXPECT_EQ(p.PointCount(), 0);
  TPanelHeader h;
  EXPECT_FALSE(p.ReadHeader(0, h));
  p.AddPoint(1, 1, 1, "Z");
  // Layer numbering restarts after Clear: "Z" would get position 2 if "X" and "Y" were still
  // listed.
  EXPECT_EQ(p.Record(0).Layer, 0);
}

}  // namespace cad_panel_store_test
}  // namespace orvel::test
