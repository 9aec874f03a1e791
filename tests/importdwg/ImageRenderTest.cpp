// The DXF picture: its bordered extents and nominal size, the drawing onto a canvas (scale,
// centring, colours, pen widths, hidden points, culling of block references), view rotation,
// coordinate conversion, snapping, and every real DXF of the test data rendering with ink.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <tuple>

#include "../support/MissingTool.h"
#include "importdwg/DeviceRound.h"
#include "importdwg/DxfImage.h"
#include "importdwg/ScanFill.h"
#include "importmodel/DxfLayout.h"
#include "importmodel/DxfPolyline.h"
#include "importtext/TextGlyphs.h"
#include "importtext/ZkBitmap.h"
#include "platform/headless/RecordingCanvas.h"

namespace orvel {
namespace image_render_test {

namespace fs = std::filesystem;

std::string Pair(int code, const std::string& v) { return std::to_string(code) + "\n" + v + "\n"; }
std::string Num(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.10g", v);
  return b;
}

std::string Line(double x1, double y1, double x2, double y2, int color = 256) {
  return Pair(0, "LINE") + Pair(8, "0") + Pair(62, std::to_string(color)) + Pair(10, Num(x1)) +
         Pair(20, Num(y1)) + Pair(11, Num(x2)) + Pair(21, Num(y2));
}

std::string Drawing(const std::string& entities, const std::string& header = {}) {
  std::string s;
  if (!header.empty()) s += Pair(0, "SECTION") + Pair(2, "HEADER") + header + Pair(0, "ENDSEC");
  return s + Pair(0, "SECTION") + Pair(2, "ENTITIES") + entities + Pair(0, "ENDSEC") + Pair(0, "EOF");
}

std::unique_ptr<TzkDXFImage> Load(const std::string& text) {
  auto image = std::make_unique<TzkDXFImage>();
  image->LoadFromBytes(std::span<const char>(text.data(), text.size()));
  return image;
}

// A drawing whose layout box is W × H from the origin (two points far apart make the box).
std::unique_ptr<TzkDXFImage> BoxDrawing(double W, double H) { return Load(Drawing(Line(0, 0, W, H))); }

int CountPixels(const RgbImage& img, ColorRef c) {
  int n = 0;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) n += img.Pixel(x, y) == c;
  return n;
}

TEST(DxfPicture, NominalSizeFollowsTheBorderedExtents) {
  struct Case {
    double w, h;
    bool borderless;
    int width, height;
    double sizeFactor;
  };
  const Case cases[] = {
      {100, 50, false, 126, 63, 1},        // 125 × 62.5, halves to even
      {5, 2, false, 63, 26, 10},           // larger side below 10: factor 10
      {100, 50, true, 100, 50, 1},         // without border the extents are the box
      {100000, 10, false, 32768, 4, 32767.0 / 125000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (c.borderless ? " borderless" : ""));
    auto image = BoxDrawing(c.w, c.h);
    if (c.borderless) image->SetIsWithoutBorder(true);
    EXPECT_EQ(image->GetWidth(), c.width);
    EXPECT_EQ(image->GetHeight(), c.height);
    EXPECT_NEAR(image->SizeFactor, c.sizeFactor, 1e-12);
  }
}

TEST(DxfPicture, AnEmptyDrawingGetsTheUnitBox) {
  auto image = Load(Drawing(""));
  EXPECT_DOUBLE_EQ(image->ExtRight - image->ExtLeft, 1);
  EXPECT_DOUBLE_EQ(image->SizeFactor, 10);
  EXPECT_EQ(image->GetWidth(), 10);  // Round(10.5) is 10
  EXPECT_TRUE(image->GetMillimetres());
}

TEST(DxfPicture, CentreOfThePictureIsTheCentreOfTheBox) {
  auto image = Load(Drawing(Line(10, 20, 110, 70)));
  const TFPoint p = image->GetCADCoords(0.5, 0.5);
  EXPECT_NEAR(p.X, 60, 1e-9);
  EXPECT_NEAR(p.Y, 45, 1e-9);
  // Fractions count over the bordered picture: its corner lies a border outside the box.
  const TFPoint corner = image->GetCADCoords(0, 0);
  EXPECT_NEAR(corner.X, 10 - 12.5, 1e-9);
  EXPECT_NEAR(corner.Y, 20 - 6.25, 1e-9);
}

TEST(DxfPicture, WithoutStretchTheDrawingKeepsItsShapeAndIsCentred) {
  // A 100 × 50 rectangle outline in a 400 × 400 area: one scale, centred vertically.
  auto image = Load(Drawing(Line(0, 0, 100, 0, 1) + Line(100, 0, 100, 50, 1) + Line(100, 50, 0, 50, 1) +
                            Line(0, 50, 0, 0, 1)));
  image->SetIsWithoutBorder(true);
  image->Stretch = false;
  RecordingCanvas canvas(400, 400);
  image->Draw(canvas, {0, 0, 400, 400});
  EXPECT_DOUBLE_EQ(image->Scale.X, image->Scale.Y);
  EXPECT_DOUBLE_EQ(image->Scale.X, 4);
  const ColorRef red = kColorRed;
  // The bottom edge of the rectangle lies at y = 300, its top at 100.
  EXPECT_EQ(canvas.Image().Pixel(200, 300), red);
  EXPECT_EQ(canvas.Image().Pixel(200, 100), red);
  EXPECT_NE(canvas.Image().Pixel(200, 200), red);
}

TEST(DxfPicture, ColoursFollowTheDrawModeAndTheDefaultColour) {
  struct Case {
    TzkDXFDrawMode mode;
    int aci;
    ColorRef want;
  };
  const Case cases[] = {
      {dmNormal, 1, kColorRed},
      {dmBlack, 1, 0x123456},    // every entity in the default colour
      {dmNormal, 7, 0x123456},   // the foreground colour is the default colour
      {dmGray, 1, clGray},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.aci);
    auto image = Load(Drawing(Line(0, 0, 100, 0, c.aci) + Line(0, 10, 0, 10.0001, c.aci)));
    image->DrawMode = c.mode;
    image->DefaultColor = 0x123456;
    RecordingCanvas canvas(200, 100);
    image->Draw(canvas, {0, 0, 200, 100});
    EXPECT_GT(CountPixels(canvas.Image(), c.want), 50);
  }
}

