// The Qt canvas against the headless one: the same table of calls paints the same pixels on a
// QImage as in the headless picture (rectangles filled in bulk as one by one, the whole picture
// filled as a part of it), XOR text drawn twice erases itself, and Windows-style file filters
// become Qt name filters.
#include "platform/qt/QImageCanvas.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "platform/Encoding.h"
#include "platform/headless/RecordingCanvas.h"
#include "platform/qt/QtUi.h"

namespace orvel {
namespace q_image_canvas_test {

// A QApplication, not only a QGuiApplication: the widget tests of this program run in the same
// process, in any order, and take the application object whichever test made it.
void EnsureGuiApp() {
  static int argc = 1;
  static char name[] = "test_platform";
  static char* argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QApplication(argc, argv);
}

struct Drawing {
  const char* name;
  std::function<void(Canvas&)> draw;
};

const Drawing kDrawings[] = {
    {"lines in every direction",
     [](Canvas& c) {
       c.SetPenColor(kColorRed);
       for (int a = 0; a < 16; ++a) {
         c.MoveTo(40, 30);
         c.LineTo(40 + (a * 7) % 33 - 16, 30 + (a * 11) % 29 - 14);
       }
     }},
    {"dash styles",
     [](Canvas& c) {
       const PenStyle styles[] = {PenStyle::Dash, PenStyle::Dot, PenStyle::DashDot,
                                  PenStyle::DashDotDot};
       for (int i = 0; i < 4; ++i) {
         c.SetPenStyle(styles[i]);
         c.MoveTo(2, 5 + 10 * i);
         c.LineTo(75, 9 + 10 * i);
       }
     }},
    {"wide xor polyline over fill",
     [](Canvas& c) {
       c.FillRect({10, 10, 60, 50}, MakeColorRef(0, 128, 0));
       c.SetPenMode(PenMode::Xor);
       c.SetPenWidth(2);
       c.SetPenColor(MakeColorRef(255, 105, 180));
       const CanvasPoint pts[] = {{5, 5}, {70, 20}, {30, 55}, {5, 5}};
       c.Polyline(pts);
     }},
    {"arcs, ellipses and polygon",
     [](Canvas& c) {
       c.SetBrush(MakeColorRef(200, 200, 0), BrushStyle::Solid);
       c.Ellipse(3, 3, 30, 25);
       c.Arc(20, 10, 78, 58, 78, 34, 20, 10);
       c.SetPenMode(PenMode::NotXor);
       const CanvasPoint tri[] = {{40, 5}, {75, 50}, {10, 55}};
       c.Polygon(tri);
     }},
    {"rectangles in bulk, some off the canvas and cut by the clip",
     [](Canvas& c) {
       const CanvasRect rects[] = {{2, 2, 9, 4},    {8, 3, 30, 4},   {-5, 40, 12, 70},
                                   {70, 50, 95, 59}, {30, 30, 30, 40}, {20, 25, 60, 27}};
       c.FillRects(rects, MakeColorRef(0, 0, 200));
       c.SetClipRect(CanvasRect{15, 20, 45, 45});
       c.FillRects(rects, MakeColorRef(200, 0, 0));
       c.SetClipRect(std::nullopt);
     }},
    {"the whole picture filled, beyond its edges, then under a clip and past it",
     [](Canvas& c) {
       c.FillRect({0, 0, 80, 60}, MakeColorRef(0, 90, 0));
       c.FillRect({-5, -5, 100, 100}, MakeColorRef(0, 0, 90));
       c.SetClipRect(CanvasRect{10, 10, 50, 40});
       c.FillRect({0, 0, 80, 60}, MakeColorRef(90, 0, 0));
       c.SetClipRect(CanvasRect{-10, -10, 90, 70});
       c.FillRect({0, 0, 80, 59}, MakeColorRef(90, 90, 0));
       c.SetClipRect(std::nullopt);
     }},
    {"clip and pixels",
     [](Canvas& c) {
       c.SetClipRect(CanvasRect{10, 10, 50, 40});
       c.MoveTo(0, 0);
       c.LineTo(80, 60);
       c.SetPixel(11, 12, kColorRed);
       c.SetPixel(5, 5, kColorRed);
       c.SetClipRect(std::nullopt);
       c.SetPixel(6, 6, kColorRed);
     }},
};

TEST(QImageCanvas, PaintsTheSamePixelsAsTheHeadlessCanvas) {
  for (const auto& d : kDrawings) {
    RecordingCanvas headless(80, 60);
    QImage image(80, 60, QImage::Format_RGB32);
    image.fill(QColor(255, 255, 255));
    QImageCanvas qt(&image);
    d.draw(headless);
    d.draw(qt);
    int differing = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 80; ++x) {
        const QRgb q = image.pixel(x, y);
        if (MakeColorRef(qRed(q), qGreen(q), qBlue(q)) != headless.Image().Pixel(x, y)) ++differing;
      }
    EXPECT_EQ(differing, 0) << d.name;
  }
}

// A solid one-pixel pen copying its colour lights the pixels an XOR pen lights on black (an
// outline that never crosses itself paints each pixel once): segments in every direction, cut
// by the canvas and by a clip, ending on their edges or just past them, far off it, and a
// closed outline.
TEST(QImageCanvas, SolidLinesPaintThePixelsAnXorPenPaintsOnBlack) {
  struct Case {
    std::vector<CanvasPoint> points;
    std::optional<CanvasRect> clip;
  };
  std::vector<Case> cases;
  for (int a = 0; a < 24; ++a) {
    const CanvasPoint from{40 + (a * 5) % 7 - 3, 30 + (a * 3) % 5 - 2};
    const CanvasPoint to{40 + (a * 37) % 150 - 75, 30 + (a * 23) % 110 - 55};
    cases.push_back({{from, to}, std::nullopt});
    cases.push_back({{to, from}, CanvasRect{12, 9, 61, 47}});
  }
  cases.push_back({{{-2000000000, 31}, {2000000000, 29}}, std::nullopt});
  cases.push_back({{{79, -5}, {79, 64}}, CanvasRect{70, 0, 80, 59}});
  cases.push_back({{{58, 0}, {66, 59}}, CanvasRect{12, 9, 61, 47}});   // steep, over the right edge
  cases.push_back({{{0, 44}, {79, 50}}, CanvasRect{12, 9, 61, 47}});   // shallow, over the bottom
  cases.push_back({{{14, 0}, {6, 59}}, CanvasRect{12, 9, 61, 47}});    // steep, over the left edge
  cases.push_back({{{79, 12}, {0, 6}}, CanvasRect{12, 9, 61, 47}});    // shallow, over the top
  // Fans to every pixel on and just beyond the edges of the clip and of the canvas, both ways,
  // from the middle and glancing along the edge from a row or column inside (a shallow line's
  // last steps stay on its end's row).
  const std::optional<CanvasRect> fanClips[] = {CanvasRect{12, 9, 61, 47}, std::nullopt};
  for (const auto& clip : fanClips) {
    const CanvasRect r = clip.value_or(CanvasRect{0, 0, 80, 60});
    const CanvasPoint center{(r.left + r.right) / 2, (r.top + r.bottom) / 2 + 1};
    for (int grow = 0; grow <= 1; ++grow) {
      const int l = r.left - grow, t = r.top - grow, rr = r.right - 1 + grow, b = r.bottom - 1 + grow;
      auto fan = [&](CanvasPoint end, CanvasPoint inward, CanvasPoint along) {
        const CanvasPoint starts[] = {center,
                                      {end.x + inward.x + along.x, end.y + inward.y + along.y},
                                      {end.x + inward.x - along.x, end.y + inward.y - along.y}};
        for (const CanvasPoint& from : starts) {
          cases.push_back({{from, end}, clip});
          cases.push_back({{end, from}, clip});
        }
      };
      for (int x = l; x <= rr; ++x) {
        fan({x, t}, {0, 1}, {20, 0});
        fan({x, b}, {0, -1}, {20, 0});
      }
      for (int y = t + 1; y < b; ++y) {
        fan({l, y}, {1, 0}, {0, 20});
        fan({rr, y}, {-1, 0}, {0, 20});
      }
    }
  }
  cases.push_back({{{3, 3}, {3, 3}}, std::nullopt});
  cases.push_back({{{5, 5}, {70, 12}, {60, 55}, {8, 40}}, std::nullopt});
  for (const Case& c : cases) {
    auto paint = [&](PenMode mode) {
      QImage image(80, 60, QImage::Format_RGB32);
      image.fill(QColor(0, 0, 0));
      QImageCanvas canvas(&image);
      canvas.SetPenColor(MakeColorRef(255, 105, 180));
      canvas.SetPenMode(mode);
      canvas.SetClipRect(c.clip);
      if (c.points.size() > 3) {
        canvas.SetBrush(0, BrushStyle::Clear);
        canvas.Polygon(c.points);
      } else {
        canvas.Polyline(c.points);
      }
      return image;
    };
    const QImage copied = paint(PenMode::Copy), xored = paint(PenMode::Xor);
    EXPECT_TRUE(copied == xored) << c.points.front().x << "," << c.points.front().y << " to "
                                 << c.points.back().x << "," << c.points.back().y;
  }
}

// Lines from far off the canvas light, in each column they cross, the row their exact slope
// rounds to (an exact half going up), however long the product of steps and rise grows.
TEST(QImageCanvas, FarLinesLightTheRowsTheirSlopeRoundsTo) {
  struct Far {
    CanvasPoint from, to;
  };
  const Far lines[] = {
      {{-1000000000, -1000000000 + 31}, {1000000000, 999999999}},
      {{-1000000000, -500000000 + 30}, {1000000000, 500000000 + 30}},
      {{-1000000000, 500000000 + 30}, {1000000000, -500000000 + 30}},
      {{-2000000000, -1000000000 + 40}, {2000000000, 1000000000 + 40}},
      {{-300000000, 300000000 + 20}, {1700000000, -1700000000 + 20}},
      {{2000000000, 1000000030}, {-2000000000, -999999970}},
      {{-2147483647 - 1, -2147483647 + 9}, {2147483647, 2147483647}},
  };
  for (const Far& f : lines) {
    QImage image(80, 60, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 0));
    QImageCanvas canvas(&image);
    canvas.SetPenColor(kColorWhite);
    const CanvasPoint pts[] = {f.from, f.to};
    canvas.Polyline(pts);
    const __int128 n = std::abs(std::int64_t{f.to.x} - f.from.x);
    const __int128 rise = std::int64_t{f.to.y} - f.from.y;
    const int sx = f.to.x >= f.from.x ? 1 : -1;
    int lit = 0, expected = 0;
    for (int x = 0; x < 80; ++x) {
      const __int128 i = (__int128{x} - f.from.x) * sx;  // steps from the start
      const __int128 up = rise < 0 ? 1 : 0;
      const __int128 offset = (2 * i * (rise < 0 ? -rise : rise) + n - 1 + up) / (2 * n);
      const __int128 y = f.from.y + (rise < 0 ? -offset : offset);
      if (y >= 0 && y < 60) {
        ++expected;
        EXPECT_EQ(image.pixel(x, int(y)), qRgb(255, 255, 255)) << f.from.x << " column " << x;
      }
      for (int r = 0; r < 60; ++r) lit += image.pixel(x, r) == qRgb(255, 255, 255);
    }
    EXPECT_EQ(lit, expected) << f.from.x;
    EXPECT_GT(expected, 0) << f.from.x;
  }
}

