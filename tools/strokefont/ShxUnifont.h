// A small reader of AutoCAD "unifont" SHX files (the format of the KST32B stroke font) and an
// interpreter of their shape bytes that turns a shape into pen-down polylines. Used only by the
// hand-run font generator; the program itself never reads SHX files through this code.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace orvel::strokefont {

struct ShxUnifont {
  std::string name;
  int above = 0;     // height of a capital above the baseline, in shape units
  int below = 0;     // depth of descenders below the baseline
  int modes = 0;     // 0 horizontal, 2 horizontal and vertical
  int encoding = 0;  // 0 Unicode, 1 packed multibyte, 2 shape file
  std::map<unsigned, std::vector<std::uint8_t>> shapes;  // shape number → shape bytes (no name)
};

/// Parses the file; on failure returns false with a message in *error.
bool ReadShxUnifont(std::span<const std::uint8_t> bytes, ShxUnifont& font, std::string& error);

struct ShapeXY {
  double x = 0.0;
  double y = 0.0;
};
using ShapePolyline = std::vector<ShapeXY>;

/// The pen-down polylines of a shape in shape units (horizontal text: the vertical-only
/// commands after code 14 are skipped). Empty when the shape is missing or damaged.
std::vector<ShapePolyline> RenderShxShape(const ShxUnifont& font, unsigned number);

}  // namespace orvel::strokefont
