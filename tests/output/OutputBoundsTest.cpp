// The paper box of what an output draws: each kind of element by its extremes, through the
// page's base point and scale, leaving out what the outputs leave out.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

#include "OutputTestSupport.h"
#include "output/OutputBounds.h"

namespace orvel::test {
namespace output_bounds_test {

class OutputBounds : public OutputTest {};

TEST_F(OutputBounds, EachKindCountsByWhatIsDrawnThroughThePageMapping) {
  const struct {
    const char* name;
    std::function<void(Drawing&)> add;
    double scale, baseX, baseY;
    PaperBox box;
  } cases[] = {
      {"line", [](Drawing& d) { d.AddLine(false, 10, 20, 30, 5); }, 1, 0, 0, {10, 5, 30, 20}},
      {"circle", [](Drawing& d) { d.AddCircle(false, 50, 50, 10); }, 1, 0, 0, {40, 40, 60, 60}},
      // An arc over the top reaches the circle's top, not its ends' height alone.
      {"arc over the top", [](Drawing& d) { d.AddArc(false, 50, 50, 10, 1.4, 1.8); }, 1, 0, 0,
       {50 + 10 * std::cos(1.8), 50 + 10 * std::sin(1.8), 50 + 10 * std::cos(1.4), 60}},
      // From 350° round to 10° it passes 0°: the circle's right.
      {"arc across 0°", [](Drawing& d) { d.AddArc(false, 0, 0, 10, -0.2, 0.2); }, 1, 0, 0,
       {10 * std::cos(0.2), -10 * std::sin(0.2), 10, 10 * std::sin(0.2)}},
      {"scaled from a base point", [](Drawing& d) { d.AddLine(false, 110, 120, 130, 140); }, 0.5, 100, 100,
       {5, 10, 15, 20}},
      {"construction line left out", [](Drawing& d) {
         d.AddLine(false, 0, 0, 500, 500);
         d.Header(0).SetLineType(kLineConstruction);
         d.AddLine(false, 1, 2, 3, 4);
       }, 1, 0, 0, {1, 2, 3, 4}},
      {"erased left out", [](Drawing& d) {
         d.AddLine(false, 0, 0, 500, 500);
         d.State(0).Set(EntityState::kErased, true);
         d.AddLine(false, 1, 2, 3, 4);
       }, 1, 0, 0, {1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    doc->Reset();
    SetPage(0, kPaperA3, kLandscape, c.scale, 1.0, c.baseX, c.baseY);
    c.add(*doc);
    OutputFiles files;
    const PaperBox b = OutputPaperBox(*doc, 0, OutputFilter{}, files);
    EXPECT_NEAR(b.xMin, c.box.xMin, 1e-9);
    EXPECT_NEAR(b.yMin, c.box.yMin, 1e-9);
    EXPECT_NEAR(b.xMax, c.box.xMax, 1e-9);
    EXPECT_NEAR(b.yMax, c.box.yMax, 1e-9);
  }
}

// A note counts by its strokes: a note whose start lies on the paper may still run off it.
TEST_F(OutputBounds, ANoteCountsByItsStrokesAndTheEdgesAreOnThePaper) {
  EntityGeometry g;
  g.SetF(0, 400), g.SetF(1, 100), g.SetF(2, 0), g.SetF(3, 10);
  g.SetI(4, doc->AddPoolString("ABCDE"));
  doc->AddText(kEntityNote, false, g);
  OutputFiles files;
  const PaperBox b = OutputPaperBox(*doc, 0, OutputFilter{}, files);
  EXPECT_GT(b.xMax, 420);
  EXPECT_TRUE(ReachesOutside(b, 0, 0, 420, 297));
  EXPECT_FALSE(ReachesOutside(PaperBox{0, 0, 420, 297}, 0, 0, 420, 297));
  EXPECT_FALSE(ReachesOutside(PaperBox{}, 0, 0, 420, 297));
  // Without notes shown the printer leaves it out.
  OutputFilter noNotes;
  noNotes.notesShown = false;
  EXPECT_TRUE(OutputPaperBox(*doc, 0, noNotes, files).Empty());
}

// A slanted note counts as the plot and the print draw it, slanted: its box was taken upright,
// and a note slanted past the edge went out without a warning.
TEST_F(OutputBounds, ASlantedNoteCountsSlanted) {
  // The settings' slant angle of 15 degrees.
  struct Slant {
    double before = TheRunState().slantFactor;
    Slant() { TheRunState().slantFactor = std::tan(15 * std::numbers::pi / 180); }
    ~Slant() { TheRunState().slantFactor = before; }
  } slant;
  EntityGeometry g;
  g.SetF(0, 100), g.SetF(1, 100), g.SetF(2, 0), g.SetF(3, 10);
  g.SetI(4, doc->AddPoolString("ABCDE"));
  const std::int32_t note = doc->AddText(kEntityNote, false, g);
  OutputFiles files;
  const PaperBox upright = OutputPaperBox(*doc, 0, OutputFilter{}, files);
  doc->Header(note).SetSlanted(true);
  const PaperBox slanted = OutputPaperBox(*doc, 0, OutputFilter{}, files);
  // The top of the last letter leans right by its height times the slant.
  EXPECT_GT(slanted.xMax, upright.xMax + 0.5 * 10 * TheRunState().slantFactor);
  EXPECT_DOUBLE_EQ(slanted.yMax, upright.yMax);
}

// An arc whose angles lie far past a turn (a damaged file) is boxed at once, by its circle's
// quarters at most.
TEST_F(OutputBounds, AnArcFarPastATurnIsBoxedAtOnce) {
  const std::int32_t arc = doc->AddArc(false, 100, 100, 10, 0, 1);
  ASSERT_GE(arc, 0);
  doc->Geometry(arc).SetD(3, 1e20);
  doc->Geometry(arc).SetD(4, 0);
  OutputFiles files;
  const PaperBox b = OutputPaperBox(*doc, 0, OutputFilter{}, files);
  ASSERT_FALSE(b.Empty());
  EXPECT_LE(b.xMax - b.xMin, 20 + 1e-9);
  EXPECT_LE(b.yMax - b.yMin, 20 + 1e-9);
}

}  // namespace output_bounds_test
}  // namespace orvel::test
