// ShowWarning: the warning box every subsystem uses: a beep, then the program's notice with the
// warning icon.
#pragma once

#include <initializer_list>
#include <string>

#include "platform/Ui.h"

namespace orvel {

/// The message-box caption of the system's own messages.
inline constexpr const char* kSystemMessageCaption = "オルベル システム メッセージ";

/// Beeps and shows text (UTF-8) as a notice with the warning icon.
void ShowWarning(const std::string& text);

/// The message format with its "%d" replaced by the count (how many elements a writer or an
/// import left out).
std::string CountedText(const char* format, long long count);

/// The texts that are not empty, each on a line of its own (one message saying several things).
std::string JoinLines(std::initializer_list<std::string> texts);

/// Whether path may be written (CheckReplaceable of the atomic save). When not, shows
/// failedText, a line break and the reason (the path and the system's text) as a warning, so
/// that a save or export is refused before any question or work.
bool WarnUnlessReplaceable(const std::string& path, const std::string& failedText);

}  // namespace orvel
