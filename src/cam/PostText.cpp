// Fixed-slot texts and code blocks of the post files.
#include "cam/PostText.h"

#include <algorithm>
#include <cstring>

#include "document/ShiftJisText.h"
#include "platform/Encoding.h"

namespace orvel {

std::string SlotText(const char* slot, std::size_t size) {
  const void* nul = std::memchr(slot, '\0', size);
  const std::size_t length = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - slot) : size;
  return std::string(slot, length);
}

void SetSlotText(char* slot, std::size_t size, std::string_view text) {
  if (size == 0) return;
  const std::string cut = CutShiftJis(text, size - 1);
  std::memset(slot, 0, size);
  std::memcpy(slot, cut.data(), cut.size());
}

std::vector<std::string> CodeBlockLines(const CodeBlock& block) {
  std::vector<std::string> lines;
  for (const auto& slot : block) {
    std::string text = SlotText(slot);
    if (!text.empty()) lines.push_back(std::move(text));
  }
  return lines;
}

void StoreCodeBlockLines(CodeBlock& block, const std::vector<std::string>& lines) {
  for (std::size_t k = 0; k < block.size(); ++k)
    SetSlotText(block[k], k < lines.size() ? std::string_view(lines[k]) : std::string_view());
}

}  // namespace orvel
