// PDF export: every file written passes qpdf --check; pdfinfo reads the sheet size, pdffonts
// the embedded Japanese font, pdftotext the note texts, and pdftoppm draws the elements where
// the page puts them, with fonts installed or none. The content stream, unpacked by qpdf, shows
// the dash patterns and line widths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>

#include <fontconfig/fontconfig.h>
#include <zlib.h>

#include "../support/FileSizeLimit.h"
#include "../support/MissingTool.h"
#include "OutputTestSupport.h"
#include "output/OutputShapes.h"
#include "output/PdfExport.h"
#include "output/PdfTextFont.h"
#include "document/TitleFrameFile.h"
#include "platform/Warning.h"
#include "document/DocumentTolerance.h"

namespace orvel::test {
namespace pdf_export_test {


class PdfExportTest : public OutputTest {
 protected:
  /// Exports the page and checks the file with qpdf; the path, or empty when qpdf is missing.
  fs::path Export(const std::string& name = "page.pdf") {
    const fs::path out = dir / name;
    EXPECT_TRUE(ExportDrawingPdf(*doc, out.string()));
    if (qpdf.empty()) return out;
    int status = -1;
    const std::string log = RunCommand(qpdf + " --check " + out.string() + " 2>&1", &status);
    EXPECT_EQ(status, 0) << log;
    return out;
  }
  /// The page's content, uncompressed and (as a reader joins the page's content streams) in
  /// one stream.
  std::string Content(const fs::path& pdf) {
    const fs::path plain = dir / "plain.pdf";
    RunCommand(qpdf + " --qdf --coalesce-contents --object-streams=disable " + pdf.string() + " " + plain.string());
    return ReadAll(plain);
  }
  std::int32_t AddNote(const char* sjis, double x, double y, float height = 5) {
    EntityGeometry g;
    g.SetF(0, static_cast<float>(x)), g.SetF(1, static_cast<float>(y)), g.SetF(2, 0), g.SetF(3, height);
    g.SetI(4, doc->AddPoolString(sjis));
    return doc->AddText(kEntityNote, false, g);
  }
  /// A number as the content should have it, by printf's rounding of the thousandths.
  static std::string Thousandths(double v) {
    v = std::clamp(v, -32767.0, 32767.0);
    char text[48];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(std::llround(v * 1000)) / 1000);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
  }
  /// The page's content streams in a file, in the order the page names them, each inflated here.
  struct PageStreams {
    std::vector<std::string> contents;
    bool inflated = true;
    std::string Joined() const {
      std::string all;
      for (const std::string& c : contents) all += c;
      return all;
    }
  };
  static PageStreams ContentOf(const std::string& file) {
    PageStreams page;
    const std::size_t list = file.find("/Contents [");
    if (list == std::string::npos) return {{}, false};
    std::istringstream references(file.substr(list + 11, file.find(']', list) - list - 11));
    int number = 0, generation = 0;
    std::string r;
    while (references >> number >> generation >> r) {
      const std::size_t object = file.find("\n" + std::to_string(number) + " 0 obj\n");
      const std::size_t filter = file.find("/Filter /FlateDecode", object);
      if (object == std::string::npos || filter == std::string::npos) return {{}, false};
      std::size_t at = file.find("stream", filter) + 6;
      while (file[at] == '\r' || file[at] == '\n') ++at;
      // Inflating finds the stream's end.
      z_stream in{};
      if (inflateInit(&in) != Z_OK) return {{}, false};
      in.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(file.data() + at));
      in.avail_in = static_cast<uInt>(file.size() - at);
      std::string content;
      int status = Z_OK;
      while (status == Z_OK) {
        char buf[1 << 16];
        in.next_out = reinterpret_cast<Bytef*>(buf);
        in.avail_out = sizeof buf;
        status = inflate(&in, Z_NO_FLUSH);
        content.append(buf, sizeof buf - in.avail_out);
      }
      page.inflated = page.inflated && status == Z_STREAM_END;
      inflateEnd(&in);
      page.contents.push_back(std::move(content));
    }
    page.inflated = page.inflated && !page.contents.empty();
    return page;
  }
  /// A page as pdftoppm draws it in grey: dark pixels where something is drawn.
  struct Picture {
    int width = 0, height = 0, dpi = 0;
    std::string pixels;  // row by row from the top
    /// The dark pixels from (x0, y0) to (x1, y1), millimetres on the sheet, y up from its bottom edge.
    int DarkIn(double x0, double y0, double x1, double y1) const {
      auto column = [&](double mm) { return std::clamp(static_cast<int>(mm / 25.4 * dpi), 0, width - 1); };
      auto row = [&](double mm) { return std::clamp(static_cast<int>(height - mm / 25.4 * dpi), 0, height - 1); };
      int dark = 0;
      for (int y = row(y1); y <= row(y0); ++y)
        for (int x = column(x0); x <= column(x1); ++x)
          dark += static_cast<unsigned char>(pixels[static_cast<std::size_t>(y) * width + x]) < 160;
      return dark;
    }
    /// Whether a pixel within one of the point is dark.
    bool Dark(double x, double y) const {
      const double pixel = 25.4 / dpi;
      return DarkIn(x - pixel, y - pixel, x + pixel, y + pixel) > 0;
    }
  };
  /// The first page of pdf drawn by pdftoppm at dpi, run after environment (variables set for
  /// it); no pixels when it drew nothing.
  Picture Render(const fs::path& pdf, int dpi, const std::string& environment = "") {
    const fs::path out = dir / ("render" + std::to_string(++renders));
    RunCommand(environment + " " + pdftoppm + " -r " + std::to_string(dpi) + " -gray " + pdf.string() + " " +
               out.string() + " 2>/dev/null");
    const std::string pgm = ReadAll(out.string() + "-1.pgm");
    std::istringstream header(pgm);
    std::string magic;
    Picture p;
    int largest = 0;
    header >> magic >> p.width >> p.height >> largest;
    const std::size_t size = static_cast<std::size_t>(p.width) * p.height;
    if (magic != "P5" || p.width <= 0 || p.height <= 0 || pgm.size() < size) return {};
    p.dpi = dpi;
    p.pixels = pgm.substr(pgm.size() - size);
    return p;
  }
  std::string qpdf = FindProgram("qpdf");
  std::string pdftoppm = FindProgram("pdftoppm");
  int renders = 0;
};

TEST_F(PdfExportTest, SheetSizeFollowsThePagePaper) {
  const std::string pdfinfo = FindProgram("pdfinfo");
  if (pdfinfo.empty()) ORVEL_SKIP_OR_FAIL("pdfinfo (poppler-utils) is not installed");
  struct Case { int paper, orientation; const char* size; } cases[] = {
      {kPaperA3, kLandscape, "1190.55 x 841.89 pts (A3)"},
      {kPaperA4, kPortrait, "595.276 x 841.89 pts (A4)"},
      {kPaperA2, kLandscape, "1190.55 x 841.89 pts (A3)"},
      {kPaperA0, kPortrait, "841.89 x 1190.55 pts (A3)"},
  };
  for (const Case& c : cases) {
    SetPage(0, c.paper, c.orientation);
    const std::string info = RunCommand(pdfinfo + " " + Export().string());
    EXPECT_NE(info.find(c.size), std::string::npos) << c.paper << "\n" << info;
  }
}

