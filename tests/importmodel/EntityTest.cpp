// The entity base class and the simple entities: DXF names, layer colours and visibility,
// boxes and box points with line weight and thickness, the clip test of import mode, the
// system's line-type number of a dash pattern, and viewport numbering in tables.
#include <gtest/gtest.h>

#include "DxfTestSupport.h"
#include "importmodel/DxfBlock.h"
#include "importmodel/DxfCurves.h"
#include "importmodel/DxfHatch.h"
#include "importmodel/DxfLayout.h"
#include "importmodel/DxfMText.h"

namespace orvel {
namespace entity_test {

using test::Dxf;
using test::FirstEntity;
using test::LoadDxf;

TEST(EntName, NameLineOfTheTextElseTheClassNameWithoutPrefix) {
  auto image = LoadDxf(Dxf().Section("ENTITIES").G(0, "LINE").G(8, "0").G(10, 0.0).G(11, 1.0)
                           .EndSection().Eof().Text());
  TzkDXFLine* line = FirstEntity<TzkDXFLine>(*image->GetConverter());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->EntName(), "LINE");
  TzkDXFLine made;
  EXPECT_EQ(made.EntName(), "LINE");
  TzkCADHatch hatch;
  EXPECT_EQ(hatch.EntName(), "HATCH");
  // Once the converter has dropped its text, the name no longer comes from it.
  image->GetConverter()->SetOwnSource(false);
  EXPECT_EQ(line->EntName(), "LINE");
}

// The cast that keeps its answer per class answers as dynamic_cast does, for each class and
// again once the answer is kept, whichever class came first.
TEST(EntityCast, AnswersAsDynamicCastForEveryClassAndAgain) {
  TzkDXFLine line;
  TzkDXFPoint point;
  TzkDXFCircle circle;
  TzkDXFArc arc;
  TzkDXFEllipse ellipse;
  TzkDXFPolyline polyline;
  TzkDXFText text;
  TzkDXFMText mtext;
  TzkDXFInsert insert;
  TzkDXFBlock block;
  TzkCADHatch hatch;
  TzkDXFViewport viewport;
  TzkDXFEntity* all[] = {&line, &point, &circle, &arc, &ellipse, &polyline, &text,
                         &mtext, &insert, &block, &hatch, &viewport, nullptr};
  for (int round = 0; round < 2; ++round)
    for (TzkDXFEntity* e : all) {
      SCOPED_TRACE(e ? e->ClassName() : "nullptr");
      EXPECT_EQ(EntityCast<TzkDXFLine>(e), dynamic_cast<TzkDXFLine*>(e));
      EXPECT_EQ(EntityCast<TzkDXFCircle>(e), dynamic_cast<TzkDXFCircle*>(e));
      EXPECT_EQ(EntityCast<TzkDXFArc>(e), dynamic_cast<TzkDXFArc*>(e));
      EXPECT_EQ(EntityCast<TzkDXFPolyline>(e), dynamic_cast<TzkDXFPolyline*>(e));
      EXPECT_EQ(EntityCast<TzkDXFInsert>(e), dynamic_cast<TzkDXFInsert*>(e));
      EXPECT_EQ(EntityCast<TzkDXFViewport>(e), dynamic_cast<TzkDXFViewport*>(e));
      EXPECT_EQ(EntityCast<TzkDXFPenLine>(e), dynamic_cast<TzkDXFPenLine*>(e));
      EXPECT_EQ(EntityCast<const TzkDXFObjectEntity>(static_cast<const TzkDXFEntity*>(e)),
                dynamic_cast<const TzkDXFObjectEntity*>(static_cast<const TzkDXFEntity*>(e)));
    }
}

TEST(Layers, ANegativeColourSwitchesTheLayerOffAndKeepsItsMagnitude) {
  struct Case {
    int colour;
    std::int32_t word;
    bool visible;
  } cases[] = {{-5, 0xFF0000, false}, {-7, kColorDefault, false}, {5, 0xFF0000, true}};
  for (const Case& c : cases) {
    auto image = LoadDxf(Dxf().Section("TABLES").G(0, "TABLE").G(2, "LAYER").G(0, "LAYER")
                             .G(2, "A").G(62, std::to_string(c.colour)).G(70, "0")
                             .G(0, "ENDTAB").EndSection().Eof().Text());
    TzkDXFLayer* layer = image->GetConverter()->LayerByName("a");
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetColor(), c.word) << c.colour;
    EXPECT_EQ(layer->GetVisible(), c.visible) << c.colour;
  }
}

