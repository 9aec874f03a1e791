// Blocks, block references, generated dimension blocks and leader arrowheads, and blocks
// that refer to themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "DxfTestSupport.h"
#include "importmodel/DxfDimension.h"
#include "importmodel/DxfText.h"

namespace orvel {
namespace block_dimension_test {

using test::Dxf;
using test::FirstEntity;
using test::LoadDxf;

std::string Dimension(double d14x, double d10x, const char* blockName = nullptr) {
  Dxf d;
  d.Section("ENTITIES").G(0, "DIMENSION").G(8, "0");
  if (blockName) d.G(2, blockName);
  d.G(10, d10x).G(20, 5.0).G(11, 5.0).G(21, 5.0).G(13, 0.0).G(23, 0.0).G(14, d14x).G(24, 0.0)
      .G(70, "0");
  return d.EndSection().Eof().Text();
}

template <class T>
std::vector<T*> Children(const TzkDXFBlock& b) {
  std::vector<T*> out;
  for (TzkDXFEntity* e : b.Children)
    if (typeid(*e) == typeid(T)) out.push_back(static_cast<T*>(e));
  return out;
}

TEST(DimensionBlock, GeneratedFromTheDefinitionPoints) {
  auto image = LoadDxf(Dimension(10, 10));
  TzkDXFConverter& c = *image->GetConverter();
  auto* dim = FirstEntity<TzkDXFDimension>(c);
  ASSERT_NE(dim, nullptr);
  ASSERT_NE(dim->Block, nullptr);
  EXPECT_EQ(dim->Block->Name, "zkDim0");
  EXPECT_EQ(dim->DimType, 255);
  const TzkDXFBlock& b = *dim->Block;
  EXPECT_EQ(Children<TzkDXFPoint>(b).size(), 2u);
  const auto lines = Children<TzkDXFLine>(b);
  ASSERT_EQ(lines.size(), 4u);  // extension lines 2 and 1, dimension line pieces 2 and 1
  EXPECT_NEAR(lines[0]->Point.Y, 0.0625, 1e-12);
  EXPECT_NEAR(lines[0]->Point1.Y, 5, 1e-12);
  EXPECT_NEAR(lines[1]->Point.X, 0, 1e-12);
  EXPECT_NEAR(lines[2]->Point.Y, 4.82, 1e-12);  // the tips lie below the lines' ends
  EXPECT_NEAR(lines[2]->Point.X, 10, 1e-12);
  EXPECT_NEAR(lines[3]->Point.X, 0, 1e-12);
  // Arrangement 0: the line is broken around the text between the tips.
  EXPECT_LT(lines[2]->Point1.X, 10);
  EXPECT_GT(lines[3]->Point1.X, 0);
  const auto texts = Children<TzkDXFText>(b);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->Text, "10.0000");
  const auto refs = Children<TzkDXFInsert>(b);
  ASSERT_EQ(refs.size(), 4u);  // two arrowheads, two extension ticks
  EXPECT_EQ(refs[0]->Block->Name, "_CLOSEDFILLED");
  EXPECT_NEAR(refs[0]->Angle, 0, 1e-9);
  EXPECT_NEAR(refs[1]->Angle, 180, 1e-9);
  EXPECT_NEAR(refs[0]->Scale.X, 0.18, 1e-12);
  // A tick runs from 4.88 to 5 beside its extension line.
  auto* tick = refs[2];
  ASSERT_EQ(tick->Block->Name, "zkCLOSEDFILEDLINE");
  auto* tickLine = dynamic_cast<TzkDXFLine*>(tick->Block->Children.at(0));
  const TFPoint a = PtXMat(tickLine->Point, tick->Matrix), e = PtXMat(tickLine->Point1, tick->Matrix);
  EXPECT_NEAR(std::min(a.Y, e.Y), 4.88, 1e-9);
  EXPECT_NEAR(std::max(a.Y, e.Y), 5.0, 1e-9);
  for (TzkDXFEntity* child : b.Children) EXPECT_EQ(child->GetColor(), kColorByBlock);
  // A second extents pass generates nothing more.
  const int blocks = c.GetCount(csBlocks);
  c.DoExtents();
  EXPECT_EQ(c.GetCount(csBlocks), blocks);
}

TEST(DimensionBlock, NarrowDimensionsPutArrowsAndTextOutside) {
  auto image = LoadDxf(Dimension(0.3, 0.3, "*D7"));
  auto* dim = FirstEntity<TzkDXFDimension>(*image->GetConverter());
  ASSERT_NE(dim->Block, nullptr);
  EXPECT_EQ(dim->Block->Name, "*D7");  // the name the file gave
  const auto texts = Children<TzkDXFText>(*dim->Block);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0]->Text, "0.3000");
  const auto refs = Children<TzkDXFInsert>(*dim->Block);
  ASSERT_GE(refs.size(), 2u);
  EXPECT_EQ(refs[0]->Block->Name, "zkCLOSEDFILEDEXT");
  const auto lines = Children<TzkDXFLine>(*dim->Block);
  // A leader line for the text, then the four lines; both pieces shrink to points.
  ASSERT_EQ(lines.size(), 5u);
  for (TzkDXFLine* piece : {lines[3], lines[4]}) EXPECT_FALSE(FPointsDiffer(piece->Point, piece->Point1));
  EXPECT_GT(std::fabs(texts[0]->Point.X - 0.15), 0.2);  // not between the extension lines
}