// A filled rectangle paints exactly its pixels inside the clip, whatever its width and where
// its row starts: every width up to 27 at four starts, cut by a clip or not.
TEST(QImageCanvas, FilledRectanglesPaintExactlyTheirPixels) {
  const std::optional<CanvasRect> clips[] = {std::nullopt, CanvasRect{7, 2, 23, 5}};
  for (const auto& clip : clips)
    for (int left = 0; left < 4; ++left)
      for (int width = 0; width <= 27; ++width) {
        QImage image(40, 6, QImage::Format_RGB32);
        image.fill(QColor(255, 255, 255));
        QImageCanvas canvas(&image);
        canvas.SetClipRect(clip);
        const CanvasRect rect{left + 1, 1, left + 1 + width, 4};
        canvas.FillRect(rect, MakeColorRef(10, 20, 30));
        int wrong = 0;
        for (int y = 0; y < 6; ++y)
          for (int x = 0; x < 40; ++x) {
            bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
            if (clip) inside = inside && x >= clip->left && x < clip->right && y >= clip->top && y < clip->bottom;
            wrong += image.pixel(x, y) != (inside ? qRgb(10, 20, 30) : qRgb(255, 255, 255));
          }
        EXPECT_EQ(wrong, 0) << "left " << rect.left << " width " << width << (clip ? " clipped" : "");
      }
}

