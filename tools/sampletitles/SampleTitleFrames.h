// The title frames the program ships in data/TITLE, so that a new user has a frame to place at
// once: A3 and A4 sheets, each in both orientations, with its border, centring marks and a
// title block of labelled fields. A frame is named after its paper as the settings name them
// ("A4" landscape, "A4R" portrait), so that the one for a page's paper and orientation is found
// by both; a new page is landscape. Every line stops 5 mm inside the sheet, where the
// plotters' area ends. Each is drawn on a drawing's page and written by the program's own
// title-frame writer (EncodeTitleFrame).
#pragma once

#include <cstdint>
#include <vector>

#include "document/DrawingRecords.h"

namespace orvel {

struct SampleTitleFrame {
  const char* fileName;  // below the title-frame folder
  PaperSize paper;       // the page it is made for
  PaperOrientation orientation;
  double width, height;  // the sheet (mm), which every record lies within
  std::vector<std::uint8_t> bytes;
};

/// How far inside the sheet's edges every record of a shipped frame stays (mm): the plot area.
inline constexpr double kSampleFrameEdgeGap = 5;

/// Every shipped title frame, in a fixed order.
const std::vector<SampleTitleFrame>& SampleTitleFrames();

}  // namespace orvel
