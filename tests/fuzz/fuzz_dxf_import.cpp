// Fuzz target of the two DXF imports into a drawing: the input is read as the ordinary import
// reads it (the viewer panel's reader, whose records are then copied into a drawing) or as the
// rescue import reads it (from memory into the imported-drawing model, whose entities are then
// converted into a drawing), with or without layers as pages (the input's length chooses one
// of the four), the panel's reader with the budget DXF読込み gives it. Nothing may fault or
// hang, the drawing never holds more than its limit, and every shape and note appended has
// finite geometry.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "FuzzTempFolder.h"
#include "FuzzView.h"
#include "document/DocumentTolerance.h"
#include "document/EntityRecords.h"
#include "document/RunState.h"
#include "exchange/CadPanel.h"
#include "exchange/CadPanelDxf.h"
#include "exchange/ModelImport.h"
#include "exchange/PanelImport.h"
#include "platform/headless/ScriptedUi.h"

using namespace orvel;

namespace {

void CheckDrawing(const Drawing& d) {
  if (d.Count() > d.Limits().entityLimit) std::abort();
  for (std::int32_t i = 0; i < d.Count(); ++i) {
    const int kind = d.Header(i).Type();
    if (kind == kEntityNote) {
      for (int w = 0; w < 4; ++w)
        if (!std::isfinite(d.Geometry(i).F(w))) std::abort();
      continue;
    }
    if (kind > kEntityArc) continue;
    for (int k = 0; k < 5; ++k)
      if (!std::isfinite(d.Geometry(i).D(k))) std::abort();
    if (kind == kEntityArc) {
      const ArcGeometry a = GetArc(d.Geometry(i));
      if (!(a.start <= a.end) || a.end - a.start > 2 * kPi + 1e-9) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ScriptedUi ui;
  InstallUi(&ui);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const CurrentAttributes user = TheCurrentAttributes();
  // One of the four imports (road and expansion) per input, chosen by its length, so that the
  // input stays a DXF file as it is and each run costs one import instead of four.
  const bool expand = size % 2 == 1;
  const bool panelRoad = size % 4 < 2;
  // One window for the fuzzer's life, renewed for each input: making a window, its canvas
  // and its drawing's arrays took a third of a run.
  static fuzz::FuzzWindow& window = *new fuzz::FuzzWindow;
  if (!window.Renew()) std::abort();
  if (panelRoad) {
    TCADPanel panel;
    panel.ImportRecords = kPanelImportBudget * window.form.drawing().Limits().entityLimit;
    (void)ReadPanelDxfText(panel, text);
    ImportPanelRecords(window.form.drawing(), panel, expand, PanelImportSettings{});
  } else {
    // Read from memory, as from a file in an empty folder (the files it names are missing);
    // the program's own budgets: those of the window's drawing.
    (void)ImportDxfBytesWithDrawingModel(window.form, std::span(reinterpret_cast<const char*>(data), size),
                                         "in.dxf", fuzz::TempFolder().string(), expand);
  }
  CheckDrawing(window.form.drawing());
  // Both roads give the user's line type, pen and width back.
  const CurrentAttributes now = TheCurrentAttributes();
  if (now.lineType != user.lineType || now.pen != user.pen || now.width != user.width) std::abort();
  // What the import said goes within the run that said it: an input whose allocations outlive
  // it is one libFuzzer runs again to look for a leak.
  ui.Clear();
  return 0;
}