// A filled polygon lights the pixels whose row crosses its edges an odd number of times at or
// left of the pixel (even-odd, a crossing at x = ax + (y - ay)·dx / dy), each pixel tested on
// its own: solids of four corners, concave and crossing outlines, rings of more corners than
// fit on the stack, parts off the canvas, with and without a clip.
TEST(QImageCanvas, FilledPolygonsLightThePixelsTheirEdgesEnclose) {
  std::vector<std::vector<CanvasPoint>> shapes = {
      {{5, 5}, {30, 8}, {12, 40}},
      {{10, 10}, {50, 12}, {10, 30}, {52, 33}},
      {{3, 50}, {20, 2}, {40, 45}, {60, 3}, {77, 55}, {40, 30}},
      {{-20, -10}, {100, 20}, {30, 90}},
      {{40, 30}, {40, 30}, {45, 30}, {45, 35}, {40, 35}},
  };
  std::uint32_t seed = 12345;
  auto next = [&seed](int range) {
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 16) % std::uint32_t(range));
  };
  for (int corners : {5, 7, 17, 31, 64}) {
    std::vector<CanvasPoint> ring;
    for (int i = 0; i < corners; ++i) ring.push_back({next(100) - 10, next(80) - 10});
    shapes.push_back(ring);
  }
  std::vector<CanvasPoint> circle;
  for (int i = 0; i < 40; ++i)
    circle.push_back({40 + int(std::lround(25 * std::cos(i * 0.157))), 30 + int(std::lround(22 * std::sin(i * 0.157)))});
  shapes.push_back(circle);
  const std::optional<CanvasRect> clips[] = {std::nullopt, CanvasRect{12, 9, 61, 47}};
  for (const auto& clip : clips)
    for (const auto& shape : shapes) {
      QImage image(80, 60, QImage::Format_RGB32);
      image.fill(QColor(255, 255, 255));
      QImageCanvas canvas(&image);
      canvas.SetClipRect(clip);
      canvas.SetPenStyle(PenStyle::Clear);
      canvas.SetBrush(MakeColorRef(10, 20, 30), BrushStyle::Solid);
      canvas.Polygon(shape);
      int wrong = 0, lit = 0;
      for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 80; ++x) {
          int crossings = 0;
          for (std::size_t i = 0; i < shape.size(); ++i) {
            const CanvasPoint a = shape[i], b = shape[(i + 1) % shape.size()];
            if (a.y == b.y || y < std::min(a.y, b.y) || y >= std::max(a.y, b.y)) continue;
            crossings += a.x + (double(y) - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y) <= x;
          }
          bool inside = crossings % 2 == 1;
          if (clip) inside = inside && x >= clip->left && x < clip->right && y >= clip->top && y < clip->bottom;
          lit += inside;
          wrong += image.pixel(x, y) != (inside ? qRgb(10, 20, 30) : qRgb(255, 255, 255));
        }
      EXPECT_EQ(wrong, 0) << shape.size() << " corners" << (clip ? " clipped" : "");
      EXPECT_GT(lit, 0) << shape.size() << " corners" << (clip ? " clipped" : "");
    }
}

