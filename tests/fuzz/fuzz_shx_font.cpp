// Fuzz target of the SHX font reader and shape interpreter: reads the input as a font file from
// memory, strokes every shape it lists in both orientations, and strokes and measures a few
// texts through it (as primary font, and as big font when it is one). Nothing may crash, read
// out of bounds or recurse without end.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "importtext/ShxFontList.h"
#include "importtext/ShxText.h"

using namespace orvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TzkSHXFont font("fuzz");
  if (!font.LoadFromBytes(std::span<const std::uint8_t>(data, size))) return 0;
  if (font.NumChars != font.Shapes.size() && font.Kind != tkNormSHX) std::abort();
  std::vector<std::uint16_t> codes;
  for (const TzkSHXRecord& r : font.Shapes) codes.push_back(r.Code);
  for (bool vertical : {false, true})
    for (std::uint16_t code : codes) {
      TzkSHXVertexList list;
      double x = 0, y = 0, s = 1;
      font.ProcessSymb(code, x, y, s, vertical, false, list);
    }
  TzkSHXFont* big = font.Kind == tkBigSHX ? &font : nullptr;
  for (bool vertical : {false, true}) {
    TzkSHXTextBox box;
    MeasureSHXText(font, big, "A \x01" "B\x81\x40?\x82", {}, vertical, box);
    MeasureSHXText(font, big, {}, u"A\u3042 \u8868", vertical, box);
  }
  (void)font.GetLineFeed();
  return 0;
}