TEST_F(PdfExportTest, PagePointsMapOntoTheSheet) {
  PageRecord a3;
  a3.paper = kPaperA3;
  const Point2 corner = PdfMapPoint(a3, PdfScaleFor(kPaperA3), 420, 297);
  EXPECT_NEAR(corner.x, 1190.55, 0.01);
  EXPECT_NEAR(corner.y, 841.89, 0.01);
  // An A2 page is reduced by 420/594: its 594 mm width fills the A3 sheet's 420 mm.
  const Point2 a2 = PdfMapPoint(a3, PdfScaleFor(kPaperA2), 594, 420);
  EXPECT_NEAR(a2.x, 1190.55, 0.01);
  EXPECT_NEAR(a2.y, 420.0 * 420 / 594 * 72 / 25.4, 0.01);
  PageRecord shifted = a3;
  shifted.titleBaseX = 10, shifted.titleBaseY = 20, shifted.drawingScale = 0.5;
  const Point2 base = PdfMapPoint(shifted, PdfScaleFor(kPaperA3), 10, 20);
  EXPECT_EQ(base.x, 0);
  EXPECT_EQ(base.y, 0);
}

// Numbers in the content are points rounded to thousandths, halves away from zero, written
// without trailing zeros, a negative one with its sign; a line with a point past the
// +-32767 a PDF number holds is left out (it was drawn held to the limit, elsewhere than it lies).
TEST_F(PdfExportTest, ContentNumbersAreThousandthsOfPointsWithoutTrailingZeros) {
  if (qpdf.empty()) ORVEL_SKIP_OR_FAIL("qpdf is not installed");
  auto reference = &PdfExportTest::Thousandths;
  const PageRecord& page = doc->Page(0);
  std::mt19937_64 random(1206);
  std::uniform_real_distribution<double> coordinate(-600, 900);
  std::vector<std::string> expected;
  for (int i = 0; i < 300; ++i) {
    // Some coordinates far off the sheet, past the limit, and some on whole millimetres.
    double x1 = coordinate(random), y1 = coordinate(random), x2 = x1 + 7, y2 = y1 - 3;
    if (i % 50 == 0) x1 = -20000, x2 = 20000;
    if (i % 7 == 0) x1 = std::round(x1), y2 = std::round(y2);
    Style(doc->AddLine(false, x1, y1, x2, y2), 0);
    const Point2 a = PdfMapPoint(page, PdfScaleFor(page.paper), x1, y1);
    const Point2 b = PdfMapPoint(page, PdfScaleFor(page.paper), x2, y2);
    if (i % 50 != 0)
      expected.push_back(reference(a.x) + " " + reference(a.y) + " m\n" + reference(b.x) + " " + reference(b.y) + " l\n");
  }
  const std::string c = Content(Export());
  for (const std::string& line : expected) EXPECT_NE(c.find(line), std::string::npos) << line;
  EXPECT_EQ(c.find("32767"), std::string::npos);
}

// A line is drawn when its length on the sheet, as hypot measures it, is 0.1 points or more:
// lengths a hair either side of the limit, in several directions.
TEST_F(PdfExportTest, LinesShorterThanATenthOfAPointAreLeftOut) {
  if (qpdf.empty()) ORVEL_SKIP_OR_FAIL("qpdf is not installed");
  const PageRecord& page = doc->Page(0);
  const double scale = PdfScaleFor(page.paper);
  const double limitMm = 0.1 * scale / page.drawingScale;  // 0.1 points in drawing units
  const double shares[] = {1 - 1e-3, 1 - 1e-7, 1 - 1e-13, 1, 1 + 1e-13, 1 + 1e-7, 1 + 1e-3};
  const double directions[] = {0, 0.5, kPi / 4, 2};
  std::vector<std::pair<std::string, bool>> expected;
  int k = 0;
  for (const double share : shares) {
    for (const double direction : directions) {
      const double x1 = 20 + 9 * (k % 30), y1 = 20 + 9 * (k / 30);
      const double x2 = x1 + share * limitMm * std::cos(direction), y2 = y1 + share * limitMm * std::sin(direction);
      ++k;
      Style(doc->AddLine(false, x1, y1, x2, y2), 0);
      const Point2 a = PdfMapPoint(page, scale, x1, y1), b = PdfMapPoint(page, scale, x2, y2);
      expected.emplace_back(Thousandths(a.x) + " " + Thousandths(a.y) + " m\n", std::hypot(b.x - a.x, b.y - a.y) >= 0.1);
    }
  }
  const std::string c = Content(Export());
  int drawn = 0;
  for (const auto& [move, shown] : expected) {
    EXPECT_EQ(c.find(move) != std::string::npos, shown) << move;
    drawn += shown;
  }
  EXPECT_GT(drawn, 0);
  EXPECT_LT(drawn, k);
}

// An arc of more than a quarter turn is one path of equal Bezier segments, each from where the one
// before ended, with control points a third of the way along each end's tangent (as 4/3 tan).
TEST_F(PdfExportTest, LongArcsAreEqualBezierSegmentsEachFromTheLastEnd) {
  if (qpdf.empty()) ORVEL_SKIP_OR_FAIL("qpdf is not installed");
  struct Case { double x, y, r, from, to; int segments; } cases[] = {
      {150, 120, 40, 0.3, 5.5, 4},
      {200, 100, 30, 0.3, 1.2, 1},  // the start of the arc before, another end
      {260, 150, 25.5, -1.2, 0.9, 2},
      {90, 200, 12, 2, 2 + kPi, 2},
  };
  for (const Case& a : cases) Style(doc->AddArc(false, a.x, a.y, a.r, a.from, a.to), 0);
  const std::string c = Content(Export());
  const PageRecord& page = doc->Page(0);
  const double scale = PdfScaleFor(page.paper);
  auto point = [](double x, double y) { return Thousandths(x) + " " + Thousandths(y) + " "; };
  for (const Case& a : cases) {
    const Point2 centre = PdfMapPoint(page, scale, a.x, a.y);
    const double r = a.r * page.drawingScale / scale, step = (a.to - a.from) / a.segments;
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    auto at = [&](double t, double along) {
      return point(centre.x + r * (std::cos(t) - along * std::sin(t)), centre.y + r * (std::sin(t) + along * std::cos(t)));
    };
    std::string path = at(a.from, 0) + "m\n";
    for (int p = 0; p < a.segments; ++p) {
      const double s = a.from + p * step, e = a.from + (p + 1) * step;
      path += at(s, k) + at(e, -k) + at(e, 0) + "c\n";
    }
    EXPECT_NE(c.find(path), std::string::npos) << path << "\n" << c.substr(c.find("stream"), 2000);
  }
}