std::string Leader(double x2, const char* dimasz) {
  Dxf d;
  if (dimasz) d.Section("HEADER").G(9, "$DIMASZ").G(40, dimasz).EndSection();
  d.Section("ENTITIES").G(0, "LEADER").G(8, "0").G(71, "1").G(72, "0").G(76, "2").G(10, 0.0)
      .G(20, 0.0).G(10, x2).G(20, 0.0);
  return d.EndSection().Eof().Text();
}

TEST(Leader, ArrowheadFromTheSharedBlockUnlessItDoesNotFit) {
  auto image = LoadDxf(Leader(10, nullptr));
  TzkDXFConverter& c = *image->GetConverter();
  auto* leader = FirstEntity<TzkDXFLeader>(c);
  ASSERT_NE(leader, nullptr);
  TzkDXFInsert& arrow = *leader->ArrowInsert;
  ASSERT_NE(arrow.Block, nullptr);
  EXPECT_EQ(arrow.Block->Name, "Filled_arrow_for_leader");
  EXPECT_NEAR(arrow.Angle, 180, 1e-6);
  EXPECT_EQ(arrow.Scale.X, 1);
  EXPECT_EQ(arrow.Point.X, 0);
  const TFPoint tip = PtXMat({-1, 0, 0}, arrow.Matrix);  // the arrow runs along +X from its tip
  EXPECT_NEAR(tip.X, 1, 1e-9);
  auto big = LoadDxf(Leader(1, "2"));
  auto* tight = FirstEntity<TzkDXFLeader>(*big->GetConverter());
  EXPECT_EQ(tight->ArrowInsert->Block, nullptr);  // 2 > 0.7 of the first segment
}

TEST(Blocks, ReferencesBeforeTheirBlockAreResolvedLater) {
  const std::string text =
      Dxf().Section("ENTITIES").G(0, "INSERT").G(8, "0").G(2, "LATE").G(10, 5.0).G(20, 0.0)
          .EndSection().Section("BLOCKS").G(0, "BLOCK").G(8, "0").G(2, "LATE").G(10, 0.0)
          .G(20, 0.0).G(0, "CIRCLE").G(8, "0").G(10, 0.0).G(20, 0.0).G(40, 1.0).G(0, "ENDBLK")
          .EndSection().Eof().Text();
  auto image = LoadDxf(text);
  auto* insert = FirstEntity<TzkDXFInsert>(*image->GetConverter());
  ASSERT_NE(insert->Block, nullptr);
  const TFRect box = insert->GetBox();
  EXPECT_NEAR(box.Left, 4, 0.01);  // the box of the flattened circle
  EXPECT_NEAR(box.Right, 6, 0.01);
}

