// Golden record of every dimension and note figure as each consumer receives it: the screen's
// canvas calls (with the drawn result that makes an annotation pickable) and the primitives the
// figure builder hands the plotter, the printer, the PDF file and the DXF file, for a table of
// entities of all fifteen kinds with the corner cases of each. Any shift of a line, its
// direction, its order or a text fails it against the committed record.
// ORVEL_REFRESH_GOLDENS=1 rewrites the record on purpose; without it a missing record fails.
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "../document/RenderTestSupport.h"
#include "OutputTestSupport.h"
#include "document/AnnotationFigures.h"
#include "document/AnnotationRender.h"
#include "platform/FileBytes.h"

namespace orvel::test {
namespace annotation_figures_golden_test {

// Runs a table of annotation cases through the screen drawer and the figure builder and compares
// the resulting text with a stored record. Each case becomes one header and one block of geometry
// words, which go unchanged to DrawAnnotation and then to BuildAnnotationFigure once per output
// option set. Canvas calls and Dump lines are appended to one string in table order, so
// reordering, adding or renaming a case changes the record as surely as a changed figure does. The
// whole table is recorded at two annotation sizes, 1.0 and then 2.5.
constexpr float kQuarter = static_cast<float>(std::numbers::pi / 4);
constexpr float kHalf = static_cast<float>(std::numbers::pi / 2);
constexpr float kWhole = static_cast<float>(std::numbers::pi);
const fs::path kGolden = fs::path(ORVEL_FIXTURES) / "annotation" / "figures.txt";

struct Case {
  const char* name;
  int kind;
  // Floats stored from word 0 upwards; their meaning depends on the kind.
  std::vector<float> words;
  // Pairs of word index and text. The text goes into the drawing's pool and its index into that
  // word, so the index must lie past the floats above or it would overwrite one of them.
  std::vector<std::pair<int, const char*>> texts;
  // Handed to the header for every kind; the "auto" cases of kind 22 use it to step through the
  // values 0 to 4.
  int lineType = 0;
  bool inside = false;
  bool slanted = false;
};

const std::vector<Case>& Cases() {
  // Built once and shared by both Record calls. Literals such as "\x81\x7D" "0.1" are split
  // because a hex escape takes every hex digit after it: joined, the 0 would become part of the
  // escape.
  static const std::vector<Case> cases = {
      {"linear between", 16, {20, 10, 0, 0, 40, 0, 0, 1}, {{10, "40"}}},
      {"linear beyond kept", 16, {-12, 10, -10, 0, 10, 0, 0, 1}, {{10, "20"}}},
      {"linear beyond turned", 16, {12, 10, 10, 0, -10, 0, 0, 1}, {{10, "20"}}},
      {"linear tolerances", 16, {20, -10, 0, 0, 40, 0, 0, 1}, {{10, "40"}, {11, "+0.1"}, {12, "-0.2"}}},
      {"linear double-byte tolerances", 16, {12, 10, 10, 0, -10, 0, 0, 1}, {{10, "20"}, {11, "\x81\x7D" "0.1"}, {12, "0"}}},
      {"linear point on the line", 16, {20, 0, 0, 0, 40, 10, 0, 1}, {{10, "40"}}},
      {"linear slanted", 16, {5, 5, 0, 0, 10, 10, -0.70710677f, 0.70710677f}, {{10, "14.1"}}, 0, false, true},
      {"chamfer kept", 17, {20, 20, 0, 0, 10, 0, 1, 0}, {{10, "C2"}}},
      {"chamfer turned", 17, {-8, 12, 0, 0, 10, 0, 1, 0}, {{10, "C2"}}},
      {"chamfer beyond end", 17, {16, -6, 0, 0, 10, 0, 1, 0}, {{10, "C3"}}},
      {"chamfer on its line", 17, {5, 0, 0, 0, 10, 0, 1, 0}, {{10, "C1"}}},
      {"radius outside", 18, {30, 20, 0, 0, 10, 0}, {{8, "R10"}}},
      {"radius outside lead", 18, {-30, -20, 0, 0, 10, 4}, {{8, "R10"}}},
      {"radius within", 18, {3, 4, 0, 0, 10, 0}, {{8, "R10"}}},
      {"radius inside flag", 18, {3, 4, 0, 0, 10, 0}, {{8, "R10"}}, 0, true},
      {"radius inside turned", 18, {-3, 4, 0, 0, 10, 0}, {{8, "R10"}}, 0, true},
      {"radius at centre", 18, {0, 0, 0, 0, 10, 0}, {{8, "R10"}}},
      {"diameter", 19, {15, 15, 0, 0, 10}, {{8, "D20"}, {9, "+0.1"}, {10, "0"}}},
      {"diameter at centre", 19, {0, 0, 0, 0, 10}, {{8, "D20"}}},
      {"angle inside span", 20, {14, 14, 0, 0, 0, kHalf, 10, 30}, {{10, "90"}}},
      {"angle below turned", 20, {0, -20, 0, 0, kWhole, 2 * kWhole, 20, 20}, {{10, "90"}, {11, "+1"}, {12, "-1"}}},
      {"angle near start", 20, {20, -5, 0, 0, 0, kHalf, 20, 20}, {{10, "90"}}},
      {"angle near end", 20, {-5, 20, 0, 0, 0, kHalf, 20, 20}, {{10, "90"}}},
      {"angle equidistant", 20, {-20, 0, 0, 0, -kQuarter, kQuarter, 20, 20}, {{10, "90"}}},
      {"angle legs short", 20, {10, 10, 0, 0, 0, kHalf, 5, 19.9f}, {{10, "90"}}},
      {"angle at vertex", 20, {0, 0, 0, 0, 0, kHalf, 5, 5}, {{10, "90"}}},
      {"coordinate left", 21, {10, 10, 30, 0}, {{4, "X30"}, {5, "Y0"}}},
      {"coordinate right", 21, {40, 10, 30, 0}, {{4, "X30"}, {5, "Y0"}}},
      {"auto 0 straight", 22, {0, 0, -10, 0, 0, 0, 3}, {{9, "A"}}, 0},
      {"auto 0 bent", 22, {0, 0, 10, 5, 5, 0, 3}, {{9, "A"}}, 0},
      {"auto 1 bent", 22, {0, 0, 10, 5, 5, 0, 3}, {{9, "B"}}, 1},
      {"auto 2 straight", 22, {0, 0, 10, 0, 5, 0, 3}, {{9, "C"}}, 2},
      {"auto 3 bent", 22, {0, 0, 10, 5, 5, 0, 3}, {{9, "D"}}, 3},
      {"auto 4", 22, {0, 0, 10, 5, 5, 0, 3}, {{9, "E"}}, 4},
      {"progressive x below", 23, {0, 20, 10, 0}, {{9, "10"}, {10, "+1"}, {11, "-1"}}},
      {"progressive x above", 23, {0, -20, 10, 0}, {{9, "10"}, {10, "+0.05"}, {11, "-1"}}},
      {"progressive x double-byte", 23, {0, 20, 10, 0}, {{9, "10"}, {10, "\x81\x7D" "0.1"}, {11, "\x81\x7C" "0.1"}}},
      {"progressive y right", 24, {-20, 0, 0, 10}, {{9, "10"}, {10, "+1"}, {11, "-1"}}},
      {"progressive y left", 24, {20, 0, 0, 10}, {{9, "10"}, {10, "+0.05"}, {11, "-1"}}},
      {"progressive y double-byte", 24, {20, 0, 0, 10}, {{9, "10"}, {10, "\x81\x7D" "0.1"}, {11, "\x81\x7C" "0.1"}}},
      {"note", 32, {5, 5, 0.5f, 4}, {{4, "AB"}}},
      {"note slanted", 32, {5, 5, 0, 3.2f}, {{4, "AB"}}, 0, false, true},
      {"leader note right", 33, {10, 10, 0, 0}, {{4, "ABC"}}},
      {"leader note left", 33, {-10, 10, 0, 0}, {{4, "ABC"}}},
      {"arrow", 34, {10, 10, 0, 0}, {}},
      {"arrow one bend", 35, {0, 0, 10, 10, 0, 10}, {}},
      {"arrow two bends", 36, {0, 0, 10, 10, 0, 10, 0, 5}, {}},
      {"balloon", 37, {0, 0, 20, 20, 6}, {{5, "12"}}},
      {"balloon empty", 37, {0, 0, 20, 20, 6}, {}},
  };
  return cases;
}

// Seventeen significant digits tell any two different doubles apart, so even a last-bit change
// shows: 0.1 is written as 0.10000000000000001. The longest result, with sign and three-digit
// exponent, is 24 characters and fits the buffer.
std::string Num(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

/// Every primitive the builder gives, in order, at full precision.
struct Dump final : FigureSink {
  std::string out;
  // A line from (0, 0) to (40, 0) becomes "  L 0 0 40 0", so swapped end points give a different
  // record.
  bool Line(double a, double b, double c, double d) override {
    out += "  L " + Num(a) + " " + Num(b) + " " + Num(c) + " " + Num(d) + "\n";
    return true;
  }
  bool Arc(double x, double y, double r, double s, double e) override {
    out += "  A " + Num(x) + " " + Num(y) + " " + Num(r) + " " + Num(s) + " " + Num(e) + "\n";
    return true;
  }
  bool Circle(double x, double y, double r) override {
    out += "  C " + Num(x) + " " + Num(y) + " " + Num(r) + "\n";
    return true;
  }
  // The text is written as raw bytes without escaping, so the record can hold bytes that are not
  // valid UTF-8. The last word keeps the flag d visible.
  bool Text(std::string_view t, double x, double y, double a, double h, bool d) override {
    out += "  T " + std::string(t) + " " + Num(x) + " " + Num(y) + " " + Num(a) + " " + Num(h) +
           (d ? " dim" : " note") + "\n";
    return true;
  }
};

class AnnotationFiguresGoldenTest : public OutputTest {
 protected:
  // The size ds goes both to the screen context and to the builder's sizes, so the two halves of a
  // case describe the same figure.
  std::string Record(double ds) {
    // The option sets of the outputs: the plotter takes the defaults.
    FigureOptions printer;
    printer.ordinateTolerancesByChars = true;
    FigureOptions pdf;
    pdf.angleExtensionThreshold = 0.1;
    FigureOptions dxf;
    dxf.angleExtensionThreshold = 0.1;
    dxf.angleExtensionGap = false;
    dxf.shortArcExtensions = false;
    const std::pair<const char*, FigureOptions> outputs[] = {
        {"plot", FigureOptions{}}, {"printer", printer}, {"pdf", pdf}, {"dxf", dxf}};

    std::string out;
    for (const Case& c : Cases()) {
      // A new fixture for each case keeps pool strings, pen state and canvas calls from leaking
      // into the next one.
      RenderFixture f;
      f.view.view.zoom = 1.0;
      f.ctx().SetAnnotationSizes(ds);
      Drawing& d = f.drawing;
      EntityHeader h;
      h.SetType(c.kind);
      h.SetLineType(c.lineType);
      h.SetInsideRadius(c.inside);
      h.SetSlanted(c.slanted);
      EntityGeometry g;
      // Must come before the words and texts are stored, or it would wipe them. A text the case
      // leaves out keeps -1: "balloon empty" has -1 in word 5, where "balloon" has a pool index.
      for (int w = 0; w < 16; ++w) g.SetI(w, -1);
      int w = 0;
      for (float v : c.words) g.SetF(w++, v);
      for (const auto& [word, text] : c.texts) g.SetI(word, d.AddPoolString(text));
      out += "== " + std::string(c.name) + " ds " + Num(ds) + "\n";
      // The pen is selected before the calls are cleared, so the recording starts with what
      // DrawAnnotation itself does.
      f.painter().SelectPen(kLineSolid, 0, 0);
      f.canvas.ClearCalls();
      const bool drawn = DrawAnnotation(f.ctx(), d, c.kind, g.bytes.data(), h.Slanted(),
                                        h.InsideRadius(), h.LineType());
      out += "screen drawn " + std::to_string(drawn) + "\n";
      for (const std::string& call : f.canvas.Calls()) out += "  " + call + "\n";
      for (const auto& [name, options] : outputs) {
        // A new Dump per output, so each section holds only its own primitives.
        Dump dump;
        BuildAnnotationFigure(d, h, g, FigureSizesFromSettings(ds), options, dump);
        out += std::string(name) + "\n" + dump.out;
      }
    }
    return out;
  }
};

TEST_F(AnnotationFiguresGoldenTest, EveryConsumerGetsTheCommittedFigures) {
  const std::string record = Record(1.0) + Record(2.5);
  const char* refresh = std::getenv("ORVEL_REFRESH_GOLDENS");
  // Only the exact value 1 refreshes; any other value still compares. A refreshing run returns
  // before the comparison, so its pass says nothing about the figures.
  if (refresh && std::string(refresh) == "1") {
    WriteAll(kGolden, record);
    return;
  }
  const FileReadResult want = ReadFileBytes(kGolden.string(), 16u << 20);
  ASSERT_EQ(want.status, FileReadResult::Status::Ok) << "missing golden " << kGolden;
  const std::string expected(want.bytes.begin(), want.bytes.end());
  // On a mismatch the new record goes to the temporary folder under the same file name, leaving
  // the committed one untouched for a diff.
  if (expected != record) WriteAll(fs::path(testing::TempDir()) / kGolden.filename(), record);
  // Comparing inside EXPECT_TRUE keeps a failure from printing both complete records, as EXPECT_EQ
  // would.
  EXPECT_TRUE(expected == record) << "differs from " << kGolden << "; the new record is in "
                                  << testing::TempDir();
}

}  // namespace annotation_figures_golden_test
}  // namespace orvel::test
