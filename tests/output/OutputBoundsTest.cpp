// The paper box of what an output draws: each kind of element by its extremes, through the
// page's base point and scale, leaving out what the outputs leave out.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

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

}  // namespace output_bounds_test
}  // namespace orvel::test
