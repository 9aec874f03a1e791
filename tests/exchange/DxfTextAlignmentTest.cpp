// Where a justified DXF text starts when our renderers draw it: from its alignment point with
// the renderer's own width; ALIGNED and FIT along the line between its two points. Such texts
// once stood at their first point, horizontal, whatever their justification.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "exchange/DxfTextAlignment.h"

namespace orvel::test {
namespace dxf_text_alignment_test {

constexpr double kQuarter = std::numbers::pi / 2;

TEST(DxfTextAlignment, EachJustificationStartsTheTextWhereItsAlignmentPointAsks) {
  // A text 4 heights wide (four square characters), 2 high, unless a case says otherwise.
  struct Case {
    const char* name;
    DxfTextPlacement t;
    PlacedText expected;
  };
  const Case cases[] = {
      {"left, baseline: the first point", {1, 2, 10, 0, 0, 2, kDxfLeft, kDxfBaseline}, {1, 2, 0, 2}},
      {"centre", {1, 2, 10, 0, 0, 2, kDxfCenter, kDxfBaseline}, {6, 0, 0, 2}},
      {"right", {1, 2, 10, 0, 0, 2, kDxfRight, kDxfBaseline}, {2, 0, 0, 2}},
      {"middle", {1, 2, 10, 0, 0, 2, kDxfMiddle, kDxfBaseline}, {6, -1, 0, 2}},
      {"left, middle", {1, 2, 10, 0, 0, 2, kDxfLeft, kDxfVMiddle}, {10, -1, 0, 2}},
      {"right, top", {1, 2, 10, 0, 0, 2, kDxfRight, kDxfTop}, {2, -2, 0, 2}},
      // On the file font's descender, a third of the height below the baseline (as ezdxf has
      // it): bottom was taken for the baseline, a third of the height too low.
      {"centre, bottom", {1, 2, 10, 0, 0, 2, kDxfCenter, kDxfBottom}, {6, 0.666, 0, 2}},
      {"left, bottom, turned 90°", {1, 2, 10, 0, kQuarter, 2, kDxfLeft, kDxfBottom}, {10 - 0.666, 0, kQuarter, 2}},
      {"right, turned 90°", {1, 2, 10, 0, kQuarter, 2, kDxfRight, kDxfBaseline}, {10, -8, kQuarter, 2}},
      {"left, top, turned 90°", {1, 2, 10, 0, kQuarter, 2, kDxfLeft, kDxfTop}, {12, 0, kQuarter, 2}},
      {"aligned fills its line", {0, 0, 0, 16, 0, 2, kDxfAligned, kDxfBaseline}, {0, 0, kQuarter, 4}},
      {"fit on a long line keeps its height, centred", {0, 0, 20, 0, 1, 2, kDxfFit, kDxfBaseline},
       {6, 0, 0, 2}},
      {"fit on a short line stays within it", {0, 0, -4, 0, 0, 2, kDxfFit, kDxfBaseline},
       {0, 0, std::numbers::pi, 1}},
      {"aligned on one point", {3, 4, 3, 4, 0.5, 2, kDxfAligned, kDxfBaseline}, {3, 4, 0.5, 2}},
      {"unknown justification", {3, 4, 10, 0, 0, 2, 9, kDxfBaseline}, {3, 4, 0, 2}},
      {"unknown vertical justification", {3, 4, 10, 0, 0, 2, kDxfRight, 7}, {3, 4, 0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PlacedText at = PlaceDxfText(c.t, 4);
    EXPECT_NEAR(at.x, c.expected.x, 1e-12);
    EXPECT_NEAR(at.y, c.expected.y, 1e-12);
    EXPECT_NEAR(at.angle, c.expected.angle, 1e-12);
    EXPECT_NEAR(at.height, c.expected.height, 1e-12);
  }
  // A text of no width stands at its first point.
  const PlacedText empty = PlaceDxfText({1, 2, 10, 0, 0, 2, kDxfRight, kDxfTop}, 0);
  EXPECT_EQ(empty.x, 1);
  EXPECT_EQ(empty.y, 2);
}

}  // namespace dxf_text_alignment_test
}  // namespace orvel::test
