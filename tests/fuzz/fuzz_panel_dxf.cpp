// Fuzz target of the viewer panel's DXF reader: reads the input as DXF text into a panel, then
// reads every record back by its kind, with the budget DXF読込み gives the reader for a new
// drawing of the fuzzers' limits. A damaged file may end with the syntax message; nothing may
// crash, and every record must refer to points and lists that exist.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzDrawing.h"
#include "exchange/CadPanel.h"
#include "exchange/CadPanelDxf.h"
#include "exchange/PanelImport.h"

using namespace orvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TCADPanel panel;
  // The program's budget for a drawing of the fuzzers' limits, as the other DXF targets have
  // it: blocks that multiply are cut where the program cuts them, after a few hundred records
  // instead of the 640,000 of the default limit.
  panel.ImportRecords = kPanelImportBudget * fuzz::kFuzzLimits.entityLimit;
  const std::string message =
      ReadPanelDxfText(panel, std::string_view(reinterpret_cast<const char*>(data), size));
  if (!message.empty() && message.rfind("DXF Syntax Error Line is : ", 0) != 0) std::abort();
  for (int i = 0; i < panel.RecordLength(); ++i) {
    TPanelHeader h;
    if (!panel.ReadHeader(i, h)) std::abort();
    const TDrawBase& r = panel.Record(i);
    // Fields a kind does not use stay 0 (a hatch may come before any point was stored).
    for (int p : {r.P1, r.P2, r.P3, r.P4})
      if (p < 0 || (p != 0 && p >= panel.PointCount())) std::abort();
    TArrayDPoint points;
    bool closed = false;
    if (h.kind == etHatch || h.kind == etSpln) panel.ReadSpline(i, points, closed);
    if (h.kind == etArc && r.StartAngle > r.EndAngle) std::abort();
  }
  return 0;
}