TEST(DxfPicture, PenWidthTableWidensPensOfItsColour) {
  for (const char* entry : {"clRed=0.5", "255 = 0.5"}) {
    SCOPED_TRACE(entry);
    auto image = Load(Drawing(Line(0, 0, 100, 0, 1) + Line(0, 50, 100, 50, 3)));
    image->PenWidths = {entry};
    RecordingCanvas canvas(200, 200);
    image->Draw(canvas, {0, 0, 200, 200});
    const int want = int(std::lround(0.5 / (25.4 / 96)));
    bool redWide = false, greenThin = false;
    const auto& calls = canvas.Calls();
    for (std::size_t i = 1; i < calls.size(); ++i) {
      if (calls[i].rfind("Polyline", 0) != 0) continue;
      // The pen width set last before the stroke decides.
      for (std::size_t k = i; k-- > 0;)
        if (calls[k].rfind("SetPenWidth", 0) == 0) {
          const bool wide = calls[k] == "SetPenWidth(" + std::to_string(want) + ")";
          for (std::size_t j = k; j-- > 0;)
            if (calls[j].rfind("SetPenColor", 0) == 0) {
              if (calls[j].find("0000ff") != std::string::npos || calls[j].find("0000FF") != std::string::npos)
                redWide = redWide || wide;
              else
                greenThin = greenThin || !wide;
              break;
            }
          break;
        }
    }
    EXPECT_TRUE(redWide);
    EXPECT_TRUE(greenThin);
  }
}

std::string Corners(const char* kind, int flags) {
  std::string s = Pair(0, kind) + Pair(8, "0") + Pair(62, "1");
  const double xs[] = {0, 100, 0, 100}, ys[] = {0, 0, 100, 100};
  for (int i = 0; i < 4; ++i)
    s += Pair(10 + i, Num(xs[i])) + Pair(20 + i, Num(ys[i])) + Pair(30 + i, "0");
  if (flags) s += Pair(70, std::to_string(flags));
  return s;
}

// A solid's corners 1, 2, 3, 4 are filled as the polygon 1, 2, 4, 3; a 3D face hides the edges
// its flags name (5: the first and third).
TEST(DxfPicture, SolidsAndFacesFollowTheirCornerOrderAndEdgeFlags) {
  {
    auto image = Load(Drawing(Corners("SOLID", 0)));
    image->SetIsWithoutBorder(true);
    RecordingCanvas canvas(101, 101);
    image->Draw(canvas, {0, 0, 101, 101});
    int polygons = 0;
    for (const std::string& c : canvas.Calls())
      if (c.rfind("Polygon", 0) == 0) {
        ++polygons;
        EXPECT_EQ(c, "Polygon(0,100 100,100 100,0 0,0)");
      }
    EXPECT_EQ(polygons, 1);
  }
  {
    auto image = Load(Drawing(Corners("3DFACE", 5)));
    image->SetIsWithoutBorder(true);
    RecordingCanvas canvas(101, 101);
    image->Draw(canvas, {0, 0, 101, 101});
    std::vector<std::string> edges;
    for (const std::string& c : canvas.Calls())
      if (c.rfind("Polyline", 0) == 0) edges.push_back(c);
    // Edges 2 (corner 2 to 3) and 4 (corner 4 to 1) remain.
    EXPECT_EQ(edges, (std::vector<std::string>{"Polyline(100,100 0,0)", "Polyline(100,0 0,100)"}));
  }
}

TEST(DxfPicture, PointsAreHiddenUnlessThePointModeIsZero) {
  auto point = [](int x) {
    return Pair(0, "POINT") + Pair(8, "0") + Pair(62, "1") + Pair(10, std::to_string(x)) + Pair(20, "50");
  };
  // Points and lines by turns: each entity is told apart by its own class.
  const std::string entities = point(50) + Line(0, 0, 100, 0, 3) + point(30) + point(70) +
                               Line(0, 100, 100, 100, 3);
  for (int mode : {0, 3}) {
    SCOPED_TRACE(mode);
    auto image = Load(Drawing(entities, Pair(9, "$PDMODE") + Pair(70, std::to_string(mode))));
    RecordingCanvas canvas(100, 100);
    image->Draw(canvas, {0, 0, 100, 100});
    EXPECT_EQ(CountPixels(canvas.Image(), kColorRed), mode == 0 ? 3 : 0);
    EXPECT_GT(CountPixels(canvas.Image(), MakeColorRef(0, 255, 0)), 150);
  }
}

TEST(DxfPicture, BlockReferencesOffTheCanvasAreNotExpanded) {
  const std::string blocks = Pair(0, "SECTION") + Pair(2, "BLOCKS") + Pair(0, "BLOCK") + Pair(8, "0") +
                             Pair(2, "B") + Pair(70, "0") + Pair(10, "0") + Pair(20, "0") +
                             Line(0, 0, 10, 0, 1) + Pair(0, "ENDBLK") + Pair(0, "ENDSEC");
  auto insert = [](double x) {
    return Pair(0, "INSERT") + Pair(8, "0") + Pair(2, "B") + Pair(10, Num(x)) + Pair(20, "0");
  };
  const std::string text = blocks + Pair(0, "SECTION") + Pair(2, "ENTITIES") + insert(0) +
                           insert(1000) + Pair(0, "ENDSEC") + Pair(0, "EOF");
  auto image = Load(text);
  image->SetDrawingBox({0, 10, 0, 20, -10, 0});  // only the first reference is on the canvas
  RecordingCanvas canvas(100, 100);
  image->Draw(canvas, {0, 0, 100, 100});
  int strokes = 0;
  for (const std::string& c : canvas.Calls()) strokes += c.rfind("Polyline", 0) == 0;
  EXPECT_EQ(strokes, 1);
}

