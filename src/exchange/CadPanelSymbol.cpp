// Symbol files into the viewer panel's store.
#include "exchange/CadPanelSymbol.h"

#include <string_view>

#include "exchange/CadPanel.h"
#include "platform/ByteOrder.h"
#include "platform/FileBytes.h"

namespace orvel {

namespace {

constexpr std::size_t kHeaderBytes = 12;
constexpr std::size_t kRecordBytesV1 = 42;
constexpr std::size_t kRecordBytesV2 = 44;
/// The colour argument the symbol preview passes; the panel keeps its low byte, 0 (black).
constexpr int kSymbolColor = 0x8000;
constexpr int kSymbolWidth = 1;

// Version 1 head bits 4-6 → panel pen style (the file's 1 is dotted, 2 dashed).
int SymbolLineType(int bits) {
  static constexpr int kStyles[8] = {0, 2, 1, 3, 4, 0, 0, 0};
  return kStyles[bits & 7];
}

void AddRecord(TCADPanel& panel, int kind, int lineType, const std::uint8_t* v) {
  auto d = [v](int i) { return LoadF64(v + 8 * i); };
  switch (kind) {
    case 1: panel.AddLine(d(0), d(1), d(2), d(3), lineType, kSymbolWidth, kSymbolColor, ""); break;
    case 2: panel.AddCircle(d(0), d(1), d(2), lineType, kSymbolWidth, kSymbolColor, ""); break;
    case 3:
      panel.AddArc(d(0), d(1), d(2), d(3), d(4), lineType, kSymbolWidth, kSymbolColor, "");
      break;
    default: break;  // another kind: passed over
  }
}

}  // namespace

void ReadPanelSymbolBytes(TCADPanel& panel, std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kHeaderBytes) return;
  std::string_view magic(reinterpret_cast<const char*>(bytes.data()), kHeaderBytes);
  magic = magic.substr(0, magic.find('\0'));
  const bool v1 = magic == "QMSYMBOL V1";
  if (!v1 && magic != "QMSYMBOL V2") return;
  const std::size_t size = v1 ? kRecordBytesV1 : kRecordBytesV2;
  for (std::size_t at = kHeaderBytes; bytes.size() - at >= size; at += size) {
    const std::uint8_t* rec = bytes.data() + at;
    if (v1) {
      const int head = rec[0] | (rec[1] << 8);
      AddRecord(panel, head & 7, SymbolLineType(head >> 4), rec + 2);
    } else {
      const int lineType = rec[1] >= 1 && rec[1] <= 4 ? rec[1] : 0;
      AddRecord(panel, rec[0], lineType, rec + 4);
    }
  }
}

std::string TCADPanel::ReadQMS(const std::string& FileName) {
  const FileReadResult file = ReadFileBytes(FileName, kMaxPanelSymbolBytes);
  if (file.status == FileReadResult::Status::Ok)
    ReadPanelSymbolBytes(*this, std::span(reinterpret_cast<const std::uint8_t*>(file.bytes.data()),
                                          file.bytes.size()));
  return {};
}

}  // namespace orvel