TEST_F(PdfExportTest, LineTypesAreDashPatternsAndThickLinesTwoPoints) {
  if (qpdf.empty()) ORVEL_SKIP_OR_FAIL("qpdf is not installed");
  Style(doc->AddLine(false, 10, 10, 200, 10), 0, kLineDashed);
  Style(doc->AddLine(false, 10, 20, 200, 20), 0, kLineDotted);
  Style(doc->AddLine(false, 10, 30, 200, 30), 0, kLineDashDot);
  Style(doc->AddLine(false, 10, 40, 200, 40), 0, kLineSolid, true);
  Style(doc->AddLine(false, 10, 50, 10.03, 50), 0, kLineDashDotDot);  // 0.085 pt: not drawn
  const std::string c = Content(Export());
  const std::size_t dashed = c.find("[7 3 ] 0 d"), dotted = c.find("[4 4 ] 0 d"), chain = c.find("[8 5 2 5 ] 0 d");
  ASSERT_NE(dashed, std::string::npos) << c;
  ASSERT_NE(dotted, std::string::npos);
  ASSERT_NE(chain, std::string::npos);
  EXPECT_LT(dashed, dotted);
  EXPECT_NE(c.find("[] 0 d\n2 w"), std::string::npos);
  EXPECT_EQ(c.find("1 w"), std::string::npos);  // the default width is never set again
  EXPECT_EQ(c.find("[8 5 2 5 2 5 ] 0 d"), std::string::npos);
}

TEST_F(PdfExportTest, LargePagesCompressInBlocksAndJoinedLinesShareOnePath) {
  if (qpdf.empty()) ORVEL_SKIP_OR_FAIL("qpdf is not installed");
  // Well over a megabyte of content: it is compressed in several blocks.
  constexpr int kApart = 60000;
  doc = std::make_unique<Drawing>(DrawingLimits{kApart + 10, 599});
  ASSERT_TRUE(doc->Allocate());
  doc->Reset();
  SetPage(0, kPaperA3, kLandscape);
  for (int i = 0; i < kApart; ++i) doc->AddLine(false, i % 400, i / 400, i % 400 + 0.5, i / 400 + 0.5);
  doc->AddLine(false, -10, 5, 0, 0);  // a chain of three lines through the base point
  doc->AddLine(false, 0, 0, 10, 0);
  doc->AddLine(false, 10, 0, 10, 10);
  const std::string c = Content(Export());
  std::size_t moves = 0, lines = 0;
  for (std::size_t at = 0; (at = c.find(" m\n", at)) != std::string::npos; ++at) ++moves;
  for (std::size_t at = 0; (at = c.find(" l\n", at)) != std::string::npos; ++at) ++lines;
  EXPECT_EQ(lines, kApart + 3u);
  EXPECT_EQ(moves, kApart + 1u);
  EXPECT_NE(c.find("\n-28.346 14.173 m\n0 0 l\n28.346 0 l\n28.346 28.346 l\nS\n"), std::string::npos);
}

// A large page's content is compressed in blocks on the cores, each block a content stream of
// its own that a reader joins to the rest: made one by one, every block but the last holds a
// megabyte or more; made in chunks, each chunk is a block; either way every block ends where an
// element ends, the streams joined are the same content, and the exported file is the document
// made in memory and passes qpdf.
TEST_F(PdfExportTest, ContentIsCompressedInBlocksEndingWhereElementsEnd) {
  constexpr int kLines = 150000;  // some 4.5 MB of content
  doc = std::make_unique<Drawing>(DrawingLimits{kLines + 10, 599});
  ASSERT_TRUE(doc->Allocate());
  doc->Reset();
  SetPage(0, kPaperA3, kLandscape);
  for (int i = 0; i < kLines; ++i) doc->AddLine(false, i % 400, i / 400 * 0.5, i % 400 + 0.5, i / 400 * 0.5 + 0.25);
  const PdfResult oneByOne = PdfPageBytes(*doc, 0), chunked = PdfPageBytes(*doc);
  ASSERT_TRUE(oneByOne.bytes) << oneByOne.error;
  ASSERT_TRUE(chunked.bytes) << chunked.error;
  for (const bool inChunks : {false, true}) {
    SCOPED_TRACE(inChunks);
    const PageStreams page = ContentOf(inChunks ? *chunked.bytes : *oneByOne.bytes);
    ASSERT_TRUE(page.inflated);
    ASSERT_GT(page.contents.size(), 3u);
    for (std::size_t k = 0; k < page.contents.size(); ++k) {
      SCOPED_TRACE(k);
      const std::string& block = page.contents[k];
      if (!inChunks && k + 1 < page.contents.size()) {
        EXPECT_GE(block.size(), 1u << 20);
      }
      // A line's move and draw end an element; the last block ends the path too.
      const std::string end = k + 1 < page.contents.size() ? " l\n" : "S\n";
      EXPECT_TRUE(block.size() >= end.size() && block.compare(block.size() - end.size(), end.size(), end) == 0);
    }
    EXPECT_EQ(Count(page.Joined(), " l\n"), kLines);
  }
  EXPECT_TRUE(ContentOf(*chunked.bytes).Joined() == ContentOf(*oneByOne.bytes).Joined());
  EXPECT_TRUE(ReadAll(Export()) == *chunked.bytes);
}