TEST(DxfPicture, ViewRotationAndImages) {
  auto image = Load(Drawing(Line(0, 0, 100, 50)));
  image->Rotate(axisZ, 90);
  EXPECT_TRUE(image->ShowImages);
  image->Rotate(axisZ, 45);
  EXPECT_FALSE(image->ShowImages);
  image->SetShowImages(true);
  image->Rotate(axisX, 10);
  EXPECT_FALSE(image->ShowImages);
  EXPECT_TRUE(image->GetIsDrawingRotated());
  image->RotToView(vdTop);
  RecordingCanvas canvas(50, 50);
  image->Draw(canvas, {0, 0, 50, 50});
  EXPECT_NEAR(image->GetCurrentLayout()->ZRotation, 0, 1e-9);
  EXPECT_FALSE(image->GetIsDrawingRotated());
  image->RotDefault();
  EXPECT_DOUBLE_EQ(image->GetConverter()->ViewDirection.Z, 1);
}

// Snap cells cover the pixels of the rectangle last drawn into, one cell a pixel counted from
// its corner: before any draw there are none; the same picture drawn at the same size into a
// rectangle moved on a larger canvas gives its two line ends in the same cells.
TEST(DxfPicture, SnapCellsCoverTheRectangleLastDrawnInto) {
  auto image = Load(Drawing(Line(0, 0, 100, 50)));
  image->SetObjectSnapMode(osEndPt);
  EXPECT_EQ(image->GetSnapData({1, 1}), nullptr);
  struct Cell {
    CanvasPoint at;
    TFPoint point;
  };
  auto endCells = [&](int canvasSize, const CanvasRect& rect) {
    RecordingCanvas canvas(canvasSize, canvasSize);
    image->Draw(canvas, rect);
    image->SetObjectSnapMode(osEndPt);
    std::vector<Cell> cells;
    for (int y = 0; y <= canvasSize + 1; ++y)
      for (int x = 0; x <= canvasSize + 1; ++x)
        if (const TSnapData* d = image->GetSnapData({x, y})) {
          EXPECT_EQ(d->Kind, osEndPt);
          cells.push_back({{x, y}, d->Point});
        }
    return cells;
  };
  const std::vector<Cell> atCorner = endCells(50, {0, 0, 50, 50});
  const std::vector<Cell> moved = endCells(80, {20, 10, 70, 60});
  ASSERT_EQ(atCorner.size(), 2u);
  ASSERT_EQ(moved.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(moved[i].at, atCorner[i].at);
    EXPECT_EQ(moved[i].point.X, atCorner[i].point.X);
    EXPECT_EQ(moved[i].point.Y, atCorner[i].point.Y);
  }
  EXPECT_NE(atCorner[0].point.X, atCorner[1].point.X);
  image->SetObjectSnapMode(osNone);
  EXPECT_EQ(image->GetSnapData(atCorner[0].at), nullptr);
}

// A viewport clips the model space it shows; a boundary polyline of only two vertices cannot
// enclose anything, so the viewport's rectangle clips instead, and its frame is drawn.
TEST(DxfPicture, ViewportWithTwoVertexBoundaryClipsToItsRectangle) {
  auto image = Load(Drawing(Line(0, 0, 100, 100)));
  image->SetIsWithoutBorder(true);
  RecordingCanvas canvas(100, 100);
  image->Draw(canvas, {0, 0, 100, 100});
  for (int vertices : {2, 4}) {
    SCOPED_TRACE(vertices);
    TzkDXFPolyline boundary;
    for (int i = 0; i < vertices; ++i) {
      auto* v = new TzkDXFVertex;
      v->Point = {double(i % 2 ? 60 : 40), double(i < 2 ? 40 : 60), 0};
      boundary.AddEntity(v);
    }
    TzkDXFViewport vp;
    vp.PaperBox = {10, 90, 0, 50, 20, 0};
    vp.Boundary = &boundary;
    vp.Framed = true;
    canvas.ClearCalls();
    image->DrawViewPort(&vp);
    const std::vector<std::string>& calls = canvas.Calls();
    const bool rectangle = vertices == 2;
    EXPECT_EQ(calls.back(), rectangle ? "SetClipRect(10,10,51,81)" : "SetClipRect(40,40,61,61)");
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.rfind("Polyline", 0) == 0; }),
              rectangle ? 1 : 0);
    canvas.ClearCalls();
    image->EnterViewport(&vp);  // the model has drawn through it: the clip in force before returns
    EXPECT_EQ(canvas.Calls().front(), "SetClipRect(none)");
  }
}

TEST(RotateBitmap, QuarterTurnsMovePixelsAndOtherAnglesOnlyConvert) {
  // A 3 × 2 picture of distinct colours, 8 bits per pixel with a grey palette.
  auto make = [] {
    TzkBitmap b;
    b.PixelFormat = pf8bit;
    b.Width = 3;
    b.Height = 2;
    b.Update();
    std::vector<std::uint8_t> palette;
    for (int i = 0; i < 256; ++i) palette.insert(palette.end(), {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0});
    b.SetColors(palette);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) b.GetScanLine(y)[x] = std::uint8_t(10 * (3 * y + x + 1));
    return b;
  };
  auto grey = [](const TzkBitmap& b0, int x, int y) {
    TzkBitmap& b = const_cast<TzkBitmap&>(b0);
    return int(b.GetScanLine(y)[3 * x]);
  };
  struct Case {
    double angle;
    int w, h;
    std::vector<int> rows;  // grey values row by row
  };
  const Case cases[] = {
      {90, 2, 3, {40, 10, 50, 20, 60, 30}},
      {-90, 2, 3, {30, 60, 20, 50, 10, 40}},
      {180, 3, 2, {60, 50, 40, 30, 20, 10}},
      {45, 3, 2, {10, 20, 30, 40, 50, 60}},
      // Brought into a turn by counting the turns (a million turns back: a quarter turn), and
      // an angle so far out that no turn changes it ends all the same (it turned for ever).
      {-360e6 + 90, 2, 3, {40, 10, 50, 20, 60, 30}},
      {-1e20, 3, 2, {10, 20, 30, 40, 50, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    TzkBitmap b = make();
    RotateBitmap(b, c.angle, 0);
    EXPECT_EQ(b.PixelFormat, pf24bit);
    ASSERT_EQ(b.GetWidth(), c.w);
    ASSERT_EQ(b.GetHeight(), c.h);
    std::vector<int> got;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) got.push_back(grey(b, x, y));
    EXPECT_EQ(got, c.rows);
  }
}

