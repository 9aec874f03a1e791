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

/// Whether path may be written (CheckReplaceable of the atomic save). When not, shows
/// failedText, a line break and the reason (the path and the system's text) as a warning, so
/// that a save or export is refused before any question or work.
bool WarnUnlessReplaceable(const std::string& path, const std::string& failedText);

}  // namespace orvel
