// ShowWarning: the warning box every subsystem uses: a beep, then the program's message box
// with the warning icon and the OK button only.
#pragma once

#include <string>

#include "platform/Ui.h"

namespace orvel {

/// The message-box caption of the system's own messages.
inline constexpr const char* kSystemMessageCaption = "オルベル システム メッセージ";

/// Beeps, shows text (UTF-8) with the warning icon and OK; returns the box's result (Ok).
MsgResult ShowWarning(const std::string& text);

}  // namespace orvel
