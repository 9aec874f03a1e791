// The operation tables of the interaction group (prompts, boxes, the pick waits, the contour
// pick, entity inspection and change) and of the user-dialog group.
#pragma once

#include <span>

#include "script/ScriptHost.h"

namespace orvel {

inline constexpr const char* kWatchCaption = "オルベルスクリプター 変数ウオッチ";
inline constexpr const char* kScriptMessageCaption = " Korvitan System Message";

std::span<const HostOperationEntry> InteractOperations();
std::span<const HostOperationEntry> DialogOperations();

}  // namespace orvel