TEST(Blocks, BlocksThatReferToThemselvesEndTheirExpansion) {
  const std::string text =
      Dxf().Section("BLOCKS")
          .G(0, "BLOCK").G(8, "0").G(2, "A").G(10, 0.0).G(20, 0.0)
          .G(0, "LINE").G(8, "0").G(10, 0.0).G(20, 0.0).G(11, 1.0).G(21, 0.0)
          .G(0, "INSERT").G(8, "0").G(2, "A").G(10, 1.0).G(20, 0.0)
          .G(0, "INSERT").G(8, "0").G(2, "B").G(10, 0.0).G(20, 1.0).G(0, "ENDBLK")
          .G(0, "BLOCK").G(8, "0").G(2, "B").G(10, 0.0).G(20, 0.0)
          .G(0, "INSERT").G(8, "0").G(2, "A").G(10, 0.0).G(20, 0.0).G(0, "ENDBLK")
          .EndSection()
          .Section("ENTITIES").G(0, "INSERT").G(8, "0").G(2, "A").G(10, 0.0).G(20, 0.0)
          .EndSection().Eof().Text();
  auto image = LoadDxf(text);
  TzkDXFConverter& c = *image->GetConverter();
  c.ExpandInserts = true;
  struct Count {
    long lines = 0;
    static void Proc(void* d, TzkDXFEntity* e) {
      if (dynamic_cast<TzkDXFLine*>(e)) ++static_cast<Count*>(d)->lines;
    }
  } count;
  TzkCADIterate iter;
  c.Iterate(Count::Proc, &count, iter);
  // A is not expanded again inside its own expansion, directly or through B: its line once,
  // and the read says it was cut there.
  EXPECT_EQ(count.lines, 1);
  EXPECT_FALSE(c.CapacityExceeded);
  EXPECT_TRUE(c.NestingCut);
  EXPECT_EQ(c.BlockDepth, 0);
}

// Lines of the objects an iteration with expanded block references hands out.
struct LineCount {
  long lines = 0;
  static void Proc(void* d, TzkDXFEntity* e) {
    if (dynamic_cast<TzkDXFLine*>(e)) ++static_cast<LineCount*>(d)->lines;
  }
};

LineCount ExpandAll(TzkDXFConverter& c) {
  c.ExpandInserts = true;
  LineCount count;
  TzkCADIterate iter;
  c.Iterate(LineCount::Proc, &count, iter);
  return count;
}

// Block L0 holds a line, block Lk four references to L(k-1); the drawing inserts L(levels-1).
std::string FanOut(int levels) {
  Dxf d;
  d.Section("BLOCKS").G(0, "BLOCK").G(8, "0").G(2, "L0").G(10, 0.0).G(20, 0.0)
      .G(0, "LINE").G(8, "0").G(10, 0.0).G(20, 0.0).G(11, 1.0).G(21, 0.0).G(0, "ENDBLK");
  for (int k = 1; k < levels; ++k) {
    d.G(0, "BLOCK").G(8, "0").G(2, "L" + std::to_string(k)).G(10, 0.0).G(20, 0.0);
    for (int j = 0; j < 4; ++j)
      d.G(0, "INSERT").G(8, "0").G(2, "L" + std::to_string(k - 1)).G(10, double(j)).G(20, 0.0);
    d.G(0, "ENDBLK");
  }
  d.EndSection().Section("ENTITIES").G(0, "INSERT").G(8, "0")
      .G(2, "L" + std::to_string(levels - 1)).G(10, 0.0).G(20, 0.0);
  return d.EndSection().Eof().Text();
}

// Blocks that reference others several times each multiply their records at every level: one
// iteration hands out no more than the budget of records, says it was cut, and keeps handing
// out what came before the cut.
TEST(Blocks, ExpansionsStopAtTheBudgetOfRecords) {
  struct Case {
    int levels;
    long budget;
    long lines;  // all the lines when the budget is not reached, else 0
  } cases[] = {{3, kMaxImportRecords, 16}, {14, kMaxImportRecords, 0}, {6, 1000, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.levels);
    auto image = LoadDxf(FanOut(k.levels));
    TzkDXFConverter& c = *image->GetConverter();
    c.RecordBudget = k.budget;
    const LineCount count = ExpandAll(c);
    EXPECT_EQ(c.CapacityExceeded, k.lines == 0);
    if (k.lines) {
      EXPECT_EQ(count.lines, k.lines);
    } else {
      EXPECT_LE(count.lines, k.budget);
      EXPECT_GE(count.lines, k.budget / 10);  // what came before the cut is handed out
    }
    EXPECT_EQ(c.BlockDepth, 0);
  }
}