TEST(ScanFill, NestedRingsFillOnlyTheRing) {
  const PolygonSet rings = {{{0, 0}, {20, 0}, {20, 20}, {0, 20}}, {{5, 5}, {15, 5}, {15, 15}, {5, 15}}};
  RecordingCanvas canvas(30, 30);
  FillPolygons(canvas, rings, FillRule::EvenOdd, kColorRed, {0, 0, 30, 30});
  EXPECT_EQ(canvas.Image().Pixel(2, 2), kColorRed);
  EXPECT_NE(canvas.Image().Pixel(10, 10), kColorRed);
  EXPECT_EQ(CountPixels(canvas.Image(), kColorRed), 400 - 100);
  RecordingCanvas nonzero(30, 30);
  FillPolygons(nonzero, rings, FillRule::NonZero, kColorRed, {0, 0, 30, 30});
  EXPECT_EQ(CountPixels(nonzero.Image(), kColorRed), 400);
}

struct ScanSpan {
  int y, x0, x1;
  bool operator==(const ScanSpan&) const = default;
};

// The spans between each row's crossings sorted by where they cross: the definition of a
// polygon set's pixels.
std::vector<ScanSpan> ReferenceSpans(const PolygonSet& rings, FillRule rule, const CanvasRect& bounds) {
  std::vector<ScanSpan> spans;
  const std::optional<CanvasRect> box = PolygonBounds(rings);
  if (!box) return spans;
  for (int y = std::max(box->top, bounds.top); y < std::min(box->bottom, bounds.bottom); ++y) {
    const double sy = y + 0.5;
    std::vector<std::pair<double, int>> crossings;
    for (const auto& ring : rings)
      for (std::size_t i = 0; ring.size() >= 2 && i < ring.size(); ++i) {
        const CanvasPoint& p = ring[i];
        const CanvasPoint& q = ring[(i + 1) % ring.size()];
        if (p.y == q.y) continue;
        const CanvasPoint& lo = p.y < q.y ? p : q;
        const CanvasPoint& hi = p.y < q.y ? q : p;
        if (!(lo.y <= sy && sy < hi.y)) continue;
        const double slope = double(hi.x - lo.x) / double(hi.y - lo.y);
        crossings.push_back({lo.x + (sy - lo.y) * slope, q.y > p.y ? 1 : -1});
      }
    std::sort(crossings.begin(), crossings.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    int winding = 0;
    for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
      winding += rule == FillRule::EvenOdd ? 1 : crossings[i].second;
      if (rule == FillRule::EvenOdd ? (winding & 1) == 0 : winding == 0) continue;
      const int a = std::max(int(std::ceil(crossings[i].first - 0.5)), bounds.left);
      const int b = std::min(int(std::ceil(crossings[i + 1].first - 0.5)), bounds.right);
      if (a < b) spans.push_back({y, a, b});
    }
  }
  return spans;
}

// The spans of a polygon set are, row by row from the left, those between the row's crossings
// sorted by where they cross: the definition the scanner keeps while it gathers the crossings
// of many rows at once and sorts them by pixel column, also for sets with far more crossings
// than one gathering holds, and for views that cut the set.
TEST(ScanFill, SpansAreThoseBetweenEachRowsSortedCrossings) {
  std::mt19937 random(5);
  std::uniform_int_distribution<int> x(-20, 700), y(-10, 500), small(0, 12);
  struct Case {
    const char* name;
    int rings, points;
    bool tiny;
  };
  const Case cases[] = {{"a few small rings", 6, 9, true},
                        {"glyph-like rings", 40, 30, true},
                        {"one ring with far more crossings than one gathering", 1, 4000, false},
                        {"many crossing rings", 12, 300, false}};
  const CanvasRect views[] = {{0, 0, 700, 500}, {-50, -50, 1000, 1000}, {130, 70, 400, 260}};
  PolygonScanner scanner;  // kept from case to case, as the renderer keeps it
  for (const Case& c : cases) {
    PolygonSet rings(c.rings);
    for (auto& ring : rings) {
      const CanvasPoint at{x(random), y(random)};
      for (int i = 0; i < c.points; ++i)
        ring.push_back(c.tiny ? CanvasPoint{at.x + small(random), at.y + small(random)}
                              : CanvasPoint{x(random), y(random)});
    }
    std::size_t filled = 0;
    for (FillRule rule : {FillRule::EvenOdd, FillRule::NonZero})
      for (const CanvasRect& view : views) {
        SCOPED_TRACE(std::string(c.name) + (rule == FillRule::EvenOdd ? " even-odd " : " non-zero ") +
                     std::to_string(view.left));
        scanner.Clear();
        for (const auto& ring : rings) scanner.AddRing(ring);
        std::vector<ScanSpan> spans;
        scanner.Scan(rule, view, [&](int sy, int x0, int x1) { spans.push_back({sy, x0, x1}); });
        const std::vector<ScanSpan> expected = ReferenceSpans(rings, rule, view);
        filled += expected.size();
        EXPECT_TRUE(spans == expected) << spans.size() << " spans, expected " << expected.size();
      }
    EXPECT_GT(filled, 0u) << c.name;
  }
}

