// ShowWarning: the beep and warning box that every subsystem uses for its own messages.
#include "platform/Warning.h"

#include "platform/AtomicSave.h"

namespace orvel {

MsgResult ShowWarning(const std::string& text) {
  TheUi().Beep();
  return TheUi().MessageBox(text, kSystemMessageCaption, MsgIcon::Warning, MsgButtons::Ok);
}

bool WarnUnlessReplaceable(const std::string& path, const std::string& failedText) {
  const AtomicSaveResult checked = CheckReplaceable(path);
  if (!checked) ShowWarning(failedText + "\n" + checked.error);
  return checked.ok;
}

}  // namespace orvel
