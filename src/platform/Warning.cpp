// ShowWarning: the beep and warning box that every subsystem uses for its own messages.
#include "platform/Warning.h"

#include "platform/AtomicSave.h"

namespace orvel {

void ShowWarning(const std::string& text) {
  TheUi().Beep();
  TheUi().Notice(text, kSystemMessageCaption, MsgIcon::Warning);
}

std::string CountedText(const char* format, long long count) {
  std::string text = format;
  if (const std::size_t at = text.find("%d"); at != std::string::npos)
    text.replace(at, 2, std::to_string(count));
  return text;
}

std::string JoinLines(std::initializer_list<std::string> texts) {
  std::string joined;
  for (const std::string& text : texts) {
    if (text.empty()) continue;
    if (!joined.empty()) joined += '\n';
    joined += text;
  }
  return joined;
}

bool WarnUnlessReplaceable(const std::string& path, const std::string& failedText) {
  const AtomicSaveResult checked = CheckReplaceable(path);
  if (!checked) ShowWarning(failedText + "\n" + checked.error);
  return checked.ok;
}

}  // namespace orvel