// The longest runs of a polygon set's rows are its spans joined where they touch, whether the
// set is small enough for the grid of its pixels (glyph-like rings, walks a pixel at a time,
// views that cut wide rings) or scanned by bands; the scanner is kept from set to set, as the
// renderer keeps it, so a grid left unclean would show.
TEST(ScanFill, RunsAreTheSpansJoinedWhereTheyTouch) {
  auto joined = [](const std::vector<ScanSpan>& spans) {
    std::vector<ScanSpan> runs;
    for (const ScanSpan& s : spans) {
      if (!runs.empty() && runs.back().y == s.y && runs.back().x1 == s.x0) runs.back().x1 = s.x1;
      else runs.push_back(s);
    }
    return runs;
  };
  std::mt19937 random(17);
  std::uniform_int_distribution<int> x(-20, 700), y(-10, 500), small(0, 12), step(-1, 1);
  struct Case {
    const char* name;
    int rings, points;
    enum { Tiny, Walk, Wide, Stroke } shape;
  };
  // Walks move a pixel at a time, as glyph rings mapped to small texts do; strokes go up and
  // across by several pixels at once, as glyph stems written as their ends do. Rings of one to
  // seven points (points 0 below) end several to a group of eight points.
  const Case cases[] = {{"a few small rings", 6, 9, Case::Tiny},
                        {"glyph-like rings", 40, 30, Case::Tiny},
                        {"rings of one to seven points", 90, 0, Case::Tiny},
                        {"walks a pixel at a time", 30, 60, Case::Walk},
                        {"rings across the view", 12, 300, Case::Wide},
                        {"upright and level strokes", 30, 41, Case::Stroke}};
  const CanvasRect views[] = {{0, 0, 700, 500}, {-50, -50, 1000, 1000}, {130, 70, 400, 260}};
  PolygonScanner scanner;
  for (int round = 0; round < 4; ++round)
    for (const Case& c : cases) {
      PolygonSet rings(c.rings);
      for (auto& ring : rings) {
        CanvasPoint at{x(random), y(random)};
        const int points = c.points > 0 ? c.points : 1 + small(random) % 7;
        for (int i = 0; i < points; ++i) {
          if (c.shape == Case::Tiny) ring.push_back({at.x + small(random), at.y + small(random)});
          if (c.shape == Case::Wide) ring.push_back({x(random), y(random)});
          if (c.shape == Case::Walk) {
            at = {at.x + step(random), at.y + step(random)};
            ring.push_back(at);
          }
          if (c.shape == Case::Stroke) {
            if (i % 2) at.y += small(random) - 6;
            else at.x += step(random);
            ring.push_back(at);
          }
        }
      }
      std::size_t filled = 0;
      for (FillRule rule : {FillRule::EvenOdd, FillRule::NonZero})
        for (const CanvasRect& view : views) {
          SCOPED_TRACE(std::string(c.name) + (rule == FillRule::EvenOdd ? " even-odd " : " non-zero ") +
                       std::to_string(view.left) + " round " + std::to_string(round));
          scanner.Clear();
          // Two rings in three are made in the scanner's buffer, as a text's glyphs are: one on
          // its own, the other with the rest of its kind, all added at once.
          std::vector<CanvasPoint> batch;
          std::vector<std::size_t> batchEnds;
          for (std::size_t k = 0; k < rings.size(); ++k) {
            if (k % 3 == 0) {
              scanner.AddRing(rings[k]);
            } else if (k % 3 == 1) {
              std::copy(rings[k].begin(), rings[k].end(), scanner.RingBuffer(rings[k].size()));
              scanner.AddBufferedRing(rings[k].size());
            } else {
              batch.insert(batch.end(), rings[k].begin(), rings[k].end());
              batchEnds.push_back(batch.size());
            }
          }
          std::copy(batch.begin(), batch.end(), scanner.RingBuffer(batch.size()));
          scanner.AddBufferedRings(batch.size(), batchEnds);
          std::vector<ScanSpan> runs;
          scanner.ScanRuns(rule, view, [&](int sy, int x0, int x1) { runs.push_back({sy, x0, x1}); });
          const std::vector<ScanSpan> expected = joined(ReferenceSpans(rings, rule, view));
          filled += expected.size();
          EXPECT_TRUE(runs == expected) << runs.size() << " runs, expected " << expected.size();
        }
      EXPECT_GT(filled, 0u) << c.name;
    }
}

TEST(DxfPictureCorpus, EveryRealDrawingRendersWithInk) {
  const char* dir = std::getenv("ORVEL_TESTDATA");
  if (!dir) ORVEL_SKIP_OR_FAIL("ORVEL_TESTDATA (the shared test data folder) is not set");
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string ext = entry.path().extension().string();
    for (char& ch : ext) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    if (ext != ".dxf") continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++files;
    TzkDXFImage image;
    try {
      ASSERT_TRUE(image.LoadFromFile(entry.path().string()));
    } catch (const std::exception& e) {
      // A damaged file may stop the reader; what was read still draws.
      SUCCEED() << e.what();
    }
    RecordingCanvas canvas(320, 240);
    image.Draw(canvas, {0, 0, 320, 240});
    EXPECT_LT(CountPixels(canvas.Image(), kColorWhite), 320 * 240);
  }
  EXPECT_GT(files, 5);
}

// The AVX2 routes of a view (glyph points four at a time, a polyline's extents) draw
// exactly the pixels of their plain twins: real drawings of dense
// polylines, hatches and outline texts, each at its extents and moved by a pixel.
TEST(DxfPictureCorpus, QuickRoutesDrawThePixelsOfThePlainOnes) {
  const char* dir = std::getenv("ORVEL_TESTDATA");
  if (!dir) ORVEL_SKIP_OR_FAIL("ORVEL_TESTDATA (the shared test data folder) is not set");
  struct Restore {
    ~Restore() { Avx2RoutesAllowed() = true; }
  } restore;
  for (const char* name : {"ldwg_example_r14.dxf", "ezdxf_hatches_2.dxf", "ezdxf_mtext_complex_inline_codes.dxf",
                           "acs_sample_AC1009_ascii.dxf", "ldwg_2000_entities-2d.dxf"}) {
    SCOPED_TRACE(name);
    TzkDXFImage image;
    ASSERT_TRUE(image.LoadFromFile((fs::path(dir) / name).string()));
    for (const int shift : {0, 1}) {
      std::vector<RgbImage> drawn;  // plain, then quick
      for (const bool quick : {false, true}) {
        Avx2RoutesAllowed() = quick;
        RecordingCanvas canvas(640, 480);
        image.Draw(canvas, {shift, 0, 640 + shift, 480});
        drawn.push_back(canvas.Image());
      }
      EXPECT_LT(CountPixels(drawn[0], kColorWhite), 640 * 480);
      EXPECT_TRUE(drawn[0] == drawn[1]) << "moved by " << shift;
    }
  }
}

