// Golden image of the dimension commands: a drawing with every dimension kind, each made by
// its command from events on a headless window, rendered with the built-in stroke font and
// compared pixel for pixel with the committed picture; the same drawing written to a drawing
// file and read back renders identically. ORVEL_REFRESH_GOLDENS=1 (scripts/refresh-goldens.sh)
// rewrites the picture on purpose; without it a missing picture fails the test.
#include <cstdlib>
#include <filesystem>
#include <set>

#include "../document/RenderTestSupport.h"
#include "DimCommandFixture.h"
#include "annotation/StrokeFontGlyphs.h"
#include "document/DocumentTolerance.h"
#include "document/DrawingFile.h"
#include "platform/FileBytes.h"

namespace orvel::test {
namespace dimension_golden_test {

namespace fs = std::filesystem;
const fs::path kGolden = fs::path(ORVEL_FIXTURES) / "annotation" / "every-dimension.ppm";

bool Refreshing() {
  const char* v = std::getenv("ORVEL_REFRESH_GOLDENS");
  return v && std::string(v) == "1";
}

class DimensionGoldenTest : public DimCommandTest {
 protected:
  /// Every command of the Dim page that appends or changes a dimension, once.
  void DimensionEverything() {
    Drawing& d = drawing();
    TheRunState().dimPrecision = 1;
    const std::int32_t point = d.AddPoint(true, 0, 0);
    const std::int32_t circle = d.AddCircle(true, 20, 0, 5);
    const std::int32_t l1 = d.AddLine(true, -60, -40, -20, -40);
    const std::int32_t l2 = d.AddLine(true, -60, -30, -20, -30);
    const std::int32_t slope = d.AddLine(true, -60, -20, -50, -10);
    const std::int32_t arc = d.AddArc(true, 40, -40, 10, 0, kHalfPi);
    const std::int32_t small = d.AddCircle(true, 60, 20, 4);
    const std::int32_t base = d.AddLine(true, -80, 20, -80, 60);
    const std::int32_t floor = d.AddLine(true, -60, 70, -20, 70);
    const std::int32_t beside = d.AddPoint(true, -70, 30);
    const std::int32_t above = d.AddPoint(true, -35, 78);
    for (Point2 p : {Point2{10, 40}, Point2{30, 55}, Point2{-5, 45}}) d.AddPoint(true, p.x, p.y);

    Start(0x400), Pick(point, 0, 0), Pick(circle, 24, 1), Place(10, 15);
    Start(0x401), Pick(point, 0, 0), Pick(circle, 21, 4), Place(-10, -5);
    link.centred = true;
    Start(0x402), Pick(l1, -55, -40), Pick(l2, -55, -30), Place(-10, -35);
    link.centred = false;
    Start(0x403), Pick(slope, -55, -15), Place(-45, -5);
    Start(0x404), Pick(small, 64, 20), Place(75, 30);
    const std::int32_t radius = Last();
    Start(0x404), Pick(small, 64, 20), Place(60, 20);
    const std::int32_t inside = Last();
    Start(0x405), Pick(inside, 61, 20);
    Start(0x406), Pick(radius, 75, 30), Place(61.5, 21.5);
    Start(0x407), Pick(circle, 24, 1), Place(35, 12);
    Start(0x408), Pick(l1, -25, -40), Pick(slope, -52, -18), Place(-40, -25);
    Start(0x40F), Pick(arc, 47, -33), Place(55, -25);
    Start(0x409), Place(0, 0), Pick(circle, 20, 0, true), Place(25, -15);
    Start(0x40A), Pick(base, -80, 40), Pick(beside, -70, 30), Place(-70, 65);
    Start(0x40A), Pick(floor, -40, 70), Pick(above, -35, 78), Place(-15, 78);
    Start(0x40B), Place(0, 30), Place(0, 30), Place(40, 60);
  }

  RgbImage Render(Drawing& d) {
    RenderFixture f(480, 320);
    StrokeFontGlyphs glyphs;
    f.view.glyphs = &glyphs;
    f.ctx().glyphs = &glyphs;
    f.view.AttachDrawing(d);
    // The dimensioned area (x -90..75, y -45..85 mm) fills the picture.
    f.view.view.zoom = 0.65;
    const double factor = f.view.view.Factor();
    f.view.view.panX = static_cast<std::int32_t>(7.5 * factor);
    f.view.view.panY = static_cast<std::int32_t>(20 * factor);
    RedrawDrawing(f.view, d, true);
    return f.canvas.Image();
  }
};

TEST_F(DimensionGoldenTest, EveryDimensionKindMatchesTheCommittedPicture) {
  DimensionEverything();
  std::set<int> kinds;
  for (std::int32_t i = 0; i < drawing().Count(); ++i) kinds.insert(Kind(i));
  for (int kind = kEntityLinearDim; kind <= kEntityProgressiveYDim; ++kind)
    EXPECT_TRUE(kinds.count(kind)) << "no kind " << kind;

  const RgbImage image = Render(drawing());
  if (Refreshing()) {
    fs::create_directories(kGolden.parent_path());
    ASSERT_TRUE(image.WritePpm(kGolden.string()));
    return;
  }
  const FileReadResult want = ReadFileBytes(kGolden.string(), 16u << 20);
  ASSERT_EQ(want.status, FileReadResult::Status::Ok) << "missing golden " << kGolden;
  const bool same = want.bytes == image.ToPpm();
  if (!same) image.WritePpm((fs::path(testing::TempDir()) / kGolden.filename()).string());
  EXPECT_TRUE(same) << "differs from " << kGolden << "; the new picture is in " << testing::TempDir();
}

TEST_F(DimensionGoldenTest, TheDimensionsReadBackFromTheirFileRenderTheSame) {
  DimensionEverything();
  const std::vector<std::uint8_t> bytes = EncodeDrawing(drawing());
  Drawing read(DrawingLimits::FromMemory(1000));
  ASSERT_TRUE(read.Allocate());
  read.Reset();
  ASSERT_EQ(DecodeDrawing(read, bytes), DrawingReadStatus::Ok);
  ASSERT_EQ(read.Count(), drawing().Count());
  for (std::int32_t i = 0; i < read.Count(); ++i) {
    EXPECT_EQ(read.Header(i), drawing().Header(i)) << i;
    const KindLayout layout = LayoutOfKind(Kind(i));  // the words are a view into it
    for (int w : layout.StringWords())
      EXPECT_EQ(read.GetPoolString(read.Geometry(i).I(w)),
                drawing().GetPoolString(G(i).I(w))) << i << " word " << w;
  }
  const RgbImage a = Render(drawing()), b = Render(read);
  EXPECT_TRUE(a.ToPpm() == b.ToPpm());
}

}  // namespace dimension_golden_test
}  // namespace orvel::test
