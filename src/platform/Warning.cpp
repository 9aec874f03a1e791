// ShowWarning: the beep and warning box that every subsystem uses for its own messages.
#include "platform/Warning.h"

namespace orvel {

MsgResult ShowWarning(const std::string& text) {
  TheUi().Beep();
  return TheUi().MessageBox(text, kSystemMessageCaption, MsgIcon::Warning, MsgButtons::Ok);
}

}  // namespace orvel
