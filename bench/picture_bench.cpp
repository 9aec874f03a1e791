// picture_bench FILE...: loads each DXF (or DWG, when a picture class reads it) drawing and
// redraws it on a 1920 × 1080 picture zoomed to extents, against drawing the same line
// segments straight with QPainter::drawLines on a QImage of the same size. Prints
// milliseconds per redraw per file (medians of several rounds). A picture keeps what its
// outline texts covered for the next redraw of the same view, so the redraw of a view shifted
// by a pixel each time (nothing kept applies, as after every pan or zoom) is printed beside
// it. Over all files it prints "redraw/drawLines <value>" for the unchanged view and, last,
// "ratio new-view/drawLines <value>".
// links: orvel_importdwg orvel_importmodel orvel_platform_qt orvel_platform Qt6::Gui
// small-size: $ORVEL_TESTDATA/ldwg_2000_entities-2d.dxf
#include <QGuiApplication>
#include <QImage>
#include <QLine>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "importdwg/DxfImage.h"
#include "BenchTiming.h"
#include "SegmentTap.h"
#include "platform/qt/QImageCanvas.h"

using namespace orvel;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kRuns = 5;
constexpr int kRounds = 7;

// Each timed step in a function of its own, so that an instruction count can pick it out
// (valgrind --tool=callgrind --toggle-collect=...).
[[gnu::noinline]] void RedrawNewView(TzkDXFImage& Image, QImage& Target, QImageCanvas& Canvas, int Shift) {
  Target.fill(Qt::white);
  Image.Draw(Canvas, {Shift, 0, kWidth + Shift, kHeight});
}

[[gnu::noinline]] void DrawLinesPlain(QImage& Plain, const std::vector<QLine>& Lines) {
  Plain.fill(Qt::white);
  QPainter p(&Plain);
  p.setPen(QPen(Qt::black, 1));
  p.drawLines(Lines.data(), static_cast<int>(Lines.size()));
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: picture_bench FILE...\n");
    return 2;
  }
  double totalRedraw = 0, totalMoved = 0, totalLines = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string path = argv[i];
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    std::unique_ptr<TzkCADImage> holder = CreateCADImageByExtension(ext);
    auto* image = dynamic_cast<TzkDXFImage*>(holder.get());
    if (!image) {
      std::printf("%s: no picture class reads this kind of file\n", path.c_str());
      continue;
    }
    try {
      if (!image->LoadFromFile(path)) {
        std::printf("%s: cannot be opened\n", path.c_str());
        continue;
      }
    } catch (const std::exception& e) {
      std::printf("%s: %s (drawing what was read)\n", path.c_str(), e.what());
    }
    QImage target(kWidth, kHeight, QImage::Format_RGB32);
    QImageCanvas canvas(&target);
    SegmentTap tap(canvas, true);
    image->Draw(tap, {0, 0, kWidth, kHeight});
    // Both sides clear the image the same way; the picture draws on it without its own fill.
    image->IsShowBackground = false;
    auto redrawOnce = [&] {
      target.fill(Qt::white);
      image->Draw(canvas, {0, 0, kWidth, kHeight});
    };
    redrawOnce();
    const double redraw = MedianMsPerRun(redrawOnce, kRuns, kRounds);
    int shift = 0;
    auto newView = [&] {
      shift ^= 1;
      RedrawNewView(*image, target, canvas, shift);
    };
    const double moved = MedianMsPerRun(newView, kRuns, kRounds);
    QImage plain(kWidth, kHeight, QImage::Format_RGB32);
    auto drawLines = [&] { DrawLinesPlain(plain, tap.lines); };
    drawLines();  // the first painter on an image pays for setting it up
    const double lines = MedianMsPerRun(drawLines, kRuns, kRounds);
    std::printf("%s: redraw %.2f ms (new view %.2f ms), drawLines %.2f ms (%zu segments)\n",
                std::filesystem::path(path).filename().c_str(), redraw, moved, lines,
                tap.lines.size());
    totalRedraw += redraw;
    totalMoved += moved;
    totalLines += lines;
  }
  if (totalLines > 0) std::printf("redraw/drawLines %.2f\n", totalRedraw / totalLines);
  if (totalLines > 0) std::printf("ratio new-view/drawLines %.2f\n", totalMoved / totalLines);
  return 0;
}