std::string Text(double x, double y, double h, const std::string& s, double rotation,
                 double width, double oblique) {
  return Pair(0, "TEXT") + Pair(8, "0") + Pair(10, Num(x)) + Pair(20, Num(y)) + Pair(40, Num(h)) +
         Pair(1, s) + Pair(50, Num(rotation)) + Pair(41, Num(width)) + Pair(51, Num(oblique));
}

// Glyph outlines are filled through shortcuts (runs of points taken whole where they land on
// one pixel, both coordinates mapped at once); they must put exactly the pixels that mapping
// every point one by one puts, from glyphs a pixel high to glyphs hundreds of pixels high.
TEST(DxfPicture, GlyphOutlineShortcutsFillTheSamePixels) {
  // Rotated, slanted and stretched texts all go through the outlines.
  const std::string ents = Text(0, 0, 10, "Quick brown fox 0123", 30, 1, 0) +
                           Text(5, 40, 4, "@gjy&%", 0, 0.7, 15) +
                           Text(60, 10, 25, "Ag", -75, 1.3, -10) + Line(-5, -20, 140, 70, 3);
  auto image = Load(Drawing(ents));
  TzkContainerOfTextGlyphs& cache = ContainerOfTextGlyphs();
  for (int w : {90, 320, 1300, 2600}) {
    SCOPED_TRACE(w);
    const int h = w * 3 / 4;
    RecordingCanvas fast(w, h);
    image->Draw(fast, {0, 0, w, h});
    // Without their run indexes the glyphs are mapped point by point.
    std::vector<std::pair<TzkGlyph*, std::vector<TzkContourRuns>>> saved;
    for (int i = 0; i < cache.GetCount(); ++i)
      for (auto& g : cache.GetTextGlyph(i)->Glyphs)
        if (g && !g->Runs.empty()) saved.emplace_back(g.get(), std::move(g->Runs));
    for (auto& [g, runs] : saved) g->Runs.clear();
    // A picture of its own: the first one keeps the rows its texts covered.
    RecordingCanvas plain(w, h);
    Load(Drawing(ents))->Draw(plain, {0, 0, w, h});
    for (auto& [g, runs] : saved) g->Runs = std::move(runs);
    if (saved.empty()) ORVEL_SKIP_OR_FAIL("no outline font is installed");
    EXPECT_GT(w * h - CountPixels(plain.Image(), kColorWhite), w / 4);
    EXPECT_TRUE(fast.Image().ToPpm() == plain.Image().ToPpm());
  }
}

// A picture keeps the pixel rows of its outline texts for the next redraw; a redraw at another
// scale, into another canvas size or after other views must fill what a new picture fills.
TEST(DxfPicture, KeptTextRowsFollowTheViewAndTheCanvas) {
  const std::string ents = Text(0, 0, 10, "Ag Ag", 30, 1, 0) + Text(5, 30, 3, "Ag Ag", 0, 0.7, 15) +
                           Line(-5, -20, 100, 50, 3);
  auto image = Load(Drawing(ents));
  struct View {
    int canvasW, canvasH;
    CanvasRect rect;
  };
  const View views[] = {{200, 150, {0, 0, 400, 300}}, {400, 300, {0, 0, 400, 300}},
                        {400, 300, {0, 0, 400, 300}}, {400, 300, {20, 10, 300, 200}},
                        {900, 700, {0, 0, 900, 700}}, {400, 300, {0, 0, 400, 300}}};
  for (const View& v : views) {
    SCOPED_TRACE(std::to_string(v.canvasW) + " " + std::to_string(v.rect.right));
    RecordingCanvas kept(v.canvasW, v.canvasH), fresh(v.canvasW, v.canvasH);
    image->Draw(kept, v.rect);
    Load(Drawing(ents))->Draw(fresh, v.rect);
    if (CountPixels(fresh.Image(), kColorWhite) == v.canvasW * v.canvasH)
      ORVEL_SKIP_OR_FAIL("no outline font is installed");
    EXPECT_TRUE(kept.Image().ToPpm() == fresh.Image().ToPpm());
  }
}

// Views that follow a redraw with much outline text to fill have their texts' rows made ahead,
// on several cores at once, by a walk that draws nothing: each view must show what a new
// picture shows, also where a block puts the same text in the view twice, and where a text
// leaves the view or comes into it.
TEST(DxfPicture, TextRowsMadeAheadFillWhatANewPictureFills) {
  std::string ents;
  for (int i = 0; i < 40; ++i)
    ents += Text(i % 5 * 60, i / 5 * 25, 6 + i % 4, "Quick brown fox jumps 0123456789", 10 + i * 7, 1.1, 5);
  const std::string blocks = Pair(0, "SECTION") + Pair(2, "BLOCKS") + Pair(0, "BLOCK") + Pair(8, "0") +
                             Pair(2, "B") + Pair(70, "0") + Pair(10, "0") + Pair(20, "0") +
                             Text(0, 0, 8, "Block text @gjy", 20, 0.8, 0) + Pair(0, "ENDBLK") + Pair(0, "ENDSEC");
  auto insert = [](double x, double y) {
    return Pair(0, "INSERT") + Pair(8, "0") + Pair(2, "B") + Pair(10, Num(x)) + Pair(20, Num(y));
  };
  ents += insert(20, -30) + insert(150, -40);
  const std::string text = blocks + Pair(0, "SECTION") + Pair(2, "ENTITIES") + ents + Pair(0, "ENDSEC") +
                           Pair(0, "EOF");
  auto image = Load(text);
  constexpr int kW = 1200, kH = 900;
  const CanvasRect views[] = {{0, 0, kW, kH},         {1, 0, kW + 1, kH},           {0, 0, kW, kH},
                              {-300, -200, 1500, 1100}, {200, 100, 900, 600},       {2, 3, kW + 2, kH + 3},
                              {-2400, -1800, 3600, 2700}, {600, 450, 1800, 1350}};
  for (const CanvasRect& v : views) {
    SCOPED_TRACE(std::to_string(v.left) + " " + std::to_string(v.top) + " " + std::to_string(v.right));
    RecordingCanvas kept(kW, kH), fresh(kW, kH);
    image->Draw(kept, v);
    Load(text)->Draw(fresh, v);
    if (CountPixels(fresh.Image(), kColorWhite) == kW * kH) ORVEL_SKIP_OR_FAIL("no outline font is installed");
    EXPECT_TRUE(kept.Image().ToPpm() == fresh.Image().ToPpm());
  }
}

