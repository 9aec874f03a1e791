// DXF text justification for our own renderers.
#include "exchange/DxfTextAlignment.h"

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {

/// Points of an ALIGNED or FIT text closer than this give no direction.
constexpr double kSamePoint = 0.00005;
/// How far the descender of the file's font reaches below the baseline, in text heights: a
/// bottom-aligned text has it on its alignment point (0.333 as the TXT font, and ezdxf, have it).
constexpr double kDescender = 0.333;

}  // namespace

PlacedText PlaceDxfText(const DxfTextPlacement& t, double widthPerHeight) {
  const PlacedText asGiven{t.x1, t.y1, t.angle, t.height};
  if (!(widthPerHeight > 0)) return asGiven;
  if (t.hAlign == kDxfAligned || t.hAlign == kDxfFit) {
    const double dx = t.x2 - t.x1, dy = t.y2 - t.y1;
    const double span = std::hypot(dx, dy);
    if (!(span >= kSamePoint)) return asGiven;
    const double fill = span / widthPerHeight;
    const double height = t.hAlign == kDxfAligned ? fill : std::min(t.height, fill);
    const double width = widthPerHeight * height;
    // Centred on the line: ALIGNED, and FIT at its full height, fill it from end to end.
    const double k = (span - width) / 2 / span;
    return {t.x1 + k * dx, t.y1 + k * dy, std::atan2(dy, dx), height};
  }
  if (t.hAlign > kDxfFit || t.vAlign > kDxfTop) return asGiven;
  if (t.hAlign == kDxfLeft && t.vAlign == kDxfBaseline) return asGiven;
  const double width = widthPerHeight * t.height;
  double along = 0, across = 0;
  if (t.hAlign == kDxfCenter || t.hAlign == kDxfMiddle) along = -width / 2;
  else if (t.hAlign == kDxfRight) along = -width;
  if (t.hAlign == kDxfMiddle || t.vAlign == kDxfVMiddle) across = -t.height / 2;
  else if (t.vAlign == kDxfTop) across = -t.height;
  else if (t.vAlign == kDxfBottom) across = kDescender * t.height;
  const double c = std::cos(t.angle), s = std::sin(t.angle);
  return {t.x2 + along * c - across * s, t.y2 + along * s + across * c, t.angle, t.height};
}

}  // namespace orvel