// A large page's content is made in chunks on several cores and joined: the content is the
// one the elements made one by one on one thread give, whatever the chunks' length, where a
// chunk begins inside a path of joined lines, after a dash pattern, a width or a text, and
// whether a text names the font in the first chunk, a later one or none; also where the
// states do not meet for longer than a chunk keeps its states (a long run of notes after a
// dashed line).
TEST_F(PdfExportTest, ContentMadeInChunksIsTheContentMadeOneByOne) {
  doc = std::make_unique<Drawing>(DrawingLimits{1500, 599});
  ASSERT_TRUE(doc->Allocate());
  struct Case {
    const char* name;
    bool texts;
    int textFrom;  // the first element that may be a text
    int notesFrom, notesTo;  // elements that are notes whatever the others are
  };
  for (const Case& c : {Case{"texts throughout", true, 0, -1, -1}, Case{"texts later", true, 500, -1, -1},
                        Case{"no texts", false, 0, -1, -1}, Case{"one text inside a chunk", false, 0, 1100, 1101},
                        Case{"a long run of notes", false, 0, 299, 500}}) {
    SCOPED_TRACE(c.name);
    doc->Reset();
    SetPage(0, kPaperA3, kLandscape);
    for (int i = 0; doc->Count() < 1200; ++i) {
      const double x = 10 + (i * 37) % 380, y = 10 + (i * 53) % 260;
      if (i >= c.notesFrom && i < c.notesTo) {
        AddNote("N", x, y);
        continue;
      }
      switch (i % 11) {
        case 0: Style(doc->AddLine(false, x, y, x + 5, y + 3), 1, kLineDashed); break;
        case 1: Style(doc->AddLine(false, x + 5, y + 3, x + 9, y), 1, kLineDashed); break;  // joins the one before
        case 2: Style(doc->AddLine(false, x, y, x + 0.01, y), 2); break;                    // too short to draw
        case 3: Style(doc->AddCircle(false, x, y, 4), 3, kLineSolid, true); break;
        case 4: Style(doc->AddArc(false, x, y, 6, 0.5, 2.5), 4, kLineDotted); break;
        case 5: Style(doc->AddLine(false, x, y, x, y + 8), 5, kLineConstruction); break;
        case 6:
          if (c.texts && i >= c.textFrom) AddNote(i % 2 ? "\x83\x65\x83\x58\x83\x67 A" : "N12", x, y);
          else Style(doc->AddLine(false, x, y, x + 2, y + 2), 6);
          break;
        case 7: Style(doc->AddEllipse(false, {x, y, 0.3, 6, 3, 0, 4}), 7, kLineDashDot); break;
        case 8: Style(doc->AddLine(false, x, y, x + 7, y), 0, kLineSolid, true); break;
        case 9: Style(doc->AddLine(false, x + 7, y, x + 7, y + 7), 0, kLineSolid, true); break;
        default: {
          EntityGeometry g;
          for (int w = 0; w < 16; ++w) g.SetI(w, -1);
          const float v[] = {static_cast<float>(x + 5), static_cast<float>(y + 8), static_cast<float>(x),
                             static_cast<float>(y), static_cast<float>(x + 10), static_cast<float>(y), 0, 1};
          for (int w = 0; w < 8; ++w) g.SetF(w, v[w]);
          if (c.texts && i >= c.textFrom) g.SetI(10, doc->AddPoolString("10"));
          doc->AddDimension(kEntityLinearDim, false, g);
        }
      }
    }
    const PdfResult whole = PdfPageBytes(*doc, 0);
    ASSERT_TRUE(whole.bytes) << whole.error;
    for (const std::size_t chunk : {1u, 2u, 3u, 7u, 64u, 100u, 1000u}) {
      const PdfResult made = PdfPageBytes(*doc, chunk);
      ASSERT_TRUE(made.bytes) << made.error;
      EXPECT_TRUE(ContentOf(*made.bytes).Joined() == ContentOf(*whole.bytes).Joined()) << "chunks of " << chunk;
    }
  }
}

// No content number is held to the ±32767 points a PDF number holds: an element with a point past it (a
// line from -1e308 to 1e308, whose ends on the sheet are no numbers, a circle and a note a
// kilometre off) is left out whole, the content is that of the page without it whether made at
// once or in chunks, and the export says once how many it left. They were drawn with their
// points held to the limit, elsewhere than they lie.
TEST_F(PdfExportTest, ElementsPastTheNumbersLimitAreLeftOutAndCounted) {
  auto fill = [&](bool withFarOnes) {
    doc->Reset();
    SetPage(0, kPaperA3, kLandscape);
    for (int i = 0; i < 40; ++i) {
      const double x = 10 + (i * 37) % 380, y = 10 + (i * 53) % 260;
      if (withFarOnes && i % 10 == 3) Style(doc->AddLine(false, -1e308, y, 1e308, y), 1);
      if (withFarOnes && i % 10 == 6) Style(doc->AddCircle(false, 1e6, y, 5), 1);
      if (withFarOnes && i % 10 == 8) AddNote("FAR", 1e6, y);
      Style(doc->AddLine(false, x, y, x + 5, y + 3), 1, kLineDashed);
      Style(doc->AddCircle(false, x, y, 4), 2);
    }
  };
  fill(false);
  const PdfResult without = PdfPageBytes(*doc, 0);
  ASSERT_TRUE(without.bytes) << without.error;
  EXPECT_EQ(without.skipped, 0);
  fill(true);
  for (const std::size_t chunk : {0u, 1u, 7u}) {
    SCOPED_TRACE(chunk);
    const PdfResult with = PdfPageBytes(*doc, chunk);
    ASSERT_TRUE(with.bytes) << with.error;
    EXPECT_EQ(ContentOf(*with.bytes).Joined(), ContentOf(*without.bytes).Joined());
    EXPECT_EQ(with.skipped, 12);
  }
  ui.Clear();
  ASSERT_TRUE(ExportDrawingPdf(*doc, (dir / "far.pdf").string()));
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].text, CountedText(kOutOfRangeSkippedFormat, 12));
}

// The page shows every used and shown page's elements, the pages in order and each page's in
// the order they were added; erased elements and the elements of hidden and unused pages are
// left out, and a curve or hatching of several records is drawn once, from its first.
TEST_F(PdfExportTest, ShownPagesInOrderWithoutErasedElementsAndEachChainOnce) {
  auto onPage = [&](int page) { doc->SetCurrentPage(page); };
  auto line = [&](double y) { doc->AddLine(false, 10, y, 30, y); };
  // Spread over pages 0 to 3: page 1 hidden, page 3 unused; the page shown is 0.
  for (int page = 0; page < 3; ++page) SetPage(page, kPaperA3, kLandscape);
  doc->SetPageShown(1, false);
  onPage(2), line(10);
  onPage(0), line(20);
  onPage(1), line(30);
  onPage(2), AddChain(kEntityCurve, 1, 20);
  onPage(0), line(40), line(50);
  doc->State(doc->Count() - 1).Set(EntityState::kErased, true);
  onPage(0), AddChain(kEntityHatching, 2, 6);
  onPage(3), line(60);
  onPage(2), line(70);
  onPage(0);
  const PdfResult spread = PdfPageBytes(*doc, 0);
  ASSERT_TRUE(spread.bytes) << spread.error;
  for (const std::size_t chunk : {1u, 2u}) {
    const PdfResult made = PdfPageBytes(*doc, chunk);
    ASSERT_TRUE(made.bytes) << made.error;
    EXPECT_TRUE(ContentOf(*made.bytes).Joined() == ContentOf(*spread.bytes).Joined()) << "chunks of " << chunk;
  }
  // The same elements in the order they must be drawn, on one page, an erased one among them.
  doc->Reset();
  SetPage(0, kPaperA3, kLandscape);
  line(20), line(40), line(50);
  doc->State(doc->Count() - 1).Set(EntityState::kErased, true);
  AddChain(kEntityHatching, 2, 6), line(10), AddChain(kEntityCurve, 1, 20), line(70);
  const PdfResult ordered = PdfPageBytes(*doc, 0);
  ASSERT_TRUE(ordered.bytes) << ordered.error;
  EXPECT_TRUE(*ordered.bytes == *spread.bytes);
  // The curve alone: its strokes, which the page has once.
  doc->Reset();
  SetPage(0, kPaperA3, kLandscape);
  AddChain(kEntityCurve, 1, 20);
  const PdfResult curve = PdfPageBytes(*doc, 0);
  ASSERT_TRUE(curve.bytes) << curve.error;
  const int curveStrokes = Count(ContentOf(*curve.bytes).Joined(), " l\n");
  ASSERT_GT(curveStrokes, 19);
  EXPECT_EQ(Count(ContentOf(*spread.bytes).Joined(), " l\n"), curveStrokes + 4 + 6);  // and 4 lines, 6 segments
}

