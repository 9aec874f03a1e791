// Program-wide run flags that refuse closing the program and creating drawing windows: the
// CAM run mode (0 none, 1 CUT, 2 MILL) and whether a user script runs. The CAM pages and the
// script host set them; the plot state lives in RunState.
#pragma once

namespace orvel {

struct RunFlags {
  int camMode = 0;
  bool scriptRunning = false;
};

RunFlags& TheRunFlags();

}  // namespace orvel
