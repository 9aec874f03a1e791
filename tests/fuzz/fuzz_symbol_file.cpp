// Fuzz target of the symbol-file reader: parses the input as a symbol file, checks that every
// kept record writes back to the bytes it was read from (the two unused bits of byte 1 aside),
// and draws the symbol turned and scaled as a drawing's symbol reference would.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>

#include "FuzzView.h"
#include "annotation/SymbolFile.h"
#include "document/EntityRender.h"

using namespace orvel;

namespace {

// Hands the parsed primitives to the renderer under any name.
class OneSymbol final : public SymbolSource {
 public:
  std::shared_ptr<const SymbolPrimitives> prims;
  std::shared_ptr<const SymbolPrimitives> Load(std::string_view) override { return prims; }
};

void CheckRecordsWriteBack(std::span<const std::uint8_t> bytes, const SymbolFileResult& r) {
  std::size_t kept = 0;
  for (std::size_t at = kSymbolHeaderBytes; at + kSymbolRecordBytes <= bytes.size();
       at += kSymbolRecordBytes) {
    const int kind = bytes[at] & 0x0F;
    if (kind < 1 || kind > 3) continue;
    if (kept >= r.primitives.size()) std::abort();
    const std::vector<std::uint8_t> again = EncodeSymbolRecord(r.primitives[kept++]);
    std::uint8_t original[kSymbolRecordBytes];
    std::memcpy(original, bytes.data() + at, kSymbolRecordBytes);
    original[1] &= 0x3F;
    if (again.size() != kSymbolRecordBytes ||
        std::memcmp(again.data(), original, kSymbolRecordBytes) != 0)
      std::abort();
  }
  if (kept != r.primitives.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::FuzzView* view = new fuzz::FuzzView(*fuzz::NewFuzzDrawing());
  static OneSymbol* source = new OneSymbol;
  const std::span<const std::uint8_t> bytes(data, size);
  SymbolFileResult r = ParseSymbolFile(bytes);
  if (!r.valid) {
    if (!r.primitives.empty()) std::abort();
    return 0;
  }
  CheckRecordsWriteBack(bytes, r);

  source->prims = std::make_shared<const SymbolPrimitives>(std::move(r.primitives));
  RenderContext& ctx = view->view.context();
  ctx.symbols = source;
  view->canvas.ClearCalls();
  DrawSymbol(ctx, "S.SYM", 2, -30, 20, 0.5, 2.5);
  ctx.symbols = nullptr;
  return 0;
}
