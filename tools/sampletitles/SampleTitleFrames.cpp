// The shipped title frames' geometry.
#include "SampleTitleFrames.h"

#include <string>

#include "document/Drawing.h"
#include "document/TitleFrameFile.h"
#include "platform/Encoding.h"

namespace orvel {
namespace {

/// Margins of the border from the sheet's edges (mm); the left one of a portrait sheet leaves
/// room for binding.
constexpr double kMargin = 10, kBindingMargin = 20;
/// The title block in the border's lower right corner: four rows of fields.
constexpr double kBlockWidth = 180, kRowHeight = 10;
constexpr int kRows = 4;
/// The label column of a field, and where the fields of the two lower rows are split in two.
constexpr double kLabelWidth = 25, kSplitAt = 100;
constexpr double kLabelHeight = 3.5;
/// Where a label sits in its field, from the field's lower left corner.
constexpr double kLabelInsetX = 3, kLabelInsetY = 3.25;

class FramePage {
 public:
  FramePage() : drawing_(DrawingLimits{256, 255}) {
    drawing_.Allocate();
    drawing_.Reset();
  }
  void Line(double x1, double y1, double x2, double y2, bool thick) {
    const std::int32_t i = drawing_.AddLine(false, x1, y1, x2, y2);
    Style(i, thick);
  }
  void Rectangle(double x1, double y1, double x2, double y2, bool thick) {
    Line(x1, y1, x2, y1, thick);
    Line(x2, y1, x2, y2, thick);
    Line(x2, y2, x1, y2, thick);
    Line(x1, y2, x1, y1, thick);
  }
  void Label(double x, double y, const char* utf8) {
    EntityGeometry g;
    g.SetF(0, static_cast<float>(x + kLabelInsetX));
    g.SetF(1, static_cast<float>(y + kLabelInsetY));
    g.SetF(2, 0);
    g.SetF(3, static_cast<float>(kLabelHeight));
    g.SetI(4, drawing_.AddPoolString(Utf8ToCp932(utf8)));
    Style(drawing_.AddText(kEntityNote, false, g), false);
  }
  std::vector<std::uint8_t> Bytes() const { return EncodeTitleFrame(drawing_, 0); }

 private:
  // Solid, pen 1, upright: what the records hold does not follow the program's current pen.
  void Style(std::int32_t i, bool thick) {
    if (i < 0) return;
    EntityHeader& h = drawing_.Header(i);
    h.SetPen(1);
    h.SetLineType(kLineSolid);
    h.SetSlanted(false);
    h.SetThick(thick);
  }
  Drawing drawing_;
};

/// A sheet of width by height with its border from (left, bottom) to (right, top): the border
/// and the title block thick, the centring marks at the middle of each side, and the fields.
/// The marks run from the border out to the plot area's edge, not to the sheet's: a plotter
/// cannot draw the last 5 mm, and every plot of a page with the frame warned of it.
std::vector<std::uint8_t> Frame(double width, double height, double left) {
  FramePage p;
  const double right = width - kMargin, bottom = kMargin, top = height - kMargin;
  const double edge = kSampleFrameEdgeGap;
  p.Rectangle(left, bottom, right, top, true);
  p.Line(width / 2, edge, width / 2, bottom, true);
  p.Line(width / 2, top, width / 2, height - edge, true);
  p.Line(edge, height / 2, left, height / 2, true);
  p.Line(right, height / 2, width - edge, height / 2, true);

  const double x0 = right - kBlockWidth, blockTop = bottom + kRows * kRowHeight;
  p.Line(x0, bottom, x0, blockTop, true);
  p.Line(x0, blockTop, right, blockTop, true);
  for (int row = 1; row < kRows; ++row) p.Line(x0, bottom + row * kRowHeight, right, bottom + row * kRowHeight, false);
  p.Line(x0 + kLabelWidth, bottom, x0 + kLabelWidth, blockTop, false);
  p.Line(x0 + kSplitAt, bottom, x0 + kSplitAt, bottom + 2 * kRowHeight, false);
  p.Line(x0 + kSplitAt + kLabelWidth, bottom, x0 + kSplitAt + kLabelWidth, bottom + 2 * kRowHeight, false);
  p.Label(x0, bottom + 3 * kRowHeight, "図名");
  p.Label(x0, bottom + 2 * kRowHeight, "図番");
  p.Label(x0, bottom + kRowHeight, "尺度");
  p.Label(x0 + kSplitAt, bottom + kRowHeight, "日付");
  p.Label(x0, bottom, "設計");
  p.Label(x0 + kSplitAt, bottom, "検図");
  return p.Bytes();
}

}  // namespace

const std::vector<SampleTitleFrame>& SampleTitleFrames() {
  static const std::vector<SampleTitleFrame> frames = {
      {"A3.WK4", kPaperA3, kLandscape, 420, 297, Frame(420, 297, kMargin)},
      {"A3R.WK4", kPaperA3, kPortrait, 297, 420, Frame(297, 420, kBindingMargin)},
      {"A4.WK4", kPaperA4, kLandscape, 297, 210, Frame(297, 210, kMargin)},
      {"A4R.WK4", kPaperA4, kPortrait, 210, 297, Frame(210, 297, kBindingMargin)},
  };
  return frames;
}

}  // namespace orvel
