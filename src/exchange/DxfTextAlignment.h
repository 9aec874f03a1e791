// Where a DXF TEXT stands when a renderer of our own draws it. DXF places a justified text by
// its alignment point (11/21) and the text's width in the file's font; our renderers draw each
// character in a box of their own, so the text is placed from the alignment point with the
// renderer's own width: centred, right-aligned, middle, top, ... land where the file asks
// whatever font draws them. ALIGNED and FIT texts run along the line from the first point
// (10/20) to the second (11/21): ALIGNED fills it, its height following; FIT keeps its height
// unless the text would run past the second point, and is centred on the line.
#pragma once

#include <cstdint>

namespace orvel {

/// DXF group 72 (horizontal) and group 73 of TEXT, 74 of ATTRIB (vertical).
enum DxfHAlign : std::uint8_t { kDxfLeft, kDxfCenter, kDxfRight, kDxfAligned, kDxfMiddle, kDxfFit };
enum DxfVAlign : std::uint8_t { kDxfBaseline, kDxfBottom, kDxfVMiddle, kDxfTop };

/// A text as the file gives it: first point, alignment point, rotation (radians), height
/// (drawing units) and justification.
struct DxfTextPlacement {
  double x1 = 0, y1 = 0;
  double x2 = 0, y2 = 0;
  double angle = 0;
  double height = 0;
  std::uint8_t hAlign = kDxfLeft;
  std::uint8_t vAlign = kDxfBaseline;
};

/// Where a renderer starts the text: the left end of its baseline, its direction and height.
struct PlacedText {
  double x = 0, y = 0;
  double angle = 0;
  double height = 0;
};

/// Places a text whose drawn width is widthPerHeight × height (the renderer's measure of this
/// text). Left/baseline texts, and justifications outside the DXF ranges, stay at the first
/// point; an ALIGNED or FIT text whose points coincide, or a text of no width, stands as a
/// left-aligned one would. A bottom-aligned text stands on the file font's descender above its
/// alignment point, as it does there (our fonts have none, so their baseline is raised by it).
PlacedText PlaceDxfText(const DxfTextPlacement& t, double widthPerHeight);

}  // namespace orvel
