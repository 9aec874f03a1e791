// Installed outline fonts by face name and style, opened with FreeType: the one place where
// the imported-drawing services meet the desktop's fonts. A name that is not installed gets
// the font fontconfig substitutes for it (as Windows substitutes a missing face).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct FT_FaceRec_;
struct _FcConfig;

namespace orvel {

/// Metrics of a face in its own units.
struct FontFaceMetrics {
  int UnitsPerEm = 0;
  int WinAscent = 0, WinDescent = 0;  // the Windows cell above and below the baseline
  int AvgCharWidth = 0;
  std::uint8_t Panose[10] = {};
};

/// The FreeType face for a face name with bold and italic; nullptr when no outline font is
/// installed at all. Faces are opened once and live until the program ends.
FT_FaceRec_* FindFontFace(std::string_view Name, bool Bold, bool Italic);
FontFaceMetrics GetFaceMetrics(FT_FaceRec_* Face);
/// The fontconfig configuration the imported-drawing services use: fontconfig's current one
/// (loaded once per program, shared with the desktop toolkit).
::_FcConfig* ImportFontConfig();

}  // namespace orvel
