// Fuzz target of the DXF reader: reads the input as a DXF text (or binary DXF) into the
// imported-drawing model from memory (so nothing outside is opened), then derives extents,
// iterates the model as the renderer and as the import driver do, resolving colour, layer,
// line type and arc records of every entity handed out, changes the curve resolution and
// clears the model. A damaged file may end with the reader's error; nothing may crash.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzDrawing.h"
#include "importdwg/DxfImage.h"
#include "importmodel/DxfConverter.h"
#include "importmodel/DxfReader.h"

using namespace orvel;

namespace {

struct Visit {
  TzkCADIterate iter;
  long seen = 0;
  static void Proc(void* data, TzkDXFEntity* e) {
    auto* v = static_cast<Visit*>(data);
    ++v->seen;
    (void)EntColor(e, v->iter.Insert);
    (void)EntLayer(e, v->iter.Insert);
    (void)EntStyle(e);
    (void)EntArc(e, v->iter);
    (void)e->EntName();
    (void)e->GetBox();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TzkDXFImage image;
  // The program's own budget of records: an import's into a drawing of the fuzzers' limits.
  image.GetConverter()->RecordBudget = RecordBudgetOfDrawing(fuzz::kFuzzLimits.entityLimit);
  const std::span<const char> bytes(reinterpret_cast<const char*>(data), size);
  try {
    image.LoadFromBytes(bytes);
  } catch (const EDxfReadError& e) {
    if (std::string(e.what()).rfind("DXF read error on line ", 0) != 0) std::abort();
  }
  TzkDXFConverter& c = *image.GetConverter();
  if (c.Loading) std::abort();
  for (bool expand : {false, true})
    for (TzkImportMode mode : {imView, imImport}) {
      c.ExpandInserts = expand;
      c.ImportMode = mode;
      for (int space = 0; space < c.GetLayoutsCount(); ++space) {
        c.CurrentSpace = space;
        Visit v;
        c.Iterate(Visit::Proc, &v, v.iter);
      }
    }
  c.ImportMode = imView;
  c.SetNumberOfPartsInCircle(7);
  c.SetNumberOfPartsInSpline(5);
  (void)c.GetCodePage();
  (void)c.GetExtents();
  c.Clear();
  return 0;
}
