// Numbers that tell apart windows of one caption.
#include "app/WindowCaption.h"

#include <algorithm>

namespace orvel {

int CaptionNumber(const std::string& caption, const std::vector<NumberedCaption>& others) {
  int number = 1;
  // Fewer others than numbers tried: the loop ends by the time it passes them all.
  while (std::any_of(others.begin(), others.end(), [&](const NumberedCaption& o) {
    return o.number == number && o.caption == caption;
  }))
    ++number;
  return number;
}

std::string ShownCaption(const std::string& caption, int number) {
  return number <= 1 ? caption : caption + ":" + std::to_string(number);
}

}  // namespace orvel