// Dense polylines are thinned a block at a time where their points pile up on one pixel; the
// points kept are those the point-by-point rule keeps (drop a point within a pixel of the
// last two kept; a point on the pixel of the one before it at an odd place moves right).
TEST(DxfPicture, DensePolylinesThinAsPointByPoint) {
  TzkDXFImage image;
  image.Iterate.Matrix = StdMat({3.7, -3.7, 1}, {100.25, 80.5, 0});
  std::mt19937 random(38);
  std::uniform_real_distribution<double> jitter(-0.02, 0.02);
  std::vector<std::vector<TFPoint>> lists;
  std::vector<TFPoint> list;
  // Tight loops about a point, long jumps between them, and a slow walk.
  for (int loop = 0; loop < 6; ++loop)
    for (int i = 0; i < 3000; ++i) {
      const double a = i * 0.01;
      list.push_back({loop * 2.5 + 0.05 * std::cos(a), 0.05 * std::sin(a) + jitter(random), 0});
    }
  lists.push_back(list);
  list.clear();
  double x = 0, y = 0;
  for (int i = 0; i < 20000; ++i) {
    x += jitter(random);
    y += jitter(random) + 0.001;
    list.push_back({x, y, 0});
  }
  lists.push_back(list);
  // All on one pixel, and the same with one point far off beyond either corner of its extent,
  // at its end or amid it.
  list.clear();
  for (int i = 0; i < 5000; ++i) list.push_back({10 + jitter(random), 7 + jitter(random), jitter(random)});
  lists.push_back(list);
  std::vector<TFPoint> far = list;
  far.push_back({30, 20, 0});
  lists.push_back(far);
  far = list;
  far.insert(far.begin() + 2500, TFPoint{-10, -5, 0});
  lists.push_back(far);
  for (const auto& points : lists) {
    std::vector<CanvasPoint> expected;
    CanvasPoint before;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const CanvasPoint mapped = image.GetPoint(points[i]);
      CanvasPoint d = mapped;
      if ((i & 1) && d == before) d.x += 1;
      before = mapped;
      const std::size_t n = expected.size();
      if (n >= 2 && std::abs(d.x - expected[n - 1].x) < 2 && std::abs(d.y - expected[n - 1].y) < 2 &&
          std::abs(d.x - expected[n - 2].x) <= 1 && std::abs(d.y - expected[n - 2].y) <= 1)
        continue;
      expected.push_back(d);
    }
    EXPECT_GT(expected.size(), 1u);
    // Without the list's extent, and with it (a list wholly on one pixel is passed over at once).
    TzkPointsExtent extent{points.front(), points.front()};
    for (const TFPoint& p : points) {
      extent.Lo = {std::min(extent.Lo.X, p.X), std::min(extent.Lo.Y, p.Y), std::min(extent.Lo.Z, p.Z)};
      extent.Hi = {std::max(extent.Hi.X, p.X), std::max(extent.Hi.Y, p.Y), std::max(extent.Hi.Z, p.Z)};
    }
    const TzkPointsExtent* extents[] = {nullptr, &extent};
    for (const TzkPointsExtent* e : extents) {
      image.CreateIntList(points, e);
      EXPECT_TRUE(image.ScreenPoints == expected) << points.size() << (e ? " with extent" : "");
    }
  }
}

// A polyline's extent is found once from its drawn points, exactly, and again after it is
// loaded anew; a short list has none.
TEST(DxfPicture, PolylineExtentIsThatOfItsDrawnPoints) {
  for (int vertices : {3, 40, 400}) {
    std::string e = Pair(0, "LWPOLYLINE") + Pair(8, "0") + Pair(90, std::to_string(vertices));
    for (int i = 0; i < vertices; ++i)
      e += Pair(10, Num(i * 0.37 - std::sin(i))) + Pair(20, Num(std::cos(i * 1.3) * 5)) + Pair(42, i % 3 ? "0.4" : "0");
    auto image = Load(Drawing(e));
    TzkDXFPolyline* poly = nullptr;
    TzkDXFConverter* converter = image->GetConverter();
    for (int i = 0; i < converter->GetCount(csEntities) && !poly; ++i)
      poly = dynamic_cast<TzkDXFPolyline*>(converter->GetEntity(i));
    ASSERT_TRUE(poly) << vertices;
    for (int load = 0; load < 2; ++load) {
      const std::vector<TFPoint>& points = poly->DottedPoints();
      const TzkPointsExtent* extent = poly->DottedExtent();
      if (points.size() < 64) {
        EXPECT_EQ(extent, nullptr) << vertices;
        continue;
      }
      ASSERT_TRUE(extent) << vertices;
      for (auto [coordinate, lo, hi] :
           {std::tuple{&TFPoint::X, extent->Lo.X, extent->Hi.X}, std::tuple{&TFPoint::Y, extent->Lo.Y, extent->Hi.Y}}) {
        const auto [least, greatest] = std::minmax_element(points.begin(), points.end(), [&](const TFPoint& a, const TFPoint& b) {
          return a.*coordinate < b.*coordinate;
        });
        EXPECT_EQ(lo, (*least).*coordinate) << vertices;
        EXPECT_EQ(hi, (*greatest).*coordinate) << vertices;
      }
      // Loaded again after its vertices move, it measures them anew.
      for (TzkDXFVertex* v : poly->Vertexes) v->Point.X += 100;
      poly->Loaded(converter);
    }
  }
}