void Collect(void* data, const TFPoint& p) { static_cast<std::vector<TFPoint>*>(data)->push_back(p); }

TEST(Boxes, PointWithLineWeightAndLineWithThickness) {
  TzkDXFConverter c;
  TzkDXFPoint point;
  point.Point = {1, 2, 3};
  point.SetLWeight(50);  // 0.5 mm
  point.SetLWeight(70);  // a weight once set stays
  c.Loads(&point);
  const TFRect b = point.GetBox();
  EXPECT_DOUBLE_EQ(b.Left, 0.75);
  EXPECT_DOUBLE_EQ(b.Right, 1.25);
  EXPECT_DOUBLE_EQ(b.Top, 2.25);
  std::vector<TFPoint> pts;
  EXPECT_TRUE(point.GetBoxPoints(true, Collect, &pts));
  EXPECT_EQ(pts.size(), 1u);

  TzkDXFLine line;
  line.Point = {0, 0, 1};
  line.Point1 = {4, 0, 1};
  line.ZThick = 2;
  c.Loads(&line);
  EXPECT_DOUBLE_EQ(line.GetBox().Z2, 3);
  pts.clear();
  EXPECT_FALSE(line.GetBoxPoints(false, Collect, &pts));
  EXPECT_EQ(pts.size(), 2u);
  line.ZThick = 0;
  pts.clear();
  EXPECT_TRUE(line.GetBoxPoints(false, Collect, &pts));
}

TEST(Tables, RefuseAnEndMarkerAndNumberViewportsByHandle) {
  TzkDXFTable table;
  TzkDXFSeqend seqend;
  EXPECT_FALSE(table.AddEntity(&seqend));
  auto* first = new TzkDXFViewport;
  first->Handle = 0x20;
  auto* second = new TzkDXFViewport;
  second->Handle = 0x10;
  ASSERT_TRUE(table.AddEntity(first));
  ASSERT_TRUE(table.AddEntity(second));
  EXPECT_EQ(second->ViewportKey, 0);
  EXPECT_EQ(first->ViewportKey, 1);
  EXPECT_EQ(table.FirstViewport, second);
}

TEST(ClipTest, ImportModeInvokesWhatOverlapsTheClipBox) {
  TzkDXFConverter c;
  TzkCADIterate iter;
  c.CurrentIterate = &iter;
  c.ImportMode = imImport;
  c.Clipping = true;
  c.ClipBox = MakeFRect(0, 10, 0, 10, 0, 0);
  struct Case {
    TFPoint a, b;
    bool invoked;
  } cases[] = {{{5, 5, 0}, {15, 5, 0}, true},   // straddles the right edge
               {{2, 2, 0}, {3, 3, 0}, true},    // inside
               {{11, 2, 0}, {12, 3, 0}, false}, // wholly right
               {{2, -3, 0}, {3, -1, 0}, false}};  // wholly below
  for (const Case& k : cases) {
    TzkDXFLine line;
    line.Point = k.a;
    line.Point1 = k.b;
    EXPECT_EQ(line.IsInvoke(&c), k.invoked) << k.a.X << "," << k.a.Y;
  }
  TzkDXFEntity nothing;  // an empty box is never invoked while clipping
  EXPECT_FALSE(nothing.IsInvoke(&c));
  c.Clipping = false;
  EXPECT_TRUE(nothing.IsInvoke(&c));
}

TEST(EntStyle, DashPatternsGiveTheProgramsLineTypes) {
  struct Case {
    std::vector<double> ticks;
    int style;
  } cases[] = {{{}, 0},          {{1.0}, 0},           {{1.0, -0.25}, 1}, {{1.0, -0.5}, 2},
               {{1.0, -0.2, 0, -0.2}, 3}, {{0, -0.5}, 2}, {{1.0, -0.2, 0.5, -0.2}, 1}};
  for (const Case& k : cases) {
    TzkLines lines;
    for (double t : k.ticks) lines.AddTick(t);
    TzkDXFLine line;
    line.Lines = &lines;
    EXPECT_EQ(EntStyle(&line), k.style) << k.ticks.size();
  }
  TzkCADHatch hatch;
  EXPECT_EQ(EntStyle(&hatch), 0);
}

}  // namespace entity_test
}  // namespace orvel
