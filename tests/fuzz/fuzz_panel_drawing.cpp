// Fuzz target of the viewer panel's drawing-file reader: any bytes, read with and without the
// page-0 flag, every page marker finding a small title frame; nothing may crash, every index a
// record holds must lie in the store, and the store stays within the record limit.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "document/TitleFrameFile.h"
#include "exchange/CadPanel.h"
#include "exchange/CadPanelDrawing.h"
#include "platform/ByteOrder.h"

using namespace orvel;

namespace {

constexpr std::int32_t kLimit = 2000;

std::shared_ptr<const TitleFrameContent> Frame() {
  auto frame = std::make_shared<TitleFrameContent>();
  frame->valid = true;
  TitleFrameRecord line;
  line.header[0] = 1;
  line.header[2] = 1;
  line.d[2] = 100;
  TitleFrameRecord note;
  note.header[0] = 32;
  note.note[3] = 5;
  note.textSlot = 0;
  note.text = "T";
  frame->records = {line, note};
  return frame;
}

void Check(const TCADPanel& panel) {
  if (panel.RecordLength() > kLimit + kPanelMaxHatchLines) std::abort();
  for (int i = 0; i < panel.RecordLength(); ++i) {
    const TDrawBase& r = panel.Record(i);
    for (std::int32_t p : {r.P1, r.P2, r.P3, r.P4})
      if (p < 0 || p >= panel.PointCount()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::shared_ptr<const TitleFrameContent> frame = Frame();
  const PanelTitleFrames frames = [](std::string_view) { return frame; };
  for (bool pageZeroOnly : {true, false}) {
    TCADPanel panel;
    ByteReader r(std::span(data, size));
    ReadPanelDrawing(panel, r, pageZeroOnly, frames, kLimit);
    Check(panel);
    panel.Resize(300, 200, 1);
    panel.AutoScale();
  }
  return 0;
}