TEST_F(PdfExportTest, EachExportStartsWithSolidLines) {
  if (qpdf.empty()) ORVEL_SKIP_OR_FAIL("qpdf is not installed");
  Style(doc->AddLine(false, 10, 10, 200, 10), 0, kLineDashed);
  EXPECT_NE(Content(Export("first.pdf")).find("[7 3 ] 0 d"), std::string::npos);
  doc->Reset();
  SetPage(0, kPaperA3, kLandscape);
  Style(doc->AddLine(false, 10, 10, 200, 10), 0, kLineSolid);
  EXPECT_EQ(Content(Export("second.pdf")).find(" d\n"), std::string::npos);
}

// Texts are shown in the program's Gothic embedded in the file (a subset, one CID TrueType font
// that maps its codes to characters), so pdftotext reads the drawing's text back; a page
// without texts has no font and needs none. The font was named ("MS-Gothic") and not
// embedded, so the page read differently on every machine.
TEST_F(PdfExportTest, TextsEmbedTheirFontAndReadBack) {
  const std::string pdffonts = FindProgram("pdffonts"), pdftotext = FindProgram("pdftotext");
  if (pdffonts.empty() || pdftotext.empty()) ORVEL_SKIP_OR_FAIL("pdffonts/pdftotext (poppler-utils) are not installed");
  Style(AddNote("\x90\x7d\x96\xca\x83\x41", 50, 200), 0);  // 図面ア
  Style(AddNote("AB\xB1", 50, 150), 0);                     // half-width: full-width forms
  const fs::path pdf = Export();
  std::istringstream fonts(RunCommand(pdffonts + " " + pdf.string()));
  std::vector<std::string> lines;
  for (std::string line; std::getline(fonts, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u) << fonts.str();  // the heading, its rule and one font
  std::istringstream font(lines[2]);
  std::string name, kind, truetype, encoding, embedded, subset, unicode;
  font >> name >> kind >> truetype >> encoding >> embedded >> subset >> unicode;
  EXPECT_EQ(name.size(), 6 + std::string("+IPAGothic").size()) << lines[2];
  EXPECT_EQ(name.substr(6), "+IPAGothic") << lines[2];
  EXPECT_EQ(kind + " " + truetype, "CID TrueType") << lines[2];
  EXPECT_EQ(encoding, "Identity-H") << lines[2];
  EXPECT_EQ(embedded + " " + subset + " " + unicode, "yes yes yes") << lines[2];
  const std::string text = RunCommand(pdftotext + " " + pdf.string() + " -");
  EXPECT_NE(text.find("図面ア"), std::string::npos) << text;
  EXPECT_NE(text.find("ＡＢア"), std::string::npos) << text;

  doc->Reset();
  SetPage(0, kPaperA3, kLandscape);
  Style(doc->AddLine(false, 10, 10, 200, 10), 0);
  const std::string lineOnly = RunCommand(pdffonts + " " + Export("line.pdf").string());
  EXPECT_EQ(std::count(lineOnly.begin(), lineOnly.end(), '\n'), 2) << lineOnly;
  const FontFile missing{(dir / "no such font.ttf").string(), 0, "IPAGothic"};
  const PdfResult withoutFont = PdfPageBytes(*doc, 0, &missing);
  ASSERT_TRUE(withoutFont.bytes) << withoutFont.error;
  EXPECT_EQ(withoutFont.bytes->find("/Font"), std::string::npos);
}

// Each character advances by its glyph's width in the font embedded, as pdftotext measures a
// word: the Gothic's full-width characters a whole em, DejaVu Sans's Greek letters their own
// narrower widths (listed in the font's widths, the rest taking the default em).
TEST_F(PdfExportTest, CharactersAdvanceByTheirGlyphWidths) {
  const std::string pdftotext = FindProgram("pdftotext");
  if (pdftotext.empty()) ORVEL_SKIP_OR_FAIL("pdftotext (poppler-utils) is not installed");
  const std::optional<FontFile> dejaVu = FindFontFile("DejaVu Sans", "Book");
  ASSERT_TRUE(dejaVu && dejaVu->family == "DejaVu Sans");
  const PageRecord& page = doc->Page(0);
  const double size = 10 * page.drawingScale * page.dimensionScale / PdfScaleFor(page.paper);  // points
  // The width of a word of the glyphs of characters in a font, in points.
  auto fontWidth = [&](const FontFile& font, std::initializer_list<char32_t> characters) {
    const std::unique_ptr<FreeTypeGlyphSource> glyphs = FreeTypeGlyphSource::Open(font, 1000);
    double width = 0;
    for (const char32_t c : characters) width += std::round(glyphs->Glyph(c)->advance.x) / 1000 * size;
    return width;
  };
  struct Case {
    const char* sjis;
    const char* word;
    std::optional<FontFile> font;
    double width;
  } cases[] = {
      {"\x90\x7d\x96\xca\x83\x41", "図面ア", std::nullopt, 3 * size},
      {"\x83\xbf\x83\xc0\x83\xd6", "αβω", dejaVu, fontWidth(*dejaVu, {U'α', U'β', U'ω'})},
  };
  ASSERT_LT(cases[1].width, 2.5 * size);  // narrower than the default em: listed widths
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    doc->Reset();
    SetPage(0, kPaperA3, kLandscape);
    Style(AddNote(c.sjis, 50, 200, 10), 0);
    const PdfResult made = PdfPageBytes(*doc, 0, c.font ? &*c.font : nullptr);
    ASSERT_TRUE(made.bytes) << made.error;
    WriteAll(dir / "widths.pdf", *made.bytes);
    const std::string words = RunCommand(pdftotext + " -bbox " + (dir / "widths.pdf").string() + " -");
    const std::size_t word = words.find(std::string(">") + c.word + "<");
    ASSERT_NE(word, std::string::npos) << words;
    const std::size_t line = words.rfind("<word", word);
    double x0 = 0, x1 = 0;
    ASSERT_EQ(std::sscanf(words.c_str() + line, "<word xMin=\"%lf\" yMin=\"%*f\" xMax=\"%lf\"", &x0, &x1), 2);
    EXPECT_NEAR(x1 - x0, c.width, 0.01);
  }
}

