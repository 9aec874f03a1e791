// The title frames the program ships in data/TITLE, so that a new user has a frame to place at
// once: an A3 landscape and an A4 portrait sheet, each with its border, centring marks and a
// title block of labelled fields. Each is drawn on a drawing's page and written by the program's
// own title-frame writer (EncodeTitleFrame).
#pragma once

#include <cstdint>
#include <vector>

namespace orvel {

struct SampleTitleFrame {
  const char* fileName;  // below the title-frame folder
  double width, height;  // the sheet (mm), which every record lies within
  std::vector<std::uint8_t> bytes;
};

/// Every shipped title frame, in a fixed order.
const std::vector<SampleTitleFrame>& SampleTitleFrames();

}  // namespace orvel