// Blocks above a reference to a block the file never defines are measured once while the file
// is read, and are placed once it is read: each level measured the level below once for every
// path to it (blocks placing the next twice, 40 levels deep, never finished reading), and,
// never final, none of them was placed (everything came in at the block's own origin).
TEST(Blocks, BlocksAboveAReferenceToAMissingBlockAreMeasuredOnceAndPlaced) {
  constexpr int kLevels = 40;
  Dxf d;
  d.Section("BLOCKS").G(0, "BLOCK").G(8, "0").G(2, "L0").G(10, 0.0).G(20, 0.0)
      .G(0, "LINE").G(8, "0").G(10, 0.0).G(20, 0.0).G(11, 1.0).G(21, 0.0)
      .G(0, "INSERT").G(8, "0").G(2, "NOWHERE").G(10, 0.0).G(20, 0.0).G(0, "ENDBLK");
  // Lk places L(k-1) at x = 0 and x = 2^k: it spans 0 .. 2^(k+1) − 1.
  for (int k = 1; k < kLevels; ++k) {
    d.G(0, "BLOCK").G(8, "0").G(2, "L" + std::to_string(k)).G(10, 0.0).G(20, 0.0);
    for (double x : {0.0, std::ldexp(1.0, k)})
      d.G(0, "INSERT").G(8, "0").G(2, "L" + std::to_string(k - 1)).G(10, x).G(20, 0.0);
    d.G(0, "ENDBLK");
  }
  d.EndSection().Section("ENTITIES").G(0, "INSERT").G(8, "0")
      .G(2, "L" + std::to_string(kLevels - 1)).G(10, 100.0).G(20, 0.0);
  auto image = LoadDxf(d.EndSection().Eof().Text());
  auto* insert = FirstEntity<TzkDXFInsert>(*image->GetConverter());
  ASSERT_NE(insert, nullptr);
  const TFRect box = insert->GetBox();
  EXPECT_EQ(box.Left, 100);
  EXPECT_EQ(box.Right, 100 + std::ldexp(1.0, kLevels) - 1);
  EXPECT_TRUE(insert->Block->BoxFinal);
  EXPECT_EQ(insert->GetMatrix().M[3][0], 100);  // placed
}

// An iteration whose callback stops it (an import whose drawing is full) hands out nothing
// more, however deep in block references it stands; the next iteration starts afresh.
TEST(Blocks, AnIterationItsCallbackStopsHandsOutNothingMore) {
  auto image = LoadDxf(FanOut(8));
  TzkDXFConverter& c = *image->GetConverter();
  c.ExpandInserts = true;
  struct Stopper {
    TzkDXFConverter* converter;
    long lines = 0;
    static void Proc(void* d, TzkDXFEntity* e) {
      auto& s = *static_cast<Stopper*>(d);
      if (dynamic_cast<TzkDXFLine*>(e) && ++s.lines == 100) s.converter->IterationStopped = true;
    }
  } stopper{&c};
  TzkCADIterate iter;
  c.Iterate(Stopper::Proc, &stopper, iter);
  EXPECT_EQ(stopper.lines, 100);
  EXPECT_EQ(c.BlockDepth, 0);
  EXPECT_EQ(ExpandAll(c).lines, 1 << 14);
}

// A damaged file found by the fuzzer: blocks that reference themselves and each other, twice
// a level, expanded down to the nesting limit they multiplied into millions of records. Each
// block now comes out once per chain of references that does not repeat it.
TEST(Blocks, ADamagedFileOfSelfReferencesHandsOutEachBlockOnce) {
  std::ifstream in(ORVEL_FIXTURES "/fuzz/dxf/slow-nested-inserts.dxf", std::ios::binary);
  ASSERT_TRUE(in);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  auto image = LoadDxf(bytes.str());
  TzkDXFConverter& c = *image->GetConverter();
  const LineCount count = ExpandAll(c);
  EXPECT_FALSE(c.CapacityExceeded);
  EXPECT_GT(count.lines, 0);
  EXPECT_LE(count.lines, 10);
}

}  // namespace block_dimension_test
}  // namespace orvel