// A page whose texts' font cannot be read is not made, and the reason names the font file: a
// missing file, and a file that is no font.
TEST_F(PdfExportTest, TextsWithoutAReadableFontFailTheExport) {
  Style(AddNote("\x90\x7d\x96\xca", 50, 200), 0);
  WriteAll(dir / "notes.txt", "not a font");
  for (const fs::path& file : {dir / "no such font.ttf", dir / "notes.txt"}) {
    const FontFile font{file.string(), 0, "IPAGothic"};
    const PdfResult made = PdfPageBytes(*doc, 0, &font);
    EXPECT_FALSE(made.bytes);
    EXPECT_NE(made.error.find(file.string()), std::string::npos) << made.error;
  }
}

// Where fontconfig has no Gothic, only a font of another family (which has no Japanese glyphs
// and would show every character as an empty box), a page with texts is not made and the
// message names the font to install; a page without texts needs no font and is made.
TEST_F(PdfExportTest, TextsWithoutTheGothicInstalledFailTheExportAndSaySo) {
  const std::optional<FontFile> dejaVu = FindFontFile("DejaVu Sans", "Book");
  ASSERT_TRUE(dejaVu && dejaVu->family == "DejaVu Sans");
  // The installed fonts come back however the test ends.
  struct Restore {
    FcConfig* installed = FcConfigReference(nullptr);
    ~Restore() {
      FcConfigSetCurrent(installed);
      FcConfigDestroy(installed);
    }
  } restore;
  FcConfig* const onlyDejaVu = FcConfigCreate();
  ASSERT_TRUE(FcConfigAppFontAddFile(onlyDejaVu, reinterpret_cast<const FcChar8*>(dejaVu->path.c_str())));
  ASSERT_TRUE(FcConfigSetCurrent(onlyDejaVu));
  FcConfigDestroy(onlyDejaVu);  // the current configuration holds it
  EXPECT_FALSE(FindPdfTextFont());
  const std::int32_t line = doc->AddLine(false, 10, 10, 200, 10);
  Style(line, 0);
  const fs::path lineOnly = Export("line.pdf");
  Style(AddNote("\x90\x7d\x96\xca", 50, 200), 0);  // 図面
  const PdfResult made = PdfPageBytes(*doc, 0);
  EXPECT_FALSE(made.bytes);
  EXPECT_EQ(made.error, kPdfTextFontMissing);
  ui.Clear();
  EXPECT_FALSE(ExportDrawingPdf(*doc, (dir / "notes.pdf").string()));
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_NE(ui.Messages()[0].text.find("fonts-ipafont-gothic"), std::string::npos) << ui.Messages()[0].text;
  EXPECT_FALSE(fs::exists(dir / "notes.pdf"));
  EXPECT_TRUE(fs::exists(lineOnly));
}

// The whole file of a page without texts, byte for byte: header, the content streams, page,
// page tree, catalog, the table and the trailer. ORVEL_REFRESH_GOLDENS=1
// (scripts/refresh-goldens.sh) rewrites the file on purpose.
TEST_F(PdfExportTest, PageWithoutTextsIsTheGoldenFile) {
  const fs::path golden = fs::path(ORVEL_FIXTURES) / "output" / "page-without-texts.pdf";
  SetPage(0, kPaperA4, kPortrait);
  Style(doc->AddLine(false, 10, 10, 200, 280), 0);
  Style(doc->AddLine(false, 10, 280, 200, 10), 1, kLineDashed, true);
  Style(doc->AddCircle(false, 105, 148, 40), 2, kLineDotted);
  Style(doc->AddArc(false, 105, 148, 60, 0.25, 2.5), 3, kLineDashDot);
  const PdfResult made = PdfPageBytes(*doc, 0);
  ASSERT_TRUE(made.bytes) << made.error;
  const char* refresh = std::getenv("ORVEL_REFRESH_GOLDENS");
  if (refresh != nullptr && std::string(refresh) == "1") {
    fs::create_directories(golden.parent_path());
    WriteAll(golden, *made.bytes);
    return;
  }
  ASSERT_TRUE(fs::exists(golden)) << "missing golden " << golden;
  const bool same = ReadAll(golden) == *made.bytes;
  if (!same) WriteAll(fs::path(testing::TempDir()) / golden.filename(), *made.bytes);
  EXPECT_TRUE(same) << "differs from " << golden << "; the new file is in " << testing::TempDir();
  if (qpdf.empty()) return;
  int status = -1;
  const std::string log = RunCommand(qpdf + " --check " + golden.string() + " 2>&1", &status);
  EXPECT_EQ(status, 0) << log;
}