// A polygon mesh is drawn as its rows, then its columns, each closed back to its first vertex
// where the mesh is closed in that direction.
TEST(DxfPicture, PolygonMeshesDrawRowsThenColumnsClosedAsFlagged) {
  struct Case {
    int flags;
    std::vector<std::string> strokes;
  };
  const Case cases[] = {
      {16, {"Polyline(0,100 50,100 100,100)", "Polyline(0,0 50,0 100,0)", "Polyline(0,100 0,0)",
            "Polyline(50,100 50,0)", "Polyline(100,100 100,0)"}},
      {16 | 1 | 32,
       {"Polyline(0,100 50,100 100,100 0,100)", "Polyline(0,0 50,0 100,0 0,0)", "Polyline(0,100 0,0 0,100)",
        "Polyline(50,100 50,0 50,100)", "Polyline(100,100 100,0 100,100)"}},
  };
  for (const Case& c : cases) {
    std::string e = Pair(0, "POLYLINE") + Pair(8, "0") + Pair(66, "1") + Pair(70, std::to_string(c.flags)) +
                    Pair(71, "2") + Pair(72, "3");
    for (int r = 0; r < 2; ++r)
      for (int k = 0; k < 3; ++k)
        e += Pair(0, "VERTEX") + Pair(8, "0") + Pair(10, Num(k * 50)) + Pair(20, Num(r * 100)) + Pair(70, "64");
    e += Pair(0, "SEQEND");
    auto image = Load(Drawing(e));
    image->SetIsWithoutBorder(true);
    RecordingCanvas canvas(101, 101);
    image->Draw(canvas, {0, 0, 101, 101});
    std::vector<std::string> strokes;
    for (const std::string& call : canvas.Calls())
      if (call.rfind("Polyline", 0) == 0) strokes.push_back(call);
    EXPECT_EQ(strokes, c.strokes) << c.flags;
  }
}

// While SHX fonts are switched on, a text whose style names an SHX font is drawn as that font's
// strokes; otherwise it goes through glyph outlines or plain text output.
TEST(DxfPictureCorpus, ShxStyleTextsAreStrokedWhileShxFontsAreOn) {
  const char* dir = std::getenv("ORVEL_TESTDATA");
  if (!dir) ORVEL_SKIP_OR_FAIL("ORVEL_TESTDATA (the shared test data folder) is not set");
  const std::string saved = sSHXSearchPaths;
  sSHXSearchPaths = dir;
  const std::string text =
      Pair(0, "SECTION") + Pair(2, "TABLES") + Pair(0, "TABLE") + Pair(2, "STYLE") +
      Pair(0, "STYLE") + Pair(2, "S") + Pair(70, "0") + Pair(3, "ezdxf_iso3098.shx") +
      Pair(0, "ENDTAB") + Pair(0, "ENDSEC") +
      Drawing(Pair(0, "TEXT") + Pair(8, "0") + Pair(7, "S") + Pair(10, "0") + Pair(20, "0") +
              Pair(40, "10") + Pair(1, "AB") + Line(0, -5, 30, 15, 3));
  for (bool shx : {true, false}) {
    SCOPED_TRACE(shx);
    bUseSHXFonts = shx;
    auto image = Load(text);
    RecordingCanvas canvas(300, 200);
    image->Draw(canvas, {0, 0, 300, 200});
    long strokes = 0;
    for (const std::string& c : canvas.Calls()) strokes += c.rfind("Polyline", 0) == 0;
    // The frame line is one stroke; the letters add theirs only as SHX strokes.
    if (shx) EXPECT_GT(strokes, 4);
    else EXPECT_EQ(strokes, 1);
  }
  bUseSHXFonts = false;
  sSHXSearchPaths = saved;
}

// Underlined parts of a multi-line text get their line below the glyphs, plain parts none.
TEST(DxfPicture, UnderlinedTextGetsItsLine) {
  for (const char* contents : {"Plain", "\\LUnder\\l"}) {
    SCOPED_TRACE(contents);
    auto image = Load(Drawing(Pair(0, "MTEXT") + Pair(8, "0") + Pair(10, "0") + Pair(20, "0") +
                              Pair(40, "10") + Pair(1, contents)));
    RecordingCanvas canvas(300, 100);
    image->Draw(canvas, {0, 0, 300, 100});
    long strokes = 0;
    for (const std::string& c : canvas.Calls()) strokes += c.rfind("Polyline", 0) == 0;
    EXPECT_EQ(strokes, contents[0] == 'P' ? 0 : 1);
  }
}

// Real drawings drawn without their texts (whose look depends on the installed fonts) match the
// pictures kept beside the tests pixel for pixel.
TEST(DxfPictureCorpus, GoldenPictures) {
  const char* dir = std::getenv("ORVEL_TESTDATA");
  if (!dir) ORVEL_SKIP_OR_FAIL("ORVEL_TESTDATA (the shared test data folder) is not set");
  const std::pair<const char*, const char*> cases[] = {
      {"ezdxf_POLI-ALL210_12.DXF", "poli_all.ppm"},
      {"ldwg_2000_entities-2d.dxf", "entities_2d.ppm"},
  };
  for (const auto& [drawing, golden] : cases) {
    SCOPED_TRACE(drawing);
    TzkDXFImage image;
    ASSERT_TRUE(image.LoadFromFile((fs::path(dir) / drawing).string()));
    image.SetTextVisible(false);
    RecordingCanvas canvas(200, 150);
    image.Draw(canvas, {0, 0, 200, 150});
    const fs::path expected = fs::path(ORVEL_FIXTURES) / "importdwg" / golden;
    std::FILE* in = std::fopen(expected.c_str(), "rb");
    ASSERT_NE(in, nullptr) << expected;
    std::string bytes;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;) bytes.append(buf, n);
    std::fclose(in);
    const std::string actual = canvas.Image().ToPpm();
    if (actual != bytes) {
      const fs::path out = fs::temp_directory_path() / (std::string("actual_") + golden);
      canvas.Image().WritePpm(out.string());
      ADD_FAILURE() << "differs from " << expected << "; this drawing is in " << out;
    }
  }
}

}  // namespace image_render_test
}  // namespace orvel
