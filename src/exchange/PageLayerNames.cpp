// The layer-to-page table of an import.
#include "exchange/PageLayerNames.h"

#include "document/Drawing.h"
#include "exchange/ImportedValues.h"

namespace orvel {

ImportLayerTable& TheImportLayerTable() {
  static ImportLayerTable table;
  return table;
}

void FindOrAddPageByName(Drawing& drawing, std::string_view layerName, ImportLayerTable& table) {
  if (layerName.empty()) return;
  for (int i = 0; i < table.count; ++i) {
    if (table.names[static_cast<std::size_t>(i)] == layerName) {
      drawing.SetCurrentPage(i);
      return;
    }
  }
  if (table.count >= ImportLayerTable::kMaxLayers) return;
  const int page = table.count;
  drawing.InitPage(page);  // also makes it current
  // A full pool would beep for every page; the import says once how many stayed unnamed.
  if (PoolTakesText(drawing, layerName)) {
    drawing.Page(page).pageName = drawing.AddPoolString(layerName);
  } else {
    drawing.Page(page).pageName = -1;
    ++table.unnamedPages;
  }
  table.names[static_cast<std::size_t>(page)] = std::string(layerName);
  ++table.count;
}

}  // namespace orvel