// The texts' font is in the file: poppler draws the page the same where fontconfig finds no
// font at all as where it finds the installed ones, texts and all.
TEST_F(PdfExportTest, PageRendersTheSameWithoutAnyInstalledFont) {
  if (pdftoppm.empty()) ORVEL_SKIP_OR_FAIL("pdftoppm (poppler-utils) is not installed");
  Style(AddNote("\x90\x7d\x96\xca\x83\x41 M6", 50, 200, 10), 0);  // 図面ア Ｍ６
  Style(doc->AddLine(false, 50, 100, 350, 100), 0);
  const fs::path pdf = Export();
  const fs::path noFonts = dir / "no-fonts.conf";
  WriteAll(noFonts, "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
  const Picture withFonts = Render(pdf, 50), without = Render(pdf, 50, "FONTCONFIG_FILE=" + noFonts.string());
  ASSERT_FALSE(withFonts.pixels.empty());
  EXPECT_TRUE(without.pixels == withFonts.pixels);
  // The note's first characters are drawn, 10 mm high from its point, and nothing above them.
  EXPECT_GT(without.DarkIn(50, 200, 80, 210), 40);
  EXPECT_EQ(without.DarkIn(50, 215, 80, 230), 0);
  EXPECT_TRUE(without.Dark(60, 100));
}

// The rendering at 100 dpi puts each element where the page says: a line, the quarter arc
// from +x to +y, a dimension's line, and nothing where nothing was drawn.
TEST_F(PdfExportTest, RenderingShowsTheElementsInTheirPlaces) {
  if (pdftoppm.empty()) ORVEL_SKIP_OR_FAIL("pdftoppm (poppler-utils) is not installed");
  Style(doc->AddLine(false, 50, 100, 350, 100), 0);
  Style(doc->AddArc(false, 200, 200, 50, 0, kPi / 2), 0);
  EntityGeometry dim;
  for (int w = 0; w < 16; ++w) dim.SetI(w, -1);
  const float words[8] = {100, 60, 60, 30, 140, 30, 0, 1};
  for (int w = 0; w < 8; ++w) dim.SetF(w, words[w]);
  dim.SetI(10, doc->AddPoolString("80"));
  doc->AddDimension(kEntityLinearDim, false, dim);
  const Picture page = Render(Export(), 100);
  ASSERT_EQ(page.width, 1654);  // 420 mm at 100 dpi
  auto dark = [&](double xmm, double ymm) { return page.Dark(xmm, ymm); };
  EXPECT_TRUE(dark(60, 100));
  EXPECT_TRUE(dark(340, 100));
  EXPECT_TRUE(dark(200 + 50 * std::cos(kPi / 4), 200 + 50 * std::sin(kPi / 4)));
  EXPECT_FALSE(dark(200 - 50 * std::cos(kPi / 4), 200 - 50 * std::sin(kPi / 4)));
  EXPECT_TRUE(dark(100, 60));  // the dimension line through its text point
  EXPECT_TRUE(dark(60, 45));   // an extension line
  EXPECT_FALSE(dark(300, 250));
}

// An arc of a whole turn (a circle read from a BMI or DXF file, or made by a script, kept as an
// arc of 2π) is drawn round as its circle, from any start and more than a turn once round, as
// the plot and the print draw it; the export left such arcs out without a word. An arc short
// of a turn keeps its gap.
TEST_F(PdfExportTest, FullTurnArcsAreDrawnAsWholeCircles) {
  if (pdftoppm.empty()) ORVEL_SKIP_OR_FAIL("pdftoppm (poppler-utils) is not installed");
  constexpr double kRadius = 30;
  struct Case { double cx, cy, from, to; } cases[] = {
      {60, 60, 0, 2 * kPi},
      {160, 60, 1, 1 + 2 * kPi},
      {260, 60, -kPi, kPi},
      {360, 60, 0.5, 0.5 + 3 * kPi},  // past a whole turn: only from a damaged record
  };
  for (const Case& a : cases) {
    const std::int32_t i = doc->AddArc(false, a.cx, a.cy, kRadius, a.from, a.from + 1);
    Style(i, 0);
    doc->Geometry(i).SetD(3, a.from);
    doc->Geometry(i).SetD(4, a.to);
  }
  Style(doc->AddArc(false, 160, 200, kRadius, 0, 2 * kPi - 0.5), 0);
  const PdfResult made = PdfPageBytes(*doc, 0);
  ASSERT_TRUE(made.bytes) << made.error;
  EXPECT_EQ(made.skipped, 0);
  WriteAll(dir / "turns.pdf", *made.bytes);
  const Picture page = Render(dir / "turns.pdf", 100);
  ASSERT_FALSE(page.pixels.empty());
  for (const Case& a : cases) {
    for (int k = 0; k < 8; ++k) {
      const double t = (k + 0.5) * kPi / 4;
      EXPECT_TRUE(page.Dark(a.cx + kRadius * std::cos(t), a.cy + kRadius * std::sin(t)))
          << "arc at " << a.cx << " from " << a.from << ", angle " << t;
    }
  }
  EXPECT_TRUE(page.Dark(160 + kRadius * std::cos(2 * kPi - 0.6), 200 + kRadius * std::sin(2 * kPi - 0.6)));
  EXPECT_FALSE(page.Dark(160 + kRadius * std::cos(2 * kPi - 0.25), 200 + kRadius * std::sin(2 * kPi - 0.25)));
}

// A note taller than 600 points (some 21 cm on the sheet) is drawn as any other, as the plot
// draws it: the export left a 250 mm note out and counted it nowhere. A note whose height is
// past what a PDF number holds is left out and counted in the out-of-range message.
TEST_F(PdfExportTest, TallNotesAreDrawnAndTooTallOnesCounted) {
  const std::string pdftotext = FindProgram("pdftotext");
  if (pdftotext.empty() || pdftoppm.empty()) ORVEL_SKIP_OR_FAIL("pdftotext/pdftoppm (poppler-utils) are not installed");
  Style(AddNote("\x82\x60", 40, 20, 250), 0);   // Ａ, 250 mm high
  Style(AddNote("\x82\x61", 330, 20, 1e6f), 0);  // Ｂ, a kilometre high
  Style(doc->AddLine(false, 330, 250, 400, 250), 0);
  for (const std::size_t chunk : {0u, 1u}) {
    SCOPED_TRACE(chunk);
    const PdfResult made = PdfPageBytes(*doc, chunk);
    ASSERT_TRUE(made.bytes) << made.error;
    EXPECT_EQ(made.skipped, 1);
  }
  const fs::path pdf = Export();
  const std::string text = RunCommand(pdftotext + " " + pdf.string() + " -");
  EXPECT_NE(text.find("Ａ"), std::string::npos) << text;
  EXPECT_EQ(text.find("Ｂ"), std::string::npos) << text;
  const Picture page = Render(pdf, 30);
  ASSERT_FALSE(page.pixels.empty());
  // Ａ fills much of its 250 mm em; nothing else is drawn there.
  EXPECT_GT(page.DarkIn(40, 20, 290, 270), 2000);
  EXPECT_TRUE(page.Dark(360, 250));
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].text, CountedText(kOutOfRangeSkippedFormat, 1));
}

// A note keeps its tail past a byte that has no full-width form (a tab): the byte is a
// full-width blank, one cell as the plot leaves it, and the rest is written after it. The
// export ended the note at the tab without a word.
TEST_F(PdfExportTest, NotesKeepTheirTailPastATab) {
  Style(AddNote("ab\tcd", 50, 200), 0);
  const PdfResult made = PdfPageBytes(*doc, 0);
  ASSERT_TRUE(made.bytes) << made.error;
  const PageStreams page = ContentOf(*made.bytes);
  ASSERT_TRUE(page.inflated);
  EXPECT_NE(page.Joined().find("<82818282814082838284> Tj"), std::string::npos) << page.Joined();
  const std::string pdftotext = FindProgram("pdftotext");
  if (pdftotext.empty()) ORVEL_SKIP_OR_FAIL("pdftotext (poppler-utils) is not installed");
  const std::string text = RunCommand(pdftotext + " " + Export().string() + " -");
  EXPECT_NE(text.find("ｃｄ"), std::string::npos) << text;
}

