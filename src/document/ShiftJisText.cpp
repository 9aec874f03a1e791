// Character-boundary cutting of Shift-JIS text.
#include "document/ShiftJisText.h"

#include "platform/Encoding.h"

namespace orvel {

std::string CutShiftJis(std::string_view text, std::size_t maxBytes) {
  std::size_t end = 0;
  while (end < text.size()) {
    unsigned char b = static_cast<unsigned char>(text[end]);
    if (b == 0) break;
    std::size_t len = IsSjisLeadByte(b) ? 2 : 1;
    // A lead byte at the very end (a broken text) counts as one byte.
    if (end + len > text.size()) len = 1;
    if (len == 2 && text[end + 1] == '\0') len = 1;
    if (end + len > maxBytes) break;
    end += len;
  }
  return std::string(text.substr(0, end));
}

}  // namespace orvel
