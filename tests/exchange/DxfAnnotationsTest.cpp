// Dimensions, leaders and balloons in the DXF file: the lines, arcs and texts a linear dimension
// explodes into for text points between and beyond its ends, the angle dimension's arcs, the
// automatic dimension's bend, the leader note's underline, the balloon without a text, each
// page's own dimension scale, and every kind in one file read and audited by ezdxf.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>

#include "../support/MissingTool.h"
#include "DxfRead.h"
#include "ExchangeFixture.h"
#include "exchange/DxfWriter.h"
#include "document/DocumentTolerance.h"

namespace orvel::test {
namespace dxf_annotations_test {


/// An entity as a short text: "LINE x1,y1 x2,y2", "ARC cx,cy r a1 a2", "CIRCLE cx,cy r",
/// "TEXT 'text' x,y h a", numbers to 3 decimals (angles in degrees).
std::string Shape(const DxfEntity& e) {
  char buf[256];
  if (e.type == "LINE")
    std::snprintf(buf, sizeof buf, "LINE %.3f,%.3f %.3f,%.3f", e.Real(10), e.Real(20), e.Real(11), e.Real(21));
  else if (e.type == "ARC")
    std::snprintf(buf, sizeof buf, "ARC %.3f,%.3f %.3f %.3f %.3f", e.Real(10), e.Real(20), e.Real(40),
                  e.Real(50), e.Real(51));
  else if (e.type == "CIRCLE")
    std::snprintf(buf, sizeof buf, "CIRCLE %.3f,%.3f %.3f", e.Real(10), e.Real(20), e.Real(40));
  else if (e.type == "TEXT")
    std::snprintf(buf, sizeof buf, "TEXT '%s' %.3f,%.3f %.3f %.3f", e.Get(1).c_str(), e.Real(10), e.Real(20),
                  e.Real(40), e.Real(50));
  else
    std::snprintf(buf, sizeof buf, "%s", e.type.c_str());
  std::string s = buf;
  for (std::size_t at; (at = s.find("-0.000")) != std::string::npos;) s.erase(at, 1);
  return s;
}

/// Whether a LINE joins the two points (written "x,y"), in either direction.
bool HasSegment(const std::vector<std::string>& shapes, const std::string& a, const std::string& b) {
  for (const std::string& s : shapes)
    if (s == "LINE " + a + " " + b || s == "LINE " + b + " " + a) return true;
  return false;
}

class DxfAnnotationTest : public ExchangeTest {
 protected:
  std::vector<std::string> Shapes(const DxfOutOptions& options = {}) {
    std::vector<std::string> out;
    for (const DxfEntity& e : ParseDxf(EncodeDxf(drawing, options, sources)).entities) out.push_back(Shape(e));
    return out;
  }
  std::map<std::string, int> Counts() { return ParseDxf(EncodeDxf(drawing, {}, sources)).Counts(); }
  std::int32_t Linear(float tx, float ty, float ax, float ay, float bx, float by,
                      std::map<int, std::string> texts = {{10, "20"}, {11, ""}, {12, ""}}) {
    return Annotation(kEntityLinearDim, {{0, tx}, {1, ty}, {2, ax}, {3, ay}, {4, bx}, {5, by}, {6, 0}, {7, 1}},
                      texts);
  }
  DxfSources sources;  // the default sizes: arrow 2.5 × 0.5, overshoots 5 and 3, gap 1, lift 1
};

TEST_F(DxfAnnotationTest, ALinearDimensionExplodesByWhereItsTextPointLies) {
  struct Case {
    const char* name;
    float tx;
    float ay;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"between the ends: arrowheads inside", 10, 0,
       {"LINE 0.000,1.000 0.000,13.000", "LINE 20.000,1.000 20.000,13.000", "LINE 0.000,10.000 20.000,10.000",
        "LINE 2.500,10.500 0.000,10.000", "LINE 0.000,10.000 2.500,9.500",
        "LINE 17.500,10.500 20.000,10.000", "LINE 20.000,10.000 17.500,9.500",
        "TEXT '20' 10.000,11.000 3.200 0.000"}},
      {"before the first end: the line reaches the text, the far end overshoots", -10, 0,
       {"LINE 0.000,1.000 0.000,13.000", "LINE 20.000,1.000 20.000,13.000", "LINE -10.000,10.000 25.000,10.000",
        "LINE -2.500,10.500 0.000,10.000", "LINE 0.000,10.000 -2.500,9.500",
        "LINE 22.500,10.500 20.000,10.000", "LINE 20.000,10.000 22.500,9.500",
        "TEXT '20' -10.000,11.000 3.200 0.000"}},
      // Read backwards from the nearer end, the line also takes the text's width (2 × 3.2).
      {"beyond the second end: the text's width is added", 30, 0,
       {"LINE 0.000,1.000 0.000,13.000", "LINE 20.000,1.000 20.000,13.000", "LINE 36.400,10.000 -5.000,10.000",
        "LINE 22.500,9.500 20.000,10.000", "LINE 20.000,10.000 22.500,10.500",
        "LINE -2.500,9.500 0.000,10.000", "LINE 0.000,10.000 -2.500,10.500",
        "TEXT '20' 30.000,11.000 3.200 0.000"}},
      {"a measured point on the dimension line has no extension line", 10, 10,
       {"LINE 20.000,1.000 20.000,13.000", "LINE 0.000,10.000 20.000,10.000",
        "LINE 2.500,10.500 0.000,10.000", "LINE 0.000,10.000 2.500,9.500",
        "LINE 17.500,10.500 20.000,10.000", "LINE 20.000,10.000 17.500,9.500",
        "TEXT '20' 10.000,11.000 3.200 0.000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drawing.Reset();
    Linear(c.tx, 10, 0, c.ay, 20, 0);
    EXPECT_EQ(Shapes(), c.want);
  }
}

TEST_F(DxfAnnotationTest, ToleranceTextsNeedBothTolerances) {
  Linear(10, 10, 0, 0, 20, 0, {{10, "20"}, {11, "+0.1"}, {12, ""}});
  Linear(10, 10, 0, 0, 20, 0, {{10, "20"}, {11, "+0.1"}, {12, "-0.2"}});
  std::vector<std::string> texts;
  for (const std::string& s : Shapes())
    if (s.starts_with("TEXT")) texts.push_back(s);
  // Both tolerances: after the value's two characters (6.4), lifted 0.7 and 3.1, height 1.6.
  EXPECT_EQ(texts, (std::vector<std::string>{"TEXT '20' 10.000,11.000 3.200 0.000", "TEXT '20' 10.000,11.000 3.200 0.000",
                                             "TEXT '-0.2' 16.400,10.700 1.600 0.000",
                                             "TEXT '+0.1' 16.400,13.100 1.600 0.000"}));
}

TEST_F(DxfAnnotationTest, AnAngleDimensionWithItsTextOutsideTheSpanHasThreeArcsAndOutsideHeads) {
  const float quarter = static_cast<float>(kPi / 2);
  Annotation(kEntityAngleDim, {{0, 7.0710678f}, {1, 7.0710678f}, {4, 0}, {5, quarter}, {6, 10}, {7, 10}},
             {{10, "90"}, {11, ""}, {12, ""}});
  EXPECT_EQ(Counts(), (std::map<std::string, int>{{"ARC", 1}, {"LINE", 4}, {"TEXT", 1}}));
  const std::vector<std::string> inside = Shapes();
  EXPECT_EQ(inside[0], "ARC 0.000,0.000 10.000 0.000 90.000");
  // The head at the start points along the arc, into the span (either way round).
  EXPECT_TRUE(HasSegment(inside, "10.000,0.000", "9.500,2.500"));
  drawing.Reset();
  Annotation(kEntityAngleDim, {{0, -10}, {1, 0}, {4, 0}, {5, quarter}, {6, 10}, {7, 10}},
             {{10, "90"}, {11, ""}, {12, ""}});
  EXPECT_EQ(Counts(), (std::map<std::string, int>{{"ARC", 3}, {"LINE", 4}, {"TEXT", 1}}));
  const std::vector<std::string> outside = Shapes();
  // The text nearer the end: the arc drawn on past the start and round to the text.
  EXPECT_EQ(outside[1], "ARC 0.000,0.000 10.000 -24.228 90.000");
  EXPECT_EQ(outside[2], "ARC 0.000,0.000 10.000 0.000 197.745");
  EXPECT_TRUE(HasSegment(outside, "10.000,0.000", "10.500,-2.500"));  // the start's head points away
}

TEST_F(DxfAnnotationTest, AnAngleDimensionDrawsExtensionLinesOnlyForLegsOffItsArc) {
  Annotation(kEntityAngleDim, {{0, 7.0710678f}, {1, 7.0710678f}, {4, 0}, {5, static_cast<float>(kPi / 2)},
                               {6, 4}, {7, 10.05f}},
             {{10, "90"}, {11, ""}, {12, ""}});
  std::vector<std::string> lines;
  for (const std::string& s : Shapes())
    if (s.starts_with("LINE")) lines.push_back(s);
  ASSERT_EQ(lines.size(), 5u);  // four arrowhead lines and the first leg's extension
  EXPECT_EQ(lines[4], "LINE 4.000,0.000 13.000,0.000");
}

TEST_F(DxfAnnotationTest, AnAutomaticDimensionBendsOnlyWhenItsPointIsOffItsTextLine) {
  struct Case {
    int code;
    float px, py;  // the measured point; the placement is (10, 10), the bend (5, 5)
    int lines;
  };
  const Case cases[] = {{0, 0, 0, 3}, {0, 0, 10, 1}, {1, 0, 0, 3}, {1, 10, 0, 1}, {2, 20, 0, 3},
                        {2, 20, 10, 1}, {3, 0, 20, 3}, {3, 10, 20, 1}, {4, 0, 0, 0}, {7, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.code) + " point " + std::to_string(c.px) + "," + std::to_string(c.py));
    drawing.Reset();
    const std::int32_t i = Annotation(kEntityAutoDim, {{0, 10}, {1, 10}, {2, c.px}, {3, c.py}, {4, 5}, {5, 5}, {6, 6.4f}},
                                      {{9, "12"}, {10, ""}, {11, ""}});
    drawing.Header(i).SetLineType(c.code);
    const auto counts = Counts();
    EXPECT_EQ(counts.count("LINE") ? counts.at("LINE") : 0, c.lines);
    EXPECT_EQ(counts.count("TEXT") ? counts.at("TEXT") : 0, c.code < 4 ? 1 : 0);
  }
}

TEST_F(DxfAnnotationTest, ALeaderNoteUnderlinesTowardsTheSideAwayFromItsLeader) {
  Annotation(kEntityLeaderNote, {{0, 10}, {1, 10}, {2, 0}, {3, 0}}, {{4, "AB"}});   // leader to the left
  Annotation(kEntityLeaderNote, {{0, 10}, {1, 10}, {2, 20}, {3, 0}}, {{4, "AB"}});  // to the right
  const std::vector<std::string> s = Shapes();
  ASSERT_EQ(s.size(), 10u);
  EXPECT_EQ(s[3], "LINE 10.000,10.000 16.400,10.000");
  EXPECT_EQ(s[4], "TEXT 'AB' 10.000,11.000 3.200 0.000");
  EXPECT_EQ(s[8], "LINE 10.000,10.000 3.600,10.000");
  EXPECT_EQ(s[9], "TEXT 'AB' 3.600,11.000 3.200 0.000");
}

TEST_F(DxfAnnotationTest, ABalloonWithoutTextWritesNoText) {
  // The text height is the radius over the character count: no characters, no text (and no
  // "nan" or "inf" in the file). With text, the height is 1.6 × radius / characters on any page.
  drawing.Page(0).dimensionScale = 2;
  Annotation(kEntityBalloon, {{0, 10}, {1, 10}, {2, 30}, {3, 10}, {4, 5}}, {{5, ""}, {6, ""}});
  Annotation(kEntityBalloon, {{0, 10}, {1, 10}, {2, 30}, {3, 10}, {4, 5}}, {{5, "12"}, {6, ""}});
  const std::string text = EncodeDxf(drawing, {}, sources);
  EXPECT_EQ(text.find("nan"), std::string::npos);
  EXPECT_EQ(text.find("inf"), std::string::npos);
  const std::vector<std::string> s = Shapes();
  ASSERT_EQ(s.size(), 9u);
  EXPECT_EQ(s[2], "LINE 15.000,10.000 30.000,10.000");
  EXPECT_EQ(s[3], "CIRCLE 10.000,10.000 5.000");
  EXPECT_EQ(s[7], "TEXT '12' 6.000,8.000 4.000 0.000");
  EXPECT_EQ(s[8], "CIRCLE 10.000,10.000 5.000");
}

TEST_F(DxfAnnotationTest, EachPageWrittenTakesItsOwnDimensionScale) {
  Annotation(kEntityNote, {{0, 1}, {1, 1}, {3, 3}}, {{4, "p0"}});
  drawing.InitPage(1);
  drawing.Page(1).dimensionScale = 2;
  Annotation(kEntityNote, {{0, 1}, {1, 1}, {3, 3}}, {{4, "p1"}});
  Linear(10, 10, 0, 0, 20, 0);
  drawing.SetCurrentPage(0);
  DxfOutOptions all;
  all.allPages = true;
  std::vector<std::string> texts;
  for (const std::string& s : Shapes(all))
    if (s.starts_with("TEXT") || s.starts_with("LINE 0.000,2")) texts.push_back(s);
  // Page 1's note and dimension text double, its extension line's gap doubles too.
  EXPECT_EQ(texts, (std::vector<std::string>{"TEXT 'p0' 1.000,1.000 3.000 0.000", "TEXT 'p1' 1.000,1.000 6.000 0.000",
                                             "LINE 0.000,2.000 0.000,16.000", "TEXT '20' 10.000,12.000 6.400 0.000"}));
}

TEST_F(DxfAnnotationTest, EveryKindInOneFileIsReadAndAuditedByEzdxf) {
  const float e = static_cast<float>(2 / std::sqrt(8.0));
  Linear(50, 30, 40, 20, 60, 20, {{10, "20"}, {11, "+0.1"}, {12, "-0.1"}});
  Annotation(kEntityChamferDim, {{0, 3}, {1, 3}, {2, 0}, {3, 2}, {4, 2}, {5, 0}, {6, e}, {7, -e}},
             {{10, "C2"}, {11, ""}, {12, ""}});
  Annotation(kEntityChamferDim, {{0, 5}, {1, -5}, {2, 0}, {3, 2}, {4, 2}, {5, 0}, {6, e}, {7, -e}},
             {{10, "C2"}, {11, ""}, {12, ""}});
  const std::int32_t inside = Annotation(kEntityRadiusDim, {{0, 2}, {1, 0}, {4, 5}}, {{8, "R5"}, {9, ""}, {10, ""}});
  drawing.Header(inside).SetInsideRadius(true);
  Annotation(kEntityRadiusDim, {{0, 10}, {1, 0}, {4, 5}, {5, 1}}, {{8, "R5"}, {9, ""}, {10, ""}});
  Annotation(kEntityRadiusDim, {{0, 3}, {1, 0}, {4, 5}}, {{8, "R5"}, {9, ""}, {10, ""}});
  Annotation(kEntityDiameterDim, {{0, 0}, {1, -2}, {4, 3}}, {{8, "D6"}, {9, "+1"}, {10, "-1"}});
  Annotation(kEntityAngleDim, {{0, -7}, {1, 7}, {4, 0}, {5, 1.5f}, {6, 10}, {7, 10}},
             {{10, "86"}, {11, "+1"}, {12, "-1"}});
  Annotation(kEntityCoordinateDim, {{0, 5}, {1, 5}, {2, 1}, {3, 1}}, {{4, "X=1"}, {5, "Y=1"}});
  Annotation(kEntityProgressiveXDim, {{0, 30}, {1, 40}, {2, 30}, {3, 10}, {6, 30}}, {{9, "30"}, {10, "+1"}, {11, "-1"}});
  Annotation(kEntityProgressiveXDim, {{0, 30}, {1, 5}, {2, 30}, {3, 10}, {6, 30}}, {{9, "30"}, {10, ""}, {11, ""}});
  Annotation(kEntityProgressiveYDim, {{0, 40}, {1, 15}, {2, 35}, {3, 15}, {6, 15}}, {{9, "15"}, {10, "+1"}, {11, "-1"}});
  Annotation(kEntityProgressiveYDim, {{0, 20}, {1, 15}, {2, 35}, {3, 15}, {6, 15}}, {{9, "15"}, {10, ""}, {11, ""}});
  Annotation(kEntityLeaderNote, {{0, 20}, {1, 20}, {2, 15}, {3, 10}}, {{4, "\x83\x65\x83\x58\x83\x67"}});
  Annotation(kEntityArrow, {{0, 0}, {1, 0}, {2, 5}, {3, 5}});
  Annotation(kEntityBalloon, {{0, 10}, {1, 10}, {2, 30}, {3, 10}, {4, 5}}, {{5, "1"}});
  const std::string text = EncodeDxf(drawing, {}, sources);
  const std::string path = Path("kinds.dxf");
  std::ofstream(path, std::ios::binary) << text;
  const auto report = RunEzdxf(path);
  if (!report) ORVEL_SKIP_OR_FAIL("python3-ezdxf under /usr/bin/python3 is missing");
  const DxfFile ours = ParseDxf(text);
  EXPECT_EQ(report->errors, 0);
  EXPECT_EQ(report->counts, ours.Counts());
  double minX, minY, maxX, maxY;
  Extents(ours, minX, minY, maxX, maxY);
  EXPECT_NEAR(report->minX, minX, 1e-6);
  EXPECT_NEAR(report->maxY, maxY, 1e-6);
}

}  // namespace dxf_annotations_test
}  // namespace orvel::test