TEST(QImageCanvas, ConvertsOtherFormatsAndKeepsGeometryOnTheImage) {
  QImage image(10, 10, QImage::Format_RGB888);
  image.fill(QColor(255, 255, 255));
  QImageCanvas canvas(&image);
  EXPECT_EQ(image.format(), QImage::Format_RGB32);
  canvas.SetPenColor(kColorRed);
  canvas.MoveTo(1, 1);
  canvas.LineTo(4, 1);
  EXPECT_EQ(image.pixel(3, 1), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(4, 1), qRgb(255, 255, 255));
}

TEST(QImageCanvas, XorTextDrawnTwiceErasesItself) {
  EnsureGuiApp();
  QImage image(120, 40, QImage::Format_RGB32);
  image.fill(QColor(230, 230, 250));
  const QImage before = image.copy();
  QImageCanvas canvas(&image);
  CanvasFont font;
  font.heightPx = 20;
  font.color = MakeColorRef(255, 105, 180);
  canvas.SetFont(font);
  canvas.SetPenMode(PenMode::Xor);
  const std::string text = Utf8ToCp932("寸法 A1");
  canvas.TextOut(4, 4, text);
  EXPECT_NE(image, before);
  canvas.TextOut(4, 4, text);
  EXPECT_EQ(image, before);
  const CanvasPoint extent = canvas.TextExtent(text);
  EXPECT_GT(extent.x, 20);
  EXPECT_GE(extent.y, 20);
}

// Qt reads a filter's patterns from its description's last parentheses, split at blanks: a
// description that shows them otherwise keeps its text and gets Qt's list after it. "*.*" is
// every file, as on Windows (Qt's "*.*" leaves out names without a point).
TEST(QtUi, WindowsFiltersBecomeQtNameFilters) {
  EXPECT_EQ(QtNameFilters("図面ファイル (*.dg4)|*.dg4|すべて|*.*"),
            (QStringList{"図面ファイル (*.dg4)", "すべて (*)"}));
  EXPECT_EQ(QtNameFilters("CUTポスト(*.CUT)|*.CUT"), (QStringList{"CUTポスト(*.CUT)"}));
  EXPECT_EQ(QtNameFilters("画像|*.bmp;*.png"), (QStringList{"画像 (*.bmp *.png)"}));
  EXPECT_EQ(QtNameFilters("ＮＣデータファイル(*.nc;*.ncd)|*.nc;*.ncd|全てのファイル(*.*)|*.*"),
            (QStringList{"ＮＣデータファイル(*.nc;*.ncd) (*.nc *.ncd)", "全てのファイル(*.*) (*)"}));
  EXPECT_TRUE(QtNameFilters("").isEmpty());
}

}  // namespace q_image_canvas_test
}  // namespace orvel