// Every character of a note shows: one the Gothic lacks ("∑" 0x8794, the one such code of
// CP932) in the first installed face that has it (DejaVu Sans; IPAMincho lacks it too), one no
// face has (the user-defined 0xF040) as the Gothic's missing-glyph box, which is counted and
// said once; each reads back as its character. The export left both blank without a word.
// Without fallback faces "∑" shows the box too.
TEST_F(PdfExportTest, CharactersTheGothicLacksComeFromAnotherFaceOrShowTheMissingGlyphBox) {
  const std::string pdffonts = FindProgram("pdffonts"), pdftotext = FindProgram("pdftotext");
  if (pdffonts.empty() || pdftotext.empty() || pdftoppm.empty())
    ORVEL_SKIP_OR_FAIL("pdffonts/pdftotext/pdftoppm (poppler-utils) are not installed");
  const std::vector<FontFile> fallbacks = FindPdfFallbackFonts();
  ASSERT_EQ(fallbacks.size(), 2u) << "fonts-ipafont-mincho and fonts-dejavu-core are installed";
  EXPECT_EQ(fallbacks[0].family, "IPAMincho");
  EXPECT_EQ(fallbacks[1].family, "DejaVu Sans");
  struct Shown { const char* sjis; const char* utf8; double x; } notes[] = {
      {"\x87\x94", "∑", 50}, {"\xF0\x40", "\xEE\x80\x80", 150}, {"\x82\xA0", "あ", 250}};
  for (const Shown& n : notes) Style(AddNote(n.sjis, n.x, 200, 20), 0);
  Style(AddNote("\x82\xA0\xF0\x40\x87\x94\xF0\x40\x82\xA0", 50, 100, 20), 0);  // あ□∑□あ
  PdfResult one;
  for (const std::size_t chunk : {0u, 1u, 2u}) {
    SCOPED_TRACE(chunk);
    const PdfResult made = PdfPageBytes(*doc, chunk);
    ASSERT_TRUE(made.bytes) << made.error;
    EXPECT_EQ(made.missing, 3);
    if (chunk == 0) one = made;
    else EXPECT_TRUE(ContentOf(*made.bytes).Joined() == ContentOf(*one.bytes).Joined());
  }
  const fs::path pdf = Export();
  const std::string fonts = RunCommand(pdffonts + " " + pdf.string());
  EXPECT_NE(fonts.find("+IPAGothic"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("+DejaVuSans"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("Type 3"), std::string::npos) << fonts;
  EXPECT_EQ(fonts.find("IPAMincho"), std::string::npos) << fonts;  // no character of the page in it
  const std::string text = RunCommand(pdftotext + " " + pdf.string() + " -");
  for (const Shown& n : notes) EXPECT_NE(text.find(n.utf8), std::string::npos) << n.utf8 << "\n" << text;
  EXPECT_NE(text.find("あ\xEE\x80\x80∑\xEE\x80\x80あ"), std::string::npos) << text;
  const Picture page = Render(pdf, 50);
  ASSERT_FALSE(page.pixels.empty());
  for (const Shown& n : notes) EXPECT_GT(page.DarkIn(n.x, 200, n.x + 20, 220), 20) << n.utf8;
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].text, CountedText(kPdfMissingGlyphsFormat, 3));

  const std::vector<FontFile> none;
  const PdfResult boxes = PdfPageBytes(*doc, 0, nullptr, &none);
  ASSERT_TRUE(boxes.bytes) << boxes.error;
  EXPECT_EQ(boxes.missing, 5);
  WriteAll(dir / "boxes.pdf", *boxes.bytes);
  const Picture boxed = Render(dir / "boxes.pdf", 50);
  ASSERT_FALSE(boxed.pixels.empty());
  EXPECT_GT(boxed.DarkIn(50, 200, 70, 220), 20);
  EXPECT_EQ(RunCommand(pdffonts + " " + (dir / "boxes.pdf").string()).find("DejaVu"), std::string::npos);
}

// The page's title frame, named without the ".WK4" its file has (as a user types the name 図枠保存
// was given), is on the sheet: the PDF, like the screen and the print, showed no frame then.
TEST_F(PdfExportTest, ATitleFrameNamedWithoutItsExtensionIsDrawn) {
  if (pdftoppm.empty()) ORVEL_SKIP_OR_FAIL("pdftoppm (poppler-utils) is not installed");
  Drawing frame(DrawingLimits{10, 9});
  ASSERT_TRUE(frame.Allocate());
  frame.Reset();
  frame.AddLine(false, 10, 10, 410, 10);
  const std::vector<std::uint8_t> bytes = EncodeTitleFrame(frame, 0);
  WriteAll(fs::path(Settings.TitleFolder) / "A3waku.WK4", std::string(bytes.begin(), bytes.end()));
  for (const char* name : {"A3waku", "a3waku.wk4", "A3waku.WK4"}) {
    SCOPED_TRACE(name);
    doc->Page(0).titleFrameName = doc->AddPoolString(name);
    const Picture page = Render(Export(), 50);
    ASSERT_FALSE(page.pixels.empty());
    EXPECT_TRUE(page.Dark(200, 10));
  }
}

TEST_F(PdfExportTest, FailedWriteIsReportedAndKeepsTheOldFile) {
  const fs::path target = dir / "sub" / "page.pdf";  // the folder does not exist
  EXPECT_FALSE(ExportDrawingPdf(*doc, target.string()));
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_NE(ui.Messages()[0].text.find("PDFファイルを作成できませんでした"), std::string::npos);
  EXPECT_FALSE(fs::exists(target));
}

// The exported file of a large page is the document made in memory, whether the first note
// comes first, amid the content, at its very end or not at all.
TEST_F(PdfExportTest, ExportedFileIsThePageDocumentWhereverTheFirstNoteIs) {
  constexpr int kLines = 90000;  // some 3 MB of content
  doc = std::make_unique<Drawing>(DrawingLimits{kLines + 10, 599});
  ASSERT_TRUE(doc->Allocate());
  for (const int noteAt : {0, kLines / 2, kLines - 1, -1}) {
    SCOPED_TRACE(noteAt);
    doc->Reset();
    SetPage(0, kPaperA3, kLandscape);
    for (int i = 0; i < kLines; ++i) {
      const double x = i % 400, y = i / 400 * 0.5;
      if (i == noteAt) AddNote("\x83\x65\x83\x58\x83\x67 A", x, y);
      else doc->AddLine(false, x, y, x + 0.5, y + 0.25);
    }
    const PdfResult pdf = PdfPageBytes(*doc);
    ASSERT_TRUE(pdf.bytes);
    EXPECT_TRUE(ReadAll(Export()) == *pdf.bytes);
  }
}

// A write cut short inside the page's content (the file-size limit holds for root as well),
// with a note or without: the export is reported as failed and the old file is kept whole.
TEST_F(PdfExportTest, WriteCutShortInTheContentIsReportedAndKeepsTheOldFile) {
  constexpr int kLines = 60000;  // some 2 MB of content, several hundred KB compressed
  doc = std::make_unique<Drawing>(DrawingLimits{kLines + 10, 599});
  ASSERT_TRUE(doc->Allocate());
  const fs::path target = dir / "page.pdf";
  for (const bool note : {false, true}) {
    SCOPED_TRACE(note);
    doc->Reset();
    SetPage(0, kPaperA3, kLandscape);
    if (note) AddNote("N", 10, 10);
    for (int i = 0; i < kLines; ++i) doc->AddLine(false, i % 400, i / 400 * 0.5, i % 400 + 0.5, i / 400 * 0.5 + 0.25);
    {
      std::ofstream old(target, std::ios::binary);
      old << "old";
    }
    ui.Clear();
    bool written = true;
    {
      const file_size_limit::FileSizeLimit limit(100000);  // past the objects before the content, short of its end
      ASSERT_TRUE(limit.Set());
      written = ExportDrawingPdf(*doc, target.string());
    }
    EXPECT_FALSE(written);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_NE(ui.Messages()[0].text.find("PDFファイルを作成できませんでした"), std::string::npos);
    EXPECT_EQ(ReadAll(target), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  }
}

}  // namespace pdf_export_test
}  // namespace orvel::test
