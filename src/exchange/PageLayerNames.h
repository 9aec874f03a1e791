// Page layer names: while a DXF or DWG file is imported with its layers spread over pages, the
// table of which page was made for which layer. Before each element the importer makes the
// page of the element's layer current, creating it on the layer's first use; pages are given
// in the order layer names are first met, from 0, so one import makes 255 pages at most. The
// table describes only the import that is running: each import empties it first. A page made
// once the drawing's strings are at their limit stays unnamed; the table counts such pages so
// that the import says once how many, instead of a beep for each.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace orvel {

class Drawing;

/// The layers of the running import: entry i is the layer page i was made for.
struct ImportLayerTable {
  static constexpr int kMaxLayers = 255;
  std::array<std::string, 256> names;
  int count = 0;
  /// Pages made without their layer's name because the drawing's strings were at their limit.
  int unnamedPages = 0;
};

/// Said after an import whose layer pages could not all be named for the drawing's string
/// limit (%d: how many pages stayed unnamed).
inline constexpr const char* kUnnamedPagesFormat =
    "データ量が設定値を超えたため、ページ %d 個にはレイヤ名を付けませんでした。";

/// The program-wide table (empty at start).
ImportLayerTable& TheImportLayerTable();

/// Makes the page of the layer current: an empty name changes nothing; a name met before
/// (compared byte for byte, case-sensitively) selects its page; a new name makes the next page
/// a fresh used, shown page with the PaperSize setting's paper, named after the layer, unless
/// 255 pages were made already (then the current page stays). When the drawing's strings are
/// at their limit the new page stays unnamed (-1) and is counted in table.unnamedPages, with
/// no beep.
void FindOrAddPageByName(Drawing& drawing, std::string_view layerName,
                         ImportLayerTable& table = TheImportLayerTable());

}  // namespace orvel
