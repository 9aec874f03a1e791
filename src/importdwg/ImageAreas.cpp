// Painters of the DXF picture for filled areas (hatches as pattern lines, solid and gradient
// polygons with holes by the even-odd rule, flat hatches), raster images and OLE frames.
#include <algorithm>
#include <cmath>

#include "importdwg/DxfImage.h"
#include "importdwg/ScanFill.h"
#include "importmodel/DxfHatch.h"
#include "importmodel/DxfObjects.h"
#include "importtext/ZkBitmap.h"
#include "platform/AngleTurns.h"

namespace orvel {

namespace {

// Palette entries start at this byte offset of a bitmap's Info and take four bytes each.
constexpr int kBitmapInfoHeader = 40;

// Each channel moves linearly from a to b and is rounded: 0 to 255 at t 0.5 gives 128. t is not
// clamped here, so callers keep it within 0 to 1.
ColorRef Mix(ColorRef a, ColorRef b, double t) {
  auto ch = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
  return MakeColorRef(ch(RedOf(a), RedOf(b)), ch(GreenOf(a), GreenOf(b)), ch(BlueOf(a), BlueOf(b)));
}

// The colour of pixel (x, y) of a bitmap (rows top-down).
ColorRef PixelOf(TzkBitmap& B, int x, int y) {
  const std::uint8_t* row = B.GetScanLine(y);
  if (!row) return kColorWhite;
  const std::vector<std::uint8_t>& info = B.Image->Info;
  auto palette = [&](int i) {
    // Entries are stored blue, green, red, so entry 2 starts at byte 48 and its red is byte 50. An
    // index past the end of Info reads as black.
    const std::size_t at = kBitmapInfoHeader + 4 * std::size_t(i);
    return at + 3 <= info.size() ? MakeColorRef(info[at + 2], info[at + 1], info[at]) : kColorBlack;
  };
  switch (B.PixelFormat) {
    // The leftmost pixel sits in the highest bit: x = 10 is bit 5 of byte 1.
    case pf1bit: return palette((row[x / 8] >> (7 - x % 8)) & 1);
    // Two pixels share a byte, the even x in the high half.
    case pf4bit: return palette((row[x / 2] >> (x % 2 ? 0 : 4)) & 15);
    case pf8bit: return palette(row[x]);
    case pf24bit: return MakeColorRef(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    case pf32bit: return MakeColorRef(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
    case pf15bit:
    case pf16bit: {
      // The low byte comes first, and five bits of each channel are stretched to 0..255, so 31
      // becomes 255 and 16 becomes 131.
      const int v = row[2 * x] | row[2 * x + 1] << 8;
      return MakeColorRef((v >> 10 & 31) * 255 / 31, (v >> 5 & 31) * 255 / 31, (v & 31) * 255 / 31);
    }
    default: return kColorWhite;
  }
}

}  // namespace

// Chooses one of four routes: pattern lines for a hatch, DrawGradient, a plain canvas polygon for
// a single ring, or an even-odd scan for several rings, where an inner ring cuts a hole.
void TzkDXFImage::DrawHatch(TzkDXFEntity* E) {
  auto* A = static_cast<TzkCADPolyPolygon*>(E);
  ApplyPen(E);
  if (auto* h = dynamic_cast<TzkCADHatch*>(E)) {
    // A hatch shows its pattern lines, never a fill.
    const bool keep = KeepAllPoints;
    // The points are read back as pairs, one pair per dash, so none may be dropped: a lost point
    // would join the end of one dash to the start of the next. The caller's setting is put back
    // afterwards.
    KeepAllPoints = true;
    CreateIntList(h->PatternLines);
    KeepAllPoints = keep;
    DashesOfScreenPoints();
    return;
  }
  PolygonSet rings;
  for (const auto& boundary : A->Boundaries) {
    std::vector<CanvasPoint> ring;
    ring.reserve(boundary.size());
    for (const TF2DPoint& p : boundary) ring.push_back(GetPoint({p.X, p.Y, 0}));
    if (ring.size() >= 2) rings.push_back(std::move(ring));
  }
  if (rings.empty()) return;
  auto* g = dynamic_cast<TzkCADGradientPolygon*>(E);
  auto* grad = dynamic_cast<TzkDXFGradient*>(E);
  // DrawGradient reads the first two colours unchecked, so a TzkDXFGradient with fewer goes on to
  // the flat fill. For the other kind, -1 means there is no second colour.
  if ((grad && grad->Colors.size() >= 2) || (g && !grad && g->GradientColor2 != -1)) {
    DrawGradient(A, rings);
    return;
  }
  const ColorRef c = ApplyBrush(canvas_->PenColor());
  if (rings.size() == 1) {
    canvas_->SetBrush(c, BrushStyle::Solid);
    canvas_->Polygon(rings[0]);
    canvas_->SetBrush(c, BrushStyle::Clear);
    return;
  }
  CanvasRect bounds{0, 0, canvas_->Width(), canvas_->Height()};
  if (clip_) bounds = *clip_;
  FillPolygons(*canvas_, rings, FillRule::EvenOdd, c, bounds);
}

// Paints the spans ScanPolygons reports inside the clip. Colours are placed relative to the box of
// the whole area, not the clipped part, so clipping does not shift the gradient. A must have
// passed the gradient test in DrawHatch, which the cast below relies on.
void TzkDXFImage::DrawGradient(TzkCADPolyPolygon* A, const PolygonSet& Rings) {
  CanvasRect bounds{0, 0, canvas_->Width(), canvas_->Height()};
  if (clip_) bounds = *clip_;
  const std::optional<CanvasRect> box = PolygonBounds(Rings);
  if (!box) return;
  auto* grad = dynamic_cast<TzkDXFGradient*>(A);
  if (!grad) {
    // Two colours from the top of the area to its bottom.
    const ColorRef c1 = ColorRef(A->Color), c2 = ColorRef(static_cast<TzkCADGradientPolygon*>(A)->GradientColor2);
    // At least 1, so an area of no height does not divide by zero. With top 10 and bottom 110, row
    // 60 gets t = 0.5.
    const double h = std::max(1, box->bottom - box->top);
    ScanPolygons(Rings, FillRule::EvenOdd, bounds, [&](int y, int x0, int x1) {
      canvas_->FillRect({x0, y, x1, y + 1}, Mix(c1, c2, (y - box->top) / h));
    });
    return;
  }
  // A positive Blend gives the whole area one colour, halfway between the first two.
  if (grad->Blend > 0) {
    const ColorRef c = Mix(ColorRef(grad->Colors[0]), ColorRef(grad->Colors[1]), 0.5);
    FillPolygons(*canvas_, Rings, FillRule::EvenOdd, c, bounds);
    return;
  }
  // Stripes across the width between consecutive colours at their positions (percent).
  const double w = std::max(1, box->right - box->left);
  // Finds the pair of colours around x. Three colours without positions stand at 0, 50 and 100
  // percent, so 75 percent is an even mix of the second and third.
  auto colorAt = [&](int x) {
    const double pct = (x - box->left) * 100.0 / w;
    const std::size_t n = grad->Colors.size();
    for (std::size_t i = 0; i + 1 < n; ++i) {
      const double a = i < grad->Positions.size() ? grad->Positions[i] : 100.0 * i / (n - 1);
      const double b = i + 1 < grad->Positions.size() ? grad->Positions[i + 1] : 100.0 * (i + 1) / (n - 1);
      // The last pair also takes whatever lies beyond its end, where the clamp gives the last
      // colour. Two stops at the same position give the first of the pair instead of dividing by
      // zero.
      if (pct <= b || i + 2 == n)
        return Mix(ColorRef(grad->Colors[i]), ColorRef(grad->Colors[i + 1]),
                   b > a ? std::clamp((pct - a) / (b - a), 0.0, 1.0) : 0.0);
    }
    return ColorRef(grad->Colors.front());
  };
  ScanPolygons(Rings, FillRule::EvenOdd, bounds, [&](int y, int x0, int x1) {
    // The colour changes with x, so a span is painted pixel by pixel.
    for (int x = x0; x < x1; ++x) canvas_->FillRect({x, y, x + 1, y + 1}, colorAt(x));
  });
}

// Walks Counts and the mapped points side by side: k is the place in Counts, at the group's first
// point. Counts of 2, 4, 3, 7, 0 mean one group with rings of 4 and 3 points, 7 in total, then the
// end.
void TzkDXFImage::DrawFlatHatch(TzkDXFEntity* E) {
  auto* F = static_cast<TzkFlatHatch*>(E);
  const ColorRef c = ApplyBrush(canvas_->PenColor());
  canvas_->SetPenWidth(0);
  FillFromFlat(F);
  CanvasRect bounds{0, 0, canvas_->Width(), canvas_->Height()};
  if (clip_) bounds = *clip_;
  // Groups of [polygon count c, c point counts, total points], ended by 0.
  std::size_t k = 0, at = 0;
  const std::vector<std::int32_t>& t = F->Counts;
  while (k < t.size() && t[k] > 0) {
    const std::size_t polys = std::size_t(t[k]);
    // The group's total must also lie inside the table, or the walk stops.
    if (k + polys + 1 >= t.size()) break;
    PolygonSet rings;
    std::size_t p = at;
    for (std::size_t i = 0; i < polys; ++i) {
      const std::int32_t n = t[k + 1 + i];
      // A bad count or one running past the points ends the painting; groups already filled stay.
      if (n <= 0 || p + std::size_t(n) > PolyPoints.size()) return;
      rings.emplace_back(PolyPoints.begin() + std::ptrdiff_t(p), PolyPoints.begin() + std::ptrdiff_t(p + std::size_t(n)));
      p += std::size_t(n);
    }
    FillPolygons(*canvas_, rings, FillRule::EvenOdd, c, bounds);
    const std::int32_t total = t[k + 1 + polys];
    if (total < 0) return;
    // The next group's start comes from the stored total, not from the sum of the ring counts.
    at += std::size_t(total);
    k += polys + 2;
  }
}

void TzkDXFImage::DrawImage(TzkDXFEntity* E) {
  auto* I = static_cast<TzkDXFImageEnt*>(E);
  I->FindPicture(converter_);
  if (!I->Picture) return;
  EntityScreenBox.Right -= 1;
  EntityScreenBox.Bottom -= 1;
  // Whole quarter turns: 180 gives 2, while 45 gives 0 and is left for the outline below.
  const int q = int(RoundHalfEven(I->RotationAngle)) / 90;
  if (ShowImages && q * 90 != 0) {
    // The picture itself is turned once and the entity's angle cleared.
    I->Picture->Rotate(q * 90);
    // Without this the next drawing would turn the picture again.
    I->RotationAngle = 0;
  }
  // DrawSolid leaves an image entity unfilled, so only its frame appears.
  if (!ShowImages || I->RotationAngle != 0 || I->Picture->GetEmpty()) {
    DrawSolid(E);
    return;
  }
  TzkBitmap& bmp = *I->Picture;
  const TzkIntRect& r = EntityScreenBox;
  const int bw = r.Right - r.Left, bh = r.Bottom - r.Top;
  if (bw <= 0 || bh <= 0) return;
  CanvasRect bounds{0, 0, canvas_->Width(), canvas_->Height()};
  if (clip_) bounds = *clip_;
  // Only the loops are clipped; source pixels are still found from the full box, so a clipped
  // picture keeps its scale and place.
  const int x0 = std::max(r.Left, bounds.left), x1 = std::min(r.Right, bounds.right);
  const int y0 = std::max(r.Top, bounds.top), y1 = std::min(r.Bottom, bounds.bottom);
  // A monochrome picture on a black background is shown inverted.
  const bool invert = I->Monochrome && BackgroundColor == 0;
  for (int y = y0; y < y1; ++y) {
    // Nearest source row: a 100-row picture in a 50-row box takes row 20 for the tenth row down.
    // The wide product avoids overflow.
    const int sy = int((long long)(y - r.Top) * bmp.GetHeight() / bh);
    auto pixel = [&](int x) {
      const ColorRef c = PixelOf(bmp, int((long long)(x - r.Left) * bmp.GetWidth() / bw), sy);
      return invert ? ~c & 0xFFFFFF : c;
    };
    if (x0 >= x1) continue;
    int runStart = x0;
    ColorRef run = pixel(x0);
    // Equal neighbours are painted as one rectangle. x goes one step past the last pixel to flush
    // the final run, without reading a pixel there.
    for (int x = x0 + 1; x <= x1; ++x) {
      const ColorRef c = x < x1 ? pixel(x) : run;
      if (x == x1 || c != run) {
        canvas_->FillRect({runStart, y, x, y + 1}, run);
        runStart = x;
        run = c;
      }
    }
  }
}

// Copies the pixels out as colours, rebuilds the bitmap as 24-bit and writes them back in their
// new places. The format therefore changes even when the angle moves nothing.
void RotateBitmap(TzkBitmap& Bitmap, double Angle, ColorRef) {
  try {
    Angle = WithTurns(Angle, TurnsUpTo(Angle, 0, 360), 360);
    const int w = Bitmap.GetWidth(), h = Bitmap.GetHeight();
    // The copy has to be taken before NewImage replaces the picture.
    std::vector<ColorRef> src;
    if (!Bitmap.GetEmpty()) {
      src.reserve(std::size_t(w) * std::size_t(h));
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) src.push_back(PixelOf(Bitmap, x, y));
    }
    const long quarter = std::lround(Angle);
    const bool swap = quarter == 90 || quarter == 270;
    Bitmap.NewImage();
    Bitmap.PixelFormat = pf24bit;
    Bitmap.Width = std::uint16_t(swap ? h : w);
    Bitmap.Height = std::uint16_t(swap ? w : h);
    Bitmap.Update();
    if (!src.empty()) {
      for (int y = 0; y < Bitmap.GetHeight(); ++y) {
        std::uint8_t* row = Bitmap.GetScanLine(y);
        for (int x = 0; x < Bitmap.GetWidth(); ++x) {
          int sx = x, sy = y;  // any other angle keeps the pixels where they are
          // For a source 3 wide and 2 high, the result is 2 wide and 3 high, and its top left
          // pixel comes from (0, 1), the source's bottom left.
          if (quarter == 90) sx = y, sy = h - 1 - x;          // a quarter turn clockwise
          else if (quarter == 270) sx = w - 1 - y, sy = x;
          else if (quarter == 180) sx = w - 1 - x, sy = h - 1 - y;
          // Rows of the copy are w long, the width before the turn.
          const ColorRef c = src[std::size_t(sy) * std::size_t(w) + std::size_t(sx)];
          row[3 * x] = std::uint8_t(BlueOf(c));
          row[3 * x + 1] = std::uint8_t(GreenOf(c));
          row[3 * x + 2] = std::uint8_t(RedOf(c));
        }
      }
    }
    if (Bitmap.OnChange) Bitmap.OnChange(&Bitmap);
  } catch (...) {
    // Turning a picture never fails its caller.
  }
}

void TzkDXFImage::DrawOle2Frame(TzkDXFEntity*) {
  // OLE objects are kept as bytes and never instantiated, so a frame holds no object to draw.
}

}  // namespace orvel
