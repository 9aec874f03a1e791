// Fuzz target of the NC program reader: any text reads into a drawing without a fault and ends
// (loops, calls and repeats within the budget the drawing's limit gives), adds a bounded number
// of entities per line when nothing runs a line twice, and every entity it adds has finite geometry.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "FuzzDrawing.h"
#include "cam/NcProgramReader.h"
#include "document/Drawing.h"
#include "platform/headless/ScriptedUi.h"

using namespace orvel;

// A line adds one entity, except an arc out of the XY plane: seen from above it is the straight
// pieces of its projection, one over each turning point of a turn (two at most) and, when the
// axis across the plane moves too, a chord for every 5 degrees of it (72 at most).
constexpr std::size_t kMostEntitiesPerLine = 72 + 2;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ScriptedUi ui;
  InstallUi(&ui);
  // The fuzzers' drawing: the reader's budget of lines follows its entity limit, as the
  // program's follows the window's, so a program that loops ends after a few hundred lines.
  static Drawing& d = *fuzz::NewFuzzDrawing();
  d.Reset();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ReadNcProgramText(text, d);
  std::size_t lines = 1;
  for (char c : text) lines += c == '\n';
  // Only an O-word runs lines again, and a drilling cycle's L word moves the tool again.
  const bool flow = text.find_first_of("oOlL") != std::string_view::npos;
  if (!flow && static_cast<std::size_t>(d.Count()) > lines * kMostEntitiesPerLine) std::abort();
  if (d.Count() > d.Limits().entityLimit) std::abort();
  for (std::int32_t i = 0; i < d.Count(); ++i)
    for (int k = 0; k < 5; ++k)
      if (!std::isfinite(d.Geometry(i).D(k))) std::abort();
  // What the read said goes within the run that said it: an input whose allocations outlive it
  // is one libFuzzer runs again to look for a leak.
  ui.Clear();
  return 0;
}
