// Fuzz target of the drawing-file reader. LLVMFuzzerTestOneInput reads one input into a
// drawing; built without libFuzzer, main() runs it over a few thousand truncated and
// bit-flipped copies of a valid file holding every entity kind (seeded, so every run is the
// same), which the tests run under AddressSanitizer.
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "document/Drawing.h"
#include "document/DrawingFile.h"
#include "document/RunState.h"

using namespace orvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Drawing* drawing = [] {
    auto* d = new Drawing({64, 40}, {});
    d->Allocate();
    return d;
  }();
  DecodeDrawing(*drawing, {data, size});
  // What was read must store again.
  EncodeDrawing(*drawing);
  return 0;
}

#ifndef ORVEL_LIBFUZZER
namespace {

std::vector<std::uint8_t> ValidFile() {
  Drawing d({1000, 299}, {});
  d.Allocate();
  d.Page(0).titleFrameName = d.AddPoolString("A4.WK4");
  d.InitPage(7);
  d.Page(7).pageName = d.AddPoolString("\x83\x79\x81\x5b\x83\x57");
  d.AddPoint(false, 1, 2);
  d.AddLine(false, 1, 2, 3, 4);
  d.AddCircle(false, 0, 0, 2);
  d.AddArc(false, 0, 0, 2, -1, 1);
  d.AddSymbol("S.SYM", false, 0, 0, 0, 1);
  d.AddEllipse(false, {0, 0, 0, 3, 2, 0, 6});
  for (int kind : {6, 7}) {
    for (int r = 0; r < 2; ++r) {
      std::int32_t i = d.Count();
      d.Header(i).SetType(kind);
      d.Header(i).SetChainCount(2);
      d.Header(i).SetContinues(r == 0);
      d.SetCount(i + 1);
    }
  }
  for (int kind = 16; kind <= 37; ++kind) {
    KindLayout k = LayoutOfKind(kind);
    if (!k.known) continue;
    EntityGeometry g;
    for (int s = 0; s < k.stringSlotCount; ++s) g.SetI(k.stringWords[s], d.AddPoolString("12.5"));
    if (kind < 32) d.AddDimension(kind, false, g);
    else d.AddText(kind, false, g);
  }
  return EncodeDrawing(d);
}

}  // namespace

int main() {
  const std::vector<std::uint8_t> valid = ValidFile();
  std::mt19937 rng(20240601);
  int runs = 0;
  for (std::size_t n = 0; n <= valid.size(); ++n, ++runs) {
    std::vector<std::uint8_t> cut(valid.begin(), valid.begin() + static_cast<long>(n));
    LLVMFuzzerTestOneInput(cut.data(), cut.size());
  }
  for (int i = 0; i < 3000; ++i, ++runs) {
    std::vector<std::uint8_t> copy = valid;
    const int flips = 1 + static_cast<int>(rng() % 8);
    for (int f = 0; f < flips; ++f) {
      // Most flips land in the records, where the lengths and kinds are.
      std::size_t at = 1154 + rng() % (copy.size() - 1154);
      if (rng() % 8 == 0) at = rng() % copy.size();
      copy[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
    }
    copy.resize(copy.size() - rng() % 64);
    LLVMFuzzerTestOneInput(copy.data(), copy.size());
  }
  std::printf("%d inputs read without fault\n", runs);
  return 0;
}
#endif
