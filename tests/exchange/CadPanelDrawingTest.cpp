// The viewer panel's drawing-file reader on drawing files the program writes (through the
// drawing store and the drawing-file writer) and title frames written by the title-frame
// writer: the page tests, the attribute conversion, page 0's title frame from the title-frame
// folder, the kinds passed over, and damaged files (a hatch count past 4, a record cut short,
// an unknown kind, a zero drawing scale, a file that cannot be opened).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

#include "document/DrawingFile.h"
#include "document/TitleFrameFile.h"
#include "exchange/CadPanel.h"
#include "exchange/CadPanelDrawing.h"
#include "exchange/CadPanelPaint.h"
#include "document/AnnotationRender.h"
#include "document/ViewTransform.h"
#include "PanelCalls.h"
#include "../document/RenderTestSupport.h"
#include "../support/ScopedSettings.h"
#include "platform/ByteOrder.h"
#include "platform/Settings.h"
#include "ExchangeFixture.h"

namespace orvel::test {
namespace cad_panel_drawing_test {

class CadPanelDrawing : public ExchangeTest {
 protected:
  void SetUp() override {
    ExchangeTest::SetUp();
    Settings.TitleFolder = (folder / "TITLE").string();
    std::filesystem::create_directories(folder / "TITLE");
  }

  // Page p becomes used and current, with a name, a title frame and its scales.
  void UsePage(int p, const std::string& name, const std::string& frame = "", double scale = 1,
               double dimScale = 1, double bx = 0, double by = 0) {
    drawing.InitPage(p);
    PageRecord& r = drawing.Page(p);
    r.pageName = drawing.AddPoolString(name);
    r.titleFrameName = drawing.AddPoolString(frame);
    r.drawingScale = scale;
    r.dimensionScale = dimScale;
    r.titleBaseX = bx;
    r.titleBaseY = by;
  }

