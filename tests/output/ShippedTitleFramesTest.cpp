// The title frames the program ships fit the page each is made for: on a page of its paper and
// orientation, named as a user picks it from the folder, the frame lies inside the plot area of
// every plotter definition the program ships, on the PDF's sheet and on the printer's paper, so
// no output warns of it; and each paper with a frame has one for either orientation, a new page
// being landscape.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "OutputTestSupport.h"
#include "SampleTitleFrames.h"
#include "output/OutputBounds.h"
#include "output/PlotWriter.h"
#include "output/PrinterPage.h"

namespace orvel::test {
namespace shipped_title_frames_test {

const fs::path kData = fs::path(ORVEL_SOURCE_DIR) / "data";

class ShippedTitleFrames : public OutputTest {};

// The A4 frame drawn portrait on a new, landscape page ran off the sheet (the PDF cut it and
// the note off), and the A3 frame's centring marks ran to the sheet's edge, past the plotters'
// area, so every plot of a page with it warned "プロッターの作図範囲からはみ出す図形があります".
TEST_F(ShippedTitleFrames, EachFitsThePageItIsMadeForInEveryOutput) {
  Settings.TitleFolder = (kData / "TITLE").string();
  std::vector<fs::path> plotters;
  for (const auto& entry : fs::directory_iterator(kData / "PLOTTER"))
    if (entry.path().extension() == ".PLT") plotters.push_back(entry.path());
  ASSERT_FALSE(plotters.empty()) << "data/PLOTTER holds no plotter definition";
  std::map<int, std::set<int>> orientations;  // by paper
  for (const SampleTitleFrame& f : SampleTitleFrames()) {
    SCOPED_TRACE(f.fileName);
    orientations[f.paper].insert(f.orientation);
    doc->Reset();
    SetPage(0, f.paper, f.orientation);
    doc->Page(0).titleFrameName = doc->AddPoolString(f.fileName);
    // The sheet the frame was drawn for is the page's.
    const PaperUnits paper = PaperUnitsOf(f.paper);
    const bool portrait = f.orientation == kPortrait;
    EXPECT_DOUBLE_EQ(f.width, (portrait ? paper.width : paper.height) / 10.0);
    EXPECT_DOUBLE_EQ(f.height, (portrait ? paper.height : paper.width) / 10.0);

    OutputFiles files;
    const PaperBox box = OutputPaperBox(*doc, 0, OutputFilter{}, files);
    ASSERT_FALSE(box.Empty()) << "the page does not find its frame";
    const PlotArea area = PlotAreaFor(f.paper, f.orientation);
    EXPECT_FALSE(ReachesOutside(box, area.xMin, area.yMin, area.xMax, area.yMax))
        << box.xMin << " " << box.yMin << " " << box.xMax << " " << box.yMax;
    EXPECT_FALSE(WarnIfOutsidePlotArea(*doc, OutputFilter{}));
    EXPECT_FALSE(WarnIfOutsidePdfSheet(*doc));
    EXPECT_FALSE(WarnIfOutsidePrinterPaper(*doc, OutputFilter{}, 0, 0, false));
    for (const fs::path& plotter : plotters) {
      PlotOptions options;
      options.definitionPath = plotter.string();
      const std::optional<std::string> plot = PlotPageBytes(*doc, false, options);
      EXPECT_TRUE(plot.has_value()) << plotter;
    }
    EXPECT_TRUE(ui.Messages().empty()) << ui.Messages().front().text;
    ui.Clear();
  }
  for (const auto& [paper, both] : orientations)
    EXPECT_EQ(both, (std::set<int>{kLandscape, kPortrait})) << "paper " << paper;
}

}  // namespace shipped_title_frames_test
}  // namespace orvel::test
