// The viewer panel's full-width texts (see CadPanelFullWidth.h).
#include "exchange/CadPanelFullWidth.h"

#include "platform/SjisWidth.h"

namespace orvel {

std::string ToFullWidth(std::string_view text) {
  std::string full = StringToFullWidth(text);
  if (full.size() <= kFullWidthMaxBytes) return full;
  // Cut after the last whole character that fits: never between a lead and a trail byte.
  std::size_t end = 0, pos = 0;
  while (NextSjisChar(full, pos) && pos <= kFullWidthMaxBytes) end = pos;
  full.resize(end);
  return full;
}

}  // namespace orvel