  // A title-frame file of one line, one circle, one arc and one note, in the title folder.
  void WriteTitleFrame(const std::string& name) {
    Drawing frame{DrawingLimits{1000, 299}, DrawingSettings{5, 3, 7, 9, 3}};
    frame.Allocate();
    frame.Reset();
    TheCurrentAttributes().lineType = 2;
    frame.AddLine(false, 0, 0, 100, 0);
    TheCurrentAttributes().lineType = 0;
    frame.AddCircle(false, 10, 10, 4);
    frame.AddArc(false, 0, 0, 8, 0, 1);
    EntityGeometry note;
    note.SetF(0, 20);
    note.SetF(1, 6);
    note.SetF(3, 5);
    note.SetI(4, frame.AddPoolString("TITLE"));
    frame.AddText(kEntityNote, false, note);
    const std::vector<std::uint8_t> bytes = EncodeTitleFrame(frame, 0);
    std::ofstream(folder / "TITLE" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  std::vector<std::uint8_t> Encoded() { return EncodeDrawing(drawing); }
  std::string Save(const std::string& name = "d.DG4") {
    const std::vector<std::uint8_t> bytes = Encoded();
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return Path(name);
  }
  static std::string ReadBytes(TCADPanel& panel, const std::vector<std::uint8_t>& bytes,
                               bool pageZeroOnly = true, std::int32_t limit = 100000) {
    ByteReader r(bytes);
    return ReadPanelDrawing(panel, r, pageZeroOnly, nullptr, limit);
  }
  static std::vector<int> Kinds(const TCADPanel& panel) {
    std::vector<int> out;
    for (int i = 0; i < panel.RecordLength(); ++i) out.push_back(panel.Record(i).Kind);
    return out;
  }
  static std::vector<std::string> Layers(const TCADPanel& panel) {
    std::vector<std::string> out;
    for (int i = 0; i < panel.RecordLength(); ++i) {
      TPanelHeader h;
      panel.ReadHeader(i, h);
      out.push_back(h.layer);
    }
    return out;
  }

  ScopedSettings settings_;
};

TEST_F(CadPanelDrawing, PageZeroOnlyShowsPageZeroUnderItsTitleFrameWithNotesSizedByItsDimScale) {
  WriteTitleFrame("frame.wk4");
  UsePage(0, "P0", "FRAME.WK4", 2, 3, 10, 20);  // found without regard to case
  Line(0, 0, 50, 0);
  Annotation(kEntityNote, {{0, 1}, {1, 2}, {3, 2.5f}}, {{4, "A"}});
  UsePage(1, "P1");
  Line(0, 0, 60, 0);
  Circle(0, 0, 5);

  TCADPanel panel;
  EXPECT_EQ(panel.ReadDG4(Save(), true), "");
  ASSERT_EQ(Kinds(panel), (std::vector<int>{etLine, etCircle, etArc, etText, etLine, etText}));
  EXPECT_EQ(Layers(panel), std::vector<std::string>(6, "P0"));
  // The frame: scaled by 1 / drawing scale, moved to the base point, colour 128, width 1.
  double x1, y1, x2, y2;
  panel.ReadLine(0, x1, y1, x2, y2);
  EXPECT_EQ(std::vector<double>({x1, y1, x2, y2}), std::vector<double>({10, 20, 60, 20}));
  TPanelHeader h;
  panel.ReadHeader(0, h);
  EXPECT_EQ(h.color, 128);
  EXPECT_EQ(h.width, 1);
  EXPECT_EQ(h.lineType, 2);
  double cx, cy, r;
  panel.ReadCircle(1, cx, cy, r);
  EXPECT_EQ(std::vector<double>({cx, cy, r}), std::vector<double>({15, 25, 2}));
  double x, y, angle, height;
  std::string text;
  panel.ReadText(3, x, y, angle, height, text);
  EXPECT_EQ(std::vector<double>({x, y, height}), std::vector<double>({20, 23, 2.5}));
  EXPECT_EQ(text, "TITLE");  // the frame's note text as read
  // The drawing's note: height × page 0's dimension scale, text made full-width.
  panel.ReadText(5, x, y, angle, height, text);
  EXPECT_DOUBLE_EQ(height, 7.5);
  EXPECT_EQ(text, "\x82\x60");
  EXPECT_DOUBLE_EQ(panel.DimScale(), 3);
}

TEST_F(CadPanelDrawing, AllPagesShowShapesAndNotesButHatchAndDimensionsOfPageZeroOnly) {
  UsePage(0, "P0");
  Line(0, 0, 10, 0);
  UsePage(1, "P1");
  Point(1, 1);
  Line(0, 0, 20, 0);
  Circle(0, 0, 3);
  Arc(0, 0, 3, 0, 1);
  drawing.AddEllipse(false, EllipseGeometry{0, 0, 0, 5, 3, 0, 1});
  Annotation(kEntityNote, {{3, 2}}, {{4, "N"}});
  Annotation(kEntityArrow, {{0, 0}, {1, 0}, {2, 5}, {3, 5}});
  Annotation(kEntityBalloon, {{4, 3}}, {{5, "1"}});
  Chain(kEntityHatching, {{0, 0}, {1, 1}});
  Annotation(kEntityLinearDim, {{6, 0}, {7, 1}}, {{10, "10"}});
  Annotation(kEntityRadiusDim, {{4, 3}}, {{8, "R3"}});

  TCADPanel all, first;
  const std::vector<std::uint8_t> bytes = Encoded();
  EXPECT_EQ(ReadBytes(all, bytes, false), "");
  EXPECT_EQ(Kinds(all), (std::vector<int>{etLine, etPoint, etLine, etCircle, etArc, etElps, etText,
                                          etSecAr1, etBaln}));
  EXPECT_EQ(Layers(all).back(), "P1");
  EXPECT_EQ(ReadBytes(first, bytes, true), "");
  EXPECT_EQ(Kinds(first), std::vector<int>{etLine});
}

TEST_F(CadPanelDrawing, LineTypePenAndThicknessConvertByTheTable) {
  struct Case { int lineType, pen; bool thick; int style, color, width; };
  const Case cases[] = {
      {0, 0, false, 0, 1, 1},  {1, 15, true, 2, 16, 2}, {2, 3, false, 2, 4, 1},
      {3, 0, false, 3, 1, 1},  {4, 0, false, 4, 1, 1},  {5, 0, false, 0, 1, 1},
      {6, 0, false, 0, 1, 1},
  };
  UsePage(0, "");
  for (const Case& c : cases) {
    const std::int32_t i = Line(0, 0, 10, 0, c.lineType);
    drawing.Header(i).SetPen(c.pen);
    drawing.Header(i).SetThick(c.thick);
  }
  TCADPanel panel;
  ASSERT_EQ(ReadBytes(panel, Encoded()), "");
  ASSERT_EQ(panel.RecordLength(), static_cast<int>(std::size(cases)));
  for (int i = 0; i < panel.RecordLength(); ++i) {
    TPanelHeader h;
    panel.ReadHeader(i, h);
    EXPECT_EQ(h.lineType, cases[i].style) << "line type " << cases[i].lineType;
    EXPECT_EQ(h.color, cases[i].color) << "pen " << cases[i].pen;
    EXPECT_EQ(h.width, cases[i].width);
  }
}

TEST_F(CadPanelDrawing, DimensionsCarryTheirGeometryFullWidthTextAndArrowKind) {
  UsePage(0, "");
  // A vertical linear dimension (extension lines along (1, 0)) and one whose pair points down.
  Annotation(kEntityLinearDim, {{2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 1}, {7, 0}}, {{10, "12.5"}});
  Annotation(kEntityLinearDim, {{6, 0.6f}, {7, -0.8f}}, {{10, "1"}});
  const std::int32_t inside = Annotation(kEntityRadiusDim, {{2, 7}, {4, 3}, {5, 1}}, {{8, "R3"}});
  drawing.Header(inside).SetInsideRadius(true);
  Annotation(kEntityLeaderNote, {{2, 4}}, {{4, "ab"}});

  TCADPanel panel;
  ASSERT_EQ(ReadBytes(panel, Encoded()), "");
  ASSERT_EQ(Kinds(panel), (std::vector<int>{etDim, etDim, etDimRin, etArrow}));
  TDPoint p1, p2, p3;
  double angle;
  int a1, a2;
  std::string text;
  panel.ReadDim(0, p1, p2, p3, angle, a1, a2, text);
  EXPECT_EQ(p3, (TDPoint{3, 4}));
  EXPECT_DOUBLE_EQ(angle, 0);
  EXPECT_EQ(a1, kPanelDrawingArrow);
  EXPECT_EQ(a2, kPanelDrawingArrow);
  EXPECT_EQ(text, "\x82\x50\x82\x51\x81\x44\x82\x54");  // "１２．５"
  panel.ReadDim(1, p1, p2, p3, angle, a1, a2, text);
  EXPECT_NEAR(std::cos(angle), 0.6, 1e-6);
  EXPECT_NEAR(std::sin(angle), -0.8, 1e-6);
  double r, leader;
  int arrow;
  panel.ReadDimRin(2, p1, p2, r, leader, arrow, text);
  EXPECT_EQ(std::vector<double>({p2.x, r, leader}), std::vector<double>({7, 3, 1}));
  panel.ReadTxArrow(3, p1, p2, arrow, text);
  EXPECT_EQ(text, "ab");  // a leader note's text is shown as written
}

// The preview draws a linear dimension where the main view does: its extension lines run
// along the direction stored in words 6-7 and its dimension line joins their feet. The preview
// once took the arcsine of word 6 as that direction and turned every dimension by 90°.
TEST_F(CadPanelDrawing, LinearDimensionsLieWhereTheMainViewDrawsThem) {
  struct Case {
    const char* name;
    TDPoint a, b, text, direction;  // measured points, text point, extension direction
  };
  const Case cases[] = {
      {"horizontal", {-6, -5}, {6, -5}, {-1, 3}, {0, 1}},
      {"vertical", {5, -6}, {5, 6}, {-3, 1}, {-1, 0}},
      {"slanted", {-6, -4}, {0, 4}, {2, -4}, {0.8, -0.6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drawing.Reset();
    UsePage(0, "");
    const std::int32_t n = Annotation(
        kEntityLinearDim,
        {{0, float(c.text.x)}, {1, float(c.text.y)}, {2, float(c.a.x)}, {3, float(c.a.y)},
         {4, float(c.b.x)}, {5, float(c.b.y)}, {6, float(c.direction.x)}, {7, float(c.direction.y)}},
        {{10, "12"}});
    // The feet of the measured points on the dimension line through the text point, and the
    // starts of the extension lines, 1 mm off the measured points in both views.
    auto foot = [&](TDPoint m) {
      const double d = (c.text.x - m.x) * c.direction.x + (c.text.y - m.y) * c.direction.y;
      return TDPoint{m.x + d * c.direction.x, m.y + d * c.direction.y};
    };
    auto gap = [&](TDPoint m) {
      const double d = (c.text.x - m.x) * c.direction.x + (c.text.y - m.y) * c.direction.y;
      const double s = d > 0 ? 1 : -1;
      return TDPoint{m.x + s * c.direction.x, m.y + s * c.direction.y};
    };
    const TDPoint fa = foot(c.a), fb = foot(c.b), ga = gap(c.a), gb = gap(c.b);

    // The main view, at 10 pixels per millimetre.
    RenderFixture mainView;
    mainView.view.view.zoom = 10.0 / kPixelsPerMm;
    mainView.painter().SelectPen(kLineSolid, 0, 0);
    mainView.canvas.ClearCalls();
    DrawAnnotation(mainView.ctx(), drawing, kEntityLinearDim, drawing.Geometry(n).bytes.data(),
                   false, false, 0);
    std::vector<UnitSegment> inMainView;
    for (const PixelSegment& s : PixelSegments(mainView.canvas.Calls())) {
      const WorldPoint p = ScreenToWorld(mainView.view.view, s.x1, s.y1);
      const WorldPoint q = ScreenToWorld(mainView.view.view, s.x2, s.y2);
      inMainView.push_back({p.x, p.y, q.x, q.y});
    }
    // The preview, at 10 pixels per unit.
    TCADPanel panel;
    ASSERT_EQ(ReadBytes(panel, Encoded()), "");
    ASSERT_EQ(Kinds(panel), std::vector<int>{etDim});
    panel.Resize(4000, 3000, 1);
    panel.Scale = 10 * kPanelUnitsPerPixel;
    RecordingCanvas canvas{4000, 3000};
    PanelPainter(panel, canvas).DrawRecord(0);
    const std::vector<UnitSegment> preview = UnitSegments(panel, canvas.Calls());

    using Seen = std::pair<const char*, const std::vector<UnitSegment>*>;
    for (const auto& [view, segments] : {Seen{"main view", &inMainView}, Seen{"preview", &preview}}) {
      SCOPED_TRACE(view);
      EXPECT_TRUE(HasSegment(*segments, fa.x, fa.y, fb.x, fb.y)) << "dimension line";
      // Each extension line starts off its measured point and runs along the direction.
      for (const TDPoint& g : {ga, gb}) {
        bool along = false;
        for (const UnitSegment& s : *segments) {
          for (const auto& [x1, y1, x2, y2] : {std::array{s.x1, s.y1, s.x2, s.y2},
                                                std::array{s.x2, s.y2, s.x1, s.y1}}) {
            if (std::fabs(x1 - g.x) > 0.15 || std::fabs(y1 - g.y) > 0.15) continue;
            const double len = std::hypot(x2 - x1, y2 - y1);
            const double cross = ((x2 - x1) * c.direction.y - (y2 - y1) * c.direction.x) / len;
            along = along || (len > 2 && std::fabs(cross) < 0.03);
          }
        }
        EXPECT_TRUE(along) << "extension line from " << g.x << "," << g.y;
      }
    }
  }
}

TEST_F(CadPanelDrawing, KindsNotShownAndLeaderNotesWithoutTextKeepTheRecordsAfterThemInStep) {
  UsePage(0, "");
  Annotation(kEntityNote, {{3, 1}}, {{4, "with text"}});
  Annotation(kEntityLeaderNote, {{2, 4}});  // no text: no string follows in the file
  drawing.AddSymbol("SYM.QMS", false, 1, 1, 0, 1);
  Chain(kEntityCurve, {{0, 0}, {1, 1}, {2, 0}});
  Annotation(kEntityCoordinateDim, {}, {{4, "X1"}, {5, "Y1"}});
  Annotation(kEntityAutoDim, {}, {{9, "5"}});
  Annotation(kEntityProgressiveXDim, {}, {{9, "1"}, {10, "2"}, {11, "3"}});
  // Deviation texts of a chamfer dimension are read past as well.
  Annotation(kEntityChamferDim, {}, {{10, "C1"}, {11, "+1"}, {12, "-1"}});
  Line(5, 6, 7, 8);

  TCADPanel panel;
  ASSERT_EQ(ReadBytes(panel, Encoded()), "");
  ASSERT_EQ(Kinds(panel), (std::vector<int>{etText, etArrow, etDimCf, etLine}));
  double x1, y1, x2, y2;
  panel.ReadLine(3, x1, y1, x2, y2);
  EXPECT_EQ(std::vector<double>({x1, y1, x2, y2}), std::vector<double>({5, 6, 7, 8}));
}

// A hatch record whose count bits say 9 lines holds four: reading more would run past the
// record's 64 bytes into the next record.
TEST_F(CadPanelDrawing, HatchCountAboveFourIsClampedAndTheNextRecordIsReadInPlace) {
  UsePage(0, "");
  const std::int32_t hatch =
      Chain(kEntityHatching, {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}, {0, 3}, {1, 3}});
  drawing.Header(hatch).SetChainCount(9);
  Line(5, 6, 7, 8);
  TCADPanel panel;
  ASSERT_EQ(ReadBytes(panel, Encoded()), "");
  ASSERT_EQ(Kinds(panel), (std::vector<int>{etLine, etLine, etLine, etLine, etLine}));
  double x1, y1, x2, y2;
  panel.ReadLine(3, x1, y1, x2, y2);
  EXPECT_EQ(std::vector<double>({x1, y1, x2, y2}), std::vector<double>({0, 3, 1, 3}));
  panel.ReadLine(4, x1, y1, x2, y2);
  EXPECT_EQ(x1, 5);
}

TEST_F(CadPanelDrawing, AnUnknownKindEndsTheReadingWithoutAMessage) {
  UsePage(0, "");
  for (int i = 1; i <= 5; ++i) Line(0, 0, i, 0);
  std::vector<std::uint8_t> bytes = Encoded();
  // The fifth line record (4 + 32 bytes each, at the end) becomes kind 99.
  bytes[bytes.size() - 36] = 99;
  TCADPanel panel;
  EXPECT_EQ(ReadBytes(panel, bytes), "");
  EXPECT_EQ(panel.RecordLength(), 4);
}

TEST_F(CadPanelDrawing, ARecordCutShortReportsTheShapesReadAndKeepsThem) {
  UsePage(0, "");
  Line(0, 0, 1, 0);
  Circle(0, 0, 1);
  Annotation(kEntityNote, {{3, 1}}, {{4, "text"}});
  std::vector<std::uint8_t> bytes = Encoded();
  bytes.resize(bytes.size() - 3);  // inside the note's string
  TCADPanel panel;
  EXPECT_EQ(ReadBytes(panel, bytes), "DG4 Read Error Line is : 2");
  EXPECT_EQ(Kinds(panel), (std::vector<int>{etLine, etCircle}));
  // Fewer than four bytes after the last whole record end the records quietly.
  bytes = Encoded();
  bytes.resize(bytes.size() + 3, 0);
  TCADPanel quiet;
  EXPECT_EQ(ReadBytes(quiet, bytes), "");
  EXPECT_EQ(quiet.RecordLength(), 3);
}

TEST_F(CadPanelDrawing, AZeroDrawingScaleUnderATitleFrameStopsWithZeroDivide) {
  WriteTitleFrame("F.WK4");
  UsePage(0, "", "F.WK4", 0);
  Line(0, 0, 1, 0);
  TCADPanel panel;
  EXPECT_EQ(panel.ReadDG4(Save(), true), "ZeroDivide");
  EXPECT_EQ(panel.RecordLength(), 0);
  // Without a frame to scale the zero scale is never divided by.
  std::filesystem::remove(folder / "TITLE" / "F.WK4");
  TCADPanel noFrame;
  EXPECT_EQ(noFrame.ReadDG4(Save(), true), "");
  EXPECT_EQ(noFrame.RecordLength(), 1);
}

TEST_F(CadPanelDrawing, FilesThatCannotBeOpenedGiveAMessageAndNeverThrow) {
  TCADPanel panel;
  EXPECT_EQ(panel.ReadDG4(Path("missing.DG4"), true), Path("missing.DG4") + kCannotOpenSuffix);
  EXPECT_EQ(panel.ReadDG4(folder.string(), true), folder.string() + kCannotOpenSuffix);
  EXPECT_EQ(panel.RecordLength(), 0);
  EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(CadPanelDrawing, ReadingStopsAtTheRecordLimit) {
  UsePage(0, "");
  for (int i = 1; i <= 6; ++i) Line(0, 0, i, 0);
  TCADPanel panel;
  EXPECT_EQ(ReadBytes(panel, Encoded(), true, 4), "");
  EXPECT_EQ(panel.RecordLength(), 4);
}

}  // namespace cad_panel_drawing_test
}  // namespace orvel::test
