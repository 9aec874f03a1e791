// The sample post files shipped in data/POST/, made with the post dialogs' own rules as a user
// would make them: a new post with the dialog's defaults (but a tool-end line that LinuxCNC's
// interpreter takes too), then the tools and processes typed into the tool and process dialogs. The sample MILL post holds a centre drill, drills 2.5-20, taps
// M3-M12 and end mills 2-20 with speeds and feeds for its five materials, and a drilling process
// per drill ("DR10") and per tap ("M6"). The sample CUT post is a new post saved with the
// editor's defaults (every switch off, the limits as saving a new post stores them, 3 decimals)
// and one named condition whose program begins with "%", the header comments and G90 and ends
// with M02 and "%".
#pragma once

#include "cam/CutPostFile.h"
#include "cam/MillPostFile.h"

namespace orvel {

/// The file name of the sample MILL post in the POST folder.
inline constexpr const char* kSampleMillPostName = "SAMPLE.MIL";
/// The sample MILL post's tool-end code line.
inline constexpr const char* kSampleToolEndCode = "G91G30Y0Z0M19";

/// The sample MILL post; uses and leaves TheMillPost() as the post built.
MillPostFile SampleMillPost();

inline constexpr const char* kSampleCutPostName = "SAMPLE.CUT";

/// The sample CUT post; uses and leaves TheCutPost() as the post built.
CutPostRecord SampleCutPost();

}  // namespace orvel
